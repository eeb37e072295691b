// Ethane's Helmholtz parts and saturation ancillaries, for the high-accuracy
// fluid family.

#include "substances/realfluids/highaccuracy/ethane.h"

#include "substances/realfluids/highaccuracy/alkane_reference_transport.h"
#include "substances/realfluids/highaccuracy/fluid_parts.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"
#include "substances/realfluids/highaccuracy/high_accuracy_transport.h"

namespace kyv {

namespace {
#include "substances/realfluids/highaccuracy/ethane_residual.inc"
}  // namespace

using namespace ethane;

// The constructor of TIdealSum puts in ln delta and its derivatives, and each term then adds to
// the value and tau derivatives that sel asks for, so fields not selected are left without a
// contribution.
TPhiResult EthaneIdeal(long double tau, long double delta, TPhiSelect sel) {
  TIdealSum s(tau, delta, sel);
  // With a zero tau coefficient this adds to Value alone: it shifts the entropy by a constant and
  // leaves u and h, which rest on the tau derivative, as they are.
  s.Linear(-23.446745L, 0);
  s.LogTau(3.8159476L);
  s.Power(8.6021299L, -1.0L / 3.0L);
  s.Power(-3.3075735L, -2.0L / 3.0L);
  s.Power(-0.55956678L, -1);
  // theta Tc = 1681.6 K, the published Planck-Einstein temperature (the
  // printed 5.55074874 misplaces a digit and lowers cp0 by 0.3 %).
  s.Planck(5.0722267L, 5.5074874L);
  return s.r;
}

TPhiResult EthaneResidual(long double tau, long double delta, TPhiSelect sel) {
  return EthaneResidualEquation().Evaluate(tau, delta, sel);
}

// At kTc th is 0 and the result is exactly kPc. At half of it, 152.665 K, th = 0.5, the exponent
// comes to about -5.998 and the pressure to about 12.1 kPa.
long double EthaneSatPressure(long double T) {
  const long double th = 1.0L - T / kTc;
  return kPc * std::exp(-7.955315L * th / (1.0L - th) + 1.532827L * th +
                        14.78068L * RealPow(th, 1.9L) - 13.43179L * th * th +
                        4.704891L * th * th * th);
}

long double EthaneSatLiquidDensity(long double T) {
  const long double th = 1.0L - T / kTc;
  const long double t2 = th * th;
  return (1.0L + (1.93074L * RealPow(th, 0.355L) - 0.6539856L * t2 + 0.8141362L * t2 * th -
                  0.3838141L * t2 * t2) /
                     (1.0L - 0.339743L * RealPow(th, 0.645L))) /
         kVc;
}

// Density comes from the real-gas law rho = Ps / (R T Z), with Z fitted. At kTc G is 1, so Z = 1 -
// 0.72066 = 0.27934 and the density is 206.58 kg/m3, which meets 1/kVc and so the liquid
// ancillary.
long double EthaneSatVaporDensity(long double T) {
  const long double th = 1.0L - T / kTc;
  const long double Ps = EthaneSatPressure(T);
  const long double G = 1.0L + (-0.7483719L * RealPow(th, 0.355L) - 1.372895L * RealPow(th, 0.71L) -
                                1.192597L * (th + th * th * th * th) + 1.861505L * th * th) /
                                   (1.0L + 1.313649L * th);
  const long double r = kTc / T, r2 = r * r, r4 = r2 * r2;
  const long double Z = 1.0L - 0.72066L * r4 * r4 * (Ps / kPc) * G;
  return Ps / (kGasConstant / kMolWeight * T * Z);
}

// Built from the rows on the first call and kept for the program's life, so the reference stays
// valid.
const TResidualEquation& EthaneResidualEquation() {
  static const TResidualEquation equation(kEthaneRows);
  return equation;
}

TEthane::TEthane() : TReferenceFluid(&EthaneIdeal, &EthaneResidual) {
  UseConstants(*this, BasicConstants(kFluidNumber, kPlotTMin, kPlotTMax, 90.1L, 303.15L,
                                     {0.050666L, 0, 0}, {1.2334L, 1, 1}, kGasConstant, kTc, kPc,
                                     kVc, kMolWeight, kTMin, kTMax, kPMax));
  // The fluid keeps an address, so the transport object has to outlive it.
  AlkaneTransport = &ReferenceAlkaneTransport(kFluidNumber);
}

Extended TEthane::SatPressure(Extended T, Extended) { return EthaneSatPressure(T); }
Extended TEthane::SatLiquidDensity(Extended T) { return EthaneSatLiquidDensity(T); }
Extended TEthane::SatVaporDensity(Extended T) { return EthaneSatVaporDensity(T); }

// The caller gets a newly allocated fluid; the index is ignored.
TSubstance* MakeEthane(int32_t) { return new TEthane; }

}  // namespace kyv
