// The evaluator's range-checked exponential, trigonometric and inverse
// functions, error functions and Bessel functions.

#include "solver/special_functions.h"

#include <cmath>

#include "core/errors.h"
#include "core/message_ids.h"

namespace kyv {

namespace {

constexpr Extended kTwoOverPi = 0.636619772367581343075535053490057448L;

// Help topics of the Bessel functions' range messages.
constexpr int32_t kHelpI0 = 92;
constexpr int32_t kHelpI1 = 93;
constexpr int32_t kHelpJ0 = 94;
constexpr int32_t kHelpJ1 = 95;
constexpr int32_t kHelpK0 = 96;
constexpr int32_t kHelpK1 = 97;
constexpr int32_t kHelpY0 = 98;
constexpr int32_t kHelpY1 = 99;

// Out of line so that the string is built only when a call fails.
[[gnu::noinline, gnu::cold]] Extended ArgumentOutOfRange(const char* name, int32_t help) {
  SetError(kErrFunctionArgumentRange, name);
  Err.CalcErrorContext = help;
  return 0;
}

// Abramowitz and Stegun, Handbook of Mathematical Functions, 9.4.1 to 9.4.6.
constexpr Extended kJ0Small[] = {1.0L,        -2.2499997L, 1.2656208L, -0.3163866L,
                                 0.0444479L,  -0.0039444L, 0.0002100L};
constexpr Extended kY0Small[] = {0.36746691L,  0.60559366L, -0.74350384L, 0.25300117L,
                                 -0.04261214L, 0.00427916L, -0.00024846L};
// Amplitude in powers of t = 3 / x, shared by J0 and Y0 beyond x = 3; the two differ only in
// taking the cosine or the sine of the same phase.
constexpr Extended kF0[] = {0.79788456L,  -0.00000077L, -0.00552740L, -0.00009512L,
                            0.00137237L,  -0.00072805L, 0.00014476L};
// Phase less x itself, which the callers add; the leading term is -pi/4, for order 1 it is -3
// pi/4.
constexpr Extended kTheta0[] = {-0.78539816L, -0.04166397L, -0.00003954L, 0.00262573L,
                                -0.00054125L, -0.00029333L, 0.00013558L};
constexpr Extended kJ1Small[] = {0.5L,         -0.56249985L, 0.21093573L, -0.03954289L,
                                 0.00443319L,  -0.00031761L, 0.00001109L};
// Fits x * Y1(x) without its logarithmic part, so BesselY1 has to divide the whole sum by x.
// kK1Small is used the same way.
constexpr Extended kY1Small[] = {-0.6366198L, 0.2212091L,  2.1682709L, -1.3164827L,
                                 0.3123951L,  -0.0400976L, 0.0027873L};
constexpr Extended kF1[] = {0.79788456L,  0.00000156L, 0.01659667L, 0.00017105L,
                            -0.00249511L, 0.00113653L, -0.00020033L};
constexpr Extended kTheta1[] = {-2.35619449L, 0.12499612L, 0.00005650L, -0.00637879L,
                                0.00074348L,  0.00079824L, -0.00029166L};

// Abramowitz and Stegun 9.8.1 to 9.8.8.
constexpr Extended kI0Small[] = {1.0L,       3.5156229L, 3.0899424L, 1.2067492L,
                                 0.2659732L, 0.0360768L, 0.0045813L};
constexpr Extended kI0Large[] = {0.39894228L,  0.01328592L, 0.00225319L,
                                 -0.00157565L, 0.00916281L, -0.02057706L,
                                 0.02635537L,  -0.01647633L, 0.00392377L};
constexpr Extended kI1Small[] = {0.5L,        0.87890594L, 0.51498869L, 0.15084934L,
                                 0.02658733L, 0.00301532L, 0.00032411L};
constexpr Extended kI1Large[] = {0.39894228L, -0.03988024L, -0.00362018L,
                                 0.00163801L, -0.01031555L, 0.02282967L,
                                 -0.02895312L, 0.01787654L, -0.00420059L};
constexpr Extended kK0Small[] = {-0.57721566L, 0.42278420L, 0.23069756L, 0.03488590L,
                                 0.00262698L,  0.00010750L, 0.00000740L};
constexpr Extended kK0Large[] = {1.25331414L,  -0.07832358L, 0.02189568L, -0.01062446L,
                                 0.00587872L,  -0.00251540L, 0.00053208L};
constexpr Extended kK1Small[] = {1.0L,         0.15443144L,  -0.67278579L, -0.18156897L,
                                 -0.01919402L, -0.00110404L, -0.00004686L};
constexpr Extended kK1Large[] = {1.25331414L, 0.23498619L,  -0.03655620L, 0.01504268L,
                                 -0.00780353L, 0.00325614L, -0.00068245L};

// The degree comes from the array's length, so table and degree cannot disagree: 7 coefficients
// give degree 6.
template <int N>
Extended Poly(const Extended (&c)[N], Extended t) {
  return PolyEval(N - 1, c, t);
}

// The small-argument forms, shared by Y and K, which need J and I there.
Extended J0Small(Extended x) { return Poly(kJ0Small, (x / 3) * (x / 3)); }
// The polynomial is even in x and the leading factor x makes the result odd, so negative arguments
// need no case of their own.
Extended J1Small(Extended x) { return x * Poly(kJ1Small, (x / 3) * (x / 3)); }
Extended I0Small(Extended x) { return Poly(kI0Small, (x / 3.75L) * (x / 3.75L)); }
Extended I1Small(Extended x) { return x * Poly(kI1Small, (x / 3.75L) * (x / 3.75L)); }

}  // namespace

// Horner's scheme from the highest coefficient down: for n = 2 it forms (c[2] t + c[1]) t + c[0].
// The array must hold n + 1 values; n = 0 returns c[0] without entering the loop.
Extended PolyEval(int n, const Extended coefficients[], Extended t) {
  Extended sum = coefficients[n];
  for (int i = n - 1; i >= 0; --i) sum = sum * t + coefficients[i];
  return sum;
}

Extended ExpChecked(Extended x) {
  if (x < -10000) return 0;
  if (x > 10000) {
    SetError(kErrNumberTooLarge);
    return 1;
  }
  return std::exp(x);
}

Extended TanChecked(Extended x) {
  // The shown constant is about 1E-13 above pi/2, so the quotient there would be a finite number
  // near -1E13 instead of the infinite value.
  if (x == kHalfPiShown) return InfiniteValue;
  return std::sin(x) / std::cos(x);
}

Extended ArcsinReal(Extended x) {
  if (x >= 1) return kHalfPiShown;
  if (x <= -1) return -kHalfPiShown;
  return std::atan(x / std::sqrt(1 - x * x));
}

Extended ArccosReal(Extended x) {
  if (x >= 1) return 0;
  if (x <= -1) return kPiShown;
  return kHalfPiShown - ArcsinReal(x);
}

// From 1 on, ERF is taken as 1 - ERFC of the same argument, so that
// ERF(x) + ERFC(x) = 1 holds exactly there; erfc keeps its full relative
// accuracy in the far tail, where 1 - erf would have cancelled to nothing.
Extended ErfReal(Extended x) {
  Extended a = std::fabs(x);
  if (a < 1) return std::erf(x);
  Extended e = 1 - std::erfc(a);
  // The magnitude was used above, and the sign returns here: x = -2 gives -(1 - 0.004678) =
  // -0.995322.
  return x < 0 ? -e : e;
}

Extended ErfcReal(Extended x) { return std::erfc(x); }

Extended BesselJ0(Extended x) {
  // Down to -3 the even polynomial still holds; below that the other form would need the root of a
  // negative number.
  if (x < -3) return ArgumentOutOfRange("Bessel_J0", kHelpJ0);
  if (x <= 3) return J0Small(x);
  Extended t = 3 / x;
  return Poly(kF0, t) * std::cos(x + Poly(kTheta0, t)) / std::sqrt(x);
}

// The logarithm requires x > 0. Up to 3 the singular part is carried by log(x / 2) * J0, and the
// polynomial adds only the smooth remainder.
Extended BesselY0(Extended x) {
  if (x <= 0) return ArgumentOutOfRange("Bessel_Y0", kHelpY0);
  if (x <= 3)
    return kTwoOverPi * std::log(x / 2) * J0Small(x) + Poly(kY0Small, (x / 3) * (x / 3));
  Extended t = 3 / x;
  return Poly(kF0, t) * std::sin(x + Poly(kTheta0, t)) / std::sqrt(x);
}

Extended BesselJ1(Extended x) {
  if (x < -3) return ArgumentOutOfRange("Bessel_J1", kHelpJ1);
  if (x <= 3) return J1Small(x);
  Extended t = 3 / x;
  return Poly(kF1, t) * std::cos(x + Poly(kTheta1, t)) / std::sqrt(x);
}

Extended BesselY1(Extended x) {
  if (x <= 0) return ArgumentOutOfRange("Bessel_Y1", kHelpY1);
  if (x <= 3)
    return (kTwoOverPi * x * std::log(x / 2) * J1Small(x) + Poly(kY1Small, (x / 3) * (x / 3))) /
           x;
  Extended t = 3 / x;
  return Poly(kF1, t) * std::sin(x + Poly(kTheta1, t)) / std::sqrt(x);
}

Extended BesselI0(Extended x) {
  if (x < -3.75L) return ArgumentOutOfRange("Bessel_I0", kHelpI0);
  if (x <= 3.75L) return I0Small(x);
  // Above 10000 ExpChecked leaves code 323 and yields 1, so the value returned here means nothing
  // then; the code has to be checked.
  return ExpChecked(x) / std::sqrt(x) * Poly(kI0Large, 3.75L / x);
}

Extended BesselI1(Extended x) {
  if (x < -3.75L) return ArgumentOutOfRange("Bessel_I1", kHelpI1);
  if (x <= 3.75L) return I1Small(x);
  return ExpChecked(x) / std::sqrt(x) * Poly(kI1Large, 3.75L / x);
}

Extended BesselK0(Extended x) {
  if (x <= 0) return ArgumentOutOfRange("Bessel_K0", kHelpK0);
  // The switch at 2 keeps x / 3.75 at most 0.534, well inside the range of I0Small.
  if (x <= 2) return -std::log(x / 2) * I0Small(x) + Poly(kK0Small, (x / 2) * (x / 2));
  return Poly(kK0Large, 2 / x) / (std::sqrt(x) * ExpChecked(x));
}

Extended BesselK1(Extended x) {
  if (x <= 0) return ArgumentOutOfRange("Bessel_K1", kHelpK1);
  if (x <= 2)
    return (x * std::log(x / 2) * I1Small(x) + Poly(kK1Small, (x / 2) * (x / 2))) / x;
  return Poly(kK1Large, 2 / x) / (std::sqrt(x) * ExpChecked(x));
}

// Abramowitz and Stegun, Handbook of Mathematical Functions, 6.1.34: the
// coefficients of 1/Gamma(z) in powers of z.
constexpr Extended kInverseGamma[26] = {
    1.0000000000000000L,  0.5772156649015329L,  -0.6558780715202538L, -0.0420026350340952L,
    0.1665386113822915L,  -0.0421977345555443L, -0.0096219715278770L, 0.0072189432466630L,
    -0.0011651675918591L, -0.0002152416741149L, 0.0001280502823882L,  -0.0000201348547807L,
    -0.0000012504934821L, 0.0000011330272320L,  -0.0000002056338417L, 0.0000000061160950L,
    0.0000000050020075L,  -0.0000000011812746L, 0.0000000001043427L,  0.0000000000077823L,
    -0.0000000000036968L, 0.0000000000005100L,  -0.0000000000000206L, -0.0000000000000054L,
    0.0000000000000014L,  0.0000000000000001L};

constexpr int32_t kHelpGamma = 413;
// Gamma(1755.5) is near the largest extended value; below -1800 it is far
// below the smallest.
constexpr Extended kGammaOverflow = 1755.5L;
constexpr Extended kGammaUnderflow = -1800;

// The power is raised before it is used, so the first coefficient goes with x, not with 1. At x =
// 0 the sum is zero, which GammaFunction excludes beforehand.
Extended GammaSeries(Extended x) {
  Extended sum = 0;
  Extended power = 1;
  for (Extended c : kInverseGamma) {
    power *= x;
    sum += c * power;
  }
  return 1 / sum;
}

namespace {

// Steps x down into (0, 1], collecting the factors. For 3.5 they are 2.5, 1.5 and 0.5, product
// 1.875, and 1.875 * Gamma(0.5) = 3.32335.
Extended GammaAbove1(Extended x) {
  Extended a = 1;
  while (x > 1) {
    x -= 1;
    a *= x;
  }
  return a * GammaSeries(x);
}

Extended GammaBelowMinus1(Extended x) {
  Extended a = 1;
  while (x < -1) {
    x += 1;
    // x has already moved up, so x - 1 is its value before the step: from -1.5 the divisor is
    // -1.5, and Gamma(-0.5) / -1.5 = 2.3633.
    a /= x - 1;
  }
  return a * GammaSeries(x);
}

}  // namespace

Extended GammaFunction(Extended x) {
  // Tested before the underflow limit, so a negative integer below -1800 is reported as a pole and
  // does not return 0.
  if (x <= 0 && x == std::floor(x)) return ArgumentOutOfRange("GAMMA_", kHelpGamma);
  // Both limits also bound the recurrence loops, which take one pass per unit of x, to about 1800
  // passes.
  if (x > kGammaOverflow) {
    SetError(kErrNumberTooLarge);
    return 1;
  }
  if (x < kGammaUnderflow) return 0;
  if (std::fabs(x) < 1) return GammaSeries(x);
  if (x > 1) return GammaAbove1(x);
  // x = 1 arrives here too: the loop does not run, and the series alone gives 1 to rounding.
  return GammaBelowMinus1(x);
}

}  // namespace kyv
