// Table runs: the model solved for each row of a range of the Parametric
// table, results written back, and the integral over the runs.

#include "solver/solve_table.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "compiler/check_report.h"
#include "compiler/compile_driver.h"
#include "compiler/compile_equation.h"
#include "compiler/reference_compile.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/checked_math.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/startup_state.h"
#include "core/stop_criteria.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "diagram/diagram_model.h"
#include "model/compile_state.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"
#include "model/warnings.h"
#include "platform/user_interface.h"
#include "solver/block_partition.h"
#include "solver/evaluator.h"
#include "solver/first_pass.h"
#include "solver/min_max.h"
#include "solver/newton.h"
#include "solver/progress.h"
#include "solver/solve_sequence.h"
#include "solver/solver_services.h"
#include "solver/uncertainty.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

TTableRunSettings TableRunSettings;
TSolveTableState SolveTableState;
TSolveTableHooks SolveTableHooks;

namespace {

constexpr int16_t kStateUnused = 0;
constexpr int16_t kStateFixed = -1;
constexpr int16_t kStateFromTable = -2;
constexpr int16_t kStateIntegration = -3;
constexpr int32_t kHelpIntegral = 107;
constexpr std::size_t kRunListLength = 255;

// The unknowns as the first pass before the runs left them; every run
// starts again from here.
struct TSavedUnknowns {
  std::vector<int16_t> Order;
  std::vector<int16_t> States;
  std::vector<uint8_t> SolvedFirst;
};

// Each unit's guesses before the runs, by position in its display order.
std::vector<std::vector<Extended>> SavedGuesses;

TTableEntry* ShownParametric() {
  TTableDisplay& d = Tables.Display(tkParametric);
  return d.Exists ? d.Shown : nullptr;
}

TTableColumn* ParametricColumn(TTableEntry& table, int32_t number) {
  if (number < 1 || number > static_cast<int32_t>(table.Columns.size())) return nullptr;
  return table.Columns[number - 1].get();
}

int32_t ShownColumnCount() {
  TTableEntry* table = ShownParametric();
  if (!table) return 0;
  return std::min(Tables.TableCols[tkParametric], static_cast<int32_t>(table->Columns.size()));
}

template <typename F>
void ForEachTableIntegral(TProgramUnit& unit, F&& f) {
  for (TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get())
    for (auto& integral : e->Extras().Integrals)
      if (integral->TableIntegral) f(*e, *integral);
}

void AppendRun(std::string& list, int32_t run) {
  list = CutText(list + std::to_string(run) + " ", kRunListLength);
}


void SaveGuessesForTable() {
  SavedGuesses.clear();
  for (auto& entry : Model.ProgramUnitList) {
    std::vector<Extended> guesses;
    if (entry)
      for (int16_t index : entry->ListedOrder)
        guesses.push_back(index >= 1 && index <= entry->VariableCount()
                              ? entry->Variable(index).Guess
                              : Extended{0});
    SavedGuesses.push_back(std::move(guesses));
  }
}

void RestoreGuessesAfterTable() {
  const std::size_t units = std::min(SavedGuesses.size(), Model.ProgramUnitList.size());
  for (std::size_t u = 0; u < units; ++u) {
    TProgramUnit* unit = Model.ProgramUnitList[u].get();
    if (!unit) continue;
    const auto& guesses = SavedGuesses[u];
    const std::size_t n = std::min(guesses.size(), unit->ListedOrder.size());
    for (std::size_t i = 0; i < n; ++i) {
      const int16_t index = unit->ListedOrder[i];
      if (index >= 1 && index <= unit->VariableCount()) unit->Variable(index).Guess = guesses[i];
    }
  }
  SavedGuesses.clear();
}

void CopyValuesToGuesses() {
  for (auto& entry : Model.ProgramUnitList) {
    if (!entry) continue;
    for (int16_t index : entry->ListedOrder) {
      if (index < 1 || index > entry->VariableCount()) continue;
      TVariableRecord& v = entry->Variable(index);
      if (v.Value != EmptyValue && !v.IsString) v.Guess = v.Value;
    }
  }
}

void SaveUnknownState(const TProgramUnit& unit, TSavedUnknowns& saved) {
  saved.Order = unit.UnknownOrder;
  saved.States.clear();
  for (int16_t index : saved.Order) saved.States.push_back(unit.Variable(index).Order);
  saved.SolvedFirst.clear();
  for (const TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get())
    saved.SolvedFirst.push_back(e->SolvedAtCompile);
}

void RestoreUnknownState(TProgramUnit& unit, const TSavedUnknowns& saved) {
  unit.UnknownOrder = saved.Order;
  for (std::size_t i = 0; i < saved.Order.size(); ++i)
    unit.Variable(saved.Order[i]).Order = saved.States[i];
  std::size_t i = 0;
  for (TEquationRecord* e = unit.FirstEquation.get(); e && i < saved.SolvedFirst.size();
       e = e->Next.get())
    e->SolvedAtCompile = saved.SolvedFirst[i++];
}

// The slots of the stepped integrals; their variables are stepped, not solved for.
void RemoveIntegrationVariables(TProgramUnit& unit) {
  int32_t slots = 0;
  CountIntegrationVariables(slots);
  for (int32_t i = 0; i < slots && i < kIntegrationSlots; ++i) {
    const int32_t index = unit.IntegrationVariables[i].VariableIndex;
    if (index < 1 || index > unit.VariableCount()) continue;
    RemoveFromVariableOrder(index);
    unit.Variable(index).Order = kStateIntegration;
  }
}

// The equation that fixed a variable while compiling: the first one solved
// at compile time that holds it.
TEquationRecord* EquationSetting(TProgramUnit& unit, int32_t index) {
  for (TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get()) {
    if (!e->SolvedAtCompile) continue;
    bool holds = false;
    ForEachCode(*e, [&](int32_t code, int32_t operand) {
      if (code == op::kVariable && operand == index) holds = true;
    });
    if (holds) return e;
  }
  return nullptr;
}

// The compile took the variable's value from an input of the shown Diagram.
bool SetByDiagramInput(int32_t variable) {
  if (!Diagram.Shown || !Solver.UseDiagramInput) return false;
  return std::any_of(Diagram.TextItems.begin(), Diagram.TextItems.end(),
                     [variable](const TDiagramTextItem& item) {
                       return item.Kind == dkInput && item.VarIndex == variable;
                     });
}

void SetRunInputs(TProgramUnit& unit, int32_t run) {
  for (int32_t i = 0; i < unit.IntegrationCount && i < kIntegrationSlots; ++i) {
    const int32_t index = unit.IntegrationVariables[i].VariableIndex;
    if (index >= 1 && index <= unit.VariableCount()) unit.Variable(index).Order = kStateIntegration;
  }
  ClearError();
  SolveTableState.TableInputs = 0;
  TTableEntry* table = ShownParametric();
  if (!table) return;
  const int32_t columns = ShownColumnCount();
  for (int32_t j = 1; j <= columns && Err.CalcErrorCode <= 0; ++j) {
    TTableColumn* c = ParametricColumn(*table, j);
    if (!c || run < 1 || run > static_cast<int32_t>(c->Entered.size()) || !c->Entered[run - 1])
      continue;
    Extended value = c->Values[run - 1];
    // Infinities and NaNs pass the pattern check but would only fault later.
    if (value == EmptyValue || !IsFiniteReal(value) || !std::isfinite(value)) {
      SetError(kErrTableEntryNotNumber, std::to_string(run), std::to_string(j));
      return;
    }
    if (c->Variable < 1 || c->Variable > unit.VariableCount()) continue;
    TVariableRecord& v = unit.Variable(c->Variable);
    if (v.Order == kStateIntegration) {
      SetError(kErrIntegrationVariable, ExpandUnitPrefixedName(v.Name));
      return;
    }
    if (v.Order == kStateFixed) {
      // The report shows the equation that sets the variable; an input of
      // the Diagram sets it with none (an equation solved at compile time
      // that holds it only took its value).
      const bool diagram = SetByDiagramInput(c->Variable);
      unit.LastEquation = diagram ? nullptr : EquationSetting(unit, c->Variable);
      SetError(diagram ? kErrSetByDiagramInput : kErrSetInWorksheet,
               "Run " + std::to_string(run) + ": " + ExpandUnitPrefixedName(v.Name));
      return;
    }
    v.Value = value;
    if (v.Order == kStateUnused || v.Order == kStateFromTable) continue;
    v.Order = kStateFromTable;
    RemoveFromVariableOrder(c->Variable);
    ++SolveTableState.TableInputs;
  }
}

void StoreRunResults(const TProgramUnit& unit, int32_t run) {
  TTableEntry* table = ShownParametric();
  if (!table) return;
  const int32_t columns = ShownColumnCount();
  for (int32_t j = 1; j <= columns; ++j) {
    const TTableColumn* c = ParametricColumn(*table, j);
    if (!c || c->Variable < 1 || c->Variable > unit.VariableCount()) continue;
    const TVariableRecord& v = unit.Variable(c->Variable);
    if (v.Order == kStateUnused) continue;
    SetmyCell(tkParametric, 0, -1, 0, j, run, v.Value);
  }
}

// Later runs keep the first run's blocks only when they enter the same cells.
void DecideReblocking(int32_t first, int32_t last) {
  SolveTableState.ReblockEachRun = StartupHooks.CtrlKeyDown && StartupHooks.CtrlKeyDown();
  TTableEntry* table = ShownParametric();
  if (!table || SolveTableState.ReblockEachRun) return;
  const int32_t columns = ShownColumnCount();
  for (int32_t j = 1; j <= columns; ++j) {
    const TTableColumn* c = ParametricColumn(*table, j);
    if (!c) continue;
    const int32_t rows = static_cast<int32_t>(c->Entered.size());
    if (first < 1 || first > rows) continue;
    const uint8_t pattern = c->Entered[first - 1];
    for (int32_t r = first + 1; r <= std::min(last, rows); ++r) {
      if (c->Entered[r - 1] != pattern) {
        SolveTableState.ReblockEachRun = true;
        return;
      }
    }
  }
}

// A run whose equations and unknowns differ: the count report with the run.
// In complex mode a column named as a whole variable gives none of the
// model's variables a value, which hold its two parts: the counts alone do
// not say why.
std::string ComplexColumnNote(const TProgramUnit& main) {
  TTableEntry* table = ShownParametric();
  if (!main.ComplexMode || !table) return {};
  const int32_t columns = ShownColumnCount();
  for (int32_t j = 1; j <= columns; ++j) {
    const TTableColumn* c = ParametricColumn(*table, j);
    if (!c || c->Header.empty() || c->IsString) continue;
    if (c->Variable >= 1 && c->Variable <= main.VariableCount() &&
        main.Variable(c->Variable).Order != kStateUnused)
      continue;
    const std::string& name = c->Header;
    if (FindVariableIndex(name + "_r") > 0 || FindVariableIndex(name + "_i") > 0)
      return "  " + CatalogueTextWith(kErrComplexTableColumn, name);
  }
  return {};
}

void ReportRunCounts(TProgramUnit& main, int32_t run) {
  Err.CalcErrorCode = kErrRunCounts;
  Err.CalcErrorText = CatalogueTextWith(kErrCountsInRun, std::to_string(run),
                                        BuildCheckReport(main, SolveTableState.TableInputs)) +
                      ComplexColumnNote(main);
  main.LastEquation = nullptr;
}

// Solves one run; a 57 asks whether to continue with updated guesses.
void SolveRun(int32_t run) {
  // Going on after the question solves the same blocks again.
  bool block = SolveTableState.ReblockEachRun;
  while (true) {
    if (block) {
      block = false;
      BlockAllProgramUnits();
      ++SolveTableState.Blockings;
      if (Err.CalcErrorCode > 0) return;
    }
    SolveProgramUnit();
    if (Solver.UncertaintyShown && Err.CalcErrorCode <= 0) TableRunUncertainty();
    if (Err.CalcErrorCode != kErrIterationLimit) return;
    const std::string text =
        "Run " + std::to_string(run) + CatalogueText(kErrIterationLimit).substr(11);
    if (NobodyToAnswer()) {
      // The stop is reported, with its run, as what it is.
      Err.CalcErrorCode = kErrComposed;
      Err.CalcErrorText = text;
      Err.ComposedFrom = kErrIterationLimit;
      return;
    }
    ReleaseProgressWindow();
    const int32_t answer = ShowMessageBox(text, 2, true);
    if (answer != platform::mrOk) {
      SetError(kErrCancelled);
      return;
    }
    ClearError();
    UpdateGuessValues(-1);
    CreateProgressWindow();
  }
}

void FinishIntegralPages(int32_t first, int32_t lastAttempted) {
  TTableDisplay& d = Tables.Display(tkIntegral);
  if (!d.Exists || !d.Shown || lastAttempted < first) return;
  // Tab index i (from 0) shows run i + offset.
  d.IntegralTabOffset = first;
  TabControl1Change(tkIntegral, lastAttempted - first + 1);
  if (SolveTableHooks.IntegralPagesChanged) SolveTableHooks.IntegralPagesChanged();
}

// The code left pending when the runs stopped and the run it stopped in.
struct TRunOutcome {
  int32_t Code = 0;
  int32_t Run = 0;
  bool InRun = false;  // raised by a run, not by the steps around the runs
};

// Whether a message names run `run` itself ("Run 3: ...", "... in run 3 ...").
bool NamesRun(const std::string& text, int32_t run) {
  const std::string n = std::to_string(run);
  for (const char* word : {"Run ", "run "}) {
    const std::string mark = word + n;
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
      const std::size_t after = at + mark.size();
      if (after >= text.size() || !std::isdigit(static_cast<unsigned char>(text[after]))) return true;
    }
  }
  return false;
}

