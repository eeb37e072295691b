// Carbon dioxide's own slots: the residual part by kind and the transport
// properties (the blended viscosity and the conductivity of Vesovic et al.
// 1990 with the simplified crossover enhancement of Olchowy and Sengers).

#include <cmath>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/basic/core/pair_inputs.h"
#include "substances/realfluids/highaccuracy/co2.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"
#include "substances/realfluids/highaccuracy/high_accuracy_transport.h"

namespace kyv {

namespace {
constexpr long double kPi = 3.14159265358979323846L;

// 140 above 100 MPa (P in kPa); false with the error set.
bool PressureInRange(TCarbonDioxide& f, Extended P) {
  if (P <= 100000) return true;
  SetError(kErrPressureRange, "P <= 100 MPa");
  if (f.HelpId >= 1) Err.CalcErrorContext = f.HelpId;
  return false;
}

void TemperatureError(TCarbonDioxide& f, const char* range, Extended T) {
  RefuseTemperature(kErrTemperatureRange, range, T, 4);
  if (f.HelpId >= 1) Err.CalcErrorContext = f.HelpId;
}
}  // namespace

Extended TCarbonDioxide::ResidualPart(int32_t kind, Extended tau, Extended delta) {
  return CarbonDioxideResidualPart(kind, tau, delta);
}
Extended TCarbonDioxide::PhiResidual(Extended tau, Extended delta) {
  return ResidualPart(0, tau, delta);
}
Extended TCarbonDioxide::PhiResidualTau(Extended tau, Extended delta) {
  return ResidualPart(1, tau, delta);
}
Extended TCarbonDioxide::PhiResidualDelta(Extended tau, Extended delta) {
  return ResidualPart(2, tau, delta);
}

namespace {

Extended CarbonDioxideViscosity(TCarbonDioxide& f, TPropertyInputs& in) {
  if (f.CheckOnly) return -999;
  Extended T, rho, P;
  if (!GetTransportState(f, "Viscosity", in, T, rho, P)) return -999;
  if (!PressureInRange(f, P)) return -999;
  int error = 0;
  Extended eta = CarbonDioxideViscosityCorrelation(rho, T, error);
  if (error) {
    TemperatureError(f, "200 K <= T <= 1500 K", T);
    return -999;
  }
  SIToUserUnits(9, eta);
  return eta;
}

Extended CarbonDioxideConductivity(TCarbonDioxide& f, TPropertyInputs& in) {
  if (f.CheckOnly) return -999;
  Extended T, rho, P;
  if (!GetTransportState(f, "Conductivity", in, T, rho, P)) return -999;
  // Liquid side (a saturated liquid included) 1 Pa above, vapour side 1 Pa
  // below the state's pressure, so that the pressure derivatives of a
  // saturated state stay inside its phase; a step of the user's pressure
  // unit would make the value near Tc depend on that unit.
  const Extended x = HighAccuracyLastState()[6];
  if (x <= 0.001L)
    P += 0.001L;
  else if (x >= 0.999L)
    P -= 0.001L;
  if (T < 200 || T > 1000) {
    TemperatureError(f, "200 K <= T <= 1000 K", T);
    return -999;
  }
  if (!PressureInRange(f, P)) return -999;
  const Extended Pm = P / 1000;  // MPa

  // Zero-density part, mW/(m K).
  static constexpr Extended c[5] = {0.02387869L, 4.350794L, -10.33404L, 7.98159L, -1.940558L};
  static constexpr Extended b[8] = {0.4226159L, 0.6280115L, -0.5387661L, 0.6735941L,
                                    0,          0,          -0.4362677L, 0.2255388L};
  static constexpr Extended d[4] = {0.02447164L, 8.705605e-05L, -6.54795e-08L, 6.594919e-11L};
  Extended sum = 0, p = T / 100;  // (T/100)^(2-i), i = 1..5
  for (Extended ci : c) {
    sum += ci * p;
    p /= T / 100;
  }
  const Extended cint = 1 + std::exp(-183.5L / T) * sum;
  const Extended r2 = 0.4L * cint;  // r^2
  const Extended Ts = T / 251.196L;
  Extended G = 0, tp = 1;
  for (Extended bi : b) {
    G += bi / tp;
    tp *= Ts;
  }
  const Extended lambda0 = 0.475598L * std::sqrt(T) * (1 + r2) / G;
  Extended excess = 0, rp = rho;
  for (Extended di : d) {
    excess += di * rp;
    rp *= rho;
  }

  // Critical enhancement; every derivative goes through the state solver.
  const Extended xi0 = 1.5e-10L, Gamma = 0.052L, nu = 0.63L, gamma = 1.2415L, qD = 2.5e9L;
  const Extended Tr = 450, Pc = 7.3721L, rhoc = 467.69L, Tc = f.CritTemperature;
  // The derivatives' solves are probes: their failures are no failure of
  // the conductivity.
  TErrorProbe probe;
  // A liquid's side of the line lies above its saturation pressure, a
  // vapour's below.
  const bool liquidSide = x <= 0.001L;
  auto chi = [&](Extended Tx) {  // (d rho/d P)_T per MPa
    THelmholtzState hi, lo;
    SolveHighAccuracyTP(f, Tx, P * 1.0001L, hi);
    SolveHighAccuracyTP(f, Tx, P * 0.9999L, lo);
    if (hi.x == lo.x) return (1 / hi.v - 1 / lo.v) / (Pm * 0.0002L);
    // The steps straddle the saturation line (a state on it or within
    // 0.01 % of its pressure): the second-order difference on the state's
    // own side, away from the line.
    const Extended d = liquidSide ? 1 : -1;
    THelmholtzState at, far;
    SolveHighAccuracyTP(f, Tx, P, at);
    const THelmholtzState& near = liquidSide ? hi : lo;
    SolveHighAccuracyTP(f, Tx, P * (1 + d * 0.0002L), far);
    return d * (-3 / at.v + 4 / near.v - 1 / far.v) / (Pm * 0.0002L);
  };
  Extended dchi;
  if (T < 445)
    dchi = Pc * rho / (rhoc * rhoc * Tc) * (T * chi(T) - Tr * Tr / T * chi(Tr));
  else
    dchi = Pc * rho / (rhoc * rhoc) * (chi(445) - Tr / 445 * chi(Tr));
  Extended enhancement = 0;
  if (dchi > 0) {
    Extended xi = xi0 * std::pow(dchi / Gamma, nu / gamma);
    if (T >= 445) xi *= std::exp(-(T - 445) / 10);
    // cp at fixed P; across the saturation line one-sided, away from it.
    THelmholtzState up, dn;
    Extended Tup = T + 0.0001L, Tdn = T - 0.0001L;
    SolveHighAccuracyTP(f, Tup, P, up);
    SolveHighAccuracyTP(f, Tdn, P, dn);
    if (up.x != dn.x) {
      if (std::fabs(1 / up.v - rho) < std::fabs(1 / dn.v - rho)) {
        Tdn = T + 0.0002L;
        SolveHighAccuracyTP(f, Tdn, P, dn);
      } else {
        Tup = T - 0.0002L;
        SolveHighAccuracyTP(f, Tup, P, up);
      }
    }
    const Extended cp = (up.h - dn.h) / (Tup - Tdn);
    // cv at fixed volume.
    THelmholtzState a, bst;
    SolveHighAccuracyTV(f, T, 1 / rho, a);
    Extended T2 = T - 0.00001L;
    SolveHighAccuracyTV(f, T2, 1 / rho, bst);
    if (a.x != bst.x) {
      T2 = T + 0.00001L;
      SolveHighAccuracyTV(f, T2, 1 / rho, bst);
    }
    const Extended cv = (a.u - bst.u) / (T - T2);
    int viscosityError = 0;
    const Extended eta = CarbonDioxideViscosityCorrelation(rho, T, viscosityError) * 1e6L;
    const Extended qx = qD * xi;
    const Extended omega = 2 / kPi * ((cp - cv) / cp * std::atan(qx) + cv / cp * qx);
    const Extended omega0 =
        2 / kPi * (1 - std::exp(-1 / (1 / qx + (qx * rhoc / rho) * (qx * rhoc / rho) / 3)));
    enhancement =
        1.39446862e-23L * T * rho * cp * 1e12L * (omega - omega0) / (18.84955592154L * eta * xi);
  }
  Extended lambda = (lambda0 + excess + enhancement) / 1000;
  SIToUserUnits(10, lambda);
  return lambda;
}

}  // namespace

Extended TCarbonDioxide::Transport(bool viscosity, TPropertyInputs& in) {
  return viscosity ? CarbonDioxideViscosity(*this, in) : CarbonDioxideConductivity(*this, in);
}

}  // namespace kyv
