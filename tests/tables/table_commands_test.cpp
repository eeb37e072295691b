// The Tables menu's work on the table store: new Parametric tables and their
// variables, inserting and deleting runs, rows and columns, filling a
// Parametric column, deleting tables and new Lookup tables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/options.h"
#include "model/variables.h"
#include "tables/table_cells.h"
#include "tables/table_commands.h"
#include "tables/table_edit.h"
#include "tables/table_edit_fixture.h"
#include "tables/table_model.h"

namespace kyv::testing {
namespace {

// Runs the table dialogs without a window: a test opens a dialog model, sets its fields as a user
// would, calls its OK or Apply function and then checks the global table store. The builder
// helpers put 10 r + c in numeric cells, so a value found after a reshape tells which run and
// column it came from. The reading helpers look at the displayed tab of a kind, so a test must
// have the right tab shown before it reads. Undo, the run range, macro lines, beeps and message
// boxes are checked through state that the commands share with the fixture.
class TableCommandsTest : public TableEditingTest {
 protected:
  // The base set-up comes first because it gives the fresh model these names go into. Their order
  // matters: the dialog lists are compared in it, so T, P, h, s$ is expected later. The array
  // elements and the @ name are there to be filtered out.
  void SetUp() override {
    TableEditingTest::SetUp();
    for (const char* n : {"T", "P", "h", "X[1]", "X[2]", "s$", "@hidden"}) FindOrAddVariable(n, 0);
  }

  // Adds the name only if the model lacks it, so a call inside an expectation gives the same index
  // the table was built with.
  int32_t Var(const char* name) { return FindOrAddVariable(name, 0); }

