#include "desktop/script/HostScript.h"

#include <deque>
#include <fstream>
#include <sstream>

#include "desktop/host/DesktopBridge.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/Engine.h"

namespace kinora::desktop {
namespace {

using nlohmann::json;

constexpr double kTimeEpsilon = 1e-9;
constexpr double kDefaultTimeout = 60.0;
const char* const kKinds[] = {"send", "press", "answer", "wait", "frames", "waitFor", "expect"};

[[noreturn]] void Fail(int line, const std::string& what) {
    throw HostScriptError("line " + std::to_string(line) + ": " + what);
}

const json& Need(const json& holder, const char* key, int line, const char* what) {
    if (!holder.is_object() || !holder.contains(key)) Fail(line, std::string(what) + " needs \"" + key + "\"");
    return holder.at(key);
}

std::string NeedText(const json& holder, const char* key, int line, const char* what) {
    const json& v = Need(holder, key, line, what);
    if (!v.is_string()) Fail(line, std::string(what) + ": \"" + key + "\" must be text");
    return v.get<std::string>();
}

void CheckArgumentForm(const json& holder, int line, const char* what) {
    int forms = holder.contains("arg") + holder.contains("argFile") + holder.contains("argJson");
    if (forms != 1) Fail(line, std::string(what) + " needs exactly one of \"arg\", \"argFile\", \"argJson\"");
    if (holder.contains("arg") && !holder["arg"].is_string()) Fail(line, std::string(what) + ": \"arg\" must be text");
    if (holder.contains("argFile") && !holder["argFile"].is_string())
        Fail(line, std::string(what) + ": \"argFile\" must be a path");
}

void Validate(const HostScriptStep& s) {
    const json& b = s.body;
    if (s.kind == "send") {
        NeedText(b, "to", s.line, "send");
        NeedText(b, "method", s.line, "send");
        CheckArgumentForm(b, s.line, "send");
    } else if (s.kind == "press") {
        NeedText(b, "object", s.line, "press");
        NeedText(b, "handler", s.line, "press");
    } else if (s.kind == "answer") {
        NeedText(b, "call", s.line, "answer");
        NeedText(b, "to", s.line, "answer");
        NeedText(b, "method", s.line, "answer");
        CheckArgumentForm(b, s.line, "answer");
    } else if (s.kind == "wait") {
        if (!b.is_number() || b.get<double>() < 0) Fail(s.line, "wait takes seconds (a number, not negative)");
    } else if (s.kind == "frames") {
        if (!b.is_number_integer() || b.get<int64_t>() < 0) Fail(s.line, "frames takes a whole number");
    } else if (s.kind == "waitFor") {
        if (!b.is_object() || (!b.contains("call") && !b.contains("idle")))
            Fail(s.line, "waitFor needs \"call\" or \"idle\"");
        if (b.contains("call") && !b["call"].is_string()) Fail(s.line, "waitFor: \"call\" must be text");
        if (b.contains("timeout") && !b["timeout"].is_number()) Fail(s.line, "waitFor: \"timeout\" must be seconds");
    } else if (s.kind == "expect") {
        if (!b.is_object()) Fail(s.line, "expect takes an object");
        static const char* const kinds[] = {"call", "noCall", "log", "logPrefix", "pref", "file"};
        int n = 0;
        for (const char* k : kinds) n += b.contains(k);
        if (n != 1) Fail(s.line, "expect needs exactly one of call, noCall, log, logPrefix, pref, file");
        if (b.contains("args") && !b["args"].is_array()) Fail(s.line, "expect: \"args\" must be a list");
    }
}

bool ArgsMatch(const json& expected, const json& actual) {
    if (!actual.is_array() || expected.size() != actual.size()) return false;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i].is_string() && expected[i].get<std::string>() == "*") continue;
        if (expected[i] != actual[i]) return false;
    }
    return true;
}

void StepUntilTime(kn::Engine& engine, double time) {
    while (engine.time().time + kTimeEpsilon < time) engine.Step();
}

}  // namespace

HostScript HostScript::Parse(const std::string& text, std::filesystem::path baseFolder) {
    HostScript script;
    script.base_ = std::move(baseFolder);
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        size_t first = raw.find_first_not_of(" \t\r");
        if (first == std::string::npos || raw[first] == '#') continue;
        json j;
        try {
            j = json::parse(raw);
        } catch (const json::parse_error& e) {
            Fail(line, std::string("not JSON: ") + e.what());
        }
        if (!j.is_object()) Fail(line, "a step is a JSON object");
        HostScriptStep step;
        step.line = line;
        for (auto& [key, value] : j.items()) {
            if (key == "at") {
                if (!value.is_number()) Fail(line, "\"at\" takes seconds");
                step.at = value.get<double>();
                continue;
            }
            bool known = false;
            for (const char* k : kKinds) known = known || key == k;
            if (!known) Fail(line, "unknown step \"" + key + "\"");
            if (!step.kind.empty()) Fail(line, "one step a line (\"" + step.kind + "\" and \"" + key + "\")");
            step.kind = key;
            step.body = value;
        }
        if (step.kind.empty()) Fail(line, "no step on this line");
        Validate(step);
        script.steps_.push_back(std::move(step));
    }
    return script;
}

