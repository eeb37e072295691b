// The plot commands of the macro language: NEWPLOT, OVERLAYPLOT, MODIFYAXIS,
// MODIFYPLOT and DELETEPLOT played against a Parametric table, and the lines
// the plot dialogs record played back to the same plot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/text_codec.h"
#include "macros/macro_commands.h"
#include "macros/macro_language.h"
#include "model/variables.h"
#include "plots/modify_axis.h"
#include "plots/plot_geometry.h"
#include "plots/plot_setup.h"
#include "support/fake_user_interface.h"
#include "support/idle_macro_host.h"
#include "support/model_fixture.h"
#include "tables/table_cells.h"

namespace kyv {
namespace {

using IdleHost = testing::IdleMacroHost;

// Collects what the dialogs record through Append. SetUp empties it, so a count of lines refers to
// the current test alone.
std::vector<std::string> gLines;
void Append(const std::string& line) { gLines.push_back(line); }

// Plays plot commands against real plot and table state; the idle host is there because the macro
// language needs one. Each test starts without plots and with one Parametric table of ten rows,
// whose columns are T, P, h and s.
class MacroPlotTest : public testing::ModelTest {
 protected:
  testing::FakeUserInterface ui;
  IdleHost host;

  void SetUp() override {
    ModelTest::SetUp();
    TableViewHooks = TTableViewHooks{};
    Plots.PlotList.clear();
    Plots.CurrentPlotNumber = 0;
    MacroHost = &host;
    MacroRun = TMacroRunState{};
    AppState.ScreenPixelsPerInch = 96;
    gLines.clear();
    std::vector<int16_t> vars;
    for (const char* n : {"T", "P", "h", "s"})
      vars.push_back(static_cast<int16_t>(FindOrAddVariable(n, 0)));
    ASSERT_TRUE(NewTable(tkParametric, 10, 4, "Table 1", vars));
    // Every cell shows its own place: row 2 of column 1 holds 12 and row 10 of column 4 holds 50.
    // A wrong row or column is therefore visible in the value.
    for (int32_t r = 1; r <= 10; ++r)
      for (int32_t c = 1; c <= 4; ++c) SetmyCell(tkParametric, 0, -1, 0, c, r, c * 10.0L + r);
  }
  void TearDown() override {
    Automation.MacroRecording = false;
    Automation.AppendMacroLine = nullptr;
    MacroHost = nullptr;
    // One test raises the resolution to 120, which would change the sizes in later tests.
    AppState.ScreenPixelsPerInch = 96;
    Plots.PlotList.clear();
    ModelTest::TearDown();
  }
  // One line as file play runs it; the pending error code it leaves.
  static int32_t Run(const std::string& line) {
    ClearError();
    ExecuteMacroCommand(line);
    return Err.CalcErrorCode;
  }
  // Plot numbers start at 1 as in the macro lines, so plot 1 is element 0. A number without a plot
  // throws instead of reading outside the list.
  static const TMPR& Plot(int32_t n) { return *Plots.PlotList.at(n - 1); }
};

TEST_F(MacroPlotTest, NewPlotAndOverlayDrawFromTheNamedTable) {
  ASSERT_EQ(Run("NewPlot  Table=PAR1  X=T  Y=P  Rows=2..9  Line=3  Symbol=2  SymbolSize=10  Color=Blue"), 0);
  ASSERT_EQ(Plots.PlotList.size(), 1u);
  ASSERT_EQ(Plot(1).Curves.size(), 1u);
  const TPlotCurve& c = Plot(1).Curves[0];
  // Both ends of Rows=2..9 are included, giving eight points. T is column 1, so X runs from 12 to
  // 19, and P in column 2 starts at 22.
  EXPECT_EQ(c.X, (std::vector<Extended>{12, 13, 14, 15, 16, 17, 18, 19}));
  EXPECT_EQ(c.Y.front(), 22);
  EXPECT_EQ(c.LineType, 3);
  EXPECT_EQ(c.Symbol, 2);
  EXPECT_EQ(c.SymbolSize, 10);
  EXPECT_EQ(c.Color, ParseColorName("BLUE"));

  // Without a row range every row is drawn; RIGHT puts the overlay on the right axis.
  ASSERT_EQ(Run("OverlayPlot 1 Table=PAR1 X=T Y=s RIGHT"), 0);
  ASSERT_EQ(Plot(1).Curves.size(), 2u);
  EXPECT_EQ(Plot(1).Curves[1].X.size(), 10u);
  EXPECT_EQ(Plot(1).Curves[1].YAxis, 2);
}

TEST_F(MacroPlotTest, RefusedPlotLinesStopWithTheirMessages) {
  ASSERT_EQ(Run("NEWPLOT TABLE=PAR1 X=T Y=P"), 0);
  // This second plot also shows that Y=H finds the column named h, since case does not matter.
  // With two plots open, the number 4 used below names none.
  ASSERT_EQ(Run("NEWPLOT TABLE=PAR1 X=T Y=H"), 0);
  struct Case {
    const char* line;
    int32_t code;
    std::string text;
  };
  // A name is quoted back in upper case, so x4 is reported as X4. An empty text means that only
  // the code is checked for that row.
  const Case cases[] = {
      {"OVERLAYPLOT 4 X=T Y=P", kErrComposed, "Plot Window 4 does not currently exist."},
      {"OVERLAYPLOT x4 X=T Y=P", kErrComposed, "Plot Window X4 does not currently exist."},
      {"NEWPLOT TABLE=PARX X=T Y=P", 371, ""},
      {"NEWPLOT TABLE=WHAT X=T Y=P", 371, ""},
      {"NEWPLOT TABLE=PAR1 X=T Y=NOTHING", 372, ""},
      {"NEWPLOT TABLE=LOOK1 X=A Y=B", kErrComposed, "Can not plot because Lookup table does not exist."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    EXPECT_EQ(Run(k.line), k.code);
    if (!k.text.empty()) {
      EXPECT_EQ(Err.CalcErrorText, k.text);
    }
  }
  // None of them made a curve; a new plot refused by a name is removed again.
  ASSERT_EQ(Plots.PlotList.size(), 2u);
  EXPECT_EQ(Plot(1).Curves.size(), 1u);
  EXPECT_EQ(Plot(2).Curves.size(), 1u);

  // A bad row range ends the options, draws every row and stops the macro.
  EXPECT_EQ(Run("NEWPLOT TABLE=PAR1 X=T Y=P ROWS=1..Z LINE=4"), 371);
  // Unlike the plots refused by a name, this one stays in the list. LINE=4 comes after the bad
  // range and is not read, so the line type below is still 1.
  ASSERT_EQ(Plots.PlotList.size(), 3u);
  EXPECT_EQ(Plot(3).Curves.at(0).X.size(), 10u);
  EXPECT_EQ(Plot(3).Curves.at(0).LineType, 1);
}

TEST_F(MacroPlotTest, ModifyAxisSetsTheCurvesOfItsAxis) {
  ASSERT_EQ(Run("NEWPLOT TABLE=PAR1 X=T Y=P"), 0);
  ASSERT_EQ(Run("NEWPLOT TABLE=PAR1 X=T Y=P"), 0);
  ASSERT_EQ(Run("OVERLAYPLOT 2 TABLE=PAR1 X=T Y=S RIGHT"), 0);
  ASSERT_EQ(Run("ModifyAxis X Plot=2 Min=0 Max=60 Int=15"), 0);
  // The X axis is shared, so the left curve and the right one must both take the new range. The
  // interval count follows from it: 60 / 15 = 4.
  for (const TPlotCurve& c : Plot(2).Curves) {
    EXPECT_EQ(c.XMin, 0);
    EXPECT_EQ(c.XMax, 60);
    EXPECT_EQ(c.XIntervals, 4);
    EXPECT_EQ(c.XInterval, 15) << "the width the axis steps by";
  }
  // Plot 1 serves as the control: naming plot 2 must leave it alone.
  EXPECT_NE(Plot(1).Curves[0].XMax, 60);
  // A narrower range with the old width of 15 would draw the "0" tick alone.
  ASSERT_EQ(Run("ModifyAxis X Plot=2 Min=0 Max=10 Int=2"), 0);
  EXPECT_EQ(Plot(2).Curves[0].XIntervals, 5);
  EXPECT_EQ(Plot(2).Curves[0].XInterval, 2);
  // The scale worked out for drawing must follow the new width too, not just the fields stored in
  // the curve.
  const TAxisScale scale = CurveAxis(Plot(2).Curves[0], Plot(2).Frame, 1);
  EXPECT_EQ(scale.Interval, 2);

  // Y changes the left axis only.
  const Extended rightMin = Plot(2).Curves[1].YMin;
  // No plot is named here, and the line acts on plot 2 as before.
  ASSERT_EQ(Run("ModifyAxis Y Min=1"), 0);
  EXPECT_EQ(Plot(2).Curves[0].YMin, 1);
  EXPECT_EQ(Plot(2).Curves[1].YMin, rightMin);

  // TICKS239 only after LOG in the same line.
  ASSERT_EQ(Run("ModifyAxis Y Log Ticks239"), 0);
  EXPECT_EQ(Plot(2).Curves[0].YLog, 1);
  EXPECT_EQ(Plot(2).Curves[0].YLogMinor, 1);
  ASSERT_EQ(Run("ModifyAxis Y Linear"), 0);
  // Cleared by hand so that the next check does not depend on whether Linear resets it. Plot()
  // gives a const reference, hence the direct access to the list.
  Plots.PlotList[1]->Curves[0].YLogMinor = 0;
  // The words act from left to right. When Ticks239 is read the axis is still linear, so it has no
  // effect, and Log then applies alone.
  ASSERT_EQ(Run("ModifyAxis Y Ticks239 Log"), 0);
  EXPECT_EQ(Plot(2).Curves[0].YLog, 1);
  EXPECT_EQ(Plot(2).Curves[0].YLogMinor, 0);

  const uint8_t leftGrid = Plot(2).Curves[0].YGrid;
  ASSERT_EQ(Run("ModifyAxis Y2 Format=F2 Grids=On Size=14 Style=Bold"), 0);
  // F2 is split into a format code, 1, and the number of digits, 2.
  EXPECT_EQ(Plot(2).Curves[1].YFormat, 1);
  EXPECT_EQ(Plot(2).Curves[1].YDigits, 2);
  EXPECT_EQ(Plot(2).Curves[1].YGrid, 1);
  EXPECT_EQ(Plot(2).Curves[0].YGrid, leftGrid);
  // Size and style are kept in the plot's descriptor rather than in the curve; Y2 writes the entry
  // with index 3.
  EXPECT_EQ(Plot(2).Descriptor.ScaleSize[3], 14);
  EXPECT_EQ(Plot(2).Descriptor.ScaleStyle[3], 1);

  // In window play the composed texts stop the macro; file play only logs them.
  MacroRun.FromWindow = true;
  // Each line is refused for one reason, and the text quotes the offending value in upper case.
  // Plot 3 is undefined because only two plots were made.
  const std::pair<const char*, const char*> refused[] = {
      {"ModifyAxis Z Min=0", "Unrecognized AXIS=Z"},
      {"ModifyAxis X Plot=3", "PLOT 3 is not defined."},
      {"ModifyAxis X Min=abc", "Illegal MIN=ABC"},
      {"ModifyAxis X Int=1..2", "Illegal INT=1..2"},
  };
  for (const auto& [line, text] : refused) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Run(line), kErrComposed);
    EXPECT_EQ(Err.CalcErrorText, text);
  }
  // The minimum set earlier is still there, so the refused lines changed nothing on this axis.
  EXPECT_EQ(Plot(2).Curves[0].XMin, 0);
}

TEST_F(MacroPlotTest, ModifyPlotSizesTheFrameInScreenInchesOrCentimetres) {
  ASSERT_EQ(Run("NEWPLOT TABLE=PAR1 X=T Y=P"), 0);
  // This is a copy of the starting position, whereas r below is a reference into the plot and
  // shows the result of each later command without being read again.
  const TSmallRect before = Plot(1).Descriptor.PlotRect;
  ASSERT_EQ(Run("ModifyPlot 1 Width=5 IN Height=3 IN"), 0);
  const TSmallRect& r = Plot(1).Descriptor.PlotRect;
  EXPECT_EQ(r.Left, before.Left);
  EXPECT_EQ(r.Top, before.Top);
  // At 96 pixels per inch an inch takes 84 units, seven eighths of the resolution: 5 * 84 = 420
  // here and 3 * 84 = 252 for the height. At 120 pixels the same rule gives the 105 checked
  // further down.
  EXPECT_EQ(r.Right - r.Left, 420);
  EXPECT_EQ(r.Bottom - r.Top, 252);
  // The frame must move with the descriptor's rectangle, as both hold the right edge.
  EXPECT_EQ(Plot(1).Frame.Right, r.Right);
  // Only a height keeps the width; 2.54 CM is an inch.
  ASSERT_EQ(Run("MODIFYPLOT HEIGHT 2.54 CM"), 0);
  EXPECT_EQ(r.Right - r.Left, 420);
  EXPECT_EQ(r.Bottom - r.Top, 84);
  // The screen's own resolution counts.
  AppState.ScreenPixelsPerInch = 120;
  ASSERT_EQ(Run("MODIFYPLOT WIDTH 1 IN"), 0);
  EXPECT_EQ(r.Right - r.Left, 105);
  MacroRun.FromWindow = true;
  EXPECT_EQ(Run("MODIFYPLOT WIDTH X IN"), kErrComposed);
  EXPECT_EQ(Err.CalcErrorText, "Unrecognized Width X");
  EXPECT_EQ(Run("MODIFYPLOT 7 WIDTH 1 IN"), kErrComposed);
  EXPECT_EQ(Err.CalcErrorText, "PLOT 7 is not defined");
  EXPECT_EQ(r.Right - r.Left, 105);
}

TEST_F(MacroPlotTest, DeletePlotRemovesTheNamedOrCurrentPlot) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Run("NEWPLOT TABLE=PAR1 X=T Y=P"), 0);
  // A number without a plot is not an error; the line passes and the list stays as it was.
  EXPECT_EQ(Run("DeletePlot 9"), 0);
  EXPECT_EQ(Plots.PlotList.size(), 3u);
  EXPECT_EQ(Run("DeletePlot 1"), 0);
  EXPECT_EQ(Plots.PlotList.size(), 2u);
  // Without a number the current plot goes, so a current plot must still be set after the deletion
  // just before.
  EXPECT_EQ(Run("DeletePlot"), 0);
  EXPECT_EQ(Plots.PlotList.size(), 1u);
}

