// The sample packages the build packs from assets/packages: they open, every template in them
// instantiates, their buttons match their effects, and every effect object visibly changes a
// plain picture while music plays. The snapshots (effect over the picture) are written to
// build/package-snapshots/ for people to look at.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "engine/media/audio/AudioClip.h"
#include "engine/media/audio/AudioPlayer.h"
#include "engine/packages/Package.h"
#include "engine/prefab/TemplateReader.h"
#include "engine/prefab/TemplateWriter.h"
#include "engine/render/HeadlessGpuContext.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"
#include "system/audio/AudioLevelMeter.h"
#include "system/audio/AudioSpectrum.h"
#include "system/audio/SoundManager.h"
#include "system/host/AudioConfigData.h"
#include "system/packages/SystemComponentTypes.h"

namespace {

// Describes one sample package and what the tests expect of it. The minimum counts the "none"
// effect too, since it is compared with the full list of keys.
struct Kind {
    const char* file;
    const char* kind;
    const char* scene;  // the scene copy's template: every effect by key
    const char* ui;     // the UI copy's template: the buttons (in groups per category when grouped)
    bool grouped;
    size_t minimum;  // effects at least
};

// The order matters: the closing test picks the frames package by its index, 2.
const Kind kKinds[] = {
    {"particles.zip", "particle", "ParticleEffects", "ParticleUI", true, 21},
    {"equalizers.zip", "equalizer", "EqualizerEffects", "EqualizerUI", true, 6},
    {"frames.zip", "frame", "FrameEffects", "FrameUI", false, 6},
    {"overlays.zip", "overlay", "OverlayEffects", "OverlayUI", false, 6},
};

std::string PackagePath(const char* file) { return std::string(KINORA_PACKAGE_DIR) + "/" + file; }

// Uses EXPECT because a function that returns a value cannot use ASSERT, so callers have to check
// for null themselves. The component types are registered first, since the templates in the
// package name them.
std::unique_ptr<kn::Package> Open(const Kind& k) {
    kinora::RegisterSystemComponentTypes();
    std::string error;
    auto package = kn::Package::OpenNow(PackagePath(k.file), error);
    EXPECT_NE(package, nullptr) << k.file << ": " << error;
    return package;
}

// Keeps the child order, which the callers depend on when they expect "none" first.
std::vector<std::string> ChildNames(const kn::GameObject& o) {
    std::vector<std::string> names;
    for (const auto& c : o.children()) names.push_back(c->name());
    return names;
}

TEST(SamplePackages, OpenAndEveryTemplateInstantiatesWithAButtonPerEffect) {
    for (const Kind& k : kKinds) {
        auto package = Open(k);
        if (!package) continue;
        EXPECT_EQ(package->manifest().kind, k.kind);
        // Declared after the package, so the engine and its copies are destroyed before the
        // package they were made from.
        kn::Engine engine;
        kn::Scene& scene = engine.CreateScene("s");
        for (const auto& asset : package->manifest().assets) {
            if (asset.type != kn::PackageAssetType::Template) continue;
            std::string error;
            kn::GameObject* t = package->LoadTemplateNow(asset.name, error);
            ASSERT_NE(t, nullptr) << k.file << " " << asset.name << ": " << error;
            EXPECT_NE(scene.Instantiate(*t), nullptr) << asset.name;
        }
        std::string error;
        kn::GameObject* effects = package->LoadTemplateNow(k.scene, error);
        kn::GameObject* ui = package->LoadTemplateNow(k.ui, error);
        ASSERT_TRUE(effects && ui) << k.file;
        std::vector<std::string> keys = ChildNames(*effects);
        EXPECT_GE(keys.size(), k.minimum) << k.file;
        // "none" comes first everywhere: the effect that shows nothing, and its button at the
        // head of the strip and of every category, where a reset or an unknown key looks.
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys.front(), "none") << k.file;
        // A multiset keeps duplicates, so an effect with two buttons would fail the comparison
        // below, where a plain set would hide it.
        std::multiset<std::string> buttons;
        // Checks one row of buttons and collects the names other than "none". Grouped packages
        // repeat "none" in each category, so counting it would break the one-to-one match with the
        // effects.
        auto strip = [&](const kn::GameObject& holder) {
            ASSERT_GT(holder.childCount(), 0) << k.file << " " << holder.name();
            EXPECT_EQ(holder.GetChild(0)->name(), "none") << k.file << " " << holder.name();
            for (const auto& b : holder.children())
                if (b->name() != "none") buttons.insert(b->name());
        };
        if (k.grouped) {
            for (const auto& group : ui->children()) {
                if (std::string(k.kind) == "particle") {
                    // The count includes "none", so a category needs at least three real effects.
                    EXPECT_GE(group->childCount(), 4) << group->name();
                }
                strip(*group);
            }
        } else {
            strip(*ui);
        }
        // The other buttons carry their effect's key: one each, and nothing else.
        EXPECT_EQ(buttons, std::multiset<std::string>(keys.begin() + 1, keys.end())) << k.file;
        for (const auto& key : keys) {
            std::string lower = key;
            // The cast to unsigned char matters: tolower is undefined for negative values, which a
            // plain char can hold.
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_EQ(key, lower) << "effect keys are lower case";
        }
        if (std::string(k.kind) == "particle") {
            // The categories are compared as an ordered list, so adding, renaming or moving one in
            // the package means changing this line too.
            EXPECT_EQ(ChildNames(*ui), (std::vector<std::string>{"general", "god", "love", "birthday", "festival",
                                                                  "patriotic", "neon"}));
        }
    }
}

