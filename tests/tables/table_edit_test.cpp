// Editing tables without a window: the clipboard text, paste, delete and
// insert of rows and columns, the one-step undo, and the text table file.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/automation_state.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "core/options.h"
#include "core/string_values.h"
#include "model/compile_state.h"
#include "model/variables.h"
#include "support/model_fixture.h"
#include "tables/table_edit_fixture.h"
#include "support/program_folder.h"
#include "tables/table_cells.h"
#include "tables/table_edit.h"
#include "tables/table_model.h"
#include "tables/table_save.h"

namespace kyv::testing {
namespace {

// Checks table editing at the level below the dialogs: text going out to the clipboard or a file,
// text coming in by paste, and rows and columns being removed or opened up. A test builds a small
// table whose values show their origin, runs one or more edits on the displayed tab and reads the
// cells back. Selections are given as left column, top row, right column, bottom row, whereas
// paste positions are given row first. Undo holds one step and swaps with the present table, so
// calling it twice returns to the edited state.
class TableEditTest : public TableEditingTest {
 protected:

  // A Parametric table over a, b, c; cell (r, c) holds 10 r + c, entered in column 1.
  void Parametric(int32_t runs, const std::string& name = "Table 1") {
    std::vector<int16_t> vars;
    // These are the first variables of a fresh model, so a, b and c get the numbers 1, 2 and 3,
    // which later tests use directly.
    for (const char* n : {"a", "b", "c"})
      vars.push_back(static_cast<int16_t>(FindOrAddVariable(n, 0)));
    ASSERT_TRUE(NewTable(tkParametric, runs, 3, name, vars));
    for (int32_t r = 1; r <= runs; ++r)
      for (int32_t c = 1; c <= 3; ++c) SetmyCell(tkParametric, 0, -1, c == 1 ? 1 : 0, c, r, 10 * r + c);
  }
  // Reads through GetMyCell, not from the array, and accepts entered and other cells alike. The
  // text and the flag it also returns are dropped.
  Extended Cell(int32_t kind, int32_t column, int32_t row) {
    std::string text;
    uint8_t entered = 0;
    return GetMyCell(kind, 0, row, kWantEither, entered, 255, text, column);
  }
  uint8_t Entered(int32_t kind, int32_t column, int32_t row) {
    return DisplayedColumn(kind, column)->Entered[row - 1];
  }
};

TEST_F(TableEditTest, CopyWritesTabsAndLineEndsHeadersAndTheMacroLine) {
  Parametric(3);
  // Variable 1 is a, so its units appear in brackets below the name when headers are copied.
  Main().Variable(1).Units = "kJ/kg";
  EXPECT_EQ(TableSelectionText(tkParametric, {1, 1, 2, 2}, false), "11\t12\r\n21\t22");
  // Headers take two lines, names and then units. The units line is written even when no column
  // has units, leaving a lone tab here. No line end follows the last row.
  EXPECT_EQ(TableSelectionText(tkParametric, {2, 2, 3, 3}, true), "b\tc\r\n\t\r\n22\t23\r\n32\t33");
  EXPECT_EQ(TableSelectionText(tkParametric, {1, 3, 1, 3}, true), "a\r\n[kJ/kg]\r\n31");
  // A selection past the last column stops at it.
  EXPECT_EQ(TableSelectionText(tkParametric, {3, 1, 9, 1}, false), "13");

  Automation.MacroRecording = true;
  CopytoClip(tkParametric, {1, 1, 2, 2}, false);
  EXPECT_EQ(ui.clipboard, "11\t12\r\n21\t22");
  // The macro line gives the corners row first, the reverse of the selection's order.
  EXPECT_EQ(RecordedLines, std::vector<std::string>{"Copy ParametricTable 'Table 1' R1 C1:R2 C2"});

  ASSERT_TRUE(NewTable(tkLookup, 2, 2, "Lk"));
  // A carriage return in a Lookup header divides it: the part before it goes on the name line, the
  // part after it on the units line.
  DisplayedColumn(tkLookup, 1)->Header = "T\r[C]";
  EXPECT_EQ(TableSelectionText(tkLookup, {1, 1, 2, 1}, true), "T\tColumn2\r\n[C]\t\r\n\t");
}

TEST_F(TableEditTest, PasteWritesRowsUntilTheTableEndsAndMendsItsInput) {
  Parametric(4);
  // Starts at row 3, column 2 of a table with 4 rows, so the third line, 5 and 6, has no row to go
  // to. It is dropped and the paste still succeeds.
  ASSERT_TRUE(PasteText(tkParametric, "1\t2\r\n3\t4\r\n5\t6\r\n", 3, 2));
  EXPECT_EQ(Cell(tkParametric, 2, 3), 1);
  EXPECT_EQ(Cell(tkParametric, 3, 4), 4);
  EXPECT_EQ(Cell(tkParametric, 2, 2), 22);  // nothing above the start
  // Column b was not entered before; pasting a value makes the cell count as entered.
  EXPECT_EQ(Entered(tkParametric, 2, 3), 1);
  // Beyond the last column fields are skipped; LF alone ends a line too.
  ASSERT_TRUE(PasteText(tkParametric, "7\t8\t9\n\t5", 1, 2));
  EXPECT_EQ(Cell(tkParametric, 2, 1), 7);
  EXPECT_EQ(Cell(tkParametric, 3, 1), 8);
  // The second line begins with a tab, so its first field is empty. That empties the cell and
  // takes its entered flag away instead of leaving the old 22.
  EXPECT_EQ(Cell(tkParametric, 2, 2), EmptyValue);
  EXPECT_EQ(Entered(tkParametric, 2, 2), 0);
  // A copied value with its uncertainty pastes as the value.
  ASSERT_TRUE(PasteText(tkParametric,
                        "2.5\u00B1"
                        "0.1",
                        1, 1));
  EXPECT_EQ(Cell(tkParametric, 1, 1), 2.5L);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(TableEditTest, PasteUnderTheDecimalCommaAndOfStrings) {
  // With the comma as decimal sign, "1,5" is one number and only the tab divides the fields.
  SetDecimalSeparator(',');
  ASSERT_TRUE(NewTable(tkLookup, 3, 2, "Lk"));
  DisplayedColumn(tkLookup, 2)->FormatStyle = kStyleString;
  ASSERT_TRUE(PasteText(tkLookup, "1,5\t  steam  ", 1, 1));
  EXPECT_EQ(Cell(tkLookup, 1, 1), 1.5L);
  // A string keeps its text as the clipboard holds it, blanks and all.
  const Extended s = DisplayedColumn(tkLookup, 2)->Values[0];
  // A string cell holds the number of a stored text, so its value has to be looked up before it
  // can be compared.
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(s)), "  steam  ");
  EXPECT_EQ(Entered(tkLookup, 2, 1), 1);
  // Copied and pasted into the next row, the cells are what they were.
  ASSERT_TRUE(PasteText(tkLookup, TableSelectionText(tkLookup, {1, 1, 2, 1}, false), 2, 1));
  EXPECT_EQ(Cell(tkLookup, 1, 2), 1.5L);
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(DisplayedColumn(tkLookup, 2)->Values[1])),
            "  steam  ");
}

