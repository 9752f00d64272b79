/*
 * Takes an effect template round trip through the system components: JSON text is read into an
 * object tree, copied into a scene, written back to JSON and read once more. The Read helper
 * registers the component types and parses, and both tests start from it. The second test gives it
 * a number that has to be refused with an error naming the field. Reader and writer get
 * NoTemplateAssets here, so the templates refer to no pictures.
 */
#include <gtest/gtest.h>

#include "engine/particles/ParticleSystem.h"
#include "engine/prefab/TemplateReader.h"
#include "engine/prefab/TemplateWriter.h"
#include "engine/scene/Engine.h"
#include "system/audio/AudioColor.h"
#include "system/audio/AudioSyncColor.h"
#include "system/audio/AudioSyncScale.h"
#include "system/audio/SoundPS.h"
#include "system/packages/SystemComponentTypes.h"

namespace {

// Registration comes first because the reader has to know the type names in the text. It runs
// again on each call, so it has to tolerate repetition.
kn::TemplateReadResult Read(const std::string& text) {
    kinora::RegisterSystemComponentTypes();
    kn::NoTemplateAssets none;
    return kn::TemplateReader(none).ReadText(text, "effect.json");
}

constexpr const char* kEffect = R"({"name": "hearts", "components": [
    {"type": "SoundPS", "particleSource": "emitter", "MinRMS": 0.05, "qSamples": 1024},
    {"type": "AudioSyncScale", "bias": 0.4, "timeStep": 0.15, "beatScale": [1.3, 1.3], "restScale": [1, 1, 1]},
    {"type": "AudioSyncColor", "beatColors": ["#FF0000", "#00FF00"], "restColor": "white"},
    {"type": "AudioColor", "gradient1": {"colors": [["#FF0000", 0], ["#0000FF", 1]], "alphas": [[1, 0]]}}],
  "children": [{"name": "emitter", "components": [{"type": "ParticleSystem", "rate": 20}]}]})";

TEST(SystemComponentTypes, AnEffectTemplateReadsCopiesAndWritesBack) {
    auto result = Read(kEffect);
    ASSERT_TRUE(result.Ok()) << result.ErrorText();
    auto* sound = result.root->GetComponent<kinora::SoundPS>();
    EXPECT_FLOAT_EQ(sound->MinRMS, 0.05f);
    EXPECT_EQ(sound->qSamples, 1024);
    auto* scale = result.root->GetComponent<kinora::AudioSyncScale>();
    EXPECT_FLOAT_EQ(scale->beatScale.x, 1.3f);
    // beatScale is written with two numbers, so z stays 0 and does not become 1.
    EXPECT_FLOAT_EQ(scale->beatScale.z, 0.0f);
    EXPECT_EQ(result.root->GetComponent<kinora::AudioSyncColor>()->beatColors.size(), 2u);
    // Position 1 is the last colour key, blue, and the lone alpha key at 0 still gives full alpha
    // there.
    EXPECT_EQ(result.root->GetComponent<kinora::AudioColor>()->gradient1.Evaluate(1.0f), kn::Color(0, 0, 1, 1));

    // The copy's particle source is the copy's own emitter, not the template's.
    kn::Engine engine;
    kn::GameObject* copy = engine.CreateScene("s").Instantiate(*result.root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<kinora::SoundPS>()->particleSource.get(),
              copy->FindChild("emitter")->GetComponent<kn::ParticleSystem>());

    kn::NoTemplateAssets none;
    auto written = kn::TemplateWriter(none).Write(*result.root);
    ASSERT_TRUE(written.Ok());
    auto again = kn::TemplateReader(none).Read(written.document, "again.json");
    ASSERT_TRUE(again.Ok()) << again.ErrorText();
    // Two written documents are compared, not the input text, so the writer may format values its
    // own way as long as a second pass changes nothing.
    EXPECT_EQ(kn::TemplateWriter(none).Write(*again.root).document, written.document);
    // Index 3 is AudioColor, the fourth component, so this also holds the writer to the input
    // order.
    EXPECT_EQ(written.document["components"][3]["gradient1"]["colors"][1][0], "#0000FF");
}

TEST(SystemComponentTypes, BoundsWhatWouldAllocateWithoutLimit) {
    auto result = Read(R"({"name": "x", "components": [{"type": "SoundPS", "qSamples": 2000000000}]})");
    // ASSERT, because the next line indexes the first error.
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0].field, "SoundPS.qSamples");
}

}  // namespace
