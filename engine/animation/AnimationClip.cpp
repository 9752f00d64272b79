/*
 * Turns the JSON text of a clip into an immutable AnimationClip, or into an error text that names
 * the place. Read parses the text and hands it to ReadClip, which works down through ReadTrack to
 * ReadKey. A check that fails throws Failure, which Read catches to return null, so a half-filled
 * clip does not get out. LoadFolder reads a folder's files through ReadFile into a set sorted by
 * name, which Find searches by bisection. Finished sets are shared through a static map under a
 * mutex.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"

namespace kn {
namespace {

using Json = nlohmann::json;

// One row of the table that maps a property's JSON name to how its keys are read; width is the
// count of numbers per key, and 0 for flags and texts.
struct PropertyInfo {
    std::string_view name;
    ClipProperty property;
    ClipValueKind kind;
    int width;
};

// "material.NAME" has no row here because its name is open-ended; ReadTrack recognises it by its
// prefix. A new row also needs its case in the player's Capture, Restore and Apply, since Capture
// turns down a property it has no case for.
constexpr PropertyInfo kProperties[] = {
    {"active", ClipProperty::Active, ClipValueKind::Flag, 0},
    {"position", ClipProperty::Position, ClipValueKind::Number, 2},
    {"position.x", ClipProperty::PositionX, ClipValueKind::Number, 1},
    {"position.y", ClipProperty::PositionY, ClipValueKind::Number, 1},
    {"scale", ClipProperty::Scale, ClipValueKind::Number, 2},
    {"scale.x", ClipProperty::ScaleX, ClipValueKind::Number, 1},
    {"scale.y", ClipProperty::ScaleY, ClipValueKind::Number, 1},
    {"size", ClipProperty::Size, ClipValueKind::Number, 2},
    {"size.x", ClipProperty::SizeX, ClipValueKind::Number, 1},
    {"size.y", ClipProperty::SizeY, ClipValueKind::Number, 1},
    {"pivot", ClipProperty::Pivot, ClipValueKind::Number, 2},
    {"rotation", ClipProperty::Rotation, ClipValueKind::Number, 1},
    {"alpha", ClipProperty::Alpha, ClipValueKind::Number, 1},
    {"color", ClipProperty::Color, ClipValueKind::Number, 4},
    {"color.a", ClipProperty::ColorA, ClipValueKind::Number, 1},
    {"fillAmount", ClipProperty::FillAmount, ClipValueKind::Number, 1},
    {"fillMethod", ClipProperty::FillMethod, ClipValueKind::Text, 0},
    {"fillOrigin", ClipProperty::FillOrigin, ClipValueKind::Number, 1},
    {"fillClockwise", ClipProperty::FillClockwise, ClipValueKind::Flag, 0},
    {"material", ClipProperty::Material, ClipValueKind::Text, 0},
    {"sprite", ClipProperty::Sprite, ClipValueKind::Text, 0},
};

// Kept apart from Json::exception so that Read can tell a broken rule of the clip format from an
// error raised by the JSON library.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Does not return, which lets callers use a value straight after checking it. The message reads
// like "tracks[2].keys[0].t: not a number".
[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw Failure(where + ": " + what); }

// The reference points into the parsed document, so it is good only while that document lives.
const Json& Member(const Json& o, const char* key, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) Fail(where, std::string("\"") + key + "\" is missing");
    return *it;
}

float Number(const Json& v, const std::string& where) {
    if (!v.is_number()) Fail(where, "not a number");
    const double d = v.get<double>();
    if (!std::isfinite(d)) Fail(where, "not a finite number");
    return static_cast<float>(d);
}

// Refuses unknown keys so that a misspelled optional one, such as "ease" written "eaze", is
// reported instead of quietly leaving the default in force.
void CheckKeys(const Json& o, std::initializer_list<std::string_view> allowed, const std::string& where) {
    for (auto it = o.begin(); it != o.end(); ++it)
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
            Fail(where, "unknown key \"" + it.key() + "\"");
}

// The expected form of "v" depends on the track's kind, width and property, so ReadTrack must have
// settled these before it reads the first key.
ClipKey ReadKey(const Json& k, const ClipTrack& track, float length, const std::string& where) {
    if (!k.is_object()) Fail(where, "a key is an object {\"t\", \"v\", \"ease\"}");
    CheckKeys(k, {"t", "v", "ease"}, where);
    ClipKey key;
    key.t = Number(Member(k, "t", where), where + ".t");
    // The small slack lets a key at the very end pass in spite of rounding: with length 0.9, a t
    // of 0.9000005 is accepted and 0.95 is refused.
    if (key.t < 0.0f || key.t > length + 1e-6f)
        Fail(where, "t " + std::to_string(key.t) + " is outside the clip's 0 … " + std::to_string(length));
    const Json& v = Member(k, "v", where);
    switch (track.kind) {
    case ClipValueKind::Flag:
        if (!v.is_boolean()) Fail(where + ".v", "true or false");
        key.flag = v.get<bool>();
        break;
    case ClipValueKind::Text:
        if (!v.is_string()) Fail(where + ".v", "a text");
        key.text = v.get<std::string>();
        break;
    case ClipValueKind::Number:
        if (track.width == 1) {
            key.v[0] = Number(v, where + ".v");
        } else if (v.is_number() && track.property == ClipProperty::Scale) {
            // One number stands for both axes, so 1.5 reads as 1.5, 1.5. The other properties with
            // more than one number need a list of exactly that many.
            key.v[0] = key.v[1] = Number(v, where + ".v");  // a uniform scale
        } else {
            if (!v.is_array() || static_cast<int>(v.size()) != track.width)
                Fail(where + ".v", "a list of " + std::to_string(track.width) + " numbers");
            for (int i = 0; i < track.width; ++i) key.v[i] = Number(v[static_cast<size_t>(i)], where + ".v");
        }
        break;
    }
    if (auto e = k.find("ease"); e != k.end()) {
        if (!e->is_string()) Fail(where + ".ease", "a curve name");
        std::string name = e->get<std::string>();
        if (name == "step") {
            key.step = true;
        } else {
            // The curves' own names start with a capital ("InOutCubic"); clips write them as
            // keys do, in lower camel case.
            std::optional<Ease> ease;
            // Only a lower-case first letter is taken: "inOutCubic" is looked up as "InOutCubic",
            // while "InOutCubic" itself leaves ease empty and is refused below.
            if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') {
                name[0] = static_cast<char>(name[0] - 'a' + 'A');
                ease = EaseFromName(name);
            }
            // The text is fetched from the document again because name has had its first letter
            // changed by now.
            if (!ease) Fail(where + ".ease", "unknown curve \"" + e->get<std::string>() + "\"");
            key.ease = *ease;
        }
    }
    return key;
}

// Settles the property first, then reads the keys against it, then checks key texts that must name
// something known. The clip passed in must already have its length and materials.
ClipTrack ReadTrack(const Json& t, const AnimationClip& clip, const std::string& where) {
    if (!t.is_object()) Fail(where, "a track is an object {\"path\", \"property\", \"keys\"}");
    CheckKeys(t, {"path", "property", "keys"}, where);
    ClipTrack track;
    const Json& path = Member(t, "path", where);
    if (!path.is_string()) Fail(where + ".path", "a text");
    track.path = path.get<std::string>();
    // Both spellings of the player's own object become the empty path, which is the one the player
    // tests for.
    if (track.path == ".") track.path.clear();
    const Json& property = Member(t, "property", where);
    if (!property.is_string()) Fail(where + ".property", "a text");
    const std::string name = property.get<std::string>();
    bool known = false;
    // "material." is 9 characters long, so "material.progress" gives the parameter "progress";
    // with nothing after the dot the name falls through to the table and is refused as unknown.
    if (name.rfind("material.", 0) == 0 && name.size() > 9) {
        track.property = ClipProperty::MaterialFloat;
        track.parameter = name.substr(9);
        track.kind = ClipValueKind::Number;
        track.width = 1;
        known = true;
    }
    for (const PropertyInfo& p : kProperties)
        if (!known && p.name == name) {
            track.property = p.property;
            track.kind = p.kind;
            track.width = p.width;
            known = true;
        }
    if (!known) Fail(where + ".property", "unknown property \"" + name + "\"");
    const Json& keys = Member(t, "keys", where);
    if (!keys.is_array() || keys.empty()) Fail(where + ".keys", "a list of at least one key");
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string at = where + ".keys[" + std::to_string(i) + "]";
        ClipKey key = ReadKey(keys[i], track, clip.length, at);
        // Equal times are allowed: two keys at 0.5 make the value jump there, because the player's
        // KeyAt moves on to the later of them.
        if (!track.keys.empty() && key.t < track.keys.back().t) Fail(at, "keys go in rising time");
        track.keys.push_back(std::move(key));
    }
    if (track.property == ClipProperty::Material)
        for (const ClipKey& k : track.keys)
            if (!k.text.empty() &&
                std::none_of(clip.materials.begin(), clip.materials.end(), [&](const ClipMaterial& m) { return m.name == k.text; }))
                Fail(where, "material \"" + k.text + "\" is not one of the clip's \"materials\"");
    // Checked here because the player's MethodByName turns a name it does not know into None
    // without a word.
    if (track.property == ClipProperty::FillMethod)
        for (const ClipKey& k : track.keys)
            if (k.text != "none" && k.text != "horizontal" && k.text != "vertical" && k.text != "radial360")
                Fail(where, "fill method \"" + k.text + "\" is not none, horizontal, vertical or radial360");
    return track;
}

// The order of the steps matters: ReadTrack and the event checks use the length, and material keys
// are looked up in the materials, so both are filled in before the tracks.
std::shared_ptr<const AnimationClip> ReadClip(const Json& doc, std::string_view folder) {
    if (!doc.is_object()) Fail("clip", "a clip is an object");
    CheckKeys(doc, {"name", "length", "materials", "tracks", "events", "description"}, "clip");
    auto clip = std::make_shared<AnimationClip>();
    const Json& name = Member(doc, "name", "clip");
    if (!name.is_string() || name.get<std::string>().empty()) Fail("name", "a non-empty text");
    clip->name = name.get<std::string>();
    clip->length = Number(Member(doc, "length", "clip"), "length");
    if (clip->length <= 0.0f || clip->length > 600.0f) Fail("length", "seconds, above 0 and at most 600");
    if (auto m = doc.find("materials"); m != doc.end()) {
        if (!m->is_object()) Fail("materials", "an object of name: program path");
        for (auto it = m->begin(); it != m->end(); ++it) {
            if (!it.value().is_string() || it.value().get<std::string>().empty())
                Fail("materials." + it.key(), "a program path");
            std::filesystem::path program(it.value().get<std::string>());
            // With folder "clips", "programs/a.frag" becomes "clips/programs/a.frag". An absolute
            // path, or an empty folder, leaves the path unprefixed; normalising works on the text
            // alone and does not touch the disk.
            if (program.is_relative() && !folder.empty()) program = std::filesystem::path(folder) / program;
            clip->materials.push_back({it.key(), program.lexically_normal().string()});
        }
    }
    if (auto t = doc.find("tracks"); t != doc.end()) {
        if (!t->is_array()) Fail("tracks", "a list");
        for (size_t i = 0; i < t->size(); ++i)
            clip->tracks.push_back(ReadTrack((*t)[i], *clip, "tracks[" + std::to_string(i) + "]"));
    }
    if (auto e = doc.find("events"); e != doc.end()) {
        if (!e->is_array()) Fail("events", "a list");
        for (size_t i = 0; i < e->size(); ++i) {
            const std::string where = "events[" + std::to_string(i) + "]";
            const Json& ev = (*e)[i];
            if (!ev.is_object()) Fail(where, "an event is an object {\"t\", \"call\"}");
            CheckKeys(ev, {"t", "call"}, where);
            ClipEvent event;
            event.t = Number(Member(ev, "t", where), where + ".t");
            if (event.t < 0.0f || event.t > clip->length + 1e-6f) Fail(where + ".t", "outside the clip");
            const Json& call = Member(ev, "call", where);
            if (!call.is_string() || call.get<std::string>().empty()) Fail(where + ".call", "an operation name");
            event.call = call.get<std::string>();
            clip->events.push_back(std::move(event));
        }
        // Events may be written in any order, unlike keys. The player stops at the first event
        // past its time, so they must be sorted; the stable sort keeps events of equal time in
        // file order.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const ClipEvent& a, const ClipEvent& b) { return a.t < b.t; });
    }
    return clip;
}

}  // namespace

// On success error is left untouched, so callers should test the returned pointer and not the
// text.
std::shared_ptr<const AnimationClip> AnimationClip::Read(std::string_view json, std::string_view folder,
                                                         std::string& error) {
    try {
        const Json doc = Json::parse(json.begin(), json.end());
        return ReadClip(doc, folder);
    } catch (const Json::exception& e) {
        error = std::string("not JSON: ") + e.what();
    } catch (const Failure& e) {
        error = e.what();
    }
    return nullptr;
}

// Passes on the file's own folder, so relative material programs are found beside the clip, and
// puts the path in front of whatever Read reports.
std::shared_ptr<const AnimationClip> AnimationClip::ReadFile(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return nullptr;
    }
    std::ostringstream text;
    text << file.rdbuf();
    auto clip = Read(text.str(), std::filesystem::path(path).parent_path().string(), error);
    if (!clip) error = path + ": " + error;
    return clip;
}

// Relies on clips being sorted by name; on an unsorted list the bisection could miss a clip that
// is there. The pointer belongs to the set.
const AnimationClip* AnimationClipSet::Find(std::string_view name) const {
    auto it = std::lower_bound(clips.begin(), clips.end(), name,
                               [](const std::shared_ptr<const AnimationClip>& c, std::string_view n) { return c->name < n; });
    return it != clips.end() && (*it)->name == name ? it->get() : nullptr;
}

std::shared_ptr<const AnimationClipSet> AnimationClipSet::LoadFolder(const std::string& folder) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const AnimationClipSet>> loaded;
    // Held through the whole load, so two threads asking for one folder read it once and the
    // second waits for the result. The folder text is the key as written: "clips" and "clips/" are
    // two entries.
    std::lock_guard lock(mutex);
    if (auto it = loaded.find(folder); it != loaded.end()) return it->second;

    auto set = std::make_shared<AnimationClipSet>();
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) Log::Error("animation: cannot list clips in " + folder + ": " + ec.message());
    // A directory is listed in no particular order; sorting makes the choice between two clips of
    // one name the same on each run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string error;
        auto clip = AnimationClip::ReadFile(file.string(), error);
        if (!clip) {
            Log::Error("animation: " + error);
            continue;
        }
        if (set->Find(clip->name)) {
            Log::Error("animation: " + file.string() + ": a clip named \"" + clip->name + "\" came first; this one is left out");
            continue;
        }
        // Inserting at the sorted place keeps Find usable during the loop, where it serves to
        // detect duplicate names.
        auto at = std::lower_bound(set->clips.begin(), set->clips.end(), clip->name,
                                   [](const std::shared_ptr<const AnimationClip>& c, const std::string& n) { return c->name < n; });
        set->clips.insert(at, std::move(clip));
    }
    // Stored even when empty or partly failed, so later calls neither read the folder again nor
    // repeat its log lines.
    loaded[folder] = set;
    return set;
}

}  // namespace kn
