// The table store without windows: the entry's file image, the cell
// services on Parametric and Lookup tables, tabs, and the Arrays table.

#include "tables/table_cells.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/automation_state.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/string_values.h"
#include "core/text_codec.h"
#include "model/variables.h"
#include "support/model_fixture.h"
#include "tables/arrays_table.h"
#include "tables/table_model.h"

namespace kyv::testing {
namespace {

// Collects the lines that the store hands to Automation.AppendMacroLine. It lives at namespace
// level because AppendLine is a free function with no fixture to write to; SetUp empties it, so a
// test finds its own lines only.
std::vector<std::string> gMacroLines;
void AppendLine(const std::string& line) { gMacroLines.push_back(line); }

// The store reads its settings from globals, so SetUp puts the ones used here into a known state
// after the base fixture has run, and TearDown undoes them before the base fixture closes down. A
// test that changes another global has to put it back itself.
class TableCellsTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // A hook set by an earlier test captures that test's locals by reference, so it has to be
    // dropped before the store can call it again.
    TableViewHooks = TTableViewHooks{};
    // With the Sum row on, a table of 4 runs has its Sum in row 5, which is where the tests below
    // read it.
    Options.TableSumRow = 1;
    gMacroLines.clear();
    Automation.MacroRecording = false;
    Automation.AppendMacroLine = &AppendLine;
  }
  void TearDown() override {
    Automation.MacroRecording = false;
    Automation.AppendMacroLine = nullptr;
    Options.TableSumRow = 0;
    ModelTest::TearDown();
  }

  // A Parametric table of `runs` runs over the variables a, b, c (formats
  // as given), named `name`.
  void Parametric(const std::string& name, int32_t runs = 4) {
    // The ASSERT below leaves this helper only: a test goes on after a failed NewTable.
    std::vector<int16_t> vars;
    for (const char* n : {"a", "b", "c"})
      vars.push_back(static_cast<int16_t>(FindOrAddVariable(n, 0)));
    ASSERT_TRUE(NewTable(tkParametric, runs, 3, name, vars));
  }

  // Takes column before row, while GetMyCell wants the row first and the column last. Tab 0 means
  // the table that is shown, and 1 and up pick a table by its tab number.
  Extended Cell(int32_t column, int32_t row, int32_t tab = 0) {
    std::string text;
    uint8_t entered = 0;
    return GetMyCell(tkParametric, tab, row, kWantNumber, entered, 255, text, column);
  }
  // Reads the shown table in whichever form the cell has, so it also works for string columns. The
  // text is what the user would see, uncertainty included.
  std::string Text(int32_t kind, int32_t column, int32_t row) {
    std::string text;
    uint8_t entered = 0;
    GetMyCell(kind, 0, row, kWantEither, entered, 255, text, column);
    return text;
  }
  // Column 1 entered in every run, columns 2 and 3 computed.
  void FillRuns() {
    // Run 2, for example, gets 2, 20 and 200, and the three sums become 10, 100 and 1000.
    for (int32_t run = 1; run <= 4; ++run) {
      // The third and fourth arguments tell who writes: the table kind with 1 is an entry by the
      // user, while -1 with 0 is a value computed by a run. Only the first sort empties the
      // computed cells of its run, so column 1 has to be written before the other two.
      SetmyCell(tkParametric, 0, tkParametric, 1, 1, run, run);
      SetmyCell(tkParametric, 0, -1, 0, 2, run, 10 * run);
      SetmyCell(tkParametric, 0, -1, 0, 3, run, 100 * run);
    }
    // The sums come last because computed writes do not update them.
    for (int32_t c = 1; c <= 3; ++c) FillSumAvg(c);
  }
};

