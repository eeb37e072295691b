// The value column of kyv-solve must keep the bytes printf's "%.12Lg" gives:
// recorded outputs and scripts compare them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "tools/value_text.h"

namespace {

std::string Printf(long double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.12Lg", x);
  return text;
}

// The value of the ten bytes: a 64-bit significand, then sign and exponent.
long double FromParts(uint64_t significand, uint16_t signAndExponent) {
  long double x = 0;
  std::memcpy(&x, &significand, sizeof significand);
  std::memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &signAndExponent, sizeof signAndExponent);
  return x;
}

std::string Ours(long double x) {
  char text[64];
  const std::size_t n = kyv::GeneralValueText(x, text, sizeof text);
  EXPECT_EQ(n, std::string(text).size());
  return std::string(text, n);
}

TEST(GeneralValueText, MatchesPrintfAtRoundingAndStyleBoundaries) {
  const long double cases[] = {
      0.0L, -0.0L, 1.0L, -1.0L, 0.5L, 2.5L, 0.125L, 3.0001L, 1.05E14L, -1.05E14L,
      // Where the rounding carries into a new decade, or style changes.
      999999999999.4L, 999999999999.5L, 999999999999.6L, 99999999999.95L, 1E12L, 1E11L,
      9.999999999995E-5L, 9.99999999999E-5L, 1E-4L, 1E-5L, 0.0001234567890125L,
      123456789012.5L, 123456789013.5L, 1.000000000005L, 1.0000000000050001L,
      // Halfway in decimal, near halfway in binary.
      0.1234567890125L, 2.0000000000005L, 1234.56789012345L,
      // Outside the range of exact powers of ten, and not finite.
      1E-300L, 3.4E300L, 1E4000L, 1E-4000L, INFINITY, -INFINITY, NAN,
      1E38L, 1E-17L, 4.9E-324L, 1.7976931348623157E308L, 1.23456789012345E27L};
  for (const long double x : cases) EXPECT_EQ(Ours(x), Printf(x)) << Printf(x);
}

// Where the decimal exponent changes: each power of ten and its neighbours
// up to a few units of 1E-15 away, on both sides, across and beyond the
// decades that the digits are scaled in.
TEST(GeneralValueText, MatchesPrintfBesidePowersOfTen) {
  for (int k = -24; k <= 44; ++k) {
    const long double power = std::pow(10.0L, static_cast<long double>(k));
    for (const long double offset : {0.0L, 1E-19L, 1E-16L, 9E-16L, 1E-15L, 1.1E-15L, 3E-15L,
                                     1E-12L, 5E-13L, 4.9999E-13L, 5.0001E-13L}) {
      for (const long double x :
           {power * (1 + offset), power * (1 - offset), std::nextafter(power, 0.0L),
            std::nextafter(power, INFINITY)})
        EXPECT_EQ(Ours(x), Printf(x)) << k << " " << Printf(x);
    }
  }
}

TEST(GeneralValueText, MatchesPrintfAcrossManyMagnitudes) {
  std::mt19937_64 random(26);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-40, 40);
  int mismatches = 0;
  for (int i = 0; i < 200000 && mismatches < 5; ++i) {
    long double x = static_cast<long double>(mantissa(random)) *
                    std::pow(10.0L, static_cast<long double>(exponent(random)));
    // Values with few digits, as solutions often have: exact decimals and
    // their neighbours one unit in the last place away.
    if (i % 3 == 1) x = std::round(x * 1E6L) / 1E6L;
    if (i % 3 == 2) x = std::nextafter(std::round(x * 1E12L) / 1E12L, 0.0L);
    if (i % 2) x = -x;
    if (Ours(x) != Printf(x)) {
      ++mismatches;
      ADD_FAILURE() << Printf(x) << " became " << Ours(x);
    }
  }
}

// Every 64 bits of significand, not only a double's 53: exponents across
// the scaled decades and past them, and decimal halves of twelve digits
// with their neighbours a few units in the last place away, where only the
// last bits say which way the rounding goes.
TEST(GeneralValueText, MatchesPrintfForFullSignificandsAndDecimalHalves) {
  std::mt19937_64 random(87);
  int mismatches = 0;
  for (int i = 0; i < 300000 && mismatches < 5; ++i) {
    long double x;
    if (i % 2 == 0) {
      const uint64_t significand = random() | (uint64_t{1} << 63);
      const auto exponent = static_cast<uint16_t>(16383 + static_cast<int>(random() % 300) - 150);
      x = FromParts(significand, static_cast<uint16_t>(exponent | (i % 4 == 0 ? 0x8000 : 0)));
    } else {
      const long double half = static_cast<long double>(100000000000ULL + random() % 900000000000ULL) + 0.5L;
      x = half * std::pow(10.0L, static_cast<long double>(static_cast<int>(random() % 70) - 45));
      for (int step = static_cast<int>(random() % 7) - 3; step != 0; step += step > 0 ? -1 : 1)
        x = std::nextafter(x, step > 0 ? INFINITY : 0.0L);
    }
    if (Ours(x) != Printf(x)) {
      ++mismatches;
      ADD_FAILURE() << Printf(x) << " became " << Ours(x);
    }
  }
}

// The extremes of the format and the forms no arithmetic makes but a file's
// ten bytes can hold.
TEST(GeneralValueText, MatchesPrintfAtTheEdgesOfTheFormat) {
  const long double cases[] = {
      std::numeric_limits<long double>::max(), std::numeric_limits<long double>::min(),
      std::numeric_limits<long double>::denorm_min(), -std::numeric_limits<long double>::denorm_min(),
      std::numeric_limits<long double>::min() / 3, std::numeric_limits<long double>::epsilon(),
      9.99E3998L, -1E3999L, 1E39L, 9.99999999999E38L, 1E-16L, 1.00000000001E-17L,
      FromParts(uint64_t{1} << 62, 16383),             // an unnormal: no integer bit
      FromParts(0, 0x7FFF),                            // a pseudo-infinity
      FromParts(uint64_t{1} << 62, 0x7FFF),            // a pseudo-NaN
      FromParts(uint64_t{1} << 63, 0),                 // a pseudo-denormal
      FromParts(0xC000000000000000ULL, 0xFFFF)};       // a negative quiet NaN
  for (const long double x : cases) EXPECT_EQ(Ours(x), Printf(x)) << Printf(x);
}

}  // namespace
