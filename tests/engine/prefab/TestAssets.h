/*
 * Answers from one map in both directions: name to handle when a template is read, handle to name
 * when one is written.
 */
#pragma once
// Pictures and sounds for template tests: names with made-up texture handles (nothing draws).
#include <map>
#include <string>

#include "engine/prefab/TemplateAssets.h"

namespace kn::test {

class TableAssets final : public TemplateAssets {
public:
    explicit TableAssets(std::map<std::string, uint32_t> pictures) : pictures_(std::move(pictures)) {}
    std::optional<Sprite> Picture(std::string_view name) override {
        auto it = pictures_.find(std::string(name));
        // An absent name is what the reader reports as a missing picture.
        if (it == pictures_.end()) return std::nullopt;
        return Sprite{TextureId{it->second}, {64, 64}, {}};
    }
    std::shared_ptr<const AudioClip> Sound(std::string_view) override { return nullptr; }
    // Searches the whole map; if two names share a handle, the first in alphabetical order is
    // returned.
    std::string PictureName(TextureId texture) const override {
        for (const auto& [name, id] : pictures_)
            if (id == texture.id) return name;
        return {};
    }
    std::string SoundName(const AudioClip*) const override { return {}; }

private:
    std::map<std::string, uint32_t> pictures_;
};

}  // namespace kn::test
