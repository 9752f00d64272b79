#include "engine/render/ShaderCache.h"

#include <fstream>
#include <sstream>

#include "engine/log/Log.h"

namespace kn {
namespace {

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return !in.bad();
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The NAME of a line `#include "NAME"` (leading blanks allowed), or false.
bool IncludeName(const std::string& line, std::string& name) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line.compare(i, 8, "#include") != 0) return false;
    const size_t open = line.find('"', i + 8);
    const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    name = open == std::string::npos || close == std::string::npos ? std::string()
                                                                      : line.substr(open + 1, close - open - 1);
    return true;
}

// A line `#pragma kn_pointwise` (GLSL compilers ignore pragmas they do not know).
bool DeclaresPointwise(const std::string& source) {
    std::istringstream lines(source);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string a, b;
        words >> a >> b;
        if (a == "#pragma" && b == "kn_pointwise") return true;
    }
    return false;
}

}  // namespace

ShaderCache::ShaderCache(Renderer& renderer) : renderer_(renderer) {}

ShaderCache::~ShaderCache() {
    for (auto& [path, shader] : programs_)
        if (shader) renderer_.DestroyShader(shader);
}

bool ShaderCache::LoadSource(const std::string& path, std::string& source, std::string& error) {
    std::string text;
    if (!ReadFile(path, text)) {
        error = "cannot be read";
        return false;
    }
    source.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::string name;
        if (!IncludeName(line, name)) {
            source += line;
            source += '\n';
            continue;
        }
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
            name.find("..") != std::string::npos) {
            error = "line " + std::to_string(number) + ": include names a plain file of the same folder";
            return false;
        }
        std::string included;
        if (!ReadFile(FolderOf(path) + name, included)) {
            error = "line " + std::to_string(number) + ": include '" + name + "' cannot be read";
            return false;
        }
        std::istringstream inner(included);
        std::string innerLine;
        while (std::getline(inner, innerLine)) {
            std::string nested;
            if (IncludeName(innerLine, nested)) {
                error = "include '" + name + "' includes another file";
                return false;
            }
            source += innerLine;
            source += '\n';
        }
        source += "#line " + std::to_string(number + 1) + "\n";
    }
    return true;
}

ShaderId ShaderCache::Fragment(const std::string& path) {
    if (auto found = programs_.find(path); found != programs_.end()) return found->second;
    std::string source, error;
    ShaderId shader;
    if (!LoadSource(path, source, error)) {
        // Remembered as none, so later asks answer at once without reading the file again.
        Log::Error("render: program '" + path + "' " + error + "; its images draw unfiltered");
    } else {
        ++compileCount_;
        shader = renderer_.MakeShader({.fragmentSource = source.c_str(), .label = path.c_str(),
                                       .pointwise = DeclaresPointwise(source)});
        if (renderer_.State(shader) != ResourceState::Valid)
            Log::Error("render: program '" + path + "' did not compile; its images draw unfiltered");
    }
    programs_.emplace(path, shader);
    return shader;
}

MaterialId ShaderCache::MakeMaterial(const std::string& path, const char* label) {
    ShaderId shader = Fragment(path);
    if (renderer_.State(shader) != ResourceState::Valid) shader = {};
    return renderer_.MakeMaterial({.shader = shader, .label = label});
}

}  // namespace kn
