#include "engine/prefs/PrefStore.h"

#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace kn {
namespace {

// Marks a database as ours ("KNPF"), so a file of another program is refused, not adopted.
constexpr int kApplicationId = 0x4B4E5046;
// Another process holding the write lock (its own commit, a checkpoint) waits this long at most.
constexpr int kBusyTimeoutMs = 10000;

// One prepared statement, finalized on every path out.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql) {
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    sqlite3_stmt* Get() const { return stmt_; }

    // Binds without copying: the text must outlive the statement's last Step().
    bool BindText(int index, std::string_view text) {
        // An empty view may carry no pointer; SQLite would bind that as NULL, not as "".
        const char* data = text.data() != nullptr ? text.data() : "";
        return sqlite3_bind_text64(stmt_, index, data, text.size(), nullptr, SQLITE_UTF8) == SQLITE_OK;
    }
    bool BindInt(int index, std::int64_t value) {
        return sqlite3_bind_int64(stmt_, index, static_cast<sqlite3_int64>(value)) == SQLITE_OK;
    }
    int Step() { return sqlite3_step(stmt_); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    throw PrefStoreError("preference store: no home folder (HOME is not set) and KINORA_PREFS is not set");
}

std::mutex& CurrentMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<PrefStore>& CurrentSlot() {
    static std::unique_ptr<PrefStore> store;
    return store;
}

}  // namespace

PrefStore::PrefStore(std::filesystem::path path, Durability durability)
    : path_(std::move(path)), durability_(durability) {
    try {
        OpenAndCheck();
    } catch (...) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

PrefStore::~PrefStore() { sqlite3_close_v2(db_); }

std::filesystem::path PrefStore::DefaultPath() {
    if (const char* explicitPath = std::getenv("KINORA_PREFS"); explicitPath != nullptr && explicitPath[0] != '\0') {
        return explicitPath;
    }
    std::filesystem::path dataHome;
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        dataHome = xdg;
    } else {
        dataHome = HomeFolder() / ".local" / "share";
    }
    return dataHome / "kinora" / "prefs.sqlite";
}

void PrefStore::Fail(std::string_view what) const {
    std::string message = "preference store " + path_.string() + ": " + std::string(what);
    if (db_ != nullptr) {
        message += ": ";
        message += sqlite3_errmsg(db_);
    }
    throw PrefStoreError(message);
}

// SQLite takes a file shorter than its header for a new, empty database and would write over
// it; so anything but an empty file must start with the SQLite header before SQLite sees it.
void PrefStore::RefuseForeignFile() const {
    std::error_code error;
    const auto size = std::filesystem::file_size(path_, error);
    if (error || size == 0) return;  // missing (SQLite creates it) or empty: a new store
    constexpr std::string_view kHeader("SQLite format 3\0", 16);
    std::string start(kHeader.size(), '\0');
    std::ifstream in(path_, std::ios::binary);
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    if (!in) {
        if (in.gcount() == 0 && !in.eof()) {
            throw PrefStoreError("preference store " + path_.string() + ": cannot read the file");
        }
        throw PrefStoreError("preference store " + path_.string() + ": file is not a database (too short)");
    }
    if (start != kHeader) {
        throw PrefStoreError("preference store " + path_.string() +
                             ": file is not a database (no SQLite header)");
    }
}

