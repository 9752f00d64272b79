/*
 * Turns a text script, one JSON object a line, into checked steps and then plays them against a
 * running engine and its desktop bridge. Parse refuses a wrong line before anything runs;
 * BodyReader does the checking and throws an error that names the line. StorePreferences must be
 * called before the system starts, since Run passes over the setPref steps. Run takes the steps in
 * order and drives the engine frame by frame. A step that does not hold adds a line to the report
 * and the run goes on, so one run can show several failures; only a stop request cuts it short.
 */
#include "desktop/script/HostScript.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <chrono>
#include <deque>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include "desktop/host/DesktopBridge.h"
#include "desktop/runtime/ScreenProbe.h"
#include "desktop/terminal/TerminalText.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/Engine.h"

namespace kinora::desktop {
namespace {

using nlohmann::json;

// Slack for comparing frame times. A frame whose time falls a rounding error short of the target,
// say 0.09999999999999999 for 0.1, counts as having reached it; without the slack, stepUntil would
// take one frame too many and later steps would shift.
constexpr double kTimeEpsilon = 1e-9;
// At most this long (real time) a frame waits for an answer of the host's background work:
// frames that draw nothing are so cheap that a frame-time timeout would pass while it works.
constexpr double kBackgroundWait = 1.0;

// Every refusal of a script line goes through here, so each message starts with its line number.
// Being noreturn, it lets the callers use a value right after their check without a further
// branch.
[[noreturn]] void Fail(int line, const std::string& what) {
    throw HostScriptError("line " + std::to_string(line) + ": " + what);
}

std::string Quoted(const std::string& text) { return "\"" + TerminalText(text) + "\""; }

// Stream output drops trailing zeros: 2.0 reads "2", where std::to_string would give "2.000000".
std::string Seconds(double s) {
    std::ostringstream out;
    out << s;
    return out.str();
}

// How deep arrays and objects nest in one line, read before the JSON reader builds values (a
// value copied or written out recursively would exhaust the stack on a deep enough line).
int NestingDepth(const std::string& text) {
    // Counts brackets outside strings: {"a":[1,"]"]} gives 2, because the quoted bracket is
    // skipped. Whether brackets pair up is not checked here; the JSON parser that runs afterwards
    // refuses such text.
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string and an escaped backslash does not hide the quote after it.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
        else if (c == ']' || c == '}') --depth;
    }
    return deepest;
}

// The names carry their article because the messages put them straight after "not", as in "not a
// list".
const char* TypeName(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::object: return "an object";
        case json::value_t::array: return "a list";
        case json::value_t::string: return "text";
        case json::value_t::boolean: return "true/false";
        case json::value_t::number_float: return "a decimal number";
        // The parser stores whole numbers from zero up as unsigned and negative ones as signed;
        // for the reader of a message they are the same thing.
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "a whole number";
        default: return "binary";
    }
}

// Reads the body of one step: each key at most once, with its type and range checked, and no
// key left over that the step does not take.
class BodyReader {
public:
    // Keeps a reference to the body, so the parsed line must outlive the reader. The check for an
    // object comes first because the lookups by key in the other methods count on it.
    BodyReader(const json& body, std::string step, int line) : body_(body), step_(std::move(step)), line_(line) {
        if (!body_.is_object()) Fail(line_, step_ + " takes an object, not " + TypeName(body_));
    }

    // Only looks: the key is not marked as taken. A form can be chosen by testing several keys,
    // and Done still reports those that the chosen form did not read.
    bool Has(const char* key) const { return body_.contains(key); }

    std::string Name(const char* key) {
        std::string v = Text(key);
        if (v.empty()) Fail(line_, step_ + ": \"" + key + "\" must not be empty");
        return v;
    }

    // Accepts an empty text, which is a real value for a message argument or a preference. Use
    // Name where an empty one would make no sense.
    std::string Text(const char* key) {
        const json& v = Need(key);
        if (!v.is_string()) Fail(line_, Wrong(key, "text", v));
        return v.get<std::string>();
    }

    // Seconds of frame time, 0 … kMaxScriptSeconds.
    double Duration(const char* key) {
        const json& v = Need(key);
        return CheckSeconds(v, step_ + ": \"" + key + "\"", line_);
    }

    int64_t Whole(const char* key, int64_t low, int64_t high) {
        const json& v = Need(key);
        return CheckWhole(v, step_ + ": \"" + key + "\"", low, high, line_);
    }

    bool Bool(const char* key) {
        const json& v = Need(key);
        if (!v.is_boolean()) Fail(line_, Wrong(key, "true or false", v));
        return v.get<bool>();
    }

    // A list of non-empty texts; `allowEmpty` lets the list itself be [].
    std::vector<std::string> Names(const char* key, bool allowEmpty) {
        // Keeps the order and any repeats, since the order and the views checks depend on both. A
        // bad entry is named by its index from zero, as in "expect: order[2] must be text".
        const json& v = Need(key);
        if (!v.is_array()) Fail(line_, Wrong(key, "a list of names", v));
        if (v.empty() && !allowEmpty) Fail(line_, step_ + ": \"" + key + "\" must name at least one");
        std::vector<std::string> names;
        for (size_t i = 0; i < v.size(); ++i) {
            const std::string what = step_ + ": " + key + "[" + std::to_string(i) + "]";
            if (!v[i].is_string()) Fail(line_, what + " must be text, not " + TypeName(v[i]));
            if (v[i].get<std::string>().empty()) Fail(line_, what + " must not be empty");
            names.push_back(v[i].get<std::string>());
        }
        return names;
    }

    // For keys that choose a form just by being there, such as "idle" and "absent". Writing false
    // would leave unclear what is meant, so it is refused rather than taken as the opposite.
    bool True(const char* key) {
        const json& v = Need(key);
        if (!v.is_boolean() || !v.get<bool>()) Fail(line_, step_ + ": \"" + key + "\" can only be true");
        return true;
    }

