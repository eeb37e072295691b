// The factorisation of large blocks: its corrections solve the linear step
// whether it orders afresh, reuses the previous pivots or has to leave them,
// and a singular block ends with message 55 as a small one does; rows that
// contradict each other end with it in blocks of either size, where a badly
// scaled but sound row does not.

#include "solver/ordered_lu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/errors.h"
#include "solver_fixture.h"

namespace kyv {
namespace {

class OrderedLuTest : public testing::SolverTest {
 protected:
  // A chain of n unknowns, one block, with its Jacobian at the guesses.
  void PrepareChain(int n) {
    CompileOnly(ChainText(n));
    Block(n);
  }
  static std::string ChainText(int n) {
    std::string text;
    auto y = [n](int i) {
      return i < 1 || i > n ? std::string("0") : "y[" + std::to_string(i) + "]";
    };
    for (int i = 1; i <= n; ++i)
      text += "(" + y(i - 1) + " - 2*" + y(i) + " + " + y(i + 1) + ")*100 - " + y(i) +
              "^3 + 1 = 0\n";
    return text;
  }
  void Block(int n) {
    BlockAllProgramUnits();
    ASSERT_EQ(Err.CalcErrorCode, 0);
    ASSERT_EQ(Blocks.BlockCount, 1);
    for (int16_t index : Main().UnknownOrder)
      Main().Variable(index).Value = Main().Variable(index).Guess;
    Blocks.BlockFirst = 1;
    Blocks.BlockLast = n;
    Newton.CurrentBlockNumber = 1;
    Newton.Step.assign(n + 1, 0);
    ComputeBlockResiduals(true);
    FormBlockJacobian();
    residuals = Newton.Step;
  }

  // The largest |J d - r| relative to the largest |r|, after a NewtonStep.
  Extended LinearResidual() {
    std::vector<Extended> product(residuals.size(), 0);
    for (const TIncidenceNode& node : Blocks.Nodes)
      if (node.Row >= Blocks.BlockFirst && node.Row <= Blocks.BlockLast)
        product[node.Row] += node.Value * Newton.Step[node.Column];
    Extended worst = 0, scale = 0;
    for (int32_t r = Blocks.BlockFirst; r <= Blocks.BlockLast; ++r) {
      worst = std::max(worst, std::fabs(product[r] - residuals[r]));
      scale = std::max(scale, std::fabs(residuals[r]));
    }
    return worst / scale;
  }

  void Step() {
    Newton.Step = residuals;
    NewtonStep();
  }

