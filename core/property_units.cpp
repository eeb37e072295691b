// Unit conversion of property-function arguments and results between the
// user's unit system and the SI or English units of the substance code.

#include "core/property_units.h"

#include <cstdlib>

#include "core/errors.h"
#include "core/unit_system.h"

namespace kyv {

// Converts single values between the user's units and those of the substance code, with the global
// UnitSystem deciding each factor. UserToSIUnits and SIToUserUnits serve SI code and do nothing
// while PropertyUnitConversion is off. UserToEnglishUnits and EnglishToUserUnits ignore that
// switch, take a molar mass for molar systems, and read the sign of the kind as a choice of scale.
// The kind numbers are shared by both pairs and by GetUnitsLabel.
TPropertyUnitState PropertyUnits;

namespace {

// Only the SI pair and the labels treat 11 and 12 as temperatures; the English pair converts kind
// 1 alone.
bool IsTemperature(int32_t kind) { return kind == 1 || kind == 11 || kind == 12; }

// The same psia as UserToSIUnits, so that values passed between families of
// substances do not drift.
constexpr Extended kPsiaPerKPa = 1 / 6.894758L;
constexpr Extended kPsiaPerBar = 100 / 6.894758L;
constexpr Extended kPsiaPerAtm = 101.325L / 6.894758L;

// Exact factors for each unit rather than one through kPa, so that kPa and
// psia values pass unchanged.
Extended PsiaPerPressureUnit(const TUnitSystem& us) {
  // A unit not listed counts as kPa: 200 kPa gives about 29.0 psia.
  switch (PressureUnit(us)) {
    case TPressureUnit::Bar: return kPsiaPerBar;
    case TPressureUnit::Pa: return kPsiaPerKPa / 1000;
    case TPressureUnit::MPa: return kPsiaPerKPa * 1000;
    case TPressureUnit::Psia: return 1;
    case TPressureUnit::Atm: return kPsiaPerAtm;
    default: return kPsiaPerKPa;
  }
}

// 1000 when the user's energies are in J.
Extended JoulesPerEnergyUnit(const TUnitSystem& us) { return EnergyInJoules(us) ? 1000 : 1; }

}  // namespace

void UserToSIUnits(int32_t kind, Extended& x) {
  // Kinds above 18 pass through unchanged, as do negative ones, which match no case below.
  if (!PropertyUnits.PropertyUnitConversion || kind > 18) return;
  const auto& us = UnitSystem;
  if (IsTemperature(kind)) {
    // The offset is added before scaling: 212 F becomes (212 + 459.67) / 1.8 = 373.15 K.
    if (us.English)
      x = us.AbsTemperature ? x / 1.8L : (x + 459.67L) / 1.8L;
    else if (!us.AbsTemperature)
      x = x + 273.15L;
    return;
  }
  // Pressure is settled before the English test because PressureUnit alone picks its factor; kPa
  // values skip the multiplication and stay exact.
  if (kind == 2) {
    if (PressureUnit(us) != TPressureUnit::KPa) x = x * KPaPerPressureUnit(us);
    return;
  }
  if (!us.English) {
    // Only energies and entropy depend on the energy unit, so 2500 J/kg becomes 2.5 kJ/kg; other
    // SI values need no change.
    if (EnergyInJoules(us) && kind >= 3 && kind <= 5) x = x / 1000;
    return;
  }
  switch (kind) {
    case 3: case 4: x = x * 2.326L; break;
    case 5: x = x * 4.18689L; break;
    case 6: x = x * 0.06242797L; break;
    // Density is the inverse of the volume in kind 6, so the same factor divides: 62.42797
    // lb_m/ft^3 gives 1000 kg/m^3.
    case 15: x = x / 0.06242797L; break;
    case 16: x = x / 0.06852176L; break;
    case 18: x = x * 0.3048L; break;
    default: break;
  }
}

void SIToUserUnits(int32_t kind, Extended& x) {
  if (!PropertyUnits.PropertyUnitConversion || kind > 18) return;
  const auto& us = UnitSystem;
  if (IsTemperature(kind)) {
    // Scales first and then shifts, the reverse of UserToSIUnits: 373.15 K gives 671.67 - 459.67 =
    // 212 F.
    if (us.English)
      x = us.AbsTemperature ? x * 1.8L : x * 1.8L - 459.67L;
    else if (!us.AbsTemperature)
      x = x - 273.15L;
    return;
  }
  if (kind == 2) {
    if (PressureUnit(us) != TPressureUnit::KPa) x = x / KPaPerPressureUnit(us);
    return;
  }
  if (!us.English) {
    // Kind 8 is left out on purpose of the J scaling: GetUnitsLabel names it in kJ for every SI
    // system.
    if (EnergyInJoules(us) && kind >= 3 && kind <= 5) x = x * 1000;
    return;
  }
  switch (kind) {
    case 3: case 4: x = x / 2.326L; break;
    // Kinds 8, 9 and 10 have factors in this direction only; UserToSIUnits passes them unchanged.
    case 5: case 8: x = x / 4.18689L; break;
    case 6: x = x / 0.06242797L; break;
    case 9: x = x * 2419.1L; break;
    case 10: x = x * 0.57782L; break;
    case 15: x = x * 0.06242797L; break;
    case 16: x = x * 0.06852176L; break;
    case 18: x = x / 0.3048L; break;
    default: break;
  }
}

void UserToEnglishUnits(int32_t kind, Extended& x, Extended molarMass) {
  const auto& us = UnitSystem;
  int32_t k = std::abs(kind);
  // Molar values are brought to unit mass first, since the factors below are per mass;
  // EnglishToUserUnits multiplies back as its last step.
  if (k >= 3 && k <= 6 && us.Molar) x = x / molarMass;
  switch (k) {
    case 1:
      // Kind 1 asks for Rankine and -1 for Fahrenheit: 25 C becomes 536.67 or 77.
      if (kind > 0) {
        if (us.English)
          x = us.AbsTemperature ? x : x + 459.67L;
        else
          x = us.AbsTemperature ? 1.8L * x : 1.8L * x + 32 + 459.67L;
        // The error code is only set, never cleared, and x keeps its converted value, so the
        // caller has to check the code.
        if (x < 0) Err.CalcErrorCode = kErrNegativeT;
      } else {
        if (us.English)
          x = us.AbsTemperature ? x - 459.67L : x;
        else
          x = us.AbsTemperature ? 1.8L * x - 459.67L : 1.8L * x + 32;
        // Absolute zero on the Fahrenheit scale, the same limit as 0 in the Rankine branch.
        if (x < -459.67L) Err.CalcErrorCode = kErrNegativeT;
      }
      break;
    case 2:
      x = x * PsiaPerPressureUnit(us);
      if (x < 0) Err.CalcErrorCode = kErrNegativeP;
      break;
    // Dividing by 1000 turns J into kJ before the factor applies, so 1000 J/kg gives 0.42992
    // Btu/lb_m.
    case 3: case 4: if (!us.English) x = x * 0.42992L / JoulesPerEnergyUnit(us); break;
    case 5: if (!us.English) x = x * 0.238846L / JoulesPerEnergyUnit(us); break;
    case 6: if (!us.English) x = x * 16.01846L; break;
    case 18: if (!us.English) x = x / 0.3048L; break;
    default: break;
  }
}

namespace {

// The flag tells which scale x is on, not which is wanted: 536.67 with it and 77 without it both
// give 25 C.
Extended TemperatureFromEnglish(const TUnitSystem& us, bool rankine, Extended x) {
  if (rankine) {
    if (us.English) return us.AbsTemperature ? x : x - 459.67L;
    return us.AbsTemperature ? x / 1.8L : x / 1.8L - 273.15L;
  }
  if (us.English) return us.AbsTemperature ? x + 459.67L : x;
  return us.AbsTemperature ? (x - 32) / 1.8L + 273.15L : (x - 32) / 1.8L;
}

// Btu/lbm, Btu/lbm-R and ft3/lbm (`kind` 3 to 6) into the user's SI unit,
// `joules` per the user's energy unit.
Extended SpecificFromEnglish(int32_t kind, Extended x, Extended joules) {
  // Callers pass only 3 to 6, as any other kind would be converted as a volume.
  switch (kind) {
    case 3:
    case 4:
      return x / 0.42992L * joules;
    case 5:
      return x / 0.238846L * joules;
    default:
      return x / 16.01846L;
  }
}

}  // namespace

void EnglishToUserUnits(int32_t kind, Extended& x, Extended molarMass) {
  const auto& us = UnitSystem;
  int32_t k = std::abs(kind);
  switch (k) {
    case 1:
      x = TemperatureFromEnglish(us, kind > 0, x);
      break;
    case 2:
      x = x / PsiaPerPressureUnit(us);
      break;
    case 3:
    case 4:
    case 5:
    case 6:
      if (!us.English) x = SpecificFromEnglish(k, x, JoulesPerEnergyUnit(us));
      break;
    case 9:
      // For kinds 9 and 10 a positive sign means x is in SI units and changes for English users; a
      // negative sign means x is in English units and changes for SI users.
      if (kind > 0) { if (us.English) x = x * 2419.1L; }
      else if (!us.English) x = x / 2419.1L;
      break;
    case 10:
      if (kind > 0) { if (us.English) x = x * 0.5778L; }
      else if (!us.English) x = x / 0.5778L;
      break;
    case 18: if (!us.English) x = x * 0.3048L; break;
    default: break;
  }
  if (k >= 3 && k <= 6 && us.Molar) x = x * molarMass;
}

// Does for kinds 1 to 6 what EnglishToUserUnits does one at a time, looking up the energy unit
// once. Kind k sits at index k - 1, and the last entry, index 6, is left as it is.
void EnglishStateToUserUnits(bool rankine, std::array<Extended, 7>& values, Extended molarMass) {
  const auto& us = UnitSystem;
  values[0] = TemperatureFromEnglish(us, rankine, values[0]);
  values[1] = values[1] / PsiaPerPressureUnit(us);
  if (!us.English) {
    const Extended joules = JoulesPerEnergyUnit(us);
    for (int32_t k = 3; k <= 6; ++k) values[k - 1] = SpecificFromEnglish(k, values[k - 1], joules);
  }
  if (us.Molar)
    for (int32_t k = 3; k <= 6; ++k) values[k - 1] = values[k - 1] * molarMass;
}

// Brings a quotient of user energies to the kJ that kind 8 is labelled with: 4186 J/kg-K becomes
// 4.186.
Extended SpecificHeatFromUserEnergies(Extended perDegree) {
  return EnergyInJoules(UnitSystem) ? perDegree / 1000 : perDegree;
}

// A temperature difference takes the scale but no offset, so 10 K is a step of 18 F or R.
Extended UserTemperatureStep(Extended kelvin) {
  return UnitSystem.English ? kelvin * 1.8L : kelvin;
}

std::string GetUnitsLabel(int32_t kind) {
  const auto& us = UnitSystem;
  bool e = us.English, m = us.Molar;
  switch (kind) {
    case 1: case 11: case 12:
      return e ? (us.AbsTemperature ? "R" : "F") : (us.AbsTemperature ? "K" : "C");
    case 2: return PressureUnitName(us);
    case 3: case 4:
      if (e) return m ? "Btu/lbmol" : "Btu/lb_m";
      return EnergyUnitName(us) + std::string(m ? "/kmol" : "/kg");
    case 5:
      if (e) return m ? "Btu/lbmol-R" : "Btu/lb_m-R";
      return EnergyUnitName(us) + std::string(m ? "/kmol-K" : "/kg-K");
    case 6: return e ? (m ? "ft^3/lbmol" : "ft^3/lb_m") : (m ? "m^3/kmol" : "m^3/kg");
    case 8: return e ? (m ? "Btu/lbmol-R" : "Btu/lb_m-R") : (m ? "kJ/kmol-K" : "kJ/kg-K");
    case 9: return e ? "lb_m/ft-hr" : "kg/m-s";
    case 10: return e ? "Btu/hr-ft-R" : "W/m-K";
    case 15: return e ? (m ? "lbmol/ft^3" : "lb_m/ft^3") : (m ? "kmol/m^3" : "kg/m^3");
    case 16: return e ? "lb_f/ft" : "N/m";
    case 17: return e ? "lb_m/lbmol" : "kg/kmol";
    case 18: return e ? "ft/s" : "m/s";
    // Kinds without a unit here, such as 7, give an empty label.
    default: return {};
  }
}

}  // namespace kyv
