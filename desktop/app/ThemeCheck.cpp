/*
 * Judges a theme description before it is used: reads the JSON, checks each record against tables
 * of known keys, looks up the files it names and test-decodes its media. CheckTheme drives a
 * Checker, which first walks the whole theme on the calling thread, adding issues and queueing
 * decodes, and then runs the queue on a few threads. The order matters: every picture must be
 * announced and queued before the caller's decodesQueued is told, and decode problems are put back
 * among the issues at the places noted during the walk. Both phases fill one ThemeReport, whose
 * input list tells callers which files an output must not collide with.
 */
#include "desktop/app/ThemeCheck.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "desktop/media/MediaProbe.h"
#include "desktop/terminal/TerminalText.h"
#include "engine/json/JsonReader.h"
#include "engine/media/audio/AudioDecoder.h"
#include "engine/media/image/ImageDecoder.h"
#include "engine/media/image/PictureStash.h"
#include "engine/text/HtmlColor.h"
#include "system/host/Decimal.h"

namespace kinora::desktop {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Enough music to tell a file that decodes from one that does not; the render decodes what it
// plays itself.
constexpr double kMusicCheckSeconds = 2.0;

// The JSON shape a key's value must have. Decimal is a text whose content must also parse as a
// number, and RecordList promises just a list: its elements are checked one at a time later.
enum class Kind { Text, Flag, Decimal, Record, TextList, RecordList };

// One row of the tables below. A key that the system reads but that has no row here is reported as
// unknown, so a new key needs its row, with the exact letter case.
struct Field {
    const char* key;
    Kind kind;
};

// The keys the system reads, per record (the theme description and its parts).
constexpr std::array kThemeFields = {
    Field{"id", Kind::Text},           Field{"videoTheme", Kind::Flag},     Field{"audiopath", Kind::Text},
    Field{"videopath", Kind::Text},    Field{"imageList", Kind::RecordList}, Field{"masking", Kind::TextList},
    Field{"equalizer", Kind::Record},  Field{"particle", Kind::Record},     Field{"frame", Kind::Text},
    Field{"filter", Kind::Text},       Field{"overlay", Kind::Text},        Field{"transition", Kind::Text},
    Field{"speed", Kind::Decimal},     Field{"beat", Kind::Decimal},        Field{"particlePath", Kind::Record},
    Field{"equalizerPath", Kind::Record}, Field{"framePath", Kind::Record}, Field{"overlayPath", Kind::Record},
    Field{"transitionPath", Kind::Record}, Field{"effectPath", Kind::Record}, Field{"isVideoSupport", Kind::Flag},
    Field{"videoText", Kind::Text},
};
// x and y are texts because they hold position names such as "left" or "top", not coordinates;
// Caption checks the words themselves.
constexpr std::array kImageFields = {
    Field{"url", Kind::Text},      Field{"text", Kind::Text},         Field{"x", Kind::Text},
    Field{"y", Kind::Text},        Field{"fontName", Kind::Text},     Field{"fontSize", Kind::Decimal},
    Field{"fontColor", Kind::Text},
};
constexpr std::array kEffectFields = {Field{"key", Kind::Text}, Field{"tag", Kind::Text}};
constexpr std::array kPackageFields = {Field{"path", Kind::Text}, Field{"isReload", Kind::Flag}};

// Spelt in lower case and compared exactly. Caption's message lists the same six names by hand, so
// a change here has to be made there too.
constexpr std::array<const char*, 6> kFonts = {"exo", "indieflower", "josefinsans", "quicksand", "satisfy", "sniglet"};

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed: tolower is undefined for the negative values that bytes
    // above 127 take where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Levenshtein distance with a single row instead of a full table: after round i, row[j] is the
// cost of turning the first i letters of `a` into the first j of `b`. "audopath" against
// "audiopath" gives 1, for one inserted letter.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is saved before it is overwritten, since the next column needs it as
            // its diagonal: the cost with one letter less on both sides.
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The known key a misspelt one most likely means, or empty: the same letters in another case,
// British spellings, a key that holds the other (colour → fontColor), or one or two typos.
template <size_t N>
std::string NearKey(const std::string& key, const std::array<Field, N>& fields) {
    // The spelling is settled before distances are taken, so case and "colour" cost nothing:
    // "FontColour" becomes "fontcolor" and matches fontColor exactly.
    std::string wanted = Lower(key);
    for (size_t at; (at = wanted.find("colour")) != std::string::npos;) wanted.replace(at, 6, "color");
    std::string best;
    // One more than the largest distance accepted, as the test below is a strict "less than". A
    // key of up to 5 letters may be 1 edit away, one of 6 or more may be 2: for "speeed", 6 / 3 =
    // 2, so the bound is 3.
    size_t bestDistance = std::max<size_t>(1, std::min<size_t>(2, wanted.size() / 3)) + 1;
    for (const Field& f : fields) {
        const std::string known = Lower(f.key);
        if (known == wanted) return f.key;
        size_t distance = EditDistance(known, wanted);
        // A key contained in a known one counts as one typo at most: "colour" has become "color",
        // is found in "fontcolor" and so suggests fontColor although 4 letters are missing. Under
        // 4 letters this is off, or "x" and "id" would match by chance.
        if (wanted.size() >= 4 && known.find(wanted) != std::string::npos) distance = std::min<size_t>(distance, 1);
        // On a tie the earlier row of the table wins, so the order of the rows can change the
        // suggestion.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = f.key;
        }
    }
    return best;
}

