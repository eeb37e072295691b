#pragma once
// The program state a whole-window test starts from: stock defaults, a new
// session, no window hooks, and the solve steps installed so that F2 solves
// as it does in the program.

#include "app/engine_hooks.h"
#include "app/session.h"
#include "core/builtin_functions.h"
#include "core/defaults_file.h"
#include "core/options.h"
#include "core/stop_criteria.h"
#include "model/solve_state.h"
#include "solver/min_max.h"
#include "solver/solve_sequence.h"
#include "solver/solver_services.h"

namespace kyv::testing {

inline void ResetSolveReadyProgram() {
  SetStockDefaults();
  Options = DefaultOptions;
  Session = TSessionState{};
  SessionHooks = TSessionHooks{};
  // A dialog another test's program installed would wait for its user.
  MinMaxHooks = TMinMaxHooks{};
  if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
  StopCriteria = TStopCriteria{};
  Solver = TSolverState{};
  SolveSteps = TSolveSteps{};
  InstallEngineHooks();
}

}  // namespace kyv::testing
