// The root of every substance object. The compiler makes one object for
// each fluid a model names (compiler/substance_factory.cpp) and every
// property call of that fluid shares it: each equation holds its calls'
// objects by shared pointer, and the last one to let go frees the object
// through the deleter of the code that made it. An object answers one call
// at a time: the call's opcode and inputs are copied into it before each
// operation (BindCall), once at compile time to check the input
// combination and then at every evaluation. The families of substances
// derive from it: a family with a state solver writes its part of the
// state protocol (StateRules, SolvePair, StoreState and, where it keeps a
// repeat cache, RecordAnswers), so that the root's sequence solves every
// pair and its state getters read the family's record; the others override
// the state getters. Every family answers its derived properties and
// constants through one hook each (DerivedProperty, ConstantProperty); the
// root answers -999 for what a family leaves out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/kyv_types.h"

namespace kyv {

// The values of a call's inputs, in the order of the object's InputCodes.
using TPropertyInputs = std::array<Extended, 3>;

// The quality that a single phase's state holds, and that Quality answers:
// the side of the saturation line it lies on.
inline constexpr Extended kLiquidQuality = -100;
inline constexpr Extended kVapourQuality = 100;

// What a family's state solver leaves for its property getters, and the key
// of its one-entry repeat cache.
struct TLastState {
  // T, P, h, u, s and v in the user's units and basis, and the quality, at
  // property code - 1.
  std::array<Extended, 7> Values{};
  // Whose state it is (a fluid number, or the family's own mark); 0 when
  // none is held.
  int32_t Owner = 0;
  // What besides the owner the state stands on: the reference state of a
  // high-accuracy fluid, the solid of "Ice".
  int32_t Variant = 0;
  // The unit system the state was stored in (high-accuracy: a state solved
  // in kPa must not answer a call in bar); -1 none.
  int32_t Units = -1;
  // The first-curve saturation pressure (psia) of a Martin-Hou volume-only
  // call, beside its volume.
  Extended SaturationPressure = 0;

  Extended& operator[](std::size_t index) { return Values[index]; }
  const Extended& operator[](std::size_t index) const { return Values[index]; }
  bool operator==(const TLastState&) const = default;
  Extended Quality() const { return Values[6]; }
  bool Liquid() const { return Values[6] == kLiquidQuality; }
  // Holds no state: every value `fill`, which a getter answers with a
  // failure's message.
  void Forget(Extended fill) {
    Values.fill(fill);
    Owner = 0;
    Variant = 0;
    Units = -1;
    SaturationPressure = fill;
  }
};

// Where a family tells that the codes name no state of its own: the first
// failing check's error is the one a bad call sees, so each family keeps
// its order.
enum class TPairCodes {
  // Right after the count, the codes 1 to 7 (the water families: the moist
  // air indicators index no state of water and are never read).
  First,
  // After the same-input and output checks, the codes 0 to 7 (the
  // high-accuracy fluids, reached by the moist-air indicators only when
  // the model runs).
  Last,
  // Not here: the family tells it after paths of its own (Martin-Hou's
  // volume of (T, P)).
  Later,
};

// The units a family's pair solver works in, per unit mass: SI (K, kPa,
// kJ/kg, kJ/kg-K, m3/kg), or English with the temperature in F or in R
// (psia, Btu/lbm, Btu/lbm-R, ft3/lbm).
enum class TSolverUnits { SI, EnglishF, EnglishR };

// How a family's state solve differs where the sequence lets it.
struct TStateRules {
  // The record the solver leaves its state in and the getters read.
  TLastState* Record = nullptr;
  TPairCodes Codes = TPairCodes::First;
  TSolverUnits Units = TSolverUnits::SI;
  // The molar mass that turns the user's molar basis into the solver's.
  Extended MolarMass = 0;
  // A code pending when the call begins stays pending through it; else it
  // is put aside, and an error put back after a solve.
  bool KeepsPendingCode = false;
  // A refused pair or a failed solve leaves the record holding no state
  // (its values 999), rather than the previous one.
  bool ForgetsOnFailure = false;
};

// The pair of a state solve as the sequence hands it to the family: the
// codes in order (Code1 < Code2) with their values in the solver's units,
// and the state the family's pair solver found, in the same units on the
// user's reference state (T, P, h, u, s, v, x at code - 1). Solved holds
// nothing until a pair solver that succeeds has filled it.
struct TStatePair {
  int32_t OutputCode = 0;
  int32_t Code1 = 0, Code2 = 0;
  Extended Value1 = 0, Value2 = 0;
  std::array<Extended, 7> Solved;
};

// The properties of a state that a family derives beyond T, P, h, u, s, v
// and x, and the constants of a substance, as the property table names them
// to a family's hooks (TSubstance::DerivedProperty and ConstantProperty).
enum class TDerivedId : uint8_t {
  SpecHeat,
  Cv,
  Viscosity,
  Conductivity,
  Prandtl,
  SoundSpeed,
  SurfaceTension,
  VolExpCoef,
  Fugacity,
  WetBulb,
  DewPoint,
  HumRat,
  RelHum,
};
enum class TConstantId : uint8_t { IsIdealGas, MolarMass, TCrit, PCrit, VCrit, AcentricFactor };

// The name of a derived property in its messages ("SpecHeat", "Surface
// tension", ...).
const char* DerivedPropertyName(TDerivedId id);

// A substance's critical temperature, pressure and volume, per unit mass in
// the units of its family's state solver.
struct TCriticalPoint {
  Extended T = 0, P = 0, v = 0;
};

// The value list exchanged with PlotCurve: entries 1 to 10 (0 unused), so
// that a line's ValueCount is the 1-based position of its value.
using TPlotValueList = std::array<Extended, 11>;

class TSubstance {
 public:
  // The placeholder of a substance named by a string variable, bound when
  // the equation is evaluated.
  TSubstance() = default;
  // Releases what a family holds; every owner frees objects through it.
  virtual ~TSubstance() = default;

