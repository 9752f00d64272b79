/*
 * Builds the editing screen, the dialogs and the saving overlay from plain shapes, icons and
 * texts, and binds their buttons to components by handler name. BuildTheme1Screens is the entry:
 * it makes the picture source and a Builder, then the editing screen, then the popups, and last
 * hands the main views to a ViewController. The slideshow, effects and filters must be built
 * before, because the selection panels are moved into the slide menu here and their emptied
 * canvases destroyed. Layer orders decide what covers what, and positions are in units of a 720 x
 * 1280 reference.
 */
#include "system/scenes/Theme1Screens.h"

#include <cmath>
#include <string>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiText.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/tween/Tweens.h"
#include "system/audio/MuteUnmuteButton.h"
#include "system/effects/CategoriesSelectionUI.h"
#include "system/effects/EqulizerSelectionUI.h"
#include "system/effects/FilterSelectionUI.h"
#include "system/effects/FrameSelectionUI.h"
#include "system/effects/OverlaySelectionUI.h"
#include "system/effects/ParticleSelectionUI.h"
#include "system/recording/LoaderManager.h"
#include "system/scenes/ScreenPictures.h"
#include "system/scenes/Theme1Effects.h"
#include "system/scenes/Theme1Filters.h"
#include "system/scenes/Theme1Slideshow.h"
#include "system/slideshow/TransitionSelectionUI.h"
#include "system/views/ScreenControl.h"
#include "system/views/SlideMenu.h"
#include "system/views/ViewAniamtionUI.h"
#include "system/views/ViewAnimation.h"
#include "system/views/ViewController.h"
#include "system/views/ViewEditText.h"
#include "system/views/ViewExit.h"
#include "system/views/ViewMenu.h"
#include "system/views/ViewQuality.h"
#include "system/views/ViewWarning.h"

namespace kinora {
namespace {

// Layers, bottom to top. The slideshow's layer is 0 and the effects draw in it.
constexpr int kBaseOrder = 1;
constexpr int kEditingOrder = 20;
constexpr int kExitOrder = 30;
// The quality, warning, menu and text views share this order, so it does not decide which one is
// on top when two of them show together.
constexpr int kPopupOrder = 40;
constexpr int kLoaderOrder = 60;

// Geometry in layer units of the 720 x 1280 reference.
constexpr float kToolSpacing = 104.0f;   // between toolbar buttons, centre to centre
constexpr float kToolTop = 330.0f;       // the first toolbar button's centre above the middle
constexpr float kToolEdge = 58.0f;       // toolbar button centres from the screen's side
constexpr float kToolCell = 96.0f;       // a toolbar button's tappable square
constexpr float kDisc = 64.0f;           // a tool button's round background
constexpr float kIcon = 34.0f;
constexpr float kTopBarY = 70.0f;        // the top bar's centre below the top edge
// The slide menu travels kMenuHeight + kHeaderHeight = 372 units when it closes, so a change to
// either height changes that distance too.
constexpr float kMenuHeight = 254.0f;    // the panels: a strip (170) over the category bar (84)
constexpr float kHeaderHeight = 118.0f;  // the slide menu's header: its handle and the sliders
// Shapes are made at 2 pixels a unit (sharp at 1080 wide); cards and sheets, flat colour with a
// wide radius, at 1 (a quarter of the memory; their edges stay smooth when scaled up).
constexpr float kPixelsPerUnit = 2.0f;
// Compared with width times height, and only a larger area counts as large. A 240 x 72 button
// (17280) is drawn at 2 pixels a unit, a 540 x 80 field (43200) and the dialogs at 1.
constexpr float kLargeShapeUnits = 200.0f * 200.0f;

const kn::Color kAccent{1.0f, 0.41f, 0.71f, 1.0f};  // the screen's pink, as the highlight
const kn::Color kSurface{0.08f, 0.08f, 0.11f, 0.78f};
const kn::Color kSurfaceSolid{0.11f, 0.11f, 0.15f, 0.97f};
const kn::Color kChip{0.19f, 0.19f, 0.25f, 1.0f};
const kn::Color kTrack{1.0f, 1.0f, 1.0f, 0.22f};
const kn::Color kMuted{0.75f, 0.75f, 0.8f, 1.0f};
const kn::Color kScrim{0.0f, 0.0f, 0.0f, 0.62f};

// Shared helpers that create an object, place it and give it its graphic. It keeps only references
// to the scene and the pictures, so it must not outlive them; the objects it makes belong to the
// scene. The placement helpers are static because they need neither.
class Builder {
public:
    Builder(kn::Scene& scene, ScreenPictures& pictures) : scene_(scene), pictures_(pictures) {}

    kn::Scene& scene() { return scene_; }
    ScreenPictures& pictures() { return pictures_; }

    kn::GameObject* Object(const std::string& name, kn::GameObject* parent) { return scene_.CreateObject(name, parent); }

    // A full-screen UI layer on `o`, with its group settings.
    kn::Canvas* Layer(kn::GameObject* o, kn::CanvasMode mode, int order, kn::CanvasGroup** group = nullptr) {
        // The CanvasGroup is added whether or not the caller asks for it through `group`. The
        // layer also adds the object's RectTransform, so callers must not use Stretch or Fixed on
        // the same object. A 1080 x 1920 screen gives 1.5 pixels a unit, as both of its sides are
        // 1.5 times the reference.
        auto* canvas = o->AddComponent<kn::Canvas>();
        canvas->renderMode = mode;
        canvas->sortingOrder = order;
        canvas->referenceResolution = {720.0f, 1280.0f};
        canvas->matchWidthOrHeight = 0.5f;
        o->AddComponent<kn::RectTransform>();
        auto* g = o->AddComponent<kn::CanvasGroup>();
        if (group) *group = g;
        return canvas;
    }

    static kn::RectTransform* Stretch(kn::GameObject* o) {
        // Each placement helper adds a new RectTransform, so exactly one of them is used on an
        // object.
        auto* rect = o->AddComponent<kn::RectTransform>();
        rect->StretchToParent();
        return rect;
    }
    static kn::RectTransform* Fixed(kn::GameObject* o, kn::Vec2 anchor, kn::Vec2 size, kn::Vec2 position = {0, 0}) {
        auto* rect = o->AddComponent<kn::RectTransform>();
        rect->SetFixed(anchor, size, position);
        return rect;
    }
    // A band across the parent's width, `height` tall, its bottom `bottom` above the parent's.
    static kn::RectTransform* BottomBand(kn::GameObject* o, float bottom, float height) {
        auto* rect = o->AddComponent<kn::RectTransform>();
        rect->anchorMin = {0.0f, 0.0f};
        rect->anchorMax = {1.0f, 0.0f};
        // The bottom pivot makes anchoredPosition.y the height of the band's lower edge. The slide
        // menu relies on this: y = 0 is open, and minus the full height is just out of view.
        rect->pivot = {0.5f, 0.0f};
        rect->anchoredPosition = {0.0f, bottom};
        rect->sizeDelta = {0.0f, height};
        return rect;
    }

