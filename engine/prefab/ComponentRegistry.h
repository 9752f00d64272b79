#pragma once
// The component types that object templates may hold, each with its serialisable fields
// declared once. The one declaration serves reading a template, writing it back, and copying:
// when a template is copied into a scene, the copy's declared references are pointed at the
// copy's own parts. Fields not declared are runtime state: a template never carries them.
//
//   registry.Register<UiImage>("UiImage")
//       .Field("color", &UiImage::color)
//       .Field("sprite", &UiImage::sprite)
//       .Enum("imageType", &UiImage::type, {{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}});
//
// Register types before templates are read (at start-up, main thread); reading may then run
// on any thread.
#include <cassert>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/prefab/FieldCodec.h"

namespace kn {

// The fonts a template may name: the theme fonts and the fallback.
bool IsKnownFontName(std::string_view name);
std::string KnownFontNameList();

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Text;
    FieldKind elementKind = FieldKind::Text;  // for lists
    std::vector<std::string> valueNames;      // for enumerations
    std::function<bool(Component&, const Json&, FieldReader&)> read;
    std::function<Json(const Component&, FieldWriter&)> write;
    std::function<void(Component&, const CloneMap&)> remap;  // null unless it holds references
};

struct ComponentType {
    std::string name;
    std::type_index type{typeid(void)};
    std::function<std::unique_ptr<Component>()> make;
    std::vector<FieldInfo> fields;

    const FieldInfo* FindField(std::string_view fieldName) const;
    // "color, sprite, type" for messages.
    std::string FieldNames() const;
};

template <class C>
class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(ComponentType& type) : type_(&type) {}

    // A field that is a data member of C or of one of its bases.
    template <class M, class B>
        requires std::is_base_of_v<B, C>
    ComponentTypeBuilder& Field(std::string name, M B::*member) {
        return Accessor<M>(std::move(name), [member](C& c) -> M& { return c.*member; });
    }

    // A field reached through `get(C&) -> M&` (a member of a member, say).
    template <class M, class Get>
    ComponentTypeBuilder& Accessor(std::string name, Get get) {
        FieldInfo field;
        field.name = std::move(name);
        field.kind = FieldCodec<M>::kind;
        if constexpr (requires { FieldCodec<M>::elementKind; }) field.elementKind = FieldCodec<M>::elementKind;
        field.read = [get](Component& c, const Json& value, FieldReader& reader) {
            return FieldCodec<M>::Read(value, get(static_cast<C&>(c)), reader);
        };
        field.write = [get](const Component& c, FieldWriter& writer) {
            return FieldCodec<M>::Write(get(const_cast<C&>(static_cast<const C&>(c))), writer);
        };
        if constexpr (RemappableField<M>) {
            field.remap = [get](Component& c, const CloneMap& map) { FieldCodec<M>::Remap(get(static_cast<C&>(c)), map); };
        }
        return Add(std::move(field));
    }

    // A field read through `get(const C&) -> M` and written through `set(C&, M) -> std::string`,
    // for settings that take effect through a call; a non-empty answer of `set` is the error.
    template <class M, class Get, class Set>
    ComponentTypeBuilder& Property(std::string name, Get get, Set set) {
        static_assert(!RemappableField<M>, "references need a stable place: declare them with Field");
        FieldInfo field;
        field.name = std::move(name);
        field.kind = FieldCodec<M>::kind;
        field.read = [set](Component& c, const Json& value, FieldReader& reader) {
            M v{};
            if (!FieldCodec<M>::Read(value, v, reader)) return false;
            std::string error = set(static_cast<C&>(c), std::move(v));
            return error.empty() ? true : reader.Fail(std::move(error));
        };
        field.write = [get](const Component& c, FieldWriter& writer) {
            const M v = get(static_cast<const C&>(c));
            return FieldCodec<M>::Write(v, writer);
        };
        return Add(std::move(field));
    }

    // An enumeration, written by value name (case-sensitive).
    template <class E, class B>
        requires std::is_base_of_v<B, C>
    ComponentTypeBuilder& Enum(std::string name, E B::*member, std::vector<std::pair<std::string, E>> values) {
        return EnumAccessor<E>(std::move(name), [member](C& c) -> E& { return c.*member; }, std::move(values));
    }

    template <class E, class Get>
    ComponentTypeBuilder& EnumAccessor(std::string name, Get get, std::vector<std::pair<std::string, E>> values) {
        FieldInfo field;
        field.name = std::move(name);
        field.kind = FieldKind::Enumeration;
        for (const auto& v : values) field.valueNames.push_back(v.first);
        auto table = std::make_shared<const std::vector<std::pair<std::string, E>>>(std::move(values));
        const std::string names = JoinNames(field.valueNames);
        field.read = [get, table, names](Component& c, const Json& value, FieldReader& reader) {
            if (!value.is_string())
                return reader.Fail(std::string("expected a value name (") + names + "), found " + JsonKindName(value));
            for (const auto& [valueName, v] : *table) {
                if (valueName == value.get_ref<const std::string&>()) {
                    get(static_cast<C&>(c)) = v;
                    return true;
                }
            }
            return reader.Fail("unknown value '" + value.get<std::string>() + "' (one of " + names + ")");
        };
        field.write = [get, table](const Component& c, FieldWriter& writer) -> Json {
            const E v = get(const_cast<C&>(static_cast<const C&>(c)));
            for (const auto& [valueName, tv] : *table)
                if (tv == v) return valueName;
            return writer.Fail("holds a value with no name");
        };
        return Add(std::move(field));
    }

    // A text field naming a font; a name the engine does not know is a load error.
    template <class B>
        requires std::is_base_of_v<B, C>
    ComponentTypeBuilder& Font(std::string name, std::string B::*member) {
        FieldInfo field;
        field.name = std::move(name);
        field.kind = FieldKind::Font;
        field.read = [member](Component& c, const Json& value, FieldReader& reader) {
            std::string font;
            if (!FieldCodec<std::string>::Read(value, font, reader)) return false;
            if (!IsKnownFontName(font))
                return reader.Fail("unknown font '" + font + "' (one of " + KnownFontNameList() + ")");
            static_cast<C&>(c).*member = std::move(font);
            return true;
        };
        field.write = [member](const Component& c, FieldWriter&) -> Json { return static_cast<const C&>(c).*member; };
        return Add(std::move(field));
    }

