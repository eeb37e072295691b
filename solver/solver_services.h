// What the solver offers the layers above it: the calls that hand a compiled
// model over for solving (its state records live in model/solve_state.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/kyv_types.h"
#include "core/stop_criteria.h"
#include "model/solve_state.h"

namespace kyv {

struct TEquationRecord;

// Solves the compiled main program with its Modules and Subprograms; reports
// its own failures and leaves CalcErrorCode positive on failure.
void SolveEquations();

// The error the $EXPORT after a single solve reported in a box while the
// solution stood, for callers that show no boxes. Code 0: none; each solve
// empties it.
struct TAfterSolveError {
  int32_t Code = 0;
  std::string Text;
};

extern TAfterSolveError AfterSolveError;

// The $EXPORT lines after run `run` (0: a single solve). After a single
// solve nobody else reports what stopped the export: its message is shown
// and kept in AfterSolveError, and the solution stands.
void ExportAfterSolve(int32_t run);

// The $SAVELOOKUP lines after a solve. A file that could not be written was
// shown in a box and is kept in AfterSolveError; the solution stands.
void SaveLookupsAfterSolve();

// Before a solve that asked for the Integral table: the last compile's table
// goes and this one's is set up.
void SetUpIntegralTableForCompile();

// The first pass over the current program unit: solves every equation that
// holds a single unknown, until a pass changes nothing.
void SolveSingleUnknownEquations(int32_t mode);

// Blocks every program unit; error 26 for more than 10000 unknowns in a unit.
void BlockAllProgramUnits();

// Solves every run of the current Parametric table; `constrainedRun` hears
// of each run whose solution misses an equation's tolerance, while that
// run's values stand.
void SolveTable(const std::function<void(int32_t run)>& constrainedRun = {});

// Runs the code of an equation of the current program unit (routineIndex 0)
// or of a statement of routine routineIndex, and returns its residual, left
// side minus right side; leaves its scale and relative residual in the
// record. An evaluation that stops at once on an error returns -999, one that
// ends with an error pending 1.0: callers look at CalcErrorCode.
Extended EvaluateEquation(TEquationRecord& equation, int32_t routineIndex = 0);

// Gives each integration variable of the current unit its slot; returns the
// number of integrals and leaves the number of slots in slotCount.
int32_t CountIntegrationVariables(int32_t& slotCount);

// Frees the incidence lists of every program unit and makes the main program current.
void FreeIncidenceLists();

// Reads "UNITS.TXT" from the program folder into the unit list
// (solver/units.h); reports its own errors.
void LoadUnitsFile();

}  // namespace kyv
