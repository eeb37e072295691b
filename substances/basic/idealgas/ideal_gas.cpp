// The ideal-gas substance Air and the operations every ideal gas shares:
// states from two inputs, enthalpy and entropy, transport properties.

#include "substances/basic/idealgas/ideal_gas.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/checked_math.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "model/warnings.h"
#include "substances/basic/core/bracketed_root.h"

namespace kyv {

namespace {

constexpr Extended kNotAvailable = -999;

constexpr int32_t kContextTwoNeeded = 129;

constexpr Extended kUniversalR = 8.31434L;

// Input codes.
constexpr int32_t cT = 1, cP = 2, cH = 3, cU = 4, cS = 5, cV = 6, cX = 7;

// What a two-input operation does with each input code 1 to 7: record it
// (0), turn an enthalpy or internal energy into T (-1), or raise a message.
constexpr int16_t kRecord = 0, kIntoT = -1;
constexpr int16_t kTemperatureRule[8] = {
    0, kErrWrongVariable, kRecord, kErrTooMany, kErrTooMany, kRecord, kRecord, kErrQualityIdealGas};
constexpr int16_t kPressureRule[8] = {0,      kRecord, kErrWrongVariable, kIntoT,
                                      kIntoT, kRecord, kRecord,           kErrQualityIdealGas};
constexpr int16_t kEnthalpyRule[8] = {0,           kErrTooMany, kRecord, kErrWrongVariable,
                                      kErrTooMany, kRecord,     kRecord, kErrQualityIdealGas};
constexpr int16_t kIntEnergyRule[8] = {
    0, kErrTooMany, kRecord, kErrTooMany, kErrWrongVariable, kRecord, kRecord, kErrQualityIdealGas};
constexpr int16_t kEntropyRule[8] = {0,      kRecord,           kRecord, kIntoT,
                                     kIntoT, kErrWrongVariable, kRecord, kErrQualityIdealGas};
constexpr int16_t kVolumeRule[8] = {0,      kRecord, kRecord,           kIntoT,
                                    kIntoT, kRecord, kErrWrongVariable, kErrQualityIdealGas};

constexpr uint8_t kHasT = 1, kHasP = 2, kHasS = 4, kHasV = 8;

// The secant iterations of every ideal gas share one set of bracket
// variables, as they never run nested.
struct TSecantState {
  bool Bisected = false;
  Extended FNeg = 0, XNeg = 0, FPos = 0, XPos = 0, FPrev = 0, XPrev = 0;
};
TSecantState Secant;
constexpr int32_t kMaxSecantSteps = 25;

void Step(int32_t iteration, Extended& x, Extended& f) {
  SecantStep(iteration, x, f, Secant.Bisected, Secant.FNeg, Secant.XNeg, Secant.FPos, Secant.XPos,
             Secant.FPrev, Secant.XPrev);
}

void ToSI(int32_t code, Extended& value) {
  if (code >= cT && code <= cV) UserToSIUnits(code, value);
}

Extended ToUser(int32_t kind, Extended value) {
  SIToUserUnits(kind, value);
  return value;
}

void FillAirRecord(TGasTransportRecord& r) {
  r.ViscosityForm = 5;
  r.Viscosity = {-8.075522e-06L, 1.423553e-06L, 8.800868e-09L, -1.246198e-10L, 0, 0};
  r.ViscosityTMin = 80;
  r.ViscosityTMax = 2000;
  r.ConductivityForm = 0;
  r.Conductivity = {0.001002328L, 9.043956e-05L, -2.902134e-08L, 4.639952e-12L, 0, 0, 0};
  r.ConductivityTMin = 80;
  r.ConductivityTMax = 1500;
  r.CriticalTemperature = -1;
  r.CriticalPressure = -1;
  r.CriticalVolume = -1;
  r.AcentricFactor = -1;
  r.Name = "Air";
}

// ln Omega of the zero-density viscosity of carbon dioxide (Vesovic et al.
// 1990) in ln(T/251.196).
constexpr Extended kVesovic[5] = {0.235156L, -0.491266L, 5.211155e-2L, 5.347906e-2L,
                                  -1.537102e-2L};

}  // namespace

struct TIdealGas::TPair {
  uint8_t Mask = 0;
  Extended T = 0, P = 0, S = 0, V = 0;
};

const TGasTransportRecord* TIdealGas::FetchTransportRecord(int32_t gasNumber,
                                                           void (*fill)(TGasTransportRecord&)) {
  if (gasNumber < 1 || gasNumber > kGasTransportCacheSize) return nullptr;
  auto& entry = SubstanceContext.GasTransportCache[gasNumber];
  if (!entry) {
    entry = std::make_unique<TGasTransportRecord>();
    fill(*entry);
  }
  return entry.get();
}

const TGasTransportRecord& AirTransportRecord() {
  return *TIdealGas::FetchTransportRecord(kAirGasNumber, &FillAirRecord);
}

TIdealGas::TIdealGas() {
  ++SubstanceContext.IdealGasConstructions;
  GasNumber = kAirGasNumber;
  TransportData = &AirTransportRecord();
  RefTemperature = 300;
  RefPressure = 100;
  RefEnthalpy = 8702.525767L;
  RefEntropy = 165.157677L;
  StartCp = 29.0L;
  GasConstant = kUniversalR;
  GasMolarMass = 28.9669L;
  SetReferenceState();
  TMin = 273.15L;
  TMax = 3000;
}

TSubstance* MakeAir(int32_t) { return new TIdealGas; }
void FreeIdealGas(TSubstance* object) { delete object; }

const std::string& TIdealGas::GasName() const {
  static const std::string none;
  return TransportData ? TransportData->Name : none;
}

void TIdealGas::RangeWarning(const char* rangeText, bool despiteError) const {
  if (CheckOnly || (Err.CalcErrorCode != 0 && !despiteError)) return;
  const std::string text = GasName() + CatalogueText(kMsgRangeWarning) + rangeText;
  // A pending error keeps its own composed text.
  if (Err.CalcErrorCode == 0) Err.CalcErrorText = text;
  AddWarning(text, kMsgRangeWarning);
}

void TIdealGas::SetReferenceState() {
  if (!UnitSystem.Molar) {
    GasConstant /= GasMolarMass;
    StartCp /= GasMolarMass;
    RefEnthalpy /= GasMolarMass;
    RefEntropy /= GasMolarMass;
  }
  // The correlations at the reference temperature are inside every gas's
  // range, so no warning comes from here.
  CheckOnly = true;
  InputCount = 2;
  InputCodes = {cT, cP, 0};
  EnthalpyOffset = 0;
  EnthalpyOffset = RefEnthalpy - EnthalpyT(RefTemperature);
  EntropyOffset = 0;
  EntropyOffset = RefEntropy - EntropyT(RefTemperature);
}

Extended TIdealGas::EnthalpyT(Extended t) {
  Extended h;
  if (t < 10) {
    h = 0.001L * std::fabs(t);
  } else {
    const Extended r = std::sqrt(t);
    h = -1.8101e7L / (2 * t * t) + 853030 / t - 236360 / r - 6447.8L * std::log(t) + 300.72L * r -
        0.13861L * t + 3.4807e-5L * t * t;
  }
  if (UnitSystem.Molar) h *= GasMolarMass;
  if (t < 100 || t > 3500) RangeWarning("100<T<3500 K", true);
  return h + EnthalpyOffset;
}

Extended TIdealGas::EntropyT(Extended t) {
  Extended s;
  if (t < 10) {
    s = 0.001L * std::fabs(t);
  } else {
    const Extended r = std::sqrt(t);
    s = -1.8101e7L / (3 * t * t * t) + 853030 / (2 * t * t) - 118180 / (1.5L * t * r) + 6447.8L / t -
        300.72L / r - 0.13861L * std::log(t) + 6.9614e-5L * t;
  }
  if (UnitSystem.Molar) s *= GasMolarMass;
  if (t < 100 || t > 3500) RangeWarning("100<T<3500");
  return s + EntropyOffset;
}

// ---- SI state routines ----------------------------------------------------

Extended TIdealGas::HofT(Extended t) {
  if (t <= 0) {
    SetError(kErrNegativeT);
    return RefEnthalpy;
  }
  return EnthalpyT(t);
}

Extended TIdealGas::SofTP(Extended t, Extended p) {
  const Extended lnP = LnChecked(p / RefPressure);
  if (Err.CalcErrorCode > 0) return RefEntropy;
  return EntropyT(t) - GasConstant * lnP;
}

Extended TIdealGas::TFromH(Extended h) {
  const Extended t0 = (h - RefEnthalpy) / StartCp + RefTemperature;
  Secant.XPrev = t0;
  Secant.FPrev = h - HofT(t0);
  Extended t = 1.01L * t0;
  for (int32_t it = 1; it <= kMaxSecantSteps + 1 && Err.CalcErrorCode <= 0; ++it) {
    Extended f = h - HofT(t);
    if (Err.CalcErrorCode > 0) break;
    const Extended before = t;
    Step(it, t, f);
    if (std::fabs(t - before) < 1e-7L) break;
  }
  return t;
}

Extended TIdealGas::TFromU(Extended u) {
  const Extended r = GasConstant;
  const Extended t0 = (u - (RefEnthalpy - r * RefTemperature)) / (StartCp - r) + RefTemperature;
  Secant.XPrev = t0;
  Secant.FPrev = u + r * t0 - HofT(t0);
  Extended t = 1.01L * t0;
  for (int32_t it = 1; it <= kMaxSecantSteps + 1 && Err.CalcErrorCode <= 0; ++it) {
    Extended f = u + r * t - HofT(t);
    if (Err.CalcErrorCode > 0 || std::fabs(f) < 1e-10L) break;
    Step(it, t, f);
  }
  return t;
}

Extended TIdealGas::TFromPS(Extended p, Extended s) {
  if (p < 0) {
    SetError(kErrLogOfNonPositive);
    return RefTemperature;
  }
  const Extended lnP = LnChecked(p / RefPressure);
  if (Err.CalcErrorCode > 0) return RefTemperature;
  const Extended rlnP = GasConstant * lnP;
  const Extended t0 = RefTemperature * std::exp((rlnP + s - RefEntropy) / StartCp);
  return TOfEntropy([&](Extended t) { return EntropyT(t) - rlnP; }, s, t0);
}

Extended TIdealGas::TFromSV(Extended s, Extended v) {
  const Extended r = GasConstant;
  const Extended t0 =
      RefTemperature *
      std::exp((s - RefEntropy - r * std::log(v / (r * RefTemperature / RefPressure))) / (StartCp - r));
  return TOfEntropy([&](Extended t) { return EntropyT(t) - r * LnChecked(r * t / v / RefPressure); }, s, t0);
}

// The secant from a start of constant cp (the fast way, and the one whose
// answers stand), then, where it ends off the entropy, a bracket of the
// searches' range: the entropy rises with T at a given P or v. The start
// lies far off where cp grows with T (CH4: 137 "below 10 K" at 2000 C, and a
// logarithm of a negative temperature at 1040 C and 1 kPa). The trials'
// range warnings are dropped: only the answer's temperature is warned of.
Extended TIdealGas::TOfEntropy(const std::function<Extended(Extended)>& entropyAt, Extended s, Extended t0) {
  const int32_t warningLines = static_cast<int32_t>(Warnings.Lines.size());
  auto residual = [&](Extended t) { return s - entropyAt(t); };
  Secant.XPrev = t0;
  Secant.FPrev = residual(t0);
  Extended t = 1.01L * t0;
  for (int32_t it = 1; it <= kMaxSecantSteps + 1 && Err.CalcErrorCode <= 0; ++it) {
    Extended f = residual(t);
    if (Err.CalcErrorCode > 0 || std::fabs(f) < 1e-10L) break;
    Step(it, t, f);
    if (t < 10) t = 100;
    else if (t > 5000) t = 10000;
  }
  const bool secantFailed = Err.CalcErrorCode > 0;
  Extended f = secantFailed ? 0 : residual(t);
  if (Err.CalcErrorCode <= 0 && (secantFailed || !(std::fabs(f) <= 1e-6L * std::max<Extended>(1, std::fabs(s))))) {
    // A trial's fault (a logarithm of a step below 0 K) is the secant's.
    Err.CalcErrorCode = 0;
    Extended lo = 10, hi = 10000;
    Extended flo = residual(lo), fhi = residual(hi);
    if (Err.CalcErrorCode <= 0 && flo > 0 && fhi < 0) {
      // Regula falsi (Illinois) in ln T.
      TIllinois b{lo, flo, hi, fhi};
      IllinoisSearch(
          b, 300, TSecantFrom::LowInLogs, TSlope::Falling,
          [&](Extended x, Extended& fx) {
            fx = residual(x);
            if (fx != 0) return TIllinoisTrial::Step;
            b.Lo = b.Hi = x;
            return TIllinoisTrial::Stop;
          },
          [](const TIllinois& k, bool) {
            return !(k.Hi - k.Lo > 1e-15L * k.Hi && Err.CalcErrorCode <= 0);
          });
      t = (b.Lo + b.Hi) / 2;
    } else if (Err.CalcErrorCode <= 0) {
      // No bracket: the correlations extrapolated beyond their range may
      // turn at either end (N2's entropy rises to 8235 kJ/kg-K at 10 K,
      // C2H2's falls to -3744 at 10000 K), so an entropy above a room-
      // temperature state's lies beyond the top, else below the bottom.
      const Extended fRoom = residual(300);
      t = Err.CalcErrorCode <= 0 && fRoom > 0 ? hi : lo;
    }
  }
  ClearWarningsAfter(warningLines);
  if (Err.CalcErrorCode > 0) return t;
  f = residual(t);
  if (Err.CalcErrorCode <= 0) RefuseUnreachedEntropy(f, s);
  return t;
}

// An entropy that no temperature of the search's range reaches (the search
// then ends at one of its bounds) names no state: refused with the range,
// never answered with the bound.
void TIdealGas::RefuseUnreachedEntropy(Extended residual, Extended s) {
  if (std::fabs(residual) <= 1e-6L * std::max<Extended>(1, std::fabs(s))) return;
  SetError(kErrTemperatureRange, "10 < T [K] < 10000",
           residual > 0 ? "above 10000 K" : "below 10 K", "");
}

// The searches for a temperature stop at 10 and 10000 K, and beyond 1E-30
// and 1E30 kPa a gas is no gas: a state outside them, however its inputs
// reached it (a volume that times a pressure is a temperature far above any,
// an enthalpy beyond the correlation's), is refused with the range rather
// than answered with the correlations' extrapolation.
bool TIdealGas::StateInRange(Extended t, Extended p) {
  if (Err.CalcErrorCode > 0) return false;
  if (!(t >= 10 && t <= 10000)) {
    const std::string given = std::isfinite(t)
                                  ? FormatValue(PackDisplayFormat(kStyleAutomatic, 4), t) + " K"
                                  : (t > 0 ? "above 10000 K" : "below 10 K");
    SetError(kErrTemperatureRange, "10 < T [K] < 10000", given, "");
    return false;
  }
  return p < 0 || PressureInRange(p);
}

bool TIdealGas::PressureInRange(Extended p) {
  if (p > 1e-30L && p < 1e30L) return true;
  SetError(kErrPressureRange, "1E-30 < P [kPa] < 1E30");
  return false;
}

// The temperature of an enthalpy or internal energy; one beyond the range
// is refused with it. A trial below 0 K on the way is the search's, not a
// temperature the user gave: the energy lies below the range.
Extended TIdealGas::TFromEnergy(int32_t code, Extended value) {
  const Extended t = code == cH ? TFromH(value) : TFromU(value);
  if (Err.CalcErrorCode == kErrNegativeT) {
    Err.CalcErrorCode = 0;
    SetError(kErrTemperatureRange, "10 < T [K] < 10000", "below 10 K", "");
    return t;
  }
  StateInRange(t, -1);
  return t;
}

Extended TIdealGas::PFromTS(Extended t, Extended s) {
  const Extended p = RefPressure * std::exp((EntropyT(t) - s) / GasConstant);
  // Beyond these a gas is no gas: below, less than a molecule in a cubic
  // kilometre; the entropy asked for lies beyond any state.
  if (!(p > 1e-30L && p < 1e30L)) SetError(kErrPressureRange, "1E-30 < P [kPa] < 1E30");
  return p;
}

bool TIdealGas::ReadPair(const TPropertyInputs& in, const int16_t* rule, TPair& pair) {
  bool twice = false;
  int32_t intoT = 0;
  Extended intoTValue = 0;
  for (int32_t i = 0; i < InputCount; ++i) {
    const int32_t code = InputCodes[i];
    Extended value = in[i];
    ToSI(code, value);
    const int16_t what = code >= cT && code <= cX ? rule[code] : kErrWrongVariable;
    if (what > 0) {
      SetError(what);
      return false;
    }
    if (code == cP && !CheckOnly && value <= 0) {
      SetError(kErrNegativeP);
      return false;
    }
    if (code == cP && !CheckOnly && !PressureInRange(value)) return false;
    // No state has an absolute temperature or a volume at or below zero (a
    // volume there would be a pressure there).
    if (code == cT && !CheckOnly && value <= 0) {
      SetError(kErrNegativeT);
      return false;
    }
    if (code == cV && !CheckOnly && value <= 0) {
      SetError(kErrNegativeP);
      return false;
    }
    uint8_t bit = 0;
    switch (code) {
      case cT: bit = kHasT; pair.T = value; break;
      case cP: bit = kHasP; pair.P = value; break;
      case cS: bit = kHasS; pair.S = value; break;
      case cV: bit = kHasV; pair.V = value; break;
      default:
        bit = kHasT;
        intoT = code;
        intoTValue = value;
        break;
    }
    if (pair.Mask & bit) twice = true;
    pair.Mask |= bit;
  }
  if (twice || InputCount != 2) {
    SetError(kErrInsufficient);
    return false;
  }
  if (intoT && !CheckOnly) pair.T = TFromEnergy(intoT, intoTValue);
  return Err.CalcErrorCode <= 0;
}

// ---- State operations -----------------------------------------------------

Extended TIdealGas::Temperature(TPropertyInputs& in) {
  Extended t = RefTemperature;
  if (InputCount == 1) {
    const int32_t code = InputCodes[0];
    Extended value = in[0];
    ToSI(code, value);
    switch (code) {
      case cH: if (!CheckOnly) t = TFromEnergy(cH, value); break;
      case cU: if (!CheckOnly) t = TFromEnergy(cU, value); break;
      case cP: SetError(kErrTFromP); break;
      case cS: SetError(kErrTFromS); break;
      case cV: SetError(kErrTFromV); break;
      case cX:
        SetError(kErrQualityIdealGas);
        break;
      default: SetError(kErrWrongVariable); break;
    }
  } else if (InputCount == 2) {
    TPair pair;
    if (!ReadPair(in, kTemperatureRule, pair)) return RefTemperature;
    if (CheckOnly) return RefTemperature;
    switch (pair.Mask) {
      case kHasP | kHasV: t = pair.P * pair.V / GasConstant; break;
      case kHasP | kHasS: t = TFromPS(pair.P, pair.S); break;
      default: t = TFromSV(pair.S, pair.V); break;
    }
    if (!StateInRange(t, pair.Mask & kHasP ? pair.P : GasConstant * t / pair.V)) return RefTemperature;
  } else {
    SetError(kErrTooMany);
  }
  if (CheckOnly || Err.CalcErrorCode > 0) return RefTemperature;
  if (!std::isfinite(t)) {
    SetError(kErrFunctionNoConvergence, "The Temperature");
    return RefTemperature;
  }
  return ToUser(1, t);
}

Extended TIdealGas::Pressure(TPropertyInputs& in) {
  if (InputCount != 2) {
    SetError(kErrTwoNeeded);
    Err.CalcErrorContext = kContextTwoNeeded;
    return 100.0L;
  }
  TPair pair;
  if (!ReadPair(in, kPressureRule, pair) || CheckOnly) return 100.0L;
  Extended p;
  switch (pair.Mask) {
    case kHasT | kHasS: p = PFromTS(pair.T, pair.S); break;
    case kHasT | kHasV: p = GasConstant * pair.T / pair.V; break;
    default: {
      const Extended t = TFromSV(pair.S, pair.V);
      p = GasConstant * t / pair.V;
      if (!StateInRange(t, p)) return 100.0L;
      break;
    }
  }
  if (pair.Mask & kHasT && !StateInRange(pair.T, p)) return 100.0L;
  if (Err.CalcErrorCode > 0) return 100.0L;
  return ToUser(2, p);
}

// The temperature that an enthalpy (or internal energy) call's inputs give;
// false where they give none: an error is pending, or the pass only checks
// the call.
bool TIdealGas::EnergyTemperature(TPropertyInputs& in, bool enthalpy, Extended& t) {
  t = RefTemperature;
  if (InputCount == 1) {
    const int32_t code = InputCodes[0];
    Extended value = in[0];
    ToSI(code, value);
    const int32_t otherEnergy = enthalpy ? cU : cH;
    if (code == cT) {
      t = value;
    } else if (code == otherEnergy) {
      if (!CheckOnly) t = TFromEnergy(otherEnergy, value);
    } else if (code == cP) {
      SetError(enthalpy ? kErrHFromP : kErrUFromP);
    } else if (code == cS) {
      SetError(enthalpy ? kErrHFromS : kErrUFromS);
    } else if (code == cV) {
      SetError(enthalpy ? kErrHFromV : kErrUFromV);
    } else if (code == cX) {
      SetError(kErrQualityIdealGas);
    } else {
      SetError(kErrWrongVariable);
    }
  } else if (InputCount == 2) {
    TPair pair;
    if (!ReadPair(in, enthalpy ? kEnthalpyRule : kIntEnergyRule, pair) || CheckOnly) return false;
    switch (pair.Mask) {
      case kHasP | kHasV: t = pair.P * pair.V / GasConstant; break;
      case kHasP | kHasS: t = TFromPS(pair.P, pair.S); break;
      default: t = TFromSV(pair.S, pair.V); break;
    }
    if (!StateInRange(t, pair.Mask & kHasP ? pair.P : GasConstant * t / pair.V)) return false;
  } else {
    SetError(kErrTooMany);
  }
  return !CheckOnly && Err.CalcErrorCode <= 0;
}

Extended TIdealGas::Enthalpy(TPropertyInputs& in) {
  Extended t;
  if (!EnergyTemperature(in, true, t)) return RefEnthalpy;
  const Extended h = HofT(t);
  if (Err.CalcErrorCode > 0) return RefEnthalpy;
  return ToUser(3, h);
}

Extended TIdealGas::IntEnergy(TPropertyInputs& in) {
  Extended t;
  if (!EnergyTemperature(in, false, t)) return 100.0L;
  const Extended u = HofT(t) - GasConstant * t;
  if (Err.CalcErrorCode > 0) return 100.0L;
  return ToUser(4, u);
}

Extended TIdealGas::Entropy(TPropertyInputs& in) {
  if (InputCount != 2) {
    SetError(InputCount > 2 ? kErrTooMany : kErrInsufficient);
    return RefEntropy;
  }
  TPair pair;
  if (!ReadPair(in, kEntropyRule, pair) || CheckOnly) return RefEntropy;
  Extended t = pair.T, p = pair.P;
  switch (pair.Mask) {
    case kHasT | kHasP: break;
    case kHasT | kHasV: p = GasConstant * t / pair.V; break;
    default: t = pair.P * pair.V / GasConstant; break;
  }
  if (t < 0) SetError(kErrNegativeT);
  if (Err.CalcErrorCode > 0 || !StateInRange(t, p)) return RefEntropy;
  const Extended s = SofTP(t, p);
  if (Err.CalcErrorCode > 0) return RefEntropy;
  return ToUser(5, s);
}

Extended TIdealGas::Volume(TPropertyInputs& in) {
  if (InputCount != 2) {
    SetError(kErrTwoNeeded);
    Err.CalcErrorContext = kContextTwoNeeded;
    return 1.0L;
  }
  TPair pair;
  if (!ReadPair(in, kVolumeRule, pair) || CheckOnly) return 1.0L;
  Extended t = pair.T, p = pair.P;
  switch (pair.Mask) {
    case kHasT | kHasP: break;
    case kHasT | kHasS: p = PFromTS(t, pair.S); break;
    default: t = TFromPS(pair.P, pair.S); break;
  }
  if (Err.CalcErrorCode > 0 || !StateInRange(t, p)) return 1.0L;
  return ToUser(6, GasConstant * t / p);
}

Extended TIdealGas::Quality(TPropertyInputs&) {
  SetError(kErrQualityIdealGas);
  return 1.0L;
}

// ---- Temperature-only operations -------------------------------------------

bool TIdealGas::TemperatureOnly(const TPropertyInputs& in, const char* function, int32_t context,
                                Extended& t) {
  if (InputCount != 1 || InputCodes[0] != cT) {
    SetError(kErrTemperatureOnly, function);
    Err.CalcErrorContext = context;
    return false;
  }
  t = in[0];
  UserToSIUnits(1, t);
  if (CheckOnly || Err.CalcErrorCode > 0) return false;
  if (t < 0) {
    SetError(kErrNegativeT);
    return false;
  }
  return true;
}

Extended TIdealGas::UserGasConstant() const {
  Extended r = UnitSystem.Molar ? kUniversalR : kUniversalR / GasMolarMass;
  if (UnitSystem.English) r /= 4.18689L;
  return r;
}

Extended TIdealGas::TransportValue(bool viscosity, Extended t) {
  const TGasTransportRecord& r = *TransportData;
  const int32_t form =
      static_cast<int32_t>(std::nearbyint(viscosity ? r.ViscosityForm : r.ConductivityForm));
  const Extended tr = t / r.CriticalTemperature;
  Extended value = 0;
  bool known = true;
  if (viscosity) {
    const auto& c = r.Viscosity;
    switch (form) {
      case 0: value = c[0] + t * (c[1] + t * (c[2] + t * (c[3] + t * (c[4] + t * c[5])))); break;
      case 1: value = c[0] * RealPower(t, c[1]) / (1 + c[2] / t + c[3] / (t * t)); break;
      case 2: {
        const Extended x = 1 / t;
        value = 1e-6L * std::sqrt(t) / (c[0] + x * (c[1] + x * (c[2] + x * (c[3] + x * c[4]))));
        break;
      }
      case 3: {
        const Extended q = std::sqrt(tr);
        value = c[0] / (tr * q) + c[1] / tr + c[2] / q + c[3] + c[4] * q + c[5] * tr;
        break;
      }
      case 4: {
        const Extended l = std::log(t / 251.196L);
        const Extended lnOmega =
            kVesovic[0] + l * (kVesovic[1] + l * (kVesovic[2] + l * (kVesovic[3] + l * kVesovic[4])));
        // The correlation gives micropascal seconds.
        value = 1e-6L * 1.00697L * std::sqrt(t) / std::exp(lnOmega);
        break;
      }
      case 5: {
        const Extended q = std::sqrt(t);
        value = c[0] + q * (c[1] + q * (c[2] + q * (c[3] + q * (c[4] + q * c[5]))));
        break;
      }
      default: known = false; break;
    }
  } else {
    const auto& k = r.Conductivity;
    switch (form) {
      case 0:
        value = k[0] + t * (k[1] + t * (k[2] + t * (k[3] + t * (k[4] + t * (k[5] + t * k[6])))));
        break;
      case 1: value = k[0] * RealPower(t, k[1]) / (1 + k[2] / t + k[3] / (t * t)); break;
      case 3: {
        const Extended q = std::sqrt(tr);
        value = k[0] / tr + k[1] / q + k[2] + k[3] * q + k[4] * tr + k[5] * tr * q + k[6] * tr * tr;
        break;
      }
      default: known = false; break;
    }
  }
  if (!known) {
    SetError(kErrNoData, viscosity ? "Viscosity" : "Conductivity");
    return 1.0L;
  }
  const Extended low = viscosity ? r.ViscosityTMin : r.ConductivityTMin;
  const Extended high = viscosity ? r.ViscosityTMax : r.ConductivityTMax;
  if ((t < low || t > high) && !CheckOnly) {
    const int32_t format = PackDisplayFormat(kStyleAutomatic, 3);
    Err.CalcErrorContext = HelpId;
    Err.MessageArgs[0] = FormatValue(format, low) + " < T [K] < " + FormatValue(format, high);
    Err.MessageArgs[1] = FormatValue(format, t) + " K";
    Err.MessageArgs[2] = (viscosity ? " for Viscosity of " : " for Conductivity of ") + r.Name;
    Err.CalcErrorText = GetMessageText(kErrTemperatureRange);
    AddWarning(Err.CalcErrorText, kErrTemperatureRange);
  }
  return value;
}

// ---- Derived properties and constants --------------------------------------

// Every property of a gas's state but VolExpCoef and Fugacity is a function
// of the temperature alone; VolExpCoef and Fugacity are 1/T and P.
Extended TIdealGas::DerivedProperty(TDerivedId id, TPropertyInputs& in) {
  Extended t;
  switch (id) {
    case TDerivedId::SpecHeat: {
      if (!TemperatureOnly(in, "ideal gas SpecHeat", 139, t)) return 1.0L;
      const Extended cp = (EnthalpyT(t + 0.1L) - EnthalpyT(t - 0.1L)) / 0.2L;
      return ToUser(8, cp);
    }
    case TDerivedId::Cv: {
      if (!TemperatureOnly(in, "Cv (ideal gas)", 365, t)) return kNotAvailable;
      const Extended cp = SpecHeat(in);
      if (Err.CalcErrorCode > 0) return kNotAvailable;
      return cp - UserGasConstant();
    }
    case TDerivedId::Viscosity:
    case TDerivedId::Conductivity: {
      const bool viscosity = id == TDerivedId::Viscosity;
      if (!TemperatureOnly(in, viscosity ? "ideal gas viscosity" : "ideal gas Conductivity",
                           viscosity ? 144 : 130, t))
        return 1.0L;
      const Extended value = TransportValue(viscosity, t);
      if (Err.CalcErrorCode > 0) return 1.0L;
      return ToUser(viscosity ? 9 : 10, value);
    }
    case TDerivedId::Prandtl: {
      if (!TemperatureOnly(in, "ideal gas Prandtl", 326, t)) return kNotAvailable;
      Extended cp = SpecHeat(in);
      const Extended mu = Viscosity(in);
      Extended k = Conductivity(in);
      if (Err.CalcErrorCode > 0) return kNotAvailable;
      if (!UnitSystem.English) k /= 1000;
      if (UnitSystem.Molar) cp /= GasMolarMass;
      return cp * mu / k;
    }
    case TDerivedId::SoundSpeed: {
      if (!TemperatureOnly(in, "ideal gas SoundSpeed", 367, t)) return kNotAvailable;
      const Extended cp = SpecHeat(in);
      if (Err.CalcErrorCode > 0) return kNotAvailable;
      const Extended cv = cp - UserGasConstant();
      const Extended c = std::sqrt(8314.34L / GasMolarMass * t * cp / cv);
      return ToUser(18, c);
    }
    case TDerivedId::SurfaceTension:
      SetError(kErrNotApplicable, "Surface tension");
      Err.CalcErrorContext = HelpId;
      return kNotAvailable;
    case TDerivedId::VolExpCoef:
      if (CheckOnly) return kNotAvailable;
      t = InputCount == 1 && InputCodes[0] == cT ? in[0] : Temperature(in);
      if (Err.CalcErrorCode > 0) return kNotAvailable;
      if (UnitSystem.AbsTemperature) return 1 / t;
      return 1 / (t + (UnitSystem.English ? 459.67L : 273.15L));
    case TDerivedId::Fugacity:
      for (int32_t i = 0; i < InputCount; ++i) {
        if (InputCodes[i] != cP) continue;
        if (!CheckOnly && in[i] <= 0) SetError(kErrNegativeP);
        return in[i];
      }
      return Pressure(in);
    default:
      return TSubstance::DerivedProperty(id, in);
  }
}

// The critical point and acentric factor come from the gas's record; a gas
// without them refuses (PCrit answers all the same). The critical volume is
// per unit mass on a molar basis too.
Extended TIdealGas::ConstantProperty(TConstantId id) {
  switch (id) {
    case TConstantId::IsIdealGas:
      return 1.0;
    case TConstantId::MolarMass:
      return GasMolarMass;
    case TConstantId::AcentricFactor: {
      const Extended w = TransportData->AcentricFactor;
      if (w < 0) {
        SetError(kErrNoCritical);
        return kNotAvailable;
      }
      return w;
    }
    default:
      break;
  }
  const TGasTransportRecord& r = *TransportData;
  const TCriticalPoint point{r.CriticalTemperature, r.CriticalPressure, r.CriticalVolume};
  const bool none = id == TConstantId::TCrit   ? point.T < 0.001L
                    : id == TConstantId::PCrit ? point.P < 0.001L
                                               : point.v < 1e-9L;
  if (none) SetError(kErrNoCritical);
  if (none && id != TConstantId::PCrit) return kNotAvailable;
  return CriticalConstant(id, point, TSolverUnits::SI, 0);
}

}  // namespace kyv
