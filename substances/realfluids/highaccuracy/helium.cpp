// Helium-4's Helmholtz parts and saturation ancillaries, for the
// high-accuracy fluid family.

#include "substances/realfluids/highaccuracy/helium.h"

#include "substances/realfluids/highaccuracy/fluid_parts.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"
#include "substances/realfluids/highaccuracy/high_accuracy_transport.h"

namespace kyv {

namespace {
#include "substances/realfluids/highaccuracy/helium_residual.inc"

// The temperature at which the density ancillaries' variable X vanishes.
constexpr long double kTAncillary = 5.195301L;

// S = c0 ln X + sum_{j=2..4} cj (1 - X^((j-5)/3)) + sum_{j=5..8} cj (1 - X^((j-4)/3))
long double DensityExponent(long double X, const long double (&c)[9]) {
  // X must be positive, for the logarithm and the negative powers. At X = 1 every term vanishes;
  // c[1] is not read, so the callers set it to 0.
  const long double x3 = std::cbrt(X), x23 = x3 * x3;
  return c[0] * std::log(X) + c[2] * (1.0L - 1.0L / X) + c[3] * (1.0L - 1.0L / x23) +
         c[4] * (1.0L - 1.0L / x3) + c[5] * (1.0L - x3) + c[6] * (1.0L - x23) +
         c[7] * (1.0L - X) + c[8] * (1.0L - X * x3);
}
}  // namespace

using namespace helium;

// The 1.5 ln tau term alone gives the monatomic gas's constant cv of 1.5 R; the linear term moves
// only the zero points of energy and entropy.
TPhiResult HeliumIdeal(long double tau, long double delta, TPhiSelect sel) {
  TIdealSum s(tau, delta, sel);
  s.Linear(13.62841792L, -143.4710219L);
  s.LogTau(1.5L);
  return s.r;
}

TPhiResult HeliumResidual(long double tau, long double delta, TPhiSelect sel) {
  return HeliumResidualEquation().Evaluate(tau, delta, sel);
}

long double HeliumSatPressure(long double T) {
  static constexpr long double c[10] = {-30.93285L,  392.47361L,   -2328.04587L, 8111.30347L,
                                        -17809.80901L, 25766.52747L, -24601.4L,    14944.65142L,
                                        -5240.36518L, 807.93168L};
  const long double Tr = T / kTc;
  // Powers of Tr run from -1 to 8. The large coefficients nearly cancel: at Tr = 1 they sum to
  // about 12.3347, and exp of that over 1000 (Pa to kPa) gives 227.46, which is kPc. Rounding a
  // coefficient therefore shows up strongly in the pressure.
  long double sum = 0, p = 1.0L / Tr;
  for (long double ck : c) {
    sum += ck * p;
    p *= Tr;
  }
  return std::exp(14.53333L * RealPow(1.0L - Tr, 1.9L) + sum) / 1000.0L;
}

long double HeliumSatLiquidDensity(long double T) {
  static constexpr long double c[9] = {-34.34500882L, 0, 0.4501470666L, -6.89546017L,
                                       54.42223002L,  -97.16273774L, 17.85061367L, 0, 0};
  // No logarithm at or above the ancillary's critical point.
  if (T >= kTAncillary) return 1.0L / kVc;
  // X runs from 0 at kTAncillary to 1 at 2.1768 K (kTMin), where the exponent is 0 and the density
  // is 4.0026 * (17.399 + 19.1159) = 146.15 kg/m3.
  const long double X = (T - kTAncillary) / -3.018501L;
  return kMolWeight * (17.399L + 19.1159L * std::exp(DensityExponent(X, c)));
}

long double HeliumSatVaporDensity(long double T) {
  static constexpr long double c[9] = {-561.8979079L, 0,           3.300736785L,
                                       -60.31200561L, 612.990156L, -2718.577178L,
                                       1285.18502L,   -440.6873907L, 71.63145577L};
  long double X = (T - kTAncillary) / -3.018501L;
  // Keeps the logarithm and divisions defined from just below kTAncillary upward, kTc included. At
  // this floor the exponent is near -2.75 million, so exp gives 0 and the density is 4.0026 *
  // 17.399 = 69.641 kg/m3, the same end as the liquid's.
  if (X < 1e-6L) X = 1e-6L;
  return kMolWeight * (17.399L - 17.104941L * std::exp(DensityExponent(X, c)));
}

const TResidualEquation& HeliumResidualEquation() {
  static const TResidualEquation equation(kHeliumRows);
  return equation;
}


THelium::THelium() : TReferenceFluid(&HeliumIdeal, &HeliumResidual) {
  UseConstants(*this, BasicConstants(kFluidNumber, kPlotTMin, kPlotTMax, 2.2L, 5.1L,
                                     {0.00070841L, 0, 0}, {1.1145L, 1, 1}, kGasConstant, kTc, kPc,
                                     kVc, kMolWeight, kTMin, kTMax, kPMax));
  // The list is positional: a value added or dropped shifts the meaning of those after it.
  SetGenericTransport({2, 4, 1000, 0.01373685L, 0.0006122027L, -5.268776e-07L, 2.657736e-10L, 2.2L, 5.1L, 0, 0, 0, 0, 21, 4, 1000, 1879431, 78714.86L, -68.81065L, 0.03505124L, 2.2L, 5.1L, 1.484185L, 1.894321L, -0.4728526L, 0.02809581L});
}

// The second argument is ignored, so bubble and dew pressure are the same.
Extended THelium::SatPressure(Extended T, Extended) { return HeliumSatPressure(T); }
Extended THelium::SatLiquidDensity(Extended T) { return HeliumSatLiquidDensity(T); }
Extended THelium::SatVaporDensity(Extended T) { return HeliumSatVaporDensity(T); }

TSubstance* MakeHelium(int32_t) { return new THelium; }

}  // namespace kyv
