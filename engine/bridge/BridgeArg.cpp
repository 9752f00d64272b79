/*
 * Renders a bridge argument as text by visiting the variant, with one Printer overload per kind.
 * Only texts go through the escaping helper, which also adds the surrounding quotes.
 */
#include "engine/bridge/BridgeArg.h"

#include <cstdio>

namespace kn {
namespace {

std::string Quoted(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

struct Printer {
    std::string operator()(const std::string& text) const { return Quoted(text); }
    std::string operator()(int number) const { return std::to_string(number); }
    std::string operator()(const ActivityObject& activity) const {
        return "activity#" + std::to_string(activity.id);
    }
};

}  // namespace

std::string ToPrintable(const BridgeArg& arg) { return std::visit(Printer{}, arg); }

}  // namespace kn
