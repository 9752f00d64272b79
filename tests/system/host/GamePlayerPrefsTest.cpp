/*
 * Checks the flag and text preferences that GamePlayerPrefs keeps in the process-wide current
 * PrefStore. The fixture installs a store on a file in a temporary folder, and the tests then
 * compare what GamePlayerPrefs reports with what reached that file by other routes: the raw store,
 * a second connection, a reopened store, a child process. One test swaps in a damaged file to pin
 * down the behaviour on failure. The last test fixes the text behind the key constants.
 */
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"

#include "engine/log/Log.h"
#include "engine/prefs/PrefStore.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using kinora::ConstantStrings;
using kinora::GamePlayerPrefs;

namespace {

// Each test gets its own store file as the current store; nothing touches the user's own.
class GamePlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable string;
        // afterwards pattern holds the real folder name.
        std::string pattern = (fs::path(::testing::TempDir()) / "gppXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        const char* previous = std::getenv("KINORA_PREFS");
        // Copied into a string at once, because the pointer from getenv may not survive the setenv
        // below.
        savedPrefsEnv_ = previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
        // When no store is current, the one named by this variable is opened, so it too must point
        // into the temporary folder.
        setenv("KINORA_PREFS", (dir_ / "default.sqlite").c_str(), 1);
        kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(StorePath()));
    }
    void TearDown() override {
        // The store is released before its folder is deleted.
        kn::PrefStore::SetCurrent(nullptr);
        // A variable that was absent is unset again, not set to empty, since the two are different
        // states for later readers.
        if (savedPrefsEnv_) setenv("KINORA_PREFS", savedPrefsEnv_->c_str(), 1);
        else unsetenv("KINORA_PREFS");
        fs::remove_all(dir_);
    }

    fs::path StorePath() const { return dir_ / "prefs.sqlite"; }
    // Restarting the application: the store is closed and opened again from its file.
    void Restart() {
        // Cleared first because make_unique runs before SetCurrent: without this line the new
        // store would open while the old one still held the file.
        kn::PrefStore::SetCurrent(nullptr);
        kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(StorePath()));
    }

    fs::path dir_;
    std::optional<std::string> savedPrefsEnv_;
};

enum class Stored { Nothing, Int, Text };

// One row of the flag table. The number counts only for Stored::Int and the text only for
// Stored::Text; with Stored::Nothing the key is never written.
struct FlagCase {
    Stored kind;
    std::int64_t number;
    const char* text;
    bool defaultValue;
    bool expected;
};

// A flag reads true exactly when the stored value is the integer 1; the default only answers
// for an absent key.
TEST_F(GamePlayerPrefsTest, FlagRules) {
    // The row with 1LL << 32 | 1 stores 4294967297, whose low 32 bits equal 1, so a read that
    // narrowed the value to 32 bits would wrongly report true. The text "1" is not the integer 1
    // and reads false. Rows expecting false mostly use a true default, so that the default cannot
    // be what answered.
    const FlagCase cases[] = {
        {Stored::Nothing, 0, nullptr, false, false},
        {Stored::Nothing, 0, nullptr, true, true},
        {Stored::Int, 1, nullptr, false, true},
        {Stored::Int, 1, nullptr, true, true},
        {Stored::Int, 0, nullptr, true, false},
        {Stored::Int, 0, nullptr, false, false},
        {Stored::Int, 2, nullptr, true, false},
        {Stored::Int, -1, nullptr, true, false},
        {Stored::Int, 1LL << 32 | 1, nullptr, true, false},
        {Stored::Text, 0, "1", true, false},
        {Stored::Text, 0, "true", true, false},
        {Stored::Text, 0, "", true, false},
    };
    int row = 0;
    for (const FlagCase& c : cases) {
        // A fresh key for each row keeps an earlier row's value from answering. The counter moves
        // on here, hence row - 1 in the failure message.
        const std::string key = "flag" + std::to_string(row++);
        auto& store = kn::PrefStore::Current();
        if (c.kind == Stored::Int) store.SetInt(key, c.number);
        if (c.kind == Stored::Text) store.SetString(key, c.text);
        EXPECT_EQ(GamePlayerPrefs::GetBool(key, c.defaultValue), c.expected) << "row " << row - 1;
    }
}