    const json& Raw(const char* key) { return Need(key); }

    // The message argument: exactly one of "arg", "argFile" (read now), "argJson", "argTheme"
    // (read now), "argPath" (checked now).
    std::string Argument(const std::filesystem::path& base) {
        // Each Has counts as 0 or 1, so the sum catches both no form and several. With exactly one
        // form present, the tests below can run in any order, and falling through them leaves
        // "argFile".
        const int forms = Has("arg") + Has("argFile") + Has("argJson") + Has("argTheme") + Has("argPath");
        if (forms != 1)
            Fail(line_, step_ + " needs exactly one of \"arg\", \"argFile\", \"argJson\", \"argTheme\", \"argPath\"");
        if (Has("arg")) return Text("arg");
        if (Has("argPath")) {
            // A file the host hands over by its path (a picked song): absolute, as the host sends.
            const std::string name = Name("argPath");
            std::error_code ec;
            // Joining with an absolute name drops the base folder, so absolute names work as well
            // as names relative to the script. The normal form then removes "." and ".." from the
            // text of the path alone, without following links.
            const std::filesystem::path path = std::filesystem::absolute(base / name, ec).lexically_normal();
            if (ec || !std::filesystem::is_regular_file(path, ec))
                Fail(line_, step_ + ": argPath " + Quoted(name) + ": no such file");
            return path.string();
        }
        // Written compactly, with the object's keys in sorted order, as the default json type
        // keeps them. A script that needs its exact spelling or key order kept has to use "arg" or
        // "argFile".
        if (Has("argJson")) return Raw("argJson").dump(-1, ' ', false, json::error_handler_t::replace);
        if (Has("argTheme")) {
            const std::string name = Name("argTheme");
            return ThemeWithAbsolutePaths(ReadArgFile(base / name, name, "argTheme"), base / name, name);
        }
        const std::string name = Name("argFile");
        return ReadArgFile(base / name, name);
    }

    // `takes` lists the keys the step's form takes, for the message.
    void Done(const std::string& takes) const {
        // Must come after every read of the step, because Need records the keys as they are read.
        // For instance {"call":"X","timeout":1} under "expect" ends here: "timeout" was not read,
        // so the step is refused instead of silently ignoring it.
        for (const auto& [key, value] : body_.items()) {
            if (!used_.count(key)) Fail(line_, step_ + " takes no key " + Quoted(key) + " (it takes " + takes + ")");
        }
    }

    static double CheckSeconds(const json& v, const std::string& what, int line) {
        if (!v.is_number()) Fail(line, what + " takes seconds (a number), not " + TypeName(v));
        const double s = v.get<double>();
        // Written as a negated comparison so that a value that is not a number fails too: every
        // comparison with NaN is false, and a plain s < 0.0 would let it through.
        if (!(s >= 0.0)) Fail(line, what + " takes seconds, not a negative number");
        if (!(s <= kMaxScriptSeconds))
            Fail(line, what + " is too long: at most " + Seconds(kMaxScriptSeconds) + " s of frame time");
        return s;
    }

    static int64_t CheckWhole(const json& v, const std::string& what, int64_t low, int64_t high, int line) {
        const std::string range = " (" + std::to_string(low) + " … " + std::to_string(high) + ")";
        // True for signed and unsigned whole numbers alike. 3.0 is stored as a decimal number and
        // is refused.
        if (!v.is_number_integer()) Fail(line, what + " takes a whole number" + range + ", not " + TypeName(v));
        // Large unsigned values are caught before the conversion to int64_t, which would wrap
        // them. 18446744073709551615 would become -1, and a preference whose range is all of
        // int64_t would accept that. The cast of `high` needs an upper bound that is not negative.
        if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(high))
            Fail(line, what + " is out of range" + range);
        const int64_t n = v.get<int64_t>();
        if (n < low || n > high) Fail(line, what + " is out of range" + range);
        return n;
    }

