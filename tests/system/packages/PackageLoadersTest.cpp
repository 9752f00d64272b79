/*
 * Steps the package loaders through their protocol frame by frame, using two small zip files
 * written to a temporary folder. The asset loader opens a package in the background and reports
 * through isLoaded and isCorrupted; the component loaders then look up a template in it and put a
 * hidden copy under their root. An open has to follow an unload and a cleared isLoaded, and frames
 * have to run before results appear. The last tests cover the parent setter, which moves the
 * children of a named container to another object.
 */
#include <gtest/gtest.h>

#include "engine/packages/Package.h"
#include "engine/packages/PackageSource.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Graphic.h"
#include "system/packages/AssetBundleParentSetter.h"
#include "system/packages/BaseComponetsLoader.h"
#include "system/packages/FrameParentSetter.h"
#include "system/packages/ParticelUILoader.h"
#include "system/packages/ParticleAssetLoader.h"
#include "system/packages/ParticleLoader.h"
#include "system/packages/SystemComponentTypes.h"
#include "tests/engine/packages/PackageFixtures.h"

namespace {

using namespace kn::test;
using Mode = kinora::ProjectSettingsData::Mode;

// Two packages: "a.zip" and "b.zip", each with the template "hearts" (b's is green and has a
// child) and the picture "heart".
class PackageLoaders : public ::testing::Test {
protected:
    void SetUp() override {
        kinora::RegisterSystemComponentTypes();
        WriteZip(dir / "a.zip", GoodMembers());
        Members b = GoodMembers();
        // Relies on GoodMembers putting the hearts template second; the bytes are replaced while
        // the entry's name stays.
        b[1].second = Bytes(R"({"name": "hearts", "components": [{"type": "UiImage", "sprite": "heart",
                               "color": "#00FF00"}], "children": [{"name": "glow"}]})");
        WriteZip(dir / "b.zip", b);
        assetLoader = scene.CreateObject("ParticleAssetLoader")->AddComponent<kinora::ParticleAssetLoader>();
        // In release mode the loader opens the path it is given. Debug mode would ignore the path
        // and open the file in the data folder, so most tests could not choose between a.zip and
        // b.zip.
        assetLoader->projectSetting.AppMode = Mode::release;
        effects = scene.CreateObject("effects");
        loader = scene.CreateObject("ParticleLoader")->AddComponent<kinora::ParticleLoader>();
        loader->templateID = "hearts";
        loader->root = effects;
        loader->baseAssetBundleLoader = assetLoader;
    }
    // The data folder is static, so a value left behind would carry over into the next test.
    void TearDown() override { kinora::BaseAssetBundleLoader::SetDataFolder(""); }

    // The loading sequence's protocol, stepping frames until the open has finished.
    void Open(const std::string& path) {
        // Unloading sets isLoaded to true, so the flag has to be cleared after it and before the
        // open. Otherwise the wait in FinishOpens would end at once, without a frame for the new
        // package.
        assetLoader->UnLoadAssetBundle();
        assetLoader->isLoaded = false;
        assetLoader->LoadAssetBundle(path);
        FinishOpens();
    }
    // The background work may be done while isLoaded is still false, because a frame has to run
    // before the result is taken over. Five frames is the limit, so an open that never reports
    // fails the check and does not hang the run.
    void FinishOpens() {
        kn::Package::WaitForPendingOpens();
        int frames = 0;
        while (!assetLoader->isLoaded && frames++ < 5) engine.Step();
        ASSERT_TRUE(assetLoader->isLoaded);
    }
    // Frames until the component loader's routine has ended.
    void Load(kinora::BaseComponetsLoader& l) {
        // The number of frames is fixed because a failed lookup leaves isLoaded false, which gives
        // nothing to wait for.
        l.LoadObject();
        engine.RunFrames(3);
    }
    // Counts direct children. A destroyed object stays in the list until the frame ends, so
    // callers run frames before counting.
    int CopiesUnder(kn::GameObject* parent, const std::string& name) {
        int n = 0;
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->GetChild(i)->name() == name) ++n;
        return n;
    }

    // Members are destroyed in reverse order, so the folder goes last, after the engine and its
    // loaders.
    TempFolder dir;
    kn::Engine engine;
    // Initialised from engine, so it has to be declared after it.
    kn::Scene& scene = engine.CreateScene("Theme1");
    kinora::ParticleAssetLoader* assetLoader = nullptr;
    kn::GameObject* effects = nullptr;
    kinora::ParticleLoader* loader = nullptr;
};

