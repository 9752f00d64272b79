/*
 * Exercises calls from the engine to a host class that is found by name. A BridgeClassHandle holds
 * the name, Bridge maps names to registered classes, and failures surface as BridgeError, which
 * the tests compare by text. RecordingBridge plays the host: it registers itself, records calls
 * and toasts, and gives up both roles when destroyed. Registrations and the toast sink are shared
 * between tests, so a test has to leave the name free and the sink restored.
 */
#include "engine/bridge/Bridge.h"
#include "engine/bridge/BridgeClassHandle.h"
#include "engine/bridge/BridgeError.h"
#include "engine/bridge/Toast.h"
#include "engine/log/Log.h"
#include "tests/support/RecordingBridge.h"

#include <gtest/gtest.h>

namespace kn {
namespace {

const std::string kHost = "org.example.Host";

// Turns the outcome of a call into text for EXPECT_EQ. Only BridgeError is caught, so an exception
// of another type escapes to gtest and fails the test.
std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const BridgeError& e) {
        return e.what();
    }
    return "<no error>";
}

TEST(BridgeClassHandle, PassesArgumentsInOrderAndReturnsTheHostsText) {
    RecordingBridge host(kHost);
    host.Answer("getDuration", "12.5");
    BridgeClassHandle handle(kHost);
    const ActivityObject activity{7};

    handle.CallStatic("selectAudio", {activity, std::string("t1"), 5});
    EXPECT_EQ(handle.CallStaticString("getDuration", {std::string("/a.mp3")}), "12.5");
    handle.CallStatic("getDuration", {});  // a text result may be ignored

    auto calls = host.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].args, (std::vector<BridgeArg>{activity, std::string("t1"), 5}));
    EXPECT_EQ(calls[0].Printable(), R"(selectAudio(activity#7, "t1", 5))");
    EXPECT_EQ(calls[1].Printable(), R"(getDuration("/a.mp3"))");
    EXPECT_EQ(calls[2].Printable(), "getDuration()");
}

TEST(BridgeClassHandle, AMethodThatReturnsNothingGivesNoTextNotAnError) {
    RecordingBridge host(kHost);
    EXPECT_EQ(BridgeClassHandle(kHost).CallStaticString("selectVideo", {}), std::nullopt);
}

TEST(BridgeClassHandle, LooksTheClassUpAtEachCall) {
    // Made before a host exists, which works because construction needs no registration. The same
    // handle then fails, succeeds and fails again as the host comes and goes.
    BridgeClassHandle handle(kHost);
    EXPECT_EQ(ErrorOf([&] { handle.CallStatic("onBackCallHome", {}); }), "class not found: " + kHost);
    {
        RecordingBridge host(kHost);
        handle.CallStatic("onBackCallHome", {});
        EXPECT_EQ(host.Methods(), std::vector<std::string>{"onBackCallHome"});
    }
    EXPECT_EQ(ErrorOf([&] { (void)handle.CallStaticString("getDuration", {}); }),
              "class not found: " + kHost);
    EXPECT_EQ(ErrorOf([] { BridgeClassHandle().CallStatic("x", {}); }), "class not found: ");
}

TEST(BridgeClassHandle, ReportsMissingMethodsAndHostFailuresWithTheirText) {
    RecordingBridge host(kHost);
    host.OnlyKnow({"selectAudio", "getDuration"});
    // The given text becomes the whole error, with no class or method added, unlike the "method
    // not found" case.
    host.Fail("getDuration", "file is gone");
    BridgeClassHandle handle(kHost);

    EXPECT_EQ(ErrorOf([&] { handle.CallStatic("selectVideo", {}); }),
              "method not found: " + kHost + ".selectVideo");
    EXPECT_EQ(ErrorOf([&] { (void)handle.CallStaticString("getDuration", {}); }), "file is gone");
    EXPECT_EQ(ErrorOf([&] { handle.CallStatic("selectAudio", {}); }), "<no error>");
    // Failed calls are still recorded: the test sees what was attempted.
    EXPECT_EQ(host.Methods(), (std::vector<std::string>{"selectVideo", "getDuration", "selectAudio"}));
}

// Throws one exception that carries a text and one, a plain int, that does not. The first keeps
// its text in the BridgeError; for the second the message is made from the class and method names.
class ThrowingHost : public BridgeClass {
public:
    std::optional<std::string> CallStatic(const std::string& method, const std::vector<BridgeArg>&) override {
        if (method == "std") throw std::out_of_range("index 9 out of range");
        throw 42;
    }
};

TEST(BridgeClassHandle, TurnsForeignHostExceptionsIntoBridgeErrors) {
    auto host = std::make_shared<ThrowingHost>();
    Bridge::Register(kHost, host);
    BridgeClassHandle handle(kHost);
    EXPECT_EQ(ErrorOf([&] { handle.CallStatic("std", {}); }), "index 9 out of range");
    EXPECT_EQ(ErrorOf([&] { handle.CallStatic("odd", {}); }), "host failed in " + kHost + ".odd");
    Bridge::Unregister(kHost);
}

