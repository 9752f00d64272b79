#pragma once
// The base of the four effect package loaders. A loader opens its kind's package file without
// blocking the frame loop, keeps it open while the theme uses it, says when the open has
// finished and whether it failed, and looks templates up in it by name for the component
// loaders.
//
// The loading sequence's protocol: UnLoadAssetBundle(); isLoaded = false;
// LoadAssetBundle(path); wait until isLoaded; then read isCorrupted. The open itself never
// clears either flag: after a failed open isCorrupted stays true until the next
// UnLoadAssetBundle, whatever opens later.
//
// Debug builds open `localAssetBundleName` from the application's read-only data folder
// (DataFolder()) instead of the path given.
#include <functional>
#include <memory>
#include <string>

#include "engine/packages/Package.h"
#include "engine/scene/Component.h"
#include "engine/scene/RuntimeState.h"
#include "system/host/ProjectSettingsData.h"

namespace kinora {

class BaseAssetBundleLoader : public kn::ComponentBase<BaseAssetBundleLoader> {
public:
    std::string TypeName() const override { return "BaseAssetBundleLoader"; }

    std::string localAssetBundleName;  // the package's file name in the data folder (debug builds)
    bool isLoaded = false;             // the last requested open has finished
    bool isCorrupted = false;          // an open finished without a package
    ProjectSettingsData projectSetting;  // only AppMode is read

    // The application's read-only data folder: $KINORA_DATA_DIR, else the folder the build
    // packs the sample packages into.
    static std::string DataFolder();
    static void SetDataFolder(std::string folder);  // tests and tools; empty goes back to the default

    virtual void LoadAssetBundle(std::string assetBundlePath);
    virtual void UnLoadAssetBundle();

    // The lookup routine: loads the template `id` of the open package, then calls
    // isError(false) and assetObject(template), or isError(true) when there is no open
    // package, no such name or it names a picture or sound; then isFinished(true) in both
    // cases; ends one frame later. Run it as a routine of the component that needs the
    // template (the callbacks write into it); it does not touch this loader after its start.
    kn::Routine LoadAsset(std::string id, std::function<void(kn::GameObject*)> assetObject,
                          std::function<void(bool)> isFinished, std::function<void(bool)> isError);

    // The open package, or null.
    kn::Package* package() const { return package_.get(); }

protected:
    kn::Routine OpenRoutine(std::string path);

private:
    void ClosePackage();
    kn::RuntimeState<std::unique_ptr<kn::Package>> package_;
};

}  // namespace kinora
