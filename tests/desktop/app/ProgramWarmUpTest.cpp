// A theme's transitions draw with programs made while the theme loads: once the load is done,
// no frame in which one of its transitions plays links a program (a program file, a program
// composed with the filter, or a variant for the transition's constants or a mask's shape).
// Counted through the renderer's link count, which every compilation passes through.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/AnimationPlayer.h"
#include "engine/log/Log.h"
#include "engine/render/HeadlessGpuContext.h"
#include "engine/render/Renderer.h"
#include "system/effects/FilterManager.h"
#include "system/slideshow/TransitionManager.h"
#include "system/slideshow/TransitionSliderButton.h"
#include "tests/desktop/app/EditingScreenSupport.h"

namespace kinora::desktop {
namespace {

struct WarmUpCase {
    const char* name;
    std::vector<std::string> transitions;  // one a picture, in order
    const char* filter;
};

const WarmUpCase kCases[] = {
    // Reveal shapes (constants chosen by the clip's values) composed with a filter, the page
    // turn's own program, the card (pictures under masks).
    {"ShapesPageAndCardOverAFilter", {"heart", "pageturn", "card"}, "vintage"},
    // Without a filter: the clips' own programs and their variants alone.
    {"ShapesAndPatternsWithoutFilter", {"circleopen", "dissolve", "blinds"}, "none"},
    // Programs of their own (blur, pixelize) and a wipe, composed with a filter.
    {"OwnProgramsOverAFilter", {"blur", "pixelize", "diagonalleft"}, "vintage"},
};

class ProgramWarmUp : public ::testing::TestWithParam<WarmUpCase> {};

TEST_P(ProgramWarmUp, NoFrameOfTheThemesTransitionsLinksAProgramOnceItHasLoaded) {
    const WarmUpCase& c = GetParam();
    std::string error;
    if (!kn::HeadlessGpuContext::DisplayAvailable(&error)) GTEST_SKIP() << "no EGL display: " << error;
    kn::Log::SetConsoleEnabled(false);
    std::optional<PluginResponse> theme = test::DemoTheme(error);
    ASSERT_TRUE(theme) << error;
    ASSERT_TRUE(theme->imageList);
    ASSERT_EQ(theme->imageList->size(), c.transitions.size());
    theme->masking = c.transitions;
    theme->filter = c.filter;
    // The effect packages have programs of their own, not the transitions' concern here.
    test::WithoutEffectPackages(*theme);
    std::optional<test::EditingScreen> screen = test::OpenInEditingScreen(*theme, 180, 320, error);
    ASSERT_TRUE(screen) << error;
    HostSession& session = *screen->session;
    const TransitionManager* transitions = TransitionManager::instance.get();
    ASSERT_NE(transitions, nullptr);
    const kn::AnimationPlayer* animator = transitions->transitionAnimator.get();
    ASSERT_NE(animator, nullptr);

    // Every transition of the theme once (a pass of the slideshow), at most 20 s of frames.
    const kn::Renderer& renderer = screen->runtime->ui().renderer();
    std::set<std::string> seen;
    std::vector<std::string> linking;  // "clip at frame n: k programs"
    for (int frame = 0; frame < 1200 && seen.size() < c.transitions.size(); ++frame) {
        const int before = renderer.ProgramsLinked();
        session.Step();
        const int linked = renderer.ProgramsLinked() - before;
        const std::string clip(animator->CurrentClip());
        if (clip.empty()) continue;
        seen.insert(clip);
        if (linked != 0)
            linking.push_back(clip + " at frame " + std::to_string(frame) + ": " + std::to_string(linked) + " programs");
    }
    EXPECT_EQ(seen.size(), c.transitions.size()) << "every transition of the theme played";
    std::string list;
    for (const std::string& line : linking) list += "\n  " + line;
    EXPECT_TRUE(linking.empty()) << "transition frames linked programs:" << list;
}

// A filter and a transition chosen while editing, after the load, are prepared at the next
// frame's update: the choice's frames may link programs, the transitions' frames do not, and
// each transition plays with the filter chosen (its programs composed with it).
TEST(ProgramWarmUpWhileEditing, AChosenFilterAndTransitionArePreparedBeforeTheirTransitionPlays) {
    std::string error;
    if (!kn::HeadlessGpuContext::DisplayAvailable(&error)) GTEST_SKIP() << "no EGL display: " << error;
    kn::Log::SetConsoleEnabled(false);
    std::optional<PluginResponse> theme = test::DemoTheme(error);
    ASSERT_TRUE(theme) << error;
    theme->masking = std::vector<std::string>{"heart", "pageturn", "card"};
    theme->filter = "vintage";
    test::WithoutEffectPackages(*theme);
    std::optional<test::EditingScreen> screen = test::OpenInEditingScreen(*theme, 180, 320, error);
    ASSERT_TRUE(screen) << error;
    HostSession& session = *screen->session;
    const TransitionManager* transitions = TransitionManager::instance.get();
    FilterManager* filters = FilterManager::instance.get();
    ASSERT_NE(transitions, nullptr);
    ASSERT_NE(filters, nullptr);
    const kn::AnimationPlayer* animator = transitions->transitionAnimator.get();
    ASSERT_NE(animator, nullptr);
    const kn::Renderer& renderer = screen->runtime->ui().renderer();
    session.Step();
    ASSERT_TRUE(animator->CurrentClip().empty()) << "the first transition waits for its picture's time";

    // While editing: a new filter, and another transition after the first picture.
    filters->OnFilterChange(FilterEffect::night);
    TransitionSliderButton::StoreTransition(0, "blinds");
    const std::vector<std::string> expected{"blinds", "pageturn", "card"};
    std::set<std::string> seen;
    std::vector<std::string> linking;
    int linkedAtChoice = 0;
    for (int frame = 0; frame < 1200 && seen.size() < expected.size(); ++frame) {
        const int before = renderer.ProgramsLinked();
        session.Step();
        const int linked = renderer.ProgramsLinked() - before;
        const std::string clip(animator->CurrentClip());
        if (clip.empty()) {
            linkedAtChoice += linked;
            continue;
        }
        seen.insert(clip);
        if (linked != 0)
            linking.push_back(clip + " at frame " + std::to_string(frame) + ": " + std::to_string(linked) + " programs");
    }
    EXPECT_EQ(seen, std::set<std::string>(expected.begin(), expected.end()));
    EXPECT_GT(linkedAtChoice, 0) << "the new filter's and transition's programs were made while editing";
    std::string list;
    for (const std::string& line : linking) list += "\n  " + line;
    EXPECT_TRUE(linking.empty()) << "transition frames linked programs:" << list;
}

INSTANTIATE_TEST_SUITE_P(Themes, ProgramWarmUp, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WarmUpCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kinora::desktop
