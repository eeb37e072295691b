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
#include "files/xyz_setup.h"
#include "model/variables.h"
#include "support/fake_user_interface.h"
#include "support/model_fixture.h"
#include "tables/table_cells.h"

namespace kyv {
namespace {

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
    savedOptions = Options;
    Options.PlotLeft = 80, Options.PlotTop = 40, Options.PlotWidth = 400, Options.PlotHeight = 300;
    Options.PlotTextSize = {10, 10, 10, 10};
    TableViewHooks = TTableViewHooks{};
    Plots.PlotList.clear();
    Plots.CurrentPlotNumber = 0;
    XYZSetup = TXYZSetupState{};
    gLines.clear();
    Automation.AppendMacroLine = &Append;
    Automation.MacroRecording = true;
    std::vector<int16_t> vars;
    for (const char* n : {"x", "y", "z", "name$"}) vars.push_back(static_cast<int16_t>(FindOrAddVariable(n, 0)));
    MainVariable(vars[3])->IsString = 1;
    ASSERT_TRUE(NewTable(tkParametric, 36, 4, "Table 1", vars));
    for (int32_t r = 1; r <= 36; ++r) {
      const Extended x = ((r - 1) % 6) / 5.0L, y = ((r - 1) / 6) / 5.0L;
      SetmyCell(tkParametric, 0, -1, 0, 1, r, x);
      SetmyCell(tkParametric, 0, -1, 0, 2, r, y);
      SetmyCell(tkParametric, 0, -1, 0, 3, r, x + 2 * y);
    }
  }
  void TearDown() override {
    Automation.MacroRecording = false;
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
  EXPECT_EQ(m.LastRow, 36);
  EXPECT_EQ(m.ZMinText, "0");  // z's data 0..3 suggest 0..3
  EXPECT_EQ(m.ZMaxText, "3");
  EXPECT_TRUE(m.OKEnabled);

  // A string column is refused with a beep and OK goes grey.
  ContourSetupChooseColumn(m, 3, 3);
  EXPECT_EQ(m.ZIndex, -1);
  EXPECT_FALSE(m.OKEnabled);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(ContourSetupOK(m), TContourOK::Refused);
  ContourSetupChooseColumn(m, 3, 2);
  EXPECT_TRUE(m.OKEnabled);
}

TEST_F(XYZSetupTest, ContourLinesWithLabelsAxisTitlesAndTheMacroLine) {
  TContourSetupModel m = Open();
  ASSERT_EQ(ContourSetupOK(m), TContourOK::Done) << m.Refused;
  EXPECT_EQ(gLines, std::vector<std::string>{"NEWCONTOURPLOT  TABLE=PAR1  X=x  Y=y  Z=z"});
  ASSERT_EQ(Plots.PlotList.size(), 1u);
  const TMPR& plot = *Plots.PlotList[0];
  EXPECT_EQ(plot.Title, "Plot 1");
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
  EXPECT_EQ(plot.TextItems[0].Text, "x");
  EXPECT_EQ(plot.TextItems[0].Rect.Top, DisplayState.LineHeight * 6 / 5 + 340);
  EXPECT_EQ(plot.TextItems[1].Text, "y");
  EXPECT_EQ(plot.TextItems[1].Orientation, 1);
  const char* texts[] = {"0.5", "1", "1.5", "2", "2.5"};
  for (int k = 0; k < 5; ++k) {
    const TPlotTextItem& label = plot.TextItems[2 + k];
    EXPECT_EQ(label.Text, texts[k]);
    EXPECT_EQ(label.Opaque, 1);
    EXPECT_EQ(label.FontSize, 9);
    // Inside the frame.
    EXPECT_GE(label.Rect.Left, 80);
    EXPECT_LE(label.Rect.Left, 480);
  }
  EXPECT_EQ(Tables.ParametricRunRange[0], 1);
  EXPECT_EQ(Tables.ParametricRunRange[1], 36);
}

TEST_F(XYZSetupTest, ChoicesAreRememberedForTheNextUse) {
  TContourSetupModel m = Open(kBandKind);
  EXPECT_EQ(m.LegendCaption, "Include legend");
  m.Resolution = 25;
  m.Smoothing = 3;
  m.LabelContours = false;
  ASSERT_EQ(ContourSetupOK(m), TContourOK::Done) << m.Refused;
  const TMPR& plot = *Plots.PlotList[0];
  ASSERT_EQ(plot.Curves.size(), 1u);
  EXPECT_EQ(plot.Curves[0].Kind, kBandKind);
  EXPECT_EQ(plot.Descriptor.BandLegend, 0);
  EXPECT_EQ(plot.Curves[0].Y[3], 0.5L);
  EXPECT_EQ(plot.Curves[0].Y[5], 0.5L);
  EXPECT_EQ(plot.Curves[0].X[0], 30 + 20 * 25 / 41);

  TContourSetupModel again;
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
  ASSERT_EQ(ContourSetupOK(again), TContourOK::Done) << again.Refused;
  TContourSetupModel third;
  ContourSetupOpen(third, 0);
  EXPECT_TRUE(third.TableData2D);
  EXPECT_EQ(third.Kind, kSurfacePlot);
  EXPECT_EQ(third.X.MaxText, "4");  // the block's columns
  EXPECT_EQ(third.Y.MaxText, "36");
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
  const Case cases[] = {
      {"26 levels of lines", kContourKind, "0.08", "1", "IntervalVZ",
       "The interval is too small.  For the specifed range, the lower limit for the interval is 0.08333."},
      {"zero interval", kContourKind, "0", "1", "IntervalVZ", ""},
      {"negative interval", kBandKind, "-0.5", "1", "IntervalVZ", ""},
      {"maximum not above minimum", kContourKind, "0.5", "0", "MaxXV", ""},
  };
  for (const Case& c : cases) {
    ui.boxes.clear();
    TContourSetupModel m = Open(c.Kind);
    m.ZIntervalText = c.ZInterval;
    m.X.MaxText = c.XMax;
    EXPECT_EQ(ContourSetupOK(m), TContourOK::Refused) << c.Name;
    EXPECT_EQ(m.Refused, c.Refused) << c.Name;
    EXPECT_TRUE(Plots.PlotList.empty()) << c.Name;
    if (c.Box.empty()) {
      EXPECT_TRUE(ui.boxes.empty()) << c.Name;
    } else {
      ASSERT_EQ(ui.boxes.size(), 1u) << c.Name;
      EXPECT_EQ(ui.boxes[0].text, c.Box);
    }
  }
  // 26 bands are fine.
  TContourSetupModel bands = Open(kBandKind);
  bands.ZMinText = "0", bands.ZMaxText = "2.5", bands.ZIntervalText = "0.1";
  EXPECT_EQ(ContourSetupOK(bands), TContourOK::Done);
  // An x interval wider than the range gives 5 intervals.
  TContourSetupModel wide = Open();
  wide.X.IntervalText = "7";
  wide.Y.IntervalText = "0.25";
  ASSERT_EQ(ContourSetupOK(wide), TContourOK::Done);
  EXPECT_EQ(Plots.PlotList.back()->Curves[0].XIntervals, 5);
  EXPECT_EQ(Plots.PlotList.back()->Curves[0].YIntervals, 4);
}

TEST_F(XYZSetupTest, DataFailuresShowTheirMessageAndDropTheNewPlot) {
  SetmyCell(tkParametric, 0, -1, 0, 3, 3, EmptyValue);
  TContourSetupModel m = Open();
  EXPECT_EQ(ContourSetupOK(m), TContourOK::StayOpen);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Missing data in row 3");
  EXPECT_TRUE(Plots.PlotList.empty());

  // 19 cells of a block are too few, 20 are enough.
  ui.boxes.clear();
  ContourSetupSetTableData(m, true);
  m.ZMinText = "0", m.ZMaxText = "30", m.ZIntervalText = "5";
  m.FirstCol2D = "1", m.LastCol2D = "2", m.FirstRow2D = "4", m.LastRow2D = "13";  // 20 cells
  // Column 3 is z: its cells are filled, so take a block that avoids row 3.
  EXPECT_EQ(ContourSetupOK(m), TContourOK::Done) << m.Refused;
  ASSERT_EQ(Plots.PlotList.size(), 1u);
  EXPECT_EQ(Plots.PlotList[0]->TextItems.at(0).Text, "Column");
  EXPECT_EQ(Plots.PlotList[0]->TextItems.at(1).Text, "Row");
  EXPECT_EQ(Plots.PlotList[0]->Curves[0].ZColumn, kXYZBlockColumn);
  m.LastRow2D = "12";  // 2 x 9 = 18 cells
  EXPECT_EQ(ContourSetupOK(m), TContourOK::StayOpen);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "There is not enough data to prepare the contour plot.");
  EXPECT_EQ(Plots.PlotList.size(), 1u);
}

