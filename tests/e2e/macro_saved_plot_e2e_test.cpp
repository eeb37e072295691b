// A plot made by a macro, saved with a model that leaves out an unused
// variable, and opened again by the whole program.

#include <gtest/gtest.h>

#include <vector>

#include "files/model_file_fixture.h"
#include "model/variables.h"
#include "support/macro_program_run.h"
#include "tables/table_cells.h"

namespace kyv::testing {
namespace {

class MacroSavedPlotE2E : public ModelFileTest {
 protected:
  // Opens `name` of the program folder here and gives its one curve.
  TPlotCurve CurveOf(const MacroProgramFolder& program, const std::string& name) {
    EXPECT_EQ(OpenModelFile(false, program.Path(name)), 1);
    if (Plots.PlotList.size() != 1 || Plots.PlotList[0]->Curves.size() != 1) {
      ADD_FAILURE() << name << " holds " << Plots.PlotList.size() << " plots";
      return {};
    }
    return Plots.PlotList[0]->Curves[0];
  }
  std::string NameOf(int32_t v) {
    return v >= 1 && v <= Main().VariableCount() ? Main().Variable(v).Name : "#" + std::to_string(v);
  }
};

// B is first in the file and no equation uses it, as after deleting its
// equation: the compiled save leaves it out and X, Y and Z move down one.
TEST_F(MacroSavedPlotE2E, ACurveOfAParametricTableKeepsItsColumnsAfterAVariableIsLeftOut) {
  MacroProgramFolder program;
  doc.SetText("Y = 2*X\r\nZ = 100*X\r\n");
  AddVariable("B");
  const int16_t x = static_cast<int16_t>(AddVariable("X"));
  const int16_t y = static_cast<int16_t>(AddVariable("Y"));
  const int16_t z = static_cast<int16_t>(AddVariable("Z"));
  ASSERT_TRUE(NewTable(tkParametric, 5, 3, "Table 1", {x, y, z}));
  TTableEntry& table = *Tables.Display(tkParametric).Shown;
  for (int r = 0; r < 5; ++r) table.Columns[0]->Values[r] = r + 1, table.Columns[0]->Entered[r] = 1;
  ASSERT_TRUE(SaveModelFile(program.Path("m.kyv"), false, false, false));

  program.Write("plot.emf",
                "OPEN m.kyv\nCHECK\nSolveTable 'Table 1' Rows=1..5\n"
                "NewPlot Table=PAR1 X=X Y=Y Rows=1..5\nSAVE out.kyv\n");
  const TMacroProgramResult made = program.Play("plot.emf");
  ASSERT_EQ(made.ExitCode, 0) << made.Errors << made.Log;

  const std::vector<Extended> xs{1, 2, 3, 4, 5}, ys{2, 4, 6, 8, 10};
  TPlotCurve saved = CurveOf(program, "out.kyv");
  EXPECT_EQ(Main().VariableCount(), 3);
  EXPECT_EQ(NameOf(saved.XColumn), "X");
  EXPECT_EQ(NameOf(saved.YColumn), "Y");
  // With Automatic update the program reads the table's columns again on
  // opening: the curve is rebuilt from the columns it names.
  Plots.PlotList[0]->Curves[0].AutoUpdate = 1;
  ASSERT_TRUE(SaveModelFile(program.Path("auto.kyv"), false, false, false));

  program.Write("again.emf", "OPEN auto.kyv\nSAVE again.kyv\n");
  const TMacroProgramResult again = program.Play("again.emf");
  ASSERT_EQ(again.ExitCode, 0) << again.Errors << again.Log;
  const TPlotCurve reopened = CurveOf(program, "again.kyv");
  EXPECT_EQ(NameOf(reopened.XColumn), "X");
  EXPECT_EQ(NameOf(reopened.YColumn), "Y");
  EXPECT_EQ(reopened.X, xs);
  EXPECT_EQ(reopened.Y, ys);
}

}  // namespace
}  // namespace kyv::testing
