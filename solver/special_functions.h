// Real functions of the evaluator that need more than one processor
// instruction: the range-checked exponential, tangent, arcsine and arccosine
// with their edge values, the error function and its complement, and the
// Bessel functions of orders 0 and 1.
//
// They sit on the evaluator's hot path: nothing here allocates or builds a
// string unless it reports a failure. A failure leaves a catalogue code in
// Err.CalcErrorCode (the function's name in MessageArgs[0] and its help topic
// in CalcErrorContext for the Bessel functions) and returns a harmless value.
#pragma once

#include <cstdint>

#include "core/kyv_types.h"
#include "core/message_ids.h"

namespace kyv {

// The rounded constants users see in results of TAN, ARCSIN and ARCCOS.
inline constexpr Extended kHalfPiShown = 1.570796326795L;
inline constexpr Extended kPiShown = 3.14159265359L;

// e^x; 0 below -10000; above 10000 gives 1 with code 323.
Extended ExpChecked(Extended x);
// sin x / cos x, with the infinite value at exactly kHalfPiShown.
Extended TanChecked(Extended x);
// Clamped to +-kHalfPiShown at and beyond +-1 (the caller rejects abs(x) > 1).
Extended ArcsinReal(Extended x);
// 0 at and above 1, kPiShown at and below -1, else kHalfPiShown - arcsin x.
Extended ArccosReal(Extended x);
Extended ErfReal(Extended x);
Extended ErfcReal(Extended x);

// Abramowitz and Stegun 9.4.1-9.4.6: J for x >= -3, Y for x > 0.
Extended BesselJ0(Extended x);
Extended BesselJ1(Extended x);
Extended BesselY0(Extended x);
Extended BesselY1(Extended x);
// Abramowitz and Stegun 9.8.1-9.8.8: I for x >= -3.75, K for x > 0.
Extended BesselI0(Extended x);
Extended BesselI1(Extended x);
Extended BesselK0(Extended x);
Extended BesselK1(Extended x);

// The gamma function: 1/GammaSeries near zero and the recurrence
// Gamma(x + 1) = x Gamma(x) elsewhere. At 0 and the negative integers (its
// poles) message 226, and beyond the extended range message 323.
Extended GammaFunction(Extended x);
// 1 / (c1 x + c2 x^2 + ... + c26 x^26) for abs(x) at most 1.
Extended GammaSeries(Extended x);

// c[0] + c[1] t + ... + c[n] t^n.
Extended PolyEval(int n, const Extended coefficients[], Extended t);

}  // namespace kyv
