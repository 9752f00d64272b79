// The per-frame audio calls must not allocate: this binary counts every operator new.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/media/audio/AudioListener.h"
#include "engine/media/audio/AudioSource.h"
#include "tests/engine/media/audio/TestSignals.h"


namespace kn {
namespace {

TEST(AudioAllocation, FrameCallsAllocateNothingOnceWarm) {
    AudioListener listener;
    AudioSource source;
    listener.Attach(source);
    source.SetClip(AudioClip::FromMono("tone", test::Sine(440, 0.5, 48000)));
    source.SetLoop(true);
    source.Play();
    std::vector<float> samples(4096);
    std::vector<float> spectrum(8192);
    std::vector<float> pulled(2 * 512);
    int64_t clock = 0;
    source.AdvanceTo(clock);
    // The sizes double from 64 to 8192, the same eight the measured loop cycles through, so
    // whatever a size sets up on first use happens before counting starts.
    for (int bins = 64; bins <= 8192; bins *= 2) listener.GetSpectrumData(spectrum.data(), bins, 0);  // warm-up

    const long before = kn::test::Allocations();
    for (int frame = 0; frame < 200; ++frame) {
        // 800 output frames are one 60 fps step at 48 kHz.
        clock += 800;
        source.AdvanceTo(clock);
        source.GetOutputData(samples.data(), 4096, frame % 2);
        listener.GetOutputData(samples.data(), 4096, 0);
        listener.GetSpectrumData(spectrum.data(), 64 << (frame % 8), 0);
        source.SetMute(frame % 3 == 0);
        source.SetVolume(0.5f);
    }
    // This reading closes the loop's count and opens the one for Pull. The checks wait until after
    // Pull, so nothing the test macros allocate can land in either count.
    const long beforePull = kn::test::Allocations();
    source.Pull(pulled.data(), 512);
    EXPECT_EQ(kn::test::Allocations() - beforePull, 0);
    EXPECT_EQ(beforePull - before, 0);
}

}  // namespace
}  // namespace kn
