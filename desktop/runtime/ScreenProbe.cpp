/*
 * Answers questions about the active scene and acts on it like a user, with objects addressed by
 * path. Find() is the base of the path queries; Press() builds on it and on ScreenCentre(), then
 * goes through pointer_ so that a tap meets the same hit test as real input. Most queries only
 * read the scene, but ScreenCentre() sets the target sizes of the canvases, and taking a picture
 * runs an engine frame.
 */
#include "desktop/runtime/ScreenProbe.h"

#include <png.h>

#include <algorithm>
#include <sstream>

#include "engine/media/audio/AudioPlayer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiText.h"
#include "system/audio/SoundManager.h"
#include "system/views/ViewController.h"

namespace kinora::desktop {
namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Adding 0.5 before the cast rounds coordinates that are not negative: (12.6, 7.2) becomes "(13,
// 7)".
std::string Point(kn::Vec2 p) {
    std::ostringstream out;
    out << "(" << static_cast<int>(p.x + 0.5f) << ", " << static_cast<int>(p.y + 0.5f) << ")";
    return out.str();
}

// The pieces are views into `path` and must not outlive it. Empty pieces are kept, so "a//b" gives
// "a", "" and "b", which lets Find() reject it.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> names;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        names.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return names;
}

// The layer an element is drawn in: its top-most Canvas (a nested one only sorts).
kn::Canvas* RootCanvas(const kn::GameObject& object) {
    kn::Canvas* root = nullptr;
    // The walk goes on to the root without stopping, so the last canvas found, the outermost,
    // wins.
    for (const kn::GameObject* o = &object; o; o = o->parent())
        if (auto* c = o->GetComponent<kn::Canvas>()) root = c;
    return root;
}

// Gathers the canvases and cameras that are in use below `o`, itself included. An inactive object
// ends the descent, as nothing under it can be active.
void CollectLayers(kn::GameObject& o, std::vector<kn::Canvas*>& canvases, std::vector<kn::Camera*>& cameras) {
    if (!o.activeInHierarchy()) return;
    o.ForEachComponent<kn::Camera>([&](kn::Camera& c) {
        if (c.isActiveAndEnabled()) cameras.push_back(&c);
    });
    // Nested canvases are left out; only the outermost one of a branch is a layer with its own
    // target size.
    if (auto* c = o.GetComponent<kn::Canvas>(); c && c->isActiveAndEnabled() && RootCanvas(o) == c) canvases.push_back(c);
    for (const auto& child : o.children()) CollectLayers(*child, canvases, cameras);
}

// The camera whose image fills the screen: the active one of the lowest depth, as the pointer
// input and the renderer take it.
kn::Camera* MainCamera(const std::vector<kn::Camera*>& cameras) {
    kn::Camera* main = nullptr;
    for (kn::Camera* c : cameras)
        if (!main || c->depth < main->depth) main = c;
    return main;
}

// True when `hit` is `object` itself or lies anywhere below it; a null `hit` gives false.
bool IsInside(const kn::GameObject& object, const kn::GameObject* hit) {
    for (const kn::GameObject* o = hit; o; o = o->parent())
        if (o == &object) return true;
    return false;
}

}  // namespace

ScreenProbe::ScreenProbe(kn::Engine& engine, kn::UiRenderer* ui) : engine_(engine), ui_(ui), pointer_(engine) {}

// Looked up on each use when none was given, so a renderer that becomes current after the probe
// was built is still found.
kn::UiRenderer* ScreenProbe::Ui() const { return ui_ ? ui_ : kn::UiRenderer::Current(); }

// Siblings may share a name, so the path of the second one leads Find() to the first.
std::string ScreenProbe::PathOf(const kn::GameObject& object) {
    std::string path = object.name();
    for (const kn::GameObject* o = object.parent(); o; o = o->parent()) path = o->name() + "/" + path;
    return path;
}

