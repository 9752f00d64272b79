// `kinora check THEME`: every problem of a theme at once, with its place; unknown keys warn and
// name the near key. Render refuses the same theme before recording.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "desktop/app/ThemeCheck.h"
#include "engine/media/image/PictureStash.h"
#include "tests/desktop/app/VerbTestSupport.h"

namespace kinora::desktop::test {
namespace {

using Json = nlohmann::ordered_json;

// Puts one fault of each kind into a single theme and expects them all from one run, which shows
// that the check does not stop at the first problem.
TEST(CheckCommand, ReportsEveryProblemWithItsPlace) {
    ThemeFolder f;
    f.Music("m.wav", 0.5);
    Json theme = f.Simple(4, "m.wav");
    theme["imageList"][1]["url"] = "missing.jpg";
    theme["imageList"][2]["fontName"] = "Comic Sans";
    theme["imageList"][2]["fontColor"] = "reddish";
    theme["imageList"][3]["x"] = "middle";
    theme["imageList"][3].erase("y");
    // The number 40 is an error because sizes are written as text. The misspelt `fontsize` beside
    // it holds proper text and brings only a warning, so the two keys are told apart by case.
    theme["imageList"][0]["fontSize"] = 40;
    theme["imageList"][0]["fontsize"] = "40";
    theme["imageList"][0]["colour"] = "#fff";
    theme["speed"] = "fast";
    // A decimal comma must be refused as a whole, not read as 1 with the rest ignored.
    theme["beat"] = "1,5";
    theme["particlePath"] = {{"path", "nowhere.zip"}, {"isReload", true}};
    std::ofstream(f.File("broken.png")) << "not a picture";
    // The theme started with pictures 0 to 3, so this one is reported as imageList[4]. The file
    // exists but cannot be decoded, unlike the missing one at index 1.
    theme["imageList"].push_back({{"url", "broken.png"}});
    const CommandResult r = Kinora("check " + Quote(f.Theme(theme)));
    EXPECT_EQ(r.exitCode, 1) << r.output;
    // Ten of these lines are errors and two are warnings, which is what the closing totals line
    // has to say. Adding a fault above means changing that line too.
    for (const char* line : {
             "imageList[1].url: no such file",
             "imageList[2].fontName: 'Comic Sans' is not a font",
             "imageList[2].fontColor: 'reddish' is not a colour",
             "imageList[3].x: 'middle' is not a position (left, center or right)",
             "imageList[3].y: missing: the caption needs a position",
             "imageList[0].fontSize: must be a number written as text",
             "imageList[0].fontsize: warning: unknown key, not read; did you mean fontSize?",
             "imageList[0].colour: warning: unknown key, not read; did you mean fontColor?",
             "speed: 'fast' is not a number",
             "beat: '1,5' is not a number",
             "particlePath.path: no such file",
             "imageList[4].url: not a picture that can be shown",
             ": 10 problems, 2 warnings",
         })
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    // Picture 0 has bad text settings but a good image, so its url must not be blamed.
    EXPECT_EQ(r.output.find("imageList[0].url"), std::string::npos) << r.output;

    // The same theme is refused by render, before anything is recorded.
    const CommandResult render = Kinora("render " + Quote(f.File("theme.json")) + " -o " + Quote(f.File("o.mp4")));
    EXPECT_EQ(render.exitCode, 1);
    EXPECT_NE(render.output.find("kinora render: imageList[1].url: no such file"), std::string::npos) << render.output;
    // No output file may exist, not even an empty one, since the refusal comes before recording.
    EXPECT_FALSE(std::filesystem::exists(f.File("o.mp4")));
}

// Each case is a theme or file with a fault that concerns it as a whole: its music, its pictures,
// its video or its JSON. Every one must end with exit code 1 and a message naming the cause.
TEST(CheckCommand, ThemesWithoutPicturesOrMusicAndBrokenFiles) {
    ThemeFolder f;
    f.Picture("a.png");
    // The file exists and has content, so the failure has to come from decoding it and not from a
    // missing path.
    std::ofstream(f.File("noise.mp3")) << std::string(4000, 'x');
    // The line break puts the stray brace on the second line, which is where the message must
    // place the error.
    std::ofstream(f.File("not-json.json")) << "{\"id\": \"t\",\n \"imageList\": [}";
    // A hundred thousand open brackets test nesting depth: the check has to answer with a message
    // instead of running out of stack.
    std::ofstream(f.File("deep.json")) << std::string(100000, '[');
    struct Case {
        Json theme;  // null: the file is used as it is
        std::string file;
        std::string says;
    } cases[] = {
        {Json{{"audiopath", "noise.mp3"}, {"imageList", Json::array({{{"url", "a.png"}}})}}, "t1.json",
         "audiopath: music that cannot be played"},
        {Json{{"imageList", Json::array({{{"url", "a.png"}}})}}, "t2.json", "audiopath: missing: the theme needs its music"},
        {Json{{"audiopath", "noise.mp3"}, {"imageList", Json::array()}}, "t3.json", "imageList: no pictures"},
        {Json{{"audiopath", "noise.mp3"}, {"videoTheme", true}}, "t4.json", "videopath: missing: a video theme needs its video"},
        {Json{{"audiopath", "."}, {"imageList", Json::array({{{"url", "a.png"}}})}}, "t5.json", "audiopath: is a folder"},
        {Json(), "not-json.json", "not-json.json: not JSON (line 2, column"},
        {Json(), "deep.json", "deep.json: not a theme: "},
    };
    for (const Case& c : cases) {
        // A null theme means the file was written above by hand; otherwise the JSON is saved under
        // the case's name first.
        const std::string path = c.theme.is_null() ? f.File(c.file) : f.Theme(c.theme, c.file);
        const CommandResult r = Kinora("check " + Quote(path));
        EXPECT_EQ(r.exitCode, 1) << c.file << "\n" << r.output;
        // Only the expected text is looked for, so a case may report more. The themes in t3 and t4
        // also name the unplayable noise.mp3.
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.file << "\n" << r.output;
    }
}

// Pictures and music are decoded side by side, but each problem keeps its place in the theme's
// order among the others.
TEST(CheckCommand, DecodingProblemsKeepTheThemesOrder) {
    ThemeFolder f;
    f.Picture("good.png");
    std::ofstream(f.File("noise.mp3")) << std::string(4000, 'x');
    std::ofstream(f.File("broken.png")) << "not a picture";
    Json theme = f.Simple(5, "noise.mp3");
    // Pictures 0, 2 and 3 fail only on decoding, while the colour of picture 1 and the missing
    // file of picture 4 need no decoding. The two kinds therefore alternate in the expected order.
    for (int i : {0, 2, 3}) theme["imageList"][i]["url"] = "broken.png";
    theme["imageList"][1]["url"] = "good.png";
    theme["imageList"][1]["fontColor"] = "reddish";
    theme["imageList"][4]["url"] = "missing.jpg";
    const CommandResult r = Kinora("check " + Quote(f.Theme(theme)));
    EXPECT_EQ(r.exitCode, 1) << r.output;
    size_t last = 0;
    // Listed in the order they must appear. If decoding problems were simply added at the end, the
    // colour of picture 1 would come before the url of picture 0 and the comparison below would
    // fail.
    for (const char* line : {
             "audiopath: music that cannot be played",
             "imageList[0].url: not a picture that can be shown",
             "imageList[1].fontColor: 'reddish' is not a colour",
             "imageList[2].url: not a picture that can be shown",
             "imageList[3].url: not a picture that can be shown",
             "imageList[4].url: no such file",
         }) {
        const size_t at = r.output.find(line);
        ASSERT_NE(at, std::string::npos) << line << "\n" << r.output;
        // Strictly greater, starting from 0, so even the first message must have something before
        // it in the output.
        EXPECT_GT(at, last) << line << " out of order\n" << r.output;
        last = at;
    }
    EXPECT_EQ(r.output.find("imageList[1].url"), std::string::npos) << r.output;
}

// A clean theme is checked first, then the same theme with one unknown key and two unusual but
// valid values. Both runs must exit with 0.
TEST(CheckCommand, AGoodThemePassesAndWarningsDoNotFail) {
    ThemeFolder f;
    f.Music("m.wav", 0.5);
    Json theme = f.Simple(2, "m.wav");
    CommandResult r = Kinora("check " + Quote(f.Theme(theme)));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("theme.json: ok"), std::string::npos) << r.output;
    // Keys are case-sensitive, so `X` is unknown and brings a warning, while the value `LEFT`
    // below is accepted in capitals. The eight-digit colour is valid as well.
    theme["imageList"][0]["X"] = "left";
    theme["imageList"][1]["x"] = "LEFT";
    theme["imageList"][1]["fontColor"] = "#FF000080";
    r = Kinora("check " + Quote(f.Theme(theme)));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("imageList[0].X: warning: unknown key, not read; did you mean x?"), std::string::npos)
        << r.output;
}

