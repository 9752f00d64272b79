// A call through a handle must not allocate when the caller reuses its argument list: the
// recorder hands the host one frame a call. This binary counts every operator new.
#include "engine/bridge/Bridge.h"
#include "engine/bridge/BridgeClassHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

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

namespace kn {
namespace {

class FrameSink : public BridgeClass {
public:
    std::optional<std::string> CallStatic(const std::string&, const std::vector<BridgeArg>& args) override {
        if (const int* handle = std::get_if<int>(&args.at(0))) last = *handle;
        return std::nullopt;
    }
    int last = 0;
};

TEST(BridgeAllocation, ACallWithAReusedArgumentListAllocatesNothing) {
    auto sink = std::make_shared<FrameSink>();
    Bridge::Register("org.example.Encoder", sink);
    BridgeClassHandle handle("org.example.Encoder");
    const std::string method = "renderFrame";
    std::vector<BridgeArg> args(1);

    const long before = allocations.load();
    for (int frame = 1; frame <= 100; ++frame) {
        args[0] = frame;
        handle.CallStatic(method, args);
    }
    EXPECT_EQ(allocations.load() - before, 0);
    auto counted = std::make_unique<int>(1);  // the counter does see allocations
    EXPECT_GT(allocations.load() - before, 0);
    EXPECT_EQ(sink->last, 100);
    Bridge::Unregister("org.example.Encoder");
}

}  // namespace
}  // namespace kn
