#pragma once
// The pictures of the theme scene's screens: the tool icons (white line art read from
// assets/icons, tinted by the images that show them) and rounded shapes for buttons, cards and
// tracks, made in code at the size they are shown. This component owns their textures for as
// long as the scene lives; the images only show handles of them.
#include <map>
#include <string>
#include <tuple>

#include "engine/render/Image.h"
#include "engine/scene/Component.h"
#include "system/slideshow/OwnedSprite.h"

namespace kinora {

class ScreenPictures : public kn::Component {
public:
    std::string TypeName() const override { return "ScreenPictures"; }
    std::unique_ptr<kn::Component> Clone() const override { return nullptr; }  // scene data, not a template

    // KINORA_ICON_DIR when set, else assets/icons of the source tree this was built from.
    static std::string Folder();

    // The icon `name` (a file <name>.png of the folder), read once. A missing or unreadable file
    // is logged and gives an empty picture (the image then shows nothing, see Blank()).
    const kn::Sprite& Icon(const std::string& name);
    // A white rounded rectangle of width x height pixels with corner radius `radius` pixels
    // (half the height: a pill; half of both: a disc), anti-aliased, made once per size.
    const kn::Sprite& Rounded(int width, int height, int radius);

    static kn::Image MakeRounded(int width, int height, int radius);

private:
    std::map<std::string, OwnedSprite> icons_;
    std::map<std::tuple<int, int, int>, OwnedSprite> shapes_;
};

}  // namespace kinora
