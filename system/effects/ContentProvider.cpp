/*
 * Builds a slider over several frames, looking up each catalogue key among the content's children.
 * The whole build runs with the slider shown, and only a finished one hides it.
 */
#include "system/effects/ContentProvider.h"

#include "system/effects/BaseButton.h"
#include "system/effects/EffectKeys.h"

namespace kinora {

void ContentProvider::InitializeUI(const std::optional<std::vector<Datum2>>& data) {
    gameObject()->SetActive(true);
    build_.Start(*this, InitSelectionUI(data));
}

// `data` is taken by value because the routine outlives the call that starts it.
kn::Routine ContentProvider::InitSelectionUI(std::optional<std::vector<Datum2>> data) {
    const int maxCount = content ? content->childCount() : 0;
    if (!data) co_return;  // the slider stays shown
    for (size_t i = 0; i < data->size(); ++i) {
        const std::optional<std::string>& key = (*data)[i].key;
        if (!key || key->empty()) {
            co_await kn::NextFrame{};
            continue;
        }
        const std::string name = LowerKey(*key);
        co_await kn::NextFrame{};
        if (kn::GameObject* button = FindLiveChild(content.get(), name)) {
            button->SetActive(true);
            // The position is the index in the list, not a count of buttons found: if entry 1 has
            // no button, entries 0 and 2 still get 0 and 2.
            if (BaseButton* b = button->GetComponent<BaseButton>()) b->SetPosition(static_cast<int>(i), maxCount);
            co_await kn::NextFrame{};
        }
        co_await kn::NextFrame{};
    }
    co_await kn::NextFrame{};
    gameObject()->SetActive(false);  // hidden until its category is opened
}

}  // namespace kinora
