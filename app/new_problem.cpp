// The one reset of everything a model holds, each subsystem in turn, for File
// New, opening a model, start-up and exit.

#include "app/new_problem.h"

#include <cstdint>

#include "app/session.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/unit_system.h"
#include "diagram/diagram_model.h"
#include "files/model_file.h"
#include "model/comment_list.h"
#include "model/compile_state.h"
#include "model/lookup_files.h"
#include "model/model_views.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/solve_state.h"
#include "plots/plot_model.h"
#include "printing/print_engine.h"
#include "solver/solve_table.h"
#include "solver/solver_services.h"
#include "substances/basic/substance.h"
#include "substances/realfluids/real_fluid_state.h"
#include "tables/table_model.h"

namespace kyv {

// Discards the model without asking and ends with ModelSaved true. Unsaved work must be kept
// before the call, because KeepUnsavedModel returns at once afterwards.
void NewProblem() {
  ++Session.ModelsMade;
  TModelViews& views = ModelViews();
  SaveFormatOffsets();
  ResetDiagram();
  views.ClearEquationsText();
  views.ResetMainWindow(CatalogueText(kMsgSaveCaption));
  // While a library loads, the tables, the plots and the count of unheld characters below stay as
  // they are.
  if (!Compile.LibraryLoading) DisposeTableWindows();
  if (Model.MainProgramUnit) ClearUnitVariables(*Model.MainProgramUnit);
  if (!Compile.LibraryLoading) DisposePlots();
  PurgeLookupFiles(false);
  // Runs before PurgeProgramUnits, while the list still holds the units whose equations go.
  for (auto& unit : Model.ProgramUnitList)
    if (unit && DisposedByReset(*unit)) DisposeUnitEquations(*unit);
  // It may point at an equation just disposed of.
  Compile.CurrentEquation = nullptr;
  PurgeRoutines();
  PurgeProgramUnits();
  // Nothing of the old model may carry over into the next one.
  Comments.MovedCommentList.clear();
  Routines.SavedLocalVariableFormats.clear();
  if (!Compile.LibraryLoading) ModelFile.UnheldCharacters = 0;

  Automation.Printing = false;
  SavedPrintChoice.fill(-1);
  views.HideResultWindows();
  views.ForgetDialogSettings();

  // Set after the windows and tables are cleared, so this value stands whatever those steps left
  // in the flag.
  AppState.ModelSaved = true;
  AppState.DialogOpen = false;
  Compile.TableRunCompile = false;
  Compile.SolutionAvailable = false;
  Compile.EquationsCompiled = false;
  Solver.MinMaxMode = false;
  Solver.LastSolveFailed = false;
  Compile.StringsNotKept.clear();
  ClearError();
  // Fetched anew after the purge. LastEquation must not outlive its equation, since RescueModel
  // reads the text through it.
  if (TProgramUnit* main = Model.MainProgramUnit) {
    main->IntegrationCount = 0;
    main->LastEquation = nullptr;
  }
  ResetMinMaxSetup();

  // Both last-state arrays are overwritten in full so that no state of the old model remains in
  // them.
  for (int i = 0; i < 6; ++i) {
    SubstanceState.WaterLastState[i] = -999;
    RealFluidState.MartinHouLastState[i] = -999;
  }
  SubstanceState.WaterLastState.Owner = 0;

  Solver.UseDiagramInput = true;
  TableRunSettings.UpdateGuesses = true;
  UnitSystem = DefaultUnitSystem;
  Solver.UncertaintyRunning = false;
  Solver.UncertaintyShown = false;
  ResetUncertaintySettings();

  // The current unit may have been one of those purged above.
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  views.ActivateEquationsWindow();
  FreeIncidenceLists();
}

}  // namespace kyv
