#pragma once
// Colours its UI image on the beat: to a colour drawn from beatColors on each beat (white
// when there are none), settling towards restColor between beats.
#include <vector>

#include "engine/render/Color.h"
#include "engine/ui/Graphic.h"
#include "system/audio/AudioSyncer.h"

namespace kinora {

class AudioSyncColor : public kn::ComponentBase<AudioSyncColor, AudioSyncer> {
public:
    std::string TypeName() const override { return "AudioSyncColor"; }

    std::vector<kn::Color> beatColors;
    kn::Color restColor;
    int m_randomIndx = 0;
    kn::Ref<kn::UiImage> m_img;

    void OnBeat() override;
    void OnUpdate() override;
    kn::Routine MoveToColor(kn::Color target);
    kn::Color RandomColor();

protected:
    void Start() override;
};

}  // namespace kinora
