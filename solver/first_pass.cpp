// The solver's first pass: equations with a single unknown solved one by one
// by a bracketed secant search until no more can be solved so.

#include "solver/first_pass.h"

#include <cmath>
#include <queue>
#include <string>
#include <vector>

#include "core/checked_math.h"
#include "core/errors.h"
#include "core/property_units.h"
#include "core/stop_criteria.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "core/unit_system.h"
#include "model/equation_record.h"
#include "model/opcodes.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_record.h"
#include "model/warnings.h"
#include "solver/block_partition.h"
#include "solver/evaluator.h"
#include "solver/newton.h"
#include "solver/solver_services.h"

namespace kyv {

TFirstPassState FirstPass;

namespace {

constexpr int32_t kRetries = 8;
constexpr int16_t kOrderIntegration = -3;

// Equations the pass walks: not fixed already, not excluded, not a
// Subprogram call.
bool Walked(const TEquationRecord& e) {
  return e.SolvedAtCompile == 0 && e.Block != kExcludedBlock && e.CalledUnit == 0;
}

bool CallsGlobalReader(const TEquationRecord& e) {
  for (const auto& call : e.Extras().Calls) {
    if (!call) continue;
    if (const TRoutineRecord* routine = Routine(call->RoutineNumber))
      for (const auto& local : routine->Locals)
        if (local && local->LocalNumber < 0) return true;
  }
  return false;
}

bool IsIntegrationVariable(const TProgramUnit& unit, int32_t index) {
  for (int32_t i = 0; i < unit.IntegrationCount && i < kIntegrationSlots; ++i)
    if (unit.IntegrationVariables[i].VariableIndex == index) return true;
  return false;
}

bool IsReference(int32_t code) { return code == op::kVariable || code == op::kImaginaryPart; }

// The direct form (solver/evaluator.h) of the equation being solved, when
// it has one: its secant steps evaluate it a few times each, and on a model
// of single-unknown equations the decoding was most of their cost.
struct TDirectEquation {
  const TEquationRecord* Equation = nullptr;
  std::vector<TDirectOp> Ops;
};

TDirectEquation DirectEquation;

void PrepareDirectForm(const TEquationRecord& equation, const TProgramUnit& unit) {
  DirectEquation.Equation = nullptr;
  DirectEquation.Ops.clear();
  if (unit.ComplexMode || !StockEvaluatorInstalled()) return;
  if (AppendDirectForm(equation, unit, DirectEquation.Ops)) DirectEquation.Equation = &equation;
}

Extended Residual(TEquationRecord& equation) {
  ++FirstPass.Evaluations;
  const Extended r =
      DirectEquation.Equation == &equation
          ? EvaluateDirectFormSafe(equation, DirectEquation.Ops.data(), DirectEquation.Ops.size())
          : EvaluateEquationSafe(equation, 0);
  equation.Residual = r;
  return r;
}

void Clamp(int32_t variable, Extended& value) {
  bool moved = false;
  ClampToVariableLimits(variable, value, moved);
}

void ClearPositiveCode() {
  if (Err.CalcErrorCode > 0) {
    Err.CalcErrorCode = 0;
    Err.CalcErrorContext = 0;
  }
}

bool CopyUnitsOfSimpleEquation(TEquationRecord& e) {
  const auto& c = e.Code;
  const std::size_t n = c.size();
  if (n < 5 || c[0] != op::kVariable || c[2] != op::kVariable) return false;
  if (n != 5 && c[n - 2] != op::kPlus && c[n - 2] != op::kMinus) return false;
  TProgramUnit& unit = *Model.CurrentProgramUnit;
  if (c[1] < 1 || c[1] > unit.VariableCount() || c[3] < 1 || c[3] > unit.VariableCount())
    return true;
  TVariableRecord& first = unit.Variable(c[1]);
  if (!first.Units.empty() && !first.UnitsTaken) return true;
  first.Units = unit.Variable(c[3]).Units;
  first.UnitsTaken = 1;
  return true;
}

// The property a function call of the multi-property opcodes returns, by its text.
std::string UnitsOfNamedProperty(const std::string& upperText) {
  struct Named {
    const char* name;
    int32_t kind;
  };
  static constexpr Named kNamed[] = {{"VISCOSITY", qkViscosity},
                                     {"CONDUCTIVITY", qkConductivity},
                                     {"SURFACETENSION", qkSurfaceTension},
                                     {"SPECHEAT", qkSpecificHeat},
                                     {"CP", qkSpecificHeat},
                                     {"CV", qkSpecificHeat},
                                     {"VOLEXPCOEF", 0},
                                     {"SOUNDSPEED", qkSpeed},
                                     {"FUGACITY", qkPressure},
                                     {"T_CRIT", qkTemperature},
                                     {"P_CRIT", qkPressure},
                                     {"V_CRIT", qkVolume},
                                     {"MOLARMASS", qkMolarMass}};
  for (const auto& named : kNamed) {
    if (upperText.find(named.name) == std::string::npos) continue;
    if (named.kind == 0) return UnitSystem.English ? "1/R" : "1/K";
    return GetUnitsLabel(named.kind);
  }
  return {};
}

bool SetPropertyResultUnits(TEquationRecord& e, int32_t variable) {
  const auto& c = e.Code;
  const std::size_t n = c.size();
  if (n < 3 || c[0] != op::kVariable || c[1] != variable) return false;
  const int32_t opcode = c[n - 2];
  if (opcode < op::kTemperature || opcode > op::kDensity) return false;
  std::string units;
  switch (opcode) {
    case op::kTemperature:
    case op::kWetBulb:
    case op::kDewPoint:
      units = GetUnitsLabel(qkTemperature);
      break;
    case op::kPressure:
      units = GetUnitsLabel(qkPressure);
      break;
    case op::kEnthalpy:
    case op::kIntEnergy:
      units = GetUnitsLabel(qkEnthalpy);
      break;
    case op::kEntropy:
      units = GetUnitsLabel(qkEntropy);
      break;
    case op::kVolume:
      units = GetUnitsLabel(qkVolume);
      break;
    case op::kDensity:
      units = GetUnitsLabel(qkDensity);
      break;
    case op::kTransportProperty:
    case op::kSubstanceConstant:
      units = UnitsOfNamedProperty(UpperCase(e.Text));
      break;
    default:
      break;
  }
  TVariableRecord& v = Model.CurrentProgramUnit->Variable(variable);
  v.Units = units;
  v.UnitsTaken = 1;
  return true;
}

bool SetConvertResultUnits(TEquationRecord& e, int32_t variable) {
  const auto& c = e.Code;
  if (c.size() != 11 || e.Consts.size() != 4 || c[6] != op::kConstant || c[8] != op::kConvert ||
      c[9] != op::kTimes)
    return false;
  auto index = static_cast<int32_t>(e.Consts[3]);
  if (index > 20000) index -= 20000;
  if (index < 1 || index > StringValueCount()) return true;
  TVariableRecord& v = Model.CurrentProgramUnit->Variable(variable);
  v.Units = CutText(StringValueTable.Entries[index - 1], kNameLength);
  v.UnitsTaken = 1;
  return true;
}

// The solved variables leave the list of unknowns all at once: removing
// them one by one would renumber the rest after every solve.
void CompactUnknownOrder(TProgramUnit& unit) {
  auto& order = unit.UnknownOrder;
  std::size_t kept = 0;
  for (int16_t index : order) {
    if (index < 1 || index > unit.VariableCount()) continue;
    TVariableRecord& v = unit.Variable(index);
    if (v.Order < 0) continue;
    order[kept++] = index;
    if (v.Order != static_cast<int16_t>(kept)) FirstPass.UnknownsRenumbered = true;
    v.Order = static_cast<int16_t>(kept);
  }
  if (kept != order.size()) FirstPass.UnknownsRenumbered = true;
  order.resize(kept);
}

// One equation with its randomised retries; true when it was solved.
bool AttemptEquation(TEquationRecord& e, int32_t& lowestBlock) {
  bool solved = SolveOneUnknownEquation(e, lowestBlock, false);
  for (int32_t retry = 0;
       retry < kRetries && !solved && !Err.CancelRequested &&
       (Err.CalcErrorCode == kErrDiverged || Err.CalcErrorCode == kErrNoConvergence);
       ++retry) {
    ClearError();
    solved = SolveOneUnknownEquation(e, lowestBlock, true);
    CheckUserBreak();
  }
  if (solved && std::fabs(e.RelResidual) > std::fabs(Newton.LargestResidual))
    Newton.LargestResidual = e.RelResidual;
  return solved;
}

// The pass as written: walk the chain, again and again while a walk solved
// something. Uncertainty propagation counts every reference, not only the
// unknowns, so the readiness of an equation cannot be tracked by counts.
void RunPassesInTurn(TProgramUnit& unit, int32_t& lowestBlock) {
  bool productive = true;
  while (productive && Err.CalcErrorCode <= 0 && !Err.CancelRequested) {
    productive = false;
    ++FirstPass.Passes;
    for (TEquationRecord* e = unit.FirstEquation.get();
         e && Err.CalcErrorCode <= 0 && !Err.CancelRequested; e = e->Next.get()) {
      if (!Walked(*e)) continue;
      e->Residual = EmptyValue;
      if (AttemptEquation(*e, lowestBlock)) productive = true;
    }
  }
}

// The same order of solves as RunPassesInTurn, without walking the chain
// again for every solve. Each equation keeps the number of distinct
// unknowns it holds; one that drops to one (or none, which is an error when
// reached) is due at its place in the walk that is under way, or in the next
// walk when that place has been passed.
void RunPassesByWorklist(TProgramUnit& unit, int32_t& lowestBlock) {
  std::vector<TEquationRecord*> equations;
  for (TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get())
    if (Walked(*e)) equations.push_back(e);
  const auto count = static_cast<int32_t>(equations.size());
  const int32_t variables = unit.VariableCount();

  std::vector<uint8_t> eligible(count, 0);
  std::vector<int32_t> unknownsLeft(count, 0);
  std::vector<uint8_t> pending(count, 0);
  // The equations of each unknown, as one array sliced by variable.
  std::vector<int32_t> start(variables + 2, 0);
  std::vector<int32_t> members;
  std::vector<uint8_t> seen(variables + 1, 0);
  // Each eligible equation's distinct unknowns, in the order its code names
  // them, found in the one walk of its code that also decides eligibility.
  std::vector<int32_t> unknowns;
  std::vector<std::size_t> unknownsStart(count + 1, 0);

  for (int32_t k = 0; k < count; ++k) {
    const TEquationRecord& e = *equations[k];
    equations[k]->Residual = EmptyValue;
    const std::size_t first = unknowns.size();
    bool ok = e.Extras().Integrals.empty() && !e.ReadsIntegralTable && !CallsGlobalReader(e);
    if (ok) {
      ForEachCode(e, [&](int32_t code, int32_t index) {
        if (code == op::kTableRun) ok = false;
        if (!IsReference(code) || index < 1 || index > variables) return;
        const TVariableRecord& v = unit.Variable(index);
        if (v.Order == kOrderIntegration || IsIntegrationVariable(unit, index)) ok = false;
        if (seen[index] || v.Order <= 0) return;
        seen[index] = 1;
        unknowns.push_back(index);
      });
      for (std::size_t i = first; i < unknowns.size(); ++i) seen[unknowns[i]] = 0;
    }
    if (!ok) {
      unknowns.resize(first);
    } else {
      eligible[k] = 1;
      unknownsLeft[k] = static_cast<int32_t>(unknowns.size() - first);
      for (std::size_t i = first; i < unknowns.size(); ++i) ++start[unknowns[i] + 1];
    }
    unknownsStart[k + 1] = unknowns.size();
  }
  for (int32_t v = 1; v <= variables + 1; ++v) start[v] += start[v - 1];
  members.resize(start[variables + 1]);
  {
    std::vector<int32_t> fill(start);
    for (int32_t k = 0; k < count; ++k)
      for (std::size_t i = unknownsStart[k]; i < unknownsStart[k + 1]; ++i)
        members[fill[unknowns[i]]++] = k;
  }

  using Due = std::pair<int32_t, int32_t>;  // walk, place in the walk
  std::priority_queue<Due, std::vector<Due>, std::greater<>> due;
  for (int32_t k = 0; k < count; ++k) {
    if (eligible[k] && unknownsLeft[k] <= 1) {
      due.push({1, k});
      pending[k] = 1;
    }
  }

  int32_t lastProductiveWalk = 0;
  int32_t walk = 1;
  while (!due.empty() && Err.CalcErrorCode <= 0 && !Err.CancelRequested) {
    const auto [w, k] = due.top();
    due.pop();
    pending[k] = 0;
    walk = w;
    TEquationRecord& e = *equations[k];
    if (!AttemptEquation(e, lowestBlock)) continue;
    lastProductiveWalk = w;
    const int32_t solvedVariable = FirstPass.LastSolvedVariable;
    if (solvedVariable < 1 || solvedVariable > variables) continue;
    for (int32_t m = start[solvedVariable]; m < start[solvedVariable + 1]; ++m) {
      const int32_t j = members[m];
      if (j == k || equations[j]->SolvedAtCompile) continue;
      if (--unknownsLeft[j] <= 1 && !pending[j]) {
        due.push({j > k ? w : w + 1, j});
        pending[j] = 1;
      }
    }
  }
  FirstPass.Passes =
      Err.CalcErrorCode > 0 || Err.CancelRequested ? walk : std::max(lastProductiveWalk + 1, 1);

  // The walk that found nothing more handled every equation in turn.
  if (Err.CalcErrorCode <= 0)
    for (auto it = equations.rbegin(); it != equations.rend(); ++it)
      if ((*it)->Extras().Integrals.empty()) {
        unit.LastEquation = *it;
        break;
      }
}

}  // namespace

TLoneSide LoneSideOf(const TEquationRecord& e, int32_t variable, const TVariableRecord& v) {
  const auto& code = e.Code;
  std::size_t last = code.size(), beforeLast = code.size();
  int32_t references = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const int32_t c = code[i];
    if (c == op::kCallEnd || c == op::kTableRun) return kNotAlone;
    beforeLast = last;
    last = i;
    if (op::HasIndexWord(c) && i + 1 < code.size()) {
      if (IsReference(c) && code[i + 1] == variable) ++references;
      ++i;
    }
  }
  if (references != 1 || last >= code.size() || code[last] != op::kEquals ||
      beforeLast >= code.size())
    return kNotAlone;
  // The code just before the root "=" is its whole right side when it is an
  // operand.
  if (code[beforeLast] == op::kVariable && code[beforeLast + 1] == variable) return kAloneOnRight;
  // The code cannot tell where the left side ends; its text can.
  if (code[0] != op::kVariable || code[1] != variable) return kNotAlone;
  const std::string_view text = e.WrittenText();
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos || equals != v.UpperName.size()) return kNotAlone;
  for (std::size_t i = 0; i < equals; ++i)
    if (UpperChar(text[i]) != v.UpperName[i]) return kNotAlone;
  return kAloneOnLeft;
}

