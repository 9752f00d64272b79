// Effect packages from any bytes: opening gives a package or a reason, never a crash; every
// template of an opened package is made or refused with a reason, and closing releases it.
// The same bytes are read as a manifest too (a manifest that reads writes back the same).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/log/Log.h"
#include "engine/packages/Package.h"
#include "engine/packages/PackageManifest.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::string InputPath() {
    // Made once per process: later inputs reuse the same folder and overwrite the same file.
    static const std::string path = [] {
        const std::filesystem::path base =
            std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        // mkdtemp replaces the X's inside this string, so afterwards `pattern` holds the real
        // folder name.
        std::string pattern = (base / "kinora-fuzz-package-XXXXXX").string();
        if (!mkdtemp(pattern.data())) kinora::fuzz::Finding("cannot make a temporary folder");
        return (std::filesystem::path(pattern) / "input.zip").string();
    }();
    return path;
}

// Compares the two writings with each other and not with the input, because the input may use
// spacing or key order that a writer need not keep.
void ManifestRoundTrip(std::string_view text) {
    kn::PackageManifest manifest;
    std::string error;
    if (!kn::PackageManifest::Parse(text, manifest, error)) {
        kinora::fuzz::Check(!error.empty(), "a manifest was refused without a reason");
        return;
    }
    const std::string written = manifest.ToJson();
    kn::PackageManifest again;
    if (!kn::PackageManifest::Parse(written, again, error))
        kinora::fuzz::Finding("a written manifest does not read back: " + error);
    kinora::fuzz::Check(again.ToJson() == written, "a manifest written twice differs");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kn::Log::SetConsoleEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ManifestRoundTrip(std::string_view(reinterpret_cast<const char*>(data), size));

    const std::string path = InputPath();
    // "wb" truncates, so a short input carries no tail of a longer one before it.
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        // An empty input may come with a null pointer; the file is still created, with no bytes.
        if (size > 0) std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        kinora::fuzz::Finding("cannot write the input file");
    }
    std::string error;
    // The reason is only required when no package comes back.
    std::unique_ptr<kn::Package> package = kn::Package::OpenNow(path, error);
    if (!package) {
        kinora::fuzz::Check(!error.empty(), "a package was refused without a reason");
        return 0;
    }
    for (const kn::PackageAsset& asset : package->manifest().assets) {
        if (asset.type != kn::PackageAssetType::Template) continue;
        // Fresh for each asset, so an earlier template's reason cannot stand in for a missing one.
        std::string why;
        if (!package->LoadTemplateNow(asset.name, why))
            kinora::fuzz::Check(!why.empty(), "a template was refused without a reason");
    }
    package->Close();
    // Runs over assets of every type, not just templates: after Close each name must give null.
    // The text in `closed` is not checked. The loop still reads the manifest, so that has to
    // outlive Close.
    std::string closed;
    for (const kn::PackageAsset& asset : package->manifest().assets)
        kinora::fuzz::Check(package->LoadTemplateNow(asset.name, closed) == nullptr, "a closed package made a template");
    return 0;
}
