#include "system/host/Decimal.h"

#include <gtest/gtest.h>

namespace kinora {
namespace {

TEST(Decimal, ReadsInvariantNumbersAndRefusesTheRest) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"12.5", 12.5}, {" 20 ", 20.0}, {"+3", 3.0}, {"-0.25", -0.25}, {"1e2", 100.0},
                 {"", std::nullopt}, {"   ", std::nullopt}, {"12,5", std::nullopt}, {"ten", std::nullopt},
                 {"4 s", std::nullopt}, {"+", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
}

// Non-finite values are no numbers in a record's sense: a music length of "NaN" would make the
// recorder capture for ever, a font size of "inf" would make a caption vanish.
TEST(Decimal, RefusesNonFiniteValues) {
    const char* cases[] = {"nan", "NaN", "-nan", "+nan", "nan(123)", "inf", "-inf", "+INF", "Infinity",
                           "-infinity", " inf ", "1e400", "-1e400"};
    for (const char* text : cases) EXPECT_EQ(ParseDecimal(text), std::nullopt) << '"' << text << '"';
    EXPECT_EQ(ParseDecimal("1e308"), 1e308) << "large but finite is a number";
}

}  // namespace
}  // namespace kinora
