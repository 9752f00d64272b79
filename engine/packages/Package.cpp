/*
 * Turns a zip file into checked, decoded contents and builds templates from them on demand.
 * Package::Decode does the heavy part without touching a renderer, so PackageOpenRequest can run
 * it on a worker thread and pass the result back through a future. The Package then owns the
 * contents, while template requests hold them weakly. Textures and template objects that are kept
 * are made later, on the main thread, by PackageContents::Picture and Build. A pending count under
 * gPendingMutex lets callers wait until the workers are finished.
 */
#include "engine/packages/Package.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "engine/log/Log.h"
#include "engine/media/audio/AudioDecoder.h"
#include "engine/media/image/ImageDecoder.h"
#include "engine/packages/ZipArchive.h"
#include "engine/prefab/TemplateReader.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiRenderer.h"

namespace kn {

namespace {

// Width and height from a PNG's or JPEG's header, before anything is decoded, so that a small
// file claiming a huge picture is refused without allocating it. False when not found.
bool PictureSize(const std::vector<uint8_t>& b, uint64_t& width, uint64_t& height) {
    // Big-endian reads: the bytes 00 00 07 80 give be32 = 0x0780 = 1920. Neither checks bounds, so
    // the caller must have tested the size first.
    auto be16 = [&](size_t i) { return static_cast<uint64_t>(b[i]) << 8 | b[i + 1]; };
    auto be32 = [&](size_t i) { return be16(i) << 16 | be16(i + 2); };
    // In a PNG the width is at bytes 16 to 19 and the height at 20 to 23, hence the minimum of 24
    // bytes. Only the start of the signature is tested here; the real decode comes later.
    if (b.size() >= 24 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') {
        width = be32(16);
        height = be32(20);
        return true;
    }
    if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
        size_t i = 2;
        // The furthest read below is the width's second byte at i + 8, which this bound covers.
        while (i + 9 < b.size()) {
            if (b[i] != 0xFF) return false;
            const uint8_t marker = b[i + 1];
            // A marker may be preceded by extra 0xFF fill bytes; step over one at a time.
            if (marker == 0xFF) {
                ++i;
                continue;
            }
            // Start-of-frame markers lie in C0 to CF, but C4, C8 and CC in that range are not
            // frames and carry no picture size. In a frame header the height comes before the
            // width.
            const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (sof) {
                height = be16(i + 5);
                width = be16(i + 7);
                return true;
            }
            // These markers stand alone, with no length field after them, so reading one would
            // misplace the scan.
            if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
                i += 2;
                continue;
            }
            // The stored length counts its own two bytes but not the marker: a segment at 2 with
            // length 16 is followed by the next marker at 2 + 2 + 16 = 20. Even a length of 0
            // moves on by 2, so the loop ends.
            i += 2 + static_cast<size_t>(be16(i + 2));
        }
    }
    return false;
}

// Sounds decode through the engine's file decoder, from a private temporary copy.
std::shared_ptr<const AudioClip> DecodeSound(const std::vector<uint8_t>& bytes, std::string& error) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kinora-sound-XXXXXX").string();
    // mkstemp writes the chosen name over the X's, so it needs a writable buffer ending in a zero
    // byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = "no temporary file for decoding";
        return nullptr;
    }
    // A short write counts as a failure, so a truncated sound is never given to the decoder.
    bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    AudioDecodeResult result;
    if (written) result = AudioDecoder::DecodeFile(name.data());
    // Removed before any result is examined, so the failing paths leave no file behind either.
    std::remove(name.data());
    if (!written) {
        error = "no room for decoding";
        return nullptr;
    }
    if (!result.Ok()) {
        error = "does not decode as sound";
        return nullptr;
    }
    return result.clip;
}

// Opens whose worker part has not finished yet.
std::mutex gPendingMutex;
std::condition_variable gPendingDone;
// Guarded by gPendingMutex. It is raised in the PackageOpenRequest constructor and lowered by the
// worker.
int gPending = 0;
std::atomic<bool> gWaitForOpens{false};

}  // namespace

void Package::SetWaitForOpens(bool wait) { gWaitForOpens.store(wait); }

void Package::WaitForPendingOpens() {
    std::unique_lock lock(gPendingMutex);
    // Waits for the count to reach zero, so an open started by another thread meanwhile prolongs
    // the wait.
    gPendingDone.wait(lock, [] { return gPending == 0; });
}

