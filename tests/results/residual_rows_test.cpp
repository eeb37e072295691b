// The Residuals window's rows: header, residual columns, marked variables,
// search and clipboard text, over solved models.

#include "results/residual_rows.h"
#include "solver/solver_fixture.h"

namespace kyv::testing {
namespace {

class ResidualRowsTest : public SolverTest {
 protected:
  std::vector<std::string> TextsAt(const TResidualsReport& r, int32_t line) {
    std::vector<std::string> texts;
    for (const auto& p : r.Pieces)
      if (p.Line == line) texts.push_back(p.Text);
    return texts;
  }
};

TEST_F(ResidualRowsTest, OneEquationSolvedByTheFirstPass) {
  Solve("u = 4");
  ASSERT_LE(Err.CalcErrorCode, 0) << LastBox();
  TResidualsReport r = BuildResidualsReport({});
  EXPECT_EQ(TextsAt(r, 1), std::vector<std::string>{"There is a total of 1 equation in 1 block ."});
  EXPECT_EQ(TextsAt(r, 2),
            (std::vector<std::string>{"Block", "Rel. Res.", "Abs. Res.", "Equation"}));
  EXPECT_EQ(TextsAt(r, 3), (std::vector<std::string>{"0", "0.000E+00", "0.000E+00", "\x01u\x01=4"}));
  ASSERT_EQ(r.Rows.size(), 1u);
  EXPECT_EQ(r.Rows[0].Line, 3);
  EXPECT_EQ(r.RowTexts.back(), "\x01u\x01=4");
  // The notes below the table.
  EXPECT_EQ(TextsAt(r, 5), std::vector<std::string>{CatalogueText(471)});

  Main().FirstEquation->Residual = EmptyValue;
  Main().FirstEquation->RelResidual = EmptyValue;
  r = BuildResidualsReport({});
  EXPECT_EQ(TextsAt(r, 3), (std::vector<std::string>{"0", "*****", "*****", "\x01u\x01=4"}));
}

TEST_F(ResidualRowsTest, HeadersCountEquationsAndBlocks) {
  Solve("x + y = 3\nx - y = 1\nz + w = x\nz - w = 2*y\nq = 1");
  ASSERT_LE(Err.CalcErrorCode, 0) << LastBox();
  TResidualsReport r = BuildResidualsReport({});
  EXPECT_EQ(TextsAt(r, 1)[0], "There are a total of 5 equations in 3 blocks.");
  // A variable is bold only in the rows of the block that determines it.
  std::string zRow;
  for (const auto& row : r.Rows)
    if (row.Equation->Text == "z+w=x") zRow = r.RowTexts[row.Line - 1];
  EXPECT_EQ(zRow, "\x01z\x01+\x01w\x01=x");
  // Rows follow the first pass, then the blocks in order.
  ASSERT_EQ(r.Rows.size(), 5u);
  EXPECT_EQ(r.Rows[0].Equation->Text, "q=1");
  EXPECT_LT(r.Rows[1].Equation->Block, r.Rows[4].Equation->Block);
}

TEST_F(ResidualRowsTest, FindStopsOnWholeWordsAndContinuesAfterTheLastMatch) {
  const std::vector<std::string> rows = {"\x01XY\x01=1", "\x01", "y=\x01X\x01", "X+1=z"};
  EXPECT_EQ(FindResidualRow(rows, "X", 0, true, false), 3);
  EXPECT_EQ(FindResidualRow(rows, "X", 3, true, false), 4);
  EXPECT_EQ(FindResidualRow(rows, "X", 4, true, false), 0);
  EXPECT_EQ(FindResidualRow(rows, "x", 0, false, false), 1);
  EXPECT_EQ(FindResidualRow(rows, "x", 0, false, true), 0);
}

TEST_F(ResidualRowsTest, ClipboardTextHasOneTabbedLinePerEquation) {
  Solve("u = 4");
  ASSERT_LE(Err.CalcErrorCode, 0) << LastBox();
  Main().FirstEquation->Residual = -0.5;
  EXPECT_EQ(ResidualsClipboardText(Main()), "0 \t0.0000E+00 \t-5.0000E-01 \tu=4\r\n");
}

}  // namespace
}  // namespace kyv::testing
