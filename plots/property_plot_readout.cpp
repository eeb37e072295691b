// The state under the crosshair of a property plot, computed by the plot's
// substance in the plot's own unit system.

#include "plots/property_plot_readout.h"

#include <cmath>

#include "compiler/substance_factory.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "core/property_units.h"
#include "core/text_letters.h"
#include "core/unit_system.h"
#include "plots/plot_readout.h"
#include "substances/basic/substance.h"

namespace kyv {

namespace {

// Restores the unit system and the conversion flag and releases the object
// however the readout ends.
struct TReadoutScope {
  // Members are set in declaration order, so both settings are copied before Object is created,
  // and the destructor also puts back anything its creation changed in them.
  TUnitSystem SavedUnits = UnitSystem;
  bool SavedConversion = PropertyUnits.PropertyUnitConversion;
  SubstancePtr Object;
  explicit TReadoutScope(int32_t substance) : Object(CreateFluidObject(substance)) {}
  // A copy would restore the saved settings a second time at its own end.
  TReadoutScope(const TReadoutScope&) = delete;
  TReadoutScope& operator=(const TReadoutScope&) = delete;
  ~TReadoutScope() {
    // Cleared rather than restored, so that an error met while reading out is not taken for one of
    // the next calculation. Object is released after this body, with the old units already back.
    Err.CalcErrorCode = 0;
    PropertyUnits.PropertyUnitConversion = SavedConversion;
    UnitSystem = SavedUnits;
  }
};

// The codes serve twice: they tell a routine what each input value is, and they pick the unit text
// after a printed value. kW is used only as an input code.
enum : int32_t { kT = 1, kP = 2, kH = 3, kS = 5, kV = 6, kW = 13 };

std::string Auto4(Extended v) { return FormatValue(PackDisplayFormat(kStyleAutomatic, 4), v); }
std::string Fixed(int32_t digits, Extended v) {
  return FormatNumber(PackDisplayFormat(kStyleFixed, digits), v);
}

}  // namespace

// The plot's units go into the global UnitSystem first; then the kind decides which properties x
// and y are, and the others are appended one by one. One that fails is left out and the next is
// still tried, except where a case breaks off early.
void PropertyReadoutValues(int32_t substance, int32_t kind, std::string& text, Extended x,
                           Extended y, const TMPR& plot) {
  // Construction may throw too; the scope then never existed and nothing changed.
  TReadoutScope scope(substance);
  try {
    if (!scope.Object) return;
    TSubstance& f = *scope.Object;
    Err.CalcErrorCode = 0;
    PropertyUnits.PropertyUnitConversion = true;
    const uint8_t bits = plot.Descriptor.PropPlotOptions;
    // Bit 1 says the plot recorded its units; without it the current ones stand. Bits 2, 4 and 8
    // are inverted: 11 = 1+2+8 gives English 0, AbsTemperature 1 and Molar 0, and with 16 clear a
    // current kPa becomes bar.
    if (bits & 1) {
      UnitSystem.English = (bits & 2) ? 0 : 1;
      UnitSystem.AbsTemperature = (bits & 4) ? 0 : 1;
      UnitSystem.Molar = (bits & 8) ? 0 : 1;
      // One bit tells kPa (psia) from the rest; the rest keep the current
      // code, the unit the plot was most likely drawn in.
      const bool kPaOrPsia = (bits & 16) != 0;
      if (kPaOrPsia)
        UnitSystem.PressureCode = kPressureKPa;
      else if (UnitSystem.PressureCode == kPressureKPa || UnitSystem.English)
        UnitSystem.PressureCode = kPressureBar;
    }
    f.CheckOnly = false;
    f.InputCount = 2;
    TPropertyInputs in{};
    auto inputs = [&](int32_t c1, Extended v1, int32_t c2, Extended v2) {
      f.InputCodes = {c1, c2, 0};
      in = {v1, v2, 0};
    };
    // The answer comes as a number, so it is rounded before the test: 0.9 counts as ideal, 0.2
    // does not.
    const bool ideal = std::nearbyint(static_cast<double>(f.IsIdealGas())) != 0;
    // Calls one routine; false when it reported an error.
    auto value = [&](Extended (TSubstance::*routine)(TPropertyInputs&), Extended& v,
                     bool oneInput = false) {
      Err.CalcErrorCode = 0;
      // With one input only the first of the pair counts, so a case that uses this must list that
      // property first.
      if (oneInput) f.InputCount = 1;
      // Routines take their inputs by non-const reference; the copy keeps `in` unchanged for the
      // next one.
      TPropertyInputs copy = in;
      v = (f.*routine)(copy);
      f.InputCount = 2;
      return Err.CalcErrorCode == 0;
    };
    auto append = [&](const char* label, Extended (TSubstance::*routine)(TPropertyInputs&),
                      int32_t units, bool oneInput = false) {
      Extended v = 0;
      if (!value(routine, v, oneInput)) return false;
      text += label + Auto4(v) + " " + ReadoutUnitsLabel(units);
      return true;
    };
    auto quality = [&]() {
      Extended v = 0;
      // Only a quality within 0..1 is shown: 0.25 is printed, 1.2 is not.
      if (value(&TSubstance::Quality, v) && v >= 0 && v <= 1) text += "   x=" + Auto4(v);
    };
    // On (T, s) and (T, v) diagrams an ideal gas's enthalpy needs T alone,
    // and it has no quality.
    auto enthalpyAndQuality = [&]() {
      append("   h=", &TSubstance::Enthalpy, kH, ideal);
      if (!ideal) quality();
    };
    switch (kind) {
      case -11: case -13:
        inputs(kT, y, kS, x);
        append("   P=", &TSubstance::Pressure, kP);
        enthalpyAndQuality();
        append("   v=", &TSubstance::Volume, kV);
        break;
      case -21: case -23:
        inputs(kT, y, kV, x);
        append("   P=", &TSubstance::Pressure, kP);
        enthalpyAndQuality();
        append("   s=", &TSubstance::Entropy, kS);
        break;
      case -31: case -33:
        inputs(kP, y, kV, x);
        append("   T=", &TSubstance::Temperature, kT);
        append("   h=", &TSubstance::Enthalpy, kH);
        if (!ideal) quality();
        append("   s=", &TSubstance::Entropy, kS);
        break;
      case -41: case -43:
        // h comes first because an ideal gas's temperature is asked from the first input alone.
        inputs(kH, x, kP, y);
        append("   T=", &TSubstance::Temperature, kT, ideal);
        append("   v=", &TSubstance::Volume, kV);
        if (!ideal) quality();
        append("   s=", &TSubstance::Entropy, kS);
        break;
      case -61: case -63:
        inputs(kH, y, kS, x);
        // Without a temperature the remaining properties are not tried.
        if (!append("   T=", &TSubstance::Temperature, kT, ideal)) break;
        append("   P=", &TSubstance::Pressure, kP);
        append("   v=", &TSubstance::Volume, kV);
        if (!ideal) quality();
        break;
      case -71: case -73:
        inputs(kT, y, kH, x);
        if (!append("   P=", &TSubstance::Pressure, kP)) break;
        append("   v=", &TSubstance::Volume, kV);
        quality();
        append("   s=", &TSubstance::Entropy, kS);
        break;
      case -51: {
        // The chart's pressure is the first curve's parameter; with no curve, -1 ends the readout.
        const Extended p = plot.Curves.empty() ? -1 : plot.Curves.front().ParameterValue;
        if (p < 0) break;
        f.InputCount = 3;
        f.InputCodes = {kT, kW, kP};
        in = {x, y, p};
        Err.CalcErrorCode = 0;
        TPropertyInputs copy = in;
        const Extended rh = f.RelHum(copy);
        // Tested before the text is replaced, so a point outside 0..1 relative humidity leaves it
        // as it was.
        if (Err.CalcErrorCode != 0 || rh > 1 || rh < 0) break;
        // `value` would set InputCount back to 2, and these routines need all three inputs.
        auto get = [&](Extended (TSubstance::*routine)(TPropertyInputs&), Extended& v) {
          Err.CalcErrorCode = 0;
          TPropertyInputs c = in;
          v = (f.*routine)(c);
          return Err.CalcErrorCode == 0;
        };
        text = "T=" + Fixed(1, x) + " " + ReadoutUnitsLabel(kT) + "   w=" + Auto4(y) + " ";
        text += "   rh=" + Fixed(3, rh);
        Extended v = 0;
        if (get(&TSubstance::Enthalpy, v)) text += "   h=" + Auto4(v) + " " + ReadoutUnitsLabel(kH);
        if (get(&TSubstance::WetBulb, v)) text += "   WB=" + Fixed(1, v) + " " + ReadoutUnitsLabel(kT);
        if (get(&TSubstance::DewPoint, v)) text += "   DP=" + Fixed(1, v) + " " + ReadoutUnitsLabel(kT);
        if (get(&TSubstance::Volume, v)) text += "   v=" + Auto4(v) + " " + ReadoutUnitsLabel(kV);
        break;
      }
      default:
        break;
    }
  } catch (...) {
    // A failed property routine ends the readout; what was shown stays.
  }
  // Reached after a caught failure too, but not when no object was made.
  text = CutToCharacters(std::move(text), kMessageLength);
}

}  // namespace kyv