kn::GameObject* ScreenProbe::Find(std::string_view path, std::string& error) const {
    kn::Scene* scene = engine_.activeScene();
    if (!scene) {
        error = "no scene is loaded";
        return nullptr;
    }
    if (path.empty()) {
        error = "an empty path names no object";
        return nullptr;
    }
    const std::vector<std::string_view> names = SplitPath(path);
    // All names are checked before the search, so a malformed path is reported as such and not as
    // a missing object.
    for (std::string_view name : names) {
        if (name.empty()) {
            error = "the path " + Quoted(path) + " has an empty name in it";
            return nullptr;
        }
    }
    kn::GameObject* object = nullptr;
    for (int i = 0; i < scene->rootCount() && !object; ++i)
        if (scene->GetRoot(i)->name() == names.front()) object = scene->GetRoot(i);
    // Only the first name gets this wider search. If a later name is missing below the object
    // chosen here, other objects with the same first name are not tried.
    if (!object) object = scene->Find(names.front(), true);
    if (!object) {
        error = "no object " + Quoted(names.front()) + " in the scene " + Quoted(scene->name());
        return nullptr;
    }
    for (size_t i = 1; i < names.size(); ++i) {
        kn::GameObject* child = object->FindChild(names[i]);
        if (!child) {
            error = "no object " + Quoted(path) + ": " + Quoted(PathOf(*object)) + " has no child " + Quoted(names[i]);
            return nullptr;
        }
        object = child;
    }
    return object;
}

namespace {
// Prints the object before its children, indented by `level`. With depth 1 the object and its
// direct children appear. The mark follows the object's own flag, so a child of a hidden parent is
// not marked unless it is switched off itself.
void DescribeTree(const kn::GameObject& o, int level, int depth, std::string& out) {
    out.append(static_cast<size_t>(level) * 2, ' ');
    out += o.name();
    if (!o.activeSelf()) out += " (hidden)";
    if (const auto* text = o.GetComponent<kn::UiText>()) out += " \"" + text->text + "\"";
    out += '\n';
    if (level >= depth) return;
    for (const auto& child : o.children()) DescribeTree(*child, level + 1, depth, out);
}
}  // namespace

std::optional<std::string> ScreenProbe::Describe(std::string_view path, int depth, std::string& error) const {
    std::string out;
    if (path.empty()) {
        kn::Scene* scene = engine_.activeScene();
        if (!scene) {
            error = "no scene is loaded";
            return std::nullopt;
        }
        for (int i = 0; i < scene->rootCount(); ++i) DescribeTree(*scene->GetRoot(i), 0, depth, out);
        return out;
    }
    const kn::GameObject* object = Find(path, error);
    if (!object) return std::nullopt;
    DescribeTree(*object, 0, depth, out);
    return out;
}

std::optional<bool> ScreenProbe::IsActive(std::string_view path, std::string& error) const {
    const kn::GameObject* object = Find(path, error);
    if (!object) return std::nullopt;
    return object->activeInHierarchy();
}

std::optional<std::string> ScreenProbe::TextOf(std::string_view path, std::string& error) const {
    const kn::GameObject* object = Find(path, error);
    if (!object) return std::nullopt;
    // A label takes precedence when the object has both a label and an input field.
    if (const auto* text = object->GetComponent<kn::UiText>()) return text->text;
    if (const auto* field = object->GetComponent<kn::InputField>()) return field->text();
    error = Quoted(path) + " has no text element";
    return std::nullopt;
}

// Overlay canvases are laid out in screen pixels, the others in the pixels of the camera image.
// Without a renderer or a scene the sizes stay as they are.
void ScreenProbe::SizeLayers() const {
    const kn::UiRenderer* ui = Ui();
    kn::Scene* scene = engine_.activeScene();
    if (!ui || !scene) return;
    std::vector<kn::Canvas*> canvases;
    std::vector<kn::Camera*> cameras;
    for (int i = 0; i < scene->rootCount(); ++i) CollectLayers(*scene->GetRoot(i), canvases, cameras);
    for (kn::Canvas* c : canvases) {
        if (c->renderMode == kn::CanvasMode::Overlay)
            c->SetTargetSize(static_cast<float>(ui->screenWidth()), static_cast<float>(ui->screenHeight()));
        else
            c->SetTargetSize(static_cast<float>(ui->renderingWidth()), static_cast<float>(ui->renderingHeight()));
    }
}

