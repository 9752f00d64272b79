/*
 * Empties one container into another within a single call, and raises isloaded even when either
 * container is missing.
 */
#include "system/packages/AssetBundleParentSetter.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace kinora {

void AssetBundleParentSetter::SetParentObjects() {
    kn::GameObject* rootObject = assetBundleRoot.get();
    kn::GameObject* source = rootObject ? rootObject->FindChild(assetBundleObjectID) : nullptr;
    kn::GameObject* target = buttonFinder.get();
    if (source && target) {
        isloaded = false;
        const int n = source->childCount();
        for (int i = 0; i < n; ++i) {
            // Index 0 each time, because SetParent takes the child out of source: with A, B, C,
            // reading index i would skip B.
            kn::GameObject* child = source->GetChild(0);
            if (kn::GameObject* old = target->FindChild(child->name())) {
                if (kn::Engine* e = engine()) e->Destroy(old);
            }
            child->SetParent(target, true);
        }
    }
    isloaded = true;
}

}  // namespace kinora
