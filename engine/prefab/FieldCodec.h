#pragma once
// How one value type of a serialisable field reads from and writes to a template's JSON.
// FieldCodec<T> is specialised per value type; a field of a type without one does not compile.
// Each specialisation has
//   static constexpr FieldKind kind;
//   static bool Read(const Json& value, T& out, FieldReader& reader);   false after reader.Fail
//   static Json Write(const T& value, FieldWriter& writer);
// and, for types that refer to parts of the template, Remap(T&, const CloneMap&), which the
// copy of a template runs so the copy's references point at the copy's own parts.
// Other layers (the system) add codecs for their own value types the same way.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/particles/ParticleEmitter.h"
#include "engine/prefab/TemplateAssets.h"
#include "engine/render/Affine2D.h"
#include "engine/render/Color.h"
#include "engine/render/Quad.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"

namespace kn {

using Json = nlohmann::ordered_json;

enum class FieldKind {
    Flag,        // true / false
    Whole,       // a whole number
    Decimal,     // any finite number
    Text,        // a string
    Colour,      // HTML notation, "#RRGGBB" or "#RRGGBBAA" (or a colour name)
    Vector,      // [x, y] or [x, y, z]
    Enumeration, // a value name
    ObjectReference,     // path of an object of the same template ("." is its root)
    ComponentReference,  // path of the object that carries it
    Picture,     // asset name of a picture of the package
    Sound,       // asset name of a sound of the package
    Font,        // font name
    List,        // [ ... ] of one kind
    Record,      // { ... } of named parts
};
const char* FieldKindName(FieldKind kind);

// A place in a template, for error lines: file, object path ("hearts/Emitter"), field
// ("UiImage.sprite"), and what is wrong.
struct TemplateError {
    std::string file;
    std::string object;
    std::string field;
    std::string message;
    std::string ToString() const;
};

// The reading of one template: where it is, what it may name, what went wrong so far.
class FieldReader {
public:
    FieldReader(std::string file, TemplateAssets& assets) : file_(std::move(file)), assets_(assets) {}

    TemplateAssets& assets() { return assets_; }
    // The object being read (its path for messages); references start from it.
    void SetObject(std::string path, const GameObject* object = nullptr) {
        object_ = std::move(path);
        current_ = object;
    }
    void SetField(std::string field) { field_ = std::move(field); }
    const std::string& object() const { return object_; }

    // Records an error at the current place; always false, so codecs can `return Fail(...)`.
    bool Fail(std::string message);
    // Work that needs the whole tree (references), run at the current place once it is built;
    // `from` is the object whose component is being read.
    using DeferredWork = std::function<void(const GameObject& root, const GameObject& from, FieldReader&)>;
    void Defer(DeferredWork work);
    void RunDeferred(const GameObject& root);

    const std::vector<TemplateError>& errors() const { return errors_; }
    std::vector<TemplateError> TakeErrors() { return std::move(errors_); }

