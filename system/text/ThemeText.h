#pragma once
// One slideshow caption: its text, font, colour, size and one of nine authored placements, all
// set from the strings of an image's record. Placement copies the anchors and position of a
// reference rectangle onto the caption's own rectangle; captions of 10 characters or fewer go
// to the corner and side rectangles, longer ones to the centred rectangle of the same row.
//
// Callers apply SetText, SetFontColor, SetFontType, SetFontSize and SetAnchor in that order,
// so that SetAnchor sees the new text's length. SetFontType and SetFontSize throw
// std::invalid_argument for a font name or size they cannot read; nothing else throws.
// Main thread only.
#include <string_view>

#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiText.h"

namespace kinora {

class ThemeText : public kn::ComponentBase<ThemeText> {
public:
    std::string TypeName() const override { return "ThemeText"; }

    kn::Ref<kn::UiText> themeText;          // the caption as drawn; its object is shown and hidden
    kn::Ref<kn::RectTransform> textRect;    // the caption's rectangle, placed by SetAnchor
    kn::Ref<kn::RectTransform> middle, top, botttom, right, left, topleft, topright, botttomleft, botttomright;

    void SetText(std::string_view text);
    // A Fonttype name, case-sensitive (or its number); the font comes from
    // ThemeImageChange::instance's font table. Empty: nothing changes.
    void SetFontType(std::string_view fontName);
    // HTML colour notation; text that is no colour makes the caption fully transparent black.
    // Empty or blank: nothing changes.
    void SetFontColor(std::string_view colorName);
    // The record's size plus 15, in layer units. Empty or blank: nothing changes.
    void SetFontSize(std::string_view size);
    // x "left" / "center" / "right", y "top" / "center" / "bottom", any letter case. Shows the
    // caption, also for a pair outside the table (which leaves position and alignment alone).
    // An empty x or y does nothing at all.
    void SetAnchor(std::string_view x, std::string_view y);

    // The reference rectangle SetAnchor would copy for this pair and caption length, or null.
    const kn::Ref<kn::RectTransform>* ReferenceFor(std::string_view x, std::string_view y, size_t characters) const;

protected:
    void Start() override;
};

}  // namespace kinora
