// Curves made from table columns and their automatic re-reading.

#include "plots/plot_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/errors.h"
#include "core/options.h"
#include "model/variables.h"
#include "plots/hot_wire.h"
#include "plots/plot_scale.h"
#include "plots/plot_text.h"
#include "support/fake_user_interface.h"
#include "support/model_fixture.h"
#include "tables/table_cells.h"
#include "tables/table_commands.h"

namespace kyv {
namespace {

class PlotLinesTest : public testing::ModelTest {
 protected:
  testing::FakeUserInterface ui;
  std::vector<int16_t> vars;

  void SetUp() override {
    ModelTest::SetUp();
    TableViewHooks = TTableViewHooks{};
    Options.ShowSubscripts = 0;
  }

  // A Parametric table T, h, P with T = 10 r, h = r^2, P = 100 + r.
  void Parametric(int32_t runs) {
    for (const char* n : {"T", "h", "P"})
      vars.push_back(static_cast<int16_t>(FindOrAddVariable(n, 0)));
    MainVariable(vars[1])->Units = "kJ/kg";
    ASSERT_TRUE(NewTable(tkParametric, runs, 3, "Table 1", vars));
    for (int32_t r = 1; r <= runs; ++r) {
      SetCell(1, r, 10.0L * r);
      SetCell(2, r, static_cast<Extended>(r) * r);
      SetCell(3, r, 100.0L + r);
    }
  }
  void SetCell(int32_t column, int32_t row, Extended v) {
    SetmyCell(tkParametric, 0, -1, 0, column, row, v);
  }