TEST_F(TableCellsTest, EntryImageHasItsFieldsAtTheirOffsetsAndRoundTrips) {
  Parametric("Table 1");
  TTableEntry& e = *Tables.List(tkParametric)[0];
  EXPECT_EQ(e.LeftCol, 1);
  EXPECT_EQ(e.TopRow, 1);
  EXPECT_EQ(e.FirstRun, 1);
  EXPECT_EQ(e.LastRun, e.RowCount);
  EXPECT_EQ(e.RowCount, 4);
  EXPECT_EQ(e.GridRowCount, 4 + 1 + 1);
  // The entry gets values that differ from those of a new table, so that a field written at the
  // wrong offset shows up.
  e.SourceFile = "/data/flow.lkt";
  e.SourceFileDate = 45000.25;
  e.FirstRun = 2;
  e.LastRun = 3;
  const auto image = WriteTableEntryImage(e);
  ASSERT_EQ(image.size(), 643u);
  // A string is stored as a length byte followed by its characters. The name's length is at 48 and
  // its text starts at 49; the next string starts at 304, which leaves 255 bytes for the
  // characters.
  EXPECT_EQ(image[48], 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[49]), 7), "Table 1");
  EXPECT_EQ(image[304], 14);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[305]), 14), "/data/flow.lkt");
  // The fields are packed without padding: the first run at 603, the last run four bytes on at
  // 607, and the date right after it at 611. Comparing one byte is enough for such small numbers,
  // as the low byte comes first.
  EXPECT_EQ(image[603], 2);
  EXPECT_EQ(image[607], 3);
  double date = 0;
  // Offset 611 is not a multiple of 8, so the date is copied out instead of being read through a
  // double pointer. 45000.25 has an exact binary form, which allows the exact comparison.
  std::memcpy(&date, &image[611], 8);
  EXPECT_EQ(date, 45000.25);
  EXPECT_EQ(image[4], 4);  // RowCount

  // Any image, undefined bytes included, is written back as it was read.
  std::array<uint8_t, 643> noisy = image;
  // Overwrites bytes 0 to 47, 57 to 303 and 620 to the end; the source file, the runs and the date
  // keep their values. The pattern wraps at 256, so byte 37 gets 259 - 256 = 3.
  for (std::size_t i = 0; i < noisy.size(); ++i)
    if (i < 48 || i > 603 + 16 || (i > 48 + 8 && i < 304)) noisy[i] = static_cast<uint8_t>(i * 7);
  // Shortens the name from 7 to 3 characters, so it reads as "Tab". The old "le 1" stays behind it
  // as leftover bytes, which have to survive the round trip too.
  noisy[48] = 3;
  TTableEntry read;
  // The new entry knows nothing but this image, so the equality below holds only if reading also
  // keeps the bytes that belong to no field.
  ReadTableEntryImage(noisy.data(), read);
  EXPECT_EQ(read.Name, std::string(reinterpret_cast<const char*>(&noisy[49]), 3));
  EXPECT_EQ(WriteTableEntryImage(read), noisy);
}

TEST_F(TableCellsTest, EmptyingAnEnteredCellEmptiesTheComputedCellsOfItsRun) {
  Parametric("Table 1");
  FillRuns();
  // An emptied entry makes the results of run 2 stale, so columns 2 and 3 of that row go with it.
  // The two checks after the loop show that runs 1 and 3 stay.
  SetmyCell(tkParametric, 0, tkParametric, 1, 1, 2, EmptyValue);
  for (int32_t c = 1; c <= 3; ++c) EXPECT_EQ(Cell(c, 2), EmptyValue) << c;
  EXPECT_EQ(Cell(2, 1), 10);
  EXPECT_EQ(Cell(3, 3), 300);
  // The computed columns' sums go with their cells; the entered column's too.
  EXPECT_EQ(Cell(2, 5), EmptyValue);
  EXPECT_EQ(Cell(1, 5), EmptyValue);
  // Summing again skips the empty cell of run 2 instead of adding EmptyValue as a number.
  FillSumAvg(1);
  EXPECT_EQ(Cell(1, 5), 1 + 3 + 4);
}

