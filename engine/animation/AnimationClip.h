#pragma once
// An authored animation clip: keyframed tracks on properties of objects under the player that
// plays it, and events that call named operations of components. Clips are JSON files:
//
//   {"name": "wipeleft", "length": 0.9,
//    "materials": {"reveal": "programs/reveal-shape.frag"},
//    "tracks": [
//      {"path": "Mask", "property": "fillAmount",
//       "keys": [{"t": 0, "v": 0, "ease": "inOutCubic"}, {"t": 0.9, "v": 1}]},
//      {"path": "Mask/Incoming/Picture", "property": "material", "keys": [{"t": 0, "v": "reveal"}]},
//      {"path": "Mask/Incoming/Picture", "property": "material.progress", "keys": [...]}],
//    "events": [{"t": 0.9, "call": "Copy"}]}
//
// "path" names an object below the player's object ("a/b" walks down, "" or "." is the
// player's own object). "t" is seconds from the clip's start, 0 … length, keys in rising order.
// A key's "ease" shapes the way from it to the next key: a curve of the value animations
// (engine/tween/Ease.h) written in lower camel case ("linear", "outQuad", "inOutCubic"), or
// "step", which holds the key's value until the next key. The default is "linear".
// Properties and their values:
//   active                       true / false                    the object's active flag
//   position, scale, size, pivot [x, y]                          RectTransform anchoredPosition,
//   position.x, position.y, scale.x, scale.y, size.x, size.y     localScale, sizeDelta, pivot
//   rotation                     degrees (counter-clockwise)
//   alpha                        0 … 1                            CanvasGroup opacity
//   color                        [r, g, b, a] (0 … 1)             the object's first graphic
//   color.a                      0 … 1
//   fillAmount                   0 … 1                            UiImage (a mask's fill too)
//   fillMethod                   "none" "horizontal" "vertical" "radial360"
//   fillOrigin                   whole number                     fillClockwise: true / false
//   material                     a name from "materials", or "" for none
//   material.NAME                a named float of the graphic's material
//   sprite                       a picture name the player was given, or "" for none
// Numbers, vectors and colours are interpolated; flags and texts hold from their key on.
// Reading is pure data work (any thread); a clip with any problem is not made.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tween/Ease.h"

namespace kn {

enum class ClipProperty {
    Active, Position, PositionX, PositionY, Scale, ScaleX, ScaleY, Size, SizeX, SizeY, Pivot, Rotation,
    Alpha, Color, ColorA, FillAmount, FillMethod, FillOrigin, FillClockwise, Material, MaterialFloat, Sprite,
};

// How a property's values read: numbers (1 to 4 of them) interpolate, the others hold.
enum class ClipValueKind { Number, Flag, Text };

struct ClipKey {
    float t = 0.0f;
    float v[4] = {0, 0, 0, 0};  // Number
    bool flag = false;          // Flag
    std::string text;           // Text
    Ease ease = Ease::Linear;
    bool step = false;  // hold until the next key
};

struct ClipTrack {
    std::string path;
    ClipProperty property = ClipProperty::Alpha;
    std::string parameter;  // material.NAME: NAME
    ClipValueKind kind = ClipValueKind::Number;
    int width = 1;  // numbers per key
    std::vector<ClipKey> keys;
};

struct ClipEvent {
    float t = 0.0f;
    std::string call;
};

struct ClipMaterial {
    std::string name;
    std::string program;  // path of the fragment program, resolved against the clip's folder
};

struct AnimationClip {
    std::string name;  // the trigger that plays it
    float length = 0.0f;
    std::vector<ClipMaterial> materials;
    std::vector<ClipTrack> tracks;
    std::vector<ClipEvent> events;  // in rising time

    // Reads a clip; on failure returns null and `error` says what and where ("tracks[2].keys[0]:
    // t 1.5 is past the clip's length 1"). `folder` resolves the material programs' paths.
    static std::shared_ptr<const AnimationClip> Read(std::string_view json, std::string_view folder,
                                                     std::string& error);
    static std::shared_ptr<const AnimationClip> ReadFile(const std::string& path, std::string& error);
};

// The clips of every *.json file in a folder, by name, read once per folder for the life of
// the program and shared (clips are immutable). Files that fail are logged and left out; two
// clips of one name keep the first in file-name order (logged).
struct AnimationClipSet {
    std::vector<std::shared_ptr<const AnimationClip>> clips;  // by name
    const AnimationClip* Find(std::string_view name) const;

    static std::shared_ptr<const AnimationClipSet> LoadFolder(const std::string& folder);
};

}  // namespace kn
