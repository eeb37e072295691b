// The family base of the high-accuracy real fluids: each fluid is a reduced
// Helmholtz energy phi(tau, delta) = phi0 + phir with tau = Tc/T and
// delta = rho vc, plus ancillary saturation equations; the base does the
// rest (the state of any two properties, derived and transport properties,
// plot curves).
//
// Adding a fluid type:
//  1. Derive from THighAccuracyFluid; the constructor fills FluidNumber (its
//     index in the fluid table), PlotTLow, PlotTHigh, the surface-tension
//     constants (SurfTensionTMin < 0 for none), GasConstant, CritTemperature,
//     CritPressure, CritVolume, MolWeight, MinTemperature, MaxTemperature,
//     MaxPressure and, for the generic transport, TransportSet with
//     TransportCoef (and SetBCoef for set B).
//  2. Override PhiIdeal, PhiResidual, SatPressure, SatLiquidDensity and
//     SatVaporDensity (which may sharpen their ancillary value with
//     RefineSatDensity). Analytic PhiResidualDelta, PhiIdealTau and
//     PhiResidualTau are optional (the base differentiates numerically).
//     Own transport (an override of Transport) solves its state with
//     GetTransportState (high_accuracy_transport.h).
//  3. For speed, override IdealParts and ResidualParts to compute every
//     selected derivative of a part in one pass; the engine calls those.
//  4. Register a maker for the fluid index in app/substance_types.cpp.
// Units inside the engine: K, kPa, kJ/kg, kJ/(kg K), m3/kg, kg/m3.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/kyv_types.h"
#include "substances/basic/substance.h"
#include "substances/realfluids/highaccuracy/phi_parts.h"

namespace kyv {

struct TAlkaneCoefficients;

class THighAccuracyFluid : public TSubstance {
 public:
  int32_t FluidNumber = 0;
  Extended PlotTLow = 0;   // K
  Extended PlotTHigh = 0;  // K
  // Set while the plot curves solve states outside the fluid's limits.
  uint8_t NoRangeCheck = 0;
  // sigma = sum a_i (1 - T/Tc)^n_i N/m on [SurfTensionTMin, SurfTensionTMax].
  Extended SurfTensionTMin = -1;  // K; negative: no data
  Extended SurfTensionTMax = 0;   // K
  std::array<Extended, 3> SurfTensionCoef{};
  std::array<Extended, 3> SurfTensionExp{};
  uint8_t SeparateDewLine = 0;   // bubble and dew lines differ
  Extended GasConstant = 0;      // kJ/(kmol K)
  Extended CritTemperature = 0;  // K
  Extended CritPressure = 0;     // kPa
  Extended CritVolume = 0;       // m3/kg
  Extended MolWeight = 0;        // kg/kmol
  Extended MinTemperature = 0;   // K
  Extended MaxTemperature = 0;   // K
  Extended MaxPressure = 0;      // kPa
  // The generic transport correlations: 0 the fluid's own methods, 1 set A,
  // 2 set B. TransportCoef: gas conductivity (form, T low, T high, A..D),
  // liquid conductivity (T low, T high, A..D), viscosity (form, gas T low,
  // T high, A..D, liquid T low, T high, A..D); SetBCoef: a0, a1, a2 of the
  // characteristic volume and b0, b1 of the conductivity factor.
  int32_t TransportSet = 0;
  std::array<Extended, 26> TransportCoef{};
  std::array<Extended, 5> SetBCoef{};
  // In place of the generic correlations: the wide-range alkane transport of
  // these coefficients (methane, ethane and the alkane records).
  const TAlkaneCoefficients* AlkaneTransport = nullptr;

  Extended R() const { return GasConstant / MolWeight; }  // kJ/(kg K)

  // Slots 0 to 27: the state getters of the base, and what the equation
  // derives of a state (high_accuracy_derived.cpp) with the fluid's
  // Transport.
  Extended DerivedProperty(TDerivedId id, TPropertyInputs& in) override;
  Extended ConstantProperty(TConstantId id) override;
  void PlotCurve(int32_t kind, int32_t& valueCount, TPlotValueList& values, int32_t& pointCount,
                 std::vector<Extended>& x, std::vector<Extended>& y) override;
  // The viscosity or conductivity of the inputs' state: by the generic
  // correlations of TransportSet, or a fluid's own.
  virtual Extended Transport(bool viscosity, TPropertyInputs& in);

