/*
 * Builds a full set of filter materials from a folder with one fragment program per filter and one
 * JSON file of numbers. MakeAll reads the JSON once, then asks the shader cache for each filter's
 * material and writes that filter's numbers to it. Problems with the values are logged and never
 * stop the set from being made.
 */
#include "system/effects/FilterMaterials.h"

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"

namespace kinora {
namespace {

nlohmann::json AuthoredValues(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        kn::Log::Error("ABC: filter parameter values '" + path + "' cannot be read; the filters start at 0");
        return nlohmann::json::object();
    }
    // With exceptions turned off, broken JSON gives a discarded value, which is not an object. The
    // next check therefore catches both damaged text and valid JSON of another kind, such as an
    // array.
    nlohmann::json values = nlohmann::json::parse(in, nullptr, false);
    if (!values.is_object()) {
        kn::Log::Error("ABC: filter parameter values '" + path + "' are not a JSON object; the filters start at 0");
        return nlohmann::json::object();
    }
    return values;
}

}  // namespace

std::string FilterMaterials::Folder() {
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("KINORA_FILTER_DIR"); dir && *dir) return dir;
    return KINORA_DEFAULT_FILTER_DIR;
}

std::string FilterMaterials::ProgramPath(FilterEffect filter) {
    return Folder() + "/" + std::string(FilterEffectName(filter)) + ".frag";
}

std::array<kn::MaterialId, kFilterEffectCount> FilterMaterials::MakeAll(kn::Renderer& renderer,
                                                                         kn::ShaderCache& shaders) {
    const std::string valuesPath = Folder() + "/materials.json";
    const nlohmann::json values = AuthoredValues(valuesPath);
    std::array<kn::MaterialId, kFilterEffectCount> out{};
    for (FilterEffect filter : AllFilterEffects()) {
        const std::string name(FilterEffectName(filter));
        kn::MaterialId material = shaders.MakeMaterial(ProgramPath(filter), name.c_str());
        // An entry {"p": 2} under the filter's name writes 2.0 to parameter p. A filter with no
        // entry, or one that is not an object, is passed over without a log line.
        if (auto own = values.find(name); own != values.end() && own->is_object()) {
            for (const auto& [parameter, value] : own->items()) {
                if (value.is_number()) {
                    renderer.SetFloat(material, parameter, value.get<float>());
                } else {
                    kn::Log::Error("ABC: filter '" + name + "' parameter '" + parameter + "' in '" + valuesPath +
                                   "' is not a number; left at 0");
                }
            }
        }
        out[static_cast<size_t>(filter)] = material;
    }
    return out;
}

}  // namespace kinora
