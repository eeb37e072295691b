// Moist air ("AirH2O"): the property calls solved from the psychrometric
// correlations, per unit of dry air.

#include "substances/basic/idealgas/air_h2o.h"

#include <cmath>

#include "core/checked_math.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/basic/core/bracketed_root.h"
#include "substances/basic/core/plot_steps.h"
#include "substances/basic/idealgas/builtin_gases.h"
#include "substances/basic/idealgas/psychrometrics.h"

namespace kyv {

namespace {

constexpr Extended kNotAvailable = -999;
constexpr Extended kDryAirMolarMass = 28.9669L;
constexpr Extended kUniversalR = 8.31434L;

// The secant steps of a search on the specific volume.
constexpr int32_t kVolumeSteps = 25;

// Input codes: positions in "TPHUSVXCKVBDWR".
constexpr int32_t cT = 1, cP = 2, cH = 3, cU = 4, cV = 6, cB = 11, cD = 12, cW = 13, cR = 14;
constexpr uint32_t Bit(int32_t code) { return 1u << code; }

// The inputs of the current operation; the type is not re-entrant.
struct TPsychInputs {
  Extended T = 0, P = 0, W = 0, R = 0, B = 0, D = 0, H = 0, V = 0;
  bool HasT = false, HasP = false, HasW = false, HasR = false, HasB = false, HasD = false,
       HasH = false, HasV = false;
};
TPsychInputs Psych;

struct TBracket {
  bool Bisected = false;
  Extended FNeg = 0, XNeg = 0, FPos = 0, XPos = 0, FPrev = 0, XPrev = 0;
  void Reset(Extended x0, Extended f0) {
    Bisected = false;
    FPos = 0;
    XPos = 9.99e3998L;
    FNeg = 0;
    XNeg = -9.99e3998L;
    XPrev = x0;
    FPrev = f0;
  }
  void Step(int32_t k, Extended& x, Extended f) {
    SecantStep(k, x, f, Bisected, FNeg, XNeg, FPos, XPos, FPrev, XPrev);
  }
};

bool Pending() { return Err.CalcErrorCode > 0; }

std::string KelvinText(Extended userT) {
  Extended k = userT;
  UserToSIUnits(qkTemperature, k);
  return FormatValue(PackDisplayFormat(kStyleAutomatic, 5), k) + " K";
}

Extended SaturationHumRatBefore(Extended t, Extended p);
Extended DewPointOfVapour(Extended pvUser, Extended tUser);

// A wet bulb or a dew point above the dry bulb, or more water than air at
// the dry bulb can hold, goes with no state: refused with the range rather
// than answered with a relative humidity above one or a number from a
// search (message 137, naming the input the dry bulb cannot take).
bool BeyondDryBulb() {
  const TPsychInputs& s = Psych;
  if (!s.HasT) return false;
  const Extended slack = 1e-9L * (1 + std::fabs(s.T));
  auto refuse = [&](const char* what, const std::string& range, Extended given) {
    SetError(kErrTemperatureRange, range, KelvinText(given), what);
    return true;
  };
  // At or below absolute zero there is no state (the dry air's formulas
  // met a logarithm of it). Above zero the value is computed: a solve that
  // starts from a guess of 1 K passes there.
  Extended tk = s.T;
  UserToSIUnits(qkTemperature, tk);
  if (tk <= 0) {
    SetError(kErrNegativeT);
    return true;
  }
  if (s.HasB && s.B > s.T + slack) return refuse(" for the wet bulb", "B <= T = " + KelvinText(s.T), s.B);
  if (s.HasD && s.D > s.T + slack) return refuse(" for the dew point", "D <= T = " + KelvinText(s.T), s.D);
  if (s.HasW && s.HasP) {
    const Extended ws = SaturationHumRatBefore(s.T, s.P);
    if (Pending()) return true;
    if (s.W > ws * (1 + 1e-9L)) {
      const Extended pv = s.P * s.W / (kPsychMassRatio + s.W);
      const Extended dew = DewPointOfVapour(pv, s.T);
      if (!Pending())
        return refuse(" for the humidity ratio", "T >= " + KelvinText(dew) + ", its dew point", s.T);
      // Water that saturates only near the boiling point: the bound is the
      // humidity ratio of saturated air at T.
      ClearError();
      return refuse(" for the humidity ratio",
                    "w <= " + FormatValue(PackDisplayFormat(kStyleAutomatic, 5), ws) + " at T", s.T);
    }
  }
  return false;
}

// Reads the three inputs by the operation's accepted codes. u and v are
// skipped unless `rejectUV`; any other code outside `accepted` raises the
// operation's message. False when the operation ends here.
bool ReadInputs(const TSubstance& object, const TPropertyInputs& in, uint32_t accepted,
                bool rejectUV, int32_t requiresMessage, const char* function = nullptr) {
  Psych = {};
  PropertyUnits.PropertyUnitConversion = true;
  auto fail = [&] {
    if (function) SetError(requiresMessage, function);
    else SetError(requiresMessage);
    return false;
  };
  if (object.InputCount != 3) return fail();
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t code = object.InputCodes[i];
    const Extended value = in[i];
    if ((code == cU || code == cV) && !rejectUV && !(accepted & Bit(code))) continue;
    if (code < 1 || code > 31 || !(accepted & Bit(code))) return fail();
    switch (code) {
      case cT: Psych.T = value; Psych.HasT = true; break;
      case cP: Psych.P = value; Psych.HasP = true; break;
      case cH: Psych.H = value; Psych.HasH = true; break;
      case cB: Psych.B = value; Psych.HasB = true; break;
      case cD: Psych.D = value; Psych.HasD = true; break;
      case cV: Psych.V = value; Psych.HasV = true; break;
      case cW:
        if (value < 0) {
          SetError(kErrNegativeW);
          return false;
        }
        Psych.W = value;
        Psych.HasW = true;
        break;
      case cR:
        if (value < 0 || value > 1) {
          SetError(kErrRelHumRange);
          return false;
        }
        Psych.R = value;
        Psych.HasR = true;
        break;
      default: return fail();
    }
  }
  if (Pending() || object.CheckOnly) return false;
  return !BeyondDryBulb();
}

// Water per unit of dry air on the basis of the unit system: on a molar
// basis the water routines give per kmol of water.
Extended WaterAmount(Extended w) { return UnitSystem.Molar ? w / kPsychMassRatio : w; }

Extended DryAirEnthalpy(Extended t) {
  const Extended h = PsychDryAirEnthalpy(t);
  return UnitSystem.Molar ? h * kDryAirMolarMass : h;
}

Extended SaturationPressure(Extended t) {
  Extended ps = 0;
  PsychSatVaporEnthalpy(ps, t);
  return ps;
}

// The humidity ratio of saturated air at T and P (user units); more water
// than the total pressure can hold is no limit to give.
Extended SaturationHumRatBefore(Extended t, Extended p) {
  const Extended ps = SaturationPressure(t);
  if (Pending()) return 0;
  return ps < p ? kPsychMassRatio * ps / (p - ps) : 1e300L;
}

// The temperature (user units) at which the vapour pressure pv (user units)
// saturates, searched from t.
Extended DewPointOfVapour(Extended pvUser, Extended tUser) {
  Extended pv = pvUser, t = tUser;
  UserToSIUnits(qkPressure, pv);
  UserToSIUnits(qkTemperature, t);
  const Extended dew = PsychSatTemperature(pv, t);
  Extended user = dew;
  SIToUserUnits(qkTemperature, user);
  return user;
}

Extended VapourPressure(Extended p, Extended w) { return p * w / (kPsychMassRatio + w); }
Extended HumidityRatio(Extended p, Extended pv) { return kPsychMassRatio * pv / (p - pv); }

bool VapourBelowTotal(Extended p, Extended pv) {
  if (p > pv) return true;
  SetError(kErrVapourPressure);
  return false;
}

// W from T, P and R; false with 132 when the vapour exceeds the total pressure.
bool HumRatFromRelHum(Extended t, Extended p, Extended r, Extended& w) {
  const Extended pv = r * SaturationPressure(t);
  if (Pending() || !VapourBelowTotal(p, pv)) return false;
  w = HumidityRatio(p, pv);
  return true;
}

// W from T, P and h.
Extended HumRatFromEnthalpy(Extended t, Extended h) {
  Extended ps = 0;
  const Extended hg = PsychSatVaporEnthalpy(ps, t);
  const Extended water = (h - DryAirEnthalpy(t)) / hg;
  return UnitSystem.Molar ? water * kPsychMassRatio : water;
}

Extended EnthalpyTPW(Extended t, Extended w) {
  Extended ps = 0;
  const Extended hg = PsychSatVaporEnthalpy(ps, t);
  return DryAirEnthalpy(t) + WaterAmount(w) * hg;
}

// h at T and P with the given humidity (W, or R when `byR`).
Extended EnthalpyAt(Extended t, Extended p, bool byR, Extended humidity) {
  Extended w = humidity;
  if (byR && !HumRatFromRelHum(t, p, humidity, w)) return 0;
  return EnthalpyTPW(t, w);
}

Extended UserTemperature(Extended kelvin) { return SIToUser(qkTemperature, kelvin); }
Extended Kelvin(Extended t) { return UserToSI(qkTemperature, t); }
Extended KPa(Extended p) { return UserToSI(qkPressure, p); }

// A temperature difference of `kelvin` in the user's unit.
Extended UserDifference(Extended kelvin) { return UnitSystem.English ? 1.8L * kelvin : kelvin; }

constexpr int32_t kMaxSteps = 25;

Extended TemperatureFromEnthalpy(Extended h, Extended p, bool byR, Extended humidity) {
  Extended x0 = UserTemperature(298);
  Extended f0 = EnthalpyAt(x0, p, byR, humidity) - h;
  for (int32_t raises = 0; f0 < 0 && raises < 10 && !Pending(); ++raises) {
    x0 += 5;
    f0 = EnthalpyAt(x0, p, byR, humidity) - h;
  }
  TBracket bracket;
  bracket.Reset(x0, f0);
  Extended x1 = x0 - 1;
  int32_t k = 1;
  for (;; ++k) {
    const Extended f1 = EnthalpyAt(x1, p, byR, humidity) - h;
    if (Pending()) break;
    bracket.Step(k, x1, f1);
    if (std::fabs(f1) < 1e-7L || k > kMaxSteps) break;
  }
  if (k < kMaxSteps && !Pending()) return x1;
  SetError(kErrStateNoConvergence, "Temperature");
  return kNotAvailable;
}

// Regula falsi (Illinois) on a bracket [lo, hi] with residual(lo) < 0 <
// residual(hi).  Stops on the wet-bulb search's tolerance or when the
// bracket has closed (a jump of the residual rather than a root).
template <class Residual>
Extended RegulaFalsi(Residual&& residual, Extended lo, Extended flo, Extended hi, Extended fhi) {
  TIllinois b{lo, flo, hi, fhi, hi};
  IllinoisSearch(
      b, 200, TSecantFrom::Low, TSlope::Rising,
      [&](Extended x, Extended& f) {
        Extended trial = x;
        f = residual(trial);
        return Pending() || std::fabs(f) < 1e-7L ? TIllinoisTrial::Stop : TIllinoisTrial::Step;
      },
      [](const TIllinois& k, bool) {
        return k.Hi - k.Lo <= 1e-12L * (std::fabs(k.Lo) + std::fabs(k.Hi)) + 1e-15L;
      });
  return b.X;
}

// The wet-bulb residual jumps at the freezing point, where the condensate
// turns from liquid to ice, and the secant can fail to settle beside the
// jump (dry air a few degrees above freezing, whose wet bulb is just below
// it).  The root is then bracketed on each side of the freezing point with
// the condensate of that side: the liquid's when it has one (a wet bulb
// cooling from above stops there and never freezes), else the ice's.  With
// a residual that jumps up across the freezing point the wet bulb is the
// freezing point itself.  `upper` is a temperature at or above the wet bulb
// (the dry bulb, or the search's start).  False when no bracket is found.
template <class Residual>
bool WetBulbByBracket(Residual&& residual, Extended upper, Extended& wetBulb) {
  auto f = [&](Extended x) { return residual(x); };
  const Extended freezing = UserTemperature(273.15L);
  const Extended step = UserDifference(10);
  Extended hi = upper, fhi = f(hi);
  for (int32_t i = 0; i < 20 && !Pending() && fhi < 0; ++i) fhi = f(hi += step);
  if (Pending() || fhi < 0) return false;
  if (hi > freezing) {
    const Extended justAbove = freezing + UserDifference(1e-9L);
    const Extended fl = f(justAbove);
    if (Pending()) return false;
    if (fl <= 0) {
      wetBulb = fl == 0 ? justAbove : RegulaFalsi(residual, justAbove, fl, hi, fhi);
      return true;
    }
    hi = freezing;
    fhi = f(hi);
    if (Pending()) return false;
    if (fhi < 0) {
      wetBulb = freezing;
      return true;
    }
  }
  Extended lo = hi, flo = fhi;
  for (int32_t i = 0; i < 20 && !Pending() && flo >= 0; ++i) flo = f(lo -= step);
  if (Pending() || flo >= 0) return false;
  wetBulb = RegulaFalsi(residual, lo, flo, hi, fhi);
  return true;
}

// The wet-bulb temperature of air at P with its state given by T (when
// `hasT`) or h, and by W (when `hasW`) or R.
Extended WetBulbOf(bool hasT, Extended t, Extended h, Extended p, bool hasW, Extended w,
                   Extended r) {
  Extended x0;
  if (hasT) {
    if (!hasW && !HumRatFromRelHum(t, p, r, w)) return kNotAvailable;
    h = EnthalpyTPW(t, w);
    x0 = t - 1;
  } else {
    x0 = UserTemperature(298);
  }
  const Extended pKPa = KPa(p);
  auto residual = [&](Extended& x) -> Extended {
    Extended ps = 0;
    Extended hg = PsychSatVaporEnthalpy(ps, x);
    // Above the boiling point at P no saturated air exists.
    while (!Pending() && KPa(ps) >= pKPa) {
      x -= UserDifference(10);
      hg = PsychSatVaporEnthalpy(ps, x);
    }
    if (Pending()) return 0;
    const Extended ws = HumidityRatio(p, ps);
    const Extended hs = DryAirEnthalpy(x) + WaterAmount(ws) * hg;
    return hs + WaterAmount(w - ws) * PsychCondensateEnthalpy(x) - h;
  };
  const Extended f0 = residual(x0);
  TBracket bracket;
  bracket.Reset(x0, f0);
  Extended x1 = x0 - 1;
  int32_t k = 1;
  for (;; ++k) {
    const Extended f1 = residual(x1);
    if (Pending()) break;
    bracket.Step(k, x1, f1);
    if (std::fabs(f1) < 1e-7L || k > kMaxSteps) break;
  }
  bool found = k < kMaxSteps && !Pending();
  if (!found && !Pending()) found = WetBulbByBracket(residual, hasT ? t : x0, x1) && !Pending();
  if (found) return hasT && x1 > t ? t : x1;
  SetError(kErrWetBulbNoConvergence);
  return kNotAvailable;
}

Extended TemperatureFromWetBulb(Extended b, Extended p, bool hasW, Extended w, Extended r) {
  auto g = [&](Extended x) { return WetBulbOf(true, x, 0, p, hasW, w, r) - b; };
  Extended x0 = b + 5;
  const Extended f0 = g(x0);
  TBracket bracket;
  bracket.Reset(x0, f0);
  Extended x1 = x0 - 1;
  int32_t k = 1;
  for (;; ++k) {
    Extended f1 = g(x1);
    if (Pending()) {
      // A trial state beyond saturation: try halfway back.
      ClearError();
      x1 = (bracket.XPrev + x1) / 2;
      f1 = g(x1);
    }
    if (Pending()) break;
    bracket.Step(k, x1, f1);
    if (x1 < b) x1 = b + 1e-6L;
    if (std::fabs(f1) < 1e-4L || k > kMaxSteps) break;
  }
  if (k < kMaxSteps && !Pending()) return x1;
  if (std::fabs(bracket.XPos - bracket.XNeg) < 1 && bracket.FPos != bracket.FNeg)
    return bracket.XPos - bracket.FPos * (bracket.XPos - bracket.XNeg) / (bracket.FPos - bracket.FNeg);
  SetError(kErrStateNoConvergence, "Temperature");
  return kNotAvailable;
}

// The dry-bulb temperature from the inputs read: (R, W, P), (B, P, W or R)
// or (h, P, W or R). False when none applies or on an error.
bool SolveTemperature(int32_t requiresMessage) {
  auto& s = Psych;
  if (s.HasR && s.HasW && s.HasP) {
    s.T = PsychTempFromHumRatRelHum(s.P, s.R, s.W);
  } else if (s.HasB && s.HasP && (s.HasW || s.HasR)) {
    s.T = TemperatureFromWetBulb(s.B, s.P, s.HasW, s.W, s.R);
  } else if (s.HasH && s.HasP && (s.HasW || s.HasR)) {
    s.T = TemperatureFromEnthalpy(s.H, s.P, !s.HasW, s.HasW ? s.W : s.R);
  } else {
    SetError(requiresMessage);
    return false;
  }
  if (Pending()) return false;
  s.HasT = true;
  return true;
}

}  // namespace