// Everything an open package holds. Shared with its template requests (weakly), so a request
// that outlives the package finds it closed instead of dangling.
struct PackageContents final : TemplateAssets {
    struct PictureData {
        Image image;  // released once the texture is made
        // Kept apart from the image because sprites need the size after the pixels have been
        // released.
        int width = 0, height = 0;
        TextureId texture;
    };
    std::string path;
    PackageManifest manifest;
    std::map<std::string, PictureData, std::less<>> pictures;
    std::map<std::string, Json, std::less<>> templates;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> sounds;
    std::map<std::string, std::unique_ptr<GameObject>, std::less<>> built;
    Renderer* renderer = nullptr;  // the renderer that made the textures
    bool validating = false;       // while opening: pictures have sizes, no textures

    ~PackageContents() override {
        // The templates go first, while the pictures and textures they may refer to still exist.
        built.clear();
        // The textures go with the renderer that made them; one that is gone took them along.
        UiRenderer* current = UiRenderer::Current();
        if (renderer && current && &current->renderer() == renderer)
            for (auto& [name, p] : pictures)
                if (p.texture) renderer->DestroyTexture(p.texture);
    }

    // Makes the texture at the first request, from the decoded pixels. During validation, or with
    // no UiRenderer, the sprite has the right size but an empty texture handle, and a later call
    // can still make the texture. An unknown name gives nullopt.
    std::optional<Sprite> Picture(std::string_view name) override {
        auto it = pictures.find(name);
        if (it == pictures.end()) return std::nullopt;
        auto& p = it->second;
        if (!validating && !p.texture && !p.image.Empty()) {
            if (UiRenderer* ui = UiRenderer::Current()) {
                // The first renderer used becomes the only one for this package. Under another
                // renderer no new textures are made, so the destructor has just one owner to deal
                // with.
                if (!renderer) renderer = &ui->renderer();
                if (renderer == &ui->renderer()) {
                    p.texture = renderer->MakeTextureFrom(p.image);
                    // Frees the decoded pixels; from here on the picture exists only as the
                    // texture.
                    p.image = Image{};
                }
            }
        }
        const auto w = static_cast<float>(p.width), h = static_cast<float>(p.height);
        return Sprite{p.texture, {w, h}, {}};
    }
    std::shared_ptr<const AudioClip> Sound(std::string_view name) override {
        auto it = sounds.find(name);
        return it == sounds.end() ? nullptr : it->second;
    }
    std::string PictureName(TextureId texture) const override {
        // Pictures not yet uploaded also have an empty handle, so without this test an empty one
        // could match the first of them.
        if (!texture) return {};
        for (const auto& [name, p] : pictures)
            if (p.texture == texture) return name;
        return {};
    }
    std::string SoundName(const AudioClip* clip) const override {
        for (const auto& [name, s] : sounds)
            if (s.get() == clip) return name;
        return {};
    }

    // Builds (once) the template `name`; null with the reason.
    GameObject* Build(std::string_view name, std::string& error) {
        // Only successes are kept: a name that failed is tried again at the next call.
        if (auto it = built.find(name); it != built.end()) return it->second.get();
        const PackageAsset* asset = manifest.Find(name);
        if (!asset) {
            error = "no asset named '" + std::string(name) + "'";
            return nullptr;
        }
        if (asset->type != PackageAssetType::Template) {
            error = "'" + std::string(name) + "' is not a scene-object template (it is a " +
                    PackageAssetTypeName(asset->type) + ")";
            return nullptr;
        }
        // The lookup needs no end test: Decode stores a document for each manifest asset of type
        // Template, under the same name.
        auto document = templates.find(name);
        TemplateReadResult result = TemplateReader(*this).Read(document->second, path + ":" + asset->path);
        if (!result.Ok()) {
            error = result.ErrorText();
            return nullptr;
        }
        // Taken before the move; the object then stays in `built`, so the pointer holds until
        // these contents are destroyed.
        GameObject* raw = result.root.get();
        built.emplace(std::string(name), std::move(result.root));
        return raw;
    }
};

