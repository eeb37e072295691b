// The Modify Axis model: refusals, the shared scale, Cancel and the macro line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/automation_state.h"
#include "core/display_geometry.h"
#include "plots/modify_axis.h"
#include "plots/plot_geometry.h"
#include "plots/plot_undo_link.h"
#include "support/fake_user_interface.h"
#include "support/model_fixture.h"

namespace kyv {
namespace {

std::vector<std::string> gAxisLines;
int gClears = 0;
void AppendAxisLine(const std::string& line) { gAxisLines.push_back(line); }

class ModifyAxisTest : public testing::ModelTest {
 protected:
  testing::FakeUserInterface ui;
  TMPR plot;

  void SetUp() override {
    ModelTest::SetUp();
    gAxisLines.clear();
    gClears = 0;
    ClearPlotUndo = [] { ++gClears; };
    Automation.AppendMacroLine = &AppendAxisLine;
    Automation.MacroRecording = true;
    plot.Frame = {100, 500, 400, 100};
    plot.Descriptor.ScaleSize = {10, 10, 10, 10};
    TPlotCurve c;
    c.X = {1, 2}, c.Y = {1, 2};
    c.XMin = 0, c.XMax = 10, c.XInterval = 2, c.XIntervals = 5, c.XFormat = 3;
    c.YMin = 0, c.YMax = 100, c.YInterval = 20, c.YIntervals = 5;
    plot.Curves = {c, c};
    plot.Curves[1].YAxis = 2;
    plot.Curves[1].YMin = 5, plot.Curves[1].YMax = 7;
  }
  void TearDown() override {
    Automation.MacroRecording = false;
    Automation.AppendMacroLine = nullptr;
    ClearPlotUndo = nullptr;
    ModelTest::TearDown();
  }
};

TEST_F(ModifyAxisTest, IntervalsAndTheMacroLine) {
  TModAxisModel m;
  ModAxisOpen(m, plot, 1, 1);
  EXPECT_EQ(m.MinText, "0");
  EXPECT_EQ(m.IntervalText, "2");
  struct Case {
    std::string interval;
    bool ok;
  };
  for (const Case& k : std::vector<Case>{{"10", false}, {"0", false}, {"0.001", false}, {"9.999", true}}) {
    SCOPED_TRACE(k.interval);
    m.IntervalText = k.interval;
    EXPECT_EQ(ModAxisApply(m, false), k.ok);
    EXPECT_EQ(m.Refused, k.ok ? "" : "IntervalV");
  }
  EXPECT_EQ(plot.Curves[0].XIntervals, 1);
  m.IntervalText = "2";
  m.Bold = true;
  m.Colour = 1;
  m.Grid = true;
  m.Letter = 'F';
  m.Digits = 2;
  ASSERT_TRUE(ModAxisOK(m));
  ASSERT_EQ(gAxisLines.size(), 1u);
  EXPECT_EQ(gAxisLines[0], "ModifyAxis X Plot=1 Min=0 Max=10 Int=2 Size=10 Style=Bold Color=" + ColorName(1) +
                           " Linear Gridlines Format=F2");
}

// A y axis turned logarithmic shows wider numbers (0.0001 where 0 and 100
// stood): its title moves out from under them; a title already clear stays.
// A log scale left starting at 0 labels no "0".
TEST_F(ModifyAxisTest, ALogScaleMovesTheYTitleClearOfItsNumbers) {
  TPlotTextItem title;
  title.Text = "Z";
  title.Orientation = 1;
  title.Rect = {60, 200, 999, 999};
  TPlotTextItem far = title;
  far.Text = "Far";
  far.Rect = {10, 200, 999, 999};
  plot.TextItems = {title, far};
  TModAxisModel m;
  ModAxisOpen(m, plot, 1, 2);
  m.Log = true;
  m.MinText = "0.0001";
  m.MaxText = "1";
  m.Letter = 'F';
  m.Digits = 4;
  ASSERT_TRUE(ModAxisOK(m)) << m.Refused;
  ASSERT_EQ(plot.Curves[0].YLog, 1);
  const TAxisScale y = CurveAxis(plot.Curves[0], plot.Frame, 2);
  EXPECT_EQ(ScaleLabel(y, 0.0001L), "0.0001");
  const int32_t numbers = 6 * DisplayState.AverageCharWidth + 20;
  EXPECT_LE(plot.TextItems[0].Rect.Left, 100 - numbers - 10);
  EXPECT_EQ(plot.TextItems[1].Rect.Left, 10);

  TAxisScale zero = y;
  zero.Min = 0;
  std::vector<TScaleTick> ticks;
  ScaleTicks(zero, ticks);
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks.front().Value, 0);
  EXPECT_FALSE(ticks.front().Labelled);
}

// An axis of a nearly constant column, 18 to 18.012 by 0.002 in the
// automatic format of three digits: the boxes show its bounds and step, not
// "18", "18" and a step the dialog's own OK would refuse.
TEST_F(ModifyAxisTest, TheBoxesShowTheScaleOfASmallSpread) {
  TPlotCurve& c = plot.Curves[0];
  c.YMin = 18, c.YMax = 18.012L, c.YInterval = 0.002L, c.YIntervals = 6, c.YFormat = 3, c.YDigits = 3;
  TModAxisModel m;
  ModAxisOpen(m, plot, 1, 2);
  EXPECT_EQ(m.MinText, "18");
  EXPECT_EQ(m.MaxText, "18.012");
  EXPECT_EQ(m.IntervalText, "0.002");
  EXPECT_EQ(m.Letter, 'A');
  EXPECT_EQ(m.Digits, 3);
  ASSERT_TRUE(ModAxisOK(m)) << m.Refused;
  EXPECT_EQ(c.YMax, 18.012L);
  EXPECT_NEAR(static_cast<double>(c.YInterval), 0.002, 1E-15);
  EXPECT_EQ(c.YIntervals, 6);
}

TEST_F(ModifyAxisTest, LogAxisGridCountAndRightAxis) {
  plot.Curves[0].YGrid = 1;
  plot.Curves[0].YMinor = -3;
  TModAxisModel m;
  ModAxisOpen(m, plot, 1, 2);
  EXPECT_EQ(m.MinorText, "3");
  EXPECT_EQ(m.TicksCaption(), "# Grids/Division");
  m.MinText = "1";
  m.Log = true;
  m.ZeroLine = true;
  ASSERT_TRUE(ModAxisApply(m, false));
  EXPECT_EQ(plot.Curves[0].YLog, 1);
  EXPECT_EQ(plot.Curves[0].YZeroLine, 0);
  EXPECT_EQ(plot.Curves[0].YMinor, -3);
  // The right axis keeps its own scale.
  EXPECT_EQ(plot.Curves[1].YMin, 5);
  m.MinText = "0";
  EXPECT_FALSE(ModAxisApply(m, false));
  EXPECT_EQ(m.Refused, "MinVE");
}

// The y axis turned logarithmic: a legend near the top of the frame reads its
// old place on the old linear scale, so it keeps near the top, inside.
TEST_F(ModifyAxisTest, ALegendStaysInsideTheFrameThroughALogScale) {
  TPlotTextItem legend, low;
  legend.LegendCurve = 1;
  legend.Rect = {130, 112, 190, 126};  // y = 96 on 0..100
  low.Rect = {450, 380, 490, 394};     // y = 6.7, near the right and the foot
  plot.TextItems = {legend, low};
  TModAxisModel m;
  ModAxisOpen(m, plot, 1, 2);
  m.MinText = "0.1";
  m.Log = true;
  ASSERT_TRUE(ModAxisOK(m)) << m.Refused;
  ASSERT_EQ(plot.Curves[0].YLog, 1);
  const TPlotFrame& frame = plot.Frame;
  for (const TPlotTextItem& t : plot.TextItems) {
    SCOPED_TRACE(t.Rect.Top);
    EXPECT_GE(t.Rect.Left, frame.Left);
    EXPECT_GE(t.Rect.Top, frame.Top);
    EXPECT_LE(t.Rect.Right, frame.Right);
    EXPECT_LE(t.Rect.Bottom, frame.Bottom);
    EXPECT_EQ(t.Rect.Bottom - t.Rect.Top, 14) << "moved, not resized";
  }
  // log10(96) on -1..2 lies 2.98/3 up the 300-pixel frame.
  EXPECT_NEAR(plot.TextItems[0].Rect.Top, 400 - 298, 2);

  // Back to linear 0..100 from the logarithmic scale.
  TModAxisModel back;
  ModAxisOpen(back, plot, 1, 2);
  back.MinText = "0";
  back.Log = false;
  back.IntervalText = "20";
  ASSERT_TRUE(ModAxisOK(back)) << back.Refused;
  EXPECT_NEAR(plot.TextItems[0].Rect.Top, 112, 3);
}

TEST_F(ModifyAxisTest, CancelAfterSwitchingRestoresEveryAxis) {
  const std::vector<TPlotCurve> before = plot.Curves;
  TModAxisModel m;
  ModAxisOpen(m, plot, 1, 1);
  m.MaxText = "20";
  m.IntervalText = "4";
  ASSERT_TRUE(ModAxisSwitch(m, 3));
  EXPECT_EQ(plot.Curves[0].XMax, 20);
  EXPECT_EQ(plot.Curves[1].XMax, 20);
  EXPECT_EQ(m.MinText, "5");
  m.MaxText = "9";
  m.IntervalText = "1";
  ASSERT_TRUE(ModAxisSwitch(m, 2));
  EXPECT_EQ(plot.Curves[1].YMax, 9);
  EXPECT_TRUE(gAxisLines.empty());
  ModAxisCancel(m);
  EXPECT_EQ(plot.Curves[0].XMax, before[0].XMax);
  EXPECT_EQ(plot.Curves[1].XMax, before[1].XMax);
  EXPECT_EQ(plot.Curves[1].YMax, before[1].YMax);
  EXPECT_EQ(plot.Curves[0].XIntervals, before[0].XIntervals);
  EXPECT_EQ(gClears, 2);  // at opening and at Cancel
}

TEST_F(ModifyAxisTest, TextInsideTheFrameAndObjectsFollowTheScale) {
  TPlotTextItem inside, outside;
  inside.Rect = {300, 200, 999, 999};   // x = 5 on 0..10
  outside.Rect = {20, 20, 999, 999};
  plot.TextItems = {inside, outside};
  TDrawingObject o;
  o.Rect = {600, 50, 650, 80};
  plot.Objects = {o};
  TModAxisModel m;
  ModAxisOpen(m, plot, 1, 1);
  m.MaxText = "20";
  m.IntervalText = "4";
  ASSERT_TRUE(ModAxisOK(m));
  EXPECT_EQ(plot.TextItems[0].Rect.Left, 200);  // x = 5 on 0..20
  EXPECT_EQ(plot.TextItems[1].Rect.Left, 20);
  EXPECT_EQ(plot.Objects[0].Rect.Left, 350);    // x = 12.5 on 0..20
  EXPECT_EQ(plot.Objects[0].Rect.Right, 400);
}

}  // namespace
}  // namespace kyv
