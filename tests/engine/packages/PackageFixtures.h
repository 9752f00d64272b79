/*
 * Builds the inputs of the package tests: a scratch folder named after the running test, loose
 * files, small PNG pictures, and whole packages as lists of member names and bytes. A test usually
 * starts from GoodMembers, may change the list, and has WriteZip turn it into an archive in its
 * TempFolder. The manifest, the template and the picture refer to each other by name and path, so
 * a change to one of them has to be matched in the others.
 */
#pragma once
// Package files for tests, written with the engine's own zip writer into a fresh folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/packages/ZipArchive.h"
#include "tests/engine/media/image/TestImages.h"

namespace kn::test {

// Holds exactly the characters of the text, with no terminating zero.
inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

inline std::vector<uint8_t> SolidPng(int w, int h, std::array<uint8_t, 4> rgba) {
    Image image = Image::Blank(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.SetPixel(x, y, rgba);
    return EncodePng(image);
}

// A folder of its own for each test, removed afterwards.
class TempFolder {
public:
    // Must be created while a test runs, since current_test_info is null otherwise. The path
    // depends only on the test's name, so a second TempFolder in the same test would empty the
    // first one.
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("kinora-") + info->test_suite_name() + "-" + info->name();
        // Parameterised tests have slashes in their names, which would make nested folders:
        // "Cases/DamagedPackage" becomes "Cases_DamagedPackage".
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / name;
        // A run that was cut short may have left files here, and they must not leak into this one.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

using Members = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Members are written in list order. It returns void because the ASSERT macros need that; a
// failure ends this function, not the calling test.
inline void WriteZip(const std::string& path, const Members& members) {
    ZipWriter zip;
    std::string error;
    ASSERT_TRUE(zip.Open(path, error)) << error;
    for (const auto& [name, bytes] : members) ASSERT_TRUE(zip.Add(name, bytes, error)) << error;
    ASSERT_TRUE(zip.Close(error)) << error;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read straight away.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// The assets text goes between the brackets as it is: JSON objects separated by commas. Passing
// another version gives a manifest the reader should refuse.
inline std::string Manifest(const std::string& assets, int version = 1) {
    return R"({"format": "kinora-package", "version": )" + std::to_string(version) +
           R"(, "kind": "particle", "assets": [)" + assets + "]}";
}

inline constexpr const char* kHeartsTemplate =
    R"({"name": "hearts", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "components": [{"type": "UiImage", "sprite": "heart"}]})";

// A good package: the template "hearts" showing the 8 x 8 red picture "heart".
inline Members GoodMembers() {
    // The manifest has to stay first, because CorruptFirstMemberData in the package tests computes
    // its offsets from that position.
    return {{"manifest.json",
             Bytes(Manifest(R"({"name": "hearts", "type": "template", "path": "templates/hearts.json"},
                               {"name": "heart", "type": "picture", "path": "pictures/heart.png"})"))},
            {"templates/hearts.json", Bytes(kHeartsTemplate)},
            {"pictures/heart.png", SolidPng(8, 8, {255, 0, 0, 255})}};
}

}  // namespace kn::test
