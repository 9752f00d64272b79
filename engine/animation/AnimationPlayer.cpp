/*
 * Plays one clip at a time on objects at or below the player and puts their properties back
 * afterwards. SetTrigger finds a clip; Begin binds its tracks, recording resting values, and
 * samples time 0. From then on LateUpdate advances the time, samples and fires events, until the
 * clip's end, Stop, a disable or another trigger leads to RestoreAndClear. Materials outlive a
 * play: they are cached by clip, and by pair of clip material and image material, until OnDestroy.
 * Event handlers may call back into the player, so clip_ must be looked at again after one runs.
 */
#include "engine/animation/AnimationPlayer.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderCache.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/time/FrameTime.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"

namespace kn {
namespace {

// In seconds. Key times are floats while the play time is a double: 0.9 stored as a float is about
// 0.00000002 lower, and comparisons must not turn on such a difference.
constexpr double kTimeSlack = 1e-6;

// Names other than these three, "none" among them, give None; ReadTrack has already refused the
// misspelled ones.
FillMethod MethodByName(std::string_view name) {
    if (name == "horizontal") return FillMethod::Horizontal;
    if (name == "vertical") return FillMethod::Vertical;
    if (name == "radial360") return FillMethod::Radial360;
    return FillMethod::None;
}

// The key at or before t (the first key before it).
size_t KeyAt(const ClipTrack& track, double t) {
    // The track must have at least one key, which ReadTrack ensures. Where several keys share a
    // time, the loop runs on to the last of them.
    size_t i = 0;
    while (i + 1 < track.keys.size() && track.keys[i + 1].t <= t + kTimeSlack) ++i;
    return i;
}

// Fills all four numbers whatever the track's width; the ones past the width are 0 in each key and
// so stay 0.
void SampleNumbers(const ClipTrack& track, double t, float out[4]) {
    const std::vector<ClipKey>& keys = track.keys;
    const size_t i = KeyAt(track, t);
    const ClipKey& a = keys[i];
    // Outside the keys the nearest key's values hold. The test on t also covers a key that KeyAt
    // took up to a microsecond early, where the fraction would come out negative.
    if (i + 1 >= keys.size() || t <= a.t) {
        std::copy(a.v, a.v + 4, out);
        return;
    }
    const ClipKey& b = keys[i + 1];
    const float span = b.t - a.t;
    // With linear keys 0 at 0 s and 1 at 0.9 s, t 0.45 gives u 0.5 and so the value 0.5. A step
    // key keeps u at 0, which holds its own value.
    const float u = a.step ? 0.0f : span > 0.0f ? Evaluate(a.ease, static_cast<float>((t - a.t) / span)) : 1.0f;
    for (int k = 0; k < 4; ++k) out[k] = a.v[k] + (b.v[k] - a.v[k]) * u;
}

}  // namespace

// Replaces the sprite of a known name in place, so each name stays in the list once. A clip
// already playing shows the new sprite only when its track next reaches a different key.
void AnimationPlayer::SetPicture(std::string name, const Sprite& sprite) {
    for (auto& [n, s] : pictures_)
        if (n == name) {
            s = sprite;
            return;
        }
    pictures_.emplace_back(std::move(name), sprite);
}

// The view points into the clip's own name; it is empty when nothing plays.
std::string_view AnimationPlayer::CurrentClip() const {
    return clip_.value() ? std::string_view(clip_.value()->name) : std::string_view();
}

// A trigger that is refused, as unknown or because the player is inactive, leaves a running clip
// alone. An accepted one cuts the running clip short, even when it is the same clip.
bool AnimationPlayer::SetTrigger(std::string_view trigger) {
    const AnimationClip* clip = clips ? clips->Find(trigger) : nullptr;
    if (!clip) {
        // Missing triggers, missing targets and unanswered calls share one list of things already
        // reported; the prefix keeps their keys apart.
        const std::string key = "trigger:" + std::string(trigger);
        auto& reported = reported_.value();
        if (std::find(reported.begin(), reported.end(), key) == reported.end()) {
            reported.push_back(key);
            Log::Warning("animation: " + (gameObject() ? gameObject()->name() : std::string("player")) +
                         " has no clip for the trigger \"" + std::string(trigger) + "\"");
        }
        return false;
    }
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        Log::Warning("animation: trigger \"" + std::string(trigger) + "\" on an inactive player is ignored");
        return false;
    }
    Begin(*clip);
    return true;
}