TAirH2O::TAirH2O() : TIdealGas(TNoInit{}) {
  GasNumber = 0;
  TransportData = nullptr;
  GasMolarMass = kDryAirMolarMass;
  GasConstant = UnitSystem.English ? 1.9858L : kUniversalR;
  if (!UnitSystem.Molar) GasConstant /= GasMolarMass;
  TMin = 0;
  TMax = 0;
}

TSubstance* MakeAirH2O(int32_t) { return new TAirH2O; }

// A mixture of a varying composition: no molar mass, no critical point.
Extended TAirH2O::ConstantProperty(TConstantId id) {
  switch (id) {
    case TConstantId::IsIdealGas:
      return 1.0;
    case TConstantId::MolarMass:
      SetError(kErrMolarMass);
      break;
    default:
      SetError(kErrNoCritical);
      break;
  }
  return kNotAvailable;
}

Extended TAirH2O::NotImplemented(const char* function) {
  SetError(kErrNotImplemented, function);
  return kNotAvailable;
}
Extended TAirH2O::Pressure(TPropertyInputs&) { return NotImplemented("Pressure"); }

bool TAirH2O::ReadPsychInputs(const char* function, const TPropertyInputs& in) {
  constexpr uint32_t accepted = Bit(cT) | Bit(cP) | Bit(cW) | Bit(cR) | Bit(cB) | Bit(cD);
  if (!ReadInputs(*this, in, accepted, false, kErrRequires, function)) return false;
  auto& s = Psych;
  if (s.HasD && s.HasP) {
    s.W = PsychSatHumRat(s.D, s.P);
    s.HasW = true;
  }
  if (s.HasR && s.HasW && s.HasP && !s.HasT) {
    s.T = PsychTempFromHumRatRelHum(s.P, s.R, s.W);
    if (Pending()) return false;
    s.HasT = true;
  }
  if (s.HasT && s.HasP && s.HasB) {
    s.W = PsychHumRatFromWetBulb(s.T, s.B, s.P);
    s.HasW = true;
  }
  if (!(s.HasT && s.HasP && (s.HasR || s.HasW))) {
    SetError(kErrRequires, function);
    return false;
  }
  return !Pending();
}

