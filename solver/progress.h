// The engine's side of the Calculation Progress window. The solvers ask for
// redraws as often as they like (per Jacobian entry); a redraw reaches the
// window at most every 500 ms, and each one lets queued events through so
// that the window's Abort button and Escape can stop the calculation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kyv {

struct TProgramUnit;

// What the desktop layer implements; tests use a fake.
class TProgressView {
 public:
  virtual ~TProgressView() = default;
  // Shown and activated: the counters start again.
  virtual void Activate() = 0;
  // Redraws from the engine's records; the tick is the time the elapsed
  // time is shown for. Lets pending events through.
  virtual void Draw(int64_t redrawTick) = 0;
  // The end of a successful solve: summary and Continue, then a wait of up
  // to 10 seconds for Continue or a cancel.
  virtual void WaitEvent() = 0;

  bool ForcedRedraw = false;
  bool Completed = false;
  bool Integrating = false;
  // The completed window waits for the user's Continue.
  bool WaitingForUser = false;
};

struct TProgressState {
  // Makes the window; set by the desktop layer. Unset: no window.
  std::function<std::unique_ptr<TProgressView>()> CreateWindow;
  std::unique_ptr<TProgressView> Window;
  // The number of objective evaluations of an optimisation, shown in its place.
  int32_t FunctionCalls = 0;
  // How many redraws reached the window since it was made.
  int32_t Redraws = 0;
  // The caption a window made now starts with; empty: its own.
  std::string Caption;
};

extern TProgressState Progress;

// Set while a Diagram button runs a calculation that confirms nothing: the
// completed window does not wait for Continue.
extern bool SkipConfirmations;

// Makes the window when none exists; shows and activates it unless nobody
// is at the screen.
void CreateProgressWindow();
void ReleaseProgressWindow();

// A redraw when one is due: 500 ms after the last, when forced, or first.
// Asked for at every Jacobian entry and elimination step, so the test for a
// window is made in line and a run without one makes no call.
void RedrawProgressWhenDue();
inline void DrawProgress() {
  if (Progress.Window) RedrawProgressWhenDue();
}
// A redraw now.
void ForceProgressRedraw();
// Shows the window completed; it then waits for Continue unless a macro runs.
void CompleteProgress();

// "n equations in m blocks": the first-pass equations count as one block.
std::string ProgressSummaryText(const TProgramUnit& unit);
// Tenths of a second with the decimal separator before the last digit, and " sec".
std::string ElapsedTimeText(int64_t milliseconds);

}  // namespace kyv
