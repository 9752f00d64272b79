// The filter manager, the filter buttons and the filter panel in the theme scene's authored
// form (Theme1Filters over the slideshow), rendering headless so the materials exist.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "system/audio/FrameImageEffect.h"
#include "system/effects/FilterButtonClick.h"
#include "system/effects/FilterManager.h"
#include "system/effects/FilterSelectionUI.h"
#include "system/scenes/Theme1Filters.h"
#include "tests/system/slideshow/SlideshowFixture.h"

namespace kinora {
namespace {

// The registration order, which is the order the panel makes its buttons in.
const std::vector<std::string> kRegistrationOrder = {
    "none",     "beatzoom",  "wave",     "hologram",  "animatedburn", "animatedoffset", "hsv",
    "negative", "embos",     "fisheye",  "ghostclip", "holotint",     "zoom",           "night",
    "offset",   "pinch",     "plasma",   "retroc64",  "retrocga",     "retrocga2",      "retroega",
    "retrogb",  "roar",      "sharp",    "shiny",     "shinypixel",   "thresold",       "smooth",
    "turngold", "turnliquid", "turnmetal", "truninfinite", "vintage",
};

// Builds the theme's filters over the slideshow fixture's scene and steps the engine by hand, so a
// test can stop at an exact frame of the button making. The pointers below are shortcuts into
// `filters`; they stay null when the base set-up was skipped or failed.
class FilterTest : public test::SlideshowFixture {
protected:
    bool WithGpu() const override { return true; }
    void SetUp() override {
        SlideshowFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here; otherwise the filters would be built on a fixture that isn't ready.
        if (IsSkipped() || HasFatalFailure()) return;
        filters = BuildTheme1Filters(scene, slideshow);
        manager = filters.manager;
        panel = filters.panel;
        content = panel->rootUI.get();
        // This hook is static and outlives a single test, so it starts cleared; a test that shows
        // a video sets its own.
        FilterManager::shownVideoImage = nullptr;
    }
    void TearDown() override {
        // Cleared before the base takes the scene down, because the hook a test sets captures that
        // test's local variables by reference and hands out an image from the scene.
        FilterManager::shownVideoImage = nullptr;
        SlideshowFixture::TearDown();
    }
    // Steps until the panel has made every button; `open` then opens it (the filter tool), so
    // its buttons are in the scene and can be tapped.
    void MakeAllButtons(bool open = true) {
        // The child count is part of the condition because the panel has no buttons until its
        // first frame; "not making any" alone could hold before the making has begun. ASSERT_TRUE
        // leaves only this helper on failure, not the test that called it.
        ASSERT_TRUE(engine.RunUntil([&] { return !panel->IsMakingButtons() && content->childCount() > 0; }, 60));
        if (open) panel->EnableUI();
    }
    // Needs a button that has been made: Button() gives null for a name that isn't in the content
    // yet, and the result is used here unchecked.
    bool Highlighted(const std::string& name) { return Button(name)->border->activeSelf(); }
    // Finds a made button by its object name, which is the filter's value name in lower case, such
    // as "retrogb".
    FilterButtonClick* Button(const std::string& name) {
        kn::GameObject* o = content->FindChild(name);
        return o ? o->GetComponent<FilterButtonClick>() : nullptr;
    }
    kn::MaterialId Material(FilterEffect f) const { return manager->GetEffectMaterial(f); }
    // Counts the "onEffect" calls recorded on the host since the start of the test, so tests
    // compare running totals: 1, 2, 3.
    size_t EffectReports() const { return host->CallsTo("onEffect").size(); }