// Asked to keep the pictures, the check decodes each as its viewer will and leaves the good
// ones for it, pixel for pixel what that viewer's own decode gives; a broken one is reported as
// before and nothing of it is kept. Not asked, it keeps nothing.
TEST(CheckCommand, PicturesDecodedForTheirViewerAreKeptForIt) {
    ThemeFolder f;
    f.Music("m.wav", 0.5);
    Json theme = f.Simple(3, "m.wav");
    std::ofstream(f.File("broken.png")) << "not a picture";
    theme["imageList"][1]["url"] = "broken.png";
    const std::string file = f.Theme(theme);
    kn::DecodeOptions viewer;
    // Small target sizes make it visible that the kept picture was fitted for its viewer: it must
    // come out as exactly 8 by 16.
    viewer.fitWidth = 8;
    viewer.fitHeight = 16;
    viewer.cropToFill = true;
    kn::PictureStash& stash = kn::PictureStash::Shared();
    for (bool keep : {false, true}) {
        // The stash is shared by the whole process, so each pass starts from an empty one and
        // counts only its own pictures.
        stash.Clear();
        ThemeCheckOptions options;
        options.needMusic = false;
        if (keep) options.keepPictures = viewer;
        const ThemeReport report = CheckTheme(file, options);
        // An assertion, because the next line reads the first issue. The broken picture is the one
        // error whether or not pictures are kept.
        ASSERT_EQ(report.errors(), 1) << keep;
        EXPECT_EQ(report.issues.at(0).place, "imageList[1].url");
        // Of the three pictures, p0 and p2 decode and p1 has been replaced by the broken file,
        // hence 2.
        EXPECT_EQ(stash.Kept(), keep ? 2u : 0u);
        for (const char* name : {"p0.png", "p2.png"}) {
            // Taken with the same options the check was given, as the real viewer would ask for
            // it.
            std::optional<kn::DecodeResult> kept = stash.Take(f.File(name), viewer);
            ASSERT_EQ(kept.has_value(), keep) << name;
            if (!kept) continue;
            // A separate decode of the same file serves as the reference, so the test needs no
            // stored pixel values.
            const kn::DecodeResult own = kn::ImageDecoder::DecodeFile(f.File(name), viewer);
            EXPECT_EQ(kept->image.width, 8) << name;
            EXPECT_EQ(kept->image.height, 16) << name;
            EXPECT_EQ(kept->image.pixels, own.image.pixels) << name;
        }
        EXPECT_FALSE(stash.Take(f.File("broken.png"), viewer).has_value());
    }
    // Leaves nothing behind in the shared stash for tests that run later in this process.
    stash.Clear();
}

