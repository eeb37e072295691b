// Installs the solver into the hooks of the compiler and start-up: the solve,
// the integration, Min/Max and the after-solve directives.

#include "solver/solver_services.h"

#include "compiler/compile_driver.h"
#include "core/errors.h"
#include "core/startup_state.h"
#include "solver/end_of_run_directives.h"
#include "solver/integral_table.h"
#include "solver/integration.h"
#include "solver/min_max.h"
#include "solver/solve_sequence.h"
#include "solver/uncertainty.h"
#include "solver/units.h"
#include "tables/table_cells.h"

namespace kyv {

TAfterSolveError AfterSolveError;

void InstallSolveSteps() {
  CompileSteps.BlockUnits = &BlockAllProgramUnits;
  CompileSteps.CountIntegrationSlots = &CountIntegrationVariables;
  CompileSteps.SolveModel = &SolveEquations;
  // An Integral table belongs to the compile that asked for it.
  CompileSteps.SetUpIntegralTable = [] {
    DisposeAll(tkIntegral);
    SetUpIntegralTable();
  };
  // After a single solve nobody else reports what stopped the export.
  SolveSteps.RunExportDirective = [](int32_t run) {
    const int32_t before = Err.CalcErrorCode;
    RunExportDirective(run);
    if (run == 0 && before <= 0 && Err.CalcErrorCode > 0) {
      AfterSolveError = {Err.CalcErrorCode, GetMessageText(Err.CalcErrorCode)};
      ShowMessageBox(AfterSolveError.Text, 0, true);
      Err.CalcErrorCode = before;
    }
  };
  // A file it could not write was shown in a box and is kept for callers
  // that show none; the solution stands.
  SolveSteps.RunSaveLookupDirective = [] {
    const int32_t before = Err.CalcErrorCode;
    RunSaveLookupDirective();
    if (before <= 0 && Err.CalcErrorCode > 0) {
      const int32_t code = Err.CalcErrorCode == kErrComposed && Err.ComposedFrom > 0 ? Err.ComposedFrom
                                                                                     : Err.CalcErrorCode;
      AfterSolveError = {code, Err.CalcErrorCode == kErrComposed ? Err.CalcErrorText
                                                                 : GetMessageText(Err.CalcErrorCode)};
      Err.CalcErrorCode = before;
    }
  };
  SolveSteps.IntegrationLoop = &RunIntegrationLoop;
  InstallMinMaxStep();
  BuildIntegralTableWindow = &BuildIntegralTable;
  StartupHooks.LoadUnitsFile = &LoadUnitsFile;
  StartupHooks.ConvertUnits = &ConvertUnits;
  InstallUncertaintySteps();
}

}  // namespace kyv
