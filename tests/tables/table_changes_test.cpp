// What the table dialogs do to the store, without the dialogs: the Alter
// Values series, sorting, the tab changes and the column format and move.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/automation_state.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "core/options.h"
#include "core/string_values.h"
#include "model/variables.h"
#include "support/model_fixture.h"
#include "tables/table_edit_fixture.h"
#include "tables/alter_values.h"
#include "tables/table_cells.h"
#include "tables/table_edit.h"
#include "tables/table_layout.h"
#include "tables/table_model.h"
#include "tables/table_sort.h"

namespace kyv::testing {
namespace {

// Results are read through DisplayedColumn, so every check sees the table that is shown at that
// moment. After creating, moving or switching a tab, a test has to know which one that is.
class TableChangesTest : public TableEditingTest {
 protected:
  void Parametric(int32_t runs, const std::string& name = "Table 1") {
    std::vector<int16_t> vars;
    for (const char* n : {"T", "b", "c"})
      vars.push_back(static_cast<int16_t>(FindOrAddVariable(n, 0)));
    ASSERT_TRUE(NewTable(tkParametric, runs, 3, name, vars));
  }
  // Copies only the table's rows, as Values may be longer than the row count. The result is a
  // snapshot that later changes to the column do not reach.
  std::vector<Extended> Column(int32_t kind, int32_t column) {
    const TTableColumn* c = DisplayedColumn(kind, column);
    return {c->Values.begin(), c->Values.begin() + Tables.TableRows[kind]};
  }
};

TEST_F(TableChangesTest, AlterValuesGeneratesTheSeriesOfEachMode) {
  // The field a is the first value; b is the last value, the increment or the multiplier,
  // depending on the mode. The kind counts only when pattern is true.
  struct Case {
    int32_t mode;
    bool pattern;
    int32_t kind;
    int32_t first, last;
    const char* a;
    const char* b;
    std::vector<Extended> want;
  };
  const Extended E = EmptyValue;
  // With a repeated pattern of 5 rows the step is (9 - 0) / 4 = 2.25, and row 6 starts again at 0.
  // An applied pattern holds each value for 5 rows instead, so an increment of 10 gives five times
  // 0 and then five times 10.
  const std::vector<Case> cases = {
      {amLastValue, false, 0, 1, 10, "0", "9", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {amLastValue, true, apRepeat, 1, 10, "0", "9", {0, 2.25, 4.5, 6.75, 9, 0, 2.25, 4.5, 6.75, 9}},
      {amIncrement, true, apApply, 1, 10, "0", "10", {0, 0, 0, 0, 0, 10, 10, 10, 10, 10}},
      {amMultiplier, false, 0, 2, 4, "1", "2", {E, 1, 2, 4, E, E, E, E, E, E}},
      // A range shorter than the pattern: every row gets the first value.
      {amLastValue, true, apApply, 2, 4, "3", "9", {E, 3, 3, 3, E, E, E, E, E, E}},
      {amLastValue, true, apApply, 3, 3, "3", "9", {E, E, 3, E, E, E, E, E, E, E}},
      // First row after the last writes nothing.
      {amLastValue, false, 0, 6, 5, "3", "9", {E, E, E, E, E, E, E, E, E, E}},
  };
  for (const Case& k : cases) {
    // A new table for each case, so that rows outside the range are known to be empty and an E in
    // the expected series proves that they were not written.
    Parametric(10);
    TAlterValuesModel m;
    ASSERT_TRUE(AlterValuesOpen(m, tkParametric, 1, ClearSelection(), 11));
    m.Mode = k.mode;
    m.Pattern = k.pattern;
    m.PatternKind = k.kind;
    m.PatternRows = 5;
    m.FirstRow = k.first;
    m.LastRow = k.last;
    m.FirstValue = k.a;
    m.IncOrLast = k.b;
    EXPECT_EQ(AlterValuesApply(m), TAlterFault::None);
    EXPECT_EQ(Column(tkParametric, 1), k.want) << "mode " << k.mode << " rows " << k.first;
    const TTableColumn& c = *DisplayedColumn(tkParametric, 1);
    // The column remembers whether a pattern was used.
    EXPECT_EQ(c.AlterRepeat, k.pattern ? 1 : 0);
    // Without this the next table would become a further tab beside the old one.
    DisposeAll(tkParametric);
  }
}

// Ten additions of 0.4 from -2 leave -5.421E-20 where the user asked for 0.
TEST_F(TableChangesTest, AlterValuesStepsThroughZeroExactly) {
  for (const bool pattern : {false, true}) {
    Parametric(10);
    TAlterValuesModel m;
    ASSERT_TRUE(AlterValuesOpen(m, tkParametric, 1, ClearSelection(), 11));
    m.Mode = amIncrement;
    m.Pattern = pattern;
    m.PatternKind = apRepeat;
    m.PatternRows = 8;
    // Row 6 is -2 + 5 * 0.4 = 0. As 0.4 has no exact binary form, repeated adding drifts; the
    // check is for exactly 0, with no tolerance.
    m.FirstValue = "-2";
    m.IncOrLast = "0.4";
    ASSERT_EQ(AlterValuesApply(m), TAlterFault::None);
    const std::vector<Extended> got = Column(tkParametric, 1);
    EXPECT_EQ(got[5], 0.0L) << "pattern " << pattern;
    if (pattern) {
      // The pattern is 8 rows long, so row 9 starts again at the first value and must not carry
      // the series on.
      EXPECT_EQ(got[8], -2.0L);
    }
    DisposeAll(tkParametric);
  }
}

TEST_F(TableChangesTest, AlterValuesOpensFromTheTableRecordsAndRefusesBadNumbers) {
  Parametric(10);
  // Row r holds 2 * r and counts as entered, so the flag checked near the end has something to
  // lose.
  for (int32_t r = 1; r <= 10; ++r) SetmyCell(tkParametric, 0, -1, 1, 1, r, 2 * r);
  TAlterValuesModel m;
  // The selection gives left column, top row, right column and bottom row. Rows 3 to 5 hold 6 to
  // 10, which become the proposed first and last values.
  ASSERT_TRUE(AlterValuesOpen(m, tkParametric, 1, {1, 3, 1, 5}, 11));
  EXPECT_EQ(m.Caption, "T:  Column 1");
  EXPECT_EQ(m.FirstRow, 3);
  EXPECT_EQ(m.LastRow, 5);
  EXPECT_EQ(m.FirstValue, "6");
  EXPECT_EQ(m.IncOrLast, "10");
  m.Mode = amIncrement;
  // Changing the mode converts the second number as well: from 6 to 10 over two steps is an
  // increment of 2.
  AlterValuesModeChanged(m);
  EXPECT_EQ(m.IncOrLast, "2");

  m.FirstValue = "x";
  EXPECT_EQ(AlterValuesApply(m), TAlterFault::FirstValue);
  m.FirstValue = "0";
  // An empty text is refused like one that is not a number.
  m.IncOrLast = "";
  EXPECT_EQ(AlterValuesApply(m), TAlterFault::IncOrLast);
  // Both refusals come before anything is written, so row 3 still holds its 6.
  EXPECT_EQ(Column(tkParametric, 1)[2], 6);

  Automation.MacroRecording = true;
  // Without a selection the range is the whole column, as the recorded Rows=1..10 shows.
  ASSERT_TRUE(AlterValuesOpen(m, tkParametric, 1, ClearSelection(), 11));
  m.FirstValue = "0";
  m.IncOrLast = "9";
  EXPECT_EQ(AlterValuesApply(m), TAlterFault::None);
  // With SetValues off, the same call empties the rows and drops their entered flags, and the line
  // recorded has Clear in place of the numbers.
  m.SetValues = false;
  m.FirstRow = 2;
  m.LastRow = 3;
  EXPECT_EQ(AlterValuesApply(m), TAlterFault::None);
  EXPECT_EQ(RecordedLines, (std::vector<std::string>{"AlterValues  'Table 1'  T  Rows=1..10  First=0 Last=9",
                                              "AlterValues  'Table 1'  T  Rows=2..3  Clear "}));
  EXPECT_EQ(Column(tkParametric, 1)[1], EmptyValue);
  EXPECT_EQ(DisplayedColumn(tkParametric, 1)->Entered[1], 0);
  // A string column has no Alter Values.
  DisplayedColumn(tkParametric, 2)->IsString = 1;
  EXPECT_FALSE(AlterValuesOpen(m, tkParametric, 2, ClearSelection(), 11));
}

TEST_F(TableChangesTest, SortMovesValuesWithTheirFlagsAndRows) {
  Parametric(5);
  const Extended E = EmptyValue;
  const Extended key[] = {3, E, 1, 5, 2};
  for (int32_t r = 1; r <= 5; ++r) {
    // The empty key in row 2 is skipped and not written, so its entered flag stays 0 and can be
    // followed through the sort.
    if (key[r - 1] != E) SetmyCell(tkParametric, 0, -1, 1, 2, r, key[r - 1]);
    // The third column numbers the original rows: 104 belongs to the row with key 5.
    SetmyCell(tkParametric, 0, -1, 0, 3, r, 100 + r);
  }
  Tables.Display(tkParametric).Shown->RowInfo[3].Border = 1;  // under row 4 (key 5)

  TSortModel m = SortOpen(tkParametric, 2);
  // A range of a single row has nothing to sort, and the call reports that by returning false.
  m.TopRow = m.BottomRow = 3;
  EXPECT_FALSE(SortColumn(m));

  m = SortOpen(tkParametric, 2);
  // By default only the key column is sorted. Column 3 keeps its order, so the values of a run no
  // longer stand together.
  ASSERT_TRUE(SortColumn(m));
  EXPECT_EQ(Column(tkParametric, 2), (std::vector<Extended>{1, 2, 3, 5, E}));
  EXPECT_EQ(Column(tkParametric, 3), (std::vector<Extended>{101, 102, 103, 104, 105}));
  const TTableColumn& c2 = *DisplayedColumn(tkParametric, 2);
  EXPECT_EQ(c2.Entered[3], 1);
  EXPECT_EQ(c2.Entered[4], 0);  // the empty cell moved with its flag
  // Undo brings back the original order, which the next sort starts from.
  ASSERT_TRUE(Undo(tkParametric));
  EXPECT_EQ(Column(tkParametric, 2), (std::vector<Extended>{3, E, 1, 5, 2}));

  m.Descending = true;
  // Now whole rows move along with the key. The original rows 2, 4, 1, 5, 3 come out in that
  // order, which column 3 shows as 102, 104, 101, 105, 103. Descending order puts the empty cell
  // first.
  m.AllColumns = true;
  ASSERT_TRUE(SortColumn(m));
  EXPECT_EQ(Column(tkParametric, 2), (std::vector<Extended>{E, 5, 3, 2, 1}));
  EXPECT_EQ(Column(tkParametric, 3), (std::vector<Extended>{102, 104, 101, 105, 103}));
  // The border went along with key 5 from row 4 to row 2; RowInfo counts from 0.
  EXPECT_EQ(Tables.Display(tkParametric).Shown->RowInfo[1].Border, 1);

  // Strings sort by their texts without regard to case, not by the order
  // they were first stored in; empty cells still go last.
  ASSERT_TRUE(NewTable(tkLookup, 5, 1, "Lk"));
  TTableColumn& s = *DisplayedColumn(tkLookup, 1);
  s.IsString = 1;
  s.FormatStyle = kStyleString;
  // Stored in the reverse of their alphabetical order, so a sort by the order of storing would put
  // zeta first. "Beta" with its capital would also come before "alpha" if case counted.
  const Extended zeta = StoreStringValue("zeta");
  const Extended beta = StoreStringValue("Beta");
  const Extended alpha = StoreStringValue("alpha");
  s.Values[0] = alpha;
  s.Values[1] = E;
  s.Values[2] = zeta;
  s.Values[3] = beta;
  // The same text twice, to cover equal keys.
  s.Values[4] = alpha;
  ASSERT_TRUE(SortColumn(SortOpen(tkLookup, 1)));
  EXPECT_EQ(Column(tkLookup, 1), (std::vector<Extended>{alpha, alpha, beta, zeta, E}));
  TSortModel down = SortOpen(tkLookup, 1);
  down.Descending = true;
  ASSERT_TRUE(SortColumn(down));
  EXPECT_EQ(Column(tkLookup, 1), (std::vector<Extended>{E, zeta, beta, alpha, alpha}));
}

TEST_F(TableChangesTest, TabsMoveDuplicateAndDelete) {
  Parametric(3, "A");
  Parametric(3, "B");
  Parametric(3, "C");
  ASSERT_EQ(Tables.Display(tkParametric).CurrentTab, 3);
  // The tab is counted from 0 here, while the caption and TabNumber count from 1.
  EXPECT_EQ(TabInfoCaption(tkParametric, 2), "Information for Parametric Table 3");
  // Renames the shown table and moves it to position 1. The others shift down and are renumbered,
  // and the moved table stays the shown one under its new number.
  ApplyTabInfo(tkParametric, "C2", 1);
  // A reference, not a copy, so the size check after the duplication sees the new table.
  const auto& list = Tables.List(tkParametric);
  std::vector<std::string> names;
  for (const auto& e : list) names.push_back(e->Name + "#" + std::to_string(e->TabNumber));
  EXPECT_EQ(names, (std::vector<std::string>{"C2#1", "A#2", "B#3"}));
  EXPECT_EQ(Tables.Display(tkParametric).CurrentTab, 1);
  EXPECT_EQ(Tables.Display(tkParametric).Shown->Name, "C2");

  // Tab 2 is now the former first table, "A".
  ASSERT_TRUE(TabControl1Change(tkParametric, 2));
  Tables.Display(tkParametric).Shown->Name = "Run set";
  SetmyCell(tkParametric, 0, -1, 1, 1, 2, 42);
  DisplayedColumn(tkParametric, 1)->Colour = 3;
  // The copy goes to the end and becomes the shown table, so the checks that follow read the copy
  // and not its source.
  ASSERT_TRUE(DuplicateTable(tkParametric));
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(Tables.Display(tkParametric).Shown->Name, "Run set (copy)");
  EXPECT_EQ(Tables.Display(tkParametric).CurrentTab, 4);
  EXPECT_EQ(Column(tkParametric, 1)[1], 42);
  EXPECT_EQ(DisplayedColumn(tkParametric, 1)->Entered[1], 1);
  EXPECT_EQ(DisplayedColumn(tkParametric, 1)->Colour, 3);

  ASSERT_TRUE(NewTable(tkLookup, 2, 1, "Only"));
  // Deleting the only tab takes the whole Lookup table away.
  DeleteTab(tkLookup);
  EXPECT_FALSE(Tables.Display(tkLookup).Exists);
  EXPECT_TRUE(Tables.List(tkLookup).empty());
}

TEST_F(TableChangesTest, FormatSetsHeadersFormatsAndMovesColumns) {
  ASSERT_TRUE(NewTable(tkLookup, 2, 3, "Lk"));
  // Each column holds its own number in row 1, which makes it traceable when columns move.
  for (int32_t c = 1; c <= 3; ++c) DisplayedColumn(tkLookup, c)->Values[0] = c;
  TFormatColumnModel m;
  ASSERT_TRUE(FormatColumnOpen(m, tkLookup, 1, {1, 1, 1, 1}, 90));
  EXPECT_EQ(FormatColumnCaption(m), "Format Lookup Table Column 1");
  EXPECT_EQ(m.Title, "Column1");
  // The blanks at both ends are trimmed before the header is built.
  m.Title = " Temperature ";
  m.Units = "degC";
  // The dialog's format constants are not the stored styles: fixed is stored as 1, and
  // exponential, used further down, as 0.
  m.Style = kFormatDlgFixed;
  m.Digits = 2;
  EXPECT_EQ(FormatExample(m), "Format: 1.00");
  EXPECT_FALSE(FormatHeaderTooLong(m));
  bool widths = false;
  FormatColumnApply(m, widths);
  // The flag reports whether a width changed; title, units and format alone leave it false.
  EXPECT_FALSE(widths);
  EXPECT_EQ(DisplayedColumn(tkLookup, 1)->Header, "Temperature\r[degC]");
  EXPECT_EQ(DisplayedColumn(tkLookup, 1)->FormatStyle, 1);
  m.Title = std::string(24, 'x');
  m.Units = "abcdef";
  EXPECT_TRUE(FormatHeaderTooLong(m));
  // What fits is what the stored header holds whole.
  const struct {
    // The whole header may have 30 characters, and units cost three more for the carriage return
    // and the brackets: 23 + 4 + 3 = 30 fits, 24 + 4 + 3 = 31 does not. Without units the title
    // may use all 30.
    std::size_t title, units;
    bool tooLong;
  } lengths[] = {{23, 4, false}, {24, 4, true}, {30, 0, false}, {31, 0, true}};
  for (const auto& c : lengths) {
    m.Title = std::string(c.title, 't');
    m.Units = std::string(c.units, 'u');
    EXPECT_EQ(FormatHeaderTooLong(m), c.tooLong) << c.title << "+" << c.units;
    if (c.tooLong) continue;
    FormatColumnApply(m, widths);
    EXPECT_EQ(DisplayedColumn(tkLookup, 1)->Header,
              m.Title + (c.units ? "\r[" + m.Units + "]" : "")) << c.title << "+" << c.units;
  }
  // Puts back the header that the checks after the next two steps expect.
  m.Title = "Temperature";
  m.Units = "degC";
  FormatColumnApply(m, widths);

  // Several columns: format and width, headers and places stay.
  ASSERT_TRUE(FormatColumnOpen(m, tkLookup, 2, {1, 1, 3, 2}, 90));
  EXPECT_EQ(FormatColumnCaption(m), "Format Columns 1 to 3");
  m.Width = 120;
  m.Colour = 2;
  // A position is ignored when several columns are formatted; the values checked in the loop show
  // that none of them moved.
  m.Position = 1;
  FormatColumnApply(m, widths);
  EXPECT_TRUE(widths);
  for (int32_t c = 1; c <= 3; ++c) {
    EXPECT_EQ(DisplayedColumn(tkLookup, c)->Width, 120);
    EXPECT_EQ(DisplayedColumn(tkLookup, c)->Colour, 2);
    EXPECT_EQ(DisplayedColumn(tkLookup, c)->Values[0], c);
  }
  EXPECT_EQ(DisplayedColumn(tkLookup, 1)->Header, "Temperature\r[degC]");

  // Moving column 1 to 3 renumbers the others and tells the plots.
  std::vector<int32_t> seen;
  // The list is indexed by the old column number and gives the new one, with entry 0 unused: {0,
  // 3, 1, 2} means 1 went to 3, 2 to 1 and 3 to 2.
  ColumnsRenumberedHook = [&](int32_t, const std::vector<int32_t>& n) { seen = n; };
  // This equation names a column of the table by its number, which the move makes wrong. Its text
  // is expected to be empty afterwards.
  TEquationRecord* lookup = Equation("x=lookup('Lk',1,1)");
  AppendCode(op::kLookup);
  MoveColumn(tkLookup, 1, 3);
  // The hook refers to a local list, and the Parametric move further down would call it again.
  ColumnsRenumberedHook = nullptr;
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 3, 1, 2}));
  EXPECT_EQ(DisplayedColumn(tkLookup, 1)->Values[0], 2);
  EXPECT_EQ(DisplayedColumn(tkLookup, 3)->Header, "Temperature\r[degC]");
  for (int32_t c = 1; c <= 3; ++c) {
    EXPECT_EQ(DisplayedColumn(tkLookup, c)->Number, c);
    // In a Lookup table the variable number is just the column's place, so it has to be renumbered
    // with it.
    EXPECT_EQ(DisplayedColumn(tkLookup, c)->Variable, c);
  }
  EXPECT_EQ(lookup->Text, "");

