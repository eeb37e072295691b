// Uncertainty propagation after each run of the Parametric table.

#include <gtest/gtest.h>

#include <optional>

#include "core/errors.h"
#include "model/solve_state.h"
#include "solver/solve_table.h"
#include "solver/solver_fixture.h"
#include "solver/uncertainty.h"
#include "tables/table_cells.h"

namespace kyv::testing {
namespace {

using Row = std::vector<std::optional<long double>>;

class UncertaintyTableTest : public SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    TableRunSettings = TTableRunSettings{};
    SolveTableHooks = TSolveTableHooks{};
    InstallUncertaintySteps();
    ResetUncertaintySettings();
  }
  void TearDown() override {
    SolveTableHooks = TSolveTableHooks{};
    ResetUncertaintySettings();
    DisposeAll(tkParametric);
    SolverTest::TearDown();
  }

  // "F = k*x^2" with the columns k, x and F, k and x entered, x 1 % relative
  // and k 2 absolute, F the calculated variable; as the table command
  // prepares it.
  void MakeTable(const std::vector<Row>& rows) {
    Solver.UncertaintyRunning = Solver.UncertaintyShown = true;
    CompileOnly("F = k*x^2");
    ASSERT_LE(Err.CalcErrorCode, 0);
    std::vector<int16_t> variables;
    for (const char* name : {"k", "x", "F"}) variables.push_back(static_cast<int16_t>(FindVariableIndex(name)));
    ASSERT_TRUE(NewTable(tkParametric, static_cast<int32_t>(rows.size()), 3, "Table 1", variables));
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t c = 0; c < rows[r].size(); ++c)
        if (rows[r][c])
          SetmyCell(tkParametric, 0, -1, 1, static_cast<int32_t>(c) + 1, static_cast<int32_t>(r) + 1,
                    *rows[r][c]);
    Compile.EquationsCompiled = false;
    Var("k")->Uncertainty = 2;
    Var("k")->Relative = 0;
    Var("x")->Uncertainty = 0.01L;
    Var("x")->Relative = 1;
    SetUncertaintySetup(FindVariableIndex("F"), {FindVariableIndex("k"), FindVariableIndex("x")});
    TTableDisplay& d = Tables.Display(tkParametric);
    d.RunUncertainties.assign(rows.size(), EmptyValue);
  }

  void Run(int32_t first, int32_t last) {
    ClearError();
    Tables.ParametricRunRange = {first, last};
    SolveTable();
  }

  static Extended Cell(int32_t run, int32_t column) {
    return Tables.Display(tkParametric).Shown->Columns[column - 1]->Values[run - 1];
  }
};

// Each run's uncertainty lands in its row, and the table keeps the values of
// the base point, not those of the last perturbed solve.
TEST_F(UncertaintyTableTest, EachRunStoresItsUncertaintyBesideTheBaseValues) {
  MakeTable({{50, 0.1L, {}}, {50, 0.2L, {}}});
  Run(1, 2);
  ASSERT_EQ(Err.CalcErrorCode, 0) << Err.CalcErrorText;
  EXPECT_NEAR(Cell(1, 3), 0.5, 1E-12);
  EXPECT_NEAR(Cell(2, 3), 2.0, 1E-12);
  EXPECT_EQ(Cell(2, 2), 0.2L);
  const auto& u = Tables.Display(tkParametric).RunUncertainties;
  EXPECT_NEAR(u[0], 0.0223607, 0.0223607 * 1E-5);
  EXPECT_NEAR(u[1], 0.0894427, 0.0894427 * 1E-5);
}

TEST_F(UncertaintyTableTest, AMeasuredValueOnItsLimitStopsTheRunsWith579) {
  MakeTable({{50, 0.1L, {}}, {50, 0.2L, {}}});
  Var("x")->Upper = 0.2L;
  Run(1, 2);
  EXPECT_EQ(Err.CalcErrorCode, kErrUncertaintyBand);
  ASSERT_FALSE(SolveTableState.Shown.empty());
  EXPECT_EQ(SolveTableState.Shown.back().first, kErrUncertaintyBand);
  EXPECT_EQ(SolveTableState.Shown.back().second,
            "The uncertainty band crosses the bounds for variable x.  Check the lower and upper bounds "
            "for this variable.");
  EXPECT_NEAR(Tables.Display(tkParametric).RunUncertainties[0], 0.0223607, 1E-6);
}

}  // namespace
}  // namespace kyv::testing
