// The solver's first pass: equations with a single unknown solved one by one
// by a bracketed secant search until no more can be solved so.

#include "solver/first_pass.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <queue>
#include <string>
#include <vector>

#include "compiler/compile_equation.h"
#include "core/checked_math.h"
#include "core/error_place.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/opcodes.h"
#include "core/property_units.h"
#include "core/stop_criteria.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "core/unit_system.h"
#include "core/unset_vector.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"
#include "model/warnings.h"
#include "solver/block_partition.h"
#include "solver/direct_form.h"
#include "solver/evaluator.h"
#include "solver/newton.h"
#include "solver/solver_services.h"
#include "solver/subprogram_calls.h"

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

// A routine the equation calls reads main-program variables, or TABLERUN#
// (whose value changes from run to run as in the equation's own code).
bool CallsGlobalReader(const TEquationRecord& e) {
  if (!e.HasExtras()) return false;
  for (const auto& call : e.Extras().Calls) {
    if (!call) continue;
    if (TRoutineRecord* routine = Routine(call->RoutineNumber))
      if (!RoutineGlobalReads(*routine).empty() || routine->ReadsTableRun) return true;
  }
  return false;
}

// An equation whose value the table's runs change: it reads a table cell,
// itself or through a routine it calls at any depth, or such a routine
// draws from RANDOM.
bool ReadsCellsOfRuns(const TEquationRecord& e) {
  if (!FirstPass.BeforeTableRuns) return false;
  bool reads = false;
  ForEachCode(e, [&](int32_t code, int32_t) {
    if (code == op::kTableValue) reads = true;
  });
  if (reads || !e.HasExtras()) return reads;
  for (const auto& call : e.Extras().Calls) {
    if (!call) continue;
    if (TRoutineRecord* routine = Routine(call->RoutineNumber)) {
      RoutineGlobalReads(*routine);
      if (routine->ReadsTables || routine->DrawsRandom) return true;
    }
  }
  return false;
}

bool IsIntegrationVariable(const TProgramUnit& unit, int32_t index) {
  for (int32_t i = 0; i < unit.IntegrationCount && i < kIntegrationSlots; ++i)
    if (unit.IntegrationVariables[i].VariableIndex == index) return true;
  return false;
}

bool IsReference(int32_t code) { return code == op::kVariable || code == op::kImaginaryPart; }

// The direct form (solver/direct_form.h) of the equation being solved, when
// it has one: its secant steps evaluate it a few times each, and on a model
// of single-unknown equations the decoding was most of their cost.
struct TDirectEquation {
  const TEquationRecord* Equation = nullptr;
  // Room for the longest code met so far; the form is the first Count.
  std::vector<TDirectOp> Ops;
  std::size_t Count = 0;
};

TDirectEquation DirectEquation;

void PrepareDirectForm(const TEquationRecord& equation, const TProgramUnit& unit) {
  DirectEquation.Equation = nullptr;
  DirectEquation.Count = 0;
  if (unit.ComplexMode || !StockEvaluatorInstalled()) return;
  // Written over the room of the equations before: a form is made for every
  // equation the pass solves.
  DirectEquation.Count = WriteDirectFormOver(DirectEquation.Ops, equation, unit);
  if (DirectEquation.Count > 0) DirectEquation.Equation = &equation;
}