// Checks member paths, then the manifest, then each asset in manifest order, and last the
// templates, which need the pictures and sounds in place. The first problem ends it with null and
// a reason in `error`, and the partly filled contents are dropped. It must stay free of renderer
// calls, as it also runs on the worker.
std::shared_ptr<PackageContents> Package::Decode(const std::string& path, std::string& error) {
    ZipReader zip;
    if (!zip.Open(path, error)) return nullptr;
    for (const std::string& member : zip.Names()) {
        // Zip folder entries end in '/', which IsSafeMemberPath refuses as an empty last part, so
        // "art/" is tested again as "art".
        if (!IsSafeMemberPath(member) && !(member.size() > 1 && member.back() == '/' &&
                                           IsSafeMemberPath(std::string_view(member).substr(0, member.size() - 1)))) {
            error = "the member path '" + member + "' leaves the package";
            return nullptr;
        }
    }
    uint64_t total = 0;
    auto readMember = [&](const std::string& member, std::vector<uint8_t>& bytes) {
        if (!zip.Read(member, PackageLimits::kMaxMemberBytes, bytes, error)) return false;
        // The sum includes the manifest, so six members of the full 16 MiB reach the 96 MiB limit
        // and any manifest beside them exceeds it.
        total += bytes.size();
        if (total > PackageLimits::kMaxTotalBytes) {
            error = "the package unpacks to more than " + std::to_string(PackageLimits::kMaxTotalBytes) + " bytes";
            return false;
        }
        return true;
    };
    std::vector<uint8_t> bytes;
    if (!zip.Has(PackageManifest::kFileName)) {
        error = std::string("there is no ") + PackageManifest::kFileName;
        return nullptr;
    }
    if (!readMember(PackageManifest::kFileName, bytes)) return nullptr;
    auto contents = std::make_shared<PackageContents>();
    contents->path = path;
    if (!PackageManifest::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                contents->manifest, error))
        return nullptr;
    if (contents->manifest.assets.size() > static_cast<size_t>(PackageLimits::kMaxAssets)) {
        error = "the package lists more than " + std::to_string(PackageLimits::kMaxAssets) + " assets";
        return nullptr;
    }
    uint64_t pixels = 0;
    for (const PackageAsset& asset : contents->manifest.assets) {
        if (!readMember(asset.path, bytes)) return nullptr;
        const std::string what = "the " + std::string(PackageAssetTypeName(asset.type)) + " '" + asset.name + "' (" + asset.path + ")";
        switch (asset.type) {
            case PackageAssetType::Picture: {
                uint64_t w = 0, h = 0;
                if (!PictureSize(bytes, w, h)) {
                    error = what + " is not a PNG or JPEG picture";
                    return nullptr;
                }
                // Judged on the claimed size, before decoding. 8192 x 2048 is exactly the limit of
                // 16777216 and passes; 4097 x 4096 does not. The total of 48 Mi pixels leaves room
                // for three pictures of the full size.
                if (w * h > PackageLimits::kMaxPicturePixels || pixels + w * h > PackageLimits::kMaxTotalPixels) {
                    error = what + " is too large (" + std::to_string(w) + " x " + std::to_string(h) + ")";
                    return nullptr;
                }
                DecodeResult decoded = ImageDecoder::Decode(bytes);
                if (!decoded.Ok()) {
                    error = what + " does not decode: " + decoded.error;
                    return nullptr;
                }
                // The running total uses the size actually decoded, not the one the header
                // claimed.
                pixels += static_cast<uint64_t>(decoded.image.width) * static_cast<uint64_t>(decoded.image.height);
                PackageContents::PictureData picture;
                picture.width = decoded.image.width;
                picture.height = decoded.image.height;
                picture.image = std::move(decoded.image);
                contents->pictures.emplace(asset.name, std::move(picture));
                break;
            }
            case PackageAssetType::Sound: {
                std::string why;
                auto clip = DecodeSound(bytes, why);
                if (!clip) {
                    error = what + " " + why;
                    return nullptr;
                }
                if (clip->LengthSeconds() > PackageLimits::kMaxSoundSeconds) {
                    error = what + " is longer than " + std::to_string(static_cast<int>(PackageLimits::kMaxSoundSeconds)) + " s";
                    return nullptr;
                }
                contents->sounds.emplace(asset.name, std::move(clip));
                break;
            }
            case PackageAssetType::Template: {
                Json document;
                std::string why;
                if (!TemplateReader::ParseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                               document, why)) {
                    error = what + " is " + why;
                    return nullptr;
                }
                contents->templates.emplace(asset.name, std::move(document));
                break;
            }
        }
    }
    // Every template is checked now, against the pictures and sounds just read, so that a
    // package that opens can make every template it lists.
    contents->validating = true;
    // Each check result is discarded at the end of its turn. Nothing goes into `built`, so the
    // objects that are kept are made by Build later, with textures.
    for (const auto& [name, document] : contents->templates) {
        // Cannot be null, because the keys of `templates` come from this manifest.
        const PackageAsset* asset = contents->manifest.Find(name);
        TemplateReadResult check = TemplateReader(*contents).Read(document, asset->path);
        if (!check.Ok()) {
            error = "the template '" + name + "' has errors:\n" + check.ErrorText();
            if (!error.empty() && error.back() == '\n') error.pop_back();
            return nullptr;
        }
    }
    // Must be cleared before the contents are handed out, or Picture would never make a texture.
    contents->validating = false;
    return contents;
}

