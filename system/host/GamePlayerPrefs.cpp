/*
 * Reads and writes preferences by passing each store access as a lambda to one guard, WithStore,
 * which turns exceptions into a log entry and a fallback value. Callers therefore cannot tell a
 * failed read from an absent key.
 */
#include "system/host/GamePlayerPrefs.h"

#include "engine/log/Log.h"
#include "engine/prefs/PrefStore.h"

#include <stdexcept>

namespace kinora {
namespace {

// Runs `action` on the current store; on a store failure logs it and returns `fallback`.
template <class Result, class Action>
Result WithStore(Result fallback, Action action) {
    // Current() is called inside the try so that a failure to open the store is handled like a
    // failed read or write.
    try {
        return action(kn::PrefStore::Current());
    } catch (const kn::PrefStoreError& error) {
        kn::Log::Error(std::string("GamePlayerPrefs: ") + error.what());
    } catch (const std::exception& error) {
        // Out of memory or a file-system error while opening: still not the host's problem.
        kn::Log::Error(std::string("GamePlayerPrefs: ") + error.what());
    }
    return fallback;
}

}  // namespace

bool GamePlayerPrefs::HasKey(std::string_view key) {
    return WithStore(false, [&](kn::PrefStore& store) { return store.HasKey(key); });
}

std::optional<std::string> GamePlayerPrefs::GetString(std::string_view key) {
    return WithStore(std::optional<std::string>(), [&](kn::PrefStore& store) { return store.GetString(key); });
}

std::string GamePlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return GetString(key).value_or(std::string(defaultValue));
}

void GamePlayerPrefs::SetString(std::string_view key, std::string_view value) {
    // The 0 is a dummy: WithStore has to return a value, and a write has none to give.
    WithStore(0, [&](kn::PrefStore& store) {
        store.SetString(key, value);
        return 0;
    });
}

bool GamePlayerPrefs::GetBool(std::string_view key, bool defaultValue) {
    return WithStore(defaultValue, [&](kn::PrefStore& store) {
        // The default covers only an absent key. Without this test a stored 2 and a missing key
        // could not be told apart; 2 must read false even when the default is true.
        if (!store.HasKey(key)) return defaultValue;
        return store.GetInt(key) == 1;
    });
}

void GamePlayerPrefs::SetBool(std::string_view key, bool value) {
    WithStore(0, [&](kn::PrefStore& store) {
        store.SetInt(key, value ? 1 : 0);
        return 0;
    });
}

}  // namespace kinora