TEST_F(TableCellsTest, SumRowFollowsChangesUntilACellIsEmptied) {
  Parametric("Table 1");
  SetmyCell(tkParametric, 0, tkParametric, 1, 2, 1, 1);
  SetmyCell(tkParametric, 0, tkParametric, 1, 2, 2, 3);
  SetmyCell(tkParametric, 0, tkParametric, 1, 2, 3, 4);
  SetmyCell(tkParametric, 0, tkParametric, 1, 2, 4, 4);
  // The Sum is built once here, 1 + 3 + 4 + 4 = 12; the edits after it only adjust it.
  FillSumAvg(2);
  ASSERT_EQ(Cell(2, 5), 12);
  // Replacing 3 by 7 adds the difference of 4 to the Sum, 12 + 4 = 16, without another FillSumAvg.
  SetmyCell(tkParametric, 0, tkParametric, 1, 2, 2, 7);
  EXPECT_EQ(Cell(2, 5), 16);
  // A table run leaves the Sum alone.
  SetmyCell(tkParametric, 0, -1, 0, 2, 3, 5);
  EXPECT_EQ(Cell(2, 5), 16);
  // Emptying a cell does not subtract its 4; it empties the Sum until FillSumAvg is called again.
  SetmyCell(tkParametric, 0, tkParametric, 1, 2, 4, EmptyValue);
  EXPECT_EQ(Cell(2, 5), EmptyValue);
  EXPECT_EQ(Text(tkParametric, 2, 5), "");
}

TEST_F(TableCellsTest, MacroLinesRecordTheUsersEntriesOnly) {
  Parametric("Table 1");
  // A Parametric column takes its number format from its variable, which is why the line below
  // ends in 5.00 and not in 5.
  TVariableRecord& c = Main().Variable(Tables.ParametricVariables[2]);
  c.Format = 1;  // F2
  c.Digits = 2;
  Automation.MacroRecording = true;
  SetmyCell(tkParametric, 0, tkParametric, 1, 3, 2, 5);
  SetmyCell(tkParametric, 0, -1, 0, 3, 3, 6);  // computed: no line
  SetmyCell(tkParametric, 0, tkParametric, 1, 3, 2, 5);  // unchanged: no line
  // The line gives the run before the column, [2,3], although SetmyCell takes column 3 before row
  // 2. A single line also proves that the other two writes added none.
  EXPECT_EQ(gMacroLines, std::vector<std::string>{"Parametric['Table 1',2,3]=5.00"});

  // Every Lookup write is recorded, computed ones too, in the column's format.
  ASSERT_TRUE(NewTable(tkLookup, 3, 2, "Lookup 1"));
  // A Lookup column has no variable to take a format from, so its own style and digits count: 2.71
  // with one digit is recorded as 2.7.
  Tables.Display(tkLookup).Shown->Columns[1]->FormatStyle = 1;
  Tables.Display(tkLookup).Shown->Columns[1]->FormatDigits = 1;
  SetmyCell(tkLookup, 0, tkLookup, 0, 2, 3, 2.71L);
  EXPECT_EQ(gMacroLines.back(), "Lookup['Lookup 1',3,2]=2.7");
}

TEST_F(TableCellsTest, WritingTheSameValueNeitherFlagsNorClearsTheRun) {
  Parametric("Table 1");
  FillRuns();
  // Set by hand after the fills, so that only the write below could reset it.
  AppState.ModelSaved = true;
  // Cell 1 of run 3 already holds 3. A different value would have emptied the 30 in column 2, as
  // any real change of an entry does.
  SetmyCell(tkParametric, 0, tkParametric, 1, 1, 3, 3);
  EXPECT_EQ(Cell(2, 3), 30);
  EXPECT_TRUE(AppState.ModelSaved);
}

TEST_F(TableCellsTest, WritingATabThatIsNotShownClearsThatTabsRun) {
  Parametric("Table 1");
  FillRuns();
  // The new table becomes the shown one, so the second FillRuns, which writes to tab 0, fills this
  // table and leaves the first as it was.
  Parametric("Table 2");
  FillRuns();
  ASSERT_EQ(Tables.Display(tkParametric).CurrentTab, 2);
  // Tab 1 is written while tab 2 is shown. Both tables hold the same numbers up to here, so the
  // three checks can tell which of them was cleared.
  SetmyCell(tkParametric, 1, tkParametric, 1, 1, 2, 9);
  EXPECT_EQ(Cell(2, 2, 1), EmptyValue);  // table 1's computed cell of run 2
  EXPECT_EQ(Cell(2, 2), 20);             // the shown table keeps its own
  EXPECT_EQ(Cell(1, 2, 1), 9);
}

