/*
 * Reads the user's theme and catalogue files and turns them into what is sent to the system. Both
 * loaders get their text from one reader and parse it with a record type, whose RecordError
 * becomes a message prefixed with the file name. The theme comes back as a changed record, the
 * catalogue as text that has been checked and rewritten.
 */
#include "desktop/app/ThemeMessage.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <system_error>

#include "system/host/RecordError.h"
#include "system/host/ThemeConfig.h"

namespace kinora::desktop {
namespace {

void Resolve(std::optional<std::string>& path, const std::filesystem::path& base) {
    if (path && !path->empty() && std::filesystem::path(*path).is_relative())
        path = (base / *path).lexically_normal().string();
}

// An empty file gives an empty string, not nullopt, so it is the parser that judges it.
std::optional<std::string> ReadText(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        const std::error_code ec(errno, std::generic_category());
        error = "cannot read " + file.string() + ": " + ec.message();
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::optional<PluginResponse> LoadThemeFile(const std::filesystem::path& file, std::string& error) {
    const std::optional<std::string> text = ReadText(file, error);
    if (!text) return std::nullopt;
    PluginResponse theme;
    try {
        theme = PluginResponse::FromJson(*text);
    } catch (const RecordError& e) {
        error = file.string() + ": " + e.what();
        return std::nullopt;
    }
    // For `theme.json` opened from /work the base is /work; without the absolute step it would be
    // empty.
    const std::filesystem::path base = std::filesystem::absolute(file).parent_path();
    Resolve(theme.audiopath, base);
    Resolve(theme.videopath, base);
    if (theme.imageList)
        for (ImageList& record : *theme.imageList) Resolve(record.url, base);
    for (std::optional<ParticlePath>* record : {&theme.particlePath, &theme.equalizerPath, &theme.framePath, &theme.overlayPath})
        if (*record) Resolve((*record)->path, base);
    return theme;
}

std::optional<std::string> LoadCatalogueFile(const std::filesystem::path& file, std::string& error) {
    std::optional<std::string> text = ReadText(file, error);
    if (!text) return std::nullopt;
    try {
        // The parsed record is dropped: the call is here to throw on text that does not read as a
        // catalogue.
        ThemeConfig::FromJson(*text);
    } catch (const RecordError& e) {
        error = file.string() + ": not an effect catalogue: " + e.what();
        return std::nullopt;
    }
    // Sent on one line, as the host application sends its records.
    return nlohmann::ordered_json::parse(*text).dump();
}

// A path fixed at build time; nothing here checks that the file exists.
std::filesystem::path DefaultCataloguePath() { return KINORA_DEFAULT_CATALOGUE; }

}  // namespace kinora::desktop
