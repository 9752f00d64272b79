#pragma once
// An open package file: a zip holding a manifest (PackageManifest), object templates (JSON,
// see engine/prefab/TemplateReader.h), pictures (PNG or JPEG) and sounds.
//
// Opening never blocks the frame loop: Package::OpenAsync reads, checks and decodes the whole
// file on a worker thread; the main thread polls the request once per frame. Every template
// is checked against the component registry while opening, so a package that opens holds
// only templates that can be made. Loading a named template is a request too; it completes
// at its first poll, when the template is built (on the main thread, which makes its
// pictures' textures). The same name gives the same template until the package is closed.
//
// Close releases every asset: the templates are destroyed and the pictures' textures are
// released, so objects copied from the templates keep running but draw no picture of the
// package (their handles no longer name a texture). Main thread, except the worker's part.
//
// What fails an open, with the reason in the request: a missing file, a file that is not a
// zip or is damaged, a manifest that is missing, unreadable or of another version, a member
// that is missing, unpacks beyond the limits below or fails its checksum, a member path that
// leaves the package ("../x", "/x"), a picture or sound that does not decode or is too large,
// and a template with any error.
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "engine/packages/PackageManifest.h"
#include "engine/prefab/TemplateAssets.h"
#include "engine/scene/GameObject.h"

namespace kn {

struct PackageContents;

struct PackageLimits {
    static constexpr uint64_t kMaxMemberBytes = uint64_t{16} << 20;  // unpacked, each member
    static constexpr uint64_t kMaxTotalBytes = uint64_t{96} << 20;   // unpacked, all members
    static constexpr int kMaxAssets = 1024;
    static constexpr uint64_t kMaxPicturePixels = uint64_t{4096} * 4096;   // each picture
    static constexpr uint64_t kMaxTotalPixels = uint64_t{48} << 20;        // all pictures
    static constexpr double kMaxSoundSeconds = 60.0;
};

class Package;

// The result of an open, once done.
class PackageOpenRequest {
public:
    explicit PackageOpenRequest(std::string path);
    ~PackageOpenRequest();  // waits for the worker if it still runs
    PackageOpenRequest(const PackageOpenRequest&) = delete;
    PackageOpenRequest& operator=(const PackageOpenRequest&) = delete;

    const std::string& path() const { return path_; }
    // Main thread; true once the open has finished, with or without a package.
    bool isDone();
    // Blocks until the worker has finished (tools and tests, never the frame loop).
    void Wait();
    // After isDone: the package (once; null when the open failed) and why it failed.
    std::unique_ptr<Package> TakePackage();
    const std::string& error() const { return error_; }

private:
    std::string path_;
    std::future<std::shared_ptr<PackageContents>> work_;
    std::thread worker_;
    std::shared_ptr<std::string> workError_;
    bool done_ = false;
    std::unique_ptr<Package> package_;
    std::string error_;
};

class PackageTemplateRequest {
public:
    PackageTemplateRequest(std::weak_ptr<PackageContents> contents, std::string name);
    // Main thread; builds the template at the first poll.
    bool isDone();
    // The template (owned by the package: empty once it is closed), or null with an error:
    // "no asset named 'x'", "'x' is not a scene-object template (it is a picture)", "the
    // package is closed".
    GameObject* asset() const { return asset_.get(); }
    const std::string& error() const { return error_; }
    const std::string& name() const { return name_; }

private:
    std::weak_ptr<PackageContents> contents_;
    std::string name_;
    bool done_ = false;
    Ref<GameObject> asset_;
    std::string error_;
};

class Package {
public:
    // Starts the open on a worker thread; with SetWaitForOpens(true) returns once the worker
    // has finished, so the request is done at its first poll.
    static std::shared_ptr<PackageOpenRequest> OpenAsync(std::string path);
    // Offline runs on the fixed-step clock: every open is waited for, so a loading sequence
    // takes the same frames at every run however busy the machine is. The live window never
    // waits (an open shows a frame or more later).
    static void SetWaitForOpens(bool wait);
    // Blocks until every open started so far has finished its worker part (tests and tools:
    // the frames that follow then see each open done at their first poll).
    static void WaitForPendingOpens();
    // The same work on the calling thread (tools, tests); null with the reason on failure.
    static std::unique_ptr<Package> OpenNow(const std::string& path, std::string& error);

    explicit Package(std::shared_ptr<PackageContents> contents);
    ~Package();  // closes
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    const std::string& path() const { return path_; }
    const PackageManifest& manifest() const { return manifest_; }
    bool IsOpen() const { return contents_ != nullptr; }

    std::shared_ptr<PackageTemplateRequest> LoadTemplateAsync(std::string name);
    // Builds it now (main thread); null with the reason, as the request reports it.
    GameObject* LoadTemplateNow(const std::string& name, std::string& error);

    // The package's pictures and sounds by name, as its templates read them (and the way back,
    // for writing a template out); null once closed.
    TemplateAssets* assets() const;

    // Releases every asset; later requests report the package closed. Safe to repeat.
    void Close();

    // The reasons an open fails, worked out on the calling thread; contents on success.
    static std::shared_ptr<PackageContents> Decode(const std::string& path, std::string& error);

private:
    std::string path_;
    PackageManifest manifest_;
    std::shared_ptr<PackageContents> contents_;
};

}  // namespace kn