bool LoneUnknownValue(TLoneSide side, Extended residual, int32_t variable, Extended& value) {
  value = side == kAloneOnLeft ? -residual : residual;
  if (value == 0) value = 0;  // never -0, which a search does not end on either
  return VariableCanTake(variable, value);
}

bool VariableCanTake(int32_t variable, Extended value) {
  if (!std::isfinite(value) || std::fabs(value) > EmptyValue) return false;
  Extended within = value;
  bool moved = false;
  ClampToVariableLimits(variable, within, moved);
  return !moved;
}

void SetSolvedVariableUnits(TEquationRecord& equation, int32_t variable) {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit || variable < 1 || variable > unit->VariableCount()) return;
  TVariableRecord& v = unit->Variable(variable);
  if (!v.Units.empty() && !v.UnitsTaken) return;
  v.Units.clear();
  v.UnitsTaken = 0;
  if (CopyUnitsOfSimpleEquation(equation)) return;
  if (SetPropertyResultUnits(equation, variable)) return;
  SetConvertResultUnits(equation, variable);
}

void DeriveAutomaticUnits() {
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main) return;
  TProgramUnit* const current = Model.CurrentProgramUnit;
  Model.CurrentProgramUnit = main;
  const int32_t variables = main->VariableCount();
  std::vector<uint8_t> fixed(variables + 1, 0);
  std::vector<uint8_t> done;
  std::vector<TEquationRecord*> equations;
  for (TEquationRecord* e = main->FirstEquation.get(); e; e = e->Next.get())
    if (Walked(*e) && e->Extras().Integrals.empty() && !e->ReadsIntegralTable && !CallsGlobalReader(*e))
      equations.push_back(e);
  done.assign(equations.size(), 0);
  // The walks of RunPassesInTurn with the one-unknown test of
  // SolveOneUnknownEquation (references counted as it counts them) and
  // every attempt taken to succeed, as it did for the solution read.
  bool productive = true;
  while (productive) {
    productive = false;
    for (std::size_t k = 0; k < equations.size(); ++k) {
      if (done[k]) continue;
      TEquationRecord& e = *equations[k];
      bool candidate = true;
      int32_t counted = 0;
      int32_t lastCounted = 0;
      ForEachCode(e, [&](int32_t code, int32_t index) {
        if (code == op::kTableRun) candidate = false;
        if (!IsReference(code) || index < 1 || index > variables) return;
        const TVariableRecord& v = main->Variable(index);
        if (v.Order == kOrderIntegration || IsIntegrationVariable(*main, index)) {
          candidate = false;
        } else if (index != lastCounted && v.Order > 0 && !fixed[index]) {
          ++counted;
          lastCounted = index;
        }
      });
      if (!candidate || counted != 1) continue;
      const TVariableRecord& v = main->Variable(lastCounted);
      if (v.GuessSource > 0 && !v.IsString) continue;
      done[k] = 1;
      fixed[lastCounted] = 1;
      productive = true;
      SetSolvedVariableUnits(e, lastCounted);
    }
  }
  Model.CurrentProgramUnit = current;
}

