// The engine's side of the Calculation Progress window: redraws at most every
// 500 ms, with the Escape and Abort poll.

#include "solver/progress.h"

#include "core/automation_state.h"
#include "core/char_conventions.h"
#include "model/program_units.h"
#include "solver/block_partition.h"
#include "solver/newton.h"
#include "solver/solver_services.h"

namespace kyv {

// Throttles the solvers' redraw requests and takes the progress window from activation to the
// final wait for the user. DrawProgress passes a request to RedrawProgressWhenDue, which weighs it
// against Solver.LastProgressTime and the window's ForcedRedraw flag. CreateProgressWindow
// restarts the counters and SolveStartTick, so it belongs before the solve; CompleteProgress
// stamps CompletionTick before it draws, then blocks in WaitEvent.
TProgressState Progress;
bool SkipConfirmations = false;

namespace {

constexpr int64_t kRedrawInterval = 500;

}  // namespace

void CreateProgressWindow() {
  if (!Progress.Window && Progress.CreateWindow) {
    Progress.Window = Progress.CreateWindow();
    Progress.Redraws = 0;
  }
  if (!Progress.Window || Automation.MacroRunning) return;
  Progress.Window->ForcedRedraw = false;
  Progress.Window->Completed = false;
  Solver.SolveStartTick = SolverNow();
  Newton.IterationCount = 1;
  Newton.BlockNumber = 0;
  Newton.LargestResidual = 0;
  Newton.LargestChange = 0;
  Progress.Window->Activate();
}

void ReleaseProgressWindow() { Progress.Window.reset(); }

void RedrawProgressWhenDue() {
  TProgressView* window = Progress.Window.get();
  if (!window || Automation.MacroRunning) return;
  const int64_t now = SolverNow();
  // With the last redraw at tick 1000, an unforced request at 1500 is still dropped and one at
  // 1501 is drawn.
  if (now - Solver.LastProgressTime <= kRedrawInterval && !window->ForcedRedraw &&
      Solver.SolveStartTick != Solver.LastProgressTime)
    return;
  // A completed window is drawn for the completion tick, so its elapsed time stands still however
  // often it is redrawn during the wait.
  const int64_t tick = window->Completed ? Solver.CompletionTick : now;
  ++Progress.Redraws;
  window->Draw(tick);
  Solver.LastProgressTime = tick;
}

void ForceProgressRedraw() {
  if (!Progress.Window) return;
  Progress.Window->ForcedRedraw = true;
  DrawProgress();
}

void CompleteProgress() {
  TProgressView* window = Progress.Window.get();
  if (!window) return;
  window->ForcedRedraw = true;
  window->Completed = true;
  if (Automation.MacroRunning || Automation.MacroPlaying || SkipConfirmations) {
    DrawProgress();
    return;
  }
  Solver.CompletionTick = SolverNow();
  DrawProgress();
  window->WaitingForUser = true;
  window->WaitEvent();
  window->WaitingForUser = false;
  window->ForcedRedraw = false;
}

std::string ProgressSummaryText(const TProgramUnit& unit) {
  int32_t equations = 0;
  bool firstPass = false;
  for (const TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get()) {
    ++equations;
    if (e->Block <= 0) firstPass = true;
  }
  // BlockCount counts only when the current partition is this unit's; 2 blocks plus any first-pass
  // equation give 3.
  const int32_t blocks = (Blocks.Unit == &unit ? Blocks.BlockCount : 0) + (firstPass ? 1 : 0);
  return std::to_string(equations) + (equations == 1 ? " equation" : " equations") + " in " +
         std::to_string(blocks) + " block" + (blocks >= 2 ? "s" : " ");
}

std::string ElapsedTimeText(int64_t milliseconds) {
  // Tenths are cut, not rounded: 1290 gives "12" and so "1.2 sec" with a point as separator, 350
  // gives ".3 sec".
  std::string digits = std::to_string(milliseconds > 0 ? milliseconds / 100 : 0);
  digits.insert(digits.size() - 1, 1, Chars.DecimalSeparator);
  return digits + " sec";
}

}  // namespace kyv