int32_t TAirH2O::VolumePosition() const {
  for (int32_t i = 0; i < 3; ++i)
    if (InputCodes[i] == cV) return i;
  return -1;
}

bool TAirH2O::TemperatureFromVolume(const TPropertyInputs& in) {
  const TPsychInputs read = Psych;
  const Extended t =
      SolveAirH2OInput(VolumePosition(), read.HasR, in, UserTemperature(298), read.V);
  Psych = read;
  if (Pending()) return false;
  Psych.T = t;
  Psych.HasT = true;
  return true;
}

// The volume of moist air rises with T at a given P: with W given as the
// dry air's does, with R given faster, as the vapour's share of P grows to
// all of it at the boiling point, where the volume runs to infinity and
// beyond which no state exists. So every volume of a state lies between
// the volume of a colder trial and that of a warmer one below the boiling
// point: the search brackets it and closes the bracket to the last digits
// (a secant from 298 K with a tolerance of 1E-4 m3/kg missed states by
// 0.01 K, and met the boiling point above about 1.55 m3/kg).
Extended TAirH2O::SolveAirH2OInput(int32_t position, bool relHumGiven, const TPropertyInputs& in,
                                   Extended start, Extended target) {
  const auto savedCodes = InputCodes;
  InputCodes[position] = cT;
  TPropertyInputs trial = in;
  // The residual at a temperature in kelvin; false where no state exists
  // (above the boiling point).
  auto residual = [&](Extended kelvin, Extended& r) {
    trial = in;
    trial[position] = UserTemperature(kelvin);
    r = Volume(trial) - target;
    if (Pending()) {
      ClearError();
      return false;
    }
    return std::isfinite(r);
  };
  Extended lo = 0, flo = 0, hi = 0, fhi = 0;
  bool haveLo = false, haveHi = false;
  // A trial without a state above the lowest one found so far bounds the
  // bracket's top: the boiling point lies below it.
  Extended noState = 0;
  Extended k = Kelvin(start), r = 0;
  for (int32_t i = 0; i < 200 && !(haveLo && haveHi); ++i) {
    if (!residual(k, r)) {
      noState = k;
      // Below the boiling point, between a state that is too small and
      // this trial, or below the start when none was found yet.
      k = haveLo ? (lo + k) / 2 : k / 2;
      if (haveLo && noState - lo <= 1e-15L * noState) break;
      continue;
    }
    if (r < 0) {
      lo = k;
      flo = r;
      haveLo = true;
      if (!haveHi) k = noState > 0 ? (k + noState) / 2 : 2 * k;
    } else {
      hi = k;
      fhi = r;
      haveHi = true;
      if (!haveLo) k /= 2;
    }
    if (r == 0) {
      lo = hi = k;
      haveLo = haveHi = true;
    }
    if (k > 1e7L || k < 1e-7L) break;
  }
  Extended result = kNotAvailable;
  bool converged = false;
  if (haveLo && haveHi) {
    // Regula falsi (Illinois) to the last digits of the temperature; a trial
    // without a state bounds the bracket's top.
    TIllinois b{lo, flo, hi, fhi, lo == hi ? lo : hi};
    auto closed = [](TIllinois& k, bool stepped) {
      // Where the bracket closes first, its better end.
      if (stepped) k.X = std::fabs(k.FLo) < std::fabs(k.FHi) ? k.Lo : k.Hi;
      return !(k.Hi - k.Lo > 1e-15L * k.Hi);
    };
    if (!closed(b, false))
      IllinoisSearch(
          b, 300, TSecantFrom::Low, TSlope::Rising,
          [&](Extended x, Extended& f) {
            if (!residual(x, f)) {
              b.Hi = x;
              return TIllinoisTrial::Again;
            }
            return std::fabs(f) <= 1e-15L * std::fabs(target) ? TIllinoisTrial::Stop
                                                              : TIllinoisTrial::Step;
          },
          closed);
    const Extended x = b.X;
    Extended f = 0;
    converged = residual(x, f) && std::fabs(f) <= 1e-9L * std::fabs(target);
    result = UserTemperature(x);
  }
  if (!converged) {
    ClearError();
    SetError(kErrStateNoConvergence, "Temperature");
    result = kNotAvailable;
  } else if (!relHumGiven) {
    trial = in;
    trial[position] = result;
    LastRelHum = RelHum(trial);
    if (!Pending() && (LastRelHum > 1 || LastRelHum < 0))
      SetError(kErrStateNoConvergence, "Temperature");
  }
  InputCodes = savedCodes;
  return result;
}

