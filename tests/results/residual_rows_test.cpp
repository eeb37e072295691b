// The Residuals window's rows: header, residual columns, marked variables,
// search and clipboard text, over solved models.

#include "results/residual_rows.h"

#include "compiler/solved_blocks.h"
#include "solver/solver_fixture.h"
#include "solver/solver_services.h"
#include "tables/table_cells.h"

namespace kyv::testing {
namespace {

class ResidualRowsTest : public SolverTest {
 protected:
  void TearDown() override {
    DisposeAll(tkParametric);
    SolverTest::TearDown();
  }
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

TEST_F(ResidualRowsTest, AfterTableRunsTheMainTableStartsWithTheRunsEnteredCells) {
  CompileOnly("A = pi*d^2/4\nB = A + k");
  ASSERT_LE(Err.CalcErrorCode, 0);
  const std::vector<int16_t> columns = {static_cast<int16_t>(FindVariableIndex("d")),
                                        static_cast<int16_t>(FindVariableIndex("A")),
                                        static_cast<int16_t>(FindVariableIndex("k"))};
  ASSERT_TRUE(NewTable(tkParametric, 2, 3, "Table 1", columns));
  // Both runs enter d and k; A is solved.
  SetmyCell(tkParametric, 0, -1, 1, 1, 1, 1);
  SetmyCell(tkParametric, 0, -1, 1, 3, 1, 5);
  SetmyCell(tkParametric, 0, -1, 1, 1, 2, 2);
  SetmyCell(tkParametric, 0, -1, 1, 3, 2, 7);
  Compile.EquationsCompiled = false;
  Tables.ParametricRunRange = {1, 2};
  SolveTable();
  ASSERT_EQ(Err.CalcErrorCode, 0) << LastBox();

  TResidualsReport r = BuildResidualsReport({});
  EXPECT_EQ(TextsAt(r, 3), (std::vector<std::string>{"T", "0.000E+00", "0.000E+00", "\x01" "d\x01=2"}));
  EXPECT_EQ(TextsAt(r, 4), (std::vector<std::string>{"T", "0.000E+00", "0.000E+00", "\x01k\x01=7"}));
  // The entered variables are marked on their own rows only.
  ASSERT_EQ(r.Rows.size(), 2u);
  EXPECT_EQ(r.Rows[0].Line, 5);
  EXPECT_EQ(r.RowTexts[r.Rows[0].Line - 1], "\x01" "A\x01=pi*d^2/4");

  // A single solve is no table run: the input rows go.
  Solve("A = pi*d^2/4\nd = 1");
  ASSERT_LE(Err.CalcErrorCode, 0) << LastBox();
  r = BuildResidualsReport({});
  EXPECT_NE(TextsAt(r, 3).front(), "T");
}

TEST_F(ResidualRowsTest, FindStopsOnWholeWordsAndContinuesAfterTheLastMatch) {
  const std::vector<std::string> rows = {"\x01XY\x01=1", "\x01", "y=\x01X\x01", "X+1=z"};
  EXPECT_EQ(FindResidualRow(rows, "X", 0, true, false), 3);
  EXPECT_EQ(FindResidualRow(rows, "X", 3, true, false), 4);
  EXPECT_EQ(FindResidualRow(rows, "X", 4, true, false), 0);
  EXPECT_EQ(FindResidualRow(rows, "x", 0, false, false), 1);
  EXPECT_EQ(FindResidualRow(rows, "x", 0, false, true), 0);
}

// An equation with a side at 0 is judged against a share of its terms, not
// against 1: the number shown beside the row is the one judged, so a row in
// bold never shows a residual below the tolerance, before or after a compile
// that only checks the units.
TEST_F(ResidualRowsTest, ARowAtZeroShowsTheResidualItIsJudgedBy) {
  Solve("u = 4");
  ASSERT_LE(Err.CalcErrorCode, 0) << LastBox();
  TEquationRecord& e = *Main().FirstEquation;
  e.SideAtZero = 1;
  e.ZeroSideSize = 1E-4f;
  e.RelResidual = 1E-8;
  e.Residual = 1E-8;
  const TSolvedBlocks kept = KeepSolvedBlocks();
  e.SideAtZero = 0;
  e.ZeroSideSize = 1;
  RestoreSolvedBlocks(kept);
  const TResidualsReport r = BuildResidualsReport({});
  ASSERT_GE(TextsAt(r, 3).size(), 2u);
  EXPECT_EQ(TextsAt(r, 3)[1], "1.000E-04");
  bool boldBlock = false;
  for (const auto& p : r.Pieces)
    if (p.Line == 3 && p.Text == "0") boldBlock = p.Style == rsBold;
  EXPECT_TRUE(boldBlock);
  EXPECT_EQ(ResidualsClipboardText(Main()), "0 \t1.0000E-04 \t1.0000E-08 \tu=4\r\n");
}

TEST_F(ResidualRowsTest, ClipboardTextHasOneTabbedLinePerEquation) {
  Solve("u = 4");
  ASSERT_LE(Err.CalcErrorCode, 0) << LastBox();
  Main().FirstEquation->Residual = -0.5;
  EXPECT_EQ(ResidualsClipboardText(Main()), "0 \t0.0000E+00 \t-5.0000E-01 \tu=4\r\n");

  // The equation that first calls a Function is compiled anew each time; it
  // is copied as written all the same.
  Solve("FUNCTION f(a)\n  f := 2*a\nEND\nu = f(2)");
  ASSERT_LE(Err.CalcErrorCode, 0) << LastBox();
  EXPECT_EQ(ResidualsClipboardText(Main()), "0 \t0.0000E+00 \t0.0000E+00 \tu=f(2)\r\n");
}

}  // namespace
}  // namespace kyv::testing

#include "printing/print_engine.h"
#include "printing/residuals_print.h"
#include "printing/var_info_print.h"

namespace kyv::testing {
namespace {

// Records what reaches the page: line, x, text, whether the font was bold
// and the colour of the text.
struct TDrawn {
  int32_t Line;
  int32_t X;
  std::string Text;
  bool Bold;
  uint32_t Colour = 0;
  bool operator==(const TDrawn&) const = default;
};

class RecordingSurface : public TPrintSurface {
 public:
  explicit RecordingSurface(std::vector<TDrawn>& drawn) : drawn_(drawn) {}
  int32_t Begin(const std::string&, int32_t) override { return 0; }
  int32_t PageWidthPixels() const override { return 5000; }
  int32_t PageHeightPixels() const override { return 7000; }
  double PhysicalWidthMM() const override { return 210; }
  double PhysicalHeightMM() const override { return 297; }
  bool Landscape() const override { return false; }
  void SelectFont(const TPrintFont& font) override {
    bold_ = font.Weight > 400;
    colour_ = 0;
  }
  void SetTextColor(uint32_t rgb) override { colour_ = rgb; }
  TPrintTextMetrics TextMetrics() const override { return {10, 0, 10}; }
  int32_t TextWidth(const std::string& text) const override {
    return static_cast<int32_t>(text.size()) * 10;
  }
  void DrawText(int32_t x, int32_t y, const std::string& text) override {
    drawn_.push_back({y / 10, x, text, bold_, colour_});
  }
  void NewPage() override {}
  void ErasePage() override {}
  void Abort() override {}
  void End() override {}

