// The engine's own component types as templates may hold them.
#include "engine/particles/ParticleSystem.h"
#include "engine/prefab/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiText.h"

namespace kn {

// A tap binding: {"object": "." , "handler": "OnButtonClick"}, the handler of the first
// component of that object (of the same template) that has a control handler of that name.
template <>
struct FieldCodec<Button::Binding> {
    static constexpr FieldKind kind = FieldKind::Record;
    // Checks the shape at once but looks for the target later, because the object named may belong
    // to a part of the template that has not been built yet. The size test refuses extra keys, so
    // a misspelt or surplus entry is an error and is not silently dropped.
    static bool Read(const Json& value, Button::Binding& out, FieldReader& reader) {
        if (!value.is_object() || !value.contains("object") || !value.contains("handler") || value.size() != 2 ||
            !value["handler"].is_string())
            return reader.Fail("a tap binding is {\"object\": path, \"handler\": name}");
        std::string path;
        // ReadObjectPath accepts null as "no object" and gives an empty path, which a plain
        // reference may hold but a binding may not.
        if (!ReadObjectPath(value["object"], reader, path) || path.empty()) return reader.Fail("a tap binding needs its object");
        out.handler = value["handler"].get<std::string>();
        // The path is captured by value, but out by reference: the binding must stay at the same
        // address until RunDeferred has run. The handler name is read from out as well, so it has
        // to be stored before this point.
        reader.Defer([&out, path](const GameObject& root, const GameObject& from, FieldReader& r) {
            const GameObject* object = FieldReader::Resolve(root, from, path);
            if (!object) {
                r.Fail("no object '" + path + "' in this template");
                return;
            }
            // Components are tried in their order on the object, so if two of them have a handler
            // of this name the first one gets the tap.
            for (const auto& c : object->components()) {
                if (c->FindControlHandler(out.handler)) {
                    out.target = c.get();
                    return;
                }
            }
            r.Fail("the object '" + path + "' has no component with the handler '" + out.handler + "'");
        });
        return true;
    }
    // PathOf has already recorded an error when it returns an empty path, so null is returned
    // without a second message. The path is relative to the object being written where possible; a
    // button that targets its own object gives ".".
    static Json Write(const Button::Binding& value, FieldWriter& writer) {
        if (!value.target) return writer.Fail("a tap binding whose target is gone");
        std::string path = writer.PathOf(value.target->gameObject());
        if (path.empty()) return nullptr;
        return Json{{"object", path}, {"handler", value.handler}};
    }
    // Only the target changes in a copy; the handler name stays valid because the copied component
    // has the same type.
    static void Remap(Button::Binding& value, const CloneMap& map) { value.target = map.Remap(value.target); }
};

namespace {

// A template is outside input: its emitters get a buffer of a sane size.
constexpr int kMaxTemplateParticles = 20000;

// C has to derive from Graphic, since Field accepts a member pointer only from C or one of its
// bases. Changing a name here changes the template key of each type that calls this.
template <class C>
void GraphicFields(ComponentTypeBuilder<C>& type) {
    type.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

// The emitter's settings, reached through the component.
template <class M>
auto Emitter(M ParticleEmitterSettings::*member) {
    // The settings are fetched again through the component on each read and write, so no reference
    // into an emitter is kept. Values go straight into the settings without a call; a setting that
    // needs one is declared with Property instead.
    return [member](ParticleSystem& system) -> M& { return system.emitter().Main().*member; };
}

}  // namespace

// The strings are the keys used in stored templates, so renaming one means that templates already
// written no longer match it. This runs while Global() is still building its registry, so
// everything must go through the parameter and nothing here may call Global().
void RegisterEngineComponentTypes(ComponentRegistry& registry) {
    registry.Register<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("localScale", &RectTransform::localScale)
        .Field("localRotation", &RectTransform::localRotation);

    // The builder is kept in a variable because GraphicFields takes it by reference between two
    // chains. It points at the registered type on the heap, so it stays usable while further types
    // are added, until this name or type is registered again.
    auto image = registry.Register<UiImage>("UiImage");
    GraphicFields(image);
    // The member type is stored as "imageType" because "type" is a key of the component itself and
    // Add asserts against it. An enumeration value missing from its table cannot be written: the
    // writer reports an error, so a new enumerator needs a row here too.
    image.Field("sprite", &UiImage::sprite)
        .Enum("imageType", &UiImage::type, {{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}})
        .Enum("fillMethod", &UiImage::fillMethod,
              {{"None", FillMethod::None},
               {"Horizontal", FillMethod::Horizontal},
               {"Vertical", FillMethod::Vertical},
               {"Radial360", FillMethod::Radial360}})
        .Field("fillAmount", &UiImage::fillAmount)
        .Field("fillOrigin", &UiImage::fillOrigin)
        .Field("fillClockwise", &UiImage::fillClockwise)
        .Field("preserveAspect", &UiImage::preserveAspect)
        .Field("cropToFill", &UiImage::cropToFill);

    auto raw = registry.Register<RawImage>("RawImage");
    GraphicFields(raw);
    raw.Field("texture", &RawImage::texture).Field("uvRect", &RawImage::uvRect);

    registry.Register<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);

