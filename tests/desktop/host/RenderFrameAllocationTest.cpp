// "renderFrame" runs once a captured frame on the main thread: once the frame buffers have
// seen the frame size, a call must not allocate. This binary counts every operator new.
#include "desktop/host/DesktopBridge.h"
#include "engine/bridge/Bridge.h"
#include "engine/bridge/BridgeClassHandle.h"
#include "tests/desktop/media/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
            rgba.resize(picture.size());
            std::memcpy(rgba.data(), picture.data(), picture.size());
            return true;
        },
        [](std::string, std::string, std::string) {});
    kn::Bridge::Register(config.className, bridge);
    kn::BridgeClassHandle handle(config.className);
    handle.CallStatic("initCapturingDemo", {kn::ActivityObject{1}, 360, 640, 30, 3000});
    handle.CallStatic("startCapturing");
    const std::string method = "renderFrame";
    std::vector<kn::BridgeArg> args{5};
    for (int i = 0; i < 20; ++i) handle.CallStatic(method, args);  // every queue buffer sized

    const long before = allocations.load();
    for (int i = 0; i < 100; ++i) handle.CallStatic(method, args);
    const long during = allocations.load() - before;
    auto counted = std::make_unique<int>(1);  // the counter does see allocations
    EXPECT_GT(allocations.load() - before, during);
    EXPECT_EQ(during, 0);

    handle.CallStatic("stopCapturing");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!bridge->Idle() && std::chrono::steady_clock::now() < deadline) {
        bridge->DeliverMessages();
        std::this_thread::yield();
    }
    EXPECT_EQ(bridge->FramesTaken(), 120);
    kn::Bridge::Unregister(config.className);
}

}  // namespace
}  // namespace kinora::desktop