void AnimationPlayer::Stop() { RestoreAndClear(); }

// The order matters. The old clip is undone first, so that Bind records true resting values and
// not those of a clip in mid-play. clip_ is set before Sample because MaterialFor reads it, and
// events come last because a handler may start another clip.
void AnimationPlayer::Begin(const AnimationClip& clip) {
    RestoreAndClear();
    PrepareMaterials(clip);
    Bind(clip);
    clip_ = &clip;
    time_ = 0.0;
    startFrame_ = Time::frameCount();
    Sample(0.0);
    FireEvents(0.0, 0.0, true);
}

// At the end, the clip is undone only if clip_ and time_ are still what this call set. The time
// matters when a handler restarts the same clip: the pointer is equal then, but time_ is back at
// 0.
void AnimationPlayer::LateUpdate() {
    const AnimationClip* clip = clip_.value();
    // Begin has already shown time 0 in its own frame; advancing in that same frame would skip the
    // clip's first moment.
    if (!clip || Time::frameCount() == startFrame_.value()) return;
    const double from = time_.value();
    // Frame steps add up with rounding (ten steps of 0.1 s fall short of 1 s by a hair): a time
    // within a microsecond of the end is the end.
    double to = from + Time::deltaTime();
    if (to >= clip->length - kTimeSlack) to = clip->length;
    // Stored before the handlers run: a handler that starts a clip resets the time to 0, and a
    // later store would overwrite that.
    time_ = to;
    Sample(to);
    FireEvents(from, to, false);
    // An event may have started another clip (or stopped this one): then that one goes on.
    if (clip_.value() == clip && time_.value() == to && to >= clip->length) RestoreAndClear();
}

void AnimationPlayer::OnDisable() { RestoreAndClear(); }

// Undoing the clip comes first, so the images get their own materials back before the clip's
// materials are destroyed.
void AnimationPlayer::OnDestroy() {
    RestoreAndClear();
    // Materials go only through the renderer that made them, if it still runs.
    UiRenderer* ui = UiRenderer::Current();
    if (ui && &ui->renderer() == materialOwner_.value())
        for (const ClipMaterials& set : materials_.value())
            for (const auto& [name, material] : set.materials) ui->renderer().DestroyMaterial(material);
    // Only the composed material is destroyed here. The base of a pair belongs to materials_ and
    // went in the loop above, and the stage belongs to the image. A pair that could not be
    // composed holds no material.
    if (ui && &ui->renderer() == materialOwner_.value())
        for (const StagedMaterial& staged : staged_.value())
            if (staged.material) ui->renderer().DestroyMaterial(staged.material);
    materials_.value().clear();
    staged_.value().clear();
}

// Makes a clip's materials the first time and finds them by the clip's address later, so replaying
// a clip makes nothing new. The returned reference lasts only until another clip's set is appended
// to the list.
const AnimationPlayer::ClipMaterials& AnimationPlayer::PrepareMaterials(const AnimationClip& clip) {
    auto& all = materials_.value();
    for (const ClipMaterials& set : all)
        if (set.clip == &clip) return set;
    ClipMaterials set;
    set.clip = &clip;
    UiRenderer* ui = UiRenderer::Current();
    if (ui && !clip.materials.empty()) {
        // The first renderer used becomes the owner for good. Under another renderer no materials
        // are made, as ids of two renderers must not mix in one cache.
        if (!materialOwner_.value()) materialOwner_ = &ui->renderer();
        if (materialOwner_.value() == &ui->renderer())
            for (const ClipMaterial& m : clip.materials)
                set.materials.emplace_back(m.name, ui->shaders().MakeMaterial(m.program, m.name.c_str()));
    }
    all.push_back(std::move(set));
    return all.back();
}

