/*
 * Builds the splash screen's object tree in code: a camera, a canvas drawn through it, a logo
 * group, a hidden loading group and the component that receives the host's messages. Positions are
 * offsets from the canvas centre in units of a 720 x 1280 reference, with y growing upwards. The
 * receiver comes last because it is given the logo, its canvas group and the loader.
 */
#include "system/scenes/StartScene.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiText.h"
#include "system/host/SplashManager.h"

namespace kinora {
namespace {

kn::UiText* Label(kn::Scene& scene, kn::GameObject* parent, const char* name, const char* text, float size,
                  kn::Vec2 offset, kn::Color color) {
    kn::GameObject* o = scene.CreateObject(name, parent);
    // The box is 1.6 times the font size high, so a 30 unit text gets 48 units to be centred in.
    o->AddComponent<kn::RectTransform>()->SetFixed({0.5f, 0.5f}, {640.0f, size * 1.6f}, offset);
    auto* label = o->AddComponent<kn::UiText>();
    label->text = text;
    label->fontName = "quicksand";
    label->fontSize = size;
    label->color = color;
    label->horizontalAlignment = kn::HorizontalAlign::Center;
    label->verticalAlignment = kn::VerticalAlign::Middle;
    label->raycastTarget = false;
    return label;
}

kn::UiImage* Box(kn::Scene& scene, kn::GameObject* parent, const char* name, kn::Vec2 size, kn::Vec2 offset,
                 kn::Color color) {
    kn::GameObject* o = scene.CreateObject(name, parent);
    o->AddComponent<kn::RectTransform>()->SetFixed({0.5f, 0.5f}, size, offset);
    auto* image = o->AddComponent<kn::UiImage>();
    image->color = color;
    image->raycastTarget = false;
    return image;
}

}  // namespace

SplashManager* BuildStartScene(kn::Scene& scene, const ProjectSettingsData& settings) {
    auto* camera = scene.CreateObject("Main Camera")->AddComponent<kn::Camera>();
    camera->backgroundColor = kn::Color{0.07f, 0.06f, 0.11f, 1.0f};

    kn::GameObject* canvasObject = scene.CreateObject("SplashCanvas");
    auto* canvas = canvasObject->AddComponent<kn::Canvas>();
    canvas->renderMode = kn::CanvasMode::Camera;
    canvas->worldCamera = camera;
    canvas->referenceResolution = {720.0f, 1280.0f};
    canvas->matchWidthOrHeight = 0.5f;
    canvasObject->AddComponent<kn::RectTransform>();

    // The logo: a play mark made of three film frames and the name under it.
    kn::GameObject* logo = scene.CreateObject("logo", canvasObject);
    logo->AddComponent<kn::RectTransform>()->StretchToParent();
    auto* logoGroup = logo->AddComponent<kn::CanvasGroup>();
    const kn::Color coral{1.0f, 0.42f, 0.42f, 1.0f}, amber{1.0f, 0.72f, 0.30f, 1.0f}, violet{0.56f, 0.45f, 1.0f, 1.0f};
    // Each frame lies 22 units right of and below the one before. Children are drawn in the order
    // they are made, so the coral frame must come last to end up in front, and the mark after it,
    // at the same offset, to sit on its middle.
    Box(scene, logo, "frameBack", {150.0f, 150.0f}, {-34.0f, 120.0f}, violet);
    Box(scene, logo, "frameMiddle", {150.0f, 150.0f}, {-12.0f, 98.0f}, amber);
    Box(scene, logo, "frameFront", {150.0f, 150.0f}, {10.0f, 76.0f}, coral);
    Label(scene, logo, "mark", "\u25B6", 72.0f, {10.0f, 76.0f}, kn::Color::White());
    Label(scene, logo, "name", "Kinora", 76.0f, {0.0f, -70.0f}, kn::Color::White());
    Label(scene, logo, "tagline", "photos and music, made into a film", 26.0f, {0.0f, -130.0f},
          kn::Color{1.0f, 1.0f, 1.0f, 0.6f});

    kn::GameObject* loader = scene.CreateObject("previewLoader", canvasObject);
    loader->AddComponent<kn::RectTransform>()->StretchToParent();
    Label(scene, loader, "loadingText", "Loading your theme\u2026", 30.0f, {0.0f, -420.0f}, kn::Color::White());
    Box(scene, loader, "loadingBar", {260.0f, 6.0f}, {0.0f, -470.0f}, coral);
    // Switched off as a whole once its children exist, so the splash manager can show text and bar
    // together by activating this one object.
    loader->SetActive(false);

    auto* splash = scene.CreateObject("PluginInterface")->AddComponent<SplashManager>(settings);
    // These references are set after the component has been attached, so its constructor cannot
    // use them.
    splash->logo = logo;
    splash->logoCanvasGroup = logoGroup;
    splash->previewLoader = loader;
    return splash;
}

}  // namespace kinora
