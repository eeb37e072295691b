// The Plot Setup model: new, bar and overlay plots made from table columns,
// and the macro lines they record.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/automation_state.h"
#include "core/errors.h"
#include "core/options.h"
#include "plots/plot_geometry.h"
#include "plots/plot_records.h"
#include "plots/plot_setup.h"
#include "core/display_geometry.h"
#include "core/string_values.h"
#include "diagram/plot_buttons.h"
#include "plots/plot_delete.h"
#include "model/variables.h"
#include "support/fake_user_interface.h"
#include "support/model_fixture.h"
#include "tables/table_cells.h"

namespace kyv {
namespace {

// Append writes here because it is a free function with no access to the fixture. The list
// outlives each test, so SetUp empties it, and tests clear it again when they want just the lines
// of a later step.
std::vector<std::string> gLines;
void Append(const std::string& line) { gLines.push_back(line); }

// Gives each test a 10-row parametric table with the columns T, P, h and s and a recorder for
// macro lines. Plots, Automation and the table hooks are global, so they are reset here rather
// than held as members.
class PlotSetupTest : public testing::ModelTest {
 protected:
  testing::FakeUserInterface ui;

  void SetUp() override {
    ModelTest::SetUp();
    TableViewHooks = TTableViewHooks{};
    Plots.PlotList.clear();
    Plots.CurrentPlotNumber = 0;
    gLines.clear();
    Automation.AppendMacroLine = &Append;
    Automation.MacroRecording = true;
    std::vector<int16_t> vars;
    for (const char* n : {"T", "P", "h", "s"})
      vars.push_back(static_cast<int16_t>(FindOrAddVariable(n, 0)));
    ASSERT_TRUE(NewTable(tkParametric, 10, 4, "Table 1", vars));
    // A cell holds ten times its column plus its row, so T runs 11 to 20, P 21 to 30, h 31 to 40
    // and s 41 to 50. SetmyCell counts columns from 1, while the Plot Setup calls count them from
    // 0.
    for (int32_t r = 1; r <= 10; ++r)
      for (int32_t c = 1; c <= 4; ++c) SetmyCell(tkParametric, 0, -1, 0, c, r, c * 10.0L + r);
  }
  // Recording stops and the callback is dropped before the base class tears down, so nothing done
  // afterwards adds lines to gLines.
  void TearDown() override {
    Automation.MacroRecording = false;
    Automation.AppendMacroLine = nullptr;
    Plots.PlotList.clear();
    ModelTest::TearDown();
  }
};

TEST_F(PlotSetupTest, NewPlotWithThreeYColumns) {
  TPlotSetupModel m;
  PlotSetupOpen(m, false, false, 0);
  ASSERT_EQ(Plots.PlotList.size(), 1u);
  EXPECT_EQ(m.Caption, GetMessageText(426));
  EXPECT_EQ(m.Columns.size(), 4u);
  PlotSetupChooseX(m, 1);
  // The flags follow the table's column order, so this picks T, h and s and leaves out P, which is
  // already the x column.
  PlotSetupChooseY(m, {true, false, true, true});
  // "Auto" symbols and colours with more than one y column.
  EXPECT_EQ(m.Symbol, kAutoSymbolItem);
  EXPECT_EQ(m.Colour, kAutoColourItem);
  ASSERT_TRUE(PlotSetupOK(m)) << m.Refused;
  const TMPR& plot = *Plots.PlotList[0];
  ASSERT_EQ(plot.Curves.size(), 3u);
  // Auto numbering follows the order of the curves: curve n gets symbol n and colour n - 1, so the
  // third has symbol 3 and colour 2.
  EXPECT_EQ(plot.Curves[0].Symbol, 1);
  EXPECT_EQ(plot.Curves[2].Symbol, 3);
  EXPECT_EQ(plot.Curves[0].Color, 0);
  EXPECT_EQ(plot.Curves[2].Color, 2);
  EXPECT_EQ(plot.Curves[2].CurveNumber, 3);
  // The y axis is shared: every curve takes the first one's y range.
  EXPECT_EQ(plot.Curves[2].YMax, plot.Curves[0].YMax);
  EXPECT_EQ(plot.TextItems[1].Text, "T,  h,  s");
  // One press of OK records a line per curve. The first makes the plot and the others lay over
  // plot 1, so playing them back in this order rebuilds it.
  const std::vector<std::string> expected = {
      "NewPlot  Table=PAR1  X=P  Y=T  Rows=1..10  Line=1  Symbol=1  Color=0",
      "OverlayPlot 1 Table=PAR1  X=P  Y=h  Rows=1..10  Line=1  Symbol=2  Color=" + ColorName(1),
      "OverlayPlot 1 Table=PAR1  X=P  Y=s  Rows=1..10  Line=1  Symbol=3  Color=" + ColorName(2)};
  EXPECT_EQ(gLines, expected);
  // The x axis fields are those the scale suggestion gave.
  const TScaleSuggestion sx = ScaleMinMax({21, 30, {}}, false);
  // P runs from 21 to 30 over the ten rows, so the same range given to ScaleMinMax must yield the
  // same axis.
  EXPECT_EQ(plot.Curves[0].XMin, sx.Min);
  EXPECT_EQ(plot.Curves[0].XMax, sx.Max);
  EXPECT_EQ(plot.Curves[0].XIntervals, sx.Intervals);
}

TEST_F(PlotSetupTest, OverlayOpensOnTheLastCurve) {
  TPlotSetupModel m;
  PlotSetupOpen(m, false, false, 0);
  PlotSetupChooseX(m, 1);
  PlotSetupChooseY(m, {true, false, false, false});
  // The overlay dialog below proposes the next symbol and colour after the last curve's: 3 becomes
  // 4 and 4 becomes 5.
  m.Colour = 4;
  m.Symbol = 3;
  ASSERT_TRUE(PlotSetupOK(m));
  gLines.clear();

  TPlotSetupModel o;
  PlotSetupOpen(o, false, true, 0);
  EXPECT_FALSE(o.NewPlotMode);
  EXPECT_EQ(o.XIndex, 1);
  EXPECT_EQ(o.Symbol, 4);
  EXPECT_EQ(o.Colour, 5);
  // An overlay shares the plot's x axis, so its x range cannot be edited and the new curve takes
  // over XMin from the first.
  EXPECT_FALSE(o.X.RangeEnabled);
  PlotSetupChooseY(o, {false, false, true, false});
  EXPECT_TRUE(o.Y.Grid);
  // Scale 2 is the right y axis. Choosing it opens the y range for editing, since the curve no
  // longer follows the left scale.
  PlotSetupSetYScale(o, 2);
  EXPECT_TRUE(o.Y.RangeEnabled);
  // No second set of grid lines unless asked for.
  EXPECT_FALSE(o.Y.Grid);
  ASSERT_TRUE(PlotSetupOK(o)) << o.Refused;
  const TMPR& plot = *Plots.PlotList[0];
  ASSERT_EQ(plot.Curves.size(), 2u);
  EXPECT_EQ(plot.Curves[1].YAxis, 2);
  EXPECT_EQ(plot.Curves[1].YGrid, 0);
  EXPECT_EQ(plot.Curves[1].XMin, plot.Curves[0].XMin);
  ASSERT_EQ(gLines.size(), 1u);
  EXPECT_EQ(gLines[0], "OverlayPlot 1 Table=PAR1  X=P  Y=h  Rows=1..10  Line=1  Symbol=4  Color=" +
                           ColorName(5) + "  RIGHT");
}

// The overlay dialog's grid box shows the plot as it is: unticked on a plot
// drawn without grid lines.
TEST_F(PlotSetupTest, OverlayShowsThePlotsOwnGridLines) {
  TPlotSetupModel m;
  PlotSetupOpen(m, false, false, 0);
  PlotSetupChooseX(m, 1);
  PlotSetupChooseY(m, {true, false, false, false});
  m.X.Grid = m.Y.Grid = false;
  ASSERT_TRUE(PlotSetupOK(m));
  TPlotSetupModel o;
  PlotSetupOpen(o, false, true, 0);
  EXPECT_FALSE(o.Y.Grid);
  // Going to the right scale and back must restore the plot's own state, which is unticked here,
  // and not a default of ticked.
  PlotSetupSetYScale(o, 2);
  PlotSetupSetYScale(o, 1);
  EXPECT_FALSE(o.Y.Grid);
  PlotSetupChooseY(o, {false, false, true, false});
  ASSERT_TRUE(PlotSetupOK(o)) << o.Refused;
  EXPECT_EQ(Plots.PlotList[0]->Curves[1].YGrid, 0);
}

// A curve laid over on the right scale that starts where the legend stands
// moves the legend column off it; the entries stay together.
TEST_F(PlotSetupTest, TheLegendMovesOffACurveLaidOverIt) {
  // Column s now falls from 99 to 90 while P rises, so on its own right scale the curve starts
  // high at the left, near the legend. T rises from the lower left and stays clear of it.
  for (int32_t r = 1; r <= 10; ++r) SetmyCell(tkParametric, 0, -1, 0, 4, r, 100.0L - r);
  TPlotSetupModel m;
  PlotSetupOpen(m, false, false, 0);
  PlotSetupChooseX(m, 1);
  PlotSetupChooseY(m, {true, false, false, false});
  m.Legend = true;
  ASSERT_TRUE(PlotSetupOK(m));
  // The list owns plots through pointers, so this reference still holds after the overlay and
  // shows its result.
  const TMPR& plot = *Plots.PlotList[0];
  ASSERT_EQ(plot.TextItems.size(), 3u);
  // Nothing under the legend yet: it stays where it was put.
  EXPECT_EQ(plot.TextItems[2].Rect.Left, plot.Frame.Left + 30);
  EXPECT_EQ(plot.TextItems[2].Rect.Top, plot.Frame.Top + 12);

  TPlotSetupModel o;
  PlotSetupOpen(o, false, true, 0);
  PlotSetupChooseY(o, {false, false, false, true});
  PlotSetupSetYScale(o, 2);
  o.Legend = true;
  o.Symbol = 3;
  ASSERT_TRUE(PlotSetupOK(o)) << o.Refused;
  // The entries are gathered after the overlay is made, because adding a text item may move the
  // ones already stored.
  std::vector<const TPlotTextItem*> legend;
  for (const TPlotTextItem& t : plot.TextItems)
    if (t.LegendCurve > 0) legend.push_back(&t);
  ASSERT_EQ(legend.size(), 2u);
  EXPECT_EQ(legend[0]->Rect.Left, legend[1]->Rect.Left);
  EXPECT_EQ(legend[1]->Rect.Top - legend[0]->Rect.Top, 12);
  for (const TPlotCurve& c : plot.Curves) {
    // Each curve is turned into pixels with its own axes, since the first lies on the left scale
    // and the second on the right.
    const TAxisScale sx = CurveAxis(c, plot.Frame, 1), sy = CurveAxis(c, plot.Frame, 2);
    for (int32_t k = 0; k < c.PointCount(); ++k) {
      const int32_t x = ValueToPixel(sx, c.X[k]), y = ValueToPixel(sy, c.Y[k]);
      for (const TPlotTextItem* t : legend) {
        int32_t w = 0, h = 0;
        PlotTextSize(*t, w, h);
        // The entry's box reaches 27 pixels left of the text, 3 right, 2 above and 1 below, with 4
        // more on every side. For a text at 100 that is 40 wide, x from 69 to 147 counts as under
        // it. The test looks at the data points, not at the lines between them.
        const bool under = x >= t->Rect.Left - 27 - 4 && x <= t->Rect.Left + w + 3 + 4 &&
                           y >= t->Rect.Top - 2 - 4 && y <= t->Rect.Top + h + 1 + 4;
        EXPECT_FALSE(under) << "point " << k << " of curve " << c.CurveNumber << " under " << t->Text;
      }
    }
    // Inside the frame, clear of its lines.
    for (const TPlotTextItem* t : legend) {
      EXPECT_GT(t->Rect.Left - 27, plot.Frame.Left);
      EXPECT_GT(t->Rect.Top, plot.Frame.Top);
    }
  }
}

// A property plot's isolines lie on the right scale only to share the left
// one: a cycle laid over it goes onto the left scale unless Y2 is chosen,
// while a table plot with a right scale still offers that one first.
TEST_F(PlotSetupTest, OverlayOnAPropertyPlotStartsOnTheLeftScale) {
  for (const bool property : {true, false}) {
    SCOPED_TRACE(property);
    Plots.PlotList.clear();
    gLines.clear();
    auto plot = std::make_unique<TMPR>();
    plot->Title = "T-s: Water";
    plot->PlotNumber = 1;
    for (int16_t k = 1; k <= 2; ++k) {
      TPlotCurve c;
      // The two passes differ just in this table kind. Both plots end with a curve on the right
      // scale, so the kind alone decides which scale the overlay offers first.
      c.TableKind = property ? -11 : tkParametric;
      c.YAxis = k;
      c.CurveNumber = k;
      c.X = {1, 2}, c.Y = {300, 400};
      c.XMin = c.YMin = 0, c.XMax = 10, c.YMax = 500;
      c.XIntervals = c.YIntervals = 5, c.XInterval = 2, c.YInterval = 100;
      plot->Curves.push_back(c);
    }
    Plots.PlotList.push_back(std::move(plot));
    TPlotSetupModel o;
    PlotSetupOpen(o, false, true, 0);
    EXPECT_EQ(o.Y.Scale, property ? 1 : 2);
    // The table plot is checked for the offered scale alone; the property plot goes on to make the
    // curve and its macro line.
    if (!property) continue;
    PlotSetupChooseX(o, 3);
    PlotSetupChooseY(o, {true, false, false, false});
    ASSERT_TRUE(PlotSetupOK(o)) << o.Refused;
    EXPECT_EQ(Plots.PlotList[0]->Curves.back().YAxis, 1);
    ASSERT_EQ(gLines.size(), 1u);
    EXPECT_EQ(gLines[0].find("RIGHT"), std::string::npos) << gLines[0];
  }
}

TEST_F(PlotSetupTest, RefusalsKeepTheDialogOpen) {
  TPlotSetupModel m;
  PlotSetupOpen(m, false, false, 0);
  PlotSetupChooseY(m, {false, true, false, false});
  struct Case {
    // A pointer to member lets one loop spoil a different text field of the x axis in each case.
    std::string TPlotSetupAxis::*field;
    std::string text;
    const char* control;
  };
  // Each column spans 9, so a step of 1E-5 would mean about a million intervals and a step of 100
  // is longer than the whole axis. A maximum of -5 lies below the minimum, and "abc" is no number.
  const std::vector<Case> cases = {{&TPlotSetupAxis::IntervalText, "0", "IntervalVX"},
                                   {&TPlotSetupAxis::IntervalText, "1E-5", "IntervalVX"},
                                   {&TPlotSetupAxis::IntervalText, "100", "IntervalVX"},
                                   {&TPlotSetupAxis::MaxText, "-5", "MaxXV"},
                                   {&TPlotSetupAxis::MinText, "abc", "MinXV"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The axis is put back after each case, so every refusal comes from one bad field and the row
    // check below starts from a valid axis.
    TPlotSetupAxis saved = m.X;
    m.X.*c.field = c.text;
    EXPECT_FALSE(PlotSetupOK(m));
    EXPECT_EQ(m.Refused, c.control);
    // Opening the dialog has already added the plot to the list; a refused OK must leave it there
    // without curves.
    EXPECT_TRUE(Plots.PlotList[0]->Curves.empty());
    m.X = saved;
  }
  // Table rows count from 1, so 0 lies before the first one.
  m.FirstRow = 0;
  EXPECT_FALSE(PlotSetupOK(m));
  EXPECT_EQ(m.Refused, "SpinFirst");
}

TEST_F(PlotSetupTest, CancelRemovesTheNewPlot) {
  TPlotSetupModel m;
  PlotSetupOpen(m, false, false, 0);
  PlotSetupChooseY(m, {false, true, false, false});
  ASSERT_TRUE(PlotSetupOK(m));
  // The current plot is set to none by hand, so the last check shows that a cancelled plot does
  // not stay current.
  Plots.CurrentPlotNumber = 0;
  TPlotSetupModel second;
  PlotSetupOpen(second, true, false, 0);
  EXPECT_EQ(Plots.PlotList.size(), 2u);
  // A bar plot opens with the bar symbol, 16, and no line.
  EXPECT_EQ(second.Symbol, 16);
  EXPECT_EQ(second.Line, 0);
  PlotSetupCancel(second);
  EXPECT_EQ(Plots.PlotList.size(), 1u);
  EXPECT_EQ(Plots.CurrentPlotNumber, 0);
}

// Each bar is drawn 3/8 of the frame's width over the bar count either side
// of its x value; the suggested x scale leaves room for the first and last.
TEST_F(PlotSetupTest, ABarPlotScaleHoldsEveryBarWhole) {
  for (const int32_t xColumn : {0, 1}) {
    SCOPED_TRACE(xColumn);
    Plots.PlotList.clear();
    Plots.CurrentPlotNumber = 0;
    TPlotSetupModel m;
    PlotSetupOpen(m, true, false, 0);
    PlotSetupChooseX(m, xColumn);
    PlotSetupChooseY(m, {false, false, true, false});
    ASSERT_TRUE(PlotSetupOK(m)) << m.Refused;
    const TPlotCurve& c = Plots.PlotList.at(0)->Curves.at(0);
    ASSERT_EQ(c.PointCount(), 10);
    // The bar width depends on the scale itself, so widening the scale widens the bars too. With
    // ten bars on a range of 12, half a bar is 0.375 * 12 / 10 = 0.45, and the first value must
    // lie at least that far inside.
    const Extended half = 0.375L * (c.XMax - c.XMin) / c.PointCount();
    EXPECT_GE(c.X.front() - half, c.XMin);
    EXPECT_LE(c.X.back() + half, c.XMax);
    // The comparison is exact, without a tolerance: the last tick has to fall on the end of the
    // axis.
    EXPECT_EQ(c.XInterval * c.XIntervals, c.XMax - c.XMin) << "whole intervals";
  }
}

TEST_F(PlotSetupTest, StringColumnsAreNoYChoice) {
  ASSERT_TRUE(NewTable(tkLookup, 3, 2, "Lookup 1"));
  TTableEntry* t = Tables.Display(tkLookup).Shown;
  t->Columns[1]->IsString = 1;
  TPlotSetupModel m;
  PlotSetupOpen(m, false, false, 0);
  PlotSetupChooseTable(m, tkLookup);
  ui.now += 5000;
  // The count is taken just before the choice, so the beep checked below comes from the refused
  // string column.
  const int beeps = ui.beeps;
  PlotSetupChooseY(m, {false, true});
  EXPECT_EQ(m.SelectedYCount, 0);
  EXPECT_FALSE(m.YChosen[1]);
  EXPECT_FALSE(m.OKEnabled);
  EXPECT_GT(ui.beeps, beeps);
  // No value in the column: "No data".
  PlotSetupChooseY(m, {true, false});
  EXPECT_EQ(m.Y.MinText, GetMessageText(425));
  EXPECT_TRUE(m.Y.MaxText.empty());
}

// Flattens a plot into bytes: each curve's record followed by its points, then the text items,
// then the descriptor. Two plots can then be compared in one step, whichever way they were made.
std::vector<uint8_t> Images(const TMPR& plot) {
  std::vector<uint8_t> bytes;
  for (const TPlotCurve& c : plot.Curves) {
    // The buffer starts as zeros, so bytes that the encoder leaves alone compare equal.
    uint8_t image[kPlotCurveSize] = {};
    EncodePlotCurve(c, image);
    bytes.insert(bytes.end(), image, image + kPlotCurveSize);
    for (size_t i = 0; i < c.X.size(); ++i) {
      // Ten bytes are taken because an x87 extended number fills ten; the rest of its storage is
      // padding with no defined content.
      bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&c.X[i]), reinterpret_cast<const uint8_t*>(&c.X[i]) + 10);
      bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&c.Y[i]), reinterpret_cast<const uint8_t*>(&c.Y[i]) + 10);
    }
  }
  for (const TPlotTextItem& t : plot.TextItems) {
    uint8_t image[kPlotTextItemSize] = {};
    EncodePlotTextItem(t, image);
    bytes.insert(bytes.end(), image, image + kPlotTextItemSize);
  }
  uint8_t d[kPlotDescriptorSize] = {};
  EncodePlotDescriptor(plot.Descriptor, true, d);
  bytes.insert(bytes.end(), d, d + kPlotDescriptorSize);
  return bytes;
}