// A picture that reads like a photo: a sky-to-ground gradient with a sun and soft hills.
kn::Image PhotoLike(int w, int h) {
    kn::Image image = kn::Image::Blank(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Both run from 0 up to just below 1, with v growing from sky to ground. At v = 0 the
            // sky is (0.45, 0.6, 0.85); at v = 0.5 it has shifted to (0.65, 0.675, 0.675).
            const float u = static_cast<float>(x) / static_cast<float>(w), v = static_cast<float>(y) / static_cast<float>(h);
            float r = 0.45f + 0.4f * v, g = 0.6f + 0.15f * v, b = 0.85f - 0.35f * v;
            // The two waves move the hill line by at most 0.07 around 0.66, so it stays between
            // 0.59 and 0.73 of the height.
            const float hill = 0.66f + 0.05f * std::sin(u * 5.0f) + 0.02f * std::sin(u * 13.0f + 1.0f);
            if (v > hill) {
                r = 0.22f + 0.25f * (v - hill);
                g = 0.42f + 0.2f * (v - hill);
                b = 0.2f + 0.1f * (v - hill);
            }
            // The vertical distance is scaled by height over width so that the sun is round in
            // pixels. At 180 x 320 the radius of 0.09 is about 16 pixels both ways.
            const float sun = std::hypot(u - 0.7f, (v - 0.3f) * static_cast<float>(h) / static_cast<float>(w));
            if (sun < 0.09f) r = 1.0f, g = 0.9f, b = 0.6f;
            // Clamps before scaling so that the cast cannot wrap, and rounds to nearest: 0.45
            // gives 114.75, stored as 115.
            auto byte = [](float c) { return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
            image.SetPixel(x, y, {byte(r), byte(g), byte(b), 255});
        }
    }
    return image;
}

// Music with a beat: a low thump twice a second over a chord, 6 s.
std::shared_ptr<const kn::AudioClip> Music() {
    const int rate = kn::kAudioOutputRate;
    std::vector<float> mono(static_cast<size_t>(rate) * 6);
    for (size_t i = 0; i < mono.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // Seconds since the last thump, from 0 up to 0.5. The decay has fallen to exp(-7), about
        // 0.001, when the next thump begins, so the beats stay distinct.
        const double beat = std::fmod(t, 0.5);
        // Half a second holds exactly 30 cycles of 60 Hz, so the sine is at zero whenever the
        // envelope jumps back to 1 and the beat starts without a click.
        const double thump = std::exp(-beat * 14.0) * std::sin(2 * M_PI * 60.0 * t);
        // The steady chord keeps sound going between the thumps.
        const double chord = 0.18 * (std::sin(2 * M_PI * 220 * t) + std::sin(2 * M_PI * 277 * t) + std::sin(2 * M_PI * 330 * t));
        mono[i] = static_cast<float>(0.6 * thump + chord);
    }
    return kn::AudioClip::FromMono("beat", mono);
}

