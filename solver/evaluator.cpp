#include "solver/evaluator.h"

#include <cmath>
#include <memory>
#include <vector>

#include "app/checked_math.h"
#include "app/constants.h"
#include "app/errors.h"
#include "app/program_units.h"
#include "compiler/equation_record.h"
#include "compiler/opcodes.h"
#include "compiler/routines.h"
#include "results/unit_system.h"
#include "solver/evaluation.h"
#include "solver/solver_services.h"
#include "solver/special_functions.h"
#include "tables/table_model.h"

namespace kyv {

TEvaluatorState Evaluator;

namespace {

constexpr int32_t kErrNegativeBasePower = 5;
constexpr int32_t kErrLocalNotDefined = 37;
constexpr int32_t kErrCommonNotDefined = 333;
constexpr int32_t kHelpFunctionLocal = 147;
constexpr int32_t kHelpProcedureLocal = 148;
constexpr Extended kRelativeScaleFloor = 1E-30L;

// ---- Stacks -----------------------------------------------------------------
// Each nesting level of evaluations (a user routine evaluates its body from
// inside its caller's evaluation) keeps one pair of stacks, made the first
// time that level is reached and reused ever after.

struct TStackPool {
  std::vector<std::unique_ptr<TEvaluationStacks>> Levels;
  std::size_t InUse = 0;
};

TStackPool StackPool;

class TStackLease {
 public:
  TStackLease() {
    if (StackPool.InUse == StackPool.Levels.size())
      StackPool.Levels.push_back(std::make_unique<TEvaluationStacks>());
    stacks_ = StackPool.Levels[StackPool.InUse++].get();
    stacks_->Re[0] = 0;
    stacks_->Im[0] = 0;
  }
  ~TStackLease() { --StackPool.InUse; }
  TStackLease(const TStackLease&) = delete;
  TStackLease& operator=(const TStackLease&) = delete;
  TEvaluationStacks& Stacks() { return *stacks_; }