void PrefStore::OpenAndCheck() {
    if (path_.empty()) throw PrefStoreError("preference store: empty file path");
    if (const auto folder = path_.parent_path(); !folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            throw PrefStoreError("preference store " + path_.string() + ": cannot create folder " +
                                 folder.string() + ": " + error.message());
        }
    }
    RefuseForeignFile();
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        if (db_ == nullptr) throw PrefStoreError("preference store " + path_.string() + ": out of memory");
        Fail("cannot open");
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    const bool onDisk = durability_ == Durability::OnDisk;
    // Before the first write, so that making the table waits for the disk only when it must.
    if (!onDisk && sqlite3_exec(db_, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail("cannot set unsynchronised writes");
    }

    // Read before anything writes: a file that is not a database fails here, untouched.
    {
        Statement probe(db_, "SELECT count(*) FROM sqlite_schema");
        if (!probe.Ok() || probe.Step() != SQLITE_ROW) Fail("cannot read the file");
    }

    // Verify (and on a new file create) the table under the write lock, so two processes opening
    // a new file at once create it once.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) Fail("cannot lock");
    try {
        int applicationId = 0;
        {
            Statement query(db_, "PRAGMA application_id");
            if (!query.Ok() || query.Step() != SQLITE_ROW) Fail("cannot read the file");
            applicationId = sqlite3_column_int(query.Get(), 0);
        }
        if (applicationId != 0 && applicationId != kApplicationId) {
            throw PrefStoreError("preference store " + path_.string() +
                                 ": the file is a database of another program");
        }
        std::vector<std::string> tables;
        {
            Statement query(db_, "SELECT name FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%'");
            if (!query.Ok()) Fail("cannot read the file");
            int rc = SQLITE_ROW;
            while ((rc = query.Step()) == SQLITE_ROW) {
                tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(query.Get(), 0)));
            }
            if (rc != SQLITE_DONE) Fail("cannot read the file");
        }
        bool hasPrefs = false;
        for (const auto& name : tables) hasPrefs = hasPrefs || name == "prefs";
        if (hasPrefs) {
            // Expected: key (the primary key) and value, nothing else.
            Statement info(db_, "PRAGMA table_info(prefs)");
            if (!info.Ok()) Fail("cannot read the preference table");
            std::vector<std::pair<std::string, int>> columns;
            int rc = SQLITE_ROW;
            while ((rc = info.Step()) == SQLITE_ROW) {
                columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info.Get(), 1)),
                                     sqlite3_column_int(info.Get(), 5));
            }
            if (rc != SQLITE_DONE) Fail("cannot read the preference table");
            const std::vector<std::pair<std::string, int>> expected{{"key", 1}, {"value", 0}};
            if (columns != expected) {
                throw PrefStoreError("preference store " + path_.string() +
                                     ": the table 'prefs' has the wrong shape (expected columns key, value)");
            }
        } else if (!tables.empty()) {
            throw PrefStoreError("preference store " + path_.string() +
                                 ": the database holds no preference table (a file of another program?)");
        } else {
            // `value` has no declared type, so SQLite keeps each value's own kind (integer or text).
            if (sqlite3_exec(db_,
                             "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
                             "PRAGMA application_id = 1263423558;",
                             nullptr, nullptr, nullptr) != SQLITE_OK) {
                Fail("cannot create the preference table");
            }
        }
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) Fail("cannot commit");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    static_assert(kApplicationId == 1263423558);

    // WAL lets readers of one process go on while another writes. synchronous=FULL syncs the log
    // at every commit, so a write is on disk when Set… returns, even across a power loss (with
    // NORMAL, WAL defers the sync to checkpoints and the last writes could be lost). Writes are
    // few (a handful per theme), so the cost does not matter. A file system without shared memory
    // keeps the rollback journal; FULL is durable there too.
    if (sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail("cannot set the journal mode");
    }
    if (onDisk && sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail("cannot set synchronous writes");
    }
}

bool PrefStore::HasKey(std::string_view key) const {
    Statement query(db_, "SELECT 1 FROM prefs WHERE key = ?1");
    if (!query.Ok() || !query.BindText(1, key)) Fail("cannot read");
    const int rc = query.Step();
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Fail("cannot read");
    return false;
}

std::optional<std::int64_t> PrefStore::GetInt(std::string_view key) const {
    Statement query(db_, "SELECT value FROM prefs WHERE key = ?1");
    if (!query.Ok() || !query.BindText(1, key)) Fail("cannot read");
    const int rc = query.Step();
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) Fail("cannot read");
    if (sqlite3_column_type(query.Get(), 0) != SQLITE_INTEGER) return std::nullopt;
    return static_cast<std::int64_t>(sqlite3_column_int64(query.Get(), 0));
}

std::optional<std::string> PrefStore::GetString(std::string_view key) const {
    Statement query(db_, "SELECT value FROM prefs WHERE key = ?1");
    if (!query.Ok() || !query.BindText(1, key)) Fail("cannot read");
    const int rc = query.Step();
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) Fail("cannot read");
    if (sqlite3_column_type(query.Get(), 0) != SQLITE_TEXT) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query.Get(), 0));
    const int bytes = sqlite3_column_bytes(query.Get(), 0);
    return std::string(text, static_cast<std::size_t>(bytes));
}

// One statement is one transaction: the old value of either kind is replaced atomically.
static constexpr std::string_view kUpsert =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";

void PrefStore::SetInt(std::string_view key, std::int64_t value) {
    Statement write(db_, kUpsert);
    if (!write.Ok() || !write.BindText(1, key) || !write.BindInt(2, value)) Fail("cannot write");
    if (write.Step() != SQLITE_DONE) Fail("cannot write");
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
    Statement write(db_, kUpsert);
    if (!write.Ok() || !write.BindText(1, key) || !write.BindText(2, value)) Fail("cannot write");
    if (write.Step() != SQLITE_DONE) Fail("cannot write");
}

PrefStore& PrefStore::Current() {
    std::lock_guard lock(CurrentMutex());
    auto& slot = CurrentSlot();
    if (!slot) slot = std::make_unique<PrefStore>(DefaultPath());
    return *slot;
}

void PrefStore::SetCurrent(std::unique_ptr<PrefStore> store) {
    std::lock_guard lock(CurrentMutex());
    CurrentSlot() = std::move(store);
}

}  // namespace kn
