#pragma once
// Command-line options of a benchmark binary: each option is declared with its value's name (if
// it takes one) and what it does, so the usage text is made from the same table the parser
// reads. --help (or -h) prints the usage and ends the run with 0; an unknown option, a missing
// value or a value its option refuses prints what is wrong and the usage and ends with 2, before
// anything is measured.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace kn::bench {

class BenchOptions {
public:
    // `synopsis`: what the binary measures, one or more lines, printed under the usage line.
    BenchOptions(std::string program, std::string synopsis) : program_(std::move(program)), synopsis_(std::move(synopsis)) {}

    // An option without a value.
    void Flag(const char* name, const char* help, std::function<void()> set) {
        options_.push_back({name, "", help, [set = std::move(set)](const char*) { set(); return true; }});
    }
    void Flag(const char* name, const char* help, bool& target, bool value = true) {
        Flag(name, help, [&target, value] { target = value; });
    }
    // An option with a value; `set` answers false when the value is not acceptable.
    void Value(const char* name, const char* valueName, const char* help, std::function<bool(const char*)> set) {
        options_.push_back({name, valueName, help, std::move(set)});
    }
    // A whole number at least `least`.
    void Number(const char* name, const char* help, int& target, int least = 0) {
        Value(name, "N", help, [&target, least](const char* v) {
            char* end = nullptr;
            const long n = std::strtol(v, &end, 10);
            if (end == v || *end != '\0' || n < least || n > 1000000000L) return false;
            target = static_cast<int>(n);
            return true;
        });
    }
    void Text(const char* name, const char* valueName, const char* help, std::string& target) {
        Value(name, valueName, help, [&target](const char* v) {
            target = v;
            return true;
        });
    }

    // -1: go on with the run; otherwise the exit code (0 after --help, 2 after a fault).
    int Parse(int argc, char** argv) const {
        for (int i = 1; i < argc; ++i) {
            const char* a = argv[i];
            if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
                PrintUsage(stdout);
                return 0;
            }
            const Option* o = Find(a);
            if (!o) return Fault(std::string("unknown option ") + a);
            const char* value = nullptr;
            if (!o->valueName.empty()) {
                if (i + 1 >= argc) return Fault(std::string(a) + " needs a value (" + o->valueName + ")");
                value = argv[++i];
            }
            if (!o->set(value)) return Fault(std::string("bad value for ") + a + ": " + (value ? value : ""));
        }
        return -1;
    }

    void PrintUsage(std::FILE* out) const {
        std::fprintf(out, "usage: %s [options]\n%s\noptions:\n", program_.c_str(), synopsis_.c_str());
        for (const Option& o : options_) {
            std::string left = o.name + (o.valueName.empty() ? "" : " " + o.valueName);
            std::fprintf(out, "  %-22s %s\n", left.c_str(), o.help.c_str());
        }
        std::fprintf(out, "  %-22s %s\n", "--help, -h", "this text");
    }

private:
    struct Option {
        std::string name, valueName, help;
        std::function<bool(const char*)> set;
    };

    const Option* Find(const char* name) const {
        for (const Option& o : options_)
            if (o.name == name) return &o;
        return nullptr;
    }
    int Fault(const std::string& what) const {
        std::fprintf(stderr, "%s: %s\n", program_.c_str(), what.c_str());
        PrintUsage(stderr);
        return 2;
    }

    std::string program_, synopsis_;
    std::vector<Option> options_;
};

}  // namespace kn::bench
