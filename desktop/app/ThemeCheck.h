#pragma once
// The whole check of a theme file before anything runs (`kinora check`, and the first step of
// `kinora render` and `kinora snapshot`): the file reads and is JSON; every field has its type;
// every file it names exists and decodes (pictures, music, the video of a video theme, the
// effect packages it reloads); every caption field holds a value the system takes (positions,
// fonts, sizes, colours); `speed` and `beat` are numbers. Every problem is reported at once with
// its place ("imageList[2].url: no such file"). Keys the system does not read are warnings that
// name the near key ("imageList[0].fontsize: unknown key, did you mean fontSize?").
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/media/image/ImageDecoder.h"

namespace kinora::desktop {

struct ThemeIssue {
    bool error = true;  // false: a warning
    std::string place;  // "imageList[2].url"; empty for the file as a whole
    std::string text;   // "no such file"
    std::string Line() const;  // "imageList[2].url: no such file", safe to print
};

struct ThemeCheckOptions {
    bool needMusic = true;   // render: the music is the video's length and sound
    bool decodeMedia = true; // decode pictures, music and video (not only look for the files)
    // Effect packages that cannot be used are warnings, not errors (snapshot: a preview goes on
    // without the effect, as the system does when a package fails to open).
    bool packagesAreWarnings = false;
    // With decodeMedia: pictures are decoded with these options (the ones their viewer will
    // ask for) and each good result is left in kn::PictureStash for that viewer, instead of a
    // small decode that is thrown away. Each is announced there (kn::PictureStash::Expect)
    // when it is queued, so its viewer may ask for it before the check is done.
    std::optional<kn::DecodeOptions> keepPictures;
    // Called once on the checking thread: when every decode is queued and announced, before
    // the first runs, or when the check ends before that.
    std::function<void()> decodesQueued;
};

struct ThemeReport {
    std::vector<ThemeIssue> issues;
    std::vector<std::filesystem::path> inputs;  // the theme file and every file it names that exists
    int errors() const;
    int warnings() const;
};

ThemeReport CheckTheme(const std::filesystem::path& themeFile, const ThemeCheckOptions& options = {});

// Why a file cannot be read ("no such file", "is a folder, not a file", "permission denied"),
// or empty when it can.
std::string FileProblem(const std::filesystem::path& path);

}  // namespace kinora::desktop