    // A rounded shape of `size` units (radius in units; half the height makes a pill).
    kn::UiImage* Shape(kn::GameObject* o, kn::Vec2 size, float radius, kn::Color color) {
        auto* image = o->AddComponent<kn::UiImage>();
        // A 64 x 64 disc has an area of 4096 and becomes a 128 x 128 picture with radius 64; a 580
        // x 272 card stays 580 x 272 with radius 28. Size and radius must use the same density, or
        // the corners come out with the wrong curve.
        const float density = size.x * size.y > kLargeShapeUnits ? 1.0f : kPixelsPerUnit;
        image->sprite = pictures_.Rounded(Px(size.x, density), Px(size.y, density), Px(radius, density));
        image->color = color;
        return image;
    }
    kn::UiImage* Plain(kn::GameObject* o, kn::Color color) {
        // An image without a sprite, used for flat areas. It is left as a touch target, which is
        // what makes a clear one work as a hit area; callers that only want the colour switch
        // raycastTarget off.
        auto* image = o->AddComponent<kn::UiImage>();
        image->color = color;
        return image;
    }
    kn::UiImage* IconImage(kn::GameObject* o, const std::string& icon, kn::Color color = kn::Color::White()) {
        auto* image = o->AddComponent<kn::UiImage>();
        image->sprite = pictures_.Icon(icon);
        image->preserveAspect = true;
        image->color = color;
        // Icons never take the touch themselves, so a tap on one reaches the button's own graphic
        // behind it.
        image->raycastTarget = false;
        return image;
    }

    kn::UiText* Text(kn::GameObject* o, const std::string& text, float size, kn::HorizontalAlign h = kn::HorizontalAlign::Center,
                     kn::Color color = kn::Color::White(), const char* font = "quicksand") {
        auto* t = o->AddComponent<kn::UiText>();
        t->text = text;
        t->fontName = font;
        t->fontSize = size;
        t->horizontalAlignment = h;
        t->verticalAlignment = kn::VerticalAlign::Middle;
        t->color = color;
        // As with icons, a text must not catch the tap meant for the button or field it lies on.
        t->raycastTarget = false;
        return t;
    }
    // A text child filling `parent`.
    kn::UiText* Label(kn::GameObject* parent, const std::string& name, const std::string& text, float size,
                      kn::Color color = kn::Color::White()) {
        kn::GameObject* o = Object(name, parent);
        Stretch(o);
        return Text(o, text, size, kn::HorizontalAlign::Center, color);
    }

    // A pill button of `size` with a label and an optional icon before it, bound to `handler`.
    kn::GameObject* PillButton(kn::GameObject* parent, const std::string& name, kn::Vec2 anchor, kn::Vec2 size,
                               kn::Vec2 position, const std::string& label, kn::Color fill, kn::Component* target,
                               const std::string& handler, const std::string& icon = {}) {
        kn::GameObject* o = Object(name, parent);
        Fixed(o, anchor, size, position);
        Shape(o, size, size.y / 2.0f, fill);
        auto* button = o->AddComponent<kn::Button>();
        // A null target leaves the button without a handler, for callers that bind it once the
        // receiving component exists, as the slide menu does with its tab.
        if (target) button->AddHandler(target, handler);
        kn::GameObject* text = Object("Label", o);
        // With an icon the label moves 16 units to the right, which makes room on the left without
        // resizing the text box.
        auto* textRect = Fixed(text, {0.5f, 0.5f}, {size.x - 24.0f, size.y}, {icon.empty() ? 0.0f : 16.0f, 0.0f});
        (void)textRect;
        Text(text, label, size.y * 0.40f);
        if (!icon.empty()) {
            kn::GameObject* i = Object("Icon", o);
            // The icon scales with the button's height. At a height of 72 it is 36 units wide with
            // its centre 39.6 from the left edge, so it covers 21.6 to 57.6.
            const float s = size.y * 0.5f;
            Fixed(i, {0.0f, 0.5f}, {s, s}, {size.y * 0.55f, 0.0f});
            IconImage(i, icon);
        }
        return o;
    }

    // A round tool button: a dark disc with a white icon and a label under it.
    struct Tool {
        // The parts a caller wires further: `object` to switch the whole button on or off, `icon`
        // for the picture the screen keeps hold of, and `button` to add handlers later.
        kn::GameObject* object = nullptr;
        kn::UiImage* icon = nullptr;
        kn::Button* button = nullptr;
    };
    Tool ToolButton(kn::GameObject* parent, const std::string& name, kn::Vec2 position, const std::string& icon,
                    const std::string& label, kn::Component* target, const std::string& handler) {
        // Disc and label together just fit the 96-unit cell. Measured from its centre, the disc
        // covers -20 to 44 and the label -48 to -22, with the cell ending at -48 and 48. A larger
        // disc or text needs a larger kToolCell, or neighbouring buttons in the column run into
        // each other.
        Tool out;
        out.object = Object(name, parent);
        Fixed(out.object, {0.5f, 0.5f}, {kToolCell, kToolCell}, position);
        // The whole cell takes the tap (an invisible hit area around the disc and label).
        Plain(out.object, kn::Color::Clear());
        kn::GameObject* disc = Object("Disc", out.object);
        Fixed(disc, {0.5f, 0.5f}, {kDisc, kDisc}, {0.0f, 12.0f});
        Shape(disc, {kDisc, kDisc}, kDisc / 2.0f, kSurface)->raycastTarget = false;
        kn::GameObject* i = Object("Icon", out.object);
        Fixed(i, {0.5f, 0.5f}, {kIcon, kIcon}, {0.0f, 12.0f});
        out.icon = IconImage(i, icon);
        kn::GameObject* text = Object("Label", out.object);
        // The label's 116 units are wider than the cell but equal the width of the toolbar column,
        // 2 * kToolEdge.
        Fixed(text, {0.5f, 0.5f}, {116.0f, 26.0f}, {0.0f, -35.0f});
        Text(text, label, 16.0f);
        out.button = out.object->AddComponent<kn::Button>();
        if (target) out.button->AddHandler(target, handler);
        return out;
    }