TRunOutcome StoppingError;

void ReportAtErrorEquation(int32_t code) {
  const TProgramUnit* unit = Model.CurrentProgramUnit;
  const TEquationRecord* e = std::abs(code) == kErrWarningText ? Evaluator.WarningEquation
                             : unit                            ? unit->LastEquation
                                                               : nullptr;
  ReportErrorAtEquation(code, e);
  // A composed text keeps the number of the message it says.
  const int32_t shown = code == kErrComposed && Err.ComposedFrom > 0 ? Err.ComposedFrom : code;
  if (code != kErrCancelled) {
    SolveTableState.Shown.emplace_back(
        shown, code == kErrComposed ? Err.CalcErrorText : GetMessageText(code));
    SolveTableState.ShownEquations.push_back(
        LastErrorReport.Code == std::abs(code) ? ReportedEquationLine() : std::string());
  }
}

// A message shown with no equation selected.
void NoteShown(int32_t code, const std::string& text) {
  SolveTableState.Shown.emplace_back(code, text);
  SolveTableState.ShownEquations.emplace_back();
}

// The first equation of the main program that misses the tolerance: the one
// the window selects with message 46.
TEquationRecord* ConstrainedEquation(TProgramUnit& main) {
  for (TEquationRecord* e = main.FirstEquation.get(); e; e = e->Next.get())
    if (e->Residual != EmptyValue && e->MissesTolerance(StopCriteria.RelativeResidual)) return e;
  return nullptr;
}

}  // namespace

