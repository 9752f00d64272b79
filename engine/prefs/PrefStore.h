#pragma once
// The persistent preference store: one SQLite file mapping a text key to either an integer or a
// text. Every write is on disk when the call returns (unless the store is made for one run
// only), and several processes may use the same file at once. A file that is not a store of ours is reported, never replaced or rewritten.
//
// Thread: a store may be used from any thread (SQLite serialises access to one connection);
// the system uses it from the main thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;

namespace kn {

// A store file that cannot be opened, read or written. The message names the file and carries
// SQLite's own explanation.
class PrefStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PrefStore {
public:
    // OnDisk: every write is on disk when the call returns. ThisRunOnly: for a store that is
    // thrown away when the program ends (a private store of one offline run): writes reach the
    // file (other connections see them at once) but nothing waits for the disk, which on a busy
    // machine can take a tenth of a second a write.
    enum class Durability { OnDisk, ThisRunOnly };

    // Opens the store at `path`, creating the file (and its folders) when missing. Throws
    // PrefStoreError when the file is not a SQLite database, holds a preference table of another
    // shape, or belongs to something else; the file is left as it was.
    explicit PrefStore(std::filesystem::path path, Durability durability = Durability::OnDisk);
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // $KINORA_PREFS when set, else $XDG_DATA_HOME/kinora/prefs.sqlite, else
    // ~/.local/share/kinora/prefs.sqlite. Does not touch the file system.
    static std::filesystem::path DefaultPath();

    const std::filesystem::path& Path() const { return path_; }

    bool HasKey(std::string_view key) const;
    // Empty when the key is absent or holds the other kind of value.
    std::optional<std::int64_t> GetInt(std::string_view key) const;
    std::optional<std::string> GetString(std::string_view key) const;
    // A key holds one value: writing one kind replaces a value of the other kind.
    void SetInt(std::string_view key, std::int64_t value);
    void SetString(std::string_view key, std::string_view value);

    // The process-wide store behind the system's static preference access. Opened at
    // DefaultPath() on first use (throws PrefStoreError when that fails; the next call retries).
    static PrefStore& Current();
    // Replaces the current store (tests point it at a temporary file); nullptr closes it, so the
    // next Current() opens DefaultPath() again. Not to be called while another thread uses it.
    static void SetCurrent(std::unique_ptr<PrefStore> store);

private:
    void RefuseForeignFile() const;
    void OpenAndCheck();
    [[noreturn]] void Fail(std::string_view what) const;

    std::filesystem::path path_;
    Durability durability_ = Durability::OnDisk;
    sqlite3* db_ = nullptr;
};

}  // namespace kn