bool WritePng(const std::string& path, const kn::Image& image) {
    // libpng's simplified writer expects the struct zeroed and the version set before use. A row
    // stride of 0 means the rows are packed without padding, and a result other than 0 means
    // success.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
}

// Fixture that renders off screen: a camera looks at a canvas holding the photo, with an empty
// stage over it where the tests put their effects. Music plays through SoundManager, so the
// components that react to sound have something to react to.
class SampleLooks : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // The skip also leaves out the test body, so a machine without a display skips these tests
        // and does not fail them.
        if (!kn::HeadlessGpuContext::DisplayAvailable(&why)) GTEST_SKIP() << "no EGL display: " << why;
        kinora::RegisterSystemComponentTypes();
        // Quarter size keeps the test quick; KINORA_SNAPSHOT_FULL=1 renders at 720 x 1280.
        const bool full = std::getenv("KINORA_SNAPSHOT_FULL") != nullptr;
        // Both sizes have the 9:16 shape of the canvas's reference resolution, so the layout is
        // the same and only the detail differs.
        width = full ? 720 : 270;
        height = full ? 1280 : 480;
        context = kn::HeadlessGpuContext::Create({.width = width, .height = height});
        ASSERT_TRUE(context);
        renderer = std::make_unique<kn::Renderer>(*context);
        ASSERT_TRUE(renderer->Valid());
        ui = std::make_unique<kn::UiRenderer>(engine, *renderer);
        camera = scene.CreateObject("Main Camera")->AddComponent<kn::Camera>();
        kn::GameObject* layer = scene.CreateObject("layer");
        auto* canvas = layer->AddComponent<kn::Canvas>();
        canvas->worldCamera = camera;
        canvas->referenceResolution = {720, 1280};
        canvas->matchWidthOrHeight = 0.5f;
        layer->AddComponent<kn::RectTransform>();
        kn::GameObject* background = scene.CreateObject("photo", layer);
        background->AddComponent<kn::RectTransform>()->StretchToParent();
        // 180 x 320 is 9:16 as well, so stretching the picture over the canvas does not distort
        // it.
        photo = renderer->MakeTextureFrom(PhotoLike(180, 320));
        background->AddComponent<kn::UiImage>()->sprite = kn::Sprite{photo, {180, 320}, {}};
        // Created after the photo in the same layer, so that what is placed here shows over the
        // picture.
        stage = scene.CreateObject("stage", layer);
        stage->AddComponent<kn::RectTransform>()->StretchToParent();

        kn::GameObject* sound = scene.CreateObject("SoundManager");
        music = sound->AddComponent<kn::AudioPlayer>();
        auto* manager = sound->AddComponent<kinora::SoundManager>();
        manager->audioSourceBackground = music;
        // The manager is given a pointer to the fixture's own config, which therefore has to
        // outlive it.
        manager->audioConfigData = &config;
        scene.CreateObject("spectrum")->AddComponent<kinora::AudioSpectrum>();
        music->SetClip(Music());
        music->Play();
        std::filesystem::create_directories(KINORA_SNAPSHOT_DIR);
    }

    // Reads back what the camera shows without stepping the engine, so callers run their frames
    // first. A failed read is recorded as a test failure, but the image is still returned.
    kn::Image Frame() {
        kn::Image image;
        EXPECT_TRUE(ui->ReadCameraImage(*camera, image));
        return image;
    }

    int width = 0, height = 0;
    // Declared before the engine and so destroyed after it, because SoundManager points to it.
    kinora::AudioConfigData config;
    // Each frame counts as exactly 1/30 s however long it takes to render, so a number of frames
    // always means the same stretch of animation.
    kn::Engine engine{std::make_unique<kn::FixedStepClock>(1.0 / 30.0)};
    kn::Scene& scene = engine.CreateScene("looks");
    // These three depend on one another in this order. Destruction runs backwards: the UI renderer
    // first, then the renderer it draws with, then the GPU context.
    std::unique_ptr<kn::HeadlessGpuContext> context;
    std::unique_ptr<kn::Renderer> renderer;
    std::unique_ptr<kn::UiRenderer> ui;
    kn::Camera* camera = nullptr;
    kn::GameObject* stage = nullptr;
    kn::AudioPlayer* music = nullptr;
    kn::TextureId photo;
};