// Each kept picture is announced before any decode starts, so that its viewer may ask for it
// while the check runs, and every announcement is settled when the check returns (a broken
// picture's too); the caller hears that the decodes are queued once, even when the check ends
// before it gets there.
TEST(CheckCommand, KeptPicturesAreAnnouncedFirstAndEverySettled) {
    ThemeFolder f;
    f.Music("m.wav", 0.5);
    Json theme = f.Simple(3, "m.wav");
    std::ofstream(f.File("broken.png")) << "not a picture";
    theme["imageList"][1]["url"] = "broken.png";
    const std::string file = f.Theme(theme);
    kn::PictureStash& stash = kn::PictureStash::Shared();
    stash.Clear();
    ThemeCheckOptions options;
    options.needMusic = false;
    options.keepPictures = kn::DecodeOptions{};
    options.keepPictures->fitWidth = 8;
    options.keepPictures->fitHeight = 16;
    int told = 0;
    size_t announced = 0, keptThen = 0;
    // Takes its counts at the moment of the call, because by the time the check returns the
    // announcements are settled and the early state is gone.
    options.decodesQueued = [&] {
        ++told;
        announced = stash.Pending();
        keptThen = stash.Kept();
    };
    const ThemeReport report = CheckTheme(file, options);
    EXPECT_EQ(report.errors(), 1);
    EXPECT_EQ(told, 1);
    // All three pictures are announced, the broken one included, and none is kept yet, so the call
    // came before any decode had delivered.
    EXPECT_EQ(announced, 3u);
    EXPECT_EQ(keptThen, 0u);
    // The three announcements end as two kept pictures and one broken one that is settled without
    // being kept. One left pending could hold up a viewer that waits for it.
    EXPECT_EQ(stash.Pending(), 0u);
    EXPECT_EQ(stash.Kept(), 2u);

    // Only the counter is reset; the options still ask for pictures to be kept, so both failing
    // runs below use the same callback.
    told = 0;
    CheckTheme(f.File("no-such-theme.json"), options);
    EXPECT_EQ(told, 1);
    std::ofstream(f.File("bad.json")) << "{ not json";
    CheckTheme(f.File("bad.json"), options);
    // The counter was not reset after the missing file, so 2 means one more call for the file that
    // is not JSON.
    EXPECT_EQ(told, 2);
    EXPECT_EQ(stash.Pending(), 0u);
    stash.Clear();
}

}  // namespace
}  // namespace kinora::desktop::test
