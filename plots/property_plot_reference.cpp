// The Reference box of the Property Plot dialog: the reference state of a
// high-accuracy fluid, chosen for the rest of the run.

#include "compiler/compile_driver.h"
#include "core/property_tables.h"
#include "core/reference_states.h"
#include "plots/property_plot_model.h"
#include "substances/basic/core/substance_context.h"

namespace kyv {

void TPropPlotModel::ListBox1Click() {
  AdaptToFluid();
  FixReference();
}

void TPropPlotModel::FixReference() {
  const int32_t substance = SubAlpha(Selected + 1);
  const auto& table = PropertyTables.FluidTable;
  ReferenceVisible = IsHighAccuracySubstance(substance);
  if (ReferenceVisible) ReferenceItem = table[substance].ReferenceOption;
}

void TPropPlotModel::ReferenceListChange(int32_t item) {
  const int32_t substance = SubAlpha(Selected + 1);
  auto& table = PropertyTables.FluidTable;
  if (item < 0 || item > 3 || substance <= 0 || substance >= static_cast<int32_t>(table.size()))
    return;
  // Objects already compiled carry the old offsets.
  DiscardCompiledEquations();
  table[substance].ReferenceOption = static_cast<uint8_t>(item);
  SubstanceContext.HighAccuracyLastState.Forget(999);
  ListBox1Click();
}

}  // namespace kyv
