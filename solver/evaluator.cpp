// The interpreter of compiled equations: the stack machine over extended
// values through which every solve evaluates its equations.

#include "solver/evaluator.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <memory>
#include <vector>

#include "core/checked_math.h"
#include "core/constants.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/message_ids.h"
#include "core/opcodes.h"
#include "core/unit_system.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "solver/evaluation.h"
#include "solver/solver_services.h"
#include "solver/special_functions.h"
#include "tables/table_model.h"

namespace kyv {

TEvaluatorState Evaluator;

namespace {

constexpr int32_t kHelpFunctionLocal = 147;
constexpr int32_t kHelpProcedureLocal = 148;

// ---- Stacks -----------------------------------------------------------------
// Each nesting level of evaluations (a user routine evaluates its body from
// inside its caller's evaluation) keeps one pair of stacks, made the first
// time that level is reached and reused ever after.

struct TStackPool {
  std::vector<std::unique_ptr<TEvaluationStacks>> Levels;
  std::size_t InUse = 0;
};

TStackPool StackPool;

// Null stacks when memory ran out for a new level (message 75 reported).
class TStackLease {
 public:
  TStackLease() {
    if (StackPool.InUse == StackPool.Levels.size())
      WithMemoryGuard([] { StackPool.Levels.push_back(std::make_unique<TEvaluationStacks>()); });
    if (StackPool.InUse == StackPool.Levels.size()) return;
    stacks_ = StackPool.Levels[StackPool.InUse++].get();
    stacks_->Re[0] = 0;
    stacks_->Im[0] = 0;
  }
  ~TStackLease() {
    if (stacks_) --StackPool.InUse;
  }
  TStackLease(const TStackLease&) = delete;
  TStackLease& operator=(const TStackLease&) = delete;
  TEvaluationStacks* Stacks() { return stacks_; }