private:
    // The one place where a key is marked as taken; a method that reads body_ directly would make
    // Done refuse a key the step does use. The returned reference points into the parsed line.
    const json& Need(const char* key) {
        auto it = body_.find(key);
        if (it == body_.end()) Fail(line_, step_ + " needs \"" + key + "\"");
        used_.insert(key);
        return *it;
    }

    std::string Wrong(const char* key, const char* want, const json& v) const {
        return step_ + ": \"" + key + "\" must be " + want + ", not " + TypeName(v);
    }

    std::string ReadArgFile(const std::filesystem::path& path, const std::string& name,
                            const char* form = "argFile") const {
        // The checks run from the plainest cause to the rarest, so the message names the real
        // problem. Links are followed, so a link to a regular file is accepted. A pipe or a device
        // is not: reading one could block or go on without end.
        const std::string what = step_ + ": " + form + " " + Quoted(name);
        std::error_code ec;
        const auto status = std::filesystem::status(path, ec);
        if (!std::filesystem::exists(status)) Fail(line_, what + ": no such file");
        if (std::filesystem::is_directory(status)) Fail(line_, what + " is a folder, not a file");
        if (!std::filesystem::is_regular_file(status)) Fail(line_, what + " is not a regular file");
        const uintmax_t size = std::filesystem::file_size(path, ec);
        // Refuses a large file before any of it is read. A failed size query is let through,
        // because the loop below counts the bytes again. The shift by 20 turns bytes into units of
        // 1024 x 1024.
        if (!ec && size > kMaxArgFileBytes)
            Fail(line_, what + " is too large (at most " + std::to_string(kMaxArgFileBytes >> 20) + " MB)");
        std::ifstream in(path, std::ios::binary);
        if (!in) Fail(line_, what + ": " + std::strerror(errno));
        std::string text;
        char buffer[1 << 16];
        // The last block is usually short: read then reports failure although bytes did arrive,
        // hence the test of gcount. A file of 70000 bytes gives 65536, then 4464, and the third
        // pass reads nothing and ends the loop.
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            text.append(buffer, static_cast<size_t>(in.gcount()));
            // Measured again on what was really read: the size query may have failed, or the file
            // may have grown since.
            if (text.size() > kMaxArgFileBytes) Fail(line_, what + " is too large");
        }
        if (in.bad()) Fail(line_, what + ": cannot be read");
        return text;
    }

    // A theme description as the host application sends it: every path absolute. Relative ones
    // (the images' urls, audiopath, videopath, the effect packages' paths) are taken from the
    // file's folder; everything else is sent as written.
    std::string ThemeWithAbsolutePaths(const std::string& text, const std::filesystem::path& file,
                                       const std::string& name) const {
        const std::string what = step_ + ": argTheme " + Quoted(name);
        // The theme's text comes from its own file, so the depth check made on the script line has
        // not covered it.
        if (NestingDepth(text) > kMaxScriptNesting) Fail(line_, what + " is nested too deeply");
        // The ordered type keeps the keys in the order of the file; the plain json type would sort
        // them before the theme is sent.
        nlohmann::ordered_json theme;
        try {
            theme = nlohmann::ordered_json::parse(text);
        } catch (const json::exception& e) {
            Fail(line_, what + " is not JSON: " + TerminalText(e.what()));
        }
        if (!theme.is_object()) Fail(line_, what + " is not a theme description (a JSON object)");
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::absolute(file, ec).parent_path();
        // Changes the value in place. Empty texts, absolute paths and values that are not text
        // stay as they are. With the theme in /a/themes, "../img/x.png" becomes "/a/img/x.png".
        auto resolve = [&](nlohmann::ordered_json& value) {
            if (!value.is_string()) return;
            const std::filesystem::path path(value.get<std::string>());
            if (!path.empty() && path.is_relative()) value = (folder / path).lexically_normal().string();
        };
        // Theme descriptions name "audiopath" and "videopath"; video choices "videoPath" and
        // "audioPath".
        for (const char* key : {"audiopath", "videopath", "videoPath", "audioPath"})
            if (theme.contains(key)) resolve(theme[key]);
        // Each lookup asks contains first, because operator[] adds a missing key to the object
        // with a null value, and the host's message would then carry keys the file does not have.
        if (theme.contains("imageList") && theme["imageList"].is_array())
            for (auto& image : theme["imageList"])
                if (image.is_object() && image.contains("url")) resolve(image["url"]);
        for (const char* key : {"particlePath", "equalizerPath", "framePath", "overlayPath"})
            if (theme.contains(key) && theme[key].is_object() && theme[key].contains("path")) resolve(theme[key]["path"]);
        return theme.dump(-1, ' ', false, json::error_handler_t::replace);
    }

    const json& body_;
    std::string step_;
    int line_;
    std::set<std::string> used_;
};

// Expected call arguments: each one a value the call log can write (text, a whole number that
// fits the bridge's int, {"activity": N}), or "*".
json CheckExpectedArgs(const json& args, int line) {
    // Refuses while reading what could not match later, such as 1.5, true or 2147483648, so that a
    // slip in the script shows up at its line and not as a call that seems to be missing. The
    // wildcard "*" passes as ordinary text; ArgsMatch gives it its meaning.
    if (!args.is_array()) Fail(line, "expect: \"args\" must be a list, not " + std::string(TypeName(args)));
    for (size_t i = 0; i < args.size(); ++i) {
        const json& a = args[i];
        const std::string what = "expect: args[" + std::to_string(i) + "]";
        if (a.is_string()) continue;
        if (a.is_number_integer()) {
            BodyReader::CheckWhole(a, what, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), line);
            continue;
        }
        if (a.is_object() && a.size() == 1 && a.contains("activity") && a["activity"].is_number_integer()) {
            BodyReader::CheckWhole(a["activity"], what + ".activity", 0, std::numeric_limits<int>::max(), line);
            continue;
        }
        Fail(line, what + " can never match: a call's argument is text, a whole number or {\"activity\": N}");
    }
    return args;
}

// A snapshot's file: a relative path that stays inside the run's output folder (no "..", no
// root), naming a PNG, so a script can only ever write pictures where its run writes.
std::filesystem::path SnapshotFile(const std::string& name, int line) {
    const std::filesystem::path file(name);
    // All three are tested because a path can have a root without being absolute on some
    // platforms, and joining it to the output folder would replace that folder wholly or in part.
    if (file.is_absolute() || file.has_root_name() || file.has_root_directory())
        Fail(line, "snapshot: \"file\" must be relative to the output folder, not " + Quoted(name));
    // Looks at the name as written, before it is normalised, so "a/../b.png" is refused although
    // it would end up inside the folder. A name such as "a..b.png" passes, because only a whole
    // part equal to ".." counts.
    for (const auto& part : file)
        if (part == "..") Fail(line, "snapshot: \"file\" must stay inside the output folder (no \"..\"): " + Quoted(name));
    std::string ext = file.extension().string();
    // The cast matters: tolower is undefined for negative values, which a plain char holds for
    // bytes above 127 where char is signed. The extension is compared in lower case, so "shot.PNG"
    // is accepted.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".png" || file.filename() == ".png") Fail(line, "snapshot: \"file\" must name a .png file, not " + Quoted(name));
    return file.lexically_normal();
}

