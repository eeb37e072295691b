// TABLEVALUE reads the cells of a Parametric table's tabs by row and by
// column number or name.

#include <gtest/gtest.h>

#include "solver/solver_fixture.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv::testing {
namespace {

// These tests put TABLEVALUE calls into short equations, run them through Solve, and read either
// the resulting variable or the text of the first box in ui.boxes. MakeTable supplies the one
// table they use, and it must run before Solve. Tables is global, so it is emptied on both sides
// of each test and no table carries over.
class TableValueTest : public SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    Tables = TTableState{};
  }
  void TearDown() override {
    Tables = TTableState{};
    SolverTest::TearDown();
  }
  // "Table 1" with d and A over four runs, A filled in.
  void MakeTable() {
    std::vector<int16_t> vars;
    for (const char* n : {"d", "A"}) vars.push_back(static_cast<int16_t>(FindOrAddVariable(n, 0)));
    ASSERT_TRUE(NewTable(tkParametric, 4, 2, "Table 1", vars));
    const Extended a[] = {0.785398, 3.14159, 7.06858, 12.5664};
    // Column 1 holds the row number, so cell (4, 1) reads 4. Row 3 of column 2 is skipped on
    // purpose: the missing-value case relies on that cell being empty.
    for (int32_t row = 1; row <= 4; ++row) {
      SetmyCell(tkParametric, 0, -1, 1, 1, row, row);
      if (row != 3) SetmyCell(tkParametric, 0, -1, 0, 2, row, a[row - 1]);
    }
  }
};

TEST_F(TableValueTest, ReadsACellByColumnNumberOrName) {
  MakeTable();
  // Row 2 of A is a[1] = 3.14159. The second call spells the table name in lower case, so it also
  // checks that letter case does not matter.
  Solve("x = TABLEVALUE('Table 1', 2, 'A')\ny = TABLEVALUE('table 1', 4, 1)\n");
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
  EXPECT_NEAR(static_cast<double>(Value("x")), 3.14159, 1E-9);
  EXPECT_EQ(Value("y"), 4);
}

TEST_F(TableValueTest, OutOfRangeAndMissingCellsGiveTheirMessages) {
  struct Case {
    const char* equation;
    const char* message;
    bool table;
  } cases[] = {
      {"x = TABLEVALUE('Table 1', 0, 'A')",
       "The first argument for the TableValue function must be between 1 and the number of rows "
       "in the Parametric table.",
       true},
      {"x = TABLEVALUE('Table 1', 5, 2)",
       "The first argument for the TableValue function must be between 1 and the number of rows "
       "in the Parametric table.",
       true},
      {"x = TABLEVALUE('Table 1', 3, 'A')",
       "The cell referenced by the TableValue function does not have a value.", true},
      {"x = TABLEVALUE('Table 1', 1, 3)",
       "The last argument (3) for the TableValue function must be a column number or the name "
       "of a variable in the Parametric table enclosed within single quotes.",
       true},
      {"x = TABLEVALUE('Table 9', 1, 1)", "Parametric table Table 9 does not exist.", true},
      {"x = TABLEVALUE('Table 1', 1, 1)", "A Parametric table must exist to use this command.",
       false},
  };
  for (const Case& c : cases) {
    // Each case on a fresh model, as a new session would have it.
    TearDown();
    // gtest has already called SetUp once and will call TearDown once more at the end, so tearing
    // down first keeps the calls paired.
    SetUp();
    if (c.table) MakeTable();
    ui.boxes.clear();
    Solve(c.equation);
    ASSERT_FALSE(ui.boxes.empty()) << c.equation;
    EXPECT_NE(ui.boxes.front().text.find(c.message), std::string::npos)
        << c.equation << "\n" << ui.boxes.front().text;
  }
}

}  // namespace
}  // namespace kyv::testing
