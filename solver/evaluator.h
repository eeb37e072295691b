#pragma once
// The interpreter of compiled equations: a stack machine over extended
// values, with a second, shorter stack for imaginary parts in complex mode.
// EvaluateEquation itself is declared with the solver's services
// (solver/solver_services.h); this header holds the state it shares with the
// rest of the program and the complex arithmetic its operators use.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/kyv_types.h"
#include "model/opcodes.h"

namespace kyv {

struct TEquationRecord;
struct TProgramUnit;

// Slots of the two stacks; a push beyond either is message 267.
inline constexpr int32_t kValueStackLimit = 2010;
inline constexpr int32_t kImaginaryStackLimit = 120;

// A local of a Function or Procedure that no statement has assigned yet.
inline constexpr Extended UnsetLocalValue = -9.99999E-97L;

// What an evaluation returns when it stops at once on an error, and when it
// ends its loop with an error pending.
inline constexpr Extended kStoppedAtOnce = -999;
inline constexpr Extended kEndedWithError = 1.0L;

struct TEvaluatorState {
  // The equation that last left a warning; its next evaluation clears it.
  TEquationRecord* LastErrorEquation = nullptr;
  // The first equation of the solve whose evaluation ended with a composed
  // warning (code 900): the equation its report selects.
  TEquationRecord* WarningEquation = nullptr;
  // The routine whose statement is being evaluated, 0 for a program unit's equation.
  int32_t CurrentRoutineIndex = 0;
  // A trigonometric function ran (the units check then looks at angles);
  // the compiler clears it.
  bool UnitDependentCall = false;
  // Counts evaluations between two polls of the user's break key.
  uint32_t BreakPollCounter = 0;
  // Counts the runs of Function and Procedure bodies; a repeated call with
  // unchanged inputs adds nothing.
  uint64_t RoutineBodyRuns = 0;
  // The state of RANDOM's generator.
  uint64_t RandomState = 0x853C49E6748FEA9BULL;
};

extern TEvaluatorState Evaluator;

// ---- Direct form ------------------------------------------------------------
// A real-mode equation made only of variables, numbers, the five binary
// operators, unary minus and "=", with each operand resolved to the address
// of its value. The Newton sweeps run a block's equations tens of thousands
// of times with nothing changed but values; decoding each code word and
// checking each index again on every run cost more than the arithmetic.
// Valid only while the unit's variable records and the equation's code and
// numbers stay as they were.
struct TDirectOp {
  // An operator code, op::kVariable or op::kConstant, or an operator code
  // plus kDirectFused: the operator with its right operand, the value that
  // the code before it pushed, taken straight from Operand.
  int32_t Code = 0;
  // For kDirectWholePower: the exponent, a constant whole number of at
  // most 64 in size.
  int32_t Whole = 0;
  const Extended* Operand = nullptr;  // the value an operand code pushes
};

// The codes of a direct form lie close together, from op::kVariable to
// kDirectWholePower, so that the evaluator's dispatch is one table look-up
// rather than a chain of range tests: the fused codes come just after the
// plain ones.
inline constexpr int32_t kDirectFused = op::kPower + 1;
// The power by a constant whole exponent: what the power operator computes
// for it, without asking each time whether the exponent is whole.
inline constexpr int32_t kDirectWholePower = op::kPower + kDirectFused + 1;
// The fused codes must stay clear of the plain ones, op::kPlus to op::kPower.
static_assert(op::kPlus + kDirectFused > op::kPower && op::kPlus < op::kMinus &&
              op::kPlus < op::kEquals && op::kPlus < op::kTimes && op::kPlus < op::kDivide);

// The deepest stack a direct form may need.
inline constexpr int32_t kDirectDepthLimit = 64;

// Appends the direct form of `equation`, whose variables belong to `unit`;
// false, with nothing appended, when any of its code needs the interpreter.
bool AppendDirectForm(const TEquationRecord& equation, const TProgramUnit& unit,
                      std::vector<TDirectOp>& ops);

// What EvaluateEquation(equation, 0) returns and leaves, on the current
// (real-mode) unit, run from the direct form of the equation.
Extended EvaluateDirectForm(TEquationRecord& equation, const TDirectOp* ops, std::size_t count);

// ---- Complex arithmetic on (real, imaginary) pairs -------------------------
// Failures leave a catalogue code in Err.CalcErrorCode.

void ComplexMultiply(Extended a, Extended b, Extended c, Extended d, Extended& re, Extended& im);
// Division by 0 + 0i gives -100 in both parts and message 4.
void ComplexDivide(Extended a, Extended b, Extended c, Extended d, Extended& re, Extended& im);
// e^a (cos b + i sin b); a real part beyond 10000 is message 323.
void ComplexExp(Extended a, Extended b, Extended& re, Extended& im);
// ln of the magnitude and the angle; a zero magnitude is message 6 with both parts 0.
void ComplexLn(Extended a, Extended b, Extended& re, Extended& im);
void ComplexSqrt(Extended a, Extended b, Extended& re, Extended& im);
void ComplexSin(Extended a, Extended b, Extended& re, Extended& im);
void ComplexCos(Extended a, Extended b, Extended& re, Extended& im);

}  // namespace kyv
