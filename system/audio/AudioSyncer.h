#pragma once
// Turns the shared spectrum value (AudioSpectrum) into beats. A beat is a crossing of `bias`
// in either direction more than `timeStep` seconds after the previous beat (or after the
// start). Subclasses jump a property towards a beat value on each beat, in a move lasting
// `timeToBeat` seconds, and between beats let it settle towards a rest value.
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineSlot.h"
#include "engine/scene/Component.h"

namespace kinora {

class AudioSyncer : public kn::Component {
public:
    float bias = 0.0f;            // threshold of the spectrum value
    float timeStep = 0.0f;        // s; a beat needs strictly more since the last one
    float timeToBeat = 0.0f;      // s; duration of the move to the beat value
    float restSmoothTime = 0.0f;  // 1/s; rate of the settling back

    virtual void OnBeat();
    virtual void OnUpdate();

protected:
    void Update() override { OnUpdate(); }

    // k = clamp(restSmoothTime × frame time, 0, 1): the share of the way to rest this frame.
    float RestFactor() const;
    float FrameSeconds() const;
    // timer / timeToBeat for the beat move; a move of no duration jumps to its target.
    float MoveFraction(float timer) const;
    // Stops the beat move still running, if any, and starts `move`.
    void StartMove(kn::Routine move);

    float m_previousAudioValue = 0.0f;
    float m_audioValue = 0.0f;
    float m_timer = 0.0f;
    bool m_isBeat = false;

private:
    kn::RoutineSlot move_;
};

}  // namespace kinora