TEST_F(TableCellsTest, GetMyCellByKindOfRequest) {
  Parametric("Table 1");
  FillRuns();
  std::string text;
  // Starts at neither 0 nor 1, so the flag checks below cannot pass by accident.
  uint8_t entered = 9;
  // Asking for a string from a numeric cell yields -999 and sets the error code; the return value
  // alone could also be a number in a cell.
  EXPECT_EQ(GetMyCell(tkParametric, 0, 1, kWantString, entered, 255, text, 1), -999);
  EXPECT_EQ(Err.CalcErrorCode, 247);
  const std::string shown = GetMessageText(Err.CalcErrorCode);
  EXPECT_EQ(shown.rfind("Illegal assignment.  The format ", 0), 0u) << shown;
  const std::string tail =
      " (string or value) in the table does not match the variable that it is being assigned to.";
  // Without this check a short message would make the unsigned subtraction below wrap around, and
  // substr would throw.
  ASSERT_GE(shown.size(), tail.size());
  EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail);
  // The error stays set until it is cleared, so it is removed before the next requests.
  ClearError();
  EXPECT_EQ(GetMyCell(tkParametric, 0, 3, kWantNumber, entered, 255, text, 2), 30);
  EXPECT_EQ(entered, 0);
  EXPECT_EQ(text, "30");
  EXPECT_EQ(GetMyCell(tkParametric, 0, 3, kWantNumber, entered, 255, text, 1), 3);
  EXPECT_EQ(entered, 1);
  // A column beyond the last, 7 of 3, reads as an empty cell.
  EXPECT_EQ(GetMyCell(tkParametric, 0, 1, kWantNumber, entered, 255, text, 7), EmptyValue);
  // Row -2 asks for the table's name. The limit of 4 cuts "Table 1" to "Tabl".
  EXPECT_EQ(GetMyCell(tkParametric, 0, -2, kWantNumber, entered, 4, text, 1), -2);
  EXPECT_EQ(text, "Tabl");

  ASSERT_TRUE(NewTable(tkLookup, 2, 2, "Lookup 1"));
  // A header keeps title and units in one string, split by a carriage return. Requests for a title
  // leave out the units part.
  Tables.Display(tkLookup).Shown->Columns[1]->Header = "P\r[kPa]";
  // For row -3 the text goes in as the title to look for and comes back in its stored spelling.
  // Case does not matter, so "p" finds column 2 and returns as "P"; an unknown title gives -1.
  text = "p";
  EXPECT_EQ(GetMyCell(tkLookup, 0, -3, kWantEither, entered, 30, text, 0), 2);
  EXPECT_EQ(text, "P");
  text = "q";
  EXPECT_EQ(GetMyCell(tkLookup, 0, -3, kWantEither, entered, 30, text, 0), -1);
  // Row -1 asks for the title of the given column. Its result of -1 is no failure here, as the
  // text shows.
  EXPECT_EQ(GetMyCell(tkLookup, 0, -1, kWantEither, entered, 30, text, 2), -1);
  EXPECT_EQ(text, "P");
}