HostScript HostScript::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw HostScriptError("cannot read the script " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.parent_path());
}

std::string HostScript::Argument(const HostScriptStep& step, const json& holder) const {
    if (holder.contains("arg")) return holder["arg"].get<std::string>();
    if (holder.contains("argJson")) return holder["argJson"].dump();
    std::filesystem::path path = base_ / holder["argFile"].get<std::string>();
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(step.line, "cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

HostScriptReport HostScript::Run(kn::Engine& engine, DesktopBridge& bridge, const kn::LogCapture& log) const {
    HostScriptReport report;
    struct Answer {
        std::string call, to, method, arg;
    };
    std::deque<Answer> answers;
    bridge.SetCallObserver([&](const HostCall& call) {
        for (auto it = answers.begin(); it != answers.end(); ++it) {
            if (it->call != call.method) continue;
            engine.SendMessage(it->to, it->method, it->arg);
            answers.erase(it);
            return;
        }
    });
    auto failed = [&](const HostScriptStep& s, const std::string& what) {
        report.failures.push_back("line " + std::to_string(s.line) + ": " + what);
        kn::Log::Error("host script line " + std::to_string(s.line) + ": " + what);
    };
    auto countCalls = [&](const std::string& method) {
        return static_cast<int64_t>(bridge.Log().CallsOf(method).size());
    };

    for (const HostScriptStep& s : steps_) {
        if (s.at) StepUntilTime(engine, *s.at);
        const json& b = s.body;
        if (s.kind == "send") {
            engine.SendMessage(b["to"].get<std::string>(), b["method"].get<std::string>(), Argument(s, b));
        } else if (s.kind == "press") {
            if (!engine.PressControl(b["object"].get<std::string>(), b["handler"].get<std::string>()))
                failed(s, "no control " + b["handler"].get<std::string>() + " on " + b["object"].get<std::string>());
        } else if (s.kind == "answer") {
            answers.push_back({b["call"], b["to"], b["method"], Argument(s, b)});
        } else if (s.kind == "wait") {
            StepUntilTime(engine, engine.time().time + b.get<double>());
        } else if (s.kind == "frames") {
            engine.RunFrames(b.get<int>());
        } else if (s.kind == "waitFor") {
            double timeout = b.value("timeout", kDefaultTimeout);
            double until = engine.time().time + timeout;
            if (b.contains("call")) {
                std::string method = b["call"];
                int64_t count = b.value("count", int64_t{1});
                while (countCalls(method) < count && engine.time().time < until) engine.Step();
                if (countCalls(method) < count)
                    failed(s, "no " + std::to_string(count) + " call(s) of " + method + " within " +
                                  std::to_string(timeout) + " s");
            } else {
                while (!bridge.Idle() && engine.time().time < until) engine.Step();
                if (!bridge.Idle()) failed(s, "the host was still busy after " + std::to_string(timeout) + " s");
            }
        } else if (s.kind == "expect") {
            if (b.contains("call")) {
                std::string method = b["call"];
                bool found = false;
                for (const HostCall& c : bridge.Log().CallsOf(method)) {
                    if (!b.contains("args")) { found = true; break; }
                    json line = json::parse(HostCallLog::ToJsonLine(c));
                    if (ArgsMatch(b["args"], line["args"])) { found = true; break; }
                }
                if (!found)
                    failed(s, "expected a call of " + method + (b.contains("args") ? " with " + b["args"].dump() : ""));
            } else if (b.contains("noCall")) {
                if (countCalls(b["noCall"]) > 0) failed(s, "expected no call of " + b["noCall"].get<std::string>());
            } else if (b.contains("log") || b.contains("logPrefix")) {
                bool prefix = b.contains("logPrefix");
                std::string text = prefix ? b["logPrefix"] : b["log"];
                bool found = false;
                for (const kn::LogLine& l : log.Lines())
                    found = found || (prefix ? l.text.rfind(text, 0) == 0 : l.text == text);
                if (!found) failed(s, "expected the log line \"" + text + "\"");
            } else if (b.contains("pref")) {
                std::string key = b["pref"];
                kn::PrefStore& store = kn::PrefStore::Current();
                if (b.contains("text")) {
                    auto v = store.GetString(key);
                    if (!v || *v != b["text"].get<std::string>())
                        failed(s, "expected the text " + b["text"].dump() + " under \"" + key + "\"");
                } else if (b.contains("int")) {
                    auto v = store.GetInt(key);
                    if (!v || *v != b["int"].get<int64_t>())
                        failed(s, "expected the number " + b["int"].dump() + " under \"" + key + "\"");
                } else if (b.value("absent", false) && store.HasKey(key)) {
                    failed(s, "expected nothing under \"" + key + "\"");
                }
            } else if (b.contains("file")) {
                std::filesystem::path path = base_ / b["file"].get<std::string>();
                if (!std::filesystem::exists(path)) failed(s, "expected the file " + path.string());
            }
        }
        ++report.stepsRun;
    }
    if (!answers.empty())
        report.failures.push_back("unused answer for the call " + answers.front().call + " (the host was never asked)");
    bridge.SetCallObserver(nullptr);
    report.endTime = engine.time().time;
    return report;
}

}  // namespace kinora::desktop
