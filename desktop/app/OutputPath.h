#pragma once
// Checks on a file a verb is about to write, made before any work so that a bad output costs
// nothing and nothing of the user's is lost:
//  - a path is given ("" is not one) and it is not a folder;
//  - it is none of the job's inputs, compared as real files (through symbolic and hard links);
//  - its folder exists or can be made, and a file can be created in it;
//  - an existing file is replaced only when asked (-y); -n never replaces one (the convention
//    of media tools).
#include <filesystem>
#include <string>
#include <vector>

namespace kinora::desktop {

enum class Overwrite { Refuse, Replace, Never };

struct OutputVerdict {
    std::string error;  // why the file cannot be written; empty when it can
    bool kept = false;  // -n and the file exists: not an error, nothing is to be done
    std::filesystem::path resolved;  // the real path to write: links and ".." resolved
    bool ok() const { return error.empty() && !kept; }
};

OutputVerdict CheckOutput(const std::filesystem::path& output, const std::vector<std::filesystem::path>& inputs,
                          Overwrite overwrite);

// Removes the partial files a killed run left beside `output` (".<name>.<pid>.<n>.part" of a
// process that no longer runs); returns how many.
int SweepStalePartFiles(const std::filesystem::path& output);

// Whether `a` and `b` are the same file on disk (links followed; false when either is missing).
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace kinora::desktop