TEST_F(PackageLoaders, EachRegistersItsInstance) {
    EXPECT_EQ(kinora::ParticleAssetLoader::instance.get(), assetLoader);
    EXPECT_EQ(kinora::ParticleLoader::instance.get(), loader);
}

// With b.zip as the local bundle name, debug mode opens b.zip whether it is handed a.zip or a path
// that does not exist; release mode opens a.zip as told.
TEST_F(PackageLoaders, ADebugBuildOpensTheDataFolderFileWhateverPathItIsGiven) {
    kinora::BaseAssetBundleLoader::SetDataFolder(dir.path().string());
    assetLoader->localAssetBundleName = "b.zip";
    struct Case {
        Mode mode;
        std::string given;
        std::string opened;
    } cases[] = {{Mode::debug, dir / "a.zip", dir / "b.zip"},
                 {Mode::debug, "/no/such/file.zip", dir / "b.zip"},
                 {Mode::release, dir / "a.zip", dir / "a.zip"}};
    for (const Case& c : cases) {
        assetLoader->projectSetting.AppMode = c.mode;
        Open(c.given);
        ASSERT_NE(assetLoader->package(), nullptr) << c.given;
        EXPECT_EQ(assetLoader->package()->path(), c.opened);
        EXPECT_FALSE(assetLoader->isCorrupted);
    }
}

TEST_F(PackageLoaders, UnloadWithNothingOpenOnlySetsTheTwoFlags) {
    // Both flags start at the opposite of what the unload should leave, so an unload that did
    // nothing would fail here.
    assetLoader->isLoaded = false;
    assetLoader->isCorrupted = true;
    assetLoader->UnLoadAssetBundle();
    EXPECT_TRUE(assetLoader->isLoaded);
    EXPECT_FALSE(assetLoader->isCorrupted);
    EXPECT_EQ(assetLoader->package(), nullptr);
}

TEST_F(PackageLoaders, IsCorruptedStaysTrueUntilTheNextUnloadEvenAfterAGoodOpen) {
    Open(dir / "missing.zip");
    EXPECT_TRUE(assetLoader->isCorrupted);
    EXPECT_EQ(assetLoader->package(), nullptr);
    // A later open without an unload in between.
    assetLoader->isLoaded = false;
    assetLoader->LoadAssetBundle(dir / "a.zip");
    // Checked before any frame has run: the call has to return while the open is still pending.
    EXPECT_FALSE(assetLoader->isLoaded) << "the open must not block";
    FinishOpens();
    EXPECT_NE(assetLoader->package(), nullptr);
    // The good open leaves the flag from the failed one in place. Code that opens again without
    // unloading would still read the package as corrupted.
    EXPECT_TRUE(assetLoader->isCorrupted);
    assetLoader->UnLoadAssetBundle();
    EXPECT_FALSE(assetLoader->isCorrupted);
    EXPECT_EQ(assetLoader->package(), nullptr);
}

TEST_F(PackageLoaders, ASecondOpenBeforeTheFirstFinishesLeavesOnePackageOpen) {
    assetLoader->UnLoadAssetBundle();
    assetLoader->isLoaded = false;
    assetLoader->LoadAssetBundle(dir / "a.zip");
    assetLoader->LoadAssetBundle(dir / "b.zip");
    kn::Package::WaitForPendingOpens();
    // Which of the two packages wins is left open; the test asks for one open package and no
    // corrupted flag.
    engine.RunFrames(2);
    ASSERT_TRUE(assetLoader->isLoaded);
    ASSERT_NE(assetLoader->package(), nullptr);
    EXPECT_FALSE(assetLoader->isCorrupted);
}

// Runs the lookup routine and records the callbacks in order.
class Lookup : public kn::ComponentBase<Lookup> {
public:
    std::vector<std::string> calls;
    kn::GameObject* found = nullptr;
    // The callbacks capture this, so the component has to outlive the routine. StartRoutine runs
    // up to the first wait straight away, which is why a lookup without an open package has
    // reported by the time Run returns.
    void Run(kinora::BaseAssetBundleLoader& loader, const std::string& id) {
        StartRoutine(loader.LoadAsset(
            id,
            [this](kn::GameObject* t) {
                found = t;
                calls.push_back("asset");
            },
            [this](bool f) { calls.push_back(std::string("finished ") + (f ? "true" : "false")); },
            [this](bool e) { calls.push_back(std::string("error ") + (e ? "true" : "false")); }));
    }
};

