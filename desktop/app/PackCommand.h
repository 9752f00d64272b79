#pragma once
// `kinora pack SRC_DIR -o FILE`: builds an effect package from its source folder (see
// docs/packages.md), checking every template against the component registry and every picture
// first; on any problem it lists them all on standard error, writes nothing and exits with 1.
// `kinora pack --list FILE`: opens a package as the system does and shows what it holds: its
// kind, its assets, and each template's objects with their components.
namespace CLI {
class App;
}

namespace kinora::desktop {

void RegisterPackCommand(CLI::App& app);

}  // namespace kinora::desktop
