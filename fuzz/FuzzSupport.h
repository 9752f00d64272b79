#pragma once
// Shared by the fuzz targets: a finding is reported by aborting with a line that says what
// broke, so libFuzzer keeps the input as a crash.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kinora::fuzz {

[[noreturn]] inline void Finding(std::string_view what) {
    std::fprintf(stderr, "fuzz finding: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

inline void Check(bool ok, std::string_view what) {
    if (!ok) Finding(what);
}

}  // namespace kinora::fuzz
