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

}  // namespace
}  // namespace kinora
