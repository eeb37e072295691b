// Fills in every hook through which a lower engine library reaches a higher
// one. Only app/ sees every engine library, so the wiring of the engine
// stands here, in the order of the layers that declare the hooks.

#include "app/engine_hooks.h"

#include <string>

#include "app/new_problem.h"
#include "app/session.h"
#include "app/substance_types.h"
#include "app/user_library.h"
#include "compiler/compile_driver.h"
#include "compiler/external_procedure_calls.h"
#include "compiler/statement_reader.h"
#include "core/app_state.h"
#include "core/byte_io.h"
#include "core/errors.h"
#include "core/startup_state.h"
#include "files/model_file.h"
#include "files/table_body.h"
#include "model/program_units.h"
#include "model/variables.h"
#include "results/debug_report.h"
#include "results/solution_text.h"
#include "results/var_info_file.h"
#include "solver/property_library_call.h"
#include "solver/solve_sequence.h"
#include "solver/solver_services.h"
#include "solver/units.h"
#include "tables/arrays_table.h"
#include "tables/lookup_table_files.h"

namespace kyv {

namespace {

// The Arrays table a solve fills is part of what a model file holds; a text
// model's file holds its equations alone, so the solve changes nothing of it.
void BuildArraysTableOfSolve(bool show) {
  const bool saved = AppState.ModelSaved;
  BuildArraysTable(show);
  if (!ModelFileHoldsResults(Session.ModelFileName)) AppState.ModelSaved = saved;
}

// "$INCLUDE 'X.VAR'" gives the unit being compiled the file's information.
void IncludeVariableInfoFile(const std::string& path) {
  LoadVariableInfoFile(path, true, false, Session.ModelFileName, false, TVarInfoKeep::ThisCompile);
}

// A Lookup table file's body is the model file's table section.
void EncodeLookupTable(TByteWriter& w) { WriteTableBody(w, 6); }

}  // namespace

void InstallEngineHooks() {
  // core: the reading of the units file, the unit conversion, and the
  // pending error's current equation.
  StartupHooks.LoadUnitsFile = &LoadUnitsFile;
  StartupHooks.ConvertUnits = &ConvertUnits;
  ForgetCurrentEquation = &ForgetLastEquation;

  // model: the respelling of a variable's name where the text names it.
  NormalizeVariableNameCase = &RespellVariableName;

  // tables: the body of a Lookup table file.
  EncodeLookupTableBody = &EncodeLookupTable;
  DecodeLookupTableBody = &ReadLookupTableFile;

  // compiler: the solve after a compile, and what an $INCLUDE reads.
  CompileSteps.SetUpIntegralTable = &SetUpIntegralTableForCompile;
  CompileSteps.BlockUnits = &BlockAllProgramUnits;
  CompileSteps.CountIntegrationSlots = &CountIntegrationVariables;
  CompileSteps.SolveModel = &SolveEquations;
  IncludeServices.LoadVariableInfoFile = &IncludeVariableInfoFile;
  IncludeServices.LoadLibraryFile = &LoadLibraryFile;
  RegisterBuiltInProcedure = &RegisterPropertyProcedure;

  // solver: the Arrays table after a solve, and the consent to load native code.
  SolveSteps.BuildArraysTable = &BuildArraysTableOfSolve;
  MayLoadPropertyLibrary = &MayLoadNativeCode;

  // results: the units check and the uncertainty results the Solution window shows.
  SolutionServices.CheckEquationUnits = &UnitsCheckCode;
  SolutionServices.FindUncertaintyEntry = &FindUncertaintyResult;

  // files: the reset of a new problem before a model is read.
  ModelFileHooks.NewProblem = &NewProblem;

  // app: the model file's writer and the user library behind the session.
  SessionHooks.SaveModelFile = &SaveModelFile;
  SessionHooks.LoadUserLibrary = &ReadExternals;

  // The substance factory's types, and its answer to which fluids the
  // high-accuracy types serve (core/reference_states.h).
  InstallSubstanceTypes();
}

}  // namespace kyv
