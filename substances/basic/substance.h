// The root of every substance object. The compiler makes one object for
// each fluid a model names (compiler/substance_factory.cpp) and every
// property call of that fluid shares it: each equation holds its calls'
// objects by shared pointer, and the last one to let go frees the object
// through the deleter of the code that made it. An object answers one call
// at a time: the call's opcode and inputs are copied into it before each
// operation (BindCall), once at compile time to check the input
// combination and then at every evaluation. The families of substances
// derive from it and override the operations they support; the root
// answers -999 for the rest.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/kyv_types.h"

namespace kyv {

// The values of a call's inputs, in the order of the object's InputCodes.
using TPropertyInputs = std::array<Extended, 3>;

// What a family's state solver leaves for its property getters:
// [0] T, [1] P, [2] h, [3] u, [4] s, [5] v, [6] quality, [7..9] its own.
using TLastState = std::array<Extended, 11>;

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

  // The operations in slot order (0 to 27); families append theirs.
  virtual void Done() {}
  virtual Extended IsIdealGas() { return 1.0; }
  virtual Extended MolarMass() { return kNotAvailable; }
  virtual Extended TCrit() { return kNotAvailable; }
  virtual Extended PCrit() { return kNotAvailable; }
  virtual Extended VCrit() { return kNotAvailable; }
  virtual Extended Temperature(TPropertyInputs&) { return kNotAvailable; }
  virtual Extended Pressure(TPropertyInputs&) { return kNotAvailable; }
  virtual Extended Enthalpy(TPropertyInputs&) { return kNotAvailable; }
  virtual Extended IntEnergy(TPropertyInputs&) { return kNotAvailable; }
  virtual Extended Entropy(TPropertyInputs&) { return kNotAvailable; }
  virtual Extended Volume(TPropertyInputs&) { return kNotAvailable; }
  virtual Extended Quality(TPropertyInputs&) { return kNotAvailable; }
  virtual Extended SpecHeat(TPropertyInputs&) { return kNotAvailable; }
  virtual Extended Cv(TPropertyInputs&) { return kNotAvailable; }
  virtual Extended Viscosity(TPropertyInputs&) { return kNotAvailable; }
  virtual Extended Conductivity(TPropertyInputs&) { return kNotAvailable; }
  virtual Extended WetBulb(TPropertyInputs&) { return kNotAvailable; }
  virtual Extended DewPoint(TPropertyInputs&) { return kNotAvailable; }
  virtual Extended HumRat(TPropertyInputs&) { return kNotAvailable; }
  virtual Extended RelHum(TPropertyInputs&) { return kNotAvailable; }
  virtual Extended Prandtl(TPropertyInputs&) { return kNotAvailable; }
  virtual Extended SoundSpeed(TPropertyInputs&) { return kNotAvailable; }
  virtual Extended SurfaceTension(TPropertyInputs&);
  virtual Extended VolExpCoef(TPropertyInputs&);
  // Line kinds hand their points over in `x` and `y`, which the caller owns
  // from then on; default kinds leave them empty.
  virtual void PlotCurve(int32_t kind, int32_t& valueCount, TPlotValueList& values,
                         int32_t& pointCount, std::vector<Extended>& x, std::vector<Extended>& y);
  virtual Extended AcentricFactor() { return kNotAvailable; }
  virtual Extended Fugacity(TPropertyInputs&);

 protected:
  static constexpr Extended kNotAvailable = -999;
};

// The water family's last state, kept in the substance context
// (substances/basic/core/substance_context.h) with the other families'.
struct TSubstanceState {
  // Shared by the water and NBS steam types.
  TLastState& WaterLastState;
};

extern TSubstanceState SubstanceState;

}  // namespace kyv
