/*
 * Drives one recording through DesktopHost by static bridge calls, then a merge, a toast and the
 * teardown. Calls go in by class name; answers come back as messages to the Receiver component
 * while the engine steps. The receiver's list is the shared record that the test polls and checks
 * for order and frame number. The order of the calls matters, because the path in the first answer
 * is the input of the merge.
 */
#include "desktop/host/DesktopHost.h"

#include "engine/bridge/Bridge.h"
#include "engine/bridge/BridgeClassHandle.h"
#include "engine/bridge/Toast.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "tests/desktop/media/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace kinora::desktop {
namespace {

const char* kClass = "com.kinora.test.HostedBridge";

// Stands in for the system's receiver of host answers.
struct Receiver : kn::ComponentBase<Receiver> {
    struct Got {
        std::string method, argument;
        int64_t frame;
    };
    // Kept in arrival order; the test's checks by index rely on that.
    std::vector<Got> got;
    void Awake() override {
        for (const char* method : {"OnVideoComplete", "OnMergeProgress", "OnMergeComplete"}) {
            // The name is captured by value: it points to a string literal, so it stays good after
            // the loop that registers the handler.
            RegisterMessage(method, [this, method](const std::string& argument) {
                got.push_back({method, argument, engine()->time().frameCount});
            });
        }
    }
    bool Has(const std::string& method) const {
        return std::any_of(got.begin(), got.end(), [&](const Got& g) { return g.method == method; });
    }
};

TEST(DesktopHost, AnswersReachTheReceiverBetweenFrames) {
    test::ScratchFolder folder;
    kn::Engine engine;
    auto* receiver = engine.CreateScene("Theme1").CreateObject("PluginInterface")->AddComponent<Receiver>();
    DesktopBridgeConfig config;
    config.className = kClass;
    config.recordingFolder = folder.Path().string();
    std::vector<uint8_t> picture = test::MakeBands(64, 64, {{200, 40, 40}});
    auto host = std::make_unique<DesktopHost>(engine, config, [&](uint32_t, int& w, int& h, std::vector<uint8_t>& rgba) {
        w = 64;
        h = 64;
        rgba = picture;
        return true;
    });
    EXPECT_EQ(kn::Bridge::CurrentActivity(), kn::ActivityObject{1});

    kn::BridgeClassHandle bridge(kClass);
    bridge.CallStatic("initCapturingDemo", {kn::Bridge::CurrentActivity(), 64, 64, 30, 500});
    bridge.CallStatic("startCapturing");
    for (int i = 0; i < 10; ++i) {
        engine.Step();
        bridge.CallStatic("renderFrame", {7});
    }
    bridge.CallStatic("stopCapturing");
    // Taken between steps. An answer given inside "stopCapturing" would carry this same frame
    // number and fail the strict comparison below.
    const int64_t stoppedAt = engine.time().frameCount;
    // One deadline serves both waits, so finishing the video and merging share the 60 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!receiver->Has("OnVideoComplete") && std::chrono::steady_clock::now() < deadline) engine.Step();
    ASSERT_TRUE(receiver->Has("OnVideoComplete"));
    EXPECT_GT(receiver->got[0].frame, stoppedAt) << "delivered in a later frame, never inside the call";
    const std::string video = receiver->got.back().argument;
    EXPECT_TRUE(std::filesystem::exists(video));

    bridge.CallStatic("mergeAudioVideo", {kn::Bridge::CurrentActivity(), video, std::string(""), std::string("True"),
                                          std::string("t1")});
    while (!receiver->Has("OnMergeComplete") && std::chrono::steady_clock::now() < deadline) engine.Step();
    ASSERT_TRUE(receiver->Has("OnMergeComplete"));
    // Index 0 holds the video's answer, so the merge's messages start at 1. The last entry is the
    // completion, which puts the final progress at size() - 2.
    EXPECT_EQ(receiver->got[1].method, "OnMergeProgress");
    EXPECT_EQ(receiver->got[1].argument, "0");
    EXPECT_EQ(receiver->got[receiver->got.size() - 2].argument, "100");

    kn::Toast::Show("Saved");
    auto toasts = host->Bridge().Log().CallsOf("toast");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].args, std::vector<kn::BridgeArg>{std::string("Saved")});

    host.reset();
    EXPECT_EQ(kn::Bridge::Find(kClass), nullptr);
    const size_t before = receiver->got.size();
    engine.RunFrames(3);  // the hook is gone with the host
    EXPECT_EQ(receiver->got.size(), before);
}

}  // namespace
}  // namespace kinora::desktop
