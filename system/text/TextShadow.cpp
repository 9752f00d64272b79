/*
 * Keeps a shadow's text equal to its parent's by subscribing to ViewEditText's change event while
 * enabled.
 */
#include "system/text/TextShadow.h"

#include "engine/scene/GameObject.h"
#include "system/views/ViewEditText.h"

namespace kinora {

void TextShadow::Awake() { shadowText = gameObject()->GetComponent<kn::UiText>(); }

void TextShadow::OnEnable() {
    token_ = ViewEditText::OnThemeTextChanged.Subscribe([this] { SetShadowText(); });
}

void TextShadow::OnDisable() {
    // A token of 0 means not subscribed; resetting it makes a repeated OnDisable do nothing.
    if (token_ != 0) ViewEditText::OnThemeTextChanged.Unsubscribe(token_);
    token_ = 0;
}

void TextShadow::SetShadowText() {
    kn::UiText* shadow = shadowText.get();
    const kn::UiText* parent = parentText.get();
    if (shadow && parent) shadow->text = parent->text;
}

}  // namespace kinora
