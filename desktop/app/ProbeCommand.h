#pragma once
// `kinora probe FILE`: prints the length of a media file in seconds, exactly as the host's
// "getDuration" answers it; exits with 1 and a message on standard error when the file cannot
// be read.
namespace CLI {
class App;
}

namespace kinora::desktop {

void RegisterProbeCommand(CLI::App& app);

}  // namespace kinora::desktop
