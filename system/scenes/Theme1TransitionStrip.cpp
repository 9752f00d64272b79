/*
 * Builds the hidden transition editing view out of scene objects: a scrolling strip of picture
 * cards and a reorder sheet with its own row of cards. The small helpers each make one object with
 * its components, and the build function arranges them and hands the finished parts to one
 * TransitionView. That component is created early because buttons are bound to it, and its fields
 * are filled as the parts appear. The sprites come from a TransitionStripPictures component on the
 * same root, which has to be made before anything reads a sprite. Nothing here shows the strip or
 * the sheet; both are left inactive.
 */
#include "system/scenes/Theme1TransitionStrip.h"

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ReorderList.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiText.h"
#include "system/scenes/Theme1Slideshow.h"
#include "system/scenes/TransitionStripPictures.h"
#include "system/slideshow/ReorderCards.h"
#include "system/slideshow/TransitionSliderButton.h"
#include "system/slideshow/TransitionView.h"

namespace kinora {
namespace {

using P = TransitionStripPictures;

// Heights in layer units: the slide menu along the bottom (the panels, 254, under its header
// with the sliders, 118), the strip above it, under the play button in the middle.
constexpr float kMenuBand = 254.0f + 118.0f;
// 254 + 118 + 10 = 382 units above the parent's bottom edge. The strip's pivot is on its own
// bottom edge, so this is where the panel starts.
constexpr float kStripBottom = kMenuBand + 10.0f;
constexpr float kCardGap = 40.0f;      // room for the selector between two cards (five fit)
constexpr float kReorderGap = 18.0f;
const kn::Color kPanelColor{0.07f, 0.07f, 0.10f, 0.86f};
const kn::Color kCardColor{0.20f, 0.20f, 0.26f, 1.0f};
const kn::Color kPink{1.0f, 0.41f, 0.71f, 1.0f};
const kn::Color kMuted{0.80f, 0.80f, 0.86f, 1.0f};

// Adds the RectTransform itself, so it is meant for a fresh object and is called once on it.
// `position` is the offset of the pivot from the anchor, so with a corner pivot it measures the
// object's corner and with the default pivot its centre.
kn::RectTransform* Fixed(kn::GameObject* o, kn::Vec2 anchor, kn::Vec2 size, kn::Vec2 position = {0, 0},
                         kn::Vec2 pivot = {0.5f, 0.5f}) {
    auto* rect = o->AddComponent<kn::RectTransform>();
    rect->SetFixed(anchor, size, position);
    rect->pivot = pivot;
    return rect;
}

// Touches are off unless asked for, so that frames, badges and icons don't take the taps meant for
// the button they lie on. The image gets the sprite only; the OwnedSprite stays with the
// TransitionStripPictures component.
kn::UiImage* Image(kn::GameObject* o, const OwnedSprite& picture, kn::Color color, bool touches = false) {
    auto* image = o->AddComponent<kn::UiImage>();
    image->sprite = picture.sprite();
    image->color = color;
    image->raycastTarget = touches;
    return image;
}

// The text gets a child object of its own, stretched over `parent`, so a caller can have a
// background image and a label together.
kn::UiText* Label(kn::Scene& scene, kn::GameObject* parent, const char* name, const std::string& text, float size,
                  kn::HorizontalAlign align, kn::Color color) {
    kn::GameObject* o = scene.CreateObject(name, parent);
    o->AddComponent<kn::RectTransform>()->StretchToParent();
    auto* label = o->AddComponent<kn::UiText>();
    label->text = text;
    label->fontName = "quicksand";
    label->fontSize = size;
    label->horizontalAlignment = align;
    label->verticalAlignment = kn::VerticalAlign::Middle;
    label->color = color;
    label->raycastTarget = false;
    return label;
}

// A pill-shaped button bound to `handler` of `target`.
kn::GameObject* Pill(kn::Scene& scene, kn::GameObject* parent, const char* name, const std::string& text,
                     kn::Vec2 size, kn::Vec2 anchor, kn::Vec2 position, kn::Color color, const P& pictures,
                     kn::Component* target, const char* handler) {
    kn::GameObject* o = scene.CreateObject(name, parent);
    Fixed(o, anchor, size, position);
    // One pill picture serves buttons of different proportions, so it has to be allowed to
    // stretch.
    Image(o, pictures.pill, color, true)->preserveAspect = false;
    Label(scene, o, "label", text, size.y * 0.40f, kn::HorizontalAlign::Center, kn::Color{1, 1, 1, 1});
    // The handler is found by its name, so renaming a method of the target needs the same change
    // in the string passed here.
    o->AddComponent<kn::Button>()->AddHandler(target, handler);
    return o;
}

// Makes one strip card. It gets no position because the row's layout group places it, and its
// picture stays without a sprite until the card fills it in through `data`.
kn::GameObject* SliderCard(kn::Scene& scene, kn::GameObject* row, int index, const P& pictures) {
    kn::GameObject* o = scene.CreateObject("Card" + std::to_string(index), row);
    Fixed(o, {0.0f, 0.5f}, {P::kCardWidth, P::kCardHeight});
    Image(o, pictures.card, kCardColor, true);
    auto* card = o->AddComponent<TransitionSliderButton>();

    kn::GameObject* picture = scene.CreateObject("Picture", o);
    auto* pictureRect = picture->AddComponent<kn::RectTransform>();
    pictureRect->StretchToParent();
    // On stretched anchors a negative sizeDelta shrinks the picture: 6 units less in each
    // direction leaves a 3 unit rim of the card's colour on every side.
    pictureRect->sizeDelta = {-6.0f, -6.0f};
    auto* shown = picture->AddComponent<kn::UiImage>();
    shown->cropToFill = true;
    shown->raycastTarget = false;
    card->data.push_back(shown);

    kn::GameObject* frame = scene.CreateObject("SelectionFrame", o);
    // Larger than the card by kFramePad on each side. The strip's clip area below reserves the
    // same room.
    Fixed(frame, {0.5f, 0.5f}, {P::kCardWidth + 2 * P::kFramePad, P::kCardHeight + 2 * P::kFramePad});
    Image(frame, pictures.cardFrame, kPink);
    frame->SetActive(false);
    card->selectionFrame = frame;

    kn::GameObject* number = scene.CreateObject("Number", o);
    Fixed(number, {0.0f, 1.0f}, {30, 30}, {8, -8}, {0.0f, 1.0f});
    Image(number, pictures.badge, kn::Color{0.0f, 0.0f, 0.0f, 0.55f});
    Label(scene, number, "label", std::to_string(index + 1), 17.0f, kn::HorizontalAlign::Center, kn::Color{1, 1, 1, 1});

    // Half way into the gap to the next card: the transition from this picture to that one.
    kn::GameObject* selector = scene.CreateObject("Selector", o);
    // The centre lies 40 / 2 = 20 units beyond the card's right edge. The row's spacing uses the
    // same kCardGap, which keeps the selector midway between neighbours when the gap is changed.
    Fixed(selector, {1.0f, 0.5f}, {P::kSelector, P::kSelector}, {kCardGap / 2.0f, 0.0f});
    card->effectSelector = selector;
    // Takes touches of its own, unlike the frame and the number, and starts with the same picture
    // as deSelectedSprite.
    card->effectorButton = Image(selector, pictures.selectorOff, kn::Color{1, 1, 1, 1}, true);
    card->selectedSprite = pictures.selectorOn.sprite();
    card->deSelectedSprite = pictures.selectorOff.sprite();

    o->AddComponent<kn::Button>()->AddHandler(card, "OnButtonClick");
    o->SetActive(false);
    return o;
}

kn::GameObject* ReorderCard(kn::Scene& scene, kn::GameObject* content, int index, const P& pictures) {
    kn::GameObject* o = scene.CreateObject("Reorder" + std::to_string(index), content);
    const float step = P::kReorderWidth + kReorderGap;
    // No layout group places these cards, so the row is centred by hand. With five cards the first
    // sits at -2 steps and the others at -1, 0, 1 and 2 steps from the middle.
    const float first = -step * (Theme1TransitionStrip::kCards - 1) / 2.0f;
    Fixed(o, {0.5f, 0.5f}, {P::kReorderWidth, P::kReorderHeight}, {first + step * static_cast<float>(index), 0.0f});
    Image(o, pictures.reorderCard, kCardColor, true);
    kn::GameObject* picture = scene.CreateObject("Picture", o);
    auto* rect = picture->AddComponent<kn::RectTransform>();
    rect->StretchToParent();
    rect->sizeDelta = {-6.0f, -6.0f};
    auto* shown = picture->AddComponent<kn::UiImage>();
    shown->cropToFill = true;
    auto* card = o->AddComponent<ReorderCards>();
    card->reorderImage = shown;
    card->currentID = index;  // authored: each card starts as its own position
    o->SetActive(false);
    return o;
}

}  // namespace

Theme1TransitionStrip BuildTheme1TransitionStrip(kn::Scene& scene, const Theme1Slideshow& slideshow,
                                                 kn::GameObject* stripParent, kn::GameObject* sheetParent) {
    // The two parents are independent: without `stripParent` the view gets its own canvas, which
    // needs `slideshow.camera`, and without `sheetParent` the reorder sheet goes under the view's
    // root.
    kn::GameObject* layer = stripParent;
    if (!layer) {
        // Drawn into the camera image like the editing screen it belongs to; a save never
        // starts while it shows (the save area is hidden in transition-editing mode).
        layer = scene.CreateObject("TransitionCanvas");
        auto* canvas = layer->AddComponent<kn::Canvas>();
        canvas->renderMode = kn::CanvasMode::Camera;
        canvas->worldCamera = slideshow.camera;
        canvas->sortingOrder = 5;
        canvas->referenceResolution = {720.0f, 1280.0f};
        canvas->matchWidthOrHeight = 0.5f;
        layer->AddComponent<kn::RectTransform>();
    }
    Theme1TransitionStrip out;
    out.root = scene.CreateObject("TransitionView", layer);
    out.root->AddComponent<kn::RectTransform>()->StretchToParent();
    auto* pictures = out.root->AddComponent<TransitionStripPictures>();
    // Has to run before the first Image call, since each sprite is read once while the objects are
    // built.
    pictures->Make();
    // The view first, so the cards' buttons can be bound to it; its parts are filled in below.
    out.view = out.root->AddComponent<TransitionView>();
    TransitionView& view = *out.view;

    // The strip, hidden while its cards are made (a card looks its picture up when shown).
    kn::GameObject* slider = scene.CreateObject("TransitionSlider", out.root);
    slider->SetActive(false);
    Fixed(slider, {0.5f, 0.0f}, {P::kPanelWidth, P::kPanelHeight}, {0.0f, kStripBottom}, {0.5f, 0.0f});
    Image(slider, pictures->panel, kPanelColor, true);
    kn::GameObject* hint = scene.CreateObject("Hint", slider);
    Fixed(hint, {0.0f, 1.0f}, {440, 50}, {24, -6}, {0.0f, 1.0f});
    Label(scene, hint, "label", "Tap a picture, then its transition", 22.0f, kn::HorizontalAlign::Left, kMuted);
    // The leading spaces in the text make room for the icon. The position is that of the centre:
    // -20 - 176 / 2 and -8 - 50 / 2 put the pill 20 units from the panel's right edge and 8 below
    // its top.
    kn::GameObject* reorderButton = Pill(scene, slider, "ReorderButton", "      Reorder", {176, 50}, {1.0f, 1.0f},
                                         {-20 - 88, -8 - 25}, kn::Color{0.22f, 0.22f, 0.30f, 1.0f}, *pictures,
                                         out.root->GetComponent<TransitionView>(), "ShowReorderView");
    kn::GameObject* icon = scene.CreateObject("Icon", reorderButton);
    Fixed(icon, {0.0f, 0.5f}, {30, 30}, {34, 0});
    Image(icon, pictures->reorderIcon, kn::Color{1, 1, 1, 1});

    kn::GameObject* viewport = scene.CreateObject("Strip", slider);
    // The mask cuts off whatever leaves this rectangle, so it is taller than a card by the frame's
    // padding on both sides plus 14 units; otherwise the selection frame would lose its edges.
    auto* viewportRect = Fixed(viewport, {0.5f, 0.0f}, {P::kPanelWidth - 16.0f, P::kCardHeight + 2 * P::kFramePad + 14.0f},
                               {0.0f, 8.0f}, {0.5f, 0.0f});
    (void)viewportRect;
    Image(viewport, pictures->panel, kn::Color{1, 1, 1, 1}, true);  // the clip shape; takes drags for the strip
    viewport->AddComponent<kn::Mask>()->showMaskGraphic = false;
    auto* scroll = viewport->AddComponent<kn::ScrollRect>();
    kn::GameObject* row = scene.CreateObject("Cards", viewport);
    auto* rowRect = row->AddComponent<kn::RectTransform>();
    // Tied to the viewport's left edge over its full height, with the pivot on the left, so any
    // width the row is given extends to the right from the first card.
    rowRect->anchorMin = {0.0f, 0.0f};
    rowRect->anchorMax = {0.0f, 1.0f};
    rowRect->pivot = {0.0f, 0.5f};
    rowRect->sizeDelta = {0.0f, 0.0f};
    auto* layout = row->AddComponent<kn::HorizontalLayoutGroup>();
    layout->spacing = kCardGap;
    layout->paddingLeft = layout->paddingRight = 8.0f;
    scroll->content = rowRect;
    view.transitionSlider = slider;
    view.transitionSliderScrollrect = scroll;
    // The view's list is in card order: entry i is the object "Card" + i, whose badge reads i + 1.
    for (int i = 0; i < Theme1TransitionStrip::kCards; ++i) view.transitionViewButtons.push_back(SliderCard(scene, row, i, *pictures));

    // The reorder screen, over the place of the strip and the transition panel.
    kn::GameObject* reorder = scene.CreateObject("ReorderView", sheetParent ? sheetParent : out.root);
    reorder->SetActive(false);
    // The lowest 34 units of the sheet lie below the parent's bottom edge, so anything placed from
    // the sheet's bottom has to add them.
    Fixed(reorder, {0.5f, 0.0f}, {P::kSheetWidth, P::kSheetHeight}, {0.0f, -34.0f}, {0.5f, 0.0f});
    Image(reorder, pictures->sheet, kn::Color{0.07f, 0.07f, 0.10f, 0.985f}, true);
    kn::GameObject* title = scene.CreateObject("Title", reorder);
    Fixed(title, {0.5f, 1.0f}, {640, 60}, {0, -26}, {0.5f, 1.0f});
    Label(scene, title, "label", "Drag the pictures into a new order", 26.0f, kn::HorizontalAlign::Center,
          kn::Color{1, 1, 1, 1});
    kn::GameObject* content = scene.CreateObject("Content", reorder);
    Fixed(content, {0.5f, 1.0f}, {P::kSheetWidth - 24.0f, P::kReorderHeight}, {0, -100}, {0.5f, 1.0f});
    content->AddComponent<kn::ReorderList>();
    for (int i = 0; i < Theme1TransitionStrip::kCards; ++i) ReorderCard(scene, content, i, *pictures);
    // The height is that of the pill's centre above the sheet's bottom: 34 + 40 + 38 = 112, which
    // is 78 above the parent's bottom edge. Cancel and Done sit 130 units either side of the
    // middle.
    Pill(scene, reorder, "Cancel", "Cancel", {P::kPillWidth, P::kPillHeight}, {0.5f, 0.0f}, {-130, 34 + 40 + 38},
         kn::Color{0.24f, 0.24f, 0.32f, 1.0f}, *pictures, out.view, "OnCloseButton");
    Pill(scene, reorder, "Done", "Done", {P::kPillWidth, P::kPillHeight}, {0.5f, 0.0f}, {130, 34 + 40 + 38}, kPink,
         *pictures, out.view, "ApplyChanges");
    view.reorderView = reorder;
    view.reorderImagesContent = content;
    // The root itself isn't deactivated here, only the strip and the sheet, so each can be shown
    // separately while the view component stays on an object of its own.
    return out;
}

}  // namespace kinora