TEST_F(PackageLoaders, TheLookupReportsTemplatesAndRefusesPicturesAndMissingNames) {
    Open(dir / "a.zip");
    struct Case {
        const char* id;
        std::vector<std::string> calls;
    } cases[] = {{"hearts", {"error false", "asset", "finished true"}},
                 {"heart", {"error true", "finished true"}},
                 {"nothing", {"error true", "finished true"}}};
    // A fresh Lookup for each case starts with an empty call list. The order is part of the
    // contract: the error flag first, then the template if there is one, then finished. A picture
    // such as heart counts as an error, and finished is still reported as true.
    for (const Case& c : cases) {
        auto* lookup = scene.CreateObject("lookup")->AddComponent<Lookup>();
        lookup->Run(*assetLoader, c.id);
        EXPECT_TRUE(lookup->calls.empty()) << "the load takes a frame";
        engine.Step();
        EXPECT_EQ(lookup->calls, c.calls) << c.id;
        EXPECT_EQ(lookup->found != nullptr, std::string(c.id) == "hearts");
    }
}

TEST_F(PackageLoaders, ALookupWithNoPackageOpenReportsAnErrorAtOnce) {
    auto* lookup = scene.CreateObject("lookup")->AddComponent<Lookup>();
    lookup->Run(*assetLoader, "hearts");
    // No frame is stepped before this check, unlike the lookups in an open package.
    EXPECT_EQ(lookup->calls, (std::vector<std::string>{"error true", "finished true"}));
}

TEST_F(PackageLoaders, LoadObjectMakesOneHiddenCopyNamedAfterTheTemplate) {
    Open(dir / "a.zip");
    loader->LoadObject();
    // Neither a request during the load nor one after it may add a second copy; the count below
    // has to stay at 1.
    loader->LoadObject();  // asked again while the first runs
    engine.RunFrames(3);
    loader->LoadObject();  // and once it is filled
    engine.RunFrames(3);
    ASSERT_TRUE(loader->isLoaded);
    EXPECT_EQ(CopiesUnder(effects, "hearts"), 1);
    kn::GameObject* copy = loader->createdObject();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), effects);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_FALSE(copy->IsTemplate());
    std::string error;
    // The package keeps its own template, and the scene must hold a separate object, so that
    // changing or destroying the copy leaves the template intact.
    EXPECT_NE(copy, assetLoader->package()->LoadTemplateNow("hearts", error));
}

TEST_F(PackageLoaders, UnloadThenLoadMakesANewCopyFromWhatThePackageNowHolds) {
    Open(dir / "a.zip");
    Load(*loader);
    // A Ref turns empty when its object is destroyed, which lets the test check the old copy later
    // without touching a dangling pointer.
    kn::Ref<kn::GameObject> first = loader->createdObject();
    ASSERT_TRUE(first);
    Open(dir / "b.zip");
    loader->UnloadObject();
    // The flag drops at once, and that is what lets the following LoadObject start again; with it
    // still true the request would be ignored, as for a loader that is already filled.
    EXPECT_FALSE(loader->isLoaded);
    Load(*loader);
    EXPECT_FALSE(first) << "the old copy is destroyed";
    ASSERT_TRUE(loader->isLoaded);
    kn::GameObject* second = loader->createdObject();
    ASSERT_NE(second, nullptr);
    // The green colour and the glow child exist in b.zip alone, so they prove that the copy came
    // from the newly opened package.
    EXPECT_EQ(second->GetComponent<kn::UiImage>()->color, kn::Color(0, 1, 0, 1));
    EXPECT_NE(second->FindChild("glow"), nullptr);
    EXPECT_EQ(CopiesUnder(effects, "hearts"), 1);
}