TEST_F(XYZSetupTest, AbortThroughTheCallbackLeavesNoPlotAndNoMessage) {
  TContourSetupModel m = Open();
  int calls = 0;
  int lastPercent = -1;
  m.Progress = [&](int percent) {
    ++calls;
    lastPercent = percent;
    return true;
  };
  Plots.CurrentPlotNumber = 0;
  EXPECT_EQ(ContourSetupOK(m), TContourOK::StayOpen);
  EXPECT_GE(calls, 1);
  EXPECT_LT(lastPercent, 100);
  EXPECT_TRUE(Plots.PlotList.empty());
  EXPECT_TRUE(ui.boxes.empty());

  // A z range above every value: no level crosses the data, nothing is made
  // and nothing is said, and the dialog closes.
  TContourSetupModel high = Open();
  high.ZMinText = "10", high.ZMaxText = "20", high.ZIntervalText = "1";
  EXPECT_EQ(ContourSetupOK(high), TContourOK::NoPlot);
  EXPECT_TRUE(Plots.PlotList.empty());
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(XYZSetupTest, SurfaceTakesItsColourColumnAndWritesTheLegendLines) {
  TContourSetupModel m = Open(kSurfacePlot);
  EXPECT_EQ(m.ZGroupCaption, "[ Z-Axis Variable ]");
  ContourSetupToggleColour(m, true);
  EXPECT_EQ(m.ZGroupCaption, "[ Color Variable ]");
  EXPECT_FALSE(m.ZRangeEnabled);
  ContourSetupChooseColumn(m, 3, 0);  // colour by x
  ContourSetupToggleColour(m, true);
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
  EXPECT_EQ(plot.TextItems[2].Text, "z-axis: 0.5 < z < 2.5");
  EXPECT_EQ(plot.TextItems[3].Text, "color: 0 < x < 1");
  EXPECT_EQ(plot.TextItems[3].Rect.Top, 50);
  // The colour of node (i, j) is x normalised: 0 at the left edge, 1 at the right.
  EXPECT_NEAR(static_cast<double>(c.Y[20]), 0, 1e-6);
  EXPECT_NEAR(static_cast<double>(c.Y[20 + 100 * 101]), 1, 1e-6);
}

}  // namespace
}  // namespace kyv
