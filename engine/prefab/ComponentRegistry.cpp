/*
 * Keeps the table of component types by name and by C++ type, and answers lookups for template
 * code and for error messages. The registry owns each type through types_, while byName_ and
 * byType_ hold plain pointers into it, so the three must change together. Copying a component
 * comes back here through the clone hook, which runs the remap function of each declared
 * reference.
 */
#include "engine/prefab/ComponentRegistry.h"

#include <algorithm>
#include <mutex>

#include "engine/text/FontRegistry.h"

namespace kn {

bool IsKnownFontName(std::string_view name) {
    if (name == FontRegistry::kFallbackFont) return true;
    return std::find(FontRegistry::kThemeFonts.begin(), FontRegistry::kThemeFonts.end(), name) !=
           FontRegistry::kThemeFonts.end();
}

std::string KnownFontNameList() {
    std::string out;
    for (std::string_view f : FontRegistry::kThemeFonts) out += std::string(out.empty() ? "" : ", ") + std::string(f);
    return out + ", " + std::string(FontRegistry::kFallbackFont);
}

const FieldInfo* ComponentType::FindField(std::string_view fieldName) const {
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

std::string ComponentType::FieldNames() const {
    std::string out;
    for (const auto& f : fields) out += (out.empty() ? "" : ", ") + f.name;
    return out.empty() ? "none" : out;
}

ComponentRegistry& ComponentRegistry::Global() {
    // Built once, on the first call, and never deleted, so it outlives other static objects.
    // Calling Global() inside this initialiser would re-enter it, which is why the registration
    // function is handed *r.
    static ComponentRegistry* registry = [] {
        auto* r = new ComponentRegistry();
        RegisterEngineComponentTypes(*r);
        SetCloneFixup([](Component& copy, const CloneMap& map) { Global().RemapReferences(copy, map); });
        return r;
    }();
    return *registry;
}

ComponentType& ComponentRegistry::Add(std::unique_ptr<ComponentType> type) {
    ComponentType* raw = type.get();
    auto existing = byName_.find(raw->name);
    if (existing != byName_.end()) {
        ComponentType* old = existing->second;
        // The type key is read from old, so this must come before the erase that destroys it.
        byType_.erase(old->type);
        types_.erase(std::remove_if(types_.begin(), types_.end(), [old](const auto& t) { return t.get() == old; }),
                     types_.end());
    }
    // Both checks are needed: if "A" names type X and "B" names type Y, registering Y as "A"
    // removes both old entries.
    if (auto sameType = byType_.find(raw->type); sameType != byType_.end()) {
        // One C++ type, one name: a second name for it replaces the first.
        ComponentType* old = sameType->second;
        byName_.erase(old->name);
        types_.erase(std::remove_if(types_.begin(), types_.end(), [old](const auto& t) { return t.get() == old; }),
                     types_.end());
    }
    byName_[raw->name] = raw;
    byType_[raw->type] = raw;
    types_.push_back(std::move(type));
    return *raw;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(const Component& component) const {
    // On a reference to a polymorphic object typeid gives the dynamic type, so an unregistered
    // subclass is not found.
    auto it = byType_.find(std::type_index(typeid(component)));
    return it == byType_.end() ? nullptr : it->second;
}

std::string ComponentRegistry::TypeNames() const {
    std::vector<std::string> names;
    for (const auto& t : types_) names.push_back(t->name);
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

void ComponentRegistry::RemapReferences(Component& copy, const CloneMap& map) const {
    const ComponentType* type = Find(copy);
    if (!type) return;
    for (const auto& f : type->fields)
        if (f.remap) f.remap(copy, map);
}

}  // namespace kn
