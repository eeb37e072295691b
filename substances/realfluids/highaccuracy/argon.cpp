// Argon's Helmholtz parts and saturation ancillaries, for the high-accuracy
// fluid family.

#include "substances/realfluids/highaccuracy/argon.h"

#include "core/property_units.h"
#include "substances/realfluids/highaccuracy/fluid_parts.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"
#include "substances/realfluids/highaccuracy/high_accuracy_transport.h"

namespace kyv {

namespace {
#include "substances/realfluids/highaccuracy/argon_residual.inc"
}  // namespace

using namespace argon;

// A monatomic gas has a constant heat capacity: the 1.5 ln tau term gives cv/R = 1.5, and no
// vibrational terms are needed. The linear terms only set the zero points of entropy and energy.
TPhiResult ArgonIdeal(long double tau, long double delta, TPhiSelect sel) {
  TIdealSum s(tau, delta, sel);
  s.Linear(8.316662434L, -4.946511643L);
  s.LogTau(1.5L);
  return s.r;
}

// Argon keeps the central differences of the value (steps of 0.1 % in delta
// and tau) for its first derivatives; the second derivatives are analytic.
TPhiResult ArgonResidual(long double tau, long double delta, TPhiSelect sel) {
  const TResidualEquation& eq = ArgonResidualEquation();
  TPhiSelect own = sel;
  // The first derivatives are withheld from the analytic evaluation because they are filled in
  // below. That evaluation assigns the whole of r, so it has to run before D and T are written.
  own.D = own.T = false;
  TPhiResult r;
  if (own.Value || own.DD || own.TT || own.DT) r = eq.Evaluate(tau, delta, own);
  TPhiSelect value;
  value.Value = true;
  // Divided by the difference of the arguments as computed, as the base
  // type's slots do.
  if (sel.D) {
    // The step scales with delta, so delta must not be zero. At delta = 1 the arguments are 1.001
    // and 0.999 and the divisor is 0.002. Each first derivative costs two further evaluations of
    // the equation.
    const long double hi = 1.001L * delta, lo = 0.999L * delta;
    r.D = (eq.Evaluate(tau, hi, value).Value - eq.Evaluate(tau, lo, value).Value) / (hi - lo);
  }
  if (sel.T) {
    const long double hi = 1.001L * tau, lo = 0.999L * tau;
    r.T = (eq.Evaluate(hi, delta, value).Value - eq.Evaluate(lo, delta, value).Value) / (hi - lo);
  }
  return r;
}

// It uses the same coefficients as ArgonResidual, so the two differ only in how D and T are
// obtained.
TPhiResult ArgonAnalyticResidual(long double tau, long double delta, TPhiSelect sel) {
  return ArgonResidualEquation().Evaluate(tau, delta, sel);
}

// At 100 K th is 0.3364 and the bracket -1.7980; multiplied by kTc/T = 1.50687 it gives about
// 323.8 kPa. At kTc the exponent is zero and the result is kPc.
long double ArgonSatPressure(long double T) {
  const long double th = 1.0L - T / kTc;
  return kPc * std::exp(kTc / T *
                        (-5.94097847L * th + 1.35538882L * RealPow(th, 1.5L) -
                         0.464976071L * th * th - 1.53990433L * RealPow(th, 4.5L)));
}

// The exponent carries no kTc/T factor here, while the vapor fit below has one. Dividing by kVc
// scales the result by the critical density, about 535.6 kg/m3.
long double ArgonSatLiquidDensity(long double T) {
  const long double th = 1.0L - T / kTc;
  const long double t2 = th * th;
  return std::exp(1.50042624L * RealPow(th, 0.334L) - 0.313812895L * RealPow(th, 2.0L / 3.0L) +
                  0.0864616215L * RealPow(th, 7.0L / 3.0L) - 0.0414775245L * t2 * t2) /
         kVc;
}

long double ArgonSatVaporDensity(long double T) {
  const long double th = 1.0L - T / kTc;
  return std::exp(kTc / T *
                  (-1.70695656L * RealPow(th, 0.345L) - 4.02739448L * RealPow(th, 5.0L / 6.0L) +
                   1.55177558L * th - 2.30683228L * RealPow(th, 13.0L / 3.0L))) /
         kVc;
}

namespace {

// The order of the entries is fixed by ArgonCorrelation: G holds the dilute terms by rising power
// of T, while E holds two entries for B1, three each for B2, B3 and B4, and two for the
// denominator.
struct TArgonCorrelation {
  long double G[9], E[13];
};
constexpr TArgonCorrelation kViscosity = {
    {-89731.88257L, 82591.1347L, -27664.75915L, 3068.539784L, 455.3103615L, -179.3443839L,
     22.72225106L, -1.350672796L, 0.03183693239L},
    {0.5927733783L, -42.51221169L, -0.02698477165L, 37.27762288L, -3958.50872L, 0.003636730841L,
     -2.633471347L, 293.6563322L, -3.811869019e-05L, 0.04451947464L, -5.385874487L,
     -0.01115054926L, -1.328893444L}};
constexpr TArgonCorrelation kConductivity = {
    {-67009.76192L, 61522.55283L, -20492.18286L, 2216.966254L, 357.9189325L, -136.4658914L,
     17.18671649L, -1.018933154L, 0.02397996932L},
    {1.53630019L, -233.32533199L, -0.03027085824L, 18.962791996L, 10.54230664L, 2.588139028e-05L,
     -0.4546798772L, 4.320206998L, 1.5936433040000002e-05L, 0.0001262253904L, -0.002937213042L,
     -0.02262773007L, -0.1445619495L}};

// Dilute part (sum of G_i T^((i-4)/3)) plus the density part.
long double ArgonCorrelation(const TArgonCorrelation& k, long double rho, long double T) {
  const long double t3 = std::cbrt(T);
  // p starts at T^-1 and gains a third of a power per step, ending at T^(5/3) for the ninth
  // coefficient. At 125 K the cube root is 5, so p runs 0.008, 0.04, 0.2, 1, 5 and on to 3125.
  long double p = 1.0L / T, F0 = 0;
  for (long double g : k.G) {
    F0 += g * p;
    p *= t3;
  }
  const long double* E = k.E;
  const long double iT = 1.0L / T, iT2 = iT * iT;
  const long double B1 = E[0] + E[1] * iT;
  const long double B2 = E[2] + E[3] * iT + E[4] * iT2;
  const long double B3 = E[5] + E[6] * iT + E[7] * iT2;
  const long double B4 = E[8] + E[9] * iT + E[10] * iT2;
  const long double D = E[11] + E[12] * iT;
  // The nested form gives B1 to B4 the first to fourth powers of rho, so the term vanishes at zero
  // density. D is negative in both tables, so the denominator shrinks as rho grows: for viscosity
  // at 100 K it is -0.02444, and rho must stay below about 40.9 kmol/m3.
  const long double dF = rho * (B1 + rho * (B2 + rho * (B3 + rho * B4))) / (1.0L + D * rho);
  return F0 + dF;
}

}  // namespace

// The table yields micropascal seconds, hence the division by 1e6; the conductivity table yields
// mW/(m K) and is divided by 1000.
long double ArgonViscosityCorrelation(long double rhoMolar, long double T) {
  return ArgonCorrelation(kViscosity, rhoMolar, T) / 1e6L;
}

long double ArgonConductivityCorrelation(long double rhoMolar, long double T) {
  return ArgonCorrelation(kConductivity, rhoMolar, T) / 1000.0L;
}

const TResidualEquation& ArgonResidualEquation() {
  static const TResidualEquation equation(kArgonRows);
  return equation;
}


TArgon::TArgon() : TReferenceFluid(&ArgonIdeal, &ArgonResidual) {
  UseConstants(*this, BasicConstants(kFluidNumber, kPlotTMin, kPlotTMax, 90L, 145L,
                                     {0.03797L, 0, 0}, {1.2804L, 1, 1}, kGasConstant, kTc, kPc, kVc,
                                     kMolWeight, kTMin, kTMax, kPMax));
  // The base type gets both routes: the differenced residual through its constructor and the
  // analytic one through this slot. The flag below records that the normal route does not give
  // analytic first derivatives.
  AnalyticResidual = &ArgonAnalyticResidual;
  AnalyticFirstDerivatives = false;
}

Extended TArgon::SatPressure(Extended T, Extended) { return ArgonSatPressure(T); }
// The fitted densities are returned as they are, without a refinement against the equation, so a
// change to the fits shows directly in the results.
Extended TArgon::SatLiquidDensity(Extended T) { return ArgonSatLiquidDensity(T); }
Extended TArgon::SatVaporDensity(Extended T) { return ArgonSatVaporDensity(T); }

namespace {
// Both correlations take the molar density whatever the basis the user chose:
// the transport state's density is per mass, divided here by the molar mass.
Extended ArgonTransport(TArgon& f, const char* name, TPropertyInputs& in,
                        long double (*correlation)(long double, long double), int32_t kind) {
  // In check-only mode the call ends before a correlation is evaluated, and -999 stands in for the
  // value.
  if (f.CheckOnly) return -999;
  // The lambda swaps the arguments: the callback receives temperature first, but the correlations
  // take density first. Both are plain long doubles, so the compiler would not catch a mix-up.
  return CorrelatedTransport(
      f, name, kind, in, [&](Extended T, Extended rhoMolar) { return correlation(rhoMolar, T); });
}
}  // namespace

Extended TArgon::Transport(bool viscosity, TPropertyInputs& in) {
  // The name, the correlation and the kind number (9 for viscosity, 10 for conductivity) belong
  // together and must be changed as a set.
  if (viscosity) return ArgonTransport(*this, "Viscosity", in, &ArgonViscosityCorrelation, 9);
  return ArgonTransport(*this, "Conductivity", in, &ArgonConductivityCorrelation, 10);
}

TSubstance* MakeArgon(int32_t) { return new TArgon; }

}  // namespace kyv
