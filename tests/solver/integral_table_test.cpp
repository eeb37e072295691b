// The Integral table that the integration fills, its pages, and how many
// times a step solves the blocks it does not need.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/stop_criteria.h"
#include "solver/integral_table.h"
#include "solver_fixture.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv::testing {
namespace {

class IntegralTableTest : public SolverTest {
 protected:
  void TearDown() override {
    DisposeAll(tkIntegral);
    SolverTest::TearDown();
  }
  // The data rows written into a column (up to the first empty cell).
  std::vector<long double> Column(std::size_t column) {
    std::vector<long double> values;
    const TTableEntry* table = Tables.Display(tkIntegral).Shown;
    if (!table || column >= table->Columns.size()) return values;
    const TTableColumn& c = *table->Columns[column];
    for (int32_t row = 0; row < Tables.TableRows[tkIntegral]; ++row) {
      if (c.Values[row] == EmptyValue) break;
      values.push_back(c.Values[row]);
    }
    return values;
  }
  std::vector<std::string> Headers() {
    std::vector<std::string> names;
    if (const TTableEntry* table = Tables.Display(tkIntegral).Shown)
      for (const auto& c : table->Columns) names.push_back(c->Header);
    return names;
  }
};

// D(t) of the trapezoid sum of 3t^2 + 1 with step 0.25: t^3 + t plus
// the rule's error t * 0.25^2 / 2.
long double TrapezoidD(long double t) { return t * t * t + t + t * 0.03125L; }

TEST_F(IntegralTableTest, RowsFollowTheOutputIntervalAndTheEnd) {
  struct Case {
    const char* directive;
    long double upper;
    std::vector<long double> t;
  } cases[] = {
      {"$INTEGRALTABLE t:0.5, D", 2, {0, 0.5, 1, 1.5, 2}},
      // A range that is no whole number of intervals ends with a row of its own.
      {"$INTEGRALTABLE t:0.5, D", 1.25, {0, 0.5, 1, 1.25}},
      // Without an interval every step is a row.
      {"$INTEGRALTABLE t, D", 1, {0, 0.25, 0.5, 0.75, 1}},
  };
  for (const Case& c : cases) {
    Solve(std::string(c.directive) + "\nv = 3*t^2 + 1\nD = INTEGRAL(v, t, 0, " +
          std::to_string(static_cast<double>(c.upper)) + ", 0.25)\n");
    ASSERT_EQ(Err.CalcErrorCode, 0) << c.directive;
    EXPECT_EQ(Headers(), (std::vector<std::string>{"t", "D"}));
    const std::vector<long double> t = Column(0);
    const std::vector<long double> d = Column(1);
    ASSERT_EQ(t.size(), c.t.size()) << c.directive << " to " << static_cast<double>(c.upper);
    ASSERT_EQ(d.size(), c.t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
      EXPECT_NEAR(static_cast<double>(t[i]), static_cast<double>(c.t[i]), 1E-12);
      EXPECT_NEAR(static_cast<double>(d[i]), static_cast<double>(TrapezoidD(c.t[i])), 1E-12)
          << "row " << i + 1;
    }
  }
}

TEST_F(IntegralTableTest, AutomaticStepsFillARowEachAndLeaveNoEmptyRows) {
  Solve("$INTEGRALTABLE t, G\nG = INTEGRAL(exp(-t), t, 0, 3, 0)\n");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  const std::vector<long double> t = Column(0);
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(static_cast<int32_t>(t.size()), Tables.TableRows[tkIntegral]);
  EXPECT_EQ(t.front(), 0);
  EXPECT_EQ(t.back(), 3);
  for (std::size_t i = 1; i < t.size(); ++i) EXPECT_GT(t[i], t[i - 1]) << "row " << i + 1;
  EXPECT_NEAR(static_cast<double>(Column(1).back()), 0.950213, 1E-3);
}

TEST_F(IntegralTableTest, RowsBetweenStepsAreInterpolatedWithinTheStep) {
  // Steps of 0.4 pass the rows at 0.5 and 1.5 between two solutions.
  Solve("$INTEGRALTABLE t:0.5, v\nv = 2*t\nD = INTEGRAL(v, t, 0, 2, 0.4)\n");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  const std::vector<long double> v = Column(1);
  ASSERT_EQ(v.size(), 5u);
  for (std::size_t i = 0; i < v.size(); ++i)
    EXPECT_NEAR(static_cast<double>(v[i]), static_cast<double>(i), 1E-12) << "row " << i + 1;
}

TEST_F(IntegralTableTest, AModelWithoutTheDirectiveDropsTheTable) {
  Solve("$INTEGRALTABLE t:0.5, D\nD = INTEGRAL(1, t, 0, 1, 0.5)\n");
  ASSERT_TRUE(Tables.Display(tkIntegral).Exists);
  Solve("D = INTEGRAL(1, t, 0, 1, 0.5)\nz = INTEGRALVALUE(0.5, D)\n");
  EXPECT_FALSE(Tables.Display(tkIntegral).Exists);
  EXPECT_EQ(Err.CalcErrorCode, kErrIntegralValueWithoutTable);
}

TEST_F(IntegralTableTest, PagesKeepEachRunAndTheFirstRunNamesThem) {
  Solve("$INTEGRALTABLE t:0.5, D\nD = INTEGRAL(k, t, 0, 1, 0.5)\nk = 2\n");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  StoreIntegralTablePage();
  Solve("$INTEGRALTABLE t:0.5, D\nD = INTEGRAL(k, t, 0, 1, 0.5)\nk = 3\n");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  // A new solve starts the pages afresh; the table runs keep theirs.
  TTableEntry* table = Tables.Display(tkIntegral).Shown;
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->Columns[1]->PageValues.empty());
  StoreIntegralTablePage();
  SetIntegralTableFirstRun(3);
  EXPECT_EQ(Tables.Display(tkIntegral).IntegralTabOffset, 3);
  ASSERT_EQ(table->Columns[1]->PageValues.size(), 1u);
  EXPECT_EQ(table->Columns[1]->PageValues[0][2], 3);
}

