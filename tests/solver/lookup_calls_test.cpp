// The lookup functions on Lookup tabs: cells, fractional rows, empty and
// string cells, the warnings option, the warnings list, the assignment to
// an empty cell, and the tagged heap sort behind INTERPOLATE2D.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/sort_with_tags.h"
#include "core/string_values.h"
#include "model/warnings.h"
#include "solver/solver_fixture.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv::testing {
namespace {

// Solves small programs that read, interpolate and assign Lookup data, then checks the variables,
// the message boxes and the warnings list. The data is either the Pump tab that MakePump builds in
// memory or a text file written to the temporary folder. Tables is global, so the fixture empties
// it before and after each test, and MakePump has to run between SetUp and a Solve that names the
// tab. The last test needs none of this and calls the tagged sort directly on arrays that count
// from 1.
class LookupCallsTest : public SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    Tables = TTableState{};
  }
  void TearDown() override {
    Tables = TTableState{};
    SolverTest::TearDown();
  }
  // "Pump": Q = 0..40, H = 50, 48, 42, 32, 18 with row 4 of H empty in
  // `withGap`, and a string column Name.
  void MakePump(bool withGap = false) {
    ASSERT_TRUE(NewTable(tkLookup, 5, 3, "Pump"));
    // A new table is appended to the list, so the last entry is the one just made.
    TTableEntry& table = *Tables.List(tkLookup).back();
    const char* headers[] = {"Q", "H\r[m]", "Name"};
    // The header carries a unit after a carriage return, yet the lookups find the column by the
    // plain name H.
    for (int c = 0; c < 3; ++c) table.Columns[c]->Header = headers[c];
    table.Columns[2]->IsString = 1;
    const Extended q[] = {0, 10, 20, 30, 40}, h[] = {50, 48, 42, 32, 18};
    const char* names[] = {"off", "low", "mid", "high", "max"};
    for (int32_t row = 1; row <= 5; ++row) {
      SetmyCell(tkLookup, 0, 0, 1, 1, row, q[row - 1]);
      // Cells count from 1 and the arrays from 0. A cell that is not written stays empty, which is
      // how the gap is made.
      if (!(withGap && row == 4)) SetmyCell(tkLookup, 0, 0, 1, 2, row, h[row - 1]);
      // A string cell holds the index of its text in the string table, not the text itself.
      SetmyCell(tkLookup, 0, 0, 1, 3, row, StoreStringValue(names[row - 1]));
    }
  }
  std::string FirstBox() { return ui.boxes.empty() ? std::string() : ui.boxes.front().text; }
};

TEST_F(LookupCallsTest, ReadsCellsOfATab) {
  MakePump(true);
  // Row 2.5 lies halfway between Q = 10 and 20 and gives 15. LOOKUPCELLEMPTY returns 0 for the
  // empty row 4 and 1 for the filled row 5. LOOKUP$ROW ignores case, so 'HIGH' finds "high" in row
  // 4.
  Solve("a = LOOKUP('Pump', 2.5, 1)\n"
        "b = LOOKUP(3, 'H')\n"
        "c = LOOKUPCELLEMPTY('Pump', 4, 'H')\n"
        "d = LOOKUPCELLEMPTY('Pump', 5, 'H')\n"
        "e$ = LOOKUP$('Pump', 3, 'Name')\n"
        "f = LOOKUP$ROW('Pump', 'Name', 'HIGH')\n");
  ASSERT_EQ(FirstBox(), "");
  EXPECT_EQ(Value("a"), 15);
  EXPECT_EQ(Value("b"), 42);
  EXPECT_EQ(Value("c"), 0);
  EXPECT_EQ(Value("d"), 1);
  EXPECT_EQ(GetStringValue(static_cast<int32_t>(Value("e$"))), "mid");
  EXPECT_EQ(Value("f"), 4);
}

TEST_F(LookupCallsTest, EmptyCellsAndMissingStringsStop) {
  const struct {
    const char* equation;
    const char* message;
  } cases[] = {
      {"y = LOOKUP('Pump', 4, 'H')",
       "A non-numeric value was encountered in row 4, column 2 of the Lookup table."},
      // Interpolating down to the empty row reads it.
      {"y = LOOKUP('Pump', 3.5, 2)",
       "A non-numeric value was encountered in row 4, column 2 of the Lookup table."},
      {"y = LOOKUP$ROW('Pump', 'Name', 'none')", "String none was not found in column 3 of the table."},
      {"y = INTERPOLATE1('Pump', 'H', 'Q', Q=35)",
       "Data for H at Q=35 are not provided in table Pump."},
  };
  for (const auto& c : cases) {
    // Tables and solver state would carry over from one case to the next, so the fixture is torn
    // down and set up by hand for each. The boxes are cleared too, because FirstBox returns the
    // oldest one.
    TearDown();
    SetUp();
    ui.boxes.clear();
    MakePump(true);
    Solve(c.equation);
    EXPECT_NE(FirstBox().find(c.message), std::string::npos) << c.equation << "\n" << FirstBox();
  }
}

