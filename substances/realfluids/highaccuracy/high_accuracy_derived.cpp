// The derived properties of the high-accuracy fluids: finite differences
// of the state solver's results in the user's units, surface tension,
// acentric factor and fugacity.

#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/basic/core/derived_properties.h"
#include "substances/basic/core/pair_inputs.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"

namespace kyv {

namespace {

constexpr int32_t kContextSpecHeat = 139;
constexpr int32_t kContextVolExp = 347;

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

// The equation gives cp, cv, w and beta at one (T, rho) exactly: no solve
// at a neighbouring state, which near the saturation line would land in the
// other phase (or beyond the pressure limit) and difference across it.
THighAccuracyFluid::TDerivedValues THighAccuracyFluid::DerivedOfLastState() {
  const TLastState& s = HighAccuracyLastState();
  Extended T = s[0], v = s[5];
  const Extended x = s[6];
  UserToSIUnits(1, T);
  UserToSIUnits(6, v);
  if (UnitSystem.Molar) v /= MolWeight;
  Extended rho = 1 / v;
  // A saturated end within the quality the two-phase refusal lets through is
  // differentiated on its own phase's side of the line.
  if (x >= 0 && x <= 0.001L) rho = EquilibriumLiquidDensity(T);
  if (x >= 0.999L && x <= 1) rho = EquilibriumVaporDensity(T);
  Extended tau = CritTemperature / T;
  if (tau == 1.0L) tau = 0.999999L;
  TPhiResult i, r;
  AllParts(tau, rho * CritVolume, i, r);
  const Extended delta = rho * CritVolume;
  const Extended cvR = -tau * tau * (i.TT + r.TT);
  const Extended a = 1 + delta * r.D - delta * tau * r.DT;      // (dP/dT)_rho / (rho R)
  const Extended b = 1 + 2 * delta * r.D + delta * delta * r.DD;  // (dP/drho)_T / (R T)
  TDerivedValues d;
  d.cv = R() * cvR;
  d.cp = R() * (cvR + a * a / b);
  d.w2 = 1000 * R() * T * (b + a * a / cvR);
  d.beta = a / (b * T);
  return d;
}

namespace {

// A heat capacity in kJ/(kg K) in the user's units (molar on a molar basis).
Extended HeatCapacityInUserUnits(Extended c, Extended molWeight) {
  if (UnitSystem.Molar) c *= molWeight;
  SIToUserUnits(8, c);
  return c;
}

}  // namespace

// The derived properties of the equation: cp, cv, w and beta of the state
// the inputs fix, from its derivatives there (DerivedOfLastState).
struct THighAccuracyFluid::TProperties {
  // cv of the state SpecHeat left in the record.
  static Extended CalcCv(THighAccuracyFluid& f, TPropertyInputs&) {
    f.NoRangeCheck = 0;
    if (f.CheckOnly || Err.CalcErrorCode > 0) return -999;
    return HeatCapacityInUserUnits(f.DerivedOfLastState().cv, f.MolWeight);
  }

  static Extended SpecHeat(THighAccuracyFluid& f, TPropertyInputs& in) {
    if (f.CheckOnly) return 1;
    if (!f.SolveInputs(in)) return -1;
    const TLastState& s = HighAccuracyLastState();
    if (TwoPhase(s[6])) {
      SetError(kErrTwoPhase, "SpecHeat", Format(4, s[6]));
      Err.CalcErrorContext = kContextSpecHeat;
      return -1;
    }
    return HeatCapacityInUserUnits(f.DerivedOfLastState().cp, f.MolWeight);
  }

  static Extended Cv(THighAccuracyFluid& f, TPropertyInputs& in) {
    f.SpecHeat(in);
    // A two-phase refusal names the function the user called; a range
    // message keeps the range it names.
    if (Err.CalcErrorCode <= 0 || Err.CalcErrorCode == kErrTwoPhase) Err.MessageArgs[0] = "Cv";
    if (Err.CalcErrorCode > 0) return -1;
    return CalcCv(f, in);
  }

  // In a compile-time check the inputs' values are not known yet: VolExpCoef
  // and Fugacity check the input pair only, where a solve of placeholder
  // values would refuse a sound model.
  static Extended VolExpCoef(THighAccuracyFluid& f, TPropertyInputs& in) {
    if (!f.SolveInputs(in)) return -1;
    if (f.CheckOnly) return -1;
    const TLastState& s = HighAccuracyLastState();
    if (TwoPhase(s[6])) {
      SetError(kErrTwoPhase, "VolExpCoef", Format(4, s[6]));
      Err.CalcErrorContext = kContextVolExp;
      return -1;
    }
    Extended beta = f.DerivedOfLastState().beta;  // 1/K
    if (PropertyUnits.PropertyUnitConversion && UnitSystem.English) beta /= 1.8L;
    return beta;
  }

