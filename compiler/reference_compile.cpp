// Runs the compile again when a $REFERENCE directive changed a fluid's
// reference state after its object was made.

#include "compiler/reference_compile.h"

#include <algorithm>

#include "compiler/compile_driver.h"
#include "core/errors.h"
#include "core/reference_states.h"
#include "model/compile_state.h"

namespace kyv {

void CompileWithReferenceStates(bool showReport, bool withIntegralTable) {
  auto& rs = ReferenceStates;
  for (TReferenceDirective& d : rs.ReferenceDirectiveList) d.Seen = false;
  rs.ReferencesChanged = false;
  // A Solve Table compile says so before it starts; the first run ends
  // that mark, so the second must see it again.
  const bool tableRun = Compile.TableRunCompile;
  rs.RecompileOnChange = true;
  ++rs.CompileRuns;
  CompileEquations(showReport, withIntegralTable);
  rs.RecompileOnChange = false;
  if (Err.CalcErrorCode < 1 && rs.ReferencesChanged) {
    DiscardCompiledEquations();
    Compile.TableRunCompile = tableRun;
    ++rs.CompileRuns;
    CompileEquations(showReport, withIntegralTable);
  }
  auto& list = rs.ReferenceDirectiveList;
  list.erase(std::remove_if(list.begin(), list.end(), [](const TReferenceDirective& d) { return !d.Seen; }),
             list.end());
}

}  // namespace kyv