int32_t FindParametricColumn(int32_t variable) {
  TTableEntry* table = ShownParametric();
  if (!table || variable <= 0) return 0;
  const int32_t columns = ShownColumnCount();
  for (int32_t j = 1; j <= columns; ++j)
    if (table->Columns[j - 1]->Variable == variable) return j;
  return 0;
}

Extended TableIntegralValue(TIntegralState& integral) {
  const int32_t run = Solver.CurrentTableRun;
  if (run <= SolveTableState.FirstRun) {
    integral.Dx = 0;
    return integral.RunningSum;
  }
  TTableEntry* table = ShownParametric();
  const TTableColumn* c = table ? ParametricColumn(*table, integral.ParametricColumn) : nullptr;
  const int32_t rows = c ? static_cast<int32_t>(c->Values.size()) : 0;
  if (!c || run > rows || c->Values[run - 1] == EmptyValue || c->Values[run - 2] == EmptyValue) {
    SetError(kErrIntegralTable, "Run " + std::to_string(run));
    Err.CalcErrorContext = kHelpIntegral;
    return kStoppedAtOnce;
  }
  integral.Dx = c->Values[run - 1] - c->Values[run - 2];
  return integral.RunningSum +
         (integral.PreviousIntegrand + integral.CurrentIntegrand) * integral.Dx / 2;
}

