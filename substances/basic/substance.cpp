// The state protocol of every family with a state solver, the substance
// root's answers where a family offers no derived property, constant or
// plot curve, and the shared substance state.

#include "substances/basic/substance.h"

#include <iterator>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/basic/core/pair_inputs.h"
#include "substances/basic/core/substance_context.h"

namespace kyv {

// A state request runs from StateValue or SolvePropertyState into SolveUnderRules, which drives
// the virtual hooks of the family: BeginSolve may refuse, RecordAnswers may reuse the last state,
// SolvePair computes and StoreState completes the record. The record named by the rules carries
// the result between calls, in user units, while SolvePair works in the solver's units. The order
// of the hooks therefore decides which units a pair is in.
TSubstanceState SubstanceState{SubstanceContext.WaterLastState};

namespace {

void ToSolverUnits(const TStateRules& rules, int32_t code, Extended& value) {
  // A molar mass of 0 stands for a mass-based unit system. On the English side a negative code
  // marks the Fahrenheit variant, and quality is skipped because it has no unit.
  if (rules.Units == TSolverUnits::SI)
    PairInputToSI(code, value, UnitSystem.Molar != 0 ? rules.MolarMass : 0);
  else if (code != kPairX)
    UserToEnglishUnits(rules.Units == TSolverUnits::EnglishR ? code : -code, value,
                       rules.MolarMass);
}

// T .. v of a solved state, in place, from the solver's units into the user's.
void ToUserUnits(const TStateRules& rules, std::array<Extended, 7>& values) {
  if (rules.Units == TSolverUnits::SI) {
    const Extended molarMass = UnitSystem.Molar != 0 ? rules.MolarMass : 0;
    // Entries 0 to 5 are converted; the quality in entry 6 stays as solved.
    for (int32_t code = kPairT; code <= kPairV; ++code)
      values[code - 1] = StateValueToUser(code, values[code - 1], molarMass);
    return;
  }
  EnglishStateToUserUnits(rules.Units == TSolverUnits::EnglishR, values, rules.MolarMass);
}

}  // namespace

void TSubstance::SolvePropertyState(bool checkOnly, int32_t inputCount, int32_t outputCode,
                                    int32_t code1, int32_t code2, Extended value1,
                                    Extended value2) {
  SolveUnderRules(StateRules(), checkOnly, inputCount, outputCode, code1, code2, value1, value2);
}

// rules.Record must not be null here; StateValue tests it before calling.
void TSubstance::SolveUnderRules(const TStateRules& rules, bool checkOnly, int32_t inputCount,
                                 int32_t outputCode, int32_t code1, int32_t code2, Extended value1,
                                 Extended value2) {
  // An earlier error is set aside so the solve starts from 0. It comes back after a cached answer,
  // and after a successful solve if it was positive; a failed solve leaves its own code instead.
  const int32_t pending = Err.CalcErrorCode;
  if (!rules.KeepsPendingCode) Err.CalcErrorCode = 0;
  if (!AcceptPropertyPair(inputCount, outputCode, code1, code2, rules.Codes)) {
    // A check-only call leaves the record alone, even when the pair is rejected.
    if (!checkOnly && rules.ForgetsOnFailure) rules.Record->Forget(999);
    return;
  }
  if (checkOnly) return;
  // Default-initialised: the solved values are written by a pair solver
  // that succeeds, and read only then.
  TStatePair pair;
  pair.OutputCode = outputCode;
  // Orders the pair by code, each value moving with its code, so that P,T (2, 1) reaches the hooks
  // as T,P (1, 2) and a solver needs to handle one order only.
  if (code1 <= code2) {
    pair.Code1 = code1;
    pair.Code2 = code2;
    pair.Value1 = value1;
    pair.Value2 = value2;
  } else {
    pair.Code1 = code2;
    pair.Code2 = code1;
    pair.Value1 = value2;
    pair.Value2 = value1;
  }
  if (!BeginSolve(pair)) return;
  TLastState& record = *rules.Record;
  // Has to come before the conversions below, as the pair is compared while still in the user's
  // units.
  if (RecordAnswers(record, pair)) {
    if (!rules.KeepsPendingCode) Err.CalcErrorCode = pending;
    return;
  }
  ToSolverUnits(rules, pair.Code1, pair.Value1);
  ToSolverUnits(rules, pair.Code2, pair.Value2);
  if (!SolvePair(pair)) {
    if (rules.ForgetsOnFailure) record.Forget(999);
    return;
  }
  // The solved values are copied and then converted inside the record, so StoreState sees
  // record.Values in user units but pair.Solved still in the solver's.
  record.Values = pair.Solved;
  ToUserUnits(rules, record.Values);
  StoreState(record, pair);
  if (!rules.KeepsPendingCode && pending > 0) Err.CalcErrorCode = pending;
}

Extended TSubstance::StateValue(int32_t code, TPropertyInputs& in) {
  static constexpr const char* kNames[] = {"",          "Temperature", "Pressure", "Enthalpy",
                                           "IntEnergy", "Entropy",     "Volume",   "Quality"};
  // The family's rules are asked after its refusal: getting the call ready
  // may set what they say (a Martin-Hou fluid's molar mass).
  if (!BeginStateCall(kNames[code])) return kNotAvailable;
  const TStateRules rules = StateRules();
  if (!rules.Record) return kNotAvailable;
  SolveUnderRules(rules, CheckOnly, InputCount, code, InputCodes[0], InputCodes[1], in[0], in[1]);
  // Codes start at 1 and entries at 0. The entry is returned whether or not the solve succeeded,
  // so Err.CalcErrorCode has to be consulted as well.
  return (*rules.Record)[code - 1];
}

const char* DerivedPropertyName(TDerivedId id) {
  static constexpr const char* kNames[] = {
      "SpecHeat",        "Cv",         "Viscosity", "Conductivity", "Prandtl",  "SoundSpeed",
      "Surface tension", "VolExpCoef", "Fugacity",  "WetBulb",      "DewPoint", "HumRat",
      "RelHum"};
  // Catches a missing or surplus name, but not two swapped ones: the list has to follow the order
  // of TDerivedId.
  static_assert(std::size(kNames) == static_cast<size_t>(TDerivedId::RelHum) + 1,
                "a name for every derived property");
  return kNames[static_cast<int32_t>(id)];
}

Extended TSubstance::DerivedProperty(TDerivedId id, TPropertyInputs&) {
  // Just these three report an error; the other properties return kNotAvailable silently.
  if (id == TDerivedId::SurfaceTension || id == TDerivedId::VolExpCoef ||
      id == TDerivedId::Fugacity)
    SetError(kErrNoData, DerivedPropertyName(id));
  return kNotAvailable;
}

Extended TSubstance::CriticalConstant(TConstantId id, const TCriticalPoint& point,
                                      TSolverUnits units, Extended molarMass) {
  // Any id other than TCrit and PCrit is answered as the critical volume.
  const int32_t code = id == TConstantId::TCrit   ? kPairT
                       : id == TConstantId::PCrit ? kPairP
                                                  : kPairV;
  Extended value = code == kPairT ? point.T : code == kPairP ? point.P : point.v;
  if (units == TSolverUnits::SI)
    return StateValueToUser(code, value, UnitSystem.Molar != 0 ? molarMass : 0);
  // Only temperature differs between the two English variants here, hence the negative code for
  // Fahrenheit alone.
  EnglishToUserUnits(code == kPairT && units == TSolverUnits::EnglishF ? -code : code, value,
                     molarMass);
  return value;
}

Extended TSubstance::ConstantProperty(TConstantId id) {
  // A family that is not an ideal gas has to override this, as the default answer is 1.
  return id == TConstantId::IsIdealGas ? 1.0L : kNotAvailable;
}

void TSubstance::PlotCurve(int32_t, int32_t&, TPlotValueList& values, int32_t&,
                           std::vector<Extended>&, std::vector<Extended>&) {
  // Clears slots 1 to 10, the list being counted from 1; the counts and point vectors are left
  // untouched.
  for (int k = 1; k <= 10; ++k) values[k] = 0;
}

}  // namespace kyv
