// The live preview's frame on this machine: the system runs headless as `kinora preview` runs
// it (the host session up to the loaded theme in its editing screen, the screen pass drawn
// every frame at 720 x 1280, the finished screen read back as the window does), with the demo
// theme (every sample effect on: particles, equalizer, frame, overlay, the vintage filter,
// captions, transitions). Frames are stepped on the fixed 60 fps clock as fast as they go, each
// finished with glFinish, so what is timed is everything one shown frame costs. Prints the
// distribution of frame times (median, 95th percentile, worst), the CPU time a frame takes on
// all threads, the allocations a frame makes, and the frame rate the median
// and the mean allow, for the whole frame, for frames at rest (one picture) and in a transition
// (moving: both pictures, the transition's program), and for the parts of a frame:
//   step      Engine::Step (the system's update and the draw calls handed to the driver)
//   finish    glFinish after it (the rasteriser finishing the frame)
//   read-back the finished screen read into memory, as the window shows it
//
//   live_bench [--theme FILE] [--frames N] [--warmup N] [--cores N] [--hide PATH]... [--no-draw]
//              [--no-readback] [--camera-image] [--shot FILE.png] [--tree DEPTH] [--times FILE]
//              [--sites N] [--record]   (--help: what each does)
// --cores N pins the run to N of the cores it may use (and LP_NUM_THREADS to N unless set);
// --hide deactivates a scene object after the load (a path as host scripts name objects), to
// see what a piece of the screen costs; --no-draw draws nothing (the system's update alone);
// --camera-image draws the main camera's image every frame and copies it onto the screen (as
// when a recording takes it) instead of drawing its layers straight onto the screen;
// --shot writes the last frame's screen; --tree prints the scene's objects after the load;
// --times writes each frame's time (frame and step, ms), allocations, whether a transition
// was playing (1) or not (0) and which ("-" at rest), one frame a line;
// --sites N prints where the measured frames' allocations come from (call stacks, most frequent
// first); --record measures the save instead: the save button, low quality and the confirm, then
// the recording's frames as `kinora render` draws them (nothing shown, a camera image drawn only
// for a captured frame), allocations split into captured frames and the frames between.
// A "first" line a transition clip: its first measured frame's time, the worst of its first
// three and the programs linked in them, against the median of all its frames (run with
// --warmup 0 to see the first play of each: what the load did not make ahead shows there).
// Allocations are counted on the main thread (operator new and the C libraries' malloc) and, for
// operator new, on every thread (the encoder's and the decoders' work too).
#include <GLES3/gl3.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/AllocationTrace.h"
#include "bench/support/BenchOptions.h"
#include "desktop/app/HostSession.h"
#include "desktop/app/ThemeMessage.h"
#include "desktop/runtime/ScreenProbe.h"
#include "desktop/runtime/SystemRuntime.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/log/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "system/slideshow/TransitionManager.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
    fs::path theme = fs::path(KINORA_EXAMPLES_DIR) / "demo-theme.json";
    int frames = 600;  // 10 s of the theme: every picture, transitions and rests
    int warmup = 60;  // past the selection panels filling themselves after the load
    int cores = 0;
    std::vector<std::string> hide;
    bool draw = true;
    bool readback = true;
    bool cameraImage = false;  // draw the camera's image and copy it to the screen every frame
    fs::path shot;
    int tree = -1;  // print the scene's tree this deep after the load
    fs::path times;  // every frame's time, one a line (ms)
    int sites = 0;  // allocation sites to print
    bool record = false;  // the save's recording instead of the editing screen
    int editing = 0;  // with record: frames of the editing screen before the save
};

