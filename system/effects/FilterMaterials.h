#pragma once
// The authored filter materials: per filter, the program assets/filters/<value name>.frag and
// the parameter values of assets/filters/materials.json. Each call makes new materials; the
// programs come from the renderer's shader cache, so they are compiled once however many
// materials share them. A program that fails is logged and its material draws unfiltered.
#include <array>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/ShaderCache.h"
#include "system/effects/FilterEffect.h"

namespace kinora {

class FilterMaterials {
public:
    // KINORA_FILTER_DIR when set, else assets/filters of the source tree this was built from.
    static std::string Folder();
    static std::string ProgramPath(FilterEffect filter);

    // One new material per filter, indexed by the filter's number, with its authored values
    // written. A missing or damaged materials.json is logged; the materials then start with
    // every parameter at 0.
    static std::array<kn::MaterialId, kFilterEffectCount> MakeAll(kn::Renderer& renderer, kn::ShaderCache& shaders);
};

}  // namespace kinora
