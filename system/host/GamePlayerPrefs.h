#pragma once
// Typed access to the process-wide preference store (kn::PrefStore::Current()). Every call
// reads or writes the store at once; nothing is cached, so a value written by another Part, a
// previous run or another process is seen on the next call.
//
// Rules: a flag is stored as the integer 1 or 0 and reads true exactly when the stored value is
// the integer 1 (2, 0, or a text under the key read false, whatever the default). A text read
// gives the stored text, the empty text included; a key that is absent, or holds an integer,
// gives the default (or "no text", std::nullopt, when the caller passes none).
//
// A store that cannot be opened, read or written is logged at error level ("GamePlayerPrefs: "
// and the store's message); the read then answers as for an absent key and the write is lost.
// The system goes on, as with every run-time failure.
#include <optional>
#include <string>
#include <string_view>

namespace kinora {

class GamePlayerPrefs {
public:
    static bool HasKey(std::string_view key);

    static std::optional<std::string> GetString(std::string_view key);
    static std::string GetString(std::string_view key, std::string_view defaultValue);
    static void SetString(std::string_view key, std::string_view value);

    static bool GetBool(std::string_view key, bool defaultValue = false);
    static void SetBool(std::string_view key, bool value);
};

}  // namespace kinora
