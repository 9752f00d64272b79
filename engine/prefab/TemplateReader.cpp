/*
 * Turns JSON text or a parsed document into a tree of template objects, or into a list of what is
 * wrong with it. Read makes the root and ReadObject walks the tree depth first, with ReadComponent
 * and ReadFields filling components from the registry's field tables. One FieldReader passes
 * through the calls and holds the current place and the errors, so reading goes on after a
 * problem. References wait in it until the tree is built.
 */
#include "engine/prefab/TemplateReader.h"

#include <stdexcept>

#include "engine/json/JsonReader.h"
#include "engine/ui/RectTransform.h"

namespace kn {

namespace {

// Text for the unknown-key message; it has to match the keys ReadObject branches on, so a new key
// goes in both places.
constexpr const char* kObjectKeys = "name, active, rect, components, children";

}  // namespace

std::string TemplateReadResult::ErrorText() const {
    std::string out;
    for (const auto& e : errors) out += e.ToString() + "\n";
    return out;
}

// On failure `out` is left as it was, since the assignment happens after Parse returns.
bool TemplateReader::ParseJson(std::string_view text, Json& out, std::string& error) {
    try {
        out = JsonReader::Parse(text, kMaxDepth);
        return true;
    } catch (const JsonError& e) {
        error = e.kind() == JsonError::Kind::TooDeep ? "nested deeper than " + std::to_string(kMaxDepth) + " levels"
                                                      : std::string("not JSON: ") + e.what();
    }
    return false;
}

TemplateReadResult TemplateReader::ReadText(std::string_view text, std::string_view file) const {
    Json document;
    std::string error;
    if (!ParseJson(text, document, error)) {
        TemplateReadResult result;
        result.errors.push_back({std::string(file), "", "", error});
        return result;
    }
    return Read(document, file);
}

TemplateReadResult TemplateReader::Read(const Json& document, std::string_view file) const {
    TemplateReadResult result;
    FieldReader reader{std::string(file), assets_};
    if (!document.is_object()) {
        reader.Fail(std::string("a template is one object record, found ") + JsonKindName(document));
        result.errors = reader.TakeErrors();
        return result;
    }
    // `contains` comes first because operator[] on a const document must not be given a missing
    // key. A missing or non-text name gives an empty root name here; ReadObject reports it.
    const Json* name = document.contains("name") ? &document["name"] : nullptr;
    std::string rootName = name && name->is_string() ? name->get<std::string>() : "";
    auto root = GameObject::CreateTemplate(rootName);
    ReadObject(document, *root, rootName, reader);
    reader.SetObject("");
    reader.SetField("");
    // Runs after the walk because a path may name an object read later: a field of child `a`
    // holding "../b" resolves only once its sibling `b` exists. It comes before TakeErrors so that
    // paths failing here are reported too.
    reader.RunDeferred(*root);
    result.errors = reader.TakeErrors();
    if (result.errors.empty()) result.root = std::move(root);
    return result;
}

void TemplateReader::ReadObject(const Json& value, GameObject& object, const std::string& path,
                                FieldReader& reader) const {
    reader.SetObject(path, &object);
    reader.SetField("");
    if (!value.is_object()) {
        reader.Fail(std::string("an object is a record, found ") + JsonKindName(value));
        return;
    }
    auto name = value.find("name");
    // A nameless object is reported but still read, so the same pass also finds problems in its
    // components and children.
    if (name == value.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
        reader.SetField("name");
        reader.Fail("every object needs a name (a non-empty text)");
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string& key = it.key();
        // Set again for each key: reading "children" leaves the reader at a descendant, and a
        // "components" key after it would then report errors and start its references from the
        // wrong object.
        reader.SetObject(path, &object);
        reader.SetField(key);
        if (key == "name") continue;
        if (key == "active") {
            bool active = true;
            if (FieldCodec<bool>::Read(*it, active, reader)) object.SetActive(active);
        } else if (key == "rect") {
            if (!it->is_object()) {
                reader.Fail(std::string("a layout rectangle is a record, found ") + JsonKindName(*it));
                continue;
            }
            const ComponentType* rectType = registry_.Find("RectTransform");
            auto rect = rectType->make();
            // The rectangle is filled through a field table like any component; the flag makes its
            // error places read "rect.anchorMin".
            ReadFields(*it, *rectType, *rect, reader, true);
            object.AddComponentCopy(std::move(rect));
        } else if (key == "components") {
            if (!it->is_array()) {
                reader.Fail(std::string("components are a list, found ") + JsonKindName(*it));
                continue;
            }
            for (const Json& component : *it) {
                reader.SetObject(path, &object);
                ReadComponent(component, object, reader);
            }
        } else if (key == "children") {
            if (!it->is_array()) {
                reader.Fail(std::string("children are a list, found ") + JsonKindName(*it));
                continue;
            }
            for (const Json& child : *it) {
                std::string childName;
                if (child.is_object() && child.contains("name") && child["name"].is_string())
                    childName = child["name"].get<std::string>();
                GameObject* made = object.CreateChild(childName);
                // A child without a usable name shows as "?" in error places, such as "hearts/?".
                ReadObject(child, *made, path + "/" + (childName.empty() ? "?" : childName), reader);
            }
        } else {
            reader.Fail("unknown key '" + key + "' (an object has " + kObjectKeys + ")");
        }
    }
}

void TemplateReader::ReadComponent(const Json& value, GameObject& object, FieldReader& reader) const {
    reader.SetField("");
    if (!value.is_object()) {
        reader.Fail(std::string("a component is a record with a \"type\", found ") + JsonKindName(value));
        return;
    }
    auto typeName = value.find("type");
    if (typeName == value.end() || !typeName->is_string()) {
        reader.Fail("a component needs its \"type\" (a registered type name)");
        return;
    }
    const std::string& name = typeName->get_ref<const std::string&>();
    const ComponentType* type = registry_.Find(name);
    if (!type) {
        reader.SetField(name);
        reader.Fail("unknown component type '" + name + "'");
        return;
    }
    if (name == "RectTransform") {
        reader.SetField(name);
        reader.Fail("the layout rectangle is the object's \"rect\", not a component");
        return;
    }
    auto component = type->make();
    ReadFields(value, *type, *component, reader, false);
    // Deferred references hold the addresses of this component's fields, so the object has to keep
    // this very instance until RunDeferred is done.
    object.AddComponentCopy(std::move(component));
}

// Walks the JSON keys, not the declared fields, so a field left out keeps its value from make().
// "type" and "enabled" get special handling for components; in a rect they are looked up like any
// other key.
void TemplateReader::ReadFields(const Json& value, const ComponentType& type, Component& component,
                                FieldReader& reader, bool isRect) const {
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string& key = it.key();
        reader.SetField((isRect ? std::string("rect") : type.name) + "." + key);
        if (!isRect && key == "type") continue;
        if (!isRect && key == "enabled") {
            bool enabled = true;
            if (FieldCodec<bool>::Read(*it, enabled, reader)) component.SetEnabled(enabled);
            continue;
        }
        const FieldInfo* field = type.FindField(key);
        if (!field) {
            reader.Fail("unknown field (" + (isRect ? std::string("a rect") : type.name) + " has " +
                        (isRect ? "" : "type, enabled, ") + type.FieldNames() + ")");
            continue;
        }
        // The result can be ignored: a failed read has already recorded its error, and that makes
        // Read withhold the tree.
        field->read(component, *it, reader);
    }
}

}  // namespace kn