bool SolveOneUnknownEquation(TEquationRecord& e, int32_t& lowestBlock, bool randomize) {
  TProgramUnit& unit = *Model.CurrentProgramUnit;
  ++FirstPass.Attempts;
  if (!e.Extras().Integrals.empty() || e.ReadsIntegralTable) return false;
  unit.LastEquation = &e;
  if (CallsGlobalReader(e)) return false;
  // Fixed here, an UNCERTAINTY call would keep the value it had before the
  // propagation; left to the blocks, the solve after it takes the new one.
  if (Solver.UncertaintyRunning && UpperCase(e.Text).find("UNCERTAINTY(") != std::string::npos) return false;

  const int32_t variables = unit.VariableCount();
  const bool uncertainty = Solver.UncertaintyRunning;
  bool hasVariables = false;
  bool candidate = true;
  int32_t counted = 0;
  int32_t lastCounted = 0;
  ForEachCode(e, [&](int32_t code, int32_t index) {
    if (code == op::kTableRun) candidate = false;
    if (!IsReference(code) || index < 1 || index > variables) return;
    hasVariables = true;
    const TVariableRecord& v = unit.Variable(index);
    if (v.Order == kOrderIntegration || IsIntegrationVariable(unit, index)) {
      candidate = false;
    } else if ((index != lastCounted && v.Order > 0) || uncertainty) {
      ++counted;
      lastCounted = index;
    }
  });
  if (!candidate) return false;
  if (!hasVariables) {
    SetError(kErrNoVariable);
    return false;
  }
  int32_t index = lastCounted;
  if (counted > 1) {
    if (!uncertainty || &unit != Model.MainProgramUnit || Solver.UncertaintyShown) return false;
    int32_t references = 0;
    ForEachCode(e, [&](int32_t code, int32_t i) {
      if (IsReference(code) && i >= 1 && i <= variables && unit.Variable(i).Order > 0) {
        ++references;
        index = i;
      }
    });
    if (references != 1) return false;
    auto& marks = FirstPass.UncertaintyMarks;
    if (static_cast<int32_t>(marks.size()) <= index) marks.resize(index + 1, 0);
    if (marks[index] <= 0) {
      marks[index] = -1;
      return false;
    }
  } else if (counted == 0) {
    SetError(kErrResetsVariable);
    return false;
  }
  if (index == 0) return false;

  TVariableRecord& v = unit.Variable(index);
  if (v.Order < 0) {
    SetError(kErrPreviouslySetVariable, v.Name);
    return false;
  }
  if (v.GuessSource > 0 && !randomize && !v.IsString) return false;

  CheckGuessLimits(index);
  Extended x0 = v.Guess;
  if (randomize) x0 = (SolverUniform() - 0.5L) * 10 * v.Guess;
  Clamp(index, x0);
  v.Value = x0;
  if (Err.CalcErrorCode > 0) return false;

  e.Block = --lowestBlock;
  const auto warningsMark = static_cast<int32_t>(Warnings.Lines.size());
  PrepareDirectForm(e, unit);
  // Forgotten on every way out: the record may be freed and its address reused.
  struct TForget {
    ~TForget() { DirectEquation.Equation = nullptr; }
  } forget;
  auto markSolved = [&](Extended x, Extended residual) {
    FirstPass.LastSolvedVariable = index;
    v.Value = x;
    v.Order = kOrderFixed;
    e.Residual = residual;
    e.SolvedAtCompile = 1;
    ++FirstPass.Solved;
    SetSolvedVariableUnits(e, index);
  };

  // An unknown alone on its side is the other side's value: one evaluation
  // with the unknown at 0 gives it exactly, where a secant search took four
  // or five (each a property call, say). A value outside the limits is left
  // to the search, which reports it as before.
  const TLoneSide side = unit.ComplexMode || uncertainty || v.IsString ? kNotAlone : LoneSideOf(e, index, v);
  if (side != kNotAlone) {
    v.Value = 0;
    const Extended r = Residual(e);
    v.Value = x0;
    if (Err.CalcErrorCode > 0) {
      e.Residual = e.RelResidual = EmptyValue;
      return false;
    }
    Extended x = 0;
    if (LoneUnknownValue(side, r, index, x) && Err.CalcErrorCode <= 0) {
      // What evaluating the equation at the solution would leave.
      e.Scale = x != 0 ? x : 1.0L;
      e.RelResidual = 0;
      markSolved(x, 0);
      return true;
    }
    ClearPositiveCode();
  }

  // An unknown that enters linearly (Q = m*cp*(T2 - T1) for T2, say) is
  // where the straight line through the residual crosses 0: one pass over
  // the direct form finds it, where the search took four evaluations or more.
  if (!unit.ComplexMode && !uncertainty && !v.IsString && DirectEquation.Equation == &e) {
    Extended x = 0, scale = 1;
    if (SolveLinearDirectForm(DirectEquation.Ops.data(), DirectEquation.Ops.size(), &v.Value, x,
                              scale)) {
      ++FirstPass.Evaluations;
      if (VariableCanTake(index, x)) {
        e.Scale = scale;
        e.RelResidual = 0;
        markSolved(x, 0);
        return true;
      }
    }
  }

  const Extended r0 = Residual(e);
  if (Err.CalcErrorCode > 0) {
    e.Residual = e.RelResidual = EmptyValue;
    return false;
  }

  // A second point close by, on the side the limits allow.
  Extended x1 = std::fabs(x0) <= 1E-16L ? 1E-12L : x0 * 1.001L;
  Clamp(index, x1);
  if (x1 == x0) {
    x1 = x0 == 0 ? -1E-12L : x0 * 0.999L;
    Clamp(index, x1);
  }
  v.Value = x1;
  Extended r1 = Residual(e);
  Extended slope = std::fabs(r1 - r0) / std::fabs(x1 - x0);
  if (slope == 0) {
    Extended trial = -r1 / 2;
    bool moved = false;
    ClampToVariableLimits(index, trial, moved);
    if (!moved) {
      x1 = trial;
      v.Value = x1;
      r1 = Residual(e);
      slope = std::fabs(r1 - r0) / std::fabs(x1 - x0);
    }
    if (slope == 0) {
      SetError(kErrSingular);
      Err.CalcErrorContext = kHelpInconsistent;
      return false;
    }
  }
  ClearPositiveCode();

  // A residual that does not move at all: look much farther out, then much closer.
  const Extended secondPoint = x1;
  for (int32_t n = 0; n < 50 && CompareReals(r1, r0) == 2; ++n) {
    x1 *= 1000;
    Clamp(index, x1);
    v.Value = x1;
    r1 = Residual(e);
  }
  v.Value = secondPoint;
  for (int32_t n = 0; n < 50 && CompareReals(r1, r0) == 2; ++n) {
    x1 /= 1000;
    Clamp(index, x1);
    v.Value = x1;
    r1 = Residual(e);
  }

  Extended x = x1, fx = r1, xPrev = x0, fPrev = r0;
  Extended fNeg = 0, xNeg = 0, fPos = 0, xPos = 0;
  bool bisected = false;
  bool converged = false;
  int32_t k = 0;
  do {
    ++k;
    ClearWarningsAfter(warningsMark);
    if (Err.CalcErrorCode > 0) {
      e.Residual = e.RelResidual = EmptyValue;
      return false;
    }
    SecantStep(k, x, fx, bisected, fNeg, xNeg, fPos, xPos, fPrev, xPrev);
    Clamp(index, x);
    v.Value = x;
    fx = Residual(e);
    if (Err.CalcErrorCode > 0) return false;
    if (std::fabs(xPrev) > EmptyValue || std::fabs(x) > EmptyValue) {
      SetError(kErrNoConvergence, v.Name);
      Err.CalcErrorContext = kHelpNoConvergence;
      return false;
    }
    int32_t halvings = 1;
    while (std::fabs(fx) > std::fabs(fPrev) && halvings < 20 && !Err.CancelRequested) {
      x = xPrev + (x - xPrev) / 2;
      v.Value = x;
      fx = Residual(e);
      if (Err.CalcErrorCode > 0) return false;
      ++halvings;
      CheckUserBreak();
    }
    converged = k > 1 && ((std::fabs(x - xPrev) < StopCriteria.ChangeInVariables && halvings > 3) ||
                          std::fabs(e.RelResidual) < StopCriteria.RelativeResidual);
  } while (!converged && k <= StopCriteria.MaxIterations && Err.CalcErrorCode <= 0 &&
           !Err.CancelRequested);

  if (converged) {
    markSolved(x, fx);
    return true;
  }
  if (Err.CalcErrorCode <= 0) {
    SetError(kErrNoConvergence, v.Name);
    Err.CalcErrorContext = kHelpNoConvergence;
    Solver.FirstPassDone = true;
    ++lowestBlock;
  }
  return false;
}

