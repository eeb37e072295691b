// The guarded elementary functions and numeric helpers that the evaluator
// and the property code call; faults leave a catalogue code, never a trap.

#include "core/checked_math.h"

#include <cstring>
#include <limits>

#include "core/errors.h"

namespace kyv {

Extended RealPower(Extended x, Extended y) {
  if (x <= 0) return 0;
  return std::exp(y * std::log(x));
}

Extended LnChecked(Extended x) {
  if (x <= 0) {
    Err.CalcErrorCode = kErrLogOfNonPositive;
    return 1;
  }
  return std::log(x);
}

Extended SqrtChecked(Extended x) {
  if (x < 0) {
    Err.CalcErrorCode = kErrSqrtOfNegative;
    return 1;
  }
  return std::sqrt(x);
}

Extended ExpReal(Extended x) {
  Extended r = std::exp(x);
  if (!std::isfinite(r)) {
    Err.CalcErrorCode = kErrInvalidOperation;
    return 1;
  }
  return r;
}

Extended IntPower(int32_t n, Extended x) {
  Extended r = 1;
  if (n > 0) {
    for (int32_t i = 0; i < n; ++i) r *= x;
  } else {
    // Counted in 64 bits: -INT32_MIN does not fit in 32.
    for (int64_t i = n; i < 0; ++i) r /= x;
  }
  return r;
}

Extended RoundHalfUp(Extended x) {
  Extended t = std::trunc(x);
  Extended frac = x - t;
  if (x > 0) return frac >= 0.5L ? t + 1 : t;
  return frac >= -0.5L ? t : t - 1;
}

int64_t TruncReal(Extended x) {
  if (!(x >= -9223372036854775808.0L && x < 9223372036854775808.0L))
    return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(x);
}

void RectToPolar(Extended& r, Extended& theta, Extended re, Extended im) {
  r = std::sqrt(re * re + im * im);
  theta = std::atan2(im, re);
  if (theta + 3.14159265359L < 1E-7L) theta = std::fabs(theta);
}

bool IsFiniteReal(Extended& x) {
  uint64_t significand;
  uint16_t signExponent;
  std::memcpy(&significand, &x, 8);
  std::memcpy(&signExponent, reinterpret_cast<const unsigned char*>(&x) + 8, 2);
  const unsigned exponent = signExponent & 0x7FFFu;
  const bool integerBit = (significand >> 63) != 0;
  bool valid;
  if (exponent == 0) {
    valid = true;  // zeros, denormals and pseudo-denormals
  } else if (exponent == 0x7FFF) {
    const bool quiet = ((significand >> 62) & 1) != 0;
    const uint64_t payload = significand & ((uint64_t{1} << 62) - 1);
    // Infinity or a quiet NaN; a signalling NaN or a pseudo-infinity faults.
    valid = integerBit && (quiet || payload == 0);
  } else {
    valid = integerBit;  // an unnormal faults
  }
  if (!valid) x = 0.999L;
  return valid;
}

void SecantStep(int32_t iteration, Extended& x, Extended& fx, bool& bisected, Extended& fNeg,
                Extended& xNeg, Extended& fPos, Extended& xPos, Extended& fPrev, Extended& xPrev) {
  Extended xNew = x;
  CheckUserBreak();

  // A point found by bisection that is farther from zero than the end of the
  // same sign means the bracket no longer holds the root it was built on.
  bool forget = false;
  if (iteration == 1) {
    forget = true;
    bisected = false;
  } else if (bisected) {
    forget = (fx > 0 && fPos < fx) || (fx <= 0 && fNeg > fx);
  }
  if (forget) {
    fPos = 0;
    fNeg = 0;
  }
  if (fx < 0) {
    fNeg = fx;
    xNeg = x;
  } else {
    fPos = fx;
    xPos = x;
  }

  Extended ratio;
  if (x == xPrev || fx == fPrev) {
    ratio = -1;
  } else {
    Extended slope = (fx - fPrev) / (x - xPrev);
    xNew = x - fx / slope;
    ratio = (fPos > 0 && fNeg != 0) ? (xPos - xNew) / (xPos - xNeg) : 0.5L;
  }
  bisected = false;

  if (ratio < 0 || ratio > 1) {
    bisected = true;
    xNew = (fPos != 0 && fNeg != 0) ? (xPos + xNeg) / 2 : x;
    if (std::fabs(xNew) > InfiniteValue) xNew = x;
    if (fPos < std::fabs(fNeg)) {
      x = xPos;
      fx = fPos;
    } else if (fNeg != 0) {
      x = xNeg;
      fx = fNeg;
    }
  }
  xPrev = x;
  fPrev = fx;
  x = xNew;
}

}  // namespace kyv
