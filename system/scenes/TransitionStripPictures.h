#pragma once
// Pictures of the transition strip and the reorder screen, drawn in code at the size they are
// shown (layer units of the 720 x 1280 reference): white shapes tinted by their UI images,
// and the selector's two looks. This component owns the textures for as long as the scene
// lives; the UI images only show handles of them.
#include "engine/render/Image.h"
#include "engine/scene/Component.h"
#include "system/slideshow/OwnedSprite.h"

namespace kinora {

class TransitionStripPictures : public kn::Component {
public:
    std::string TypeName() const override { return "TransitionStripPictures"; }
    std::unique_ptr<kn::Component> Clone() const override { return nullptr; }  // scene data, not a template

    OwnedSprite panel, card, cardFrame, reorderCard, sheet, pill, badge;
    OwnedSprite selectorOn, selectorOff;  // the selector of the selected card and of the others
    OwnedSprite reorderIcon;

    // All of them, at the sizes below.
    void Make();

    static constexpr float kPanelWidth = 696.0f, kPanelHeight = 262.0f;
    static constexpr float kCardWidth = 100.0f, kCardHeight = 178.0f;
    static constexpr float kReorderWidth = 120.0f, kReorderHeight = 213.0f;
    static constexpr float kSheetWidth = 720.0f, kSheetHeight = 560.0f;
    static constexpr float kPillWidth = 220.0f, kPillHeight = 76.0f;
    static constexpr float kSelector = 40.0f;
    static constexpr float kFramePad = 5.0f;  // the selection frame's reach around a card

    // A white rounded rectangle of w x h pixels, corner radius r; with `ring` > 0 only a band of
    // that width along the edge. Anti-aliased, straight alpha.
    static kn::Image RoundedRect(int w, int h, float r, float ring = 0.0f);
    // A round selector `size` across: `fill` inside a white ring, with a white double chevron.
    static kn::Image Selector(int size, const uint8_t fill[4]);
    // Two arrows facing each other over a bar (the reorder screen's button), white.
    static kn::Image ReorderArrows(int size);
};

}  // namespace kinora
