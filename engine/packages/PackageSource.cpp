/*
 * Turns a folder of templates, pictures and sounds into a package file, or only reports what is
 * wrong with it. Both public calls go through CheckFolder, which reads the kind, scans the three
 * asset folders into a manifest and reads each template last, against the pictures and sounds
 * found on the way. Problems are gathered in one list, and a bad file is skipped so that the rest
 * still gets checked. Pack goes on only with an empty list: it writes a temporary file, opens it
 * as a test and then renames it to the output path.
 */
#include "engine/packages/PackageSource.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/media/audio/AudioClip.h"
#include "engine/media/image/ImageDecoder.h"
#include "engine/packages/Package.h"
#include "engine/packages/ZipArchive.h"
#include "engine/prefab/TemplateReader.h"

namespace kn {

namespace fs = std::filesystem;

namespace {

// Replaces `out` with the raw bytes of the file, so a caller can reuse one vector for many files.
// An empty file succeeds with an empty vector; a file that cannot be opened leaves `out` as it
// was.
bool ReadFile(const fs::path& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The folder's pictures and sounds by name, for checking templates (no textures are made).
class FolderAssets final : public TemplateAssets {
public:
    // Filled by CheckFolder with width and height in pixels of each accepted picture. std::less<>
    // lets find and count take a string_view without building a string.
    std::map<std::string, Vec2, std::less<>> pictures;
    std::map<std::string, bool, std::less<>> sounds;
    // One clip of a single zero sample answers for every known sound, since the check only needs a
    // clip that is not null.
    std::shared_ptr<const AudioClip> silence = AudioClip::FromMono("check", {0.0f});

    // The sprite carries the real size but a default texture, so templates can be read without a
    // renderer. An unknown name gives nullopt, which is how a missing picture differs from a
    // present one.
    std::optional<Sprite> Picture(std::string_view name) override {
        auto it = pictures.find(name);
        if (it == pictures.end()) return std::nullopt;
        return Sprite{{}, it->second, {}};
    }
    std::shared_ptr<const AudioClip> Sound(std::string_view name) override {
        return sounds.count(name) ? silence : nullptr;
    }
    std::string PictureName(TextureId) const override { return {}; }
    std::string SoundName(const AudioClip*) const override { return {}; }
};

struct Folder {
    const char* name;
    PackageAssetType type;
    std::vector<std::string> extensions;
};

// The order here is the order of assets in the manifest and decides who keeps a name: with
// pictures/heart.png and sounds/heart.wav, the picture is accepted first and the sound is reported
// as the duplicate.
const Folder kFolders[] = {
    {"templates", PackageAssetType::Template, {".json"}},
    {"pictures", PackageAssetType::Picture, {".png", ".jpg", ".jpeg"}},
    {"sounds", PackageAssetType::Sound, {".wav", ".mp3", ".ogg", ".m4a", ".flac"}},
};

// Used on extensions only, so "HEART.PNG" is accepted while the asset name stays "HEART". The
// lambda takes unsigned char because tolower is undefined for negative char values.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// With `members` null the folder is only checked; otherwise the bytes of each accepted file are
// also stored there under its member path, the same path its manifest entry holds. Only a missing
// root folder ends the check early.
PackResult CheckFolder(const std::string& folder, const std::vector<std::string>& allowedKinds,
                       std::map<std::string, std::vector<uint8_t>>* members) {
    PackResult result;
    auto error = [&](std::string text) { result.errors.push_back(std::move(text)); };
    const fs::path root(folder);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        error(folder + ": not a folder");
        return result;
    }
    // The kind.
    std::vector<uint8_t> bytes;
    const fs::path description = root / "package.json";
    Json json;
    std::string why;
    // A failure in this chain is recorded but does not return, so the asset files are still
    // checked in the same run.
    if (!ReadFile(description, bytes)) {
        error(description.string() + ": missing (it names the package's kind: {\"kind\": \"particle\"})");
    } else if (!TemplateReader::ParseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), json, why)) {
        error(description.string() + ": " + why);
    } else if (!json.is_object() || !json.contains("kind") || !json["kind"].is_string() ||
               json["kind"].get_ref<const std::string&>().empty()) {
        error(description.string() + ": needs a \"kind\" text");
    } else {
        result.manifest.kind = json["kind"].get<std::string>();
        for (auto it = json.begin(); it != json.end(); ++it)
            if (it.key() != "kind") error(description.string() + ": unknown key '" + it.key() + "' (only \"kind\")");
        // An empty `allowedKinds` accepts whatever non-empty kind the description gives.
        if (!allowedKinds.empty() &&
            std::find(allowedKinds.begin(), allowedKinds.end(), result.manifest.kind) == allowedKinds.end()) {
            std::string list;
            for (const auto& k : allowedKinds) list += (list.empty() ? "" : ", ") + k;
            error(description.string() + ": unknown kind '" + result.manifest.kind + "' (one of " + list + ")");
        }
    }
    // Anything else at the top is a mistake worth naming.
    for (const auto& entry : fs::directory_iterator(root, ec)) {
        const std::string name = entry.path().filename().string();
        const bool known = name == "package.json" || std::any_of(std::begin(kFolders), std::end(kFolders),
                                                                 [&](const Folder& f) { return name == f.name; });
        if (!known) error((root / name).string() + ": not part of a package source (package.json, templates/, pictures/, sounds/)");
    }

