#pragma once
// The manifest of a package file ("manifest.json" at the top of the zip): format version,
// package kind, and every asset with its name, type and member path.
//
//   {"format": "kinora-package", "version": 1, "kind": "particle",
//    "assets": [{"name": "hearts", "type": "template", "path": "templates/hearts.json"},
//               {"name": "heart", "type": "picture", "path": "pictures/heart.png"}]}
//
// Asset names are unique across types, so a name always means one asset. Member paths stay
// inside the package: relative, "/"-separated, no "." or ".." parts, no backslashes.
#include <string>
#include <string_view>
#include <vector>

namespace kn {

enum class PackageAssetType { Template, Picture, Sound };
const char* PackageAssetTypeName(PackageAssetType type);  // "template", "picture", "sound"

struct PackageAsset {
    std::string name;
    PackageAssetType type = PackageAssetType::Template;
    std::string path;
};

struct PackageManifest {
    static constexpr const char* kFileName = "manifest.json";
    static constexpr const char* kFormat = "kinora-package";
    static constexpr int kVersion = 1;

    int version = kVersion;
    std::string kind;  // what the package holds, e.g. "particle"; a word the user of the package checks
    std::vector<PackageAsset> assets;

    const PackageAsset* Find(std::string_view name) const;

    // False, with the reason in `error`, for anything but a manifest of this version.
    static bool Parse(std::string_view text, PackageManifest& out, std::string& error);
    std::string ToJson() const;
};

// A member path that cannot leave the package and names the same member everywhere.
bool IsSafeMemberPath(std::string_view path);

}  // namespace kn