bool RefuseTableIntegralOutsideRuns() {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit || Solver.CurrentTableRun > 0) return false;
  bool found = false;
  ForEachTableIntegral(*unit, [&](TEquationRecord& e, TIntegralState&) {
    if (found) return;
    found = true;
    unit->LastEquation = &e;
  });
  if (!found) return false;
  SetError(kErrTableIntegralOutsideRuns);
  Err.CalcErrorContext = kHelpIntegral;
  return true;
}

void PrepareTableIntegrals() {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return;
  for (TEquationRecord* e = unit->FirstEquation.get(); e; e = e->Next.get()) {
    for (auto& integral : e->Extras().Integrals) {
      if (!integral->TableIntegral) continue;
      integral->ParametricColumn = FindParametricColumn(integral->VariableNumber);
      integral->PreviousIntegrand = integral->CurrentIntegrand = 0;
      integral->Dx = 0;
      integral->RunningSum = 0;
      integral->StepsTaken = 0;
      if (integral->ParametricColumn == 0) {
        const int32_t index = integral->VariableNumber;
        SetError(kErrIntegralTable,
                 index >= 1 && index <= unit->VariableCount() ? unit->Variable(index).Name : "");
        Err.CalcErrorContext = kHelpIntegral;
        unit->LastEquation = e;
        return;
      }
    }
  }
}

void AdvanceTableIntegrals() {
  if (TProgramUnit* unit = Model.CurrentProgramUnit) {
    ForEachTableIntegral(*unit, [](TEquationRecord&, TIntegralState& i) {
      ++i.StepsTaken;
      i.RunningSum += (i.PreviousIntegrand + i.CurrentIntegrand) * i.Dx / 2;
      i.PreviousIntegrand = i.CurrentIntegrand;
    });
  }
  TTableDisplay& d = Tables.Display(tkIntegral);
  if (!d.Exists || !d.Shown) return;
  for (auto& c : d.Shown->Columns) {
    if (!WithMemoryGuard([&] { c->PageValues.push_back(c->Values); })) {
      ClearError();
      break;
    }
  }
}

