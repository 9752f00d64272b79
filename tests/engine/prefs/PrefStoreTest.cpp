/*
 * Checks the preference store against real SQLite files in a fresh folder for each test. Values
 * are written and read through one store, through a second one open on the same file, after
 * reopening, and from another process. Files that are not such a store must be refused with an
 * error and keep their bytes. The last tests change environment variables and the store shared by
 * the whole process, so they put both back when done.
 */
#include "engine/prefs/PrefStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class PrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place with a unique ending, so it needs this writable
        // string, and the folder's real name is known only after the call.
        std::string pattern = (fs::path(::testing::TempDir()) / "prefsXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path File(const std::string& name = "prefs.sqlite") const { return dir_ / name; }

    static std::string ReadBytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteBytes(const fs::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    // An ASSERT that fails here returns from this helper only; the calling test goes on. Closing
    // the database matters, since the caller reads the file's bytes next.
    static void RunSql(const fs::path& path, const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    fs::path dir_;
};

// Reading a key as the other kind gives nothing and does not convert: after the text "1" is
// stored, GetInt finds no value, although the text looks like a number.
TEST_F(PrefStoreTest, KeyHoldsOneKindAndWritingTheOtherKindReplacesIt) {
    kn::PrefStore store(File());
    EXPECT_FALSE(store.HasKey("local"));
    EXPECT_EQ(store.GetInt("local"), std::nullopt);
    EXPECT_EQ(store.GetString("local"), std::nullopt);

    store.SetInt("local", 1);
    EXPECT_TRUE(store.HasKey("local"));
    EXPECT_EQ(store.GetInt("local"), 1);
    EXPECT_EQ(store.GetString("local"), std::nullopt);

    store.SetString("local", "1");
    EXPECT_EQ(store.GetString("local"), "1");
    EXPECT_EQ(store.GetInt("local"), std::nullopt);

    store.SetInt("local", -7);
    EXPECT_EQ(store.GetInt("local"), -7);
    EXPECT_EQ(store.GetString("local"), std::nullopt);
}

TEST_F(PrefStoreTest, TextIsStoredExactly) {
    kn::PrefStore store(File());
    // The texts with a NUL inside are given with their length (7 and 3), because a string made
    // from the bare literal would end at the NUL.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"empty", ""},
        {"json", R"({"id":"7","imageList":[{"url":"/sdcard/a b.jpg"}]})"},
        {"quotes'; DROP TABLE prefs; --", "it's \"quoted\""},
        {"unicode", "Grüße, 東京 🎵"},
        {std::string("nul\0key", 7), std::string("a\0b", 3)},
        {"", "the empty key is a key"},
    };
    // Everything is written before anything is read, so a key that was cut short or altered could
    // show up by overwriting another.
    for (const auto& [key, value] : cases) store.SetString(key, value);
    for (const auto& [key, value] : cases) {
        EXPECT_TRUE(store.HasKey(key)) << key;
        EXPECT_EQ(store.GetString(key), value) << key;
    }
    EXPECT_FALSE(store.HasKey("nul")) << "a key ends at its length, not at a NUL";
    EXPECT_EQ(store.GetString("empty"), std::string()) << "empty text is a value";
}

TEST_F(PrefStoreTest, ValuesSurviveClosingAndReopening) {
    {
        kn::PrefStore store(File());
        store.SetString("response", R"({"id":"42"})");
        store.SetInt("soundState", 1);
        // 2 to the power of 40 does not fit in 32 bits, so a value narrowed on its way to the file
        // or back would show.
        store.SetInt("big", 1LL << 40);
    }
    kn::PrefStore reopened(File());
    EXPECT_EQ(reopened.GetString("response"), R"({"id":"42"})");
    EXPECT_EQ(reopened.GetInt("soundState"), 1);
    EXPECT_EQ(reopened.GetInt("big"), 1LL << 40);
}

// A store kept for one run only waits for no disk, but is the same store for everyone else:
// another connection reads its writes at once, and so does the store reopened.
TEST_F(PrefStoreTest, AStoreForOneRunIsSharedAndReopensLikeAnyOther) {
    using D = kn::PrefStore::Durability;
    {
        kn::PrefStore run(File(), D::ThisRunOnly);
        run.SetString("response", R"({"id":"42"})");
        run.SetInt("soundState", 1);
        // Opened while the first store is still open, and with the default durability, so the two
        // kinds meet on one file.
        kn::PrefStore other(File());
        EXPECT_EQ(other.GetString("response"), R"({"id":"42"})");
        // The open store must read this change from the file; a value it had kept in memory would
        // still be 1.
        other.SetInt("soundState", 0);
        EXPECT_EQ(run.GetInt("soundState"), 0);
        // Changes the key from number to text just before closing; after reopening, the old number
        // must be gone as well.
        run.SetString("soundState", "off");
    }
    kn::PrefStore reopened(File(), D::ThisRunOnly);
    EXPECT_EQ(reopened.GetString("response"), R"({"id":"42"})");
    EXPECT_EQ(reopened.GetString("soundState"), "off");
    EXPECT_EQ(reopened.GetInt("soundState"), std::nullopt);
}

TEST_F(PrefStoreTest, CreatesMissingFolders) {
    const fs::path nested = dir_ / "a" / "b" / "prefs.sqlite";
    kn::PrefStore store(nested);
    store.SetInt("k", 3);
    EXPECT_TRUE(fs::exists(nested));
}

// A second process sees what the first wrote, and both may write at the same time.
TEST_F(PrefStoreTest, TwoProcessesShareOneFile) {
    kn::PrefStore parent(File());
    parent.SetString("fromParent", "before fork");

    constexpr int kWrites = 150;
    // The child gets a copy of the parent's open store but must not use it, as an SQLite
    // connection may not be carried across a fork. It opens its own below.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // A failed check in the child would not reach the parent's test result, so the exit code
        // carries it: 2 when the parent's value was not seen, 3 when the store threw, 0 when all
        // went well.
        int code = 0;
        try {
            kn::PrefStore store(File());
            if (store.GetString("fromParent") != "before fork") code = 2;
            for (int i = 0; i < kWrites; ++i) store.SetInt("child" + std::to_string(i), i);
            store.SetString("shared", "child");
        } catch (...) {
            code = 3;
        }
        // Leaves without running destructors, so the copied parent store is not closed from here,
        // and the child does not go on to run the remaining tests.
        _exit(code);
    }
    // Runs while the child is writing, so each side will at times find the file locked and has to
    // wait its turn and not fail.
    for (int i = 0; i < kWrites; ++i) parent.SetString("parent" + std::to_string(i), std::to_string(i));
    int status = 0;
    // Only after the child has ended are all its writes sure to be there for the checks below.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(parent.GetInt("child" + std::to_string(i)), i);
        EXPECT_EQ(parent.GetString("parent" + std::to_string(i)), std::to_string(i));
    }
    EXPECT_EQ(parent.GetString("shared"), "child");
}

