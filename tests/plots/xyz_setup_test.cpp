// The X-Y-Z Plot Setup model: the choices it opens with and remembers, the
// columns it offers, its refusals, the macro line, the plots its OK makes
// and the abort of the computation through the progress callback.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/automation_state.h"
#include "core/errors.h"
#include "core/options.h"
#include "files/model_file_fixture.h"
#include "plots/plot_geometry.h"
#include "plots/xyz_setup.h"
#include "model/variables.h"
#include "support/fake_user_interface.h"
#include "support/model_fixture.h"
#include "support/xyz_grid_table.h"
#include "tables/table_cells.h"

namespace kyv {
namespace {

// Drives the setup dialog's model as a user would: open it, choose table, columns and kind, type
// limits as text, press OK, then inspect the plots, macro lines and message boxes that result. The
// model works on global state such as Plots, Tables, Options and XYZSetup, so the fixture resets
// what the tests rely on before each one. Macro lines reach gLines through the Append hook, and
// boxes and beeps are counted by the fake user interface. The last test uses another fixture to
// save the plots to a file and compare them after opening it.
std::vector<std::string> gLines;
void Append(const std::string& line) { gLines.push_back(line); }

// z = x + 2y over a 6 x 6 grid of x and y from 0 to 1, one point per run,
// and a string column that no list may take.
class XYZSetupTest : public testing::ModelTest {
 protected:
  testing::FakeUserInterface ui;
  TOptions savedOptions;

  void SetUp() override {
    ModelTest::SetUp();
    // Copied before the frame and text sizes below are changed, and put back in TearDown, so that
    // these settings do not leak into other tests.
    savedOptions = Options;
    // The frame spans 80 to 480 across and 40 to 340 down; the checks of title and label positions
    // count on these numbers.
    Options.PlotLeft = 80, Options.PlotTop = 40, Options.PlotWidth = 400, Options.PlotHeight = 300;
    Options.PlotTextSize = {10, 10, 10, 10};
    TableViewHooks = TTableViewHooks{};
    Plots.PlotList.clear();
    Plots.CurrentPlotNumber = 0;
    // Clears the remembered choices, without which a test would open with the kind and resolution
    // of the one before it.
    XYZSetup = TXYZSetupState{};
    gLines.clear();
    Automation.AppendMacroLine = &Append;
    Automation.MacroRecording = true;
    std::vector<int16_t> vars;
    // The order here becomes the column order, so x, y, z and name$ are at positions 0 to 3 in the
    // dialog's lists.
    for (const char* n : {"x", "y", "z", "name$"}) vars.push_back(static_cast<int16_t>(FindOrAddVariable(n, 0)));
    MainVariable(vars[3])->IsString = 1;
    ASSERT_TRUE(testing::MakeXYZGridTable(vars));
  }
  void TearDown() override {
    Automation.MacroRecording = false;
    // The hook points at a function of this file, so it is taken out again before other tests run.
    Automation.AppendMacroLine = nullptr;
    Plots.PlotList.clear();
    Options = savedOptions;
    ModelTest::TearDown();
  }