// A cell's text and a table's name are cut in characters: a letter of any
// script is one of them, shown whole or not at all.
TEST_F(TableCellsTest, CellsAndNamesAreCutBetweenLettersOfEveryScript) {
  // In UTF-8 these letters take 1, 2, 2, 3 and 4 bytes. A cut made by bytes would pass for "z"
  // alone: four letters are 16 bytes in the last case, and sixty are 240.
  for (const std::string letter : {"z", "λ", "ж", "表", "𝜋"}) {
    SCOPED_TRACE(letter);
    std::string sixty, four;
    for (int i = 0; i < 60; ++i) sixty += letter;
    for (int i = 0; i < 4; ++i) four += letter;
    ASSERT_TRUE(NewTable(tkLookup, 1, 1, sixty));
    TTableColumn& column = *Tables.Display(tkLookup).Shown->Columns[0];
    column.IsString = 1;
    column.FormatStyle = 4;
    // A string cell holds a number that stands for the stored text, so the column has to be marked
    // as a string column for it to be read back as text.
    column.Values[0] = StoreExactStringValue(sixty);
    EXPECT_EQ(Text(tkLookup, 1, 1), sixty);
    std::string text;
    uint8_t entered = 0;
    EXPECT_EQ(GetMyCell(tkLookup, 0, -2, kWantEither, entered, 4, text, 1), -2);
    EXPECT_EQ(text, four);
    // The newest table is last in the list, so the list's size is its tab number. Deleting it lets
    // the next letter start afresh.
    DeleteSingleTable(tkLookup, static_cast<int32_t>(Tables.List(tkLookup).size()));
  }
}

TEST_F(TableCellsTest, UncertaintiesFollowTheValuesOfParametricCells) {
  Parametric("Table 1");
  FillRuns();
  Solver.UncertaintyShown = true;
  // Indexed by run, starting at 0: run 2 has 0.4, while run 3 is empty and therefore shows its
  // value without an uncertainty.
  Tables.Display(tkParametric).RunUncertainties = {0.3L, 0.4L, EmptyValue, 0.1L, EmptyValue, EmptyValue};
  TVariableRecord& b = Main().Variable(Tables.ParametricVariables[1]);
  b.Uncertainty = 1;
  b.MeasuredOrder = 0;  // the run's own uncertainty
  TVariableRecord& c = Main().Variable(Tables.ParametricVariables[2]);
  // Relative to the value: 0.02 * 200 gives the 4 shown for run 2.
  c.Uncertainty = 0.02L;
  c.MeasuredOrder = 1;  // a fixed one, relative to the value
  c.Relative = 1;
  EXPECT_EQ(Text(tkParametric, 2, 2),
            "20\u00B1"
            "0.4");
  EXPECT_EQ(Text(tkParametric, 2, 3), "30");
  EXPECT_EQ(Text(tkParametric, 3, 2),
            "200\u00B1"
            "4");
  EXPECT_EQ(Text(tkParametric, 1, 2), "2");
  // The Sum has to be built again now that uncertainties exist. They add up as the root of their
  // squares: 0.09 + 0.16 + 0.01 = 0.26, whose root is 0.5099. The empty one of run 3 adds nothing.
  FillSumAvg(2);
  EXPECT_EQ(Text(tkParametric, 2, 5),
            "100\u00B1"
            "0.5099");
}

TEST_F(TableCellsTest, RegisterEditCommitsNumbersAndKeepsARefusedText) {
  Parametric("Table 1");
  int32_t selectedRow = 0, selectedCol = 0;
  // RegisterEdit uses this hook to put the selection back on the cell whose text it refused.
  TableViewHooks.SelectCell = [&](int32_t, int32_t row, int32_t col) {
    selectedRow = row;
    selectedCol = col;
  };
  // The grid calls take row before column, the opposite of Cell, so this is the cell read as
  // Cell(3, 2) below.
  GridSetEditText(tkParametric, 2, 3, "1.2.3");
  EXPECT_FALSE(RegisterEdit(tkParametric));
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(selectedRow, 2);
  EXPECT_EQ(selectedCol, 3);
  EXPECT_EQ(GridGetEditText(tkParametric, 2, 3), "1.2.3");
  EXPECT_EQ(Cell(3, 2), EmptyValue);

  // Blanks are dropped even between digits, so this text is the number 45, and the edit text is
  // rewritten to match.
  GridSetEditText(tkParametric, 2, 3, " 4 5 ");
  EXPECT_TRUE(RegisterEdit(tkParametric));
  EXPECT_EQ(Cell(3, 2), 45);
  EXPECT_EQ(GridGetEditText(tkParametric, 2, 3), "45");
  // -1 means that no edit is waiting to be committed.
  EXPECT_EQ(Tables.Display(tkParametric).EditRow, -1);
}

