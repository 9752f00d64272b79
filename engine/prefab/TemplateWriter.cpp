/*
 * Turns an object tree back into the JSON that TemplateReader takes. WriteObject recurses through
 * the children and WriteFields gives each component's values, while one FieldWriter keeps the
 * current place and gathers errors. The document is returned even when there are errors, so a
 * caller has to check both.
 */
#include "engine/prefab/TemplateWriter.h"

namespace kn {

TemplateWriteResult TemplateWriter::Write(const GameObject& root) const {
    TemplateWriteResult result;
    FieldWriter writer{root, assets_};
    result.document = WriteObject(root, root.name(), writer);
    result.errors = writer.TakeErrors();
    return result;
}

Json TemplateWriter::WriteObject(const GameObject& object, const std::string& path, FieldWriter& writer) const {
    writer.SetObject(path, &object);
    writer.SetField("");
    Json out = Json::object();
    out["name"] = object.name();
    // Written only when false; the reader leaves the flag alone when the key is absent.
    if (!object.activeSelf()) out["active"] = false;
    Json components = Json::array();
    for (const auto& component : object.components()) {
        const ComponentType* type = registry_.Find(*component);
        if (!type) {
            writer.SetField("");
            writer.Fail("holds a component that templates cannot carry: " + component->ToString());
            continue;
        }
        Json fields = WriteFields(*component, *type, writer);
        if (type->name == "RectTransform") {
            out["rect"] = std::move(fields);
            continue;
        }
        Json entry = Json::object();
        entry["type"] = type->name;
        if (!component->enabled()) entry["enabled"] = false;
        for (auto it = fields.begin(); it != fields.end(); ++it) entry[it.key()] = it.value();
        components.push_back(std::move(entry));
    }
    if (!components.empty()) out["components"] = std::move(components);
    Json children = Json::array();
    // Children come after the components because the recursion moves the writer's place to the
    // child and does not restore it, and reference paths are worked out from that place.
    for (const auto& child : object.children()) children.push_back(WriteObject(*child, path + "/" + child->name(), writer));
    if (!children.empty()) out["children"] = std::move(children);
    return out;
}

Json TemplateWriter::WriteFields(const Component& component, const ComponentType& type, FieldWriter& writer) const {
    // A new component's values are left out, so a template lists only what it authored.
    NoTemplateAssets none;
    const GameObject scratchRoot("");
    FieldWriter defaultWriter{scratchRoot, none};
    const std::unique_ptr<Component> fresh = type.make();
    Json out = Json::object();
    for (const auto& field : type.fields) {
        writer.SetField(type.name + "." + field.name);
        Json value = field.write(component, writer);
        // The comparison is between JSON values. A reference to an object outside the template
        // records an error and comes back null; if the new component's value is null too, the
        // field is left out and just the error tells of it.
        if (value == field.write(*fresh, defaultWriter)) continue;
        out[field.name] = std::move(value);
    }
    return out;
}

}  // namespace kn