std::optional<kn::Vec2> ScreenProbe::ScreenCentre(std::string_view path, std::string& error) const {
    const kn::GameObject* object = Find(path, error);
    if (!object) return std::nullopt;
    const auto* rect = object->GetComponent<kn::RectTransform>();
    const kn::Canvas* canvas = RootCanvas(*object);
    if (!rect || !canvas) {
        error = Quoted(path) + " is not a UI element (it has no rectangle in a UI layer)";
        return std::nullopt;
    }
    // Must come before the rectangle is read, because its layout depends on the size of the layer.
    SizeLayers();
    const kn::LayoutRect r = rect->rect();
    // The local rectangle need not start at zero: x = -50 with width 100 has its centre at 0,
    // which the transform then carries into layer pixels.
    const kn::Vec2 layerPixel = rect->LocalToWorld().Apply({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    if (canvas->renderMode == kn::CanvasMode::Overlay) return layerPixel;

    std::vector<kn::Canvas*> canvases;
    std::vector<kn::Camera*> cameras;
    kn::Scene* scene = engine_.activeScene();
    for (int i = 0; i < scene->rootCount(); ++i) CollectLayers(*scene->GetRoot(i), canvases, cameras);
    const kn::Camera* named = canvas->worldCamera.get();
    // A canvas that names no camera passes and is treated as part of the main camera's image.
    if (named && named != MainCamera(cameras)) {
        error = Quoted(path) + " is drawn into a camera image that is not on the screen";
        return std::nullopt;
    }
    // The main camera's image is stretched over the screen.
    const kn::UiRenderer* ui = Ui();
    // Without a usable rendering size there is no scale to apply, and the check also prevents a
    // division by zero.
    if (!ui || ui->renderingWidth() <= 0 || ui->renderingHeight() <= 0) return layerPixel;
    // With a 1920 x 1080 image on a 960 x 540 screen, layer pixel (960, 540) becomes screen point
    // (480, 270).
    return kn::Vec2{layerPixel.x * static_cast<float>(ui->screenWidth()) / static_cast<float>(ui->renderingWidth()),
                    layerPixel.y * static_cast<float>(ui->screenHeight()) / static_cast<float>(ui->renderingHeight())};
}

// Every check comes before the pointer is used, so a refusal sends no input. The order also picks
// the most useful reason: hidden, then off the screen, then not hit, covered, or without a
// handler.
bool ScreenProbe::Press(std::string_view path, std::string& error) {
    kn::GameObject* object = Find(path, error);
    if (!object) return false;
    if (!object->activeInHierarchy()) {
        const kn::GameObject* hidden = object;
        // There is no break, so `hidden` ends as the topmost inactive ancestor, the one to
        // activate first. It is named in the message only when it is not the object itself.
        for (const kn::GameObject* o = object; o; o = o->parent())
            if (!o->activeSelf()) hidden = o;
        error = Quoted(path) + " is hidden" +
                (hidden == object ? std::string() : " (" + Quoted(PathOf(*hidden)) + " is not active)");
        return false;
    }
    // Besides finding the point, this sizes the layers, so the raycast below works with the same
    // layout.
    const std::optional<kn::Vec2> centre = ScreenCentre(path, error);
    if (!centre) return false;
    if (const kn::UiRenderer* ui = Ui()) {
        const float w = static_cast<float>(ui->screenWidth()), h = static_cast<float>(ui->screenHeight());
        if (centre->x < 0.0f || centre->y < 0.0f || centre->x > w || centre->y > h) {
            error = Quoted(path) + " is off the screen: its centre " + Point(*centre) + " is outside " +
                    std::to_string(ui->screenWidth()) + " x " + std::to_string(ui->screenHeight());
            return false;
        }
    }
    const kn::PointerHit hit = pointer_.Raycast(*centre);
    if (!hit) {
        error = "a tap at the centre of " + Quoted(path) + " " + Point(*centre) +
                " hits nothing (no tappable picture there, or a group above it blocks taps)";
        return false;
    }
    // A hit on a descendant counts as a hit on the target, such as the label drawn on top of a
    // button.
    if (!IsInside(*object, hit.object)) {
        error = Quoted(path) + " is covered at its centre " + Point(*centre) + " by " + Quoted(PathOf(*hit.object));
        return false;
    }
    // Looks for a click handler first, then pointer-down, then drag, so controls that react only
    // to a press or a drag are accepted too.
    kn::GameObject* handler = kn::PointerInput::FindHandlerObject<kn::IPointerClickHandler>(hit.object);
    if (!handler) handler = kn::PointerInput::FindHandlerObject<kn::IPointerDownHandler>(hit.object);
    if (!handler) handler = kn::PointerInput::FindHandlerObject<kn::IDragHandler>(hit.object);
    if (!handler) {
        error = "nothing at the centre of " + Quoted(path) + " takes a tap";
        return false;
    }
    if (const auto* button = kn::PointerInput::FindHandler<kn::IPointerClickHandler>(hit.object)) {
        // The cast singles out buttons; other click handlers have no interactable state to test
        // here and go through.
        if (const auto* b = dynamic_cast<const kn::Button*>(button); b && !b->IsInteractable()) {
            error = "the button " + Quoted(PathOf(*b->gameObject())) + " does not take taps now (not interactable)";
            return false;
        }
    }
    pointer_.Press(*centre);
    pointer_.Release(*centre);
    return true;
}

namespace {
// Depth first, testing an object before its children and skipping hidden branches, so a focused
// field that is not showing does not receive text.
kn::InputField* FocusedField(kn::GameObject& o) {
    if (!o.activeInHierarchy()) return nullptr;
    if (auto* field = o.GetComponent<kn::InputField>(); field && field->isActiveAndEnabled() && field->isFocused())
        return field;
    for (const auto& child : o.children())
        if (kn::InputField* f = FocusedField(*child)) return f;
    return nullptr;
}
}  // namespace

bool ScreenProbe::Type(std::string_view text, bool enter, std::string& error) {
    kn::Scene* scene = engine_.activeScene();
    kn::InputField* field = nullptr;
    // The loop condition also covers a missing scene: `field` then stays null and the refusal
    // below applies.
    for (int i = 0; scene && i < scene->rootCount() && !field; ++i) field = FocusedField(*scene->GetRoot(i));
    if (!field) {
        error = "no input field has the focus (tap one first)";
        return false;
    }
    field->Insert(text);
    if (enter) field->Submit();
    return true;
}

std::optional<std::vector<std::string>> ScreenProbe::ViewStack(std::string& error) const {
    const ViewController* views = ViewController::instance.get();
    // The singleton may belong to a scene other than the active one; comparing scenes keeps its
    // stack from being reported as this scene's.
    if (!views || !views->gameObject() || views->gameObject()->scene() != engine_.activeScene()) {
        error = "the scene has no view stack";
        return std::nullopt;
    }
    return views->StackNames();
}

std::optional<bool> ScreenProbe::MusicPlaying(std::string& error) const {
    const SoundManager* sound = SoundManager::instance.get();
    const kn::AudioPlayer* player = sound ? sound->audioSourceBackground.get() : nullptr;
    if (!player || player->gameObject()->scene() != engine_.activeScene()) {
        error = "the scene has no background music player";
        return std::nullopt;
    }
    return player->isPlaying();
}

// Either kind of picture steps the engine once, so animations and scripts move on by a frame with
// each call that gets as far as the step.
bool ScreenProbe::TakePicture(bool withOverlays, kn::Image& out, std::string& error) {
    kn::UiRenderer* ui = Ui();
    if (!ui) {
        error = "nothing draws the screen (no renderer)";
        return false;
    }
    // Taking a picture calls Step(), which would nest one frame inside another if a frame were
    // already running.
    if (engine_.InFrame()) {
        error = "a picture is taken between frames";
        return false;
    }
    if (withOverlays) {
        // The screen has to be shown for this one step to be drawn; the earlier setting is put
        // back before the read, so a failed read does not leave it changed.
        const bool shown = ui->screenShown();
        ui->SetScreenShown(true);
        engine_.Step();
        ui->SetScreenShown(shown);
        if (!ui->renderer().ReadDefaultTarget(out)) {
            error = "the screen could not be read back";
            return false;
        }
        return true;
    }
    // The request has to precede the step, as it is that frame which draws the images.
    ui->RequestCameraImages();
    engine_.Step();
    // Asked for after the step, because the frame may have changed which camera is the main one.
    const kn::Camera* main = ui->MainCamera();
    if (!main) {
        error = "the scene has no active camera";
        return false;
    }
    if (!ui->ReadCameraImage(*main, out)) {
        error = "the camera image could not be read back";
        return false;
    }
    return true;
}

bool ScreenProbe::WritePicture(const std::filesystem::path& png, bool withOverlays, std::string& error) {
    kn::Image image;
    // A failed capture ends here with its own error, and no file is touched.
    return TakePicture(withOverlays, image, error) && WritePng(png, image, error);
}

bool ScreenProbe::WritePng(const std::filesystem::path& png, const kn::Image& image, std::string& error) {
    // The buffer must hold exactly 4 bytes a pixel, 16 for a 2 x 2 image; libpng trusts the given
    // size and would read past a shorter one.
    if (image.Empty() || image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        error = "no picture to write";
        return false;
    }
    png_image writer{};
    writer.version = PNG_IMAGE_VERSION;
    writer.width = static_cast<png_uint_32>(image.width);
    writer.height = static_cast<png_uint_32>(image.height);
    writer.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng that the rows are packed without padding, which the size
    // check above has ensured.
    const int ok = png_image_write_to_file(&writer, png.c_str(), 0, image.pixels.data(), 0, nullptr);
    if (!ok) error = "cannot write " + png.string() + (writer.message[0] ? std::string(": ") + writer.message : "");
    png_image_free(&writer);
    return ok != 0;
}

}  // namespace kinora::desktop