const char* KindName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "a list";
        case Json::value_t::string: return "text";
        case Json::value_t::boolean: return "true/false";
        // Integers, unsigned integers and floats are separate types in the JSON library; all of
        // them land here.
        default: return "a number";
    }
}

const char* WantName(Kind kind) {
    switch (kind) {
        case Kind::Text: return "text";
        case Kind::Flag: return "true or false";
        case Kind::Decimal: return "a number written as text (\"1.5\")";
        case Kind::Record: return "an object";
        case Kind::TextList: return "a list of texts";
        case Kind::RecordList: return "a list of objects";
    }
    return "";
}

// Looks at the shape alone. An unquoted 1.5 fails as Decimal, while the text "abc" passes here and
// is refused by Fields when it does not parse. An empty list passes as either list kind.
bool HasKind(const Json& v, Kind kind) {
    switch (kind) {
        case Kind::Text:
        case Kind::Decimal: return v.is_string();
        case Kind::Flag: return v.is_boolean();
        case Kind::Record: return v.is_object();
        case Kind::TextList:
            return v.is_array() && std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_string(); });
        // The elements are left to Theme, which checks each under its own index, so that a message
        // can name imageList[2] rather than the whole list.
        case Kind::RecordList: return v.is_array();
    }
    return false;
}

std::string Quote(std::string_view text) { return "'" + TerminalText(text) + "'"; }

std::string Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// Collects the issues of one theme. Theme does the walk and calls the other checks; what is slow
// goes through Queue and waits for DecodeQueued. An object serves a single report and holds
// references to it and to the options, so both must outlive it.
class Checker {
public:
    Checker(ThemeReport& report, const ThemeCheckOptions& options, fs::path base)
        : report_(report), options_(options), base_(std::move(base)) {}
    // Decodes queued and never run (the check stopped on the way) announce nothing any more.
    ~Checker() {
        // After a finished DecodeQueued the list is empty and nothing happens here. If the walk
        // ends early, say by an exception, each announced picture is withdrawn, so that nobody
        // waits for a decode that will not come.
        for (Decode& d : decodes_)
            if (d.giveUp) d.giveUp();
    }
    // A copy would hold the same withdrawals and run them a second time when destroyed.
    Checker(const Checker&) = delete;
    Checker& operator=(const Checker&) = delete;

    void Error(std::string place, std::string text) { report_.issues.push_back({true, std::move(place), std::move(text)}); }
    void Warning(std::string place, std::string text) {
        report_.issues.push_back({false, std::move(place), std::move(text)});
    }

