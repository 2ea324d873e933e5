/*
 * Checks the three flag parsers: flags::whole, flags::real and flags::wholePair. Each accepts a
 * value only when the entire string is a number that lies within the given bounds, and refuses
 * anything else.
 */
#include "Flags.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Flags, AValueIsTheWholeTextWithinItsRange) {
  EXPECT_EQ(flags::whole("12", 1, 100), 12);
  EXPECT_EQ(flags::whole("-3", -5, 5), -3);
  // Refused cases are an empty string, trailing text, a leading space, a plus sign, hex notation,
  // a value above the bound and a digit string too long for a 64-bit integer.
  for (const char* bad : {"", "12x", " 12", "1.5", "+4", "0x10", "101", "99999999999999999999"})
    EXPECT_FALSE(flags::whole(bad, 1, 100)) << bad;

  EXPECT_DOUBLE_EQ(flags::real("0.25", 0, 1).value(), 0.25);
  EXPECT_DOUBLE_EQ(flags::real("1e-4", 0, 1).value(), 1e-4);
  // NaN and infinity are refused even though they parse, and a comma is not taken as a decimal
  // point.
  for (const char* bad : {"", "nan", "inf", "1.5", "-0.1", "0.5.", "0,5"}) EXPECT_FALSE(flags::real(bad, 0, 1)) << bad;

  EXPECT_EQ(flags::wholePair("2-8", '-', 0, 30), (std::pair<long long, long long>{2, 8}));
  EXPECT_EQ(flags::wholePair("0/4", '/', 0, 1000), (std::pair<long long, long long>{0, 4}));
  // Both halves and exactly one separator are required, and each half must be a number within the
  // bounds.
  for (const char* bad : {"2", "2-", "-8", "2-8-9", "2-31", "a-b"}) EXPECT_FALSE(flags::wholePair(bad, '-', 0, 30)) << bad;
}

}  // namespace
