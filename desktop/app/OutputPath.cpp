/*
 * Decides whether a verb may write its output, and clears partial files left by dead processes.
 * CheckOutput goes from the path itself to the inputs, the overwrite choice and finally the
 * folder, and returns at the first obstacle. Folders are made and the write is tried only after
 * the earlier checks have passed, so a refused output leaves the disk as it was.
 */
#include "desktop/app/OutputPath.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "desktop/terminal/TerminalText.h"

namespace kinora::desktop {
namespace {

namespace fs = std::filesystem;

std::string Shown(const fs::path& p) { return TerminalText(p.string()); }

}  // namespace

// Compares device and inode numbers, which are equal for two names of one file, whether the names
// are hard links or reached through symbolic ones.
bool SameFile(const fs::path& a, const fs::path& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

OutputVerdict CheckOutput(const fs::path& output, const std::vector<fs::path>& inputs, Overwrite overwrite) {
    OutputVerdict verdict;
    if (output.empty()) {
        verdict.error = "no output file given (the output path is empty)";
        return verdict;
    }
    std::error_code ec;
    // The real path: links in the folders and ".." resolved the way writing will resolve them
    // once missing folders are made.
    const fs::path absolute = fs::weakly_canonical(fs::absolute(output, ec), ec);
    // Set before the error is looked at, so a verdict that refuses the file may carry a path too;
    // callers go by ok().
    verdict.resolved = absolute;
    if (ec) {
        verdict.error = "cannot use the output " + Shown(output) + ": " + ec.message();
        return verdict;
    }
    // A path ending in a slash, such as "out/", has no file name and is refused even when no such
    // folder exists.
    if (!output.has_filename() || fs::is_directory(absolute, ec)) {
        verdict.error = "the output " + Shown(output) + " is a folder, not a file";
        return verdict;
    }
    // Comes before the overwrite choice, so even -y cannot replace an input. An output that does
    // not exist yet matches nothing.
    for (const fs::path& input : inputs) {
        if (SameFile(absolute, input)) {
            verdict.error = "the output " + Shown(output) + " is one of the job's inputs (" + Shown(input) +
                            "); it would be destroyed";
            return verdict;
        }
    }
    // symlink_status does not follow the link, so a link whose target is missing still counts as
    // an existing output.
    const bool exists = fs::exists(fs::symlink_status(absolute, ec));
    if (exists) {
        if (!fs::is_regular_file(absolute, ec) && !fs::is_symlink(fs::symlink_status(absolute, ec))) {
            verdict.error = "the output " + Shown(output) + " is not a regular file";
            return verdict;
        }
        if (overwrite == Overwrite::Never) {
            verdict.kept = true;
            return verdict;
        }
        if (overwrite == Overwrite::Refuse) {
            verdict.error = "the output " + Shown(output) + " exists; give -y to replace it (or -n to keep it)";
            return verdict;
        }
    }
    const fs::path folder = absolute.parent_path();
    fs::create_directories(folder, ec);
    // The folder itself is tested, because create_directories also returns false when the folder
    // was already there.
    if (!fs::is_directory(folder)) {
        verdict.error = "cannot make the folder " + Shown(folder) + (ec ? ": " + ec.message() : "");
        return verdict;
    }
    // Whether the file can be written at all is only known by trying: a small file of our own
    // in the same folder, removed at once (the output itself is never touched here).
    const fs::path probe = folder / (".kinora-write-test-" + std::to_string(::getpid()));
    // O_EXCL makes the open fail if the name is taken, so no existing file is opened and then
    // unlinked; the process id keeps simultaneous runs apart.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        verdict.error = "cannot write in the folder " + Shown(folder) + ": " + std::strerror(errno);
        return verdict;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    if (exists && ::access(absolute.c_str(), W_OK) != 0) {
        verdict.error = "cannot replace " + Shown(output) + ": " + std::strerror(errno);
        return verdict;
    }
    return verdict;
}

int SweepStalePartFiles(const fs::path& output) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(output, ec);
    if (ec) return 0;
    const std::string prefix = "." + absolute.filename().string() + ".";
    int removed = 0;
    for (const auto& entry : fs::directory_iterator(absolute.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        // For "clip.mp4" the prefix is ".clip.mp4.", and ".clip.mp4.4321.0.part" passes with 4321
        // as the process id. The length test demands something between prefix and ".part".
        if (name.size() <= prefix.size() + 5 || name.rfind(prefix, 0) != 0 ||
            name.compare(name.size() - 5, 5, ".part") != 0)
            continue;
        const char* digits = name.c_str() + prefix.size();
        char* end = nullptr;
        const long pid = std::strtol(digits, &end, 10);
        // A process id of zero or less must not reach kill(), where it would address a group of
        // processes.
        if (end == digits || *end != '.' || pid <= 0) continue;
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) continue;
        // Signal 0 sends nothing and only asks whether the process exists. Any failure other than
        // ESRCH, such as a lack of permission, means it may still run, and the file stays.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        if (::unlink(entry.path().c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace kinora::desktop