// A value the user enters or pastes into a Lookup table changes what the
// equations may read: their solution goes. A value the equations write
// themselves, or a Parametric cell, leaves it.
TEST_F(TableEditTest, AnEnteredOrPastedLookupValueTakesTheSolutionAway) {
  Parametric(2);
  ASSERT_TRUE(NewTable(tkLookup, 2, 2, "Lk"));
  // Each step names an action and says whether the equations' solution should still be available
  // after it.
  const struct {
    const char* what;
    std::function<void()> act;
    bool solutionStays;
  } steps[] = {
      {"written by the equations", [] { SetmyCell(tkLookup, 0, 0, 0, 1, 1, 7); }, true},
      {"pasted into Parametric", [] { ASSERT_TRUE(PasteText(tkParametric, "5", 1, 1)); }, true},
      {"typed",
       [] {
         // Setting the edit text does not finish the entry; RegisterEdit takes it into the table,
         // so both calls are needed.
         GridSetEditText(tkLookup, 2, 1, "8");
         ASSERT_TRUE(RegisterEdit(tkLookup));
       },
       false},
      {"pasted", [] { ASSERT_TRUE(PasteText(tkLookup, "9", 1, 2)); }, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // Set again before every step, since the one before may have cleared it.
    Compile.SolutionAvailable = true;
    step.act();
    EXPECT_EQ(Compile.SolutionAvailable, step.solutionStays);
  }
  // The flag is global, so it is put back for whatever runs next.
  Compile.SolutionAvailable = false;
}

TEST_F(TableEditTest, PasteOfANonNumberEmptiesTheCellStopsAndRecordsNothing) {
  Parametric(3);
  ui.clipboard = "1\r\nabc\r\n3";
  Automation.MacroRecording = true;
  // The paste stops at the second line: "abc" empties run 2, and run 3 keeps its old 31. Although
  // recording is on, a failed paste leaves no macro line.
  EXPECT_FALSE(Paste(tkParametric, 1, 1));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "A non-numeric character was encountered while attempting to paste 'abc' in row 2 "
            "column 1.  If this column is to contain string data, click in the column header and "
            "set the format style to String.");
  EXPECT_EQ(Cell(tkParametric, 1, 2), EmptyValue);
  EXPECT_EQ(Cell(tkParametric, 1, 3), 31);  // the rest is not pasted
  EXPECT_TRUE(RecordedLines.empty());
  ui.clipboard = "5";
  EXPECT_TRUE(Paste(tkParametric, 2, 1));
  EXPECT_EQ(RecordedLines, std::vector<std::string>{"Paste Parametric 'Table 1' R2 C1"});
}