  // Opens the dialog on z from 0.5 to 2.5 in steps of 0.5.
  TContourSetupModel Open(uint8_t kind = kContourKind) {
    TContourSetupModel m;
    ContourSetupOpen(m, 0);
    ContourSetupSetKind(m, kind);
    // Typed last, so that they replace the limits suggested on opening. Both ends count as levels:
    // 0.5, 1, 1.5, 2 and 2.5.
    m.ZMinText = "0.5", m.ZMaxText = "2.5", m.ZIntervalText = "0.5";
    return m;
  }
};

TEST_F(XYZSetupTest, FirstUseOpensOnTheParametricTableWithLabelledLines) {
  TContourSetupModel m;
  ContourSetupOpen(m, 0);
  EXPECT_EQ(m.TableKind, tkParametric);
  ASSERT_EQ(m.Columns.size(), 4u);
  EXPECT_EQ(m.Columns[0].Name, "x");
  EXPECT_EQ(m.Columns[2].Name, "z");
  EXPECT_TRUE(m.Columns[3].IsString);
  EXPECT_EQ(m.XIndex, 0);
  EXPECT_EQ(m.YIndex, 1);
  EXPECT_EQ(m.ZIndex, 2);
  EXPECT_EQ(m.Kind, kContourKind);
  EXPECT_EQ(m.Resolution, 30);
  EXPECT_TRUE(m.LabelContours);
  EXPECT_EQ(m.LegendCaption, "Label contours");
  EXPECT_EQ(m.Title, "Plot 1");
  EXPECT_EQ(m.FirstRow, 1);
  // One row for each of the 6 x 6 grid points, so the whole table is offered.
  EXPECT_EQ(m.LastRow, 36);
  EXPECT_EQ(m.ZMinText, "0");  // z's data 0..3 suggest 0..3
  EXPECT_EQ(m.ZMaxText, "3");
  EXPECT_TRUE(m.OKEnabled);

  // A string column is refused with a beep and OK goes grey.
  ContourSetupChooseColumn(m, 3, 3);
  // The refused choice leaves z without a column; it does not fall back to the one chosen before.
  EXPECT_EQ(m.ZIndex, -1);
  EXPECT_FALSE(m.OKEnabled);
  EXPECT_EQ(ui.beeps, 1);
  // OK checks for itself and does not depend on the caller having respected the disabled button.
  EXPECT_EQ(ContourSetupOK(m), TContourOK::Refused);
  // The second argument is the axis, 1 to 3 for x, y and z; the third is the column's position
  // counted from 0.
  ContourSetupChooseColumn(m, 3, 2);
  EXPECT_TRUE(m.OKEnabled);
}

TEST_F(XYZSetupTest, ContourLinesWithLabelsAxisTitlesAndTheMacroLine) {
  // Only x gets a unit, so the titles below show both forms: "x  [m]" with one and plain "y"
  // without.
  MainVariable(Tables.ParametricVariables[0])->Units = "m";
  TContourSetupModel m = Open();
  ASSERT_EQ(ContourSetupOK(m), TContourOK::Done) << m.Refused;
  // The whole list is compared, so OK must write exactly one line.
  EXPECT_EQ(gLines, std::vector<std::string>{"NEWCONTOURPLOT  TABLE=PAR1  X=x  Y=y  Z=z"});
  ASSERT_EQ(Plots.PlotList.size(), 1u);
  const TMPR& plot = *Plots.PlotList[0];
  EXPECT_EQ(plot.Title, "Plot 1");
  // Line plots make one curve per level, numbered from 1 in rising order of level.
  ASSERT_EQ(plot.Curves.size(), 5u);
  const Extended levels[] = {0.5, 1, 1.5, 2, 2.5};
  for (std::size_t k = 0; k < 5; ++k) {
    const TPlotCurve& c = plot.Curves[k];
    EXPECT_EQ(c.Kind, kContourKind);
    EXPECT_EQ(c.CurveNumber, static_cast<int16_t>(k + 1));
    EXPECT_EQ(c.X.size() % 2, 0u);
    EXPECT_GT(c.X.size(), 2u);
    // The interpolant of a plane stays close to it between the points.
    for (std::size_t p = 0; p < c.X.size(); ++p)
      EXPECT_NEAR(static_cast<double>(c.X[p] + 2 * c.Y[p]), static_cast<double>(levels[k]), 0.05);
  }
  // The axis titles, then one opaque label per line.
  ASSERT_EQ(plot.TextItems.size(), 7u);
  EXPECT_EQ(plot.TextItems[0].Text, "x  [m]");
  // 340 is the bottom edge of the frame, 40 + 300. The title starts six fifths of a line height
  // below it, in integer arithmetic that multiplies before it divides.
  EXPECT_EQ(plot.TextItems[0].Rect.Top, DisplayState.LineHeight * 6 / 5 + 340);
  EXPECT_EQ(plot.TextItems[1].Text, "y");
  EXPECT_EQ(plot.TextItems[1].Orientation, 1);
  const char* texts[] = {"0.5", "1", "1.5", "2", "2.5"};
  for (int k = 0; k < 5; ++k) {
    // Items 0 and 1 are the axis titles, so the label of level k is item 2 + k.
    const TPlotTextItem& label = plot.TextItems[2 + k];
    EXPECT_EQ(label.Text, texts[k]);
    EXPECT_EQ(label.Opaque, 1);
    EXPECT_EQ(label.FontSize, 9);
    // Inside the frame.
    EXPECT_GE(label.Rect.Left, 80);
    EXPECT_LE(label.Rect.Left, 480);
  }
  // OK also stores the rows it used as the table's run range.
  EXPECT_EQ(Tables.ParametricRunRange[0], 1);
  EXPECT_EQ(Tables.ParametricRunRange[1], 36);
}

TEST_F(XYZSetupTest, ChoicesAreRememberedForTheNextUse) {
  TContourSetupModel m = Open(kBandKind);
  // The same check box, LabelContours, serves both kinds: it labels the lines of a contour plot
  // and switches the legend of a band plot, which is why clearing it gives BandLegend 0 below.
  EXPECT_EQ(m.LegendCaption, "Include legend");
  m.Resolution = 25;
  m.Smoothing = 3;
  m.LabelContours = false;
  ASSERT_EQ(ContourSetupOK(m), TContourOK::Done) << m.Refused;
  const TMPR& plot = *Plots.PlotList[0];
  // Bands put all levels into one curve, unlike lines.
  ASSERT_EQ(plot.Curves.size(), 1u);
  EXPECT_EQ(plot.Curves[0].Kind, kBandKind);
  EXPECT_EQ(plot.Descriptor.BandLegend, 0);
  EXPECT_EQ(plot.Curves[0].Y[3], 0.5L);
  EXPECT_EQ(plot.Curves[0].Y[5], 0.5L);
  // The first entry holds the grid steps worked out from the slider position: 20 * 25 / 41 is 12
  // in integer division, so 42 steps. Position 41 would give 50.
  EXPECT_EQ(plot.Curves[0].X[0], 30 + 20 * 25 / 41);

  TContourSetupModel again;
  // A fresh model, so the choices checked next can only come from what OK stored outside the first
  // one.
  ContourSetupOpen(again, 0);
  EXPECT_EQ(again.Kind, kBandKind);
  EXPECT_EQ(again.Resolution, 25);
  EXPECT_EQ(again.Smoothing, 3);
  EXPECT_FALSE(again.LabelContours);
  EXPECT_EQ(again.Title, "Plot 2");
  EXPECT_FALSE(again.X.GridVisible);

  ContourSetupSetTableData(again, true);
  ContourSetupSetKind(again, kSurfacePlot);
  again.FirstCol2D = "1", again.LastCol2D = "3";
  // A second OK with other choices must replace the remembered ones, which the third model then
  // shows.
  ASSERT_EQ(ContourSetupOK(again), TContourOK::Done) << again.Refused;
  TContourSetupModel third;
  ContourSetupOpen(third, 0);
  EXPECT_TRUE(third.TableData2D);
  EXPECT_EQ(third.Kind, kSurfacePlot);
  EXPECT_EQ(third.X.MaxText, "4");  // the block's columns
  EXPECT_EQ(third.Y.MaxText, "36");
}

// Message 436 with the smallest interval allowed.
std::string IntervalTooSmall(const char* lowest) {
  // Err is shared, so old arguments are cleared before the expected text is made. This runs while
  // the table of cases is built, before a dialog can use Err for its own message.
  Err.MessageArgs = {};
  Err.MessageArgs[0] = lowest;
  return GetMessageText(436);
}

TEST_F(XYZSetupTest, RefusalsLeaveNoPlotBehind) {
  struct Case {
    const char* Name;
    uint8_t Kind;
    const char* ZInterval;
    const char* XMax;
    const char* Refused;
    std::string Box;
  };
  // The first case has a range of 2 and an interval of 0.08, which is 25 steps and 26 levels. 25
  // levels allow 24 steps, so the smallest interval is 2 / 24 = 0.08333.
  const Case cases[] = {
      {"26 levels of lines", kContourKind, "0.08", "1", "IntervalVZ", IntervalTooSmall("0.08333")},
      {"zero interval", kContourKind, "0", "1", "IntervalVZ", ""},
      {"negative interval", kBandKind, "-0.5", "1", "IntervalVZ", ""},
      {"maximum not above minimum", kContourKind, "0.5", "0", "MaxXV", ""},
  };
  for (const Case& c : cases) {
    // Boxes gather over the loop, so each case starts with an empty list.
    ui.boxes.clear();
    TContourSetupModel m = Open(c.Kind);
    m.ZIntervalText = c.ZInterval;
    m.X.MaxText = c.XMax;
    EXPECT_EQ(ContourSetupOK(m), TContourOK::Refused) << c.Name;
    // Refused names the input that has to be corrected, and it is filled in even when no box is
    // shown.
    EXPECT_EQ(m.Refused, c.Refused) << c.Name;
    EXPECT_TRUE(Plots.PlotList.empty()) << c.Name;
    // Only the level limit explains itself in a box; the other refusals stay silent.
    if (c.Box.empty()) {
      EXPECT_TRUE(ui.boxes.empty()) << c.Name;
    } else {
      ASSERT_EQ(ui.boxes.size(), 1u) << c.Name;
      EXPECT_EQ(ui.boxes[0].text, c.Box);
    }
  }
  // 26 bands are fine.
  TContourSetupModel bands = Open(kBandKind);
  // 2.5 / 0.1 is 25 steps, a count that was refused for lines above.
  bands.ZMinText = "0", bands.ZMaxText = "2.5", bands.ZIntervalText = "0.1";
  EXPECT_EQ(ContourSetupOK(bands), TContourOK::Done);
  // An x interval wider than the range gives 5 intervals.
  TContourSetupModel wide = Open();
  wide.X.IntervalText = "7";
  wide.Y.IntervalText = "0.25";
  ASSERT_EQ(ContourSetupOK(wide), TContourOK::Done);
  // The band plot made just before is still in the list, so the new plot is the last one. For y, 1
  // / 0.25 gives 4 intervals.
  EXPECT_EQ(Plots.PlotList.back()->Curves[0].XIntervals, 5);
  EXPECT_EQ(Plots.PlotList.back()->Curves[0].YIntervals, 4);
}

TEST_F(XYZSetupTest, DataFailuresShowTheirMessageAndDropTheNewPlot) {
  // A surface on a log axis refuses a value whose logarithm it cannot take
  // (x is 0 in the first run).
  TContourSetupModel log = Open(kSurfacePlot);
  log.X.Log = true;
  // The axis starts above 0, so that the data, and not the axis limits, cause the failure.
  log.X.MinText = "0.1";
  // StayOpen differs from Refused: the inputs were accepted and the failure came up while the plot
  // was being made, so a message appears and the new plot is dropped.
  EXPECT_EQ(ContourSetupOK(log), TContourOK::StayOpen);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Log of zero or negative number in row 1");
  EXPECT_TRUE(Plots.PlotList.empty());
  ui.boxes.clear();

  // Empties z in run 3; the last three arguments are column, row and value, both counted from 1.
  SetmyCell(tkParametric, 0, -1, 0, 3, 3, EmptyValue);
  TContourSetupModel m = Open();
  EXPECT_EQ(ContourSetupOK(m), TContourOK::StayOpen);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Missing data in row 3");
  EXPECT_TRUE(Plots.PlotList.empty());

  // 19 cells of a block are too few, 20 are enough.
  ui.boxes.clear();
  ContourSetupSetTableData(m, true);
  // The block's cells run from 0 to 1: levels inside that range cross them.
  m.ZMinText = "0", m.ZMaxText = "1", m.ZIntervalText = "0.25";
  // Two columns by rows 4 to 13, both ends included: 2 x 10 = 20 cells, just enough.
  m.FirstCol2D = "1", m.LastCol2D = "2", m.FirstRow2D = "4", m.LastRow2D = "13";  // 20 cells
  // Column 3 is z: its cells are filled, so take a block that avoids row 3.
  EXPECT_EQ(ContourSetupOK(m), TContourOK::Done) << m.Refused;
  ASSERT_EQ(Plots.PlotList.size(), 1u);
  // A block has no x and y variables to name its axes, so fixed titles take their place.
  EXPECT_EQ(Plots.PlotList[0]->TextItems.at(0).Text, "Column");
  EXPECT_EQ(Plots.PlotList[0]->TextItems.at(1).Text, "Row");
  // A marker stands where a column would, since the z values come from the whole block.
  EXPECT_EQ(Plots.PlotList[0]->Curves[0].ZColumn, kXYZBlockColumn);
  m.LastRow2D = "12";  // 2 x 9 = 18 cells
  EXPECT_EQ(ContourSetupOK(m), TContourOK::StayOpen);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "There is not enough data to prepare the contour plot.");
  // The plot from the OK before survives: a failed OK removes only the plot it was making.
  EXPECT_EQ(Plots.PlotList.size(), 1u);
}

TEST_F(XYZSetupTest, AbortThroughTheCallbackLeavesNoPlotAndNoMessage) {
  TContourSetupModel m = Open();
  int calls = 0;
  int lastPercent = -1;
  // Returning true asks for an abort, here at the very first report of progress.
  m.Progress = [&](int percent) {
    ++calls;
    lastPercent = percent;
    return true;
  };
  Plots.CurrentPlotNumber = 0;
  EXPECT_EQ(ContourSetupOK(m), TContourOK::StayOpen);
  // Needed beside the next check, because lastPercent starts at -1 and would pass as below 100
  // even if the callback never ran.
  EXPECT_GE(calls, 1);
  EXPECT_LT(lastPercent, 100);
  EXPECT_TRUE(Plots.PlotList.empty());
  // An abort is the user's own choice and shows no box, unlike the data failures.
  EXPECT_TRUE(ui.boxes.empty());

  // A z range above every value: no level crosses the data, nothing is made
  // and nothing is said, and the dialog closes.
  TContourSetupModel high = Open();
  // The data end at 3. These are 11 levels, within the limit of 25, so the inputs are accepted and
  // the outcome is NoPlot, not a refusal.
  high.ZMinText = "10", high.ZMaxText = "20", high.ZIntervalText = "1";
  EXPECT_EQ(ContourSetupOK(high), TContourOK::NoPlot);
  EXPECT_TRUE(Plots.PlotList.empty());
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(XYZSetupTest, SurfaceTakesItsColourColumnAndWritesTheLegendLines) {
  TContourSetupModel m = Open(kSurfacePlot);
  EXPECT_EQ(m.ZGroupCaption, "[ Z-Axis Variable ]");
  // While colour is shown, the z list chooses the colour column and the z range cannot be edited.
  ContourSetupToggleColour(m, true);
  EXPECT_EQ(m.ZGroupCaption, "[ Color Variable ]");
  EXPECT_FALSE(m.ZRangeEnabled);
  ContourSetupChooseColumn(m, 3, 0);  // colour by x
  // The same call with the same argument leads back to z, so it flips the list between the two and
  // does not set a state.
  ContourSetupToggleColour(m, true);
  // Column 0, chosen while colour was shown, went to ColourSelection and left the z column alone.
  EXPECT_EQ(m.ZIndex, 2);
  EXPECT_EQ(m.ZMinText, "0.5");  // the z range typed before is back
  EXPECT_EQ(m.ColourSelection, 0);
  ASSERT_EQ(ContourSetupOK(m), TContourOK::Done) << m.Refused;
  const TMPR& plot = *Plots.PlotList[0];
  ASSERT_EQ(plot.Curves.size(), 1u);
  const TPlotCurve& c = plot.Curves[0];
  EXPECT_EQ(c.Kind, kSurfacePlot);
  EXPECT_EQ(c.X.size(), 10221u);
  EXPECT_EQ(c.ColorName, "x");
  EXPECT_EQ(plot.Descriptor.BandLegend, 0);
  ASSERT_EQ(plot.TextItems.size(), 4u);
  EXPECT_EQ(plot.TextItems[0].Text, "x-axis: 0 < x < 1");
  // The z line gives the typed limits, while the colour line gives the range of x, 0 to 1.
  EXPECT_EQ(plot.TextItems[2].Text, "z-axis: 0.5 < z < 2.5");
  EXPECT_EQ(plot.TextItems[3].Text, "color: 0 < x < 1");
  EXPECT_EQ(plot.TextItems[3].Rect.Top, 50);
  // The colour of node (i, j) is x normalised: 0 at the left edge, 1 at the right.
  EXPECT_NEAR(static_cast<double>(c.Y[20]), 0, 1e-6);
  // Nodes start at entry 20 with 101 for each step in x, so 20 + 100 * 101 = 10120 is the first
  // node of the right edge.
  EXPECT_NEAR(static_cast<double>(c.Y[20 + 100 * 101]), 1, 1e-6);
}

TEST_F(XYZSetupTest, ArraysRowsShowAsIndexesAndLookupTabsFollowTheChoice) {
  TTableDisplay& a = Tables.Display(tkArrays);
  a.Exists = true;
  // OwnTable owns the entry, and Shown, set once the columns are filled, only points to it.
  a.OwnTable = std::make_unique<TTableEntry>();
  const TTableEntry& parametric = *Tables.Display(tkParametric).Shown;
  for (int32_t n = 1; n <= 3; ++n) {
    auto col = std::make_unique<TTableColumn>();
    col->Number = col->Variable = n;
    col->Header = std::string(1, "xyz"[n - 1]) + "[i]";
    // Copies the grid values of the parametric table, so the same z limits give the same levels
    // here.
    col->Values = parametric.Columns[n - 1]->Values;
    a.OwnTable->Columns.push_back(std::move(col));
  }
  a.Shown = a.OwnTable.get();
  Tables.TableRows[tkArrays] = 36;
  Tables.TableCols[tkArrays] = 3;
  // With the lowest index at 0, table row 1 is shown as 0, and the 36 rows read 0 to 35.
  Tables.LowestArrayIndex = 0;

  TContourSetupModel m = Open();
  ContourSetupChooseTable(m, tkArrays);
  EXPECT_EQ(m.Columns.at(2).Name, "z[i]");
  EXPECT_EQ(m.FirstRow, 0);
  EXPECT_EQ(m.LastRow, 35);
  // One below the lowest index, so the first row is refused by the name of its spin box.
  m.FirstRow = -1;
  EXPECT_EQ(ContourSetupOK(m), TContourOK::Refused);
  EXPECT_EQ(m.Refused, "SpinFirst");
  m.FirstRow = 0;
  m.ZMinText = "0.5", m.ZMaxText = "2.5", m.ZIntervalText = "0.5";
  ASSERT_EQ(ContourSetupOK(m), TContourOK::Done) << m.Refused;
  const TPlotCurve& c = Plots.PlotList.at(0)->Curves.at(0);
  // The curve stores table rows and not indexes: 0 to 35 in the dialog become 1 to 36.
  EXPECT_EQ(c.FirstRow, 1);
  EXPECT_EQ(c.LastRow, 36);
  EXPECT_EQ(gLines.back(), "NEWCONTOURPLOT  TABLE=ARR  X=x[i]  Y=y[i]  Z=z[i]");

  ASSERT_TRUE(NewTable(tkLookup, 25, 3, "Lookup 1"));
  ASSERT_TRUE(NewTable(tkLookup, 25, 3, "Lookup 2"));
  TContourSetupModel l = Open();
  ContourSetupChooseTable(l, tkLookup);
  EXPECT_EQ(l.Tabs, (std::vector<std::string>{"Lookup 1", "Lookup 2"}));
  ContourSetupChooseTab(l, 0);
  // The dialog counts tabs from 0 and the table window from 1, and choosing a tab moves the window
  // as well.
  EXPECT_EQ(Tables.Display(tkLookup).CurrentTab, 1);
  ContourSetupChooseTab(l, 1);
  EXPECT_EQ(Tables.Display(tkLookup).CurrentTab, 2);
  // The macro word carries the window's tab number, so the second lookup table is LOOK2.
  EXPECT_EQ(ContourTableWord(l), "LOOK2");
}

TEST_F(XYZSetupTest, IntegralRunsAreOfferedAsTabs) {
  TTableDisplay& d = Tables.Display(tkIntegral);
  d.Exists = true;
  d.OwnTable = std::make_unique<TTableEntry>();
  for (int32_t n = 1; n <= 3; ++n) {
    auto col = std::make_unique<TTableColumn>();
    col->Number = n;
    col->Variable = Tables.ParametricVariables[n - 1];
    col->Values.assign(21, 0);
    for (int page = 0; page < 2; ++page) {
      std::vector<Extended> values(21);
      // Only column 3 differs between the two pages: z runs from 0 to 20 on the first and from 100
      // to 120 on the second, so the page in use can be told from its values.
      for (int r = 0; r < 21; ++r) values[r] = n == 1 ? r : n == 2 ? r % 5 : 100 * page + r;
      col->PageValues.push_back(values);
    }
    d.OwnTable->Columns.push_back(std::move(col));
  }
  d.Shown = d.OwnTable.get();
  // Tab captions start at this number, so the two pages read Run 3 and Run 4.
  d.IntegralTabOffset = 3;
  Tables.TableRows[tkIntegral] = 20;
  Tables.TableCols[tkIntegral] = 3;

  TContourSetupModel m = Open();
  ContourSetupChooseTable(m, tkIntegral);
  EXPECT_EQ(m.Tabs, (std::vector<std::string>{"Run 3", "Run 4"}));
  EXPECT_EQ(m.Columns.at(2).Name, "z");
  ContourSetupChooseTab(m, 1);
  // The window shows the second run's values, which the z scale follows.
  EXPECT_EQ(d.CurrentTab, 2);
  // Choosing the tab puts its page into Values; 100 is row 0 of the second page.
  EXPECT_EQ(d.Shown->Columns[2]->Values[0], 100);
  EXPECT_EQ(m.ZMinText, "100");
  // The macro word counts tabs, not runs: Run 4 is the second tab, hence INT2.
  EXPECT_EQ(ContourTableWord(m), "INT2");
}

TEST_F(XYZSetupTest, WithoutATableWindowOKStaysDisabled) {
  Tables.Display(tkParametric).Exists = false;
  TContourSetupModel m;
  ContourSetupOpen(m, 0);
  // Kind 0 means that no table was found to open on, which leaves the columns empty and OK
  // disabled.
  EXPECT_EQ(m.TableKind, 0);
  EXPECT_TRUE(m.Columns.empty());
  EXPECT_FALSE(m.OKEnabled);
  EXPECT_EQ(m.ZMinText, "No data");
  EXPECT_EQ(ContourSetupOK(m), TContourOK::Refused);
  EXPECT_TRUE(Plots.PlotList.empty());
  // A refused OK must not record a macro line either.
  EXPECT_TRUE(gLines.empty());
}

// Axes of 0 to 4 in steps of 0.5 read every step, as an X-Y plot's do: the
// automatic format keeps three significant digits, whatever the step
// suggests, and choosing the columns again keeps them.
TEST_F(XYZSetupTest, AxisNumbersShowTheHalfSteps) {
  for (int32_t r = 1; r <= 36; ++r) {
    // The remainder steps x through 0 to 5 within each group of six runs, and integer division
    // steps y once per group, so both run from 0 to 4 after scaling by 0.8.
    const Extended x = ((r - 1) % 6) * 0.8L, y = ((r - 1) / 6) * 0.8L;
    SetmyCell(tkParametric, 0, -1, 0, 1, r, x);
    SetmyCell(tkParametric, 0, -1, 0, 2, r, y);
    SetmyCell(tkParametric, 0, -1, 0, 3, r, x + 2 * y);
  }
  // Opened only after the cells are filled, since the suggested axis limits come from the data.
  TContourSetupModel m = Open();
  ContourSetupChooseColumn(m, 1, 0);
  ContourSetupChooseColumn(m, 2, 1);
  for (const TContourSetupAxis* a : {&m.X, &m.Y}) {
    EXPECT_EQ(a->Letter, 'A');
    EXPECT_EQ(a->Digits, 3);
    EXPECT_EQ(a->MinText, "0");
    EXPECT_EQ(a->MaxText, "4");
    EXPECT_EQ(a->IntervalText, "0.5");
  }
  m.ZMinText = "2", m.ZMaxText = "10", m.ZIntervalText = "2";
  ASSERT_EQ(ContourSetupOK(m), TContourOK::Done) << m.Refused;
  ASSERT_EQ(Plots.PlotList.size(), 1u);
  const TMPR& plot = *Plots.PlotList[0];
  const std::vector<std::string> half = {"0", "0.5", "1", "1.5", "2", "2.5", "3", "3.5", "4"};
  // Axis 1 is x and 2 is y; both must give the same labels because their data have the same range.
  for (int axis : {1, 2}) {
    SCOPED_TRACE(axis);
    const TAxisScale s = CurveAxis(plot.Curves.at(0), plot.Frame, axis);
    EXPECT_EQ(s.Digits, 3);
    std::vector<TScaleTick> ticks;
    ScaleTicks(s, ticks);
    std::vector<std::string> labels;
    for (const TScaleTick& t : ticks)
      if (t.Labelled) labels.push_back(ScaleLabel(s, t.Value));
    // 4 / 0.5 is 8 steps, so nine labels, in order and with none rounded to a whole number.
    EXPECT_EQ(labels, half);
  }
}

// A band plot and a contour plot saved with the model come back as they were made.
class XYZFileTest : public testing::ModelFileTest {};

TEST_F(XYZFileTest, ContourAndBandPlotsSurviveSavingAndOpening) {
  testing::FakeUserInterface ui;
  // This fixture does not share the set-up of the tests above, so it clears the remembered choices
  // and sets the frame itself.
  XYZSetup = TXYZSetupState{};
  Options.PlotLeft = 80, Options.PlotTop = 40, Options.PlotWidth = 400, Options.PlotHeight = 300;
  Options.PlotTextSize = {10, 10, 10, 10};
  doc.SetText("z = x + 2*y\r\n");
  std::vector<int16_t> vars;
  for (const char* n : {"x", "y", "z"}) vars.push_back(static_cast<int16_t>(AddVariable(n)));
  ASSERT_TRUE(NewTable(tkParametric, 36, 3, "Table 1", vars));
  TTableEntry& t = *Tables.Display(tkParametric).Shown;
  for (int32_t r = 0; r < 36; ++r) {
    // Values is filled directly and counts rows from 0, unlike SetmyCell, which is given rows from
    // 1.
    t.Columns[0]->Values[r] = (r % 6) / 5.0L;
    t.Columns[1]->Values[r] = (r / 6) / 5.0L;
    t.Columns[2]->Values[r] = t.Columns[0]->Values[r] + 2 * t.Columns[1]->Values[r];
  }
  // The order matters at the end, where plot 1 of the list is taken to be the band plot.
  for (uint8_t kind : {kContourKind, kBandKind}) {
    TContourSetupModel m;
    ContourSetupOpen(m, 0);
    ContourSetupSetKind(m, kind);
    m.ZMinText = "0.5", m.ZMaxText = "2.5", m.ZIntervalText = "0.5";
    ASSERT_EQ(ContourSetupOK(m), TContourOK::Done) << m.Refused;
  }
  ASSERT_EQ(Plots.PlotList.size(), 2u);
  // Full copies, because opening the file rebuilds the plot list and pointers into the old one
  // would no longer be valid.
  std::vector<std::vector<TPlotCurve>> curves;
  std::vector<std::vector<TPlotTextItem>> texts;
  for (const auto& p : Plots.PlotList) {
    curves.push_back(p->Curves);
    texts.push_back(p->TextItems);
  }
  Save("Contours.KYV");
  ASSERT_EQ(Open("Contours.KYV"), 1);
  ASSERT_EQ(Plots.PlotList.size(), 2u);
  for (std::size_t p = 0; p < 2; ++p) {
    const TMPR& plot = *Plots.PlotList[p];
    // The sizes must match before the loop below indexes both lists.
    ASSERT_EQ(plot.Curves.size(), curves[p].size());
    for (std::size_t c = 0; c < curves[p].size(); ++c) {
      EXPECT_EQ(plot.Curves[c].Kind, curves[p][c].Kind);
      EXPECT_EQ(plot.Curves[c].CurveNumber, curves[p][c].CurveNumber);
      // Exact equality: the coordinates must come back from the file without any rounding.
      EXPECT_EQ(plot.Curves[c].X, curves[p][c].X);
      EXPECT_EQ(plot.Curves[c].Y, curves[p][c].Y);
      EXPECT_EQ(plot.Curves[c].ZName, "z");
    }
    ASSERT_EQ(plot.TextItems.size(), texts[p].size());
    for (std::size_t k = 0; k < texts[p].size(); ++k) EXPECT_EQ(plot.TextItems[k].Text, texts[p][k].Text);
  }
  // The legend was on by default when the band plot was made, and the flag must be saved along
  // with the curves.
  EXPECT_EQ(Plots.PlotList[1]->Descriptor.BandLegend, 1);
}

}  // namespace
}  // namespace kyv
