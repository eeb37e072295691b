#include "tables/linear_regression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/errors.h"
#include "support/fake_user_interface.h"
#include "support/model_fixture.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {
namespace {

// Columns of numbers, 1-based column and row as the table store gives them.
struct Columns {
  std::vector<std::vector<Extended>> cols;
  TRegressionCellReader Reader() const {
    return [this](int32_t column, int32_t row) -> Extended {
      if (column < 1 || column > static_cast<int32_t>(cols.size())) return EmptyValue;
      const auto& c = cols[column - 1];
      return row >= 1 && row <= static_cast<int32_t>(c.size()) ? c[row - 1] : EmptyValue;
    };
  }
};

class LinearRegressionTest : public ::testing::Test {
 protected:
  testing::FakeUserInterface ui;
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }

  static TRegression Form(int32_t dependent, std::vector<int32_t> independent, int32_t order,
                          bool cross) {
    TRegression reg;
    reg.Dependent = dependent;
    reg.IndependentCount = static_cast<int32_t>(independent.size());
    for (size_t i = 0; i < independent.size(); ++i) reg.Independent[i] = independent[i];
    reg.Order = order;
    reg.CrossTerms = cross;
    BuildTerms(reg);
    return reg;
  }
  static void ExpectRelative(Extended actual, Extended expected, Extended tolerance) {
    EXPECT_LE(std::fabs(actual - expected), tolerance * std::fabs(expected))
        << static_cast<double>(actual) << " vs " << static_cast<double>(expected);
  }
};

TEST_F(LinearRegressionTest, EquationFormsOfOrdersAndCrossTerms) {
  const std::vector<std::string> names{"Y", "X1", "X2", "X3"};
  struct Case {
    std::vector<int32_t> independent;
    int32_t order;
    bool cross;
    const char* form;
  } cases[] = {
      {{1}, 0, false, "Y=a0"},
      {{1}, 2, false, "Y=a0+a1*X1+a2*X1^2"},
      {{1, 2}, 2, true, "Y=a0+a1*X1+a2*X1^2+a3*X2+a4*X2^2+a5*X1*X2"},
      {{1, 2}, 3, true,
       "Y=a0+a1*X1+a2*X1^2+a3*X1^3+a4*X2+a5*X2^2+a6*X2^3+a7*X1*X2+a8*X1*X2^2+a9*X1^2*X2+"
       "a10*X1^2*X2^2"},
      {{1, 2}, 1, true, "Y=a0+a1*X1+a2*X2"},
  };
  for (const Case& c : cases) {
    TRegression reg = Form(0, c.independent, c.order, c.cross);
    EXPECT_EQ(MakeEqn(reg, names, false), c.form);
  }
  // Six variables at order 6 with cross terms pass 41 terms and stop at index 41.
  TRegression big = Form(0, {1, 2, 3, 4, 5, 6}, 6, true);
  EXPECT_EQ(big.LastTerm, 41);
  EXPECT_FALSE(CheckRegressionTermLimit(big));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "This equation form has exceeded the limit of 40 coefficients.");
  EXPECT_TRUE(CheckRegressionTermLimit(Form(0, {1, 2, 3, 4, 5, 6}, 6, false)));
}

TEST_F(LinearRegressionTest, QuadraticFitMatchesExactValuesAndStatistics) {
  Columns data{{{0, 1, 2, 3, 4, 5, 6, 7}, {1.1L, 2.9L, 7.2L, 12.8L, 21.1L, 30.9L, 43.2L, 57.0L}}};
  TRegression reg = Form(1, {0}, 2, false);
  reg.FirstRow = 1;
  reg.LastRow = 8;
  ASSERT_TRUE(DoFit(reg, data.Reader(), 0));
  ExpectRelative(reg.Coefficients[0], 1.058333333333333333L, 1E-6L);
  ExpectRelative(reg.Coefficients[1], 0.9607142857142857L, 1E-6L);
  ExpectRelative(reg.Coefficients[2], 1.005952380952381L, 1E-6L);
  EXPECT_LT(std::fabs(reg.Bias), 1E-12L);
  // Exact rational solution of the normal equations.
  ExpectRelative(reg.Rms, 0.157485197087178L, 1E-9L);
  ExpectRelative(reg.R2, 99.9948L, 1E-6L);
  ExpectRelative(reg.StdErrors[0], 0.13254354380840663L, 1E-9L);
  ExpectRelative(reg.StdErrors[1], 0.0884551314490427L, 1E-9L);
  ExpectRelative(reg.StdErrors[2], 0.012150246739995924L, 1E-9L);
  EXPECT_EQ(MakeEqn(reg, {"X", "Y"}, true), "Y=1.0583+0.96071*X+1.006*X^2");

  const TRegressionStatsText text = RegressionStatsText(reg);
  EXPECT_EQ(text.Points, "No. points = 8");
  EXPECT_EQ(text.Rms, "rms = 1.5749E-01");
  EXPECT_EQ(text.R2, "R^2 = 99.99%");
  ASSERT_EQ(text.Rows.size(), 3u);
  EXPECT_EQ(text.Rows[1][0], "    a1");
  EXPECT_EQ(RegressionStatsClipText(text),
            "  1.058333E+00\t  1.325435E-01\r\n  9.607143E-01\t  8.845513E-02\r\n"
            "  1.005952E+00\t  1.215025E-02");
}