// Gives an empty id when the clip has not been prepared or has no material of that name.
MaterialId AnimationPlayer::MaterialOf(const AnimationClip& clip, std::string_view name) const {
    for (const ClipMaterials& set : materials_.value())
        if (set.clip == &clip)
            for (const auto& [n, material] : set.materials)
                if (n == name) return material;
    return {};
}

// Needs clip_ to be set. The stage's floats are copied before the clip's, so that the clip's value
// is the one left when both have a float of the same name. Without a composed material the clip's
// plain one is used.
MaterialId AnimationPlayer::MaterialFor(std::string_view name, MaterialId own) {
    const AnimationClip& clip = *clip_.value();
    const MaterialId base = MaterialOf(clip, name);
    const MaterialId composed = ComposedFor(clip, name, base, own);
    if (!composed) return base;
    // The stage's parameters as they are now, then the clip's own floats as they were left.
    UiRenderer* ui = UiRenderer::Current();
    ui->renderer().CopyFloats(own, composed);
    ui->renderer().CopyFloats(base, composed);
    return composed;
}

// Finds or makes the material that joins a clip's material with the one an image already has.
// Pairs are the key: one clip material on three images, two sharing a filter and one with another,
// needs two composed materials.
MaterialId AnimationPlayer::ComposedFor(const AnimationClip& clip, std::string_view name, MaterialId base,
                                        MaterialId own) {
    UiRenderer* ui = UiRenderer::Current();
    if (!base || !own || !ui || &ui->renderer() != materialOwner_.value()) return {};
    auto& staged = staged_.value();
    auto found = std::find_if(staged.begin(), staged.end(),
                              [&](const StagedMaterial& m) { return m.base == base && m.stage == own; });
    if (found == staged.end()) {
        // First time this pair meets: ask the cache (a plain material, or one from another
        // cache, has no program file to compose with: the clip's own material then).
        StagedMaterial m{.base = base, .stage = own};
        const std::string stagePath = ui->shaders().ProgramOf(own);
        if (!stagePath.empty())
            for (const ClipMaterial& cm : clip.materials)
                if (cm.name == name) m.material = ui->shaders().MakeComposedMaterial(cm.program, stagePath, cm.name.c_str());
        // Kept even when nothing could be composed, so the cache is not asked again for this pair.
        staged.push_back(m);
        // Appending may move the vector's storage, which makes the earlier iterator invalid, so it
        // is taken anew.
        found = staged.end() - 1;
    }
    return found->material;
}

// Readies a clip's materials ahead of its first play without starting it: no object's properties
// change, only the floats of the clip's own and composed materials. True means the clip exists,
// even if there was no renderer to prepare for.
bool AnimationPlayer::PrepareClip(std::string_view trigger) {
    const AnimationClip* clip = clips ? clips->Find(trigger) : nullptr;
    if (!clip) return false;
    PrepareMaterials(*clip);
    UiRenderer* ui = UiRenderer::Current();
    if (!ui || &ui->renderer() != materialOwner_.value() || !gameObject()) return true;
    Renderer& renderer = ui->renderer();
    for (const ClipTrack& track : clip->tracks) {
        if (track.property != ClipProperty::Material) continue;
        GameObject* target = track.path.empty() ? gameObject() : gameObject()->FindChild(track.path);
        Graphic* graphic = target ? target->GetComponent<Graphic>() : nullptr;
        if (!graphic) continue;
        // A mask's own graphic is drawn as the mask's shape (with the alpha test).
        const bool shape = target->GetComponent<Mask>() != nullptr;
        // The moments at which the floats the clip gives this object take their key values:
        // constants chosen by those values are what the variants are made for.
        std::vector<float> moments{0.0f};
        // With one float keyed at 0 and 0.9 and another at 0 and 0.45, the moments are 0, 0.45 and
        // 0.9. Both floats are sampled at each, so they are prepared in combinations that occur
        // together.
        for (const ClipTrack& floats : clip->tracks)
            if (floats.property == ClipProperty::MaterialFloat && floats.path == track.path)
                for (const ClipKey& k : floats.keys) moments.push_back(k.t);
        // Removing duplicates only works on neighbours, hence the sort; each repeated moment would
        // prepare the same state again.
        std::sort(moments.begin(), moments.end());
        moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
        for (const ClipKey& key : track.keys) {
            const MaterialId base = key.text.empty() ? MaterialId{} : MaterialOf(*clip, key.text);
            if (!base) continue;
            // The image's material now (a filter) is the stage the clip's material is composed
            // with when the clip plays; the composed material starts from the stage's floats.
            const MaterialId composed = ComposedFor(*clip, key.text, base, graphic->material);
            if (composed) renderer.CopyFloats(graphic->material, composed);
            // Both are prepared because either may be drawn: the composed one on an image with a
            // filter, the plain one where there is none or no composition can be made.
            for (const MaterialId material : {base, composed}) {
                if (!material) continue;
                for (const float t : moments) {
                    for (const ClipTrack& floats : clip->tracks)
                        if (floats.property == ClipProperty::MaterialFloat && floats.path == track.path) {
                            float v[4];
                            SampleNumbers(floats, t, v);
                            renderer.SetFloat(material, floats.parameter, v[0]);
                        }
                    // Comes after the floats of this moment are set, since their values choose the
                    // variant.
                    renderer.PrepareMaterial(material, shape);
                }
            }
        }
    }
    return true;
}

