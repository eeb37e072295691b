// The direct form of an equation: writing it from the compiled code, and its
// runs, one by one, in bunches for the Jacobian and in residual sweeps.

#include "solver/direct_form.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <memory>
#include <vector>

#include "core/checked_math.h"
#include "core/errors.h"
#include "core/opcodes.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "solver/evaluation.h"
#include "solver/evaluator.h"

namespace kyv {

namespace {

// The direct kinds of each binary operator's code from op::kPlus on,
// taking its right operand from the stack and from an address (unary minus,
// between them, is taken apart).
constexpr TDirectKind kOperatorKinds[] = {kDirectPlus,  kDirectMinus,  kDirectEquals,
                                          kDirectTimes, kDirectDivide, kDirectUnaryMinus,
                                          kDirectPower};
constexpr TDirectKind kOperandKinds[] = {
    kDirectPlusOperand,   kDirectMinusOperand, kDirectEqualsOperand, kDirectTimesOperand,
    kDirectDivideOperand, kDirectUnaryMinus,   kDirectPowerOperand};
static_assert(op::kPlus == 5 && op::kMinus == 6 && op::kEquals == 7 && op::kTimes == 8 &&
              op::kDivide == 9 && op::kUnaryMinus == 10 && op::kPower == 11);

// The push of `operand` where the stack holds `depth` values with it.
TDirectOp PushOf(const Extended* operand, int32_t depth) {
  return TDirectOp::WithOperand(depth > 2 ? kDirectPushDeep : kDirectPush, operand);
}

// Whether the power by `operand` is the power by a whole number of at
// most 64 in size: a number of the equation's, not a variable.
bool IsWholeExponent(const Extended* operand, const Extended* constants,
                     const Extended* constantsEnd) {
  return operand >= constants && operand < constantsEnd && std::fabs(*operand) <= 64 &&
         static_cast<Extended>(static_cast<int32_t>(*operand)) == *operand;
}

// WriteDirectForm's pass over the code. Only a code of kDirectDepthLimit
// words or more can reach that depth (each value takes a word at least):
// the test of the depth at each value is made for those alone (kDeep).
template <bool kDeep>
TDirectOp* WriteDirectSteps(const TEquationRecord& equation, const TProgramUnit& unit,
                            TDirectOp* out) {
  const int32_t* p = equation.Code.data();
  const int32_t* const end = p + equation.Code.size();
  const auto variableCount = static_cast<uint32_t>(unit.VariableCount());
  const std::unique_ptr<TVariableRecord>* const variables = unit.Variables.data();
  const Extended* const constants = equation.Consts.data();
  const Extended* nextConstant = constants;
  const Extended* const constantsEnd = constants + equation.Consts.size();
  // The depths are followed as the interpreter would meet them, so that a
  // direct form never reaches a code the interpreter would refuse or stop on.
  int32_t depth = 0;
  // The operand of the last value, held back until the code after it tells
  // whether an operator takes it straight from its address (half the steps
  // of a typical equation, with the same arithmetic). The pass goes back
  // and forth between two loops, without a value held back and with one,
  // where a test of the value held at every code cost a tenth of the pass.
  const Extended* held = nullptr;
  // The value of the variable or number `code` (p at its word) held back;
  // false where the code needs the interpreter.
  auto hold = [&](int32_t code) {
    if (code == op::kVariable) {
      // The caller made sure that the last word is no variable's code, so
      // its index word is there.
      const uint32_t index = static_cast<uint32_t>(*p++) - 1;
      if (index >= variableCount) return false;
      held = &variables[index]->Value;
    } else {
      if (nextConstant == constantsEnd) return false;
      held = nextConstant++;
    }
    if (kDeep && depth + 1 >= kDirectDepthLimit) return false;
    ++depth;
    return true;
  };
  auto isBinary = [](int32_t code) {
    return static_cast<uint32_t>(code - op::kPlus) <= op::kPower - op::kPlus &&
           code != op::kUnaryMinus;
  };
  auto isSilent = [](int32_t code) {
    return code == op::kEndMark || code == op::kOpenParenthesis || code == op::kCloseParenthesis;
  };

nothingHeld:
  while (p < end) {
    const int32_t code = *p++;
    if (code == op::kVariable || code == op::kConstant) {
      if (!hold(code)) return nullptr;
      goto valueHeld;
    }
    if (isBinary(code)) {
      if (depth < 2) return nullptr;
      *out++ = TDirectOp::Popping(kOperatorKinds[code - op::kPlus], depth > 2);
      --depth;
    } else if (code == op::kUnaryMinus) {
      if (depth < 1) return nullptr;
      *out++ = TDirectOp::Plain(kDirectUnaryMinus);
    } else if (!isSilent(code)) {
      return nullptr;
    }
  }
  // An equation the interpreter ends with a syntax error stays with it.
  return depth == 1 ? out : nullptr;

valueHeld:
  while (p < end) {
    const int32_t code = *p++;
    if (code == op::kVariable || code == op::kConstant) {
      // No operator takes the value held: it is pushed.
      *out++ = PushOf(held, depth);
      if (!hold(code)) return nullptr;
    } else if (isBinary(code)) {
      if (depth < 2) return nullptr;
      if (code == op::kPower && IsWholeExponent(held, constants, constantsEnd)) [[unlikely]]
        *out++ = TDirectOp::WholePower(static_cast<int32_t>(*held));
      else
        *out++ = TDirectOp::WithOperand(kOperandKinds[code - op::kPlus], held);
      --depth;
      goto nothingHeld;
    } else if (code == op::kUnaryMinus) {
      *out++ = PushOf(held, depth);
      *out++ = TDirectOp::Plain(kDirectUnaryMinus);
      goto nothingHeld;
    } else if (!isSilent(code)) {
      return nullptr;
    }
  }
  if (depth != 1) return nullptr;
  *out++ = PushOf(held, depth);
  return out;
}

}  // namespace

TDirectOp* WriteDirectForm(const TEquationRecord& equation, const TProgramUnit& unit,
                           TDirectOp* out) {
  const std::size_t words = equation.Code.size();
  // A code that ends in a variable's code lacks its index word.
  if (words == 0 || equation.Code[words - 1] == op::kVariable) return nullptr;
  return words >= static_cast<std::size_t>(kDirectDepthLimit)
             ? WriteDirectSteps<true>(equation, unit, out)
             : WriteDirectSteps<false>(equation, unit, out);
}

std::size_t WriteDirectFormOver(std::vector<TDirectOp>& room, const TEquationRecord& equation,
                                const TProgramUnit& unit) {
  if (room.size() < equation.Code.size()) room.resize(equation.Code.size());
  const TDirectOp* const end = WriteDirectForm(equation, unit, room.data());
  return end ? static_cast<std::size_t>(end - room.data()) : 0;
}

namespace {

bool EndsAtEquals(TDirectOp o) {
  return o.Kind() == kDirectEquals || o.Kind() == kDirectEqualsOperand;
}

// The steps of a direct form from an empty stack: true with the value
// left on it, false where a step stopped the evaluation (its error set).
// Where the last step is an "=", no other step can be the last, and only
// the "=" steps test for the end (kEndsAtEquals): the test at every step
// cost as much as a typical step's arithmetic. Quiet steps set no error
// where a step stops, and give up at a general power of a base below 0
// (or not a number), which only the steps that report judge. Without
// kScale an "=" leaves the equation's scale alone, for runs whose caller
// puts back its own; with it, the scale an "=" sets is also left in
// `scale`, where the caller finds it without reading back the record.
template <bool kEndsAtEquals, bool kQuiet = false, bool kScale = true>
[[gnu::always_inline]] inline bool RunDirectSteps(TEquationRecord& equation, const TDirectOp* ops,
                                                  std::size_t count, Extended& result,
                                                  Extended& scale) {
  // The top two values of the stack are held apart, in registers: most
  // steps work on the top and an operand alone, and most equations never
  // hold more than two. An 80-bit store to the stack, and its load back
  // a few steps later (which waits for the store: one of that width is
  // not forwarded), cost more than the rest of a push and its operator.
  Extended stack[kDirectDepthLimit + 1];
  Extended top = 0, second = 0;
  // Just above the values below `second`.
  Extended* below = stack;
  for (std::size_t i = 0; kEndsAtEquals || i < count; ++i) {
    const TDirectOp o = ops[i];
    switch (static_cast<int32_t>(o.Kind())) {
      case kDirectPush:
        second = top;
        top = *o.OperandOf<kDirectPush>();
        break;
      case kDirectPushDeep:
        *below++ = second;
        second = top;
        top = *o.OperandOf<kDirectPushDeep>();
        break;
      case kDirectPlus:
        top = second + top;
        if (o.Reloads()) second = *--below;
        break;
      case kDirectMinus:
        top = second - top;
        if (o.Reloads()) second = *--below;
        break;
      case kDirectTimes:
        top = second * top;
        if (o.Reloads()) second = *--below;
        break;
      case kDirectDivide:
        if (top == 0) {
          if (kQuiet) return false;
          SetError(kErrDivisionByZero);
          Err.CalcErrorContext = kHelpEvaluation;
          return false;
        }
        top = second / top;
        if (o.Reloads()) second = *--below;
        break;
      case kDirectPower: {
        Extended r;
        if (kQuiet && !(second >= 0)) return false;
        if (!PowerOperator(second, top, r)) return false;
        top = r;
        if (o.Reloads()) second = *--below;
        break;
      }
      case kDirectEquals: {
        const Extended x = top, y = second;
        if (o.Reloads()) second = *--below;
        if (kScale) {
          equation.Scale = scale = (x != 0 && y != 0) ? x : 1.0L;
          equation.SideAtZero = x == 0 || y == 0;
        }
        top = y - x;
        if (kEndsAtEquals && i + 1 == count) goto done;
        break;
      }
      case kDirectUnaryMinus:
        top = -top;
        break;
      case kDirectPlusOperand:
        top += *o.OperandOf<kDirectPlusOperand>();
        break;
      case kDirectMinusOperand:
        top -= *o.OperandOf<kDirectMinusOperand>();
        break;
      case kDirectTimesOperand:
        top *= *o.OperandOf<kDirectTimesOperand>();
        break;
      case kDirectDivideOperand: {
        const Extended x = *o.OperandOf<kDirectDivideOperand>();
        if (x == 0) {
          if (kQuiet) return false;
          SetError(kErrDivisionByZero);
          Err.CalcErrorContext = kHelpEvaluation;
          return false;
        }
        top /= x;
        break;
      }
      case kDirectPowerOperand: {
        Extended r;
        if (kQuiet && !(top >= 0)) return false;
        if (!PowerOperator(top, *o.OperandOf<kDirectPowerOperand>(), r)) return false;
        top = r;
        break;
      }
      case kDirectWholePower: {
        // As PowerOperator takes a whole exponent: 0 to it is 1 or 0, every
        // other base (a negative one too) goes by repeated multiplication.
        // IntPower's own product, 1 * x * x ..., in line: squares and
        // cubes are the usual exponents, and the first product by 1 is
        // exact. They are taken before the test of 0: a square of 0 or -0
        // is 0, and adding 0 to a cube turns only -0 into the 0 that the
        // test gives.
        const int32_t whole = o.Whole();
        if (whole == 3) {
          top = top * top * top + 0.0L;
        } else if (whole == 2) {
          top = top * top;
        } else if (top == 0) {
          top = whole == 0 ? 1 : 0;
        } else if (whole > 0) {
          Extended r = 1;
          for (int32_t k = 0; k < whole; ++k) r *= top;
          top = r;
        } else {
          top = IntPower(whole, top);
        }
        break;
      }
      // Every four-bit kind has a case, so the switch needs no range test.
      case kDirectEqualsOperand: {
        const Extended x = *o.OperandOf<kDirectEqualsOperand>(), y = top;
        if (kScale) {
          equation.Scale = scale = (x != 0 && y != 0) ? x : 1.0L;
          equation.SideAtZero = x == 0 || y == 0;
        }
        top = y - x;
        if (kEndsAtEquals && i + 1 == count) goto done;
        break;
      }
      default:
        __builtin_unreachable();
    }
  }
done:
  result = top;
  return true;
}

// EvaluateDirectForm's body, taken in line by EvaluateDirectFormSafe: the
// Jacobian runs it once for each of its entries.
[[gnu::always_inline]] inline Extended RunDirectForm(TEquationRecord& equation,
                                                     const TDirectOp* ops, std::size_t count) {
  // The same steps around the code as EvaluateEquation takes for an
  // equation of the unit, in the same order.
  Evaluator.CurrentRoutineIndex = 0;
  if (&equation == Evaluator.LastErrorEquation) {
    Err.CalcErrorCode = 0;
    Err.CalcErrorContext = 0;
  }
  if (Err.CalcErrorCode == 0) Evaluator.LastErrorEquation = nullptr;
  if (TProgramUnit* unit = Model.CurrentProgramUnit) unit->LastEquation = &equation;
  // A direct form is arithmetic alone, a few dozen nanoseconds: polling at
  // every 256th still answers a key within microseconds, where polling at
  // every 32nd as the interpreter does read the clock for 1 % of a large
  // block's solve.
  if ((Evaluator.BreakPollCounter++ & 255u) == 0) CheckUserBreak();
  auto warningEquation = [&] {
    if ((Err.CalcErrorCode == kErrWarningText || Err.CalcErrorCode == -kErrWarningText) &&
        !Evaluator.WarningEquation)
      Evaluator.WarningEquation = &equation;
  };
  if (Err.CalcErrorCode > 0) {
    // An error pending before the code ran: the interpreter runs nothing.
    warningEquation();
    return kEndedWithError;
  }

  // Equations end in their "=" but for an odd one; the loop is made once
  // for each kind of end.
  Extended top = 0, setScale;
  const bool ran = count > 0 && EndsAtEquals(ops[count - 1])
                       ? RunDirectSteps<true>(equation, ops, count, top, setScale)
                       : RunDirectSteps<false>(equation, ops, count, top, setScale);
  if (!ran) {
    warningEquation();
    return kStoppedAtOnce;
  }
  warningEquation();
  if (Err.CalcErrorCode < 0 && !Evaluator.LastErrorEquation)
    Evaluator.LastErrorEquation = &equation;
  const Extended scale = equation.Scale;
  equation.RelResidual = std::fabs(scale) > kRelativeScaleFloor ? top / scale : top;
  return top;
}

}  // namespace

Extended EvaluateDirectForm(TEquationRecord& equation, const TDirectOp* ops, std::size_t count) {
  return RunDirectForm(equation, ops, count);
}

Extended EvaluateDirectFormSafe(TEquationRecord& equation, const TDirectOp* ops,
                                std::size_t count) {
  // Reading the fault flags before every run waited on all the arithmetic
  // before it. A direct form changes nothing but its equation's fields and
  // the evaluator's bookkeeping, so the rare run that ends in no finite
  // value is run again from the same state with the flags cleared, and the
  // flags then tell what that run raised, as they would have.
  const int32_t code = Err.CalcErrorCode;
  const int32_t context = Err.CalcErrorContext;
  TEquationRecord* const lastError = Evaluator.LastErrorEquation;
  TEquationRecord* const warning = Evaluator.WarningEquation;
  const uint32_t poll = Evaluator.BreakPollCounter;
  const Extended r = RunDirectForm(equation, ops, count);
  if (Err.CalcErrorCode > 0 || std::isfinite(r)) [[likely]]
    return r;
  Err.CalcErrorCode = code;
  Err.CalcErrorContext = context;
  Evaluator.LastErrorEquation = lastError;
  Evaluator.WarningEquation = warning;
  Evaluator.BreakPollCounter = poll;
  constexpr int kFaults = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;
  std::feclearexcept(kFaults);
  const Extended again = EvaluateDirectForm(equation, ops, count);
  if (Err.CalcErrorCode > 0 || std::isfinite(again)) return again;
  return ReportEvaluationFault();
}

namespace {

// The runs a bunch may make before the one that would poll the break key:
// the count is read once for the bunch and set once after it.
inline std::size_t RunsBeforePoll(uint32_t poll, std::size_t n) {
  const uint32_t since = poll & 255u;
  return since == 0 ? 0 : std::min<std::size_t>(n, 256u - since);
}

template <bool kEndsAtEquals>
[[gnu::always_inline]] inline std::size_t RunMoves(TEquationRecord& equation, const TDirectOp* ops,
                                                   std::size_t count, TDirectMove* moves,
                                                   std::size_t n) {
  const uint32_t poll = Evaluator.BreakPollCounter;
  const std::size_t most = RunsBeforePoll(poll, n);
  std::size_t made = 0;
  for (; made < most; ++made) {
    TDirectMove& move = moves[made];
    const Extended old = *move.Value;
    *move.Value = move.To;
    Extended top = 0, unused;
    const bool ran = RunDirectSteps<kEndsAtEquals, true, false>(equation, ops, count, top, unused);
    *move.Value = old;
    if (Err.CalcErrorCode != 0) {
      // Only a power beyond the range (ExpReal) sets it and goes on: the
      // reporting run sets it again.
      Err.CalcErrorCode = 0;
      break;
    }
    if (!ran || !std::isfinite(top)) break;
    move.Result = top;
  }
  Evaluator.BreakPollCounter = poll + static_cast<uint32_t>(made);
  return made;
}

}  // namespace

std::size_t RunDirectMoves(TEquationRecord& equation, const TDirectOp* ops, std::size_t count,
                           TDirectMove* moves, std::size_t n) {
  // With nothing pending and no equation holding an error, all that
  // RunDirectForm does around the steps of a run is the poll count, the
  // relative residual (which the caller puts back) and these two stores.
  if (Err.CalcErrorCode != 0 || Evaluator.LastErrorEquation || count == 0) return 0;
  Evaluator.CurrentRoutineIndex = 0;
  if (TProgramUnit* unit = Model.CurrentProgramUnit) unit->LastEquation = &equation;
  return EndsAtEquals(ops[count - 1]) ? RunMoves<true>(equation, ops, count, moves, n)
                                      : RunMoves<false>(equation, ops, count, moves, n);
}

namespace {

template <bool kAllEndAtEquals>
std::size_t SweepRuns(const TDirectRun* runs, std::size_t n, Extended* results) {
  // As RunDirectMoves, with the poll made here and the tests of each run's
  // end made once for all: no run changes anything the others read.
  if (Err.CalcErrorCode != 0 || Evaluator.LastErrorEquation) return 0;
  Evaluator.CurrentRoutineIndex = 0;
  const uint32_t poll = Evaluator.BreakPollCounter;
  // The run that polls the break key, the first whose count is a multiple
  // of 256, as the guarded run counts; the end where none of these does.
  const TDirectRun* const end = runs + n;
  const TDirectRun* const polling = runs + std::min<std::size_t>(n, (0u - poll) & 255u);
  const TDirectMove* moved = nullptr;
  Extended old = 0;
  const TDirectRun* run = runs;
  Extended* out = results;
  for (; run != end; ++run, ++out) {
    if (run->Move != moved) {
      if (moved) *moved->Value = old;
      moved = run->Move;
      old = *moved->Value;
      *moved->Value = moved->To;
    }
    const TDirectRow& row = *run->Row;
    if (run == polling) {
      // An error a run before it left is no break.
      if (Err.CalcErrorCode != 0) break;
      // The guarded run's poll, before its steps; a break ends the sweep
      // there as it ends that run.
      const auto made = static_cast<uint32_t>(run - runs);
      Evaluator.BreakPollCounter = poll + made + 1;
      if (TProgramUnit* unit = Model.CurrentProgramUnit) unit->LastEquation = row.Equation;
      CheckUserBreak();
      if (Err.CalcErrorCode != 0) {
        *moved->Value = old;
        return made;
      }
    }
    assert(!kAllEndAtEquals || EndsAtEquals(row.Ops[row.Count - 1]));
    Extended unused;
    const bool ran =
        kAllEndAtEquals || EndsAtEquals(row.Ops[row.Count - 1])
            ? RunDirectSteps<true, true, false>(*row.Equation, row.Ops, row.Count, *out, unused)
            : RunDirectSteps<false, true, false>(*row.Equation, row.Ops, row.Count, *out, unused);
    if (!ran) break;
  }
  if (moved) *moved->Value = old;
  // Only a power beyond the range (ExpReal) sets an error and goes on.
  bool whole = run == end && Err.CalcErrorCode == 0;
  Err.CalcErrorCode = 0;
  if (whole) {
    // x - x is 0 for every finite x and no number for any other, whatever
    // the order of the sum: four are taken at a time.
    Extended notFinite = 0;
    const Extended* r = results;
    const Extended* const rEnd = results + n;
    for (; rEnd - r >= 4; r += 4)
      notFinite += (r[0] - r[0]) + (r[1] - r[1]) + (r[2] - r[2]) + (r[3] - r[3]);
    for (; r != rEnd; ++r) notFinite += *r - *r;
    if (notFinite != 0) whole = false;
  }
  Evaluator.BreakPollCounter = poll + (whole ? static_cast<uint32_t>(n) : 0u);
  return whole ? n : 0;
}

}  // namespace

std::size_t RunDirectSweep(const TDirectRun* runs, std::size_t n, Extended* results,
                           bool allEndAtEquals) {
  return allEndAtEquals ? SweepRuns<true>(runs, n, results) : SweepRuns<false>(runs, n, results);
}

namespace {

// The runs of a residual sweep: `takes(i, row)` tells whether row i is
// run, and `take(i, equation, residual, relative)` takes what its run gave.
template <class TTakes, class TTake>
[[gnu::always_inline]] inline std::size_t RunResidualRows(const TDirectRow* rows, std::size_t n,
                                                          TTakes takes, TTake take) {
  // As RunDirectMoves: with nothing pending, all that RunDirectForm does
  // around a run's steps is the poll count, the relative residual and the
  // two stores of each row.
  if (Err.CalcErrorCode != 0 || Evaluator.LastErrorEquation) return 0;
  Evaluator.CurrentRoutineIndex = 0;
  const uint32_t poll = Evaluator.BreakPollCounter;
  const std::size_t most = RunsBeforePoll(poll, n);
  // The unit's last equation is only read after the sweep: it is set once,
  // to the row of the last run begun.
  TEquationRecord* begun = nullptr;
  std::size_t made = 0;
  for (; made < most; ++made) {
    const TDirectRow& row = rows[made];
    if (!takes(made, row)) break;
    TEquationRecord& equation = *row.Equation;
    begun = &equation;
    Extended top = 0, scale;
    const bool endsAtEquals = EndsAtEquals(row.Ops[row.Count - 1]);
    const bool ran = endsAtEquals
                         ? RunDirectSteps<true, true>(equation, row.Ops, row.Count, top, scale)
                         : RunDirectSteps<false, true>(equation, row.Ops, row.Count, top, scale);
    if (Err.CalcErrorCode != 0) {
      Err.CalcErrorCode = 0;
      break;
    }
    if (!ran || !std::isfinite(top)) break;
    // The scale the last step set, kept from the run: read back from the
    // record it waited on the record's line, the first the sweep touched.
    // Another row's scale is whichever step set it last, or the old one.
    if (!endsAtEquals) scale = equation.Scale;
    const Extended relative = std::fabs(scale) > kRelativeScaleFloor ? top / scale : top;
    equation.RelResidual = relative;
    take(made, equation, top, relative);
  }
  Evaluator.BreakPollCounter = poll + static_cast<uint32_t>(made);
  if (TProgramUnit* const unit = Model.CurrentProgramUnit; unit && begun)
    unit->LastEquation = begun;
  return made;
}

template <bool kStore>
std::size_t SweepRows(const TDirectRow* rows, TEquationRecord* const* equations, std::size_t n,
                      Extended* residuals, Extended& largest) {
  Extended most = largest;
  const std::size_t made = RunResidualRows(
      rows, n,
      [equations](std::size_t i, const TDirectRow& row) {
        return row.Count > 0 && row.Equation == equations[i];
      },
      [&](std::size_t i, TEquationRecord& equation, Extended residual, Extended relative) {
        equation.Residual = residual;
        if (std::fabs(relative) > std::fabs(most)) most = relative;
        if (kStore) residuals[i] = residual;
      });
  largest = most;
  return made;
}

}  // namespace

std::size_t SweepDirectResiduals(const TDirectRow* rows, TEquationRecord* const* equations,
                                 std::size_t n, Extended* residuals, Extended& largest) {
  return residuals ? SweepRows<true>(rows, equations, n, residuals, largest)
                   : SweepRows<false>(rows, equations, n, residuals, largest);
}

bool SolveLinearDirectForm(const TDirectOp* ops, std::size_t count, const Extended* unknown,
                           Extended& x, Extended& scale) {
  // b: the value with the unknown at 0; a: its factor; held: whether it
  // stands in the term at all (a factor may cancel to 0 and still be there).
  struct TLine {
    Extended B = 0, A = 0;
    bool Held = false;
  };
  auto operand = [unknown](const Extended* p) {
    return p == unknown ? TLine{0, 1, true} : TLine{*p, 0, false};
  };
  // The power of two terms free of the unknown, as the interpreter takes it;
  // false where it would stop (a fractional power of a negative base).
  auto power = [](const TLine& base, const TLine& exponent, TLine& r) {
    if (base.Held || exponent.Held) return false;
    if (base.B < 0 && exponent.B != std::trunc(exponent.B)) return false;
    return PowerOperator(base.B, exponent.B, r.B);
  };
  auto combine = [](TDirectKind kind, const TLine& l, const TLine& r, TLine& out) {
    switch (kind) {
      case kDirectPlus:
        out = {l.B + r.B, l.A + r.A, l.Held || r.Held};
        return true;
      case kDirectMinus:
      case kDirectEquals:
        out = {l.B - r.B, l.A - r.A, l.Held || r.Held};
        return true;
      case kDirectTimes:
        if (l.Held && r.Held) return false;
        out = {l.B * r.B, l.Held ? l.A * r.B : l.B * r.A, l.Held || r.Held};
        return true;
      case kDirectDivide:
        if (r.Held || r.B == 0) return false;
        out = {l.B / r.B, l.A / r.B, l.Held};
        return true;
      default:
        return false;
    }
  };
  const int32_t code = Err.CalcErrorCode;
  const int32_t context = Err.CalcErrorContext;
  TLine stack[kDirectDepthLimit + 1];
  int32_t depth = 0;
  TLine left, right;
  bool sides = false;
  // Every way out of the walk passes the restore of the error state below.
  const bool linear = [&] {
    for (std::size_t i = 0; i < count; ++i) {
      const TDirectOp o = ops[i];
      const TDirectKind kind = o.Kind();
      switch (kind) {
        case kDirectPush:
        case kDirectPushDeep:
          if (depth > kDirectDepthLimit) return false;
          stack[depth++] = operand(o.Operand());
          break;
        case kDirectUnaryMinus:
          if (depth < 1) return false;
          stack[depth - 1].B = -stack[depth - 1].B;
          stack[depth - 1].A = -stack[depth - 1].A;
          break;
        case kDirectWholePower: {
          if (depth < 1) return false;
          TLine& t = stack[depth - 1];
          if (t.Held || !power(t, TLine{static_cast<Extended>(o.Whole()), 0, false}, t))
            return false;
          break;
        }
        case kDirectPower:
        case kDirectPowerOperand: {
          const bool withOperand = kind == kDirectPowerOperand;
          if (depth < (withOperand ? 1 : 2)) return false;
          const TLine exponent = withOperand ? operand(o.Operand()) : stack[--depth];
          TLine& base = stack[depth - 1];
          TLine r;
          if (!power(base, exponent, r)) return false;
          base = r;
          break;
        }
        default: {
          const bool withOperand = kind >= kDirectPlusOperand && kind <= kDirectEqualsOperand;
          const TDirectKind plain =
              withOperand ? static_cast<TDirectKind>(kind - kDirectPlusOperand + kDirectPlus)
                          : kind;
          if (depth < (withOperand ? 1 : 2)) return false;
          const TLine r = withOperand ? operand(o.Operand()) : stack[--depth];
          TLine& l = stack[depth - 1];
          if (plain == kDirectEquals) {
            left = l;
            right = r;
            sides = true;
          }
          if (!combine(plain, l, r, l)) return false;
          break;
        }
      }
    }
    return true;
  }();
  const bool failed = Err.CalcErrorCode != code;
  Err.CalcErrorCode = code;
  Err.CalcErrorContext = context;
  if (!linear || failed || depth != 1 || !sides) return false;
  const TLine& residual = stack[0];
  if (!residual.Held || residual.A == 0) return false;
  const Extended root = -residual.B / residual.A;
  if (!std::isfinite(root)) return false;
  x = root == 0 ? 0 : root;  // never -0
  const Extended l = left.B + left.A * x, r = right.B + right.A * x;
  scale = (r != 0 && l != 0) ? r : 1.0L;
  return true;
}

}  // namespace kyv