TEST_F(TableCellsTest, DeletingTheShownFirstOfThreeTabsShowsTheFormerSecond) {
  Parametric("Table 1");
  // The 6 runs set this table apart from its neighbours, so the row count checked below proves
  // whose size was taken over.
  Parametric("Table 2", 6);
  Parametric("Table 3");
  // A new table is shown at once, so tab 1 has to be chosen before it can be deleted as the shown
  // one.
  ASSERT_TRUE(TabControl1Change(tkParametric, 1));
  DeleteSingleTable(tkParametric, 1);
  const auto& list = Tables.List(tkParametric);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->TabNumber, 1);
  EXPECT_EQ(list[1]->TabNumber, 2);
  EXPECT_EQ(Tables.Display(tkParametric).CurrentTab, 1);
  EXPECT_EQ(Tables.Display(tkParametric).Shown->Name, "Table 2");
  EXPECT_EQ(Tables.TableRows[tkParametric], 6);

  // The higher tab goes first: deleting tab 1 would renumber tab 2 to 1.
  DeleteSingleTable(tkParametric, 2);
  DeleteSingleTable(tkParametric, 1);
  EXPECT_FALSE(Tables.Display(tkParametric).Exists);
  // The row count of a kind without a table is -10 and not 0, so code that tests for a table must
  // not compare it with zero.
  EXPECT_EQ(Tables.TableRows[tkParametric], -10);
  EXPECT_EQ(Tables.TableCols[tkParametric], 0);
  EXPECT_TRUE(Tables.ParametricVariables.empty());
}

TEST_F(TableCellsTest, IntegralTabsShowTheirValuePages) {
  ASSERT_TRUE(NewTable(tkIntegral, 2, 2, "Integral"));
  auto& columns = Tables.Display(tkIntegral).Shown->Columns;
  // The outer list holds the pages and the inner one the rows, so page 2 of the first column
  // starts with 3, 4. The second column has a single page.
  columns[0]->PageValues = {{1, 2, 0, 0}, {3, 4, 0, 0}};
  columns[1]->PageValues = {{5, 6, 0, 0}};
  // Choosing a tab copies that page into Values. The second column is still empty afterwards
  // because page 1 had not been shown yet either.
  ASSERT_TRUE(TabControl1Change(tkIntegral, 2));
  EXPECT_EQ(columns[0]->Values[1], 4);
  // A column without that page keeps what it showed.
  EXPECT_EQ(columns[1]->Values[0], EmptyValue);
  ASSERT_TRUE(TabControl1Change(tkIntegral, 1));
  EXPECT_EQ(columns[0]->Values[0], 1);
  EXPECT_EQ(columns[1]->Values[1], 6);
}

TEST_F(TableCellsTest, DeletingATabThatIsNotShownKeepsTheShownTable) {
  Parametric("Table 1");
  Parametric("Table 2", 6);
  Parametric("Table 3", 2);
  // The shown table was tab 3 and moves up to 2, so the current tab has to change although the
  // table on display does not.
  DeleteSingleTable(tkParametric, 1);
  EXPECT_EQ(Tables.Display(tkParametric).CurrentTab, 2);
  EXPECT_EQ(Tables.Display(tkParametric).Shown->Name, "Table 3");
  EXPECT_EQ(Tables.TableRows[tkParametric], 2);
  int32_t rows = 0, cols = 0;
  // Gives the size of a table that is not shown; tab 1 is now the former second one with 6 runs.
  MultipleTableRowsCols(tkParametric, 1, rows, cols);
  EXPECT_EQ(rows, 6);
  EXPECT_EQ(cols, 3);
}

// ---- The Arrays table -------------------------------------------------------------

class ArraysTableTest : public TableCellsTest {
 protected:
  // An array element is an ordinary variable whose name carries its indices. It is also entered in
  // the variable order under that name.
  void Element(const std::string& name, Extended value, const std::string& units = {}) {
    const int32_t index = FindOrAddVariable(name, 0);
    AddToVariableOrder(index, name);
    Main().Variable(index).Value = value;
    Main().Variable(index).Units = units;
  }
  std::vector<std::string> Headers() {
    std::vector<std::string> h;
    for (const auto& c : Tables.Display(tkArrays).Shown->Columns) h.push_back(c->Header);
    return h;
  }
  Extended ArrayCell(int32_t column, int32_t row) {
    std::string text;
    uint8_t entered = 0;
    return GetMyCell(tkArrays, 0, row, kWantEither, entered, 255, text, column);
  }
};