struct BadFile {
    const char* name;
    std::string bytes;  // written as the file, unless `sql` builds it
    const char* sql;
    const char* messagePart;
};

class UnreadableStoreTest : public PrefStoreTest, public ::testing::WithParamInterface<BadFile> {};

// A file that is not our store is reported with its path and left exactly as it was.
TEST_P(UnreadableStoreTest, IsReportedAndLeftUnchanged) {
    const BadFile& bad = GetParam();
    const fs::path path = File();
    if (bad.sql != nullptr) RunSql(path, bad.sql);
    else WriteBytes(path, bad.bytes);
    // Taken after the file is complete, so for the rows built with SQL it holds what SQLite itself
    // wrote.
    const std::string before = ReadBytes(path);

    try {
        kn::PrefStore store(path);
        FAIL() << "opened an unreadable store";
    } catch (const kn::PrefStoreError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        EXPECT_NE(message.find(bad.messagePart), std::string::npos) << message;
    }
    EXPECT_EQ(ReadBytes(path), before);
    // SQLite names its side files by adding these endings to the database's path. Finding neither
    // shows that the refused opening left nothing beside the file.
    EXPECT_FALSE(fs::exists(path.string() + "-wal"));
    EXPECT_FALSE(fs::exists(path.string() + "-journal"));
}

// Gives the same bytes on each run: 7, 138, then 269 % 251 = 18, and so on. The first byte already
// differs from the S that opens an SQLite header.
std::string Garbage(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 131 + 7) % 251);
    return bytes;
}