  // A Parametric table over the named variables; cell (r, c) holds 10 r + c,
  // entered in column 1.
  void Parametric(int32_t runs, std::vector<const char*> names = {"T", "P", "h"},
                  const std::string& name = "Table 1") {
    std::vector<int16_t> vars;
    for (const char* n : names) vars.push_back(static_cast<int16_t>(Var(n)));
    // A failed ASSERT leaves just this helper, not the calling test, which goes on without its
    // table. The macro also needs a function returning void.
    ASSERT_TRUE(NewTable(tkParametric, runs, static_cast<int32_t>(vars.size()), name, vars));
    // String variables are skipped, so an s$ column keeps the cells NewTable gave it. Run 2 of
    // column 3 holds 23, and with the entered flag 0, since column 1 alone gets flag 1.
    for (int32_t r = 1; r <= runs; ++r)
      for (int32_t c = 1; c <= static_cast<int32_t>(vars.size()); ++c)
        if (!Main().Variable(vars[c - 1]).IsString)
          SetmyCell(tkParametric, 0, -1, c == 1 ? 1 : 0, c, r, 10 * r + c);
  }
  // Unlike the Parametric builder, this marks the cells of every column as entered.
  void Lookup(int32_t rows, int32_t cols, const std::string& name = "Lookup 1") {
    ASSERT_TRUE(NewTable(tkLookup, rows, cols, name));
    for (int32_t r = 1; r <= rows; ++r)
      for (int32_t c = 1; c <= cols; ++c) SetmyCell(tkLookup, 0, -1, 1, c, r, 10 * r + c);
  }
  // Reads the stored array directly, turning the 1-based row into a 0-based index. There is no
  // bound by the run count, which lets the Sum row test read the entry just after the last run.
  // The column must exist on the displayed tab.
  Extended Cell(int32_t kind, int32_t column, int32_t row) {
    return DisplayedColumn(kind, column)->Values[row - 1];
  }
  uint8_t Entered(int32_t kind, int32_t column, int32_t row) {
    return DisplayedColumn(kind, column)->Entered[row - 1];
  }
  // Takes its length from TableRows, so comparing the result with a literal list checks the row
  // count along with the values.
  std::vector<Extended> ColumnValues(int32_t kind, int32_t column) {
    std::vector<Extended> v;
    for (int32_t r = 1; r <= Tables.TableRows[kind]; ++r) v.push_back(Cell(kind, column, r));
    return v;
  }
  std::vector<std::string> Names(const std::vector<TVarItem>& items) {
    std::vector<std::string> names;
    for (const auto& v : items) names.push_back(v.Name);
    return names;
  }
  std::vector<std::string> Headers(int32_t kind) {
    std::vector<std::string> h;
    for (const auto& c : Tables.Display(kind).Shown->Columns) h.push_back(c->Header);
    return h;
  }
  // Sets the flag of every item, so a new call also clears an earlier selection. A name that is
  // not in the list is passed over silently; a misspelt one shows up only in later checks.
  void Select(std::vector<TVarItem>& list, std::vector<std::string> names) {
    for (auto& v : list) v.Selected = std::find(names.begin(), names.end(), v.Name) != names.end();
  }
};

// ---- New Parametric Table ---------------------------------------------------------------

TEST_F(TableCommandsTest, NewModeMakesTheTableRecordsTheMacroLineAndMatchesTheMacroPath) {
  TNewTableModel m;
  // With false the dialog makes a new table; with true it changes the variables of an existing
  // one.
  NewTableOpen(m, false);
  EXPECT_EQ(m.Caption, "New Parametric Table");
  EXPECT_EQ(m.TableName, "Table 1");
  // Hidden names and array elements are not offered.
  EXPECT_EQ(Names(m.VarList), (std::vector<std::string>{"T", "P", "h", "s$"}));
  EXPECT_FALSE(m.OKEnabled());
  Select(m.VarList, {"T", "P"});
  EXPECT_TRUE(m.AddEnabled());
  // Moves the selected items from one list to the other, keeping their order; they are no longer
  // offered on the left.
  NewTableAdd(m);
  EXPECT_EQ(Names(m.TableList), (std::vector<std::string>{"T", "P"}));
  EXPECT_EQ(Names(m.VarList), (std::vector<std::string>{"h", "s$"}));

  // Recording is switched on just before OK, so the whole list of recorded lines can be compared
  // with a single entry.
  Automation.MacroRecording = true;
  ASSERT_EQ(NewTableOK(m), TNewTableResult::Done);
  // Runs was never set, so 10 is the number the dialog opens with, and the run range spans all of
  // them.
  EXPECT_EQ(Tables.TableRows[tkParametric], 10);
  EXPECT_EQ(Tables.ParametricRunRange, (std::array<int32_t, 2>{1, 10}));
  EXPECT_EQ(Headers(tkParametric), (std::vector<std::string>{"T", "P"}));
  // A blank follows each variable name, the last one too, so the trailing blank belongs to the
  // expected text.
  EXPECT_EQ(RecordedLines, std::vector<std::string>{"NewTable 'Table 1'  Runs=10 T P "});
  EXPECT_FALSE(AppState.ModelSaved);

  // A second tab by the dialog and a third by the macro path hold the same record.
  TNewTableModel second;
  NewTableOpen(second, false);
  EXPECT_EQ(second.TableName, "Table 2");
  Select(second.VarList, {"T", "P"});
  NewTableAdd(second);
  ASSERT_EQ(NewTableOK(second), TNewTableResult::Done);
  EXPECT_EQ(RecordedLines.back(), "NewTable 'Table 2'  Runs=10 T P ");
  // The image has to be taken before the deletion below removes the record. Comparing whole images
  // covers what the writer stores, not just a few chosen fields. List counts from 0 and tabs from
  // 1, so element 1 is tab 2.
  const auto dialogImage = WriteTableEntryImage(*Tables.List(tkParametric)[1]);
  DeleteSingleTable(tkParametric, 2);
  // NewParametricTable has no argument for variables: it takes them from this list, which must
  // therefore be filled before the call.
  Tables.ParametricVariables = {static_cast<int16_t>(Var("T")), static_cast<int16_t>(Var("P"))};
  ASSERT_TRUE(NewParametricTable(10, "Table 2"));
  ASSERT_EQ(Tables.List(tkParametric).size(), 2u);
  EXPECT_EQ(WriteTableEntryImage(*Tables.List(tkParametric)[1]), dialogImage);
}

TEST_F(TableCommandsTest, NewModeNamesAClashWithCopyAndRefusesAnEmptyName) {
  Parametric(3);
  TNewTableModel m;
  NewTableOpen(m, false);
  Select(m.VarList, {"h"});
  NewTableAdd(m);
  // A name of blanks counts as empty: one beep, no new table, and the model can be corrected and
  // used again.
  m.TableName = "   ";
  EXPECT_EQ(NewTableOK(m), TNewTableResult::EmptyName);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(Tables.List(tkParametric).size(), 1u);
  // The blanks around the name are dropped and case is ignored in the comparison, so this clashes
  // with "Table 1". The new table keeps the typed case and gets "(copy)" added.
  m.TableName = " table 1 ";
  m.Runs = 4;
  ASSERT_EQ(NewTableOK(m), TNewTableResult::Done);
  EXPECT_EQ(Tables.List(tkParametric).back()->Name, "table 1(copy)");
  EXPECT_EQ(Tables.TableRows[tkParametric], 4);
}

// ---- Insert/Delete Vars -----------------------------------------------------------------

TEST_F(TableCommandsTest, InsertModeKeepsValuesOfKeptVariablesAndDropsRemovedColumns) {
  Parametric(3);
  TNewTableModel m;
  NewTableOpen(m, true);
  EXPECT_EQ(m.Caption, "Insert/Delete Variables");
  EXPECT_EQ(Names(m.TableList), (std::vector<std::string>{"T", "P", "h"}));
  EXPECT_EQ(Names(m.VarList), (std::vector<std::string>{"s$"}));
  // P goes, h moves to the front.
  Select(m.TableList, {"P"});
  NewTableRemove(m);
  // Positions count from 0. After P is removed the list is T, h; moving item 1 to place 0 gives h,
  // T.
  NewTableMoveWithin(m, 1, 0);
  ASSERT_EQ(Names(m.TableList), (std::vector<std::string>{"h", "T"}));
  ASSERT_EQ(NewTableOK(m), TNewTableResult::Done);
  EXPECT_EQ(Headers(tkParametric), (std::vector<std::string>{"h", "T"}));
  // Values travel with their variable, not with the column position: h was column 3 and still
  // holds 13, 23, 33 as column 1.
  EXPECT_EQ(ColumnValues(tkParametric, 1), (std::vector<Extended>{13, 23, 33}));
  EXPECT_EQ(ColumnValues(tkParametric, 2), (std::vector<Extended>{11, 21, 31}));
  // The entered flag moves along as well: T was the entered column 1 and is now column 2.
  EXPECT_EQ(Entered(tkParametric, 2, 1), 1);
  EXPECT_EQ(Tables.ParametricVariables, (std::vector<int16_t>{static_cast<int16_t>(Var("h")),
                                                              static_cast<int16_t>(Var("T"))}));
  // The table window's Undo gives the old columns back.
  ASSERT_TRUE(Undo(tkParametric));
  EXPECT_EQ(Headers(tkParametric), (std::vector<std::string>{"T", "P", "h"}));
}

TEST_F(TableCommandsTest, ArrayElementsAreOfferedOnlyWithShowArrayVariables) {
  TNewTableModel m;
  NewTableOpen(m, false);
  // Collects the names afresh at each call, because switching array variables on or off changes
  // the list in the model.
  auto offered = [&](const char* n) {
    const auto names = Names(m.VarList);
    return std::find(names.begin(), names.end(), n) != names.end();
  };
  EXPECT_FALSE(offered("X[2]"));
  NewTableShowArrayVars(m, true);
  EXPECT_TRUE(offered("X[2]"));
  Select(m.VarList, {"X[2]"});
  NewTableAdd(m);
  // Switching off and on again makes the dialog build its offer anew while X[2] is already in the
  // table list.
  NewTableShowArrayVars(m, false);
  NewTableShowArrayVars(m, true);
  // An item already in the table list is not offered again.
  EXPECT_FALSE(offered("X[2]"));
  EXPECT_FALSE(offered("@hidden"));
}

TEST_F(TableCommandsTest, FromATablePopUpNewVariablesGoAfterTheColumnClicked) {
  Parametric(2, {"T", "P"});
  TNewTableModel m;
  // The last argument is the column clicked. The new items go behind column 1, giving T, h, s$, P
  // instead of being added at the end.
  NewTableOpen(m, true, false, 1);
  EXPECT_FALSE(m.TableChoiceEnabled);
  Select(m.VarList, {"h", "s$"});
  NewTableAdd(m);
  EXPECT_EQ(Names(m.TableList), (std::vector<std::string>{"T", "h", "s$", "P"}));
  ASSERT_EQ(NewTableOK(m), TNewTableResult::Done);
  EXPECT_EQ(Headers(tkParametric), (std::vector<std::string>{"T", "h", "s$", "P"}));
  EXPECT_EQ(DisplayedColumn(tkParametric, 3)->IsString, 1);
  // P moved from column 2 to column 4 and kept 12 and 22, while the new column h starts out empty.
  EXPECT_EQ(ColumnValues(tkParametric, 4), (std::vector<Extended>{12, 22}));
  EXPECT_EQ(Cell(tkParametric, 2, 1), EmptyValue);
}

// ---- Runs and rows ----------------------------------------------------------------------

TEST_F(TableCommandsTest, InsertAndDeleteRunsAndRowsAtEachPlace) {
  // One row of the table below: the table's size, what the dialog is told, and column 1 as it
  // should be afterwards. The field after counts only with pmAfter; the other modes pass 0.
  struct Case {
    int32_t kind, rows;
    bool insert;
    int32_t mode, after, count;
    std::vector<Extended> column1;
  };
  const Extended E = EmptyValue;
  // Deleting is cut at the table's end: 4 rows after row 8 of 10 means rows 9 and 10, so 8 are
  // left. Inserting 1 after run 1 puts the empty run between 11 and 21.
  const std::vector<Case> cases = {
      {tkParametric, 4, true, pmStart, 0, 2, {E, E, 11, 21, 31, 41}},
      {tkParametric, 4, true, pmEnd, 0, 1, {11, 21, 31, 41, E}},
      {tkParametric, 4, true, pmAfter, 1, 1, {11, E, 21, 31, 41}},
      {tkParametric, 4, false, pmStart, 0, 1, {21, 31, 41}},
      {tkLookup, 4, false, pmEnd, 0, 3, {11}},
      {tkLookup, 10, false, pmAfter, 8, 4, {11, 21, 31, 41, 51, 61, 71, 81}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " mode " + std::to_string(c.mode));
    // Clears the tables of this kind left by the case before, so that each case starts from one
    // fresh table.
    DisposeAll(c.kind);
    if (c.kind == tkParametric) Parametric(c.rows);
    else Lookup(c.rows, 2);
    TInsertRunsModel m;
    InsertRunsOpen(m, c.kind);
    m.Insert = c.insert;
    m.Mode = c.mode;
    m.After = c.after;
    m.Count = c.count;
    ASSERT_EQ(InsertRunsOK(m), TReshapeResult::Done);
    EXPECT_EQ(ColumnValues(c.kind, 1), c.column1);
    // Undo in the table window puts the table back as it was.
    ASSERT_TRUE(Undo(c.kind));
    EXPECT_EQ(Tables.TableRows[c.kind], c.rows);
  }
}

TEST_F(TableCommandsTest, RunsInsertedAtTopAreEmptyNotEnteredAndTheRunRangeFollows) {
  Parametric(10);
  TInsertRunsModel m;
  InsertRunsOpen(m, tkParametric);
  EXPECT_EQ(m.Caption, "Insert or Delete Parametric Table Runs");
  // Count is the one field set: the dialog opens ready to insert at the start.
  m.Count = 3;
  ASSERT_EQ(InsertRunsOK(m), TReshapeResult::Done);
  EXPECT_EQ(Tables.TableRows[tkParametric], 13);
  for (int32_t r = 1; r <= 3; ++r) {
    EXPECT_EQ(Cell(tkParametric, 1, r), EmptyValue);
    EXPECT_EQ(Entered(tkParametric, 1, r), 0);
  }
  // The old run 1 is now run 4, with its value and its entered flag still together.
  EXPECT_EQ(Cell(tkParametric, 1, 4), 11);
  EXPECT_EQ(Entered(tkParametric, 1, 4), 1);
  // The range covered all 10 runs before and covers all 13 now.
  EXPECT_EQ(Tables.ParametricRunRange, (std::array<int32_t, 2>{1, 13}));
}

TEST_F(TableCommandsTest, LookupRowChangesLeaveTheParametricRunRangeAlone) {
  Parametric(10);
  // A range narrower than the table, so that a reset to 1..10 would be noticed as well as a shift.
  Tables.ParametricRunRange = {2, 7};
  Lookup(3, 2);
  TInsertRunsModel m;
  InsertRunsOpen(m, tkLookup);
  m.Mode = pmEnd;
  m.Count = 20;
  ASSERT_EQ(InsertRunsOK(m), TReshapeResult::Done);
  EXPECT_EQ(Tables.TableRows[tkLookup], 23);
  // Inserted Lookup cells count as entered.
  EXPECT_EQ(Entered(tkLookup, 1, 23), 1);
  EXPECT_EQ(Tables.ParametricRunRange, (std::array<int32_t, 2>{2, 7}));
}

TEST_F(TableCommandsTest, AnAfterRowBeyondTheTableIsRefusedWithABeep) {
  Lookup(5, 2);
  TInsertRunsModel m;
  InsertRunsOpen(m, tkLookup);
  m.Mode = pmAfter;
  // One past the last row is refused and nothing changes. Row 5, the last one, is still a valid
  // place and adds the new row at the end, as the second half shows.
  m.After = 6;
  EXPECT_EQ(InsertRunsOK(m), TReshapeResult::BadAfter);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(Tables.TableRows[tkLookup], 5);
  m.After = 5;
  EXPECT_EQ(InsertRunsOK(m), TReshapeResult::Done);
  EXPECT_EQ(Tables.TableRows[tkLookup], 6);
}

TEST_F(TableCommandsTest, DeletingEveryRowAsksAndDeletesOnlyThatTable) {
  // The table made last is the one displayed, so the command below works on "Second" and must
  // leave "First" as it is.
  Lookup(3, 2, "First");
  Lookup(3, 2, "Second");
  TInsertRunsModel m;
  InsertRunsOpen(m, tkLookup);
  m.Insert = false;
  m.Mode = pmEnd;
  // Five rows are asked for and three exist, so the cut count takes the whole table. That turns
  // the request into deleting the table, which needs the user's consent.
  m.Count = 5;
  ui.answers = {platform::mrCancel};
  EXPECT_EQ(InsertRunsOK(m), TReshapeResult::Kept);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, CatalogueText(416));
  EXPECT_EQ(Tables.TableRows[tkLookup], 3);
  // The same model is confirmed a second time: cancelling left both the table and the request as
  // they were.
  ui.answers = {platform::mrOk};
  EXPECT_EQ(InsertRunsOK(m), TReshapeResult::TableDeleted);
  ASSERT_EQ(Tables.List(tkLookup).size(), 1u);
  EXPECT_EQ(Tables.Display(tkLookup).Shown->Name, "First");
  EXPECT_EQ(Tables.TableRows[tkLookup], 3);
}

TEST_F(TableCommandsTest, TheSumRowStaysLastAndIsRecomputed) {
  // Set before the table is made, so that the table has its Sum row from the start.
  Options.TableSumRow = 1;
  Parametric(3);
  ASSERT_EQ(Tables.Display(tkParametric).SumRows, 1);
  TInsertRunsModel m;
  InsertRunsOpen(m, tkParametric);
  m.Mode = pmEnd;
  m.Count = 2;
  ASSERT_EQ(InsertRunsOK(m), TReshapeResult::Done);
  // Runs 4 and 5 came in empty. They get numbers here so that the sum after the deletion includes
  // inserted runs too.
  SetmyCell(tkParametric, 0, -1, 1, 1, 4, 100);
  SetmyCell(tkParametric, 0, -1, 1, 1, 5, 200);
  // The model is used again, now to delete run 1 and its value 11; the sum has to lose that 11.
  m.Insert = false;
  m.Mode = pmStart;
  m.Count = 1;
  ASSERT_EQ(InsertRunsOK(m), TReshapeResult::Done);
  // Runs 21, 31, 100, 200: the Sum entry follows the last run.
  EXPECT_EQ(Cell(tkParametric, 1, 5), 21 + 31 + 100 + 200);
  EXPECT_EQ(Tables.Display(tkParametric).Shown->GridRowCount, 4 + 1 + 1);
}

// ---- Lookup columns ---------------------------------------------------------------------

TEST_F(TableCommandsTest, ColumnsInsertedAtRightAreNamedNewNAndDeletionIsCutAtTheEnd) {
  Lookup(3, 4);
  TInsertColsModel m;
  InsertColsOpen(m);
  m.Mode = pmEnd;
  m.Count = 2;
  ASSERT_EQ(InsertColsOK(m), TReshapeResult::Done);
  EXPECT_EQ(Headers(tkLookup),
            (std::vector<std::string>{"Column1", "Column2", "Column3", "Column4", "New 5", "New 6"}));
  const TTableColumn* c = DisplayedColumn(tkLookup, 6);
  // Inserted columns get a format of their own, and Variable holds the column's number, 6 for the
  // sixth.
  EXPECT_EQ(c->FormatStyle, 3);
  EXPECT_EQ(c->FormatDigits, 3);
  EXPECT_EQ(c->Variable, 6);
  EXPECT_EQ(Tables.TableCols[tkLookup], 6);
  // Delete 3 after column 4: only 5 and 6 are there to go.
  m.Insert = false;
  m.Mode = pmAfter;
  m.After = 4;
  m.Count = 3;
  ASSERT_EQ(InsertColsOK(m), TReshapeResult::Done);
  EXPECT_EQ(Tables.TableCols[tkLookup], 4);
  EXPECT_EQ(ColumnValues(tkLookup, 4), (std::vector<Extended>{14, 24, 34}));
  // Undo takes back the last command alone: the deletion is reversed and gives 6 columns, not the
  // 4 from before the insertion.
  ASSERT_TRUE(Undo(tkLookup));
  EXPECT_EQ(Tables.TableCols[tkLookup], 6);
}

TEST_F(TableCommandsTest, MoreThanAThousandColumnsShowMessage417AndChangeNothing) {
  Lookup(2, 4);
  TInsertColsModel m;
  InsertColsOpen(m);
  m.Mode = pmEnd;
  // 4 + 997 = 1001, one more than allowed. The request is refused as a whole, not cut down to the
  // 996 that would fit.
  m.Count = 997;
  EXPECT_EQ(InsertColsOK(m), TReshapeResult::Refused);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "There is an upper limit of 1000 columns.");
  EXPECT_EQ(Tables.TableCols[tkLookup], 4);
  EXPECT_EQ(Headers(tkLookup).size(), 4u);
  m.After = 9;
  m.Mode = pmAfter;
  m.Count = 1;
  EXPECT_EQ(InsertColsOK(m), TReshapeResult::BadAfter);
}

