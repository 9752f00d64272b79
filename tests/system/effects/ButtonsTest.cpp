/*
 * Taps effect, frame, reload and category buttons and checks what follows: which child of a
 * manager is visible, which button is highlighted and what the host hears. A button finds its
 * effect by name, so tapping "hearts" shows the manager's child "hearts" and hides the other
 * children. Handlers are reached by direct call, by a named control press as a script sends it,
 * and by a pointer tap through a canvas. Particle and equalizer buttons share one class but have
 * separate managers, so one selection of each kind can stand at the same time. The rest covers
 * sibling order, the reload spin and the category sliders.
 */
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiText.h"
#include "system/effects/CategoriesButton.h"
#include "system/effects/CategoriesSelectionUI.h"
#include "system/effects/EqualizerManager.h"
#include "system/effects/FrameButton.h"
#include "system/effects/FrameManager.h"
#include "system/effects/ParticleSFXButton.h"
#include "system/effects/ParticleSFXManager.h"
#include "system/effects/ReloadButton.h"
#include "system/host/AudioConfigData.h"
#include "system/views/ViewAniamtionUI.h"
#include "tests/system/effects/EffectsFixture.h"

namespace kinora {
namespace {

class Buttons : public test::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        particles_ = scene_->CreateObject("ParticleSFXManager")->AddComponent<ParticleSFXManager>();
        // These names have to match the buttons' names in the tests. The children start inactive,
        // so an active one was shown by the code under test.
        Children(particles_->gameObject(), {"none", "hearts", "snow"});
        equalizers_ = scene_->CreateObject("EqualizerManager")->AddComponent<EqualizerManager>();
        Children(equalizers_->gameObject(), {"none", "bars"});
        frames_ = scene_->CreateObject("FrameManager")->AddComponent<FrameManager>();
        Children(frames_->gameObject(), {"none", "gold", "wood"});
        strip_ = scene_->CreateObject("strip");
    }
    // One class serves both kinds; buttonType decides which manager receives the tap, so it is set
    // before the button is used.
    ParticleSFXButton* Effect(const std::string& name, ButtonType type) {
        auto* b = Button<ParticleSFXButton>(strip_, name);
        b->buttonType = type;
        return b;
    }
    ParticleSFXManager* particles_ = nullptr;
    EqualizerManager* equalizers_ = nullptr;
    FrameManager* frames_ = nullptr;
    kn::GameObject* strip_ = nullptr;
};

TEST_F(Buttons, ParticleAndEqualizerTapsEachReportTheirOwnNameAndKeepTheOtherKind) {
    auto* hearts = Effect("hearts", ButtonType::particleSFX);
    auto* bars = Effect("bars", ButtonType::equilizerSFX);
    hearts->OnButtonClick();
    EXPECT_TRUE(engine_.PressControl("bars", "OnButtonClick"));  // as the host script taps it
    EXPECT_EQ(ActiveNames(particles_->gameObject()), std::vector<std::string>{"hearts"});
    EXPECT_EQ(ActiveNames(equalizers_->gameObject()), std::vector<std::string>{"bars"});
    EXPECT_TRUE(hearts->BorderShown());
    EXPECT_TRUE(bars->BorderShown());
    EXPECT_EQ(particles_->HighlightedButton(), hearts);
    EXPECT_EQ(equalizers_->HighlightedButton(), bars);
    // Both kinds report through the same host call and differ only in the name, which is the last
    // argument and is printed with its quotes.
    ASSERT_EQ(host_->CallsTo("onParticle").size(), 2u);
    EXPECT_EQ(host_->CallsTo("onParticle")[0].printable.back(), "\"hearts\"");
    EXPECT_EQ(host_->CallsTo("onParticle")[1].printable.back(), "\"bars\"");
}

TEST_F(Buttons, TappingTheSelectedButtonChangesNothingAndReportsNothing) {
    auto* hearts = Effect("hearts", ButtonType::particleSFX);
    hearts->OnButtonClick();
    // Child 2 is "snow". A second tap that ran in full would hide it again, so its staying visible
    // shows that the tap stopped early.
    particles_->gameObject()->GetChild(2)->SetActive(true);  // something else made visible meanwhile
    hearts->OnButtonClick();
    EXPECT_EQ(host_->CallsTo("onParticle").size(), 1u);
    EXPECT_EQ(ActiveNames(particles_->gameObject()), (std::vector<std::string>{"hearts", "snow"}));
}

