// Uncertainty propagation for one solution or over table runs: each measured
// variable moved up and down, the partial uncertainties combined.

#include "solver/uncertainty.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "compiler/builtin_special_forms.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "model/variable_record.h"
#include "solver/block_partition.h"
#include "solver/first_pass.h"
#include "solver/newton.h"
#include "solver/progress.h"
#include "solver/solve_sequence.h"
#include "solver/solve_table.h"
#include "solver/solver_services.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Propagates the uncertainties of measured variables into one calculated variable.
// SetUncertaintySetup records the choice in the shared UncertaintySettings; PropagateUncertainty
// then solves a base point itself, while TableRunUncertainty starts from the values already in the
// main program. Both step each measured variable up and down, solve at each point, take the
// difference quotient as partial derivative, and store the root of the summed squares as the
// calculated variable's uncertainty. Base values are put back after each pair of steps, and a
// pending error in Err stops the work.
constexpr Extended kStepFactor = 1E-5L;
// MeasuredOrder of a variable with neither role; 0 marks the calculated variable and 1 upwards the
// measured ones, so this value must stay outside that range.
constexpr int16_t kNotMeasured = -32760;
constexpr const char* kPartialsCaption = "Calculating Partial Derivatives";

// UncertaintySettings.Values[0] holds the calculated variable, Values[1]
// the number measured; Measured[k] (k >= 1) the k-th measured variable and
// its last partial derivative.
TUncertaintySettings& Setup() { return UncertaintySettings; }

// The progress window says what the steps do (activating it again takes
// the caption); later solves get the window's own caption back.
void CaptionProgress() {
  // Called for each measured variable, so the window is activated again only when the caption
  // really changes.
  if (Progress.Caption == kPartialsCaption) return;
  Progress.Caption = kPartialsCaption;
  if (Progress.Window) CreateProgressWindow();
}

// Solves the main program as it stands; nothing once an error is pending.
void SolveAtPoint() {
  if (Err.CalcErrorCode > 0) return;
  Solver.CurrentTableRun = 0;
  SolveProgramUnit();
  if (Err.CalcErrorCode <= 0)
    Solver.SolutionConverged = true;
  else
    ReportErrorAtLastEquation();
}

// Every main-program value, to put the base point back after the steps.
std::vector<Extended> SaveValues(const TProgramUnit& unit) {
  // Variables count from 1, so slot 0 stays unused and indices match those of the unit.
  std::vector<Extended> values(unit.VariableCount() + 1);
  for (int32_t i = 1; i <= unit.VariableCount(); ++i) values[i] = unit.Variable(i).Value;
  return values;
}

void RestoreValues(TProgramUnit& unit, const std::vector<Extended>& values) {
  for (int32_t i = 1; i <= unit.VariableCount() && i < static_cast<int32_t>(values.size()); ++i)
    unit.Variable(i).Value = values[i];
}

bool ValidMain(int32_t index) {
  const TProgramUnit* main = Model.MainProgramUnit;
  return main && index >= 1 && index <= main->VariableCount();
}

}  // namespace

// Steps relatively, except near zero, where a relative step would vanish. For x = 200 the points
// are 200.002 and 199.998; for x = 0 they are 1E-5 and -1E-5. A negative x gives an "up" below
// "down", which does no harm because PartialDerivative divides by the signed difference.
void PerturbMeasured(Extended x, Extended& up, Extended& down) {
  if (std::fabs(x) <= kStepFactor) {
    up = x + kStepFactor;
    down = x - kStepFactor;
  } else {
    up = x * (1 + kStepFactor);
    down = x * (1 - kStepFactor);
  }
}

// A relative uncertainty is a fraction of the value: 0.02 at a value of 50 gives 1. An unset or
// non-finite one counts as 0 and adds nothing to the sum. The result takes the sign of the value,
// which squaring removes.
Extended AbsoluteUncertainty(const TVariableRecord& v) {
  if (v.Uncertainty >= EmptyValue || !std::isfinite(v.Uncertainty)) return 0;
  return v.Relative ? v.Uncertainty * v.Value : v.Uncertainty;
}

// Clearing a source stores 0 instead of erasing the entry, because UncertaintySource falls back to
// SecondIndex only when Sources has no entry at all.
void SetUncertaintySource(int32_t measured, int32_t source) {
  if (source > 0)
    Setup().Sources[measured] = source;
  else
    Setup().Sources[measured] = 0;
  for (int32_t k = 1; k <= std::min(Setup().Values[1], kMaxMeasuredVariables); ++k)
    if (Setup().Measured[k].Variable == measured) Setup().Measured[k].SecondIndex = source;
}

int32_t UncertaintySource(int32_t measured) {
  const auto it = Setup().Sources.find(measured);
  // An entry here decides even when it is 0 or no longer a valid index; the setup's SecondIndex is
  // then not consulted.
  if (it != Setup().Sources.end()) return ValidMain(it->second) ? it->second : 0;
  for (int32_t k = 1; k <= std::min(Setup().Values[1], kMaxMeasuredVariables); ++k)
    if (Setup().Measured[k].Variable == measured && ValidMain(Setup().Measured[k].SecondIndex))
      return Setup().Measured[k].SecondIndex;
  return 0;
}