 private:
  TEvaluationStacks* stacks_;
};

// ---- Operands ---------------------------------------------------------------

bool ValidVariable(const TProgramUnit* unit, int32_t index) {
  return unit && index >= 1 && index <= unit->VariableCount();
}

// A local of the current routine, or (negative index) a main-program
// variable that "$COMMON" brought in.
void PushLocal(TEvaluation& ev, int32_t index, bool firstOperand) {
  TRoutineRecord* routine = Routine(ev.RoutineIndex);
  if (index < 0) {
    TProgramUnit* main = Model.MainProgramUnit;
    if (!ValidVariable(main, -index)) {
      SetError(kErrSyntaxInEquation);
      return;
    }
    const TVariableRecord& variable = main->Variable(-index);
    bool inTable = false;
    for (int16_t v : Tables.ParametricVariables) inTable = inTable || v == -index;
    if (variable.Order == 0 && !inTable) {
      SetError(kErrCommonNotDefined, variable.Name);
      ev.Push(kStoppedAtOnce);
      if (routine) FreeRoutineEquationTexts(ev.RoutineIndex);
      return;
    }
    ev.Push(variable.Value);
    return;
  }
  if (!routine || static_cast<std::size_t>(index) >= routine->LocalArray.size() ||
      !routine->LocalArray[index]) {
    SetError(kErrSyntaxInEquation);
    return;
  }
  const TLocalVariableRecord& local = *routine->LocalArray[index];
  if (local.Value == UnsetLocalValue && !firstOperand) {
    SetError(kErrLocalNotDefined, local.Name);
    Err.CalcErrorContext = routine->OutputCount > 0 ? kHelpProcedureLocal : kHelpFunctionLocal;
    ev.Push(kStoppedAtOnce);
    FreeRoutineEquationTexts(ev.RoutineIndex);
    return;
  }
  ev.Push(local.Value);
}

// TABLENAME$: nothing to name without a Parametric table.
void PushTableName(TEvaluation& ev) {
  if (Tables.List(tkParametric).empty()) {
    ev.Push(0);
    return;
  }
  // Which tab is the current one is kept by the Parametric table window.
  SetError(kErrSyntaxInEquation);
}

// ---- Operators --------------------------------------------------------------

// Y^X in real mode; false when the evaluation must stop at once.
bool RealPowerOperator(TEvaluation& ev) {
  const Extended x = ev.Re[ev.Depth];
  const Extended y = ev.Re[ev.Depth - 1];
  Extended r;
  if (y > 0) {
    r = ExpReal(x * std::log(y));
  } else if (y == 0) {
    r = x == 0 ? 1 : 0;
  } else {
    const int64_t n = TruncReal(x);
    if (x - static_cast<Extended>(n) != 0) {
      ev.StopWith(kErrNegativeBasePower, kHelpEvaluation);
      return false;
    }
    // Repeated multiplication keeps small integer powers exact; beyond that
    // the library power is exact wherever repeated steps could be, and it
    // does not take billions of steps.
    r = (n >= -64 && n <= 64) ? IntPower(static_cast<int32_t>(n), y)
                              : std::pow(y, static_cast<Extended>(n));
  }
  ev.Re[--ev.Depth] = r;
  return true;
}

// The binary operators in complex mode, on balanced stacks.
void ComplexBinary(TEvaluation& ev, int32_t code) {
  if (!ev.Balance()) return;
  if (ev.Depth < 2) {
    SetError(kErrSyntaxInEquation);
    return;
  }
  const int32_t d = ev.Depth;
  const Extended a = ev.Re[d - 1], b = ev.Im[d - 1], c = ev.Re[d], e = ev.Im[d];
  Extended re = 0, im = 0;
  switch (code) {
    case op::kPlus:
      re = a + c;
      im = b + e;
      break;
    case op::kMinus:
    case op::kEquals:
      re = a - c;
      im = b - e;
      break;
    case op::kTimes:
      ComplexMultiply(a, b, c, e, re, im);
      break;
    case op::kDivide:
      ComplexDivide(a, b, c, e, re, im);
      if (Err.CalcErrorCode > 0) Err.CalcErrorContext = kHelpEvaluation;
      break;
    case op::kPower: {
      Extended lr, li;
      ComplexLn(a, b, lr, li);
      if (Err.CalcErrorCode > 0) {
        // 0 to any power is 0.
        if (a == 0) Err.CalcErrorCode = 0;
        re = im = 0;
        break;
      }
      Extended pr, pi;
      ComplexMultiply(c, e, lr, li, pr, pi);
      ComplexExp(pr, pi, re, im);
      break;
    }
  }
  ev.Re[d - 1] = re;
  ev.Im[d - 1] = im;
  ev.Depth = ev.ImDepth = d - 1;
}

// "=": the residual, left side minus right side, and the scale it is
// measured against: the right side, unless either side is 0.
void EqualsOperator(TEvaluation& ev) {
  if (ev.Complex) {
    if (!ev.Balance()) return;
    if (ev.Depth >= 2) {
      const Extended* s = ev.ImaginaryCopy ? ev.Im : ev.Re;
      const Extended x = s[ev.Depth], y = s[ev.Depth - 1];
      ev.Equation.Scale = (x != 0 && y != 0) ? x : 1.0L;
    }
    ComplexBinary(ev, op::kEquals);
    return;
  }
  if (!ev.Need(2)) return;
  const Extended x = ev.Re[ev.Depth], y = ev.Re[ev.Depth - 1];
  ev.Equation.Scale = (x != 0 && y != 0) ? x : 1.0L;
  ev.Re[--ev.Depth] = y - x;
}

// ---- The main loop ----------------------------------------------------------

void RunCode(TEvaluation& ev) {
  const std::vector<int32_t>& codes = ev.Equation.Code;
  const std::vector<Extended>& consts = ev.Equation.Consts;
  const std::vector<int32_t>& strings = ev.Equation.StrConsts;
  const std::size_t count = codes.size();
  const TProgramUnit* unit = ev.Unit;

  for (std::size_t p = 0; p < count && Err.CalcErrorCode <= 0; ++p) {
    const int32_t code = codes[p];
    if (code <= 0) {
      int32_t index = 0;
      if (op::HasIndexWord(code)) {
        if (p + 1 >= count) {
          SetError(kErrSyntaxInEquation);
          return;
        }
        index = codes[++p];
      }
      switch (code) {
        case op::kConstant:
          if (ev.NextConstant >= consts.size()) {
            SetError(kErrSyntaxInEquation);
            return;
          }
          if (ev.Push(consts[ev.NextConstant++]) && ev.Complex) ev.PushImaginary(0);
          break;
        case op::kVariable:
          if (!ValidVariable(unit, index)) {
            SetError(kErrSyntaxInEquation);
            return;
          }
          ev.Push(unit->Variable(index).Value);
          break;
        case op::kLocal:
          PushLocal(ev, index, p == 1);
          break;
        case op::kStringConstant:
          if (ev.NextString >= strings.size()) {
            SetError(kErrSyntaxInEquation);
            return;
          }
          ev.Push(strings[ev.NextString++]);
          break;
        case op::kTableRun:
          ev.Push(Solver.CurrentTableRun);
          break;
        case op::kNamedConstant:
          if (index < 0 || static_cast<std::size_t>(index) >= ConstantList.size()) {
            SetError(kErrSyntaxInEquation);
            return;
          }
          ev.Push(ConstantValue(ConstantList[index]));
          break;
        case op::kTableName:
          PushTableName(ev);
          break;
        case op::kImaginaryUnit:
          if (ev.Push(0)) ev.PushImaginary(1);
          break;
        case op::kImaginaryPart: {
          if (!ValidVariable(unit, index)) {
            SetError(kErrSyntaxInEquation);
            return;
          }
          const Extended v = unit->Variable(index).Value;
          if (!ev.PushImaginary(v)) break;
          // "x_i = ..." written as such: its residual is the real one.
          if (p == 1 && ev.ImaginaryCopy && ev.Equation.LeftIsImag) {
            ev.Depth = ev.ImDepth;
            ev.Re[ev.Depth] = v;
          }
          break;
        }
        case op::kDegreesSuffix:
          if (UnitSystem.AngleFactor > 0.9L) ev.Re[ev.Depth] *= kPiShown / 180;
          break;
        case op::kRadiansSuffix:
          if (UnitSystem.AngleFactor < 0.2L) ev.Re[ev.Depth] *= 180 / kPiShown;
          break;
        case op::kCallEnd:
          return;
        default:
          break;
      }
      continue;
    }

    if (code >= 195) {
      RunFunctionOpcode(ev, code);
      if (ev.StopNow) return;
      continue;
    }

    switch (code) {
      case op::kPlus:
      case op::kMinus:
      case op::kTimes:
        if (ev.Complex) {
          ComplexBinary(ev, code);
          break;
        }
        if (!ev.Need(2)) return;
        {
          const Extended x = ev.Re[ev.Depth];
          Extended& y = ev.Re[--ev.Depth];
          y = code == op::kPlus ? y + x : code == op::kMinus ? y - x : y * x;
        }
        break;
      case op::kDivide:
        if (ev.Complex) {
          ComplexBinary(ev, code);
          break;
        }
        if (!ev.Need(2)) return;
        if (ev.Re[ev.Depth] == 0) {
          ev.StopWith(kErrDivisionByZero, kHelpEvaluation);
          return;
        }
        ev.Re[ev.Depth - 1] /= ev.Re[ev.Depth];
        --ev.Depth;
        break;
      case op::kEquals:
        EqualsOperator(ev);
        break;
      case op::kUnaryMinus:
        ev.Re[ev.Depth] = -ev.Re[ev.Depth];
        if (ev.Complex && ev.Balance()) ev.Im[ev.ImDepth] = -ev.Im[ev.ImDepth];
        break;
      case op::kPower:
        if (ev.Complex) {
          ComplexBinary(ev, code);
          break;
        }
        if (!ev.Need(2)) return;
        if (!RealPowerOperator(ev)) return;
        break;
      default:
        // End mark, parentheses, list separators, colons: nothing at run time.
        break;
    }
  }
}

}  // namespace

Extended EvaluateEquation(TEquationRecord& equation, int32_t routineIndex) {
  Evaluator.CurrentRoutineIndex = routineIndex;
  if (&equation == Evaluator.LastErrorEquation) {
    Err.CalcErrorCode = 0;
    Err.CalcErrorContext = 0;
  }
  if (Err.CalcErrorCode == 0) Evaluator.LastErrorEquation = nullptr;

  TStackLease lease;
  TProgramUnit* unit = Model.CurrentProgramUnit;
  TEvaluation ev{equation, unit, lease.Stacks().Re, lease.Stacks().Im};
  ev.RoutineIndex = routineIndex;
  if (routineIndex == 0) {
    ev.Complex = unit && unit->ComplexMode;
    ev.ImaginaryCopy = ev.Complex && equation.ComplexPart == 1;
    if (unit) unit->LastEquation = &equation;
  } else if (const TRoutineRecord* routine = Routine(routineIndex);
             unit && !(routine && routine->IsLibrary)) {
    unit->LastEquation = &equation;
  }

  CheckUserBreak();
  RunCode(ev);
  if (ev.StopNow) return kStoppedAtOnce;

  if (ev.Complex) {
    if (ev.ImaginaryCopy) {
      ev.Depth = ev.ImDepth;
    } else if (ev.Depth <= kImaginaryStackLimit) {
      ev.ImDepth = ev.Depth;
    }
  }
  if (ev.Depth != 1 && Err.CalcErrorCode <= 0) SetError(kErrSyntaxInEquation);
  if (Err.CalcErrorCode > 0) return kEndedWithError;

  if (Err.CalcErrorCode < 0 && !Evaluator.LastErrorEquation) Evaluator.LastErrorEquation = &equation;
  const bool imaginaryResult = ev.ImaginaryCopy && !equation.LeftIsImag;
  const Extended top = imaginaryResult ? ev.Im[1] : ev.Re[1];
  const Extended scale = equation.Scale;
  equation.RelResidual = std::fabs(scale) > kRelativeScaleFloor ? top / scale : top;
  return top;
}

}  // namespace kyv