    // A round icon-only button (close, play).
    kn::GameObject* IconButton(kn::GameObject* parent, const std::string& name, kn::Vec2 anchor, float size,
                               kn::Vec2 position, const std::string& icon, kn::Color fill, kn::Component* target,
                               const std::string& handler) {
        kn::GameObject* o = Object(name, parent);
        Fixed(o, anchor, {size, size}, position);
        // Half the side as radius makes the shape a circle. Unlike a tool button's disc, this
        // shape is on the button's own object and stays a touch target, so no separate hit area is
        // needed.
        Shape(o, {size, size}, size / 2.0f, fill);
        kn::GameObject* i = Object("Icon", o);
        Fixed(i, {0.5f, 0.5f}, {size * 0.5f, size * 0.5f});
        IconImage(i, icon);
        auto* button = o->AddComponent<kn::Button>();
        if (target) button->AddHandler(target, handler);
        return o;
    }

    // A full-screen dim layer that swallows the touches below a dialog.
    kn::GameObject* Scrim(kn::GameObject* parent, kn::Color color = kScrim) {
        kn::GameObject* o = Object("Scrim", parent);
        Stretch(o);
        // The image stays a touch target, which is what stops touches from going through. Callers
        // create the scrim before the card, so the card and its buttons lie above it.
        Plain(o, color);
        return o;
    }

    // A centred card of `size` with a title and a message line.
    kn::GameObject* Card(kn::GameObject* parent, const std::string& name, kn::Vec2 size, kn::Vec2 position,
                         const std::string& title, const std::string& message) {
        // Title and message are placed from the card's top and the callers place their buttons
        // from its bottom. On a 272-unit card the message ends 148 above the bottom and a 72-unit
        // button centred at 64 reaches up to 100, which leaves 48 between them; a lower card eats
        // into that gap.
        kn::GameObject* o = Object(name, parent);
        Fixed(o, {0.5f, 0.5f}, size, position);
        Shape(o, size, 28.0f, kSurfaceSolid);
        kn::GameObject* t = Object("Title", o);
        Fixed(t, {0.5f, 1.0f}, {size.x - 60.0f, 50.0f}, {0.0f, -56.0f});
        Text(t, title, 32.0f);
        // An empty message creates no object at all, so code that looks for "Message" in such a
        // card finds nothing.
        if (!message.empty()) {
            kn::GameObject* m = Object("Message", o);
            Fixed(m, {0.5f, 1.0f}, {size.x - 60.0f, 40.0f}, {0.0f, -104.0f});
            Text(m, message, 22.0f, kn::HorizontalAlign::Center, kMuted);
        }
        return o;
    }

private:
    // Rounds to the nearest pixel and never goes below 1, so a very small size still gives a
    // picture with an area. The 8-unit slider track at density 2 becomes 16 pixels high with a
    // radius of 8.
    static int Px(float units, float density) { return std::max(1, static_cast<int>(std::lround(units * density))); }

