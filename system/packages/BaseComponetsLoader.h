#pragma once
// The base of the eight component loaders: takes the template `templateID` from its kind's
// package loader, places a hidden copy of it under `root` named `templateID`, and holds it
// until UnloadObject. Empty (isLoaded false, no copy) or filled (isLoaded true, one copy).
#include <string>

#include "engine/routine/RoutineSlot.h"
#include "engine/scene/Component.h"
#include "engine/scene/RuntimeState.h"
#include "system/packages/BaseAssetBundleLoader.h"

namespace kinora {

class BaseComponetsLoader : public kn::ComponentBase<BaseComponetsLoader> {
public:
    std::string TypeName() const override { return "BaseComponetsLoader"; }

    std::string templateID;                            // template name, and the copy's name
    kn::Ref<kn::GameObject> root;                      // where the copy is made
    kn::Ref<BaseAssetBundleLoader> baseAssetBundleLoader;  // the package loader of the same kind
    bool isLoaded = false;                             // the copy is made and in place

    // Starts the object routine when empty. While one runs, a second call changes nothing
    // either: one copy, however often it is asked for.
    virtual void LoadObject();
    // Empties the loader; the copy is destroyed (at the end of the frame). The template stays.
    virtual void UnloadObject();

    kn::GameObject* createdObject() const { return created_.get(); }

protected:
    kn::Routine ObjectRoutine();

private:
    kn::RuntimeState<kn::Ref<kn::GameObject>> template_;
    kn::RuntimeState<kn::Ref<kn::GameObject>> created_;
    kn::RoutineSlot routine_;
};

}  // namespace kinora