    FolderAssets assets;
    std::map<std::string, Json> templates;
    std::map<std::string, std::string> templateFiles;
    // Counts each file that could be read and is within the member limit, even if its content is
    // refused further down.
    uint64_t total = 0;
    for (const Folder& f : kFolders) {
        const fs::path dir = root / f.name;
        if (!fs::is_directory(dir, ec)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir, ec)) files.push_back(entry.path());
        // Directory iteration has no defined order. Sorting fixes the order of the manifest and of
        // the errors, and which of two equal names wins: heart.jpg comes before heart.png, so the
        // .png is reported.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string shown = file.string();
            const std::string ext = Lower(file.extension().string());
            // The regular-file test also refuses a subfolder whose name happens to end in a listed
            // extension.
            if (!fs::is_regular_file(file, ec) ||
                std::find(f.extensions.begin(), f.extensions.end(), ext) == f.extensions.end()) {
                std::string list;
                for (const auto& e : f.extensions) list += (list.empty() ? "" : ", ") + e;
                error(shown + ": not a " + PackageAssetTypeName(f.type) + " file (" + list + ")");
                continue;
            }
            PackageAsset asset;
            // stem() drops only the last extension: templates/hearts.v2.json becomes the asset
            // "hearts.v2" with the path "templates/hearts.v2.json".
            asset.name = file.stem().string();
            asset.type = f.type;
            asset.path = std::string(f.name) + "/" + file.filename().string();
            if (!IsSafeMemberPath(asset.path)) {
                error(shown + ": a file name the package cannot hold");
                continue;
            }
            // The manifest built so far doubles as the set of names taken. Files refused by an
            // earlier check were not added, so they do not hold a name.
            if (const PackageAsset* other = result.manifest.Find(asset.name)) {
                error(shown + ": the name '" + asset.name + "' is already the " + PackageAssetTypeName(other->type) +
                      " " + other->path + " (names are unique across templates, pictures and sounds)");
                continue;
            }
            if (!ReadFile(file, bytes)) {
                error(shown + ": cannot be read");
                continue;
            }
            if (bytes.size() > PackageLimits::kMaxMemberBytes) {
                error(shown + ": larger than " + std::to_string(PackageLimits::kMaxMemberBytes) + " bytes");
                continue;
            }
            total += bytes.size();
            if (f.type == PackageAssetType::Picture) {
                DecodeResult decoded = ImageDecoder::Decode(bytes);
                if (!decoded.Ok()) {
                    error(shown + ": does not decode: " + decoded.error);
                    continue;
                }
                // Both sides are widened before multiplying, because 65536 x 65536 would overflow
                // a 32-bit int. The limit is on the area, not on either side alone.
                if (static_cast<uint64_t>(decoded.image.width) * static_cast<uint64_t>(decoded.image.height) >
                    PackageLimits::kMaxPicturePixels) {
                    error(shown + ": larger than 4096 x 4096");
                    continue;
                }
                assets.pictures[asset.name] = {static_cast<float>(decoded.image.width), static_cast<float>(decoded.image.height)};
            } else if (f.type == PackageAssetType::Sound) {
                assets.sounds[asset.name] = true;
            } else {
                // Templates are only parsed here. Their folder comes first in kFolders, so the
                // pictures and sounds they may refer to are not known yet.
                Json document;
                if (!TemplateReader::ParseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                               document, why)) {
                    error(shown + ": " + why);
                    continue;
                }
                templates[asset.name] = std::move(document);
                templateFiles[asset.name] = shown;
            }
            // Reached only when every check on the file has passed, which keeps the stored bytes
            // and the manifest in step. The copy must come before the next line, which moves
            // `asset` and its path away.
            if (members) (*members)[asset.path] = bytes;
            result.manifest.assets.push_back(std::move(asset));
        }
    }
    if (total > PackageLimits::kMaxTotalBytes) error(folder + ": more than " + std::to_string(PackageLimits::kMaxTotalBytes) + " bytes in all");
    if (result.manifest.assets.size() > static_cast<size_t>(PackageLimits::kMaxAssets)) error(folder + ": too many assets");
    if (templates.empty()) error(folder + ": no templates (templates/*.json)");
    // All folders have been scanned by now, so `assets` is complete. A picture that was refused
    // above is absent from it and counts as unknown to a template.
    for (const auto& [name, document] : templates) {
        TemplateReadResult check = TemplateReader(assets).Read(document, templateFiles[name]);
        for (const auto& e : check.errors) error(e.ToString());
    }
    return result;
}

}  // namespace

