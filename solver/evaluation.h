// The working state of one evaluation, shared by the interpreter's main loop
// (solver/evaluator.cpp) and its function opcodes (solver/function_opcodes.cpp),
// and the power operator that the direct form (solver/direct_form.cpp) shares.
// Not for use outside the evaluator.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/checked_math.h"
#include "core/errors.h"
#include "core/kyv_types.h"
#include "core/message_ids.h"
#include "solver/evaluator.h"

namespace kyv {

struct TEquationRecord;
struct TProgramUnit;
struct TRoutineRecord;
struct TFunctionCallRecord;

inline constexpr int32_t kHelpEvaluation = 388;
// Below it in size, a scale gives no relative residual: the residual stands for it.
inline constexpr Extended kRelativeScaleFloor = 1E-30L;
// An argument's imaginary part below this, relative to its real part (or to
// 1), is the 0 of an iteration.
inline constexpr Extended kImaginaryTolerance = 1E-9L;

// Slot 0 of each stack holds 0, so that the value below a lone top reads as 0.
struct TEvaluationStacks {
  Extended Re[kValueStackLimit + 1];
  Extended Im[kImaginaryStackLimit + 1];
};

struct TEvaluation {
  TEquationRecord& Equation;
  TProgramUnit* Unit;  // the current program unit
  Extended* Re;
  Extended* Im;
  int32_t Depth = 0;
  int32_t ImDepth = 0;
  bool Complex = false;
  bool ImaginaryCopy = false;  // the imaginary-part equation of a complex equation
  int32_t RoutineIndex = 0;
  std::size_t NextConstant = 0;
  std::size_t NextString = 0;
  std::size_t NextCall = 0;  // the equation's call record that the next routine call reads
  // Set by an error that ends the evaluation at once with -999.
  bool StopNow = false;
  // The equation's substance object that the next property call uses.
  std::size_t NextSubstance = 0;

  bool Push(Extended v) {
    if (Depth >= kValueStackLimit) return Overflow();
    Re[++Depth] = v;
    return true;
  }
  bool PushImaginary(Extended v) {
    if (ImDepth >= kImaginaryStackLimit) return Overflow();
    Im[++ImDepth] = v;
    return true;
  }
  // Makes the two depths equal with zeros on the shorter stack.
  bool Balance() {
    while (ImDepth < Depth)
      if (!PushImaginary(0)) return false;
    while (Depth < ImDepth)
      if (!Push(0)) return false;
    return true;
  }
  // At least n values on the value stack, else message 9.
  bool Need(int32_t n) {
    if (Depth >= n) return true;
    SetError(kErrSyntaxOperator);
    return false;
  }
  // A result computed on real values lands in slot `slot`; in complex mode
  // its imaginary part goes to the same depth, so that later complex
  // operators pair the right slots.
  void SetRealResult(int32_t slot, Extended value, Extended imaginary = 0) {
    Re[slot] = value;
    Depth = slot;
    if (Complex) {
      if (slot > kImaginaryStackLimit) {
        Overflow();
        return;
      }
      Im[slot] = imaginary;
      ImDepth = slot;
    }
  }
  // An error that ends the evaluation at once.
  void StopWith(int32_t code, int32_t context = 0) {
    SetError(code);
    Err.CalcErrorContext = context;
    StopNow = true;
  }
  bool Overflow() {
    SetError(kErrStackLimit);
    return false;
  }
};

// Y^X in real mode into r; false (with the error set) when the evaluation
// must stop at once.
inline bool PowerOperator(Extended y, Extended x, Extended& r) {
  if (y > 0) {
    // Small whole exponents (squares above all) by repeated multiplication:
    // exact where e^(x ln y) is off in its last bits, and many times faster.
    if (std::fabs(x) <= 64) {
      // Truncation decides wholeness as well as rounding would, without a
      // library call on every power.
      const auto n = static_cast<int32_t>(x);
      if (static_cast<Extended>(n) == x) {
        r = IntPower(static_cast<int32_t>(n), y);
        return true;
      }
    }
    r = ExpReal(x * std::log(y));
    return true;
  }
  if (y == 0) {
    r = x == 0 ? 1 : 0;
    return true;
  }
  // Every value beyond 2^63 is a whole number, though none fits an int64.
  if (x != std::trunc(x)) {
    SetError(kErrNegativeToPower);
    Err.CalcErrorContext = kHelpEvaluation;
    return false;
  }
  // Repeated multiplication keeps small integer powers exact; beyond that
  // the library power is exact wherever repeated steps could be, and it
  // does not take billions of steps.
  r = std::fabs(x) <= 64 ? IntPower(static_cast<int32_t>(x), y) : std::pow(y, x);
  return true;
}

// Runs the function opcode `opcode` (195 to 255) on the stacks.
void RunFunctionOpcode(TEvaluation& ev, int32_t opcode);

// A call of a user Function or Procedure (the arguments, a Procedure's
// output number and the routine number on the stack).
void RunUserRoutineCall(TEvaluation& ev);
// In complex mode, the imaginary parts of a call's numeric arguments, whose
// real parts are `reals`, found on the imaginary stack below the `above`
// zeros of the call's constants: their sum, which the caller takes as the
// imaginary part of the call's value. A routine computes with real numbers:
// while the solution is checked, an argument whose imaginary part is not 0
// is message 261 naming `callee` (false).
bool ImaginaryOfArguments(TEvaluation& ev, int32_t above, const std::vector<Extended>& reals,
                          const std::string& callee, Extended& sum);
// The routine number of the equation's next call record, re-found by name
// (message 379 and -1 when none) after routine numbers shifted.
int32_t ResolveRoutineCall(TEvaluation& ev, int32_t number);
// Nothing the body reads changed since the last saved run.
bool RoutineResultsCurrent(TRoutineRecord& routine);
void SaveRoutineLocals(TRoutineRecord& routine);
// For a Procedure CALL whose array groups have fewer elements than declared:
// the declared output slot (1-based) of the k-th output it names, -1 when none.
int32_t ExpandedOutputIndex(int32_t k, const TRoutineRecord& routine,
                            const TFunctionCallRecord& record, int32_t inputGroups);
// ARRAYELMT: the element of a computed name (the sub-code, the base name,
// the subscripts and their number plus one on the stack).
void RunArrayElement(TEvaluation& ev);
// NLOOKUPROWS: the rows of the Lookup tab or lookup file that x names, 0
// when neither exists.
Extended LookupRowCount(TEvaluation& ev, Extended x);
// A CALL of a SUBPROGRAM or MODULE (the inputs and the output number on the stack).
void RunSubprogramCall(TEvaluation& ev);

// The text of a string value on the stack, "??" when the index is outside
// the table (found then false); no copy is made.
const std::string& StringOnStack(Extended value, bool& found);

// The string index a string value on the stack carries (a constant written
// as a number less its base), rounded into 32 bits; whether the table holds
// it is the caller's to check.
int32_t StringIndexOf(Extended value);

// The order of two string values, as IF and the relations of routine bodies
// compare them: by their texts without regard to case, so that the order
// agrees with their equality. A value that is no string index keeps its
// numeric place. Negative, 0 or positive.
int32_t CompareStringOperands(Extended a, Extended b);

}  // namespace kyv
