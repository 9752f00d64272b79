// The editing screen's frames allocate nothing once the theme has run through: the demo theme
// with every sample effect (particles, equalizer, frame, overlay, the vintage filter, three
// transitions), every frame drawn and shown as the preview window draws it, on the fixed 60 fps
// clock. This binary counts every operator new, on every thread.
//
// Scope: the frames after one pass of the slideshow (each transition's programs are made on its
// first use, each slot's picture decoded and uploaded once), at rest and in transitions: the
// engine's frame loop, routines, value animations and clips, the music's analysis, the
// slideshow, the effects and the UI drawing. Left out: captions, blanked here, because a caption
// that changes is laid out and rasterised anew, which allocates (a change of content, once a
// picture); what the GL driver allocates itself (malloc, not counted); a recording, whose first
// frames of each transition draw through the camera image and make program variants the editing
// screen never needed (ours and the driver's shader compiler's), so its steady state comes only
// in a second save; its host side is held by RenderFrameAllocation. The screen is a quarter of the device's pixels, so that the
// test stays quick under the sanitizers; nothing here depends on the size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/AnimationPlayer.h"
#include "engine/log/Log.h"
#include "engine/render/HeadlessGpuContext.h"
#include "system/slideshow/TransitionManager.h"
#include "tests/desktop/app/EditingScreenSupport.h"
#include "tests/support/AllocationCounter.h"

namespace kinora::desktop {
namespace {

TEST(SteadyFrameAllocation, TheEditingScreenWithEveryEffectAllocatesNothingOnceTheThemeHasRunThrough) {
    std::string error;
    if (!kn::HeadlessGpuContext::DisplayAvailable(&error)) GTEST_SKIP() << "no EGL display: " << error;
    kn::Log::SetConsoleEnabled(false);
    std::optional<PluginResponse> theme = test::DemoTheme(error);
    ASSERT_TRUE(theme) << error;
    ASSERT_TRUE(theme->imageList);
    for (ImageList& picture : *theme->imageList) picture.text = "";
    std::optional<test::EditingScreen> screen = test::OpenInEditingScreen(*theme, 360, 640, error);
    ASSERT_TRUE(screen) << error;
    const TransitionManager* transitions = TransitionManager::instance.get();
    ASSERT_NE(transitions, nullptr);
    const kn::AnimationPlayer* animator = transitions->transitionAnimator.get();
    ASSERT_NE(animator, nullptr);

    // One pass of the slideshow (4.5 s of music for three pictures), then as long again.
    constexpr int kPass = 330;
    kn::Engine& engine = screen->runtime->engine();
    engine.RunFrames(kPass);
    std::vector<std::pair<int, long>> allocating;  // frame, allocations
    int moving = 0, resting = 0;
    for (int frame = 0; frame < kPass; ++frame) {
        const long before = kn::test::Allocations();
        engine.Step();
        const long made = kn::test::Allocations() - before;
        if (made != 0) allocating.emplace_back(frame, made);
        (animator->IsPlaying() ? moving : resting) += 1;
    }
    EXPECT_GT(moving, 30) << "transitions ran while counting";
    EXPECT_GT(resting, 30) << "pictures rested while counting";
    std::string list;
    for (const auto& [frame, made] : allocating)
        list += " frame " + std::to_string(frame) + ": " + std::to_string(made) + ";";
    EXPECT_TRUE(allocating.empty()) << allocating.size() << " steady frames allocated:" << list;

    const long before = kn::test::Allocations();
    auto counted = std::make_unique<int>(1);  // the counter does see allocations
    EXPECT_GT(kn::test::Allocations(), before);
}

// The driver makes its code for each program and draw state while the theme loads (the
// programs' warm-up draws), not in the first frame of a transition: a frame in which a
// transition starts allocates about as little as any other (making a rasteriser's code takes
// tens of thousands of allocations in its compiler). The driver's cache of made code on disk is
// off, so that every run makes it. Blended, unblended (where a reveal covers) and masked states
// of the demo theme's heart, page turn and card over the vintage filter.
TEST(SteadyFrameAllocation, NoTransitionFrameMakesDriverCodeAfterTheLoad) {
    std::string error;
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    if (!kn::HeadlessGpuContext::DisplayAvailable(&error)) GTEST_SKIP() << "no EGL display: " << error;
    kn::Log::SetConsoleEnabled(false);
    std::optional<PluginResponse> theme = test::DemoTheme(error);
    ASSERT_TRUE(theme) << error;
    ASSERT_TRUE(theme->imageList);
    for (ImageList& picture : *theme->imageList) picture.text = "";
    test::WithoutEffectPackages(*theme);
    std::optional<test::EditingScreen> screen = test::OpenInEditingScreen(*theme, 180, 320, error);
    ASSERT_TRUE(screen) << error;
    const kn::AnimationPlayer* animator = TransitionManager::instance->transitionAnimator.get();
    ASSERT_NE(animator, nullptr);
    constexpr long kDriverCode = 5000;  // far above a frame's own, far below a compile's
    std::set<std::string> seen;
    std::string heavy;
    kn::Engine& engine = screen->runtime->engine();
    for (int frame = 0; frame < 600 && seen.size() < 3; ++frame) {
        const long before = kn::test::Allocations();
        engine.Step();
        const long made = kn::test::Allocations() - before;
        const std::string clip(animator->CurrentClip());
        if (clip.empty()) continue;
        seen.insert(clip);
        if (made > kDriverCode) heavy += " " + clip + " at frame " + std::to_string(frame) + ": " + std::to_string(made) + ";";
    }
    unsetenv("MESA_SHADER_CACHE_DISABLE");
    EXPECT_EQ(seen.size(), 3u) << "every transition of the theme played";
    EXPECT_TRUE(heavy.empty()) << "transition frames that made driver code:" << heavy;
}

}  // namespace
}  // namespace kinora::desktop
