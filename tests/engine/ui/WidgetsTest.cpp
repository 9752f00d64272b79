// Drags, sliders, input fields and the drag-to-reorder list, driven through PointerInput.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ReorderList.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiText.h"

namespace {

// The listener for the widgets below. They are given this component and a handler name, and each
// call leaves one word in seen, so a test can check both how often and in which order the handlers
// ran.
class Counter : public kn::ComponentBase<Counter> {
public:
    std::vector<std::string> seen;

protected:
    void Awake() override {
        RegisterControlHandler("OnChange", [this] { seen.push_back("change"); });
        RegisterControlHandler("OnEnd", [this] { seen.push_back("end"); });
        RegisterControlHandler("OnButtonClick", [this] { seen.push_back("click"); });
    }
};

// Writes down each drag event with its x position cut to a whole number, so one list shows the
// order of the events and where they happened.
class Dragger : public kn::ComponentBase<Dragger>,
                public kn::IBeginDragHandler,
                public kn::IDragHandler,
                public kn::IEndDragHandler {
public:
    std::vector<std::string> seen;
    void OnBeginDrag(kn::PointerEventData& e) override { seen.push_back("begin " + std::to_string(int(e.position.x))); }
    void OnDrag(kn::PointerEventData& e) override { seen.push_back("drag " + std::to_string(int(e.position.x))); }
    void OnEndDrag(kn::PointerEventData& e) override { seen.push_back("end " + std::to_string(int(e.position.x))); }
};

class Widgets : public ::testing::Test {
protected:
    // The order of these members matters: scene needs the engine, and layer and counter are
    // created in scene by their initialisers, MakeLayer included.
    kn::Engine engine;
    kn::Scene& scene = engine.CreateScene("ui");
    kn::PointerInput input{engine};
    kn::GameObject* layer = MakeLayer();
    Counter* counter = scene.CreateObject("counter")->AddComponent<Counter>();

