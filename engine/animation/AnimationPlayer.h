#pragma once
// A state machine of authored clips driven by named triggers. At rest it plays nothing; a
// trigger starts the clip of that name from its beginning (stopping a clip that plays, whose
// remaining events then never fire); when the clip has run its length the player returns to
// rest. Tracks move properties of objects under the player's object (see AnimationClip.h);
// whatever a clip moved goes back to the value it had when the clip started as soon as the
// clip ends or is replaced, so at rest the scene looks as its builder left it. Events call the
// named operation (a component's control handler of that name) on the event receiver's
// components: the player's own object unless `eventReceiver` names another.
//
// Timing: a trigger applies the clip's values at time 0 (and its events at 0) at once; from the
// next frame, each LateUpdate advances the clip by the frame's delta time, so a trigger fired
// by a routine plays its first frame in the frame it was fired. At the end the values at the
// clip's length are applied, the events up to the length fire once each, in time order, and
// then the player is at rest again, all in the same frame.
//
// Materials named by a clip are made (through the running UI renderer's shader cache) the first
// time the clip plays and kept for the player's life; without a renderer, material tracks do
// nothing. A trigger with no clip is logged once per name and changes nothing. Deactivating the
// player's object ends the clip, restoring its properties, without its events.
// A clip's material put on an image that already had a material of a colour stage (a filter
// program, see ShaderCache::MakeComposedMaterial) goes in composed with that stage, so the
// image keeps its filter while the clip plays: the composed material starts with the stage
// material's floats, takes the clip's float keys (which reach the plain clip material and all
// its composed ones alike) and whatever else writes to the image's material meanwhile. When
// something else puts a new material on the image while the clip plays, that one is taken as
// the image's own: the clip's material is put in again over it (composed with it), and it is
// what the image keeps at the end.
// Main thread only. Per frame it allocates nothing.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/render/Handles.h"
#include "engine/scene/Component.h"
#include "engine/scene/RuntimeState.h"
#include "engine/ui/Graphic.h"

namespace kn {

class RectTransform;
class CanvasGroup;
class Renderer;

class AnimationPlayer : public ComponentBase<AnimationPlayer> {
public:
    std::string TypeName() const override { return "AnimationPlayer"; }

    std::shared_ptr<const AnimationClipSet> clips;  // shared, immutable
    Ref<GameObject> eventReceiver;                  // empty: the player's own object

    // A picture "sprite" keys may name. The caller keeps the texture alive.
    void SetPicture(std::string name, const Sprite& sprite);

    // Plays the clip named `trigger` (see above). True when there was one.
    bool SetTrigger(std::string_view trigger);
    // Ends the clip that plays, restoring what it moved, without its remaining events.
    void Stop();
    // Makes ahead what playing the clip `trigger` asks of the renderer: its materials, those
    // composed with the materials its images have now (a filter), and their program variants
    // for the float values the clip gives them, so that its first frame compiles nothing.
    // Plays nothing and moves nothing; the materials' floats are the clip's own, which it sets
    // again when it plays. For a loading step. False when there is no such clip.
    bool PrepareClip(std::string_view trigger);

    bool IsPlaying() const { return clip_.value() != nullptr; }
    // The clip that plays ("" at rest) and how far it is, in seconds.
    std::string_view CurrentClip() const;
    double ClipTime() const { return time_.value(); }
    bool HasClip(std::string_view trigger) const { return clips && clips->Find(trigger); }

protected:
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Rest {
        float v[4] = {0, 0, 0, 0};
        bool flag = false;
        int whole = 0;
        MaterialId material;
        Sprite sprite;
    };
    struct Binding {
        const ClipTrack* track = nullptr;
        Ref<GameObject> object;
        Ref<RectTransform> rect;
        Ref<CanvasGroup> group;
        Ref<Graphic> graphic;
        Ref<UiImage> image;
        Rest rest;
        int lastKey = -1;  // discrete tracks: the key applied last
        MaterialId put;    // material tracks: what this track put on the graphic
    };
    struct StagedMaterial {
        MaterialId base;      // the clip's own material
        MaterialId stage;     // the image's material it is composed with
        MaterialId material;  // the composed one (none: cannot be composed; the base is used)
    };
    struct ClipMaterials {
        const AnimationClip* clip = nullptr;
        std::vector<std::pair<std::string, MaterialId>> materials;
    };

    void Begin(const AnimationClip& clip);
    void Bind(const AnimationClip& clip);
    void Sample(double t);
    void FireEvents(double from, double to, bool includeFrom);
    void RestoreAndClear();
    void Apply(Binding& b, double t);
    bool Capture(Binding& b);  // false when the track's target lacks what it moves
    void Restore(Binding& b);
    MaterialId MaterialOf(const AnimationClip& clip, std::string_view name) const;
    const ClipMaterials& PrepareMaterials(const AnimationClip& clip);
    // The clip material `name` for an image whose own material is `own`.
    MaterialId MaterialFor(std::string_view name, MaterialId own);
    // The material `name` of `clip` composed with the image material `own`, made on first ask;
    // none when it cannot be composed (the clip's own material `base` serves then).
    MaterialId ComposedFor(const AnimationClip& clip, std::string_view name, MaterialId base, MaterialId own);
    MaterialId BaseOf(MaterialId material) const;

    RuntimeState<const AnimationClip*> clip_;
    RuntimeState<double> time_;
    RuntimeState<int64_t> startFrame_;
    RuntimeState<std::vector<Binding>> bindings_;
    RuntimeState<std::vector<ClipMaterials>> materials_;
    RuntimeState<std::vector<StagedMaterial>> staged_;
    RuntimeState<std::vector<std::string>> reported_;  // triggers, targets and calls logged once
    std::vector<std::pair<std::string, Sprite>> pictures_;
    RuntimeState<Renderer*> materialOwner_;
};

}  // namespace kn