// Works on a copy of the record, so the source's value stands in for the uncertainty without
// overwriting the stored one. The measured variable's own Relative flag still applies: a source
// value of 0.02 for a relative uncertainty at value 50 gives 1.
Extended MeasuredUncertainty(int32_t index) {
  if (!ValidMain(index)) return 0;
  const TVariableRecord& v = Model.MainProgramUnit->Variable(index);
  const int32_t source = UncertaintySource(index);
  if (!ValidMain(source)) return AbsoluteUncertainty(v);
  TVariableRecord named = v;
  named.Uncertainty = Model.MainProgramUnit->Variable(source).Value;
  return AbsoluteUncertainty(named);
}

Extended PartialDerivative(Extended y1, Extended y2, Extended x1, Extended x2) {
  // Limits can push both points onto the same value; the partial is then 0 instead of a division
  // by zero.
  if (x1 == x2) return 0;
  return (y1 - y2) / (x1 - x2);
}

int32_t UncertaintyCalculatedVariable() { return Setup().Values[0]; }

std::vector<int32_t> UncertaintyMeasuredVariables() {
  std::vector<int32_t> out;
  const int32_t count = std::min(Setup().Values[1], kMaxMeasuredVariables);
  for (int32_t k = 1; k <= count; ++k)
    if (ValidMain(Setup().Measured[k].Variable)) out.push_back(Setup().Measured[k].Variable);
  return out;
}

// Clears the marks and the measured count but leaves Sources alone, so chosen source variables
// survive a new setup.
void ResetMeasuredMarks() {
  if (TProgramUnit* main = Model.MainProgramUnit)
    for (int32_t i = 1; i <= main->VariableCount(); ++i) main->Variable(i).MeasuredOrder = kNotMeasured;
  Setup().Values[1] = 0;
}

void SetUncertaintySetup(int32_t calculated, const std::vector<int32_t>& measured) {
  ResetMeasuredMarks();
  TProgramUnit* main = Model.MainProgramUnit;
  Setup().Values[0] = calculated;
  if (ValidMain(calculated)) main->Variable(calculated).MeasuredOrder = 0;
  int32_t k = 0;
  for (int32_t index : measured) {
    // Measured variables beyond the table's capacity are dropped, and the count stored at the end
    // covers only those taken.
    if (k >= kMaxMeasuredVariables) break;
    ++k;
    const int32_t source = UncertaintySource(index);
    Setup().Measured[k].Variable = index;
    Setup().Measured[k].Uncertainty = 0;
    Setup().Measured[k].SecondIndex = source;
    if (ValidMain(index)) main->Variable(index).MeasuredOrder = static_cast<int16_t>(k);
  }
  Setup().Values[1] = k;
}

// The Uncertainty field of a Measured entry holds the partial derivative, not an uncertainty; k
// counts from 1.
Extended UncertaintyPartial(int32_t k) {
  return k >= 1 && k <= kMaxMeasuredVariables ? Setup().Measured[k].Uncertainty : 0;
}

bool PropagateUncertainty() {
  TProgramUnit* main = Model.MainProgramUnit;
  const int32_t calculated = UncertaintyCalculatedVariable();
  if (!main || !ValidMain(calculated)) return false;
  Model.CurrentProgramUnit = main;
  const std::vector<int32_t> measured = UncertaintyMeasuredVariables();
  // The time limit of the stop criteria counts from here.
  Solver.SolveStartTick = Solver.LastProgressTime = SolverNow();

  CheckAllGuessLimits();
  if (Err.CalcErrorCode <= 0) BlockAllProgramUnits();
  // Leaves before the progress window is created, so this path has none to release.
  if (Err.CalcErrorCode > 0) {
    ReportErrorAtLastEquation();
    return false;
  }
  CreateProgressWindow();
  SolveAtPoint();
  // A base point that a limit keeps off an equation is said as the Solve
  // command says it (message 54); the propagation around it still stands.
  Solver.Constrained = false;
  if (Err.CalcErrorCode <= 0) CheckResidualsAfterSolve(false);
  TVariableRecord& y = main->Variable(calculated);
  // Taken after the base solve, so each restore returns to the solved point, not to the values
  // before the command.
  const std::vector<Extended> base = SaveValues(*main);
  // The steps start from the base point's solution.
  y.Guess = y.Value;
  for (int32_t index : measured) main->Variable(index).Guess = main->Variable(index).Value;

  Extended sum = 0;
  for (std::size_t k = 0; k < measured.size() && Err.CalcErrorCode <= 0; ++k) {
    TVariableRecord& m = main->Variable(measured[k]);
    const Extended x = m.Value;
    Extended x1 = 0, x2 = 0;
    bool moved = false;
    PerturbMeasured(x, x1, x2);
    // A limit may shorten a step here without an error, since the quotient uses the points
    // actually reached; TableRunUncertainty refuses such a step instead.
    ClampToVariableLimits(measured[k], x1, moved);
    ClampToVariableLimits(measured[k], x2, moved);
    CaptionProgress();
    m.Value = x1;
    SolveAtPoint();
    const Extended y1 = y.Value;
    m.Value = x2;
    SolveAtPoint();
    const Extended y2 = y.Value;
    // One check serves both solves, because SolveAtPoint does nothing once an error is pending.
    // The values are put back after the loop.
    if (Err.CalcErrorCode > 0) break;
    const Extended partial = PartialDerivative(y1, y2, x1, x2);
    Setup().Measured[k + 1].Uncertainty = partial;
    // Must come before MeasuredUncertainty, which reads the measured variable's value and its
    // source's value; both have to be those of the base point.
    RestoreValues(*main, base);
    const Extended u = partial * MeasuredUncertainty(measured[k]);
    // Contributions combine in quadrature: partials 3 and 4 with uncertainties of 0.1 each add
    // 0.09 and 0.16, and the root of 0.25 is 0.5.
    sum += u * u;
  }
  RestoreValues(*main, base);
  if (Err.CalcErrorCode > 0) {
    Progress.Caption.clear();
    ReleaseProgressWindow();
    return false;
  }
  Progress.Caption.clear();
  y.Uncertainty = std::sqrt(sum);
  y.Relative = 0;
  // Equations that use the uncertainty built-in need another solve now that the new value is
  // stored.
  if (BuiltInCalls.UncertaintyUsed) SolveAtPoint();
  Solver.CompletionTick = SolverNow();
  ReleaseProgressWindow();
  return Err.CalcErrorCode <= 0;
}

