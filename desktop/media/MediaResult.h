#pragma once
// Outcome of a long media job (encoding, merging): the path of the finished file, or why there
// is none. Jobs that run on a worker thread report this instead of throwing across threads.
#include <string>

namespace kinora::desktop {

struct MediaResult {
    bool ok = false;
    std::string path;   // the finished file when ok
    std::string error;  // a clear reason when not ok

    static MediaResult Success(std::string finishedPath) { return {true, std::move(finishedPath), {}}; }
    static MediaResult Failure(std::string reason) { return {false, {}, std::move(reason)}; }
};

}  // namespace kinora::desktop
