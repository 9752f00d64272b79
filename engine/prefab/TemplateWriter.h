#pragma once
// Writes an object tree as a template (the format TemplateReader reads): every object with its
// name, active flag (when false), layout rectangle, components and children; of each
// component, the declared fields whose value differs from a new component's. Reading the
// result back gives the same objects. Components of unregistered types, pictures that are not
// the package's and references leaving the tree are errors.
#include <string>
#include <vector>

#include "engine/prefab/ComponentRegistry.h"

namespace kn {

struct TemplateWriteResult {
    Json document;
    std::vector<TemplateError> errors;
    bool Ok() const { return errors.empty(); }
};

class TemplateWriter {
public:
    explicit TemplateWriter(TemplateAssets& assets, const ComponentRegistry& registry = ComponentRegistry::Global())
        : assets_(assets), registry_(registry) {}

    TemplateWriteResult Write(const GameObject& root) const;

private:
    Json WriteObject(const GameObject& object, const std::string& path, FieldWriter& writer) const;
    Json WriteFields(const Component& component, const ComponentType& type, FieldWriter& writer) const;

    TemplateAssets& assets_;
    const ComponentRegistry& registry_;
};

}  // namespace kn
