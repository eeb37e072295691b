// Modify Automatic Plot Data: the dialog's model and the change records
// through which Modify Plot points curves at other rows and columns.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors.h"
#include "plots/hot_wire_data.h"
#include "plots/modify_plot.h"
#include "model/variables.h"
#include "support/fake_user_interface.h"
#include "support/model_fixture.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {
namespace {

// Sets up a parametric table of ten rows and a plot with two curves drawn from it. A test then
// follows the path of the dialogs: ModPlotOpen, ModPlotChoose, OpenData, a change to the model d,
// HotWirePropOK, ModPlotDataApply, and last ModPlotApply, ModPlotOK or ModPlotCancel.
class HotWireDataTest : public testing::ModelTest {
 protected:
  testing::FakeUserInterface ui;
  TMPR plot;
  std::vector<int16_t> vars;

  void SetUp() override {
    ModelTest::SetUp();
    TableViewHooks = TTableViewHooks{};
    for (const char* n : {"T", "P", "h", "s"}) vars.push_back(static_cast<int16_t>(FindOrAddVariable(n, 0)));
    ASSERT_TRUE(NewTable(tkParametric, 10, 4, "Table 1", vars));
    // A cell holds ten times its column plus its row, so a value tells where it was read: 37 is
    // column 3, row 7.
    for (int32_t r = 1; r <= 10; ++r)
      for (int32_t c = 1; c <= 4; ++c) SetmyCell(tkParametric, 0, -1, 0, c, r, c * 10.0L + r);
    // Two curves of the table: h vs T and s vs T over rows 1..5.
    TPlotCurve c;
    c.TableKind = tkParametric, c.TableTab = 1, c.SourceTable = Tables.Display(tkParametric).Shown;
    // Columns are named by variable number here, not by position in the table, while the dialog's
    // XIndex and YIndex count positions from 0.
    c.XColumn = vars[0], c.YColumn = vars[2], c.XName = "T", c.YName = "h";
    c.FirstRow = 1, c.LastRow = 5, c.AutoUpdate = 1;
    // The points are written out to match rows 1 to 5 of the table, since nothing has read the
    // table for these curves yet.
    c.X = {11, 12, 13, 14, 15}, c.Y = {31, 32, 33, 34, 35};
    plot.Descriptor.PlotRect = {100, 50, 400, 250};
    plot.Curves = {c, c};
    plot.Curves[1].YColumn = vars[3], plot.Curves[1].YName = "s";
    plot.Curves[1].Y = {41, 42, 43, 44, 45};
  }

