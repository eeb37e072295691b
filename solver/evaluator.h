// The interpreter of compiled equations: a stack machine over extended
// values, with a second, shorter stack for imaginary parts in complex mode.
// EvaluateEquation itself is declared with the solver's services
// (solver/solver_services.h); this header holds the state it shares with the
// rest of the program, the report of a floating-point fault that an
// evaluation left, and the complex arithmetic its operators use. Its direct
// form is solver/direct_form.h.
#pragma once

#include <cfenv>
#include <cstdint>

#include "core/errors.h"
#include "core/kyv_types.h"
#include "core/message_ids.h"
#include "core/opcodes.h"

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
  // Set while a solution is checked for user routines and subprograms
  // given a complex argument: a solve moves imaginary parts on its way to
  // the root, so they are judged only there.
  bool RefuseImaginaryArguments = false;
  // The state of RANDOM's generator.
  uint64_t RandomState = 0x853C49E6748FEA9BULL;
};

extern TEvaluatorState Evaluator;

// The message (317 to 319) of the floating-point fault whose flag an
// evaluation left set; the value an evaluation that faulted returns. In
// line: called out of line from the guarded runs, it cost their hot path
// registers.
inline Extended ReportEvaluationFault() {
  const int flags = std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
  SetError((flags & FE_DIVBYZERO)  ? kErrDivisionByZeroFault
           : (flags & FE_OVERFLOW) ? kErrOverflowFault
                                   : kErrInvalidOperation);
  return 1.0L;
}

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
