/*
 * Passes log lines to standard error and to registered sinks, through one process-wide state
 * guarded by a single mutex. A write filters only the console copy by level, then calls the sinks
 * in turn while still holding that mutex. The capture class is itself such a sink: it registers on
 * construction, gathers lines under a mutex of its own and unregisters on destruction.
 */
#include "engine/log/Log.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <strings.h>

namespace kn {
namespace {

struct LogState {
    std::mutex mutex;
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    bool consoleEnabled = true;
    LogLevel consoleLevel = LogLevel::Info;

    // Runs once, at the first use of the log, so later changes to the variable have no effect.
    // Case is ignored, and an unrecognised value keeps the defaults.
    LogState() {
        if (const char* env = std::getenv("KINORA_LOG")) {
            if (strcasecmp(env, "off") == 0) consoleEnabled = false;
            else if (strcasecmp(env, "debug") == 0) consoleLevel = LogLevel::Debug;
            else if (strcasecmp(env, "warning") == 0) consoleLevel = LogLevel::Warning;
            else if (strcasecmp(env, "error") == 0) consoleLevel = LogLevel::Error;
        }
    }
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    LogLine line{level, std::string(text)};
    std::lock_guard lock(s.mutex);
    if (s.consoleEnabled && level >= s.consoleLevel) {
        std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), line.text.c_str());
    }
    // The mutex is not recursive, so a sink must not log, nor add or remove sinks. They run in
    // ascending id order.
    for (auto& [id, sink] : s.sinks) sink(line);
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Log::SetConsoleLevel(LogLevel level) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.consoleLevel = level;
}

void Log::SetConsoleEnabled(bool enabled) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.consoleEnabled = enabled;
}

// The sink may be called before this constructor returns; mutex_ and lines_ are declared ahead of
// sinkId_, so they already exist by then.
LogCapture::LogCapture()
    : sinkId_(Log::AddSink([this](const LogLine& line) {
          std::lock_guard lock(mutex_);
          lines_.push_back(line);
      })) {}

// RemoveSink waits for the lock that Write holds while calling sinks, so afterwards no call can
// still be using the members.
LogCapture::~LogCapture() { Log::RemoveSink(sinkId_); }

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if (l.level == level && l.text == text) return true;
    return false;
}

bool LogCapture::ContainsPrefix(LogLevel level, std::string_view prefix) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if (l.level == level && std::string_view(l.text).starts_with(prefix)) return true;
    return false;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace kn
