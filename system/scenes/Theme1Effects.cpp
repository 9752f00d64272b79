/*
 * Builds everything the theme scene needs to show and choose effects: the layers that draw over
 * the slideshow, the panels with their scrolling button strips, and the controller that ties them
 * together. Effects live on the slideshow's canvas, panels on a canvas of their own. Small helpers
 * make the repeated pieces, and the panel builders fill a settings object first and attach the
 * component from it last. Order matters throughout: sliders come before the bar that looks them
 * up, the spark before the emitter that shows it, and the panels before the controller that refers
 * to them.
 */
#include "system/scenes/Theme1Effects.h"

#include <cmath>

#include "engine/particles/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiText.h"
#include "system/audio/AudioScaleEffect.h"
#include "system/effects/CategoriesButton.h"
#include "system/effects/CategoriesSelectionUI.h"
#include "system/effects/ContentProvider.h"
#include "system/effects/EqualiZerCategoryButton.h"
#include "system/effects/EqualizerCategory.h"
#include "system/effects/EqualizerManager.h"
#include "system/effects/EqulizerSelectionUI.h"
#include "system/effects/FrameManager.h"
#include "system/effects/FrameSelectionUI.h"
#include "system/scenes/TransitionPanel.h"
#include "system/slideshow/TransitionSelectionUI.h"
#include "system/effects/OverlayManager.h"
#include "system/effects/OverlaySelectionUI.h"
#include "system/effects/ParticleSFXManager.h"
#include "system/effects/ParticleSelectionUI.h"
#include "system/packages/ThemeAnimationController.h"
#include "system/scenes/EffectPictures.h"
#include "system/scenes/Theme1Slideshow.h"
#include "system/scenes/ThemePresets.h"
#include "system/views/ViewAniamtionUI.h"