  static Extended SoundSpeed(THighAccuracyFluid& f, TPropertyInputs& in) {
    f.SpecHeat(in);
    if (Err.CalcErrorCode <= 0 || Err.CalcErrorCode == kErrTwoPhase)
      Err.MessageArgs[0] = "SoundSpeed";
    if (Err.CalcErrorCode > 0) return -1;
    if (f.CheckOnly) return 1;
    const TDerivedValues d = f.DerivedOfLastState();
    // Inside the spinodal (a metastable state far past the line) the equation
    // has no real speed of sound.
    if (!(d.w2 > 0) || !std::isfinite(d.w2)) {
      SetError(kErrNotForConditions, "SoundSpeed");
      return -1;
    }
    Extended c = std::sqrt(d.w2);
    SIToUserUnits(18, c);
    return c;
  }

  static Extended Prandtl(THighAccuracyFluid& f, TPropertyInputs& in) {
    Err.MessageArgs[0] = "Prandtl";
    if (f.CheckOnly) return -999;
    if (f.InputCount != 2) {
      Err.CalcErrorCode = kErrNotForPrandtl;
      return -999;
    }
    if (Err.CalcErrorCode > 0) return -999;
    return PrandtlOfState(f, in, f.MolWeight);
  }

  static Extended SurfaceTension(THighAccuracyFluid& f, TPropertyInputs& in) {
    if (f.SurfTensionTMin < 0) {
      SetError(kErrNoData, "Surface tension");
      return -999;
    }
    Extended T;
    if (!SurfaceTensionTemperature(f, in, T)) return -999;
    if (T < f.SurfTensionTMin || T > f.SurfTensionTMax) {
      RefuseTemperatureRange(f.SurfTensionTMin, f.SurfTensionTMax, T);
      if (f.HelpId >= 1) Err.CalcErrorContext = f.HelpId;
      return -999;
    }
    const Extended base = 1 - T / f.CritTemperature;
    Extended sigma = 0;
    for (int i = 0; i < 3; ++i)
      if (base > 0) sigma += f.SurfTensionCoef[i] * std::pow(base, f.SurfTensionExp[i]);
    SIToUserUnits(16, sigma);
    return sigma;
  }

  static Extended Fugacity(THighAccuracyFluid& f, TPropertyInputs& in) {
    if (!f.SolveInputs(in)) return -999;
    if (f.CheckOnly) return 1;
    TSavedCall saved(f, in);
    saved.KeepNewState();
    const TLastState& s = HighAccuracyLastState();
    const Extended T = s[0], h = s[2], entropy = s[4];
    Extended P0 = 0.001L;
    SIToUserUnits(2, P0);
    f.InputCount = 2;
    f.InputCodes = {1, 2, 0};
    TPropertyInputs ref{T, P0, 0};
    if (!f.SolveInputs(ref)) return -999;
    const Extended h0 = s[2], s0 = s[4];
    Extended R = f.GasConstant;
    SIToUserUnits(5, R);
    if (!UnitSystem.Molar) R /= f.MolWeight;
    Extended Tabs = T;
    UserToSIUnits(1, Tabs);
    if (UnitSystem.English) Tabs *= 1.8L;
    return P0 * std::exp(((h - h0) / Tabs - (entropy - s0)) / R);
  }
};

Extended THighAccuracyFluid::DerivedProperty(TDerivedId id, TPropertyInputs& in) {
  return AnswerDerivedProperty<TProperties>(*this, id, in);
}

Extended THighAccuracyFluid::ConstantProperty(TConstantId id) {
  switch (id) {
    case TConstantId::IsIdealGas:
      return 0;
    case TConstantId::MolarMass:
      return MolWeight;
    case TConstantId::AcentricFactor: {
      const Extended w =
          -1 - std::log10(EquilibriumPressure(0.7L * CritTemperature, 0) / CritPressure);
      return w < 0 ? 0 : w;
    }
    default:
      return CriticalInUserUnits(id, {CritTemperature, CritPressure, CritVolume});
  }
}

}  // namespace kyv
