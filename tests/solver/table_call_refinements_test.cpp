// Column-number arguments of the lookup functions and the format message of
// the interpolation and differentiation calls.

#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "solver/solver_fixture.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv::testing {
namespace {

class TableCallRefinementsTest : public SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    Tables = TTableState{};
  }
  void TearDown() override {
    Tables = TTableState{};
    SolverTest::TearDown();
  }
  // "Wide": 24 columns C1..C24, cell (row, column) = 100*row + column.
  void MakeWide() {
    ASSERT_TRUE(NewTable(tkLookup, 3, 24, "Wide"));
    TTableEntry& table = *Tables.List(tkLookup).back();
    for (int c = 1; c <= 24; ++c) {
      table.Columns[c - 1]->Header = "C" + std::to_string(c);
      for (int32_t row = 1; row <= 3; ++row) SetmyCell(tkLookup, 0, 0, 1, c, row, 100 * row + c);
    }
  }
};

// A column argument that starts with a digit is a column number only
// without an operator; 2+1 is an expression like any other.
TEST_F(TableCallRefinementsTest, ColumnArgumentsWithOperatorsAreExpressions) {
  MakeWide();
  struct Case {
    const char* call;
    Extended value;
  };
  for (const Case c : {Case{"LOOKUP('Wide', 1, 21)", 121}, Case{"LOOKUP('Wide', 2, 3)", 203},
                       Case{"LOOKUP('Wide', 1, 2+1)", 103}, Case{"LOOKUP('Wide', 3, 4*5+1)", 321},
                       Case{"LOOKUP('Wide', 2, 'C21')", 221}}) {
    SCOPED_TRACE(c.call);
    ClearError();
    ui.boxes.clear();
    Solve(std::string("y = ") + c.call + "\n");
    ASSERT_EQ(Err.CalcErrorCode, 0) << (ui.boxes.empty() ? "" : ui.boxes.front().text);
    EXPECT_EQ(Value("y"), c.value);
  }
}

TEST_F(TableCallRefinementsTest, MalformedCallsNameTheirFunctionInMessage377) {
  MakeWide();
  struct Case {
    const char* call;
    const char* text;
  };
  for (const Case c : {Case{"DIFFERENTIATE('Wide', 'C1')", "Incorrect format for Differentiate function."},
                       Case{"INTERPOLATE('Wide', 'C1')", "Incorrect format for Interpolate function."},
                       Case{"INTERPOLATE1('Wide', 'C1')", "Incorrect format for Interpolate function."}}) {
    SCOPED_TRACE(c.call);
    ClearError();
    ui.boxes.clear();
    Solve(std::string("y = ") + c.call + "\n");
    EXPECT_EQ(Err.CalcErrorCode, 377);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_NE(ui.boxes.front().text.find(c.text), std::string::npos) << ui.boxes.front().text;
  }
}

}  // namespace
}  // namespace kyv::testing