// ---- Alter Parametric Values ------------------------------------------------------------

TEST_F(TableCommandsTest, FillTableMakesSeriesOfEnteredValuesOverTheCutRange) {
  // The values are texts, as typed into the dialog. The field second is the last value, the
  // multiplier or the increment, depending on mode; range is the run range expected after the
  // fill.
  struct Case {
    int32_t mode, first, last;
    std::string firstValue, second;
    std::vector<Extended> column;
    std::array<int32_t, 2> range;
  };
  const Extended E = EmptyValue;
  // With fmLastValue the step is (20 - 10) / (5 - 1) = 2.5. A last run of 99 is cut to 6, and a
  // last run before the first leaves just the first. When both runs are the same, the first value
  // wins and the last value 20 is not used.
  const std::vector<Case> cases = {
      {fmLastValue, 1, 5, "10", "20", {10, 12.5, 15, 17.5, 20, E}, {1, 5}},
      {fmMultiplier, 1, 4, "1", "2", {1, 2, 4, 8, E, E}, {1, 4}},
      {fmIncrement, 5, 99, "3", "0.5", {E, E, E, E, 3, 3.5}, {5, 6}},
      {fmIncrement, 4, 2, "7", "1", {E, E, E, 7, E, E}, {4, 4}},
      {fmLastValue, 2, 2, "9", "20", {E, 9, E, E, E, E}, {2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstValue + " " + c.second);
    DisposeAll(tkParametric);
    Parametric(6);
    TAlterParametricModel m;
    AlterParametricOpen(m);
    // The dialog counts columns from 0, so 1 is P, table column 2. P was not entered by the
    // builder, so flags found there later come from the fill.
    AlterParametricChooseColumn(m, 1);
    m.Mode = c.mode;
    m.FirstRun = c.first;
    m.LastRun = c.last;
    m.FirstValue = c.firstValue;
    m.IncOrLast = c.second;
    ASSERT_EQ(AlterParametricApply(m), TFillFault::None);
    std::vector<Extended> got;
    for (int32_t r = 1; r <= 6; ++r) {
      const bool inRange = r >= c.range[0] && r <= c.range[1];
      // Runs outside the range are replaced by E before comparing, so E in the expected column
      // means "not filled", not that the cell is empty.
      got.push_back(inRange ? Cell(tkParametric, 2, r) : E);
      EXPECT_EQ(Entered(tkParametric, 2, r), inRange ? 1 : 0) << "run " << r;
    }
    EXPECT_EQ(got, c.column);
    // Filling also sets the run range to the runs that were filled.
    EXPECT_EQ(Tables.ParametricRunRange, c.range);
  }
}

// Five additions of 0.4 from -2 leave -5.421E-20 where the user asked for 0.
TEST_F(TableCommandsTest, FillTableStepsThroughZeroExactly) {
  Parametric(6);
  TAlterParametricModel m;
  AlterParametricOpen(m);
  AlterParametricChooseColumn(m, 1);
  m.Mode = fmIncrement;
  m.FirstRun = 1;
  m.LastRun = 6;
  m.FirstValue = "-2";
  m.IncOrLast = "0.4";
  ASSERT_EQ(AlterParametricApply(m), TFillFault::None);
  // Run 3 is -2 + 2 * 0.4 and is compared with a tolerance. Run 6 is -2 + 5 * 0.4 and has to be
  // exactly 0.
  EXPECT_NEAR(static_cast<double>(Cell(tkParametric, 2, 3)), -1.2, 1e-15);
  EXPECT_EQ(Cell(tkParametric, 2, 6), 0.0L);
}

// Each value of an added series is the one nearest its decimal value, so a
// series through zero meets 0 and -0.3 + 0.1 is read as -0.2 would be.
TEST_F(TableCommandsTest, FillTableGivesEachValueItsDecimalValue) {
  // The expected value is kept as text and read by strtold, which gives the long double to compare
  // with.
  const struct {
    const char* first;
    const char* increment;
    int32_t run;
    const char* expected;
  } cases[] = {
      {"-0.9", "0.1", 10, "0"},  {"-0.3", "0.1", 4, "0"},   {"-0.3", "0.1", 2, "-0.2"},
      {"-0.3", "0.1", 7, "0.3"}, {"1E-3", "-2.5E-4", 5, "0"}, {"0.1", "0.2", 8, "1.5"},
      {"12345.678", "-1234.5678", 11, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " + " + c.increment);
    Parametric(12);
    TAlterParametricModel m;
    AlterParametricOpen(m);
    AlterParametricChooseColumn(m, 1);
    m.Mode = fmIncrement;
    m.FirstRun = 1;
    m.LastRun = 12;
    m.FirstValue = c.first;
    m.IncOrLast = c.increment;
    ASSERT_EQ(AlterParametricApply(m), TFillFault::None);
    // Run n lies n - 1 steps from the first value: 12345.678 - 10 * 1234.5678 is 0 at run 11, and
    // 0.1 + 7 * 0.2 is 1.5 at run 8. The comparison is exact on purpose.
    EXPECT_EQ(Cell(tkParametric, 2, c.run), std::strtold(c.expected, nullptr));
  }
  // Without a short decimal form the steps are counted as before.
  EXPECT_EQ(SeriesValue(1.0L / 3, 1.0L / 3, 2), 1.0L / 3 + (1.0L / 3) * 2);
  // The third argument is the number of steps, not the run: 10 + 4 * 2.5 = 20.
  EXPECT_EQ(SeriesValue(10, 2.5L, 4), 20);
}

TEST_F(TableCommandsTest, ClearingEnteredCellsEmptiesTheirRunsAndAStringColumnOnlyClears) {
  const Extended E = EmptyValue;
  Parametric(3, {"T", "P", "s$"});
  TAlterParametricModel m;
  AlterParametricOpen(m);
  // The dialog opens on column T and shows the value of its first run.
  EXPECT_EQ(m.FirstValue, "11");
  EXPECT_TRUE(m.SetValuesEnabled);
  // With SetValues off, Apply clears the runs from first to last instead of filling them.
  m.SetValues = false;
  m.FirstRun = 2;
  m.LastRun = 3;
  ASSERT_EQ(AlterParametricApply(m), TFillFault::None);
  EXPECT_EQ(ColumnValues(tkParametric, 1), (std::vector<Extended>{11, E, E}));
  // P was not the chosen column, yet runs 2 and 3 lose its values too: once an entered value is
  // cleared, the rest of that run goes with it.
  EXPECT_EQ(ColumnValues(tkParametric, 2), (std::vector<Extended>{12, E, E}));
  AlterParametricChooseColumn(m, 2);
  EXPECT_FALSE(m.SetValuesEnabled);
  EXPECT_FALSE(m.SetValues);
  // Choosing the string column switched this off, so it is set again before going back to T; the
  // faults below concern the typed numbers of a fill.
  m.SetValues = true;
  AlterParametricChooseColumn(m, 0);
  m.FirstValue = "x1";
  EXPECT_EQ(AlterParametricApply(m), TFillFault::FirstValue);
  m.FirstValue = "1";
  m.IncOrLast = "";
  // An empty step is refused like a text that is no number, but with its own fault, so the caller
  // can tell which field is wrong. Each refusal beeps once.
  EXPECT_EQ(AlterParametricApply(m), TFillFault::IncOrLast);
  EXPECT_EQ(ui.beeps, 2);
}

TEST_F(TableCommandsTest, CancelRestoresTheTableTheUndoCopyWasMadeOf) {
  Parametric(3, {"T", "P"}, "One");
  Parametric(3, {"T", "P"}, "Two");
  TAlterParametricModel m;
  AlterParametricOpen(m);
  // Mode and runs stay as the dialog opened them: an increment of 1 over all three runs gives 0,
  // 1, 2.
  m.FirstValue = "0";
  m.IncOrLast = "1";
  ASSERT_EQ(AlterParametricApply(m), TFillFault::None);
  EXPECT_EQ(ColumnValues(tkParametric, 1), (std::vector<Extended>{0, 1, 2}));
  // Cancel works even after Apply has written to the table, since it goes back to the copy.
  AlterParametricCancel(m);
  EXPECT_EQ(ColumnValues(tkParametric, 1), (std::vector<Extended>{11, 21, 31}));

  // Opened on tab 2, tab 1 chosen and filled: Cancel restores and shows tab 1.
  ASSERT_EQ(Tables.Display(tkParametric).CurrentTab, 2);
  TAlterParametricModel n;
  AlterParametricOpen(n);
  // The choice counts from 0, so this is tab 1, while the dialog was opened on tab 2.
  AlterParametricChooseTable(n, 0);
  n.FirstValue = "5";
  n.IncOrLast = "0";
  ASSERT_EQ(AlterParametricApply(n), TFillFault::None);
  EXPECT_EQ(ColumnValues(tkParametric, 1), (std::vector<Extended>{5, 5, 5}));
  AlterParametricCancel(n);
  EXPECT_EQ(Tables.Display(tkParametric).CurrentTab, 1);
  EXPECT_EQ(ColumnValues(tkParametric, 1), (std::vector<Extended>{11, 21, 31}));
  // Tab 2 is read as well, to show that restoring tab 1 did not write into the table the dialog
  // was opened on.
  TabControl1Change(tkParametric, 2);
  EXPECT_EQ(ColumnValues(tkParametric, 1), (std::vector<Extended>{11, 21, 31}));
}

// ---- Delete Tables ----------------------------------------------------------------------

TEST_F(TableCommandsTest, DeleteTablesCaptionsSelectionAndDeletionOrder) {
  for (const char* n : {"A", "B", "C", "D", "E"}) Parametric(2, {"T"}, n);
  TabControl1Change(tkParametric, 3);
  TDeleteTablesModel m;
  ASSERT_TRUE(DeleteTablesOpen(m, tkParametric));
  // The two blanks before "table" belong to the caption. One table takes the singular; 0 and 2
  // take the plural.
  EXPECT_EQ(m.Caption(), "Delete 1 Parametric  table");
  EXPECT_EQ(m.Items[2], "3. C");
  // The tab on display is selected in advance: tab 3, which is index 2.
  EXPECT_EQ(m.Selected, (std::vector<bool>{false, false, true, false, false}));
  // Selects B and D, tabs 2 and 4. Once B is gone D moves to tab 3, so deleting by stale tab
  // numbers would take E instead of D.
  m.Selected = {false, true, false, true, false};
  EXPECT_EQ(m.Caption(), "Delete 2 Parametric  tables");
  DeleteTablesApply(m);
  std::vector<std::string> left;
  // The number is joined to the name to show that the remaining tabs are numbered again without
  // gaps.
  for (const auto& e : Tables.List(tkParametric)) left.push_back(std::to_string(e->TabNumber) + e->Name);
  EXPECT_EQ(left, (std::vector<std::string>{"1A", "2C", "3E"}));
  // Tab 1 is shown afterwards although C, displayed before, still exists.
  EXPECT_EQ(Tables.Display(tkParametric).CurrentTab, 1);

  Lookup(2, 2);
  TDeleteTablesModel lookup;
  ASSERT_TRUE(DeleteTablesOpen(lookup, tkLookup));
  lookup.Selected = {false};
  EXPECT_EQ(lookup.Caption(), "Delete 0 Lookup  tables");
  EXPECT_FALSE(lookup.DeleteEnabled());
}

TEST_F(TableCommandsTest, DeletingEveryTableTakesTheWindowAndANewTableMakesItAgain) {
  Parametric(2, {"T"}, "A");
  Parametric(2, {"T"}, "B");
  TDeleteTablesModel m;
  ASSERT_TRUE(DeleteTablesOpen(m, tkParametric));
  m.Selected = {true, true};
  DeleteTablesApply(m);
  EXPECT_FALSE(Tables.Display(tkParametric).Exists);
  EXPECT_TRUE(Tables.List(tkParametric).empty());
  EXPECT_EQ(Tables.TableRows[tkParametric], kNoTableRows);
  // With no tables of the kind left, opening the dialog reports false.
  TDeleteTablesModel none;
  EXPECT_FALSE(DeleteTablesOpen(none, tkParametric));

  TNewTableModel n;
  NewTableOpen(n, false);
  // The suggested number starts again from 1, as no table holds that name any more.
  EXPECT_EQ(n.TableName, "Table 1");
  Select(n.VarList, {"T"});
  NewTableAdd(n);
  ASSERT_EQ(NewTableOK(n), TNewTableResult::Done);
  EXPECT_TRUE(Tables.Display(tkParametric).Exists);
}

// ---- New Lookup Table -------------------------------------------------------------------

TEST_F(TableCommandsTest, NewLookupTableDefaultsAndRefusedTitles) {
  TNewLookupModel m;
  NewLookupOpen(m);
  EXPECT_EQ(m.Title, "Lookup 1");
  ASSERT_TRUE(NewLookupOK(m));
  // Title, rows and columns were left as offered, so these are the dialog's own defaults.
  EXPECT_EQ(Tables.TableRows[tkLookup], 20);
  EXPECT_EQ(Tables.TableCols[tkLookup], 2);
  EXPECT_EQ(Tables.Display(tkLookup).Shown->Name, "Lookup 1");

  TNewLookupModel second;
  NewLookupOpen(second);
  EXPECT_EQ(second.Title, "Lookup 2");
  // A blank title and one that differs from an existing name in case alone are both refused, with
  // one message each. A Parametric name clash gets "(copy)" instead.
  for (const char* bad : {"  ", "lookup 1"}) {
    second.Title = bad;
    EXPECT_FALSE(NewLookupOK(second));
  }
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[1].text,
            "The table name provided is either illegal or it duplicates an existing Lookup Table name.");
  EXPECT_EQ(Tables.List(tkLookup).size(), 1u);
  second.Title = "Steam";
  // Sizes beyond the limits are cut to 1000 columns and 9000 rows, and the table is still made.
  // Inserting columns past 1000, in contrast, is refused.
  second.Columns = 5000;
  second.Rows = 20000;
  ASSERT_TRUE(NewLookupOK(second));
  EXPECT_EQ(Tables.TableCols[tkLookup], 1000);
  EXPECT_EQ(Tables.TableRows[tkLookup], 9000);
}

}  // namespace
}  // namespace kyv::testing