PackResult PackageSource::Check(const std::string& folder, const std::vector<std::string>& allowedKinds) {
    return CheckFolder(folder, allowedKinds, nullptr);
}

PackResult PackageSource::Pack(const std::string& folder, const std::string& output,
                               const std::vector<std::string>& allowedKinds) {
    std::map<std::string, std::vector<uint8_t>> members;
    PackResult result = CheckFolder(folder, allowedKinds, &members);
    if (!result.Ok()) return result;
    // Written next to the output first, so a failure never leaves half a package behind.
    const std::string temporary = output + ".partial";
    std::string error;
    ZipWriter zip;
    bool ok = zip.Open(temporary, error);
    const std::string manifest = result.manifest.ToJson();
    ok = ok && zip.Add(PackageManifest::kFileName, std::vector<uint8_t>(manifest.begin(), manifest.end()), error);
    // After the first failure the remaining calls are skipped by the short circuit, so `error`
    // keeps the text of that failure.
    for (const auto& asset : result.manifest.assets) ok = ok && zip.Add(asset.path, members[asset.path], error);
    // Must come before the test open below, since libzip writes the file only when the archive is
    // closed.
    ok = ok && zip.Close(error);
    if (ok) {
        // The package must open as the engine opens it.
        std::string openError;
        if (!Package::OpenNow(temporary, openError)) {
            error = "the written package does not open: " + openError;
            ok = false;
        }
    }
    std::error_code ec;
    if (ok) {
        // Until this point an existing output file is untouched. The temporary sits in the same
        // folder, so the rename replaces the old package without copying data between file
        // systems.
        fs::rename(temporary, output, ec);
        if (ec) {
            error = "cannot write " + output + ": " + ec.message();
            ok = false;
        }
    }
    if (!ok) {
        // The error_code form does not throw, and its result is ignored because the temporary may
        // never have been created.
        fs::remove(temporary, ec);
        result.errors.push_back(output + ": " + error);
    }
    return result;
}

}  // namespace kn