TEST_F(LookupCallsTest, WarningsOptionDecidesBetweenClampAndStop) {
  MakePump();
  Options.DisplayWarnings = 0;
  // With warnings off, a position outside the table moves to the nearest edge: row 0 reads row 1
  // (Q = 0) and row 9 reads row 5 (H = 18).
  Solve("a = LOOKUP('Pump', 0, 1)\nb = LOOKUP('Pump', 9, 'H')\nc$ = LOOKUP$('Pump', 2, 7)\n");
  ASSERT_EQ(FirstBox(), "");
  EXPECT_EQ(Value("a"), 0);
  EXPECT_EQ(Value("b"), 18);
  // A column beyond the last reads the last.
  EXPECT_EQ(Value("c$"), StoreStringValue("low"));
  EXPECT_TRUE(Warnings.Lines.empty());

  // Setting the fixture up again brings back the default warnings option, under which the same row
  // 0 stops the solve.
  TearDown();
  SetUp();
  MakePump();
  Solve("a = LOOKUP('Pump', 0, 1)\n");
  EXPECT_NE(FirstBox().find("Row 0 is outside the range of the Lookup table."), std::string::npos)
      << FirstBox();
}

TEST_F(LookupCallsTest, ExtrapolationIsListedAsAWarning) {
  MakePump();
  Solve("a = INTERPOLATE1('Pump', 'H', 'Q', Q=45)\nb$ = LOOKUP$('Pump', 1, 5.5)\n");
  ASSERT_EQ(Err.CalcErrorCode, 0) << FirstBox();
  // The line through the last two rows is carried on: the slope is (18 - 32) / 10 = -1.4, so H at
  // 45 is 18 - 1.4 * 5 = 11.
  EXPECT_EQ(Value("a"), 11);
  // Comparing indices works because storing a text again returns the index it already has.
  EXPECT_EQ(Value("b$"), StoreStringValue("off"));
  ASSERT_GE(Warnings.Lines.size(), 4u);
  const std::vector<std::string> expected = {
      "Extrapolation was required for H in Lookup table Pump for Q=45.",
      "Column 5 is outside the range of the Lookup table."};
  for (const std::string& line : expected)
    EXPECT_NE(std::find(Warnings.Lines.begin(), Warnings.Lines.end(), line), Warnings.Lines.end())
        << line;
}

TEST_F(LookupCallsTest, ExtrapolationInAFileNamesTheFile) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kyv-lookup-" + std::to_string(getpid()) + ".txt");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before Solve opens it. The process number in its name keeps parallel runs apart.
  std::ofstream(path, std::ios::binary) << "5 -2\nA3 Q\nA3 H\n0 50\n10 48\n20 42\n30 32\n40 18\n";
  // H falls by 2, 6 and 10 over the first rows, so the second difference is -4 and the third is 0.
  // At Q = -5, half a step before the first row, this gives 50 + 1 - 1.5 = 49.5.
  Solve("a = INTERPOLATE('" + path.string() + "', 'H', 'Q', Q=-5)\n");
  std::filesystem::remove(path);
  ASSERT_EQ(Err.CalcErrorCode, 0) << FirstBox();
  // The cubic through the first four rows, continued below Q = 0.
  EXPECT_NEAR(static_cast<double>(Value("a")), 49.5, 1E-12);
  ASSERT_FALSE(Warnings.Lines.empty());
  EXPECT_EQ(Warnings.Lines[0], "Extrapolation was required for H in Lookup file " +
                                   path.filename().string() + " for Q=-5.");
}