  TSubstance(const TSubstance&) = default;
  TSubstance& operator=(const TSubstance&) = default;

  int32_t PropertyOpcode = 0;   // 209..223
  int32_t FluidIndex = 0;       // 0: the placeholder
  int32_t HelpId = 0;
  int32_t FluidNameIndex = 0;   // string index of the name the object was made for
  bool CheckOnly = false;       // set around the compile-time check
  int32_t InputCount = 0;
  std::array<int32_t, 3> InputCodes{};

  // The operations in slot order (1 to 27); families append theirs.
  Extended IsIdealGas() { return ConstantProperty(TConstantId::IsIdealGas); }
  Extended MolarMass() { return ConstantProperty(TConstantId::MolarMass); }
  Extended TCrit() { return ConstantProperty(TConstantId::TCrit); }
  Extended PCrit() { return ConstantProperty(TConstantId::PCrit); }
  Extended VCrit() { return ConstantProperty(TConstantId::VCrit); }
  // The properties of the state the inputs fix: a family with a state
  // solver answers them from its record (StateValue); the others override.
  virtual Extended Temperature(TPropertyInputs& in) { return StateValue(1, in); }
  virtual Extended Pressure(TPropertyInputs& in) { return StateValue(2, in); }
  virtual Extended Enthalpy(TPropertyInputs& in) { return StateValue(3, in); }
  virtual Extended IntEnergy(TPropertyInputs& in) { return StateValue(4, in); }
  virtual Extended Entropy(TPropertyInputs& in) { return StateValue(5, in); }
  virtual Extended Volume(TPropertyInputs& in) { return StateValue(6, in); }
  virtual Extended Quality(TPropertyInputs& in) { return StateValue(7, in); }
  Extended SpecHeat(TPropertyInputs& in) { return DerivedProperty(TDerivedId::SpecHeat, in); }
  Extended Cv(TPropertyInputs& in) { return DerivedProperty(TDerivedId::Cv, in); }
  Extended Viscosity(TPropertyInputs& in) { return DerivedProperty(TDerivedId::Viscosity, in); }
  Extended Conductivity(TPropertyInputs& in) {
    return DerivedProperty(TDerivedId::Conductivity, in);
  }
  Extended WetBulb(TPropertyInputs& in) { return DerivedProperty(TDerivedId::WetBulb, in); }
  Extended DewPoint(TPropertyInputs& in) { return DerivedProperty(TDerivedId::DewPoint, in); }
  Extended HumRat(TPropertyInputs& in) { return DerivedProperty(TDerivedId::HumRat, in); }
  Extended RelHum(TPropertyInputs& in) { return DerivedProperty(TDerivedId::RelHum, in); }
  Extended Prandtl(TPropertyInputs& in) { return DerivedProperty(TDerivedId::Prandtl, in); }
  Extended SoundSpeed(TPropertyInputs& in) { return DerivedProperty(TDerivedId::SoundSpeed, in); }
  Extended SurfaceTension(TPropertyInputs& in) {
    return DerivedProperty(TDerivedId::SurfaceTension, in);
  }
  Extended VolExpCoef(TPropertyInputs& in) { return DerivedProperty(TDerivedId::VolExpCoef, in); }
  // Line kinds hand their points over in `x` and `y`, which the caller owns
  // from then on; default kinds leave them empty.
  virtual void PlotCurve(int32_t kind, int32_t& valueCount, TPlotValueList& values,
                         int32_t& pointCount, std::vector<Extended>& x, std::vector<Extended>& y);
  Extended AcentricFactor() { return ConstantProperty(TConstantId::AcentricFactor); }
  Extended Fugacity(TPropertyInputs& in) { return DerivedProperty(TDerivedId::Fugacity, in); }