TEST_F(GamePlayerPrefsTest, IsMusicDefaultsToTrueUntilSwitchedOff) {
    EXPECT_TRUE(GamePlayerPrefs::GetBool(ConstantStrings::IS_MUSIC, true));
    GamePlayerPrefs::SetBool(ConstantStrings::IS_MUSIC, false);
    EXPECT_FALSE(GamePlayerPrefs::GetBool(ConstantStrings::IS_MUSIC, true));
    // Read from the raw store under the literal key, which pins both the stored form, 0 or 1, and
    // the key name.
    EXPECT_EQ(kn::PrefStore::Current().GetInt("isMusic"), 0);
    GamePlayerPrefs::SetBool(ConstantStrings::IS_MUSIC, true);
    EXPECT_EQ(kn::PrefStore::Current().GetInt("isMusic"), 1);
    // The default is now false, so the true must come from the stored 1.
    EXPECT_TRUE(GamePlayerPrefs::GetBool(ConstantStrings::IS_MUSIC, false));
}

TEST_F(GamePlayerPrefsTest, TextRules) {
    EXPECT_FALSE(GamePlayerPrefs::HasKey(ConstantStrings::PARTICLE_CAT));
    // With a default the absent key yields that default; without one it yields an empty optional.
    EXPECT_EQ(GamePlayerPrefs::GetString(ConstantStrings::PARTICLE_CAT, "general"), "general");
    EXPECT_EQ(GamePlayerPrefs::GetString(ConstantStrings::RES), std::nullopt);

    GamePlayerPrefs::SetString(ConstantStrings::PARTICLE_CAT, "");
    EXPECT_TRUE(GamePlayerPrefs::HasKey(ConstantStrings::PARTICLE_CAT));
    // A stored empty string is a value, so it wins over the default, and without a default it is
    // an empty string rather than nullopt.
    EXPECT_EQ(GamePlayerPrefs::GetString(ConstantStrings::PARTICLE_CAT, "general"), "");
    EXPECT_EQ(GamePlayerPrefs::GetString(ConstantStrings::PARTICLE_CAT), std::string());

    GamePlayerPrefs::SetString("screenFlag", "true");
    EXPECT_EQ(GamePlayerPrefs::GetString("screenFlag"), "true");

    // A key that holds a flag holds no text.
    GamePlayerPrefs::SetBool("screenFlag", true);
    EXPECT_EQ(GamePlayerPrefs::GetString("screenFlag", "none"), "none");
    EXPECT_EQ(GamePlayerPrefs::GetString("screenFlag"), std::nullopt);
    EXPECT_TRUE(GamePlayerPrefs::GetBool("screenFlag", false));
}

// No cache: a write through any other connection to the file is seen by the next read.
TEST_F(GamePlayerPrefsTest, ReadsGoToTheStoreEveryTime) {
    kn::PrefStore other(StorePath());
    // Reading before the write matters: a cache would remember this false and fail the next check.
    EXPECT_FALSE(GamePlayerPrefs::GetBool("assetClick", false));
    other.SetInt("assetClick", 1);
    EXPECT_TRUE(GamePlayerPrefs::GetBool("assetClick", false));
    other.SetString(ConstantStrings::AUD, "/music/b.mp3");
    EXPECT_EQ(GamePlayerPrefs::GetString(ConstantStrings::AUD), "/music/b.mp3");
}

TEST_F(GamePlayerPrefsTest, ValuesSurviveARestart) {
    const std::string description = R"({"id":"42","imageList":[{"url":"/a.jpg"}]})";
    GamePlayerPrefs::SetString(ConstantStrings::RES, description);
    GamePlayerPrefs::SetBool(ConstantStrings::LOCAL, true);
    GamePlayerPrefs::SetBool(ConstantStrings::SND_STATE, false);
    Restart();
    EXPECT_EQ(GamePlayerPrefs::GetString(ConstantStrings::RES), description);
    EXPECT_TRUE(GamePlayerPrefs::GetBool(ConstantStrings::LOCAL, false));
    // Shows that the false below was really stored and survived, as an absent key would give the
    // default true.
    EXPECT_TRUE(GamePlayerPrefs::HasKey(ConstantStrings::SND_STATE));
    EXPECT_FALSE(GamePlayerPrefs::GetBool(ConstantStrings::SND_STATE, true));
}

