/*
 * Checks decimal rounding by mode and number of places, first as text and then as doubles. The
 * inputs are mostly ties or near ties, where the binary value lies slightly off the decimal one
 * that was written.
 */
#include <gtest/gtest.h>

#include "platform/rounding.h"

namespace qvx {
namespace {

struct RoundingCase {
    double value;
    int places;
    RoundingMode mode;
    const char* expected;
};

TEST(Rounding, WorksOnTheDecimalValue)
{
    // The expected texts keep their places, as in "10.00", and a negative that rounds to zero
    // loses its sign. Up moves 2.671 to 2.68 but leaves 2.67 alone, having nothing to drop.
    const RoundingCase cases[] = {
        {2.675, 2, RoundingMode::HalfEven, "2.68"},   // binary 2.67499999... still a tie in decimal
        {2.665, 2, RoundingMode::HalfEven, "2.66"},   // tie goes to the even digit
        {2.665, 2, RoundingMode::HalfUp, "2.67"},
        {3 * 3.33, 2, RoundingMode::HalfEven, "9.99"},
        {-2.675, 2, RoundingMode::HalfEven, "-2.68"},
        {-2.665, 2, RoundingMode::HalfUp, "-2.67"},
        {1.005, 2, RoundingMode::HalfUp, "1.01"},
        {0.125, 2, RoundingMode::HalfEven, "0.12"},
        {0.1251, 2, RoundingMode::HalfEven, "0.13"},
        {9.995, 2, RoundingMode::HalfUp, "10.00"},
        {2.679, 2, RoundingMode::Truncate, "2.67"},
        {2.671, 2, RoundingMode::Up, "2.68"},
        {2.67, 2, RoundingMode::Up, "2.67"},
        {-0.004, 2, RoundingMode::HalfEven, "0.00"},
        {12.5, 0, RoundingMode::HalfEven, "12"},
        {13.5, 0, RoundingMode::HalfEven, "14"},
        {1.2345, 3, RoundingMode::HalfEven, "1.234"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundedDecimalText(c.value, c.places, c.mode), c.expected)
            << c.value << " to " << c.places;
    }
}

TEST(Rounding, ResultIsTheNearestDouble)
{
    EXPECT_EQ(roundCents(2.675), 2.68);
    EXPECT_EQ(roundCents(3 * 3.33), 9.99);
    // Compared exactly, without tolerance: 0.1 + 0.2 is a different double from 0.3, and rounding
    // must land on the latter.
    EXPECT_EQ(roundCents(0.1 + 0.2), 0.3);
    EXPECT_EQ(shortestDecimal(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(shortestDecimal(2.675), "2.675");
}

}  // namespace
}  // namespace qvx
