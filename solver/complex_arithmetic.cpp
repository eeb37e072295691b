// Complex arithmetic of the interpreter's complex mode.

#include <cmath>

#include "core/checked_math.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "solver/evaluation.h"
#include "solver/evaluator.h"
#include "solver/special_functions.h"

namespace kyv {

namespace {
constexpr Extended kDivisionByZeroMark = -100;
}  // namespace

void ComplexMultiply(Extended a, Extended b, Extended c, Extended d, Extended& re, Extended& im) {
  const Extended r = a * c - b * d;
  im = a * d + b * c;
  re = r;
}

void ComplexDivide(Extended a, Extended b, Extended c, Extended d, Extended& re, Extended& im) {
  if (c == 0 && d == 0) {
    re = im = kDivisionByZeroMark;
    SetError(kErrDivisionByZero);
    return;
  }
  const Extended m = c * c + d * d;
  const Extended r = (a * c + b * d) / m;
  im = (b * c - a * d) / m;
  re = r;
}

void ComplexExp(Extended a, Extended b, Extended& re, Extended& im) {
  const Extended m = ExpChecked(a);
  re = m * std::cos(b);
  im = m * std::sin(b);
}

void ComplexLn(Extended a, Extended b, Extended& re, Extended& im) {
  Extended r, theta;
  RectToPolar(r, theta, a, b);
  if (r <= 0) {
    re = im = 0;
    SetError(kErrLogOfNonPositive);
    return;
  }
  re = std::log(r);
  im = theta;
}

void ComplexSqrt(Extended a, Extended b, Extended& re, Extended& im) {
  Extended r, theta;
  RectToPolar(r, theta, a, b);
  PolarToRect(re, im, std::sqrt(r), theta / 2);
}

// sin(a + ib) = (e^iz - e^-iz) / 2i = sin a cosh b + i cos a sinh b.
void ComplexSin(Extended a, Extended b, Extended& re, Extended& im) {
  if (std::fabs(b) > 10000) {
    SetError(kErrNumberTooLarge);
    re = im = 1;
    return;
  }
  re = std::sin(a) * std::cosh(b);
  im = std::cos(a) * std::sinh(b);
}

// cos(a + ib) = (e^iz + e^-iz) / 2 = cos a cosh b - i sin a sinh b.
void ComplexCos(Extended a, Extended b, Extended& re, Extended& im) {
  if (std::fabs(b) > 10000) {
    SetError(kErrNumberTooLarge);
    re = im = 1;
    return;
  }
  re = std::cos(a) * std::cosh(b);
  im = -std::sin(a) * std::sinh(b);
}

}  // namespace kyv