  std::vector<Extended> residuals;
};

TEST_F(OrderedLuTest, CorrectionsSolveTheStepFreshReusedAndRepivoted) {
  PrepareChain(kOrderedBlockSize + 100);
  const TOrderedLuCounters start = OrderedLuCounters;
  Step();
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_LT(LinearResidual(), 1E-15L);
  EXPECT_EQ(OrderedLuCounters.Full, start.Full + 1);

  // The same pattern with other values: the pivots are kept.
  for (TIncidenceNode& node : Blocks.Nodes) node.Value *= 1 + 1E-3L * (node.Row % 7);
  Step();
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_LT(LinearResidual(), 1E-15L);
  EXPECT_EQ(OrderedLuCounters.Full, start.Full + 1);
  EXPECT_EQ(OrderedLuCounters.Reused, start.Reused + 1);

  // A pivot that falls below the threshold of its row (the first row of
  // the order, which nothing reduces): new pivots.
  const int32_t row = SparseLu.StepToRow[Blocks.BlockFirst];
  const int32_t pivotColumn = SparseLu.StepToColumn[SparseLu.RowToStep[row]];
  for (TIncidenceNode& node : Blocks.Nodes)
    if (node.Row == row && node.Column == pivotColumn) node.Value *= 1E-4L;
  Step();
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_LT(LinearResidual(), 1E-15L);
  EXPECT_EQ(OrderedLuCounters.Full, start.Full + 2);
  EXPECT_NE(SparseLu.StepToColumn[SparseLu.RowToStep[row]], pivotColumn);
}

// The threshold on either side of a kept pivot: just above a tenth of its
// row's largest entry the pivot is taken again, just below it the block
// takes new pivots; either way the corrections solve the step.
TEST_F(OrderedLuTest, AKeptPivotIsTakenAgainDownToATenthOfItsRowsLargestEntry) {
  struct {
    Extended ratio;
    bool kept;
  } cases[] = {{0.2L, true}, {0.1001L, true}, {0.0999L, false}, {0.05L, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("pivot at " + std::to_string(static_cast<double>(c.ratio)));
    PrepareChain(kOrderedBlockSize + 10);
    Step();
    ASSERT_EQ(Err.CalcErrorCode, 0);
    // The first row of the order, which nothing reduces: its entries are
    // what the threshold sees.
    const int32_t row = SparseLu.StepToRow[Blocks.BlockFirst];
    const int32_t pivotColumn = SparseLu.StepToColumn[SparseLu.RowToStep[row]];
    Extended largest = 0;
    TIncidenceNode* pivot = nullptr;
    for (TIncidenceNode& node : Blocks.Nodes)
      if (node.Row == row && node.Column == pivotColumn)
        pivot = &node;
      else if (node.Row == row)
        largest = std::max(largest, std::fabs(node.Value));
    ASSERT_NE(pivot, nullptr);
    pivot->Value = -c.ratio * largest;
    const TOrderedLuCounters before = OrderedLuCounters;
    Step();
    ASSERT_EQ(Err.CalcErrorCode, 0);
    EXPECT_LT(LinearResidual(), 1E-15L);
    EXPECT_EQ(OrderedLuCounters.Reused, before.Reused + (c.kept ? 1 : 0));
    EXPECT_EQ(OrderedLuCounters.Full, before.Full + (c.kept ? 0 : 1));
  }
}

TEST_F(OrderedLuTest, RowsWhoseLargestEntriesShareAColumnAreSolvedToo) {
  PrepareChain(kOrderedBlockSize + 10);
  // Two rows with their largest entry in one column: no matching on the
  // largest entries, so the rows take the column order instead.
  const int32_t column = 77;
  int marked = 0;
  for (TIncidenceNode& node : Blocks.Nodes)
    if (node.Column == column && marked < 2) {
      node.Value = 1E6L;
      ++marked;
    }
  ASSERT_EQ(marked, 2);
  Step();
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_LT(LinearResidual(), 1E-15L);
}

// An ill-conditioned block (the chain's second differences shifted to
// within 1E-4 of their smallest eigenvalue: condition about 1E9) with every
// residual 1: its correction must still solve the step as closely as
// extended arithmetic allows, not as closely as doubles do.
TEST_F(OrderedLuTest, AnIllConditionedBlockIsSolvedToExtendedPrecision) {
  const int n = kOrderedBlockSize + 100;
  PrepareChain(n);
  const long double pi = 3.14159265358979323846L;
  const long double smallest = 2 - 2 * std::cos(pi / (n + 1));
  for (TIncidenceNode& node : Blocks.Nodes) {
    const std::string& name = Main().Variable(Blocks.ColumnVariable(node.Column)).Name;
    const bool own =
        name == "y[" + std::to_string(Blocks.RowEquation(node.Row)->SourceLine) + "]";
    node.Value = own ? 2 - smallest * (1 - 1E-4L) : -1;
  }
  for (int32_t r = Blocks.BlockFirst; r <= Blocks.BlockLast; ++r) residuals[r] = 1;
  Step();
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_LT(LinearResidual(), 1E-9L);
}

// Rows far beyond the range of doubles (an equation times 1E400, another
// times 1E-400) have the same correction as the rows they scale.
TEST_F(OrderedLuTest, RowsBeyondTheRangeOfDoublesGiveTheSameCorrection) {
  PrepareChain(kOrderedBlockSize + 100);
  for (int32_t r = Blocks.BlockFirst; r <= Blocks.BlockLast; ++r) residuals[r] = 1 + r % 5;
  Step();
  ASSERT_EQ(Err.CalcErrorCode, 0);
  const std::vector<Extended> expected = Newton.Step;

  auto factor = [](int32_t row) { return row % 3 == 0 ? 1E400L : row % 3 == 1 ? 1E-400L : 1; };
  for (TIncidenceNode& node : Blocks.Nodes) node.Value *= factor(node.Row);
  for (int32_t r = Blocks.BlockFirst; r <= Blocks.BlockLast; ++r) residuals[r] *= factor(r);
  Step();
  ASSERT_EQ(Err.CalcErrorCode, 0);
  for (int32_t c = Blocks.BlockFirst; c <= Blocks.BlockLast; ++c)
    ASSERT_NEAR(Newton.Step[c], expected[c], 1E-15L * std::fabs(expected[c])) << "column " << c;
}

TEST_F(OrderedLuTest, ABlockWithoutAPivotEndsWithMessage55) {
  PrepareChain(kOrderedBlockSize);
  const int32_t column = 123;
  for (TIncidenceNode& node : Blocks.Nodes)
    if (node.Column == column) node.Value = 0;
  Step();
  EXPECT_EQ(Err.CalcErrorCode, kErrSingular);
  EXPECT_NE(Main().LastEquation, nullptr);
}

// Two rows of the chain on two unknowns of their own (nothing else of the
// block touches those columns), with the Jacobian, residuals and unknowns of
// each case. Badly scaled but sound: x - 1 + G = 0, y - 1 + 2*G = 0 with G's
// derivatives g, 2*g of 1E10 and G of 1E12, at unknowns of 0.01 whose
// difference steps of 1E-7 lie within the rows' rounding; the second pivot,
// about 5, is what terms of 1E10 leave, and so is its residual.
// Contradicting: x = y, y = x + 1, the difference quotients having left
// 1E-15 where 0 belongs; and again with 1E-9 left, at unknowns of 1.5E-5,
// whose difference steps of 1.5E-10 are about the smallest any unknown
// takes. Sound beside badly scaled rows: the last but with unknowns of 1,
// whose steps of 1E-5 put the pivot of 1E-9 well beyond the two rows' own
// rounding, while every other row has sides of 1E12 (rounding taken from
// any of them would call it a contradiction). Small blocks and large
// ones alike.
TEST_F(OrderedLuTest, AContradictionEndsWithMessage55AndABadlyScaledSoundRowSolves) {
  const Extended g = 1E10L;
  struct Case {
    const char* name;
    Extended j[2][2];
    Extended r[2];
    Extended unknown;   // the value of both, which sets their difference steps
    Extended d[2];      // the correction, or 0 for message 55
    Extended neighbourScale = 0;  // the sides of every other row; 0: as they are
    Extended tolerance = 1E-6L;   // of the correction
  } cases[] = {
      {"badly scaled", {{1 + g, 2 * g}, {2 * g, 1 + 4 * g}}, {20 + 100 * g, 40 + 200 * g}, 0.01L,
       {20, 40}},
      {"contradicting", {{1, -1}, {-1, 1 + 1E-15L}}, {0, -1}, 1, {0, 0}},
      {"contradicting at the smallest step", {{1, -1}, {-1, 1 + 1E-9L}}, {0, -1}, 1.5E-5L, {0, 0}},
      // The correction of 1E9 stands on a pivot of 1E-9 rounded in its last bits.
      {"sound beside badly scaled rows", {{1, -1}, {-1, 1 + 1E-9L}}, {0, -1}, 1, {-1E9L, -1E9L},
       1E12L, 1},
  };
  const int line = 4;  // and line + 1, on y[line] and y[line + 1]
  for (const int n : {10, kOrderedBlockSize + 10}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(n) + " unknowns");
      ClearError();
      PrepareChain(n);
      int32_t rows[2] = {0, 0}, columns[2] = {0, 0};
      for (int32_t p = Blocks.BlockFirst; p <= Blocks.BlockLast; ++p) {
        TEquationRecord& equation = *Blocks.RowEquation(p);
        const int32_t source = equation.SourceLine;
        if (source == line || source == line + 1) rows[source - line] = p;
        if (c.neighbourScale != 0 && source != line && source != line + 1)
          equation.Scale = c.neighbourScale;
        const std::string& name = Main().Variable(Blocks.ColumnVariable(p)).Name;
        for (int k = 0; k < 2; ++k)
          if (name == "y[" + std::to_string(line + k) + "]") columns[k] = p;
      }
      for (TIncidenceNode& node : Blocks.Nodes) {
        const int a = node.Row == rows[0] ? 0 : node.Row == rows[1] ? 1 : -1;
        const int b = node.Column == columns[0] ? 0 : node.Column == columns[1] ? 1 : -1;
        if (a >= 0 || b >= 0) node.Value = a >= 0 && b >= 0 ? c.j[a][b] : 0;
      }
      for (int k = 0; k < 2; ++k) {
        TEquationRecord& equation = *Blocks.RowEquation(rows[k]);
        equation.Scale = 1;
        equation.Residual = residuals[rows[k]] = c.r[k];
        Main().Variable(Blocks.ColumnVariable(columns[k])).Value = c.unknown;
      }
      Step();
      if (c.d[0] == 0) {
        EXPECT_EQ(Err.CalcErrorCode, kErrSingular);
        EXPECT_NE(Main().LastEquation, nullptr);
        continue;
      }
      EXPECT_EQ(Err.CalcErrorCode, 0);
      if (Err.CalcErrorCode == 0) {
        for (int k = 0; k < 2; ++k)
          EXPECT_NEAR(Newton.Step[columns[k]], c.d[k], c.tolerance);
      }
      if (n < kOrderedBlockSize) continue;
      // The same step again keeps the pivots: its sound rows pass as sound.
      const int64_t reused = OrderedLuCounters.Reused;
      Step();
      EXPECT_EQ(Err.CalcErrorCode, 0);
      EXPECT_EQ(OrderedLuCounters.Reused, reused + 1);
      EXPECT_NEAR(Newton.Step[columns[0]], c.d[0], c.tolerance);
    }
  }
}

TEST_F(OrderedLuTest, BlockingAgainForgetsTheKeptFactors) {
  PrepareChain(kOrderedBlockSize);
  Step();
  ASSERT_EQ(Err.CalcErrorCode, 0);
  const int64_t full = OrderedLuCounters.Full;
  // The same unit and pattern: only the blocking says the lists are new.
  Block(kOrderedBlockSize);
  Step();
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_LT(LinearResidual(), 1E-15L);
  EXPECT_EQ(OrderedLuCounters.Full, full + 1);
}

}  // namespace
}  // namespace kyv