 private:
  std::vector<TDrawn>& drawn_;
  bool bold_ = false;
  uint32_t colour_ = 0;
};

TEST_F(ResidualRowsTest, PrintingPutsEachPieceAtItsColumnWithBoldNames) {
  Solve("u = 4");
  ASSERT_LE(Err.CalcErrorCode, 0) << LastBox();
  const uint8_t savedColour = Options.PrintInColor;
  Options.PrintInColor = 0;
  std::vector<TDrawn> drawn;
  PrintState.Surface = std::make_unique<RecordingSurface>(drawn);
  PrintState.PrintJobActive = false;
  PrintState.PrintLine = 0;
  PrintState.PrintLineHeight = 10;
  PrintState.PrintCharWidth = 10;
  PrintState.LeftMargin = 0;
  PrintState.PrintFonts[kPrintNormal].Weight = 400;
  PrintState.PrintFonts[kPrintBold].Weight = 700;
  PrintState.PrintFontsMade = true;
  TResidualsOptions options;
  options.StartColumn = 0;
  PrintResidualsReport(BuildResidualsReport(options));
  PrintState.Surface.reset();
  PrintState.PrintFontsMade = false;
  ASSERT_GE(drawn.size(), 9u);
  EXPECT_EQ(drawn[0], (TDrawn{0, 0, "There is a total of 1 equation in 1 block .", false}));
  // The row: block, residuals, then the name in bold and the rest plain.
  const std::vector<TDrawn> row(drawn.begin() + 5, drawn.begin() + 10);
  EXPECT_EQ(row, (std::vector<TDrawn>{{2, 10, "0", false},
                                      {2, 80, "0.000E+00", false},
                                      {2, 210, "0.000E+00", false},
                                      {2, 340, "u", true},
                                      {2, 350, "=4", false}}));
  for (const TDrawn& d : drawn) EXPECT_EQ(d.Colour, 0u) << d.Text;

  // "Print in color": the pieces take the window's colours, the headings red.
  Options.PrintInColor = 1;
  drawn.clear();
  PrintState.Surface = std::make_unique<RecordingSurface>(drawn);
  PrintState.PrintLine = 0;
  PrintState.PrintFontsMade = true;
  PrintResidualsReport(BuildResidualsReport(options));
  PrintState.Surface.reset();
  PrintState.PrintFontsMade = false;
  Options.PrintInColor = savedColour;
  const auto colourOf = [&](const std::string& text) {
    for (const TDrawn& d : drawn)
      if (d.Text == text) return d.Colour;
    ADD_FAILURE() << text;
    return 0xFFFFFFu;
  };
  EXPECT_EQ(colourOf("There is a total of 1 equation in 1 block ."), 0x0000FFu);
  EXPECT_EQ(colourOf("Block"), 0xFF0000u);
  EXPECT_EQ(colourOf("Equation"), 0xFF0000u);
  EXPECT_EQ(colourOf("u"), 0u);
  EXPECT_EQ(colourOf("=4"), 0u);
}

TEST_F(ResidualRowsTest, TheVariableTablePrintsItsColumns) {
  Solve("Xval = a + 1\na = 1");
  ASSERT_LE(Err.CalcErrorCode, 0) << LastBox();
  TVariableRecord& x = *Var("Xval");
  x.Format = 1;
  x.Digits = 3;
  x.Units = "kPa";
  x.Attributes = 3;
  std::vector<TDrawn> drawn;
  PrintState.Surface = std::make_unique<RecordingSurface>(drawn);
  PrintState.PrintJobActive = false;
  PrintState.PrintLine = 0;
  PrintState.PrintLineHeight = 10;
  PrintState.PrintCharWidth = 10;
  PrintState.LeftMargin = 0;
  PrintState.PrintFonts[kPrintNormal].Weight = 400;
  PrintState.PrintFonts[kPrintBold].Weight = 700;
  PrintState.PrintFontsMade = true;
  PrintVariableInfoTable(Main(), {FindVariableIndex("Xval")});
  PrintState.Surface.reset();
  PrintState.PrintFontsMade = false;
  // Headings, the rule, then the variable: the guess 29 characters in.
  std::vector<TDrawn> line;
  for (const TDrawn& d : drawn)
    if (d.Line == 2) line.push_back(d);
  const std::string guess = x.Order < 0 ? "2.000" : "1.000";
  EXPECT_EQ(line, (std::vector<TDrawn>{{2, 0, "Xval", false},
                                       {2, 290, guess, false},
                                       {2, 470, "-infinity", false},
                                       {2, 650, "infinity", false},
                                       {2, 830, "F3 B", false},
                                       {2, 930, "kPa", false}}));
  EXPECT_EQ(drawn[0], (TDrawn{0, 0, "Variable", true}));
}

}  // namespace
}  // namespace kyv::testing