    // The object at `path` from `from`: names of children separated by "/", "." for `from`
    // itself, ".." for its parent; a leading "/" starts at the template's root ("/" alone is the
    // root). Null when it names no object of the template.
    static const GameObject* Resolve(const GameObject& root, const GameObject& from, std::string_view path);

private:
    struct Deferred {
        std::string object, field;
        const GameObject* from;
        DeferredWork work;
    };
    std::string file_;
    TemplateAssets& assets_;
    std::string object_;
    const GameObject* current_ = nullptr;
    std::string field_;
    std::vector<TemplateError> errors_;
    std::vector<Deferred> deferred_;
};

// The writing of one template.
class FieldWriter {
public:
    FieldWriter(const GameObject& root, TemplateAssets& assets) : root_(root), assets_(assets) {}
    TemplateAssets& assets() { return assets_; }
    const GameObject& root() const { return root_; }
    void SetObject(std::string path, const GameObject* object = nullptr) {
        object_ = std::move(path);
        current_ = object;
    }
    void SetField(std::string field) { field_ = std::move(field); }
    // Records an error; writing goes on and the value is written as null.
    Json Fail(std::string message);
    // The path of `object` that reads back as the same object from the object being written:
    // relative below it, else from the root ("/a/b"); empty (after Fail) when it is outside the
    // template or a sibling of the same name comes first.
    std::string PathOf(const GameObject* object);
    std::vector<TemplateError> TakeErrors() { return std::move(errors_); }

private:
    const GameObject& root_;
    TemplateAssets& assets_;
    const GameObject* current_ = nullptr;
    std::string object_, field_;
    std::vector<TemplateError> errors_;
};

// The shortest decimal that reads back as the same float (0.1f is 0.1, not 0.100000001).
Json JsonNumber(float value);
// "text", "number", "list", ... for messages.
const char* JsonKindName(const Json& value);

template <class T, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static constexpr FieldKind kind = FieldKind::Flag;
    static bool Read(const Json& value, bool& out, FieldReader& reader);
    static Json Write(const bool& value, FieldWriter&) { return value; }
};
template <>
struct FieldCodec<int> {
    static constexpr FieldKind kind = FieldKind::Whole;
    static bool Read(const Json& value, int& out, FieldReader& reader);
    static Json Write(const int& value, FieldWriter&) { return value; }
};
template <>
struct FieldCodec<uint32_t> {
    static constexpr FieldKind kind = FieldKind::Whole;
    static bool Read(const Json& value, uint32_t& out, FieldReader& reader);
    static Json Write(const uint32_t& value, FieldWriter&) { return value; }
};
template <>
struct FieldCodec<float> {
    static constexpr FieldKind kind = FieldKind::Decimal;
    static bool Read(const Json& value, float& out, FieldReader& reader);
    static Json Write(const float& value, FieldWriter&) { return JsonNumber(value); }
};
template <>
struct FieldCodec<std::string> {
    static constexpr FieldKind kind = FieldKind::Text;
    static bool Read(const Json& value, std::string& out, FieldReader& reader);
    static Json Write(const std::string& value, FieldWriter&) { return value; }
};
template <>
struct FieldCodec<Color> {
    static constexpr FieldKind kind = FieldKind::Colour;
    static bool Read(const Json& value, Color& out, FieldReader& reader);
    static Json Write(const Color& value, FieldWriter&);
};
template <>
struct FieldCodec<ParticleColor> {
    static constexpr FieldKind kind = FieldKind::Colour;
    static bool Read(const Json& value, ParticleColor& out, FieldReader& reader);
    static Json Write(const ParticleColor& value, FieldWriter& writer);
};
template <>
struct FieldCodec<Vec2> {
    static constexpr FieldKind kind = FieldKind::Vector;
    static bool Read(const Json& value, Vec2& out, FieldReader& reader);
    static Json Write(const Vec2& value, FieldWriter&);
};
template <>
struct FieldCodec<ParticleVector> {
    static constexpr FieldKind kind = FieldKind::Vector;
    static bool Read(const Json& value, ParticleVector& out, FieldReader& reader);
    static Json Write(const ParticleVector& value, FieldWriter&);
};
template <>
struct FieldCodec<UvRect> {
    static constexpr FieldKind kind = FieldKind::Vector;
    static bool Read(const Json& value, UvRect& out, FieldReader& reader);
    static Json Write(const UvRect& value, FieldWriter&);
};
// Pictures: a whole picture of the package by asset name; null is none.
template <>
struct FieldCodec<Sprite> {
    static constexpr FieldKind kind = FieldKind::Picture;
    static bool Read(const Json& value, Sprite& out, FieldReader& reader);
    static Json Write(const Sprite& value, FieldWriter& writer);
};
template <>
struct FieldCodec<TextureId> {
    static constexpr FieldKind kind = FieldKind::Picture;
    static bool Read(const Json& value, TextureId& out, FieldReader& reader);
    static Json Write(const TextureId& value, FieldWriter& writer);
};
template <>
struct FieldCodec<ParticlePicture> {
    static constexpr FieldKind kind = FieldKind::Picture;
    static bool Read(const Json& value, ParticlePicture& out, FieldReader& reader);
    static Json Write(const ParticlePicture& value, FieldWriter& writer);
};
template <>
struct FieldCodec<std::shared_ptr<const AudioClip>> {
    static constexpr FieldKind kind = FieldKind::Sound;
    static bool Read(const Json& value, std::shared_ptr<const AudioClip>& out, FieldReader& reader);
    static Json Write(const std::shared_ptr<const AudioClip>& value, FieldWriter& writer);
};

// A reference to an object of the same template, by path (see FieldReader::Resolve); null is none. A path that names no
// object is a load error; so is, for a component reference, an object without that component.
bool ReadObjectPath(const Json& value, FieldReader& reader, std::string& path);

template <>
struct FieldCodec<Ref<GameObject>> {
    static constexpr FieldKind kind = FieldKind::ObjectReference;
    static bool Read(const Json& value, Ref<GameObject>& out, FieldReader& reader);
    static Json Write(const Ref<GameObject>& value, FieldWriter& writer);
    static void Remap(Ref<GameObject>& value, const CloneMap& map) { value = map.Remap(value); }
};

template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static constexpr FieldKind kind = FieldKind::ComponentReference;
    static bool Read(const Json& value, Ref<T>& out, FieldReader& reader) {
        out = nullptr;
        std::string path;
        if (!ReadObjectPath(value, reader, path)) return false;
        if (path.empty()) return true;
        reader.Defer([&out, path](const GameObject& root, const GameObject& from, FieldReader& r) {
            const GameObject* object = FieldReader::Resolve(root, from, path);
            if (!object) {
                r.Fail("no object '" + path + "' in this template");
                return;
            }
            T* component = object->GetComponent<T>();
            if (!component) {
                r.Fail("the object '" + path + "' has no component of the kind this field takes");
                return;
            }
            out = component;
        });
        return true;
    }
    static Json Write(const Ref<T>& value, FieldWriter& writer) {
        if (!value) return nullptr;
        std::string path = writer.PathOf(value->gameObject());
        if (path.empty()) return nullptr;
        return path;
    }
    static void Remap(Ref<T>& value, const CloneMap& map) { value = map.Remap(value); }
};

template <class T>
concept RemappableField = requires(T& value, const CloneMap& map) { FieldCodec<T>::Remap(value, map); };

template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr FieldKind kind = FieldKind::List;
    static constexpr FieldKind elementKind = FieldCodec<T>::kind;
    static bool Read(const Json& value, std::vector<T>& out, FieldReader& reader) {
        if (!value.is_array()) return reader.Fail(std::string("expected a list, found ") + JsonKindName(value));
        // Sized first and never resized after: deferred references write into the elements.
        out.assign(value.size(), T{});
        bool ok = true;
        for (size_t i = 0; i < value.size(); ++i) ok = FieldCodec<T>::Read(value[i], out[i], reader) && ok;
        return ok;
    }
    static Json Write(const std::vector<T>& value, FieldWriter& writer) {
        Json list = Json::array();
        for (const T& element : value) list.push_back(FieldCodec<T>::Write(element, writer));
        return list;
    }
    static void Remap(std::vector<T>& value, const CloneMap& map)
        requires RemappableField<T>
    {
        for (T& element : value) FieldCodec<T>::Remap(element, map);
    }
};

}  // namespace kn
