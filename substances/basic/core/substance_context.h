// The caches that the substance families keep for the whole run, shared by
// all objects of a family: made on first use, emptied at start-up.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "core/kyv_types.h"
#include "core/property_tables.h"
#include "substances/basic/substance.h"

namespace kyv {

// A gas's transport and critical data; "not available" is a critical value
// below its threshold or a negative acentric factor.
struct TGasTransportRecord {
  std::array<Extended, 30> Correlation{};  // the cp data of a gas read from a file
  Extended ViscosityForm = 0;
  std::array<Extended, 6> Viscosity{};
  Extended Spare1 = 0;
  Extended ViscosityTMin = 0;
  Extended ViscosityTMax = 0;
  Extended ConductivityForm = 0;
  std::array<Extended, 7> Conductivity{};
  Extended ConductivityTMin = 0;
  Extended ConductivityTMax = 0;
  std::array<Extended, 2> Spare2{};
  Extended CriticalTemperature = -1;  // K
  Extended CriticalPressure = -1;     // kPa
  Extended CriticalVolume = -1;       // m3/kg
  Extended AcentricFactor = -1;
  std::string Name;
};

inline constexpr int32_t kGasTransportCacheSize = 225;

// The coefficient block of a Martin-Hou fluid: 98 little-endian float64
// values (784 bytes), value i at byte offset 8 i.
inline constexpr int32_t kMartinHouBlockValues = 98;
// The leading part that the equation of state reads (528 bytes).
inline constexpr int32_t kMartinHouEquationValues = 66;
struct TMartinHouCoefficients {
  std::array<double, kMartinHouBlockValues> Values{};
};
static_assert(sizeof(TMartinHouCoefficients) == 784);

// The work state of the Martin-Hou solve under way, in English units.
struct TMartinHouWork {
  Extended T = 0, P = 0, h = 0, u = 0, s = 0, v = 0, x = 0;
};
struct TMartinHouCall;

// Some 0.3 to 0.5 s of a call.
inline constexpr int64_t kMartinHouEvaluationBudget = 3000000;

struct TSubstanceContext {
  // The last states of the families' state solvers with their one-entry
  // repeat caches: invalidated by a new problem, by discarding the compiled
  // equations and by a new unit system.
  TLastState WaterLastState{};  // the water and NBS steam types
  // Owner: the fluid of the state; 0 before the first call and for a state
  // that answers no repeat call (a liquid whose pressure the inputs do not
  // tell), -99 after a volume-only call.
  TLastState MartinHouLastState{};
  // Owner: the fluid of the state; Variant its reference state; Units the
  // English, molar, absolute temperature and bar flags as bits, with 1 << 8
  // for a state solved without the range check.
  TLastState HighAccuracyLastState{};
  // Helmholtz-part evaluations of the high-accuracy engine, to show repeated work.
  int64_t HelmholtzEvaluations = 0;
  // The fixed-seed generator of the saturated-density refinement, so that a
  // run repeats exactly.
  uint64_t HighAccuracyRandom = 0x2545F4914F6CDD1DULL;
  // The transport records by gas number (1 to 225): made at the first
  // object of a gas, shared by every later one.
  std::array<std::unique_ptr<TGasTransportRecord>, kGasTransportCacheSize + 1> GasTransportCache;
  // What the first object of a user gas read from its file, by fluid index,
  // with the path it came from: an entry registered anew under the index
  // reads its own file.
  struct TUserGasRecord {
    std::string DataFilePath;
    std::unique_ptr<TGasTransportRecord> CachedGasRecord;
  };
  std::array<TUserGasRecord, kMaxFluidTableSize + 1> UserGasRecords;
  // Counters that show repeated work: objects made by the ideal-gas
  // constructors and user gas files opened.
  int64_t IdealGasConstructions = 0;
  int64_t GasFileOpens = 0;