TEST_F(IntegralTableTest, AStepSolvesOnlyTheBlocksThatUseItsVariable) {
  // a and b follow from D alone: solved once after the stepping, not at
  // each of its 9 steps, unless the Integral table shows one of them.
  const std::string model =
      "v = 3*t^2 + 1\nD = INTEGRAL(v, t, 0, 2, 0.25)\na + b = D\na - b = 1\n";
  for (const bool table : {false, true}) {
    int evaluations = 0;
    const auto interpreter = SolverEnvironment.Evaluate;
    SolverEnvironment.Evaluate = [&](TEquationRecord& e) {
      if (e.Text == "a-b=1") ++evaluations;
      return interpreter(e);
    };
    Solve((table ? "$INTEGRALTABLE t:0.5, a\n" : "") + model);
    SolverEnvironment.Evaluate = interpreter;
    ASSERT_EQ(Err.CalcErrorCode, 0);
    EXPECT_NEAR(static_cast<double>(Value("a")), (10.0625 + 1) / 2, 1E-9);
    if (table) {
      EXPECT_GE(evaluations, 9);
      const std::vector<long double> a = Column(1);
      ASSERT_EQ(a.size(), 5u);
      EXPECT_NEAR(static_cast<double>(a[2]), static_cast<double>((TrapezoidD(1) + 1) / 2), 1E-9);
    } else {
      EXPECT_LT(evaluations, 9);
    }
  }
}

TEST_F(IntegralTableTest, RichardsonTurnsEachFixedStepIntoSimpsonsRule) {
  const TIntegrationSettings saved = IntegrationSettings;
  IntegrationSettings.Extrapolate = true;
  // Two integrals over t share its slot; the last one counted controls the
  // steps and is extrapolated, exact for a cubic also on the last step. The
  // other one keeps the trapezoid sum of the full steps.
  Solve("$INTEGRALTABLE t:0.25, C, Q\nC = INTEGRAL(t^2, t, 0, 1, 0.25)\n"
        "Q = INTEGRAL(t^3, t, 0, 1, 0.25)\n");
  IntegrationSettings = saved;
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(Value("Q")), 0.25, 1E-15);
  EXPECT_NEAR(static_cast<double>(Value("C")), 1.0 / 3 + 0.0625 / 6, 1E-15);
  // The withdrawn full steps leave no rows of their own.
  const std::vector<long double> t = Column(0);
  EXPECT_EQ(t, (std::vector<long double>{0, 0.25, 0.5, 0.75, 1}));
  EXPECT_NEAR(static_cast<double>(Column(2).back()), 0.25, 1E-15);
}

}  // namespace
}  // namespace kyv::testing
