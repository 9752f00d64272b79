#pragma once
// The base of the four parent setters: moves the children of the created object named
// `assetBundleObjectID` (a child of `assetBundleRoot`) into `buttonFinder`, where the kind's
// selection panel finds its content. A moved child replaces a child of the same name
// already there (destroyed at the end of the frame), and joins the end of the list.
#include <string>

#include "engine/scene/Component.h"

namespace kinora {

class AssetBundleParentSetter : public kn::ComponentBase<AssetBundleParentSetter> {
public:
    std::string TypeName() const override { return "AssetBundleParentSetter"; }

    kn::Ref<kn::GameObject> assetBundleRoot;  // where the created objects of the kind live
    kn::Ref<kn::GameObject> buttonFinder;     // the container that receives the children
    std::string assetBundleObjectID;          // the child of assetBundleRoot whose children move
    bool isloaded = false;                    // the last placement has finished

    // The whole placement happens within the call.
    virtual void SetParentObjects();
};

}  // namespace kinora
