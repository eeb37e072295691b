// Dry air, water vapour, liquid water and ice for the moist-air calculations.

#include "substances/basic/idealgas/psychrometrics.h"

#include <cmath>

#include "core/checked_math.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/property_units.h"
#include "core/unit_system.h"

namespace kyv {

namespace {

// Computes properties of dry air, steam, water and ice from fitted formulas, then combines them
// into humidity ratios and temperatures. Inputs in user units are turned into kelvin and kPa, the
// formulas are evaluated per kg, and results are scaled to kmol where the basis is molar before
// going back to user units. Saturation pressure is the common base: the vapour enthalpy, the
// humidity ratios and the inverse search for temperature rest on it. Failures are reported through
// the global error state, so a returned number counts only when no error is pending.
constexpr Extended kVapourR = 0.46152L;

Extended Kelvin(Extended t) {
  UserToSIUnits(qkTemperature, t);
  return t;
}

}  // namespace

// An integrated specific heat, so differences between two temperatures carry the meaning; its
// slope at 300 K is about 1.007 kJ/kg-K. The tests come before the root and the logarithm, and 999
// is a filler returned with the error.
Extended PsychDryAirEnthalpySI(Extended t) {
  if (t < 0) {
    SetError(kErrPropertyNoConvergence);
    return 999;
  }
  // The formula has 1/T terms: absolute zero is no state of air.
  if (t == 0) {
    SetError(kErrNegativeT);
    return 999;
  }
  const Extended r = std::sqrt(t);
  return -18101000.0L / (2 * t * t) + 853030 / t - 236360 / r - 6447.8L * std::log(t) +
         300.72L * r - 0.13861L * t + 3.4807e-5L * t * t;
}

Extended PsychDryAirEnthalpy(Extended t) {
  const auto& us = UnitSystem;
  Extended tk;
  if (us.English)
    tk = us.AbsTemperature ? t / 1.8L : (t + 459.67L) / 1.8L;
  else
    tk = us.AbsTemperature ? t : t + 273.15L;
  const Extended h = PsychDryAirEnthalpySI(tk);
  // 255.372 K is 0 F (459.67 / 1.8), and 0.42992 turns kJ/kg into Btu/lb. No molar factor is
  // applied, so callers mixing this with water enthalpies must bring those to a kg basis.
  if (us.English) return (h - PsychDryAirEnthalpySI(255.37222222222222L)) * 0.42992L;
  const Extended kJ = h - PsychDryAirEnthalpySI(273.15L);
  return EnergyInJoules(us) ? kJ * 1000 : kJ;
}

Extended PsychCondensateEnthalpy(Extended t) {
  const Extended tk = Kelvin(t);
  // Ice lies lower by the heat of fusion, 333.38 kJ/kg: 283.15 K gives 41.87 and 263.15 K gives
  // -354.07. Exactly 273.15 K counts as ice, so the value jumps there.
  Extended h = tk > 273.15L ? 4.186897L * (tk - 273.15L) : 2.069L * (tk - 273.15L) - 333.38L;
  if (UnitSystem.Molar) h *= kWaterMolarMass;
  SIToUserUnits(qkEnthalpy, h);
  return h;
}

Extended PsychSatPressureLiquid(Extended t) {
  Extended theta = t / 647.096L;
  // The cap keeps tau at 0.0001 or more, so its root stays real. Above about 647.03 K the result
  // no longer changes with t.
  if (theta > 0.9999L) theta = 0.9999L;
  const Extended tau = 1 - theta;
  const Extended rt = std::sqrt(tau);
  const Extended tau2 = tau * tau, tau3 = tau2 * tau;
  const Extended s = tau * (-7.85951783L + 1.84408259L * rt - 11.7866497L * tau2 +
                            22.6807411L * tau2 * rt - 15.9618719L * tau3 +
                            1.80122502L * tau3 * tau3 * rt);
  return 22064 * std::exp(s / theta);
}

Extended PsychSatPressure(Extended t) {
  // Ice and liquid have separate fits that need not agree exactly at the switch, which the
  // temperature search below has to allow for.
  if (t >= 273.15L) return PsychSatPressureLiquid(t);
  const Extended lnT = LnChecked(t);
  if (Err.CalcErrorCode > 0) return 0;
  const Extended t2 = t * t;
  return std::exp(-5674.5359L / t - 0.51523057L - 0.009677843L * t + 6.2215701e-7L * t2 +
                  2.0747825e-9L * t2 * t - 9.4842024e-13L * t2 * t2 + 4.1635019L * lnT);
}

// Secant search from t0 and t0 - 2, stopping once the pressure error is below 1e-7 kPa. An error
// already pending keeps the loop from running and t0 comes back unchanged, so callers check the
// error before using the result.
Extended PsychSatTemperature(Extended p, Extended t0) {
  Extended f0 = PsychSatPressure(t0) - p;
  Extended t1 = t0 - 2;
  Extended result = t0;
  int32_t i = 0;
  bool converged = false;
  while (Err.CalcErrorCode <= 0 && i <= 25 && !converged) {
    ++i;
    const Extended f1 = PsychSatPressure(t1) - p;
    const Extended tn = t1 - f1 * (t1 - t0) / (f1 - f0);
    result = tn;
    if (std::fabs(f1) < 1e-7L) {
      converged = true;
    } else {
      t0 = t1;
      t1 = tn;
      f0 = f1;
    }
  }
  // A pressure falling in the gap between the two fits has no exact root. The midpoint is accepted
  // when the last two estimates are within 0.0001 K of each other and t0 is within 1 K of 273.15.
  if (i == 26) {
    // Oscillating across the switch between ice and liquid.
    if (std::fabs(t0 - t1) < 1e-4L && std::fabs(t0 - 273.15L) < 1) return (t0 + t1) / 2;
    SetError(kErrPropertyNoConvergence);
  }
  return result;
}

Extended PsychTempFromHumRatRelHum(Extended p, Extended r, Extended w) {
  if (r <= 0) {
    SetError(kErrRelHumRange);
    return 0;
  }
  // Inverts w = ratio * pv / (p - pv) for the vapour pressure, then divides by r, a fraction and
  // not a percentage. With p = 101.325 kPa, w = 0.01 and r = 0.5, pv is 1.603 and psat 3.207 kPa,
  // or about 25 C.
  Extended psat = p * w / (kPsychMassRatio + w) / r;
  UserToSIUnits(qkPressure, psat);
  Extended t = PsychSatTemperature(psat, 300);
  if (Err.CalcErrorCode > 0) return 0;
  SIToUserUnits(qkTemperature, t);
  return t;
}

Extended PsychVirialB(Extended t) { return 7e-9L - 1.47184e-9L * std::exp(1734.29L / t); }

// The derivative of PsychVirialB by temperature: 2.5526e-6 is 1.47184e-9 * 1734.29, so the
// constants of both must change together.
Extended PsychVirialBDeriv(Extended t) { return 2.552597394e-6L * std::exp(1734.29L / t) / (t * t); }

Extended PsychVirialC(Extended t) { return 1.04e-15L - 3.35297e-18L * std::exp(3645.09L / t); }

Extended PsychSatVaporEnthalpy(Extended& psat, Extended t) {
  if (Err.CalcErrorCode > 0) return 1.0;
  const Extended tk = Kelvin(t);
  psat = PsychSatPressure(tk);
  // The virial coefficients are per Pa, hence the factor 1000. This must be taken while psat is
  // still in kPa, before it is converted for the caller below.
  const Extended p = 1000 * psat;
  const Extended t2 = tk * tk;
  const Extended h0 = 1997.98L + 1.8035706L * tk + 3.6400463e-4L * t2 - 1.4677622e-6L * t2 * tk +
                      2.8726608e-9L * t2 * t2 - 1.7508262e-12L * t2 * t2 * tk;
  Extended hg = h0 - kVapourR * t2 * p * PsychVirialBDeriv(tk) + 0.5L * PsychVirialC(tk) * p * p;
  if (UnitSystem.Molar) hg *= kWaterMolarMass;
  SIToUserUnits(qkPressure, psat);
  SIToUserUnits(qkEnthalpy, hg);
  return hg;
}

Extended PsychVaporEntropy(Extended t, Extended pv) {
  const Extended tk = Kelvin(t);
  UserToSIUnits(qkPressure, pv);
  // The constant in s0 fits a logarithm of pressure in Pa; using kPa would shift the entropy by
  // 0.46152 * ln(1000), about 3.19 kJ/kg-K.
  const Extended p = 1000 * pv;
  const Extended t2 = tk * tk;
  const Extended s0 = 1.92703L + 1.0959485e-3L * tk - 3.892708e-6L * t2 + 8.2520238e-9L * t2 * tk -
                      8.0622878e-12L * t2 * t2 + 3.0897984e-15L * t2 * t2 * tk +
                      1.7920705L * LnChecked(tk);
  const Extended b = PsychVirialB(tk), db = PsychVirialBDeriv(tk), c = PsychVirialC(tk);
  Extended s = s0 - kVapourR * LnChecked(p) - kVapourR * p * (b + tk * db) -
               0.5L * kVapourR * p * p * (c + tk * c);
  if (UnitSystem.Molar) s *= kWaterMolarMass;
  SIToUserUnits(qkEntropy, s);
  return s;
}

Extended PsychSatHumRat(Extended t, Extended p) {
  Extended psat = 0;
  PsychSatVaporEnthalpy(psat, t);
  // The pressure unit cancels, so p and psat need only share the user's unit; p must exceed psat.
  // If an error was pending on entry, psat is still 0 and so is the ratio.
  return kPsychMassRatio * psat / (p - psat);
}

Extended PsychHumRatFromWetBulb(Extended t, Extended b, Extended p) {
  Extended psB = 0, psT = 0;
  const Extended hgB = PsychSatVaporEnthalpy(psB, b);
  const Extended wsB = kPsychMassRatio * psB / (p - psB);
  const Extended hgT = PsychSatVaporEnthalpy(psT, t);
  const Extended hwB = PsychCondensateEnthalpy(b);
  // The dry air's enthalpy is per kg on either basis, the water's per kmol
  // on a molar one: the balance is struck per kg.
  const Extended water = UnitSystem.Molar ? kWaterMolarMass : 1;
  // Energy balance of adiabatic saturation, with t the dry-bulb and b the wet-bulb temperature,
  // solved for the humidity ratio. When b equals t the air terms cancel and the result is wsB, the
  // saturated ratio.
  return (PsychDryAirEnthalpy(b) - PsychDryAirEnthalpy(t) + wsB * (hgB - hwB) / water) /
         ((hgT - hwB) / water);
}

}  // namespace kyv