Extended TAirH2O::SolveAirH2ORelHum(Extended target, Extended t, Extended p) {
  const auto savedCodes = InputCodes;
  const int32_t savedCount = InputCount;
  InputCodes = {cP, cT, cR};
  InputCount = 3;
  auto residual = [&](Extended r) {
    TPropertyInputs trial{p, t, r};
    return Volume(trial) - target;
  };
  Extended x0 = 0.5L;
  const Extended r0 = residual(x0);
  Extended x1 = 0.49L;
  bool converged = false;
  if (!Pending()) {
    TBracket bracket;
    bracket.Reset(x0, r0);
    for (int32_t k = 1; k <= kVolumeSteps; ++k) {
      const Extended r1 = residual(x1);
      if (Pending()) break;
      if (std::fabs(r1) < 1e-4L) {
        converged = true;
        break;
      }
      bracket.Step(k, x1, r1);
      if (x1 > 1) x1 = 0.99999L;
    }
  }
  InputCodes = savedCodes;
  InputCount = savedCount;
  if (!converged || x1 < 0 || x1 > 1) {
    ClearError();
    SetError(kErrStateNoConvergence, "The humidity ratio");
    return kNotAvailable;
  }
  Extended w = 0;
  return HumRatFromRelHum(t, p, x1, w) ? w : kNotAvailable;
}

