#pragma once
// Fragment programs read from files, compiled once per renderer and shared. Every image that
// uses a program's material draws through the one compiled program; asking for the same file
// again answers the same handle, a failed one included (the failure is logged once, with the
// file's path and the compiler's message, and never retried).
//
// Program files are GLSL ES 3.00 fragment stages for the default quad vertex stage (see
// ShaderDesc). A line `#include "NAME"` is replaced by the file NAME from the same folder (one
// level: an included file includes nothing), followed by a `#line` so that the compiler's line
// numbers stay those of the including file. NAME is a plain file name: no folders, no "..".
// A line `#pragma kn_pointwise` declares the program pointwise (see ShaderDesc::pointwise): it
// reads its picture only at v_uv and keeps that texel's alpha times the tint's. A line
// `#pragma kn_reads_at_uv` declares less (ShaderDesc::readsAtUv): it reads only at v_uv and
// keeps transparent texels transparent, its alpha otherwise its own; a program
// composed with a stage reads only at v_uv when it declares so and the stage does too (or is
// pointwise; a pointwise program counts as reading at v_uv). `#pragma kn_point_sampled`
// (ShaderDesc::pointSampled) lets a program that reads beside v_uv be point-sampled texel for
// pixel (a composed program is when both parts read at v_uv or allow it), and
// `#pragma kn_keeps_opaque` (ShaderDesc::keepsOpaque) says it is opaque over an opaque picture.
// `#pragma kn_reduce NAME SPAN` (ShaderDesc::reduceBy) lets it be drawn at 1/k of the
// resolution, k = the material float NAME / SPAN (1 … 4); composed, the program's declaration
// holds (a colour stage depends on the pixel through uv only).
// `#pragma kn_coverage NAME` says its alpha is its picture's (through Source(), filtered or not)
// times the tint's times a coverage that the function defined under NAME knows (see
// DefineCoverage and CoverageFunction); the declaration holds for the program composed too.
//
// Thread: the renderer's thread.
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace kn {

class ShaderCache {
public:
    explicit ShaderCache(Renderer& renderer);
    ~ShaderCache();  // destroys the programs it compiled
    ShaderCache(const ShaderCache&) = delete;
    ShaderCache& operator=(const ShaderCache&) = delete;

    // The program of the file at `path`, compiled the first time it is asked for. Not valid
    // (Failed, or none when the file cannot be read) when it cannot be made; logged as
    // "render: program 'PATH' ..." with the reason (the compiler's message comes on the line
    // before, from the renderer, naming the same path).
    ShaderId Fragment(const std::string& path);

    // A new material of that program. When the program failed, the material uses the default
    // program instead, so its images still draw, unfiltered, rather than not at all. Its named
    // floats work either way (the default program ignores them).
    MaterialId MakeMaterial(const std::string& path, const char* label = nullptr);

    // A program that takes a colour stage, composed with one: `path` declares
    // `#pragma kn_filtered_source` (it reads its picture through Source()), `stagePath` declares
    // `#pragma kn_filter_stage` (it defines Filter(uv) and leaves its main out when
    // KN_FILTER_STAGE is defined). The two are compiled as one program (the stage's file first),
    // once per pair, so the picture is drawn through both in a single pass. A new material of
    // it; none when either file does not declare its part or the composed program cannot be
    // made (logged once per pair): the caller then uses `path`'s own material.
    MaterialId MakeComposedMaterial(const std::string& path, const std::string& stagePath,
                                    const char* label = nullptr);

    // The program file a material made here (MakeMaterial) was made of; empty for materials
    // made elsewhere or composed.
    std::string ProgramOf(MaterialId material) const;

    // The source as handed to the compiler, includes expanded; false (with `error`) when the
    // file or an include cannot be read or an include is not allowed.
    static bool LoadSource(const std::string& path, std::string& source, std::string& error);

    int compileCount() const { return compileCount_; }

    // The function that knows the coverage of programs declaring `#pragma kn_coverage NAME`,
    // for those made already and those made later (alone or composed). Where the coverage is
    // full a program alone keeps its picture's opacity; a composed one does when its stage keeps
    // an opaque picture opaque. None takes it away.
    void DefineCoverage(const std::string& name, CoverageFunction function);

private:
    Renderer& renderer_;
    std::map<std::string, ShaderId> programs_;
    std::map<std::pair<std::string, std::string>, ShaderId> composed_;
    std::map<uint32_t, std::string> madeFrom_;  // material id -> program path
    struct Covered {
        ShaderId shader;
        std::string name;  // of its `kn_coverage` declaration
        bool opaqueWhereFull = false;
    };
    std::vector<Covered> covered_;  // programs made here that declare a coverage
    std::map<std::string, CoverageFunction> coverage_;
    void Declared(ShaderId shader, const std::string& source, bool opaqueWhereFull);
    int compileCount_ = 0;
};

}  // namespace kn