TEST_F(Buttons, AFrameTapSwapsTheFrameAndTheHighlightAndTellsTheHostNothing) {
    auto* gold = Button<FrameButton>(strip_, "gold");
    auto* wood = Button<FrameButton>(strip_, "wood");
    gold->OnButtonClick();
    wood->OnButtonClick();
    EXPECT_EQ(ActiveNames(frames_->gameObject()), std::vector<std::string>{"wood"});
    EXPECT_FALSE(gold->BorderShown());
    EXPECT_TRUE(wood->BorderShown());
    EXPECT_EQ(frames_->HighlightedButton(), wood);
    // Particle and equalizer taps do report to the host; frame taps only change the scene.
    EXPECT_TRUE(host_->Calls().empty());
}

TEST_F(Buttons, ThePanelPathAppliesWithoutReportOrEarlyReturn) {
    auto* hearts = Effect("hearts", ButtonType::particleSFX);
    hearts->ShowBorder();  // already highlighted: a tap would stop here, the panel does not
    // The highlight was set without showing the effect, so an early return here would leave the
    // list of active children empty.
    hearts->ApplyEffect();
    EXPECT_EQ(ActiveNames(particles_->gameObject()), std::vector<std::string>{"hearts"});
    EXPECT_EQ(particles_->HighlightedButton(), hearts);
    EXPECT_TRUE(host_->Calls().empty());
}

TEST_F(Buttons, APointerTapOnTheButtonReachesItsHandler) {
    kn::GameObject* layerObject = scene_->CreateObject("EffectsCanvas");
    auto* layer = layerObject->AddComponent<kn::Canvas>();
    layer->renderMode = kn::CanvasMode::Overlay;
    layer->SetTargetSize(720, 1280);
    layerObject->AddComponent<kn::RectTransform>();
    // No buttonType is set, yet the tap ends up at the particle manager: that is the default kind.
    auto* snow = Button<ParticleSFXButton>(layerObject, "snow");
    snow->gameObject()->AddComponent<kn::RectTransform>()->SetFixed({0, 0}, {120, 120}, {100, 100});
    snow->gameObject()->AddComponent<kn::UiImage>();
    // The handler is registered by name, the same name that PressControl uses, so the pointer
    // route ends in the same method as the other taps.
    snow->gameObject()->AddComponent<kn::Button>()->AddHandler(snow, "OnButtonClick");
    kn::PointerInput input(engine_);
    input.Tap({90, 120});
    EXPECT_EQ(ActiveNames(particles_->gameObject()), std::vector<std::string>{"snow"});
    EXPECT_EQ(host_->CallsTo("onParticle").size(), 1u);
}

TEST_F(Buttons, SetPositionMovesOnlyWithinTheCount) {
    struct Case {
        int index, maxCount;
        std::vector<std::string> order;
    } cases[] = {
        {3, 3, {"a", "c", "d", "b", "e"}},
        {4, 3, {"a", "b", "c", "d", "e"}},  // past the count: stays
        {0, 5, {"b", "a", "c", "d", "e"}},
        {9, 9, {"a", "c", "d", "e", "b"}},  // within the count but past the last sibling: last
    };
    for (const Case& c : cases) {
        kn::GameObject* row = scene_->CreateObject("row");
        // Each border is a child of its button and not of the row, so the row has exactly five
        // siblings to count.
        for (const char* n : {"a", "b", "c", "d", "e"}) Button<FrameButton>(row, n);
        kn::GameObject* b = row->GetChild(1);  // "b" moves
        b->GetComponent<FrameButton>()->SetPosition(c.index, c.maxCount);
        EXPECT_EQ(Names(row), c.order) << c.index << "/" << c.maxCount;
        // The rows share one name, so the old one is destroyed and the engine stepped before the
        // next case builds its own.
        engine_.Destroy(row);
        engine_.Step();
    }
}

