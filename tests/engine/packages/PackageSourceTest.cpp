/*
 * Checks that a plain source folder is packed into a package file, or refused with a list of
 * problems. Each test writes the same small good source, changes it where needed, and calls Pack
 * or Check. The outcome is read from the result's errors and from which files exist afterwards;
 * the first test also opens the packed file through Package to show that the two sides agree.
 */
#include <gtest/gtest.h>

#include "engine/packages/Package.h"
#include "engine/packages/PackageSource.h"
#include "engine/prefab/TemplateWriter.h"
#include "tests/engine/packages/PackageFixtures.h"

namespace {

using namespace kn::test;

// The source's package.json gives only a kind; the template and picture are found by their
// folders, with names taken from the file names.
void WriteSource(const TempFolder& dir) {
    WriteFile(dir / "src/package.json", Bytes(R"({"kind": "frame"})"));
    WriteFile(dir / "src/templates/hearts.json", Bytes(kHeartsTemplate));
    WriteFile(dir / "src/pictures/heart.png", SolidPng(8, 8, {255, 0, 0, 255}));
}

// Joins the errors one per line, so a test can search them all at once and print them when it
// fails.
std::string AllErrors(const kn::PackResult& r) {
    std::string out;
    for (const auto& e : r.errors) out += e + "\n";
    return out;
}

TEST(PackageSource, PacksAFolderThatOpensWithTheSameTemplates) {
    TempFolder dir;
    WriteSource(dir);
    kn::PackResult packed = kn::PackageSource::Pack(dir / "src", dir / "out.zip");
    ASSERT_TRUE(packed.Ok()) << AllErrors(packed);
    std::string error;
    auto package = kn::Package::OpenNow(dir / "out.zip", error);
    ASSERT_NE(package, nullptr) << error;
    EXPECT_EQ(package->manifest().kind, "frame");
    kn::GameObject* hearts = package->LoadTemplateNow("hearts", error);
    ASSERT_NE(hearts, nullptr) << error;
    // No partly written file may stay beside the finished package.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.zip.partial"));
}

TEST(PackageSource, ReportsEveryProblemAndWritesNothing) {
    TempFolder dir;
    WriteSource(dir);
    // Two faults in one object, an unknown picture and a text where a number belongs. Both are
    // expected below, so checking must go on after the first.
    WriteFile(dir / "src/templates/broken.json",
              Bytes(R"({"name":"broken","components":[{"type":"UiImage","sprite":"star","fillAmount":"x"}]})"));
    WriteFile(dir / "src/templates/notes.txt", Bytes("notes"));
    WriteFile(dir / "src/pictures/hearts.png", SolidPng(2, 2, {0, 0, 0, 255}));  // name taken by the template
    WriteFile(dir / "src/extra.json", Bytes("{}"));
    // The list of allowed kinds includes "frame", so the kind adds no error of its own here.
    kn::PackResult packed = kn::PackageSource::Pack(dir / "src", dir / "out.zip", {"particle", "frame"});
    EXPECT_FALSE(packed.Ok());
    const std::string all = AllErrors(packed);
    // Parts of messages are searched for, not whole lines, so neither the order of the errors nor
    // the text around them matters.
    for (const char* expected : {"broken.json: object 'broken', UiImage.sprite: no picture named 'star'",
                                 "UiImage.fillAmount: expected a number", "notes.txt: not a template file",
                                 "hearts.png: the name 'hearts' is already the template", "extra.json: not part of"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.zip"));
}

TEST(PackageSource, AnUnknownKindIsRefused) {
    TempFolder dir;
    WriteSource(dir);
    // Check takes no output path and reports through the same result type as Pack. The source is
    // otherwise good, so the kind must be the single error.
    kn::PackResult packed = kn::PackageSource::Check(dir / "src", {"particle", "equalizer"});
    ASSERT_EQ(packed.errors.size(), 1u);
    EXPECT_NE(packed.errors[0].find("unknown kind 'frame' (one of particle, equalizer)"), std::string::npos);
}

TEST(PackageSource, PackingTheSameFolderTwiceGivesTheSameBytes) {
    TempFolder dir;
    WriteSource(dir);
    ASSERT_TRUE(kn::PackageSource::Pack(dir / "src", dir / "a.zip").Ok());
    ASSERT_TRUE(kn::PackageSource::Pack(dir / "src", dir / "b.zip").Ok());
    // Binary mode keeps the bytes as they are on disk. The archives differ in file name and time
    // of writing, and neither may show in their contents.
    std::ifstream a(dir / "a.zip", std::ios::binary), b(dir / "b.zip", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
}

}  // namespace
