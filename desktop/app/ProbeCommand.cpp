/*
 * Declares the verb and, once it is parsed, prints the length MediaProbe gives for the file; a
 * MediaError becomes a message and a failure status.
 */
#include "desktop/app/ProbeCommand.h"

#include "desktop/app/Cli.h"
#include "desktop/media/MediaError.h"
#include "desktop/terminal/TerminalText.h"
#include "desktop/media/MediaProbe.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace kinora::desktop {

void RegisterProbeCommand(CLI::App& app) {
    // Shared with the callback, which runs after this function has returned.
    auto file = std::make_shared<std::string>();
    CLI::App* probe = app.add_subcommand("probe", "Print the length of a media file in seconds");
    probe->add_option("FILE", *file, "Audio or video file")->required();
    probe->callback([file] {
        try {
            std::cout << MediaProbe::DurationText(*file) << '\n';
        } catch (const MediaError& e) {
            std::cerr << "kinora probe: " << TerminalText(e.what()) << '\n';
            EndVerb(kExitFailed);
        }
    });
}

}  // namespace kinora::desktop
