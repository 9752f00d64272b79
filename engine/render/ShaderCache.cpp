#include "engine/render/ShaderCache.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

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

// What follows `#pragma NAME` on the first line that declares it (GLSL compilers ignore pragmas
// they do not know); nothing when no line does.
std::optional<std::istringstream> PragmaWords(const std::string& source, std::string_view name) {
    std::istringstream lines(source);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string a, b;
        words >> a >> b;
        if (a == "#pragma" && b == name) return words;
    }
    return std::nullopt;
}

bool DeclaresPragma(const std::string& source, std::string_view name) {
    return PragmaWords(source, name).has_value();
}

bool DeclaresPointwise(const std::string& source) { return DeclaresPragma(source, "kn_pointwise"); }

// The NAME of a line `#pragma kn_coverage NAME`; empty when there is none.
std::string CoverageName(const std::string& source) {
    std::string name;
    if (auto words = PragmaWords(source, "kn_coverage")) *words >> name;
    return name;
}

// A line `#pragma kn_reduce NAME SPAN` (see ShaderDesc::reduceBy): the float's name and the
// span; false when there is none or its span is not a number above 0.
bool ReduceDeclaration(const std::string& source, std::string& name, float& span) {
    auto words = PragmaWords(source, "kn_reduce");
    float value = 0.0f;
    if (!words || !(*words >> name >> value) || !(value > 0.0f)) return false;
    span = value;
    return true;
}

// Reads its picture only at v_uv: declared so, or pointwise.
bool DeclaresReadsAtUv(const std::string& source) {
    return DeclaresPointwise(source) || DeclaresPragma(source, "kn_reads_at_uv");
}

bool DeclaresPointSampled(const std::string& source) {
    return DeclaresReadsAtUv(source) || DeclaresPragma(source, "kn_point_sampled");
}

bool DeclaresKeepsOpaque(const std::string& source) {
    return DeclaresPointwise(source) || DeclaresPragma(source, "kn_keeps_opaque");
}

// One part of a composed program: its `#version` line and its `#pragma kn_pointwise`,
// `kn_reads_at_uv`, `kn_point_sampled` and `kn_keeps_opaque` (what the composed program is
// follows from both files' declarations) become blank lines, so the compiler's line numbers
// stay the file's own.
std::string ComposablePart(const std::string& source) {
    std::istringstream lines(source);
    std::string out, line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string a, b;
        words >> a >> b;
        const bool drop = a == "#version" || (a == "#pragma" && (b == "kn_pointwise" || b == "kn_reads_at_uv" ||
                                                    b == "kn_point_sampled" || b == "kn_keeps_opaque"));
        if (!drop) out += line;
        out += '\n';
    }
    return out;
}

}  // namespace

ShaderCache::ShaderCache(Renderer& renderer) : renderer_(renderer) {}

ShaderCache::~ShaderCache() {
    for (auto& [path, shader] : programs_)
        if (shader) renderer_.DestroyShader(shader);
    for (auto& [paths, shader] : composed_)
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
        std::string reduceBy;
        float reduceSpan = 0.0f;
        const bool reduces = ReduceDeclaration(source, reduceBy, reduceSpan);
        shader = renderer_.MakeShader({.fragmentSource = source.c_str(), .label = path.c_str(),
                                       .pointwise = DeclaresPointwise(source),
                                       .readsAtUv = DeclaresReadsAtUv(source),
                                       .pointSampled = DeclaresPointSampled(source),
                                       .keepsOpaque = DeclaresKeepsOpaque(source),
                                       .reduceBy = reduces ? reduceBy.c_str() : nullptr,
                                       .reduceSpan = reduceSpan});
        if (renderer_.State(shader) != ResourceState::Valid)
            Log::Error("render: program '" + path + "' did not compile; its images draw unfiltered");
        else
            Declared(shader, source, true);
    }
    programs_.emplace(path, shader);
    return shader;
}