TEST_F(PackageLoaders, AFailedLookupCreatesNothing) {
    struct Case {
        const char* package;  // null: none open
        const char* templateID;
    } cases[] = {{nullptr, "hearts"}, {"a.zip", "heart"}, {"a.zip", "missing"}};
    // One loader serves all three cases: nothing open, a name that is a picture, and a name that
    // is absent. A failure has to leave it ready for the next request, with isLoaded false and no
    // half-made child under effects.
    for (const Case& c : cases) {
        if (c.package) Open(dir / c.package);
        else assetLoader->UnLoadAssetBundle();
        loader->templateID = c.templateID;
        Load(*loader);
        EXPECT_FALSE(loader->isLoaded) << c.templateID;
        EXPECT_EQ(effects->childCount(), 0);
    }
}

TEST_F(PackageLoaders, TheTwoLoadersOfAKindRunSideBySide) {
    auto* ui = scene.CreateObject("ParticelUILoader")->AddComponent<kinora::ParticelUILoader>();
    ui->templateID = "hearts";
    ui->root = scene.CreateObject("panel");
    ui->baseAssetBundleLoader = assetLoader;
    Open(dir / "a.zip");
    // Both lookups are started before a frame runs, so they overlap on the same asset loader. Each
    // has to end with its own copy under its own root.
    loader->LoadObject();
    ui->LoadObject();
    engine.RunFrames(3);
    EXPECT_TRUE(loader->isLoaded);
    EXPECT_TRUE(ui->isLoaded);
    EXPECT_NE(loader->createdObject(), ui->createdObject());
}

// Sets up the mover: under assetBundleRoot it looks for the child named by assetBundleObjectID,
// and that child's children go to buttonFinder.
class ParentSetter : public ::testing::Test {
protected:
    void SetUp() override {
        setter = scene.CreateObject("FrameParentSetter")->AddComponent<kinora::FrameParentSetter>();
        root = scene.CreateObject("root");
        finder = scene.CreateObject("finder");
        setter->assetBundleRoot = root;
        setter->buttonFinder = finder;
        setter->assetBundleObjectID = "FrameUI";
    }
    // Joins the child names in list order, as in "a,b,x", so one comparison checks order,
    // duplicates and count together.
    static std::string Names(const kn::GameObject* o) {
        std::string out;
        for (int i = 0; i < o->childCount(); ++i) out += (out.empty() ? "" : ",") + o->GetChild(i)->name();
        return out;
    }
    kn::Engine engine;
    kn::Scene& scene = engine.CreateScene("Theme1");
    kinora::FrameParentSetter* setter = nullptr;
    kn::GameObject* root = nullptr;
    kn::GameObject* finder = nullptr;
};

TEST_F(ParentSetter, MovedChildrenReplaceThoseOfTheSameNameAtTheEndOfTheList) {
    for (const char* n : {"a", "b", "x"}) scene.CreateObject(n, finder);
    kn::GameObject* source = scene.CreateObject("FrameUI", root);
    kn::GameObject* newA = scene.CreateObject("a", source);
    scene.CreateObject("c", source);
    // Held as a Ref so that its destruction can be seen after the frame.
    kn::Ref<kn::GameObject> oldA = finder->FindChild("a");
    EXPECT_EQ(kinora::FrameParentSetter::instance.get(), setter);
    setter->SetParentObjects();
    EXPECT_TRUE(setter->isloaded);
    EXPECT_EQ(source->childCount(), 0);
    // Finder starts as a,b,x, and the moved a and c are appended. The old a is already marked for
    // destruction but leaves at the end of the frame, so for now there are two; b and x have no
    // namesake in the container and stay.
    EXPECT_EQ(Names(finder), "a,b,x,a,c") << "until the end of the frame both stay";
    EXPECT_EQ(newA->parent(), finder);
    engine.Step();
    EXPECT_FALSE(oldA);
    EXPECT_EQ(Names(finder), "b,x,a,c");
    EXPECT_EQ(finder->FindChild("a"), newA);
}

TEST_F(ParentSetter, AnEmptyOrMissingContainerMovesNothingAndEndsLoaded) {
    scene.CreateObject("keep", finder);
    // Cleared before each call, so that a true value afterwards can only come from the call
    // itself. Anything waiting on isloaded would otherwise be stuck when there is nothing to move.
    setter->isloaded = false;
    setter->SetParentObjects();  // no child named FrameUI
    EXPECT_TRUE(setter->isloaded);
    scene.CreateObject("FrameUI", root);
    setter->isloaded = false;
    setter->SetParentObjects();  // FrameUI with no children
    EXPECT_TRUE(setter->isloaded);
    engine.Step();
    EXPECT_EQ(Names(finder), "keep");
}

}  // namespace
