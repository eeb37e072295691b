// Guarded elementary functions and small numeric helpers for the property
// code and the evaluator. A guarded function never faults: on a bad argument
// it leaves a catalogue code in Err.CalcErrorCode and returns a harmless
// value, so that the caller finishes its formula and then tests the code.
// Nothing here allocates or keeps state.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

#include "core/kyv_types.h"
#include "core/message_ids.h"

namespace kyv {

// x^y as exp(y ln x); 0 for x <= 0, without a code.
Extended RealPower(Extended x, Extended y);
// ln x; x <= 0 leaves code 6 and gives 1.
Extended LnChecked(Extended x);
// Square root; x < 0 leaves code 8 and gives 1.
Extended SqrtChecked(Extended x);
// e^x; an overflow (or a NaN) leaves code 317 and gives 1.
Extended ExpReal(Extended x);
// x multiplied n times (n > 0), 1 divided n times by x (n < 0), 1 for n = 0;
// repeated steps rather than exp/ln so that integer powers stay exact.
Extended IntPower(int32_t n, Extended x);
// ln x / 2.3025851: the constant is part of the results users compare.
inline Extended Log10Real(Extended x) { return std::log(x) / 2.3025851L; }

inline Extended MinReal(Extended a, Extended b) { return b <= a ? b : a; }
inline Extended MaxReal(Extended a, Extended b) { return b >= a ? b : a; }
// 2 when a = b, 0 when a > b, 1 otherwise.
inline uint8_t CompareReals(Extended a, Extended b) {
  if (a == b) return 2;
  return a > b ? 0 : 1;
}
// Nearest integer, halves toward plus infinity: 2.5 gives 3, -2.5 gives -2.
Extended RoundHalfUp(Extended x);
// Truncated toward zero; out of the int64 range (or NaN) gives the x87
// "integer indefinite", INT64_MIN.
int64_t TruncReal(Extended x);
inline int32_t SignOfReal(Extended x) { return x < 0 ? -1 : 1; }
inline Extended SignReal(Extended x) { return x < 0 ? -1.0L : 1.0L; }
inline int32_t SignOfInt(int32_t n) { return n < 0 ? -1 : 1; }
inline void SwapInts(int32_t& a, int32_t& b) { std::swap(a, b); }
inline void SwapSmallInts(int16_t& a, int16_t& b) { std::swap(a, b); }

// The angle of a negative real number comes out as +pi, not -pi.
void RectToPolar(Extended& r, Extended& theta, Extended re, Extended im);
inline void PolarToRect(Extended& re, Extended& im, Extended r, Extended theta) {
  re = r * std::cos(theta);
  im = r * std::sin(theta);
}

// For values read from files: false, with x replaced by 0.999, when x is a
// signalling NaN or an 80-bit pattern that is no valid number (the ones that
// would fault in arithmetic); quiet NaNs and infinities pass.
bool IsFiniteReal(Extended& x);

// One step of the bracketed secant iteration for one equation in one
// unknown. The caller sets x and its residual fx, calls this (iteration 1
// first), evaluates the residual at the new x and repeats until its own test
// holds. The whole state lives in the caller's variables: the last points
// with a negative and a non-negative residual (a residual of 0 marks an end
// as unknown) and the previous point. Polls the user's break once a step.
void SecantStep(int32_t iteration, Extended& x, Extended& fx, bool& bisected, Extended& fNeg,
                Extended& xNeg, Extended& fPos, Extended& xPos, Extended& fPrev, Extended& xPrev);

}  // namespace kyv