  // Slots 28 to 38.
  virtual Extended PhiIdeal(Extended tau, Extended delta) = 0;
  virtual Extended PhiResidual(Extended tau, Extended delta) = 0;
  virtual Extended PhiResidualDelta(Extended tau, Extended delta);
  virtual Extended PhiIdealTau(Extended tau, Extended delta);
  virtual Extended PhiResidualTau(Extended tau, Extended delta);
  virtual Extended SatPressure(Extended T, Extended x) = 0;
  virtual Extended BubblePressure(Extended T) { return SatPressure(T, 0); }
  virtual Extended DewPressure(Extended T) { return SatPressure(T, 1); }
  virtual Extended SatTemperature(Extended P, Extended x);
  virtual Extended SatLiquidDensity(Extended T) = 0;
  virtual Extended SatVaporDensity(Extended T) = 0;

  // Several derivatives of one part at one point. The defaults call slots
  // 28 to 32 and leave the second derivatives 0; a fluid with a one-pass
  // evaluator overrides them.
  virtual TPhiResult IdealParts(Extended tau, Extended delta, TPhiSelect sel);
  virtual TPhiResult ResidualParts(Extended tau, Extended delta, TPhiSelect sel);
  // Both parts with every derivative up to the second at one point, from the
  // equation's analytic derivatives (not the difference quotients a fluid's
  // slots may stand on): cp, cv, the speed of sound and the expansion
  // coefficient of a state come from them. The default differentiates the
  // first derivatives of IdealParts and ResidualParts.
  virtual void AllParts(Extended tau, Extended delta, TPhiResult& ideal, TPhiResult& residual);

  // The saturated state at T (K) on the fluid's own equation: pressure (kPa)
  // and densities (kg/m3) at which pressure and Gibbs energy of the two
  // phases agree, found from the ancillaries (slots 33, 37, 38) as start.
  // The engine takes its saturation line from these. Where no such state is
  // found (at and very near the critical point, where the equation's own
  // critical point lies below CritTemperature, or for a fluid whose bubble
  // and dew lines differ) they return the ancillaries themselves.
  Extended EquilibriumPressure(Extended T, Extended x);
  // The equation's own saturation pressure at T (kPa) also for a fluid that
  // takes its line from the ancillaries; theirs where none is found.
  Extended OwnEquilibriumPressure(Extended T);
  Extended EquilibriumLiquidDensity(Extended T);
  Extended EquilibriumVaporDensity(Extended T);
  // True where the ideal part depends on density through ln(delta) alone,
  // as an ideal gas's does: the Gibbs energies of two phases at one T then
  // differ by no ideal part but ln(delta'/delta''). Checked once.
  bool IdealIsLogDelta();
  // True where the equation's own saturation pressure at T surely lies
  // above P (kPa): the ancillary pressure, moved by its departure from a
  // solved state close by, is clear of P by more than that departure could
  // change over the distance. False where that cannot be told cheaply.
  bool EquilibriumPressureAbove(Extended T, Extended P);
  // The ancillaries' pressure and densities at T, as the search above
  // starts from them; far from the saturation line they tell the phase.
  Extended AncillaryPressure(Extended T) { return Ancillary(T, false).AncillaryP; }
  // How far (in ln P) from the ancillary pressure a state may lie and still
  // be on the other side of the equation's own line: 0.1, or twice the
  // largest departure found along the line where the ancillaries are
  // poorer. Found once, from fixed temperatures.
  Extended AncillaryWindow();
  Extended AncillaryLiquidDensity(Extended T) { return Ancillary(T, true).AncillaryLiquid; }
  Extended AncillaryVaporDensity(Extended T) { return Ancillary(T, true).AncillaryVapor; }
  // The temperature (K) at which the ancillary pressure is P (kPa), the
  // start of the searches from a pressure; CalcErrorCode 210 where the
  // search fails.
  Extended AncillarySatTemperature(Extended P);
  // The same on the ancillary line of quality x: where SatTemperature
  // starts. A fluid with an inversion of its own overrides it.
  virtual Extended SatTemperatureStart(Extended P, Extended x);

 protected:
  // Cleared by a fluid whose ancillaries already are its equation's
  // saturation line to the precision it is given in.
  uint8_t SolvesPhaseEquilibrium = 1;

