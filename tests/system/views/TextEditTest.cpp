// The in-app text editor of the equalizer text and the shadow copies.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/bridge/Toast.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiText.h"
#include "system/effects/EqualizerManager.h"
#include "system/effects/ParticleSFXUI.h"
#include "system/text/TextShadow.h"
#include "system/views/ViewController.h"
#include "system/views/ViewAniamtionUI.h"
#include "system/views/ViewEditText.h"
#include "tests/support/RecordingBridge.h"

namespace kinora {
namespace {

// Types into the editor's input field, finishes or cancels the edit, and checks what reaches the
// equalizer's text, its shadow copy, the view stack and the toasts. SetUp wires a small scene: the
// field reports its changes to the editor, the editor writes to the text of the manager's current
// effect, and the shadow names that text as its parent. A change is announced through a static
// event, which the fixture counts in `raised`. The parameterised tests at the end reuse the same
// scene for the screen that clears the placeholder.
class TextEditing : public ::testing::Test {
protected:
    void SetUp() override {
        views = scene.CreateObject("ViewController")->AddComponent<ViewController>();
        kn::GameObject* v = scene.CreateObject("ViewEditText");
        editor = v->AddComponent<ViewEditText>();
        editor->canvas = v->AddComponent<kn::Canvas>();
        editor->canvasGroup = v->AddComponent<kn::CanvasGroup>();
        field = scene.CreateObject("field", v)->AddComponent<kn::InputField>();
        editor->text_InputField = field;
        // The handler is bound by its name, so this string has to match the editor's method for
        // the limit to be checked on each change.
        field->onValueChanged.push_back({editor, "CheckLimit"});
        // An equalizer effect with one text, under its manager's container.
        kn::GameObject* m = scene.CreateObject("EqualizerManager");
        m->AddComponent<EqualizerManager>();
        kn::GameObject* effect = scene.CreateObject("eq1", m);
        auto* sfx = effect->AddComponent<ParticleSFXUI>();
        eqText = scene.CreateObject("text", effect)->AddComponent<kn::UiText>();
        eqText->text = "Enter Text";
        sfx->themeTextList.push_back(eqText);
        shadow = scene.CreateObject("shadow")->AddComponent<kn::UiText>();
        shadow->gameObject()->AddComponent<TextShadow>()->parentText = eqText;
        // The step comes after the wiring and before the check below, which needs the manager to
        // have taken `effect` as its current one. A failure there is fatal, and the test body is
        // skipped.
        engine.Step();
        ASSERT_EQ(EqualizerManager::instance->GetCurrentEffect(), effect) << "the fixture's current equalizer";
        raised = 0;
        // Subscribed last, so that nothing raised while the scene is being built enters the count.
        token = ViewEditText::OnThemeTextChanged.Subscribe([this] { ++raised; });
    }
    // The event is static and outlives the fixture, while the handler captures `this`; left
    // subscribed, it would write into a destroyed object during a later test.
    void TearDown() override { ViewEditText::OnThemeTextChanged.Unsubscribe(token); }
    // Counts the toasts whose text matches exactly, so other messages do not disturb the number,
    // but any rewording of the warning has to be repeated here.
    size_t Warnings() const {
        size_t n = 0;
        for (const auto& t : host.Toasts()) n += t == "The text entered exceeds the maximum length";
        return n;
    }