TEST(BridgeClassHandle, AHostMayUnregisterItselfInsideACall) {
    auto recorder = std::make_unique<RecordingBridge>(kHost);
    RecordingBridge* raw = recorder.get();
    raw->Handle("stopCapturing", [&](const std::vector<BridgeArg>&) -> std::optional<std::string> {
        Bridge::Unregister(kHost);  // the handle's reference keeps the class alive until return
        return "done";
    });
    BridgeClassHandle handle(kHost);
    EXPECT_EQ(handle.CallStaticString("stopCapturing", {}), "done");
    EXPECT_EQ(Bridge::Find(kHost), nullptr);
}

// RecordingBridge's destructor frees the name only while its own class is still the one registered
// there.
TEST(Bridge, UnregisteringByOwnerLeavesAReplacementInPlace) {
    RecordingBridge first(kHost);
    {
        RecordingBridge second(kHost);  // replaces first under the same name
        BridgeClassHandle(kHost).CallStatic("a", {});
        EXPECT_TRUE(first.Calls().empty());
        EXPECT_EQ(second.Methods(), std::vector<std::string>{"a"});
    }
    // Registering replaces: once second is gone the name is free, first does not come back.
    EXPECT_EQ(Bridge::Find(kHost), nullptr);

    auto replacement = std::make_shared<ThrowingHost>();
    {
        RecordingBridge owner(kHost);
        // Takes the name over while owner is alive, so owner's destructor at the closing brace
        // meets a class that is not its own and leaves it.
        Bridge::Register(kHost, replacement);
    }
    EXPECT_EQ(Bridge::Find(kHost), replacement);
    // ThrowingHost does not unregister itself, so the name has to be freed by hand for the tests
    // that follow.
    Bridge::Unregister(kHost);
}

TEST(Bridge, CurrentActivityIsWhatTheHostLastSet) {
    Bridge::SetCurrentActivity(ActivityObject{3});
    EXPECT_EQ(Bridge::CurrentActivity(), ActivityObject{3});
    // Puts back the empty activity, whose id is 0, so no later test sees number 3.
    Bridge::SetCurrentActivity(ActivityObject{});
    EXPECT_EQ(Bridge::CurrentActivity().id, 0);
}

TEST(BridgeArg, PrintableFormKeepsKindsApart) {
    struct Case {
        BridgeArg arg;
        std::string printed;
    };
    // The string "5" prints with quotes and the number 5 without, so printed calls tell them
    // apart. The lowest int is written as -2147483647 - 1 because 2147483648 does not fit in an
    // int and would give the literal a wider type.
    const Case cases[] = {
        {std::string("5"), "\"5\""},
        {5, "5"},
        {-2147483647 - 1, "-2147483648"},
        {ActivityObject{12}, "activity#12"},
        {std::string(""), "\"\""},
        {std::string("say \"hi\"\\\n"), R"("say \"hi\"\\\n")"},
        {std::string("\x01"), R"("\u0001")"},
        {std::string("360*640"), "\"360*640\""},
    };
    for (const auto& c : cases) EXPECT_EQ(ToPrintable(c.arg), c.printed);
}

TEST(Toast, GoesToTheLogWithoutASink) {
    LogCapture log;
    Toast::Show("Saved");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Toast: Saved"));
}

TEST(Toast, GoesToTheSinkAndSetSinkHandsBackThePreviousOne) {
    LogCapture log;
    std::vector<std::string> seen;
    Toast::Sink old = Toast::SetSink([&](const std::string& t) { seen.push_back(t); });
    EXPECT_FALSE(old);
    Toast::Show("one");
    // Handing the empty sink back sends toasts to the log again. It also takes out the lambda,
    // which refers to the local seen and must not be called after this test.
    Toast::Sink mine = Toast::SetSink(std::move(old));
    ASSERT_TRUE(mine);
    Toast::Show("two");
    EXPECT_EQ(seen, std::vector<std::string>{"one"});
    // Only "two" is there: a toast taken by a sink is not logged as well.
    EXPECT_EQ(log.Texts(LogLevel::Info), std::vector<std::string>{"Toast: two"});
}

TEST(RecordingBridge, RecordsToastsWhileItLivesThenRestoresTheSink) {
    LogCapture log;
    {
        RecordingBridge host(kHost);
        Toast::Show("inside");
        EXPECT_EQ(host.Toasts(), std::vector<std::string>{"inside"});
        host.Clear();
        EXPECT_TRUE(host.Toasts().empty());
    }
    Toast::Show("after");
    EXPECT_EQ(log.Texts(LogLevel::Info), std::vector<std::string>{"Toast: after"});
}

}  // namespace
}  // namespace kn
