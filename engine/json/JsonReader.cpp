#include "engine/json/JsonReader.h"

#include <cmath>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kn {
namespace {

using Json = nlohmann::ordered_json;

// Builds the value from the library's event reader. Containers under construction sit on an
// explicit stack; object members collect in a plain vector (moved, never copied, when it
// grows) and become the order-keeping object in one step when the object closes.
class Builder {
public:
    explicit Builder(int maxDepth) : maxDepth_(maxDepth) {}

    bool null() { return Add(Json(nullptr)); }
    bool boolean(bool value) { return Add(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return Add(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Add(Json(value)); }
    bool number_float(Json::number_float_t value, const std::string& text) {
        if (!std::isfinite(value)) {
            error_.emplace(JsonError::Kind::NumberOutOfRange, 0, "number out of range: " + text);
            return false;
        }
        return Add(Json(value));
    }
    bool string(std::string& value) { return Add(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return Add(Json(Json::binary_t(std::move(value)))); }

    bool start_object(std::size_t) { return Open(true); }
    bool key(std::string& value) {
        stack_.back().key = std::move(value);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_array() { return Close(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
        // The library reports a number beyond double as out_of_range 406 ("number overflow").
        const auto kind = error.id == 406 ? JsonError::Kind::NumberOutOfRange : JsonError::Kind::Syntax;
        error_.emplace(kind, position, error.what());
        return false;
    }

    Json TakeRoot() { return std::move(root_); }
    const std::optional<JsonError>& error() const { return error_; }

private:
    struct Frame {
        bool object = false;
        std::vector<Json> items;                                  // arrays
        std::vector<std::pair<std::string, Json>> members;        // objects, in first-seen order
        std::unordered_map<std::string, std::size_t> index;       // objects past kIndexFrom keys
        std::string key;                                          // the key awaiting its value
    };
    // Small objects find a repeated key by a scan; larger ones keep a hash index.
    static constexpr std::size_t kIndexFrom = 16;
    // The stack grows by moving its frames; a copy would copy every value built so far.
    static_assert(std::is_nothrow_move_constructible_v<Frame>);

    bool Open(bool object) {
        if (stack_.size() >= static_cast<std::size_t>(maxDepth_)) {
            error_.emplace(JsonError::Kind::TooDeep, 0,
                           "nested deeper than " + std::to_string(maxDepth_) + " levels");
            return false;
        }
        stack_.emplace_back();
        stack_.back().object = object;
        return true;
    }

    bool Close() {
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        Json value;
        if (frame.object) {
            value = Json::object();
            auto& object = value.get_ref<Json::object_t&>();
            // The members are unique by now: fill the underlying vector directly, once.
            object.reserve(frame.members.size());
            for (auto& [k, v] : frame.members) object.Container::emplace_back(std::move(k), std::move(v));
        } else {
            value = Json::array();
            value.get_ref<Json::array_t&>() = std::move(frame.items);
        }
        return Add(std::move(value));
    }

    bool Add(Json value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return true;
        }
        Frame& top = stack_.back();
        if (!top.object) {
            top.items.push_back(std::move(value));
            return true;
        }
        if (std::optional<std::size_t> at = Find(top, top.key)) {
            top.members[*at].second = std::move(value);
            return true;
        }
        if (!top.index.empty() || top.members.size() >= kIndexFrom) {
            if (top.index.empty())
                for (std::size_t i = 0; i < top.members.size(); ++i) top.index.emplace(top.members[i].first, i);
            top.index.emplace(top.key, top.members.size());
        }
        top.members.emplace_back(std::move(top.key), std::move(value));
        return true;
    }

    static std::optional<std::size_t> Find(const Frame& frame, const std::string& key) {
        if (!frame.index.empty()) {
            const auto it = frame.index.find(key);
            if (it == frame.index.end()) return std::nullopt;
            return it->second;
        }
        for (std::size_t i = 0; i < frame.members.size(); ++i)
            if (frame.members[i].first == key) return i;
        return std::nullopt;
    }

    int maxDepth_;
    std::vector<Frame> stack_;
    Json root_;
    std::optional<JsonError> error_;
};

}  // namespace

nlohmann::ordered_json JsonReader::Parse(std::string_view text, int maxDepth) {
    Builder builder(maxDepth < 1 ? 1 : maxDepth);
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder);
    if (!ok || builder.error()) {
        if (builder.error()) throw *builder.error();
        throw JsonError(JsonError::Kind::Syntax, 0, "not JSON");
    }
    return builder.TakeRoot();
}

}  // namespace kn