// Expects the current run to be solved already, as the values found on entry become the base
// point. Failures are left in Err for the caller, and the calculated variable's uncertainty then
// stays as it was.
void TableRunUncertainty() {
  TProgramUnit* main = Model.MainProgramUnit;
  const int32_t calculated = UncertaintyCalculatedVariable();
  if (!main || !ValidMain(calculated)) return;
  Model.CurrentProgramUnit = main;
  TVariableRecord& y = main->Variable(calculated);
  const std::vector<Extended> base = SaveValues(*main);
  const std::vector<int32_t> measured = UncertaintyMeasuredVariables();
  const int32_t run = Solver.CurrentTableRun;
  // An uncertainty given by a variable is read from its column in this run.
  for (int32_t index : measured) {
    const int32_t source = UncertaintySource(index);
    if (source <= 0) continue;
    const TTableEntry* table = Tables.Display(tkParametric).Shown;
    const int32_t column = FindParametricColumn(source);
    // Columns and runs count from 1 while both vectors count from 0; a column number of 0 or less
    // means the source has no column.
    const TTableColumn* c = table && column > 0 ? table->Columns[column - 1].get() : nullptr;
    if (!c || run < 1 || run > static_cast<int32_t>(c->Entered.size()) || !c->Entered[run - 1]) {
      // The fault lies in the table, not in an equation: none is shown.
      main->LastEquation = nullptr;
      SetError(kErrUncertaintySourceEmpty, main->Variable(source).Name, std::to_string(run));
      return;
    }
  }
  Extended sum = 0;
  for (std::size_t k = 0; k < measured.size(); ++k) {
    TVariableRecord& m = main->Variable(measured[k]);
    const Extended x = m.Value;
    Extended x1 = 0, x2 = 0;
    PerturbMeasured(x, x1, x2);
    bool moved = false;
    ClampToVariableLimits(measured[k], x1, moved);
    // Skipped once the upper point was moved, since either one being moved already rejects the
    // run.
    if (!moved) ClampToVariableLimits(measured[k], x2, moved);
    if (moved) {
      Progress.Caption.clear();
      RestoreValues(*main, base);
      // The variable's limits stop it, not an equation: none is shown.
      main->LastEquation = nullptr;
      SetError(kErrUncertaintyBand, m.Name);
      return;
    }
    CaptionProgress();
    m.Value = x1;
    // Calls SolveProgramUnit directly because SolveAtPoint would reset CurrentTableRun to 0 in the
    // middle of a table run.
    SolveProgramUnit();
    const Extended y1 = y.Value;
    if (Err.CalcErrorCode <= 0) {
      m.Value = x2;
      SolveProgramUnit();
    }
    const Extended y2 = y.Value;
    // Runs before the error check, so the base values are back on the failing path too.
    RestoreValues(*main, base);
    if (Err.CalcErrorCode > 0) {
      Progress.Caption.clear();
      return;
    }
    const Extended partial = PartialDerivative(y1, y2, x1, x2);
    Setup().Measured[k + 1].Uncertainty = partial;
    const Extended u = partial * MeasuredUncertainty(measured[k]);
    sum += u * u;
  }
  Progress.Caption.clear();
  y.Uncertainty = std::sqrt(sum);
  y.Relative = 0;
  if (BuiltInCalls.UncertaintyUsed) SolveProgramUnit();
  TTableDisplay& d = Tables.Display(tkParametric);
  // The run's uncertainty is also kept per row for the table display, provided the row exists
  // there.
  if (run >= 1 && run <= static_cast<int32_t>(d.RunUncertainties.size())) d.RunUncertainties[run - 1] = y.Uncertainty;
}

}  // namespace kyv