// Leads from a composed material back to the clip's plain one; a material that is not composed is
// returned as it is.
MaterialId AnimationPlayer::BaseOf(MaterialId material) const {
    for (const StagedMaterial& m : staged_.value())
        if (m.material == material && material) return m.base;
    return material;
}

// Records the resting values of all tracks before anything is sampled. Bindings point at the
// clip's tracks, so the clip must outlive them.
void AnimationPlayer::Bind(const AnimationClip& clip) {
    auto& bindings = bindings_.value();
    bindings.clear();
    bindings.reserve(clip.tracks.size());
    for (const ClipTrack& track : clip.tracks) {
        GameObject* target = track.path.empty() ? gameObject() : gameObject()->FindChild(track.path);
        Binding b;
        b.track = &track;
        if (target) {
            b.object = target;
            b.rect = target->GetComponent<RectTransform>();
            b.group = target->GetComponent<CanvasGroup>();
            b.graphic = target->GetComponent<Graphic>();
            b.image = target->GetComponent<UiImage>();
        }
        // A track without its object or component is dropped and the others still play. The
        // warning comes once per clip, path and property, not on each play.
        if (!target || !Capture(b)) {
            const std::string key = "target:" + clip.name + ":" + track.path + ":" + std::to_string(static_cast<int>(track.property));
            auto& reported = reported_.value();
            if (std::find(reported.begin(), reported.end(), key) == reported.end()) {
                reported.push_back(key);
                Log::Warning("animation: clip \"" + clip.name + "\": " +
                             (target ? "\"" + track.path + "\" has nothing that track moves" : "no object \"" + track.path + "\"") +
                             "; the track is left out");
            }
            continue;
        }
        bindings.push_back(std::move(b));
    }
}

