#pragma once
// Small test videos made by the ffmpeg tool in a scratch folder: a left half and a right half of
// different colours, so orientation shows, for a given length, then optionally a second colour
// pair, so timing shows.
#include <array>
#include <filesystem>
#include <string>

#include "engine/render/Image.h"

namespace kn::test {

class VideoFolder {
public:
    VideoFolder();
    ~VideoFolder();
    VideoFolder(const VideoFolder&) = delete;
    VideoFolder& operator=(const VideoFolder&) = delete;
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

struct VideoRecipe {
    std::string file;          // name; the extension picks the container
    std::string codec = "libx264";
    int width = 64, height = 32;
    int fps = 30;
    double seconds = 1.0;      // of the first part (left red, right blue)
    double secondPart = 0.0;   // then this long left green, right yellow
    int rotateTag = 0;         // clockwise degrees a player must turn it (a phone's tag)
};

// Makes the video; fails the test (and returns "") when the tool fails.
std::string MakeVideo(const VideoFolder& folder, const VideoRecipe& recipe);

// Mean colour of a small square around (fx, fy), fractions of the picture's size.
std::array<int, 3> ColourAt(const Image& image, double fx, double fy);
// The first frame as the ffmpeg tool shows it (upright), when it has that size; empty otherwise.
Image FirstFrameByTool(const std::string& video, int width, int height);
bool IsNear(std::array<int, 3> colour, std::array<int, 3> expected, int tolerance = 40);

inline constexpr std::array<int, 3> kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kYellow{255, 255, 0};

}  // namespace kn::test
