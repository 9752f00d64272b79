/*
 * Builds a template in code, writes it to JSON, reads that back and checks that both trees are the
 * same. Describe() turns a tree into text, so that trees compare as strings and a failure shows
 * where they part. A second write must also give the same JSON as the first. The last test covers
 * a value that has no name to be written under.
 */
#include <gtest/gtest.h>

#include "engine/particles/ParticleSystem.h"
#include "engine/prefab/TemplateReader.h"
#include "engine/prefab/TemplateWriter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiText.h"
#include "tests/engine/prefab/TestAssets.h"

namespace {

using kn::test::TableAssets;

// Every object's name, active flag, component types and declared fields, in order: what "the
// same objects" means for a template.
std::string Describe(const kn::GameObject& o, TableAssets& assets, int depth = 0) {
    std::string out(static_cast<size_t>(depth) * 2, ' ');
    out += o.name() + (o.activeSelf() ? "" : " (inactive)") + "\n";
    kn::FieldWriter writer{o, assets};
    writer.SetObject(o.name(), &o);
    for (const auto& c : o.components()) {
        // A component whose type is not registered has no field list, so it appears as a question
        // mark without values.
        const kn::ComponentType* type = kn::ComponentRegistry::Global().Find(*c);
        out += std::string(static_cast<size_t>(depth) * 2 + 2, ' ') + (type ? type->name : "?") +
               (c->enabled() ? "" : " (disabled)");
        // Values come from the write functions in the registry, so a newly registered field is
        // compared without a change here, while an unregistered one is not seen.
        if (type)
            for (const auto& f : type->fields) out += " " + f.name + "=" + f.write(*c, writer).dump();
        out += "\n";
    }
    for (const auto& child : o.children()) out += Describe(*child, assets, depth + 1);
    return out;
}

TEST(TemplateRoundTrip, ObjectsWrittenAndReadBackAreTheSame) {
    TableAssets assets{{{"heart", 3}, {"glow", 4}}};
    auto root = kn::GameObject::CreateTemplate("effect");
    root->SetActive(false);
    auto* rect = root->AddComponent<kn::RectTransform>();
    rect->StretchToParent();
    rect->localRotation = 12.5f;
    auto* image = root->AddComponent<kn::UiImage>();
    image->sprite = *assets.Picture("glow");
    image->color = kn::Color::FromBytes(255, 128, 0, 200);
    image->type = kn::ImageType::Filled;
    image->SetEnabled(false);
    kn::GameObject* emitter = root->CreateChild("emitter");
    emitter->AddComponent<kn::RectTransform>()->SetFixed({0.5f, 0.0f}, {10, 10});
    kn::ParticleEmitterSettings settings;
    // The handle of "heart" in the table above; a handle missing there could not be written by
    // name.
    settings.picture.id = 3;
    settings.rate = 0.1f;
    settings.gravity = {0, -30, 0};
    settings.startColor = {1, 0.4f, 0.7f, 1};
    emitter->AddComponent<kn::ParticleSystem>(settings);
    kn::GameObject* label = root->CreateChild("label");
    auto* text = label->AddComponent<kn::UiText>();
    text->text = "Happy birthday";
    text->fontName = "sniglet";
    text->fontSize = 48;
    // An object without components or children must come back too.
    root->CreateChild("empty");

    auto written = kn::TemplateWriter(assets).Write(*root);
    ASSERT_TRUE(written.Ok()) << (written.errors.empty() ? "" : written.errors[0].ToString());
    auto read = kn::TemplateReader(assets).Read(written.document, "effect.json");
    // On failure this prints the JSON as well, since the reader's errors refer to it.
    ASSERT_TRUE(read.Ok()) << read.ErrorText() << written.document.dump(2);
    EXPECT_EQ(Describe(*read.root, assets), Describe(*root, assets));
    // And once more: the text is stable.
    EXPECT_EQ(kn::TemplateWriter(assets).Write(*read.root).document, written.document);
    // Only what differs from a new component is written.
    EXPECT_FALSE(written.document["children"][1]["components"][0].contains("horizontalAlignment"));
    // The rate was set as 0.1f, which as a double is about 0.1000000015. The writer must give the
    // short decimal 0.1, or this exact comparison fails. The particle system is component 0
    // although a RectTransform was added before it, because the rectangle is not written in that
    // list.
    EXPECT_EQ(written.document["children"][0]["components"][0]["rate"], 0.1);
}

TEST(TemplateRoundTrip, WhatCannotBeWrittenIsAnError) {
    TableAssets assets{{{"heart", 3}}};
    auto root = kn::GameObject::CreateTemplate("r");
    // The table has only handle 3, so it answers 99 with an empty name, and the writer must report
    // that.
    root->AddComponent<kn::UiImage>()->sprite.texture = kn::TextureId{99};  // not the package's
    auto written = kn::TemplateWriter(assets).Write(*root);
    ASSERT_EQ(written.errors.size(), 1u);
    EXPECT_EQ(written.errors[0].field, "UiImage.sprite");
    EXPECT_EQ(written.errors[0].object, "r");
}

}  // namespace