TEST_F(SampleLooks, EveryEffectChangesThePictureWhileTheMusicPlays) {
    engine.RunFrames(2);
    // The reference for every effect, taken once while the stage is empty. It stays valid only if
    // each effect is fully removed before the next one is shown.
    const kn::Image plain = Frame();
    for (const Kind& k : kKinds) {
        auto package = Open(k);
        if (!package) continue;
        std::string error;
        kn::GameObject* effects = package->LoadTemplateNow(k.scene, error);
        ASSERT_NE(effects, nullptr) << error;
        for (const auto& effect : effects->children()) {
            kn::GameObject* copy = scene.Instantiate(*effect, stage);
            ASSERT_NE(copy, nullptr);
            // Makes the effect show even if the template keeps it inactive.
            copy->SetActive(true);
            music->Stop();  // each effect hears the music from its start
            music->Play();
            engine.RunFrames(75);  // 2.5 s: particles have spread, the music has moved the meters
            const kn::Image shown = Frame();
            if (std::getenv("KINORA_SNAPSHOT_LEVELS"))
                for (auto* m : copy->GetComponentsInChildren<kinora::AudioLevelMeter>())
                    std::printf("%s %s level %.4f\n", k.kind, effect->name().c_str(), m->CurrentRMS);
            int changed = 0;
            // Four bytes make a pixel, and the alpha byte is left out of the comparison. Both
            // images come from the same camera and size, so one index fits both.
            for (size_t i = 0; i + 3 < shown.pixels.size(); i += 4) {
                int d = 0;
                for (size_t c = 0; c < 3; ++c) d += std::abs(static_cast<int>(shown.pixels[i + c]) - static_cast<int>(plain.pixels[i + c]));
                // The sum over red, green and blue has to pass 24, which ignores slight noise: a
                // shift of 8 in each channel does not count, while 9, 8 and 8 does.
                if (d > 24) ++changed;
            }
            // At 270 x 480 there are 129600 pixels, so an effect has to change more than 648 of
            // them. Using a share keeps the limit the same at full size.
            const double share = static_cast<double>(changed) / (static_cast<double>(shown.width) * shown.height);
            if (effect->name() == "none")
                EXPECT_EQ(changed, 0) << k.kind << " none shows something";
            else
                EXPECT_GT(share, 0.005) << k.kind << " " << effect->name() << " changes too little of the picture";
            // The checks above are EXPECTs, so an effect that fails still gets its snapshot.
            WritePng(std::string(KINORA_SNAPSHOT_DIR) + "/" + k.kind + "-" + effect->name() + ".png", shown);
            engine.Destroy(copy);
            // Destroy takes effect when the frame ends; without this step the old effect would
            // still be on the stage beside the next one.
            engine.Step();
        }
    }
}

