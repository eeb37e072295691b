// Commits a value typed into a Diagram input and walks the Tab order, for
// the Diagram windows and the calculation commands.

#include "diagram/diagram_input.h"

#include <cmath>

#include "core/app_state.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "core/string_values.h"
#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "platform/user_interface.h"

namespace kyv {

std::string FormatVariableText(int32_t variable, Extended value) {
  const TVariableRecord& v = Model.MainProgramUnit->Variable(variable);
  if (v.Format == kFormatString || v.IsString) {
    if (value == v.Value && StringNotYetSolved(v)) return {};
    // The index travels as a floating value, so it is rounded before use: 2.9999999 finds string
    // 3, while 0 falls outside the range.
    const long long index = std::llround(value);
    return index >= 1 && index <= StringValueCount() ? GetStringValue(static_cast<int32_t>(index))
                                                     : std::string("??");
  }
  const int32_t word = PackDisplayFormat(v.Format, v.Digits);
  return v.Format == kStyleAutomatic ? FormatValue(word, value) : FormatNumber(word, value);
}

void RememberOutputValues() {
  for (TDiagramTextItem& item : Diagram.TextItems) {
    if (item.Kind != dkOutput || !ItemVariableValid(item)) continue;
    // The variable's index is kept beside the value. If the item is later tied to another
    // variable, ShownOutputValue sees the mismatch and ignores the old number.
    item.LastValue = Model.MainProgramUnit->Variable(item.VarIndex).Value;
    item.LastValueVar = item.VarIndex;
  }
}

// The item's variable must be valid, as nothing here checks it. LayoutTextItem does so before it
// calls.
Extended ShownOutputValue(const TDiagramTextItem& item, bool solutionCurrent) {
  const TVariableRecord& v = Model.MainProgramUnit->Variable(item.VarIndex);
  // A solve puts every unknown at its guess before it starts: one that stops
  // early leaves guesses, which are no result to show.
  if (!solutionCurrent && item.LastValueVar == item.VarIndex && item.LastValue != EmptyValue && v.Value == v.Guess)
    return item.LastValue;
  return v.Value;
}

namespace {

// A refusal within a second of the last one is not reported again.
bool ReportRefusal(TInputEditState& state, int32_t message, const std::string& a1,
                   const std::string& a2 = {}, const std::string& a3 = {}) {
  const uint32_t now = platform::UI().TickCount();
  // The ticks are widened before the subtraction, so a lower present tick gives a negative
  // distance instead of a huge unsigned one. With the last tick at 5000, a refusal at 5400 is
  // silent and one at 6001 shows its box.
  const int64_t since = static_cast<int64_t>(now) - static_cast<int64_t>(state.LastErrorTick);
  state.ErrorPending = true;
  state.EditVisible = true;
  if (state.ActiveInput < 0) state.ActiveInput = state.LastInput;
  if (std::llabs(since) <= 1000 && state.LastErrorTick != 0) return false;
  // Zero means that no tick has been stored, so a real tick of 0 is kept as 1.
  state.LastErrorTick = now == 0 ? 1 : now;
  Err.MessageArgs = {a1, a2, a3, {}};
  ShowMessageBox(GetMessageText(message), 0, true);
  return true;
}

}  // namespace

TCommitOutcome CommitTypedInput(TInputEditState& state, const std::string& typed) {
  if (state.ActiveInput < 0 || state.ActiveInput >= static_cast<int32_t>(Diagram.TextItems.size()))
    return TCommitOutcome::Nothing;
  state.LastInput = state.ActiveInput;
  TDiagramTextItem& item = Diagram.TextItems[state.ActiveInput];
  if (!state.EditVisible && !item.DropDown) return TCommitOutcome::Nothing;
  if (item.Kind != dkInput) return TCommitOutcome::Nothing;
  // A drop-down takes its value from the selected line and ignores `typed`. With no valid
  // selection the item keeps its text and value.
  if (item.DropDown) {
    const TDropDown& d = *item.DropDown;
    if (d.Selected >= 0 && d.Selected < static_cast<int32_t>(d.Lines.size())) {
      item.Text = CutToCharacters(d.Lines[d.Selected], 255);
      item.Value = StoreStringValue(item.Text);
    }
    return TCommitOutcome::Accepted;
  }
  TCommitOutcome outcome = TCommitOutcome::Closed;
  if (ItemVariableValid(item)) {
    TVariableRecord& v = Model.MainProgramUnit->Variable(item.VarIndex);
    const std::string text = CutToCharacters(typed, 255);
    Extended x = 0;
    if (v.IsString) {
      // String input has no range to check. The stored string's index becomes the value, and the
      // guess as well.
      x = StoreStringValue(text);
      v.Guess = x;
    } else {
      bool ok = false;
      x = StrToValue(text, ok);
      if (!ok) {
        ReportRefusal(state, kMsgIllegalInput, v.Name);
        return TCommitOutcome::Refused;
      }
      // Both bounds are themselves allowed: with limits 0 and 10, typing 10 passes and 10.1 is
      // refused. Neither the item nor the variable has been written yet, so a refusal leaves the
      // old value in place.
      if (x < v.Lower || x > v.Upper) {
        ReportRefusal(state, kMsgInputOutOfRange, v.Name, FormatVariableText(item.VarIndex, v.Lower),
                      FormatVariableText(item.VarIndex, v.Upper));
        Compile.SolutionAvailable = false;
        return TCommitOutcome::Refused;
      }
    }
    state.LastErrorTick = platform::UI().TickCount();
    state.ErrorPending = false;
    item.Value = x;
    v.Value = x;
    // The text is made again from the value, so the field shows the variable's display format and
    // not the characters that were typed.
    item.Text = FormatVariableText(item.VarIndex, x);
    // The next paint measures the new width.
    item.Rect.Right = kUnmeasured;
    outcome = TCommitOutcome::Accepted;
  }
  // Accepted and closed edits both end here; the refusals have returned above with the edit still
  // open.
  state.LastInput = state.ActiveInput;
  state.ActiveInput = -1;
  state.EditVisible = false;
  AppState.ModelSaved = false;
  Compile.SolutionAvailable = false;
  Compile.StringsNotKept.clear();
  return outcome;
}

TTabStop NextTabStop(TInputEditState& state, int32_t window, int32_t focusedButton,
                     int32_t buttonCount, const std::string& typed) {
  if (focusedButton >= 0) {
    if (focusedButton + 1 < buttonCount) return {-1, focusedButton + 1};
    for (int32_t p = 0; p < static_cast<int32_t>(Diagram.TextItems.size()); ++p) {
      const TDiagramTextItem& item = Diagram.TextItems[p];
      if (item.Kind == dkInput && item.Window == window && ItemVariableValid(item)) return {p, -1};
    }
    return {-1, buttonCount > 0 ? 0 : -1};
  }
  // With no current input the first eligible one is the answer. Otherwise the walk passes over
  // inputs until it meets the current one. With inputs at 2, 5 and 9 and the current one at 5, it
  // skips 2, commits 5 and returns 9.
  bool found = state.CurrentInput < 0;
  for (int32_t p = 0; p < static_cast<int32_t>(Diagram.TextItems.size()); ++p) {
    const TDiagramTextItem& item = Diagram.TextItems[p];
    if (item.Kind != dkInput || item.Window != window || !ItemVariableValid(item)) continue;
    if (p == state.CurrentInput) {
      if (!CommitSucceeded(CommitTypedInput(state, typed))) return {};
      found = true;
    } else if (found) {
      return {p, -1};
    }
  }
  // `found` is still false when the current input is no longer an eligible input of this window.
  // Nothing was committed then, and the walk starts at the first input even if there are buttons.
  if (found && buttonCount > 0) return {-1, 0};
  // No button to go to: round to the first input again.
  for (int32_t p = 0; p < static_cast<int32_t>(Diagram.TextItems.size()); ++p) {
    const TDiagramTextItem& item = Diagram.TextItems[p];
    if (item.Kind == dkInput && item.Window == window && ItemVariableValid(item)) return {p, -1};
  }
  return {};
}

}  // namespace kyv