TEST_F(TableEditTest, PasteKeepsTheSumRowInStep) {
  Options.TableSumRow = 1;
  Parametric(2);
  // Computes the sum once before the paste. It is 11 + 21 = 32 then, so the 121 found below shows
  // that the paste computed it anew.
  FillSumAvg(1);
  ASSERT_TRUE(PasteText(tkParametric, "100", 1, 1));
  EXPECT_EQ(Cell(tkParametric, 1, 3), 100 + 21);
}

TEST_F(TableEditTest, DeletingRowsMovesLaterRowsUpAndUndoGoesBothWays) {
  Parametric(5);
  Tables.Display(tkParametric).Shown->RowInfo[3].Border = 1;  // under run 4
  // The selection spans all three columns of runs 2 and 3. Full width is what makes Clear delete
  // the rows.
  EXPECT_EQ(Clear(tkParametric, {1, 2, 3, 3}), TClearResult::RowsDeleted);
  EXPECT_EQ(Tables.TableRows[tkParametric], 3);
  EXPECT_EQ(Tables.ParametricRunRange[1], 3);
  EXPECT_EQ(Cell(tkParametric, 1, 2), 41);
  EXPECT_EQ(Cell(tkParametric, 3, 3), 53);
  EXPECT_EQ(Entered(tkParametric, 1, 2), 1);
  EXPECT_EQ(Entered(tkParametric, 2, 2), 0);
  // RowInfo counts from 0. The border set at index 3 for run 4 is now at index 1, as that run has
  // become run 2.
  EXPECT_EQ(Tables.Display(tkParametric).Shown->RowInfo[1].Border, 1);

  ASSERT_TRUE(Undo(tkParametric));
  EXPECT_EQ(Tables.TableRows[tkParametric], 5);
  EXPECT_EQ(Tables.Display(tkParametric).Shown->RowCount, 5);
  EXPECT_EQ(Cell(tkParametric, 1, 2), 21);
  EXPECT_EQ(Cell(tkParametric, 1, 5), 51);
  // The first Undo kept the table it replaced, so the second one brings the deletion back.
  ASSERT_TRUE(Undo(tkParametric));
  EXPECT_EQ(Tables.TableRows[tkParametric], 3);
  EXPECT_EQ(Cell(tkParametric, 1, 2), 41);
  // A new tab drops the copy.
  Parametric(2, "Table 2");
  EXPECT_FALSE(Undo(tkParametric));
}