void SolveTableRuns(const std::function<void(int32_t run)>& constrainedRun) {
  TSolveTableState& s = SolveTableState;
  // A range from a macro line or a stored table may reach past the rows;
  // a run beyond them would write into the Sum row.
  const int32_t first = std::max(Tables.ParametricRunRange[0], 1);
  const int32_t last = std::min(Tables.ParametricRunRange[1], Tables.TableRows[tkParametric]);
  s.FirstRun = first;
  s.LastRunAttempted = first - 1;
  Evaluator.WarningEquation = nullptr;
  s.WarningRuns.clear();
  s.ConstrainedRuns.clear();
  s.ReblockEachRun = true;
  s.RunsSolved = 0;
  s.Blockings = 0;
  s.SolveSeconds = 0;
  StoppingError = {};
  Solver.CurrentTableRun = first;

  Compile.CheckMode = true;
  Compile.TableRunCompile = true;
  CompileWithReferenceStates(false, false);
  Compile.CheckMode = false;
  TProgramUnit* main = Model.MainProgramUnit;
  if (Err.CalcErrorCode > 0 || !main || !Compile.EquationsCompiled) {
    if (main) main->LastEquation = nullptr;
    s.CompileFailed = true;
    return;
  }
  Model.CurrentProgramUnit = main;

  PrepareTableIntegrals();
  if (Err.CalcErrorCode > 0) return;

  SaveGuessesForTable();
  TSavedUnknowns saved;
  FirstPass.BeforeTableRuns = true;
  SolveSingleUnknownEquations(1);
  FirstPass.BeforeTableRuns = false;
  if (Err.CalcErrorCode > 0) {
    RestoreGuessesAfterTable();
    return;
  }
  Model.CurrentProgramUnit = main;
  SaveUnknownState(*main, saved);
  Err.CancelRequested = false;

  for (int32_t run = first; run <= last; ++run) ClearTableRun(0, run);
  Solver.SolveStartTick = Solver.LastProgressTime = SolverNow();
  Blocks.BlockCount = 0;
  AppState.ModelSaved = false;

  if (Solver.MinMaxMode) {
    Progress.Caption = "Table Optimization Progress";
  } else {
    Progress.Caption = "Table Solution Progress";
    if (!Solver.UncertaintyShown) {
      SetUpIntegralTableForCompile();
      TTableDisplay& integralTable = Tables.Display(tkIntegral);
      if (Err.CalcErrorCode <= 0 && integralTable.Exists && integralTable.Shown)
        for (auto& c : integralTable.Shown->Columns) c->PageValues.clear();
    }
  }
  CreateProgressWindow();
  Progress.Caption.clear();
  // A directive the run cannot carry out names no equation of the text.
  if (Err.CalcErrorCode > 0) main->LastEquation = nullptr;
  TEquationRecord* constrainedEquation = nullptr;

  for (int32_t run = first;
       run <= last && !Err.CancelRequested && Err.CalcErrorCode <= 0; ++run) {
    Solver.CurrentTableRun = run;
    s.LastRunAttempted = run;
    // The window follows the runs at its usual interval. A redraw forced at
    // every run lets the table repaint its cells after each one, which
    // takes many times the run itself.
    DrawProgress();
    CheckUserBreak();
    const auto warningsBefore = Warnings.Lines.size();

    Model.CurrentProgramUnit = main;
    RestoreUnknownState(*main, saved);
    SetRunInputs(*main, run);
    if (Err.CalcErrorCode <= 0)
      for (int16_t index : std::vector<int16_t>(main->UnknownOrder)) {
        CheckGuessLimits(index);
        if (Err.CalcErrorCode > 0) break;
      }
    if (Err.CalcErrorCode <= 0) {
      RemoveIntegrationVariables(*main);
      if (!Solver.MinMaxMode && EquationsToSolve(*main) != main->UnknownCount())
        ReportRunCounts(*main, run);
      if (Err.CalcErrorCode <= 0 && Model.CurrentProgramUnit == main)
        SolveSingleUnknownEquations(0);
    }
    if (Err.CalcErrorCode <= 0 && main->UnknownCount() > 0) {
      CheckAllGuessLimits();
      if (Err.CalcErrorCode <= 0) {
        const auto started = std::chrono::steady_clock::now();
        if (Solver.MinMaxMode) {
          Blocks.BlockCount = 0;
          MinMaxStep();
        } else {
          SolveRun(run);
        }
        s.SolveSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      }
    }
    Model.CurrentProgramUnit = main;
    if (Err.CalcErrorCode == 0) RefuseComplexArguments(*main);

    // The warnings that this codebase's WARNING and lookups list, with the code cleared.
    const bool warned = Err.CalcErrorCode < 0 ||
                        (Err.CalcErrorCode == 0 && Warnings.Lines.size() > warningsBefore);
    if (warned && TableRunSettings.StopOnWarning) {
      Err.CancelRequested = true;
      if (Err.CalcErrorCode < 0) {
        Err.CalcErrorCode = -Err.CalcErrorCode;
      } else {
        // The warning is shown as the error that stopped the runs: with its
        // own number, at the equation that raised it.
        Err.CalcErrorCode = kErrComposed;
        Err.CalcErrorText = Warnings.Lines[warningsBefore];
        if (warningsBefore < Warnings.Origins.size()) {
          const TWarningOrigin& origin = Warnings.Origins[warningsBefore];
          Err.ComposedFrom = origin.Code;
          if (origin.Equation) main->LastEquation = origin.Equation;
        }
      }
      StoreRunResults(*main, run);
      s.StoppedRunStored = true;
    } else if (!Err.CancelRequested && Err.CalcErrorCode <= 0) {
      if (warned) {
        AppendRun(s.WarningRuns, run);
        ClearError();
      } else {
        CheckResidualsAfterSolve(true);
        if (Err.CalcErrorCode > 0) {
          if (s.ConstrainedRuns.empty()) constrainedEquation = ConstrainedEquation(*main);
          AppendRun(s.ConstrainedRuns, run);
          ClearError();
          if (constrainedRun) constrainedRun(run);
        }
      }
      Model.CurrentProgramUnit = main;
      StoreRunResults(*main, run);
      AdvanceTableIntegrals();
      ++s.RunsSolved;
      if (TableRunSettings.UpdateGuesses) CopyValuesToGuesses();
    }
    if (Err.CalcErrorCode > 0) {
      Err.CancelRequested = true;
      if (StoppingError.Code == 0) StoppingError = {Err.CalcErrorCode, run, true};
    }
    if (run == first) DecideReblocking(first, last);
    if (!CompileRequests.ExportRequests.empty()) ExportAfterSolve(run);
  }
  if (Err.CalcErrorCode > 0 && StoppingError.Code == 0)
    StoppingError = {Err.CalcErrorCode, s.LastRunAttempted};

  if (CompileRequests.SaveLookupRequested && Err.CalcErrorCode <= 0) SaveLookupsAfterSolve();
  FinishIntegralPages(first, s.LastRunAttempted);
  RestoreGuessesAfterTable();
  for (int32_t j = 1; j <= ShownColumnCount(); ++j) FillSumAvg(j);
  platform::UI().SetBusyCursor(platform::BusyCursor::Standard);
  if (Err.CalcErrorCode <= 0 && SolveSteps.BuildArraysTable) SolveSteps.BuildArraysTable(false);

  if (Err.CalcErrorCode <= 0 && !s.ConstrainedRuns.empty() &&
      (s.WarningRuns.empty() || !Options.DisplayWarnings)) {
    SetError(kErrRunsConstrained, RunListWords(s.ConstrainedRuns));
    main->LastEquation = constrainedEquation;
    Model.CurrentProgramUnit = main;
    ReportAtErrorEquation(kErrRunsConstrained);
    if (!Model.CurrentProgramUnit || !Model.CurrentProgramUnit->LastEquation)
      if (SolveTableHooks.ShowParametricTable) SolveTableHooks.ShowParametricTable();
    ClearError();
  }
}