PackageOpenRequest::PackageOpenRequest(std::string path) : path_(std::move(path)) {
    // Shared with the worker, which writes it before setting the promise. The main thread reads it
    // only after the future is ready, so it needs no lock.
    workError_ = std::make_shared<std::string>();
    {
        // Counted before the thread starts, so a WaitForPendingOpens right after construction
        // already includes this open.
        std::lock_guard lock(gPendingMutex);
        ++gPending;
    }
    std::promise<std::shared_ptr<PackageContents>> promise;
    work_ = promise.get_future();
    // The result is handed over before the open counts as finished, so that after
    // WaitForPendingOpens the next poll sees it.
    worker_ = std::thread([path = path_, error = workError_, promise = std::move(promise)]() mutable {
        promise.set_value(Package::Decode(path, *error));
        std::lock_guard lock(gPendingMutex);
        --gPending;
        gPendingDone.notify_all();
    });
}

PackageOpenRequest::~PackageOpenRequest() {
    // A joinable std::thread that is destroyed ends the program, so dropping a request early
    // blocks until Decode returns.
    if (worker_.joinable()) worker_.join();
}

bool PackageOpenRequest::isDone() {
    if (done_) return true;
    // A zero timeout makes this a poll that does not block.
    if (work_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    // A future gives its value only once; done_ keeps later calls from coming here again.
    std::shared_ptr<PackageContents> contents = work_.get();
    done_ = true;
    if (contents) {
        package_ = std::make_unique<Package>(std::move(contents));
    } else {
        error_ = *workError_;
        Log::Error("package '" + path_ + "' cannot be opened: " + error_);
    }
    return true;
}

void PackageOpenRequest::Wait() {
    // After isDone has taken the value, the future is no longer valid to wait on. Wait does not
    // set done_ itself: isDone must still be called to collect the package or the error.
    if (!done_) work_.wait();
}

std::unique_ptr<Package> PackageOpenRequest::TakePackage() { return std::move(package_); }

PackageTemplateRequest::PackageTemplateRequest(std::weak_ptr<PackageContents> contents, std::string name)
    : contents_(std::move(contents)), name_(std::move(name)) {}

bool PackageTemplateRequest::isDone() {
    if (done_) return true;
    // Set before the attempt, so a failure is final for this request; a new try needs a new one.
    done_ = true;
    // The lock holds a share of the contents for the whole build, so they cannot go away during
    // it.
    std::shared_ptr<PackageContents> contents = contents_.lock();
    if (!contents) {
        error_ = "the package is closed";
        return true;
    }
    asset_ = contents->Build(name_, error_);
    return true;
}

std::shared_ptr<PackageOpenRequest> Package::OpenAsync(std::string path) {
    auto request = std::make_shared<PackageOpenRequest>(std::move(path));
    if (gWaitForOpens.load()) request->Wait();
    return request;
}

std::unique_ptr<Package> Package::OpenNow(const std::string& path, std::string& error) {
    auto contents = Decode(path, error);
    return contents ? std::make_unique<Package>(std::move(contents)) : nullptr;
}

// path_ and manifest_ are declared before contents_ and so are copied before the pointer is moved
// from. The argument must not be null.
Package::Package(std::shared_ptr<PackageContents> contents)
    : path_(contents->path), manifest_(contents->manifest), contents_(std::move(contents)) {}

Package::~Package() { Close(); }

std::shared_ptr<PackageTemplateRequest> Package::LoadTemplateAsync(std::string name) {
    // After Close, contents_ is null and yields an expired weak pointer, so the request reports
    // the package closed at its first poll.
    return std::make_shared<PackageTemplateRequest>(contents_, std::move(name));
}

GameObject* Package::LoadTemplateNow(const std::string& name, std::string& error) {
    if (!contents_) {
        error = "the package is closed";
        return nullptr;
    }
    return contents_->Build(name, error);
}

TemplateAssets* Package::assets() const { return contents_.get(); }

void Package::Close() { contents_.reset(); }

}  // namespace kn
