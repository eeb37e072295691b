// The run-long caches of the substance families and their reset at start-up.

#include "substances/basic/core/substance_context.h"

namespace kyv {

// Holds the single instance of the state that the substance families share for the run, and puts
// it back to its starting values so that a new run neither reuses nor counts anything from an
// earlier one.
TSubstanceContext SubstanceContext;

// Resetting the owning pointers destroys the gas records and coefficient blocks, so a raw pointer
// taken from these caches dangles afterwards. Paths are emptied along with the data read from
// them. The evaluation budget and the random seed return to their nonzero initial values, the seed
// so that the generator repeats the same sequence; both literals must match the header's
// initialisers.
void ResetSubstanceContext() {
  for (auto& record : SubstanceContext.GasTransportCache) record.reset();
  for (auto& user : SubstanceContext.UserGasRecords) user = {};
  SubstanceContext.IdealGasConstructions = 0;
  SubstanceContext.GasFileOpens = 0;
  SubstanceContext.WaterLastState.Forget(-999);
  SubstanceContext.MartinHouLastState.Forget(-999);
  SubstanceContext.MartinHouCurrentFluid = 0;
  SubstanceContext.MartinHouCurrentCoefficients.fill(0);
  SubstanceContext.MartinHouDenseCut = 0;
  SubstanceContext.MartinHouHasDenseCut = false;
  SubstanceContext.MartinHouCurves = {};
  SubstanceContext.MartinHouLiquidJoins = {};
  SubstanceContext.MartinHouLiquidJoinLast = 0;
  SubstanceContext.MartinHouLiquidJoinNext = 0;
  SubstanceContext.MartinHouLiquidJoinChosen = false;
  for (auto& block : SubstanceContext.MartinHouCoefficientBlocks) block.reset();
  for (auto& path : SubstanceContext.MartinHouBlockPaths) path.clear();
  SubstanceContext.MartinHouRootSearches = 0;
  SubstanceContext.MartinHouFileOpens = 0;
  SubstanceContext.MartinHouPressureEvaluations = 0;
  SubstanceContext.MartinHouEvaluationLimit = 0;
  SubstanceContext.MartinHouEvaluationBudget = kMartinHouEvaluationBudget;
  SubstanceContext.MartinHouWorkExhausted = false;
  SubstanceContext.HighAccuracyLastState.Forget(0);
  SubstanceContext.HelmholtzEvaluations = 0;
  SubstanceContext.HighAccuracyRandom = 0x2545F4914F6CDD1DULL;
}

}  // namespace kyv
