// The table of the main window's commands and whether each is built yet, for
// menus, tool bar and keys.

#include "app/ui/command_table.h"

#include <algorithm>

namespace kyv {

// Holds one fixed list that pairs each command's name with a flag telling whether it is built, and
// answers questions about it. CommandTable hands out the whole list, grouped by menu, for callers
// that walk it; CommandBuilt looks up a single name in that same list. Nothing changes the list
// after its creation, so callers may ask in any order and as often as they like.
const std::vector<TCommandEntry>& CommandTable() {
  // Created on the first call and kept until the program ends, so the returned reference stays
  // valid and later calls cost no rebuilding. C++ guarantees that this first creation happens once
  // even when threads race for it.
  static const std::vector<TCommandEntry> table = {
      // File
      {"Open1", true},
      {"New1", true},
      {"Merge1", true},
      {"Save1", true},
      {"SaveAs1", true},
      {"Print1", true},
      {"PrintSetup1", true},
      {"LoadLibrary1", true},
      {"LoadTextbook1", true},
      {"MakeMacro1", true},
      {"CreateLaTEXreport1", true},
      {"Exit1", true},
      // Edit
      {"Undo1", true},
      {"Redo1", true},
      {"Cut1", true},
      {"Copy1", true},
      {"Paste1", true},
      {"Clear1", true},
      {"SelectAll1", true},
      {"InsertModifyArray1", true},
      // Search
      {"Find1", true},
      {"Replace1", true},
      {"Next1", true},
      // Options
      {"VariableInformation1", true},
      {"FunctionInfo1", true},
      {"UnitConversionInfo1", true},
      {"Constants1", true},
      {"UnitSystem1", true},
      {"StopCriteria1", true},
      {"DefaultInfo1", true},
      {"ShowDiagramToolBar", true},
      {"AddDiagramText1", true},
      {"Preferences1", true},
      // Calculate
      {"ChecKFormat1", true},
      {"Solve1", true},
      {"SolveTable1", true},
      {"MinMax1", true},
      {"MinMaxTable1", true},
      {"UncertaintyPropagation1", true},
      {"UncertaintyPropagationTable1", true},
      {"CheckUnits1", true},
      {"UpdateGuesses1", true},
      {"ResetGuesses1", true},
      // Tables
      {"NewParametricTable1", true},
      {"AlterValues1", true},
      {"RetrieveParametricTable1", true},
      {"StoreParametricTable1", true},
      {"InsertDeleteRuns1", true},
      {"InsertDeleteVars1", true},
      {"DeleteParametricTable1", true},
      {"NewLookupTable1", true},
      {"OpenLookupTable1", true},
      {"SaveLookupTable1", true},
      {"InsertDeleteLookupRows1", true},
      {"InsertDeleteLookupCols1", true},
      {"DeleteLookupTable1", true},
      {"LinearRegression1", true},
      // Plots
      {"XYPlot1", true},
      {"BarPlot1", true},
      {"ContourPlot1", true},
      {"OverlayPlot1", true},
      {"ModifyPlot1", true},
      {"ModifyAxes1", true},
      {"ShowToolBar1", true},
      {"DeletePlotWindow1", true},
      {"PropertyPlot1", true},
      {"CurveFit1", true},
      // Windows
      {"Equations1", true},
      {"FormattedEquations1", true},
      {"Solution1", true},
      {"Arrays1", true},
      {"Residuals1", true},
      {"ParametricTable1", true},
      {"IntegralTable1", true},
      {"PlotWindows1", true},
      {"LookupTable1", true},
      {"DiagramWindow1", true},
      {"DebugWindow1", true},
      {"Warnings1", true},
      {"MacroWindow1", true},
      {"Tile1", true},
      {"Cascade1", true},
      {"ShowHideToolbars1", true},
      // Help
      {"HelpIndex1", true},
      {"UsingHelp1", true},
      {"KYVManualAcrobat1", true},
      {"AboutKYV1", true},
  };
  return table;
}

// Names must match exactly, capitals included: "Solve1" is found, "solve1" is not. A name missing
// from the table counts as not built, so a new command needs an entry here before this returns
// true for it.
bool CommandBuilt(std::string_view name) {
  const auto& table = CommandTable();
  // A plain scan from the top, so if a name were entered twice the first entry would decide.
  auto it = std::find_if(table.begin(), table.end(),
                         [name](const TCommandEntry& e) { return name == e.Name; });
  // The end test has to come first: for an unknown name there is no entry to read the flag from.
  return it != table.end() && it->Built;
}

}  // namespace kyv
