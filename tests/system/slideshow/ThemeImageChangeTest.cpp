// The image set: creation, the reset and default operations, key lookup and the notification.
#include "engine/log/Log.h"
#include "tests/system/slideshow/SlideshowFixture.h"

namespace kinora::test {
namespace {

class ImageSet : public SlideshowFixture {
protected:
    // Replaces the whole map, dropping whatever sprites the old one owned. Giving each key its own
    // width lets a test tell from size.x which entry it got back.
    void FillMap(std::initializer_list<std::pair<int, int>> keyAndWidth) {
        c->cardImageDictonary.emplace();
        for (auto [key, width] : keyAndWidth)
            (*c->cardImageDictonary)[key] = OwnedSprite::FromImage(kn::Image::Blank(width, 10));
    }
    // Compares the texture handle and the size, not the pixels, so two textures with equal content
    // count as different.
    static bool SameSprite(const kn::Sprite& a, const kn::Sprite& b) {
        return a.texture == b.texture && a.size == b.size;
    }
};

TEST_F(ImageSet, CreationRegistersAndBuildsTheFontTableThenStartMakesAnEmptySet) {
    EXPECT_EQ(ThemeImageChange::instance, c);
    // The tolerance is a few units in the last place of a double, so 0.1 rounded through a float
    // would fail here.
    EXPECT_DOUBLE_EQ(c->seconds.seconds, 0.1);
    ASSERT_EQ(c->fontTypeDictionary.size(), 6u);
    EXPECT_EQ(c->fontTypeDictionary.at(Fonttype::exo), "exo");
    EXPECT_EQ(c->fontTypeDictionary.at(Fonttype::sniglet), "sniglet");
    EXPECT_EQ(c->imageSelectionType, ImageSelectionType::multiple);
    // Present but empty, which differs from the state after ResetImagePaths, where both optionals
    // hold nothing.
    ASSERT_TRUE(c->cardImageDictonary.has_value());
    EXPECT_TRUE(c->cardImageDictonary->empty());
    ASSERT_TRUE(c->imageListsData.has_value());
    EXPECT_TRUE(c->imageListsData->empty());
    EXPECT_TRUE(SameSprite(c->SlotSprite(0), c->uiMask)) << "the scene starts on the neutral picture";
}

TEST_F(ImageSet, ResetImagePathsOnAFreshControllerLeavesVideoPlaceholdersAndRaisesOnce) {
    slideshow.caption0->SetText("old");
    slideshow.caption1->SetText("old");
    int raised = 0;
    // The event is static and outlives this test, while the handler captures a local by reference,
    // so it must be unsubscribed before the test returns.
    const auto token = ThemeImageChange::OnThemeImagesChanged.Subscribe([&] { ++raised; });
    c->ResetImagePaths();
    ThemeImageChange::OnThemeImagesChanged.Unsubscribe(token);

    EXPECT_EQ(slideshow.caption0->themeText->text, "");
    EXPECT_EQ(slideshow.caption1->themeText->text, "");
    EXPECT_TRUE(SameSprite(c->SlotSprite(0), c->videoDummyImage));
    EXPECT_TRUE(SameSprite(c->SlotSprite(1), c->videoDummyImage));
    EXPECT_FALSE(c->cardImageDictonary.has_value());
    EXPECT_FALSE(c->imageListsData.has_value());
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(ThemeImageChange::OnThemeImagesChanged.HasSubscribers());
}

TEST_F(ImageSet, SetImageListDataMakesOneUrlOnlyRecordPerPath) {
    c->themeImagePathArray = {"/p/a.jpg", "/p/b.png", "/p/c.jpg"};
    c->SetImageListData();
    ASSERT_TRUE(c->imageListsData);
    ASSERT_EQ(c->imageListsData->size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        ImageList expected;
        expected.url = c->themeImagePathArray[i];
        // Comparing whole records catches any field other than url that was filled in.
        EXPECT_EQ((*c->imageListsData)[i], expected) << i;
    }
}

TEST_F(ImageSet, GetValidSpriteOfAMissingKeyToastsAndFallsBackToKeyZero) {
    FillMap({{0, 11}, {1, 12}, {2, 13}});
    EXPECT_EQ(c->GetValidSprite(2).size.x, 13.0f);
    EXPECT_TRUE(host->Toasts().empty());
    // Key 5 is not in the map, so the sprite of key 0 comes back, 11 wide. The toast list was
    // still empty after the valid key 2, so the single toast below stems from this call.
    EXPECT_EQ(c->GetValidSprite(5).size.x, 11.0f);
    EXPECT_EQ(host->Toasts(), std::vector<std::string>{"Something went wrong"});
    EXPECT_EQ(c->GetValideKey(-1), 0);
}

TEST_F(ImageSet, ApplyImageChangeWithoutSubscribersDoesNothing) {
    kn::LogCapture log;
    c->ApplyImageChange();
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ImageSet, ASubscriberMayUnsubscribeItselfWhileBeingCalled) {
    std::vector<int> calls;
    ThemeImagesChanged event;
    // Declared ahead of Subscribe because the handler captures it by reference; it is read when
    // the event is raised, after the assignment.
    ThemeImagesChanged::Token first = 0;
    first = event.Subscribe([&] {
        calls.push_back(1);
        event.Unsubscribe(first);
    });
    event.Subscribe([&] { calls.push_back(2); });
    event.Raise();
    event.Raise();
    // The first raise calls both handlers, giving 1 and 2, even though the first removes itself
    // midway; the second raise adds just the other 2.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

class ImageSetOnGpu : public ImageSet {
protected:
    bool WithGpu() const override { return true; }
};

TEST_F(ImageSetOnGpu, DroppingOrReplacingTheMapReleasesItsTextures) {
    FillMap({{0, 11}, {1, 12}});
    // The id is copied out first, because the sprite that holds it is destroyed with the map and
    // the renderer is asked about it afterwards.
    const kn::TextureId first = (*c->cardImageDictonary)[0].sprite().texture;
    ASSERT_EQ(renderer->State(first), kn::ResourceState::Valid);
    c->cardImageDictonary.emplace();  // replaced, as a new load does
    EXPECT_EQ(renderer->State(first), kn::ResourceState::Invalid);

    FillMap({{0, 11}});
    const kn::TextureId second = (*c->cardImageDictonary)[0].sprite().texture;
    c->ResetImagePaths();  // dropped
    EXPECT_EQ(renderer->State(second), kn::ResourceState::Invalid);
}

TEST_F(ImageSetOnGpu, ACopyTakesTheSettingsAndNoneOfThePicturesOrRoutines) {
    FillMap({{0, 11}, {1, 12}});
    c->themeImagePathArray = {"/p/a.jpg", "/p/b.jpg"};
    c->imageWidth = 360;
    // A routine that yields every frame and does not finish by itself, so if it is found stopped
    // later, something else stopped it.
    auto forever = []() -> kn::Routine {
        for (;;) co_await kn::NextFrame{};
    };
    c->imageRoutine.Start(*c, forever());
    ASSERT_TRUE(c->imageRoutine.IsRunning());
    const kn::TextureId shown = (*c->cardImageDictonary)[0].sprite().texture;

    // The scene's own pictures object beside it is not copyable; the controller alone is.
    std::unique_ptr<kn::Component> cloned = c->Clone();
    // A borrowed pointer into the clone, valid until cloned is reset below.
    auto* copy = dynamic_cast<ThemeImageChange*>(cloned.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->imageWidth, 360);
    EXPECT_EQ(copy->exo, c->exo);
    EXPECT_TRUE(SameSprite(copy->uiMask, c->uiMask));
    EXPECT_EQ(copy->themeImagesList.size(), c->themeImagesList.size()) << "the slots it shows into";
    // From here on the loaded state is checked: the paths, pictures and routine set on the
    // original above must be absent from the copy.
    EXPECT_TRUE(copy->themeImagePathArray.empty());
    EXPECT_FALSE(copy->cardImageDictonary.has_value());
    EXPECT_FALSE(copy->imageRoutine);
    EXPECT_FALSE(copy->Loading());

    // Destroying the copy and then running a frame would expose shared ownership: the original's
    // routine would have stopped or its texture been released.
    cloned.reset();
    engine.Step();
    EXPECT_TRUE(c->imageRoutine.IsRunning());
    EXPECT_EQ(renderer->State(shown), kn::ResourceState::Valid) << "the original's pictures stay";
}

}  // namespace
}  // namespace kinora::test
