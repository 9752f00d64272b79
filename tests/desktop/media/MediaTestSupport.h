#pragma once
// Shared helpers of the desktop media tests: a scratch folder, the ffmpeg/ffprobe command-line
// tools for making fixtures and for reading results independently of our own code, and the
// banded test picture.
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kinora::desktop::test {

using Rgb = std::array<int, 3>;

// A fresh folder under the system's temporary folder, removed with its contents on destruction.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }
    // Names of the files left in the folder, sorted.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path path_;
};

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output (standard error too when mergeStderr)
};

CommandResult RunCommand(const std::string& command, bool mergeStderr = false);
std::string Quote(const std::string& text);

// ffprobe -v error -show_streams -show_format [-count_frames] -of json FILE, parsed.
nlohmann::json Probe(const std::string& path, bool countFrames = false);
// The first stream of the given codec_type ("video", "audio"), or null.
nlohmann::json StreamOf(const nlohmann::json& probe, const std::string& type);
double JsonSeconds(const nlohmann::json& value);  // a "duration" field (text) as a number

// Frame `index` of the video decoded by the ffmpeg tool to packed RGB, 3 bytes a pixel.
std::vector<uint8_t> DecodeFrameRgb(const std::string& path, int index, int width, int height);
// MD5 of the video stream's packets as stored (same value = stream copied unchanged).
std::string VideoPacketsMd5(const std::string& path);
std::vector<uint8_t> ReadBytes(const std::string& path);

// Fixtures made by the ffmpeg tool; each fails the calling test on error.
void MakeTone(const std::string& path, double seconds, int sampleRate, int channels);
void MakeClip(const std::string& path, double seconds);  // 30 fps video with a tone

// The banded test picture: `colours.size()` horizontal bands of equal height, top to bottom.
std::vector<uint8_t> MakeBands(int width, int height, const std::vector<Rgb>& colours);
// Mean colour of a square of `radius` around the centre of band `band` in an RGB image.
Rgb BandColour(const std::vector<uint8_t>& rgb, int width, int height, int bands, int band, int radius = 8);

}  // namespace kinora::desktop::test
