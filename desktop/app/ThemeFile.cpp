#include "desktop/app/ThemeFile.h"

#include <fstream>
#include <sstream>

#include "system/host/RecordError.h"

namespace kinora::desktop {
namespace {

void Resolve(std::optional<std::string>& path, const std::filesystem::path& base) {
    if (path && !path->empty() && std::filesystem::path(*path).is_relative())
        path = (base / *path).lexically_normal().string();
}

}  // namespace

std::optional<PluginResponse> LoadThemeFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    PluginResponse theme;
    try {
        theme = PluginResponse::FromJson(text.str());
    } catch (const RecordError& e) {
        error = file.string() + ": " + e.what();
        return std::nullopt;
    }
    const std::filesystem::path base = std::filesystem::absolute(file).parent_path();
    Resolve(theme.audiopath, base);
    Resolve(theme.videopath, base);
    if (theme.imageList)
        for (ImageList& record : *theme.imageList) Resolve(record.url, base);
    return theme;
}

}  // namespace kinora::desktop
