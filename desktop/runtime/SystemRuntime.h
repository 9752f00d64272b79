#pragma once
// The system running inside the desktop host, headless: an engine on the fixed clock, an
// OpenGL ES context with the renderer and the UI renderer, the preference store, the system's
// scenes, and the desktop bridge registered under the name the project settings give. This is
// what the `kinora` verbs that run the system stand on.
//
// Preferences: a scripted or offline run uses its own store (a file in a temporary folder,
// removed afterwards) unless a path is given, so it never changes the user's preferences.
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "desktop/capture/GpuFrameReader.h"
#include "desktop/capture/RendererPixelReader.h"
#include "desktop/host/DesktopHost.h"
#include "engine/render/HeadlessGpuContext.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UiRenderer.h"
#include "system/host/ProjectSettingsData.h"

namespace kinora::desktop {

struct RuntimeOptions {
    int screenWidth = 720;   // the screen of the headless "device"
    int screenHeight = 1280;
    double framesPerSecond = 60.0;  // the fixed clock's rate (the system asks for 60)
    // Another clock than the fixed one (the preview window runs on real time); empty: the
    // fixed clock at framesPerSecond.
    std::function<std::unique_ptr<kn::FrameClock>()> clock;
    std::filesystem::path prefsPath;     // empty: a private store for this run
    std::filesystem::path workFolder;    // recordings go here; empty: a temporary folder
    std::string mergedPath;              // the merged video; empty: next to the recording
    std::ostream* callLog = nullptr;     // every host call as a JSON line
    // Headless, nothing is shown: a camera draws only when its image is taken (a recorded
    // frame) or asked for (UiRenderer::RequestCameraImages).
    bool drawOnlyWhatIsTaken = true;
    ProjectSettingsData settings = ProjectSettingsData::DesktopDefaults();
    // The class name the desktop bridge answers to; empty: the one `settings` name, so every
    // call reaches it. Another name plays a build whose bridge class is missing.
    std::string bridgeClassName;
};

// Removes the private run folders in `folder` (normally the temporary folder) that belong to
// this user and to a process that no longer runs; returns how many. Every run sweeps first.
int SweepStaleRunFolders(const std::filesystem::path& folder);

class SystemRuntime {
public:
    // Null, with the reason in `error`, when no OpenGL ES context can be made or the store
    // cannot be opened.
    static std::unique_ptr<SystemRuntime> Create(const RuntimeOptions& options, std::string& error);
    ~SystemRuntime();
    SystemRuntime(const SystemRuntime&) = delete;
    SystemRuntime& operator=(const SystemRuntime&) = delete;

    kn::Engine& engine() { return *engine_; }
    kn::Renderer& renderer() { return *renderer_; }
    kn::UiRenderer& ui() { return *ui_; }
    DesktopBridge& bridge() { return host_->Bridge(); }
    const std::filesystem::path& workFolder() const { return workFolder_; }

private:
    SystemRuntime() = default;

    std::filesystem::path privateFolder_;  // removed on destruction when we made it
    std::filesystem::path workFolder_;
    std::unique_ptr<kn::Engine> engine_;
    std::unique_ptr<kn::HeadlessGpuContext> context_;
    std::unique_ptr<kn::Renderer> renderer_;
    std::unique_ptr<kn::UiRenderer> ui_;
    std::unique_ptr<RendererPixelReader> reader_;
    std::unique_ptr<GpuFrameReader> frames_;
    std::unique_ptr<DesktopHost> host_;
};

}  // namespace kinora::desktop