TEST_F(PlotSetupTest, MacroCommandsMakeWhatTheDialogMakes) {
  TPlotSetupModel m;
  PlotSetupOpen(m, false, false, 0);
  PlotSetupChooseX(m, 1);
  PlotSetupChooseY(m, {true, false, false, false});
  m.FirstRow = 2;
  m.LastRow = 9;
  m.Symbol = 3;
  m.Colour = 2;
  ASSERT_TRUE(PlotSetupOK(m));
  TPlotSetupModel o;
  PlotSetupOpen(o, false, true, 0);
  PlotSetupChooseY(o, {false, false, false, true});
  PlotSetupSetYScale(o, 2);
  o.FirstRow = 2;
  o.LastRow = 9;
  ASSERT_TRUE(PlotSetupOK(o));

  TPlotMacroCurve c;
  // The lower-case "p" must find column P, as column names match without regard to case.
  c.X = "p", c.Y = "T", c.FirstRow = 2, c.LastRow = 9, c.Symbol = 3, c.Colour = 2;
  ASSERT_TRUE(RunPlotMacroCurve(c));
  TPlotMacroCurve r;
  r.Overlay = true, r.PlotNumber = 2, r.X = "P", r.Y = "s", r.FirstRow = 2, r.LastRow = 9;
  // Symbol 4 and colour 3 are what the overlay dialog proposed by itself after 3 and 2, so the
  // command must state them to give the same curve.
  r.Symbol = 4, r.Colour = 3, r.Right = true;
  ASSERT_TRUE(RunPlotMacroCurve(r));
  ASSERT_EQ(Plots.PlotList.size(), 2u);
  Plots.PlotList[1]->Title = Plots.PlotList[0]->Title;
  const std::vector<uint8_t> a = Images(*Plots.PlotList[0]), b = Images(*Plots.PlotList[1]);
  EXPECT_EQ(a, b);

  // A column that is not in the table makes nothing, and says why.
  c.Y = "nothing";
  EXPECT_FALSE(RunPlotMacroCurve(c));
  EXPECT_EQ(Err.CalcErrorCode, kErrComposed);
  EXPECT_EQ(Err.CalcErrorText, "The plot of nothing against p was not made: nothing is not a column of its table.");
  // The error is cleared so that the next check sees the code of its own command.
  ClearError();
  TPlotMacroCurve missing = r;
  missing.PlotNumber = 5;
  EXPECT_FALSE(RunPlotMacroCurve(missing));
  EXPECT_EQ(Err.CalcErrorCode, 628);
  ClearError();
  // Neither failed command may leave a half-made plot behind.
  EXPECT_EQ(Plots.PlotList.size(), 2u);
  RunPlotMacroDelete(1);
  ASSERT_EQ(Plots.PlotList.size(), 1u);
  // With one plot left, number 7 matches none and the command changes nothing.
  RunPlotMacroDelete(7);
  EXPECT_EQ(Plots.PlotList.size(), 1u);
}