// The start scene of one run stores the description; the theme scene of another process reads it.
TEST_F(GamePlayerPrefsTest, ValuesWrittenByAnotherProcessAreRead) {
    // Closed before the fork because an SQLite connection must not be carried into a child
    // process; each side opens its own.
    kn::PrefStore::SetCurrent(nullptr);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        kn::Log::SetConsoleEnabled(false);
        kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(StorePath()));
        GamePlayerPrefs::SetString(ConstantStrings::RES, R"({"id":"from child"})");
        GamePlayerPrefs::SetBool("tikvol", true);
        // An expectation failing in the child would not reach the parent's test result, so the
        // outcome travels in the exit status.
        const bool ok = GamePlayerPrefs::GetBool("tikvol", false);
        // Leaves without running the exit handlers or destructors inherited from the parent. The
        // writes therefore have to be in the file already, without relying on the store being
        // closed.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    // Waiting for the child guarantees that its writes are done before the parent reads.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(StorePath()));
    EXPECT_EQ(GamePlayerPrefs::GetString(ConstantStrings::RES), R"({"id":"from child"})");
    EXPECT_TRUE(GamePlayerPrefs::GetBool("tikvol", false));
}

// An unreadable store is logged; reads answer as for an absent key, writes are dropped, the
// file stays as it was and nothing is thrown to the caller.
TEST_F(GamePlayerPrefsTest, UnreadableStoreIsLoggedAndLeftAlone) {
    const fs::path broken = dir_ / "broken.sqlite";
    {
        // The inner block closes the stream, so the text is on disk before anything opens the
        // file.
        std::ofstream out(broken, std::ios::binary);
        out << "definitely not a database";
    }
    setenv("KINORA_PREFS", broken.c_str(), 1);
    // With no current store, the next access opens the one named by KINORA_PREFS, here the damaged
    // file.
    kn::PrefStore::SetCurrent(nullptr);

    kn::LogCapture capture;
    EXPECT_TRUE(GamePlayerPrefs::GetBool(ConstantStrings::IS_MUSIC, true));
    EXPECT_EQ(GamePlayerPrefs::GetString(ConstantStrings::EQUALIZER_CAT, "general"), "general");
    EXPECT_EQ(GamePlayerPrefs::GetString(ConstantStrings::RES), std::nullopt);
    EXPECT_FALSE(GamePlayerPrefs::HasKey(ConstantStrings::RES));
    EXPECT_NO_THROW(GamePlayerPrefs::SetString(ConstantStrings::RES, "{}"));
    EXPECT_NO_THROW(GamePlayerPrefs::SetBool(ConstantStrings::LOCAL, true));

    const auto errors = capture.Texts(kn::LogLevel::Error);
    // Six accesses above, six lines: the failure is reported for each access and not only the
    // first time.
    ASSERT_EQ(errors.size(), 6u);
    for (const auto& line : errors) {
        // rfind with position 0 can only match at the start, so a result of 0 means the line
        // begins with this text.
        EXPECT_EQ(line.rfind("GamePlayerPrefs: preference store " + broken.string(), 0), 0u) << line;
        EXPECT_NE(line.find("not a database"), std::string::npos) << line;
    }
    std::ifstream in(broken, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "definitely not a database");
}

TEST(ConstantStrings, Values) {
    // The keys among these name saved values. Changing such a text would make whatever was saved
    // under the old one read as absent.
    const std::pair<std::string_view, const char*> table[] = {
        {ConstantStrings::RES, "response"},
        {ConstantStrings::LOCAL, "local"},
        {ConstantStrings::THEMECONFIG, "themeconfig"},
        {ConstantStrings::AUD, "audioPath"},
        {ConstantStrings::THEMEAUDIO, "themeAudio"},
        {ConstantStrings::VID_LOCAL, "videoPathlocal"},
        {ConstantStrings::VID, "videoPath"},
        {ConstantStrings::PARTICLE_CAT, "particlecat"},
        {ConstantStrings::EQUALIZER_CAT, "equalizercat"},
        {ConstantStrings::THEME_PATH, "themePath"},
        {ConstantStrings::SND_STATE, "soundState"},
        {ConstantStrings::IS_MUSIC, "isMusic"},
        {ConstantStrings::SAVE_STR, "saving video"},
        {ConstantStrings::PRV_STR, "creating preview"},
    };
    for (const auto& [constant, value] : table) EXPECT_EQ(constant, value);
}

}  // namespace