    kn::GameObject* MakeLayer() {
        kn::GameObject* o = scene.CreateObject("Layer");
        auto* c = o->AddComponent<kn::Canvas>();
        c->renderMode = kn::CanvasMode::Overlay;
        // The canvas gets a fixed size, so pointer positions in the tests are plain pixels of a
        // 720 x 1280 target.
        c->SetTargetSize(720, 1280);
        o->AddComponent<kn::RectTransform>();
        return o;
    }
    // A box of `size` centred at (x, y) target pixels, hit-testable.
    kn::GameObject* Box(const char* name, kn::GameObject* parent, float x, float y, kn::Vec2 size = {100, 100}) {
        kn::GameObject* o = scene.CreateObject(name, parent);
        // The position counts from the corner of the parent's rectangle, not from the screen. An
        // area of 300 x 300 centred at (200, 200) starts at (50, 50), so a child placed at (150,
        // 150) in it is centred at (200, 200).
        o->AddComponent<kn::RectTransform>()->SetFixed({0, 0}, size, {x, y});
        o->AddComponent<kn::UiImage>();
        return o;
    }
};

TEST_F(Widgets, ADragBeginsPastTheThresholdGoesToItsObjectAndEndsAtTheRelease) {
    kn::GameObject* area = Box("area", layer, 200, 200, {300, 300});
    // The button lies on top of the area and takes the press, yet the drag goes to the Dragger on
    // its parent. One press can therefore become a tap on the child or a drag of the parent.
    auto* dragger = area->AddComponent<Dragger>();
    auto* button = Box("button", area, 150, 150)->AddComponent<kn::Button>();
    button->AddHandler(counter, "OnButtonClick");

    input.Press({200, 200});
    input.Move({205, 200});  // within the threshold: no drag yet
    input.Move({215, 200});
    input.Move({600, 600});  // far outside: the drag still goes to its object
    input.Release({610, 600});
    // The move that passes the threshold gives both a begin and a drag at 215. The release gives
    // only an end, so 610 never appears as a drag.
    EXPECT_EQ(dragger->seen, (std::vector<std::string>{"begin 215", "drag 215", "drag 600", "end 610"}));
    EXPECT_TRUE(counter->seen.empty());

    dragger->seen.clear();
    // Moving 8 pixels stays within the threshold, while the 15 above went past it.
    input.Press({200, 200});
    input.Move({208, 200});
    input.Release({208, 200});
    EXPECT_TRUE(dragger->seen.empty()) << "a short slide is no drag";
    EXPECT_EQ(counter->seen, (std::vector<std::string>{"click"})) << "and still a tap";

    counter->seen.clear();
    input.Press({200, 200});
    // Passing the threshold once rules out the tap, even though the release is back on the button
    // at the very point of the press.
    input.Move({260, 200});
    input.Release({200, 200});
    EXPECT_TRUE(counter->seen.empty()) << "a drag that came back is no tap";
}

struct SlideCase {
    const char* name;
    float pressX;  // screen x; the slider spans 100 ... 500
    bool wholeNumbers;
    float expected;
};

class Sliders : public Widgets, public ::testing::WithParamInterface<SlideCase> {};

// The value follows the press as 1 + (x - 100) / 400 * 4: x = 200 gives 2 and x = 490 gives 4.9.
// With whole numbers x = 290 gives 2.9, which is rounded to 3.
TEST_P(Sliders, APressSetsTheValueAlongTheSlider) {
    const SlideCase& c = GetParam();
    kn::GameObject* o = Box("slider", layer, 300, 100, {400, 40});
    auto* slider = o->AddComponent<kn::Slider>();
    slider->wholeNumbers = c.wholeNumbers;
    // The range is set before the handler is added, so a change made by clamping to it is not
    // counted. It also leaves the value at 1, which is why the press at the left edge reports
    // nothing.
    slider->SetRange(1, 5);
    slider->AddHandler(counter, "OnChange");
    input.Press({c.pressX, 100});
    EXPECT_FLOAT_EQ(slider->value(), c.expected);
    EXPECT_EQ(counter->seen.size(), c.expected == 1.0f ? 0u : 1u) << "only a change is reported";
    input.Release({c.pressX, 100});
}

INSTANTIATE_TEST_SUITE_P(Presses, Sliders,
                         ::testing::Values(SlideCase{"LeftEdge", 100, false, 1}, SlideCase{"Quarter", 200, false, 2},
                                           SlideCase{"Middle", 300, false, 3}, SlideCase{"PastTheEnd", 490, false, 4.9f},
                                           SlideCase{"RoundedToWhole", 290, true, 3}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Widgets, SliderDragsClampsAndIgnoresPointersWhileNotInteractable) {
    kn::GameObject* o = Box("slider", layer, 300, 100, {400, 40});
    auto* slider = o->AddComponent<kn::Slider>();
    kn::GameObject* fill = scene.CreateObject("fill", o);
    auto* fillRect = fill->AddComponent<kn::RectTransform>();
    slider->fillRect = fillRect;
    slider->SetRange(0, 10);
    slider->AddHandler(counter, "OnChange");
    // The left edge is the value 0 it already has, so the press reports nothing. The move to 200
    // gives 2.5 and the one to 900 is clamped to 10, which makes the two changes counted below.
    input.Press({100, 100});
    input.Move({200, 100});
    input.Move({900, 100});
    input.Release({900, 100});
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    EXPECT_FLOAT_EQ(fillRect->anchorMax.x, 1.0f);
    EXPECT_EQ(counter->seen.size(), 2u);

    slider->SetRange(0, 4);  // clamps, and that is a change
    EXPECT_FLOAT_EQ(slider->value(), 4.0f);
    EXPECT_EQ(counter->seen.size(), 3u);
    // Setting the value it already has is not a change and calls no handler.
    slider->SetValue(4.0f);
    EXPECT_EQ(counter->seen.size(), 3u);

    // From here a press at x = 150 would give 0.5 if the slider still took pointers.
    o->AddComponent<kn::CanvasGroup>()->interactable = false;
    input.Press({150, 100});
    input.Release({150, 100});
    EXPECT_FLOAT_EQ(slider->value(), 4.0f);
    // Code may still set the value of a slider that is not interactable. The handler stays silent,
    // but the fill follows: 1 of 0 to 4 is 0.25.
    slider->SetValueWithoutNotify(1.0f);
    EXPECT_FLOAT_EQ(fillRect->anchorMax.x, 0.25f);
    EXPECT_EQ(counter->seen.size(), 3u);
}

// A limit of 0 means no limit. changes is the number of reports expected, which can be lower than
// the number of typed pieces.
struct LimitCase {
    const char* name;
    int limit;
    std::vector<std::string> typed;
    std::string expected;
    int changes;
};

class InputLimits : public Widgets, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(InputLimits, TextNeverHoldsMoreThanTheLimit) {
    const LimitCase& c = GetParam();
    kn::GameObject* o = Box("field", layer, 300, 300, {400, 60});
    auto* field = o->AddComponent<kn::InputField>();
    auto* shown = scene.CreateObject("text", o)->AddComponent<kn::UiText>();
    field->textComponent = shown;
    field->characterLimit = c.limit;
    field->onValueChanged.push_back({counter, "OnChange"});
    // The tap gives the field its focus, as a user would, before anything is typed.
    input.Tap({300, 300});
    ASSERT_TRUE(field->isFocused());
    for (const std::string& t : c.typed) field->Insert(t);
    EXPECT_EQ(field->text(), c.expected);
    // The visible text must follow the field, so a cut has to reach both.
    EXPECT_EQ(shown->text, c.expected);
    EXPECT_EQ(static_cast<int>(counter->seen.size()), c.changes);
}

// In FullRefusesMore "ab" fits, "cd" is cut to "c", and "e" finds the field full and reports
// nothing, hence two changes. The limit counts UTF-8 characters: four characters in
// CountsCharactersNotBytes take 7 bytes, and the two four-byte ones kept in the last case take 8.
INSTANTIATE_TEST_SUITE_P(
    Limits, InputLimits,
    ::testing::Values(LimitCase{"NoLimit", 0, {"abcdefghijklmnopqrst"}, "abcdefghijklmnopqrst", 1},
                      LimitCase{"CutInOnePiece", 5, {"abcdefg"}, "abcde", 1},
                      LimitCase{"FullRefusesMore", 3, {"ab", "cd", "e"}, "abc", 2},
                      LimitCase{"CountsCharactersNotBytes", 4, {"\xc3\xa9t\xc3\xa9\xc3\xa9t\xc3\xa9"}, "\xc3\xa9t\xc3\xa9\xc3\xa9", 1},
                      LimitCase{"FourByteCharacters", 2, {"\xf0\x9f\x8e\xb5\xf0\x9f\x8e\xb6\xf0\x9f\x8e\xb7"},
                                "\xf0\x9f\x8e\xb5\xf0\x9f\x8e\xb6", 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Widgets, InputFieldEditsAtItsEndAndReportsTheEndOfEditing) {
    kn::GameObject* o = Box("field", layer, 300, 300, {400, 60});
    auto* field = o->AddComponent<kn::InputField>();
    kn::GameObject* placeholder = scene.CreateObject("placeholder", o);
    field->placeholder = placeholder;
    field->onEndEdit.push_back({counter, "OnEnd"});
    field->Insert("ignored?");
    EXPECT_EQ(field->text(), "ignored?") << "code may type without focus (the window's keyboard)";
    EXPECT_FALSE(placeholder->activeSelf());
    field->Backspace();
    field->SetText("h\xc3\xa9");
    // The last character takes two bytes, and both must go, or a broken sequence would stay
    // behind.
    field->Backspace();
    EXPECT_EQ(field->text(), "h") << "a whole character goes";
    // The placeholder is shown again as soon as the text is empty, here without any focus or
    // typing.
    field->SetText("");
    EXPECT_TRUE(placeholder->activeSelf());
    field->Submit();
    EXPECT_TRUE(counter->seen.empty()) << "not being edited: nothing ends";
    // Only a field that has been focused can end its editing: this Submit reports once and drops
    // the focus.
    input.Tap({300, 300});
    field->Submit();
    EXPECT_EQ(counter->seen, (std::vector<std::string>{"end"}));
    EXPECT_FALSE(field->isFocused());
}

TEST_F(Widgets, ReorderListPutsTheDraggedChildWhereItWasDropped) {
    kn::GameObject* strip = Box("strip", layer, 360, 600, {700, 200});
    auto* list = strip->AddComponent<kn::ReorderList>();
    list->onReordered.push_back({counter, "OnChange"});
    // Cards at x = 100, 250, 400 of the layer (the strip's rectangle starts at x = 10).
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        // In the strip the cards stand at 90, 240 and 390; adding its left edge of 10 gives the
        // layer positions used by the pointer.
        kn::GameObject* card = Box(names[i], strip, 90.0f + 150.0f * static_cast<float>(i), 100);
        Box("picture", card, 50, 50, {80, 80});  // pressing the card's picture drags the card
    }
    auto order = [&] {
        std::string s;
        for (const auto& c : strip->children()) s += c->name();
        return s;
    };
    auto xOf = [&](const char* name) { return strip->FindChild(name)->GetComponent<kn::RectTransform>()->anchoredPosition.x; };

    // The press lands on the picture inside c, but the list drags its own direct child, the card.
    input.Press({400, 600});
    input.Move({300, 600});
    EXPECT_EQ(list->dragged(), strip->FindChild("c"));
    // x = 60 is left of the first card's centre at 100, so c moves to the front.
    input.Move({60, 600});
    input.Release({60, 600});
    EXPECT_EQ(order(), "cab");
    // The three places stay the same and the cards are dealt out to them in the new order.
    EXPECT_FLOAT_EQ(xOf("c"), 90.0f);
    EXPECT_FLOAT_EQ(xOf("a"), 240.0f);
    EXPECT_FLOAT_EQ(xOf("b"), 390.0f);
    // One drop gives one report, however many cards it passed.
    EXPECT_EQ(counter->seen.size(), 1u);

    // Dragged a little and dropped near its place: the order stays and nothing is reported.
    input.Press({250, 600});
    // After the first drop a stands at 250. Moving it by 30 is enough to begin a drag but leaves
    // it between c at 100 and b at 400, so it goes back to its place.
    input.Move({280, 600});
    input.Release({280, 600});
    EXPECT_EQ(order(), "cab");
    EXPECT_FLOAT_EQ(xOf("a"), 240.0f);
    EXPECT_EQ(counter->seen.size(), 1u);
}

}  // namespace

namespace {

// A list that shows only its first children: a card dropped past the hidden ones still lands
// among the shown ones, and the hidden ones keep their indices and places.
TEST_F(Widgets, ReorderListLeavesHiddenChildrenWhereTheyAre) {
    kn::GameObject* strip = Box("strip", layer, 360, 600, {700, 200});
    auto* list = strip->AddComponent<kn::ReorderList>();
    const char* names[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) Box(names[i], strip, 90.0f + 150.0f * static_cast<float>(i), 100);
    strip->FindChild("d")->SetActive(false);
    // Hidden children are listed too, so the string shows the index that d keeps.
    auto order = [&] {
        std::string s;
        for (const auto& c : strip->children()) s += c->name();
        return s;
    };
    auto xOf = [&](const char* name) { return strip->FindChild(name)->GetComponent<kn::RectTransform>()->anchoredPosition.x; };

    input.Press({100, 600});
    input.Move({200, 600});
    EXPECT_EQ(list->dragged(), strip->FindChild("a"));
    // The hidden card's place is at 550 in the layer. Counting it would put a last, as "bcda"; a
    // may only take the last place among the shown cards.
    input.Move({690, 600});  // past the hidden card's place
    input.Release({690, 600});
    EXPECT_EQ(order(), "bcad");
    EXPECT_FLOAT_EQ(xOf("a"), 390.0f);
    EXPECT_FLOAT_EQ(xOf("d"), 540.0f) << "the hidden card did not move";
}

}  // namespace
