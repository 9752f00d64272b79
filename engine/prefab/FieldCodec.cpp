/*
 * Converts component fields to and from the JSON of a template. Each Read checks the JSON kind,
 * fills the field and returns true, or records an error in the reader and returns false; each
 * Write returns JSON, or null with an error in the writer when the value cannot be expressed.
 * References to objects take two steps: Read queues the path, and RunDeferred resolves it against
 * the root of the template. Writing turns an object back into a path and proves it by resolving it
 * again, so both directions depend on the same path rules.
 */
#include "engine/prefab/FieldCodec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/text/HtmlColor.h"

namespace kn {

const char* FieldKindName(FieldKind kind) {
    // There is no default case, so a compiler can warn when a new kind lacks a name; the return
    // after the switch covers a value outside the enumeration.
    switch (kind) {
        case FieldKind::Flag: return "flag";
        case FieldKind::Whole: return "whole number";
        case FieldKind::Decimal: return "number";
        case FieldKind::Text: return "text";
        case FieldKind::Colour: return "colour";
        case FieldKind::Vector: return "vector";
        case FieldKind::Enumeration: return "value name";
        case FieldKind::ObjectReference: return "object path";
        case FieldKind::ComponentReference: return "component (object path)";
        case FieldKind::Picture: return "picture name";
        case FieldKind::Sound: return "sound name";
        case FieldKind::Font: return "font name";
        case FieldKind::List: return "list";
        case FieldKind::Record: return "record";
    }
    return "value";
}

// Each part appears only if it is set, and the separator depends on what came before. File
// "menu.json", object "Row", field "color" and message "bad" give "menu.json: object 'Row', color:
// bad"; with the message alone the result is just "bad".
std::string TemplateError::ToString() const {
    std::string out = file;
    if (!object.empty()) out += (out.empty() ? "" : ": ") + std::string("object '") + object + "'";
    if (!field.empty()) out += (out.empty() ? "" : ", ") + field;
    out += (out.empty() ? "" : ": ") + message;
    return out;
}

// Returns false in every case so that a codec can record the error and leave in one statement.
// Errors are collected and not thrown, so reading can go on and report several at once.
bool FieldReader::Fail(std::string message) {
    errors_.push_back({file_, object_, field_, std::move(message)});
    return false;
}

void FieldReader::Defer(DeferredWork work) {
    // The current object and field are saved with the work, because the reader will have moved on
    // by the time it runs.
    deferred_.push_back({object_, field_, current_, std::move(work)});
}

// Call this once the objects under root exist, since the queued work looks them up by path. Object
// and field are put back first, so that an error raised by the work names the place where the path
// was read. Work queued with no current object resolves from the root.
void FieldReader::RunDeferred(const GameObject& root) {
    for (auto& d : deferred_) {
        object_ = d.object;
        field_ = d.field;
        d.work(root, d.from ? *d.from : root, *this);
    }
    deferred_.clear();
}

// Walks the path one part at a time, starting at from, or at root after a leading slash. From
// "Row", the path "../Icon" goes up to the parent and then down to its child "Icon". Empty parts
// and "." are skipped, so "a//b" equals "a/b" and an empty path gives from itself.
const GameObject* FieldReader::Resolve(const GameObject& root, const GameObject& from, std::string_view path) {
    const GameObject* at = &from;
    if (!path.empty() && path.front() == '/') {
        at = &root;
        path.remove_prefix(1);
    }
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // With no slash left the rest becomes empty, which ends the loop after this last part.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (at == &root) return nullptr;  // above the template
            at = at->parent();
            continue;
        }
        at = at->FindChild(part);
        if (!at) return nullptr;
    }
    return at;
}

Json FieldWriter::Fail(std::string message) {
    // The file is left empty, and TemplateError::ToString then starts with the object.
    errors_.push_back({"", object_, field_, std::move(message)});
    return nullptr;
}

