// "renderFrame" runs once a captured frame on the main thread: once the frame buffers have
// seen the frame size, a call must not allocate. This binary counts every operator new.
#include "desktop/host/DesktopBridge.h"
#include "engine/bridge/Bridge.h"
#include "engine/bridge/BridgeClassHandle.h"
#include "tests/desktop/media/MediaTestSupport.h"

#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>


namespace kinora::desktop {
namespace {

TEST(RenderFrameAllocation, ACapturedFrameAllocatesNothingOnceWarm) {
    test::ScratchFolder folder;
    const std::vector<uint8_t> picture = test::MakeBands(720, 1280, {{200, 40, 40}, {40, 40, 200}});
    DesktopBridgeConfig config;
    config.className = "com.kinora.test.AllocationBridge";
    config.recordingFolder = folder.Path().string();
    auto bridge = std::make_shared<DesktopBridge>(
        config,
        [&](uint32_t, int& w, int& h, std::vector<uint8_t>& rgba) {
            w = 720;
            h = 1280;
            // Once the buffer has held one frame, resizing it to the same size keeps its storage,
            // so the copy itself adds nothing to the count.
            rgba.resize(picture.size());
            std::memcpy(rgba.data(), picture.data(), picture.size());
            return true;
        },
        [](std::string, std::string, std::string) {});
    kn::Bridge::Register(config.className, bridge);
    kn::BridgeClassHandle handle(config.className);
    handle.CallStatic("initCapturingDemo", {kn::ActivityObject{1}, 360, 640, 30, 3000});
    handle.CallStatic("startCapturing");
    // The name and the argument list are built once, ahead of the counted loop; building them for
    // each call would be counted against "renderFrame".
    const std::string method = "renderFrame";
    std::vector<kn::BridgeArg> args{5};
    for (int i = 0; i < 20; ++i) handle.CallStatic(method, args);  // every queue buffer sized

    const long before = kn::test::Allocations();
    for (int i = 0; i < 100; ++i) handle.CallStatic(method, args);
    const long during = kn::test::Allocations() - before;
    // The difference is stored before this allocation. If "during" is 0, the count since "before"
    // must now be at least 1, which shows that the zero comes from a working counter.
    auto counted = std::make_unique<int>(1);  // the counter does see allocations
    EXPECT_GT(kn::test::Allocations() - before, during);
    EXPECT_EQ(during, 0);

    handle.CallStatic("stopCapturing");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Messages are pumped while waiting for the bridge to go idle, and the deadline ends the loop
    // if it never does.
    while (!bridge->Idle() && std::chrono::steady_clock::now() < deadline) {
        bridge->DeliverMessages();
        std::this_thread::yield();
    }
    // 20 warming calls and 100 counted ones: each was taken as a frame, so the zero was not
    // reached by skipping frames.
    EXPECT_EQ(bridge->FramesTaken(), 120);
    kn::Bridge::Unregister(config.className);
}

}  // namespace
}  // namespace kinora::desktop