TEST_F(PlotSetupTest, StringXColumnLabelsTheRows) {
  ASSERT_TRUE(NewTable(tkLookup, 4, 2, "Lookup 1"));
  TTableEntry* t = Tables.Display(tkLookup).Shown;
  t->Columns[0]->Header = "Fluid";
  t->Columns[0]->IsString = 1;
  const char* names[] = {"Water", "Air", "R134a", "CO2"};
  for (int32_t r = 1; r <= 4; ++r) {
    // A table cell holds a number, so a text is stored apart and the cell keeps the value that
    // StoreStringValue returns for it.
    t->Columns[0]->Values[r - 1] = StoreStringValue(names[r - 1]);
    t->Columns[1]->Values[r - 1] = r * 3.0L;
  }
  TPlotSetupModel m;
  PlotSetupOpen(m, false, false, 0);
  PlotSetupChooseTable(m, tkLookup);
  PlotSetupChooseX(m, 0);
  EXPECT_TRUE(m.XStringAxis);
  PlotSetupChooseY(m, {false, true});
  m.FirstRow = 2;
  int asked = -1;
  // The callback stands in for the question about skipping labels. The variable keeps its -1
  // unless the callback runs, which is how the test tells that nothing was asked.
  m.AskLabelSkip = [&asked](int32_t& n) {
    asked = n;
    return true;
  };
  ASSERT_TRUE(PlotSetupOK(m)) << m.Refused;
  const TMPR& plot = *Plots.PlotList.back();
  const TPlotCurve& c = plot.Curves[0];
  // The axis reaches half a row past each end so that every label has a full place: rows 2 to 4
  // give 2 - 0.5 = 1.5 and 4 + 0.5 = 4.5.
  EXPECT_EQ(c.XMin, 1.5L);
  EXPECT_EQ(c.XMax, 4.5L);
  EXPECT_EQ(asked, -1);  // short labels do not collide: nothing asked
  // Two axis titles come first, then one label for each of the rows 2, 3 and 4.
  ASSERT_EQ(plot.TextItems.size(), 5u);
  const TSmallRect& r = plot.Descriptor.PlotRect;
  for (int i = 0; i < 3; ++i) {
    const TPlotTextItem& label = plot.TextItems[2 + i];
    EXPECT_EQ(label.Text, names[1 + i]);
    // Centred on its row's place along the axis.
    const double centre = r.Left + (r.Right - r.Left) * (i + 0.5) / 3;
    // The width is an estimate from the character count: five characters at an average of 8 pixels
    // give 5 * 8 * 9 / 10 = 36. The one pixel of tolerance covers rounding.
    const double width = label.Text.size() * DisplayState.AverageCharWidth * 9 / 10;
    EXPECT_NEAR(label.Rect.Left + width / 2, centre, 1.0);
  }
}