// The header row starts with SQLite's real 16-byte signature, its NUL included, and 4080 more
// bytes bring it to 4096, so it gets past a look at the signature and fails later. The last row
// has a key and value table with a primary key, yet is refused for its application id alone.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableStoreTest,
    ::testing::Values(
        BadFile{"text", "this is not a database, just some notes\n", nullptr, "not a database"},
        BadFile{"garbage", Garbage(8192), nullptr, "not a database"},
        BadFile{"tiny", "x", nullptr, "not a database"},
        BadFile{"headerThenGarbage", std::string("SQLite format 3\0", 16) + Garbage(4080), nullptr, "cannot read"},
        BadFile{"wrongColumns", "", "CREATE TABLE prefs (name TEXT, number INTEGER, text TEXT);", "wrong shape"},
        BadFile{"noPrimaryKey", "", "CREATE TABLE prefs (key TEXT, value);", "wrong shape"},
        BadFile{"otherProgram", "", "CREATE TABLE photos (id INTEGER PRIMARY KEY);", "no preference table"},
        BadFile{"otherApplicationId", "", "PRAGMA application_id = 42; CREATE TABLE prefs (key TEXT PRIMARY KEY, value);",
                "another program"}),
    [](const ::testing::TestParamInfo<BadFile>& p) { return std::string(p.param.name); });

// SQLite takes a file of length zero for a new database, unlike the one-byte file in the table
// above.
TEST_F(PrefStoreTest, AnEmptyFileBecomesAStore) {
    WriteBytes(File(), "");
    kn::PrefStore store(File());
    store.SetString("k", "v");
    EXPECT_EQ(store.GetString("k"), "v");
}

// Remembers variables when made and restores them when it goes out of scope, also when an ASSERT
// ends the test early. It keeps the name pointers without copying the names, so they must outlive
// it, as literals do.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(std::vector<const char*> names) {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            // Unset and empty are kept apart, because the tests treat them as separate cases. The
            // value is copied, since a later setenv may invalidate the pointer from getenv.
            saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
        }
    }
    ~EnvironmentGuard() {
        for (const auto& entry : saved_) {
            if (entry.present) setenv(entry.name, entry.value.c_str(), 1);
            else unsetenv(entry.name);
        }
    }

private:
    struct Entry {
        const char* name;
        bool present;
        std::string value;
    };
    std::vector<Entry> saved_;
};

// Null removes the variable, while an empty text sets it to empty.
void SetOrUnset(const char* name, const char* value) {
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
}

TEST(PrefStoreDefaultPath, FollowsTheEnvironment) {
    EnvironmentGuard guard({"KINORA_PREFS", "XDG_DATA_HOME", "HOME"});
    struct Case {
        const char* prefs;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // KINORA_PREFS names the file itself and wins. Otherwise kinora/prefs.sqlite is added to
    // XDG_DATA_HOME, or to .local/share under HOME. An empty variable counts as unset, and a
    // relative XDG_DATA_HOME is passed over.
    const Case cases[] = {
        {"/tmp/p.sqlite", "/data", "/home/u", "/tmp/p.sqlite"},
        {"", "/data", "/home/u", "/data/kinora/prefs.sqlite"},
        {nullptr, "/data", "/home/u", "/data/kinora/prefs.sqlite"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/kinora/prefs.sqlite"},
        {nullptr, "", "/home/u", "/home/u/.local/share/kinora/prefs.sqlite"},
        {nullptr, "relative/dir", "/home/u", "/home/u/.local/share/kinora/prefs.sqlite"},
    };
    for (const Case& c : cases) {
        // All three are set or removed on each round, so nothing is left from the row before.
        SetOrUnset("KINORA_PREFS", c.prefs);
        SetOrUnset("XDG_DATA_HOME", c.xdg);
        SetOrUnset("HOME", c.home);
        EXPECT_EQ(kn::PrefStore::DefaultPath(), fs::path(c.expected))
            << (c.prefs ? c.prefs : "-") << " " << (c.xdg ? c.xdg : "-");
    }
}

TEST_F(PrefStoreTest, CurrentStoreIsReplaceableAndOpensLazilyAtTheDefaultPath) {
    EnvironmentGuard guard({"KINORA_PREFS"});
    kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(File("set.sqlite")));
    EXPECT_EQ(kn::PrefStore::Current().Path(), File("set.sqlite"));
    kn::PrefStore::Current().SetString("k", "set");

    setenv("KINORA_PREFS", File("default.sqlite").c_str(), 1);
    // Drops the current store without opening another, which the missing file on the next line
    // shows. The first call of Current() then opens one at the path the variable gives by that
    // time.
    kn::PrefStore::SetCurrent(nullptr);
    EXPECT_FALSE(fs::exists(File("default.sqlite")));
    EXPECT_EQ(kn::PrefStore::Current().Path(), File("default.sqlite"));
    EXPECT_FALSE(kn::PrefStore::Current().HasKey("k"));
    // Lets go of the store before the fixture removes its folder, so that later tests do not
    // inherit it.
    kn::PrefStore::SetCurrent(nullptr);
}

}  // namespace
