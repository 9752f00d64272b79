/*
 * Builds the extra layers that transition clips animate over the two slots, and leaves each one
 * inactive. Layers are created in drawing order, from veil to flap, and so are the parts inside
 * the card. Those that show the incoming picture carry a MaskImageReplacer pointing at the image
 * to fill.
 */
#include "system/scenes/TransitionLayers.h"

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "system/scenes/SlideshowPictures.h"
#include "system/slideshow/MaskImageReplacer.h"
#include "system/slideshow/PageFlap.h"

namespace kinora {
namespace {

constexpr int kStrips = 8;

// `grow` is the total added to each dimension, so half of it shows on each side.
kn::RectTransform* Stretched(kn::GameObject* o, kn::Vec2 grow = {0, 0}) {
    auto* rect = o->AddComponent<kn::RectTransform>();
    rect->StretchToParent();
    rect->sizeDelta = grow;
    return rect;
}

kn::UiImage* Image(kn::GameObject* o) {
    auto* image = o->AddComponent<kn::UiImage>();
    image->raycastTarget = false;
    return image;
}

kn::UiImage* Picture(kn::Scene& scene, kn::GameObject* parent) {
    kn::GameObject* o = scene.CreateObject("Picture", parent);
    Stretched(o);
    kn::UiImage* image = Image(o);
    image->cropToFill = true;  // as the slots show it
    return image;
}

}  // namespace

void BuildTransitionLayers(kn::Scene& scene, kn::GameObject* group, SlideshowPictures& pictures) {
    // Stored in `pictures` before the card's shadow reads the sprite from it below.
    pictures.softShadow = OwnedSprite::FromImage(SlideshowPictures::MakeSoftShadow());

    kn::GameObject* veil = scene.CreateObject("Veil", group);
    Stretched(veil);
    Image(veil)->color = {0, 0, 0, 0};
    veil->SetActive(false);

    kn::GameObject* card = scene.CreateObject("Card", group);
    Stretched(card);
    kn::GameObject* shadow = scene.CreateObject("Shadow", card);
    // 45 units larger on each side, then moved 22 right and 34 down: the shadow reaches 67 units
    // past the right edge and 79 past the bottom, but only 23 on the left and 11 on top.
    Stretched(shadow, {90, 90})->anchoredPosition = {22, -34};
    kn::UiImage* shadowImage = Image(shadow);
    shadowImage->sprite = pictures.softShadow.sprite();
    shadowImage->color = {1, 1, 1, 0.6f};
    kn::GameObject* border = scene.CreateObject("Border", card);
    Stretched(border, {28, 28});
    Image(border)->color = {0.97f, 0.97f, 0.95f, 1};
    card->AddComponent<MaskImageReplacer>()->maskImage = Picture(scene, card);
    card->SetActive(false);

    kn::GameObject* strips = scene.CreateObject("Strips", group);
    Stretched(strips);
    for (int i = 0; i < kStrips; ++i) {
        kn::GameObject* strip = scene.CreateObject("Strip" + std::to_string(i), strips);
        auto* rect = strip->AddComponent<kn::RectTransform>();
        const float n = static_cast<float>(kStrips), fi = static_cast<float>(i);
        // Strip 3 of 8 runs from 0.375 to 0.5 of the screen's width.
        rect->anchorMin = {fi / n, 0.0f};
        rect->anchorMax = {(fi + 1) / n, 1.0f};
        rect->sizeDelta = {0, 0};
        Image(strip);
        strip->AddComponent<kn::Mask>()->showMaskGraphic = false;
        // The picture spans the whole screen measured from this strip: anchors beyond 0 … 1.
        kn::UiImage* picture = Picture(scene, strip);
        auto* pictureRect = picture->gameObject()->GetComponent<kn::RectTransform>();
        // Anchors count in strip widths here. For strip 3 they run from -3 to 5, eight widths
        // starting at the screen's left edge, so the strip's mask leaves exactly its own eighth
        // visible.
        pictureRect->anchorMin = {-fi, 0.0f};
        pictureRect->anchorMax = {n - fi, 1.0f};
        strip->AddComponent<MaskImageReplacer>()->maskImage = picture;
    }
    strips->SetActive(false);

    kn::GameObject* flap = scene.CreateObject("Flap", group);
    Stretched(flap);
    flap->AddComponent<PageFlap>()->raycastTarget = false;
    flap->SetActive(false);
}

}  // namespace kinora
