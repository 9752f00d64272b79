#pragma once
// What the desktop's pickers answer when the system asks for images, music or a video: the
// files given on the command line, or else the theme's own. Music and videos are given one at
// a time; with several on the command line each request takes the next, starting over after
// the last, so several can be tried in one session.
#include <optional>
#include <string>
#include <vector>

#include "system/host/PluginResponse.h"

namespace kinora::desktop {

struct PickedFiles {
    std::vector<std::string> images;  // absolute paths
    std::vector<std::string> music;
    std::vector<std::string> videos;
};

class PickerAnswers {
public:
    PickerAnswers(PickedFiles files, PluginResponse theme) : files_(std::move(files)), theme_(std::move(theme)) {}

    // The answer to "selectImages": a text set (the format of OnImageSelectionDone) with at most
    // `maxCount` images. `textSet` is the system's current text set (may be empty): its
    // equalizer text is kept and its image entries keep their captions and caption styles,
    // position by position, under the new pictures; pictures past its entries take the style
    // of its first entry (or of the theme's) with no caption. Nothing when there is no picture
    // to give. `note` says when pictures were left out.
    std::optional<std::string> Images(const std::string& textSet, int maxCount, std::string& note) const;
    // The answer to "selectAudio": a file path; nothing when neither the command line nor the
    // theme names music.
    std::optional<std::string> Music();
    // The answer to "selectVideo": a video choice (VideoData JSON) whose music is the theme's;
    // nothing when there is no video to give.
    std::optional<std::string> Video();

private:
    PickedFiles files_;
    PluginResponse theme_;
    size_t nextMusic_ = 0;
    size_t nextVideo_ = 0;
};

}  // namespace kinora::desktop
