// Carbon dioxide's Helmholtz parts and saturation ancillaries, for the
// high-accuracy fluid family.

#include "substances/realfluids/highaccuracy/co2.h"

#include "substances/realfluids/highaccuracy/fluid_parts.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"
#include "substances/realfluids/highaccuracy/high_accuracy_transport.h"

namespace kyv {

namespace {
#include "substances/realfluids/highaccuracy/co2_residual.inc"

// The density ancillaries use the equation's own critical point.
constexpr long double kTcAncillary = 304.1282L;
constexpr long double kRhocAncillary = 467.6L;
}  // namespace

using namespace carbon_dioxide;

// The 2.5 ln tau term is the constant cv/R of a rigid linear molecule, and the five Planck terms
// add the vibrational part that grows with temperature.
TPhiResult CarbonDioxideIdeal(long double tau, long double delta, TPhiSelect sel) {
  TIdealSum s(tau, delta, sel);
  s.Linear(8.37304456L, -3.70454304L);
  s.LogTau(2.5L);
  s.Planck(1.99427042L, 3.15163L);
  s.Planck(0.62105248L, 6.1119L);
  s.Planck(0.41195293L, 6.77708L);
  s.Planck(1.04028922L, 11.32384L);
  s.Planck(0.08327678L, 27.08792L);
  return s.r;
}

TPhiResult CarbonDioxideResidual(long double tau, long double delta, TPhiSelect sel) {
  return CarbonDioxideResidualEquation().Evaluate(tau, delta, sel);
}

// One flag is set and the matching field read back, so a call asks for a single quantity. Tau
// comes before delta in the numbering; swapping them would return the wrong derivative without an
// error.
long double CarbonDioxideResidualPart(int kind, long double tau, long double delta) {
  TPhiSelect sel;
  switch (kind) {
    case 0:
      sel.Value = true;
      return CarbonDioxideResidual(tau, delta, sel).Value;
    case 1:
      sel.T = true;
      return CarbonDioxideResidual(tau, delta, sel).T;
    case 2:
      sel.D = true;
      return CarbonDioxideResidual(tau, delta, sel).D;
    default:
      return 0.0L;
  }
}

// At 250 K th is 0.17798 and the bracket -1.1664, giving about 1785 kPa. This fit uses kTc, not
// the slightly higher kTcAncillary of the density fits.
long double CarbonDioxideSatPressure(long double T) {
  const long double th = 1.0L - T / kTc;
  const long double t2 = th * th;
  return kPc * std::exp(kTc / T *
                        (-7.0602087L * th + 1.9391218L * RealPow(th, 1.5L) - 1.6463597L * t2 -
                         3.2995634L * t2 * t2));
}

// Since kTcAncillary lies 0.0002 K above kTc, th is still positive at kTc. The steep 0.34 power
// makes that visible: the liquid fit gives about 474.5 kg/m3 there and the vapor fit about 461.0,
// rather than one common 467.6.
long double CarbonDioxideAncillaryLiquidDensity(long double T) {
  const long double th = 1.0L - T / kTcAncillary;
  return kRhocAncillary * std::exp(1.9245108L * RealPow(th, 0.34L) - 0.62385555L * RealPow(th, 0.5L) -
                                0.32731127L * RealPow(th, 1.666666667L) +
                                0.39245142L * RealPow(th, 1.8333333333L));
}

long double CarbonDioxideAncillaryVaporDensity(long double T) {
  const long double th = 1.0L - T / kTcAncillary;
  return kRhocAncillary * std::exp(-1.7074879L * RealPow(th, 0.34L) - 0.8227467L * RealPow(th, 0.5L) -
                                4.6008549L * th - 10.111178L * RealPow(th, 2.3333333333L) -
                                29.742252L * RealPow(th, 4.6666666666667L));
}

long double CarbonDioxideViscosityCorrelation(long double rho, long double T, int& error) {
  // Both limits are themselves accepted. On success error is left untouched, so the caller has to
  // clear it beforehand.
  if (T < 200.0L || T > 1500.0L) {
    error = 137;
    return -999.0L;
  }
  static constexpr long double a[5] = {0.235156L, -0.491266L, 0.05211155L, 0.05347906L,
                                       -0.01537102L};
  // The zeros keep the index in step with the power of rho: c[0] goes with rho, c[1] with its
  // square and c[6] with its seventh power.
  static constexpr long double c[7] = {0.0036350734L, 7.209997e-05L, 0, 0, 0, 0, 3.00306e-20L};
  const long double lt = std::log(T / 251.196L);
  long double s = 0, p = 1.0L;
  for (long double ai : a) {
    s += ai * p;
    p *= lt;
  }
  // This is the zero-density viscosity in micropascal seconds; s is a polynomial in ln(T /
  // 251.196). At 300 K s is 0.1499 and eta0 about 15.01.
  const long double eta0 = 1.00697L * std::sqrt(T) / std::exp(s);
  long double etaE = 0;
  // p restarts at rho rather than 1, so the excess part has no constant term and vanishes at zero
  // density.
  p = rho;
  for (long double ci : c) {
    etaE += ci * p;
    p *= rho;
  }
  // Dense-liquid free-volume term, blended in by switching functions in T
  // and rho around 302 K and 467.689 kg/m3.
  const long double etaL =
      1.0L / ((1.0L / rho - (0.000741L - 3.3e-07L * T)) * (0.014L * T + 18.56L));
  // The reciprocals of each pair add up to 1, so they act as smooth weights. At 312 K 1/fTp is
  // about 0.000045 and 1/fTm nearly 1; at 302 K both are 0.5.
  const long double fTp = 1.0L + std::exp(T - 302.0L), fTm = 1.0L + std::exp(-(T - 302.0L));
  const long double frp = 1.0L + std::exp(rho - 467.689L),
                    frm = 1.0L + std::exp(-(rho - 467.689L));
  // Well above 302 K, or below it at low density, this reduces to eta0 + etaE. On the cold, dense
  // side the last term takes over, and its -eta0 cancels the leading eta0 so that etaL alone
  // remains.
  const long double eta = eta0 + etaE / fTm + etaE / (frp * fTp) + (etaL - eta0) / (frm * fTp);
  return eta * 1e-6L;
}

const TResidualEquation& CarbonDioxideResidualEquation() {
  static const TResidualEquation equation(kCarbonDioxideRows);
  return equation;
}


// Unlike air and ammonia, no generic transport coefficients are set, as this type overrides
// Transport.
TCarbonDioxide::TCarbonDioxide() : TReferenceFluid(&CarbonDioxideIdeal, &CarbonDioxideResidual) {
  UseConstants(*this, BasicConstants(kFluidNumber, kPlotTMin, kPlotTMax, 233.15L, 304.1L,
                                     {0.0759675L, -0.0050913L, 0.0039907L}, {1.25L, 2.25L, 3.25L},
                                     kGasConstant, kTc, kPc, kVc, kMolWeight, kTMin, kTMax, kPMax));
}

Extended TCarbonDioxide::SatPressure(Extended T, Extended) { return CarbonDioxideSatPressure(T); }

// The fit is a first estimate that is refined for the liquid side (0); the vapor method passes 1.
Extended TCarbonDioxide::SatLiquidDensity(Extended T) {
  return RefineSatDensity(*this, T, CarbonDioxideAncillaryLiquidDensity(T), 0);
}

Extended TCarbonDioxide::SatVaporDensity(Extended T) {
  return RefineSatDensity(*this, T, CarbonDioxideAncillaryVaporDensity(T), 1);
}

TSubstance* MakeCarbonDioxide(int32_t) { return new TCarbonDioxide; }

}  // namespace kyv
