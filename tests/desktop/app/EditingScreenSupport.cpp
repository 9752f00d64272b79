/*
 * Assembles the editing screen in dependency order, catalogue text first, then the runtime, then a
 * session on it that opens the theme, and gives up at the first step that fails.
 */
#include "tests/desktop/app/EditingScreenSupport.h"

namespace kinora::desktop::test {

std::optional<PluginResponse> DemoTheme(std::string& error) {
    return LoadThemeFile(std::string(KINORA_BUILD_EXAMPLES) + "/demo-theme.json", error);
}

void WithoutEffectPackages(PluginResponse& theme) {
    // The package and its path are cleared together, so neither is left in the theme.
    theme.particle.reset(), theme.particlePath.reset();
    theme.equalizer.reset(), theme.equalizerPath.reset();
    theme.frame.reset(), theme.framePath.reset();
    theme.overlay.reset(), theme.overlayPath.reset();
}

std::optional<EditingScreen> OpenInEditingScreen(const PluginResponse& theme, int width, int height,
                                                 std::string& error) {
    std::optional<std::string> catalogue = LoadCatalogueFile(DefaultCataloguePath(), error);
    if (!catalogue) return std::nullopt;
    RuntimeOptions options;
    options.screenWidth = width;
    options.screenHeight = height;
    options.drawOnlyWhatIsTaken = false;  // every frame drawn, as the preview window shows them
    EditingScreen screen;
    screen.runtime = SystemRuntime::Create(options, error);
    if (!screen.runtime) return std::nullopt;
    screen.session = std::make_unique<HostSession>(*screen.runtime, nullptr);
    if (!screen.session->OpenTheme(*catalogue, theme.ToJson(), error)) return std::nullopt;
    screen.runtime->ui().SetScreenShown(true);
    screen.runtime->ui().SetMainCameraOnScreen(true);
    // The session was given a reference to the runtime; returning moves the owning pointers but
    // not the runtime object itself, so that reference stays valid.
    return screen;
}

}  // namespace kinora::desktop::test
