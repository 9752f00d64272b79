// The main job against its peers, end to end, on this machine: builds the benchmark theme (five
// 12-megapixel photos, captions, a filter, a particle effect, transitions, 10 s of music),
// records it with `kinora render`, runs the ffmpeg xfade slideshow of the same photos, length
// and size, and a bare x264 encode of the same frames (kinora's frames decoded once to raw YUV
// beforehand, not timed), each a few times, on all cores and on 2 (affinity to two cores,
// LP_NUM_THREADS=2). Prints the medians, the ratios of kinora's wall time to the two peers and
// the peak memory of each. The video is 720 x 1280 (the drawing size; the host is told with
// KINORA_VIDEO_SIZE, as no quality choice offers it) unless --size asks for another.
//   e2e_bench [--runs N] [--only all|2] [--size WxH] (--help: what each does)
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/BenchOptions.h"

namespace {

namespace fs = std::filesystem;

struct Run {
    double wall = 0, cpu = 0;  // seconds
    double peakMb = 0;
    int status = 0;
};

// Runs `sh -c command`, on the first `cores` usable cores when cores > 0, with LP_NUM_THREADS
// set to match. Wall time, CPU time (user + system of the process and its children) and peak
// resident memory.
Run Measure(const std::string& command, int cores) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (cores > 0) {
            cpu_set_t all, use;
            CPU_ZERO(&use);
            sched_getaffinity(0, sizeof all, &all);
            for (int c = 0, n = 0; c < CPU_SETSIZE && n < cores; ++c)
                if (CPU_ISSET(c, &all)) {
                    CPU_SET(c, &use);
                    ++n;
                }
            sched_setaffinity(0, sizeof use, &use);
            setenv("LP_NUM_THREADS", std::to_string(cores).c_str(), 1);
        }
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Run run;
    struct rusage usage {};
    wait4(pid, &run.status, 0, &usage);
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

Run Median(std::vector<Run> runs) {
    auto mid = [&](auto key) {
        std::vector<double> v;
        for (const Run& r : runs) v.push_back(key(r));
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    Run m;
    m.wall = mid([](const Run& r) { return r.wall; });
    m.cpu = mid([](const Run& r) { return r.cpu; });
    m.peakMb = mid([](const Run& r) { return r.peakMb; });
    for (const Run& r : runs) m.status = m.status ? m.status : r.status;
    return m;
}

std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    std::string only;
    kn::bench::BenchOptions options("e2e_bench",
                                    "Records the benchmark theme with kinora render, runs an ffmpeg xfade slideshow of the\n"
                                    "same photos and a bare x264 encode of the same frames, on all cores and on 2; prints\n"
                                    "the medians, kinora's ratios to both and the peak memory.");
    options.Number("--runs", "runs of each, interleaved (3)", runs, 1);
    options.Value("--only", "all|2", "only the all-core half or only the 2-core half (both)", [&](const char* v) {
        only = v;
        return only == "all" || only == "2";
    });
    int width = 720, height = 1280;
    options.Value("--size", "WxH", "the video's size, both even (720x1280)", [&](const char* v) {
        char rest = 0;
        return std::sscanf(v, "%dx%d%c", &width, &height, &rest) == 2 && width > 0 && height > 0 && width % 2 == 0 &&
               height % 2 == 0;
    });
    if (const int exit = options.Parse(argc, argv); exit >= 0) return exit;
    const std::string sizeText = std::to_string(width) + "x" + std::to_string(height);
    const std::string withSize = "KINORA_VIDEO_SIZE=" + sizeText + " ";
    const fs::path source = KINORA_SOURCE_ROOT;
    const fs::path kinora = KINORA_EXECUTABLE;
    char pattern[] = "/tmp/kinora-e2e-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path dir = pattern;
    if (Measure(Q(source / "bench/e2e/make-bench-theme.sh") + " " + Q(dir) + " " + Q(KINORA_PACKAGES_DIR) + " >/dev/null 2>&1", 0).status != 0) {
        std::fprintf(stderr, "e2e_bench: the benchmark theme could not be made (ffmpeg?)\n");
        return 1;
    }
    // kinora's frame count and frames, for the peers.
    const fs::path video = dir / "kinora.mp4";
    Run first = Measure(withSize + Q(kinora) + " render " + Q(dir / "bench-theme.json") + " -y -q -o " + Q(video) + " >/dev/null 2>&1", 0);
    if (first.status != 0) {
        std::fprintf(stderr, "e2e_bench: kinora render failed\n");
        return 1;
    }
    const fs::path countFile = dir / "frames.txt";
    Measure("ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 " +
                Q(video) + " > " + Q(countFile),
            0);
    int frames = 0;
    if (FILE* f = std::fopen(countFile.c_str(), "r")) {
        if (std::fscanf(f, "%d", &frames) != 1) frames = 0;
        std::fclose(f);
    }
    const fs::path raw = dir / "frames.yuv";
    Measure("ffmpeg -v error -y -i " + Q(video) + " -f rawvideo -pix_fmt yuv420p " + Q(raw), 0);
    if (frames <= 0 || !fs::exists(raw)) {
        std::fprintf(stderr, "e2e_bench: cannot read kinora's frames back\n");
        return 1;
    }

    const std::string render = withSize + Q(kinora) + " render " + Q(dir / "bench-theme.json") + " -y -q -o " + Q(dir / "k.mp4") + " >/dev/null 2>&1";
    const std::string xfade = Q(source / "bench/e2e/xfade-slideshow.sh") + " " + Q(dir) + " " + std::to_string(frames) + " " +
                              Q(dir / "xfade.mp4") + " " + std::to_string(width) + " " + std::to_string(height);
    const std::string x264 = "ffmpeg -v error -y -f rawvideo -pix_fmt yuv420p -s " + sizeText + " -r 30 -i " + Q(raw) +
                             " -c:v libx264 -preset veryfast -b:v 3000k " + Q(dir / "x264.mp4");
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    std::printf("end to end: %d frames of %s (five 12 MP photos, captions, filter, particles, 10 s MP3), median of %d runs\n",
                frames, sizeText.c_str(), runs);
    std::printf("%-10s %-14s %9s %9s %9s\n", "cores", "run", "wall s", "cpu s", "peak MB");
    for (int cores : {0, 2}) {
        if ((only == "all" && cores != 0) || (only == "2" && cores != 2)) continue;
        std::vector<Run> k, f, x;
        for (int i = 0; i < runs; ++i) {  // interleaved, so that load from elsewhere falls on all three alike
            k.push_back(Measure(render, cores));
            f.push_back(Measure(xfade, cores));
            x.push_back(Measure(x264, cores));
        }
        const Run mk = Median(k), mf = Median(f), mx = Median(x);
        const std::string label = cores ? std::to_string(cores) : std::to_string(online) + " (all)";
        std::printf("%-10s %-14s %9.2f %9.2f %9.0f%s\n", label.c_str(), "kinora render", mk.wall, mk.cpu, mk.peakMb,
                    mk.status ? "  FAILED" : "");
        std::printf("%-10s %-14s %9.2f %9.2f %9.0f%s\n", label.c_str(), "ffmpeg xfade", mf.wall, mf.cpu, mf.peakMb,
                    mf.status ? "  FAILED" : "");
        std::printf("%-10s %-14s %9.2f %9.2f %9.0f%s\n", label.c_str(), "bare x264", mx.wall, mx.cpu, mx.peakMb,
                    mx.status ? "  FAILED" : "");
        std::printf("%-10s kinora / xfade %.2f x wall (%.2f x cpu); kinora / x264 %.2f x wall (%.2f x cpu); peak %.0f MB\n",
                    label.c_str(), mk.wall / mf.wall, mk.cpu / mf.cpu, mk.wall / mx.wall, mk.cpu / mx.cpu, mk.peakMb);
        std::fflush(stdout);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