    // Checks the kinds of every listed field of `record` and warns about keys nobody reads.
    // Returns false when `record` is not an object.
    template <size_t N>
    bool Fields(const Json& record, const std::string& place, const std::array<Field, N>& fields) {
        if (!record.is_object()) {
            Error(place, "must be an object, not " + std::string(KindName(record)));
            return false;
        }
        for (const auto& [key, value] : record.items()) {
            const std::string at = Join(place, key);
            // The comparison is exact, letter case included: "ImageList" is unknown here, though
            // NearKey then suggests imageList. An unknown key is just a warning and its value is
            // not looked at.
            auto known = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return key == f.key; });
            if (known == fields.end()) {
                const std::string near = NearKey(key, fields);
                Warning(at, "unknown key, not read" + (near.empty() ? std::string() : "; did you mean " + near + "?"));
                continue;
            }
            if (value.is_null()) continue;  // null reads as absent
            if (!HasKind(value, known->kind)) {
                Error(at, "must be " + std::string(WantName(known->kind)) + ", not " + KindName(value));
                continue;
            }
            if (known->kind == Kind::Decimal) {
                const std::string& number = value.template get_ref<const std::string&>();
                if (!ParseDecimal(number)) Error(at, Quote(number) + " is not a number");
            }
        }
        // True means that the record can be searched further, not that it is free of errors: wrong
        // fields have been reported, and the later checks skip them through Text and their own
        // type tests.
        return true;
    }

    static std::string Join(const std::string& place, const std::string& key) {
        return place.empty() ? TerminalText(key) : place + "." + TerminalText(key);
    }

    // The value of `key` if it is a text, otherwise null, so an absent key, a null and a wrong
    // kind look alike to the caller. The pointer leads into `record` and is good as long as that
    // lives unchanged.
    static const Json* Text(const Json& record, const char* key) {
        auto it = record.find(key);
        return it != record.end() && it->is_string() ? &*it : nullptr;
    }

    // A file the theme names: resolved against the theme's folder, then it must be a readable
    // file. Returns the resolved path when it is.
    std::optional<fs::path> File(const std::string& place, const std::string& written) {
        // Blank paths are caught first: joined to the theme's folder, an empty path would name the
        // folder itself and bring a misleading message.
        if (Trimmed(written).empty()) {
            Error(place, "is empty (a file path is needed)");
            return std::nullopt;
        }
        fs::path path(written);
        // With the theme in /a/b, "../c.jpg" becomes /a/c.jpg. The ".." is resolved in the text
        // alone, without asking the file system, and absolute paths stay as written.
        if (path.is_relative()) path = (base_ / path).lexically_normal();
        const std::string problem = FileProblem(path);
        if (!problem.empty()) {
            // The resolved path is added when it differs from the written one, so the user sees
            // where a relative path was looked for.
            Error(place, problem + (written == path.string() ? "" : " (" + TerminalText(path.string()) + ")"));
            return std::nullopt;
        }
        // Callers pass this list to CheckOutput along with the path they mean to write, so a file
        // the theme names has to be entered here.
        report_.inputs.push_back(path);
        return path;
    }

    // Decoding is the slow part of the check (a 12-megapixel JPEG takes tens of milliseconds
    // even at 1/8 scale), so each decode is queued here and run by DecodeQueued on a few
    // threads; its problem takes the place in the report it would have had inline.
    void Picture(const std::string& place, const fs::path& path) {
        if (!options_.decodeMedia) return;
        const std::optional<kn::DecodeOptions> keep = options_.keepPictures;
        std::function<void()> giveUp;
        if (keep) {
            // Announced now, during the walk, and not in the queued job: the caller may start
            // loading pictures once the queue is complete, and must find each one expected by
            // then.
            kn::PictureStash::Shared().Expect(path.string(), *keep);
            giveUp = [path, keep] { kn::PictureStash::Shared().Withdraw(path.string(), *keep); };
        }
        // Path and options are captured by value because the job runs later, on another thread,
        // when the caller's variables are gone.
        Queue(place, [path, keep] {
            // Decoded small, unless it is kept: a JPEG at 1/8 scale is enough to know that it
            // decodes.
            kn::DecodeOptions small;
            small.minWidth = 1;
            small.minHeight = 1;
            kn::DecodeResult decoded = kn::ImageDecoder::DecodeFile(path.string(), keep ? *keep : small);
            // The message is built before the result is handed to the stash, as the move takes the
            // error text with it.
            const std::string problem =
                decoded.Ok() ? std::string() : "not a picture that can be shown: " + TerminalText(decoded.error);
            // A failed result gives the announcement up: its viewer decodes (and reports) it.
            if (keep) kn::PictureStash::Shared().Put(path.string(), *keep, std::move(decoded));
            return problem;
        }, std::move(giveUp));
    }

    void Music(const std::string& place, const fs::path& path) {
        if (!options_.decodeMedia) return;
        Queue(place, [path] {
            kn::AudioDecodeResult decoded = kn::AudioDecoder::DecodeStart(path.string(), kMusicCheckSeconds);
            return decoded.Ok() ? std::string() : "music that cannot be played: " + TerminalText(decoded.error);
        });
    }

    void Video(const std::string& place, const fs::path& path) {
        if (!options_.decodeMedia) return;
        Queue(place, [path] {
            const std::string problem = MediaProbe::FirstVideoFrameProblem(path.string());
            return problem.empty() ? problem : "a video that cannot be played: " + TerminalText(problem);
        });
    }

    // Runs the queued decodes, at most `threads` at once (each holds a whole file and a small
    // picture), and puts each problem where it was queued, in the order of the theme.
    void DecodeQueued(unsigned threads) {
        // One slot a decode: each thread writes just the slots whose numbers it drew, so the
        // vector needs no lock as long as its size stays fixed.
        std::vector<std::string> problems(decodes_.size());
        std::atomic<size_t> next{0};
        auto work = [&] {
            // Taking a number and raising the counter is one atomic step, so no decode is run
            // twice. A thread that draws a number past the end stops.
            for (size_t i; (i = next++) < decodes_.size();) problems[i] = decodes_[i].check();
        };
        std::vector<std::thread> workers;
        const size_t extra = std::min<size_t>(std::max(1u, threads), decodes_.size());
        // Starts at 1 because the calling thread works too: with 4 threads allowed and 10 decodes,
        // 3 are started. With nothing queued none are, and work() returns at once.
        for (size_t t = 1; t < extra; ++t) workers.emplace_back(work);
        work();
        for (std::thread& w : workers) w.join();
        // From the last, so the positions of the earlier ones still hold.
        for (size_t i = decodes_.size(); i-- > 0;) {
            if (problems[i].empty()) continue;
            // Decodes queued at the same count keep their order too. With 3 issues and decodes
            // queued at 1, 1 and 3, the third goes in at 3, the second at 1, then the first at 1,
            // pushing the second to 2.
            report_.issues.insert(report_.issues.begin() + static_cast<std::ptrdiff_t>(decodes_[i].at),
                                  ThemeIssue{true, decodes_[i].place, std::move(problems[i])});
        }
        decodes_.clear();
    }

    void Package(const std::string& place, const fs::path& path) {
        // Looks at the first four bytes, not at the archive's contents. A file shorter than that
        // is refused through gcount.
        std::ifstream in(path, std::ios::binary);
        char magic[4] = {};
        in.read(magic, 4);
        if (in.gcount() < 4 || std::memcmp(magic, "PK\x03\x04", 4) != 0)
            Error(place, "not an effect package (a zip file)");
    }

    void Caption(const Json& image, const std::string& place) {
        const Json* text = Text(image, "text");
        const Json* x = Text(image, "x");
        const Json* y = Text(image, "y");
        // Whether there is a caption to draw. A blank text needs no position, so a missing or
        // empty x or y is then accepted; a wrong word is an error either way.
        const bool shown = text && !Trimmed(text->get<std::string>()).empty();
        static const char* const kX[] = {"left", "center", "right"};
        static const char* const kY[] = {"top", "center", "bottom"};
        auto position = [&](const Json* value, const char* key, const char* const (&names)[3]) {
            if (!value) {
                if (shown)
                    Error(Join(place, key), std::string("missing: the caption needs a position (") + names[0] + ", " +
                                                names[1] + " or " + names[2] + ")");
                return;
            }
            // Case is ignored but spaces are not: "Left" passes and " left" does not.
            const std::string v = Lower(value->get<std::string>());
            if (v.empty() && !shown) return;
            if (std::find(std::begin(names), std::end(names), v) == std::end(names))
                Error(Join(place, key), Quote(value->get<std::string>()) + " is not a position (" + names[0] + ", " +
                                            names[1] + " or " + names[2] + ")");
        };
        position(x, "x", kX);
        position(y, "y", kY);
        if (const Json* font = Text(image, "fontName")) {
            const std::string name = Trimmed(font->get<std::string>());
            const bool known = std::find(kFonts.begin(), kFonts.end(), name) != kFonts.end();
            // A single digit from 0 to 5 is accepted in place of a name; "6" and "05" are not.
            const bool number = name.size() == 1 && name[0] >= '0' && name[0] <= '5';
            if (!name.empty() && !known && !number) {
                std::string hint;
                for (const char* f : kFonts) {
                    if (Lower(name) == f) hint = std::string("; did you mean ") + f + "? (letter case counts)";
                }
                Error(Join(place, "fontName"),
                      Quote(font->get<std::string>()) +
                          " is not a font (exo, indieflower, josefinsans, quicksand, satisfy or sniglet)" + hint);
            }
        }
        if (const Json* size = Text(image, "fontSize")) {
            const std::optional<double> value = ParseDecimal(size->get<std::string>());
            // A size that is no number was already reported by Fields and is passed over here.
            // "-15" leaves 0 and is an error, "-14.5" leaves 0.5 and passes.
            if (value && *value + 15.0 <= 0.0)
                Error(Join(place, "fontSize"), Quote(size->get<std::string>()) +
                                                   " leaves no size (the caption is drawn at the size + 15)");
        }
        if (const Json* colour = Text(image, "fontColor")) {
            const std::string c = colour->get<std::string>();
            if (!Trimmed(c).empty() && !kn::ParseHtmlColor(c))
                Error(Join(place, "fontColor"),
                      Quote(c) + " is not a colour (#RGB, #RGBA, #RRGGBB, #RRGGBBAA or a colour name)");
        }
    }

    // The order of the steps is the order of the report, since each check appends its issues as it
    // goes and a queued decode remembers its place among them.
    void Theme(const Json& theme) {
        if (!Fields(theme, "", kThemeFields)) return;
        // contains() has to come first: on a constant object, [] with a missing key is undefined
        // in the JSON library.
        const bool videoTheme = theme.contains("videoTheme") && theme["videoTheme"].is_boolean() &&
                                theme["videoTheme"].get<bool>();

        const Json* audio = Text(theme, "audiopath");
        if (audio) {
            if (auto path = File("audiopath", audio->get<std::string>())) Music("audiopath", *path);
        } else if (options_.needMusic) {
            // With needMusic set, a report without errors thus guarantees that audiopath is there
            // as text. A caller that sets the music's length itself can do without it, but a path
            // that is given is still checked.
            Error("audiopath", "missing: the theme needs its music");
        }

        if (videoTheme) {
            if (const Json* video = Text(theme, "videopath")) {
                if (auto path = File("videopath", video->get<std::string>())) Video("videopath", *path);
            } else {
                Error("videopath", "missing: a video theme needs its video");
            }
        }

        auto images = theme.find("imageList");
        const bool haveList = images != theme.end() && images->is_array();
        // A video theme may go without pictures. Any it does list are checked below like those of
        // other themes.
        if (!videoTheme && (!haveList || images->empty())) Error("imageList", "no pictures: the theme needs at least one");
        if (haveList) {
            for (size_t i = 0; i < images->size(); ++i) {
                const Json& image = (*images)[i];
                const std::string place = "imageList[" + std::to_string(i) + "]";
                if (!Fields(image, place, kImageFields)) continue;
                if (const Json* url = Text(image, "url")) {
                    if (auto path = File(place + ".url", url->get<std::string>())) Picture(place + ".url", *path);
                } else if (!image.contains("url") || image["url"].is_null()) {
                    // Reached for an absent or null url alone: one of the wrong kind has had its
                    // error from Fields and would otherwise be reported twice.
                    Error(place + ".url", "missing: each picture needs its file");
                }
                Caption(image, place);
            }
        }

        for (const char* key : {"equalizer", "particle"}) {
            if (theme.contains(key) && theme[key].is_object()) Fields(theme[key], key, kEffectFields);
        }
        // Packages the theme reloads are opened; the others are not used by this theme.
        for (const char* key : {"particlePath", "equalizerPath", "framePath", "overlayPath", "transitionPath", "effectPath"}) {
            if (!theme.contains(key) || !theme[key].is_object()) continue;
            const Json& ref = theme[key];
            if (!Fields(ref, key, kPackageFields)) continue;
            // The keys of these two records are still checked above; just their files are left
            // unopened.
            const bool used = std::string_view(key) != "transitionPath" && std::string_view(key) != "effectPath";
            const bool reload = ref.contains("isReload") && ref["isReload"].is_boolean() && ref["isReload"].get<bool>();
            const Json* path = Text(ref, "path");
            if (used && reload && path && !Trimmed(path->get<std::string>()).empty()) {
                const std::string place = std::string(key) + ".path";
                // Marks where this package's own issues begin, so that the loop below turns those
                // into warnings and leaves earlier ones alone. Wrong kinds found by Fields come
                // before the mark and remain errors.
                const size_t before = report_.issues.size();
                if (auto file = File(place, path->get<std::string>())) Package(place, *file);
                if (options_.packagesAreWarnings)
                    for (size_t i = before; i < report_.issues.size(); ++i) report_.issues[i].error = false;
            }
        }
    }

