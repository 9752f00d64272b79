#pragma once
// The coverage of the transitions' reveal program (assets/transitions/programs/reveal.frag,
// `#pragma kn_coverage reveal`) on the CPU: for the shapes whose edge is a distance (circle,
// box, bands, diamond, heart, star, hexagon, cross, the straight and wavy sweeps, the page
// turned back) and for the blinds and slices, which cells of the target the shape leaves fully
// hidden or fully revealed at the material's `progress`, so that the renderer draws the
// incoming picture only where it shows, and without blending where it covers what is under it.
// The dissolve and the checker (their noise is a sine hash the CPU cannot repeat) draw whole.
// Mirrors the program's maths: a change to one is a change to the other (RevealCoverageTest
// compares them pixel by pixel).
#include <string>

#include "engine/render/Renderer.h"

namespace kn {
class ShaderCache;
}

namespace kinora {

struct RevealCoverage {
    static constexpr const char* kName = "reveal";
    // A kn::CoverageFunction: the material's floats `shape`, `invert`, `angle`, `softness`,
    // `count` and `progress` as the program reads them (unset ones read 0).
    static bool Cells(const kn::Renderer& renderer, kn::MaterialId material, kn::CoverageGrid& grid);
    // Gives the programs of `shaders` that declare it this coverage.
    static void Define(kn::ShaderCache& shaders);
};

}  // namespace kinora