int ParseOptions(int argc, char** argv, Options& o) {
    kn::bench::BenchOptions options("live_bench",
                                    "The live preview's frame (the demo theme in its editing screen, every sample effect) on\n"
                                    "the fixed 60 fps clock: frame times at rest and in transitions, CPU and allocations a\n"
                                    "frame. With --record: the save's recording instead (what kinora render draws).");
    options.Value("--theme", "FILE", "the theme description (the demo theme)", [&](const char* v) {
        o.theme = v;
        return true;
    });
    options.Number("--frames", "frames measured (600); with --record, at most this many", o.frames, 1);
    options.Number("--warmup", "frames run first and not measured (60)", o.warmup, 0);
    options.Number("--cores", "pin to this many of the usable cores, LP_NUM_THREADS to match", o.cores, 0);
    options.Value("--hide", "PATH", "deactivate this scene object after the load (repeatable)", [&](const char* v) {
        o.hide.emplace_back(v);
        return true;
    });
    options.Value("--shot", "FILE.png", "write the last frame's screen", [&](const char* v) {
        o.shot = v;
        return true;
    });
    options.Number("--tree", "print the scene's objects this deep after the load", o.tree, 0);
    options.Value("--times", "FILE", "each frame's time, step time and allocations, one a line", [&](const char* v) {
        o.times = v;
        return true;
    });
    options.Number("--sites", "print the N most frequent allocation sites of the measured frames", o.sites, 0);
    options.Flag("--no-draw", "draw nothing (the system's update alone)", o.draw, false);
    options.Flag("--no-readback", "do not read the finished screen back", o.readback, false);
    options.Flag("--camera-image", "draw the camera's image and copy it onto the screen every frame", o.cameraImage);
    options.Flag("--record", "measure the save's recording (low quality) instead of the editing screen", o.record);
    options.Number("--editing", "with --record: frames of the editing screen before the save (0)", o.editing, 0);
    return options.Parse(argc, argv);
}

// Keeps the first `cores` cores of the ones this process may run on.
bool PinToCores(int cores) {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    int kept = 0;
    for (int c = 0; c < CPU_SETSIZE && kept < cores; ++c)
        if (CPU_ISSET(c, &allowed)) CPU_SET(c, &pinned), ++kept;
    if (kept < cores) return false;
    if (!std::getenv("LP_NUM_THREADS")) setenv("LP_NUM_THREADS", std::to_string(cores).c_str(), 1);
    return sched_setaffinity(0, sizeof pinned, &pinned) == 0;
}