    kn::Scene& scene_;
    ScreenPictures& pictures_;
};

// A horizontal slider with a small icon before its track: the track, a pink fill up to the
// value and a white knob.
kn::Slider* MakeSlider(Builder& b, kn::GameObject* parent, const std::string& name, kn::Vec2 position,
                       const std::string& icon, const std::string& label) {
    // The group: an icon on the left, the caption over the track to its right.
    constexpr float kWidth = 240.0f, kTrackHeight = 8.0f, kKnob = 30.0f, kIconSide = 26.0f, kLead = 50.0f;
    // The group is 50 + 240 = 290 units wide. The icon covers the first 26, and the caption and
    // slider share the range from 50 to 290, both centred at 170.
    kn::GameObject* group = b.Object(name + "Group", parent);
    Builder::Fixed(group, {0.5f, 1.0f}, {kLead + kWidth, 64.0f}, position);
    kn::GameObject* i = b.Object("Icon", group);
    Builder::Fixed(i, {0.0f, 0.5f}, {kIconSide, kIconSide}, {kIconSide / 2.0f, -6.0f});
    b.IconImage(i, icon, kMuted);
    kn::GameObject* caption = b.Object("Label", group);
    Builder::Fixed(caption, {0.0f, 1.0f}, {kWidth, 22.0f}, {kLead + kWidth / 2.0f, -8.0f});
    b.Text(caption, label, 16.0f, kn::HorizontalAlign::Left, kMuted);

    kn::GameObject* o = b.Object(name, group);
    // The slider's object is 40 units high although the track is only 8, which gives the finger
    // more room. Track, fill and knob are not touch targets, so a press on them lands on this
    // object.
    Builder::Fixed(o, {0.0f, 0.5f}, {kWidth, 40.0f}, {kLead + kWidth / 2.0f, -12.0f});
    b.Plain(o, kn::Color::Clear());  // the whole row takes presses and drags
    kn::GameObject* track = b.Object("Track", o);
    Builder::Fixed(track, {0.5f, 0.5f}, {kWidth, kTrackHeight});
    b.Shape(track, {kWidth, kTrackHeight}, kTrackHeight / 2.0f, kTrack)->raycastTarget = false;
    kn::GameObject* fill = b.Object("Fill", o);
    auto* fillRect = fill->AddComponent<kn::RectTransform>();
    fillRect->anchorMin = {0.0f, 0.5f};
    fillRect->anchorMax = {0.0f, 0.5f};
    // The fill and the knob are anchored at the left end, and the fill has no width yet: their
    // place follows the value, and for that the slider gets both rects below.
    fillRect->sizeDelta = {0.0f, kTrackHeight};
    b.Plain(fill, kAccent)->raycastTarget = false;
    kn::GameObject* handle = b.Object("Handle", o);
    auto* handleRect = Builder::Fixed(handle, {0.0f, 0.5f}, {kKnob, kKnob});
    b.Shape(handle, {kKnob, kKnob}, kKnob / 2.0f, kn::Color::White())->raycastTarget = false;
    auto* slider = o->AddComponent<kn::Slider>();
    slider->fillRect = fillRect;
    slider->handleRect = handleRect;
    return slider;
}

// Creates the two tool columns and stores the button parts in `screen`. It also sets leftUI and
// rightUI, which BuildEditingScreen reads afterwards.
void BuildToolbars(Builder& b, kn::GameObject* root, ViewAniamtionUI* screen) {
    // Two columns whose top buttons sit level; a button switched off (video, text, transitions)
    // leaves no gap.
    auto column = [&](const char* name, float side) {
        kn::GameObject* o = b.Object(name, root);
        auto* rect = o->AddComponent<kn::RectTransform>();
        const float height = kToolSpacing * 6.0f;
        rect->anchorMin = rect->anchorMax = {side, 0.5f};
        rect->sizeDelta = {2 * kToolEdge, height};
        // Puts the column's top edge at kToolTop plus half a cell: the height is 624, the centre
        // lies at 330 + 48 - 312 = 66, and the top at 66 + 312 = 378. The first 96-unit cell is
        // therefore centred at 330 in both columns. Six cells with gaps of 8 take 616, so the
        // longer column still fits.
        rect->anchoredPosition = {side == 0.0f ? kToolEdge : -kToolEdge, kToolTop + kToolCell / 2.0f - height / 2.0f};
        auto* layout = o->AddComponent<kn::VerticalLayoutGroup>();
        // The layout wants the gap between cells, while kToolSpacing runs from centre to centre:
        // 104 - 96 = 8.
        layout->spacing = kToolSpacing - kToolCell;
        return o;
    };
    kn::GameObject* left = column("LeftUI", 0.0f);
    kn::GameObject* right = column("RightUI", 1.0f);
    screen->leftUI = left;
    screen->rightUI = right;

    // Gives the starting place by row, 330 for row 0 and -190 for row 5. The final place comes
    // from the layout group, so keep the rows in step with the order in which the buttons are
    // created.
    auto at = [](int i) { return kn::Vec2{0.0f, kToolTop - kToolSpacing * static_cast<float>(i)}; };
    // Effects on the right, the user's own media on the left.
    screen->particleGUI = b.ToolButton(right, "ParticleButton", at(0), "particles", "Effects", screen, "OnParticleButtonClick").icon;
    // Handler names are plain strings and must match the receiver's spelling letter for letter,
    // odd ones included; the compiler does not notice a difference.
    screen->eqaualizerGUI = b.ToolButton(right, "EqualizerButton", at(1), "equalizer", "Equalizer", screen, "OnEqulizerButonClick").icon;
    screen->framesGUI = b.ToolButton(right, "FrameButton", at(2), "frames", "Frames", screen, "OnFrameButton").icon;
    screen->overlayGUI = b.ToolButton(right, "OverlayButton", at(3), "overlay", "Overlay", screen, "OnOverlayButton").icon;
    screen->filterGUI = b.ToolButton(right, "FilterButton", at(4), "filter", "Filters", screen, "OnFilterButtonClicked").icon;
    Builder::Tool transition = b.ToolButton(right, "TransitionButton", at(5), "transitions", "Transitions", screen, "OnTransitionButtonClick");
    screen->transitionsGUI = transition.icon;
    // Transitions, video and text also store the whole object, because switching off the icon
    // alone would leave the label and the hit area in the column.
    screen->transitionButton = transition.object;

    screen->galleryGUI = b.ToolButton(left, "GalleryButton", at(0), "gallery", "Photos", screen, "OnImageSelection").icon;
    Builder::Tool video = b.ToolButton(left, "VideoButton", at(1), "video", "Video", screen, "OnSelectVideo");
    screen->videoGUI = video.icon;
    screen->videoButton = video.object;
    screen->audioGUI = b.ToolButton(left, "AudioButton", at(2), "audio", "Music", screen, "OnAudioSelection").icon;
    Builder::Tool text = b.ToolButton(left, "TextButton", at(3), "text", "Text", screen, "OnTextSelection");
    screen->textGUI = text.icon;
    screen->textButton = text.object;
    // The speaker: the sound state's own button first (it stores and reports the choice), then
    // the highlight.
    Builder::Tool mute = b.ToolButton(left, "MuteButton", at(4), "sound", "Sound", nullptr, {});
    // The sound button's component must exist before the toolbars are built. Without it the button
    // keeps its "sound" picture and only the screen's handler is bound.
    if (MuteUnmuteButton* sound = MuteUnmuteButton::instance.get()) {
        mute.button->AddHandler(sound, "OnButtonClick");
        sound->soundButtonImage = mute.icon;
        sound->soundOn = b.pictures().Icon("sound");
        sound->soundOff = b.pictures().Icon("mute");
    }
    mute.button->AddHandler(screen, "OnMuteUnMuteGUI");
    screen->muteGUI = mute.icon;
    // Arranged only now, when all the buttons exist, so that the first frame already shows the
    // finished columns.
    left->GetComponent<kn::VerticalLayoutGroup>()->Arrange();
    right->GetComponent<kn::VerticalLayoutGroup>()->Arrange();
}

// The bar is 2 * kTopBarY = 140 units high and hangs from the top edge, so a child anchored to its
// middle sits 70 below the top of the screen.
void BuildTopBar(Builder& b, kn::GameObject* root, ViewAniamtionUI* screen) {
    kn::GameObject* bar = b.Object("TopBar", root);
    auto* rect = bar->AddComponent<kn::RectTransform>();
    rect->anchorMin = {0.0f, 1.0f};
    rect->anchorMax = {1.0f, 1.0f};
    rect->pivot = {0.5f, 1.0f};
    rect->sizeDelta = {0.0f, 2 * kTopBarY};
    screen->closeButton = b.IconButton(bar, "CloseButton", {0.0f, 0.5f}, 64.0f, {kToolEdge, 0.0f}, "close", kSurface,
                                       screen, "OnBackButton");
    // Takes the same place as the close button and starts hidden. The two are meant to show in
    // turn, as they would cover each other.
    kn::GameObject* done = b.IconButton(bar, "CloseTransitionButton", {0.0f, 0.5f}, 64.0f, {kToolEdge, 0.0f}, "check",
                                        kAccent, screen, "HideTransitionView");
    done->SetActive(false);
    screen->closeTransitionButton = done;

    kn::GameObject* save = b.Object("SaveUI", bar);
    // 85 is half the width of 170, so the right edge stays 26 from the side of the screen. The
    // close button keeps the same margin on the left: its centre is at 58 and its radius is 32.
    Builder::Fixed(save, {1.0f, 0.5f}, {170.0f, 64.0f}, {-26.0f - 85.0f, 0.0f});
    b.PillButton(save, "SaveButton", {0.5f, 0.5f}, {170.0f, 64.0f}, {0.0f, 0.0f}, "Save", kAccent, screen,
                 "OnSaveButton", "save");
    screen->saveUI = save;
}

// The slide menu: a frame (header with the sliders and the close handle) and the menu holding
// every selection panel, both sliding down out of the screen when it closes, and the tab that
// opens it again.
SlideMenu* BuildSlideMenu(Builder& b, kn::GameObject* root, ViewAniamtionUI* screen, const Theme1Effects& effects,
                          const Theme1Filters& filters) {
    // The frame is made before the menu, so its background lies behind the panels. The two are
    // siblings and not parent and child, because SlideMenu moves each by its own rect.
    kn::GameObject* o = b.Object("SlideMenu", root);
    Builder::Stretch(o);

    kn::GameObject* frame = b.Object("Frame", o);
    // The frame is 372 high and the menu 254, both from the bottom edge. The 118 units left at the
    // top of the frame are the header, which the panels therefore never cover.
    auto* frameRect = Builder::BottomBand(frame, 0.0f, kMenuHeight + kHeaderHeight);
    b.Plain(frame, kSurface);
    kn::GameObject* header = b.Object("Header", frame);
    auto* headerRect = header->AddComponent<kn::RectTransform>();
    headerRect->anchorMin = {0.0f, 1.0f};
    headerRect->anchorMax = {1.0f, 1.0f};
    headerRect->pivot = {0.5f, 1.0f};
    headerRect->sizeDelta = {0.0f, kHeaderHeight};
    kn::GameObject* openButton = b.Object("OpenButton", header);
    Builder::Fixed(openButton, {0.5f, 1.0f}, {120.0f, 36.0f}, {0.0f, -18.0f});
    b.Plain(openButton, kn::Color::Clear());
    kn::GameObject* grip = b.Object("Icon", openButton);
    Builder::Fixed(grip, {0.5f, 0.5f}, {30.0f, 30.0f});
    b.IconImage(grip, "chevron", kMuted);

    // The groups are centred at -160 and 160 and are 290 wide, so they cover -305 to -15 and 15 to
    // 305 and fit side by side in the 720-unit layer.
    kn::Slider* speed = MakeSlider(b, header, "ParticleSpeedSlider", {-160.0f, -64.0f}, "particles", "Effect speed");
    kn::Slider* beat = MakeSlider(b, header, "BeatSlider", {160.0f, -64.0f}, "equalizer", "Beat sensitivity");
    speed->AddHandler(screen, "SetParticleSpeed");
    beat->AddHandler(screen, "SetBeatSenisitivity");
    screen->particleSpeedSlider = speed;
    screen->beatSlider = beat;

    kn::GameObject* menu = b.Object("Menu", o);
    auto* menuRect = Builder::BottomBand(menu, 0.0f, kMenuHeight);
    // The panels, moved in from where their builders made them (their holders stretch to the
    // menu; their strips sit on its bottom edge).
    kn::GameObject* holders[] = {
        effects.particlePanel ? effects.particlePanel->gameObject() : nullptr,
        effects.categories ? effects.categories->gameObject() : nullptr,
        effects.equalizerPanel ? effects.equalizerPanel->gameObject() : nullptr,
        effects.framePanel ? effects.framePanel->gameObject() : nullptr,
        effects.overlayPanel ? effects.overlayPanel->gameObject() : nullptr,
        effects.transitionPanel ? effects.transitionPanel->gameObject() : nullptr,
        filters.panel ? filters.panel->gameObject() : nullptr,
    };
    // A panel that was not built is null and is skipped. Only the parent changes, so the pointers
    // in `effects` and `filters` stay valid. This move is also what leaves the panels' first
    // canvases without children.
    for (kn::GameObject* holder : holders)
        if (holder) holder->SetParent(menu, false);

    // Made without a handler because SlideMenu does not exist yet; it is bound at the end, once
    // `slide` is there.
    kn::GameObject* closedButton = b.PillButton(o, "ClosedButton", {0.5f, 0.0f}, {170.0f, 56.0f}, {0.0f, 48.0f},
                                                "Effects", kSurface, nullptr, {}, "chevron");
    // Finds the child by the name PillButton gives it. If that name changes there, the test fails
    // quietly and the chevron stays pointing down.
    if (kn::GameObject* icon = closedButton->FindChild("Icon"))
        icon->GetComponent<kn::RectTransform>()->localRotation = 180.0f;  // pointing up

    auto* slide = o->AddComponent<SlideMenu>();
    slide->slideAnimator = menuRect;
    slide->frameAnimator = frameRect;
    slide->openPosition = {0.0f, 0.0f};
    // Both closed positions use the full 372 units although the menu is only 254 high, so the menu
    // and the frame cover the same distance and stay together while sliding.
    slide->closedPosition = {0.0f, -(kMenuHeight + kHeaderHeight)};
    slide->frameOpenPosition = {0.0f, 0.0f};
    slide->frameClosedPosition = {0.0f, -(kMenuHeight + kHeaderHeight)};
    slide->openButton = openButton;
    slide->closedButton = closedButton;
    // Both buttons call the same Toggle: the grip in the header closes the open menu, and the tab
    // brings it back.
    openButton->AddComponent<kn::Button>()->AddHandler(slide, "Toggle");
    closedButton->GetComponent<kn::Button>()->AddHandler(slide, "Toggle");
    return slide;
}

void BuildEditingScreen(Builder& b, ViewAniamtionUI* screen, const Theme1Effects& effects, const Theme1Filters& filters,
                        Theme1Screens& out) {
    // The layer goes on the object that already carries `screen`, so that object must not have a
    // Canvas, RectTransform or CanvasGroup yet.
    kn::GameObject* root = screen->gameObject();
    kn::CanvasGroup* group = nullptr;
    kn::Canvas* layer = b.Layer(root, kn::CanvasMode::Camera, kEditingOrder, &group);
    // `canvas` and `canvasUI` are the same layer here; a change to one shows in both.
    screen->canvas = layer;
    screen->canvasGroup = group;
    screen->canvasUI = layer;
    out.editingLayer = layer;

    // This has to run before the end of the function, where the toolbars' rects are taken from
    // leftUI and rightUI without a null check.
    BuildToolbars(b, root, screen);
    kn::GameObject* play = b.IconButton(root, "PlayButton", {0.5f, 0.5f}, 104.0f, {0.0f, 180.0f}, "play", kAccent, screen,
                                        "OnPlayButton");
    // Starts hidden; `screen` keeps the pointer so that it can show the button.
    play->SetActive(false);
    screen->playButton = play;
    // An empty holder for the transition strip, returned to the caller. It is created between the
    // toolbars and the slide menu, which fixes its place among the layer's children.
    out.transitionStripParent = b.Object("TransitionStrip", root);
    Builder::Stretch(out.transitionStripParent);
    out.slideMenu = BuildSlideMenu(b, root, screen, effects, filters);
    BuildTopBar(b, root, screen);
    // Squeezed while saving on screens that are not 9:16: the two toolbars, which then sit over
    // the screen (not in the recording) and keep clear of the progress card.
    screen->strechedObjectOne = screen->leftUI->GetComponent<kn::RectTransform>();
    screen->strechedObjecttwo = screen->rightUI->GetComponent<kn::RectTransform>();
}

template <class V>
V* PopupView(Builder& b, const char* name, kn::CanvasMode mode, int order) {
    // Makes a view on its own layer at the top level of the scene. V needs `canvas` and
    // `canvasGroup` members; they are assigned after AddComponent returns, so V's constructor
    // cannot use them yet.
    kn::GameObject* o = b.Object(name, nullptr);
    kn::CanvasGroup* group = nullptr;
    kn::Canvas* canvas = b.Layer(o, mode, order, &group);
    V* view = o->template AddComponent<V>();
    view->canvas = canvas;
    view->canvasGroup = group;
    return view;
}

// The dialog's order of 30 puts it over the editing screen but below the popups and the loader.
// The editing screen also gets this view's canvas, so it can reach the dialog's layer directly.
ViewExit* BuildExit(Builder& b, ViewAniamtionUI* screen) {
    auto* view = PopupView<ViewExit>(b, "ViewExit", kn::CanvasMode::Camera, kExitOrder);
    kn::GameObject* o = view->gameObject();
    b.Scrim(o);
    kn::GameObject* card = b.Card(o, "Dialog", {580.0f, 272.0f}, {0.0f, 0.0f}, "Leave this video?",
                                  "Your changes will not be kept.");
    // The two 240-unit buttons are centred at -130 and 130, which leaves 20 between them and 40 to
    // each edge of the 580-unit card. The warning dialog uses the same numbers.
    b.PillButton(card, "NoButton", {0.5f, 0.0f}, {240.0f, 72.0f}, {-130.0f, 64.0f}, "Stay", kChip, view, "OnNoButton");
    b.PillButton(card, "HomeButton", {0.5f, 0.0f}, {240.0f, 72.0f}, {130.0f, 64.0f}, "Leave", kAccent, view,
                 "OnHomeButton", "home");
    screen->exitCanvasUI = view->canvas;
    return view;
}

ViewQuality* BuildQuality(Builder& b) {
    auto* view = PopupView<ViewQuality>(b, "ViewQuality", kn::CanvasMode::Overlay, kPopupOrder);
    kn::GameObject* o = view->gameObject();
    b.Scrim(o);
    constexpr float kWidth = 616.0f, kHeight = 430.0f;
    kn::GameObject* sheet = b.Object("Sheet", o);
    // The sheet is anchored to the bottom: half its height plus 30 places its centre at 245, so
    // its lower edge floats 30 above the screen's.
    Builder::Fixed(sheet, {0.5f, 0.0f}, {kWidth, kHeight}, {0.0f, kHeight / 2.0f + 30.0f});
    b.Shape(sheet, {kWidth, kHeight}, 32.0f, kSurfaceSolid);
    kn::GameObject* title = b.Object("Title", sheet);
    Builder::Fixed(title, {0.5f, 1.0f}, {kWidth - 60.0f, 50.0f}, {0.0f, -52.0f});
    b.Text(title, "Video quality", 32.0f);
    kn::GameObject* hint = b.Object("Message", sheet);
    Builder::Fixed(hint, {0.5f, 1.0f}, {kWidth - 60.0f, 34.0f}, {0.0f, -94.0f});
    b.Text(hint, "A higher quality makes a larger file", 21.0f, kn::HorizontalAlign::Center, kMuted);

    // One row per quality chip. `size` is only the text on the chip; the handler named beside it
    // makes the actual choice, so changing a resolution means changing both. `border` points at
    // the field of the view that receives the chip's ring.
    struct Choice {
        const char* name;
        const char* title;
        const char* size;
        const char* handler;
        kn::Ref<kn::GameObject>* border;
    };
    const Choice choices[] = {
        {"Low", "Low", "360 x 640", "SetLow", &view->lowborder},
        {"Mid", "Medium", "480 x 854", "SetMid", &view->midborder},
        {"High", "High", "1080 x 1920", "SetHigh", &view->highborder},
    };
    constexpr float kChipW = 180.0f, kChipH = 132.0f, kRing = 4.0f;
    for (int i = 0; i < 3; ++i) {
        const Choice& c = choices[i];
        kn::GameObject* chip = b.Object(c.name, sheet);
        // i - 1 gives -1, 0 and 1, so the centres are at -194, 0 and 194 with 14 between the
        // chips. The outer chips end at 284, inside the sheet's half width of 308.
        Builder::Fixed(chip, {0.5f, 1.0f}, {kChipW, kChipH}, {static_cast<float>(i - 1) * (kChipW + 14.0f), -200.0f});
        // The mark: a pink ring, drawn as a pink shape behind the chip, a little larger.
        kn::GameObject* border = b.Object("Border", chip);
        // The ring is 188 x 140 behind a 180 x 132 face, so 4 units show on each side. Its radius
        // grows by the same 4, which keeps the ring equally wide around the corners.
        Builder::Fixed(border, {0.5f, 0.5f}, {kChipW + 2 * kRing, kChipH + 2 * kRing});
        b.Shape(border, {kChipW + 2 * kRing, kChipH + 2 * kRing}, 22.0f + kRing, kAccent)->raycastTarget = false;
        // No chip is marked at first. The rings are stored in the view, which can then show the
        // one that belongs to the chosen quality.
        border->SetActive(false);
        *c.border = border;
        kn::GameObject* face = b.Object("Face", chip);
        Builder::Fixed(face, {0.5f, 0.5f}, {kChipW, kChipH});
        // The chip object has the Button but no graphic of its own, and its ring and texts ignore
        // touches, so the face must stay a touch target for the chip to react.
        b.Shape(face, {kChipW, kChipH}, 22.0f, kChip);
        kn::GameObject* name = b.Object("Title", chip);
        Builder::Fixed(name, {0.5f, 0.5f}, {kChipW, 40.0f}, {0.0f, 18.0f});
        b.Text(name, c.title, 28.0f);
        kn::GameObject* size = b.Object("Size", chip);
        Builder::Fixed(size, {0.5f, 0.5f}, {kChipW, 30.0f}, {0.0f, -24.0f});
        b.Text(size, c.size, 19.0f, kn::HorizontalAlign::Center, kMuted);
        chip->AddComponent<kn::Button>()->AddHandler(view, c.handler);
    }
    b.PillButton(sheet, "NoButton", {0.5f, 0.0f}, {270.0f, 76.0f}, {-144.0f, 66.0f}, "Cancel", kChip, view,
                 "OnNoButton");
    // The view keeps this button as well, since it is more than a fixed part of the sheet to it;
    // Cancel is only bound.
    view->saveButton = b.PillButton(sheet, "SaveButton", {0.5f, 0.0f}, {270.0f, 76.0f}, {144.0f, 66.0f}, "Save video",
                                    kAccent, view, "SaveVideo", "save");
    return view;
}

// Has to be built before the theme menu, whose button opens this view.
ViewWarning* BuildWarning(Builder& b) {
    auto* view = PopupView<ViewWarning>(b, "ViewWarning", kn::CanvasMode::Overlay, kPopupOrder);
    kn::GameObject* o = view->gameObject();
    b.Scrim(o);
    kn::GameObject* card = b.Card(o, "Dialog", {580.0f, 272.0f}, {0.0f, 0.0f}, "Reload the theme?",
                                  "It starts again from the beginning.");
    b.PillButton(card, "NoButton", {0.5f, 0.0f}, {240.0f, 72.0f}, {-130.0f, 64.0f}, "Cancel", kChip, view, "OnNoButton");
    b.PillButton(card, "ReloadButton", {0.5f, 0.0f}, {240.0f, 72.0f}, {130.0f, 64.0f}, "Reload", kAccent, view,
                 "ReloadTheme");
    return view;
}

ViewMenu* BuildMenu(Builder& b, ViewWarning* warning) {
    auto* view = PopupView<ViewMenu>(b, "ViewMenu", kn::CanvasMode::Overlay, kPopupOrder);
    kn::GameObject* o = view->gameObject();
    b.Scrim(o);
    kn::GameObject* card = b.Card(o, "Dialog", {580.0f, 260.0f}, {0.0f, 0.0f}, "Theme", "");
    // ScreenControl links a button to another view: it holds the warning, and its ShowView handler
    // is what the button calls. The menu therefore needs no code of its own for opening it.
    auto* opener = card->AddComponent<ScreenControl>();
    opener->view = warning;
    b.PillButton(card, "ReloadButton", {0.5f, 0.0f}, {400.0f, 72.0f}, {0.0f, 70.0f}, "Reload theme", kChip, opener,
                 "ShowView");
    // The view controller hides the other views when the scene starts; this one starts hidden.
    view->Hide();
    return view;
}

ViewEditText* BuildEditText(Builder& b) {
    auto* view = PopupView<ViewEditText>(b, "ViewEditText", kn::CanvasMode::Overlay, kPopupOrder);
    kn::GameObject* o = view->gameObject();
    b.Scrim(o);
    // The 14 here is only text and this builder sets no limit on the field. Each change is
    // reported to the view's CheckLimit, so a different limit has to be changed in both places.
    // The card is raised by 160, so it covers from 25 below the middle of the screen to 345 above
    // it.
    kn::GameObject* card = b.Card(o, "Dialog", {600.0f, 370.0f}, {0.0f, 160.0f}, "Your text",
                                  "Up to 14 letters fit the effect best");
    // The field: a dark rounded box with the typed text, or the placeholder while it is empty.
    kn::GameObject* field = b.Object("InputField", card);
    Builder::Fixed(field, {0.5f, 1.0f}, {540.0f, 80.0f}, {0.0f, -180.0f});
    b.Shape(field, {540.0f, 80.0f}, 20.0f, kChip);
    kn::GameObject* text = b.Object("Text", field);
    Builder::Fixed(text, {0.5f, 0.5f}, {500.0f, 80.0f});
    // Typed text and placeholder have the same box, size and alignment, so the text starts exactly
    // where the placeholder stood. Neither takes touches, so a tap on them reaches the field's
    // shape.
    kn::UiText* typed = b.Text(text, "", 30.0f, kn::HorizontalAlign::Left);
    kn::GameObject* placeholder = b.Object("Placeholder", field);
    Builder::Fixed(placeholder, {0.5f, 0.5f}, {500.0f, 80.0f});
    b.Text(placeholder, "Enter Text", 30.0f, kn::HorizontalAlign::Left, kMuted);
    auto* input = field->AddComponent<kn::InputField>();
    input->textComponent = typed;
    input->placeholder = placeholder;
    // A handler entry is the receiver and the handler's name, the same pair AddHandler takes for
    // buttons, but pushed into the list directly.
    input->onValueChanged.push_back({view, "CheckLimit"});
    view->text_InputField = input;

    // Three 170-unit buttons at -188, 0 and 188 leave 18 between them and 27 to each edge of the
    // 600-unit card.
    b.PillButton(card, "CancelButton", {0.5f, 0.0f}, {170.0f, 72.0f}, {-188.0f, 64.0f}, "Cancel", kChip, view,
                 "OnTextEditCancle");
    b.PillButton(card, "HomeButton", {0.5f, 0.0f}, {170.0f, 72.0f}, {0.0f, 64.0f}, "Home", kChip, view,
                 "OnHomeButton", "home");
    b.PillButton(card, "DoneButton", {0.5f, 0.0f}, {170.0f, 72.0f}, {188.0f, 64.0f}, "Done", kAccent, view,
                 "OnTextEditDone", "check");
    return view;
}

// The manager's component sits on the layer object, which stays active. Only its children, the
// overlay and the stop dialog, are switched off, so the component can still run and show them
// again.
LoaderManager* BuildLoader(Builder& b) {
    kn::GameObject* o = b.Object("LoaderManager", nullptr);
    b.Layer(o, kn::CanvasMode::Overlay, kLoaderOrder);
    LoaderManager* loader = o->AddComponent<LoaderManager>();

    kn::GameObject* ui = b.Object("Loader", o);
    Builder::Stretch(ui);
    b.Plain(ui, kn::Color{0.02f, 0.02f, 0.04f, 0.80f});  // covers and blocks the editing screen
    constexpr float kCardW = 520.0f, kCardH = 360.0f;
    kn::GameObject* card = b.Object("Card", ui);
    Builder::Fixed(card, {0.5f, 0.5f}, {kCardW, kCardH});
    b.Shape(card, {kCardW, kCardH}, 32.0f, kSurfaceSolid);
    // A ring turning for as long as the overlay shows.
    kn::GameObject* spinner = b.Object("Spinner", card);
    auto* spinnerRect = Builder::Fixed(spinner, {0.5f, 1.0f}, {56.0f, 56.0f}, {0.0f, -64.0f});
    b.IconImage(spinner, "spinner", kAccent);
    // A full turn ends at the angle where it began, so a rotation by the shortest way would not
    // move at all; FastBeyond360 makes it go the whole -360 degrees. Linear easing keeps the speed
    // even where one loop meets the next, and -1 repeats without end.
    kn::Tweens::Rotate(*spinnerRect, -360.0f, 1.0, kn::RotateMode::FastBeyond360)
        .SetEase(kn::Ease::Linear)
        .SetLoops(-1, kn::LoopType::Restart);
    kn::GameObject* heading = b.Object("Heading", card);
    Builder::Fixed(heading, {0.5f, 1.0f}, {kCardW - 60.0f, 50.0f}, {0.0f, -134.0f});
    loader->headerText = b.Text(heading, "", 30.0f);

    // The save's progress; the heading is empty while it shows, so it names what runs.
    kn::GameObject* percentage = b.Object("Percentage", card);
    // Measured from the card's bottom, this group covers 30 to 250, so its label (214 to 250) lies
    // in the same band as the heading (201 to 251). If the heading had text while the progress
    // shows, the two would be drawn over each other.
    Builder::Fixed(percentage, {0.5f, 0.0f}, {440.0f, 220.0f}, {0.0f, 140.0f});
    kn::GameObject* what = b.Object("Label", percentage);
    Builder::Fixed(what, {0.5f, 1.0f}, {440.0f, 36.0f}, {0.0f, -18.0f});
    b.Text(what, "Saving your video", 24.0f, kn::HorizontalAlign::Center, kMuted);
    kn::GameObject* value = b.Object("Text", percentage);
    Builder::Fixed(value, {0.5f, 1.0f}, {440.0f, 80.0f}, {0.0f, -90.0f});
    loader->loadingPercentageText = b.Text(value, "0 %", 56.0f);
    kn::GameObject* bar = b.Object("Bar", percentage);
    Builder::Fixed(bar, {0.5f, 0.0f}, {440.0f, 14.0f}, {0.0f, 40.0f});
    b.Shape(bar, {440.0f, 14.0f}, 7.0f, kTrack);
    kn::GameObject* fill = b.Object("Fill", bar);
    Builder::Stretch(fill);
    // The picture has the bar's own size, so the rounded ends match. A filled image shows only
    // part of itself and is not squeezed: a fillAmount of 0.5 uncovers the left 220 of the 440
    // units, and the left end stays round.
    kn::UiImage* fillImage = b.Shape(fill, {440.0f, 14.0f}, 7.0f, kAccent);
    fillImage->type = kn::ImageType::Filled;
    fillImage->fillMethod = kn::FillMethod::Horizontal;
    fillImage->fillAmount = 0.0f;
    percentage->SetActive(false);

    kn::GameObject* warning = b.Object("Warning", ui);
    // A child of the overlay and not of the card. Its centre is 230 below the middle, so its top
    // edge is 20 below the card's lower edge.
    Builder::Fixed(warning, {0.5f, 0.5f}, {600.0f, 60.0f}, {0.0f, -kCardH / 2.0f - 50.0f});
    b.Text(warning, "Keep the app open until your video is saved", 22.0f, kn::HorizontalAlign::Center, kMuted);
    warning->SetActive(false);
    ui->SetActive(false);

    // The back key's question while a recording runs.
    kn::GameObject* dialog = b.Object("ExitDialog", o);
    Builder::Stretch(dialog);
    b.Plain(dialog, kScrim);
    kn::GameObject* box = b.Card(dialog, "Dialog", {580.0f, 272.0f}, {0.0f, 0.0f}, "Stop saving?",
                                 "The video so far is thrown away.");
    auto* keepGoing = box->AddComponent<ScreenControl>();
    // Keep saving only hides this dialog and touches nothing in the loader, so a running recording
    // goes on. Only Stop calls the loader.
    keepGoing->object = dialog;
    b.PillButton(box, "NoButton", {0.5f, 0.0f}, {240.0f, 72.0f}, {-130.0f, 64.0f}, "Keep saving", kChip, keepGoing,
                 "HideObject");
    b.PillButton(box, "YesButton", {0.5f, 0.0f}, {240.0f, 72.0f}, {130.0f, 64.0f}, "Stop", kAccent, loader,
                 "OnYesButton");
    dialog->SetActive(false);

    // The parts are handed over last. Until these lines have run the loader must not be asked to
    // show anything.
    loader->loaderUI = ui;
    loader->loaderPercantageUI = percentage;
    loader->warningText = warning;
    loader->loadingImage = fillImage;
    loader->exitdialoge = dialog;
    return loader;
}

}  // namespace

// Runs once for a scene, after the slideshow, effects and filters are built. `screen` must already
// sit on an object in the scene, since its layer is added there. The result holds plain pointers
// to components the scene keeps.
Theme1Screens BuildTheme1Screens(kn::Scene& scene, ViewAniamtionUI* screen, const Theme1Slideshow& slideshow,
                                 const Theme1Effects& effects, const Theme1Filters& filters) {
    Theme1Screens out;
    out.screen = screen;
    // The pictures are a component in the scene, so they remain after the local Builder is gone at
    // the end of this function.
    out.pictures = scene.CreateObject("ScreenPictures")->AddComponent<ScreenPictures>();
    Builder b(scene, *out.pictures);

    // The base view: an empty layer of its own; drags of effects are measured in the theme's.
    kn::GameObject* baseObject = scene.CreateObject("ViewAnimation");
    kn::CanvasGroup* baseGroup = nullptr;
    kn::Canvas* baseLayer = b.Layer(baseObject, kn::CanvasMode::Camera, kBaseOrder, &baseGroup);
    out.base = baseObject->AddComponent<ViewAnimation>();
    out.base->canvas = baseLayer;
    out.base->canvasGroup = baseGroup;
    out.base->canvasRefrence = slideshow.canvas;

    // The layers the panels were made in are left empty by the move into the slide menu.
    kn::GameObject* emptied[] = {effects.panelsCanvas ? effects.panelsCanvas->gameObject() : nullptr,
                                 filters.panel ? filters.panel->gameObject()->parent() : nullptr};
    // The two layers have to be noted before this call. Afterwards the filter panel's parent is
    // the slide menu, and the check below would look at that instead of the old canvas.
    BuildEditingScreen(b, screen, effects, filters, out);
    // A layer is destroyed only when nothing is left in it, so a canvas that still holds another
    // object stays. Without an engine the empty layers simply remain.
    if (kn::Engine* engine = screen->engine())
        for (kn::GameObject* layer : emptied)
            if (layer && layer->childCount() == 0) engine->Destroy(layer);

    out.exit = BuildExit(b, screen);
    // The warning comes before the menu because BuildMenu stores its pointer for the reload
    // button.
    out.warning = BuildWarning(b);
    out.menu = BuildMenu(b, out.warning);
    out.quality = BuildQuality(b);
    out.editText = BuildEditText(b);
    out.loader = BuildLoader(b);

    // The views are filled into a plain ViewController value first and passed to AddComponent, so
    // the component has them from the moment it is constructed. The base view is both the
    // animation view and the first one shown. The menu and the loader are not among them, which is
    // why each hides its own parts while it is built.
    ViewController settings;
    settings.animationView = out.base;
    settings.initView = out.base;
    settings.exitView = out.exit;
    settings.editTextView = out.editText;
    settings.animationUIView = screen;
    settings.warningView = out.warning;
    settings.qualityView = out.quality;
    out.views = scene.CreateObject("ViewController")->AddComponent<ViewController>(settings);
    return out;
}

}  // namespace kinora
