// Uncertainty propagation after each run of the Parametric table.

#include <gtest/gtest.h>

#include <optional>

#include "core/errors.h"
#include "model/solve_state.h"
#include "model/variables.h"
#include "solver/solve_table.h"
#include "solver/solver_fixture.h"
#include "solver/uncertainty.h"
#include "tables/table_cells.h"

namespace kyv::testing {
namespace {

using Row = std::vector<std::optional<long double>>;

// A Parametric table is solved run by run here with uncertainty propagation switched on. MakeTable
// compiles the equation, fills the input columns and names the measured variables; Run then sets
// the run range and calls SolveTable. Results are read from the table columns and from
// RunUncertainties, and failures from Err and SolveTableState.Shown. The hooks and uncertainty
// settings are global, so they are reset before and after each test.
class UncertaintyTableTest : public SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    TableRunSettings = TTableRunSettings{};
    SolveTableHooks = TSolveTableHooks{};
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
    // The indices exist only after the compile above. Their order fixes the columns: k is 1, x is
    // 2 and F is 3, which the Cell calls rely on.
    std::vector<int16_t> variables;
    for (const char* name : {"k", "x", "F"}) variables.push_back(static_cast<int16_t>(FindVariableIndex(name)));
    ASSERT_TRUE(NewTable(tkParametric, static_cast<int32_t>(rows.size()), 3, "Table 1", variables));
    // An empty optional leaves its cell unset. The rows pass {} for F, since F is what each run
    // calculates.
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t c = 0; c < rows[r].size(); ++c)
        if (rows[r][c])
          SetmyCell(tkParametric, 0, -1, 1, static_cast<int32_t>(c) + 1, static_cast<int32_t>(r) + 1,
                    *rows[r][c]);
    // The compile above ran before the table existed, so it is marked as no longer current before
    // the runs start.
    Compile.EquationsCompiled = false;
    Var("k")->Uncertainty = 2;
    Var("k")->Relative = 0;
    // Relative is 1, so this is a fraction of x: at x = 0.1 the absolute uncertainty is 0.001, at
    // x = 0.2 it is 0.002.
    Var("x")->Uncertainty = 0.01L;
    Var("x")->Relative = 1;
    SetUncertaintySetup(FindVariableIndex("F"), {FindVariableIndex("k"), FindVariableIndex("x")});
    TTableDisplay& d = Tables.Display(tkParametric);
    // There is one slot per run, stored at index run - 1 and starting out empty.
    d.RunUncertainties.assign(rows.size(), EmptyValue);
  }

  void Run(int32_t first, int32_t last) {
    ClearError();
    // Both ends are 1-based and inclusive.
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
  // The comparison is exact: x is perturbed during the propagation, and the entered value must
  // come back unchanged.
  EXPECT_EQ(Cell(2, 2), 0.2L);
  const auto& u = Tables.Display(tkParametric).RunUncertainties;
  // In run 1 dF/dk = x^2 = 0.01 and dF/dx = 2*k*x = 10, so the result is sqrt((0.01*2)^2 +
  // (10*0.001)^2) = 0.0223607. In run 2 the terms are 0.08 and 0.04, giving 0.0894427.
  EXPECT_NEAR(u[0], 0.0223607, 0.0223607 * 1E-5);
  EXPECT_NEAR(u[1], 0.0894427, 0.0894427 * 1E-5);
}

TEST_F(UncertaintyTableTest, AMeasuredValueOnItsLimitStopsTheRunsWith579) {
  MakeTable({{50, 0.1L, {}}, {50, 0.2L, {}}});
  // The limit equals the x of run 2, so any upward step crosses it, while run 1 at 0.1 stays
  // clear.
  Var("x")->Upper = 0.2L;
  Run(1, 2);
  EXPECT_EQ(Err.CalcErrorCode, kErrUncertaintyBand);
  ASSERT_FALSE(SolveTableState.Shown.empty());
  EXPECT_EQ(SolveTableState.Shown.back().first, kErrUncertaintyBand);
  EXPECT_EQ(SolveTableState.Shown.back().second,
            "Run 2: The uncertainty band crosses the bounds for variable x.  Check the lower and upper bounds "
            "for this variable.");
  // The result of run 1 survives the stop in run 2.
  EXPECT_NEAR(Tables.Display(tkParametric).RunUncertainties[0], 0.0223607, 1E-6);
}

// An uncertainty given by a column's variable is read in each run; a run
// whose cell is empty stops the table with 599.
TEST_F(UncertaintyTableTest, AnUncertaintyNamedByAColumnIsReadInEachRun) {
  Solver.UncertaintyRunning = Solver.UncertaintyShown = true;
  CompileOnly("F = k*x^2");
  const int16_t k = static_cast<int16_t>(FindVariableIndex("k")), x = static_cast<int16_t>(FindVariableIndex("x")),
                f = static_cast<int16_t>(FindVariableIndex("F"));
  // The equation does not mention dx, so the variable has to be added before a column can refer to
  // it.
  const int16_t dx = static_cast<int16_t>(FindOrAddVariable("dx", 0));
  ASSERT_TRUE(NewTable(tkParametric, 3, 4, "Table 1", {k, x, dx, f}));
  const Extended cells[3][3] = {{50, 0.1L, 0.001L}, {50, 0.1L, 0.002L}, {50, 0.1L, EmptyValue}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (cells[r][c] != EmptyValue) SetmyCell(tkParametric, 0, -1, 1, c + 1, r + 1, cells[r][c]);
  Compile.EquationsCompiled = false;
  // With no uncertainty of its own, x can only take one from the dx column.
  Var("x")->Uncertainty = EmptyValue;
  // k is not listed as measured, so each result is just |dF/dx| * dx: 10 * 0.001 = 0.01 and 10 *
  // 0.002 = 0.02.
  SetUncertaintySetup(f, {x});
  SetUncertaintySource(x, dx);
  Tables.Display(tkParametric).RunUncertainties.assign(3, EmptyValue);
  Run(1, 3);
  EXPECT_EQ(Err.CalcErrorCode, kErrUncertaintySourceEmpty);
  ASSERT_FALSE(SolveTableState.Shown.empty());
  EXPECT_EQ(SolveTableState.Shown.back().second,
            "A value for dx must be provided in the run 3 of the Parametric table in order to do the "
            "uncertainty calculations.");
  const auto& u = Tables.Display(tkParametric).RunUncertainties;
  EXPECT_NEAR(u[0], 0.01, 1E-7);  // dF/dx = 10
  EXPECT_NEAR(u[1], 0.02, 1E-7);
}

}  // namespace
}  // namespace kyv::testing
