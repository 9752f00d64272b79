/*
 * Smooths the frame time in Update and lays out and writes the label in LateUpdate, so the text
 * shows the value already updated in the same frame.
 */
#include "system/views/FPS.h"

#include <cmath>
#include <cstdio>

#include "engine/scene/GameObject.h"
#include "engine/time/FrameTime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace kinora {

std::string FPS::Format(float deltaTime) {
    // Rounding to tenths happens here, before printing: 0.01666 s gives 166.6, rounded to 167, so
    // 16.7 ms.
    const double ms = std::round(static_cast<double>(deltaTime) * 1000.0 * 10.0) / 10.0;
    const double fps = deltaTime > 0.0f ? std::round(1.0 / static_cast<double>(deltaTime)) : 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", ms, fps);
    return text;
}

void FPS::Update() {
    deltaTime += (static_cast<float>(kn::Time::unscaledDeltaTime()) - deltaTime) * 0.1f;
}

void FPS::LateUpdate() {
    kn::UiText* text = label.get();
    if (!text) return;
    kn::GameObject* o = text->gameObject();
    kn::Canvas* layer = o->GetComponentInParent<kn::Canvas>();
    const float scale = layer ? layer->ScaleFactor() : 1.0f;
    const int screenHeight = layer ? static_cast<int>(layer->targetSize().y) : 0;
    // The integer division drops the fraction before scaling: a height of 1080 gives 2160 / 100 =
    // 21, which at scale 2 is 10.5 units. Without a layer the size is 0.
    const float size = static_cast<float>(screenHeight * 2 / 100) / scale;  // pixels to layer units
    if (auto* rect = o->GetComponent<kn::RectTransform>()) {
        rect->anchorMin = {0.0f, 1.0f};
        rect->anchorMax = {1.0f, 1.0f};
        rect->pivot = {0.0f, 1.0f};
        rect->anchoredPosition = {0.0f, 0.0f};
        // The anchors span the full width, so a width delta of 0 fills it.
        rect->sizeDelta = {0.0f, size};
    }
    text->fontSize = size;
    text->horizontalAlignment = kn::HorizontalAlign::Left;
    text->verticalAlignment = kn::VerticalAlign::Top;
    text->color = kn::Color{1.0f, 1.0f, 1.0f, 1.0f};
    text->text = Format(deltaTime);
}

}  // namespace kinora
