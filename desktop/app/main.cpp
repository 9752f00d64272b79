// The `kinora` command: the desktop host's tools. Each verb lives in its own <Verb>Command
// file and registers itself here with one line.
#include "desktop/app/CheckCommand.h"
#include "desktop/app/Cli.h"
#include "desktop/app/HostCommand.h"
#include "desktop/app/PackCommand.h"
#include "desktop/app/ProbeCommand.h"
#include "desktop/app/RenderCommand.h"
#include "desktop/app/SnapshotCommand.h"
#include "desktop/preview/PreviewCommand.h"

#include "desktop/media/Ffmpeg.h"

#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv) {
    // FFmpeg's own chatter (also from the engine's audio decoding) goes to the log's debug level.
    kinora::desktop::Ffmpeg::RouteLogs();
    CLI::App app{"Kinora desktop host"};
    kinora::desktop::SetUpCommand(app);

    kinora::desktop::RegisterProbeCommand(app);
    kinora::desktop::RegisterHostCommand(app);
    kinora::desktop::RegisterRenderCommand(app);
    kinora::desktop::RegisterSnapshotCommand(app);
    kinora::desktop::RegisterPackCommand(app);
    kinora::desktop::RegisterCheckCommand(app);
    kinora::desktop::RegisterPreviewCommand(app);

    return kinora::desktop::RunCommand(app, argc, argv, std::cout, std::cerr);
}