TEST_F(Buttons, TwoReloadTapsWithinHalfASecondSpinOnceAndResetTwice) {
    AudioConfigData config;
    auto* screen = scene_->CreateObject("ViewAniamtionUI")->AddComponent<ViewAniamtionUI>();
    screen->audioConfigData = &config;
    kn::GameObject* icon = scene_->CreateObject("icon");
    auto* iconRect = icon->AddComponent<kn::RectTransform>();
    // A resting angle other than zero shows that the spin ends where the icon was before, not at a
    // fixed angle.
    iconRect->localRotation = 30.0f;
    auto* reload = scene_->CreateObject("reload")->AddComponent<ReloadButton>();
    reload->reloadButton = icon;

    // 9 differs from both defaults, 0.5 and 3, so the reset is visible in each field.
    config.audioBeatSensitivty = 9.0f;
    config.particleDefaultSpeed = 9.0f;
    reload->OnButtonClick();
    EXPECT_EQ(config.audioBeatSensitivty, 0.5f);
    EXPECT_EQ(config.particleDefaultSpeed, 3.0f);
    EXPECT_TRUE(reload->canPlay);
    // The spin starts by jumping to -180 and then turns forward to the resting angle, so 30 is
    // reached from below.
    EXPECT_FLOAT_EQ(iconRect->localRotation, -180.0f);
    engine_.Step();  // 0.1 s in
    engine_.Step();
    const float midway = iconRect->localRotation;
    EXPECT_GT(midway, -180.0f);
    EXPECT_LT(midway, 30.0f);

    config.audioBeatSensitivty = 9.0f;
    reload->OnButtonClick();  // while spinning: reset again, no second spin
    EXPECT_EQ(config.audioBeatSensitivty, 0.5f);
    // A second spin would have put the icon back to -180. An unchanged angle shows that the tap
    // left the running one alone, while the settings were still reset.
    EXPECT_FLOAT_EQ(iconRect->localRotation, midway);

    // Together with the two steps above this is more than the half second the spin takes, so it is
    // over and canPlay has been cleared.
    engine_.RunFor(0.6);
    EXPECT_FALSE(reload->canPlay);
    EXPECT_FLOAT_EQ(iconRect->localRotation, 30.0f);
}

TEST_F(Buttons, CategoryButtonsHighlightThemselvesAndOpenTheirSliderWhenThereIsOne) {
    kn::GameObject* general = scene_->CreateObject("general");
    general->SetActive(false);
    CategoriesSelectionUI settings;
    // Only the General slider is supplied, which leaves the Recent button with nothing to open.
    settings.general = general;
    auto* bar = scene_->CreateObject("CategoriesSelectionUI")->AddComponent<CategoriesSelectionUI>(settings);
    EXPECT_EQ(CategoriesSelectionUI::instance.get(), bar);

    // Category buttons keep their border in borderImage and also need a text label, so the
    // fixture's Button helper, which fills border, does not suit them.
    auto make = [&](const char* name, Catergories type) {
        kn::GameObject* o = scene_->CreateObject(name, strip_);
        auto* b = o->AddComponent<CategoriesButton>();
        b->categoriesType = type;
        kn::GameObject* border = scene_->CreateObject("border", o);
        border->SetActive(false);
        b->borderImage = border;
        kn::GameObject* label = scene_->CreateObject("label", o);
        b->categorieUIText = label->AddComponent<kn::UiText>();
        return b;
    };
    CategoriesButton* recent = make("recent", Catergories::Recent);
    CategoriesButton* gen = make("generalButton", Catergories::General);
    engine_.Step();
    // The label comes from categoriesType and not from the object's name, which is "generalButton"
    // here. It is read after a step because it is filled in when the button starts.
    EXPECT_EQ(gen->categorieUIText->text, "General");
    EXPECT_EQ(recent->categorieUIText->text, "Recent");

    recent->OnButtonClick();
    EXPECT_TRUE(recent->borderImage->activeSelf());
    EXPECT_FALSE(general->activeSelf());  // Recent has no slider: nothing opens
    EXPECT_EQ(bar->HighlightedButton(), recent);

    EXPECT_TRUE(engine_.PressControl("generalButton", "OnButtonClick"));
    // The bar keeps one highlight at a time: choosing General takes the border away from Recent.
    EXPECT_FALSE(recent->borderImage->activeSelf());
    EXPECT_TRUE(gen->borderImage->activeSelf());
    EXPECT_TRUE(general->activeSelf());
}

}  // namespace
}  // namespace kinora
