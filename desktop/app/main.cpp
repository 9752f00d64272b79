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

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Under a sanitizer its own allocator serves every allocation and glibc's settings mean nothing.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KINORA_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KINORA_SANITIZED_ALLOCATOR 1
#endif
#endif
#ifndef KINORA_SANITIZED_ALLOCATOR
#define KINORA_SANITIZED_ALLOCATOR 0
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__) && !KINORA_SANITIZED_ALLOCATOR
    // Large buffers (decoded pictures, whole files, encoder frames) are mapped on their own and
    // go back to the system when freed. glibc would otherwise raise its threshold to the size of
    // the first such buffer freed, and later ones of that size stay in the heap after use: about
    // 8 MB more at the peak of a render, and a peak that varies from run to run.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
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
