// Runs one fuzz target's entry point, outside libFuzzer, over every input kept for it: the
// findings fixed so far (fuzz/regressions/<target>) and the seeds (fuzz/corpus/<target>). A
// finding aborts, so a regression fails this test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Weak, so a target that does not define it still links; the address is then null, which Replay
// checks before calling.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

// A folder that does not exist gives an empty list. The order in which a directory is read is
// unspecified, so the paths are sorted to make every run replay alike.
std::vector<fs::path> Inputs(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

void Replay(const fs::path& folder) {
    if (LLVMFuzzerInitialize) {
        // A function-local static runs its initialiser once per process, although both tests below
        // call Replay.
        static const bool initialised = [] {
            int argc = 0;
            char** argv = nullptr;
            LLVMFuzzerInitialize(&argc, &argv);
            return true;
        }();
        (void)initialised;
    }
    for (const fs::path& file : Inputs(folder)) {
        SCOPED_TRACE(file.string());
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

const fs::path kFuzz = fs::path(KINORA_SOURCE_ROOT) / "fuzz";

// An empty or absent regressions folder passes, whereas SeedsPass insists on at least one input.
TEST(KINORA_FUZZ_SUITE, FixedFindingsStayFixed) { Replay(kFuzz / "regressions" / KINORA_FUZZ_TARGET); }

TEST(KINORA_FUZZ_SUITE, SeedsPass) {
    ASSERT_FALSE(Inputs(kFuzz / "corpus" / KINORA_FUZZ_TARGET).empty()) << "no seeds for " << KINORA_FUZZ_TARGET;
    Replay(kFuzz / "corpus" / KINORA_FUZZ_TARGET);
}

}  // namespace
