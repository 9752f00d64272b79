// Host scripts from any bytes: reading gives typed steps or HostScriptError, nothing else.
// The script's folder is an empty one, so a step naming a file finds none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "desktop/script/HostScript.h"
#include "fuzz/FuzzSupport.h"

namespace {

const std::filesystem::path& EmptyFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kinora-fuzz-script-XXXXXX").string();
        if (!mkdtemp(pattern.data())) kinora::fuzz::Finding("cannot make a temporary folder");
        return std::filesystem::path(pattern);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const kinora::desktop::HostScript script = kinora::desktop::HostScript::Parse(text, EmptyFolder());
        for (const kinora::desktop::HostScriptStep& step : script.steps())
            kinora::fuzz::Check(step.line >= 1, "a step without its line number");
    } catch (const kinora::desktop::HostScriptError&) {
    }
    return 0;
}
