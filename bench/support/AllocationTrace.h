#pragma once
// Counts the heap allocations of the benchmark binary that links this file, and, while asked,
// finds where they come from. Link `kinora_bench_allocations` into that binary only: it
// replaces operator new and interposes malloc, calloc and realloc.
//
// Counted: every operator new on any thread (our C++ code and the C++ libraries), and every
// malloc / calloc / realloc on the thread that called MarkMainThread (the C libraries we call
// on the frame's thread: FreeType, HarfBuzz, FFmpeg, the GL driver's main-thread part).
//
// Sites: between StartSites and StopSites each counted allocation of the main thread records its
// call stack (up to 24 frames); PrintSites writes the sites, most frequent first, with their
// frames as functions, files and lines (through addr2line, after the run). The recording itself
// does not allocate (a fixed table), so it does not change what it counts.
#include <cstdio>

namespace kn::bench {

// The calling thread is the one whose malloc calls are counted and whose sites are recorded.
void MarkMainThread();

// operator new so far, on any thread.
long Allocations();
// operator new on the main thread so far.
long MainThreadAllocations();
// malloc, calloc and realloc (not through operator new) on the main thread so far.
long MainThreadMallocs();

void StartSites();
void StopSites();
// The recorded sites, each with its count divided by `frames` (allocations a frame), at most
// `top` of them; frames of the allocator and of the standard library's internals are left out.
void PrintSites(std::FILE* out, int top, double frames);

}  // namespace kn::bench
