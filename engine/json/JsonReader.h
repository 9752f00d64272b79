#pragma once
// Reading JSON text from outside (host messages, theme files, scripts, templates) into an
// order-keeping value, safely for any bytes:
// - nesting is bounded: a container deeper than `maxDepth` levels fails the read before any
//   deeper value is built (a value nested tens of thousands of levels deep would otherwise
//   overflow the stack wherever it is later copied, compared or written);
// - an object with n keys is built in O(n) (the order-keeping object looks keys up linearly,
//   so inserting key by key would take O(n²)); a repeated key keeps its first place and its
//   last value, as the library's own reader does;
// - numbers beyond the range of double (1e400) are refused rather than read as infinity.
// The reader itself never recurses. Any thread.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kn {

class JsonError : public std::runtime_error {
public:
    enum class Kind { Syntax, TooDeep, NumberOutOfRange };
    JsonError(Kind kind, std::size_t position, const std::string& message)
        : std::runtime_error(message), kind_(kind), position_(position) {}
    Kind kind() const { return kind_; }
    // Byte offset in the text where reading stopped (1-based as the library counts; 0 unknown).
    std::size_t position() const { return position_; }

private:
    Kind kind_;
    std::size_t position_;
};

class JsonReader {
public:
    // Deep enough for every record and template we read (records nest about 5 levels, object
    // templates two levels per object generation), shallow enough for any recursive walk.
    static constexpr int kDefaultMaxDepth = 256;

    // The whole text as one JSON value; throws JsonError. Comments are not JSON.
    static nlohmann::ordered_json Parse(std::string_view text, int maxDepth = kDefaultMaxDepth);
};

}  // namespace kn