TEST_F(LookupCallsTest, ProcedureFillsAnEmptyCell) {
  MakePump(true);
  Solve("PROCEDURE put(x, i : y)\nLOOKUP('Pump', i, 2) := x^2\ny := LOOKUP('Pump', i, 2)\nEND\n"
        "CALL put(5, 4 : z)\n");
  ASSERT_EQ(FirstBox(), "");
  EXPECT_EQ(Value("z"), 25);
  uint8_t entered = 0;
  std::string text;
  // Reads the cell from the table itself, to show that the assignment outlasts the solve and not
  // just the Procedure call.
  EXPECT_EQ(GetMyCell(tkLookup, 0, 4, kWantNumber, entered, 255, text, 2), 25);
}

// A Function read the cell before a Procedure assigned it; called again
// with the same argument, it reads the new value.
TEST_F(LookupCallsTest, AFunctionReadsTheCellAProcedureAssignedSinceItsLastRun) {
  MakePump();
  // The term 0*d adds nothing to the value but makes the last equation depend on d, so it is
  // solved after the CALL that assigns the cell.
  Solve("PROCEDURE put(x : d)\nLOOKUP('Pump', 1, 2) := x\nd := x\nEND\n"
        "FUNCTION head(i)\nhead := LOOKUP('Pump', i, 2)\nEND\n"
        "before = head(1)\nCALL put(7 : d)\nafter = head(1) + 0*d\n");
  ASSERT_EQ(FirstBox(), "");
  EXPECT_EQ(Value("before"), 50);
  EXPECT_EQ(Value("after"), 7);
}

// The file changes on disk after the solve: the Function's next call, with
// the same argument, reads it again.
TEST_F(LookupCallsTest, AFunctionReadsALookupFileAgainOnceItChanged) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kyv-memo-" + std::to_string(getpid()) + ".txt");
  std::ofstream(path, std::ios::binary) << "2 -2\nA3 Q\nA3 H\n0 50\n10 48\n";
  Solve("FUNCTION head(i)\nhead := LOOKUP('" + path.string() + "', i, 2)\nEND\ny = head(1)\n");
  ASSERT_EQ(FirstBox(), "");
  ASSERT_EQ(Value("y"), 50);
  const auto written = std::filesystem::last_write_time(path);
  std::ofstream(path, std::ios::binary) << "2 -2\nA3 Q\nA3 H\n0 60\n10 48\n";
  // Both versions of the file have the same length and may be written within one clock tick.
  // Moving the time ten seconds ahead makes the change visible.
  std::filesystem::last_write_time(path, written + std::chrono::seconds(10));
  // The equation is evaluated directly, without a new solve, so its residual is the old y minus
  // the new result: 50 - 60 = -10.
  TEquationRecord* e = Main().FirstEquation.get();
  ASSERT_NE(e, nullptr);
  // y still holds 50; the Function now gives 60.
  EXPECT_EQ(EvaluateEquation(*e, 0), -10);
  std::filesystem::remove(path);
}

TEST(HeapSortWithTags, SortsAscendingAndCarriesTags) {
  const std::vector<std::vector<Extended>> inputs = {
      {5, 3, 9, 1, 7, 3, 2, 8},
      {1, 2, 3, 4, 5},
      {9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
      {2, 2, 2},
  };
  for (const auto& input : inputs) {
    const int32_t n = static_cast<int32_t>(input.size());
    // Slot 0 lies outside the sorted range. Its -1 must survive, which shows that the sort does
    // not write below index 1.
    std::vector<Extended> values(1, -1);
    values.insert(values.end(), input.begin(), input.end());
    std::vector<int32_t> tags(n + 1, -1);
    for (int32_t i = 1; i <= n; ++i) tags[i] = i;
    HeapSortWithTags(n, values.data(), tags.data());
    std::vector<Extended> sorted = input;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::vector<Extended>(values.begin() + 1, values.end()), sorted);
    EXPECT_EQ(values[0], -1);
    // Each tag started as its value's own position, so it must still lead back to that value in
    // the input.
    for (int32_t i = 1; i <= n; ++i) EXPECT_EQ(input[tags[i] - 1], values[i]);
    // With equal values, as in {2, 2, 2}, the check above would pass even if a tag appeared twice.
    // Sorting the tags and comparing them with 1 to n proves that each position occurs exactly
    // once.
    std::vector<int32_t> seen(tags.begin() + 1, tags.end());
    std::sort(seen.begin(), seen.end());
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(seen[i], i + 1);
  }
  // One value is left as it is.
  Extended one[] = {0, 4};
  int32_t tag[] = {0, 7};
  HeapSortWithTags(1, one, tag);
  EXPECT_EQ(tag[1], 7);
}

}  // namespace
}  // namespace kyv::testing
