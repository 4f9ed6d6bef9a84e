/*
 * Pins the behaviour of a fixed-point amount that holds ten-thousandths in a signed 64-bit
 * integer, so 2.675 is raw 26750. The tests go in through doubles, raw integers or text and read
 * the result back as a raw value or as formatted text. Arithmetic that overflows throws, while
 * text that cannot be read gives an empty result.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "fiscal/core/amount.h"

namespace qvx {
namespace {

TEST(Amount, FromDoubleRoundsTheDecimalValue)
{
    EXPECT_EQ(Amount::fromDouble(2.675).raw(), 26750);
    EXPECT_EQ(Amount::fromDouble(0.1 + 0.2).raw(), 3000);  // 0.30000000000000004
    EXPECT_EQ(Amount::fromDouble(1.00005).raw(), 10000);   // half to even
    EXPECT_EQ(Amount::fromDouble(1.00015).raw(), 10002);
    EXPECT_EQ(Amount::fromDouble(1.00005, RoundingMode::HalfUp).raw(), 10001);
    // -33333.5 units is a tie between -33333 and -33334, and the even neighbour wins.
    EXPECT_EQ(Amount::fromDouble(-3.33335).raw(), -33334);
    // NaN and a value too large for the raw integer are told apart by exception type.
    EXPECT_THROW(Amount::fromDouble(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
    EXPECT_THROW(Amount::fromDouble(1e300), std::out_of_range);
}

TEST(Amount, SumsAreExact)
{
    // Each 3.33 is exactly 33300 units, so three of them make 99900 and no binary error builds up.
    Amount total;
    for (int i = 0; i < 3; ++i)
        total += Amount::fromDouble(3.33);
    EXPECT_EQ(total.toString(2), "9.99");
    EXPECT_EQ((Amount::fromDouble(0.1) * 10).toString(2), "1.00");
    EXPECT_EQ((Amount::fromDouble(10) - Amount::fromDouble(10.01)).toString(2), "-0.01");
    EXPECT_EQ(-Amount::fromDouble(1.5), Amount::fromDouble(-1.5));
    EXPECT_LT(Amount::fromDouble(1.2344), Amount::fromDouble(1.2345));
    EXPECT_THROW(Amount::fromRaw(std::numeric_limits<std::int64_t>::max()) + Amount::fromRaw(1), std::overflow_error);
    EXPECT_THROW(Amount::fromRaw(std::numeric_limits<std::int64_t>::max()) * 2, std::overflow_error);
}

TEST(Amount, RoundingAndTexts)
{
    const Amount a = Amount::fromRaw(26750);  // 2.675
    EXPECT_EQ(a.rounded(2).toString(4), "2.6800");
    EXPECT_EQ(Amount::fromRaw(26650).rounded(2).toString(), "2.6600");  // half to even
    EXPECT_EQ(Amount::fromRaw(26650).rounded(2, RoundingMode::HalfUp).toString(2), "2.67");
    EXPECT_EQ(Amount::fromRaw(26651).rounded(2, RoundingMode::Truncate).toString(2), "2.66");
    EXPECT_EQ(Amount::fromRaw(26601).rounded(2, RoundingMode::Up).toString(2), "2.67");
    // -2.675 lies midway between -2.67 and -2.68; 268 is even, so the text moves away from zero.
    EXPECT_EQ(Amount::fromRaw(-26750).toString(2), "-2.68");
    EXPECT_EQ(Amount::fromRaw(-40).toString(2), "0.00");  // no sign on a rounded zero
    EXPECT_EQ(Amount::fromRaw(15).toString(0), "0");
    EXPECT_EQ(Amount::fromRaw(123456).toString(6), "12.345600");
    EXPECT_EQ(Amount::fromRaw(123456).toString(2, ','), "12,35");
    EXPECT_DOUBLE_EQ(Amount::fromRaw(123456).toDouble(), 12.3456);
}

TEST(Amount, ParsesDecimalTexts)
{
    EXPECT_EQ(Amount::parse("12.5")->raw(), 125000);
    EXPECT_EQ(Amount::parse("12,5")->raw(), 125000);
    EXPECT_EQ(Amount::parse(" -0.00005 ")->raw(), 0);     // half to even
    EXPECT_EQ(Amount::parse("0.00015")->raw(), 2);
    EXPECT_EQ(Amount::parse("1.23456789")->raw(), 12346);
    EXPECT_EQ(Amount::parse(".5")->raw(), 5000);
    EXPECT_EQ(Amount::parse("7")->raw(), 70000);
    // This is the largest raw value, 9223372036854775807; one unit more is refused rather than
    // wrapped.
    EXPECT_EQ(Amount::parse("922337203685477.5807")->raw(), std::numeric_limits<std::int64_t>::max());
    EXPECT_FALSE(Amount::parse("922337203685477.5808"));
    EXPECT_FALSE(Amount::parse(""));
    EXPECT_FALSE(Amount::parse("-"));
    // Either mark may separate the decimals, but a text holding both is refused.
    EXPECT_FALSE(Amount::parse("1.234,56"));
    EXPECT_FALSE(Amount::parse("12a"));
}

}  // namespace
}  // namespace qvx