  // The Martin-Hou family. The equation of state reads only the current
  // fluid's copy, so every operation makes its own fluid current first.
  int32_t MartinHouCurrentFluid = 0;
  std::array<double, kMartinHouEquationValues> MartinHouCurrentCoefficients{};
  // The volume below which the current fluid's isotherms run on a
  // continuation of the equation rather than on the equation (0: nowhere).
  Extended MartinHouDenseCut = 0;
  bool MartinHouHasDenseCut = false;
  // What the current fluid's curves near Tc are found to be
  // (martin_hou_equations.cpp), kept for the coefficients they were found
  // with and forgotten when a fluid of other coefficients is made current:
  // the cube root of 1 - T/Tc where its saturated-liquid density is least
  // (0: nowhere short of its end), the temperatures between which its
  // isotherms may have bridges, and the bridge at the temperature last asked
  // for, which a search asks for again at every volume of one isotherm
  // (from (v, P) dense to thin, where it exists).
  // A bridge's ends: (v, P) where it meets the denser branch and the
  // thinner one.
  struct TMartinHouBridgeEnds {
    Extended vDense = 0, pDense = 0, vThin = 0, pThin = 0;
  };
  struct TMartinHouCurvesMemo {
    std::array<double, kMartinHouEquationValues> Coefficients{};
    Extended DenseCut = 0;
    bool LiquidTurnKnown = false;
    Extended LiquidTurn = 0;
    bool Spanned = false;
    Extended From = 0, To = 0;
    bool Known = false, Exists = false;
    Extended T = 0;
    TMartinHouBridgeEnds Bridge;
    // The line of Tc's isotherm that the fluid's isotherms above Tc carry
    // up with T (the bridge of Tc prolonged to the equation's liquid).
    bool TcLineKnown = false, TcLineExists = false;
    TMartinHouBridgeEnds TcLine;
    Extended TcLineEnd = 0;  // where it has faded out
    // The saturated vapour carried on where the equation has none
    // (martin_hou_equations.cpp): from Start, where it leaves the equation's
    // own root along that root's slope, through Through, where the vapour
    // pressure passes the top of the equation's vapour branch, to To, where
    // it reaches its volume of Tc without a slope.
    struct TJoinPoints {
      Extended Start = 0, VolumeStart = 0, SlopeStart = 0;
      Extended Through = 0, VolumeThrough = 0, SlopeThrough = 0;
      Extended To = 0, VolumeAtTc = 0;
    };
    bool JoinExists = false;
    TJoinPoints Join;
  } MartinHouCurves;
  // The compressed liquid's join to the equation's fluid of Tc above the
  // vapour pressure of Tc (martin_hou_state_liquid.cpp), at the pressure
  // last asked for, kept for the coefficients and dense cut it was found
  // with: a search at one pressure asks for it at every trial temperature.
  // One is kept for each of the last few fluids, as a model that asks two
  // fluids in turn would otherwise find every fluid's nodes again at each
  // switch. From is where the join leaves the liquid; h, s and v hold the
  // liquid's values there, the liquid's at Tc and the fluid's at Tc, in
  // that order.
  struct TMartinHouLiquidJoinMemo {
    std::array<double, kMartinHouEquationValues> Coefficients{};
    Extended DenseCut = 0;
    bool Known = false;
    Extended P = 0, From = 0;
    std::array<Extended, 3> h{}, s{}, v{};
    // From at pressures spread from where the join begins to the top of the
    // range, each found when first needed and interpolated between, and the
    // rule's liquid of Tc (u, s, v), which P does not move.
    static constexpr int32_t kNodes = 13;
    std::array<bool, kNodes> NodeKnown{};
    std::array<Extended, kNodes> NodeFrom{};
    std::array<Extended, 3> TopRule{};
    // The same of the correlation's own liquid volume, which the band's
    // start is found from.
    std::array<Extended, 3> OpenTopRule{};
    // The part of the gap (h, s, v) at the floor by which the rule's liquid
    // of Tc lies above the fluid there.
    bool FloorGapKnown = false;
    std::array<Extended, 3> FloorGap{};
    // The rule's liquid (u, s, v) at the steps of the nodes' walk down from
    // Tc, which every node takes alike.
    static constexpr int32_t kSteps = 16;
    std::array<bool, kSteps> StepKnown{};
    std::array<std::array<Extended, 3>, kSteps> StepRule{};
    // Where the join begins (0 until found), and From at the pressure last
    // asked for, which most calls below the band ask at every trial.
    Extended Floor = 0;
    // The saturated vapour's volume at Tc less the correlation's liquid's
    // there, which the saturated liquid closes over its last part.
    bool DomeGapKnown = false;
    Extended DomeGap = 0;
    // A blend's bubble liquid (by its own latent heat) where the dome's
    // last part begins and at Tc, and the vapour of its bubble pressure at
    // Tc, which the liquid is brought to over that part.
    bool BubbleEndsKnown = false;
    Extended BubbleLiquidFrom = 0, BubbleLiquidTc = 0, BubbleVapourTc = 0;
    Extended FromP = 0, FromAtP = 0;
  };
  static constexpr int32_t kMartinHouLiquidJoins = 8;
  std::array<TMartinHouLiquidJoinMemo, kMartinHouLiquidJoins> MartinHouLiquidJoins{};
  int32_t MartinHouLiquidJoinLast = 0, MartinHouLiquidJoinNext = 0;
  // Whether the last one is the current fluid's, settled once per call
  // rather than at every trial of a search.
  bool MartinHouLiquidJoinChosen = false;
  // The solve under way: its work state, which carries over from one call
  // to the next (a routine that sets no value of a quantity leaves the
  // previous one), its call, and whether its inputs fixed a liquid's state
  // but not its pressure (the (T, s), (T, u) and (T, v) routines: the
  // incompressible liquid's entropy, energy and volume are the saturated
  // liquid's of its temperature at any pressure).
  TMartinHouWork MartinHouWork;
  const TMartinHouCall* MartinHouCall = nullptr;
  bool MartinHouPressureUntold = false;
  // One block per fluid number (1 to 140), shared by every object of the
  // fluid; a file fluid's block remembers the path it was read from.
  std::array<std::unique_ptr<TMartinHouCoefficients>, kMaxFluidTableSize + 1>
      MartinHouCoefficientBlocks;
  std::array<std::string, kMaxFluidTableSize + 1> MartinHouBlockPaths;
  // Counters that show repeated work: root searches and ".MHE" files opened.
  int64_t MartinHouRootSearches = 0;
  int64_t MartinHouFileOpens = 0;
  // Evaluations of the equation's pressure, and the count at which the state
  // solve under way stops (0: none under way). A user's file may hold legal
  // but absurd coefficients under which every search runs its whole course
  // and a single call takes seconds; the solve stops there as a user's break
  // stops it, and says it did not converge. Exhausted tells that it stopped.
  // The budget of one solve (and again of the range probes after it): the
  // built-in fluids' hardest calls, within a hair of the critical point or
  // at the range's edges, make up to some 500,000.
  int64_t MartinHouPressureEvaluations = 0;
  int64_t MartinHouEvaluationLimit = 0;
  int64_t MartinHouEvaluationBudget = kMartinHouEvaluationBudget;
  bool MartinHouWorkExhausted = false;
};

extern TSubstanceContext SubstanceContext;

// An input of a property call that is the remembered state's own value, to
// its rounding: the repeat caches answer only such a call. A tolerance in the
// user's units would answer neighbouring states, and a difference quotient
// across the cache would see no change.
inline bool SameCachedInput(Extended input, Extended remembered) {
  return input == remembered || std::fabs(input - remembered) <= 1e-12L * std::fabs(remembered);
}

// Start-up: every cache and last state empty.
void ResetSubstanceContext();

}  // namespace kyv
