// The first pass: every equation of the current unit that holds a single
// unknown is solved on its own by a bracketed secant search, which may turn
// further equations into one-unknown equations, until nothing more can be
// solved this way. An equation whose unknown stands alone on one side is
// solved by evaluating the other, one whose unknown enters linearly by one
// pass over its direct form. The equations it solves get block numbers -1,
// -2, ... in the order it solved them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/kyv_types.h"
#include "core/message_ids.h"

namespace kyv {

struct TEquationRecord;
struct TVariableRecord;

inline constexpr int32_t kHelpNoConvergence = 389;

struct TFirstPassState {
  // Uncertainty propagation's per-variable mark (index 1-based): above 0 the
  // variable may be solved for by the first pass; 0 or below the pass marks
  // it -1 and leaves its equation to the block solver.
  std::vector<int16_t> UncertaintyMarks;
  // Counts of the last run: walks through the equations as the pass repeats
  // them, and one-unknown solves tried (retries included).
  int32_t Passes = 0;
  int32_t Attempts = 0;
  // Evaluations of the equations tried.
  int64_t Evaluations = 0;
  // The variable the last successful one-unknown solve fixed.
  int32_t LastSolvedVariable = 0;
  // What the last run changed of what the blocking reads: equations solved,
  // and whether the unknowns left were numbered anew.
  int32_t Solved = 0;
  bool UnknownsRenumbered = false;
  // Fixed values the last run moved into their limits before its passes.
  int32_t FixedValuesMoved = 0;
  // Set for the pass that a table solve makes once before its runs: what it
  // fixes holds for every run, so an equation reading a Parametric cell,
  // which the runs clear and fill, is left to each run's own pass.
  bool BeforeTableRuns = false;
};

extern TFirstPassState FirstPass;

// The first pass over the current unit; with check set the guesses are
// checked and the unit blocked first (their errors are dropped). Leaves 0,
// 58 or the failing equation's code.
void SolveSingleUnknownEquations(int32_t check);

// Tries to solve one equation for its single unknown; true when it did.
// lowestBlock is the lowest block number given so far (0 or negative).
bool SolveOneUnknownEquation(TEquationRecord& equation, int32_t& lowestBlock, bool randomize);

// Where the variable stands alone on one side of the equation's "=" and
// nowhere else in it, and the equation calls no routine and reads no table
// run, the variable's value is the other side's: which side it stands on.
enum TLoneSide { kNotAlone, kAloneOnLeft, kAloneOnRight };
TLoneSide LoneSideOf(const TEquationRecord& equation, int32_t variable,
                     const TVariableRecord& record);
// The value a lone unknown takes from the residual of one evaluation with it
// at 0 (never -0); false where that value is not finite or lies outside the
// variable's limits, which the caller leaves to its iteration.
bool LoneUnknownValue(TLoneSide side, Extended residual, int32_t variable, Extended& value);
// Whether a value found at once (not by iteration) can be the variable's:
// finite, within EmptyValue and within its limits. Where it cannot, the
// caller leaves the variable to its iteration, which reports it as before.
bool VariableCanTake(int32_t variable, Extended value);

// The units a variable solved by the first pass takes from its equation,
// unless the user gave it units.
void SetSolvedVariableUnits(TEquationRecord& equation, int32_t variable);

// Gives the main program's variables the automatic units a solve of the
// compiled equations would give them, without solving: nothing else of the
// model changes. For a model read with its solution, whose file keeps no
// automatic units.
void DeriveAutomaticUnits();

// A value tried, as the solution lists values ("%.12Lg").
std::string TrialValueText(Extended x);

}  // namespace kyv