TEST_F(TableEditTest, InsertRowsOpensEmptyRowsByKind) {
  Parametric(3);
  // The first number is the row to insert after, the second how many: runs 2 and 3 are new and the
  // old run 2 becomes run 4. A 0, as used below, inserts at the top.
  ASSERT_TRUE(InsertRows(tkParametric, 1, 2));
  EXPECT_EQ(Tables.TableRows[tkParametric], 5);
  EXPECT_EQ(Cell(tkParametric, 1, 1), 11);
  EXPECT_EQ(Cell(tkParametric, 1, 2), EmptyValue);
  EXPECT_EQ(Entered(tkParametric, 1, 3), 0);
  EXPECT_EQ(Cell(tkParametric, 1, 4), 21);
  EXPECT_EQ(Cell(tkParametric, 1, 5), 31);
  // The value array is two entries longer than the number of runs: 5 + 2 = 7.
  EXPECT_EQ(DisplayedColumn(tkParametric, 1)->ValueCount(), 7);
  ASSERT_TRUE(InsertRows(tkParametric, 0, 1));
  EXPECT_EQ(Cell(tkParametric, 1, 2), 11);
  ASSERT_TRUE(NewTable(tkLookup, 2, 1, "Lk"));
  ASSERT_TRUE(InsertRows(tkLookup, 2, 1));
  // An inserted Lookup row counts as entered, while the inserted Parametric runs above do not.
  EXPECT_EQ(Entered(tkLookup, 1, 3), 1);
}

TEST_F(TableEditTest, DeletingColumnsAndWholeTables) {
  Parametric(3);
  // Columns 1 and 2 are selected over their full height, so they are deleted as columns. The
  // remaining c is numbered 1 again but keeps its variable 3.
  EXPECT_EQ(Clear(tkParametric, {1, 1, 2, 3}), TClearResult::ColumnsDeleted);
  EXPECT_EQ(Tables.TableCols[tkParametric], 1);
  EXPECT_EQ(DisplayedColumn(tkParametric, 1)->Number, 1);
  EXPECT_EQ(Cell(tkParametric, 1, 1), 13);
  EXPECT_EQ(Tables.ParametricVariables, std::vector<int16_t>{3});
  // The last column of the only table takes the window.
  DeleteColumn(tkParametric, 1);
  EXPECT_FALSE(Tables.Display(tkParametric).Exists);
  EXPECT_TRUE(Tables.List(tkParametric).empty());

  // The whole table asks first.
  Parametric(2);
  ui.answers = {platform::mrCancel};
  // Selecting everything is both full width and full height; it is treated as deleting the table,
  // which asks first.
  EXPECT_EQ(Clear(tkParametric, SelectAll(tkParametric)), TClearResult::Refused);
  EXPECT_EQ(ui.boxes.back().text, "Delete existing Parametric table?");
  EXPECT_TRUE(Tables.Display(tkParametric).Exists);
  ui.answers = {platform::mrOk};
  EXPECT_EQ(Clear(tkParametric, SelectAll(tkParametric)), TClearResult::TableDeleted);
  EXPECT_FALSE(Tables.Display(tkParametric).Exists);

  // Arrays tables only beep; a selection of part of rows and columns does nothing.
  ASSERT_TRUE(NewTable(tkArrays, 2, 2, ""));
  ui.now += 5000;
  // Earlier steps may have beeped, so the count is compared with its value just before the call.
  const int beeps = ui.beeps;
  EXPECT_EQ(Clear(tkArrays, SelectAll(tkArrays)), TClearResult::Nothing);
  EXPECT_EQ(ui.beeps, beeps + 1);
  Parametric(3);
  // A single inner cell is neither whole rows nor whole columns, so Clear leaves it alone; Cut
  // would empty it.
  EXPECT_EQ(Clear(tkParametric, {2, 2, 2, 2}), TClearResult::Nothing);
  EXPECT_EQ(Tables.TableRows[tkParametric], 3);
}

TEST_F(TableEditTest, CutCopiesThenEmptiesTheSelection) {
  Parametric(3);
  Cut1Click(tkParametric, {2, 1, 3, 2});
  EXPECT_EQ(ui.clipboard, "12\t13\r\n22\t23");
  // Checks one cell inside the selection and two neighbours, one to the left and one below, which
  // have to keep their values.
  EXPECT_EQ(Cell(tkParametric, 2, 2), EmptyValue);
  EXPECT_EQ(Cell(tkParametric, 1, 2), 21);
  EXPECT_EQ(Cell(tkParametric, 2, 3), 32);
  ASSERT_TRUE(Undo(tkParametric));
  EXPECT_EQ(Cell(tkParametric, 2, 2), 22);
}

