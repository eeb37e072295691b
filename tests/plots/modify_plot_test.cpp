// The Modify Plot model: curve looks on several curves, the plot's size,
// deleting curves with their legend entries, Cancel and the recorded line.

#include "plots/modify_plot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/display_geometry.h"
#include "core/unit_system.h"
#include "model/variables.h"
#include "support/fake_user_interface.h"
#include "support/model_fixture.h"
#include "tables/table_model.h"

namespace kyv {
namespace {

// Drives the Modify Plot model against a two-curve plot in memory, with no dialog on screen. A
// typical test opens the model on plot 1, picks curves through ModPlotChoose, sets the model's
// fields as a user would fill the boxes, ends with Apply, OK, Delete or Cancel, and then looks at
// the plot itself. The unit system and the macro recorder are global, so the fixture sets them
// before a test and puts them back after it. Recorded macro lines collect in this vector, which
// SetUp empties.
std::vector<std::string> gLines;
void Append(const std::string& line) { gLines.push_back(line); }

class ModifyPlotTest : public testing::ModelTest {
 protected:
  testing::FakeUserInterface ui;
  TMPR plot;

  void SetUp() override {
    ModelTest::SetUp();
    gLines.clear();
    Automation.AppendMacroLine = &Append;
    Automation.MacroRecording = true;
    AppState.ScreenPixelsPerInch = 96;
    UnitSystem.English = 1;
    // 300 by 200 pixels. At 96 pixels per inch and the factor 0.875 an inch takes 84 pixels, so
    // the width box shows 300 / 84 = 3.57.
    plot.Descriptor.PlotRect = {100, 50, 400, 250};
    // In the order left, right, bottom, top: the same 300 by 200 pixels, with y growing downwards.
    plot.Frame = {100, 400, 250, 50};
    TPlotCurve c;
    c.X = {1, 2, 3}, c.Y = {1, 4, 9};
    c.TableKind = 1, c.XName = "T", c.YName = "h", c.YMin = 0, c.YMax = 10;
    plot.Curves = {c, c};
    plot.Curves[0].Symbol = 1;
    // The second curve is on Y2 but keeps the range 0 to 10 of the first; the exchange of x and y
    // is offered only while these ranges agree.
    plot.Curves[1].Symbol = 2, plot.Curves[1].YName = "s", plot.Curves[1].YAxis = 2;
    TPlotTextItem title, legend;
    title.Text = "T";
    legend.Text = "s";
    // Legend entries count curves from 1, so 2 means plot.Curves[1].
    legend.LegendCurve = 2;
    plot.TextItems = {title, legend};
  }
  void TearDown() override {
    Automation.MacroRecording = false;
    Automation.AppendMacroLine = nullptr;
    UnitSystem.English = 0;
    ModelTest::TearDown();
  }
};

TEST_F(ModifyPlotTest, ColourGoesToEveryChosenCurveSymbolsStay) {
  TModPlotModel m;
  ModPlotOpen(m, plot, 1);
  EXPECT_EQ(m.Items, (std::vector<std::string>{"1.  h vs T", "2.  s (Y2) vs T"}));
  EXPECT_TRUE(m.ExchangeOffered);
  // The flags choose the curves to change; the last argument is the index of the curve whose looks
  // fill the boxes.
  ModPlotChoose(m, {true, true}, 0);
  m.Colour = 5;
  ASSERT_TRUE(ModPlotApply(m));
  EXPECT_EQ(plot.Curves[0].Color, 5);
  EXPECT_EQ(plot.Curves[1].Color, 5);
  // The boxes held the first curve's symbol, yet Apply leaves the second curve's 2 alone: a look
  // that was not edited is not spread over the chosen curves.
  EXPECT_EQ(plot.Curves[0].Symbol, 1);
  EXPECT_EQ(plot.Curves[1].Symbol, 2);
  plot.Curves[1].YMax = 20;
  ModPlotOpen(m, plot, 1);
  EXPECT_FALSE(m.ExchangeOffered);
}

TEST_F(ModifyPlotTest, SizeRefusalsAndTheMacroLine) {
  TModPlotModel m;
  ModPlotOpen(m, plot, 1);
  EXPECT_EQ(m.WidthText, "3.57");
  // Shown sizes are rounded: an untouched size leaves the rectangle as it was.
  ASSERT_TRUE(ModPlotApply(m));
  // Working back from the shown text would give 3.57 x 84 = 299.88 pixels, not the 300 the plot
  // has.
  EXPECT_EQ(plot.Descriptor.PlotRect.Right, 400);
  UnitSystem.English = 0;
  // The text is read in the unit system now in force: 1 / 2.54 = 0.39 inch.
  m.WidthText = "1";  // centimetres: below half an inch
  EXPECT_FALSE(ModPlotOK(m));
  EXPECT_EQ(m.Refused, "Width");
  // Neither the refused OK nor the Apply before it records a line.
  EXPECT_TRUE(gLines.empty());
  UnitSystem.English = 1;
  m.UnitLabel = "in";
  m.WidthText = "6.00";
  m.HeightText = "4.50";
  m.Title = "Cycle";
  ASSERT_TRUE(ModPlotOK(m));
  // The new title is stored in the plot but has no part in the recorded line.
  EXPECT_EQ(gLines, (std::vector<std::string>{"ModifyPlot 1 Width=6.00 in Height=4.50 in"}));
  EXPECT_EQ(plot.Descriptor.PlotRect.Right, 100 + 504);  // 6 in x 96 x 0.875
  EXPECT_EQ(plot.Title, "Cycle");
}

TEST_F(ModifyPlotTest, DeleteTakesTheLegendEntryAndCancelBringsThemBack) {
  TModPlotModel m;
  ModPlotOpen(m, plot, 1);
  // Only the second curve is chosen, so the legend entry with LegendCurve 2 has to go with it
  // while the title stays.
  ModPlotChoose(m, {false, true}, 1);
  ModPlotDelete(m);
  ASSERT_EQ(plot.Curves.size(), 1u);
  ASSERT_EQ(plot.TextItems.size(), 1u);
  EXPECT_EQ(plot.TextItems[0].Text, "T");
  ModPlotCancel(m);
  ASSERT_EQ(plot.Curves.size(), 2u);
  ASSERT_EQ(plot.TextItems.size(), 2u);
  EXPECT_EQ(plot.TextItems[1].LegendCurve, 2);
}

TEST_F(ModifyPlotTest, CurveMovesToTheOtherAxisWithItsScaleAndErrorBarsFollowTheBoxes) {
  Tables.Display(tkParametric).Exists = true;
  // The second curve's scale differs from the first's 0 to 10, which shows whose scale counts
  // after the move.
  plot.Curves[1].YMax = 20, plot.Curves[1].YInterval = 4;
  plot.Curves[0].YErrors = {0.1L, 0.1L, 0.1L};
  TModPlotModel m;
  ModPlotOpen(m, plot, 1);
  EXPECT_TRUE(m.Y2Allowed);
  EXPECT_FALSE(m.X2Allowed);
  ModPlotChoose(m, {true, false}, 0);
  EXPECT_TRUE(m.AxesEnabled);
  // The box for y error bars is enabled because the curve has y errors, but starts unticked since
  // no bars are drawn yet; without x errors the other box stays disabled.
  EXPECT_TRUE(m.ErrorYEnabled);
  EXPECT_FALSE(m.ErrorXEnabled);
  EXPECT_FALSE(m.ErrorY);
  m.YAxis = 2;
  m.ErrorY = true;
  ASSERT_TRUE(ModPlotApply(m));
  EXPECT_EQ(plot.Curves[0].YAxis, 2);
  // A curve joining Y2 takes over the scale already there, 20 by steps of 4, so that both curves
  // read on one axis.
  EXPECT_EQ(plot.Curves[0].YMax, 20);
  EXPECT_EQ(plot.Curves[0].YInterval, 4);
  EXPECT_EQ(plot.Curves[0].YErrorBars, 1);
  EXPECT_EQ(plot.Curves[0].XErrorBars, 0);
  // No curve is left on the left axis: OK puts them all back on it.
  plot.Descriptor.RightYOffset = 30;
  ASSERT_TRUE(ModPlotOK(m));
  EXPECT_EQ(plot.Curves[0].YAxis, 1);
  EXPECT_EQ(plot.Curves[1].YAxis, 1);
  EXPECT_EQ(plot.Descriptor.RightYOffset, 0);
}

TEST_F(ModifyPlotTest, CheckX2Y2ScalesKeepsTheFirstCurveOnTheFirstAxes) {
  plot.Curves[0].XAxis = plot.Curves[1].XAxis = 2;
  plot.Curves[1].YAxis = 1;
  plot.Curves[0].YAxis = 2;
  plot.Descriptor.UpperXOffset = 12;
  CheckX2Y2Scales(plot);
  // x: no curve on axis 1, so all go to 1; y: the first curve was on 2, so
  // the choices swap.
  EXPECT_EQ(plot.Curves[0].XAxis, 1);
  EXPECT_EQ(plot.Curves[1].XAxis, 1);
  // With nothing left on the upper axis its offset is cleared as well.
  EXPECT_EQ(plot.Descriptor.UpperXOffset, 0);
  EXPECT_EQ(plot.Curves[0].YAxis, 1);
  EXPECT_EQ(plot.Curves[1].YAxis, 2);
}

TEST_F(ModifyPlotTest, ExchangingXAndYMirrorsTextInsideTheFrame) {
  DisplayState.AverageCharWidth = 8;
  DisplayState.LineHeight = 16;
  plot.Curves[1].YMax = 10, plot.Curves[1].YAxis = 1;
  TPlotTextItem inside, outside;
  // The item lies 60 / 300 = 0.2 across the frame and 150 / 200 = 0.75 up it. Mirrored, it lies
  // 0.75 across, 100 + 225 = 325, and 0.2 up, 250 - 40 = 210.
  inside.Text = "abc", inside.FontSize = 12, inside.Rect = {160, 100, 999, 999};
  // Left of the frame's edge at 100, so the exchange must not move it.
  outside.Text = "out", outside.Rect = {20, 100, 999, 999};
  plot.TextItems.push_back(inside);
  plot.TextItems.push_back(outside);
  TModPlotModel m;
  ModPlotOpen(m, plot, 1);
  ASSERT_TRUE(m.ExchangeOffered);
  m.Exchange = true;
  ASSERT_TRUE(ModPlotApply(m));
  EXPECT_EQ(plot.TextItems[0].Text, "s");
  EXPECT_EQ(plot.TextItems[1].Text, "T");
  // Left 325 and top 210 across the diagonal, then turned upright.
  EXPECT_EQ(plot.TextItems[2].Rect.Left, 325 - 12);
  EXPECT_EQ(plot.TextItems[2].Rect.Top, 210 - 18);
  EXPECT_EQ(plot.TextItems[2].Orientation, 1);
  EXPECT_EQ(plot.TextItems[3].Rect, (TSmallRect{20, 100, 999, 999}));
  EXPECT_EQ(plot.Curves[0].X, (std::vector<Extended>{1, 4, 9}));
}

TEST_F(ModifyPlotTest, BandCurveOffersItsLegendSwitch) {
  plot.Curves[1].Kind = 5;
  TModPlotModel m;
  ModPlotOpen(m, plot, 1);
  EXPECT_TRUE(m.Banded);
  // The ranges still agree; the band curve alone rules the exchange out.
  EXPECT_FALSE(m.ExchangeOffered);
  EXPECT_TRUE(m.BandedLegend);
  m.BandedLegend = false;
  ASSERT_TRUE(ModPlotApply(m));
  EXPECT_EQ(plot.Descriptor.BandLegend, 0);
}

// The list names a property plot's line by the value it is drawn for, or
// the saturation line it is, and a colour-band curve by what it colours.
TEST_F(ModifyPlotTest, PropertyAndBandCurvesAreListedByWhatTheyShow) {
  UnitSystem.English = 0;
  const struct {
    int16_t kind;
    Extended value;
    const char* text;
  } cases[] = {
      {-73, 100, "1.  P=100 [kPa]"},
      {-16, 0.11L, "1.  v=0.11"},
      {-74, 0.2L, "1.  x=0.20"},
      {-76, 1.5L, "1.  s=1.500 [kJ/kg-K]"},
      {-63, 25,
       "1.  T=25 [\u00B0"
       "C]"},
      {-52, 0.5L, "1.  Rel. Humidity=0.50"},
      {-71, kNoParameter, "1.  Saturated liquid line"},
      {-72, kNoParameter, "1.  Saturated vapor line"},
      {-51, kNoParameter, "1.  Saturation line"},
  };
  // Kind tells what the line stands for and ParameterValue the number shown, with decimals that
  // depend on the property: x=0.20 but s=1.500. The saturation lines carry kNoParameter and show
  // no number.
  for (const auto& c : cases) {
    TPlotCurve curve;
    curve.Kind = 1;
    curve.TableKind = c.kind;
    curve.ParameterValue = c.value;
    EXPECT_EQ(CurveLegendText(curve), c.text) << c.kind;
  }
  TPlotCurve band;
  band.Kind = 5;
  band.TableKind = 2;
  band.CurveNumber = 2;
  // Unlike the lines above, a band curve's text has no leading curve number.
  EXPECT_EQ(CurveLegendText(band), "Contour plot of Lookup table");
  band.TableKind = 1;
  // ZColumn refers to the variable by its index, so the name must be registered before the text is
  // asked for.
  band.ZColumn = static_cast<int16_t>(FindOrAddVariable("T_hot", 0));
  EXPECT_EQ(CurveLegendText(band), "Contour plot of T_hot");
}

}  // namespace
}  // namespace kyv
