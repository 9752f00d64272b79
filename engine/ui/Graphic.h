#pragma once
// Visible UI elements. Each draws one quad in its RectTransform's rectangle, tinted by its
// colour (alpha multiplied by the opacity groups above it), optionally through a material.
#include "engine/render/Color.h"
#include "engine/render/Handles.h"
#include "engine/render/Quad.h"
#include "engine/scene/Component.h"

namespace kn {

class Graphic : public Component {
public:
    Color color = Color::White();
    MaterialId material;       // none: the default program
    bool raycastTarget = true;

    // The quad in the element's local space (no transform yet); false when nothing shows.
    virtual bool BuildQuad(Quad& quad) const = 0;
};

// A picture: a texture and the part of it to show, with its size in pixels.
struct Sprite {
    TextureId texture;
    Vec2 size;
    UvRect uv;
    explicit operator bool() const { return static_cast<bool>(texture); }
};

enum class ImageType { Simple, Filled };

class UiImage : public ComponentBase<UiImage, Graphic> {
public:
    Sprite sprite;  // none: a plain colour rectangle
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1.0f;
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Show the whole picture at its own aspect ratio, centred inside the rectangle.
    bool preserveAspect = false;
    // Fill the whole rectangle at the picture's own aspect ratio, cutting off what overflows
    // (centred). A picture of the rectangle's shape shows the same either way.
    bool cropToFill = false;

    bool BuildQuad(Quad& quad) const override;
};

class RawImage : public ComponentBase<RawImage, Graphic> {
public:
    TextureId texture;
    UvRect uvRect;
    bool BuildQuad(Quad& quad) const override;
};

// Opacity of a whole subtree, and whether it takes touches.
class CanvasGroup : public ComponentBase<CanvasGroup> {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// Children of an object with a Mask show only inside the shape of its Graphic (the opaque part
// of its picture). One level: a mask inside a mask is drawn as the outer one alone.
class Mask : public ComponentBase<Mask> {
public:
    bool showMaskGraphic = true;
};

}  // namespace kn