// False means the target lacks the component this property lives on. A track on one axis still
// records both, and Restore writes both back: after a position.x track, y also returns to its
// value at the start.
bool AnimationPlayer::Capture(Binding& b) {
    Rest& r = b.rest;
    RectTransform* rect = b.rect.get();
    Graphic* graphic = b.graphic.get();
    UiImage* image = b.image.get();
    switch (b.track->property) {
    case ClipProperty::Active: r.flag = b.object->activeSelf(); return true;
    case ClipProperty::Position: case ClipProperty::PositionX: case ClipProperty::PositionY:
        if (!rect) return false;
        r.v[0] = rect->anchoredPosition.x, r.v[1] = rect->anchoredPosition.y;
        return true;
    case ClipProperty::Scale: case ClipProperty::ScaleX: case ClipProperty::ScaleY:
        if (!rect) return false;
        r.v[0] = rect->localScale.x, r.v[1] = rect->localScale.y;
        return true;
    case ClipProperty::Size: case ClipProperty::SizeX: case ClipProperty::SizeY:
        if (!rect) return false;
        r.v[0] = rect->sizeDelta.x, r.v[1] = rect->sizeDelta.y;
        return true;
    case ClipProperty::Pivot:
        if (!rect) return false;
        r.v[0] = rect->pivot.x, r.v[1] = rect->pivot.y;
        return true;
    case ClipProperty::Rotation:
        if (!rect) return false;
        r.v[0] = rect->localRotation;
        return true;
    case ClipProperty::Alpha:
        if (!b.group) return false;
        r.v[0] = b.group->alpha;
        return true;
    case ClipProperty::Color: case ClipProperty::ColorA:
        if (!graphic) return false;
        r.v[0] = graphic->color.r, r.v[1] = graphic->color.g, r.v[2] = graphic->color.b, r.v[3] = graphic->color.a;
        return true;
    case ClipProperty::FillAmount:
        if (!image) return false;
        r.v[0] = image->fillAmount;
        return true;
    case ClipProperty::FillMethod:
        if (!image) return false;
        r.whole = static_cast<int>(image->type == ImageType::Filled ? image->fillMethod : FillMethod::None);
        return true;
    case ClipProperty::FillOrigin:
        if (!image) return false;
        r.whole = image->fillOrigin;
        return true;
    case ClipProperty::FillClockwise:
        if (!image) return false;
        r.flag = image->fillClockwise;
        return true;
    // For a Material track this is more than the value to restore: Apply hands it to MaterialFor
    // as the stage to compose with.
    case ClipProperty::Material: case ClipProperty::MaterialFloat:
        if (!graphic) return false;
        r.material = graphic->material;
        return true;
    case ClipProperty::Sprite:
        if (!image) return false;
        r.sprite = image->sprite;
        return true;
    }
    return false;
}

// Capture has already turned down tracks without their component, so a null pointer here means it
// went away during the play, and there is nothing left to put back.
void AnimationPlayer::Restore(Binding& b) {
    const Rest& r = b.rest;
    RectTransform* rect = b.rect.get();
    Graphic* graphic = b.graphic.get();
    UiImage* image = b.image.get();
    switch (b.track->property) {
    case ClipProperty::Active:
        if (GameObject* o = b.object.get()) o->SetActive(r.flag);
        break;
    case ClipProperty::Position: case ClipProperty::PositionX: case ClipProperty::PositionY:
        if (rect) rect->anchoredPosition = {r.v[0], r.v[1]};
        break;
    case ClipProperty::Scale: case ClipProperty::ScaleX: case ClipProperty::ScaleY:
        if (rect) rect->localScale = {r.v[0], r.v[1]};
        break;
    case ClipProperty::Size: case ClipProperty::SizeX: case ClipProperty::SizeY:
        if (rect) rect->sizeDelta = {r.v[0], r.v[1]};
        break;
    case ClipProperty::Pivot:
        if (rect) rect->pivot = {r.v[0], r.v[1]};
        break;
    case ClipProperty::Rotation:
        if (rect) rect->localRotation = r.v[0];
        break;
    case ClipProperty::Alpha:
        if (CanvasGroup* g = b.group.get()) g->alpha = r.v[0];
        break;
    case ClipProperty::Color: case ClipProperty::ColorA:
        if (graphic) graphic->color = {r.v[0], r.v[1], r.v[2], r.v[3]};
        break;
    case ClipProperty::FillAmount:
        if (image) image->fillAmount = r.v[0];
        break;
    case ClipProperty::FillMethod:
        if (image) {
            const auto method = static_cast<FillMethod>(r.whole);
            image->type = method == FillMethod::None ? ImageType::Simple : ImageType::Filled;
            if (method != FillMethod::None) image->fillMethod = method;
        }
        break;
    case ClipProperty::FillOrigin:
        if (image) image->fillOrigin = r.whole;
        break;
    case ClipProperty::FillClockwise:
        if (image) image->fillClockwise = r.flag;
        break;
    case ClipProperty::Material:
        if (graphic) graphic->material = r.material;
        break;
    case ClipProperty::MaterialFloat: break;  // the material is the clip's own; its next play sets it again
    case ClipProperty::Sprite:
        if (image) image->sprite = r.sprite;
        break;
    }
}

