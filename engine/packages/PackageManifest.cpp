/*
 * Reads and writes the JSON list of a package's assets and judges which member paths are
 * acceptable. Parse checks the header fields first, then each entry, and refuses repeated names or
 * paths, so Find has one answer for each name in a parsed manifest. IsSafeMemberPath serves both
 * Parse and the check of the zip's own member names. ToJson writes the same fields back, with the
 * type words of PackageAssetTypeName.
 */
#include "engine/packages/PackageManifest.h"

#include <set>

#include "engine/prefab/TemplateReader.h"

namespace kn {

// These words are also the file format: ToJson writes them and Parse compares against its own
// copies, so a change must be made in both.
const char* PackageAssetTypeName(PackageAssetType type) {
    switch (type) {
        case PackageAssetType::Template: return "template";
        case PackageAssetType::Picture: return "picture";
        case PackageAssetType::Sound: return "sound";
    }
    return "asset";
}

// The pointer refers into `assets` and goes stale when that list is changed or destroyed.
const PackageAsset* PackageManifest::Find(std::string_view name) const {
    for (const auto& a : assets)
        if (a.name == name) return &a;
    return nullptr;
}

bool IsSafeMemberPath(std::string_view path) {
    if (path.empty() || path.size() > 255 || path.front() == '/') return false;
    size_t start = 0;
    // The `<=` allows one more turn after a trailing slash: for "art/" start becomes 4, the size,
    // and the empty part found there is refused. "a//b" fails in the same way at its middle part.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative where
        // char is signed and being refused as control characters.
        for (char c : part)
            if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':' || c == 0x7f) return false;
        start = end + 1;
    }
    return true;
}

bool PackageManifest::Parse(std::string_view text, PackageManifest& out, std::string& error) {
    Json json;
    if (!TemplateReader::ParseJson(text, json, error)) {
        error = "the manifest is " + error;
        return false;
    }
    auto fail = [&](std::string why) {
        error = "the manifest " + why;
        return false;
    };
    if (!json.is_object()) return fail("is not a record");
    if (!json.contains("format") || json["format"] != kFormat) return fail(std::string("is not a \"") + kFormat + "\" manifest");
    if (!json.contains("version") || !json["version"].is_number_integer())
        return fail("has no whole-number version");
    // Compared at 64 bits, so a huge number cannot wrap to the accepted version when narrowed to
    // int.
    const int64_t version = json["version"].get<int64_t>();
    if (version != kVersion)
        return fail("is of version " + std::to_string(version) + "; this program reads version " + std::to_string(kVersion));
    if (!json.contains("kind") || !json["kind"].is_string() || json["kind"].get_ref<const std::string&>().empty())
        return fail("names no kind");
    if (!json.contains("assets") || !json["assets"].is_array()) return fail("has no list of assets");
    PackageManifest manifest;
    manifest.version = static_cast<int>(version);
    manifest.kind = json["kind"].get<std::string>();
    std::set<std::string> names, paths;
    for (const Json& entry : json["assets"]) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() || !entry.contains("type") ||
            !entry["type"].is_string() || !entry.contains("path") || !entry["path"].is_string())
            return fail("has an asset without a name, type and path (texts)");
        PackageAsset asset;
        asset.name = entry["name"].get<std::string>();
        asset.path = entry["path"].get<std::string>();
        const std::string& type = entry["type"].get_ref<const std::string&>();
        if (type == "template") asset.type = PackageAssetType::Template;
        else if (type == "picture") asset.type = PackageAssetType::Picture;
        else if (type == "sound") asset.type = PackageAssetType::Sound;
        else return fail("gives the asset '" + asset.name + "' the unknown type '" + type + "' (template, picture, sound)");
        if (asset.name.empty()) return fail("has an asset with an empty name");
        if (!IsSafeMemberPath(asset.path)) return fail("gives the asset '" + asset.name + "' the path '" + asset.path + "', which leaves the package");
        // Decode keys its maps by asset name, and emplace ignores a key already present, so a
        // repeated name would lose an asset without notice.
        if (!names.insert(asset.name).second) return fail("names two assets '" + asset.name + "'");
        if (!paths.insert(asset.path).second) return fail("gives two assets the path '" + asset.path + "'");
        manifest.assets.push_back(std::move(asset));
    }
    // Assigned only once everything has passed; on failure `out` is left as it was.
    out = std::move(manifest);
    return true;
}

// Writes the fields unchecked: a manifest with an empty kind, or a version other than kVersion, is
// written but refused by Parse.
std::string PackageManifest::ToJson() const {
    Json json = Json::object();
    json["format"] = kFormat;
    json["version"] = version;
    json["kind"] = kind;
    Json list = Json::array();
    for (const auto& a : assets) list.push_back({{"name", a.name}, {"type", PackageAssetTypeName(a.type)}, {"path", a.path}});
    json["assets"] = std::move(list);
    return json.dump(2) + "\n";
}

}  // namespace kn