  // What a family has beyond the state: one hook for the derived properties
  // of a state and one for the constants, each answering the property the
  // id names (the property table's, property_methods.h). The root answers
  // -999, with the no-data message for surface tension, the expansion
  // coefficient and fugacity, and calls a substance an ideal gas.
  virtual Extended DerivedProperty(TDerivedId id, TPropertyInputs& in);
  virtual Extended ConstantProperty(TConstantId id);

  // True, with the refusal pending, where the object answers no call of the
  // property opcode and sub-code (a user gas whose file could not be read):
  // asked before every call the property table makes.
  virtual bool RefusesCall(int32_t /*opcode*/, int32_t /*subCode*/) { return false; }

  // The state of two inputs (codes 1 T .. 7 x, values in the user's units)
  // into the family's record, in one order for every family: the pair's
  // rules, the repeat test, the inputs into the solver's units, the
  // family's pair solver (with its range checks and reference offsets),
  // then the record. Failures through CalcErrorCode.
  void SolvePropertyState(bool checkOnly, int32_t inputCount, int32_t outputCode, int32_t code1,
                          int32_t code2, Extended value1, Extended value2);

 protected:
  static constexpr Extended kNotAvailable = -999;

  // The call's own inputs through SolvePropertyState.
  void SolveState(int32_t outputCode, TPropertyInputs& in) {
    SolvePropertyState(CheckOnly, InputCount, outputCode, InputCodes[0], InputCodes[1], in[0],
                       in[1]);
  }
  // A state getter: the family's refusal, the state, the record's value.
  Extended StateValue(int32_t code, TPropertyInputs& in);
  // TCrit, PCrit or VCrit of `point` in the user's units, converted as the
  // family's state solver's values are (the volume molar on a molar basis
  // where `molarMass` is given).
  static Extended CriticalConstant(TConstantId id, const TCriticalPoint& point, TSolverUnits units,
                                   Extended molarMass);
  // SolvePropertyState under the rules the family gave for this call.
  void SolveUnderRules(const TStateRules& rules, bool checkOnly, int32_t inputCount,
                       int32_t outputCode, int32_t code1, int32_t code2, Extended value1,
                       Extended value2);

  // What a family with a state solver writes (substance.cpp has the
  // sequence). Its rules; no record: the state getters answer -999.
  virtual TStateRules StateRules() { return {}; }
  // Before a getter's solve: false, with the refusal pending, where the
  // object answers no call (a set without an equation, a file that could
  // not be read); else the object made ready for it.
  virtual bool BeginStateCall(const char* /*function*/) { return true; }
  // Before the repeat test: false ends the call with what it left (a
  // family's call that asks for no state of the pair).
  virtual bool BeginSolve(const TStatePair& /*pair*/) { return true; }
  // The record already holds the state of these inputs (user units).
  virtual bool RecordAnswers(const TLastState& /*record*/, const TStatePair& /*pair*/) {
    return false;
  }
  // The family's pair solver: the inputs checked against the family's
  // range, then the state of the pair in pair.Solved with the family's
  // checks of it; false, with the error pending, when there is none.
  virtual bool SolvePair(TStatePair& /*pair*/) { return false; }
  // After the values are in the record: its key, and what the state warns of.
  virtual void StoreState(TLastState& /*record*/, const TStatePair& /*pair*/) {}
};

// The water family's last state, kept in the substance context
// (substances/basic/core/substance_context.h) with the other families'.
struct TSubstanceState {
  // Shared by the water and NBS steam types.
  TLastState& WaterLastState;
};

extern TSubstanceState SubstanceState;

}  // namespace kyv