// CPU time of the whole process (the main thread and the rasteriser's threads).
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void PrintLine(const char* what, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))]; };
    const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    std::printf("%-9s %4zu median %6.2f ms  p95 %6.2f ms  worst %6.2f ms  mean %6.2f ms", what, ms.size(), at(0.5), at(0.95),
                ms.back(), mean);
    if (std::strcmp(what, "step") != 0 && std::strcmp(what, "finish") != 0 && std::strcmp(what, "read-back") != 0)
        std::printf("  -> %5.1f fps (median), %5.1f fps (mean), %5.1f fps (p95)", 1000.0 / at(0.5), 1000.0 / mean,
                    1000.0 / at(0.95));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (const int exit = ParseOptions(argc, argv, o); exit >= 0) return exit;
    kn::bench::MarkMainThread();
    if (o.cores > 0 && !PinToCores(o.cores)) {
        std::fprintf(stderr, "live_bench: cannot keep to %d cores\n", o.cores);
        return 2;
    }
    kn::Log::SetConsoleEnabled(false);  // the system's own diagnostic lines
    std::string error;
    std::optional<kinora::PluginResponse> theme = kinora::desktop::LoadThemeFile(o.theme, error);
    if (!theme) {
        std::fprintf(stderr, "live_bench: %s: %s\n", o.theme.c_str(), error.c_str());
        return 1;
    }
    std::optional<std::string> catalogue =
        kinora::desktop::LoadCatalogueFile(kinora::desktop::DefaultCataloguePath(), error);
    if (!catalogue) {
        std::fprintf(stderr, "live_bench: catalogue: %s\n", error.c_str());
        return 1;
    }

    kinora::desktop::RuntimeOptions runtime;
    runtime.drawOnlyWhatIsTaken = o.record;  // the preview shows the screen every frame
    std::unique_ptr<kinora::desktop::SystemRuntime> rt = kinora::desktop::SystemRuntime::Create(runtime, error);
    if (!rt) {
        std::fprintf(stderr, "live_bench: %s\n", error.c_str());
        return 1;
    }
    kinora::desktop::HostSession session(*rt, nullptr);
    if (!session.OpenTheme(*catalogue, theme->ToJson(), error)) {
        std::fprintf(stderr, "live_bench: %s\n", error.c_str());
        return 1;
    }
    if (o.tree >= 0)
        if (std::optional<std::string> tree = session.probe().Describe("", o.tree, error)) std::printf("%s", tree->c_str());
    for (const std::string& path : o.hide) {
        kn::GameObject* object = session.probe().Find(path, error);
        if (!object) {
            std::fprintf(stderr, "live_bench: --hide %s: %s\n", path.c_str(), error.c_str());
            return 2;
        }
        object->SetActive(false);
    }
    if (o.record) {
        rt->engine().RunFrames(o.editing);
        if (!session.StartSave(kinora::desktop::Quality::Low, error)) {
            std::fprintf(stderr, "live_bench: --record: %s\n", error.c_str());
            return 1;
        }
    } else {
        rt->ui().SetScreenShown(o.draw);
        rt->ui().SetMainCameraOnScreen(!o.cameraImage);  // as the preview window draws
    }
    const bool readback = o.draw && o.readback && !o.record;

    kn::Engine& engine = rt->engine();
    kn::Image screen;
    // Frames in a transition draw both pictures; at rest one.
    const kinora::TransitionManager* transitions = kinora::TransitionManager::instance.get();
    const kn::AnimationPlayer* animator = transitions ? transitions->transitionAnimator.get() : nullptr;
    std::vector<double> frame, step, finish, read, rest, moving;
    // A frame's allocations: operator new on any thread, operator new and malloc on this one.
    struct Allocated {
        long any = 0, main = 0, mallocs = 0;
        bool moving = false, captured = false;
        int clip = -1;  // the transition playing (an index into firstPlays), -1 at rest
    };
    std::vector<Allocated> allocated;
    frame.reserve(static_cast<size_t>(o.frames));
    step.reserve(static_cast<size_t>(o.frames));
    finish.reserve(static_cast<size_t>(o.frames));
    read.reserve(static_cast<size_t>(o.frames));
    rest.reserve(static_cast<size_t>(o.frames));
    moving.reserve(static_cast<size_t>(o.frames));
    allocated.reserve(static_cast<size_t>(o.frames));
    // The first frames of each clip's first play: where a transition's programs (ours) and
    // the driver's code for them are made unless they were made at the load.
    struct FirstPlay {
        std::string clip;
        int frame = 0;        // measured frame it started in
        double firstMs = 0;   // that frame's time
        double worstMs = 0;   // the worst of its first three frames
        int linked = 0;       // programs linked in its first three frames
        std::vector<double> all;  // every frame of the clip (all plays), for its median
    };
    std::vector<FirstPlay> firstPlays;
    const kn::Renderer& renderer = rt->renderer();
    double cpuStart = 0.0;
    for (int i = -o.warmup; i < o.frames; ++i) {
        if (o.record && !session.Recording()) break;
        if (i == 0) {
            cpuStart = CpuSeconds();
            if (o.sites > 0) kn::bench::StartSites();
        }
        const long any = kn::bench::Allocations(), main = kn::bench::MainThreadAllocations(),
                   mallocs = kn::bench::MainThreadMallocs();
        const int64_t taken = rt->bridge().FramesTaken();
        const int linkedBefore = renderer.ProgramsLinked();
        const Clock::time_point t0 = Clock::now();
        engine.Step();
        const Clock::time_point t1 = Clock::now();
        glFinish();
        const Clock::time_point t2 = Clock::now();
        if (readback) rt->renderer().ReadDefaultTarget(screen);
        const Clock::time_point t3 = Clock::now();
        if (i < 0) continue;
        const bool inTransition = animator && animator->IsPlaying();
        allocated.push_back({kn::bench::Allocations() - any, kn::bench::MainThreadAllocations() - main,
                             kn::bench::MainThreadMallocs() - mallocs, inTransition, rt->bridge().FramesTaken() > taken});
        frame.push_back(Ms(t3 - t0));
        (inTransition ? moving : rest).push_back(Ms(t3 - t0));
        step.push_back(Ms(t1 - t0));
        finish.push_back(Ms(t2 - t1));
        read.push_back(Ms(t3 - t2));
        if (inTransition) {
            const std::string_view clip = animator->CurrentClip();
            auto found = std::find_if(firstPlays.begin(), firstPlays.end(),
                                      [&](const FirstPlay& f) { return f.clip == clip; });
            if (found == firstPlays.end()) {
                firstPlays.push_back({std::string(clip), i, Ms(t3 - t0)});
                found = firstPlays.end() - 1;
            }
            if (i - found->frame < 3) {
                found->worstMs = std::max(found->worstMs, Ms(t3 - t0));
                found->linked += renderer.ProgramsLinked() - linkedBefore;
            }
            found->all.push_back(Ms(t3 - t0));
            allocated.back().clip = static_cast<int>(found - firstPlays.begin());
        }
    }
    kn::bench::StopSites();
    const double measured = std::max<double>(1.0, static_cast<double>(frame.size()));
    const double cpuMs = 1000.0 * (CpuSeconds() - cpuStart) / measured;
    if (!o.shot.empty() && o.draw && !o.record) {
        if (!rt->renderer().ReadDefaultTarget(screen) || !kinora::desktop::ScreenProbe::WritePng(o.shot, screen, error))
            std::fprintf(stderr, "live_bench: --shot %s: %s\n", o.shot.c_str(), error.c_str());
    }

    if (!o.times.empty())
        if (FILE* f = std::fopen(o.times.c_str(), "w")) {
            for (size_t i = 0; i < frame.size(); ++i)
                std::fprintf(f, "%zu %.2f %.2f %ld %ld %ld %d %s\n", i, frame[i], step[i], allocated[i].any,
                             allocated[i].main, allocated[i].mallocs, allocated[i].moving ? 1 : 0,
                             allocated[i].clip < 0 ? "-" : firstPlays[static_cast<size_t>(allocated[i].clip)].clip.c_str());
            std::fclose(f);
        }
    const char* lp = std::getenv("LP_NUM_THREADS");
    cpu_set_t cores;
    const int coreCount = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
    std::printf("live_bench: %s%s, %zu frames of 720 x 1280 (after %d), %d cores, LP_NUM_THREADS=%s%s\n",
                o.theme.filename().c_str(), o.record ? " recorded" : "", frame.size(), o.warmup, coreCount,
                lp ? lp : "unset", o.draw ? "" : ", nothing drawn");
    PrintLine("frame", frame);
    PrintLine("at rest", rest);
    PrintLine("moving", moving);
    PrintLine("step", step);
    PrintLine("finish", finish);
    if (readback) PrintLine("read-back", read);
    std::printf("cpu       %.2f ms a frame (all threads)\n", cpuMs);
    // Allocations a frame by kind of frame: the mean, the most and how many frames made none.
    auto allocationLine = [&](const char* what, auto keep) {
        double frames = 0, any = 0, main = 0, mallocs = 0;
        long most = 0, none = 0;
        for (const Allocated& a : allocated) {
            if (!keep(a)) continue;
            ++frames;
            any += static_cast<double>(a.any);
            main += static_cast<double>(a.main);
            mallocs += static_cast<double>(a.mallocs);
            most = std::max(most, a.main + a.mallocs);
            none += a.main + a.mallocs == 0;
        }
        if (frames == 0) return;
        std::printf("allocs    %-9s %4.0f frames: main thread %.2f new + %.2f malloc a frame (most %ld, none in %ld); "
                    "new on all threads %.2f\n",
                    what, frames, main / frames, mallocs / frames, most, none, any / frames);
    };
    allocationLine("all", [](const Allocated&) { return true; });
    if (o.record) {
        allocationLine("captured", [](const Allocated& a) { return a.captured; });
        allocationLine("between", [](const Allocated& a) { return !a.captured; });
    } else {
        allocationLine("at rest", [](const Allocated& a) { return !a.moving; });
        allocationLine("moving", [](const Allocated& a) { return a.moving; });
    }
    for (FirstPlay& f : firstPlays) {
        std::sort(f.all.begin(), f.all.end());
        std::printf("first     %-12s frame %4d: %6.1f ms (worst of its first 3: %6.1f, %d programs linked in them); "
                    "median of its %zu frames %.1f ms\n",
                    f.clip.c_str(), f.frame, f.firstMs, f.worstMs, f.linked, f.all.size(), f.all[f.all.size() / 2]);
    }
    if (o.sites > 0) {
        std::printf("allocation sites of the main thread, most frequent first:\n");
        kn::bench::PrintSites(stdout, o.sites, measured);
    }
    return 0;
}