void SolveTable(const std::function<void(int32_t run)>& constrainedRun) {
  TSolveTableState& s = SolveTableState;
  s.Shown.clear();
  s.ShownEquations.clear();
  platform::UI().SetBusyCursor(platform::BusyCursor::Standard);
  s.CompileFailed = false;
  s.StoppedRunStored = false;
  SolveTableRuns(constrainedRun);
  FreeIncidenceLists();
  Solver.CompletionTick = SolverNow();
  // A run that stopped with an error leaves its guesses, its inputs or a last
  // iterate in the variables: no solution, whatever earlier runs solved (their
  // values are in the table), and the windows and files must not show one.
  // Set before any message is shown: a macro's stop returns from among them.
  const bool solved = Err.CalcErrorCode <= 0 || s.StoppedRunStored;
  if (!s.CompileFailed) {
    Solver.SolutionConverged = solved;
    Compile.SolutionAvailable = solved;
    Solver.LastSolveFailed = !solved;
  }

  const bool warnings = !s.WarningRuns.empty() && Options.DisplayWarnings;
  if ((Err.CalcErrorCode <= 0 || !solved) && !s.CompileFailed && SolveTableHooks.InvalidateResults)
    SolveTableHooks.InvalidateResults();
  if (Err.CalcErrorCode <= 0 || s.CompileFailed) {
  } else if (Err.CalcErrorCode == kErrRunCounts) {
    if (Automation.MacroRunning) {
      Err.CalcErrorCode = kErrComposed;
      ReleaseProgressWindow();
      return;
    }
    const std::string text =
        CutToCharacters(Err.CalcErrorText + CatalogueText(kMsgShowDebug), kMessageLength);
    NoteShown(kErrRunCounts, text);
    ReleaseProgressWindow();
    const std::string report = Err.CalcErrorText;
    const int32_t answer = ShowMessageBox(text, 3, true);
    ClearError();
    if (answer == platform::mrYes) {
      Err.CancelRequested = false;
      BlockAllProgramUnits();
      if (Err.CalcErrorCode > 0) return;
      Solver.DebugWindowOffered = true;
      if (SolveSteps.ShowDebugWindow && Model.MainProgramUnit)
        SolveSteps.ShowDebugWindow(0, *Model.MainProgramUnit);
    }
    // The box was the user's; a macro played at the screen stops here as
    // one played with nobody there does.
    if (Automation.MacroPlaying) {
      Err.CalcErrorCode = kErrComposed;
      Err.CalcErrorText = report;
    }
  } else if (warnings && Err.CalcErrorCode != kErrCancelled) {
    // The error that stopped the runs came after runs with warnings: it is
    // reported with its run, and the warnings notice follows.
    const int32_t code = Err.CalcErrorCode;
    const std::string text = code == kErrComposed ? Err.CalcErrorText : GetMessageText(code);
    Err.CalcErrorText = "Run " + std::to_string(StoppingError.Run) + ": " + text;
    Err.CalcErrorCode = kErrComposed;
    ReportAtErrorEquation(kErrComposed);
    Err.CalcErrorCode = code;
  } else if (const int32_t code = Err.CalcErrorCode;
             StoppingError.InRun && code != kErrCancelled &&
             !NamesRun(code == kErrComposed ? Err.CalcErrorText : GetMessageText(code),
                       StoppingError.Run)) {
    // A table's error says which run raised it. The callers keep the
    // error's own code; a macro run, whose log has no box, keeps the text.
    const int32_t from = code == kErrComposed ? Err.ComposedFrom : code;
    Err.CalcErrorText =
        CutToCharacters("Run " + std::to_string(StoppingError.Run) + ": " +
                            (code == kErrComposed ? Err.CalcErrorText : GetMessageText(code)),
                        kMessageLength);
    Err.CalcErrorCode = kErrComposed;
    Err.ComposedFrom = from;
    ReportAtErrorEquation(kErrComposed);
    if (from > 0) s.Shown.back().first = from;
    if (!Automation.MacroRunning) Err.CalcErrorCode = code;
  } else {
    ReportAtErrorEquation(Err.CalcErrorCode);
  }

  if (warnings && !s.CompileFailed) {
    const int32_t stopping = Err.CalcErrorCode;
    SetError(kMsgWarningRuns, s.WarningRuns);
    ReportEquationError(kMsgWarningRuns, 0, 0, 0);
    NoteShown(kMsgWarningRuns, GetMessageText(kMsgWarningRuns));
    Err.CalcErrorCode = stopping > 0 ? stopping : kMsgWarningRuns;
  }

  if (Err.CalcErrorCode == 0) {
    if (SolveTableHooks.ShowParametricTable) SolveTableHooks.ShowParametricTable();
    if (SolveSteps.BringDebugWindowToFront) SolveSteps.BringDebugWindowToFront();
    std::string fileName;
    bool append = false;
    if (Automation.MacroRecording && TableViewHooks.AskSaveAppend &&
        TableViewHooks.AskSaveAppend("Save Parametric Table Results in File", fileName, append) &&
        !fileName.empty())
      RecordMacroLine("SaveTable " + RecordedFileItem(fileName) + (append ? "  /APPEND" : ""));
  }
  ReleaseProgressWindow();
  // Nobody saw the box of message 46: the runs end with it, as they end
  // with the notice of warnings, so that a macro or a client hears of it.
  const bool constrainedShown =
      std::any_of(s.Shown.begin(), s.Shown.end(),
                  [](const auto& shown) { return shown.first == kErrRunsConstrained; });
  if (Err.CalcErrorCode <= 0 && constrainedShown && NobodyToAnswer())
    SetError(kErrRunsConstrained, RunListWords(s.ConstrainedRuns));
}

