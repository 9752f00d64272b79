// Ctrl-C or a kill during `kinora render` leaves nothing behind: no run folder in the temporary
// folder, no partial file beside the output; folders and partial files of runs that were killed
// before they could clean up are swept by the next run.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/desktop/app/VerbTestSupport.h"

// Runs the built executable as a separate process with its temporary folder redirected into a
// scratch folder, then checks what is left on disk. The parameterised test spawns a long render
// directly, waits for its run folder, sends one signal and reads the wait status. The other test
// plants leftovers named after a dead and a living process id, runs a short render to completion
// and checks which of them remain. Both depend on the kinora-run- prefix and on the process id
// inside the names.
extern char** environ;

namespace kinora::desktop::test {
namespace {

namespace fs = std::filesystem;

int RunFolders(const fs::path& tmp) {
    int n = 0;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that adds 0 or 1.
    for (const auto& e : fs::directory_iterator(tmp)) n += e.path().filename().string().rfind("kinora-run-", 0) == 0;
    return n;
}

class Cleanup : public ::testing::TestWithParam<int> {};

TEST_P(Cleanup, AnInterruptedRenderRemovesItsFiles) {
    ThemeFolder f;
    const fs::path tmp = f.dir.Path() / "tmp";
    fs::create_directories(tmp);
    // Twenty seconds of music keep the render busy when the signal comes; a render that had
    // already finished would not exit with the signal's status.
    const std::string theme = f.Theme(f.Simple(2, f.Music("m.wav", 20.0)));
    const std::string out = f.File("out/o.mp4");
    const std::string env = "TMPDIR=" + tmp.string();
    const char* argv[] = {KINORA_EXECUTABLE, "render", theme.c_str(), "-o", out.c_str(), "-q", "--quality", "low", nullptr};
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    // posix_spawn takes the whole environment rather than additions to it, so the inherited
    // entries are copied first. The vector stores a pointer into env, which must stay alive until
    // the spawn.
    envp.push_back(const_cast<char*>(env.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, KINORA_EXECUTABLE, nullptr, nullptr, const_cast<char**>(argv), envp.data()), 0);
    // The process is outside the test's clock: wait (polling) until its run folder exists.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (RunFolders(tmp) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(RunFolders(tmp), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, GetParam());
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A process ended by a signal's default action does not count as exited, so this holds only if
    // the program catches the signal and exits itself.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal, without cleaning up";
    // SIGINT is 2 and SIGTERM is 15, so the expected statuses are 130 and 143.
    EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam());
    EXPECT_EQ(RunFolders(tmp), 0);
    EXPECT_FALSE(fs::exists(out));
    // The output folder may or may not have been made by then, and is_empty throws on a missing
    // path.
    if (fs::exists(f.File("out"))) {
        EXPECT_TRUE(fs::is_empty(f.File("out")));
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, Cleanup, ::testing::Values(SIGINT, SIGTERM));

TEST(Cleanup, StaleFilesOfKilledRunsAreSwept) {
    ThemeFolder f;
    const fs::path tmp = f.dir.Path() / "tmp";
    fs::create_directories(tmp / "kinora-run-2147483646-abcdef");  // no such process
    std::ofstream(tmp / "kinora-run-2147483646-abcdef" / "prefs.sqlite") << "x";
    // The test's own process id stands for a running one, since this process outlives the command
    // it starts.
    fs::create_directories(tmp / ("kinora-run-" + std::to_string(getpid()) + "-live01"));  // a live run
    const std::string theme = f.Theme(f.Simple(1, f.Music("m.wav", 0.3)));
    std::ofstream(f.File(".o.mp4.2147483646.0.part")) << "left by a killed merge";
    std::ofstream(f.File(".o.mp4." + std::to_string(getpid()) + ".0.part")) << "a merge that runs";
    const CommandResult r = RunCommand("TMPDIR=" + Quote(tmp.string()) + " " + Quote(KINORA_EXECUTABLE) + " render " +
                                           Quote(theme) + " --quality low -o " + Quote(f.File("o.mp4")),
                                       true);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(fs::exists(tmp / "kinora-run-2147483646-abcdef"));
    EXPECT_TRUE(fs::exists(tmp / ("kinora-run-" + std::to_string(getpid()) + "-live01")));
    EXPECT_FALSE(fs::exists(f.File(".o.mp4.2147483646.0.part")));
    EXPECT_TRUE(fs::exists(f.File(".o.mp4." + std::to_string(getpid()) + ".0.part")));
}

}  // namespace
}  // namespace kinora::desktop::test