Extended TAirH2O::Temperature(TPropertyInputs& in) {
  constexpr uint32_t accepted = Bit(cP) | Bit(cH) | Bit(cB) | Bit(cW) | Bit(cR) | Bit(cV);
  if (!ReadInputs(*this, in, accepted, true, kErrTemperature)) return kNotAvailable;
  if (Psych.HasV) {
    if (!Psych.HasP) {
      SetError(kErrTemperature);
      return kNotAvailable;
    }
    return TemperatureFromVolume(in) ? Psych.T : kNotAvailable;
  }
  return SolveTemperature(kErrTemperature) ? Psych.T : kNotAvailable;
}

Extended TAirH2O::Enthalpy(TPropertyInputs& in) {
  constexpr uint32_t accepted = Bit(cT) | Bit(cP) | Bit(cB) | Bit(cD) | Bit(cW) | Bit(cR);
  if (!ReadInputs(*this, in, accepted, true, kErrEnthalpy)) return kNotAvailable;
  auto& s = Psych;
  if (s.HasD && s.HasP) {
    s.W = PsychSatHumRat(s.D, s.P);
    s.HasW = true;
  } else if (s.HasT && s.HasP && s.HasB) {
    s.W = PsychHumRatFromWetBulb(s.T, s.B, s.P);
    s.HasW = true;
  }
  if (s.HasR && s.HasW && s.HasP && !s.HasT) {
    s.T = PsychTempFromHumRatRelHum(s.P, s.R, s.W);
    if (Pending()) return kNotAvailable;
    s.HasT = true;
  }
  if (Pending()) {
    SetError(kErrEnthalpy);
    return kNotAvailable;
  }
  if (!(s.HasT && s.HasP && (s.HasW || s.HasR))) {
    SetError(kErrEnthalpy);
    return kNotAvailable;
  }
  return EnthalpyAt(s.T, s.P, !s.HasW, s.HasW ? s.W : s.R);
}

