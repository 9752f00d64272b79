/*
 * Keeps at most one package open and reports on it through two flags that callers poll.
 * LoadAssetBundle closes the current package and starts OpenRoutine, which waits for the request,
 * stores the result and then raises isLoaded. LoadAsset searches that package and answers through
 * callbacks.
 */
#include "system/packages/BaseAssetBundleLoader.h"

#include <cstdlib>

#include "engine/routine/Routine.h"

#ifndef KINORA_DEFAULT_DATA_DIR
#define KINORA_DEFAULT_DATA_DIR "packages"
#endif

namespace kinora {

namespace {
std::string gDataFolder;
}  // namespace

std::string BaseAssetBundleLoader::DataFolder() {
    if (!gDataFolder.empty()) return gDataFolder;
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("KINORA_DATA_DIR"); env && *env) return env;
    return KINORA_DEFAULT_DATA_DIR;
}

void BaseAssetBundleLoader::SetDataFolder(std::string folder) { gDataFolder = std::move(folder); }

void BaseAssetBundleLoader::UnLoadAssetBundle() {
    // Left true here, so a caller must clear it before loading, or its wait ends at once.
    isLoaded = true;
    isCorrupted = false;
    ClosePackage();
}

void BaseAssetBundleLoader::LoadAssetBundle(std::string assetBundlePath) {
    // With data folder "data" and file name "a.bin", debug mode opens "data/a.bin" whatever path
    // was passed.
    if (projectSetting.AppMode == ProjectSettingsData::Mode::debug)
        assetBundlePath = DataFolder() + "/" + localAssetBundleName;
    ClosePackage();
    StartRoutine(OpenRoutine(std::move(assetBundlePath)));
}

void BaseAssetBundleLoader::ClosePackage() {
    if (package_) {
        package_->Close();
        package_.reset();
    }
}

kn::Routine BaseAssetBundleLoader::OpenRoutine(std::string path) {
    std::shared_ptr<kn::PackageOpenRequest> request = kn::Package::OpenAsync(std::move(path));
    // A named wait: GCC 12 destroys a temporary awaiter that owns captures twice.
    kn::WaitUntil openFinished{[request] { return request->isDone(); }};
    co_await openFinished;
    std::unique_ptr<kn::Package> opened = request->TakePackage();
    // A second open started before this one finished: whichever finishes last is the open
    // package, and the one it replaces is closed rather than left open unseen.
    ClosePackage();
    package_ = std::move(opened);
    isLoaded = true;
    if (!package_) isCorrupted = true;
}

kn::Routine BaseAssetBundleLoader::LoadAsset(std::string id, std::function<void(kn::GameObject*)> assetObject,
                                             std::function<void(bool)> isFinished, std::function<void(bool)> isError) {
    // Without an open package the request is null: the wait is skipped and the lookup ends in
    // isError(true).
    std::shared_ptr<kn::PackageTemplateRequest> request = package_ ? package_->LoadTemplateAsync(std::move(id)) : nullptr;
    if (request) {
        kn::WaitUntil loaded{[request] { return request->isDone(); }};
        co_await loaded;
    }
    kn::GameObject* found = request ? request->asset() : nullptr;
    if (found) {
        isError(false);
        assetObject(found);
    } else {
        isError(true);
    }
    // Comes last, so a caller waiting for the finish already has the error flag and the template.
    isFinished(true);
    co_await kn::NextFrame{};
}

}  // namespace kinora
