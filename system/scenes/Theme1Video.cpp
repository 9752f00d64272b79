/*
 * Creates the display for a background video inside the slideshow's canvas, plus a separate
 * controller object that holds the player and is given references to all the parts. The slideshow
 * has to be built first, because its canvas is used as the parent without a check and its image
 * group decides the drawing order.
 */
#include "system/scenes/Theme1Video.h"

#include "engine/media/video/VideoPlayer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "system/scenes/Theme1Slideshow.h"
#include "system/views/VideoPlayerAPI.h"

namespace kinora {
namespace {

kn::RectTransform* Sized(kn::GameObject* o, kn::Vec2 size) {
    auto* rect = o->AddComponent<kn::RectTransform>();
    rect->SetFixed({0.5f, 0.5f}, size);
    return rect;
}

}  // namespace

VideoPlayerAPI* BuildTheme1Video(kn::Scene& scene, const Theme1Slideshow& slideshow) {
    kn::GameObject* layer = slideshow.canvas->gameObject();
    const kn::Vec2 screen{720.0f, 1280.0f};

    // Over the slideshow's pictures, under every effect: right after the image group.
    kn::GameObject* display = scene.CreateObject("VideoPlayer", layer);
    display->AddComponent<kn::RectTransform>()->StretchToParent();
    // Without an image group the display simply keeps the place it was created in.
    if (kn::GameObject* images = layer->FindChild("imageCanvasGroup")) {
        display->SetSiblingIndex(images->GetSiblingIndex() + 1);
    }
    kn::GameObject* blur = scene.CreateObject("BlurVideo", display);
    Sized(blur, screen);
    auto* blurImage = blur->AddComponent<kn::RawImage>();
    blurImage->color = kn::Color{0.35f, 0.35f, 0.35f, 1.0f};  // a dimmed copy behind the video
    blurImage->raycastTarget = false;
    // Created after BlurVideo, so the sharp picture is drawn over the dimmed one.
    kn::GameObject* frame = scene.CreateObject("VideoDisplay", display);
    Sized(frame, screen);
    auto* rawImage = frame->AddComponent<kn::RawImage>();
    rawImage->raycastTarget = false;

    // Display sizes: upright videos fill the screen; sideways ones are turned by -90 degrees,
    // so their display is the screen's size turned.
    kn::GameObject* upright = scene.CreateObject("refrenceAspectratio", layer);
    auto* uprightRect = Sized(upright, screen);
    kn::GameObject* turned = scene.CreateObject("refrenceRotationAspectratio", layer);
    // 1280 x 720: after a quarter turn this covers the 720 x 1280 screen exactly.
    auto* turnedRect = Sized(turned, {screen.y, screen.x});

    // Kept outside `display`, so that hiding the display doesn't deactivate the player and its
    // controller too.
    kn::GameObject* controller = scene.CreateObject("VideoPlayerAPI");
    auto* player = controller->AddComponent<kn::VideoPlayer>();
    player->isLooping = true;
    auto* api = controller->AddComponent<VideoPlayerAPI>();
    api->videoPlayer = player;
    api->rawImage = rawImage;
    api->blurrawImage = blurImage;
    api->videoPlayerObject = display;
    api->refrenceAspectratio = uprightRect;
    api->refrenceRotationAspectratio = turnedRect;
    auto* still = controller->AddComponent<BlurVideoPlayer>();
    // The same image that `api` uses, so both components work on one display.
    still->videoplayer = rawImage;
    display->SetActive(false);
    return api;
}

}  // namespace kinora
