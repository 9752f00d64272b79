/*
 * Feeds JSON text to TemplateReader and checks the tree it builds, or the errors it reports in its
 * place. The tests go through Read(), which registers the Pointer component and reads the text
 * with a table of pictures, empty unless the test passes its own. Good templates are compared
 * object by object and field by field with their JSON; bad ones are judged by the file, object
 * path, field and message of the error. References get tests of their own, since a path must lead
 * to the right object in the template and to its counterpart in a copy made from it.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/particles/ParticleSystem.h"
#include "engine/prefab/TemplateReader.h"
#include "engine/scene/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiText.h"
#include "tests/engine/prefab/TestAssets.h"

namespace {

using kn::test::TableAssets;

// A component that points into its own template, to test references and their copies.
class Pointer : public kn::ComponentBase<Pointer> {
public:
    // A path in the JSON gives the object itself here. For the two fields below it gives the
    // UiImage on the object named, and an object without one is an error.
    kn::Ref<kn::GameObject> target;
    kn::Ref<kn::UiImage> image;
    std::vector<kn::Ref<kn::UiImage>> images;
    int runtimeCounter = 0;  // not declared: never in a template
};

// Read() calls this before each read, so the same type is registered many times in one run and
// must still work after that. The strings are what templates and errors use: "Pointer" is the
// component's "type", and a bad target is reported as Pointer.target.
void RegisterPointer() {
    kn::ComponentRegistry::Global()
        .Register<Pointer>("Pointer")
        .Field("target", &Pointer::target)
        .Field("image", &Pointer::image)
        .Field("images", &Pointer::images);
}

// The name hearts.json is only a label for the errors; the template comes from the text and no
// such file is needed. Without a table of its own a test gets the shared empty one, where looking
// up a sprite by name fails.
kn::TemplateReadResult Read(const std::string& text, TableAssets* assets = nullptr) {
    static TableAssets none{{}};
    RegisterPointer();
    return kn::TemplateReader(assets ? *assets : none).ReadText(text, "hearts.json");
}

TEST(TemplateReader, BuildsTheTreeWithItsFieldsInOrder) {
    TableAssets assets{{{"heart", 7}}};
    // Two children are called "b", one on each side of "a". Equal names are allowed, and the count
    // of 3 and the order checked below show that neither is merged or moved.
    auto result = Read(R"({"name": "hearts", "active": false,
        "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "components": [{"type": "UiImage", "sprite": "heart", "color": "#FF000080",
                        "fillMethod": "Radial360", "fillAmount": 0.25}],
        "children": [{"name": "b"}, {"name": "a", "components": [{"type": "UiText", "text": "hi",
                      "fontName": "satisfy", "horizontalAlignment": "Center", "enabled": false}]}, {"name": "b"}]})",
                       &assets);
    // Must stop the test here: a failed read leaves the root null, and the next line dereferences
    // it.
    ASSERT_TRUE(result.Ok()) << result.ErrorText();
    kn::GameObject& root = *result.root;
    EXPECT_TRUE(root.IsTemplate());
    EXPECT_EQ(root.name(), "hearts");
    EXPECT_FALSE(root.activeSelf());
    ASSERT_EQ(root.childCount(), 3);
    EXPECT_EQ(root.GetChild(0)->name(), "b");
    EXPECT_EQ(root.GetChild(1)->name(), "a");
    // The rectangle comes from the object's own "rect" key and not from its component list, yet it
    // is found as a component like the others.
    auto* rect = root.GetComponent<kn::RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->anchorMax, (kn::Vec2{1, 1}));
    EXPECT_EQ(rect->pivot, (kn::Vec2{0.5f, 0.5f}));  // left out: a new rectangle's value
    auto* image = root.GetComponent<kn::UiImage>();
    ASSERT_NE(image, nullptr);
    // The sprite's name went through the table: "heart" stands there with handle 7.
    EXPECT_EQ(image->sprite.texture.id, 7u);
    // The last two digits of #FF000080 are the alpha: hex 80 is 128, so 128 / 255, about 0.502.
    EXPECT_NEAR(image->color.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(image->fillMethod, kn::FillMethod::Radial360);
    EXPECT_FLOAT_EQ(image->fillAmount, 0.25f);
    auto* text = root.GetChild(1)->GetComponent<kn::UiText>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "hi");
    EXPECT_EQ(text->fontName, "satisfy");
    EXPECT_EQ(text->horizontalAlignment, kn::HorizontalAlign::Center);
    EXPECT_FALSE(text->enabled());
}

// One broken template and the single error it must give. A row should break one rule only, because
// the test refuses a second error.
struct ErrorCase {
    const char* name;
    const char* json;
    // Names from the root down, joined by slashes and with the root's own name first, as in r/c.
    // An object without a name shows as a question mark (r/?), and the path is empty when the text
    // fails before there is an object to name.
    const char* object;   // expected object path in the error
    // The component type, a dot and the key, as in UiImage.color. For a key of the object itself
    // it is the key alone, and for an unknown component type it is that type's name.
    const char* field;    // expected field in the error
    const char* message;  // expected part of the message
};

class TemplateErrors : public ::testing::TestWithParam<ErrorCase> {};

// Asks for exactly one error, so a mistake must not set off others further on. The message is
// searched for a part of its text, which lets the wording around that part change without touching
// the table.
TEST_P(TemplateErrors, NameTheFileTheObjectAndTheField) {
    const ErrorCase& c = GetParam();
    TableAssets assets{{{"heart", 7}}};
    auto result = Read(c.json, &assets);
    EXPECT_FALSE(result.Ok());
    ASSERT_EQ(result.errors.size(), 1u) << result.ErrorText();
    const kn::TemplateError& e = result.errors[0];
    EXPECT_EQ(e.file, "hearts.json");
    EXPECT_EQ(e.object, c.object);
    EXPECT_EQ(e.field, c.field);
    EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
    EXPECT_NE(e.ToString().find("hearts.json"), std::string::npos);
}

// Values are taken strictly: a number in quotes is not a number, 1 is not true, and radial360 is
// not Radial360. In DanglingObject "a" exists but has no child "b"; in DanglingInList "." is the
// root, which holds a Pointer but no UiImage. The function at the end makes each row's name part
// of the test's name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateErrors,
    ::testing::Values(
        ErrorCase{"UnknownType", R"({"name":"r","children":[{"name":"c","components":[{"type":"Sparkle"}]}]})", "r/c",
                  "Sparkle", "unknown component type 'Sparkle'"},
        ErrorCase{"UnknownField", R"({"name":"r","components":[{"type":"UiImage","colour":"#fff"}]})", "r",
                  "UiImage.colour", "unknown field"},
        ErrorCase{"TextForNumber", R"({"name":"r","components":[{"type":"UiImage","fillAmount":"0.5"}]})", "r",
                  "UiImage.fillAmount", "expected a number, found a text"},
        ErrorCase{"FractionForWhole", R"({"name":"r","components":[{"type":"UiImage","fillOrigin":1.5}]})", "r",
                  "UiImage.fillOrigin", "expected a whole number, found 1.5"},
        ErrorCase{"NumberForFlag", R"({"name":"r","components":[{"type":"UiImage","preserveAspect":1}]})", "r",
                  "UiImage.preserveAspect", "expected true or false"},
        ErrorCase{"BadColour", R"({"name":"r","components":[{"type":"UiImage","color":"#GG0000"}]})", "r",
                  "UiImage.color", "is not a colour"},
        ErrorCase{"ShortVector", R"({"name":"r","rect":{"pivot":[1]}})", "r", "rect.pivot",
                  "expected a list of 2 numbers"},
        ErrorCase{"UnknownValueName", R"({"name":"r","components":[{"type":"UiImage","type2":1}]})", "r",
                  "UiImage.type2", "unknown field"},
        ErrorCase{"BadEnum", R"({"name":"r","components":[{"type":"UiImage","fillMethod":"radial360"}]})", "r",
                  "UiImage.fillMethod", "unknown value 'radial360' (one of None, Horizontal, Vertical, Radial360)"},
        ErrorCase{"MissingPicture", R"({"name":"r","components":[{"type":"UiImage","sprite":"star"}]})", "r",
                  "UiImage.sprite", "no picture named 'star' in the package"},
        ErrorCase{"MissingParticlePicture",
                  R"({"name":"r","components":[{"type":"ParticleSystem","picture":"petal"}]})", "r",
                  "ParticleSystem.picture", "no picture named 'petal'"},
        ErrorCase{"UnknownFont", R"({"name":"r","components":[{"type":"UiText","fontName":"comic"}]})", "r",
                  "UiText.fontName", "unknown font 'comic'"},
        ErrorCase{"DanglingObject", R"({"name":"r","components":[{"type":"Pointer","target":"a/b"}],
                  "children":[{"name":"a"}]})", "r", "Pointer.target", "no object 'a/b' in this template"},
        ErrorCase{"ReferenceToWrongKind", R"({"name":"r","components":[{"type":"Pointer","image":"a"}],
                  "children":[{"name":"a"}]})", "r", "Pointer.image", "has no component of the kind"},
        ErrorCase{"DanglingInList", R"({"name":"r","components":[{"type":"Pointer","images":["."]}]})", "r",
                  "Pointer.images", "has no component"},
        ErrorCase{"UnknownObjectKey", R"({"name":"r","children":[{"name":"c","visible":true}]})", "r/c",
                  "visible", "unknown key 'visible'"},
        ErrorCase{"MissingName", R"({"name":"r","children":[{"active":true}]})", "r/?", "name",
                  "needs a name"},
        ErrorCase{"RectAsComponent", R"({"name":"r","components":[{"type":"RectTransform"}]})", "r",
                  "RectTransform", "the object's \"rect\""},
        ErrorCase{"HugeEmitter", R"({"name":"r","components":[{"type":"ParticleSystem","maxParticles":100000000}]})",
                  "r", "ParticleSystem.maxParticles", "maxParticles must be 0 to"},
        ErrorCase{"NotJson", R"({"name":"r",})", "", "", "not JSON"},
        ErrorCase{"NotAnObject", R"([1, 2])", "", "", "one object record"}),
    [](const auto& param) { return std::string(param.param.name); });

// The three errors are the flag given for fillAmount, the unknown key colr, and the unknown type
// Nope in the child. Reading goes on after an error, within a component and into the children, but
// a single error is enough to leave the root null.
TEST(TemplateReader, CollectsEveryErrorAtOnceAndMakesNothing) {
    auto result = Read(R"({"name":"r","components":[{"type":"UiImage","fillAmount":true,"colr":"#fff"}],
                          "children":[{"name":"c","components":[{"type":"Nope"}]}]})");
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.root, nullptr);
    EXPECT_EQ(result.errors.size(), 3u) << result.ErrorText();
}

TEST(TemplateReader, RefusesDeepNestingBeforeBuildingIt) {
    // The brackets are never closed, so this text is not valid JSON either. That the only error
    // speaks of nesting shows that the depth is checked before the parser has come to the end of
    // the text.
    std::string deep(100000, '[');
    auto result = Read(R"({"name":"r","children":)" + deep);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_NE(result.errors[0].message.find("nested deeper than"), std::string::npos) << result.errors[0].message;
}

// The tree is r, then a, then b, with the pointer on r, so "a" and "a/b" are paths down from r.
// The same paths are then looked up in the copy to find what its references should equal.
TEST(TemplateReader, ReferencesPointIntoTheTreeAndCopiesPointIntoTheCopy) {
    auto result = Read(R"({"name":"r","components":[{"type":"Pointer","target":"a/b","image":"a","images":["a", "a/b"]}],
        "children":[{"name":"a","components":[{"type":"UiImage"}],
                     "children":[{"name":"b","components":[{"type":"UiImage"}]}]}]})");
    ASSERT_TRUE(result.Ok()) << result.ErrorText();
    const kn::GameObject& root = *result.root;
    auto* pointer = root.GetComponent<Pointer>();
    kn::GameObject* a = root.FindChild("a");
    kn::GameObject* b = root.FindChild("a/b");
    EXPECT_EQ(pointer->target.get(), b);
    EXPECT_EQ(pointer->image.get(), a->GetComponent<kn::UiImage>());
    ASSERT_EQ(pointer->images.size(), 2u);
    EXPECT_EQ(pointer->images[1].get(), b->GetComponent<kn::UiImage>());

    // Instantiate has to turn each reference into the matching object or component of the copy,
    // also inside the list. Had the members merely been copied, they would still lead into the
    // template and the comparisons below would fail.
    kn::Engine engine;
    kn::Scene& scene = engine.CreateScene("s");
    kn::GameObject* copy = scene.Instantiate(root);
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->GetComponent<Pointer>();
    EXPECT_EQ(copied->target.get(), copy->FindChild("a/b"));
    EXPECT_EQ(copied->image.get(), copy->FindChild("a")->GetComponent<kn::UiImage>());
    EXPECT_EQ(copied->images[1].get(), copy->FindChild("a/b")->GetComponent<kn::UiImage>());
    // The template itself is untouched.
    EXPECT_EQ(pointer->target.get(), b);
}

TEST(TemplateReader, PathsStartAtTheObjectThatHoldsTheComponent) {
    // The pointer sits on b, two levels down. From there "." is b, ".." is a, "/" is the root,
    // "/a" starts at the root and goes down to a, and "../../a" climbs to the root and comes down
    // to a again.
    auto result = Read(R"({"name":"r","components":[{"type":"UiImage"}],"children":[
        {"name":"a","components":[{"type":"UiImage"}],"children":[
            {"name":"b","components":[{"type":"Pointer","target":".","image":"..","images":["/", "/a", "../../a"]}]}]}]})");
    ASSERT_TRUE(result.Ok()) << result.ErrorText();
    kn::GameObject* a = result.root->FindChild("a");
    kn::GameObject* b = a->FindChild("b");
    auto* pointer = b->GetComponent<Pointer>();
    EXPECT_EQ(pointer->target.get(), b);
    EXPECT_EQ(pointer->image.get(), a->GetComponent<kn::UiImage>());
    // The size is asserted first because the lines after it index the list.
    ASSERT_EQ(pointer->images.size(), 3u);
    EXPECT_EQ(pointer->images[0].get(), result.root->GetComponent<kn::UiImage>());
    EXPECT_EQ(pointer->images[1].get(), a->GetComponent<kn::UiImage>());
    EXPECT_EQ(pointer->images[2].get(), a->GetComponent<kn::UiImage>());
    // And above the root there is nothing.
    auto above = Read(R"({"name":"r","components":[{"type":"Pointer","target":".."}]})");
    // Climbing past the root is an error like any path that leads nowhere; it does not stop at the
    // root or leave an empty reference.
    ASSERT_EQ(above.errors.size(), 1u);
    EXPECT_NE(above.errors[0].message.find("no object '..'"), std::string::npos);
}

TEST(TemplateReader, ParticleSettingsThatActThroughACallTakeEffect) {
    // The rate is far above what the limit allows, so the limit of 5 decides the count once the
    // emitter has run.
    auto result = Read(R"({"name":"r","components":[{"type":"ParticleSystem","maxParticles":5,"rate":1000,
                          "gravity":[0,-1],"startColor":"#FF000080","seed":9}]})");
    ASSERT_TRUE(result.Ok()) << result.ErrorText();
    auto* system = result.root->GetComponent<kn::ParticleSystem>();
    // Read back from the emitter and not from the JSON or the component's fields, so the values
    // must have been passed on to what does the simulation.
    EXPECT_EQ(system->emitter().Main().maxParticles, 5);
    EXPECT_EQ(system->emitter().Main().seed, 9u);
    // One second at a rate of 1000 asks for about 1000 particles, of which only 5 find room.
    system->emitter().Step(1.0f);
    EXPECT_EQ(system->emitter().ParticleCount(), 5);  // the buffer really is 5 long
    EXPECT_FLOAT_EQ(system->emitter().Main().gravity.y, -1.0f);
}

}  // namespace
