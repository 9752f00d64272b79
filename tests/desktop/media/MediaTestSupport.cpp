/*
 * Wraps the ffmpeg and ffprobe command-line tools, and adds a scratch folder and a banded test
 * picture. Each tool call is built as one shell string, with its paths passed through Quote, and
 * goes through RunCommand, which hands back the exit code and the captured bytes. Helpers that
 * return a value report trouble with EXPECT and still return something, while the void fixture
 * makers use ASSERT. MakeBands and BandColour are a pair: one paints the bands, the other finds
 * the same bands again by the same proportions after encoding and decoding, even at another size.
 */
#include "tests/desktop/media/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace kinora::desktop::test {

// The process id keeps test processes running side by side apart, and the counter does the same
// for several folders within one process.
ScratchFolder::ScratchFolder() {
    static std::atomic<int> counter{0};
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("kinora-desktop-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
             std::to_string(random()));
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    // The error_code overload reports a failed removal through ec instead of throwing, which would
    // end the program from inside a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> ScratchFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order, so sorting is what lets tests compare the result
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Inside single quotes the shell treats every character literally except the quote itself. That
// one is written by closing the string, adding an escaped quote and opening it again: it's becomes
// 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

CommandResult RunCommand(const std::string& command, bool mergeStderr) {
    CommandResult result;
    std::string full = command + (mergeStderr ? " 2>&1" : "");
    FILE* pipe = popen(full.c_str(), "r");
    // Without a pipe the result keeps its defaults: exit code -1 and empty output.
    if (!pipe) return result;
    // The pipe is read to its end before pclose, so the child is never left blocked on a full
    // pipe. Appending by length keeps zero bytes, which raw video frames contain.
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    int status = pclose(pipe);
    // A shell killed by a signal has no exit status and is reported as -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

nlohmann::json Probe(const std::string& path, bool countFrames) {
    CommandResult r = RunCommand("ffprobe -v error -show_streams -show_format " +
                                 std::string(countFrames ? "-count_frames " : "") + "-of json " + Quote(path));
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // The empty object returned next makes StreamOf answer null.
    EXPECT_EQ(r.exitCode, 0) << "ffprobe failed on " << path;
    if (r.exitCode != 0) return nlohmann::json::object();
    return nlohmann::json::parse(r.output);
}

nlohmann::json StreamOf(const nlohmann::json& probe, const std::string& type) {
    if (!probe.contains("streams")) return nullptr;
    for (const auto& stream : probe["streams"]) {
        if (stream.value("codec_type", "") == type) return stream;
    }
    return nullptr;
}

// Null, as read from a missing field, gives -1.0, which no real duration matches.
double JsonSeconds(const nlohmann::json& value) {
    if (value.is_string()) return std::stod(value.get<std::string>());
    if (value.is_number()) return value.get<double>();
    return -1.0;
}

std::vector<uint8_t> DecodeFrameRgb(const std::string& path, int index, int width, int height) {
    // The comma is escaped because a bare one would separate two filters in ffmpeg's filter
    // syntax. n counts from 0, so index 0 is the first frame.
    std::string filter = "select=eq(n\\," + std::to_string(index) + ")";
    CommandResult r = RunCommand("ffmpeg -v error -i " + Quote(path) + " -vf " + Quote(filter) +
                                 " -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    EXPECT_EQ(r.exitCode, 0);
    // An index past the last frame gives no bytes, so the size check catches it too. A 320x240
    // frame has 230400 bytes.
    EXPECT_EQ(r.output.size(), static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        << "frame " << index << " of " << path;
    return std::vector<uint8_t>(r.output.begin(), r.output.end());
}

std::string VideoPacketsMd5(const std::string& path) {
    CommandResult r = RunCommand("ffmpeg -v error -i " + Quote(path) + " -map 0:v:0 -c copy -f md5 -");
    EXPECT_EQ(r.exitCode, 0);
    return r.output;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void MakeTone(const std::string& path, double seconds, int sampleRate, int channels) {
    std::string layout = channels == 1 ? "mono" : "stereo";
    CommandResult r = RunCommand("ffmpeg -v error -y -f lavfi -i " +
                                 Quote("sine=frequency=440:sample_rate=" + std::to_string(sampleRate) +
                                       ":duration=" + std::to_string(seconds)) +
                                 " -af aformat=channel_layouts=" + layout + " " + Quote(path), true);
    ASSERT_EQ(r.exitCode, 0) << r.output;
}

void MakeClip(const std::string& path, double seconds) {
    std::string d = std::to_string(seconds);
    CommandResult r = RunCommand("ffmpeg -v error -y -f lavfi -i " + Quote("testsrc=size=320x240:rate=30:duration=" + d) +
                                 " -f lavfi -i " + Quote("sine=frequency=330:duration=" + d) +
                                 " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest " + Quote(path), true);
    ASSERT_EQ(r.exitCode, 0) << r.output;
}

std::vector<uint8_t> MakeBands(int width, int height, const std::vector<Rgb>& colours) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const int bands = static_cast<int>(colours.size());
    for (int y = 0; y < height; ++y) {
        // Integer division maps rows to bands: with 4 bands in 240 rows, row 59 gives 236 / 240 =
        // 0 and row 60 gives 1.
        const Rgb& c = colours[static_cast<size_t>(std::min(bands - 1, y * bands / height))];
        uint8_t* row = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; ++x) {
            row[x * 4 + 0] = static_cast<uint8_t>(c[0]);
            row[x * 4 + 1] = static_cast<uint8_t>(c[1]);
            row[x * 4 + 2] = static_cast<uint8_t>(c[2]);
            row[x * 4 + 3] = 255;
        }
    }
    return rgba;
}

Rgb BandColour(const std::vector<uint8_t>& rgb, int width, int height, int bands, int band, int radius) {
    // The middle row of the band: for band 1 of 4 in 240 rows, 3 * 240 / 8 = 90, halfway through
    // rows 60 to 119.
    const int cy = (2 * band + 1) * height / (2 * bands);
    const int cx = width / 2;
    long sum[3] = {0, 0, 0};
    long count = 0;
    for (int y = cy - radius; y <= cy + radius; ++y) {
        for (int x = cx - radius; x <= cx + radius; ++x) {
            size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
            // Samples past the end of a short buffer are left out of the mean. If none remain, the
            // result is -1 in each channel, which no real colour has.
            if (at + 2 >= rgb.size()) continue;
            for (int k = 0; k < 3; ++k) sum[k] += rgb[at + static_cast<size_t>(k)];
            ++count;
        }
    }
    if (count == 0) return {-1, -1, -1};
    return {static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count), static_cast<int>(sum[2] / count)};
}

}  // namespace kinora::desktop::test