private:
    // A check put off until the walk is over. `check` runs on any of the worker threads, so it
    // must not touch the report; it returns its problem instead.
    struct Decode {
        size_t at;  // the report's issue count when it was queued
        std::string place;
        std::function<std::string()> check;  // the problem, or empty
        std::function<void()> giveUp;        // undoes what queueing announced, if it never runs
    };
    void Queue(const std::string& place, std::function<std::string()> check, std::function<void()> giveUp = {}) {
        decodes_.push_back({report_.issues.size(), place, std::move(check), std::move(giveUp)});
    }

    ThemeReport& report_;
    const ThemeCheckOptions& options_;
    std::vector<Decode> decodes_;
    fs::path base_;
};

// "line 3, column 7" for a byte offset of the text.
std::string LineAndColumn(const std::string& text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i + 1 < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

std::string ThemeIssue::Line() const {
    // Gives "imageList[0].x: missing…" for an error and "speeed: warning: unknown key…" for a
    // warning; an empty place is left out with its colon.
    return (place.empty() ? "" : place + ": ") + (error ? "" : "warning: ") + text;
}

int ThemeReport::errors() const {
    return static_cast<int>(std::count_if(issues.begin(), issues.end(), [](const ThemeIssue& i) { return i.error; }));
}

int ThemeReport::warnings() const { return static_cast<int>(issues.size()) - errors(); }

// Says in words why a path cannot serve as an input file, or returns an empty text if it can. The
// caller puts the name in front.
std::string FileProblem(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // Tested before `ec`, which may be set for a missing file as well and would give the system's
    // wording instead.
    if (status.type() == fs::file_type::not_found) return "no such file";
    if (ec) return ec.message();
    if (fs::is_directory(status)) return "is a folder, not a file";
    // This must come before the file is opened: opening a named pipe for reading can block until
    // someone writes to it.
    if (!fs::is_regular_file(status)) return "is not a regular file";
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string("cannot be read: ") + std::strerror(errno);
    if (fs::file_size(path, ec) == 0 && !ec) return "is empty";
    return {};
}

ThemeReport CheckTheme(const fs::path& themeFile, const ThemeCheckOptions& options) {
    // Whoever waits for the decodes to be queued hears of it on every way out.
    struct Queued {
        const std::function<void()>& told;
        bool done = false;
        // Tells at most once: the call after the walk and the destructor both come here, and a
        // caller that fulfils a promise, as render does, could not take a second call.
        void operator()() {
            if (!done && told) told();
            done = true;
        }
        ~Queued() { (*this)(); }
    } queued{options.decodesQueued};
    ThemeReport report;
    const std::string name = TerminalText(themeFile.string());
    if (const std::string problem = FileProblem(themeFile); !problem.empty()) {
        report.issues.push_back({true, "", "cannot read " + name + ": " + problem});
        return report;
    }
    std::ifstream in(themeFile, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    // The theme file is an input too, and is listed ahead of the files it names.
    report.inputs.push_back(fs::absolute(themeFile));

    Json theme;
    try {
        // The shared reader: nesting is bounded before deep values exist.
        theme = kn::JsonReader::Parse(text);
    } catch (const kn::JsonError& e) {
        // A syntax error has a position to show as line and column; the other kinds are described
        // by the reader's own text.
        if (e.kind() == kn::JsonError::Kind::Syntax)
            report.issues.push_back({true, name, "not JSON (" + LineAndColumn(text, e.position()) + ")"});
        else
            report.issues.push_back({true, name, std::string("not a theme: ") + TerminalText(e.what())});
        return report;
    }
    if (!theme.is_object()) {
        report.issues.push_back({true, name, std::string("not a theme: the file holds ") + KindName(theme) +
                                                 ", not an object"});
        return report;
    }
    // Made absolute first, because a bare "theme.json" has an empty parent path. The files listed
    // as inputs are then absolute as well.
    Checker checker(report, options, fs::absolute(themeFile).parent_path());
    checker.Theme(theme);
    // Told between the walk and the decodes: render's main thread waits for this before it opens
    // the theme, and can go on while the pictures are still being decoded.
    queued();
    // hardware_concurrency() may return 0 when the number is unknown, hence the lower bound of 1;
    // 16 cores still give 4 threads.
    checker.DecodeQueued(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
    return report;
}

}  // namespace kinora::desktop