    registry.Register<Mask>("Mask").Field("showMaskGraphic", &Mask::showMaskGraphic);

    auto text = registry.Register<UiText>("UiText");
    GraphicFields(text);
    // The font goes through Font and not Field, so that an unknown name fails when the template is
    // read and the message lists the accepted names.
    text.Field("text", &UiText::text)
        .Font("fontName", &UiText::fontName)
        .Field("fontSize", &UiText::fontSize)
        .Enum("horizontalAlignment", &UiText::horizontalAlignment,
              {{"Left", HorizontalAlign::Left}, {"Center", HorizontalAlign::Center}, {"Right", HorizontalAlign::Right}})
        .Enum("verticalAlignment", &UiText::verticalAlignment,
              {{"Top", VerticalAlign::Top}, {"Middle", VerticalAlign::Middle}, {"Bottom", VerticalAlign::Bottom}})
        .Field("bestFit", &UiText::bestFit)
        .Field("minFontSize", &UiText::minFontSize);

    registry.Register<Button>("Button").Field("interactable", &Button::interactable).Field("onClick", &Button::onClick);

    registry.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup")
        .Field("spacing", &HorizontalLayoutGroup::spacing)
        .Field("paddingLeft", &HorizontalLayoutGroup::paddingLeft)
        .Field("paddingRight", &HorizontalLayoutGroup::paddingRight)
        .Field("paddingTop", &HorizontalLayoutGroup::paddingTop)
        .Field("paddingBottom", &HorizontalLayoutGroup::paddingBottom)
        .Field("fitWidth", &HorizontalLayoutGroup::fitWidth);

    registry.Register<ScrollRect>("ScrollRect")
        .Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical);

    using S = ParticleEmitterSettings;
    // Accessor needs its value type spelled out because the settings lie inside the emitter and
    // cannot be named by a member pointer of the component. The last two settings before
    // simulationSpeed use Property, as they take effect through a call on the emitter.
    registry.Register<ParticleSystem>("ParticleSystem")
        .Accessor<float>("rate", Emitter(&S::rate))
        .Accessor<float>("lifetime", Emitter(&S::lifetime))
        .Accessor<float>("startSpeed", Emitter(&S::startSpeed))
        .Accessor<float>("startSize", Emitter(&S::startSize))
        .Accessor<ParticleColor>("startColor", Emitter(&S::startColor))
        .Accessor<ParticleColor>("endColor", Emitter(&S::endColor))
        .Accessor<ParticleVector>("gravity", Emitter(&S::gravity))
        .Accessor<ParticleVector>("position", Emitter(&S::position))
        .Accessor<ParticleVector>("direction", Emitter(&S::direction))
        .Accessor<float>("spreadDegrees", Emitter(&S::spreadDegrees))
        .Accessor<bool>("planar", Emitter(&S::planar))
        .Accessor<float>("prewarm", Emitter(&S::prewarm))
        .Accessor<ParticlePicture>("picture", Emitter(&S::picture))
        .Property<int>(
            "maxParticles", [](const ParticleSystem& p) { return p.emitter().Main().maxParticles; },
            [](ParticleSystem& p, int n) -> std::string {
                // Checked before the emitter is asked for a buffer: 0 and 20000 pass, while -1 and
                // 20001 return a text that Property turns into a read error, leaving the emitter
                // as it was.
                if (n < 0 || n > kMaxTemplateParticles)
                    return "maxParticles must be 0 to " + std::to_string(kMaxTemplateParticles);
                p.emitter().SetMaxParticles(n);
                return {};
            })
        .Property<uint32_t>(
            "seed", [](const ParticleSystem& p) { return p.emitter().Main().seed; },
            [](ParticleSystem& p, uint32_t seed) -> std::string {
                // The seed is stored before the restart so that the emitter starts again with the
                // new value in place.
                p.emitter().Main().seed = seed;
                p.emitter().Restart();
                return {};
            })
        .Accessor<float>("simulationSpeed", Emitter(&S::simulationSpeed))
        .Accessor<bool>("emitting", Emitter(&S::emitting));
}

}  // namespace kn