// Every object's name, active flag, component types and declared fields, in order.
std::string Describe(const kn::GameObject& o, kn::TemplateAssets& assets, int depth = 0) {
    // Two spaces per level, with components one level deeper than their object: at depth 1 the
    // name is indented by 2 and its components by 4.
    std::string out(static_cast<size_t>(depth) * 2, ' ');
    out += o.name() + (o.activeSelf() ? "" : " (inactive)") + "\n";
    kn::FieldWriter writer{o, assets};
    writer.SetObject(o.name(), &o);
    for (const auto& c : o.components()) {
        // A component whose type is not registered appears as "?" without fields, so the text can
        // show that it is there but not a difference inside it.
        const kn::ComponentType* type = kn::ComponentRegistry::Global().Find(*c);
        out += std::string(static_cast<size_t>(depth) * 2 + 2, ' ') + (type ? type->name : "?");
        if (type)
            for (const auto& f : type->fields) out += " " + f.name + "=" + f.write(*c, writer).dump();
        out += "\n";
    }
    for (const auto& child : o.children()) out += Describe(*child, assets, depth + 1);
    return out;
}

// What `kinora pack` wrote reads back, is written out again and read once more as the same
// objects, pictures included (they need the renderer's textures to be told apart).
TEST_F(SampleLooks, EveryPackedTemplateWrittenAndReadBackGivesTheSameObjects) {
    for (const Kind& k : kKinds) {
        auto package = Open(k);
        if (!package) continue;
        for (const auto& asset : package->manifest().assets) {
            if (asset.type != kn::PackageAssetType::Template) continue;
            std::string error;
            kn::GameObject* original = package->LoadTemplateNow(asset.name, error);
            ASSERT_NE(original, nullptr) << error;
            kn::TemplateWriteResult written = kn::TemplateWriter(*package->assets()).Write(*original);
            // The message is built only when the check fails, so errors[0] is not read from an
            // empty list after a good write.
            ASSERT_TRUE(written.Ok()) << asset.name << ": " << written.errors[0].ToString();
            // Reads with the same package assets that the writer used, so the picture references
            // in the document resolve against the same set.
            kn::TemplateReadResult read = kn::TemplateReader(*package->assets()).Read(written.document, asset.name);
            ASSERT_TRUE(read.Ok()) << read.ErrorText();
            // The trees are compared as text: a change in child order, active flag or field value
            // fails the test, and the output shows both versions.
            EXPECT_EQ(Describe(*read.root, *package->assets()), Describe(*original, *package->assets())) << asset.name;
        }
    }
}

TEST_F(SampleLooks, ClosingThePackageLeavesItsObjectsRunningWithoutItsPictures) {
    auto package = Open(kKinds[2]);  // frames: floral corners show a picture of the package
    ASSERT_NE(package, nullptr);
    std::string error;
    kn::GameObject* effects = package->LoadTemplateNow("FrameEffects", error);
    ASSERT_NE(effects, nullptr) << error;
    // The copy is made from this one effect, so the frames package has to contain a child named
    // floralcorners; the result of FindChild is used without a check.
    kn::GameObject* copy = scene.Instantiate(*effects->FindChild("floralcorners"), stage);
    copy->SetActive(true);
    engine.RunFrames(2);
    const kn::Image before = Frame();
    package->Close();
    // From here on the test uses just the scene's copy. The effects pointer came from the package
    // and is not touched after the close.
    engine.RunFrames(2);
    const kn::Image after = Frame();
    ASSERT_TRUE(copy->activeInHierarchy());
    // The top-left corner held the floral picture; now the photo shows there again.
    const int x = width / 20, y = height / 40;
    // The sampled point lies just inside the corner, at (13, 12) for 270 x 480 and (36, 32) at
    // full size. If the floral picture is moved or made smaller, this point may miss it.
    EXPECT_NE(before.Pixel(x, y), after.Pixel(x, y));
    engine.RunFrames(2);
    // The lambda removes the copy and steps a frame before reading, which gives the bare photo as
    // a reference.
    const kn::Image plain = [&] {
        engine.Destroy(copy);
        engine.Step();
        return Frame();
    }();
    // Equality with the bare photo shows that the frame, still active, draws nothing at this point
    // once its picture is gone, not a blank or tinted rectangle.
    EXPECT_EQ(after.Pixel(x, y), plain.Pixel(x, y));
}

}  // namespace
