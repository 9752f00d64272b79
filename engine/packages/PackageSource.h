#pragma once
// A package's source folder, what a designer edits, and its packing into a package file:
//
//   SRC/package.json      {"kind": "particle"}
//   SRC/templates/*.json  one object template each; the asset name is the file name without .json
//   SRC/pictures/*.png    (or .jpg) one picture each, named likewise
//   SRC/sounds/*.wav      (or .mp3, .ogg, .m4a, .flac) one sound each
//
// Packing checks everything an open would (sizes, pictures decode, every template against the
// component registry and the folder's pictures and sounds) and writes nothing when anything
// fails; every problem is reported, not just the first.
#include <string>
#include <vector>

#include "engine/packages/PackageManifest.h"

namespace kn {

struct PackResult {
    PackageManifest manifest;
    std::vector<std::string> errors;
    bool Ok() const { return errors.empty(); }
};

class PackageSource {
public:
    // Reads and checks the folder; `allowedKinds`, when not empty, lists the kinds accepted.
    static PackResult Check(const std::string& folder, const std::vector<std::string>& allowedKinds = {});
    // Check, then write the package file (replacing it). Nothing is written on any error.
    static PackResult Pack(const std::string& folder, const std::string& output,
                           const std::vector<std::string>& allowedKinds = {});
};

}  // namespace kn