MaterialId ShaderCache::MakeMaterial(const std::string& path, const char* label) {
    ShaderId shader = Fragment(path);
    if (renderer_.State(shader) != ResourceState::Valid) shader = {};
    const MaterialId material = renderer_.MakeMaterial({.shader = shader, .label = label});
    if (material) madeFrom_[material.id] = path;
    return material;
}

std::string ShaderCache::ProgramOf(MaterialId material) const {
    if (renderer_.State(material) != ResourceState::Valid) return {};
    const auto found = madeFrom_.find(material.id);
    return found == madeFrom_.end() ? std::string() : found->second;
}

MaterialId ShaderCache::MakeComposedMaterial(const std::string& path, const std::string& stagePath,
                                             const char* label) {
    const auto key = std::make_pair(path, stagePath);
    auto found = composed_.find(key);
    if (found == composed_.end()) {
        ShaderId shader;
        std::string program, stage, error;
        const std::string name = path + " + " + stagePath;
        if (!LoadSource(path, program, error) || !LoadSource(stagePath, stage, error)) {
            Log::Error("render: program '" + name + "' " + error + "; drawn without the stage");
        } else if (DeclaresPragma(program, "kn_filtered_source") &&
                   DeclaresPragma(stage, "kn_filter_stage")) {
            // #line N S: the next line is line N of source string S (0 the stage, 1 the program).
            const std::string source = "#version 300 es\n#define KN_FILTER_STAGE 1\n#line 1 0\n" +
                                       ComposablePart(stage) + "#line 1 1\n" + ComposablePart(program);
            ++compileCount_;
            // Read only at v_uv, transparent texels left transparent, when the program asks
            // for Source(v_uv) alone and keeps a transparent Source transparent, and the stage's
            // Filter(uv) reads the picture only at uv and keeps its transparent texels so. The
            // composed program keeps no declared alpha rule (a transition's coverage multiplies
            // it), so it is never pointwise, nor kept opaque. Point-sampled when the program
            // reads only at v_uv or allows it, and the stage does too.
            const bool readsAtUv = DeclaresReadsAtUv(program) && DeclaresReadsAtUv(stage);
            const bool pointSampled = DeclaresPointSampled(program) && DeclaresPointSampled(stage);
            // A lower resolution as the program declares it: a colour stage reads at uv only.
            std::string reduceBy;
            float reduceSpan = 0.0f;
            const bool reduces = ReduceDeclaration(program, reduceBy, reduceSpan);
            shader = renderer_.MakeShader({.fragmentSource = source.c_str(), .label = name.c_str(),
                                           .readsAtUv = readsAtUv, .pointSampled = pointSampled,
                                           .reduceBy = reduces ? reduceBy.c_str() : nullptr,
                                           .reduceSpan = reduceSpan});
            if (renderer_.State(shader) != ResourceState::Valid)
                Log::Error("render: program '" + name + "' did not compile; drawn without the stage");
            else
                Declared(shader, program, DeclaresKeepsOpaque(stage));
        }
        found = composed_.emplace(key, shader).first;
    }
    if (renderer_.State(found->second) != ResourceState::Valid) return {};
    return renderer_.MakeMaterial({.shader = found->second, .label = label});
}

void ShaderCache::Declared(ShaderId shader, const std::string& source, bool opaqueWhereFull) {
    std::string name = CoverageName(source);
    if (name.empty()) return;
    const auto found = coverage_.find(name);
    if (found != coverage_.end()) renderer_.SetCoverage(shader, found->second, opaqueWhereFull);
    covered_.push_back({shader, std::move(name), opaqueWhereFull});
}

void ShaderCache::DefineCoverage(const std::string& name, CoverageFunction function) {
    if (function) coverage_[name] = function;
    else coverage_.erase(name);
    for (const Covered& c : covered_)
        if (c.name == name) renderer_.SetCoverage(c.shader, function, c.opaqueWhereFull);
}

}  // namespace kn
