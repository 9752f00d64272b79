#pragma once
// Object templates as JSON: a tree of objects, each with its name, active flag, layout
// rectangle, components (by registered type name, with their declared fields) and children
// in order.
//
//   {"name": "hearts", "active": true,
//    "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
//    "components": [{"type": "UiImage", "sprite": "heart", "color": "#FF6699"}],
//    "children": [{"name": "glow", ...}]}
//
// Only "name" is required; a field left out keeps the value a new component has. Every
// problem (bad JSON, unknown key, unknown type or field, a value of the wrong kind, a path
// that names no object, a picture or sound the package lacks, an unknown font) is collected
// with its file, object path and field; a template with any problem is not made.
// Pure data work: any thread, as long as the registry is not changed meanwhile.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefab/ComponentRegistry.h"

namespace kn {

struct TemplateReadResult {
    std::unique_ptr<GameObject> root;  // a template (outside any scene); null on any error
    std::vector<TemplateError> errors;
    bool Ok() const { return root != nullptr; }
    // Every error, one a line.
    std::string ErrorText() const;
};

class TemplateReader {
public:
    // Nesting of the JSON beyond this is refused before it is built (objects, lists, records).
    static constexpr int kMaxDepth = 64;

    explicit TemplateReader(TemplateAssets& assets, const ComponentRegistry& registry = ComponentRegistry::Global())
        : assets_(assets), registry_(registry) {}

    // `file` names the template in error lines.
    TemplateReadResult ReadText(std::string_view text, std::string_view file) const;
    TemplateReadResult Read(const Json& document, std::string_view file) const;

    // JSON text to a document, refusing deep nesting; on failure `error` says why.
    static bool ParseJson(std::string_view text, Json& out, std::string& error);

private:
    void ReadObject(const Json& value, GameObject& object, const std::string& path, FieldReader& reader) const;
    void ReadComponent(const Json& value, GameObject& object, FieldReader& reader) const;
    void ReadFields(const Json& value, const ComponentType& type, Component& component, FieldReader& reader,
                    bool isRect) const;

    TemplateAssets& assets_;
    const ComponentRegistry& registry_;
};

}  // namespace kn
