/*
 * Builds effect packages from source folders and prints what finished ones hold. The verb's
 * callback first registers the system's component types, then hands over to List or Pack, whose
 * return value becomes the exit status. Listings go to standard output, while errors and the
 * summary of a build go to standard error, so a listing can be piped on its own.
 */
#include "desktop/app/PackCommand.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "engine/packages/Package.h"
#include "engine/packages/PackageSource.h"
#include "engine/prefab/ComponentRegistry.h"
#include "system/packages/SystemComponentTypes.h"

namespace kinora::desktop {

namespace {

// The kinds the theme's four package loaders take.
const std::vector<std::string> kKinds = {"particle", "equalizer", "frame", "overlay"};

// Prints an object and then its children, each level two spaces further in: depth 0 starts at
// column 4, depth 2 at column 8. A component goes by its registered name, or by its own TypeName()
// when the registry does not know it.
void PrintTree(const kn::GameObject& o, int depth) {
    std::cout << std::string(static_cast<size_t>(depth) * 2 + 4, ' ') << o.name() << (o.activeSelf() ? "" : " (inactive)");
    std::string types;
    for (const auto& c : o.components()) {
        const kn::ComponentType* type = kn::ComponentRegistry::Global().Find(*c);
        types += (types.empty() ? "" : ", ") + (type ? type->name : c->TypeName());
    }
    if (!types.empty()) std::cout << "  [" << types << "]";
    std::cout << '\n';
    for (const auto& child : o.children()) PrintTree(*child, depth + 1);
}

int List(const std::string& file) {
    std::string error;
    auto package = kn::Package::OpenNow(file, error);
    if (!package) {
        std::cerr << "kinora pack: " << file << " cannot be opened: " << error << '\n';
        return 1;
    }
    const kn::PackageManifest& m = package->manifest();
    std::cout << file << ": " << m.kind << " package, format version " << m.version << ", " << m.assets.size()
              << " assets\n";
    for (const kn::PackageAsset& a : m.assets) {
        std::cout << "  " << kn::PackageAssetTypeName(a.type) << " " << a.name << "  (" << a.path << ")\n";
        if (a.type == kn::PackageAssetType::Template) {
            if (kn::GameObject* root = package->LoadTemplateNow(a.name, error)) PrintTree(*root, 0);
        }
    }
    return 0;
}

// Passes the allowed kinds to the packer and prints every problem it reports, so an author can
// mend them in one go.
int Pack(const std::string& source, const std::string& output) {
    const kn::PackResult result = kn::PackageSource::Pack(source, output, kKinds);
    if (!result.Ok()) {
        std::cerr << "kinora pack: " << source << " was not packed; " << result.errors.size()
                  << (result.errors.size() == 1 ? " problem" : " problems") << ":\n";
        for (const auto& e : result.errors) std::cerr << "  " << e << '\n';
        return 1;
    }
    // Whatever is neither a template nor a picture is counted as a sound; a new asset type would
    // need its own branch here.
    int templates = 0, pictures = 0, sounds = 0;
    for (const auto& a : result.manifest.assets) {
        if (a.type == kn::PackageAssetType::Template) ++templates;
        else if (a.type == kn::PackageAssetType::Picture) ++pictures;
        else ++sounds;
    }
    std::cerr << "kinora pack: " << output << ": " << result.manifest.kind << " package, " << templates
              << " templates, " << pictures << " pictures, " << sounds << " sounds\n";
    return 0;
}

}  // namespace

void RegisterPackCommand(CLI::App& app) {
    // The callback runs during parsing, after this function has returned, so the option values
    // live in shared storage that the lambda keeps alive.
    auto source = std::make_shared<std::string>();
    auto output = std::make_shared<std::string>();
    auto list = std::make_shared<std::string>();
    CLI::App* pack = app.add_subcommand("pack", "Build an effect package from its source folder, or list one");
    auto* src = pack->add_option("SRC_DIR", *source, "Package source folder (package.json, templates/, pictures/, sounds/)");
    auto* out = pack->add_option("-o,--output", *output, "Package file to write");
    auto* ls = pack->add_option("--list", *list, "Show what a package file holds");
    // The source and the output require each other, and --list rules out both, so a mixed command
    // line already fails in the parser. Only a call with no option at all is left for the callback
    // to refuse.
    src->needs(out);
    out->needs(src);
    ls->excludes(src);
    ls->excludes(out);
    pack->callback([source, output, list] {
        // Has to come before List or Pack, as templates are read and named by means of the
        // component registry.
        RegisterSystemComponentTypes();
        int code = 0;
        if (!list->empty()) code = List(*list);
        else if (!source->empty()) code = Pack(*source, *output);
        else {
            std::cerr << "kinora pack: give SRC_DIR -o FILE, or --list FILE\n";
            code = 2;
        }
        // Throwing is how a callback hands its exit status to CLI11; on 0 it returns normally.
        if (code != 0) throw CLI::RuntimeError(code);
    });
}

}  // namespace kinora::desktop
