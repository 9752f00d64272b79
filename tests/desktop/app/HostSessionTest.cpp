// The host's session in process: what the taps choose reaches the host, and a save screen that
// cannot be used the way a user uses it (a control hidden, another one over it) stops the
// session with the reason instead of calling the handler behind the screen's back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop/app/HostSession.h"
#include "desktop/app/ThemeMessage.h"
#include "desktop/runtime/SystemRuntime.h"
#include "engine/render/HeadlessGpuContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/desktop/app/VerbTestSupport.h"

namespace kinora::desktop {
namespace {

class Session : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!kn::HeadlessGpuContext::DisplayAvailable(&why)) GTEST_SKIP() << "no EGL display: " << why;
        const std::string theme = folder.Theme(folder.Simple(1, folder.Music("m.wav", 0.5)));
        std::optional<PluginResponse> description = LoadThemeFile(theme, why);
        ASSERT_TRUE(description) << why;
        text = description->ToJson();
    }
    // A fresh system with the theme loaded.
    void Open() {
        session.reset();
        rt.reset();
        std::string error;
        rt = SystemRuntime::Create(RuntimeOptions{}, error);
        ASSERT_TRUE(rt) << error;
        session = std::make_unique<HostSession>(*rt, nullptr);
        ASSERT_TRUE(session->OpenTheme(std::nullopt, text, error)) << error;
    }
    // The first shown button bound to `handler`.
    kn::GameObject* Bound(const std::string& handler) const {
        const kn::Scene* scene = rt->engine().activeScene();
        for (int i = 0; i < scene->rootCount(); ++i)
            for (kn::Button* b : scene->GetRoot(i)->GetComponentsInChildren<kn::Button>())
                for (const auto& binding : b->onClick)
                    if (binding.handler == handler) return b->gameObject();
        return nullptr;
    }
    std::vector<HostCall> Calls(const std::string& method) { return rt->bridge().Log().CallsOf(method); }

    test::ThemeFolder folder;
    std::string text;
    std::unique_ptr<SystemRuntime> rt;
    std::unique_ptr<HostSession> session;
};

TEST_F(Session, TheTappedQualityIsWhatTheHostEncodes) {
    struct Case {
        std::optional<Quality> quality;
        std::vector<std::string> sent;  // "selectedResolution" texts
        int width, height;              // "initCapturingDemo"
    } cases[] = {
        {std::nullopt, {}, 1080, 1920},  // the view opens on high and sends nothing
        {Quality::Low, {"360*640"}, 360, 640},
        {Quality::Mid, {"480*854"}, 480, 854},
        {Quality::High, {"1080*1920"}, 1080, 1920},
    };
    for (const Case& c : cases) {
        Open();
        if (HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(session->StartSave(c.quality, error)) << error;
        EXPECT_TRUE(session->Recording());
        EXPECT_NEAR(session->RecordingTime(), 0.0, 1e-9) << "capture has just begun";
        std::vector<std::string> sent;
        for (const HostCall& call : Calls("selectedResolution")) sent.push_back(std::get<std::string>(call.args.at(1)));
        EXPECT_EQ(sent, c.sent);
        const std::vector<HostCall> init = Calls("initCapturingDemo");
        ASSERT_EQ(init.size(), 1u);
        EXPECT_EQ(std::get<int>(init[0].args.at(1)), c.width);
        EXPECT_EQ(std::get<int>(init[0].args.at(2)), c.height);
        EXPECT_EQ(Calls("saveTheme").size(), 1u) << "the confirm reported the effects";
    }
}

// The screen turned or resized while a save records (a new rendering resolution asked for
// mid-way, as a rotated device's editing screen would): every frame the host takes keeps the
// recording's size, and so its layout, and the change waits for the end of the recording, after
// which the editing screen's own resolution comes back.
TEST_F(Session, TheRecordingKeepsItsFrameSizeWhenTheScreenChangesMidWay) {
    Open();
    if (HasFatalFailure()) return;
    std::string error;
    ASSERT_TRUE(session->StartSave(Quality::Low, error)) << error;
    kn::UiRenderer& ui = rt->ui();
    std::vector<kn::Vec2> taken;  // the camera image's size at each frame handed to the host
    for (int frame = 0; session->Recording() && frame < 600; ++frame) {
        if (frame == 6) ui.SetRenderingResolution(1280, 720);
        const int64_t before = rt->bridge().FramesTaken();
        session->Step();
        const kn::Camera* camera = ui.MainCamera();
        ASSERT_NE(camera, nullptr);
        if (rt->bridge().FramesTaken() > before) taken.push_back(rt->renderer().TargetSize(camera->target));
    }
    EXPECT_FALSE(session->Recording());
    ASSERT_GT(taken.size(), 10u);
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].x, 720.0f) << "frame " << i;
        EXPECT_EQ(taken[i].y, 1280.0f) << "frame " << i;
    }
    session->Step();
    EXPECT_FALSE(ui.renderingResolutionHeld());
    EXPECT_EQ(ui.renderingWidth(), 720) << "the editing screen's resolution after the save";
    EXPECT_EQ(ui.renderingHeight(), 1280);
}

TEST_F(Session, ASaveScreenThatCannotBeTappedStopsTheSession) {
    struct Case {
        const char* name;
        std::function<void(kn::GameObject& control)> spoil;
        const char* handler;  // the control spoilt
        const char* says;
    } cases[] = {
        {"hidden save button", [](kn::GameObject& c) { c.SetActive(false); }, "OnSaveButton",
         "no control for ViewAniamtionUI.OnSaveButton shows on the screen"},
        {"covered save button",
         [](kn::GameObject& c) {
             // A picture over the whole layer the button is on, later in the hierarchy.
             kn::GameObject* top = &c;
             while (top->parent()) top = top->parent();
             kn::GameObject* cover = c.scene()->CreateObject("Cover", top);
             cover->AddComponent<kn::RectTransform>()->StretchToParent();
             cover->AddComponent<kn::UiImage>();
         },
         "OnSaveButton", "by \"ViewAniamtionUI/Cover\""},
    };
    for (const Case& c : cases) {
        Open();
        if (HasFatalFailure()) return;
        kn::GameObject* control = Bound(c.handler);
        ASSERT_NE(control, nullptr) << c.name;
        c.spoil(*control);
        rt->engine().Step();
        std::string error;
        EXPECT_FALSE(session->StartSave(std::nullopt, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(Calls("saveTheme").empty()) << c.name << ": nothing was saved";
        EXPECT_FALSE(session->Recording()) << c.name;
    }
}

}  // namespace
}  // namespace kinora::desktop
