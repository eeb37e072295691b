// The derived properties of the high-accuracy fluids: finite differences
// of the state solver's results in the user's units, surface tension,
// acentric factor and fugacity.

#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/number_format.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"

namespace kyv {

namespace {

constexpr int32_t kErrNotForPrandtl = 117;
constexpr int32_t kErrOnlyTemperature = 136;
constexpr int32_t kErrTemperatureRange = 137;
constexpr int32_t kErrNoDataHere = 142;
constexpr int32_t kErrTwoPhase = 214;
constexpr int32_t kErrNoData = 215;
constexpr int32_t kContextSpecHeat = 139;
constexpr int32_t kContextVolExp = 347;
constexpr int32_t kContextSoundSpeed = 367;

bool TwoPhase(Extended x) { return x > 0.001L && x < 0.999L; }

std::string Format(int digits, Extended value) {
  return FormatValue(PackDisplayFormat(kStyleAutomatic, digits), value);
}

}  // namespace

// Keeps the caller's input codes, inputs and state across the extra solves
// of a finite difference: a later getter still finds the caller's state.
class TSavedCall {
 public:
  TSavedCall(THighAccuracyFluid& f, TPropertyInputs& in)
      : f_(f), in_(in), inputs_(in), codes_(f.InputCodes), count_(f.InputCount),
        state_(HighAccuracyLastState()) {}
  ~TSavedCall() {
    f_.InputCodes = codes_;
    f_.InputCount = count_;
    in_ = inputs_;
    if (restoreState_) HighAccuracyLastState() = state_;
  }
  TSavedCall(const TSavedCall&) = delete;
  TSavedCall& operator=(const TSavedCall&) = delete;
  void KeepNewState() { restoreState_ = false; }

