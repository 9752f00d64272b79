#pragma once
// What a person would see and do on the running system's screen, for the desktop host's
// tools (host scripts, the render session, the preview window): scene objects named by path,
// whether they show, what their text reads, a tap on a control where it shows, the open views,
// the music, and the camera image as a PNG.
//
// Paths: object names joined by '/', "Canvas/saveUI/SaveButton". The first name is a top-level
// object of the scene; when no top-level object has it, the first object of that name
// anywhere in the scene (depth first, hidden ones included). Each further name is a direct
// child of the one before (the first child of that name). Names holding '/' cannot be named.
//
// Every query answers either its value or, when it cannot, the reason in `error` (a text for a
// person: which part of the path is missing, what covers the control). Main thread, between
// frames.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Affine2D.h"
#include "engine/render/Image.h"
#include "engine/ui/PointerInput.h"

namespace kn {
class Engine;
class GameObject;
class UiRenderer;
}  // namespace kn

namespace kinora::desktop {

class ScreenProbe {
public:
    // `ui`: the renderer that draws `engine`'s scene; null takes kn::UiRenderer::Current() when
    // it is needed (pictures, the camera layers' scale), and without one the layers are taken
    // as drawn at their current target size.
    explicit ScreenProbe(kn::Engine& engine, kn::UiRenderer* ui = nullptr);
    ScreenProbe(const ScreenProbe&) = delete;
    ScreenProbe& operator=(const ScreenProbe&) = delete;

    // The object at `path`, shown or hidden; null with the reason when there is none.
    kn::GameObject* Find(std::string_view path, std::string& error) const;
    // "Canvas/saveUI/SaveButton" for an object of the scene.
    static std::string PathOf(const kn::GameObject& object);

    // The object's tree as text for a person writing paths: one line an object, indented two
    // blanks a level, "name" then "(hidden)" for an inactive one and the text of a text element,
    // down to `depth` levels below it (0: the object alone). An empty path: the whole scene.
    std::optional<std::string> Describe(std::string_view path, int depth, std::string& error) const;

    // Active in the hierarchy: it and every ancestor are active.
    std::optional<bool> IsActive(std::string_view path, std::string& error) const;

    // The text a text element on the object reads (a text label, else an input field's text).
    std::optional<std::string> TextOf(std::string_view path, std::string& error) const;

    // The centre of the object's rectangle on the screen, in the pointer's screen pixels (origin
    // bottom-left, y up); none when it has no rectangle or its layer is not on the screen.
    std::optional<kn::Vec2> ScreenCentre(std::string_view path, std::string& error) const;

    // A tap at the centre of the object's rectangle: a pointer press and release there through
    // this probe's pointer input, so it reaches whatever the user's finger would. Refused, with
    // nothing sent, when the object is hidden, its centre is off the screen, the point is not
    // hit (no tappable picture there, or a group blocks taps), the hit lands on another object
    // (named: the object covering it) or nothing there takes a tap.
    bool Press(std::string_view path, std::string& error);

    // Typing on the keyboard: `text` goes to the input field that has the focus (a tap on it
    // gives it), at its end, cut at its limit as the field cuts it; `enter` then submits it.
    // Refused when no shown field has the focus.
    bool Type(std::string_view text, bool enter, std::string& error);

    // The open views' scene-object names, bottom to top; none when the scene has no view stack.
    std::optional<std::vector<std::string>> ViewStack(std::string& error) const;

    // Whether the background music player is playing (a muted player that plays counts as
    // playing); none when the scene has no music player.
    std::optional<bool> MusicPlaying(std::string& error) const;

    // Pictures. A camera draws only when asked headless, so taking a picture costs one frame:
    // the probe asks for it, steps the engine once and reads it back.
    //   withOverlays false: the main camera's image at the rendering resolution (what a
    //   recording captures); true: the screen as shown, the camera image with the overlay
    //   layers drawn on top, at the screen size.
    bool TakePicture(bool withOverlays, kn::Image& out, std::string& error);
    bool WritePicture(const std::filesystem::path& png, bool withOverlays, std::string& error);

    // Writes RGBA pixels (top row first) as a PNG.
    static bool WritePng(const std::filesystem::path& png, const kn::Image& image, std::string& error);

    kn::PointerInput& pointer() { return pointer_; }

private:
    kn::UiRenderer* Ui() const;
    // Gives every layer the size it is drawn at, as the renderer does before it draws, so
    // rectangles and hit tests agree with the picture even before the first draw.
    void SizeLayers() const;

    kn::Engine& engine_;
    kn::UiRenderer* ui_;
    kn::PointerInput pointer_;
};

}  // namespace kinora::desktop