TEST_F(LinearRegressionTest, TwoVariablesWithCrossTermFitExactly) {
  Columns data;
  data.cols.resize(3);
  for (int x1 = 1; x1 <= 3; ++x1)
    for (int x2 = 1; x2 <= 3; ++x2) {
      data.cols[0].push_back(x1);
      data.cols[1].push_back(x2);
      data.cols[2].push_back(2 + x1 - 0.5L * x2 + 0.25L * x1 * x2);
    }
  TRegression reg = Form(2, {0, 1}, 2, true);
  reg.FirstRow = 1;
  reg.LastRow = 9;
  EXPECT_EQ(MakeEqn(reg, {"X1", "X2", "Y"}, false),
            "Y=a0+a1*X1+a2*X1^2+a3*X2+a4*X2^2+a5*X1*X2");
  ASSERT_TRUE(DoFit(reg, data.Reader(), 0));
  const Extended expected[] = {2, 1, 0, -0.5L, 0, 0.25L};
  for (int t = 0; t < 6; ++t) EXPECT_NEAR(static_cast<double>(reg.Coefficients[t]),
                                          static_cast<double>(expected[t]), 1E-12) << t;
  EXPECT_LT(reg.Rms, 1E-12L);
}

TEST_F(LinearRegressionTest, OffsetDataKeepsItsDigitsAndTooHighAnOrderIsSingular) {
  Columns data;
  data.cols.resize(2);
  for (int x = 1000; x <= 1010; ++x) {
    data.cols[0].push_back(x);
    data.cols[1].push_back(3 + 0.5L * (x - 1005) * (x - 1005));
  }
  TRegression reg = Form(1, {0}, 2, false);
  reg.FirstRow = 1;
  reg.LastRow = 11;
  ASSERT_TRUE(DoFit(reg, data.Reader(), 0));
  ExpectRelative(reg.Coefficients[0], 505015.5L, 1E-6L);
  ExpectRelative(reg.Coefficients[1], -1005, 1E-6L);
  ExpectRelative(reg.Coefficients[2], 0.5L, 1E-6L);
  EXPECT_TRUE(ui.boxes.empty());

  TRegression cubic = Form(1, {0}, 3, false);
  cubic.FirstRow = 1;
  cubic.LastRow = 11;
  EXPECT_FALSE(DoFit(cubic, data.Reader(), 0));
  EXPECT_EQ(Err.CalcErrorCode, 384);

  // A column that is twice another: 384 shown once.
  ui.boxes.clear();
  data.cols.push_back({});
  for (Extended x : data.cols[0]) data.cols[2].push_back(2 * x);
  TRegression twice = Form(1, {0, 2}, 1, false);
  twice.FirstRow = 1;
  twice.LastRow = 11;
  EXPECT_FALSE(DoFit(twice, data.Reader(), 0));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, CatalogueText(384));
}