bool CutRunRange(int32_t& first, int32_t& last, int32_t rows) {
  first = std::max(first, 1);
  last = std::min(last, rows);
  return first <= last;
}

std::string RunListWords(const std::string& list) {
  std::vector<std::string> runs;
  for (std::size_t at = 0, blank; (blank = list.find(' ', at)) != std::string::npos; at = blank + 1)
    if (blank > at) runs.push_back(list.substr(at, blank - at));
  if (runs.empty()) return list;
  constexpr std::size_t kRoom = 120;
  std::size_t shown = runs.size();
  for (;;) {
    std::string text = shown == 1 && runs.size() == 1 ? "run " : "runs ";
    for (std::size_t i = 0; i < shown; ++i) {
      if (i > 0) text += i + 1 == shown && shown == runs.size() ? " and " : ", ";
      text += runs[i];
    }
    if (shown < runs.size()) text += " and more";
    if (text.size() <= kRoom || shown == 1) return text;
    --shown;
  }
}

int32_t SolveTableCommand(int32_t tab, int32_t first, int32_t last) {
  auto& list = Tables.List(tkParametric);
  const int32_t tabs = static_cast<int32_t>(list.size());
  Warnings.WarningsPresent = false;
  auto caption = [&](int32_t t) { return list[t - 1] ? list[t - 1]->Name : std::string(); };
  if (tab == 0) {
    for (int32_t t = 1; t <= tabs && Err.CalcErrorCode <= 0; ++t) {
      if (!TabControl1Change(tkParametric, t)) continue;
      RecordMacroLine("SolveTable '" + caption(t) + "' Rows=" +
                      std::to_string(Tables.ParametricRunRange[0]) + ".." +
                      std::to_string(Tables.ParametricRunRange[1]));
      SolveTable();
    }
  } else if (tab >= 1 && tab <= tabs) {
    RecordMacroLine("SolveTable '" + caption(tab) + "' Rows=" + std::to_string(first) + ".." +
                    std::to_string(last));
    TabControl1Change(tkParametric, tab);
    const int32_t rows = Tables.TableRows[tkParametric];
    if (first < 1 || first > rows) first = 1;
    last = std::clamp(last, first, std::max(first, rows));
    Tables.ParametricRunRange = {first, last};
    SolveTable();
    MultipleTableRefresh(tkParametric);
  }
  if (Err.CalcErrorCode <= 0 && Warnings.WarningsPresent && Options.DisplayWarnings &&
      ShowMessageBox(GetMessageText(kMsgWarningsGenerated), 6, true) == platform::mrYes &&
      SolveTableHooks.ShowWarningsList)
    SolveTableHooks.ShowWarningsList();
  AppState.ModelSaved = false;
  return Err.CalcErrorCode;
}

