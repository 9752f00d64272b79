/*
 * Tests opening a package file and loading templates from it, mostly by way of files that are
 * wrong in one particular respect. OpenAsync gives a request; after Wait it holds either a package
 * to be taken out or an error text. Templates are then asked for by name and belong to the
 * package, so they go when it is closed. The parameterised part at the end writes one damaged file
 * per case and expects the open to fail with a matching reason in both the error and the log.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/log/Log.h"
#include "engine/packages/Package.h"
#include "engine/ui/Graphic.h"
#include "tests/engine/packages/PackageFixtures.h"

namespace {

using namespace kn::test;

// Returns null when the open failed. The error is copied out first, because the request itself is
// gone once this function returns.
std::unique_ptr<kn::Package> OpenAndWait(const std::string& path, std::string* error = nullptr) {
    auto request = kn::Package::OpenAsync(path);
    request->Wait();
    EXPECT_TRUE(request->isDone());
    if (error) *error = request->error();
    return request->TakePackage();
}

TEST(Package, OpensOffTheMainThreadAndLoadsTemplatesByName) {
    TempFolder dir;
    WriteZip(dir / "p.zip", GoodMembers());
    auto request = kn::Package::OpenAsync(dir / "p.zip");
    request->Wait();
    ASSERT_TRUE(request->isDone());
    auto package = request->TakePackage();
    ASSERT_NE(package, nullptr) << request->error();
    EXPECT_EQ(package->manifest().kind, "particle");
    EXPECT_EQ(package->manifest().assets.size(), 2u);

    // The package is already open, so the load is expected to be done at the first look, without a
    // wait or an engine step.
    auto load = package->LoadTemplateAsync("hearts");
    ASSERT_TRUE(load->isDone());
    ASSERT_NE(load->asset(), nullptr) << load->error();
    kn::GameObject* hearts = load->asset();
    EXPECT_TRUE(hearts->IsTemplate());
    auto* image = hearts->GetComponent<kn::UiImage>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->sprite.size, (kn::Vec2{8, 8}));  // headless: the size, no texture

    // The same name gives the same template.
    auto again = package->LoadTemplateAsync("hearts");
    ASSERT_TRUE(again->isDone());
    EXPECT_EQ(again->asset(), hearts);
}

// Offline runs: an open is finished when OpenAsync returns, a good package's and a failing
// one's alike, so the frame that polls it first sees it done whatever the machine's load.
TEST(Package, WaitingForOpensFinishesEveryOpenBeforeItReturns) {
    TempFolder dir;
    WriteZip(dir / "p.zip", GoodMembers());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // open below.
    std::ofstream(dir / "broken.zip") << "not a zip";
    // The switch is static and would affect later tests, so it is reset at the end. The loop uses
    // EXPECT and not ASSERT, so a failed check still reaches that reset.
    kn::Package::SetWaitForOpens(true);
    for (const char* name : {"p.zip", "broken.zip", "missing.zip"}) {
        auto request = kn::Package::OpenAsync(dir / name);
        EXPECT_TRUE(request->isDone()) << name;
        EXPECT_EQ(request->TakePackage() != nullptr, std::string(name) == "p.zip") << name << ": " << request->error();
    }
    kn::Package::SetWaitForOpens(false);
}

TEST(Package, ALookupOfAPictureOrAMissingNameReportsAnError) {
    TempFolder dir;
    WriteZip(dir / "p.zip", GoodMembers());
    auto package = OpenAndWait(dir / "p.zip");
    ASSERT_NE(package, nullptr);
    // An asset of the wrong type, a name differing only in case, and an empty name. The messages
    // are compared in full, so a change of wording must be made here too.
    struct Case {
        const char* name;
        const char* error;
    } cases[] = {{"heart", "'heart' is not a scene-object template (it is a picture)"},
                 {"Hearts", "no asset named 'Hearts'"},
                 {"", "no asset named ''"}};
    for (const Case& c : cases) {
        auto load = package->LoadTemplateAsync(c.name);
        ASSERT_TRUE(load->isDone());
        EXPECT_EQ(load->asset(), nullptr);
        EXPECT_EQ(load->error(), c.error);
    }
}

TEST(Package, ClosingReleasesTheTemplatesAndLaterRequestsFindItClosed) {
    TempFolder dir;
    WriteZip(dir / "p.zip", GoodMembers());
    auto package = OpenAndWait(dir / "p.zip");
    ASSERT_NE(package, nullptr);
    auto load = package->LoadTemplateAsync("hearts");
    ASSERT_TRUE(load->isDone());
    ASSERT_NE(load->asset(), nullptr);
    // This request is deliberately not polled before the close; even for a template loaded earlier
    // it must then report the closed package.
    auto pending = package->LoadTemplateAsync("hearts");  // asked before, polled after the close
    package->Close();
    EXPECT_FALSE(package->IsOpen());
    EXPECT_EQ(load->asset(), nullptr) << "the template went with the package";
    ASSERT_TRUE(pending->isDone());
    EXPECT_EQ(pending->asset(), nullptr);
    EXPECT_EQ(pending->error(), "the package is closed");
    package->Close();  // again: nothing happens
}

// The name becomes part of the test's name, write puts the file at the given path (or leaves it
// absent), and reason is a part of the error expected from the open.
struct DamagedCase {
    const char* name;
    std::function<void(const std::string& path)> write;
    const char* reason;
};

void CorruptFirstMemberData(const std::string& path) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // Local header (30 bytes) + "manifest.json" (13): the deflated manifest starts there.
    for (int offset : {45, 50, 55}) {
        file.seekg(offset);
        char c = 0;
        file.read(&c, 1);
        // Exclusive-or with a non-zero value changes the byte whatever it was, so the damage
        // cannot turn out to be no change.
        c = static_cast<char>(c ^ 0x5A);
        // Reading moved the position on by one, and a file stream needs a seek between a read and
        // a write.
        file.seekp(offset);
        file.write(&c, 1);
    }
}

// A PNG header claiming 100000 x 100000 pixels, with no pixels behind it.
std::vector<uint8_t> HugePngHeader() {
    std::vector<uint8_t> png = SolidPng(1, 1, {0, 0, 0, 255});
    // Writes the highest byte first, as PNG stores its numbers: 100000 is 0x000186A0, stored as 00
    // 01 86 A0.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    // Width and height sit at 16 and 20, after the 8-byte signature and the length and type of the
    // first chunk, 4 bytes each.
    put32(16, 100000);
    put32(20, 100000);
    return png;
}

// Works on its own copy of the list. A member of that name keeps its place and gets new bytes; if
// there is none, the new one goes to the end.
Members With(Members members, const std::string& name, std::vector<uint8_t> bytes) {
    for (auto& m : members)
        if (m.first == name) {
            m.second = std::move(bytes);
            return members;
        }
    members.emplace_back(name, std::move(bytes));
    return members;
}

// Drops every member of that name from its own copy; a name that is not there leaves the list
// unchanged.
Members Without(Members members, const std::string& name) {
    std::erase_if(members, [&](const auto& m) { return m.first == name; });
    return members;
}

class DamagedPackage : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedPackage, FailsTheOpenWithALoggedReason) {
    TempFolder dir;
    const std::string path = dir / "p.zip";
    GetParam().write(path);
    // Capturing starts before the open, so the error logged during it is caught.
    kn::LogCapture log;
    std::string error;
    auto package = OpenAndWait(path, &error);
    EXPECT_EQ(package, nullptr);
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    EXPECT_TRUE(log.ContainsPrefix(kn::LogLevel::Error, "package '" + path + "' cannot be opened: "));
}

// Nearly all cases start from the good package and change one thing, so the reason can be traced
// to that change. The last argument names each test after its case, so case names must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPackage,
    ::testing::Values(
        DamagedCase{"MissingFile", [](const std::string&) {}, "no such file"},
        DamagedCase{"NotAZip", [](const std::string& p) { WriteFile(p, Bytes("just some text, not a zip")); },
                    "not a package file"},
        DamagedCase{"Truncated",
                    [](const std::string& p) {
                        WriteZip(p, GoodMembers());
                        // A zip keeps its directory of members at the end, so cutting the file in
                        // half removes it and the file no longer counts as a package.
                        std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
                    },
                    "not a package file"},
        DamagedCase{"DamagedMember",
                    [](const std::string& p) {
                        WriteZip(p, GoodMembers());
                        CorruptFirstMemberData(p);
                    },
                    "damaged"},
        DamagedCase{"NoManifest", [](const std::string& p) { WriteZip(p, Without(GoodMembers(), "manifest.json")); },
                    "there is no manifest.json"},
        DamagedCase{"OtherVersion",
                    [](const std::string& p) {
                        // The manifest is well formed apart from its version, so the refusal can
                        // only come from that number.
                        WriteZip(p, With(GoodMembers(), "manifest.json",
                                         Bytes(Manifest(R"({"name":"hearts","type":"template","path":"templates/hearts.json"})", 2))));
                    },
                    "is of version 2; this program reads version 1"},
        DamagedCase{"ManifestNotJson",
                    [](const std::string& p) { WriteZip(p, With(GoodMembers(), "manifest.json", Bytes("{\"format\":"))); },
                    "the manifest is not JSON"},
        DamagedCase{"MissingMember", [](const std::string& p) { WriteZip(p, Without(GoodMembers(), "pictures/heart.png")); },
                    "the member 'pictures/heart.png' is missing"},
        DamagedCase{"ZipBomb",
                    [](const std::string& p) {
                        // 17 times 2^20 is 17825792 bytes, one MiB over the limit of 16777216.
                        // Repeated spaces pack very small, so the file itself stays tiny and only
                        // the unpacked size can be the ground for refusal.
                        WriteZip(p, With(GoodMembers(), "templates/hearts.json",
                                         std::vector<uint8_t>((size_t{17} << 20), ' ')));
                    },
                    "unpacks to 17825792 bytes, more than the 16777216 allowed"},
        DamagedCase{"ManifestPathLeaves",
                    [](const std::string& p) {
                        // Here the manifest's path climbs out while the archive's member names are
                        // fine; the next two cases put the bad path into the archive itself.
                        WriteZip(p, With(GoodMembers(), "manifest.json",
                                         Bytes(Manifest(R"({"name":"hearts","type":"template","path":"../hearts.json"})"))));
                    },
                    "leaves the package"},
        DamagedCase{"MemberPathLeaves",
                    [](const std::string& p) { WriteZip(p, With(GoodMembers(), "../../evil.sh", Bytes("#!"))); },
                    "the member path '../../evil.sh' leaves the package"},
        DamagedCase{"AbsoluteMemberPath",
                    [](const std::string& p) { WriteZip(p, With(GoodMembers(), "/etc/evil", Bytes("x"))); },
                    "leaves the package"},
        DamagedCase{"PictureTooLarge",
                    [](const std::string& p) { WriteZip(p, With(GoodMembers(), "pictures/heart.png", HugePngHeader())); },
                    "is too large (100000 x 100000)"},
        DamagedCase{"PictureNotAPicture",
                    [](const std::string& p) { WriteZip(p, With(GoodMembers(), "pictures/heart.png", Bytes("GIF89a"))); },
                    "is not a PNG or JPEG picture"},
        DamagedCase{"TemplateWithErrors",
                    [](const std::string& p) {
                        // A template is checked against the package's pictures during the open, so
                        // a wrong sprite name fails there and not at the first load.
                        WriteZip(p, With(GoodMembers(), "templates/hearts.json",
                                         Bytes(R"({"name":"hearts","components":[{"type":"UiImage","sprite":"star"}]})")));
                    },
                    "templates/hearts.json: object 'hearts', UiImage.sprite: no picture named 'star' in the package"},
        DamagedCase{"DuplicateNames",
                    [](const std::string& p) {
                        // The two assets differ in type and path, yet names are shared across
                        // types, so this counts as a duplicate.
                        WriteZip(p, With(GoodMembers(), "manifest.json",
                                         Bytes(Manifest(R"({"name":"heart","type":"template","path":"templates/hearts.json"},
                                                           {"name":"heart","type":"picture","path":"pictures/heart.png"})"))));
                    },
                    "names two assets 'heart'"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
