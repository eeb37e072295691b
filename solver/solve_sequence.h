// The solve step that follows a successful compile: counts, the first pass,
// the guess check, the blocking, Newton on each block, the question after
// the iteration limit, the residual check and the after-solve work. With
// unequal counts it solves what the first pass can and reports the counts.
#pragma once

#include <cstdint>
#include <functional>

#include "core/message_ids.h"

namespace kyv {

struct TProgramUnit;

// The steps of the windows and of the program that the sequence runs at
// their places; an unset step is skipped.
struct TSolveSteps {
  // Rebuilds the Arrays table (kyv-solve leaves it out unless it writes a
  // solution file).
  std::function<void(bool bringToFront)> BuildArraysTable;
  // The Diagram window is the active document window.
  std::function<bool()> DiagramIsActive;
  // Opens (or reuses) the Debug window on a unit: mode 0 explains the
  // counts, mode 1 lists the constrained equations.
  std::function<void(int32_t mode, TProgramUnit& unit)> ShowDebugWindow;
  std::function<void()> BringDebugWindowToFront;
  std::function<void()> CloseFormattedEquationsWindow;
  std::function<void()> ShowWarningsList;
};

extern TSolveSteps SolveSteps;

// Reports the pending code at the current unit's last-handled equation.
void ReportErrorAtLastEquation();

// Message 54 when an equation misses the residual tolerance; silent: only
// leaves the code.
void CheckResidualsAfterSolve(bool silent);

// In complex mode, message 261 at the first equation of `unit` whose user
// routine or subprogram takes an argument with an imaginary part at the
// solution found.
void RefuseComplexArguments(TProgramUnit& unit);

// The main program's equations still to be solved (neither fixed while
// compiling nor solved by the first pass).
int32_t EquationsToSolve(const TProgramUnit& unit);

}  // namespace kyv
