// A call through a handle must not allocate when the caller reuses its argument list: the
// recorder hands the host one frame a call. This binary counts every operator new.
#include "engine/bridge/Bridge.h"
#include "engine/bridge/BridgeClassHandle.h"

#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>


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

    const long before = kn::test::Allocations();
    for (int frame = 1; frame <= 100; ++frame) {
        args[0] = frame;
        handle.CallStatic(method, args);
    }
    EXPECT_EQ(kn::test::Allocations() - before, 0);
    auto counted = std::make_unique<int>(1);  // the counter does see allocations
    EXPECT_GT(kn::test::Allocations() - before, 0);
    EXPECT_EQ(sink->last, 100);
    Bridge::Unregister("org.example.Encoder");
}

}  // namespace
}  // namespace kn