TEST_F(TableEditTest, ReleaseLookupEquationTextsDropsOnlyTheirTexts) {
  TEquationRecord* lookup = Equation("x=lookup('t',1,1)");
  // Names no equation, so it has to follow directly after the one it is meant for, before the next
  // is made.
  AppendCode(op::kLookupCol);
  TEquationRecord* plain = Equation("y=2", {"y"});
  ReleaseLookupEquationTexts();
  EXPECT_EQ(lookup->Text, "");
  EXPECT_NE(plain->Text, "");
}

// The width sets the precision. Sign place, first digit, point and the six characters of the
// exponent take 9, so width 14 leaves 5 decimals and width 20 leaves 11.
TEST(FixedWidthNumber, WritesTheTextTableForm) {
  EXPECT_EQ(FixedWidthNumber(1.5L, 14), " 1.50000E+0000");
  EXPECT_EQ(FixedWidthNumber(-0.00125L, 14), "-1.25000E-0003");
  // An empty cell has no form of its own here: its marker value is written like any other number.
  EXPECT_EQ(FixedWidthNumber(EmptyValue, 14), " 9.99000E+3998");
  EXPECT_EQ(FixedWidthNumber(1.5L, 20), " 1.50000000000E+0000");
}

TEST_F(TableEditTest, SaveTableWritesHeadersAndRowsWithoutTheSumRow) {
  TempProgramFolder folder;
  Options.TableSumRow = 1;
  Parametric(2);
  FillSumAvg(1);
  ASSERT_TRUE(SaveTable(tkParametric, folder.Path("t.txt"), false));
  // The sums were computed, yet the file ends after the two runs.
  EXPECT_EQ(folder.Read("t.txt"),
            "a\tb\tc\r\n"
            " 1.10000E+0001\t 1.20000E+0001\t 1.30000E+0001\r\n"
            " 2.10000E+0001\t 2.20000E+0001\t 2.30000E+0001\r\n");
  // Appending keeps what was there.
  ASSERT_TRUE(SaveTable(tkParametric, folder.Path("t.txt"), true));
  // One copy is 7 bytes of header and two lines of 3 * 14 + 2 tabs + 2 = 46, together 99.
  // Appending writes the header line again, hence exactly double.
  EXPECT_EQ(folder.Read("t.txt").size(), 2 * 99u);

  // A .csv name takes the list separator; an empty string cell is an empty field.
  ASSERT_TRUE(NewTable(tkLookup, 2, 2, "Lk"));
  TTableColumn& c1 = *DisplayedColumn(tkLookup, 1);
  c1.Header = "T\r[C]";
  TTableColumn& c2 = *DisplayedColumn(tkLookup, 2);
  c2.FormatStyle = kStyleString;
  c2.IsString = 1;
  // Only the first row gets a string; the second stays untouched to show the empty field after the
  // comma.
  c2.Values[0] = StoreStringValue("water");
  c1.Values[0] = 1.5;
  c1.Values[1] = 2;
  ASSERT_TRUE(SaveTable(tkLookup, folder.Path("x.csv"), false));
  EXPECT_EQ(folder.Read("x.csv"),
            "T[C],Column2\r\n 1.50000E+0000,water\r\n 2.00000E+0000,\r\n");
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(TableEditTest, SaveTableReportsAFailedWriteAndKeepsTheOldFile) {
  TempProgramFolder folder;
  // 200 lines of 46 bytes are far more than the 1000 bytes allowed below, so the write is bound to
  // fail part of the way.
  Parametric(200);
  folder.Write("t.txt", "old");
  {
    // The limit lasts until the end of this block, so the checks after it run without it.
    FileSizeLimit limit(1000);
    EXPECT_FALSE(SaveTable(tkParametric, folder.Path("t.txt"), false));
  }
  EXPECT_EQ(folder.Read("t.txt"), "old");
  ASSERT_EQ(ui.boxes.size(), 1u);
  // A file larger than may be written is a full disk to its writer, as
  // every other writer says.
  EXPECT_EQ(ui.boxes[0].text, "File error 101:  Disk full");
  // The failure is also left in the shared error state, with the same text the user was shown.
  EXPECT_EQ(Err.CalcErrorCode, kErrComposed);
  EXPECT_EQ(Err.CalcErrorText, "File error 101:  Disk full");
  // The old file is the only entry, so the failed write left no partial file next to it.
  EXPECT_EQ(folder.EntryCount(), 1u);
}

}  // namespace
}  // namespace kyv::testing
