/*
 * Turns FFmpeg error codes into text, passes the library's log lines on to the program's own log,
 * and builds names for unfinished output files beside their targets.
 */
#include "desktop/media/Ffmpeg.h"

#include "engine/log/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <unistd.h>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace kinora::desktop {
namespace {

void LogCallback(void* avcl, int level, const char* fmt, va_list args) {
    // FFmpeg's level numbers grow with detail, so this drops debug and trace lines before any time
    // goes into formatting.
    if (level > AV_LOG_VERBOSE) return;
    char line[1024];
    int printPrefix = 1;
    av_log_format_line2(avcl, level, fmt, args, line, sizeof line, &printPrefix);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) return;
    text.insert(0, "ffmpeg: ");
    // Our callers report every failure in their own words; FFmpeg's lines are the detail
    // behind them, shown with KINORA_LOG=debug.
    if (level <= AV_LOG_FATAL) kn::Log::Warning(text);
    else kn::Log::Debug(text);
}

}  // namespace

std::string Ffmpeg::ErrorText(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

void Ffmpeg::RouteLogs() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(LogCallback); });
}

std::string Ffmpeg::TemporaryPathFor(const std::string& outputPath) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path out(outputPath);
    // For "/a/film.mp4", process 42 and the first call this gives "/a/.film.mp4.42.0.part". The
    // counter keeps two jobs of one process apart, the process id keeps separate processes apart.
    std::string name = "." + out.filename().string() + "." + std::to_string(getpid()) + "." +
                       std::to_string(counter.fetch_add(1)) + ".part";
    return (out.parent_path() / name).string();
}

}  // namespace kinora::desktop
