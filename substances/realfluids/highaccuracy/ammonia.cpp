// Ammonia's Helmholtz parts and saturation ancillaries, for the high-accuracy
// fluid family.

#include "substances/realfluids/highaccuracy/ammonia.h"

#include "substances/realfluids/highaccuracy/fluid_parts.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"
#include "substances/realfluids/highaccuracy/high_accuracy_transport.h"

namespace kyv {

namespace {
#include "substances/realfluids/highaccuracy/ammonia_residual.inc"
}  // namespace

using namespace ammonia;

// The exponents 1/3, -1.5 and -1.75 apply to tau, and the thirds are formed in long double so that
// no precision is lost before the power is taken.
TPhiResult AmmoniaIdeal(long double tau, long double delta, TPhiSelect sel) {
  TIdealSum s(tau, delta, sel);
  s.Linear(-15.81502L, 4.255726L);
  s.LogTau(-1.0L);
  s.Power(11.47433985L, 1.0L / 3.0L);
  s.Power(-1.296211L, -1.5L);
  s.Power(0.5706757L, -1.75L);
  return s.r;
}

TPhiResult AmmoniaResidual(long double tau, long double delta, TPhiSelect sel) {
  return AmmoniaResidualEquation().Evaluate(tau, delta, sel);
}

// The exponent mixes plain T terms with one power of 1 - T/kTc, which needs T no higher than kTc.
// At 300 K it is -2.3676, giving about 1062 kPa; at kTc it is -0.0011, so the curve ends near
// 11320 kPa, not exactly at kPc.
long double AmmoniaSatPressure(long double T) {
  const long double th = 1.0L - T / kTc;
  return kPc * std::exp(14.23649L - 3592.871L / T - 0.02202347L * T + 2.162013e-05L * T * T +
                        0.2515515L * RealPow(th, 1.5L));
}

// c is the cube root of th, so c * c is the 2/3 power. At 300 K c is 0.6382 and the density about
// 600.1 kg/m3.
long double AmmoniaAncillaryLiquidDensity(long double T) {
  const long double th = 1.0L - T / kTc;
  const long double c = RealPow(th, 1.0L / 3.0L);
  return 224.7745L + 470.4293L * c + 110.8694L * c * c + 115.0308L * th;
}

// The density comes from the gas law with a fitted compressibility factor Z, so a change to
// AmmoniaSatPressure shifts it too. kPa divided by kJ/kg gives kg/m3 with no conversion factor. At
// 300 K Z is 0.8775 and the density about 8.26 kg/m3.
long double AmmoniaAncillaryVaporDensity(long double T) {
  const long double th = 1.0L - T / kTc;
  const long double c = RealPow(th, 1.0L / 3.0L);
  const long double Z = 0.3785464L - 0.8049173L * c + 4.48494L * c * c - 3.132017L * th;
  const long double Ps = AmmoniaSatPressure(T);
  return Ps / (kGasConstant / kMolWeight * T * Z);
}

const TResidualEquation& AmmoniaResidualEquation() {
  static const TResidualEquation equation(kAmmoniaRows);
  return equation;
}


TAmmoniaHA::TAmmoniaHA() : TReferenceFluid(&AmmoniaIdeal, &AmmoniaResidual) {
  UseConstants(*this, BasicConstants(kFluidNumber, kPlotTMin, kPlotTMax, 198L, 400L,
                                     {0.090245L, 0, 0}, {1.0852L, 1, 1}, kGasConstant, kTc, kPc,
                                     kVc, kMolWeight, kTMin, kTMax, kPMax));
  SetGenericTransport({2, 230, 900, 0.0027287L, 3.0187e-05L, 1.6195e-07L, -6.3697e-11L, 244, 406, 1.1713L, -0.002315L, 0, 0, 21, 200, 1000, 365750, 29975, 12.579L, -0.0070761L, 230, 390, 2082.2L, -13.582L, 0.031014L, -2.437e-05L});
}

// The second argument is ignored because one pressure serves both liquid and vapor.
Extended TAmmoniaHA::SatPressure(Extended T, Extended) { return AmmoniaSatPressure(T); }

// The fit only supplies the starting density; the last argument is 0 for the liquid side and 1 for
// the vapor side.
Extended TAmmoniaHA::SatLiquidDensity(Extended T) {
  return RefineSatDensity(*this, T, AmmoniaAncillaryLiquidDensity(T), 0);
}

Extended TAmmoniaHA::SatVaporDensity(Extended T) {
  return RefineSatDensity(*this, T, AmmoniaAncillaryVaporDensity(T), 1);
}

TSubstance* MakeAmmoniaHA(int32_t) { return new TAmmoniaHA; }

}  // namespace kyv