 private:
  THighAccuracyFluid& f_;
  TPropertyInputs& in_;
  TPropertyInputs inputs_;
  std::array<int32_t, 3> codes_;
  int32_t count_;
  TLastState state_;
  bool restoreState_ = true;
};

bool THighAccuracyFluid::SolveInputs(TPropertyInputs& in) {
  SolveHighAccuracyState(*this, InputCount, DerivedOutputCode(), InputCodes[0], InputCodes[1], in[0],
                         in[1]);
  return Err.CalcErrorCode <= 0;
}

Extended THighAccuracyFluid::GetAt(int32_t code, int32_t code1, Extended v1, int32_t code2,
                                   Extended v2, Extended& x) {
  InputCount = 2;
  InputCodes = {code1, code2, 0};
  TPropertyInputs in{v1, v2, 0};
  Extended value = 999;
  switch (code) {
    case 3: value = Enthalpy(in); break;
    case 4: value = IntEnergy(in); break;
    default: value = Volume(in); break;
  }
  x = HighAccuracyLastState()[6];
  return value;
}

// The saturated ends are differentiated just inside their own phase.
static Extended NudgedPressure(Extended P, Extended x) {
  if (x >= 0 && x <= 0.001L) return 1.01L * P;
  if (x >= 0.99L && x <= 1) return 0.99L * P;
  return P;
}

Extended THighAccuracyFluid::SpecHeat(TPropertyInputs& in) {
  if (CheckOnly) return 1;
  if (!SolveInputs(in)) return -1;
  TSavedCall saved(*this, in);
  const TLastState& s = HighAccuracyLastState();
  if (TwoPhase(s[6])) {
    SetError(kErrTwoPhase, "SpecHeat", Format(4, s[6]));
    Err.CalcErrorContext = kContextSpecHeat;
    return -1;
  }
  const Extended T = s[0], P = NudgedPressure(s[1], s[6]);
  NoRangeCheck = 0;
  Extended x1, x2, x3;
  const Extended h1 = GetAt(3, 1, T, 2, P, x1);
  const Extended h2 = GetAt(3, 1, T - 0.001L, 2, P, x2);
  if (x1 == x2) return SpecificHeatFromUserEnergies((h1 - h2) / 0.001L);
  const Extended h3 = GetAt(3, 1, T + 0.001L, 2, P, x3);
  return SpecificHeatFromUserEnergies((h3 - h1) / 0.001L);
}

Extended THighAccuracyFluid::Cv(TPropertyInputs& in) {
  SpecHeat(in);
  Err.MessageArgs[0] = "Cv";
  if (Err.CalcErrorCode > 0) return -1;
  return CalcCv(in);
}

Extended THighAccuracyFluid::CalcCv(TPropertyInputs& in) {
  TSavedCall saved(*this, in);
  NoRangeCheck = 0;
  if (CheckOnly || Err.CalcErrorCode > 0) return -999;
  const TLastState& s = HighAccuracyLastState();
  auto quality = [](Extended q) { return q < 1e-6L ? Extended(-100) : q; };
  const Extended u1 = s[3], x = quality(s[6]), v = s[5], T = s[0];
  Extended Tk = T;
  UserToSIUnits(1, Tk);
  const Extended dT = std::fabs(Tk - CritTemperature) < 10 ? 0.01L : 0.1L;
  const bool byQuality = std::fabs(x) < 0.001L;
  const int32_t code2 = byQuality ? 7 : 6;
  const Extended v2 = byQuality ? 0 : v;
  Extended x2, x3;
  const Extended u2 = GetAt(4, 1, T - dT, code2, v2, x2);
  if (quality(x2) != x) {
    const Extended u3 = GetAt(4, 1, T + dT, code2, v2, x3);
    return SpecificHeatFromUserEnergies((u3 - u1) / dT);
  }
  return SpecificHeatFromUserEnergies((u1 - u2) / dT);
}

// In a compile-time check the inputs' values are not known yet: VolExpCoef
// and Fugacity check the input pair only, where a solve of placeholder
// values would refuse a sound model.
Extended THighAccuracyFluid::VolExpCoef(TPropertyInputs& in) {
  if (!SolveInputs(in)) return -1;
  if (CheckOnly) return -1;
  TSavedCall saved(*this, in);
  const TLastState& s = HighAccuracyLastState();
  if (TwoPhase(s[6])) {
    SetError(kErrTwoPhase, "VolExpCoef", Format(4, s[6]));
    Err.CalcErrorContext = kContextVolExp;
    return -1;
  }
  const Extended T = s[0], P = NudgedPressure(s[1], s[6]);
  NoRangeCheck = 0;
  Extended x1, x2, x3;
  const Extended rho1 = 1 / GetAt(6, 1, T, 2, P, x1);
  const Extended rho2 = 1 / GetAt(6, 1, T - 0.001L, 2, P, x2);
  if (x1 == x2) return -(1 / rho1) * (rho1 - rho2) / 0.001L;
  const Extended rho3 = 1 / GetAt(6, 1, T + 0.001L, 2, P, x3);
  return (1 / rho1) * (rho1 - rho3) / 0.001L;
}

Extended THighAccuracyFluid::SoundSpeed(TPropertyInputs& in) {
  const Extended cp = SpecHeat(in);
  Err.MessageArgs[0] = "SoundSpeed";
  if (Err.CalcErrorCode > 0) return -1;
  const Extended cv = CalcCv(in);
  if (CheckOnly) return 1;
  if (!SolveInputs(in)) return -1;
  TSavedCall saved(*this, in);
  const TLastState& s = HighAccuracyLastState();
  if (TwoPhase(s[6])) {
    SetError(kErrTwoPhase, "SoundSpeed", Format(4, s[6]));
    Err.CalcErrorContext = kContextSoundSpeed;
    return -1;
  }
  const Extended T = s[0], v = s[5], P = NudgedPressure(s[1], s[6]);
  NoRangeCheck = 0;
  // A step of 0.1 kPa (0.1 psia in English units) whatever the user's
  // pressure unit: 0.1 bar or atm would put the difference quotient's error
  // near 1 % at atmospheric pressure, and 0.1 MPa would be no derivative.
  const Extended base = (UnitSystem.English ? 6.894758L : 1) / KPaPerPressureUnit(UnitSystem);
  const Extended dP = P < base ? P / 100 : 0.1L * base;
  Extended x1, x2, x3;
  const Extended v1 = GetAt(6, 1, T, 2, P + dP, x1);
  const Extended v2 = GetAt(6, 1, T, 2, P - dP, x2);
  Extended dPdv;
  auto slope = [&](Extended span, Extended a, Extended b) {
    if (std::fabs(b - a) < 1e-12L) {
      SetError(kErrNoDataHere, "SoundSpeed");
      return -P / v;
    }
    return span / (a - b);
  };
  if (x1 == x2) {
    dPdv = slope(2 * dP, v1, v2);
  } else {
    const Extended v3 = GetAt(6, 1, T, 2, P + 2 * dP, x3);
    dPdv = slope(dP, v3, v1);
  }
  Extended c;
  if (!UnitSystem.English) {
    c = std::sqrt(-v * v * dPdv * cp / cv * 1000 * KPaPerPressureUnit(UnitSystem));
  } else {
    if (PressureIsBarOrAtm(UnitSystem)) dPdv *= 101.325L / 6.894758L;
    c = std::sqrt(-v * v * dPdv * cp / cv * 144 * 32.17L);
    UserToSIUnits(18, c);
  }
  if (UnitSystem.Molar) c /= std::sqrt(MolWeight);
  SIToUserUnits(18, c);
  return c;
}

Extended THighAccuracyFluid::Prandtl(TPropertyInputs& in) {
  Err.MessageArgs[0] = "Prandtl";
  if (CheckOnly) return -999;
  if (InputCount != 2) {
    Err.CalcErrorCode = kErrNotForPrandtl;
    return -999;
  }
  Extended mu = 0, cp = 0, k = 0;
  if (Err.CalcErrorCode <= 0) mu = Viscosity(in);
  if (Err.CalcErrorCode <= 0) cp = SpecHeat(in);
  if (Err.CalcErrorCode <= 0) k = Conductivity(in);
  if (Err.CalcErrorCode > 0) return -999;
  if (!UnitSystem.English) k /= 1000;
  if (UnitSystem.Molar) cp /= MolWeight;
  return mu * cp / k;
}

Extended THighAccuracyFluid::SurfaceTension(TPropertyInputs& in) {
  if (SurfTensionTMin < 0) {
    SetError(kErrNoData, "Surface tension");
    return -999;
  }
  if (InputCount != 1 || InputCodes[0] != 1) {
    SetError(kErrOnlyTemperature, "SurfaceTension");
    return -999;
  }
  if (CheckOnly) return -999;
  Extended T = in[0];
  UserToSIUnits(1, T);
  if (T < SurfTensionTMin || T > SurfTensionTMax) {
    SetError(kErrTemperatureRange,
             Format(3, SurfTensionTMin) + " K < T < " + Format(3, SurfTensionTMax) + " K",
             Format(3, T) + " K", "");
    if (HelpId >= 1) Err.CalcErrorContext = HelpId;
    return -999;
  }
  const Extended base = 1 - T / CritTemperature;
  Extended sigma = 0;
  for (int i = 0; i < 3; ++i)
    if (base > 0) sigma += SurfTensionCoef[i] * std::pow(base, SurfTensionExp[i]);
  SIToUserUnits(16, sigma);
  return sigma;
}

Extended THighAccuracyFluid::AcentricFactor() {
  const Extended w = -1 - std::log10(EquilibriumPressure(0.7L * CritTemperature, 0) / CritPressure);
  return w < 0 ? 0 : w;
}

Extended THighAccuracyFluid::Fugacity(TPropertyInputs& in) {
  if (!SolveInputs(in)) return -999;
  if (CheckOnly) return 1;
  TSavedCall saved(*this, in);
  saved.KeepNewState();
  const TLastState& s = HighAccuracyLastState();
  const Extended T = s[0], h = s[2], entropy = s[4];
  Extended P0 = 0.001L;
  SIToUserUnits(2, P0);
  InputCount = 2;
  InputCodes = {1, 2, 0};
  TPropertyInputs ref{T, P0, 0};
  if (!SolveInputs(ref)) return -999;
  const Extended h0 = s[2], s0 = s[4];
  Extended R = GasConstant;
  SIToUserUnits(5, R);
  if (!UnitSystem.Molar) R /= MolWeight;
  Extended Tabs = T;
  UserToSIUnits(1, Tabs);
  if (UnitSystem.English) Tabs *= 1.8L;
  return P0 * std::exp(((h - h0) / Tabs - (entropy - s0)) / R);
}

}  // namespace kyv
