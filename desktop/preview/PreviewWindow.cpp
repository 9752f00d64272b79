#include "desktop/preview/PreviewWindow.h"

#include <SDL2/SDL.h>

#include <cstdlib>

namespace kinora::desktop {
namespace {
// Share of the desktop's usable height the window takes at first.
constexpr double kDesktopShare = 0.85;
}  // namespace

std::unique_ptr<PreviewWindow> PreviewWindow::Create(const PreviewWindowDesc& desc, std::string& why) {
    std::unique_ptr<PreviewWindow> self(new PreviewWindow(desc));
    // The window is drawn in software only. Otherwise SDL would try out an OpenGL context of
    // its own on this thread (to decide how to back the window's surface), which leaves the
    // thread unable to make the engine's EGL context current.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("no display to open a window on (") + SDL_GetError() + ")";
        return nullptr;
    }
    self->videoStarted_ = true;
    // Without a display SDL falls back to drivers that show nothing; a window no one can see
    // is refused unless that driver was asked for by name (SDL_VIDEODRIVER).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const std::string chosen = driver ? driver : "";
    if ((chosen == "offscreen" || chosen == "dummy" || chosen == "evdev") && !(asked && chosen == asked)) {
        why = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY leads to one; SDL found only "
              "its '" + chosen + "' driver)";
        return nullptr;
    }
    int width = desc.width, height = desc.height;
    if (width <= 0 || height <= 0) {
        SDL_Rect usable{0, 0, desc.screenWidth, desc.screenHeight};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
        self->fit_.InitialSize(usable.w, usable.h, kDesktopShare, width, height);
    }
    self->window_ = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!self->window_) {
        why = std::string("the window could not be made (") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_SetWindowMinimumSize(self->window_, 90, 160);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    self->renderer_ = SDL_CreateRenderer(self->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!self->renderer_) {
        why = std::string("the window cannot be drawn in (") + SDL_GetError() + ")";
        return nullptr;
    }
    self->texture_ = SDL_CreateTexture(self->renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                       desc.screenWidth, desc.screenHeight);
    if (!self->texture_) {
        why = std::string("no picture of the screen's size can be shown (") + SDL_GetError() + ")";
        return nullptr;
    }
    // The screen's own alpha is not the window's business: the picture is copied as it is.
    SDL_SetTextureBlendMode(self->texture_, SDL_BLENDMODE_NONE);
    SDL_GetWindowSize(self->window_, &self->width_, &self->height_);
    return self;
}

PreviewWindow::~PreviewWindow() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void PreviewWindow::Size(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

void PreviewWindow::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void PreviewWindow::Resized(int width, int height) {
    const int previousWidth = width_, previousHeight = height_;
    width_ = width;
    height_ = height;
    if (width == askedWidth_ && height == askedHeight_) {
        askedWidth_ = askedHeight_ = 0;
        return;  // our own correction arriving
    }
    int w = width, h = height;
    fit_.KeepProportions(previousWidth, previousHeight, w, h);
    // A window manager may not grant the size (a tiled or maximised window): the picture is
    // then shown with bars, and no further correction is asked for.
    if ((w != width || h != height) && askedWidth_ == 0) {
        askedWidth_ = w;
        askedHeight_ = h;
        SDL_SetWindowSize(window_, w, h);
    }
}

void PreviewWindow::Poll(PreviewInput& input) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                input.CloseRequested();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) input.CloseRequested();
                else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Resized(e.window.data1, e.window.data2);
                break;
            case SDL_KEYDOWN:
                if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) input.BackKey();
                break;
            case SDL_MOUSEBUTTONDOWN: {
                if (e.button.button != SDL_BUTTON_LEFT || touching_) break;
                kn::Vec2 p;
                int w = 0, h = 0;
                Size(w, h);
                if (!fit_.ToScreen(w, h, static_cast<float>(e.button.x), static_cast<float>(e.button.y), p)) break;
                touching_ = true;
                input.TouchDown(p);
                break;
            }
            case SDL_MOUSEMOTION: {
                if (!touching_) break;
                kn::Vec2 p;
                int w = 0, h = 0;
                Size(w, h);
                fit_.ToScreen(w, h, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), p);
                input.TouchMove(p);
                break;
            }
            case SDL_MOUSEBUTTONUP: {
                if (e.button.button != SDL_BUTTON_LEFT || !touching_) break;
                kn::Vec2 p;
                int w = 0, h = 0;
                Size(w, h);
                fit_.ToScreen(w, h, static_cast<float>(e.button.x), static_cast<float>(e.button.y), p);
                touching_ = false;
                input.TouchUp(p);
                break;
            }
            default:
                break;
        }
    }
}

void PreviewWindow::Show(const kn::Image& screen) {
    if (screen.width == desc_.screenWidth && screen.height == desc_.screenHeight && !screen.pixels.empty())
        SDL_UpdateTexture(texture_, nullptr, screen.pixels.data(), screen.width * 4);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const FitRect r = fit_.Place(outW, outH);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect dest{r.x, r.y, r.width, r.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
    SDL_RenderPresent(renderer_);
}

}  // namespace kinora::desktop