    // Declared before the engine, so it is constructed first and destroyed last, and is there to
    // record toasts for the engine's whole life.
    kn::RecordingBridge host{"test.textedit.Bridge"};
    kn::Engine engine{std::make_unique<kn::FixedStepClock>(1.0 / 60.0)};
    kn::Scene& scene = engine.CreateScene("Theme1");
    ViewController* views = nullptr;
    ViewEditText* editor = nullptr;
    kn::InputField* field = nullptr;
    kn::UiText* eqText = nullptr;
    kn::UiText* shadow = nullptr;
    int raised = 0;
    ThemeTextChanged::Token token = 0;
};

TEST_F(TextEditing, TheLimitWarnsAboveFourteenCharactersAndNeverCuts) {
    field->SetText("fourteen chars");  // 14
    EXPECT_EQ(Warnings(), 0u);
    field->SetText("fifteen chars!!");
    EXPECT_EQ(Warnings(), 1u);
    // The text was already too long at 15 characters; the 16th shows that the warning belongs to
    // each change and not to the crossing of the limit.
    field->Insert("x");
    EXPECT_EQ(Warnings(), 2u) << "every further change warns again";

    editor->Show();
    field->SetText("twenty characters ok");
    // One call does it all, with no step in between: the text goes to the equalizer, the event is
    // raised once, the shadow follows, the field is emptied and the view leaves the stack.
    editor->OnTextEditDone();
    EXPECT_EQ(eqText->text, "twenty characters ok") << "all 20 characters";
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(shadow->text, "twenty characters ok");
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(views->Empty());
    EXPECT_FALSE(editor->IsShown());
}

TEST_F(TextEditing, CancelChangesNothingAndRaisesNothing) {
    editor->Show();
    field->SetText("draft");
    // Closes the view and empties the field just as finishing does, but the draft is dropped and
    // no event goes out.
    editor->OnTextEditCancle();
    EXPECT_EQ(eqText->text, "Enter Text");
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(views->Empty());
}

TEST_F(TextEditing, AnInactiveShadowMissesAChangeUntilTheNextOne) {
    shadow->gameObject()->SetActive(false);
    field->SetText("first");
    editor->OnTextEditDone();
    // Activation alone does not fetch the parent's text. The shadow copies when a change is
    // announced, so it stays behind until the next edit.
    shadow->gameObject()->SetActive(true);
    EXPECT_EQ(shadow->text, "") << "still the old text";
    field->SetText("second");
    editor->OnTextEditDone();
    EXPECT_EQ(shadow->text, "second");
}

}  // namespace
}  // namespace kinora

namespace kinora {
namespace {

// `after` is the text expected once SetText has run, and `raised` the number of change events it
// must cause; `name` becomes the test's suffix.
struct PlaceholderCase {
    const char* name;
    const char* text;
    bool buttonShown;
    const char* after;
    int raised;
};

class Placeholder : public TextEditing, public ::testing::WithParamInterface<PlaceholderCase> {};

TEST_P(Placeholder, OnlyTheExactPlaceholderIsClearedBeforeARecording) {
    const PlaceholderCase& c = GetParam();
    kn::GameObject* s = scene.CreateObject("ViewAniamtionUI");
    auto* screen = s->AddComponent<ViewAniamtionUI>();
    screen->textButton = scene.CreateObject("textButton", s);
    screen->textButton->SetActive(c.buttonShown);
    eqText->text = c.text;
    // A counter of its own, because this screen has its own event; the fixture's `raised` listens
    // to the editor's.
    int seen = 0;
    auto t = ViewAniamtionUI::OnThemeTextChanged.Subscribe([&] { ++seen; });
    screen->SetText();
    // The handler holds a reference to the local `seen`, so it has to go before the test returns.
    ViewAniamtionUI::OnThemeTextChanged.Unsubscribe(t);
    EXPECT_EQ(eqText->text, c.after);
    EXPECT_EQ(seen, c.raised);
}

// Clearing needs both the exact text and a visible button. "enter text" fails on case alone, and
// the last row has the right text but a hidden button; in both the text stays and no event is
// raised.
INSTANTIATE_TEST_SUITE_P(Texts, Placeholder,
                         ::testing::Values(PlaceholderCase{"Exact", "Enter Text", true, "", 1},
                                           PlaceholderCase{"OtherCase", "enter text", true, "enter text", 0},
                                           PlaceholderCase{"UsersText", "Hello", true, "Hello", 0},
                                           PlaceholderCase{"ButtonHidden", "Enter Text", false, "Enter Text", 0}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kinora