Extended Residual(TEquationRecord& equation) {
  ++FirstPass.Evaluations;
  const Extended r =
      DirectEquation.Equation == &equation
          ? EvaluateDirectFormSafe(equation, DirectEquation.Ops.data(), DirectEquation.Count)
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

// A search for a root of a one-unknown equation within its variable's
// limits, for when the secant search ended on a point that misses the
// equation after the limits stopped it: points spread out from the start on
// both sides, doubling their distance up to the limits, until the residual
// changes sign between two of them; the bracket is then narrowed (Illinois).
// Without a root, the point of least residual that it met.
class TRootWithinLimits {
 public:
  TRootWithinLimits(TEquationRecord& e, TVariableRecord& v) : e_(e), v_(v) {}

  // True with the root when one was found; else best holds the point of
  // least residual met (when any could be evaluated).
  bool Search(Extended start, Extended& root, Extended& best, bool& bestFound) {
    const Extended lower = v_.Lower, upper = v_.Upper;
    Extended f = 0;
    if (Sample(start, f) && f == 0 && Found(start, root)) return true;
    const Extended scale = std::max(std::fabs(start), Extended{1});
    struct TSide {
      Extended last, fLast;
      bool valid, open;
    };
    TSide sides[2] = {{start, f, valid_, true}, {start, f, valid_, true}};
    Extended step = scale * 1E-2L;
    for (int32_t k = 0; k < kSearchSteps && (sides[0].open || sides[1].open); ++k, step *= 2) {
      if (Err.CancelRequested) break;
      for (int32_t s = 0; s < 2; ++s) {
        TSide& side = sides[s];
        if (!side.open) continue;
        Extended x = s == 0 ? start + step : start - step;
        if (x >= upper) x = upper;
        if (x <= lower) x = lower;
        if (x == side.last || std::fabs(x) >= InfiniteValue) {
          side.open = false;
          continue;
        }
        if (x == upper || x == lower) side.open = false;
        if (!Sample(x, f)) {
          side.valid = false;
          side.last = x;
          continue;
        }
        if (f == 0 && Found(x, root)) return true;
        if (side.valid && (f < 0) != (side.fLast < 0) && Narrow(side.last, side.fLast, x, f, root))
          return true;
        side = {x, f, true, side.open};
      }
      CheckUserBreak();
    }
    best = best_;
    bestFound = bestFound_;
    return false;
  }

  // Counts a point met elsewhere for the least residual.
  void Consider(Extended x, Extended f) { Keep(x, f); }

 private:
  static constexpr int32_t kSearchSteps = 100;
  static constexpr int32_t kNarrowSteps = 300;

  bool Sample(Extended x, Extended& f) {
    v_.Value = x;
    f = Residual(e_);
    valid_ = Err.CalcErrorCode <= 0 && std::isfinite(f);
    if (!valid_) {
      ClearPositiveCode();
      return false;
    }
    Keep(x, f);
    return true;
  }

  void Keep(Extended x, Extended f) {
    if (!bestFound_ || std::fabs(f) < std::fabs(fBest_)) {
      best_ = x;
      fBest_ = f;
      bestFound_ = true;
    }
  }

  // Accepted as a root only where the equation holds: a sign change across
  // a pole is no root.
  bool Found(Extended x, Extended& root) {
    v_.Value = x;
    Residual(e_);
    if (Err.CalcErrorCode > 0 || e_.MissesTolerance(StopCriteria.RelativeResidual)) {
      ClearPositiveCode();
      return false;
    }
    root = x;
    return true;
  }

  bool Narrow(Extended a, Extended fa, Extended b, Extended fb, Extended& root) {
    Extended x = b, fx = fb;
    if (std::fabs(fa) < std::fabs(fb)) {
      x = a;
      fx = fa;
    }
    Extended ga = fa, gb = fb;  // the residuals the Illinois rule scales
    int32_t kept = 0;           // which end stayed twice in a row: -1 a, 1 b
    for (int32_t n = 0; n < kNarrowSteps && fx != 0 && !Err.CancelRequested; ++n) {
      if (std::fabs(b - a) <= 4 * LDBL_EPSILON * std::max(std::fabs(a), std::fabs(b))) break;
      Extended m = (a * gb - b * ga) / (gb - ga);
      // Every fourth step halves the bracket, so that it always closes.
      if (n % 4 == 3 || !(m > std::min(a, b) && m < std::max(a, b))) m = a + (b - a) / 2;
      if (m == a || m == b) break;
      Extended fm = 0;
      if (!Sample(m, fm)) return false;
      if (std::fabs(fm) < std::fabs(fx)) {
        x = m;
        fx = fm;
      }
      if ((fm < 0) == (gb < 0)) {
        b = m;
        gb = fm;
        if (kept == -1) ga /= 2;
        kept = -1;
      } else {
        a = m;
        ga = fm;
        if (kept == 1) gb /= 2;
        kept = 1;
      }
    }
    return Found(x, root);
  }

  TEquationRecord& e_;
  TVariableRecord& v_;
  bool valid_ = false;
  bool bestFound_ = false;
  Extended best_ = 0, fBest_ = 0;
};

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

// The sub-code of the function call that ends the code just before its root
// "=": its first argument, a numeric constant. In the postfix code a list
// separator stands after every argument but the first and costs nothing at
// run time; taken as joining two operands into one, every function takes one
// operand (its argument list) whose first code is the first argument's. -1
// when the code has another shape.
int32_t SubCodeOfRootCall(const TEquationRecord& e) {
  const auto& c = e.Code;
  std::vector<std::size_t> starts;  // where each operand on the stack starts
  std::vector<std::size_t> constants(c.size(), 0);  // pool position of each kConstant
  std::size_t pool = 0;
  std::size_t rootArguments = c.size();
  for (std::size_t i = 0; i < c.size(); ++i) {
    const int32_t code = c[i];
    if (code < 0) {
      if (code == op::kCallEnd || code == op::kCallArgumentsEnd) return -1;
      if (code == op::kDegreesSuffix || code == op::kRadiansSuffix) {
        if (starts.empty()) return -1;
        continue;
      }
      if (code == op::kConstant) constants[i] = pool++;
      starts.push_back(i);
      if (op::HasIndexWord(code)) ++i;
      continue;
    }
    switch (code) {
      case op::kEndMark:
      case op::kCloseParenthesis:
      case op::kOpenParenthesis:
        break;
      case op::kUnaryMinus:
        if (starts.empty()) return -1;
        break;
      case op::kListSeparator:
      case op::kPlus:
      case op::kMinus:
      case op::kEquals:
      case op::kTimes:
      case op::kDivide:
      case op::kPower:
      case op::kColon:
        if (starts.size() < 2) return -1;
        starts.pop_back();
        break;
      default:
        if (code < op::kErrorWarning || starts.empty()) return -1;
        if (i + 2 == c.size()) rootArguments = starts.back();
        break;
    }
  }
  if (rootArguments >= c.size() || c[rootArguments] != op::kConstant ||
      constants[rootArguments] >= e.Consts.size())
    return -1;
  const Extended sub = e.Consts[constants[rootArguments]];
  return sub >= 0 && sub < 1000 ? static_cast<int32_t>(std::lround(sub)) : -1;
}

// The units of what a call of the multi-property opcodes returns, by the
// property it names; empty for a pure number or a shape not understood.
std::string UnitsOfCalledProperty(const TEquationRecord& e, int32_t opcode) {
  int32_t kind = qkNone;
  const int32_t sub = SubCodeOfRootCall(e);
  if (opcode == op::kTransportProperty) {
    switch (sub) {
      case op::sub::kSpecHeat:
      case op::sub::kCp:
      case op::sub::kCv: kind = qkSpecificHeat; break;
      case op::sub::kViscosity: kind = qkViscosity; break;
      case op::sub::kConductivity: kind = qkConductivity; break;
      case op::sub::kSurfaceTension: kind = qkSurfaceTension; break;
      case op::sub::kSoundSpeed: kind = qkSpeed; break;
      case op::sub::kFugacity: kind = qkPressure; break;
      case op::sub::kVolExpCoef: return UnitSystem.English ? "1/R" : "1/K";
      default: break;
    }
  } else {
    switch (sub) {
      case op::sub::kMolarMass: kind = qkMolarMass; break;
      case op::sub::kTCrit: kind = qkTemperature; break;
      case op::sub::kPCrit: kind = qkPressure; break;
      case op::sub::kVCrit: kind = qkVolume; break;
      default: break;
    }
  }
  return kind == qkNone ? std::string() : GetUnitsLabel(kind);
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
      units = UnitsOfCalledProperty(e, opcode);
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
  const Extended index = op::StringOperandIndex(e.Consts[3]);
  if (!(index >= 1 && index <= StringValueCount())) return true;
  TVariableRecord& v = Model.CurrentProgramUnit->Variable(variable);
  v.Units =
      CutToCharacters(StringValueTable.Entries[static_cast<std::size_t>(index) - 1], kNameLength);
  v.UnitsTaken = 1;
  return true;
}

// A value fixed while compiling (X = 5) that its variable's own limits
// forbid takes the nearer limit, where the solvers leave a variable that a
// limit stops, and its equation keeps the residual there for the residual
// check to report. A limit taken from another variable is left alone: that
// value may not be known yet.
void ConstrainFixedValue(TEquationRecord& e, TProgramUnit& unit) {
  const auto& c = e.Code;
  const bool fixedShape =
      (c.size() == 4 && c[2] == op::kConstant && c[3] == op::kEquals) ||
      (c.size() == 5 && c[2] == op::kConstant && c[3] == op::kUnaryMinus && c[4] == op::kEquals);
  if (!fixedShape || c[0] != op::kVariable || c[1] < 1 || c[1] > unit.VariableCount()) return;
  TVariableRecord& v = unit.Variable(c[1]);
  if (v.IsString) return;
  if (v.LowerSource <= 0 && v.Value < v.Lower) {
    v.Value = v.Lower;
  } else if (v.UpperSource <= 0 && v.Value > v.Upper) {
    v.Value = v.Upper;
  } else {
    return;
  }
  ++FirstPass.FixedValuesMoved;
  const Extended r = EvaluateEquationSafe(e, 0);
  if (Err.CalcErrorCode > 0) return;
  e.Residual = r;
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
       (Err.CalcErrorCode == kErrDiverged || Err.CalcErrorCode == kErrEquationNoConvergence);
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
void RunPassesByWorklist(TProgramUnit& unit, int32_t& lowestBlock,
                         const TEquationReferences& references) {
  std::vector<TEquationRecord*> equations;
  // The blocking's rows, when recorded, hold every equation walked.
  if (references.Unit == &unit) equations.reserve(references.Equations.size());
  for (TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get())
    if (Walked(*e)) equations.push_back(e);
  const auto count = static_cast<int32_t>(equations.size());
  const int32_t variables = unit.VariableCount();

  std::vector<int32_t> unknownsLeft(count, 0);
  std::vector<uint8_t> pending(count, 0);
  std::vector<uint8_t> seen(variables + 1, 0);
  // Each eligible equation's distinct unknowns, in the order its code names
  // them, found in the one walk of its code that also decides eligibility.
  std::vector<int32_t> unknowns;
  // Each equation's end is written as the walk below passes it.
  TUnsetVector<std::size_t> unknownsStart(count + 1);
  unknownsStart[0] = 0;

  using Due = std::pair<int32_t, int32_t>;  // walk, place in the walk
  std::priority_queue<Due, std::vector<Due>, std::greater<>> due;

  // The blocking just before read every row's references: the walked
  // equations are those rows but the Subprogram calls, in the same order.
  const bool recorded = references.Unit == &unit;
  if (recorded) unknowns.reserve(references.Variables.size());
  std::size_t row = 0;
  auto recordedRow = [&](const TEquationRecord* e) -> int64_t {
    if (!recorded) return -1;
    const auto& rows = references.Equations;
    while (row < rows.size() && rows[row] != e && rows[row]->CalledUnit != 0) ++row;
    if (row == rows.size() || rows[row] != e) return -1;
    return static_cast<int64_t>(row++);
  };
  for (int32_t k = 0; k < count; ++k) {
    const TEquationRecord& e = *equations[k];
    equations[k]->Residual = EmptyValue;
    const std::size_t first = unknowns.size();
    bool ok = e.Extras().Integrals.empty() && !e.ReadsIntegralTable && !CallsGlobalReader(e) &&
              !ReadsCellsOfRuns(e);
    const int64_t r = recordedRow(&e);
    if (ok && r >= 0) {
      // Each variable once, in the order the code first names it.
      if (references.TableRun[r]) ok = false;
      for (std::size_t i = references.Starts[r]; i < references.Starts[r + 1]; ++i) {
        const int32_t index = references.Variables[i];
        const TVariableRecord& v = unit.Variable(index);
        if (v.Order == kOrderIntegration || IsIntegrationVariable(unit, index)) ok = false;
        if (v.Order > 0) unknowns.push_back(index);
      }
    } else if (ok) {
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
      unknownsLeft[k] = static_cast<int32_t>(unknowns.size() - first);
      if (unknownsLeft[k] <= 1) {
        due.push({1, k});
        pending[k] = 1;
      }
    }
    unknownsStart[k + 1] = unknowns.size();
  }

  // The equations of each unknown, as one array sliced by variable: made
  // when the first solve needs them, which a model the pass cannot start
  // on never does.
  std::vector<int32_t> start;
  std::vector<int32_t> members;
  auto buildMembers = [&] {
    start.assign(variables + 2, 0);
    for (const int32_t index : unknowns) ++start[index + 1];
    for (int32_t v = 1; v <= variables + 1; ++v) start[v] += start[v - 1];
    members.resize(start[variables + 1]);
    std::vector<int32_t> fill(start);
    for (int32_t k = 0; k < count; ++k)
      for (std::size_t i = unknownsStart[k]; i < unknownsStart[k + 1]; ++i)
        members[fill[unknowns[i]]++] = k;
  };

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
    if (start.empty()) buildMembers();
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

std::string TrialValueText(Extended x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.12Lg", x);
  return text;
}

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
  if (!SameLettersNoCase(text.substr(0, equals), v.UpperName)) return kNotAlone;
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
  if (CallsGlobalReader(e) || ReadsCellsOfRuns(e)) return false;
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
    SetErrorPlace(EarlierSettingPlace(e, 0), &e);
    return false;
  }
  if (index == 0) return false;

  TVariableRecord& v = unit.Variable(index);
  if (v.Order < 0) {
    SetError(kErrPreviouslySet, ExpandUnitPrefixedName(v.Name));
    SetErrorPlace(EarlierSettingPlace(e, index, true), &e);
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
  // Whether the limits stopped a step or ruled out the value found: a search
  // that then ends off the equation looks for a root within them.
  bool limited = false;
  // The guess evaluated: an evaluation that fails at a later trial failed
  // for the value tried, which the report names.
  auto failedTrial = [&](Extended x) {
    std::string text = "trial value: " + ExpandUnitPrefixedName(v.Name) + " = " + TrialValueText(x);
    if (x == v.Lower)
      text += " (its lower limit)";
    else if (x == v.Upper)
      text += " (its upper limit)";
    SetErrorPlace(text, &e);
    return false;
  };
  auto clampMarked = [&](Extended& value) {
    bool moved = false;
    ClampToVariableLimits(index, value, moved);
    if (moved) limited = true;
  };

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
    if (Err.CalcErrorCode <= 0 && std::isfinite(x)) limited = true;
    ClearPositiveCode();
  }

  // An unknown that enters linearly (Q = m*cp*(T2 - T1) for T2, say) is
  // where the straight line through the residual crosses 0: one pass over
  // the direct form finds it, where the search took four evaluations or more.
  if (!unit.ComplexMode && !uncertainty && !v.IsString && DirectEquation.Equation == &e) {
    Extended x = 0, scale = 1;
    if (SolveLinearDirectForm(DirectEquation.Ops.data(), DirectEquation.Count, &v.Value, x, scale)) {
      ++FirstPass.Evaluations;
      if (VariableCanTake(index, x)) {
        e.Scale = scale;
        e.RelResidual = 0;
        markSolved(x, 0);
        return true;
      }
      limited = true;
    }
  }

  const Extended r0 = Residual(e);
  if (Err.CalcErrorCode > 0) {
    e.Residual = e.RelResidual = EmptyValue;
    return false;
  }

  // A second point close by, on the side the limits allow.
  Extended x1 = std::fabs(x0) <= 1E-16L ? 1E-12L : x0 * 1.001L;
  clampMarked(x1);
  if (x1 == x0) {
    x1 = x0 == 0 ? -1E-12L : x0 * 0.999L;
    clampMarked(x1);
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
  NoteZeroSideSize(e, slope * std::fabs(x0), slope);

  // A residual that does not move at all: look much farther out, then much closer.
  const Extended secondPoint = x1;
  for (int32_t n = 0; n < 50 && CompareReals(r1, r0) == 2; ++n) {
    x1 *= 1000;
    clampMarked(x1);
    v.Value = x1;
    r1 = Residual(e);
  }
  v.Value = secondPoint;
  for (int32_t n = 0; n < 50 && CompareReals(r1, r0) == 2; ++n) {
    x1 /= 1000;
    clampMarked(x1);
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
    clampMarked(x);
    v.Value = x;
    fx = Residual(e);
    if (Err.CalcErrorCode > 0) return failedTrial(x);
    if (std::fabs(xPrev) > EmptyValue || std::fabs(x) > EmptyValue) {
      SetError(kErrEquationNoConvergence, ExpandUnitPrefixedName(v.Name));
      Err.CalcErrorContext = kHelpNoConvergence;
      return false;
    }
    int32_t halvings = 1;
    while (std::fabs(fx) > std::fabs(fPrev) && halvings < 20 && !Err.CancelRequested) {
      x = xPrev + (x - xPrev) / 2;
      v.Value = x;
      fx = Residual(e);
      if (Err.CalcErrorCode > 0) return failedTrial(x);
      ++halvings;
      CheckUserBreak();
    }
    // The equation's terms where it stands now, its slope the secant's.
    if (x != xPrev) {
      const Extended secant = std::fabs(fx - fPrev) / std::fabs(x - xPrev);
      NoteZeroSideSize(e, secant * std::fabs(x), secant);
    }
    converged = k > 1 && ((std::fabs(x - xPrev) < StopCriteria.ChangeInVariables && halvings > 3) ||
                          std::fabs(e.MeasuredResidual()) < StopCriteria.RelativeResidual);
  } while (!converged && k <= StopCriteria.MaxIterations && Err.CalcErrorCode <= 0 &&
           !Err.CancelRequested);

  // The small-change test also ends the search where the limits hold x off
  // the root, and a search that keeps running into them does not converge:
  // a root within them is looked for, else the point of least residual
  // stands, and the residual check reports the equation as constrained.
  if (limited && Err.CalcErrorCode <= 0 && !Err.CancelRequested && !unit.ComplexMode &&
      !uncertainty && !v.IsString && e.MissesTolerance(StopCriteria.RelativeResidual)) {
    TRootWithinLimits search(e, v);
    search.Consider(x, fx);
    Extended root = 0, best = x;
    bool bestFound = false;
    const bool found = search.Search(x0, root, best, bestFound);
    Extended at = x;
    if (found) {
      at = root;
      converged = true;
    } else if (bestFound) {
      // No root within the limits: the equation is constrained, not diverging.
      at = best;
      converged = true;
    }
    // The warnings and residuals of the point taken, as its own evaluation leaves them.
    ClearWarningsAfter(warningsMark);
    v.Value = at;
    fx = Residual(e);
    x = at;
    if (Err.CalcErrorCode > 0) {
      e.Residual = e.RelResidual = EmptyValue;
      return failedTrial(x);
    }
  }
  if (converged) {
    markSolved(x, fx);
    return true;
  }
  if (Err.CalcErrorCode <= 0) {
    SetError(kErrEquationNoConvergence, ExpandUnitPrefixedName(v.Name));
    Err.CalcErrorContext = kHelpNoConvergence;
    Solver.FirstPassDone = true;
    ++lowestBlock;
  }
  return false;
}

void SolveSingleUnknownEquations(int32_t check) {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return;
  TEquationReferences references;
  if (check) {
    CheckAllGuessLimits();
    // Whatever way the blocking ends, no later one records into this frame.
    struct TRecordHere {
      explicit TRecordHere(TEquationReferences& r) { RecordReferencesOfNextBlocking(&r); }
      ~TRecordHere() { RecordReferencesOfNextBlocking(nullptr); }
    } record(references);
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
  FirstPass.FixedValuesMoved = 0;

  int32_t lowestBlock = 0;
  for (TEquationRecord* e = unit->FirstEquation.get(); e; e = e->Next.get()) {
    if (!e->SolvedAtCompile) continue;
    if (e->Block == kExcludedBlock)
      ConstrainFixedValue(*e, *unit);
    else if (e->Block < lowestBlock)
      lowestBlock = e->Block;
  }

  if (Solver.UncertaintyRunning)
    RunPassesInTurn(*unit, lowestBlock);
  else
    RunPassesByWorklist(*unit, lowestBlock, references);
  CompactUnknownOrder(*unit);

  if (Err.CancelRequested) {
    Err.CalcErrorCode = kErrCancelled;
    unit->LastEquation = nullptr;
  }
}

}  // namespace kyv