  // Opens the dialog on the current curve of `m` and activates it.
  THotWirePropModel OpenData(TModPlotModel& m) {
    // Activation follows the opening, as the tests look at the model in the state it has once the
    // dialog is showing.
    THotWirePropModel d;
    EXPECT_TRUE(ModPlotDataOpen(m, d));
    HotWirePropActivate(d);
    return d;
  }
};

TEST_F(HotWireDataTest, ArraysRowsShowAsIndexesAndStoreAsRows) {
  TTableDisplay& a = Tables.Display(tkArrays);
  a.Exists = true;
  a.OwnTable = std::make_unique<TTableEntry>();
  for (int32_t n = 1; n <= 2; ++n) {
    auto col = std::make_unique<TTableColumn>();
    col->Number = col->Variable = n;
    col->Header = n == 1 ? "X[i]" : "Y[i]";
    for (int32_t r = 1; r <= 12; ++r) col->Values.push_back(n * 100.0L + r);
    a.OwnTable->Columns.push_back(std::move(col));
  }
  // Shown is a plain pointer to the entry that OwnTable owns, so it is valid only while OwnTable
  // keeps that entry.
  a.Shown = a.OwnTable.get();
  Tables.TableRows[tkArrays] = 12;
  // Indexes start at 0, so row r shows as r - 1: rows 1 to 10 appear as 0 to 9, and the 12 rows
  // allow a last index of 11.
  Tables.LowestArrayIndex = 0;
  TPlotCurve& c = plot.Curves[0];
  c.TableKind = tkArrays, c.SourceTable = nullptr, c.XColumn = 1, c.YColumn = 2, c.FirstRow = 1, c.LastRow = 10;

  TModPlotModel m;
  ModPlotOpen(m, plot, 1);
  ModPlotChoose(m, {true, false}, 0);
  THotWirePropModel d = OpenData(m);
  EXPECT_EQ(d.SpinFirst, 0);
  EXPECT_EQ(d.SpinLast, 9);
  EXPECT_EQ(d.FirstMin, 0);
  EXPECT_EQ(d.LastMax, 11);
  EXPECT_EQ(d.XItems, (std::vector<std::string>{"X[i]", "Y[i]"}));
  EXPECT_FALSE(d.TabsVisible);
  // Index 4 is stored as row 5, so the curve reads 201 to 205 from the second column.
  d.SpinLast = 4;
  ASSERT_TRUE(HotWirePropOK(d));
  ModPlotDataApply(m, d);
  ASSERT_TRUE(ModPlotApply(m));
  EXPECT_EQ(plot.Curves[0].FirstRow, 1);
  EXPECT_EQ(plot.Curves[0].LastRow, 5);
  EXPECT_EQ(plot.Curves[0].Y, (std::vector<Extended>{201, 202, 203, 204, 205}));

  // "All rows in table" takes the whole table and locks the spin edits.
  THotWirePropModel all = OpenData(m);
  HotWirePropAllRows(all, true);
  EXPECT_EQ(all.SpinFirst, 0);
  EXPECT_EQ(all.SpinLast, 11);
  EXPECT_FALSE(all.SpinsEnabled);
}

TEST_F(HotWireDataTest, EmptyCellAsksOnceAndTheCurveLeavesTheRowOut) {
  // Values counts from 0, so entry 6 is row 7, the row that the question below names.
  Tables.Display(tkParametric).Shown->Columns[0]->Values[6] = EmptyValue;
  TModPlotModel m;
  ModPlotOpen(m, plot, 1);
  ModPlotChoose(m, {true, false}, 0);
  THotWirePropModel d = OpenData(m);
  EXPECT_EQ(d.XItems, (std::vector<std::string>{"T", "P", "h", "s"}));
  EXPECT_EQ(d.XIndex, 0);
  EXPECT_EQ(d.YIndex, 2);
  d.SpinLast = 10;
  d.YIndex = 1;  // P
  // No makes the OK step fail but leaves d as it is, so the same dialog can be accepted afterwards
  // with Yes.
  ui.answers = {platform::mrNo};
  EXPECT_FALSE(HotWirePropOK(d));
  ASSERT_EQ(ui.boxes.size(), 1u);
  Err.MessageArgs = {};
  // GetMessageText fills message 429 from Err.MessageArgs, so the expected insert must be in place
  // before the text is fetched for the comparison.
  Err.MessageArgs[0] = "7 for T.  Continue?";
  EXPECT_EQ(ui.boxes[0].text, GetMessageText(429));
  ui.answers = {platform::mrYes};
  ASSERT_TRUE(HotWirePropOK(d));
  ModPlotDataApply(m, d);
  // Not read again until Apply.
  EXPECT_EQ(plot.Curves[0].PointCount(), 5);
  ASSERT_TRUE(ModPlotApply(m));
  const TPlotCurve& c = plot.Curves[0];
  EXPECT_EQ(c.LastRow, 10);
  EXPECT_EQ(c.YName, "P");
  // Row 7 is missing from both lists, 17 here and 27 below, although only its T is empty: X and Y
  // must stay paired, which leaves nine points.
  EXPECT_EQ(c.X, (std::vector<Extended>{11, 12, 13, 14, 15, 16, 18, 19, 20}));
  EXPECT_EQ(c.Y, (std::vector<Extended>{21, 22, 23, 24, 25, 26, 28, 29, 30}));
  // Cancel brings back the curve as it was, re-read values too.
  ModPlotCancel(m);
  EXPECT_EQ(plot.Curves[0].LastRow, 5);
  EXPECT_EQ(plot.Curves[0].YName, "h");
  EXPECT_EQ(plot.Curves[0].Y, (std::vector<Extended>{31, 32, 33, 34, 35}));
}

TEST_F(HotWireDataTest, TwoCurvesChangeRowsOnlyAndKeepTheirColumns) {
  // With two curves chosen, the column groups and the table choice are disabled, because one
  // choice of columns would draw both curves alike. Rows 3 and 4 then give 43, 44 for s and 33, 34
  // for h.
  TModPlotModel m;
  ModPlotOpen(m, plot, 1);
  ModPlotChoose(m, {true, true}, 0);
  THotWirePropModel d = OpenData(m);
  EXPECT_FALSE(d.GroupsEnabled);
  EXPECT_FALSE(d.TableChoiceEnabled);
  d.SpinFirst = 3, d.SpinLast = 4;
  ASSERT_TRUE(HotWirePropOK(d));
  ModPlotDataApply(m, d);
  // The other chosen curve is read at once, the current one at Apply.
  EXPECT_EQ(plot.Curves[1].Y, (std::vector<Extended>{43, 44}));
  EXPECT_EQ(plot.Curves[1].YName, "s");
  ASSERT_TRUE(ModPlotApply(m));
  EXPECT_EQ(plot.Curves[0].Y, (std::vector<Extended>{33, 34}));
  EXPECT_EQ(plot.Curves[0].YName, "h");
}

TEST_F(HotWireDataTest, ChoosingAnotherCurveBeforeApplyUndoesTheChange) {
  TModPlotModel m;
  ModPlotOpen(m, plot, 1);
  ModPlotChoose(m, {true, false}, 0);
  THotWirePropModel d = OpenData(m);
  d.SpinFirst = 2, d.SpinLast = 9, d.YIndex = 3;
  ASSERT_TRUE(HotWirePropOK(d));
  ModPlotDataApply(m, d);
  // The new row range is already on the curve before Apply, so leaving the curve has to take it
  // back.
  EXPECT_EQ(plot.Curves[0].LastRow, 9);
  ModPlotChoose(m, {false, true}, 1);
  EXPECT_EQ(plot.Curves[0].FirstRow, 1);
  EXPECT_EQ(plot.Curves[0].LastRow, 5);
  EXPECT_EQ(plot.Curves[0].YColumn, vars[2]);
  // An empty list means that a later Apply finds no leftover change for the curve that was left.
  EXPECT_TRUE(m.DataChanges.empty());
}

TEST_F(HotWireDataTest, ColumnGoneWhenReadGivesMessage482AndKeepsTheValues) {
  TModPlotModel m;
  ModPlotOpen(m, plot, 1);
  ModPlotChoose(m, {true, false}, 0);
  THotWirePropModel d = OpenData(m);
  ASSERT_TRUE(HotWirePropOK(d));
  ModPlotDataApply(m, d);
  // The change record is altered after the dialog has accepted it, so the fault first shows when
  // ModPlotOK reads the table. No column of the table has this number.
  m.DataChanges[0].YColumn = 9999;  // the column went away meanwhile
  EXPECT_FALSE(ModPlotOK(m));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, GetMessageText(482));
  // The failed read switches AutoUpdate from 1 to 0, and the curve keeps the points it had.
  EXPECT_EQ(plot.Curves[0].AutoUpdate, 0);
  EXPECT_EQ(plot.Curves[0].Y, (std::vector<Extended>{31, 32, 33, 34, 35}));
}

}  // namespace
}  // namespace kyv
