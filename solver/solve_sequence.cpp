// The solve after a successful compile: first pass, blocking, Newton on each
// block, the residual check and the after-solve work.

#include "solver/solve_sequence.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "compiler/check_report.h"
#include "compiler/compile_driver.h"
#include "compiler/compile_equation.h"
#include "compiler/equation_document.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/opcodes.h"
#include "core/stop_criteria.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"
#include "model/warnings.h"
#include "platform/user_interface.h"
#include "solver/block_partition.h"
#include "solver/evaluation.h"
#include "solver/evaluator.h"
#include "solver/first_pass.h"
#include "solver/limit_holds.h"
#include "solver/min_max.h"
#include "solver/newton.h"
#include "solver/solve_table.h"
#include "solver/solver_services.h"

namespace kyv {

TSolveSteps SolveSteps;

namespace {

constexpr int16_t kOrderIntegration = -3;

// Integration variables are stepped, not solved for.
void RemoveIntegrationVariables(TProgramUnit& main) {
  int32_t slots = 0;
  CountIntegrationVariables(slots);
  for (int32_t i = 0; i < slots && i < kIntegrationSlots; ++i) {
    const int32_t index = main.IntegrationVariables[i].VariableIndex;
    if (index < 1 || index > main.VariableCount()) continue;
    RemoveFromVariableOrder(index);
    main.Variable(index).Order = kOrderIntegration;
  }
}

// The equation a stop names (after the iteration limit the one furthest
// from zero) is selected while the question about it is shown.
void SelectStopEquation() {
  const TProgramUnit* unit = Model.CurrentProgramUnit;
  const TEquationRecord* e = unit ? unit->LastEquation : nullptr;
  if (!e || e->SourceLine <= 0 || Compile.LibraryLoading) return;
  EquationDocument().ShowRange(e->StartPos, e->EndPos);
}

// Blocks and solves until a solution, an error, or a No to continuing after
// the iteration limit. False when the blocking failed (it has said why).
// `blocked` says the lists still hold the blocking of the same input (the
// one before a first pass that solved nothing): on a large model the
// blocking costs as much as a Newton step, and doing it again finds the same.
bool SolveBlocksAskingToContinue(bool blocked) {
  while (true) {
    if (blocked && Blocks.Unit == Model.MainProgramUnit && Blocks.Unit) {
      Model.CurrentProgramUnit = Model.MainProgramUnit;
    } else {
      BlockAllProgramUnits();
    }
    blocked = false;
    if (Err.CalcErrorCode > 0) return false;
    Solver.CurrentTableRun = 0;
    SolveProgramUnit();
    if (Err.CalcErrorCode != kErrIterationLimit) return true;
    // Nobody can answer the question: the stop is reported as what it is.
    if (NobodyToAnswer()) return true;
    SelectStopEquation();
    const int32_t answer = ShowMessageBox(IterationLimitQuestion(), 2, true);
    Err.CalcErrorCode = 0;
    if (answer != platform::mrOk) {
      SetError(kErrCancelled);
      return true;
    }
    UpdateGuessValues(-1);
  }
}

// Square path; false when the solve ends at once, without the after-solve steps.
bool SolveSquareSystem(TProgramUnit& main) {
  Err.CancelRequested = false;
  bool unchanged = false;
  // A warning pending leaves out the first pass and the check before it.
  bool checkedBeforePass = false;
  Blocks.BlockCount = 0;
  if (Err.CalcErrorCode == 0) {
    Solver.CurrentTableRun = 0;
    if (Solver.UncertaintyRunning || Solver.UncertaintyShown) return false;
    const std::vector<int16_t> unknowns = main.UnknownOrder;
    SolveSingleUnknownEquations(1);
    checkedBeforePass = true;
    // The blocking reads the unknowns, their numbers and which equations
    // are left: when the pass changed none of them, its lists still hold.
    unchanged = Blocks.Unit == &main && Err.CalcErrorCode <= 0 && FirstPass.Solved == 0 &&
                !FirstPass.UnknownsRenumbered && main.UnknownOrder == unknowns;
    Solver.FirstPassDone = true;
    // The blocking that preceded the pass must not leave its blocks behind
    // when the pass solved everything.
    if (main.UnknownCount() == 0) FreeIncidenceLists();
  }

  if (Err.CalcErrorCode <= 0 && !Err.CancelRequested) {
    if (Solver.MinMaxMode) {
      Solver.SolutionConverged = true;
      Solver.FirstPassDone = true;
      Solver.CurrentTableRun = 0;
      if (!MinMaxStep()) return false;
    } else {
      Solver.CompletionTick = SolverNow();
      if (main.UnknownCount() == 0) {
        Solver.SolutionConverged = true;
      } else {
        // The check before the pass, where it ran and saw every unknown, set
        // each to its guess within its limits: a pass that tried no equation
        // and moved no fixed value left every value as that check did, and
        // without links between variables checking again finds the same.
        if (!checkedBeforePass || FirstPass.Attempts > 0 || FirstPass.FixedValuesMoved > 0 ||
            GuessLinksMetByLastCheck())
          CheckAllGuessLimits();
        if (Err.CalcErrorCode <= 0 && !SolveBlocksAskingToContinue(unchanged)) return false;
      }
    }
  }

  if (Err.CalcErrorCode == 0) RefuseComplexArguments(main);
  if (Err.CalcErrorCode == 0) CheckResidualsAfterSolve(false);
  if (Err.CalcErrorCode != 0) ReportErrorAtLastEquation();
  return true;
}

// Unequal counts: solve what the first pass can, then report the counts.
bool ReportUnequalCounts(TProgramUnit& main) {
  // Whatever the first pass finds, the model has no solution: the values are
  // guesses and partial results, never to be presented as one.
  Compile.SolutionAvailable = false;
  Model.CurrentProgramUnit = &main;
  Solver.CurrentTableRun = 0;
  SolveSingleUnknownEquations(1);
  if (Err.CalcErrorCode > 0) {
    ReportErrorAtLastEquation();
    return true;
  }
  const std::string report = BuildCheckReport(main, 0);
  CompileRequests.LastCheckReport = report;
  if (NobodyToAnswer()) {
    Err.CalcErrorCode = kErrComposed;
    Err.CalcErrorText = report;
    return true;
  }
  const std::string text = CutToCharacters(report + CatalogueText(kMsgShowDebug), kMessageLength);
  const int32_t answer = ShowMessageBox(text, 3, true);
  if (SolveSteps.CloseFormattedEquationsWindow) SolveSteps.CloseFormattedEquationsWindow();
  if (answer == platform::mrYes) {
    BlockAllProgramUnits();
    if (Err.CalcErrorCode > 0) return false;
    Solver.DebugWindowOffered = true;
    if (SolveSteps.ShowDebugWindow) SolveSteps.ShowDebugWindow(0, main);
  } else {
    // The lists point at the equations that are about to go.
    FreeIncidenceLists();
    DiscardCompiledEquations();
  }
  // The box was the user's; a macro played at the screen stops here as one
  // played with nobody there does, with the counts as its message.
  if (Automation.MacroPlaying && Err.CalcErrorCode <= 0) {
    Err.CalcErrorCode = kErrComposed;
    Err.CalcErrorText = report;
  }
  return true;
}

void AfterSolve() {
  const int32_t kept = Err.CalcErrorCode;
  SaveLookupsAfterSolve();
  if (Err.CalcErrorCode <= 0 && Warnings.WarningsPresent &&
      ShowMessageBox(GetMessageText(kMsgWarningsGenerated), 6, true) == platform::mrYes &&
      SolveSteps.ShowWarningsList)
    SolveSteps.ShowWarningsList();
  if (!CompileRequests.ExportRequests.empty() && Err.CalcErrorCode <= 0) ExportAfterSolve(0);
  const bool toFront =
      Err.CalcErrorCode == 0 && !(SolveSteps.DiagramIsActive && SolveSteps.DiagramIsActive());
  const int32_t freedom = Solver.DegreesOfFreedom;
  if (((freedom == 0 && !Solver.MinMaxMode) || (freedom > 0 && Solver.MinMaxMode)) &&
      SolveSteps.BuildArraysTable)
    SolveSteps.BuildArraysTable(toFront);
  if (SolveSteps.BringDebugWindowToFront) SolveSteps.BringDebugWindowToFront();
  Err.CalcErrorCode = kept;
}

bool LeftToSolve(const TEquationRecord& e) {
  return e.SolvedAtCompile == 0 && e.Block != kExcludedBlock;
}

struct TEquationCensus {
  int32_t ToSolve = 0;
  bool Integrals = false;  // an equation has an integral, of a table or not
};

// What the start of a solve asks of the equations, in one walk: on a large
// model each record reached is a wait on memory, and a model without
// integrals needs neither of the two walks that look for them (chain of
// 10,000: 1.7 % of the run went to those).
TEquationCensus TakeCensus(const TProgramUnit& unit) {
  TEquationCensus census;
  for (const TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get()) {
    if (LeftToSolve(*e)) ++census.ToSolve;
    if (!e->Extras().Integrals.empty()) census.Integrals = true;
  }
  return census;
}

}  // namespace

int32_t EquationsToSolve(const TProgramUnit& unit) {
  int32_t count = 0;
  for (const TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get())
    if (LeftToSolve(*e)) ++count;
  return count;
}

void ReportErrorAtLastEquation() {
  const TProgramUnit* unit = Model.CurrentProgramUnit;
  const bool warning = std::abs(Err.CalcErrorCode) == kErrWarningText;
  const TEquationRecord* e = warning ? Evaluator.WarningEquation
                                     : unit ? unit->LastEquation : nullptr;
  ReportErrorAtEquation(Err.CalcErrorCode, e);
}

namespace {

bool CallsRoutineOrUnit(const TEquationRecord& e) {
  const auto& code = e.Code;
  for (std::size_t p = 0; p < code.size(); ++p) {
    if (code[p] == op::kUserFunction || code[p] == op::kCallSubprogram) return true;
    if (op::HasIndexWord(code[p])) ++p;
  }
  return false;
}

// What a CALL equation calls, as its refusal names it.
std::string CalleeOf(const TEquationRecord& e) {
  const auto& units = Model.ProgramUnitList;
  if (e.CalledUnit > 0 && e.CalledUnit < static_cast<int32_t>(units.size()) &&
      units[e.CalledUnit]) {
    const TProgramUnit& called = *units[e.CalledUnit];
    return (called.IsSubprogram ? "SUBPROGRAM " : "MODULE ") + called.Name;
  }
  for (const auto& call : e.Extras().Calls)
    if (const TRoutineRecord* routine = call ? Routine(call->RoutineNumber) : nullptr)
      return (routine->OutputCount > 0 ? "PROCEDURE " : "FUNCTION ") + routine->Name;
  return {};
}

// A CALL output written as its real part (NAME_r) has no equation of the
// imaginary part to carry the arguments' imaginary parts to the call: the
// routine, which computes with real numbers, is refused for an argument
// variable whose imaginary part is not 0, as a whole-name output is.
void RefuseRealPartOutput(TProgramUnit& unit, TEquationRecord& e) {
  if (e.ComplexPart != 2 || !e.LeftIsReal) return;
  bool output = true;
  bool imaginary = false;
  ForEachCode(e, [&](int32_t c, int32_t index) {
    if (c != op::kVariable || index < 1 || index > unit.VariableCount()) return;
    // The first operand is the output itself.
    if (std::exchange(output, false)) return;
    const TVariableRecord& v = unit.Variable(index);
    if (v.Part != 0 || v.Partner < 1 || v.Partner > unit.VariableCount()) return;
    const Extended im = unit.Variable(v.Partner).Value;
    if (std::fabs(im) > kImaginaryTolerance * std::max(std::fabs(v.Value), 1.0L)) imaginary = true;
  });
  if (imaginary) SetError(kErrNotForComplex, CalleeOf(e) + " is");
}

}  // namespace

void RefuseComplexArguments(TProgramUnit& unit) {
  if (!unit.ComplexMode || Err.CalcErrorCode > 0) return;
  TProgramUnit* saved = Model.CurrentProgramUnit;
  Model.CurrentProgramUnit = &unit;
  Evaluator.RefuseImaginaryArguments = true;
  for (TEquationRecord* e = unit.FirstEquation.get(); e && Err.CalcErrorCode <= 0;
       e = e->Next.get()) {
    if (!CallsRoutineOrUnit(*e)) continue;
    // The values are the solution's: the evaluation changes none of them.
    EvaluateEquation(*e);
    if (Err.CalcErrorCode <= 0) RefuseRealPartOutput(unit, *e);
    if (Err.CalcErrorCode > 0) unit.LastEquation = e;
  }
  Evaluator.RefuseImaginaryArguments = false;
  Model.CurrentProgramUnit = saved;
}

void CheckResidualsAfterSolve(bool silent) {
  TProgramUnit* saved = Model.CurrentProgramUnit;
  bool found = false;
  for (auto& entry : Model.ProgramUnitList) {
    if (found || !entry) break;
    TProgramUnit& unit = *entry;
    const bool main = &unit == Model.MainProgramUnit;
    if (!main && !(unit.InUse && !unit.IsSubprogram)) continue;
    Model.CurrentProgramUnit = &unit;
    for (TEquationRecord* e = unit.FirstEquation.get(); e && !Err.CancelRequested;
         e = e->Next.get()) {
      unit.LastEquation = e;
      if (e->MissesTolerance(StopCriteria.RelativeResidual) && e->Residual != EmptyValue) {
        found = true;
        break;
      }
    }
    if (!found) continue;
    Err.CalcErrorCode = kErrConstrained;
    if (silent) break;
    Solver.Constrained = true;
    if (ShowMessageBox(GetMessageText(kErrConstrained), 3, true) == platform::mrYes) {
      if (SolveSteps.ShowDebugWindow) SolveSteps.ShowDebugWindow(1, unit);
      Solver.SolutionConverged = false;
    }
    Err.CalcErrorCode = 0;
    Err.CalcErrorContext = 0;
  }
  Model.CurrentProgramUnit = saved;
}

void SolveEquations() {
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main) return;
  Err.CalcErrorContext = 0;
  AfterSolveError = {};
  platform::UI().SetBusyCursor(platform::BusyCursor::Standard);
  Solver.SolveStartTick = Solver.LastProgressTime = SolverNow();
  StartBusyCursorCycle();

  Model.CurrentProgramUnit = main;
  Evaluator.WarningEquation = nullptr;
  // Its variable takes values only in table runs: counting it as an unknown
  // would report a model that the runs solve as underspecified.
  const TEquationCensus census = TakeCensus(*main);
  if (census.Integrals && RefuseTableIntegralOutsideRuns()) {
    ReportErrorAtLastEquation();
    return;
  }
  // Removing integration variables changes no equation: the count holds.
  if (census.Integrals) RemoveIntegrationVariables(*main);
  Solver.DegreesOfFreedom = main->UnknownCount() - census.ToSolve;
  Solver.SolutionConverged = false;
  Solver.Constrained = false;

  const bool square =
      (Solver.MinMaxMode && !Solver.UncertaintyRunning) || Solver.DegreesOfFreedom == 0;
  const bool goOn = square ? SolveSquareSystem(*main) : ReportUnequalCounts(*main);
  if (goOn) AfterSolve();
}

}  // namespace kyv