Extended TAirH2O::IntEnergy(TPropertyInputs& in) {
  constexpr uint32_t accepted = Bit(cT) | Bit(cP) | Bit(cH) | Bit(cW) | Bit(cR);
  if (!ReadInputs(*this, in, accepted, false, kErrIntEnergy)) return kNotAvailable;
  auto& s = Psych;
  if (!((s.HasT || s.HasH) && s.HasP && (s.HasW || s.HasR))) {
    SetError(kErrIntEnergy);
    return kNotAvailable;
  }
  if (s.HasT)
    s.H = EnthalpyAt(s.T, s.P, !s.HasW, s.HasW ? s.W : s.R);
  else if (!SolveTemperature(kErrIntEnergy))
    return kNotAvailable;
  if (!s.HasW && !HumRatFromRelHum(s.T, s.P, s.R, s.W)) return kNotAvailable;
  const Extended pv = VapourPressure(s.P, s.W);
  if (Pending() || !VapourBelowTotal(s.P, pv)) return kNotAvailable;
  Extended tAbs = Kelvin(s.T);
  if (UnitSystem.English) tAbs *= 1.8L;
  return s.H - GasConstant * tAbs * s.P / (s.P - pv);
}

Extended TAirH2O::Entropy(TPropertyInputs& in) {
  if (!ReadPsychInputs("Entropy", in)) return kNotAvailable;
  auto& s = Psych;
  if (!s.HasW && !HumRatFromRelHum(s.T, s.P, s.R, s.W)) return kNotAvailable;
  const Extended pv = VapourPressure(s.P, s.W);
  if (!VapourBelowTotal(s.P, pv)) return kNotAvailable;
  const Extended sv = pv > 0 ? PsychVaporEntropy(s.T, pv) : 0;
  TIdealGas air;
  air.InputCount = 2;
  air.InputCodes = {cT, cP, 0};
  air.CheckOnly = false;
  TPropertyInputs airInputs{s.T, s.P - pv, 0};
  const bool conversion = PropertyUnits.PropertyUnitConversion;
  PropertyUnits.PropertyUnitConversion = true;
  const Extended sa = air.Entropy(airInputs);
  PropertyUnits.PropertyUnitConversion = conversion;
  return sa + WaterAmount(s.W) * sv;
}

Extended TAirH2O::Volume(TPropertyInputs& in) {
  if (!ReadPsychInputs("Volume or density", in)) return kNotAvailable;
  auto& s = Psych;
  Extended pv;
  if (s.HasW) {
    pv = VapourPressure(s.P, s.W);
  } else {
    pv = s.R * SaturationPressure(s.T);
    s.W = HumidityRatio(s.P, pv);
  }
  if (Pending() || !VapourBelowTotal(s.P, pv)) return kNotAvailable;
  Extended v = kUniversalR * Kelvin(s.T) / KPa(s.P - pv);
  if (!UnitSystem.Molar) v /= GasMolarMass;
  SIToUserUnits(qkVolume, v);
  return v;
}

Extended TAirH2O::SpecHeatOf(const char* function, const TPropertyInputs& in, bool internal) {
  if (!ReadPsychInputs(function, in)) return kNotAvailable;
  auto& s = Psych;
  if (!s.HasW && !HumRatFromRelHum(s.T, s.P, s.R, s.W)) return kNotAvailable;
  const Extended t = s.T, p = s.P, w = s.W;
  const Extended pv = VapourPressure(p, w);
  if (!VapourBelowTotal(p, pv)) return kNotAvailable;
  auto f = [&](Extended x) {
    Extended value = SpecificHeatFromUserEnergies(EnthalpyTPW(x, w));
    if (internal) {
      Extended tAbs = Kelvin(x);
      if (UnitSystem.English) tAbs *= 1.8L;
      value -= GasConstant * tAbs * p / (p - pv);
    }
    return value;
  };
  const Extended dT = UserTemperatureStep(1);
  return (f(t + dT) - f(t - dT)) / (2 * dT);
}