void SolveSingleUnknownEquations(int32_t check) {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return;
  if (check) {
    CheckAllGuessLimits();
    // The blocking's own error boxes would be shown for nothing: what it
    // finds is dropped, and an oversized model is reported when it is solved.
    if (unit->UnknownCount() <= kMaxUnknowns) BlockAllProgramUnits();
    unit = Model.CurrentProgramUnit;
  }
  Newton.LargestResidual = 0;
  ClearPositiveCode();
  FirstPass.Passes = 0;
  FirstPass.Attempts = 0;
  FirstPass.Solved = 0;
  FirstPass.Evaluations = 0;
  FirstPass.UnknownsRenumbered = false;

  int32_t lowestBlock = 0;
  for (const TEquationRecord* e = unit->FirstEquation.get(); e; e = e->Next.get())
    if (e->SolvedAtCompile && e->Block != kExcludedBlock && e->Block < lowestBlock)
      lowestBlock = e->Block;

  if (Solver.UncertaintyRunning)
    RunPassesInTurn(*unit, lowestBlock);
  else
    RunPassesByWorklist(*unit, lowestBlock);
  CompactUnknownOrder(*unit);

  if (Err.CancelRequested) {
    Err.CalcErrorCode = kErrCancelled;
    unit->LastEquation = nullptr;
  }
}

}  // namespace kyv
