/*
 * Tests kn::JsonReader::Parse, which turns text into an order-keeping nlohmann JSON value or
 * throws a JsonError whose kind tells bad syntax, numbers too large and excess nesting apart. The
 * refusal tests count a normal return as a failure, so a text that is wrongly accepted shows up.
 * Larger inputs are built in code and probe how deep values may nest and how long an object with
 * many keys takes.
 */
#include "engine/json/JsonReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace kn {
namespace {

using Json = nlohmann::ordered_json;

// Puts the opening characters before inner and as many closing ones after it: Nested(2, '[', ']')
// gives [[]].
std::string Nested(int levels, char open, char close, const std::string& inner = "") {
    return std::string(static_cast<size_t>(levels), open) + inner + std::string(static_cast<size_t>(levels), close);
}

TEST(JsonReader, ReadsValuesKeepingKeyOrder) {
    // The keys are out of alphabetical order, so a reader that sorted them would dump a different
    // text. 18446744073709551615 is the largest unsigned 64-bit integer; held as a double it would
    // lose digits.
    const Json value = JsonReader::Parse(R"({"b":1,"a":[true,null,"x",-2.5,18446744073709551615],"c":{}})");
    ASSERT_TRUE(value.is_object());
    EXPECT_EQ(value.dump(), R"({"b":1,"a":[true,null,"x",-2.5,18446744073709551615],"c":{}})");
    EXPECT_EQ(JsonReader::Parse(" 3 "), Json(3));
    EXPECT_EQ(JsonReader::Parse("\"\\u00e9\""), Json("\xc3\xa9"));
}

TEST(JsonReader, ARepeatedKeyKeepsItsFirstPlaceAndItsLastValue) {
    // Below and above the size where objects start to index their keys.
    for (int keys : {3, 40}) {
        // For 3 keys the text is {"dup":1,"k0":0,"k1":1,"k2":2,"dup":2}: five pairs, but four
        // entries once the repeat is merged.
        std::string text = "{\"dup\":1";
        for (int i = 0; i < keys; ++i) text += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
        text += ",\"dup\":2}";
        const Json value = JsonReader::Parse(text);
        EXPECT_EQ(value.size(), static_cast<size_t>(keys) + 1) << keys;
        EXPECT_EQ(value.begin().key(), "dup") << keys;
        EXPECT_EQ(value["dup"], 2) << keys;
        EXPECT_EQ(value["k" + std::to_string(keys - 1)], keys - 1);
    }
}

TEST(JsonReader, RefusesTextThatIsNotJson) {
    for (const char* text : {"", "{", "[1,]", "{\"a\" 1}", "nan", "[Infinity]", "{} {}", "// c\n{}", "\"\xff\"",
                             "[1] x"}) {
        try {
            JsonReader::Parse(text);
            // Reached only when Parse did not throw; it records the failure and lets the loop go
            // on to the next text.
            ADD_FAILURE() << "accepted " << text;
        } catch (const JsonError& error) {
            EXPECT_EQ(error.kind(), JsonError::Kind::Syntax) << text << ": " << error.what();
            EXPECT_NE(std::string(error.what()), "") << text;
        }
    }
}

TEST(JsonReader, RefusesNumbersBeyondDouble) {
    // These are well-formed JSON, so the kind has to differ from Syntax. A double ends near
    // 1.8e308, which is why 1e308 below still passes.
    for (const char* text : {"1e400", "[-1e999]", R"({"a":1E+400})"}) {
        try {
            JsonReader::Parse(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const JsonError& error) {
            EXPECT_EQ(error.kind(), JsonError::Kind::NumberOutOfRange) << text;
        }
    }
    EXPECT_EQ(JsonReader::Parse("1e308"), Json(1e308));
}

TEST(JsonReader, NestingIsBoundedBeforeDeeperValuesAreBuilt) {
    struct Case {
        std::string text;
        bool accepted;
    } cases[] = {
        {Nested(JsonReader::kDefaultMaxDepth, '[', ']'), true},
        {Nested(JsonReader::kDefaultMaxDepth + 1, '[', ']'), false},
        {Nested(70000, '[', ']'), false},
        // Objects inside objects, then more keys after the deep value.
        {"{\"id\":\"x\",\"deep\":" + [] {
             std::string s;
             for (int i = 0; i < 70000; ++i) s += "{\"a\":";
             return s + "1" + std::string(70000, '}');
         }() + ",\"more\":[1,2,3]}",
         false},
        // Unclosed: the depth is what stops it, not the missing end.
        {std::string(100000, '['), false},
    };
    for (const Case& c : cases) {
        try {
            const Json value = JsonReader::Parse(c.text);
            EXPECT_TRUE(c.accepted) << c.text.size() << " bytes accepted";
        } catch (const JsonError& error) {
            EXPECT_FALSE(c.accepted) << error.what();
            EXPECT_EQ(error.kind(), JsonError::Kind::TooDeep) << c.text.size() << ": " << error.what();
            // The message has to contain 256, so a different default limit, or wording that drops
            // the figure, fails here.
            EXPECT_NE(std::string(error.what()).find("256"), std::string::npos) << error.what();
        }
    }
    // The limit is inclusive: three levels pass with a limit of 3 and four do not.
    EXPECT_NO_THROW(JsonReader::Parse(Nested(3, '[', ']'), 3));
    EXPECT_THROW(JsonReader::Parse(Nested(4, '[', ']'), 3), JsonError);
}

// Near-linear in the number of keys: 100,000 keys must not take the seconds a key-by-key
// insertion into the order-keeping object takes. (The figure itself belongs to bench/; this
// only catches the quadratic case, which takes tens of seconds.)
TEST(JsonReader, AnObjectOfAHundredThousandKeysIsReadInOnePass) {
    std::string text = "{";
    for (int i = 0; i < 100000; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + std::to_string(i);
    text += "}";
    // Started after the text is built, so only the parsing is timed.
    const auto start = std::chrono::steady_clock::now();
    const Json value = JsonReader::Parse(text);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(value.size(), 100000u);
    // The last pair of the text is also the last element, since the order is kept.
    EXPECT_EQ(value.back(), 99999);
    EXPECT_LT(seconds, 5.0);
}

}  // namespace
}  // namespace kn
