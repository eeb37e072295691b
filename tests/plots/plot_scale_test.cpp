// Suggested axis scales and the automatic rescale of plot data.

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

#include "plots/plot_scale.h"

namespace kyv {
namespace {

struct ScaleCase {
  Extended dataMin, dataMax;
  bool log;
  Extended min, max;
  int32_t intervals, digits;
};

TEST(ScaleMinMax, RoundsLinearAndLogRanges) {
  const std::vector<ScaleCase> cases = {
      {0.13L, 0.87L, false, 0.1L, 0.9L, 8, 2},
      {3.2L, 47.9L, false, 0, 50, 5, 0},
      {273.15L, 373.15L, false, 260, 380, 6, 0},
      {-7.5L, 2.2L, false, -8, 4, 6, 1},
      {3, 450, true, 1, 1000, 5, 0},
      {0.002L, 0.7L, true, 0.001L, 1, 5, 0},
      // Where the rule's step is not 1, 2, 2.5 or 5 times a power of ten
      // (0.4, 0.45, 0.04), the scale is laid out on a round one.
      {0, 2, false, 0, 2, 4, 1},
      {0.05L, 2.25L, false, 0, 2.5L, 5, 1},
      {0.5L, 0.7L, false, 0.5L, 0.7L, 4, 2},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<double>(c.dataMin) << " to "
                                      << static_cast<double>(c.dataMax));
    const TScaleSuggestion s = ScaleMinMax({c.dataMin, c.dataMax, {}}, c.log);
    ASSERT_TRUE(s.HasData());
    EXPECT_NEAR(static_cast<double>(s.Min), static_cast<double>(c.min), 1e-12);
    EXPECT_NEAR(static_cast<double>(s.Max), static_cast<double>(c.max), 1e-12);
    EXPECT_EQ(s.Intervals, c.intervals);
    EXPECT_EQ(s.Digits, c.digits);
    // The suggestion always encloses the data.
    EXPECT_LE(s.Min, c.dataMin);
    EXPECT_GE(s.Max, c.dataMax);
  }
}

// A column of one value gets a scale around it, so that its plot is made.
TEST(ScaleMinMax, DegenerateData) {
  const struct {
    Extended value, min, max;
  } cases[] = {{42.5L, 38.5L, 46.5L}, {5, 4.5L, 5.5L}, {-5, -5.5L, -4.5L}, {0, -1, 1}, {1E-20L, 0.9E-20L, 1.1E-20L}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.value));
    const TScaleSuggestion one = ScaleMinMax({c.value, c.value, {}}, false, 1);
    EXPECT_NEAR(one.Min, c.min, 1E-12L * std::fabs(c.max - c.min));
    EXPECT_NEAR(one.Max, c.max, 1E-12L * std::fabs(c.max - c.min));
    EXPECT_LT(one.Min, c.value);
    EXPECT_GT(one.Max, c.value);
    EXPECT_EQ(one.Intervals, 5);
    EXPECT_EQ(one.Digits, 4);
  }
  // Values a hair apart keep their own range.
  const TScaleSuggestion close = ScaleMinMax({2, 2 + 1E-9L, {}}, false, 1);
  EXPECT_EQ(close.Min, 2);
  EXPECT_EQ(close.Max, 2 + 1E-9L);

  const TScaleSuggestion none = ScaleMinMax(TDataRange{}, false);
  EXPECT_FALSE(none.HasData());
}

// The dialog's boxes show the suggested scale in the column's format, with
// the digits added that a column of small spread needs: before, 18.001 to
// 18.011 wrote a step of "0" and -1850995.5 to -1850994 two equal bounds,
// and the plot was refused.
TEST(ScaleMinMax, TheBoxesWriteTheScaleOfASmallSpread) {
  const struct {
    Extended dataMin, dataMax;
    const char *min, *max, *interval;
  } cases[] = {
      {18.001L, 18.011L, "18", "18.012", "0.002"},
      {-1850995.5L, -1850994, "-1.8509955E+06", "-1.8509940E+06", "2.5000000E-01"},
      // A hair apart: the scale is the data's own range.
      {2, 2 + 1E-9L, "2", "2.000000001", "0.0000000002"},
      // A column's format that already writes the scale is kept.
      {0.13L, 0.87L, "0.1", "0.9", "0.1"},
      {273.15L, 373.15L, "260", "380", "20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<double>(c.dataMin) << " to " << static_cast<double>(c.dataMax));
    // The automatic format of a column, as the table gives it.
    const TScaleSuggestion s = ScaleMinMax({c.dataMin, c.dataMax, ChooseAutoFormat(4, c.dataMax)}, false);
    ASSERT_TRUE(s.HasData());
    EXPECT_LE(s.Min, c.dataMin);
    EXPECT_GE(s.Max, c.dataMax);
    const int32_t word = PackDisplayFormat(s.Format);
    EXPECT_EQ(FormatValue(word, s.Min), c.min);
    EXPECT_EQ(FormatValue(word, s.Max), c.max);
    EXPECT_EQ(FormatValue(word, s.Interval()), c.interval);
  }
}

TEST(ScaleMinMax, IntervalCountUsesHalvesToEven) {
  // 2.5 rounds to 2, so 8 does not divide 20 steps and 5 does.
  EXPECT_EQ(ChooseIntervalCount(200, 400, 100), 5);
  EXPECT_EQ(ChooseIntervalCount(0.1L, 0.9L, 1), 8);
  EXPECT_EQ(RoundHalfEven(2.5L), 2);
  EXPECT_EQ(RoundHalfEven(3.5L), 4);
}

TEST(RescaleRange, TicksFallOnRoundSteps) {
  Extended lo = 0.05L, hi = 2.25L;
  int32_t n = 0;
  RescaleRange(lo, hi, n, false);
  EXPECT_EQ(lo, 0);
  EXPECT_NEAR(static_cast<double>(hi), 2.5, 1e-15);
  EXPECT_EQ(n, 5);
}

TEST(RescaleRange, WidensZeroRangesAndRoundsOthers) {
  Extended lo = 0, hi = 0;
  int32_t n = 0;
  RescaleRange(lo, hi, n, false);
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(hi, 1);
  EXPECT_EQ(n, 5);

  lo = -20, hi = -20;
  RescaleRange(lo, hi, n, false);
  EXPECT_LT(lo, -20);
  EXPECT_GT(hi, -20);

  lo = 273.15L, hi = 373.15L;
  RescaleRange(lo, hi, n, false);
  EXPECT_EQ(lo, 260);
  EXPECT_EQ(hi, 380);
  EXPECT_EQ(n, 6);

  lo = 3, hi = 450;
  RescaleRange(lo, hi, n, true);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 1000);
}

}  // namespace
}  // namespace kyv
