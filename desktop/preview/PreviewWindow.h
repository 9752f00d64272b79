#pragma once
// The preview's window: the system's screen image shown scaled to fit (ScreenFit), with the
// mouse as the touch screen and the keyboard's Escape as the device's back key.
//
// The engine draws offscreen (its own OpenGL ES context, the same one the headless verbs
// use); each frame's finished screen is read back and shown here through SDL's software
// renderer, which needs no second GL context next to the engine's and works alike on a
// desktop, over a remote display and under Xvfb. The window opens at phone proportions, as
// large as fits the desktop comfortably, and is resizable: a new size is brought back to the
// screen's proportions, and any size shows the picture whole with bars where it does not fill.
//
// Input: a press of the left button inside the picture starts a touch; moves while it is held
// drag it (clamped to the picture's edge); the release ends it. Other buttons and a press on a
// bar do nothing. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "desktop/preview/ScreenFit.h"
#include "engine/render/Affine2D.h"
#include "engine/render/Image.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace kinora::desktop {

// What the window reports, in the system's screen pixels (origin bottom-left, y up).
class PreviewInput {
public:
    virtual ~PreviewInput() = default;
    virtual void TouchDown(kn::Vec2 screen) = 0;
    virtual void TouchMove(kn::Vec2 screen) = 0;
    virtual void TouchUp(kn::Vec2 screen) = 0;
    virtual void BackKey() = 0;
    virtual void CloseRequested() = 0;
};

struct PreviewWindowDesc {
    int screenWidth = 720;    // the system's screen
    int screenHeight = 1280;
    int width = 0;            // 0: fit the desktop (see ScreenFit::InitialSize)
    int height = 0;
    std::string title = "Kinora";
};

class PreviewWindow {
public:
    // Null, with the reason in `why`, when there is no display or no window could be made.
    static std::unique_ptr<PreviewWindow> Create(const PreviewWindowDesc& desc, std::string& why);
    ~PreviewWindow();
    PreviewWindow(const PreviewWindow&) = delete;
    PreviewWindow& operator=(const PreviewWindow&) = delete;

    // Hands every pending window event to `input`, at once.
    void Poll(PreviewInput& input);
    // Shows a screen image (screenWidth x screenHeight, top row first).
    void Show(const kn::Image& screen);
    void SetTitle(const std::string& title);
    // The window's size in points (what mouse positions are measured in).
    void Size(int& width, int& height) const;

private:
    PreviewWindow(const PreviewWindowDesc& desc) : fit_(desc.screenWidth, desc.screenHeight), desc_(desc) {}
    void Resized(int width, int height);

    ScreenFit fit_;
    PreviewWindowDesc desc_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool videoStarted_ = false;
    bool touching_ = false;
    int width_ = 0, height_ = 0;          // the size the window has, as last reported
    int askedWidth_ = 0, askedHeight_ = 0;  // the size we asked for ourselves, awaiting its report
};

}  // namespace kinora::desktop
