// The steps of the two-property protocol: the input-pair rules, the dispatch
// of a pair to a family's own routines, the inputs taken into SI units and
// the state's values taken back, the repeat-cache test and the
// temperature-range refusal. The sequence of the substance base
// (TSubstance::SolvePropertyState) runs them in their order; a family's
// pair solver calls the ones of its own part.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/errors.h"
#include "core/kyv_types.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/property_units.h"
#include "substances/basic/core/substance_context.h"

namespace kyv {

// The codes of the state's properties in a pair: T, P, h, u, s, v, x.
constexpr int32_t kPairT = 1, kPairP = 2, kPairH = 3, kPairU = 4, kPairS = 5, kPairV = 6,
                  kPairX = 7;

// True when the pair may be solved; otherwise the error is left pending.
inline bool AcceptPropertyPair(int32_t inputCount, int32_t outputCode, int32_t code1, int32_t code2,
                               TPairCodes codes) {
  constexpr int32_t kContextTwoNeeded = 129;
  auto refuseCodes = [&](int32_t lowest) {
    if (code1 >= lowest && code1 <= kPairX && code2 >= lowest && code2 <= kPairX) return false;
    Err.CalcErrorCode = kErrPropertyIndicator;
    Err.CalcErrorContext = kContextTwoNeeded;
    return true;
  };
  if (inputCount != 2) {
    Err.CalcErrorCode = code1 == 0 ? kErrPropertyIndicator : kErrTwoNeeded;
    Err.CalcErrorContext = kContextTwoNeeded;
    return false;
  }
  if (codes == TPairCodes::First && refuseCodes(1)) return false;
  if (code1 == code2) {
    Err.CalcErrorCode = kErrSameInput;
    return false;
  }
  if (outputCode == code1 || outputCode == code2) {
    Err.CalcErrorCode = kErrOutputIsInput;
    Err.CalcErrorContext = kContextTwoNeeded;
    return false;
  }
  if (codes == TPairCodes::Last && refuseCodes(0)) return false;
  return true;
}

// A family's routines for the kinds of input pair, code1 < code2. A pair
// whose own routine is left empty goes to the wider kind's: (T, v) to TY,
// (P, v) to PY. (h, u) is no state: `EnthalpyEnergy` is its error.
struct TPairRoutines {
  std::function<void()> TP{}, TV{}, TX{}, PV{}, PX{};
  std::function<void(int32_t y)> TY{}, PY{}, YX{};
  // The pairs of h, u, s and v: (h, s), (u, s), (h, v), (u, v), (s, v).
  std::function<void(int32_t c1, int32_t c2)> YZ{};
  int32_t EnthalpyEnergy = 212;
};

inline void RunPairRoutines(int32_t c1, int32_t c2, const TPairRoutines& r) {
  if (c1 == kPairT) {
    if (c2 == kPairP) return r.TP();
    if (c2 == kPairV && r.TV) return r.TV();
    if (c2 == kPairX) return r.TX();
    return r.TY(c2);
  }
  if (c1 == kPairP) {
    if (c2 == kPairV && r.PV) return r.PV();
    if (c2 == kPairX) return r.PX();
    return r.PY(c2);
  }
  if (c2 == kPairX) return r.YX(c1);
  if (c1 == kPairH && c2 == kPairU) {
    Err.CalcErrorCode = r.EnthalpyEnergy;
    return;
  }
  return r.YZ(c1, c2);
}

// A typed input in SI units per unit mass: on a molar basis h, u, s and v
// are divided by `molarMass` (0 where the basis is per unit mass). The
// quality has no unit.
inline void PairInputToSI(int32_t code, Extended& value, Extended molarMass) {
  if (code == kPairX) return;
  UserToSIUnits(code, value);
  if (molarMass > 0 && code >= kPairH) value /= molarMass;
}

// A state's value of T, P, h, u, s or v in SI units per unit mass, in the
// user's units and basis: the inverse of PairInputToSI.
inline Extended StateValueToUser(int32_t code, Extended value, Extended molarMass) {
  SIToUserUnits(code, value);
  if (molarMass > 0 && code >= kPairH) value *= molarMass;
  return value;
}

// Both inputs (code1 < code2) the remembered state's own values.
inline bool RepeatsLastState(const TLastState& last, int32_t code1, Extended value1, int32_t code2,
                             Extended value2) {
  return SameCachedInput(value1, last[code1 - 1]) && SameCachedInput(value2, last[code2 - 1]);
}

// A temperature beyond a family's range, told with the range and the
// temperature in kelvin.
inline void RefuseTemperature(int32_t error, const std::string& range, Extended kelvin,
                              int32_t digits = 3) {
  SetError(error, range, FormatValue(PackDisplayFormat(kStyleAutomatic, digits), kelvin) + " K",
           "");
}

// A temperature outside a correlation's range from `low` to `high` (K).
inline void RefuseTemperatureRange(Extended low, Extended high, Extended kelvin) {
  const auto inKelvin = [](Extended t) {
    return FormatValue(PackDisplayFormat(kStyleAutomatic, 3), t) + " K";
  };
  RefuseTemperature(kErrTemperatureRange, inKelvin(low) + " < T < " + inKelvin(high), kelvin);
}

// The temperature (K) of a surface-tension call, whose one input is T:
// false, with that refusal pending, for other inputs, and false during the
// compile-time check, which knows no value yet.
inline bool SurfaceTensionTemperature(const TSubstance& object, const TPropertyInputs& in,
                                      Extended& kelvin) {
  if (object.InputCount != 1 || object.InputCodes[0] != kPairT) {
    SetError(kErrTemperatureOnly, "SurfaceTension");
    return false;
  }
  if (object.CheckOnly) return false;
  kelvin = in[0];
  UserToSIUnits(kPairT, kelvin);
  return true;
}

// A derived property (Cv, SoundSpeed) whose state another operation solved
// names itself in the messages that name one (a two-phase state, no data for
// the conditions or the substance); a range message keeps its range.
inline void NameDerivedProperty(const char* name) {
  const int32_t code = Err.CalcErrorCode;
  if (code <= 0 || code == kErrTwoPhase || code == kErrNotForConditions || code == kErrNoData)
    Err.MessageArgs[0] = name;
}

}  // namespace kyv
