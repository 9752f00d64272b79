#pragma once
// The authored sample texts of debug builds: an effect catalogue and a theme description that
// the theme scene plays without a host (PluginInterface's debug sample routine). They are files
// in the debug samples folder, read when asked, so a designer's change shows without a rebuild.
#include <string>

namespace kinora {

class DebugSamples {
public:
    // The folder: KINORA_DEBUG_SAMPLES_DIR when set, else the build's default (assets/debug).
    static std::string Folder();
    // The file's text; empty (logged) when it cannot be read.
    static std::string Catalogue();  // sample-catalogue.json
    static std::string Theme();      // sample-theme.json
};

}  // namespace kinora