// Gives a path that Resolve will lead back to this object, or an empty string after recording an
// error. With a root holding "Row", which holds "Icon": written from Row, Icon is "Icon"; written
// from Icon, Row is "/Row" and the root is "/". Callers test for the empty string and must not
// report the failure again.
std::string FieldWriter::PathOf(const GameObject* object) {
    const GameObject* from = current_ ? current_ : &root_;
    if (object == from) return ".";
    // Below the object being written: a relative path; elsewhere: from the root.
    const GameObject* top = object->IsChildOf(from) ? from : &root_;
    std::string path;
    // Climbs from the object to top, putting each name in front. Running out of parents before top
    // means that the object is not in this template.
    for (const GameObject* o = object; o != top; o = o->parent()) {
        if (!o) {
            Fail("refers to an object outside its template");
            return {};
        }
        path = o->name() + (path.empty() ? "" : "/") + path;
    }
    if (top == &root_ && from != &root_) path = "/" + path;
    if (top == &root_ && path.empty()) path = "/";
    // Names need not be unique among siblings, and FindChild gives a single match, so the finished
    // path is resolved once more. Without this check a reference to the second of two children
    // called "Icon" would be read back as another object.
    if (FieldReader::Resolve(root_, *from, path) != object) {
        Fail("refers to '" + path + "', which an earlier object of the same name hides");
        return {};
    }
    return path;
}

// Writes the shortest decimal that reads back as the same float. Widening 0.1f directly would give
// 0.10000000149011612; going through the text "0.1" gives the double 0.1. Infinity and NaN become
// null, as JSON has no numbers for them.
Json JsonNumber(float value) {
    if (!std::isfinite(value)) return nullptr;
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    double parsed = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), parsed);
    // Whole values are written without a fraction, so 2.0f becomes 2. The limit keeps the cast
    // well within the range of int64_t.
    if (parsed == std::floor(parsed) && std::fabs(parsed) < 1e15) return static_cast<int64_t>(parsed);
    return parsed;
}

// The phrases carry their article because callers place them directly after "found ".
const char* JsonKindName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "a record";
        case Json::value_t::array: return "a list";
        case Json::value_t::string: return "a text";
        case Json::value_t::boolean: return "a flag";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "a number";
        default: return "something else";
    }
}

namespace {

// The array out must have room for maxCount values. Elements missing from a shorter list are left
// untouched, so callers zero the array first. A bad element stops the loop with out partly filled,
// which is why callers read into a local array and assign the field only on success.
bool ReadFloats(const Json& value, float* out, size_t minCount, size_t maxCount, FieldReader& reader) {
    if (!value.is_array() || value.size() < minCount || value.size() > maxCount) {
        const std::string shape = minCount == maxCount ? std::to_string(minCount) : std::to_string(minCount) + " to " + std::to_string(maxCount);
        return reader.Fail("expected a list of " + shape + " numbers, found " + (value.is_array() ? "a list of " + std::to_string(value.size()) : std::string(JsonKindName(value))));
    }
    for (size_t i = 0; i < value.size(); ++i)
        if (!FieldCodec<float>::Read(value[i], out[i], reader)) return false;
    return true;
}

std::string ColourText(float r, float g, float b, float a) {
    // Clamps before scaling, so 1.5 is written as FF, and rounds to the nearest step: 0.5 * 255 =
    // 127.5 becomes 128, or 80 in hexadecimal.
    auto byte = [](float c) { return static_cast<unsigned>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
    char buffer[16];
    // Alpha is left out when it rounds to 255, so (1, 0.5, 0, 1) gives "#FF8000" and the same
    // colour with alpha 0.5 gives "#FF800080".
    if (byte(a) == 255) std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", byte(r), byte(g), byte(b));
    else std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", byte(r), byte(g), byte(b), byte(a));
    return buffer;
}

// On success an empty name means that the JSON was null, that is, no asset. An empty string in the
// JSON is refused, so the two cannot be confused.
bool ReadAssetName(const Json& value, FieldReader& reader, std::string& name, const char* what) {
    if (value.is_null()) {
        name.clear();
        return true;
    }
    if (!value.is_string() || value.get_ref<const std::string&>().empty())
        return reader.Fail(std::string("expected the name of a ") + what + " of the package, found " + JsonKindName(value));
    name = value.get<std::string>();
    return true;
}

}  // namespace

bool FieldCodec<bool>::Read(const Json& value, bool& out, FieldReader& reader) {
    if (!value.is_boolean()) return reader.Fail(std::string("expected true or false, found ") + JsonKindName(value));
    out = value.get<bool>();
    return true;
}

bool FieldCodec<int>::Read(const Json& value, int& out, FieldReader& reader) {
    // A number written with a fraction, such as 3.0, does not count as an integer and is refused,
    // with its text in the message.
    if (value.is_number_integer()) {
        const auto v = value.get<int64_t>();
        // The value is tested in 64 bits before it is narrowed: 3000000000 is reported as out of
        // range and does not wrap to a negative int.
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
            out = static_cast<int>(v);
            return true;
        }
        return reader.Fail("the whole number " + value.dump() + " is out of range");
    }
    return reader.Fail(std::string("expected a whole number, found ") + (value.is_number() ? value.dump() : JsonKindName(value)));
}

