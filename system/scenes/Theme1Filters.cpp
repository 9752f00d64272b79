/*
 * Builds the colour filter objects in one pass: the image effect on the slideshow's first slot,
 * the manager, and a canvas with the selection panel, its scrolling row and an inactive button
 * template. The builder only creates objects and connects their pointers; choosing and applying a
 * filter is left to the components. The slideshow must be built before, since its first slot is
 * used without a null check. The returned pointers refer to objects in the scene, which stay the
 * same objects when BuildTheme1Screens moves the panel to another layer.
 */
#include "system/scenes/Theme1Filters.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiText.h"
#include "system/audio/FrameImageEffect.h"
#include "system/effects/FilterButtonClick.h"
#include "system/effects/FilterManager.h"
#include "system/effects/FilterSelectionUI.h"

namespace kinora {
namespace {

constexpr float kPanelHeight = 250.0f;
constexpr kn::Vec2 kButtonSize{132.0f, 210.0f};

kn::UiImage* Image(kn::GameObject* o, kn::Color color) {
    auto* image = o->AddComponent<kn::UiImage>();
    image->color = color;
    return image;
}

// The button template: a highlight frame behind the preview, the preview and the name.
kn::GameObject* ButtonTemplate(kn::Scene& scene, kn::GameObject* parent) {
    kn::GameObject* button = scene.CreateObject("FilterButton", parent);
    button->AddComponent<kn::RectTransform>()->SetFixed({0.0f, 0.5f}, kButtonSize);
    auto* click = button->AddComponent<FilterButtonClick>();
    // A transparent hit area over the whole button, so a tap anywhere on it selects.
    Image(button, kn::Color::Clear());
    // The handler is given as a string, so the compiler does not check that it matches a name
    // FilterButtonClick knows.
    button->AddComponent<kn::Button>()->AddHandler(click, "OnButtonClick");

    kn::GameObject* border = scene.CreateObject("Border", button);
    // The preview height is 132 * 16 / 9 * 0.72 = 168.96, so the border is 132 x 176.96 and the
    // preview 124 x 168.96. Both centres lie 88.48 below the button's top, which leaves 4 units of
    // border on each side. The two sizes have to change together.
    border->AddComponent<kn::RectTransform>()->SetFixed({0.5f, 1.0f}, {kButtonSize.x, kButtonSize.x * 16.0f / 9.0f * 0.72f + 8.0f},
                                                         {0.0f, -(kButtonSize.x * 16.0f / 9.0f * 0.72f + 8.0f) / 2.0f});
    Image(border, kn::Color{1.0f, 0.78f, 0.25f, 1.0f})->raycastTarget = false;
    border->SetActive(false);

    kn::GameObject* preview = scene.CreateObject("Preview", button);
    const kn::Vec2 previewSize{kButtonSize.x - 8.0f, kButtonSize.x * 16.0f / 9.0f * 0.72f};
    preview->AddComponent<kn::RectTransform>()->SetFixed({0.5f, 1.0f}, previewSize, {0.0f, -4.0f - previewSize.y / 2.0f});
    kn::UiImage* previewImage = Image(preview, kn::Color::White());
    previewImage->cropToFill = true;

    kn::GameObject* label = scene.CreateObject("Label", button);
    label->AddComponent<kn::RectTransform>()->SetFixed({0.5f, 0.0f}, {kButtonSize.x, 34.0f}, {0.0f, 17.0f});
    auto* text = label->AddComponent<kn::UiText>();
    text->fontName = "exo";
    text->fontSize = 22.0f;
    text->horizontalAlignment = kn::HorizontalAlign::Center;
    text->verticalAlignment = kn::VerticalAlign::Middle;
    text->raycastTarget = false;

    // Both border fields get the same object, which starts switched off.
    click->border = border;
    click->borderImage = border;
    click->filterUIImage = previewImage;
    click->filterUIText = text;
    button->SetActive(false);
    return button;
}

}  // namespace

Theme1Filters BuildTheme1Filters(kn::Scene& scene, const Theme1Slideshow& slideshow) {
    Theme1Filters out;

    // The filtered images first, so the manager finds them when it applies a filter.
    out.imageEffect = slideshow.slot0->gameObject()->AddComponent<FrameImageEffect>();
    out.imageEffect->themeAnimImage = slideshow.slot1;
    out.imageEffect->isEnable = true;

    out.manager = scene.CreateObject("FilterManager")->AddComponent<FilterManager>();

    kn::GameObject* canvasObject = scene.CreateObject("FilterCanvas");
    auto* canvas = canvasObject->AddComponent<kn::Canvas>();
    canvas->renderMode = kn::CanvasMode::Overlay;
    canvas->referenceResolution = {720.0f, 1280.0f};
    canvas->matchWidthOrHeight = 0.5f;
    // Order 10 lifts the panel above the slideshow's layer. Once the panel has moved into the
    // slide menu, it takes its order from the editing layer instead.
    canvas->sortingOrder = 10;
    canvasObject->AddComponent<kn::RectTransform>();

    kn::GameObject* controller = scene.CreateObject("FilterSelectionUI", canvasObject);
    controller->AddComponent<kn::RectTransform>()->StretchToParent();
    kn::GameObject* panel = scene.CreateObject("FilterPanel", controller);
    panel->AddComponent<kn::RectTransform>()->SetFixed({0.5f, 0.0f}, {720.0f, kPanelHeight}, {0.0f, kPanelHeight / 2.0f});
    Image(panel, kn::Color{0.06f, 0.06f, 0.08f, 0.85f});
    kn::GameObject* scroll = scene.CreateObject("FilterScroll", panel);
    scroll->AddComponent<kn::RectTransform>()->StretchToParent();
    kn::GameObject* content = scene.CreateObject("Content", scroll);
    auto* contentRect = content->AddComponent<kn::RectTransform>();
    contentRect->SetFixed({0.0f, 0.5f}, {720.0f, kPanelHeight});
    // With the pivot on the left edge, the content starts at the scroll area's left side, and a
    // wider row grows to the right only.
    contentRect->pivot = {0.0f, 0.5f};
    auto* row = content->AddComponent<kn::HorizontalLayoutGroup>();
    row->spacing = 12.0f;
    row->paddingLeft = row->paddingRight = 16.0f;
    auto* strip = scroll->AddComponent<kn::ScrollRect>();
    strip->content = contentRect;
    strip->horizontal = true;
    // The template hangs from the panel and not from Content, so the layout group never counts it
    // as one of the row's buttons.
    out.buttonTemplate = ButtonTemplate(scene, panel);

    out.panel = controller->AddComponent<FilterSelectionUI>();
    // The controller sits on the panel's parent, so switching the panel off leaves the
    // controller's own object active.
    out.panel->selectionUIObject = panel;
    out.panel->selectionUIScrollView = strip;
    out.panel->buttonFinder = content;
    out.panel->rootUI = content;
    out.panel->filterButton = out.buttonTemplate;
    return out;
}

}  // namespace kinora
