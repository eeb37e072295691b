// The Martin-Hou state solver: from two input properties of a call, in the
// user's units, to the full state of the current fluid (T, P, h, u, s, v, x)
// in MartinHouLastState, with a one-entry repeat cache.
#pragma once

#include <array>
#include <cstdint>

#include "core/kyv_types.h"
#include "substances/basic/substance.h"

namespace kyv {

// Property codes of the inputs and outputs.
inline constexpr int32_t kMhT = 1, kMhP = 2, kMhH = 3, kMhU = 4, kMhS = 5, kMhV = 6, kMhX = 7;
// Output codes from this one on ask only for the volume at (T in R, P in
// psia) and the first-curve saturation pressure, for the transport methods.
inline constexpr int32_t kMhVolumeOnly = 9;

struct TMartinHouCall {
  int32_t FluidIndex = 0;  // for the help context of message 209
  bool CheckOnly = false;
  bool GlideFlag = false;
  Extended MolWeight = 0;
  Extended MaxPressure = 0;  // psia; 0 or less: none
  // The highest pressure (psia) the fluid answers at; 0: 4 Pc.
  Extended PressureTop = 0;
  // The liquid cv quotient's neighbour at (T + dT, v of T): a volume a
  // little below the saturated liquid's, taken as that liquid.
  bool LiquidCvStep = false;
  // Its neighbour at (T - dT, v of T) for a fluid just above Tc: the fluid
  // of the equation, though T - dT is not above Tc.
  bool FluidCvStep = false;
  // Any neighbour of the cv quotient: the fluid's state at (T, v) as the
  // equation gives it, unpolished, which the quotient's values have always
  // been taken from.
  bool CvNeighbour = false;
};

// The family's part of the state protocol: the pair solver of the current
// fluid (English units), its record MartinHouLastState. A pending code
// stays pending through a call; a failed call leaves the previous state
// and cache key.
class TMartinHouStateFamily : public TSubstance {
 public:
  // What the solve under way needs of its fluid.
  TMartinHouCall StateCall;

 protected:
  TStateRules StateRules() override;
  bool BeginSolve(const TStatePair& pair) override;
  bool RecordAnswers(const TLastState& record, const TStatePair& pair) override;
  bool SolvePair(TStatePair& pair) override;
  void StoreState(TLastState& record, const TStatePair& pair) override;
};

// The caller has made its fluid current.
void SolveMartinHouState(const TMartinHouCall& call, int32_t inputCount, int32_t outputCode,
                         int32_t code1, int32_t code2, Extended value1, Extended value2);

// The cv, in Btu/(lbm R), of the current fluid's compressed liquid at (t in
// R, p in psia) above Pc from 0.9 Tc (or from where the liquid is joined to
// the fluid of Tc, if lower) up to Tc, where it meets the fluid:
// the quotient of the saturated liquids' energies at one volume grows
// without bound there. False outside that band.
bool MartinHouLiquidCvNearTc(Extended t, Extended p, Extended& cv);

}  // namespace kyv