TEST_F(ArraysTableTest, OneRowPerIndexFromTheLowest) {
  // Index 0 is added last, so the lowest index has to be searched for and not taken from the first
  // element. Row 1 then holds X[0] and row 4 holds X[3] = 30.
  for (int i : {1, 2, 3, 0}) Element("X[" + std::to_string(i) + "]", 10 * i, "m");
  // A variable without an index gets no column.
  Element("z", 5);
  BuildArraysTable(false);
  ASSERT_TRUE(Tables.Display(tkArrays).Exists);
  EXPECT_EQ(Tables.TableRows[tkArrays], 4);
  EXPECT_EQ(Tables.LowestArrayIndex, 0);
  EXPECT_EQ(Headers(), std::vector<std::string>{"X[i]\r[m]"});
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(ArrayCell(1, row), 10 * (row - 1));
}

TEST_F(ArraysTableTest, TwoDimensionalArraysGiveAColumnPerSecondIndex) {
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j)
      Element("Y[" + std::to_string(i) + "," + std::to_string(j) + "]", 10 * i + j);
  BuildArraysTable(false);
  EXPECT_EQ(Headers(), (std::vector<std::string>{"Y[i,1]", "Y[i,2]", "Y[i,3]"}));
  // The column follows the second index and the row the first: Y[2,3] = 10 * 2 + 3.
  EXPECT_EQ(ArrayCell(3, 2), 23);
}

TEST_F(ArraysTableTest, RebuildKeepsTheUsersColumnsAndAppendsNewArrays) {
  Element("X[1]", 1);
  Element("W[1]", 2);
  BuildArraysTable(false);
  ASSERT_EQ(Headers(), (std::vector<std::string>{"X[i]", "W[i]"}));
  Tables.Display(tkArrays).Shown->Columns[1]->Colour = 3;
  Tables.Display(tkArrays).Shown->Columns[1]->FormatStyle = 1;
  // B is created before A, yet A comes first among the appended columns. Both stand behind X and
  // W, whose places the user already knows.
  Element("B[1]", 4);
  Element("A[1]", 3);
  BuildArraysTable(false);
  EXPECT_EQ(Headers(), (std::vector<std::string>{"X[i]", "W[i]", "A[i]", "B[i]"}));
  EXPECT_EQ(Tables.Display(tkArrays).Shown->Columns[1]->Colour, 3);
  EXPECT_EQ(Tables.Display(tkArrays).Shown->Columns[1]->FormatStyle, 1);
  EXPECT_EQ(ArrayCell(3, 1), 3);
}

TEST_F(ArraysTableTest, NoArraysLeaveNoWindowAndSaveQuestionWhileRecording) {
  Element("X[1]", 1);
  Options.UseArraysWindow = 1;
  Automation.MacroRecording = true;
  std::string caption;
  // Stands in for the save dialog: it fills in the file name and the append choice, and true means
  // that the user accepted.
  TableViewHooks.AskSaveAppend = [&](const std::string& c, std::string& file, bool& append) {
    caption = c;
    file = "arrays.txt";
    append = true;
    return true;
  };
  BuildArraysTable(true);
  EXPECT_EQ(caption, "Save Arrays Table Results in File");
  EXPECT_EQ(gMacroLines, std::vector<std::string>{"SaveArrays arrays.txt  /APPEND"});

  // Renaming the only element to a name without an index leaves no array, so the next build
  // removes the table.
  Main().Variable(1).Name = "x1";
  BuildArraysTable(true);
  EXPECT_FALSE(Tables.Display(tkArrays).Exists);
  // The fixture does not reset this option, so the test has to.
  Options.UseArraysWindow = 0;
}

}  // namespace
}  // namespace kyv::testing