// Flags and texts are written once on reaching a key, whereas numbers are written at each sample,
// so other code's changes to an animated number last only until the next one.
void AnimationPlayer::Apply(Binding& b, double t) {
    const ClipTrack& track = *b.track;
    RectTransform* rect = b.rect.get();
    Graphic* graphic = b.graphic.get();
    UiImage* image = b.image.get();
    if (track.kind != ClipValueKind::Number) {
        // Before the first key KeyAt gives 0, so a flag with its first key at 0.5 s already takes
        // that key's value at time 0.
        const int key = static_cast<int>(KeyAt(track, t));
        if (key == b.lastKey) return;  // holds: set once per key, so others may change it meanwhile
        b.lastKey = key;
        const ClipKey& k = track.keys[static_cast<size_t>(key)];
        switch (track.property) {
        case ClipProperty::Active:
            if (GameObject* o = b.object.get()) o->SetActive(k.flag);
            break;
        case ClipProperty::FillClockwise:
            if (image) image->fillClockwise = k.flag;
            break;
        case ClipProperty::FillMethod:
            if (image) {
                const FillMethod method = MethodByName(k.text);
                image->type = method == FillMethod::None ? ImageType::Simple : ImageType::Filled;
                if (method != FillMethod::None) image->fillMethod = method;
            }
            break;
        case ClipProperty::Material:
            if (graphic) {
                graphic->material = k.text.empty() ? MaterialId{} : MaterialFor(k.text, b.rest.material);
                // Remembered so that Sample can notice a material put there by other code. After
                // an empty key it is empty too, and Sample then makes no such check.
                b.put = graphic->material;
            }
            break;
        case ClipProperty::Sprite:
            if (image) {
                // Cleared first, so an empty text or a name without a picture shows no sprite.
                image->sprite = {};
                for (const auto& [name, sprite] : pictures_)
                    if (name == k.text) image->sprite = sprite;
            }
            break;
        default: break;
        }
        return;
    }
    float v[4];
    SampleNumbers(track, t, v);
    switch (track.property) {
    case ClipProperty::Position: if (rect) rect->anchoredPosition = {v[0], v[1]}; break;
    case ClipProperty::PositionX: if (rect) rect->anchoredPosition.x = v[0]; break;
    case ClipProperty::PositionY: if (rect) rect->anchoredPosition.y = v[0]; break;
    case ClipProperty::Scale: if (rect) rect->localScale = {v[0], v[1]}; break;
    case ClipProperty::ScaleX: if (rect) rect->localScale.x = v[0]; break;
    case ClipProperty::ScaleY: if (rect) rect->localScale.y = v[0]; break;
    case ClipProperty::Size: if (rect) rect->sizeDelta = {v[0], v[1]}; break;
    case ClipProperty::SizeX: if (rect) rect->sizeDelta.x = v[0]; break;
    case ClipProperty::SizeY: if (rect) rect->sizeDelta.y = v[0]; break;
    case ClipProperty::Pivot: if (rect) rect->pivot = {v[0], v[1]}; break;
    case ClipProperty::Rotation: if (rect) rect->localRotation = v[0]; break;
    case ClipProperty::Alpha: if (CanvasGroup* g = b.group.get()) g->alpha = v[0]; break;
    case ClipProperty::Color: if (graphic) graphic->color = {v[0], v[1], v[2], v[3]}; break;
    case ClipProperty::ColorA: if (graphic) graphic->color.a = v[0]; break;
    case ClipProperty::FillAmount: if (image) image->fillAmount = v[0]; break;
    // Rounds to the nearest whole number for values from 0 up: halfway from 0 to 3 is 1.5, which
    // gives 2.
    case ClipProperty::FillOrigin: if (image) image->fillOrigin = static_cast<int>(v[0] + 0.5f); break;
    case ClipProperty::MaterialFloat:
        if (graphic && graphic->material)
            if (UiRenderer* ui = UiRenderer::Current(); ui && &ui->renderer() == materialOwner_.value()) {
                // On the clip's material and on every composed one of it, so each image it is
                // on (a picture with its filter, a caption without) moves alike.
                const MaterialId base = BaseOf(graphic->material);
                // The image may carry the composed material, so BaseOf finds the plain one first;
                // the loop then reaches its other compositions from there.
                ui->renderer().SetFloat(base, track.parameter, v[0]);
                for (const StagedMaterial& m : staged_.value())
                    if (m.base == base && m.material) ui->renderer().SetFloat(m.material, track.parameter, v[0]);
            }
        break;
    default: break;
    }
}

