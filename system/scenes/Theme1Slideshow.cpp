#include "system/scenes/Theme1Slideshow.h"

#include "engine/animation/AnimationPlayer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiText.h"
#include "system/scenes/SlideshowPictures.h"
#include "system/scenes/TransitionLayers.h"
#include "system/slideshow/TransitionFolder.h"
#include "system/slideshow/ThemeImageChange.h"
#include "system/slideshow/TransitionManager.h"
#include "system/text/ThemeText.h"

namespace kinora {
namespace {

kn::RectTransform* Stretched(kn::GameObject* o) {
    auto* rect = o->AddComponent<kn::RectTransform>();
    rect->StretchToParent();
    return rect;
}

kn::UiImage* Slot(kn::Scene& scene, const char* name, kn::GameObject* parent) {
    kn::GameObject* o = scene.CreateObject(name, parent);
    Stretched(o);
    auto* image = o->AddComponent<kn::UiImage>();
    // The host's picker hands over pictures of the slot's shape; any other photo fills the
    // screen at its own proportions instead of being squeezed.
    image->cropToFill = SlidePictureLayout::kCropToFill;
    return image;
}

kn::RectTransform* Reference(kn::Scene& scene, kn::GameObject* parent, const char* name, kn::Vec2 anchor) {
    using L = CaptionLayout;
    // Side columns keep the caption's edge kSideInset from the screen's edge; rows sit kRowInset
    // from the top and bottom.
    const float x = anchor.x == 0.0f ? L::kSideInset + L::kWidth / 2 : anchor.x == 1.0f ? -(L::kSideInset + L::kWidth / 2) : 0.0f;
    const float y = anchor.y == 0.0f ? L::kRowInset : anchor.y == 1.0f ? -L::kRowInset : 0.0f;
    auto* rect = scene.CreateObject(name, parent)->AddComponent<kn::RectTransform>();
    rect->SetFixed(anchor, {L::kWidth, L::kHeight}, {x, y});
    return rect;
}

ThemeText* Caption(kn::Scene& scene, const char* name, kn::GameObject* parent) {
    kn::GameObject* o = scene.CreateObject(name, parent);
    Stretched(o);
    auto* caption = o->AddComponent<ThemeText>();

    kn::GameObject* textObject = scene.CreateObject("Text", o);
    auto* textRect = textObject->AddComponent<kn::RectTransform>();
    textRect->SetFixed({0.5f, 0.5f}, {CaptionLayout::kWidth, CaptionLayout::kHeight});
    auto* text = textObject->AddComponent<kn::UiText>();
    text->fontName = "exo";
    text->fontSize = 40.0f;
    // A caption that does not fit its rectangle at the theme's size shrinks until it does
    // (long texts, scripts with marks above and below the line); clipping is the last resort.
    text->bestFit = true;
    text->minFontSize = CaptionLayout::kMinFontSize;
    text->horizontalAlignment = kn::HorizontalAlign::Center;
    text->verticalAlignment = kn::VerticalAlign::Middle;
    text->raycastTarget = false;
    caption->themeText = text;
    caption->textRect = textRect;

    caption->middle = Reference(scene, o, "middle", {0.5f, 0.5f});
    caption->top = Reference(scene, o, "top", {0.5f, 1.0f});
    caption->botttom = Reference(scene, o, "botttom", {0.5f, 0.0f});
    caption->right = Reference(scene, o, "right", {1.0f, 0.5f});
    caption->left = Reference(scene, o, "left", {0.0f, 0.5f});
    caption->topleft = Reference(scene, o, "topleft", {0.0f, 1.0f});
    caption->topright = Reference(scene, o, "topright", {1.0f, 1.0f});
    caption->botttomleft = Reference(scene, o, "botttomleft", {0.0f, 0.0f});
    caption->botttomright = Reference(scene, o, "botttomright", {1.0f, 0.0f});
    return caption;
}

}  // namespace

Theme1Slideshow BuildTheme1Slideshow(kn::Scene& scene) {
    Theme1Slideshow out;

    out.camera = scene.CreateObject("Main Camera")->AddComponent<kn::Camera>();
    out.camera->backgroundColor = kn::Color::Black();

    kn::GameObject* canvasObject = scene.CreateObject("SlideshowCanvas");
    out.canvas = canvasObject->AddComponent<kn::Canvas>();
    out.canvas->renderMode = kn::CanvasMode::Camera;
    out.canvas->worldCamera = out.camera;
    out.canvas->referenceResolution = {720.0f, 1280.0f};
    out.canvas->matchWidthOrHeight = 0.5f;
    canvasObject->AddComponent<kn::RectTransform>();

    kn::GameObject* group = scene.CreateObject("imageCanvasGroup", canvasObject);
    Stretched(group);
    auto* canvasGroup = group->AddComponent<kn::CanvasGroup>();

    // The two slots, each in a group of its own that the transitions move, scale and fade.
    kn::GameObject* outgoing = scene.CreateObject("Outgoing", group);
    Stretched(outgoing);
    outgoing->AddComponent<kn::CanvasGroup>();
    out.slot0 = Slot(scene, "ImageSlot0", outgoing);
    out.caption0 = Caption(scene, "Caption0", outgoing);
    kn::GameObject* maskObject = scene.CreateObject("TransitionMask", group);
    Stretched(maskObject);
    auto* maskShape = maskObject->AddComponent<kn::UiImage>();
    maskShape->type = kn::ImageType::Filled;
    maskShape->fillAmount = 0.0f;
    maskShape->raycastTarget = false;
    maskObject->AddComponent<kn::Mask>()->showMaskGraphic = false;
    kn::GameObject* incoming = scene.CreateObject("Incoming", maskObject);
    Stretched(incoming);
    incoming->AddComponent<kn::CanvasGroup>();
    out.slot1 = Slot(scene, "ImageSlot1", incoming);
    out.caption1 = Caption(scene, "Caption1", incoming);

    out.transitions = scene.CreateObject("TransitionManager")->AddComponent<TransitionManager>();
    kn::GameObject* pictureObject = scene.CreateObject("SlideshowPictures");
    auto* pictures = pictureObject->AddComponent<SlideshowPictures>();
    BuildTransitionLayers(scene, group, *pictures);
    // The transition clips play on the group that holds both slots and the layers, and call the
    // manager's Copy at their end.
    auto* player = group->AddComponent<kn::AnimationPlayer>();
    player->clips = kn::AnimationClipSet::LoadFolder(TransitionFolder());
    player->eventReceiver = out.transitions->gameObject();
    out.transitions->transitionAnimator = player;
    out.animator = player;

    kn::GameObject* controllerObject = scene.CreateObject("ThemeImageChange");
    pictures->uiMask = OwnedSprite::FromImage(SlideshowPictures::MakeNeutralPicture());
    pictures->videoDummyImage = OwnedSprite::FromImage(SlideshowPictures::MakeVideoPlaceholder());
    // Scene data goes in before the controller is created, since creating it builds the font
    // table from the font fields.
    ThemeImageChange settings;
    settings.imageWidth = SlidePictureLayout::kWidth;
    settings.imageHeight = SlidePictureLayout::kHeight;
    settings.uiMask = pictures->uiMask.sprite();
    settings.videoDummyImage = pictures->videoDummyImage.sprite();
    settings.themeImagesList = {out.slot0, out.slot1};
    settings.themeTextList = {out.caption0, out.caption1};
    settings.imageCanvasGroup = canvasGroup;
    settings.exo = "exo";
    settings.indieflower = "indieflower";
    settings.josefinsans = "josefinsans";
    settings.quicksand = "quicksand";
    settings.satisfy = "satisfy";
    settings.sniglet = "sniglet";
    out.controller = controllerObject->AddComponent<ThemeImageChange>(settings);
    ThemeImageChange& c = *out.controller;
    c.SetDeafultImage();
    return out;
}

}  // namespace kinora