bool FieldCodec<uint32_t>::Read(const Json& value, uint32_t& out, FieldReader& reader) {
    if (value.is_number_integer()) {
        const auto v = value.get<int64_t>();
        // Accepts 0 to 4294967295; -1 is an error and does not turn into the largest seed.
        if (v >= 0 && v <= std::numeric_limits<uint32_t>::max()) {
            out = static_cast<uint32_t>(v);
            return true;
        }
        return reader.Fail("the whole number " + value.dump() + " is out of range");
    }
    return reader.Fail(std::string("expected a whole number, found ") + (value.is_number() ? value.dump() : JsonKindName(value)));
}

bool FieldCodec<float>::Read(const Json& value, float& out, FieldReader& reader) {
    if (!value.is_number()) return reader.Fail(std::string("expected a number, found ") + JsonKindName(value));
    const double v = value.get<double>();
    // The range is tested as a double because converting a double beyond the float range is
    // undefined; 1e39 stops here. Integers are accepted too, so 2 is as good as 2.0.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
        return reader.Fail("the number " + value.dump() + " is out of range");
    out = static_cast<float>(v);
    return true;
}

bool FieldCodec<std::string>::Read(const Json& value, std::string& out, FieldReader& reader) {
    // An empty text is a valid value here, unlike an empty asset name or object path.
    if (!value.is_string()) return reader.Fail(std::string("expected a text, found ") + JsonKindName(value));
    out = value.get<std::string>();
    return true;
}

bool FieldCodec<Color>::Read(const Json& value, Color& out, FieldReader& reader) {
    if (!value.is_string()) return reader.Fail(std::string("expected a colour such as \"#FF8800\", found ") + JsonKindName(value));
    auto colour = ParseHtmlColor(value.get_ref<const std::string&>());
    if (!colour) return reader.Fail("'" + value.get<std::string>() + "' is not a colour (\"#RRGGBB\", \"#RRGGBBAA\" or a colour name)");
    out = *colour;
    return true;
}

Json FieldCodec<Color>::Write(const Color& value, FieldWriter&) { return ColourText(value.r, value.g, value.b, value.a); }

// Reads through the Color codec, so both colour types accept the same notations and give the same
// messages.
bool FieldCodec<ParticleColor>::Read(const Json& value, ParticleColor& out, FieldReader& reader) {
    Color colour;
    if (!FieldCodec<Color>::Read(value, colour, reader)) return false;
    out = {colour.r, colour.g, colour.b, colour.a};
    return true;
}

Json FieldCodec<ParticleColor>::Write(const ParticleColor& value, FieldWriter&) {
    return ColourText(value.r, value.g, value.b, value.a);
}

bool FieldCodec<Vec2>::Read(const Json& value, Vec2& out, FieldReader& reader) {
    float v[2] = {};
    if (!ReadFloats(value, v, 2, 2, reader)) return false;
    out = {v[0], v[1]};
    return true;
}

Json FieldCodec<Vec2>::Write(const Vec2& value, FieldWriter&) { return Json::array({JsonNumber(value.x), JsonNumber(value.y)}); }

