/*
 * Builds small test videos by running the ffmpeg command line and samples pictures so tests can
 * compare colours. MakeVideo writes into a VideoFolder, which deletes everything in it when it
 * goes out of scope, so the folder must outlive any use of the returned path. FirstFrameByTool
 * decodes the same file with ffmpeg as an independent reference, and ColourAt with IsNear compares
 * spots of two pictures, or a spot with a fixed colour.
 */
#include "tests/engine/media/video/VideoFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>
#include <random>
#include <sstream>

namespace kn::test {

VideoFolder::VideoFolder() {
    std::random_device rd;
    // The random suffix keeps test processes running at the same time out of each other's folders.
    path_ = std::filesystem::temp_directory_path() / ("kinora-video-test-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

VideoFolder::~VideoFolder() {
    // With an error code remove_all reports failure instead of throwing, which would end the
    // process from a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string MakeVideo(const VideoFolder& folder, const VideoRecipe& recipe) {
    const std::string out = folder.File(recipe.file);
    const int half = recipe.width / 2;
    std::ostringstream graph;
    // Appends two flat half-width sources stacked side by side: label "a" at width 64 joins [al]
    // and [ar], 32 wide each, into [a].
    auto part = [&](const char* left, const char* right, double seconds, const char* label) {
        graph << "color=" << left << ":s=" << half << "x" << recipe.height << ":r=" << recipe.fps << ":d=" << seconds
              << "[" << label << "l];color=" << right << ":s=" << half << "x" << recipe.height << ":r=" << recipe.fps
              << ":d=" << seconds << "[" << label << "r];[" << label << "l][" << label << "r]hstack[" << label << "];";
    };
    part("red", "blue", recipe.seconds, "a");
    if (recipe.secondPart > 0) {
        part("lime", "yellow", recipe.secondPart, "b");
        graph << "[a][b]concat=n=2:v=1[v]";
    } else {
        // The null filter passes frames through unchanged, so both branches end in the [v] that
        // -map names.
        graph << "[a]null[v]";
    }
    std::ostringstream cmd;
    cmd << "ffmpeg -v error -y -filter_complex '" << graph.str() << "' -map '[v]' -c:v " << recipe.codec
        << " -pix_fmt yuv420p";
    if (recipe.codec == "libx265") cmd << " -x265-params log-level=error -tag:v hvc1";
    if (recipe.codec == "libvpx-vp9") cmd << " -b:v 200k -deadline realtime -cpu-used 8";
    // ffmpeg cannot rewrite its own input, so a tagged video is coded to a sibling first: b.mov
    // goes through b.mov.untagged.mov, whose repeated extension selects the same container.
    const std::string coded = recipe.rotateTag != 0 ? out + ".untagged" + std::filesystem::path(out).extension().string() : out;
    cmd << " '" << coded << "' 2>&1";
    int rc = std::system(cmd.str().c_str());
    EXPECT_EQ(rc, 0) << cmd.str();
    if (rc == 0 && recipe.rotateTag != 0) {
        // The tag goes on by a stream copy, as a phone writes it: the pictures stay stored sideways.
        const std::string tag = "ffmpeg -v error -y -i '" + coded + "' -c copy -metadata:s:v:0 rotate=" +
                                std::to_string(recipe.rotateTag) + " '" + out + "' 2>&1";
        rc = std::system(tag.c_str());
        EXPECT_EQ(rc, 0) << tag;
    }
    return rc == 0 ? out : std::string();
}

std::array<int, 3> ColourAt(const Image& image, double fx, double fy) {
    // Averages up to 5 × 5 pixels to even out compression noise; on 64 × 32, (0.25, 0.5) centres
    // on (16, 16).
    const int cx = static_cast<int>(fx * image.width), cy = static_cast<int>(fy * image.height);
    std::array<long, 3> sum{};
    int n = 0;
    for (int y = cy - 2; y <= cy + 2; ++y) {
        for (int x = cx - 2; x <= cx + 2; ++x) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            const auto p = image.Pixel(x, y);
            for (size_t c = 0; c < 3; ++c) sum[c] += p[c];
            ++n;
        }
    }
    if (n == 0) return {-1, -1, -1};
    return {static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n)};
}

Image FirstFrameByTool(const std::string& video, int width, int height) {
    // The tool turns tagged videos upright itself: the reference for what players show.
    Image out;
    // Errors are discarded, not merged as in MakeVideo, because stdout carries the pixels.
    const std::string cmd = "ffmpeg -v error -i '" + video + "' -frames:v 1 -f rawvideo -pix_fmt rgba - 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (pipe == nullptr) return out;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    pclose(pipe);
    // Raw output has no header, so the byte count is checked: 64 × 32 needs 8192. A failed run
    // yields an empty image.
    if (bytes.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4u) return out;
    out.width = width;
    out.height = height;
    out.pixels = std::move(bytes);
    return out;
}

bool IsNear(std::array<int, 3> colour, std::array<int, 3> expected, int tolerance) {
    for (size_t c = 0; c < 3; ++c) {
        if (std::abs(colour[c] - expected[c]) > tolerance) return false;
    }
    return true;
}

}  // namespace kn::test