  TPlotCurve Template(int32_t x, int32_t y, int32_t first, int32_t last) {
    TPlotCurve c;
    c.XColumn = static_cast<int16_t>(vars[x - 1]);
    c.YColumn = static_cast<int16_t>(vars[y - 1]);
    c.XName = MainVariable(vars[x - 1])->Name;
    c.YName = MainVariable(vars[y - 1])->Name;
    c.FirstRow = static_cast<int16_t>(first);
    c.LastRow = static_cast<int16_t>(last);
    return c;
  }
};

TEST_F(PlotLinesTest, FillsCurveTitlesAndLink) {
  Parametric(10);
  TMPR plot;
  TPlotLineResult made;
  ASSERT_TRUE(NewPlotLine(plot, Template(1, 2, 3, 5), {}, &made));
  ASSERT_EQ(plot.Curves.size(), 1u);
  const TPlotCurve& c = plot.Curves[0];
  EXPECT_EQ(c.X, (std::vector<Extended>{30, 40, 50}));
  EXPECT_EQ(c.Y, (std::vector<Extended>{9, 16, 25}));
  EXPECT_EQ(c.CurveNumber, 1);
  EXPECT_EQ(c.TableKind, tkParametric);
  EXPECT_EQ(c.SourceTable, Tables.List(tkParametric)[0].get());
  EXPECT_EQ(c.ParameterValue, kNoParameter);
  ASSERT_EQ(plot.TextItems.size(), 2u);
  EXPECT_EQ(plot.TextItems[made.XTitleItem].Text, "T");
  EXPECT_EQ(plot.TextItems[made.YTitleItem].Text, "h  [kJ/kg]");
  EXPECT_EQ(plot.TextItems[made.YTitleItem].Orientation, 1);

  // A second curve on the same axes makes no titles; on the right axis it does.
  TPlotLineSetup overlay;
  overlay.OverlayMode = true;
  ASSERT_TRUE(NewPlotLine(plot, Template(1, 3, 1, 1), overlay));
  EXPECT_EQ(plot.Curves.back().PointCount(), 1);
  EXPECT_EQ(plot.Curves.back().CurveNumber, 2);
  EXPECT_EQ(plot.TextItems.size(), 2u);
  TPlotCurve right = Template(1, 3, 1, 10);
  right.YAxis = 2;
  ASSERT_TRUE(NewPlotLine(plot, right, overlay));
  ASSERT_EQ(plot.TextItems.size(), 3u);
  EXPECT_EQ(plot.TextItems.back().Text, "P");
  EXPECT_GT(plot.TextItems.back().Rect.Left, plot.Descriptor.PlotRect.Right);
}

TEST_F(PlotLinesTest, RefusesMissingAndLogData) {
  Parametric(10);
  SetCell(1, 7, EmptyValue);
  SetCell(2, 4, 0);
  struct Case {
    int32_t first, last;
    bool yLog;
    int32_t message;
    std::string row;
  };
  const std::vector<Case> cases = {{1, 10, false, 429, "7"}, {1, 5, true, 430, "4"}};
  for (const Case& k : cases) {
    TMPR plot;
    TPlotCurve t = Template(1, 2, k.first, k.last);
    t.YLog = k.yLog;
    ui.boxes.clear();
    TPlotLineResult made;
    EXPECT_FALSE(NewPlotLine(plot, t, {}, &made));
    EXPECT_TRUE(plot.Curves.empty());
    EXPECT_TRUE(made.KeepDialogOpen);
    ASSERT_EQ(ui.boxes.size(), 1u);
    Err.MessageArgs = {};
    Err.MessageArgs[0] = k.row;
    EXPECT_EQ(ui.boxes[0].text, GetMessageText(k.message));
  }
  // The Arrays table shows the array index, not the row.
  EXPECT_EQ(PlotRowOffset(tkParametric), 0);
  Tables.LowestArrayIndex = 0;
  EXPECT_EQ(PlotRowOffset(tkArrays), 1);
}

TEST_F(PlotLinesTest, RefusesRowRangesACurveCannotHold) {
  Parametric(3);
  TMPR plot;
  TPlotCurve t = Template(1, 2, 1, 3);
  t.FirstRow = 1;
  t.LastRow = -32768;  // what 40000 rows would wrap to
  EXPECT_FALSE(NewPlotLine(plot, t, {}));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_NE(ui.boxes[0].text.find("32767"), std::string::npos);
}

TEST_F(PlotLinesTest, ErrorValuesFromRelativeUncertainty) {
  Parametric(5);
  TVariableRecord* h = MainVariable(vars[1]);
  h->MeasuredOrder = 1;
  h->Uncertainty = 0.02L;
  h->Relative = 1;
  SetCell(2, 2, 50);
  TMPR plot;
  TPlotCurve t = Template(1, 2, 1, 3);
  t.YErrorBars = 1;
  ASSERT_TRUE(NewPlotLine(plot, t, {}));
  ASSERT_EQ(plot.Curves[0].YErrors.size(), 3u);
  EXPECT_NEAR(static_cast<double>(plot.Curves[0].YErrors[1]), 1.0, 1e-15);
  EXPECT_TRUE(plot.Curves[0].XErrors.empty());
}

TEST_F(PlotLinesTest, StringColumnsAndLookupUnits) {
  ASSERT_TRUE(NewTable(tkLookup, 4, 2, "Lookup 1"));
  TTableEntry* t = Tables.Display(tkLookup).Shown;
  t->Columns[0]->Header = "T\r[C]";
  t->Columns[1]->Header = "Name";
  t->Columns[1]->IsString = 1;
  for (int32_t r = 1; r <= 4; ++r) t->Columns[0]->Values[r - 1] = r * 2.0L;
  TMPR plot;
  TPlotCurve c;
  c.XColumn = 2, c.YColumn = 1, c.XName = "Name", c.YName = "T";
  c.FirstRow = 2, c.LastRow = 4;
  TPlotLineSetup setup;
  setup.TableKind = tkLookup;
  TPlotLineResult made;
  ASSERT_TRUE(NewPlotLine(plot, c, setup, &made));
  const TPlotCurve& m = plot.Curves[0];
  EXPECT_EQ(m.X, (std::vector<Extended>{2, 3, 4}));
  EXPECT_EQ(m.XMin, 1.5L);
  EXPECT_EQ(m.XMax, 4.5L);
  EXPECT_EQ(m.XInterval, 1);
  EXPECT_EQ(m.XFormat, 2);
  EXPECT_EQ(made.XStringColumn, t->Columns[1].get());
  EXPECT_EQ(plot.TextItems[made.YTitleItem].Text, "T  [C]");
}

TEST_F(PlotLinesTest, AxisTitleUnitsGetScriptMarks) {
  ASSERT_TRUE(NewTable(tkLookup, 2, 2, "Lookup 1"));
  TTableEntry* t = Tables.Display(tkLookup).Shown;
  t->Columns[0]->Header = "D\r[m^2/s_2]";
  t->Columns[1]->Header = "A\rm^2";
  for (int32_t r = 1; r <= 2; ++r) {
    t->Columns[0]->Values[r - 1] = r;
    t->Columns[1]->Values[r - 1] = 10.0L * r;
  }
  TMPR plot;
  TPlotCurve c;
  c.XColumn = 1, c.YColumn = 2, c.XName = "D", c.YName = "A";
  c.FirstRow = 1, c.LastRow = 2;
  TPlotLineSetup setup;
  setup.TableKind = tkLookup;
  TPlotLineResult made;
  ASSERT_TRUE(NewPlotLine(plot, c, setup, &made));
  EXPECT_EQ(plot.TextItems[made.XTitleItem].Text, "D  \\[m\\u2\\/s\\d2\\]");
  EXPECT_EQ(plot.TextItems[made.YTitleItem].Text, "A  m\\u2");
}

TEST_F(PlotLinesTest, GreekNamesKeepTheirUnitsLatin) {
  Options.ShowSubscripts = 1;
  vars.push_back(static_cast<int16_t>(FindOrAddVariable("eta", 0)));
  vars.push_back(static_cast<int16_t>(FindOrAddVariable("T3", 0)));
  MainVariable(vars[0])->Units = "kJ/kJ";
  MainVariable(vars[1])->Units = "C";
  ASSERT_TRUE(NewTable(tkParametric, 2, 2, "Table 1", vars));
  for (int32_t r = 1; r <= 2; ++r) {
    SetCell(1, r, 0.3L + r / 100.0L);
    SetCell(2, r, 300.0L * r);
  }
  // eta on either axis: only the letter is in the Symbol face.
  for (const auto& [x, y] : {std::pair{2, 1}, std::pair{1, 2}}) {
    TMPR plot;
    TPlotLineResult made;
    ASSERT_TRUE(NewPlotLine(plot, Template(x, y, 1, 2), {}, &made));
    const int32_t item = x == 1 ? made.XTitleItem : made.YTitleItem;
    std::vector<TTextMark> marks;
    ParseTextMarks(plot.TextItems[item].Text, ',', marks);
    std::string symbol, latin;
    for (const TTextMark& m : marks) (m.Symbol ? symbol : latin) += m.Text;
    EXPECT_EQ(PlotTextToUtf8(symbol, true), "\xCE\xB7") << plot.TextItems[item].Text;
    EXPECT_EQ(latin, "  [kJ/kJ]") << plot.TextItems[item].Text;
  }
}

// Х ends in the byte of the Symbol face's infinity: the title stays in the
// text face, the letters whole.
TEST_F(PlotLinesTest, CyrillicNamesStayInTheTextFace) {
  Options.ShowSubscripts = 1;
  for (const char* n : {"T_Хол", "Х"})
    vars.push_back(static_cast<int16_t>(FindOrAddVariable(n, 0)));
  ASSERT_TRUE(NewTable(tkParametric, 2, 2, "Table 1", vars));
  for (int32_t r = 1; r <= 2; ++r) SetCell(1, r, r), SetCell(2, r, 2.0L * r);
  TMPR plot;
  TPlotLineResult made;
  ASSERT_TRUE(NewPlotLine(plot, Template(1, 2, 1, 2), {}, &made));
  for (const auto& [item, shown] :
       {std::pair{made.XTitleItem, "TХол"}, std::pair{made.YTitleItem, "Х"}}) {
    std::vector<TTextMark> marks;
    ParseTextMarks(plot.TextItems[item].Text, ',', marks);
    std::string text;
    for (const TTextMark& m : marks) {
      EXPECT_FALSE(m.Symbol) << plot.TextItems[item].Text;
      text += m.Text;
    }
    EXPECT_EQ(text, shown) << plot.TextItems[item].Text;
  }
}

TEST_F(PlotLinesTest, AxisFieldsEqualTheSuggestion) {
  Parametric(10);
  TTableEntry* table = Tables.Display(tkParametric).Shown;
  TPlotCurve t = Template(1, 2, 1, 10);
  const TScaleSuggestion sx = ScaleMinMax(DataRange(tkParametric, {table->Columns[0].get()}, 10), false);
  const TScaleSuggestion sy = ScaleMinMax(DataRange(tkParametric, {table->Columns[1].get()}, 10), false);
  ApplyScale(t, 1, sx);
  ApplyScale(t, 2, sy);
  TMPR plot;
  ASSERT_TRUE(NewPlotLine(plot, t, {}));
  const TPlotCurve& c = plot.Curves[0];
  EXPECT_EQ(c.XMin, sx.Min);
  EXPECT_EQ(c.XMax, sx.Max);
  EXPECT_EQ(c.XIntervals, sx.Intervals);
  EXPECT_EQ(c.XDigits, sx.Digits);
  EXPECT_EQ(c.XInterval, sx.Interval());
  EXPECT_EQ(c.YMin, 0);
  EXPECT_EQ(c.YMax, 100);
}

class HotWireTest : public PlotLinesTest {
 protected:
  TMPR plot;
  void MakePlot(int32_t first, int32_t last, bool allRows = false) {
    Parametric(10);
    TPlotCurve t = Template(1, 2, first, last);
    t.AutoUpdate = 1;
    ASSERT_TRUE(NewPlotLine(plot, t, {}));
    plot.Curves[0].AllRows = allRows;
    TPlotLineSetup overlay;
    overlay.OverlayMode = true;
    TPlotCurve u = Template(1, 3, 1, 10);
    u.AutoUpdate = 1;
    ASSERT_TRUE(NewPlotLine(plot, u, overlay));
  }
};

TEST_F(HotWireTest, CurvesFollowTheirTableAndRescale) {
  MakePlot(1, 10);
  EXPECT_FALSE(CheckHotWire(plot));
  SetCell(2, 10, 1000);
  plot.Descriptor.AutoRescale[2] = 1;
  plot.Descriptor.AutoRescale[0] = 1;
  plot.Curves[0].XMin = -5;
  ASSERT_TRUE(CheckHotWire(plot));
  EXPECT_EQ(plot.Curves[0].Y[9], 1000);
  EXPECT_EQ(plot.Curves[0].YMin, 0);
  EXPECT_EQ(plot.Curves[0].YMax, 1000);
  EXPECT_EQ(plot.Curves[1].YMax, 1000);
  // Slot 0 (the upper x axis) is never rescaled.
  EXPECT_EQ(plot.Curves[0].XMin, -5);
  // The table window still shows what it showed.
  EXPECT_EQ(Tables.Display(tkParametric).CurrentTab, 1);
}

// With automatic rescale on, showing the plot again over the same data
// gives the same scales: nothing changed, and the model stays saved.
TEST_F(HotWireTest, ARescaleToTheSameScalesChangesNothing) {
  MakePlot(1, 10);
  plot.Descriptor.AutoRescale[1] = plot.Descriptor.AutoRescale[2] = 1;
  plot.Curves[0].YMax = 5000;
  AppState.ModelSaved = true;
  ASSERT_TRUE(CheckHotWire(plot));
  EXPECT_FALSE(AppState.ModelSaved);
  const Extended yMax = plot.Curves[0].YMax;
  AppState.ModelSaved = true;
  EXPECT_FALSE(CheckHotWire(plot));
  EXPECT_TRUE(AppState.ModelSaved);
  EXPECT_EQ(plot.Curves[0].YMax, yMax);
  // New data in the table rescales again.
  SetCell(2, 10, 1000);
  EXPECT_TRUE(CheckHotWire(plot));
  EXPECT_FALSE(AppState.ModelSaved);
}

TEST_F(HotWireTest, RowsBeyondTheCurveAndAllRows) {
  MakePlot(1, 5);
  TMPR all;
  TPlotCurve t = Template(1, 2, 1, 10);
  t.AutoUpdate = 1;
  ASSERT_TRUE(NewPlotLine(all, t, {}));
  all.Curves[0].AllRows = 1;
  TPlotCurve u = Template(1, 3, 1, 10);
  u.AutoUpdate = 1;
  TPlotLineSetup overlay;
  overlay.OverlayMode = true;
  ASSERT_TRUE(NewPlotLine(all, u, overlay));

  // An emptied cell drops its point: no old point is left at the end.
  SetCell(2, 3, EmptyValue);
  ASSERT_TRUE(CheckHotWire(plot));
  EXPECT_EQ(plot.Curves[0].Y, (std::vector<Extended>{1, 4, 16, 25}));
  EXPECT_EQ(plot.Curves[0].X, (std::vector<Extended>{10, 20, 40, 50}));

  // An empty cell does not make the all-rows curve rebuild on every pass:
  // the other curve is refreshed too.
  SetCell(3, 1, 500);
  ASSERT_TRUE(CheckHotWire(all));
  EXPECT_EQ(all.Curves[1].Y[0], 500);
  // Emptying h emptied run 3's other results: both curves leave it out.
  EXPECT_EQ(all.Curves[0].PointCount(), 9);
  EXPECT_EQ(all.Curves[1].PointCount(), 9);

  // Two runs more: the all-rows curve takes them (11 pairs of 12 rows), the
  // other curve keeps its rows 1 to 10.
  TInsertRunsModel runs;
  InsertRunsOpen(runs, tkParametric);
  runs.Mode = pmEnd;
  runs.Count = 2;
  ASSERT_EQ(InsertRunsOK(runs), TReshapeResult::Done);
  SetCell(1, 11, 110), SetCell(2, 11, 121);
  SetCell(1, 12, 120), SetCell(2, 12, 144);
  ASSERT_TRUE(CheckHotWire(all));
  EXPECT_EQ(all.Curves[0].PointCount(), 11);
  EXPECT_EQ(all.Curves[0].Y.back(), 144);
  EXPECT_EQ(all.Curves[1].PointCount(), 9);
}

// A table solved again over some runs only: the curve shows the cells the
// table holds now, whatever cells were emptied or filled since the last
// pass. T is entered; emptying h empties the run's other results (P), so the
// overlay of P loses those runs too.
TEST_F(HotWireTest, UpdatedCurveShowsExactlyTheFilledRows) {
  MakePlot(1, 5);
  std::fill(Tables.List(tkParametric)[0]->Columns[0]->Entered.begin(),
            Tables.List(tkParametric)[0]->Columns[0]->Entered.end(), 1);
  plot.Curves[0].XErrors.assign(5, 0);
  struct TStep {
    std::vector<std::array<Extended, 3>> cells;  // column, row, value
    std::vector<Extended> x, y;
    int32_t overlayPoints;
  };
  const Extended E = EmptyValue;
  const TStep steps[] = {
      {{{2, 1, E}, {2, 5, E}, {2, 3, 90}}, {20, 30, 40}, {4, 90, 16}, 8},
      {{{2, 2, E}, {2, 3, E}}, {40}, {16}, 6},
      {{{2, 1, 1}, {2, 2, 4}, {2, 3, 9}, {2, 5, 25}, {3, 1, 101}, {3, 2, 102}, {3, 3, 103}, {3, 5, 105}},
       {10, 20, 30, 40, 50},
       {1, 4, 9, 16, 25},
       10},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.overlayPoints);
    for (const auto& [column, row, v] : step.cells)
      SetCell(static_cast<int32_t>(column), static_cast<int32_t>(row), v);
    ASSERT_TRUE(CheckHotWire(plot));
    const TPlotCurve& c = plot.Curves[0];
    EXPECT_EQ(c.X, step.x);
    EXPECT_EQ(c.Y, step.y);
    EXPECT_EQ(c.XErrors.size(), step.x.size());
    EXPECT_EQ(plot.Curves[1].PointCount(), step.overlayPoints);
  }
  // Every cell of the curve's rows empty: the curve keeps what it showed.
  for (int32_t r = 1; r <= 5; ++r) SetCell(2, r, EmptyValue);
  CheckHotWire(plot);
  EXPECT_EQ(plot.Curves[0].PointCount(), 5);
  // A curve without automatic update is left as it is.
  plot.Curves[0].AutoUpdate = 0;
  SetCell(2, 1, 7);
  CheckHotWire(plot);
  EXPECT_EQ(plot.Curves[0].Y[0], 1);
  // Nor is a contour curve's grid, though its update flag is on.
  plot.Curves[0].AutoUpdate = 1;
  plot.Curves[0].Kind = 4;
  const std::vector<Extended> grid = plot.Curves[0].X;
  SetCell(2, 2, 8);
  CheckHotWire(plot);
  EXPECT_EQ(plot.Curves[0].X, grid);
  EXPECT_EQ(plot.Curves[0].Y[0], 1);
}

}  // namespace
}  // namespace kyv