// Checks both directions at once: the dialog makes plot 1 and records a line, and playing that
// line must make an equal plot 2. The same is then done for the axis dialog.
TEST_F(MacroPlotTest, RecordedPlotLinesPlayBackToTheSamePlot) {
  Automation.AppendMacroLine = &Append;
  Automation.MacroRecording = true;
  TPlotSetupModel m;
  PlotSetupOpen(m, false, false, 0);
  PlotSetupChooseX(m, 1);
  // One flag stands for each table column, so the third one selects h.
  PlotSetupChooseY(m, {false, false, true, false});
  m.FirstRow = 3;
  m.LastRow = 8;
  m.Symbol = 4;
  m.Colour = 2;
  ASSERT_TRUE(PlotSetupOK(m));
  // Recording is off before the line is played, so the replay cannot add lines of its own to
  // gLines.
  Automation.MacroRecording = false;
  ASSERT_EQ(gLines.size(), 1u);
  ASSERT_EQ(Run(gLines[0]), 0) << gLines[0];
  ASSERT_EQ(Plots.PlotList.size(), 2u);
  const TPlotCurve &a = Plot(1).Curves.at(0), &b = Plot(2).Curves.at(0);
  EXPECT_EQ(a.X, b.X);
  EXPECT_EQ(a.Y, b.Y);
  EXPECT_EQ(a.Symbol, b.Symbol);
  EXPECT_EQ(a.Color, b.Color);
  EXPECT_EQ(a.XMax, b.XMax);

  // The Modify Axis dialog's line, grid box ticked, replays onto the curve.
  TMPR copy = Plot(1);
  TModAxisModel axis;
  // The dialog model is opened on a copy, so whatever changes in plot 1 afterwards comes from the
  // recorded line.
  ModAxisOpen(axis, copy, 1, 1);
  axis.MinText = "0";
  axis.MaxText = "10";
  axis.IntervalText = "2";
  axis.Grid = true;
  const std::string line = ModAxisMacroLine(axis);
  EXPECT_NE(line.find(" Gridlines"), std::string::npos) << line;
  ASSERT_EQ(Run(line), 0) << line;
  // Plot 2 is the newer one, so finding the change here shows that the line reached the plot the
  // dialog was opened for.
  const TPlotCurve& c = Plot(1).Curves.at(0);
  EXPECT_EQ(c.XMax, 10);
  EXPECT_EQ(c.XInterval, 2);
  EXPECT_EQ(c.XGrid, 1);
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

// COPY shares the plot fixture's Parametric table: cell (row r, column c) holds 10c + r.
TEST_F(MacroPlotTest, CopyPutsTableAndEquationRangesOnTheClipboard) {
  MacroCopyHooks.EquationsText = [] { return std::string("a = 1\nbb = 2\nc = 3"); };
  struct Case {
    const char* line;
    const char* clipboard;
  };
  // Table cells are joined by tabs and rows by CR LF, with no break at the end. A range past the
  // table is cut to it: R20 C9 ends at row 10, column 4. In text both ends are included, and an
  // end line without a column, as in L3, takes its first character only. The number 7 counts
  // characters from the start: "a = 1" and its line break are six, so copying begins at "bb". An
  // end before the start copies an empty text.
  const Case cases[] = {
      {"COPY ParametricTable 'Table 1' R3 C2:R4 C3", "23\t33\r\n24\t34"},
      {"COPY ParametricTable 'Table 1' R9 C4:R20 C9", "49\r\n50"},
      {"COPY Equations L2 C1:L2 C5", "bb = "},
      {"COPY Equations L1 C3 : L3", "= 1\nbb = 2\nc"},
      {"COPY Equations 7", "bb = 2\nc = 3"},
      {"COPY Equations L1 C3:L1 C2", ""},
      {"COPY Equations", "a = 1\nbb = 2\nc = 3"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    // A known text is put there first, so an emptied clipboard can be told from one that was not
    // touched.
    ui.SetClipboardText("before");
    EXPECT_EQ(Run(k.line), 0);
    EXPECT_EQ(ui.ClipboardText(), k.clipboard);
  }
  // Columns and character numbers count letters: a letter of two to four
  // bytes is one character, copied whole.
  for (const std::string letters : {"Zuk", "Ζυγ", "Жук", "甲虫虫", "𝜋𝜋𝜋"}) {
    SCOPED_TRACE(letters);
    const std::string text = "x_" + letters + " = 1\nb = x_" + letters;
    // The hook refers to text, which lives for one pass of the loop; it is replaced in the next
    // pass and again after the loop.
    MacroCopyHooks.EquationsText = [&text] { return text; };
    const std::pair<const char*, std::string> copies[] = {
        {"COPY Equations L1 C3:L1 C5", letters},
        {"COPY Equations L2 C7:L2 C9", letters},
        {"COPY Equations 11", "b = x_" + letters}};
    for (const auto& [line, copied] : copies) {
      SCOPED_TRACE(line);
      ASSERT_EQ(Run(line), 0);
      EXPECT_EQ(ui.ClipboardText(), copied);
    }
  }
  MacroCopyHooks.EquationsText = [] { return std::string("a = 1\nbb = 2\nc = 3"); };

  // A whole table, and nothing without the window.
  ASSERT_EQ(Run("COPY ParametricTable 'Table 1'"), 0);
  EXPECT_EQ(ui.ClipboardText().substr(0, 9), "11\t21\t31\t");
  // The last row is exactly eleven characters, four numbers of two digits and three tabs, so the
  // copy ends without a line break.
  EXPECT_EQ(ui.ClipboardText().substr(ui.ClipboardText().size() - 11), "20\t30\t40\t50");
  ui.SetClipboardText("before");
  // There is no Lookup table here; the line is passed over without an error and the clipboard
  // keeps its text.
  EXPECT_EQ(Run("COPY LookupTable 'x' R1 C1:R2 C2"), 0);
  EXPECT_EQ(ui.ClipboardText(), "before");

  // A bad number ends the line with a text naming it.
  MacroRun.FromWindow = true;
  EXPECT_EQ(Run("COPY ParametricTable 'Table 1' RX C1"), kErrComposed);
  EXPECT_EQ(Err.CalcErrorText, "The COPY range RX is not a whole number.");
  EXPECT_EQ(Run("COPY PlotWindow 1x"), kErrComposed);
  EXPECT_EQ(Err.CalcErrorText, "The COPY plot number 1X is not a whole number.");
  EXPECT_EQ(ui.ClipboardText(), "before");
  // The hooks are global, so this test's equations text is removed before another test runs.
  MacroCopyHooks = TMacroCopyHooks{};
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

TEST_F(MacroPlotTest, ShowRunsTheWindowsCommandOrBringsAPlotToTheFront) {
  std::vector<std::string> shown;
  // Both hooks write to one list, so a row also shows when the wrong one of them was called.
  MacroCopyHooks.ShowWindow = [&shown](const std::string& c) { shown.push_back(c); };
  MacroCopyHooks.ShowPlot = [&shown](int32_t n) { shown.push_back("plot " + std::to_string(n)); };
  for (int i = 0; i < 2; ++i) ASSERT_EQ(Run("NEWPLOT TABLE=PAR1 X=T Y=P"), 0);
  // Making the plots may have set a current plot. It is cleared so that the row for plot 0 depends
  // on SHOW Plot 2 having set it, and those two rows must keep their order.
  Plots.CurrentPlotNumber = 0;
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"SHOW Equations", {"Equations1"}},
      {"SHOW FormattedEquations", {"FormattedEquations1"}},
      {"SHOW Solution", {"Solution1"}},
      {"SHOW ResidualsWindow", {"Residuals1"}},
      {"SHOW ParametricTable", {"ParametricTable1"}},
      {"SHOW LookupTable", {}},  // no Lookup window
      {"SHOW DiagramWindow", {"DiagramWindow1"}},
      {"SHOW Plot 2", {"plot 2"}},
      {"SHOW Plot 0", {"plot 2"}},  // plot 2 became the current plot
      {"SHOW Plot 3", {}},
      {"SHOW Nothing", {}},
  };
  for (const auto& [line, expected] : cases) {
    SCOPED_TRACE(line);
    shown.clear();
    // A window or plot that does not exist, and a word that names no window, give no error and
    // call no hook.
    EXPECT_EQ(Run(line), 0);
    EXPECT_EQ(shown, expected);
  }
  MacroRun.FromWindow = true;
  EXPECT_EQ(Run("SHOW PLOT two"), kErrComposed);
  EXPECT_EQ(Err.CalcErrorText, "The SHOW plot number TWO is not a whole number.");
  // The hooks refer to the local list shown, so they must be dropped before it goes out of scope.
  MacroCopyHooks = TMacroCopyHooks{};
}

}  // namespace
}  // namespace kyv