namespace {

// The items of a macro line: blanks separate them, quotes keep blanks inside.
std::vector<std::string> MacroItems(const std::string& line) {
  std::vector<std::string> items;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    std::string item;
    const char quote = line[i];
    if (quote == '\'' || quote == '"') {
      const std::size_t end = line.find(quote, i + 1);
      item = line.substr(i, end == std::string::npos ? std::string::npos : end - i + 1);
      i = end == std::string::npos ? line.size() : end + 1;
    } else {
      const std::size_t end = line.find(' ', i);
      item = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end == std::string::npos ? line.size() : end;
    }
    items.push_back(item);
  }
  return items;
}

std::string TrimBlanks(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

bool WholeNumber(const std::string& text, int32_t& value) {
  const std::string t = TrimBlanks(text);
  if (t.empty()) return false;
  char* end = nullptr;
  const long n = std::strtol(t.c_str(), &end, 10);
  if (*end != '\0' || n < -2147483647L || n > 2147483647L) return false;
  value = static_cast<int32_t>(n);
  return true;
}

}  // namespace

bool RunSolveTableMacro(const std::string& line, std::string& log,
                        const std::function<void(int32_t run)>& constrainedRun) {
  std::vector<std::string> items = MacroItems(line);
  if (items.empty() || UpperCase(items[0]).rfind("SOLVETABLE", 0) != 0) return false;
  if (!Tables.Display(tkParametric).Exists) {
    SetError(kErrNoParametricWindow);
    return true;
  }
  int32_t first = 1;
  int32_t last = Tables.TableRows[tkParametric];
  if (items.size() < 2) return true;
  const std::string name = StripEnclosingQuotes(items[1]);
  int32_t tab = 0;
  // A name of no table would solve nothing and let the macro go on as if
  // it had.
  if (!ExistingName(tkParametric, name, tab)) {
    SetError(kErrNoParametricTable, name);
    return true;
  }
  std::size_t k = 2;
  if (k < items.size()) {
    const std::string upper = UpperCase(items[k]);
    if (upper.rfind("ROW", 0) == 0 || upper.rfind("RUN", 0) == 0) {
      // "Rows=a..b" carries its range in the same item.
      const std::size_t equals = items[k].find('=');
      if (equals != std::string::npos)
        items[k] = items[k].substr(equals + 1);
      else
        ++k;
    }
  }
  if (k < items.size()) {
    const std::size_t dots = items[k].find("..");
    int32_t n = 0;
    if (dots != std::string::npos) {
      if (WholeNumber(items[k].substr(0, dots), n)) first = n;
      if (WholeNumber(items[k].substr(dots + 2), n)) last = n;
    } else {
      if (WholeNumber(items[k], n)) first = n;
      if (k + 1 < items.size() && WholeNumber(items[k + 1], n)) last = n;
    }
  }
  log = "Solving Table '" + name + "'  Runs " + std::to_string(first) + ".." +
        std::to_string(last);
  if (!TabControl1Change(tkParametric, tab)) return true;
  // A range that holds no run of the table would solve nothing and let the
  // macro go on as if it had.
  int32_t from = first;
  int32_t to = last;
  if (!CutRunRange(from, to, Tables.TableRows[tkParametric])) {
    Err.CalcErrorCode = kErrComposed;
    Err.CalcErrorText =
        CatalogueTextWith(kErrRunsOutsideTable, std::to_string(first), std::to_string(last), name,
                          std::to_string(Tables.TableRows[tkParametric]));
    Err.ComposedFrom = 0;
    return true;
  }
  Tables.ParametricRunRange = {first, last};
  // A plain Solve Table, whatever a MINIMIZE line or an uncertainty command
  // before it left: each run is solved at the inputs typed in its row.
  Solver.MinMaxMode = false;
  Solver.UncertaintyRunning = false;
  Solver.UncertaintyShown = false;
  SolveTable(constrainedRun);
  return true;
}

}  // namespace kyv