TEST_F(PlotSetupTest, DeletePlotsFromTheHighestDown) {
  for (int i = 0; i < 5; ++i) CreateMPRPtr(0);
  auto button = [](uint8_t kind, int32_t tag) {
    TPlotButton b;
    b.Kind = kind;
    b.Tag = tag;
    return b;
  };
  DiagramButtons = {button(kPlotWindowButton, 5), button(kPlotWindowButton, 2), button(1, 4)};
  // The flags count from plot 1, so these are plots 2 and 4. Plot 4 has to go first: removing plot
  // 2 would turn it into plot 3, and the recorded number would no longer fit.
  DeletePlots({false, true, false, true, false});
  EXPECT_EQ(gLines, (std::vector<std::string>{"DeletePlot 4", "DeletePlot 2"}));
  ASSERT_EQ(Plots.PlotList.size(), 3u);
  // A plot keeps its title when it moves up, so "Plot 5" now stands third.
  EXPECT_EQ(Plots.PlotList[2]->Title, "Plot 5");
  // The button of plot 5 shows plot 3; that of plot 2 is gone; another kind stays.
  ASSERT_EQ(DiagramButtons.size(), 2u);
  // The tag drops by one for each lower plot removed, from 5 to 4 and then to 3.
  EXPECT_EQ(DiagramButtons[0].Tag, 3);
  EXPECT_EQ(DiagramButtons[1].Kind, 1);
  // Its tag equals the number of a deleted plot, but tags count as plot numbers just for buttons
  // of the plot window kind.
  EXPECT_EQ(DiagramButtons[1].Tag, 4);
  // The button list is global and this fixture does not reset it, so the test empties it itself.
  DiagramButtons.clear();
}

}  // namespace
}  // namespace kyv
