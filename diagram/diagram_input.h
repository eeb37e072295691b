// Committing the value typed into a Diagram input: the one point where the
// calculation commands meet the Diagram. A refused value keeps its edit box
// open and is reported at most once a second, so that a burst of attempts
// (Tab, a click, a command) gives a single box.
#pragma once

#include <cstdint>
#include <string>

#include "core/message_ids.h"
#include "diagram/diagram_model.h"

namespace kyv {

// The input state of one Diagram window; inputs are positions in
// Diagram.TextItems, -1 for none.
struct TInputEditState {
  int32_t ActiveInput = -1;   // being typed in the edit box
  int32_t LastInput = -1;     // committed or opened last
  int32_t CurrentInput = -1;  // the Tab position in use mode
  bool EditVisible = false;   // the edit box is shown
  bool ErrorPending = false;
  uint32_t LastErrorTick = 0;
};

enum class TCommitOutcome {
  Nothing,   // no edit open, or the item is no input: true, nothing changed
  Accepted,  // the value went into the item and its variable
  Closed,    // the item's variable is gone: the edit closed without a change
  Refused,   // the edit box stays open with the value selected
};

// Keeps each output's value of the solution just reached, for the outputs
// to show after a calculation that fails (Solve, Min/Max and table commands
// call it when they reach a solution).
void RememberOutputValues();

// The value an output shows: its variable's, or, while the solution is not
// current and a failed calculation left the variable at its guess, the value
// of the last solution.
Extended ShownOutputValue(const TDiagramTextItem& item, bool solutionCurrent);

// The value of a variable as its display format shows it.
std::string FormatVariableText(int32_t variable, Extended value);

// Commits `typed` into the input being edited. Refusals show message 437 or
// 438 (unless one was shown within the last 1000 ms) and clear the current
// solution; an acceptance or a close clears it too, and the model's saved mark.
TCommitOutcome CommitTypedInput(TInputEditState& state, const std::string& typed);

inline bool CommitSucceeded(TCommitOutcome outcome) { return outcome != TCommitOutcome::Refused; }

// The next stop of the Tab key in use mode, among this window's inputs in
// list order and its eligible buttons (in component order): `focusedButton`
// is the button that has the focus (-1 none), `buttonCount` how many are
// eligible. The walk commits the current input first; a refusal stays put.
struct TTabStop {
  int32_t Input = -1;   // the input to open, or
  int32_t Button = -1;  // the button to focus; both -1: stay
};
TTabStop NextTabStop(TInputEditState& state, int32_t window, int32_t focusedButton,
                     int32_t buttonCount, const std::string& typed);

}  // namespace kyv
