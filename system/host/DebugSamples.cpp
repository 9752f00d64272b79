/*
 * Reads the sample texts from the debug folder afresh on each call, turning a failed read into a
 * logged, empty result.
 */
#include "system/host/DebugSamples.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/log/Log.h"

#ifndef KINORA_DEFAULT_DEBUG_DIR
#define KINORA_DEFAULT_DEBUG_DIR "debug"
#endif

namespace kinora {
namespace {

std::string ReadSample(const char* name) {
    const std::string path = DebugSamples::Folder() + "/" + name;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // Tests the file stream, not the text stream, so an empty file gives an empty text without a
    // log entry.
    if (!in) {
        kn::Log::Error("ABC debug sample " + path + " cannot be read");
        return {};
    }
    return text.str();
}

}  // namespace

std::string DebugSamples::Folder() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("KINORA_DEBUG_SAMPLES_DIR"); env && *env) return env;
    return KINORA_DEFAULT_DEBUG_DIR;
}

std::string DebugSamples::Catalogue() { return ReadSample("sample-catalogue.json"); }
std::string DebugSamples::Theme() { return ReadSample("sample-theme.json"); }

}  // namespace kinora
