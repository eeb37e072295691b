// Nitrogen's Helmholtz parts and saturation ancillaries, for the
// high-accuracy fluid family.

#include "substances/realfluids/highaccuracy/nitrogen.h"

#include "substances/realfluids/highaccuracy/fluid_parts.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"
#include "substances/realfluids/highaccuracy/high_accuracy_transport.h"

namespace kyv {

namespace {
#include "substances/realfluids/highaccuracy/nitrogen_residual.inc"
}  // namespace

using namespace nitrogen;

// TIdealSum is set up with tau, delta and sel before the first term, and the calls then add into
// s.r, so the result must be read last. The order of the terms does not change the sum beyond
// rounding.
TPhiResult NitrogenIdeal(long double tau, long double delta, TPhiSelect sel) {
  TIdealSum s(tau, delta, sel);
  s.Linear(10.26835183L, -8.27236253L);
  s.LogTau(2.50418363823L);
  s.TauLogTau(0.0047683932094094L);
  s.Planck(1.00773735767L, 26.573630074568L);
  s.Power(6.9424036722816e-05L, 3);
  s.Power(-0.0011904392277274L, 2);
  s.Power(0.00055206639361281L, -1);
  s.Power(-3.9535259257331e-05L, -2);
  s.Power(4.2933110331017e-07L, -3);
  return s.r;
}

TPhiResult NitrogenResidual(long double tau, long double delta, TPhiSelect sel) {
  return NitrogenResidualEquation().Evaluate(tau, delta, sel);
}

long double NitrogenSatPressure(long double T) {
  // X is 0 at kTc and grows as T falls. At 100 K it is about 0.262, the bracket comes to about
  // 0.289, and the result is about 779 kPa. At kTc the bracket and T / kTc are both 1, which
  // leaves kPc.
  const long double X = kTc / T - 1.0L;
  const long double X2 = X * X, X7 = X2 * X2 * X2 * X;
  return kPc * (T / kTc) *
         (1.0L - 5.072183802L * X + 13.67990776L * RealPow(X, 1.9L) -
          11.94002133L * RealPow(X, 2.4L) + 2.641788411L * RealPow(X, 3.5L) -
          0.3781265428L * RealPow(X, 5.5L) + 0.07593697713L * X7);
}

namespace {
// sum_{k=1..10} ck theta^((k+1)/3)
long double ThirdsSum(long double th, const long double (&c)[10]) {
  // p starts at the cube root and is multiplied before its first use, so c[0] meets theta^(2/3)
  // and c[9] meets theta^(11/3). One root and ten products replace ten separate powers.
  const long double t3 = RealPow(th, 1.0L / 3.0L);
  long double p = t3, sum = 0;
  for (long double ck : c) {
    p *= t3;
    sum += ck * p;
  }
  return sum;
}
}  // namespace

long double NitrogenSatLiquidDensity(long double T) {
  // The zeros hold the places of theta^1 and theta^(8/3). Dropping them would shift the later
  // coefficients to wrong exponents.
  static constexpr long double b[10] = {17.80437699L,  0, 1202.958313L, -4601.087081L,
                                        10512.65347L,  -11885.82325L, 0, 17409.12806L,
                                        -19342.02934L, 7191.464655L};
  // At kTc theta and the logarithm are both 0, so the density is 1 / kVc, about 313.1 kg/m3, the
  // same value the vapour curve reaches there.
  const long double th = 1.0L - T / kTc;
  return (1.0L + ThirdsSum(th, b) + 0.8015275102L * RealPow(th, 0.325L) -
          189.571751L * std::log(kTc / T)) /
         kVc;
}

long double NitrogenSatVaporDensity(long double T) {
  static constexpr long double c[10] = {1.345167397L, 27.21335451L, 118.9562787L, -268.1972897L,
                                        329.2110413L, -138.1052419L, 0, 0, 0, 34.47426258L};
  const long double th = 1.0L - T / kTc;
  // The fit is for the logarithm of the reduced density, so the exponential keeps the result
  // positive whatever the sum is.
  return std::exp(ThirdsSum(th, c) - 1.592975033L * RealPow(th, 0.325L) -
                  57.24027229L * std::log(kTc / T)) /
         kVc;
}

const TResidualEquation& NitrogenResidualEquation() {
  // A function-local static is built on the first call and shared by later ones, so
  // NitrogenResidual does not rebuild the rows at each evaluation.
  static const TResidualEquation equation(kNitrogenRows);
  return equation;
}


// The base class receives the two Helmholtz functions as pointers, while constants and transport
// data are filled in by the body.
TNitrogen::TNitrogen() : TReferenceFluid(&NitrogenIdeal, &NitrogenResidual) {
  UseConstants(*this, BasicConstants(kFluidNumber, kPlotTMin, kPlotTMax, 64L, 125L,
                                     {0.029107L, 0, 0}, {1.2572L, 1, 1}, kGasConstant, kTc, kPc,
                                     kVc, kMolWeight, kTMin, kTMax, kPMax));
  SetGenericTransport({2, 75, 602, -0.0007181445L, 0.0001133025L, -1.016044e-07L, 6.289957e-11L, 65, 125, 0.437599L, -0.00853233L, 8.84907e-05L, -3.66285e-07L, 21, 75, 1005, -137517.5L, 75575.79L, -57.31455L, 0.02240662L, 65, 125, 2255.982L, -57.0434L, 0.50552L, -0.00152L});
}

// The second argument is ignored, so the pressure depends on T alone.
Extended TNitrogen::SatPressure(Extended T, Extended) { return NitrogenSatPressure(T); }
Extended TNitrogen::SatLiquidDensity(Extended T) { return NitrogenSatLiquidDensity(T); }
Extended TNitrogen::SatVaporDensity(Extended T) { return NitrogenSatVaporDensity(T); }

// The index is ignored, and each call allocates a new object that nothing here deletes.
TSubstance* MakeNitrogen(int32_t) { return new TNitrogen; }

}  // namespace kyv
