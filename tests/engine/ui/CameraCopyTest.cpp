// Copying a camera (a template instantiation, or a copy of a live object) copies its settings,
// never its image or its after-render hooks: those belong to the original.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RuntimeState.h"
#include "engine/ui/Camera.h"

namespace {

TEST(CameraCopy, ACopyHasTheSettingsButNoImageAndNoHooks) {
    kn::Engine engine(std::make_unique<kn::FixedStepClock>(0.1));
    kn::Scene& scene = engine.CreateScene("test");
    kn::GameObject* original = scene.CreateObject("Main Camera");
    auto* camera = original->AddComponent<kn::Camera>();
    camera->depth = 3;
    camera->backgroundColor = kn::Color{0.2f, 0.4f, 0.6f, 1.0f};
    // These ids and the handle are made-up numbers, as there is no renderer to look them up. They
    // only have to differ from empty, so that a copied value would show.
    camera->target = kn::RenderTargetId{0x10001};
    camera->targetTexture = kn::TextureId{0x10002};
    camera->nativeHandle = 7;
    int originalHookRuns = 0;
    camera->AddAfterRender([&](kn::Camera&) { ++originalHookRuns; });

    kn::GameObject* copyObject = scene.Instantiate(*original);
    ASSERT_NE(copyObject, nullptr);
    auto* copy = copyObject->GetComponent<kn::Camera>();
    EXPECT_EQ(copy->depth, 3);
    EXPECT_EQ(copy->backgroundColor.b, 0.6f);
    EXPECT_FALSE(copy->target);
    EXPECT_FALSE(copy->targetTexture);
    EXPECT_EQ(copy->nativeHandle, 0u);
    // The copy runs first, while the count is still 0; the original's run afterwards proves that
    // the hook was registered and works.
    copy->RunAfterRender();
    EXPECT_EQ(originalHookRuns, 0) << "the copy runs none of the original's hooks";
    camera->RunAfterRender();
    EXPECT_EQ(originalHookRuns, 1);
}

struct Settings {
    int width = 0;
};

// Only copy construction drops the value. A class with such a member can therefore keep its
// default copy constructor: the plain members are copied and this one starts empty.
TEST(RuntimeState, CopiesStartEmptyWhileMovesAndAssignmentsKeepTheValue) {
    kn::RuntimeState<std::vector<int>> list;
    list.push_back(4);
    kn::RuntimeState<std::vector<int>> copied(list);
    EXPECT_TRUE(copied.empty());
    EXPECT_EQ(list.size(), 1u);
    // A move takes the value along, so list is not read again below.
    kn::RuntimeState<std::vector<int>> moved(std::move(list));
    EXPECT_EQ(moved.size(), 1u);
    // Assigning a plain value stores it, even in a wrapper that began as an empty copy.
    copied = std::vector<int>{1, 2};
    EXPECT_EQ(copied.size(), 2u);

    kn::RuntimeState<double> seconds = 2.5;
    kn::RuntimeState<double> secondsCopy(seconds);
    EXPECT_EQ(static_cast<double>(seconds), 2.5);
    // A number has no empty state, so its copy starts at zero.
    EXPECT_EQ(static_cast<double>(secondsCopy), 0.0);
    seconds = 4.0;
    EXPECT_EQ(seconds + 1.0, 5.0);

    kn::RuntimeState<std::optional<Settings>> maybe;
    maybe.emplace(Settings{720});
    EXPECT_EQ(maybe->width, 720);
    kn::RuntimeState<std::optional<Settings>> maybeCopy(maybe);
    EXPECT_FALSE(maybeCopy.has_value());
}

}  // namespace
