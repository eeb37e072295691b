/*
 * Checks how program units are found and made, and what NewProblem, AbortIfCancelled and
 * DiscardCompiledEquations clear or keep. The tests fill the shared globals (Model, Compile,
 * Routines, Diagram and others), make the call, then read the same globals back.
 * Model.CurrentProgramUnit decides where the next variable or equation lands, so it is set before
 * a unit is filled. Library work is marked by raising Compile.LibraryLoading while a unit is made,
 * or by a flag on a routine or lookup file, and that mark is what lets it outlive the user's own
 * work.
 */
#include "model/program_units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/new_problem.h"
#include "compiler/compile_driver.h"
#include "core/automation_state.h"
#include "core/text_helpers.h"
#include "core/unit_system.h"
#include "model/comment_list.h"
#include "model/model_views.h"
#include "model/variable_lookup.h"
#include "model/variables.h"
#include "plots/plot_model.h"
#include "substances/basic/substance.h"
#include "support/model_fixture.h"

namespace kyv {
namespace {

// Writes down the view calls in the order they arrive. The constructor registers the object as the
// current views and the destructor unregisters it, so it must stay in scope during the call under
// test, and two must not overlap: the first one destroyed would leave no views set.
class RecordingViews : public TModelViews {
 public:
  RecordingViews() { SetModelViews(this); }
  ~RecordingViews() override { SetModelViews(nullptr); }
  std::vector<std::string> calls;
  void ResetMainWindow(const std::string& saveCaption) override {
    // The caption goes into the entry, so comparing the list also checks the argument, down to the
    // trailing space of "Save ".
    calls.push_back("main window: " + saveCaption);
  }
  void ClearEquationsText() override { calls.push_back("equations"); }
  void ResetDiagramWindow() override { calls.push_back("diagram"); }
  void DisposeTableWindows() override { calls.push_back("tables"); }
  void ResetPlotWindow() override { calls.push_back("plots"); }
  void HideResultWindows() override { calls.push_back("results"); }
  void ForgetDialogSettings() override { calls.push_back("dialogs"); }
  void ActivateEquationsWindow() override { calls.push_back("activate"); }
};

using ProgramUnitTest = testing::ModelTest;

// Keeps list order and duplicates, so a comparison checks the position of units as well as their
// presence.
std::vector<std::string> UnitNames() {
  std::vector<std::string> names;
  for (const auto& unit : Model.ProgramUnitList) names.push_back(unit->Name);
  return names;
}

// Fills UpperName by hand, since no compile does it here: "UserFn" becomes "USERFN". The caller
// owns the record until it is moved into Routines.RoutineTable.
std::unique_ptr<TRoutineRecord> MakeRoutine(const std::string& name, bool library) {
  auto routine = std::make_unique<TRoutineRecord>();
  routine->Name = name;
  routine->UpperName = UpperCase(name);
  routine->IsLibrary = library;
  return routine;
}

TEST_F(ProgramUnitTest, UnitsAreFoundByNameButNeverTheMainProgram) {
  EXPECT_EQ(Main().Name, "Main");
  EXPECT_EQ(Main().UnitNumber, 0);
  TProgramUnit* pump = FindOrCreateProgramUnit("PUMP");
  ASSERT_NE(pump, nullptr);
  EXPECT_EQ(pump->UnitNumber, 1);
  EXPECT_EQ(pump->CallerName, "Main");
  // The search ignores case and gives back the same unit instead of making a second one.
  EXPECT_EQ(FindOrCreateProgramUnit("pump"), pump);

  // The search passes over the main program, so its name is free for a module: this makes a third
  // unit, number 2, and the list then holds "Main" twice.
  TProgramUnit* named = FindOrCreateProgramUnit("Main");
  EXPECT_NE(named, Model.MainProgramUnit);
  EXPECT_EQ(named->UnitNumber, 2);
  EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Main", "PUMP", "Main"}));

  // Finding a unit again readies its variables for a new compile.
  Model.CurrentProgramUnit = pump;
  int32_t x = FindOrAddVariable("x", 0);
  EXPECT_EQ(pump->Variable(x).Order, 1);
  // Only the side effect matters here: x keeps its index in the unit, but its Order falls from 1
  // to 0.
  FindOrCreateProgramUnit("Pump");
  EXPECT_EQ(pump->Variable(x).Order, 0);
}

TEST_F(ProgramUnitTest, NewProblemKeepsOnlyTheMainProgramAndWhatLibrariesBrought) {
  // Registered before the setup, so the exact list compared below also shows that nothing ahead of
  // NewProblem called the views.
  RecordingViews views;
  // A model: main-program variables and equations, a module, a library
  // module, user and library routines, lookup files, tables, plots, a
  // Diagram, and settings the last model changed.
  Equation("x=1", {"x", "y"});
  TProgramUnit* pump = FindOrCreateProgramUnit("PUMP");
  Model.CurrentProgramUnit = pump;
  Equation("p=2", {"p"});
  // The flag must be up when the unit is made and down again before the user's items follow, or
  // they would count as the library's.
  Compile.LibraryLoading = true;
  TProgramUnit* library = FindOrCreateProgramUnit("LIBUNIT");
  Model.CurrentProgramUnit = library;
  // The address is kept to prove later that this very record survives, not an equal copy.
  TEquationRecord* libraryEquation = Equation("q=3", {"q"});
  Compile.LibraryLoading = false;
  Routines.RoutineTable.push_back(MakeRoutine("UserFn", false));
  Routines.RoutineTable.push_back(MakeRoutine("LibFn", true));
  AddLookupFile("/m/own.lkt");
  AddLookupFile("/lib/lib.lkt").FromLibrary = true;
  Tables.List(tkLookup).push_back(std::make_unique<TTableEntry>());
  Plots.PlotList.push_back(std::make_unique<TMPR>());
  Diagram.Shown = true;
  Diagram.TextItems.push_back(VariableItem(dkInput, 1, 4, "x"));
  Diagram.HelpButton = {0, 0, "", true};
  Comments.CommentList.push_back({});
  // The defaults are set to 1 while the current system is put back to its initial state, so the
  // values checked after the call can only have come from the defaults.
  DefaultUnitSystem.English = 1;
  DefaultUnitSystem.Radians = 1;
  DefaultUnitSystem.AngleFactor = 1;
  UnitSystem = TUnitSystem{};
  Solver.MinMaxMode = true;
  Solver.UseDiagramInput = false;
  MinMaxSetup.MaxIterations = 17;
  UncertaintySettings.Measured[3].Variable = 9;
  Compile.EquationsCompiled = true;
  Automation.Printing = true;
  AppState.ModelSaved = false;
  SetError(3);

  NewProblem();

  EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Main", "LIBUNIT"}));
  EXPECT_EQ(Model.ProgramUnitList[1].get(), library);
  // With PUMP gone the library unit moves from position 2 to 1, and its number must follow,
  // because a unit's number is its place in the list.
  EXPECT_EQ(library->UnitNumber, 1);
  EXPECT_EQ(library->FirstEquation.get(), libraryEquation);
  EXPECT_EQ(Model.CurrentProgramUnit, Model.MainProgramUnit);
  EXPECT_EQ(Main().VariableCount(), 0);
  EXPECT_EQ(Main().FirstEquation, nullptr);
  EXPECT_EQ(Main().LastEquation, nullptr);
  EXPECT_EQ(FindVariableIndex("x"), 0);
  // A fatal check, since Routine(1) below would otherwise read an entry that is not there.
  // Routines are counted from 1.
  ASSERT_EQ(RoutineCount(), 1);
  EXPECT_EQ(Routine(1)->Name, "LibFn");
  ASSERT_EQ(LookupFiles.LookupFileList.size(), 1u);
  EXPECT_EQ(LookupFiles.LookupFileList[0]->Path, "/lib/lib.lkt");
  EXPECT_TRUE(Tables.List(tkLookup).empty());
  EXPECT_TRUE(Plots.PlotList.empty());
  EXPECT_FALSE(Diagram.Shown);
  EXPECT_TRUE(Diagram.TextItems.empty());
  EXPECT_FALSE(Diagram.HelpButton.Visible);
  EXPECT_EQ(Diagram.HelpButton.Caption, "Help");
  EXPECT_TRUE(Comments.CommentList.empty());
  EXPECT_EQ(UnitSystem.English, 1);
  EXPECT_EQ(UnitSystem.Radians, 1);
  EXPECT_EQ(UnitSystem.AngleFactor, 1);
  EXPECT_FALSE(Solver.MinMaxMode);
  EXPECT_TRUE(Solver.UseDiagramInput);
  EXPECT_EQ(MinMaxSetup.MaxIterations, 400);
  EXPECT_EQ(UncertaintySettings.Measured[3].Variable, -1);
  EXPECT_FALSE(Compile.EquationsCompiled);
  EXPECT_FALSE(Automation.Printing);
  EXPECT_TRUE(AppState.ModelSaved);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(SubstanceState.WaterLastState[0], -999);
  EXPECT_EQ(SubstanceState.WaterLastState.Owner, 0);
  // Equality of the lists demands these calls in this order, with none repeated and none added.
  EXPECT_EQ(views.calls,
            (std::vector<std::string>{"diagram", "equations", "main window: Save ", "tables",
                                      "plots", "results", "dialogs", "activate"}));

  // A new model's module starts numbered after the library unit.
  EXPECT_EQ(FindOrCreateProgramUnit("NEXT")->UnitNumber, 2);

  // At exit the library's units and routines go too.
  AppState.ExitingFlag = true;
  NewProblem();
  // Lowered at once because the flag is global and would make a later NewProblem drop library work
  // too.
  AppState.ExitingFlag = false;
  EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Main"}));
  EXPECT_EQ(RoutineCount(), 0);
  // The defaults survive NewProblem, so the changed values are put back by hand.
  DefaultUnitSystem = TUnitSystem{};
  UnitSystem = TUnitSystem{};
}

// A new problem leaves no name of the last model in the table of names:
// two models of 8,000 names, one after the other, find room for all of them.
TEST_F(ProgramUnitTest, ANewProblemEmptiesTheTableOfNames) {
  for (const std::string prefix : {"A", "B"}) {
    NewProblem();
    // Indexes must start again at 1 for the second prefix: B1 has to be 1, not 8001. Kept
    // together, the 16000 names would also pass the limit of 10000 variables in a unit.
    for (int32_t i = 1; i <= 8000; ++i) ASSERT_EQ(FindOrAddVariable(prefix + std::to_string(i), 0), i);
    EXPECT_EQ(FindVariableIndex(prefix + "8000"), 8000);
  }
  NewProblem();
}

TEST_F(ProgramUnitTest, CancelledCalculationHighlightsNoEquation) {
  NewProblem();
  Equation("x=1", {"x"});
  // Shows that there is an equation to forget, so the null pointer found after the abort is a real
  // change.
  ASSERT_NE(Main().LastEquation, nullptr);
  // AbortIfCancelled acts on this flag: it sets error code 58 and clears LastEquation, which
  // leaves no equation to point at.
  Err.CancelRequested = true;
  AbortIfCancelled();
  EXPECT_EQ(Err.CalcErrorCode, 58);
  EXPECT_EQ(Main().LastEquation, nullptr);
}

TEST_F(ProgramUnitTest, DiscardingCompiledEquationsKeepsVariablesAndLibraryWork) {
  Equation("x=1", {"x"});
  Main().Variable(1).Guess = 42;
  Main().BlockValues[5] = 3;
  Compile.LibraryLoading = true;
  TProgramUnit* library = FindOrCreateProgramUnit("LIB");
  Model.CurrentProgramUnit = library;
  Equation("q=3", {"q"});
  Compile.LibraryLoading = false;
  auto routine = MakeRoutine("F", false);
  auto local = std::make_unique<TLocalVariableRecord>();
  local->Name = "r";
  local->Units = "m";
  local->UserFormat = 1;
  routine->Locals.push_back(std::move(local));
  // This second local has no format set by the user, so only "r" may appear among the saved
  // formats: one entry from two locals.
  routine->Locals.push_back(std::make_unique<TLocalVariableRecord>());
  Routines.RoutineTable.push_back(MakeRoutine("LibF", true));
  Routines.RoutineTable.push_back(std::move(routine));

  DiscardCompiledEquations();

  EXPECT_EQ(Main().FirstEquation, nullptr);
  EXPECT_EQ(Main().LastEquation, nullptr);
  EXPECT_EQ(Main().VariableCount(), 1);
  EXPECT_EQ(Main().Variable(1).Guess, 42);
  // The variable and its guess of 42 stay, but its place in the order is taken back until the next
  // compile hands out a new one.
  EXPECT_EQ(Main().Variable(1).Order, 0);
  EXPECT_EQ(Main().BlockValues[5], EmptyValue);
  EXPECT_NE(library->FirstEquation, nullptr);
  // Library units are not compiled again with the model, so q must keep the order it already has.
  EXPECT_EQ(library->Variable(1).Order, 1);
  // The library routine stays; the user's formats of the other survive it.
  ASSERT_EQ(RoutineCount(), 1);
  EXPECT_EQ(Routine(1)->Name, "LibF");
  ASSERT_EQ(Routines.SavedLocalVariableFormats.size(), 1u);
  EXPECT_EQ(Routines.SavedLocalVariableFormats[0].Name, "r");
  EXPECT_EQ(Routines.SavedLocalVariableFormats[0].Units, "m");
  // UpperName here is that of the routine, not of the local "r"; it tells which routine a saved
  // format belongs to.
  EXPECT_EQ(Routines.SavedLocalVariableFormats[0].UpperName, "F");
  EXPECT_EQ(SubstanceState.WaterLastState[3], EmptyValue);
}

}  // namespace
}  // namespace kyv