Extended TAirH2O::TransportOf(const char* function, const TPropertyInputs& in, bool viscosity) {
  if (!ReadPsychInputs(function, in)) return kNotAvailable;
  auto& s = Psych;
  if (!s.HasW && !HumRatFromRelHum(s.T, s.P, s.R, s.W)) return kNotAvailable;
  const Extended y = s.W > 1e-6L ? s.W / (1 + s.W) : 0;
  const Extended ya = 1 - y;
  const Extended pv = VapourPressure(s.P, s.W);
  if (!VapourBelowTotal(s.P, pv)) return kNotAvailable;
  auto ofGas = [&](TIdealGas& gas) {
    gas.InputCount = 1;
    gas.InputCodes = {cT, 0, 0};
    gas.CheckOnly = false;
    TPropertyInputs gasInputs{s.T, 0, 0};
    const Extended value = viscosity ? gas.Viscosity(gasInputs) : gas.Conductivity(gasInputs);
    return value;
  };
  Extended fv = 0;
  if (pv > 1e-6L) {
    TIdealGasH2O vapour;
    fv = ofGas(vapour);
  }
  TIdealGas air;
  const Extended fa = ofGas(air);
  const Extended c1 = viscosity ? 0.839L : 0.8153L;
  const Extended c2 = viscosity ? 0.7438L : 0.7257L;
  return ya * fa / (ya + c1 * y) + y * fv / (y + c2 * ya);
}

// The psychrometric properties, cp, cv and transport of the mixture; the
// surface tension and fugacity of an ideal gas.
Extended TAirH2O::DerivedProperty(TDerivedId id, TPropertyInputs& in) {
  switch (id) {
    case TDerivedId::SpecHeat:
    case TDerivedId::Cv:
      return SpecHeatOf(DerivedPropertyName(id), in, id == TDerivedId::Cv);
    case TDerivedId::Viscosity:
    case TDerivedId::Conductivity:
      return TransportOf(DerivedPropertyName(id), in, id == TDerivedId::Viscosity);
    case TDerivedId::HumRat:
      return StateHumRat(in);
    case TDerivedId::RelHum:
      return StateRelHum(in);
    case TDerivedId::DewPoint:
      return StateDewPoint(in);
    case TDerivedId::WetBulb:
      return StateWetBulb(in);
    case TDerivedId::Prandtl:
    case TDerivedId::SoundSpeed:
    case TDerivedId::VolExpCoef:
      return NotImplemented(DerivedPropertyName(id));
    default:
      return TIdealGas::DerivedProperty(id, in);
  }
}

Extended TAirH2O::StateHumRat(TPropertyInputs& in) {
  constexpr uint32_t accepted =
      Bit(cT) | Bit(cP) | Bit(cH) | Bit(cB) | Bit(cD) | Bit(cR) | Bit(cV);
  if (!ReadInputs(*this, in, accepted, false, kErrHumRat)) return kNotAvailable;
  auto& s = Psych;
  if (s.HasP && s.HasV && s.HasR && !s.HasT && !TemperatureFromVolume(in)) return kNotAvailable;
  if (s.HasD && s.HasP) return PsychSatHumRat(s.D, s.P);
  if (s.HasP && s.HasT && s.HasV && !s.HasR) return SolveAirH2ORelHum(s.V, s.T, s.P);
  if (!s.HasT && s.HasP && s.HasR && (s.HasB || s.HasH)) {
    if (!SolveTemperature(kErrHumRat)) return kNotAvailable;
  }
  if (s.HasH && s.HasT && s.HasP) return HumRatFromEnthalpy(s.T, s.H);
  if (s.HasT && s.HasP && s.HasR) {
    Extended w = 0;
    return HumRatFromRelHum(s.T, s.P, s.R, w) ? w : kNotAvailable;
  }
  if (s.HasT && s.HasP && s.HasB) return PsychHumRatFromWetBulb(s.T, s.B, s.P);
  SetError(kErrHumRat);
  return kNotAvailable;
}

Extended TAirH2O::StateRelHum(TPropertyInputs& in) {
  constexpr uint32_t accepted =
      Bit(cT) | Bit(cP) | Bit(cH) | Bit(cB) | Bit(cD) | Bit(cW) | Bit(cV);
  if (!ReadInputs(*this, in, accepted, false, kErrRelHum)) return kNotAvailable;
  auto& s = Psych;
  if (s.HasV && !s.HasT) {
    // The state's relative humidity comes with its temperature.
    if (!s.HasP || !TemperatureFromVolume(in)) {
      if (!Pending()) SetError(kErrRelHum);
      return kNotAvailable;
    }
    return LastRelHum;
  }
  if (s.HasD && s.HasP) {
    s.W = PsychSatHumRat(s.D, s.P);
    s.HasW = true;
  }
  if (s.HasH && s.HasT && s.HasP) {
    s.W = HumRatFromEnthalpy(s.T, s.H);
    s.HasW = true;
  } else if (!s.HasT && s.HasP && s.HasW && (s.HasH || s.HasB)) {
    if (!SolveTemperature(kErrRelHum)) return kNotAvailable;
  }
  if (s.HasT && s.HasP && s.HasB && !s.HasW) {
    s.W = PsychHumRatFromWetBulb(s.T, s.B, s.P);
    s.HasW = true;
  }
  if (s.HasT && s.HasP && s.HasW) {
    const Extended ps = SaturationPressure(s.T);
    if (Pending()) return kNotAvailable;
    const Extended pv = VapourPressure(s.P, s.W);
    if (!VapourBelowTotal(s.P, pv)) return kNotAvailable;
    return pv / ps;
  }
  SetError(kErrRelHum);
  return kNotAvailable;
}

