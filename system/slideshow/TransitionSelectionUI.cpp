/*
 * Fills the transition strip from the host's catalogue on opening, and scrolls it by measuring
 * content and button in the scroll view's space.
 */
#include "system/slideshow/TransitionSelectionUI.h"

#include "engine/log/Log.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "system/host/PluginInterface.h"

namespace kinora {

void TransitionSelectionUI::EnableUI() {
    PluginInterface* host = PluginInterface::instance.get();
    // While there is no catalogue the fill is skipped and tried again at the next opening.
    if (host && host->themeConfig && !isInit) InitializeUI(host->themeConfig->imageTransitions);
    SelectionUI::EnableUI();
}

void TransitionSelectionUI::SnapTo() {
    kn::RectTransform* content = contentPanel.get();
    kn::RectTransform* button = GetButtonRect();
    kn::ScrollRect* scroll = selectionUIScrollView.get();
    kn::RectTransform* view = scroll ? scroll->gameObject()->GetComponent<kn::RectTransform>() : nullptr;
    if (!content || !button || !view) {
        kn::Log::Error("ABC TransitionSelectionUI: nothing to snap to");
        return;
    }
    // The strip is arranged in late update; a button applied this frame may not be placed yet.
    if (auto* row = content->gameObject()->GetComponent<kn::HorizontalLayoutGroup>()) row->Arrange();
    // Both points go through the same inverse, so their difference is in the view's own units:
    // content at x = 50 and button at x = 170 give an anchored x of -120.
    const kn::Affine2D toView = kn::Inverse(view->LocalToWorld());
    const kn::Vec2 c = toView.Apply(content->WorldPosition());
    const kn::Vec2 b = toView.Apply(button->WorldPosition());
    content->anchoredPosition = {c.x - b.x, c.y - b.y};
}

}  // namespace kinora
