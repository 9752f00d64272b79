#pragma once
// The demo theme in the editing screen, as the preview window plays it: for tests that step it
// frame by frame on the fixed clock and watch what a frame costs (programs linked, allocations).
#include <memory>
#include <optional>
#include <string>

#include "desktop/app/HostSession.h"
#include "desktop/app/ThemeMessage.h"
#include "desktop/runtime/SystemRuntime.h"

namespace kinora::desktop::test {

// The built examples' demo theme; nullopt with `error` when it cannot be read.
std::optional<PluginResponse> DemoTheme(std::string& error);

// Takes the particle, equalizer, frame and overlay packages out of `theme` (their programs and
// pictures are not every test's concern).
void WithoutEffectPackages(PluginResponse& theme);

struct EditingScreen {
    std::unique_ptr<SystemRuntime> runtime;  // declared first: the session goes before it
    std::unique_ptr<HostSession> session;
};

// `theme` opened with the default catalogue on a headless screen of `width` x `height`, every
// frame drawn and shown, the camera's layers straight onto the screen (as the window does);
// nullopt with `error` when the runtime or the theme cannot be made.
std::optional<EditingScreen> OpenInEditingScreen(const PluginResponse& theme, int width, int height,
                                                 std::string& error);

}  // namespace kinora::desktop::test