void AnimationPlayer::Sample(double t) {
    // Held values first (an object switched on, a material put in), then the numbers, so a
    // material's floats land on the material of this moment.
    for (Binding& b : bindings_.value()) {
        // A material put on the image by someone else meanwhile (a new filter) is its own now:
        // the clip's material goes in again over it, and it is what the image keeps at the end.
        if (b.track->property == ClipProperty::Material && b.put)
            if (Graphic* graphic = b.graphic.get(); graphic && graphic->material != b.put) {
                // The new material becomes both the stage to compose with and the one put back at
                // the end.
                b.rest.material = graphic->material;
                // No key has the index -1, so Apply puts the current key's material in again
                // during this same sample.
                b.lastKey = -1;
            }
    }
    for (Binding& b : bindings_.value())
        if (b.track->kind != ClipValueKind::Number) Apply(b, t);
    for (Binding& b : bindings_.value())
        if (b.track->kind == ClipValueKind::Number) Apply(b, t);
}

// Covers the times after from, up to and including to, so an event on a frame boundary fires once:
// with steps 0.1 to 0.2 and 0.2 to 0.3, one at 0.2 belongs to the first. Begin sets includeFrom,
// as no earlier step could have fired an event at 0.
void AnimationPlayer::FireEvents(double from, double to, bool includeFrom) {
    const AnimationClip* clip = clip_.value();
    if (!clip) return;
    for (const ClipEvent& e : clip->events) {
        // Events are sorted by time, so nothing after this one can be due.
        if (e.t > to + kTimeSlack) break;
        if (e.t < from - kTimeSlack || (!includeFrom && e.t <= from + kTimeSlack)) continue;
        // Without a receiver set, the player's own object takes the calls; the first of its
        // components that knows the name answers.
        GameObject* receiver = eventReceiver ? eventReceiver.get() : gameObject();
        const std::function<void()>* handler = nullptr;
        if (receiver)
            for (const auto& component : receiver->components())
                if ((handler = component->FindControlHandler(e.call))) break;
        if (!handler) {
            const std::string key = "call:" + e.call;
            auto& reported = reported_.value();
            if (std::find(reported.begin(), reported.end(), key) == reported.end()) {
                reported.push_back(key);
                Log::Warning("animation: clip \"" + clip->name + "\" calls \"" + e.call + "\", which nothing on " +
                             (receiver ? receiver->name() : std::string("the receiver")) + " answers");
            }
            continue;
        }
        (*handler)();
        if (clip_.value() != clip) return;  // the call replaced or stopped the clip
    }
}

// Does nothing when no clip plays, so Stop, OnDisable and OnDestroy may call it freely.
void AnimationPlayer::RestoreAndClear() {
    if (!clip_.value()) return;
    // Cleared before the values are put back: Restore may switch objects on or off, and a call
    // that comes back here meanwhile must return at once and leave the bindings alone.
    clip_ = nullptr;
    time_ = 0.0;
    auto& bindings = bindings_.value();
    // Backwards, so a property moved by two tracks ends on the value before the first.
    for (size_t i = bindings.size(); i-- > 0;) Restore(bindings[i]);
    bindings.clear();
}

}  // namespace kn