// Two numbers are enough: [1, 2] leaves the third at its initial 0. Write gives all three, so a
// short list comes back longer.
bool FieldCodec<ParticleVector>::Read(const Json& value, ParticleVector& out, FieldReader& reader) {
    float v[3] = {};
    if (!ReadFloats(value, v, 2, 3, reader)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

Json FieldCodec<ParticleVector>::Write(const ParticleVector& value, FieldWriter&) {
    return Json::array({JsonNumber(value.x), JsonNumber(value.y), JsonNumber(value.z)});
}

bool FieldCodec<UvRect>::Read(const Json& value, UvRect& out, FieldReader& reader) {
    float v[4] = {};
    if (!ReadFloats(value, v, 4, 4, reader)) return false;
    // Filled in the order in which UvRect declares its members; Write lists u, v, w, h, and the
    // two orders have to agree.
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

Json FieldCodec<UvRect>::Write(const UvRect& value, FieldWriter&) {
    return Json::array({JsonNumber(value.u), JsonNumber(value.v), JsonNumber(value.w), JsonNumber(value.h)});
}

bool FieldCodec<Sprite>::Read(const Json& value, Sprite& out, FieldReader& reader) {
    std::string name;
    if (!ReadAssetName(value, reader, name, "picture")) return false;
    if (name.empty()) {
        // Null resets the field, so a template can clear a picture that the component's
        // constructor set.
        out = {};
        return true;
    }
    auto sprite = reader.assets().Picture(name);
    if (!sprite) return reader.Fail("no picture named '" + name + "' in the package");
    out = *sprite;
    return true;
}

Json FieldCodec<Sprite>::Write(const Sprite& value, FieldWriter& writer) {
    if (!value.texture) return nullptr;
    // The name is found from the texture alone; the TextureId codec relies on this when it passes
    // a Sprite with nothing else filled in.
    std::string name = writer.assets().PictureName(value.texture);
    if (name.empty()) return writer.Fail("shows a picture that is not one of the package's");
    return name;
}

// Looks the name up as a sprite and keeps only its texture, so an unknown picture fails with the
// same message as for a sprite.
bool FieldCodec<TextureId>::Read(const Json& value, TextureId& out, FieldReader& reader) {
    Sprite sprite;
    if (!FieldCodec<Sprite>::Read(value, sprite, reader)) return false;
    out = sprite.texture;
    return true;
}

Json FieldCodec<TextureId>::Write(const TextureId& value, FieldWriter& writer) {
    return FieldCodec<Sprite>::Write(Sprite{value, {}, {}}, writer);
}

bool FieldCodec<ParticlePicture>::Read(const Json& value, ParticlePicture& out, FieldReader& reader) {
    Sprite sprite;
    if (!FieldCodec<Sprite>::Read(value, sprite, reader)) return false;
    out.id = sprite.texture.id;
    return true;
}

Json FieldCodec<ParticlePicture>::Write(const ParticlePicture& value, FieldWriter& writer) {
    // The cast returns the id to the type TextureId holds, so the name lookup for textures can be
    // reused.
    return FieldCodec<TextureId>::Write(TextureId{static_cast<uint32_t>(value.id)}, writer);
}

bool FieldCodec<std::shared_ptr<const AudioClip>>::Read(const Json& value, std::shared_ptr<const AudioClip>& out,
                                                         FieldReader& reader) {
    std::string name;
    if (!ReadAssetName(value, reader, name, "sound")) return false;
    if (name.empty()) {
        out = nullptr;
        return true;
    }
    // Assigned before the test, so an unknown name leaves the field null, whereas an unknown
    // picture leaves the sprite as it was.
    out = reader.assets().Sound(name);
    if (!out) return reader.Fail("no sound named '" + name + "' in the package");
    return true;
}

Json FieldCodec<std::shared_ptr<const AudioClip>>::Write(const std::shared_ptr<const AudioClip>& value,
                                                          FieldWriter& writer) {
    if (!value) return nullptr;
    // The sound is identified by its pointer, so an equal clip loaded elsewhere has no name here.
    std::string name = writer.assets().SoundName(value.get());
    if (name.empty()) return writer.Fail("holds a sound that is not one of the package's");
    return name;
}

// On success an empty path stands for null, meaning no object, while "." means the object itself.
// Each caller decides whether no object is acceptable.
bool ReadObjectPath(const Json& value, FieldReader& reader, std::string& path) {
    if (value.is_null()) {
        path.clear();
        return true;
    }
    if (!value.is_string() || value.get_ref<const std::string&>().empty())
        return reader.Fail(std::string("expected the path of an object of this template (\".\" for this object), found ") +
                           JsonKindName(value));
    path = value.get<std::string>();
    return true;
}

bool FieldCodec<Ref<GameObject>>::Read(const Json& value, Ref<GameObject>& out, FieldReader& reader) {
    // Cleared first, so that a failed read or a path that resolves to nothing leaves no earlier
    // target behind.
    out = nullptr;
    std::string path;
    if (!ReadObjectPath(value, reader, path)) return false;
    if (path.empty()) return true;
    // Captures the field by reference, so the component must neither move nor be destroyed before
    // RunDeferred.
    reader.Defer([&out, path](const GameObject& root, const GameObject& from, FieldReader& r) {
        const GameObject* object = FieldReader::Resolve(root, from, path);
        if (!object) {
            r.Fail("no object '" + path + "' in this template");
            return;
        }
        // Resolve works on const objects because the writer uses it too; the reference itself
        // needs a mutable one.
        out = const_cast<GameObject*>(object);
    });
    return true;
}

Json FieldCodec<Ref<GameObject>>::Write(const Ref<GameObject>& value, FieldWriter& writer) {
    if (!value) return nullptr;
    std::string path = writer.PathOf(value.get());
    // PathOf has already recorded why there is no path, so null is returned without another error.
    if (path.empty()) return nullptr;
    return path;
}

}  // namespace kn
