// Table runs: the compiled model solved once for each row of a range of the
// displayed Parametric table. A row's entered cells give their column
// variables; the solution of every column variable is written back into the
// row. Also the integral over the runs (INTEGRAL with two arguments), which
// advances from row to row.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/kyv_types.h"
#include "core/message_ids.h"

namespace kyv {

struct TIntegralState;

// A run whose equations and unknowns differ in number: the text is composed.
inline constexpr int32_t kErrRunCounts = 1000;

// The Solve Table dialog's settings.
struct TTableRunSettings {
  bool UpdateGuesses = true;   // run k + 1 starts from the solution of run k
  bool StopOnWarning = true;   // a warning ends the runs as an error
};

extern TTableRunSettings TableRunSettings;

// What one call of the runs leaves behind.
struct TSolveTableState {
  bool CompileFailed = false;
  // The run that a warning stopped was stored: its values are solved ones.
  bool StoppedRunStored = false;
  // Each run number followed by one blank, at most 255 characters.
  std::string WarningRuns;
  std::string ConstrainedRuns;
  // Later runs enter other cells than the first: the model is blocked anew each run.
  bool ReblockEachRun = true;
  int32_t FirstRun = 0;
  int32_t LastRunAttempted = 0;
  // Variables the Parametric table gave in the run being set up.
  int32_t TableInputs = 0;
  // Counts for benchmarks: runs solved, blockings done, and the time spent
  // solving the runs (blocking and Newton), the rest being the runs' own cost.
  int32_t RunsSolved = 0;
  int32_t Blockings = 0;
  double SolveSeconds = 0;
  // Every message the last SolveTable showed, in order (code, text), and
  // for each the equation it selected ("equation at line N: TEXT", empty
  // for none).
  std::vector<std::pair<int32_t, std::string>> Shown;
  std::vector<std::string> ShownEquations;
};

extern TSolveTableState SolveTableState;

// What the runs need of the windows; an unset one is skipped.
struct TSolveTableHooks {
  // Shows the Parametric table window, repaints it and brings it to the top.
  std::function<void()> ShowParametricTable;
  // The Solution and Residuals windows show stale values: repaint them.
  std::function<void()> InvalidateResults;
  // The Integral table's tabs were replaced by one per run.
  std::function<void()> IntegralPagesChanged;
  // Shows the list of warnings.
  std::function<void()> ShowWarningsList;
};

extern TSolveTableHooks SolveTableHooks;

// The run loop of SolveTable (defined with SolveTable, which
// solver_services.h declares).
void SolveTableRuns(const std::function<void(int32_t run)>& constrainedRun);

// The 1-based position of the variable's column in the displayed Parametric
// table, 0 when it has none.
int32_t FindParametricColumn(int32_t variable);

// The table integral's value in the run being solved: the sum over the runs
// before plus the trapezoid from the last row to this one.
Extended TableIntegralValue(TIntegralState& integral);

// A single solve of a model with a table integral: message 43 at its
// equation, left pending; false when the model has none.
bool RefuseTableIntegralOutsideRuns();

// Before the runs: each table integral finds its column and starts from 0;
// message 71 when its variable has none.
void PrepareTableIntegrals();
// After a stored run: each table integral takes the run's trapezoid, and the
// Integral table keeps the run's page.
void AdvanceTableIntegrals();

// Solves runs first..last of Parametric tab `tab` (1-based), or every tab
// with its own stored range when tab is 0, as the Solve Table dialog's OK
// does; records its macro lines, asks about warnings at the end. Returns
// the code left pending.
int32_t SolveTableCommand(int32_t tab, int32_t first, int32_t last);

// Cuts first..last to the runs 1..rows of a table; false when none of them
// lies in it (a range past the table's end, or one whose first run comes
// after its last).
bool CutRunRange(int32_t& first, int32_t& last, int32_t rows);

// A run list ("2 4 7 ", each number followed by a blank) as a sentence
// reads it: "run 2", "runs 2 and 4", "runs 2, 4 and 7". A number that the
// list's length limit cut is left out, and a list too long for a message
// argument (120 characters) ends with "and more".
std::string RunListWords(const std::string& list);

// The macro line SOLVETABLE 'name' [ROWS|RUNS] [a..b | a b]: false when the
// line is not one; `log` gets its log line, `constrainedRun` hears of the
// runs that miss a tolerance (as SolveTable's does). Errors are left pending.
bool RunSolveTableMacro(const std::string& line, std::string& log,
                        const std::function<void(int32_t run)>& constrainedRun = {});

}  // namespace kyv