    Theme1Filters filters;
    FilterManager* manager = nullptr;
    FilterSelectionUI* panel = nullptr;
    kn::GameObject* content = nullptr;
};

TEST_F(FilterTest, TheRegisterHoldsEveryFilterOnceInRegistrationOrderWithItsOwnMaterial) {
    EXPECT_EQ(FilterManager::instance.get(), manager);
    const FilterManager::MaterialRegister& reg = manager->GetFilterDictionary();
    EXPECT_EQ(&reg, &manager->GetFilterDictionary());  // the register itself, not a copy
    std::vector<std::string> names;
    std::vector<kn::MaterialId> seen;
    for (const auto& [filter, material] : reg) {
        names.emplace_back(FilterEffectName(filter));
        EXPECT_EQ(renderer->State(material), kn::ResourceState::Valid) << names.back();
        // Compares the new material with those already met, so the whole loop covers each pair
        // once: 33 filters give 33 * 32 / 2 = 528 comparisons.
        for (kn::MaterialId other : seen) EXPECT_FALSE(other == material) << names.back() << " shares a material";
        seen.push_back(material);
        EXPECT_EQ(manager->GetEffectMaterial(filter), material);
    }
    // Comparing whole vectors checks order and length together, so a missing, doubled or moved
    // filter fails here.
    EXPECT_EQ(names, kRegistrationOrder);
    // The slots carry the same materials under their own names.
    EXPECT_EQ(manager->beatZoom, Material(FilterEffect::beatzoom));
    EXPECT_EQ(manager->TrunInfinite, Material(FilterEffect::truninfinite));
    EXPECT_EQ(manager->HSV, Material(FilterEffect::hsv));
    EXPECT_EQ(manager->currentFilter, FilterEffect::none);
    EXPECT_EQ(manager->GetCurrentEffect(), "none");
}

// The manager's own ApplyEffect is strict about the name, unlike the panel's, which takes a key in
// any case. A refused name must change nothing and log an error.
TEST_F(FilterTest, ApplyingByNameTakesOnlyExactValueNames) {
    struct Case {
        std::string text;
        bool applies;
    };
    // The refused texts differ from a real name by case or by a space, or are no name at all. "7"
    // is the place of `negative` in the registration order, counted from 0, and must not be taken
    // as a number for it.
    const Case cases[] = {
        {"negative", true}, {"Negative", false}, {"NEGATIVE", false}, {" negative", false},
        {"negative ", false}, {"7", false},      {"", false},         {"blur", false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE("'" + t.text + "'");
        // Starting from vintage makes both outcomes visible: a refused text leaves vintage, an
        // applied one moves to negative. The log capture starts after this call, so it sees only
        // the call under test.
        manager->ApplyEffect("vintage");
        kn::LogCapture log;
        manager->ApplyEffect(t.text);
        const FilterEffect expected = t.applies ? FilterEffect::negative : FilterEffect::vintage;
        EXPECT_EQ(manager->currentFilter, expected);
        EXPECT_EQ(slideshow.slot0->material, Material(expected));
        EXPECT_EQ(slideshow.slot1->material, Material(expected));
        // Checks both directions: the error must be there for a refused text and absent for an
        // applied one.
        EXPECT_EQ(log.ContainsPrefix(kn::LogLevel::Error, "ABC: no filter is named '" + t.text + "'"), !t.applies);
    }
    // The last case, "blur", was refused, so the vintage set just before it is still current.
    EXPECT_EQ(manager->GetCurrentEffect(), "vintage");
}

TEST_F(FilterTest, ThePanelMakesOneButtonAFrameInRegistrationOrder) {
    // The panel's start (the first frame after it was made) makes the first button.
    EXPECT_EQ(content->childCount(), 0);
    engine.Step();
    EXPECT_EQ(content->childCount(), 1);
    EXPECT_FALSE(panel->selectionUIObject->activeSelf());  // hidden at start
    // One step makes one button, so frame n ends with n children. With 33 filters the making is
    // over on step 35, two steps after the last button.
    for (int frame = 2; frame <= 33; ++frame) {
        engine.Step();
        ASSERT_EQ(content->childCount(), frame);
    }
    // After the last button: its own frame's wait, then one more frame, then the routine ends.
    engine.Step();
    EXPECT_TRUE(panel->IsMakingButtons());
    engine.Step();
    EXPECT_FALSE(panel->IsMakingButtons());
    EXPECT_EQ(content->childCount(), 33);
    for (int i = 0; i < content->childCount(); ++i) {
        kn::GameObject* o = content->GetChild(i);
        SCOPED_TRACE(o->name());
        EXPECT_EQ(o->name(), kRegistrationOrder[static_cast<size_t>(i)]);
        auto* b = o->GetComponent<FilterButtonClick>();
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(o->activeSelf());
        EXPECT_EQ(std::string(FilterEffectName(b->filterEffect)), o->name());
        EXPECT_EQ(b->filterUIText->text, o->name());
        EXPECT_EQ(b->filterUIImage->material, Material(b->filterEffect));
        EXPECT_TRUE(b->filterUIImage->gameObject()->IsChildOf(o));  // its own parts, not the template's
        // Nothing has been chosen yet and the manager starts on `none`, so that button alone has
        // its border lit.
        EXPECT_EQ(b->border->activeSelf(), o->name() == "none");
    }
    EXPECT_EQ(manager->HighlightedButton(), Button("none"));
}

TEST_F(FilterTest, ATapSelectsReportsAndHighlightsOnceAndTheSaveReportCarriesTheValueName) {
    MakeAllButtons();
    ASSERT_TRUE(engine.PressControl("beatzoom", "OnButtonClick"));
    EXPECT_EQ(manager->currentFilter, FilterEffect::beatzoom);
    EXPECT_EQ(manager->GetCurrentEffect(), "beatzoom");
    // The save report asks the managers through their common base.
    const BaseManager* asManager = manager;
    // Calls through the base type, so a GetCurrentEffect that merely hid the base's method instead
    // of overriding it would give a different answer here.
    EXPECT_EQ(asManager->GetCurrentEffect(), "beatzoom");
    EXPECT_EQ(slideshow.slot0->material, Material(FilterEffect::beatzoom));
    EXPECT_EQ(slideshow.slot1->material, Material(FilterEffect::beatzoom));
    ASSERT_EQ(EffectReports(), 1u);
    // The filter name is the last argument of the report; std::get throws if that argument holds
    // anything other than a string.
    EXPECT_EQ(std::get<std::string>(host->CallsTo("onEffect")[0].args.back()), "beatzoom");
    EXPECT_TRUE(Button("beatzoom")->BorderShown());
    EXPECT_FALSE(Button("none")->BorderShown());
    EXPECT_EQ(manager->HighlightedButton(), Button("beatzoom"));

    // The selected button again: nothing at all.
    ASSERT_TRUE(engine.PressControl("beatzoom", "OnButtonClick"));
    EXPECT_EQ(EffectReports(), 1u);
    EXPECT_TRUE(Button("beatzoom")->BorderShown());

    ASSERT_TRUE(engine.PressControl("negative", "OnButtonClick"));
    EXPECT_EQ(EffectReports(), 2u);
    EXPECT_FALSE(Button("beatzoom")->BorderShown());
    EXPECT_TRUE(Button("negative")->BorderShown());
    EXPECT_EQ(manager->GetCurrentEffect(), "negative");

    // A pointer tap on a made button reaches that copy's handler, not the template's.
    Button("wave")->gameObject()->GetComponent<kn::Button>()->Click();
    EXPECT_EQ(manager->currentFilter, FilterEffect::wave);
    EXPECT_TRUE(Button("wave")->BorderShown());
    EXPECT_EQ(EffectReports(), 3u);
}

// The panel's ApplyEffect selects and highlights like a tap but must not tell the host, which is
// why the number of reports stays 0 to the end.
TEST_F(FilterTest, ThePanelAppliesKeysInAnyCaseWithoutReporting) {
    MakeAllButtons(false);  // a theme's start applies its filter with the panel closed
    struct Case {
        std::string key;
        FilterEffect expected;
    };
    const Case cases[] = {{"NEGATIVE", FilterEffect::negative}, {"Vintage", FilterEffect::vintage},
                          {"none", FilterEffect::none}, {"retroGB", FilterEffect::retrogb}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.key);
        panel->ApplyEffect(t.key);
        EXPECT_EQ(manager->currentFilter, t.expected);
        EXPECT_EQ(slideshow.slot0->material, Material(t.expected));
        EXPECT_EQ(slideshow.slot1->material, Material(t.expected));
        FilterButtonClick* selected = Button(std::string(FilterEffectName(t.expected)));
        EXPECT_TRUE(selected->border->activeSelf());
        EXPECT_EQ(manager->HighlightedButton(), selected);
        // Counts the lit borders over the whole content, which catches a border left on from the
        // previous case; checking the selected button alone would miss it.
        int shown = 0;
        for (int i = 0; i < content->childCount(); ++i)
            shown += content->GetChild(i)->GetComponent<FilterButtonClick>()->border->activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, 1);
    }
    EXPECT_EQ(EffectReports(), 0u);
}

TEST_F(FilterTest, AKeyAppliedWhileTheButtonsAreBeingMadeShowsAtOnceAndIsHighlightedWhenTheyAreDone) {
    // The three buttons are none, beatzoom and wave. Vintage is the last of the 33, so its button
    // doesn't exist when its key is applied, and the highlight has to wait for it.
    engine.RunFrames(3);  // three buttons so far
    ASSERT_TRUE(panel->IsMakingButtons());
    panel->ApplyEffect("Vintage");
    EXPECT_EQ(manager->currentFilter, FilterEffect::vintage);
    EXPECT_EQ(slideshow.slot0->material, Material(FilterEffect::vintage));
    MakeAllButtons(false);
    EXPECT_EQ(manager->currentFilter, FilterEffect::vintage);
    EXPECT_TRUE(Highlighted("vintage"));
    EXPECT_FALSE(Highlighted("none"));
    EXPECT_EQ(manager->HighlightedButton(), Button("vintage"));
    EXPECT_EQ(EffectReports(), 0u);
}

TEST_F(FilterTest, AnUnknownKeyAppliedWhileTheButtonsAreBeingMadeEndsOnTheFirstButton) {
    engine.RunFrames(2);
    // Sets a filter other than `none` directly on the manager, so the later fall back to the first
    // button shows up as a change from night to none.
    manager->ApplyEffect("night");
    panel->ApplyEffect("sepia");
    EXPECT_EQ(manager->currentFilter, FilterEffect::night);  // nothing to show yet
    MakeAllButtons(false);
    EXPECT_EQ(manager->currentFilter, FilterEffect::none);  // the first button stands in
    EXPECT_TRUE(Highlighted("none"));
}

TEST_F(FilterTest, TheVideoImageTakesTheFilterOnlyWhileAVideoIsShown) {
    kn::GameObject* videoObject = scene.CreateObject("VideoImage");
    auto* video = videoObject->AddComponent<kn::RawImage>();
    bool shown = false;
    // Captures `shown` by reference, so flipping the flag below changes what the manager gets at
    // its next filter change without setting the hook again.
    FilterManager::shownVideoImage = [&]() -> kn::RawImage* { return shown ? video : nullptr; };

    manager->ApplyEffect("negative");
    EXPECT_FALSE(video->material);  // not shown at the change: keeps what it had
    shown = true;
    EXPECT_FALSE(video->material);  // showing it later changes nothing by itself
    manager->ApplyEffect("night");
    EXPECT_EQ(video->material, Material(FilterEffect::night));
    manager->ApplyEffect("none");
    // `none` has a material of its own, so going back to it assigns that material and doesn't
    // clear the image's.
    EXPECT_EQ(video->material, Material(FilterEffect::none));
    EXPECT_EQ(slideshow.slot0->material, Material(FilterEffect::none));
}

TEST_F(FilterTest, APreviewFollowsTheFrontPictureWhileItsButtonIsActive) {
    MakeAllButtons();
    FilterButtonClick* b = Button("plasma");
    EXPECT_TRUE(b->FollowsThemeImages());
    EXPECT_EQ(b->filterUIImage->sprite.texture, slideshow.slot0->sprite.texture);

    kn::Image picture = kn::Image::Blank(9, 16);
    OwnedSprite front = OwnedSprite::FromImage(picture);
    slideshow.slot0->sprite = front.sprite();
    // The sprite was written straight into the slot, so the test raises the event itself to tell
    // the previews to take it.
    ThemeImageChange::OnThemeImagesChanged.Raise();
    EXPECT_EQ(b->filterUIImage->sprite.texture, front.sprite().texture);

    b->gameObject()->SetActive(false);
    EXPECT_FALSE(b->FollowsThemeImages());
    OwnedSprite next = OwnedSprite::FromImage(picture);
    slideshow.slot0->sprite = next.sprite();
    ThemeImageChange::OnThemeImagesChanged.Raise();
    EXPECT_EQ(b->filterUIImage->sprite.texture, front.sprite().texture);  // not following
    b->gameObject()->SetActive(true);  // becoming active catches up at once
    EXPECT_EQ(b->filterUIImage->sprite.texture, next.sprite().texture);
    // `front` and `next` end with this test while the slot and the preview live on until the
    // teardown, so both let go of those sprites first.
    slideshow.slot0->sprite = {};
    b->filterUIImage->sprite = {};
}

TEST_F(FilterTest, TheMusicDrivenParameterShowsOnTheSlotsAndThePreviewAlike) {
    MakeAllButtons();
    panel->ApplyEffect("offset");
    // One material for the filter: what the music writes on a slot's material is the preview's.
    EXPECT_EQ(Button("offset")->filterUIImage->material, slideshow.slot0->material);
    EXPECT_EQ(filters.imageEffect->image.get(), slideshow.slot0);
    EXPECT_EQ(filters.imageEffect->themeAnimImage.get(), slideshow.slot1);
    // Written through slot 1 and read through the preview, so the value can only match if both
    // hold the same material.
    renderer->SetFloat(slideshow.slot1->material, "_LerpUV_Fade_1", 0.15f);
    EXPECT_FLOAT_EQ(renderer->GetFloat(Button("offset")->filterUIImage->material, "_LerpUV_Fade_1"), 0.15f);
}

TEST_F(FilterTest, TheFirstOpeningWithACatalogueMovesTheListedFiltersToTheFrontOnce) {
    MakeAllButtons();
    ThemeConfig catalogue;
    Datum2 vintage, blank, negative, unknown;
    vintage.key = "Vintage";
    blank.key = "";
    negative.key = "negative";
    unknown.key = "sepia";
    // Mixes usable entries with a blank key and one that names no filter. "Vintage" also differs
    // in case from its button's name.
    catalogue.mediaEffect = std::vector<Datum2>{vintage, blank, negative, unknown};
    plugin->themeConfig = catalogue;
    // MakeAllButtons opened the panel before this catalogue was set, so this is the opening that
    // puts the buttons in the catalogue's order.
    panel->EnableUI();
    EXPECT_TRUE(panel->selectionUIObject->activeSelf());
    ASSERT_TRUE(engine.RunUntil([&] { return panel->isInit; }, 60));
    EXPECT_EQ(content->GetChild(0)->name(), "vintage");
    // Negative is entry 2 of the list, counted from 0, and ends as child 2: the blank entry before
    // it still uses up place 1. The count of 33 below shows that the blank and unknown keys
    // neither add nor remove a button.
    EXPECT_EQ(content->GetChild(2)->name(), "negative");
    EXPECT_EQ(content->childCount(), 33);

    // Later openings keep that order, whatever the catalogue says now.
    Datum2 gb;
    gb.key = "retrogb";
    plugin->themeConfig->mediaEffect = std::vector<Datum2>{gb};
    panel->DisableUI();
    panel->EnableUI();
    // Gives a reordering several frames to show itself; if the new catalogue were used, retrogb
    // would now be the first child.
    engine.RunFrames(5);
    EXPECT_EQ(content->GetChild(0)->name(), "vintage");
}

TEST_F(FilterTest, TheCameraImageTheRecorderTakesShowsTheFilter) {
    MakeAllButtons(false);
    // A picture of two colours in slot 0, fully faded in: the camera's image is what a
    // recording hands to the host.
    kn::Image picture = kn::Image::Blank(18, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 18; ++x) picture.SetPixel(x, y, y < 16 ? std::array<uint8_t, 4>{200, 40, 20, 255} : std::array<uint8_t, 4>{30, 90, 160, 255});
    OwnedSprite front = OwnedSprite::FromImage(picture);
    slideshow.slot0->sprite = front.sprite();
    c->imageCanvasGroup->alpha = 1.0f;
    // The image has to be requested before the step that renders it and read after it. The lambda
    // returns a value, so it uses EXPECT_TRUE, as ASSERT_TRUE works only in functions returning
    // void.
    auto frame = [&] {
        ui->RequestCameraImages();
        engine.Step();
        kn::Image image;
        EXPECT_TRUE(ui->ReadCameraImage(*slideshow.camera, image));
        return image;
    };
    const kn::Image plain = frame();
    panel->ApplyEffect("negative");
    const kn::Image inverted = frame();
    for (auto [x, y] : {std::pair{90, 60}, std::pair{90, 260}}) {
        const auto a = plain.Pixel(x, y), b = inverted.Pixel(x, y);
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        // A negative turns v into 255 - v, so the two frames add up to 255 per channel: red 200
        // becomes 55. The tolerance of 4 leaves room for rounding in both frames; alpha is not
        // inverted and is left out.
        for (size_t ch = 0; ch < 3; ++ch) EXPECT_NEAR(int(a[ch]) + int(b[ch]), 255, 4);
    }
    // Ties the plain frame to the picture's own red of 200. The sums above would also hold for two
    // frames that never showed the picture, such as one black and one white.
    EXPECT_NEAR(int(plain.Pixel(90, 60)[0]), 200, 4);
    panel->ApplyEffect("none");
    const kn::Image back = frame();
    EXPECT_NEAR(int(back.Pixel(90, 60)[0]), 200, 4);
    slideshow.slot0->sprite = {};
}

}  // namespace
}  // namespace kinora
