// The steps around a solve that the compile and the solve sequence run: the
// Integral table's set-up and the $EXPORT and $SAVELOOKUP lines afterwards.

#include "solver/solver_services.h"

#include "core/errors.h"
#include "solver/end_of_run_directives.h"
#include "tables/table_cells.h"

namespace kyv {

TAfterSolveError AfterSolveError;

void SetUpIntegralTableForCompile() {
  DisposeAll(tkIntegral);
  SetUpIntegralTable();
}

namespace {

// The pending failure kept as the run's after-solve error: a composed text
// (a reason built around a file name) under the message it was built on.
void KeepAfterSolveError() {
  const bool composed = Err.CalcErrorCode == kErrComposed;
  AfterSolveError = {composed && Err.ComposedFrom > 0 ? Err.ComposedFrom : Err.CalcErrorCode,
                     composed ? Err.CalcErrorText : GetMessageText(Err.CalcErrorCode)};
}

}  // namespace

void ExportAfterSolve(int32_t run) {
  const int32_t before = Err.CalcErrorCode;
  RunExportDirective(run);
  if (run == 0 && before <= 0 && Err.CalcErrorCode > 0) {
    KeepAfterSolveError();
    ShowMessageBox(AfterSolveError.Text, 0, true);
    Err.CalcErrorCode = before;
  }
}

void SaveLookupsAfterSolve() {
  const int32_t before = Err.CalcErrorCode;
  RunSaveLookupDirective();
  if (before <= 0 && Err.CalcErrorCode > 0) {
    KeepAfterSolveError();
    Err.CalcErrorCode = before;
  }
}

}  // namespace kyv