  // TCrit, PCrit or VCrit of a critical point (K, kPa, m3/kg) in the user's
  // units, the volume molar where the user works in moles.
  Extended CriticalInUserUnits(TConstantId id, const TCriticalPoint& point);
  // The family's part of the state protocol (high_accuracy_solver.cpp): a
  // getter's call solves within the fluid's range; the inputs in SI, on
  // the formulation's reference state while the pair is solved.
  bool BeginStateCall(const char*) override {
    NoRangeCheck = 0;
    return true;
  }
  TStateRules StateRules() override;
  bool RecordAnswers(const TLastState& record, const TStatePair& pair) override;
  bool SolvePair(TStatePair& pair) override;
  void StoreState(TLastState& record, const TStatePair& pair) override;
  // The output code of a derived property: never one of the inputs.
  int32_t DerivedOutputCode() const { return (InputCodes[0] == 4 || InputCodes[1] == 4) ? 3 : 4; }
  // Solves the inputs with the check-only flag cleared; false on an error.
  bool SolveInputs(TPropertyInputs& in);
  // cp, cv (kJ/(kg K)), the square of the speed of sound (m2/s2) and the
  // volume expansion coefficient (1/K) of the state in HighAccuracyLastState,
  // a saturated end taken at its own phase's density.
  struct TDerivedValues {
    Extended cp = 0, cv = 0, w2 = 0, beta = 0;
  };
  TDerivedValues DerivedOfLastState();

 private:
  // The other derived properties, for AnswerDerivedProperty (high_accuracy_derived.cpp).
  struct TProperties;
  // Saturated states by temperature: the engine asks for the pressure and
  // both densities at one T in turn, and a cycle comes back to its few
  // temperatures between other states, so the last few solved are kept.
  // The ancillaries alone (the phase test far from the line) have their own
  // entry and evict no solved state.
  struct TSaturatedState {
    Extended T = -1, P = 0, Liquid = 0, Vapor = 0;
    Extended AncillaryP = 0, AncillaryLiquid = 0, AncillaryVapor = 0;
    bool Solved = false, Searched = false;
    // Solved on the equation itself (not blended near the critical point).
    bool Coexisting = false;
    // When last asked for: the one longest unused gives way.
    uint64_t Used = 0;
    // The ancillary densities are filled in (the phase test far from the
    // line asks for the pressure alone).
    bool HasDensities = false;
  };
  static constexpr int kSaturatedKept = 8;
  std::array<TSaturatedState, kSaturatedKept> saturated_{};
  uint64_t saturatedClock_ = 0;
  TSaturatedState ancillary_;
  int8_t idealLogDelta_ = -1;  // unknown yet
  Extended ancillaryWindow_ = -1;  // unknown yet
  // The last saturation temperature found from a pressure: a state from
  // (P, h) and one from (P, s) at the same P ask for it twice.
  struct TSatTemperatureMemo {
    Extended P = -1, x = -1, T = 0;
  };
  TSatTemperatureMemo satTemperature_;
  // The highest temperature below CritTemperature up to which coexistence
  // is found, with that state; searched once, when first needed.
  struct TCoexistenceLimit {
    bool Searched = false, Found = false;
    Extended T = 0, P = 0, Liquid = 0, Vapor = 0;
    // The solutions on the way up (T, reduced liquid and vapour densities),
    // rising in T: starts for the temperatures in between.
    std::vector<std::array<Extended, 3>> Steps;
    // Once found: above JoinT the saturated densities close towards
    // CritTemperature as Mean(T) +- HalfGap (distance to Tc)^GapPower, both
    // fitted to the coexistence at JoinT (kg/m3, per K) so that the lines go
    // on smoothly.
    Extended JoinT = 0, JoinP = 0, Mean = 0, MeanSlope = 0, HalfGap = 0, GapPower = 0;
  };
  TCoexistenceLimit limit_;
  const TSaturatedState& SaturatedState(Extended T, bool solve = true);
  const TSaturatedState& Ancillary(Extended T, bool densities);
  const TCoexistenceLimit& CoexistenceLimit();
  // Coexistence at T from the nearest solution on the limit's way up, as
  // reduced densities; false where it is not found.
  bool CoexistenceFromSteps(Extended T, Extended& dl, Extended& dv, Extended& P);
};

// Sharpens an ancillary saturated density rho0 (kg/m3) at T (K) so that the
// equation of state gives the ancillary pressure; x = 0 liquid, 1 vapour.
Extended RefineSatDensity(THighAccuracyFluid& fluid, Extended T, Extended rho0, Extended x);

}  // namespace kyv