  // A Parametric column's format and units go to its variable.
  Parametric(2);
  ASSERT_TRUE(FormatColumnOpen(m, tkParametric, 2, {2, 1, 2, 1}, 90));
  EXPECT_EQ(FormatColumnCaption(m), "Format Parametric Table Column 2");
  m.Units = "kPa";
  m.Style = kFormatDlgExponential;
  m.Digits = 3;
  FormatColumnApply(m, widths);
  // The column is only a view of its variable, so units and format are looked up there and not in
  // the column.
  EXPECT_EQ(Main().Variable(DisplayedColumn(tkParametric, 2)->Variable).Units, "kPa");
  EXPECT_EQ(Main().Variable(DisplayedColumn(tkParametric, 2)->Variable).Format, 0);

  // A table integral follows its column; the Parametric variables follow the move.
  TEquationRecord* integral = Equation("y=integral(b,T)", {"y"});
  integral->EditExtras().Integrals.push_back(std::make_unique<TIntegralState>());
  integral->Extras().Integrals.back()->ParametricColumn = 1;
  // Taken before the move, because the list of variables is reordered with the columns. The
  // variable of column 1 has to turn up in third place.
  const int16_t first = Tables.ParametricVariables[0];
  MoveColumn(tkParametric, 1, 3);
  EXPECT_EQ(integral->Extras().Integrals.back()->ParametricColumn, 3);
  EXPECT_EQ(Tables.ParametricVariables[2], first);
}

}  // namespace
}  // namespace kyv::testing
