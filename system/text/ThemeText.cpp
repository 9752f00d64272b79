/*
 * Applies a caption's text and style, each given as a string, to its text element. An empty style
 * string leaves its property as it is; an unknown font name or a size that is no number throws,
 * while an unreadable colour falls back to Clear. SetAnchor measures the text already in the
 * element, so SetText has to come first. Start hides the element and SetAnchor shows it again.
 */
#include "system/text/ThemeText.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/text/HtmlColor.h"
#include "engine/text/Utf8.h"
#include "system/host/Decimal.h"
#include "system/slideshow/Fonttype.h"
#include "system/slideshow/ThemeImageChange.h"

namespace kinora {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";

bool Blank(std::string_view s) { return s.find_first_not_of(kBlanks) == std::string_view::npos; }

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes of UTF-8 text can be in a plain char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return out;
}

// Characters as the user counts them: code points, whatever their UTF-8 length.
size_t CharacterCount(std::string_view text) {
    size_t count = 0;
    // DecodeUtf8 moves pos past the bytes it reads, so "né", three bytes long, counts as 2.
    for (size_t pos = 0; pos < text.size(); ++count) kn::DecodeUtf8(text, pos);
    return count;
}

enum class Column { Left, Center, Right };

}  // namespace

void ThemeText::Start() {
    if (themeText) themeText->gameObject()->SetActive(false);
}

void ThemeText::SetText(std::string_view text) {
    if (themeText) themeText->text.assign(text);  // keeps the string's room: no allocation per caption
}

void ThemeText::SetFontType(std::string_view fontName) {
    if (fontName.empty()) return;
    // Parsed before the null checks, so a bad name throws even with no slideshow or text element.
    // A valid type without a dictionary entry keeps the present font.
    const Fonttype type = ParseFonttype(fontName);  // throws for a name that is no value
    ThemeImageChange* owner = ThemeImageChange::instance.get();
    if (!owner || !themeText) return;
    const auto it = owner->fontTypeDictionary.find(type);
    if (it != owner->fontTypeDictionary.end()) themeText->fontName = it->second;
}

void ThemeText::SetFontColor(std::string_view colorName) {
    if (Blank(colorName) || !themeText) return;
    themeText->color = kn::ParseHtmlColor(colorName).value_or(kn::Color::Clear());
}

void ThemeText::SetFontSize(std::string_view size) {
    if (Blank(size)) return;
    const std::optional<double> value = ParseDecimal(size);
    if (!value) throw std::invalid_argument("font size '" + std::string(size) + "' is not a number");
    // Any finite value is taken; the text element bounds what it draws. Kept within float's
    // range so that the conversion is defined.
    constexpr double kLargest = 1e6;
    // 15 is added after the clamp: "20" gives 35 and "-15" gives 0.
    if (themeText) themeText->fontSize = static_cast<float>(std::clamp(*value, -kLargest, kLargest)) + 15.0f;
}

const kn::Ref<kn::RectTransform>* ThemeText::ReferenceFor(std::string_view x, std::string_view y,
                                                          size_t characters) const {
    const std::string lx = Lower(x), ly = Lower(y);
    // The limit includes 10: for "left" and "top", ten characters use topleft and eleven use top.
    const bool shortText = characters <= 10;
    if (lx == "center") {
        if (ly == "center") return &middle;
        if (ly == "top") return &top;
        if (ly == "bottom") return &botttom;
    } else if (lx == "left") {
        if (ly == "top") return shortText ? &topleft : &top;
        if (ly == "center") return shortText ? &left : &middle;
        if (ly == "bottom") return shortText ? &botttomleft : &botttom;
    } else if (lx == "right") {
        if (ly == "top") return shortText ? &topright : &top;
        if (ly == "center") return shortText ? &right : &middle;
        if (ly == "bottom") return shortText ? &botttomright : &botttom;
    }
    return nullptr;
}

void ThemeText::SetAnchor(std::string_view x, std::string_view y) {
    // An empty x or y returns before SetActive, so a caption hidden by Start stays hidden.
    if (x.empty() || y.empty() || !themeText) return;
    const size_t n = CharacterCount(themeText->text);
    // An unknown word such as "middle" finds no reference: the caption keeps its place and
    // alignment but is still shown below.
    if (const kn::Ref<kn::RectTransform>* reference = ReferenceFor(x, y, n); reference && *reference && textRect) {
        const kn::RectTransform& from = **reference;
        textRect->anchoredPosition = from.anchoredPosition;
        textRect->anchorMax = from.anchorMax;
        textRect->anchorMin = from.anchorMin;
        // Alignment follows x even when a long text took the centre reference: eleven characters
        // at "left" sit at the middle column's place, left-aligned.
        const std::string lx = Lower(x);
        themeText->horizontalAlignment = lx == "left"    ? kn::HorizontalAlign::Left
                                         : lx == "right" ? kn::HorizontalAlign::Right
                                                         : kn::HorizontalAlign::Center;
        themeText->verticalAlignment = kn::VerticalAlign::Middle;
    }
    themeText->gameObject()->SetActive(true);
}

}  // namespace kinora
