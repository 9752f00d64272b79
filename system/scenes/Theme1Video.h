#pragma once
// The background video's part of the theme scene: the display behind the effects (inactive
// until a video is shown), its reference sizes and the controller with the engine's player.
namespace kn {
class Scene;
}

namespace kinora {

struct Theme1Slideshow;
class VideoPlayerAPI;

VideoPlayerAPI* BuildTheme1Video(kn::Scene& scene, const Theme1Slideshow& slideshow);

}  // namespace kinora
