#pragma once
// What an object template may name outside itself: the pictures and sounds of the package it
// comes from. The template reader asks for them by asset name; the writer asks the way back.
// A package implements it; tools and tests implement it over a folder or a table.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ui/Graphic.h"

namespace kn {

class AudioClip;

class TemplateAssets {
public:
    virtual ~TemplateAssets() = default;
    // The picture named `name`; nullopt when there is none. Without a renderer the sprite has
    // the picture's size and no texture.
    virtual std::optional<Sprite> Picture(std::string_view name) = 0;
    // The sound named `name`; null when there is none.
    virtual std::shared_ptr<const AudioClip> Sound(std::string_view name) = 0;
    // For writing: the asset name of a picture or sound; empty when it is none of these assets.
    virtual std::string PictureName(TextureId texture) const = 0;
    virtual std::string SoundName(const AudioClip* clip) const = 0;
};

// A template that names no picture and no sound.
class NoTemplateAssets final : public TemplateAssets {
public:
    std::optional<Sprite> Picture(std::string_view) override { return std::nullopt; }
    std::shared_ptr<const AudioClip> Sound(std::string_view) override { return nullptr; }
    std::string PictureName(TextureId) const override { return {}; }
    std::string SoundName(const AudioClip*) const override { return {}; }
};

}  // namespace kn