 private:
  TEvaluationStacks* stacks_ = nullptr;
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
      SetError(kErrSyntaxOperator);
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
    SetError(kErrSyntaxOperator);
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
  SetError(kErrSyntaxOperator);
}

// ---- Operators --------------------------------------------------------------

// The binary operators in complex mode, on balanced stacks.
void ComplexBinary(TEvaluation& ev, int32_t code) {
  if (!ev.Balance()) return;
  if (ev.Depth < 2) {
    SetError(kErrSyntaxOperator);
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
      ev.Equation.SideAtZero = x == 0 || y == 0;
    }
    ComplexBinary(ev, op::kEquals);
    return;
  }
  if (!ev.Need(2)) return;
  const Extended x = ev.Re[ev.Depth], y = ev.Re[ev.Depth - 1];
  ev.Equation.Scale = (x != 0 && y != 0) ? x : 1.0L;
  ev.Equation.SideAtZero = x == 0 || y == 0;
  ev.Re[--ev.Depth] = y - x;
}

// ---- The main loop ----------------------------------------------------------
// The depth lives in a local while the loop runs on real values, and is
// handed to the evaluation record around every call that works on the
// stacks itself.

void RunCode(TEvaluation& ev) {
  const int32_t* const codes = ev.Equation.Code.data();
  const std::size_t count = ev.Equation.Code.size();
  const Extended* const consts = ev.Equation.Consts.data();
  const std::size_t constCount = ev.Equation.Consts.size();
  const auto& strings = ev.Equation.StrConsts;
  const TProgramUnit* const unit = ev.Unit;
  const int32_t variableCount = unit ? unit->VariableCount() : 0;
  Extended* const re = ev.Re;
  const bool complex = ev.Complex;
  int32_t depth = ev.Depth;

  auto syntaxError = [&] {
    ev.Depth = depth;
    SetError(kErrSyntaxOperator);
  };
  // Runs f on the evaluation record with the current depth.
  auto onRecord = [&](auto&& f) {
    ev.Depth = depth;
    f();
    depth = ev.Depth;
  };
  auto indexWord = [&](std::size_t& p, int32_t& index) {
    if (p + 1 >= count) return false;
    index = codes[++p];
    return true;
  };

  std::size_t p = 0;
  // Real mode: the codes that make up most equations run first in a loop of
  // their own, which keeps its few values in registers; it hands over to the
  // full loop below at the first code it does not take, or that needs a
  // check the full loop makes, without having acted on that code.
  // Nothing in this loop sets an error but the power, which returns at once,
  // so the error code is read once before it rather than at every code.
  if (!complex && Err.CalcErrorCode <= 0) {
    const std::unique_ptr<TVariableRecord>* const variables =
        unit ? unit->Variables.data() : nullptr;
    for (; p < count; ++p) {
      const int32_t code = codes[p];
      if (code == op::kVariable) {
        if (p + 1 >= count || depth >= kValueStackLimit) break;
        const int32_t index = codes[p + 1];
        if (index < 1 || index > variableCount) break;
        re[++depth] = variables[index - 1]->Value;
        ++p;
      } else if (code == op::kConstant) {
        if (ev.NextConstant >= constCount || depth >= kValueStackLimit) break;
        re[++depth] = consts[ev.NextConstant++];
      } else if (code == op::kPlus || code == op::kMinus || code == op::kTimes ||
                 code == op::kDivide || code == op::kPower) {
        if (depth < 2) break;
        const Extended x = re[depth];
        Extended& y = re[depth - 1];
        if (code == op::kPlus) {
          y += x;
        } else if (code == op::kMinus) {
          y -= x;
        } else if (code == op::kTimes) {
          y *= x;
        } else if (code == op::kDivide) {
          if (x == 0) break;
          y /= x;
        } else {
          Extended r;
          if (!PowerOperator(y, x, r)) {
            ev.Depth = depth;
            ev.StopNow = true;
            return;
          }
          y = r;
        }
        --depth;
      } else if (code == op::kEquals) {
        if (depth < 2) break;
        const Extended x = re[depth], y = re[depth - 1];
        ev.Equation.Scale = (x != 0 && y != 0) ? x : 1.0L;
        ev.Equation.SideAtZero = x == 0 || y == 0;
        re[--depth] = y - x;
      } else if (code == op::kUnaryMinus) {
        if (depth > 0) re[depth] = -re[depth];
      } else if (code != op::kEndMark && code != op::kOpenParenthesis &&
                 code != op::kCloseParenthesis) {
        break;
      }
    }
  }

  for (; p < count; ++p) {
    if (Err.CalcErrorCode > 0) break;
    const int32_t code = codes[p];
    int32_t index = 0;
    switch (code) {
      case op::kConstant:
        if (ev.NextConstant >= constCount) return syntaxError();
        if (depth >= kValueStackLimit || complex) {
          onRecord([&] {
            if (ev.Push(consts[ev.NextConstant++]) && complex) ev.PushImaginary(0);
          });
          break;
        }
        re[++depth] = consts[ev.NextConstant++];
        break;
      case op::kVariable:
        if (!indexWord(p, index) || index < 1 || index > variableCount) return syntaxError();
        if (depth >= kValueStackLimit) {
          onRecord([&] { ev.Overflow(); });
          break;
        }
        re[++depth] = unit->Variable(index).Value;
        break;

      case op::kPlus:
      case op::kMinus:
      case op::kTimes:
      case op::kDivide:
      case op::kPower: {
        if (complex) {
          onRecord([&] { ComplexBinary(ev, code); });
          break;
        }
        if (depth < 2) return syntaxError();
        const Extended x = re[depth];
        Extended& y = re[depth - 1];
        switch (code) {
          case op::kPlus:
            y += x;
            break;
          case op::kMinus:
            y -= x;
            break;
          case op::kTimes:
            y *= x;
            break;
          case op::kDivide:
            if (x == 0) {
              ev.Depth = depth;
              ev.StopWith(kErrDivisionByZero, kHelpEvaluation);
              return;
            }
            y /= x;
            break;
          default: {
            Extended r;
            if (!PowerOperator(y, x, r)) {
              ev.Depth = depth;
              ev.StopNow = true;
              return;
            }
            y = r;
            break;
          }
        }
        --depth;
        break;
      }
      case op::kEquals:
        onRecord([&] { EqualsOperator(ev); });
        break;
      case op::kUnaryMinus:
        if (complex) {
          onRecord([&] {
            if (ev.Balance()) {
              re[ev.Depth] = -re[ev.Depth];
              ev.Im[ev.ImDepth] = -ev.Im[ev.ImDepth];
            }
          });
        } else if (depth > 0) {
          re[depth] = -re[depth];
        }
        break;

      case op::kLocal:
        if (!indexWord(p, index)) return syntaxError();
        onRecord([&] { PushLocal(ev, index, p == 1); });
        break;
      case op::kStringConstant:
        if (ev.NextString >= strings.size()) return syntaxError();
        onRecord([&] { ev.Push(strings[ev.NextString++]); });
        break;
      case op::kTableRun:
        onRecord([&] { ev.Push(Solver.CurrentTableRun); });
        break;
      case op::kNamedConstant:
        if (!indexWord(p, index) || index < 0 ||
            static_cast<std::size_t>(index) >= ConstantList.size())
          return syntaxError();
        onRecord([&] { ev.Push(ConstantValue(ConstantList[index])); });
        break;
      case op::kTableName:
        onRecord([&] { PushTableName(ev); });
        break;
      case op::kImaginaryUnit:
        onRecord([&] {
          if (ev.Push(0)) ev.PushImaginary(1);
        });
        break;
      case op::kImaginaryPart:
        if (!indexWord(p, index) || index < 1 || index > variableCount) return syntaxError();
        onRecord([&] {
          const Extended v = unit->Variable(index).Value;
          if (!ev.PushImaginary(v)) return;
          // "x_i = ..." written as such: its residual is the real one.
          if (p == 1 && ev.ImaginaryCopy && ev.Equation.LeftIsImag) {
            ev.Depth = ev.ImDepth;
            re[ev.Depth] = v;
          }
        });
        break;
      case op::kDegreesSuffix:
        if (depth > 0 && UnitSystem.AngleFactor > 0.9L) re[depth] *= kPiShown / 180;
        break;
      case op::kRadiansSuffix:
        if (depth > 0 && UnitSystem.AngleFactor < 0.2L) re[depth] *= 180 / kPiShown;
        break;
      case op::kCallEnd:
        ev.Depth = depth;
        return;

      default:
        if (code >= 195) {
          onRecord([&] { RunFunctionOpcode(ev, code); });
          if (ev.StopNow) return;
        } else if (op::HasIndexWord(code)) {
          ++p;
        }
        // End mark, parentheses, list separators, colons, unused codes:
        // nothing at run time.
        break;
    }
  }
  ev.Depth = depth;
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
  TEvaluationStacks* stacks = lease.Stacks();
  if (!stacks) return kEndedWithError;
  TProgramUnit* unit = Model.CurrentProgramUnit;
  // The element an assignment to an array element assigns is the one this
  // evaluation reads first.
  if (TEquationExtras* extras = equation.ExistingExtras();
      extras && extras->LastArrayElementLocal >= 0)
    extras->LastArrayElementLocal = -1;
  TEvaluation ev{equation, unit, stacks->Re, stacks->Im};
  ev.RoutineIndex = routineIndex;
  if (routineIndex == 0) {
    ev.Complex = unit && unit->ComplexMode;
    ev.ImaginaryCopy = ev.Complex && equation.ComplexPart == 1;
    if (unit) unit->LastEquation = &equation;
  } else if (const TRoutineRecord* routine = Routine(routineIndex);
             unit && !(routine && routine->IsLibrary)) {
    unit->LastEquation = &equation;
  }

  // The break poll reads the clock; every 32nd evaluation is often enough
  // for its 250 ms rhythm and keeps the clock off the hot path.
  if ((Evaluator.BreakPollCounter++ & 31u) == 0) CheckUserBreak();
  RunCode(ev);
  if ((Err.CalcErrorCode == kErrWarningText || Err.CalcErrorCode == -kErrWarningText) &&
      !Evaluator.WarningEquation)
    Evaluator.WarningEquation = &equation;
  if (ev.StopNow) return kStoppedAtOnce;

  if (ev.Complex) {
    if (ev.ImaginaryCopy) {
      ev.Depth = ev.ImDepth;
    } else if (ev.Depth <= kImaginaryStackLimit) {
      ev.ImDepth = ev.Depth;
    }
  }
  if (ev.Depth != 1 && Err.CalcErrorCode <= 0) SetError(kErrSyntaxOperator);
  if (Err.CalcErrorCode > 0) return kEndedWithError;

  if (Err.CalcErrorCode < 0 && !Evaluator.LastErrorEquation)
    Evaluator.LastErrorEquation = &equation;
  const bool imaginaryResult = ev.ImaginaryCopy && !equation.LeftIsImag;
  const Extended top = imaginaryResult ? ev.Im[1] : ev.Re[1];
  const Extended scale = equation.Scale;
  equation.RelResidual = std::fabs(scale) > kRelativeScaleFloor ? top / scale : top;
  return top;
}

}  // namespace kyv
