/*
 * Turns a named template into one inactive scene copy. LoadObject starts ObjectRoutine, which runs
 * the package loader's lookup as a second routine, waits for its flags and then instantiates the
 * result. UnloadObject destroys that copy and clears isLoaded, which lets LoadObject start again.
 */
#include "system/packages/BaseComponetsLoader.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace kinora {

void BaseComponetsLoader::LoadObject() {
    // isLoaded stays false while the routine works, so the slot must be checked too, or a second
    // call could start over.
    if (isLoaded || routine_.IsRunning()) return;
    routine_.Start(*this, ObjectRoutine());
}

void BaseComponetsLoader::UnloadObject() {
    isLoaded = false;
    if (kn::GameObject* copy = created_.get()) {
        if (kn::Engine* e = engine()) e->Destroy(copy);
    }
    created_ = kn::Ref<kn::GameObject>();
}

kn::Routine BaseComponetsLoader::ObjectRoutine() {
    isLoaded = false;
    template_ = kn::Ref<kn::GameObject>();
    // The lookup's flags live in the routine's frame; the lookup runs as this component's
    // routine too, so both stop together and the callbacks never outlive what they write.
    struct Flags {
        bool finished = false;
        bool error = false;
    };
    auto flags = std::make_shared<Flags>();
    if (BaseAssetBundleLoader* loader = baseAssetBundleLoader.get()) {
        StartRoutine(loader->LoadAsset(
            templateID, [this](kn::GameObject* found) { template_ = kn::Ref<kn::GameObject>(found); },
            [flags](bool finished) { flags->finished = finished; }, [flags](bool error) { flags->error = error; }));
    } else {
        // Without a package loader no callback will ever come, so finishing with an error here
        // ends the wait below at once.
        flags->finished = true;
        flags->error = true;
    }
    while (!flags->finished) co_await kn::WaitForEndOfFrame{};
    kn::GameObject* found = template_.get();
    kn::GameObject* parent = root.get();
    kn::Scene* scene = gameObject()->scene();
    // On a failed lookup isLoaded stays false, so a later LoadObject tries again.
    if (!flags->error && found && scene) {
        if (kn::GameObject* copy = scene->Instantiate(*found, parent)) {
            copy->SetName(templateID);
            copy->SetActive(false);
            created_ = kn::Ref<kn::GameObject>(copy);
            isLoaded = true;
        }
    }
    co_await kn::NextFrame{};
}

}  // namespace kinora
