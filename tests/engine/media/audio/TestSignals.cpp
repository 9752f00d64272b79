/*
 * Makes the audio tests' input files on disk: PCM WAVs from float samples, ffmpeg encodings of
 * them, and noise or cut-short copies as bad input. A test makes a TempFolder first and writes
 * inside its path, since the folder and its contents go when that object is destroyed. Apart from
 * Encode, the writers return nothing, so a failed write shows only when the file is read.
 */
#include "tests/engine/media/audio/TestSignals.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

namespace kn::test {
namespace {

// Writes the low bytes first, as RIFF wants: 44100 (0xAC44) in 4 bytes becomes 44 AC 00 00.
void PutLe(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

TempFolder::TempFolder(const std::string& tag) {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("kinora-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    // Process ids are reused, so a folder left by a killed run may have this name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void WriteWav(const std::filesystem::path& file, const std::vector<float>& interleaved, int channels, int rate) {
    std::ofstream out(file, std::ios::binary);
    const auto dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36.
    PutLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, static_cast<uint32_t>(channels), 2);
    PutLe(out, static_cast<uint32_t>(rate), 4);
    PutLe(out, static_cast<uint32_t>(rate * channels * 2), 4);
    PutLe(out, static_cast<uint32_t>(channels * 2), 2);
    PutLe(out, 16, 2);
    out.write("data", 4);
    PutLe(out, dataBytes, 4);
    for (float v : interleaved) {
        // Both ends scale by 32767, so -1.0 gives -32767 and louder input is clipped, not wrapped.
        const long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        PutLe(out, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(q))), 2);
    }
}

bool Encode(const std::filesystem::path& input, const std::string& codecArgs, const std::filesystem::path& output) {
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -i '" + input.string() + "' " +
                                codecArgs + " '" + output.string() + "'";
    return std::system(command.c_str()) == 0;
}

void WriteNoise(const std::filesystem::path& file, size_t bytes, uint32_t seed) {
    std::mt19937 random(seed);
    std::ofstream out(file, std::ios::binary);
    for (size_t i = 0; i < bytes; ++i) out.put(static_cast<char>(random() & 0xFF));
}

void CopyPrefix(const std::filesystem::path& from, const std::filesystem::path& to, size_t bytes) {
    std::ifstream in(from, std::ios::binary);
    std::vector<char> data(bytes);
    in.read(data.data(), static_cast<std::streamsize>(bytes));
    std::ofstream out(to, std::ios::binary);
    // gcount is what was really read, so a shorter source is copied whole without padding.
    out.write(data.data(), in.gcount());
}

}  // namespace kn::test