// A state of the system that can be expected or waited for: an object shown or its text, a
// preference, the view stack, the music.
ScreenState ReadState(BodyReader& r, const std::string& step, int line, std::string& takes) {
    using namespace script;
    // The callers have already made sure that one kind of state is present, so the order of these
    // tests does not matter and the last case can be taken as "pref". Each branch sets `takes` to
    // the keys of its own form; the caller passes that on to Done.
    if (r.Has("object")) {
        ExpectObject e;
        e.path = r.Name("object");
        // The two are equal when both keys are there and when neither is, so one comparison
        // refuses both cases.
        if (r.Has("active") == r.Has("text")) Fail(line, step + " object needs exactly one of \"active\", \"text\"");
        if (r.Has("active")) e.active = r.Bool("active");
        else e.text = r.Text("text");
        takes = "object, active | text";
        return e;
    }
    if (r.Has("views")) {
        takes = "views";
        return ExpectViews{r.Names("views", true)};
    }
    if (r.Has("musicPlaying")) {
        takes = "musicPlaying";
        return ExpectMusic{r.Bool("musicPlaying")};
    }
    ExpectPref e;
    e.key = r.Name("pref");
    const int forms = r.Has("text") + r.Has("int") + r.Has("absent");
    if (forms != 1) Fail(line, step + " pref needs exactly one of \"text\", \"int\", \"absent\"");
    if (r.Has("text")) e.value = r.Text("text");
    else if (r.Has("int")) e.value = r.Whole("int", std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    else {
        r.True("absent");
        e.value = PrefAbsent{};
    }
    takes = "pref, text | int | absent";
    return e;
}

HostScriptAction ReadAction(const std::string& kind, const json& body, int line, const std::filesystem::path& base) {
    using namespace script;
    // These two steps take a bare number instead of an object, as in {"wait": 2}, so they are
    // handled before a BodyReader is made, whose constructor accepts objects only.
    if (kind == "wait") return Wait{BodyReader::CheckSeconds(body, "wait", line)};
    if (kind == "frames") return Frames{BodyReader::CheckWhole(body, "frames", 0, kMaxScriptFrames, line)};

    // From here on each branch reads its keys, fills `action` and sets `takes`; the shared call of
    // Done at the end then refuses what was not read. A new branch has to set `takes` as well, or
    // that message lists no keys.
    BodyReader r(body, kind, line);
    HostScriptAction action;
    std::string takes;
    if (kind == "send") {
        Send s;
        s.to = r.Name("to");
        s.method = r.Name("method");
        s.arg = r.Argument(base);
        action = std::move(s);
        takes = "to, method, arg | argFile | argJson | argTheme | argPath";
    } else if (kind == "press") {
        if (r.Has("path")) {
            if (r.Has("object") || r.Has("handler"))
                Fail(line, "press takes either \"path\" (a tap on the screen) or \"object\" and \"handler\"");
            action = PressPath{r.Name("path")};
            takes = "path";
        } else {
            action = Press{r.Name("object"), r.Name("handler")};
            takes = "object, handler";
        }
    } else if (kind == "setPref") {
        SetPref p;
        p.key = r.Name("key");
        if (r.Has("text") == r.Has("int")) Fail(line, "setPref needs exactly one of \"text\", \"int\"");
        if (r.Has("text")) p.value = r.Text("text");
        else p.value = r.Whole("int", std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
        action = std::move(p);
        takes = "key, text | int";
    } else if (kind == "type") {
        Type t;
        t.text = r.Text("text");
        // An optional key that is left out leaves the default of the step's own type in place; the
        // same goes for depth, overlays, count and timeout.
        if (r.Has("enter")) t.enter = r.Bool("enter");
        action = std::move(t);
        takes = "text, enter";
    } else if (kind == "print") {
        Print p;
        if (r.Has("object")) p.path = r.Text("object");
        if (r.Has("depth")) p.depth = r.Whole("depth", 0, kMaxScriptNesting);
        action = std::move(p);
        takes = "object, depth";
    } else if (kind == "snapshot") {
        Snapshot shot;
        shot.file = SnapshotFile(r.Name("file"), line);
        if (r.Has("overlays")) shot.overlays = r.Bool("overlays");
        action = std::move(shot);
        takes = "file, overlays";
    } else if (kind == "answer") {
        Answer a;
        a.call = r.Name("call");
        a.to = r.Name("to");
        a.method = r.Name("method");
        a.arg = r.Argument(base);
        action = std::move(a);
        takes = "call, to, method, arg | argFile | argJson | argTheme | argPath";
    } else if (kind == "waitFor") {
        const int forms = r.Has("call") + r.Has("idle") + r.Has("object") + r.Has("pref") + r.Has("views") +
                          r.Has("musicPlaying");
        if (forms != 1) Fail(line, "waitFor needs one of \"call\", \"idle\", \"object\", \"pref\", \"views\", \"musicPlaying\"");
        // Waiting for a state shares its reader with "expect", so both accept the same forms. The
        // timeout belongs to the wait alone, which is why it is read here and added to `takes`
        // only after ReadState has set it.
        if (!r.Has("call") && !r.Has("idle")) {
            WaitForState w;
            w.state = ReadState(r, "waitFor", line, takes);
            if (r.Has("timeout")) w.timeout = r.Duration("timeout");
            takes += ", timeout";
            action = std::move(w);
        } else if (r.Has("call")) {
            WaitForCall w;
            w.call = r.Name("call");
            // Starts at 1, since a wait for zero calls would be over before it began. "expect"
            // does allow 0, where it says that the call was not made.
            if (r.Has("count")) w.count = r.Whole("count", 1, kMaxScriptFrames);
            if (r.Has("timeout")) w.timeout = r.Duration("timeout");
            action = std::move(w);
            takes = "call, count, timeout";
        } else {
            r.True("idle");
            WaitForIdle w;
            if (r.Has("timeout")) w.timeout = r.Duration("timeout");
            action = w;
            takes = "idle, timeout";
        }
    } else if (kind == "expect") {
        static const char* const kinds[] = {"call", "noCall", "order",  "log",   "logPrefix",    "noLog",
                                            "noLogPrefix", "pref", "file", "object", "views", "musicPlaying"};
        int n = 0;
        for (const char* k : kinds) n += r.Has(k);
        if (n != 1)
            Fail(line, "expect needs exactly one of call, noCall, order, log, logPrefix, noLog, noLogPrefix, pref, "
                       "file, object, views, musicPlaying");
        if (r.Has("call")) {
            ExpectCall e;
            e.call = r.Name("call");
            if (r.Has("args") && r.Has("count")) Fail(line, "expect call takes \"args\" or \"count\", not both");
            if (r.Has("args")) e.args = CheckExpectedArgs(r.Raw("args"), line);
            if (r.Has("count")) e.count = r.Whole("count", 0, std::numeric_limits<int64_t>::max());
            action = std::move(e);
            takes = "call, args | count";
        } else if (r.Has("order")) {
            action = ExpectOrder{r.Names("order", false)};
            takes = "order";
        } else if (r.Has("object") || r.Has("views") || r.Has("musicPlaying") || r.Has("pref")) {
            // ReadState returns a variant of the four states; the visit moves the one it holds
            // into the wider action variant. The same types therefore serve as steps of their own
            // here and as the condition inside WaitForState.
            std::visit([&](auto&& state) { action = std::move(state); }, ReadState(r, "expect", line, takes));
        } else if (r.Has("noCall")) {
            action = ExpectNoCall{r.Name("noCall")};
            takes = "noCall";
        } else if (r.Has("log")) {
            action = ExpectLog{r.Text("log"), false};
            takes = "log";
        } else if (r.Has("logPrefix")) {
            // The first flag asks for a match at the start of the line instead of the whole line;
            // the second, used below, turns the expectation around so that a match is the failure.
            action = ExpectLog{r.Text("logPrefix"), true};
            takes = "logPrefix";
        } else if (r.Has("noLog")) {
            action = ExpectLog{r.Text("noLog"), false, true};
            takes = "noLog";
        } else if (r.Has("noLogPrefix")) {
            // Uses Name where the other log forms use Text: every line begins with the empty text,
            // so an empty prefix here would fail on the first line logged, whatever it says.
            action = ExpectLog{r.Name("noLogPrefix"), true, true};
            takes = "noLogPrefix";
        } else {
            const std::string file = r.Name("file");
            // Relative to the script's folder, whereas a snapshot is written below the run's
            // output folder. An absolute name is used as it stands.
            action = ExpectFile{base / file};
            takes = "file";
        }
    }
    r.Done(takes);
    return action;
}

// Must agree with the branches of ReadAction. A kind handled there but not listed here is refused
// as unknown; one listed here without a branch would, given an empty body, come out as a default
// action.
const char* const kKinds[] = {"send",    "press",    "answer", "wait", "frames", "waitFor",
                              "expect",  "setPref", "snapshot", "print", "type"};

HostScriptStep ReadStep(const std::string& raw, int line, const std::filesystem::path& base) {
    // Comes before the parse on purpose: once a deep value has been built, copying it or writing
    // it out would already recurse.
    if (NestingDepth(raw) > kMaxScriptNesting)
        Fail(line, "nested too deeply (more than " + std::to_string(kMaxScriptNesting) + " levels)");
    json j;
    try {
        j = json::parse(raw);
    } catch (const json::exception& e) {
        Fail(line, "not JSON: " + TerminalText(e.what()));
    }
    if (!j.is_object()) Fail(line, "a step is a JSON object");
    HostScriptStep step;
    step.line = line;
    const json* body = nullptr;
    std::string kind;
    // "at" may stand before or after the step itself, as in {"at": 2, "press": {"path":
    // "Menu/Play"}}. Any other key has to be a known kind, and a second one is refused, so what is
    // left is exactly one step and its body.
    for (auto& [key, value] : j.items()) {
        if (key == "at") {
            step.at = BodyReader::CheckSeconds(value, "\"at\"", line);
            continue;
        }
        bool known = false;
        for (const char* k : kKinds) known = known || key == k;
        if (!known) Fail(line, "unknown step " + Quoted(key));
        if (!kind.empty()) Fail(line, "one step a line (\"" + kind + "\" and \"" + key + "\")");
        kind = key;
        // Points into `j`, which lives until this function returns; ReadAction copies what it
        // keeps.
        body = &value;
    }
    if (!body) Fail(line, "no step on this line");
    if (kind == "setPref" && step.at) Fail(line, "setPref takes no \"at\": it is stored before the system starts");
    step.action = ReadAction(kind, *body, line, base);
    return step;
}

// Gives a logged argument the same JSON shape that CheckExpectedArgs accepts from a script, so the
// two can be compared directly. The two have to change together.
json ArgJson(const kn::BridgeArg& arg) {
    if (const auto* text = std::get_if<std::string>(&arg)) return *text;
    if (const auto* number = std::get_if<int>(&arg)) return *number;
    return json{{"activity", std::get<kn::ActivityObject>(arg).id}};
}

bool ArgsMatch(const json& expected, const std::vector<kn::BridgeArg>& actual) {
    // The counts must agree, because "*" stands for one argument of any type and not for the rest
    // of them: ["*", 3] matches the arguments "a", 3 but not "a", 3, 4.
    if (expected.size() != actual.size()) return false;
    for (size_t i = 0; i < actual.size(); ++i) {
        if (expected[i].is_string() && expected[i].get<std::string>() == "*") continue;
        // The script's 3 was parsed as unsigned and the logged one comes from a signed int; the
        // JSON library compares numbers by value across the two, so they are equal.
        if (expected[i] != ArgJson(actual[i])) return false;
    }
    return true;
}

std::string JsonText(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// Whether calls of `expected` were made in that order, each after the one before (other calls
// in between); tallied calls are seen at their first and their last. Empty when they were,
// else the reason.
std::vector<std::string> MissingFromOrder(const HostCallLog& log, const std::vector<std::string>& expected) {
    // Collects pairs of sequence number and method from the calls kept one by one and from the
    // tallies, then sorts them into one timeline. The set makes sure that a method named twice in
    // the expectation adds its tally only once.
    std::vector<std::pair<int64_t, std::string>> seen;
    for (const HostCall& c : log.Calls()) seen.emplace_back(c.seq, c.method);
    std::set<std::string> named(expected.begin(), expected.end());
    for (const std::string& method : named) {
        if (const auto tally = log.TallyOf(method)) {
            seen.emplace_back(tally->first.seq, method);
            // A method tallied once has the same call as its first and its last; adding it twice
            // would let one call satisfy two entries of the expected order.
            if (tally->last.seq != tally->first.seq) seen.emplace_back(tally->last.seq, method);
        }
    }
    std::sort(seen.begin(), seen.end());
    // Takes the earliest call that fits each name, which leaves the most calls for the names after
    // it. Expected A, C against A, B, C: A matches at index 0, B is skipped, C matches at index 2.
    // Stepping past each match means that A, A needs two calls.
    size_t at = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        while (at < seen.size() && seen[at].second != expected[i]) ++at;
        if (at == seen.size()) {
            if (i == 0 || log.CountOf(expected[i]) == 0) return {"no call of " + expected[i] + (i == 0 ? "" : " was made")};
            return {"no call of " + expected[i] + " after " + expected[i - 1]};
        }
        ++at;
    }
    return {};
}

// Each state's check: none when it holds, else what was found instead.
std::optional<std::string> CheckState(const script::ExpectObject& a, const ScreenProbe& screen) {
    // An object the probe cannot answer for is reported with the probe's reason. It does not count
    // as hidden, so a misspelt path fails even where "active" is false.
    std::string why;
    if (a.active) {
        const std::optional<bool> active = screen.IsActive(a.path, why);
        if (!active) return why;
        if (*active == *a.active) return std::nullopt;
        return "expected " + a.path + (*a.active ? " to show" : " to be hidden") + ", but it " +
               (*active ? "shows" : "is hidden");
    }
    // Reached only when `active` is not set. ReadState then guarantees that `text` is, which is
    // what makes reading *a.text valid here.
    const std::optional<std::string> text = screen.TextOf(a.path, why);
    if (!text) return why;
    if (*text == *a.text) return std::nullopt;
    return "expected " + a.path + " to read " + JsonText(*a.text) + ", it reads " + JsonText(*text);
}

std::optional<std::string> CheckState(const script::ExpectViews& a, const ScreenProbe& screen) {
    std::string why;
    const auto views = screen.ViewStack(why);
    if (!views) return why;
    // Compares the whole stack, order and length included; an extra view on top is a mismatch. An
    // empty list expects that no view is open.
    if (*views == a.names) return std::nullopt;
    return "expected the views " + JsonText(a.names) + " (bottom first), found " + JsonText(*views);
}

std::optional<std::string> CheckState(const script::ExpectMusic& a, const ScreenProbe& screen) {
    std::string why;
    const std::optional<bool> playing = screen.MusicPlaying(why);
    if (!playing) return why;
    if (*playing == a.playing) return std::nullopt;
    return std::string("expected the music ") + (a.playing ? "playing" : "stopped") + ", it " +
           (*playing ? "plays" : "is stopped");
}

// Takes the probe without using it so that all four overloads have the same shape and one visit
// can call whichever fits the state.
std::optional<std::string> CheckState(const script::ExpectPref& a, const ScreenProbe&) {
    kn::PrefStore& store = kn::PrefStore::Current();
    if (const auto* text = std::get_if<std::string>(&a.value)) {
        auto v = store.GetString(a.key);
        if (v && *v == *text) return std::nullopt;
        return "expected the text " + JsonText(*text) + " under \"" + a.key + "\"";
    }
    if (const auto* number = std::get_if<int64_t>(&a.value)) {
        auto v = store.GetInt(a.key);
        if (v && *v == *number) return std::nullopt;
        return "expected the number " + std::to_string(*number) + " under \"" + a.key + "\"";
    }
    if (!store.HasKey(a.key)) return std::nullopt;
    return "expected nothing under \"" + a.key + "\"";
}

// Thrown out of a step when the run is asked to stop.
struct Stopped {};

// Joins several lambdas into one object with all their call operators, so std::visit picks the
// handler by the type of the step. A new kind of step without a handler then fails to compile
// instead of being skipped.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Lets the template arguments be deduced from the lambdas, whose types cannot be written out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

HostScript HostScript::Parse(const std::string& text, std::filesystem::path baseFolder) {
    HostScript script;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    try {
        while (std::getline(in, raw)) {
            // Counts blank lines and comments too, so the numbers in messages match those of an
            // editor.
            ++line;
            // getline leaves the carriage return of a Windows line ending in place; treating it as
            // blank keeps an empty line in such a file from being parsed as a step.
            size_t first = raw.find_first_not_of(" \t\r");
            if (first == std::string::npos || raw[first] == '#') continue;
            HostScriptStep step = ReadStep(raw, line, baseFolder);
            const bool pref = std::holds_alternative<script::SetPref>(step.action);
            // Looking at the last stored step is enough: as long as each setPref is accepted only
            // after another one or at the very start, they form one block at the front.
            // StorePreferences depends on that block.
            if (pref && !script.steps_.empty() && !std::holds_alternative<script::SetPref>(script.steps_.back().action))
                Fail(line, "setPref stores a preference before the system starts, so it comes before every other step");
            script.steps_.push_back(std::move(step));
        }
    } catch (const HostScriptError&) {
        // This error already names its line, so it goes on as it is.
        throw;
    } catch (const std::exception& e) {
        // Every expected fault is named above; this keeps the promise that a script's content
        // can only ever be refused, never crash the reader.
        Fail(line, TerminalText(e.what()));
    }
    return script;
}

HostScript HostScript::Load(const std::filesystem::path& file) {
    const std::string name = TerminalText(file.string());
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) throw HostScriptError("cannot read the script " + name + ": no such file");
    if (std::filesystem::is_directory(status))
        throw HostScriptError("cannot read the script " + name + ": it is a folder, not a file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw HostScriptError("cannot read the script " + name + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw HostScriptError("cannot read the script " + name);
    // The script's own folder becomes the base for the files it names, so a script runs the same
    // from whatever folder it is started. An empty file yields a script without steps.
    return Parse(text.str(), file.parent_path());
}

void HostScript::StorePreferences() const {
    // Writes to whichever store is current at the time of the call, so the run's own store has to
    // be in place first.
    kn::PrefStore& store = kn::PrefStore::Current();
    for (const HostScriptStep& s : steps_) {
        const auto* pref = std::get_if<script::SetPref>(&s.action);
        // Stops at the first other step. Parse has made sure that no setPref comes after it.
        if (!pref) break;
        if (const auto* text = std::get_if<std::string>(&pref->value)) store.SetString(pref->key, *text);
        else store.SetInt(pref->key, std::get<int64_t>(pref->value));
    }
}

HostScriptReport HostScript::Run(kn::Engine& engine, DesktopBridge& bridge, const kn::LogCapture& log,
                                 const HostScriptRunOptions& options) const {
    using namespace script;
    HostScriptReport report;
    const std::function<bool()>& stop = options.stop;
    ScreenProbe screen(engine, options.ui);
    const std::filesystem::path outFolder = options.outFolder.empty() ? std::filesystem::path(".") : options.outFolder;
    // Every frame of the run goes through here, so a stop request is seen within one frame.
    auto step = [&] {
        // Leaves by exception so that a stop request gets out of any waiting loop inside a handler
        // without each loop having to test for it.
        if (stop && stop()) throw Stopped{};
        engine.Step();
    };
    // Ends on the first frame at or after the given time. At 60 frames a second, a wait of 0.04 s
    // from time 0 takes three frames and ends at 0.05. A time already passed takes none, so a late
    // "at" runs its step at once.
    auto stepUntil = [&](double time) {
        while (engine.time().time + kTimeEpsilon < time) step();
    };
    // Holds the answers whose steps have been reached and that no call has used yet. An answer
    // step therefore has to stand before the step that brings about its call.
    std::deque<Answer> answers;
    // Each answer serves one call: the oldest entry for that method is sent and removed, so two
    // answers for one method go to its first and second call. The message is sent before the erase
    // because its texts belong to the entry, and the return follows because the erase ends the
    // iterator's validity.
    bridge.SetCallObserver([&](const HostCall& call) {
        for (auto it = answers.begin(); it != answers.end(); ++it) {
            if (it->call != call.method) continue;
            engine.SendMessage(it->to, it->method, it->arg);
            answers.erase(it);
            return;
        }
    });
    const HostScriptStep* current = nullptr;
    auto failed = [&](const std::string& what) {
        const std::string line = "line " + std::to_string(current->line) + ": " + TerminalText(what);
        report.failures.push_back(line);
    };
    // Counts what the log holds so far, not what came since the step began. A wait for a call that
    // was already made ends without a frame, and a count of 2 means two in all.
    auto countCalls = [&](const std::string& method) { return bridge.Log().CountOf(method); };
    auto fail = [&](const std::optional<std::string>& why) {
        if (why) failed(*why);
    };

    try {
        for (const HostScriptStep& s : steps_) {
            current = &s;
            if (s.at) stepUntil(*s.at);
            std::visit(
                Overloaded{
                    [&](const Send& a) { engine.SendMessage(a.to, a.method, a.arg); },
                    [&](const Press& a) {
                        // Presses a control by object and handler directly through the engine,
                        // while the form with a path goes through the screen probe.
                        if (!engine.PressControl(a.object, a.handler))
                            failed("no control " + a.handler + " on " + a.object);
                    },
                    [&](const PressPath& a) {
                        std::string why;
                        if (!screen.Press(a.path, why)) failed("cannot press: " + why);
                    },
                    [&](const SetPref&) {},  // stored before the system started
                    [&](const Type& a) {
                        std::string why;
                        if (!screen.Type(a.text, a.enter, why)) failed("cannot type: " + why);
                    },
                    [&](const Print& a) {
                        std::string why;
                        const std::optional<std::string> tree = screen.Describe(a.path, static_cast<int>(a.depth), why);
                        if (!tree) failed("print: " + why);
                        else if (options.out) {
                            // Split into lines first, so the line breaks are written here and only
                            // the text of each line goes through TerminalText.
                            std::istringstream lines(*tree);
                            for (std::string l; std::getline(lines, l);) *options.out << TerminalText(l) << '\n';
                            options.out->flush();
                        }
                    },
                    [&](const Snapshot& a) {
                        // A snapshot takes no frame of its own through step(), so a stop request
                        // has to be looked for here, or a row of snapshots would run to its end
                        // first.
                        if (stop && stop()) throw Stopped{};
                        const std::filesystem::path file = outFolder / a.file;
                        std::error_code ec;
                        std::filesystem::create_directories(file.parent_path(), ec);
                        std::string why;
                        if (!screen.WritePicture(file, a.overlays, why)) failed("snapshot " + a.file.string() + ": " + why);
                    },
                    [&](const ExpectObject& a) { fail(CheckState(a, screen)); },
                    [&](const ExpectViews& a) { fail(CheckState(a, screen)); },
                    [&](const ExpectMusic& a) { fail(CheckState(a, screen)); },
                    [&](const ExpectPref& a) { fail(CheckState(a, screen)); },
                    [&](const WaitForState& a) {
                        const double until = engine.time().time + a.timeout;
                        const auto began = std::chrono::steady_clock::now();
                        const double beganAt = engine.time().time;
                        // Checked before the first frame, so a state that already holds costs no
                        // time. Inside the loop the check follows each frame, so one reached on
                        // the last frame still counts.
                        std::optional<std::string> why = std::visit([&](const auto& c) { return CheckState(c, screen); }, a.state);
                        while (why && engine.time().time < until) {
                            // No faster than real time: background work gets the frames it takes.
                            const auto due = began + std::chrono::duration<double>(engine.time().time - beganAt);
                            // The due time is the real start plus the frame time gone by since:
                            // after 30 frames at 60 a second, 0.5 s after the start. A run that is
                            // already behind does not sleep, and the timeout itself stays in frame
                            // time.
                            if (options.realTimeStateWaits) std::this_thread::sleep_until(due);
                            step();
                            why = std::visit([&](const auto& c) { return CheckState(c, screen); }, a.state);
                        }
                        if (why) failed(*why + " (waited " + Seconds(a.timeout) + " s)");
                    },
                    [&](const ExpectOrder& a) {
                        const std::vector<std::string> missing = MissingFromOrder(bridge.Log(), a.calls);
                        if (!missing.empty()) failed("expected the calls in the order " + JsonText(a.calls) + ": " + missing.front());
                    },
                    [&](const Answer& a) { answers.push_back(a); },
                    [&](const Wait& a) { stepUntil(engine.time().time + a.seconds); },
                    [&](const Frames& a) {
                        for (int64_t i = 0; i < a.count; ++i) step();
                    },
                    [&](const WaitForCall& a) {
                        const double until = engine.time().time + a.timeout;
                        while (countCalls(a.call) < a.count && engine.time().time < until) {
                            // Without this real-time pause the whole timeout, counted in frames,
                            // could run out in moments while the host is still at work in the
                            // background.
                            bridge.WaitForAnswer(kBackgroundWait);
                            step();
                        }
                        if (countCalls(a.call) < a.count)
                            failed("no " + std::to_string(a.count) + " call(s) of " + a.call + " within " +
                                   Seconds(a.timeout) + " s (saw " + std::to_string(countCalls(a.call)) + ")");
                    },
                    [&](const WaitForIdle& a) {
                        // Idle across a whole frame: an answer the host has just handed over
                        // (the finished video) reaches the system in the next frame, which may
                        // ask for more work (the merge).
                        const double until = engine.time().time + a.timeout;
                        bool idle = false;
                        while (!idle && engine.time().time < until) {
                            // Both the state and the number of calls are noted before the frame.
                            // Suppose the host finishes a video during this wait: `before` was
                            // false, so the loop goes on. In the next frame the system asks for
                            // the merge, the call count changes, and the loop goes on again. It
                            // ends only after a frame that began idle, ended idle and saw no new
                            // call.
                            const bool before = bridge.Idle();
                            const int64_t calls = bridge.Log().Count();
                            if (!before) bridge.WaitForAnswer(kBackgroundWait);
                            step();
                            idle = before && bridge.Idle() && bridge.Log().Count() == calls;
                        }
                        if (!idle) failed("the host was still busy after " + Seconds(a.timeout) + " s");
                    },
                    [&](const ExpectCall& a) {
                        // A count is compared exactly, so more calls than expected fail as well; 0
                        // expects none. Parse has refused "args" together with "count", so
                        // returning here leaves nothing unchecked.
                        if (a.count) {
                            const int64_t n = countCalls(a.call);
                            if (n != *a.count)
                                failed("expected " + std::to_string(*a.count) + " call(s) of " + a.call + ", saw " +
                                       std::to_string(n));
                            return;
                        }
                        bool found = false;
                        // One fitting call among those seen is enough; the others may have
                        // different arguments. Without "args" any call of that method will do.
                        for (const HostCall& c : bridge.Log().SeenOf(a.call))
                            found = found || !a.args || ArgsMatch(*a.args, c.args);
                        if (!found)
                            failed("expected a call of " + a.call +
                                   (a.args ? " with " + a.args->dump(-1, ' ', false, json::error_handler_t::replace) : ""));
                    },
                    [&](const ExpectNoCall& a) {
                        if (const int64_t n = countCalls(a.call))
                            failed("expected no call of " + a.call + " (saw " + std::to_string(n) + ")");
                    },
                    [&](const ExpectLog& a) {
                        std::optional<std::string> found;
                        // Keeps the first line that fits, which the message for an unwanted line
                        // quotes. Calling rfind with position 0 tests only the start of the line,
                        // so it does not search the rest.
                        for (const kn::LogLine& l : log.Lines())
                            if (!found && (a.prefix ? l.text.rfind(a.text, 0) == 0 : l.text == a.text)) found = l.text;
                        if (!found && !a.absent) failed("expected the log line \"" + a.text + "\"");
                        if (found && a.absent) failed("expected no log line \"" + a.text + "\", found \"" + *found + "\"");
                    },
                    [&](const ExpectFile& a) {
                        if (!std::filesystem::exists(a.path)) failed("expected the file " + a.path.string());
                    },
                },
                s.action);
            // Counts steps that failed too, since the run goes on after them. The step during
            // which a stop arrived is not counted.
            ++report.stepsRun;
        }
    } catch (const Stopped&) {
        // `current` is set here, because Stopped is thrown only from within the loop, after the
        // step has been noted.
        report.failures.push_back("line " + std::to_string(current->line) + ": stopped before the script ended");
    }
    // An answer left over means that the call it was meant for did not come after its step, which
    // would otherwise go unnoticed. One line is added however many are left, naming the oldest.
    if (!answers.empty())
        report.failures.push_back("unused answer for the call " + answers.front().call + " (the host was never asked)");
    // The observer refers to `answers`, a local of this function, so it has to be taken off before
    // returning; the next host call would otherwise reach a list that no longer exists.
    bridge.SetCallObserver(nullptr);
    report.endTime = engine.time().time;
    return report;
}

}  // namespace kinora::desktop