private:
    static std::string JoinNames(const std::vector<std::string>& names) {
        std::string out;
        for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
        return out;
    }
    ComponentTypeBuilder& Add(FieldInfo field) {
        // "type" and "enabled" are every component's own keys in a template.
        assert(field.name != "type" && field.name != "enabled" && !type_->FindField(field.name) &&
               "a field name must be unique and not one of the component keys");
        type_->fields.push_back(std::move(field));
        return *this;
    }
    ComponentType* type_;
};

class ComponentRegistry {
public:
    ComponentRegistry() = default;
    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;

    // The registry templates use, with the engine's own types (layout, images, texts,
    // particles...) registered on first use; copies of templates remap through it.
    static ComponentRegistry& Global();

    // Declares the type C under `name`. Registering a name twice replaces the first
    // declaration (so a set-up function may run again); a type needs a default constructor.
    template <class C>
    ComponentTypeBuilder<C> Register(std::string name) {
        auto type = std::make_unique<ComponentType>();
        type->name = std::move(name);
        type->type = std::type_index(typeid(C));
        type->make = [] { return std::unique_ptr<Component>(std::make_unique<C>()); };
        return ComponentTypeBuilder<C>(Add(std::move(type)));
    }

    const ComponentType* Find(std::string_view name) const;
    const ComponentType* Find(const Component& component) const;  // by its exact type
    const std::vector<std::unique_ptr<ComponentType>>& types() const { return types_; }
    // Names of the registered types, sorted, for messages.
    std::string TypeNames() const;

    // Points the declared references of a copied component at the copy's own parts.
    void RemapReferences(Component& copy, const CloneMap& map) const;

private:
    ComponentType& Add(std::unique_ptr<ComponentType> type);
    std::vector<std::unique_ptr<ComponentType>> types_;
    std::unordered_map<std::string, ComponentType*> byName_;
    std::unordered_map<std::type_index, ComponentType*> byType_;
};

// The engine's own component types (called by Global() on first use).
void RegisterEngineComponentTypes(ComponentRegistry& registry);

}  // namespace kn