TEST_F(LinearRegressionTest, OrderZeroExclusionsAndUndefinedStatistics) {
  Columns data{{{1, 2, 3, 4}, {2, 4, 6, 9}}};
  TRegression mean = Form(1, {0}, 0, false);
  mean.FirstRow = 1;
  mean.LastRow = 4;
  ASSERT_TRUE(DoFit(mean, data.Reader(), 0));
  EXPECT_EQ(MakeEqn(mean, {"X", "Y"}, false), "Y=a0");
  EXPECT_NEAR(static_cast<double>(mean.Coefficients[0]), 5.25, 1E-15);

  // Through the origin: a0 excluded shows stars and the equation starts with 0.
  TRegression origin = Form(1, {0}, 1, false);
  origin.Excluded[0] = 1;
  origin.FirstRow = 1;
  origin.LastRow = 4;
  ASSERT_TRUE(DoFit(origin, data.Reader(), 0));
  // Slope of a line through the origin: Σxy / Σx² = 64/30.
  EXPECT_NEAR(static_cast<double>(origin.Coefficients[1]), 64.0 / 30.0, 1E-15);
  EXPECT_EQ(MakeEqn(origin, {"X", "Y"}, true).substr(0, 4), "Y=0+");
  const TRegressionStatsText text = RegressionStatsText(origin);
  EXPECT_EQ(text.Rows[0][1], kNoStatisticText);
  EXPECT_EQ(text.Rows[0][2], kNoStatisticText);

  // Two rows: rms has no divisor; equal y: R² has none. Both show stars, not NaN.
  Columns flat{{{1, 2}, {3, 3}}};
  TRegression two = Form(1, {0}, 1, false);
  two.FirstRow = 1;
  two.LastRow = 2;
  ASSERT_TRUE(DoFit(two, flat.Reader(), 0));
  const TRegressionStatsText t2 = RegressionStatsText(two);
  EXPECT_EQ(t2.Rms, std::string("rms = ") + kNoStatisticText);
  EXPECT_EQ(t2.R2, std::string("R^2 = ") + kNoStatisticText);
  EXPECT_EQ(t2.Rows[1][2], kNoStatisticText);
  EXPECT_EQ(t2.Rows[1][1].substr(0, 3), "  0");
}

TEST_F(LinearRegressionTest, RefusalsOfPointsMissingDataAndRows) {
  Columns data{{{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {2, 3, 1, 5, EmptyValue, 7}}};
  TRegression reg = Form(0, {1}, 2, false);
  reg.FirstRow = 1;
  reg.LastRow = 3;
  EXPECT_TRUE(DoFit(reg, data.Reader(), 0));  // as many rows as coefficients
  reg.LastRow = 2;
  EXPECT_FALSE(DoFit(reg, data.Reader(), 0));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "You can not fit 3 coefficients to 2 data points.");

  TRegression missing = Form(0, {2}, 1, false);
  missing.FirstRow = 1;
  missing.LastRow = 6;
  EXPECT_FALSE(DoFit(missing, data.Reader(), 0));
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[1].text, "Missing data in row 5, column 3");

  struct RowCase { int32_t first, last, result; } rows[] = {
      {1, 10, 0}, {0, 10, 1}, {9, 10, 1}, {8, 10, 0}, {1, 11, 2}, {5, 4, 1}};
  for (const RowCase& r : rows)
    EXPECT_EQ(CheckRegressionRows(r.first, r.last, 1, 10), r.result) << r.first << "-" << r.last;
}

class RegressionTableTest : public testing::ModelTest {
 protected:
  testing::FakeUserInterface ui;
};

TEST_F(RegressionTableTest, ReadsTheDisplayedLookupTableWithItsNames) {
  ASSERT_TRUE(NewTable(tkLookup, 4, 2, "Lookup 1"));
  TTableEntry* table = AddressedTable(tkLookup, 0);
  ASSERT_NE(table, nullptr);
  table->Columns[0]->Header = "X\r[m]";
  table->Columns[1]->Header = "Y";
  for (int r = 0; r < 4; ++r) {
    table->Columns[0]->Values[r] = r;
    table->Columns[1]->Values[r] = 1 + 2 * r;
  }
  const std::vector<std::string> names = RegressionColumnNames(tkLookup);
  ASSERT_EQ(names, (std::vector<std::string>{"X", "Y"}));
  TRegression reg;
  reg.Dependent = 1;
  reg.IndependentCount = 1;
  reg.Independent[0] = 0;
  reg.Order = 1;
  BuildTerms(reg);
  reg.FirstRow = 1;
  reg.LastRow = 4;
  ASSERT_TRUE(DoFit(reg, TableCellReader(tkLookup), 0));
  EXPECT_EQ(MakeEqn(reg, names, true), "Y=1+2*X");
}

}  // namespace
}  // namespace kyv