namespace kinora {
namespace {

// Panel geometry in layer units of the 720 x 1280 reference.
constexpr float kPanelHeight = 170.0f;  // a strip of buttons
// Also the height by which category panels are raised, so that the bar fits beneath them.
constexpr float kBarHeight = 84.0f;     // the particle category bar under the sliders
constexpr float kGap = 12.0f;
const kn::Color kPanelColor{0.06f, 0.06f, 0.09f, 0.82f};
const kn::Color kBorderColor{1.0f, 0.41f, 0.71f, 1.0f};

// Adds the RectTransform as well as stretching it, so it is meant for an object that has none yet.
kn::RectTransform* Stretched(kn::GameObject* o) {
    auto* rect = o->AddComponent<kn::RectTransform>();
    rect->StretchToParent();
    return rect;
}

// An effect container on the camera layer: full screen, drawn in child order.
template <class M>
M* EffectLayer(kn::Scene& scene, kn::GameObject* canvas, const char* name) {
    kn::GameObject* o = scene.CreateObject(name, canvas);
    Stretched(o);
    return o->AddComponent<M>();
}

// A bottom band of the panels' layer, `height` tall, `bottom` units above the screen's edge.
kn::GameObject* Band(kn::Scene& scene, kn::GameObject* parent, const char* name, float bottom, float height,
                     bool background) {
    kn::GameObject* o = scene.CreateObject(name, parent);
    auto* rect = o->AddComponent<kn::RectTransform>();
    // Anchored to the parent's whole bottom edge, so a width delta of 0 means full width. `bottom`
    // therefore counts from the parent's lower edge, which is the screen's edge only when the
    // parent fills the screen; the equalizer's bar relies on this with a negative value.
    rect->anchorMin = {0.0f, 0.0f};
    rect->anchorMax = {1.0f, 0.0f};
    rect->pivot = {0.5f, 0.0f};
    rect->anchoredPosition = {0.0f, bottom};
    rect->sizeDelta = {0.0f, height};
    if (background) {
        auto* image = o->AddComponent<kn::UiImage>();
        image->color = kPanelColor;
    }
    return o;
}

// The two ends of a strip that callers need: the scroll view goes to the panel or bar that
// controls it, and the row is the parent for the buttons.
struct Strip {
    kn::ScrollRect* scroll = nullptr;
    kn::GameObject* row = nullptr;
};

// A horizontally scrolling, clipped strip over `parent`, with a row of buttons in it.
Strip MakeStrip(kn::Scene& scene, kn::GameObject* parent, const char* rowName) {
    kn::GameObject* view = scene.CreateObject("Strip", parent);
    auto* viewRect = view->AddComponent<kn::RectTransform>();
    viewRect->StretchToParent();
    // With stretched anchors a negative delta insets the view by kGap on each side: in a band of
    // 720 x 254 it is 696 x 230.
    viewRect->sizeDelta = {-2 * kGap, -2 * kGap};
    auto* shape = view->AddComponent<kn::UiImage>();  // the clip shape; takes drags for the strip
    shape->color = kn::Color{1, 1, 1, 1};
    // The mask needs the image for its shape; showMaskGraphic keeps the white rectangle itself
    // from covering the panel's colour.
    view->AddComponent<kn::Mask>()->showMaskGraphic = false;
    Strip out;
    out.scroll = view->AddComponent<kn::ScrollRect>();
    out.row = scene.CreateObject(rowName, view);
    auto* rowRect = out.row->AddComponent<kn::RectTransform>();
    // Full height, pinned to the view's left edge with the pivot on that edge, so whatever width
    // the row gains extends to the right and the first button stays at the left.
    rowRect->anchorMin = {0.0f, 0.0f};
    rowRect->anchorMax = {0.0f, 1.0f};
    rowRect->pivot = {0.0f, 0.5f};
    rowRect->sizeDelta = {0.0f, 0.0f};
    auto* layout = out.row->AddComponent<kn::HorizontalLayoutGroup>();
    layout->spacing = kGap;
    out.scroll->content = rowRect;
    return out;
}

kn::GameObject* Loader(kn::Scene& scene, kn::GameObject* parent) {
    kn::GameObject* o = scene.CreateObject("Loader", parent);
    o->AddComponent<kn::RectTransform>()->SetFixed({0.5f, 0.5f}, {300, 60});
    auto* text = o->AddComponent<kn::UiText>();
    text->text = "Loading…";
    text->fontName = "quicksand";
    text->fontSize = 30.0f;
    text->horizontalAlignment = kn::HorizontalAlign::Center;
    text->verticalAlignment = kn::VerticalAlign::Middle;
    text->raycastTarget = false;
    // Nothing here switches it on again; the panel gets it as loaderUI.
    o->SetActive(false);
    return o;
}

// A flat panel: its object carries the panel component P.
template <class P>
P* FlatPanel(kn::Scene& scene, kn::GameObject* canvas, const char* name, const char* visibleName,
             kn::GameObject* assetBundleRoot, const char* copyName) {
    // The component sits on this holder and not on the visible band, so deactivating
    // selectionUIObject hides the panel while the component's own object stays active.
    kn::GameObject* holder = scene.CreateObject(name, canvas);
    Stretched(holder);
    // 170 + 84 = 254 units from the bottom: as high as a category panel together with its bar, so
    // both kinds of panel end at the same line.
    kn::GameObject* visible = Band(scene, holder, visibleName, 0.0f, kPanelHeight + kBarHeight, true);
    Strip strip = MakeStrip(scene, visible, "Buttons");
    kn::GameObject* loader = Loader(scene, visible);
    P settings;
    settings.selectionUIObject = visible;
    settings.selectionUIScrollView = strip.scroll;
    settings.buttonFinder = strip.row;
    settings.assetBundleRoot = assetBundleRoot;
    settings.assetBundleObjectID = copyName;
    settings.loaderUI = loader;
    return holder->AddComponent<P>(settings);
}

// A category panel: one slider (ContentProvider) a category, stacked over the same band.
template <class P>
P* CategoryPanel(kn::Scene& scene, kn::GameObject* canvas, const char* name, const char* visibleName,
                 kn::GameObject* assetBundleRoot, const char* copyName, std::initializer_list<const char*> sliders,
                 std::vector<kn::GameObject*>* made) {
    kn::GameObject* holder = scene.CreateObject(name, canvas);
    Stretched(holder);
    // Raised by 84 to leave room for the bar. The band has no background because each slider
    // paints its own; two layers of the translucent panel colour would look darker than in a flat
    // panel.
    kn::GameObject* visible = Band(scene, holder, visibleName, kBarHeight, kPanelHeight, false);
    kn::GameObject* container = scene.CreateObject("Sliders", visible);
    Stretched(container);
    for (const char* sliderName : sliders) {
        kn::GameObject* slider = scene.CreateObject(sliderName, container);
        Stretched(slider);
        slider->AddComponent<kn::UiImage>()->color = kPanelColor;
        Strip strip = MakeStrip(scene, slider, "Content");
        slider->AddComponent<ContentProvider>()->content = strip.row;
        slider->SetActive(false);  // opened by its category
        // The caller may pass null when it does not need the sliders; the particle panel collects
        // them for CategoryBar.
        if (made) made->push_back(slider);
    }
    // Made after the slider container, so it is drawn over whichever slider is open.
    kn::GameObject* loader = Loader(scene, visible);
    P settings;
    settings.selectionUIObject = visible;
    // The container, not a single row, is handed over here, because the buttons are spread over
    // several sliders below it.
    settings.buttonFinder = container;
    settings.assetBundleRoot = assetBundleRoot;
    settings.assetBundleObjectID = copyName;
    settings.loaderUI = loader;
    return holder->AddComponent<P>(settings);
}

// Expects the particle sliders to exist already: it makes a button for each category and then
// matches the sliders to the settings by object name.
CategoriesSelectionUI* CategoryBar(kn::Scene& scene, kn::GameObject* canvas, const std::vector<kn::GameObject*>& sliders) {
    kn::GameObject* holder = scene.CreateObject("CategoriesSelectionUI", canvas);
    Stretched(holder);
    kn::GameObject* bar = Band(scene, holder, "CategoryBar", 0.0f, kBarHeight, true);
    Strip strip = MakeStrip(scene, bar, "Buttons");
    // Counts through the enum's values from 0 up to and including neon, so they must be
    // contiguous. A category placed after neon would get no button until this bound is moved.
    for (int value = 0; value <= static_cast<int>(Catergories::neon); ++value) {
        const auto category = static_cast<Catergories>(value);
        kn::GameObject* o = scene.CreateObject(CatergoriesName(category), strip.row);
        o->AddComponent<kn::RectTransform>()->SetFixed({0, 0.5f}, {150, 56});
        o->AddComponent<kn::UiImage>()->color = kn::Color{0.18f, 0.18f, 0.24f, 1.0f};
        kn::GameObject* border = scene.CreateObject("border", o);
        auto* borderRect = border->AddComponent<kn::RectTransform>();
        borderRect->SetFixed({0.5f, 0.0f}, {150, 6});
        // With the pivot on its lower edge the 6 unit line rises from the button's bottom edge
        // instead of straddling it. It starts hidden and is given to the button as its
        // borderImage.
        borderRect->pivot = {0.5f, 0.0f};
        border->AddComponent<kn::UiImage>()->color = kBorderColor;
        border->SetActive(false);
        kn::GameObject* label = scene.CreateObject("label", o);
        Stretched(label);
        auto* text = label->AddComponent<kn::UiText>();
        text->fontName = "quicksand";
        text->fontSize = 24.0f;
        text->horizontalAlignment = kn::HorizontalAlign::Center;
        text->verticalAlignment = kn::VerticalAlign::Middle;
        // The label is stretched over the whole button, so it opts out of raycasts and leaves the
        // pointer to the image beneath.
        text->raycastTarget = false;
        auto* button = o->AddComponent<CategoriesButton>();
        button->categoriesType = category;
        button->categorieUIText = text;
        button->borderImage = border;
        // The handler is bound by its name as a string, so renaming the method means changing this
        // text too.
        o->AddComponent<kn::Button>()->AddHandler(button, "OnButtonClick");
    }
    CategoriesSelectionUI settings;
    settings.categoriSlider = bar;
    settings.categoriScrollView = strip.scroll;
    // Finds a slider by exact object name and gives null if there is none, without any message.
    // The names below must therefore match, letter case included, the list passed to
    // CategoryPanel: the field is `Patriotic`, the object "patriotic".
    auto slider = [&](const char* name) -> kn::GameObject* {
        for (kn::GameObject* s : sliders)
            if (s->name() == name) return s;
        return nullptr;
    };
    settings.general = slider("general");
    settings.god = slider("god");
    settings.love = slider("love");
    settings.birthday = slider("birthday");
    settings.festival = slider("festival");
    settings.Patriotic = slider("patriotic");
    settings.neon = slider("neon");
    return holder->AddComponent<CategoriesSelectionUI>(settings);
}

// The equalizer panel's category bar, under its sliders where the particle bar sits (that bar
// is hidden while the equalizer panel is open); the sliders' container is the category manager.
EqualizerCategory* EqualizerCategoryBar(kn::Scene& scene, EqulizerSelectionUI* panel,
                                        std::initializer_list<const char*> categories) {
    kn::GameObject* visible = panel->selectionUIObject.get();
    // Being a child of the visible band, the bar disappears with the panel. That band starts 84
    // units above the screen's bottom, so -84 puts the bar at 0 to 84.
    kn::GameObject* bar = Band(scene, visible, "EqualizerCategoryBar", -kBarHeight, kBarHeight, true);
    Strip strip = MakeStrip(scene, bar, "Buttons");
    for (const char* name : categories) {
        // The button object carries the same name as its slider, which is what connects the two;
        // the list given here has to agree with the sliders of the equalizer panel.
        kn::GameObject* o = scene.CreateObject(name, strip.row);
        o->AddComponent<kn::RectTransform>()->SetFixed({0, 0.5f}, {150, 56});
        o->AddComponent<kn::UiImage>()->color = kn::Color{0.18f, 0.18f, 0.24f, 1.0f};
        kn::GameObject* label = scene.CreateObject("label", o);
        Stretched(label);
        auto* text = label->AddComponent<kn::UiText>();
        text->fontName = "quicksand";
        text->fontSize = 24.0f;
        text->horizontalAlignment = kn::HorizontalAlign::Center;
        text->verticalAlignment = kn::VerticalAlign::Middle;
        text->raycastTarget = false;
        o->AddComponent<EqualiZerCategoryButton>()->categorieUIText = text;
        o->AddComponent<kn::Button>();  // runs the category button's OnButtonClick
    }
    return panel->buttonFinder->AddComponent<EqualizerCategory>();
}

// Shown until the theme's particle effect is applied: a few soft sparks rising from the
// bottom of the screen.
kn::GameObject* DefaultParticles(kn::Scene& scene, kn::GameObject* parent, const kn::Sprite& spark) {
    kn::GameObject* o = scene.CreateObject("DefaultParticleSFX", parent);
    auto* rect = o->AddComponent<kn::RectTransform>();
    rect->SetFixed({0.5f, 0.0f}, {720, 10});
    kn::ParticleEmitterSettings s;
    // About 18 * 6 = 108 sparks are alive at once, well under maxParticles. Raising rate or
    // lifetime past a product of 200 would run into that limit.
    s.rate = 18.0f;
    s.lifetime = 6.0f;
    s.startSpeed = 150.0f;
    s.startSize = 22.0f;
    s.startColor = {1.0f, 0.92f, 0.75f, 0.8f};
    // The end colour has alpha 0, so a spark fades out over its life instead of vanishing at once.
    s.endColor = {1.0f, 0.6f, 0.8f, 0.0f};
    s.gravity = {0.0f, -4.0f, 0.0f};
    s.direction = {0.0f, 1.0f, 0.0f};
    s.spreadDegrees = 50.0f;
    s.planar = true;
    s.maxParticles = 200;
    // Just the texture's id is copied, not the picture, so the EffectPictures component must keep
    // the texture alive for as long as this emitter draws.
    s.picture.id = spark.texture.id;
    o->AddComponent<kn::ParticleSystem>(s);
    return o;
}

// Shown until the theme's equalizer is applied: a row of bars at the bottom that rise with
// the music's loudness.
kn::GameObject* DefaultEqualizer(kn::Scene& scene, kn::GameObject* parent) {
    kn::GameObject* o = scene.CreateObject("DefaultEqualizerSFX", parent);
    auto* rect = o->AddComponent<kn::RectTransform>();
    rect->SetFixed({0.5f, 0.0f}, {600, 160}, {0.0f, 40.0f});
    rect->pivot = {0.5f, 0.0f};
    constexpr int kBars = 15;
    for (int i = 0; i < kBars; ++i) {
        kn::GameObject* bar = scene.CreateObject("bar", o);
        auto* barRect = bar->AddComponent<kn::RectTransform>();
        // Centres the row: bar 0 is at -280, bar 7 at 0, bar 14 at 280. Bars are 26 wide at a step
        // of 40, which leaves gaps of 14, and the row's outer edges at 293 either side fit the 600
        // unit box.
        const float x = (static_cast<float>(i) - (kBars - 1) / 2.0f) * 40.0f;
        barRect->SetFixed({0.5f, 0.0f}, {26, 160}, {x, 0.0f});
        // Scaling works from the pivot; on the bottom edge it makes a bar grow upwards, while a
        // centred one would also grow down.
        barRect->pivot = {0.5f, 0.0f};
        auto* image = bar->AddComponent<kn::UiImage>();
        // Goes from 0 at the first bar to 1 at the last and drives both colour and height; the
        // division needs at least two bars.
        const float t = static_cast<float>(i) / (kBars - 1);
        image->color = kn::Color{0.35f + 0.65f * t, 0.55f - 0.25f * t, 1.0f - 0.4f * t, 0.85f};
        image->raycastTarget = false;
        auto* level = bar->AddComponent<AudioScaleEffect>();
        // Bars nearer the middle reach higher; a little rest height so the row is always seen.
        const float middle = 1.0f - std::fabs(t - 0.5f) * 1.2f;
        level->startScale = {1.0f, 0.12f, 1.0f};
        // Rest height and Axis add up to 1.0 for the middle bar (0.12 + 0.88), its full 160 units.
        // At the ends middle is 0.4, giving 0.12 + 0.352 = 0.472, about 76 units.
        level->Axis = {0.0f, 0.88f * middle, 0.0f};
        // Spreads the values so that neighbours differ: 1.0, 1.25, 1.5, 1.125, 1.375, then the
        // same again every five bars.
        level->initFill = 1.0f + 0.5f * static_cast<float>((i * 7) % 5) / 4.0f;
    }
    return o;
}

}  // namespace

Theme1Effects BuildTheme1Effects(kn::Scene& scene, const Theme1Slideshow& slideshow, kn::GameObject* assetBundleRoot) {
    Theme1Effects out;
    // Despite its name this is the object of the slideshow's canvas, the parent of the effect
    // layers below.
    kn::GameObject* camera = slideshow.canvas->gameObject();

    // Drawn over the slideshow, in this order; the frame on top.
    out.overlays = EffectLayer<OverlayManager>(scene, camera, "OverlayManager");
    // The default sparks and the theme's particles share this layer, so either is drawn at the
    // same depth between overlays and equalizer; the equalizer layer below is built the same way.
    kn::GameObject* particleLayer = scene.CreateObject("ParticleLayer", camera);
    Stretched(particleLayer);
    auto* pictures = scene.CreateObject("EffectPictures")->AddComponent<EffectPictures>();
    // Must be filled before DefaultParticles runs, which reads the texture id once and would not
    // notice a later change.
    pictures->spark = OwnedSprite::FromImage(EffectPictures::MakeSpark());
    kn::GameObject* defaultParticles = DefaultParticles(scene, particleLayer, pictures->spark.sprite());
    out.particles = EffectLayer<ParticleSFXManager>(scene, particleLayer, "ParticleSFXManager");
    kn::GameObject* equalizerLayer = scene.CreateObject("EqualizerLayer", camera);
    Stretched(equalizerLayer);
    kn::GameObject* defaultEqualizer = DefaultEqualizer(scene, equalizerLayer);
    out.equalizers = EffectLayer<EqualizerManager>(scene, equalizerLayer, "EqualizerManager");
    out.frames = EffectLayer<FrameManager>(scene, camera, "FrameManager");

    // The copies live in the camera layer's space, hidden, so that moving their effects into the
    // managers keeps them where the package placed them.
    if (assetBundleRoot) {
        // A root passed in is used as it is; it is neither moved under the canvas nor stretched
        // here.
        out.assetBundleRoot = assetBundleRoot;
    } else {
        out.assetBundleRoot = scene.CreateObject("AssetBundles", camera);
        Stretched(out.assetBundleRoot);
    }

    kn::GameObject* panels = scene.CreateObject("EffectsCanvas");
    out.panelsCanvas = panels->AddComponent<kn::Canvas>();
    out.panelsCanvas->renderMode = kn::CanvasMode::Overlay;
    out.panelsCanvas->sortingOrder = 10;
    out.panelsCanvas->referenceResolution = {720.0f, 1280.0f};
    out.panelsCanvas->matchWidthOrHeight = 0.5f;
    panels->AddComponent<kn::RectTransform>();

    std::vector<kn::GameObject*> particleSliders;
    // Fills particleSliders as a side effect, so this call has to come before CategoryBar reads
    // the list.
    out.particlePanel = CategoryPanel<ParticleSelectionUI>(
        scene, panels, "ParticleSelectionUI", "ParticlePanel", out.assetBundleRoot, EffectCopyNames::kParticleUI,
        {"general", "god", "love", "birthday", "festival", "patriotic", "neon"}, &particleSliders);
    out.categories = CategoryBar(scene, panels, particleSliders);
    out.equalizerPanel = CategoryPanel<EqulizerSelectionUI>(scene, panels, "EqulizerSelectionUI", "EqualizerPanel",
                                                            out.assetBundleRoot, EffectCopyNames::kEqualizerUI,
                                                            {"general", "neon"}, nullptr);
    // The equalizer's category sliders are the category container's children: its category
    // buttons, in a bar under the sliders, show them by name.
    out.equalizerCategory = EqualizerCategoryBar(scene, out.equalizerPanel, {"general", "neon"});
    out.framePanel = FlatPanel<FrameSelectionUI>(scene, panels, "FrameSelectionUI", "FramePanel", out.assetBundleRoot,
                                                 EffectCopyNames::kFrameUI);
    out.overlayPanel = FlatPanel<OverlaySelectionUI>(scene, panels, "OverlaySelectionUI", "OverlayPanel",
                                                     out.assetBundleRoot, EffectCopyNames::kOverlayUI);

    // The transition panel, over its buttons made from the clips; shown by the editing screen.
    BuildTransitionButtons(scene, out.assetBundleRoot);
    // The transition buttons were built on the same root just before, so they exist by the time
    // this panel is attached.
    out.transitionPanel = FlatPanel<TransitionSelectionUI>(scene, panels, "TransitionSelectionUI", "TransitionPanel",
                                                           out.assetBundleRoot, TransitionPanelNames::kTransitionUI);
    // The row inside the strip; MakeStrip gave it the RectTransform that is fetched here.
    out.transitionPanel->contentPanel = out.transitionPanel->buttonFinder->GetComponent<kn::RectTransform>();
    // Hides the band alone; the component on the holder stays active. The other panels are not
    // switched off in this function.
    out.transitionPanel->selectionUIObject->SetActive(false);

    // Filled once the panels and default effects exist, then handed to AddComponent in one piece.
    // filterSelectionUI is not set here: the filter panel is built later, and RegisterScenes
    // assigns it through out.theme.
    ThemeAnimationController theme;
    theme.defaultParticleSfX = defaultParticles;
    theme.defaultEqulizerSfX = defaultEqualizer;
    theme.themeConfigData = ThemePresets();
    theme.frameSelectionUI = out.framePanel;
    theme.overlaySelectionUI = out.overlayPanel;
    theme.equlizerSelectionUI = out.equalizerPanel;
    theme.particleSelectionUI = out.particlePanel;
    theme.transitionSelectionUI = out.transitionPanel;
    out.theme = scene.CreateObject("ThemeAnimationController")->AddComponent<ThemeAnimationController>(theme);
    return out;
}

}  // namespace kinora
