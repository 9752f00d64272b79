/*
 * Replaces the program's allocation functions so that calls are counted and, while recording is
 * on, main-thread calls are tallied by call stack. Each hook passes through CountNew or
 * CountMalloc, which may call Record to fill one fixed table, and then gets its memory straight
 * from glibc. PrintSites later turns that table's raw addresses into functions and lines and
 * merges stacks that read alike. The thread to measure calls MarkMainThread first, then
 * StartSites, the work, StopSites and PrintSites.
 */
#include "bench/support/AllocationTrace.h"

#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

extern "C" {
// glibc's own entry points. Calling them directly keeps the hooks below from re-entering
// themselves, and keeps one operator new from also counting as a malloc.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {

// Counts operator new on any thread, while the next two cover marked threads only. Relaxed order
// is enough, since no other data is published through these counters.
std::atomic<long> gNew{0};
std::atomic<long> gMainNew{0};
std::atomic<long> gMainMalloc{0};
std::atomic<bool> gRecording{false};
thread_local bool tMain = false;
// Set while Record runs: anything the unwinder allocates would otherwise enter Record again
// without end.
thread_local bool tInHook = false;

// Frames beyond this depth are cut off, so stacks that differ only further out share one site.
constexpr int kDepth = 24;
constexpr int kSites = 1 << 15;  // a power of two
// One distinct call stack and how often it allocated. A hash of 0 marks a free slot, and only the
// first `depth` entries of frames are filled.
struct Site {
    uint64_t hash = 0;
    int depth = 0;
    bool viaNew = false;
    long count = 0;
    void* frames[kDepth];
};
// A fixed table, so recording needs no memory for its own entries. It has no lock: only one thread
// may be marked as main.
Site gSites[kSites];
long gUnrecorded = 0;  // the table was full

// Must stay a real call: inlined, it would have no frame of its own, and dropping two frames would
// lose one of the caller's.
__attribute__((noinline)) void Record(bool viaNew) {
    void* frames[kDepth + 2];
    const int n = backtrace(frames, kDepth + 2);
    // The first two frames are this function and the allocation function.
    const int depth = std::max(0, n - 2);
    // The two starting values give the same stack separate sites for new and malloc.
    uint64_t hash = 1469598103934665603ull ^ (viaNew ? 1u : 2u);
    for (int i = 0; i < depth; ++i) hash = (hash ^ reinterpret_cast<uintptr_t>(frames[i + 2])) * 1099511628211ull;
    // 0 is reserved for free slots.
    if (hash == 0) hash = 1;
    // Linear probing: the mask wraps the index, so with low bits 32767 the first probe reads slot
    // 32767 and the second slot 0. Slots are not released, so reaching a free one proves the stack
    // is new. Equal hashes are taken as equal stacks.
    for (int probe = 0; probe < kSites; ++probe) {
        Site& s = gSites[(hash + static_cast<uint64_t>(probe)) & (kSites - 1)];
        if (s.hash == hash) {
            ++s.count;
            return;
        }
        if (s.hash == 0) {
            s.hash = hash;
            s.depth = depth;
            s.viaNew = viaNew;
            s.count = 1;
            std::memcpy(s.frames, frames + 2, sizeof(void*) * static_cast<size_t>(depth));
            return;
        }
    }
    ++gUnrecorded;
}

void CountNew() {
    gNew.fetch_add(1, std::memory_order_relaxed);
    if (!tMain || tInHook) return;
    gMainNew.fetch_add(1, std::memory_order_relaxed);
    if (gRecording.load(std::memory_order_relaxed)) {
        tInHook = true;
        Record(true);
        tInHook = false;
    }
}

// Has no all-thread total, unlike CountNew. Calls made while Record runs are left out, so the
// tracing does not count itself.
void CountMalloc() {
    if (!tMain || tInHook) return;
    gMainMalloc.fetch_add(1, std::memory_order_relaxed);
    if (gRecording.load(std::memory_order_relaxed)) {
        tInHook = true;
        Record(false);
        tInHook = false;
    }
}

void* NewOf(std::size_t size) {
    CountNew();
    // A request for 0 bytes becomes 1, because malloc(0) may return null and that would be taken
    // here for a failure.
    if (void* p = __libc_malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AlignedNewOf(std::size_t size, std::align_val_t alignment) {
    CountNew();
    if (void* p = __libc_memalign(static_cast<size_t>(alignment), size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return NewOf(size); }
void* operator new[](std::size_t size) { return NewOf(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    CountNew();
    return __libc_malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    CountNew();
    return __libc_malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t a) { return AlignedNewOf(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AlignedNewOf(size, a); }
// Every form of new above takes its block from glibc, aligned ones included, so every form of
// delete can hand it back the same way and ignore size and alignment.
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }

extern "C" {
void* malloc(size_t size) {
    CountMalloc();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    CountMalloc();
    return __libc_calloc(count, size);
}
// Counts as one malloc whether the block grows, shrinks or stays in place.
void* realloc(void* p, size_t size) {
    CountMalloc();
    return __libc_realloc(p, size);
}
}

namespace kn::bench {

// Marks the calling thread, so it has to run on the thread to be measured; until then the
// main-thread figures stay 0.
void MarkMainThread() { tMain = true; }
// These totals run from program start and are not reset: subtract two readings to measure a
// stretch of work.
long Allocations() { return gNew.load(std::memory_order_relaxed); }
long MainThreadAllocations() { return gMainNew.load(std::memory_order_relaxed); }
long MainThreadMallocs() { return gMainMalloc.load(std::memory_order_relaxed); }

void StartSites() {
    void* warm[4];
    backtrace(warm, 4);  // the unwinder loads itself on first use (and allocates then)
    // Turned on only after the warm-up, so the unwinder's loading does not appear as a site.
    // Earlier sites are kept, and a second recording adds to them.
    gRecording = true;
}

void StopSites() { gRecording = false; }

namespace {

struct Place {
    std::string function, where;  // innermost first when inlined
};

// addr2line's reading of each address (functions and lines, inlined calls first).
std::map<void*, std::vector<Place>> Symbolise(const std::vector<void*>& addresses) {
    std::map<void*, std::vector<Place>> out;
    Dl_info self{};
    // The load base of this program's own code, used to recognise its addresses. Its path comes
    // from /proc/self/exe, as the name dladdr gives for the main program may be just what it was
    // started with.
    dladdr(reinterpret_cast<void*>(&MarkMainThread), &self);
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string executable = length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
    std::map<std::string, std::vector<std::pair<void*, uintptr_t>>> byModule;
    for (void* a : addresses) {
        Dl_info info{};
        if (!dladdr(a, &info) || !info.dli_fbase) continue;
        std::string module = info.dli_fbase == self.dli_fbase ? executable : (info.dli_fname ? info.dli_fname : "");
        if (module.empty()) continue;
        const auto* header = static_cast<const Elf64_Ehdr*>(info.dli_fbase);
        // Position-independent executables and shared libraries need an offset from their load
        // base, fixed executables the address itself. With base 0x555555554000, return address
        // 0x555555555200 becomes 0x11ff.
        const uintptr_t base = header->e_type == ET_DYN ? reinterpret_cast<uintptr_t>(info.dli_fbase) : 0;
        // A return address: one byte back is inside the call.
        byModule[module].push_back({a, reinterpret_cast<uintptr_t>(a) - 1 - base});
    }
    // mkstemp only reserves a unique name; the file is rewritten for each module below.
    char list[] = "/tmp/kinora-alloc-sites-XXXXXX";
    const int fd = mkstemp(list);
    if (fd < 0) return out;
    close(fd);
    for (auto& [module, entries] : byModule) {
        if (FILE* f = std::fopen(list, "w")) {
            for (auto& e : entries) std::fprintf(f, "0x%lx\n", static_cast<unsigned long>(e.second));
            std::fclose(f);
        }
        const std::string command = "addr2line -a -C -f -i -e '" + module + "' < " + list + " 2>/dev/null";
        FILE* p = popen(command.c_str(), "r");
        if (!p) continue;
        char line[4096];
        int index = -1;
        std::string function;
        bool haveFunction = false;
        while (std::fgets(line, sizeof line, p)) {
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            // An address line opens the next entry, in the order written to the list. Pairs of
            // function and location follow, more than one when calls were inlined: "main" then
            // "/src/a.cpp:12" gives main at a.cpp:12.
            if (text.rfind("0x", 0) == 0 && text.find(' ') == std::string::npos) {
                ++index;
                haveFunction = false;
                continue;
            }
            if (index < 0 || index >= static_cast<int>(entries.size())) continue;
            if (!haveFunction) {
                function = text;
                haveFunction = true;
            } else {
                const size_t slash = text.rfind('/');
                std::string where = slash == std::string::npos ? text : text.substr(slash + 1);
                // Dropped so that stacks through the same source line get the same text and group
                // together.
                const size_t note = where.find(" (discriminator");
                if (note != std::string::npos) where.resize(note);
                out[entries[static_cast<size_t>(index)].first].push_back({function, where});
                haveFunction = false;
            }
        }
        pclose(p);
        // Addresses that got no answer fall back to the dynamic symbol, or "?", and the module's
        // file name.
        for (auto& e : entries)
            if (out[e.first].empty()) {
                Dl_info info{};
                dladdr(e.first, &info);
                const char* name = info.dli_fname ? std::strrchr(info.dli_fname, '/') : nullptr;
                out[e.first].push_back({info.dli_sname ? info.dli_sname : "?", name ? name + 1 : module});
            }
    }
    std::remove(list);
    return out;
}

// True for allocator and standard library frames, judged by how the function name starts or by the
// source file.
bool Internal(const Place& p) {
    static const char* const kPrefixes[] = {"std::", "__gnu_cxx::", "operator new", "void std::", "malloc", "calloc",
                                            "realloc", "kn::bench::", "(anonymous namespace)::NewOf", "(anonymous namespace)::CountNew"};
    for (const char* prefix : kPrefixes)
        if (p.function.rfind(prefix, 0) == 0) return true;
    return p.where.find("AllocationTrace.cpp") != std::string::npos || p.where.rfind("new_op", 0) == 0;
}

}  // namespace

// Call it after StopSites: its own strings and vectors allocate, and would alter the table while
// it is read. `frames` is the divisor for the per-frame figures and must not be 0.
void PrintSites(std::FILE* out, int top, double frames) {
    std::vector<const Site*> sites;
    for (const Site& s : gSites)
        if (s.hash) sites.push_back(&s);
    std::vector<void*> addresses;
    for (const Site* s : sites) addresses.insert(addresses.end(), s->frames, s->frames + s->depth);
    // Many stacks share callers, so each address is looked up once.
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    const std::map<void*, std::vector<Place>> places = Symbolise(addresses);
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&MarkMainThread), &self);
    // Stacks are grouped by where they leave this program's own code for the last time (the
    // innermost frame of the executable outside the allocator and the standard library): that
    // is the call to change. Up to three callers above it tell the grouped stacks apart.
    struct Group {
        long count = 0;
        bool viaNew = false;
        std::vector<std::string> lines;
    };
    std::map<std::string, Group> groups;
    for (const Site* s : sites) {
        std::vector<std::string> lines;
        for (int i = 0; i < s->depth && lines.size() < 4; ++i) {
            Dl_info info{};
            if (!dladdr(s->frames[i], &info) || info.dli_fbase != self.dli_fbase) continue;
            auto it = places.find(s->frames[i]);
            if (it == places.end()) continue;
            for (const Place& p : it->second) {
                // Skipped only until the first line is kept; library frames further out stay, as
                // they help tell callers apart.
                if (lines.empty() && Internal(p)) continue;
                std::string function = p.function;
                if (function.size() > 100) function = function.substr(0, 97) + "...";
                lines.push_back(function + "  " + p.where);
                if (lines.size() >= 4) break;
            }
        }
        if (lines.empty()) lines.push_back("(outside this program)");
        // Sites whose kept lines match are merged even if other frames differ: counts of 30 and 12
        // become one group of 42.
        std::string key = (s->viaNew ? "new " : "malloc ");
        for (const std::string& l : lines) key += l + "\n";
        Group& g = groups[key];
        g.count += s->count;
        g.viaNew = s->viaNew;
        g.lines = lines;
    }
    std::vector<const Group*> sorted;
    // Pointers into the map stay valid, since nothing is added to it from here on.
    for (auto& [key, g] : groups) sorted.push_back(&g);
    std::sort(sorted.begin(), sorted.end(), [](const Group* a, const Group* b) { return a->count > b->count; });
    if (gUnrecorded) std::fprintf(out, "(%ld allocations not recorded: the site table was full)\n", gUnrecorded);
    int shown = 0;
    for (const Group* g : sorted) {
        if (++shown > top) break;
        // A group of 600 allocations over 120 frames prints as 5.00 a frame.
        std::fprintf(out, "%8.2f a frame  %-6s %s\n", static_cast<double>(g->count) / frames, g->viaNew ? "new" : "malloc",
                     g->lines[0].c_str());
        for (size_t i = 1; i < g->lines.size(); ++i) std::fprintf(out, "%24s %s\n", "", g->lines[i].c_str());
    }
}

}  // namespace kn::bench
