// The Modify Plot model: curve looks on several curves, the plot's size,
// deleting curves with their legend entries, Cancel and the recorded line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/unit_system.h"
#include "files/modify_plot.h"
#include "support/fake_user_interface.h"
#include "support/model_fixture.h"

namespace kyv {
namespace {

// Drives the Modify Plot model against a small plot of two curves that the fixture builds afresh.
// Each test opens a model on that plot, edits the model's fields, then applies, confirms, deletes
// or cancels, and looks for the effect in the plot itself. A confirmed change is also recorded as
// a macro line, which Append collects in a global list. Screen resolution, unit system and
// recorder are globals too, so they are set before a model opens.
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
    plot.Descriptor.PlotRect = {100, 50, 400, 250};
    plot.Frame = {100, 400, 250, 50};
    TPlotCurve c;
    c.X = {1, 2, 3}, c.Y = {1, 4, 9};
    c.TableKind = 1, c.XName = "T", c.YName = "h", c.YMin = 0, c.YMax = 10;
    plot.Curves = {c, c};
    plot.Curves[0].Symbol = 1;
    plot.Curves[1].Symbol = 2, plot.Curves[1].YName = "s", plot.Curves[1].YAxis = 2;
    TPlotTextItem title, legend;
    title.Text = "T";
    legend.Text = "s";
    // Legend entries name their curve counting from 1, so this one belongs to Curves[1].
    legend.LegendCurve = 2;
    plot.TextItems = {title, legend};
  }
  void TearDown() override {
    // The recorder and the unit system outlive the fixture; left as they are, they would leak into
    // later tests.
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
  ModPlotChoose(m, {true, true}, 0);
  m.Colour = 5;
  ASSERT_TRUE(ModPlotApply(m));
  EXPECT_EQ(plot.Curves[0].Color, 5);
  EXPECT_EQ(plot.Curves[1].Color, 5);
  EXPECT_EQ(plot.Curves[0].Symbol, 1);
  EXPECT_EQ(plot.Curves[1].Symbol, 2);
  // The curves shared the range 0 to 10 at the first opening. With 20 against 10 the reopened
  // model no longer offers the exchange.
  plot.Curves[1].YMax = 20;
  ModPlotOpen(m, plot, 1);
  EXPECT_FALSE(m.ExchangeOffered);
}

TEST_F(ModifyPlotTest, SizeRefusalsAndTheMacroLine) {
  TModPlotModel m;
  ModPlotOpen(m, plot, 1);
  // 300 pixels / (96 x 0.875) = 3.571 inches, shown as 3.57; that text converted back would give
  // only 299.88 pixels.
  EXPECT_EQ(m.WidthText, "3.57");
  // Shown sizes are rounded: an untouched size leaves the rectangle as it was.
  ASSERT_TRUE(ModPlotApply(m));
  EXPECT_EQ(plot.Descriptor.PlotRect.Right, 400);
  UnitSystem.English = 0;
  m.WidthText = "1";  // centimetres: below half an inch
  EXPECT_FALSE(ModPlotOK(m));
  EXPECT_EQ(m.Refused, "Width");
  // Neither the earlier Apply nor the refused OK may record anything.
  EXPECT_TRUE(gLines.empty());
  UnitSystem.English = 1;
  m.UnitLabel = "in";
  m.WidthText = "6.00";
  m.HeightText = "4.50";
  m.Title = "Cycle";
  ASSERT_TRUE(ModPlotOK(m));
  EXPECT_EQ(gLines, (std::vector<std::string>{"ModifyPlot 1 Width=6.00 in Height=4.50 in"}));
  EXPECT_EQ(plot.Descriptor.PlotRect.Right, 100 + 504);  // 6 in x 96 x 0.875
  EXPECT_EQ(plot.Title, "Cycle");
}

TEST_F(ModifyPlotTest, DeleteTakesTheLegendEntryAndCancelBringsThemBack) {
  TModPlotModel m;
  ModPlotOpen(m, plot, 1);
  ModPlotChoose(m, {false, true}, 1);
  ModPlotDelete(m);
  ASSERT_EQ(plot.Curves.size(), 1u);
  // Only the entry tied to curve 2 goes; the title stays.
  ASSERT_EQ(plot.TextItems.size(), 1u);
  EXPECT_EQ(plot.TextItems[0].Text, "T");
  ModPlotCancel(m);
  ASSERT_EQ(plot.Curves.size(), 2u);
  ASSERT_EQ(plot.TextItems.size(), 2u);
  EXPECT_EQ(plot.TextItems[1].LegendCurve, 2);
}

}  // namespace
}  // namespace kyv