Extended TAirH2O::StateDewPoint(TPropertyInputs& in) {
  constexpr uint32_t accepted = Bit(cT) | Bit(cP) | Bit(cB) | Bit(cW) | Bit(cR) | Bit(cV);
  if (!ReadInputs(*this, in, accepted, false, kErrDewPoint)) return kNotAvailable;
  auto& s = Psych;
  if (s.HasV && s.HasP && !s.HasT && !TemperatureFromVolume(in)) return kNotAvailable;
  if (s.HasT && s.HasP && s.HasB) {
    s.W = PsychHumRatFromWetBulb(s.T, s.B, s.P);
    s.HasW = true;
  }
  if (!s.HasT && s.HasR && s.HasW && s.HasP) {
    s.T = PsychTempFromHumRatRelHum(s.P, s.R, s.W);
    if (Pending()) return kNotAvailable;
    s.HasT = true;
  }
  if (!(s.HasT && s.HasP && (s.HasW || s.HasR))) {
    SetError(kErrDewPoint);
    return kNotAvailable;
  }
  const Extended tk = Kelvin(s.T);
  Extended ps = PsychSatPressure(tk);
  SIToUserUnits(qkPressure, ps);
  const Extended pv = s.HasW ? VapourPressure(s.P, s.W) : s.R * ps;
  if (Pending() || !VapourBelowTotal(s.P, pv)) return kNotAvailable;
  Extended td = PsychSatTemperature(KPa(pv), tk - 5);
  if (td > tk) td = tk;
  return UserTemperature(td);
}

Extended TAirH2O::StateWetBulb(TPropertyInputs& in) {
  constexpr uint32_t accepted = Bit(cT) | Bit(cP) | Bit(cH) | Bit(cD) | Bit(cW) | Bit(cR);
  if (!ReadInputs(*this, in, accepted, true, kErrWetBulb)) return kNotAvailable;
  auto& s = Psych;
  if (s.HasD && s.HasP) {
    s.W = PsychSatHumRat(s.D, s.P);
    s.HasW = true;
  }
  if (s.HasT && s.HasP && s.HasH) {
    s.W = HumRatFromEnthalpy(s.T, s.H);
    s.HasW = true;
    s.HasT = false;
  }
  if (s.HasR && s.HasW && s.HasP) {
    s.T = PsychTempFromHumRatRelHum(s.P, s.R, s.W);
    if (Pending()) return kNotAvailable;
    s.HasT = true;
  }
  // h with R alone leaves W unknown: find T first.
  if (!s.HasT && s.HasH && s.HasR && s.HasP && !SolveTemperature(kErrWetBulb))
    return kNotAvailable;
  if (!((s.HasT || s.HasH) && s.HasP && (s.HasW || s.HasR))) {
    SetError(kErrWetBulb);
    return kNotAvailable;
  }
  return WetBulbOf(s.HasT, s.T, s.H, s.P, s.HasW, s.W, s.R);
}

void TAirH2O::PlotCurve(int32_t kind, int32_t& valueCount, TPlotValueList& values,
                        int32_t& pointCount, std::vector<Extended>& x, std::vector<Extended>& y) {
  CheckOnly = false;
  PropertyUnits.PropertyUnitConversion = true;
  const bool english = UnitSystem.English;
  switch (kind) {
    case 1:
      valueCount = 2;
      if (PsychSatPressure(Kelvin(values[9])) > KPa(values[10])) valueCount = -1;
      return;
    case 50:
      TMin = english ? 272.0L : 273.15L;
      TMax = english ? 310.92777L : 313.15L;
      valueCount = 6;
      for (int32_t i = 1; i <= 6; ++i)
        values[i] = SIToUser(
            qkTemperature, english ? 277.5555L + 5.5555555L * (i - 1) : 273.15L + 10 + 5 * (i - 1));
      values[8] = SIToUser(qkTemperature, TMin);
      values[9] = SIToUser(qkTemperature, TMax);
      values[10] = SIToUser(qkPressure, 101.3L);
      return;
    case 51:
    case 52: {
      ClearError();
      const Extended r = kind == 51 ? 1 : values[valueCount];
      const Extended p = values[10];
      TMin = Kelvin(values[8]);
      TMax = Kelvin(values[9]);
      InputCount = 3;
      InputCodes = {cT, cP, cR};
      x.clear();
      y.clear();
      x.reserve(19);
      y.reserve(19);
      for (int32_t i = 0; i <= 18; ++i) {
        const Extended t = values[8] + (values[9] - values[8]) * i / 18;
        TPropertyInputs in{t, p, r};
        const Extended w = HumRat(in);
        if (Pending()) break;
        x.push_back(t);
        y.push_back(w);
      }
      pointCount = static_cast<int32_t>(x.size());
      return;
    }
    case 53: {
      ClearError();
      const Extended b = values[valueCount];
      const Extended p = values[10];
      x.clear();
      y.clear();
      InputCount = 3;
      InputCodes = {cR, cT, cP};
      TPropertyInputs first{1, b, p};
      x.push_back(b);
      y.push_back(HumRat(first));
      InputCodes = {cR, cB, cP};
      for (int32_t k = 1; k <= 11 && !Pending(); ++k) {
        TPropertyInputs in{1 - (k - 1) / 10.0L, b, p};
        const Extended t = Temperature(in);
        const Extended w = Pending() ? 9.99e3998L : HumRat(in);
        x.push_back(t);
        y.push_back(w);
        if (Pending() || t > values[9] + 10) break;
      }
      pointCount = static_cast<int32_t>(x.size()) - (Pending() ? 1 : 0);
      return;
    }
    default:
      return;
  }
}

}  // namespace kyv
