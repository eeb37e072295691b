// The list of warnings that a calculation collects without stopping: each
// distinct text once, at most 63, emptied at the start of every compile. The
// Warnings window shows these lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kyv {

struct TEquationRecord;

// Where a listed warning came from: the catalogue message it says (0 for a
// text of no number, a WARNING's own) and the equation being evaluated
// when it was raised, which a table run that stops on it names.
struct TWarningOrigin {
  int32_t Code = 0;
  TEquationRecord* Equation = nullptr;
};

struct TWarningsState {
  // The lines as the window shows them: each warning is followed by a line
  // holding one blank.
  std::vector<std::string> Lines;
  // One for each line of Lines.
  std::vector<TWarningOrigin> Origins;
  // A warning has been added since the list was last emptied.
  bool WarningsPresent = false;
  // The window's caption once it serves as the Warnings list.
  std::string Caption;
  // The lists of the captures under way, innermost last (TWarningCapture).
  std::vector<std::vector<std::string>*> Captures;
};

extern TWarningsState Warnings;

inline constexpr const char* kWarningsOverflowLine = "Additional warnings are not displayed...";

// Empties the list for a new run.
void SetupForWarnings();

// Adds a warning while the preference "Display warning messages" is on;
// `code` is the catalogue message the text says, when it says one.
void AddWarning(const std::string& text, int32_t code = 0);

// Keeps lines 0 to n - 1 and drops the rest (the solver repeats an attempt).
void ClearWarningsAfter(int32_t n);

// While it lives, collects into `raised` the text of every warning added,
// also one the list held already, that is still listed: a warning that a
// repeated attempt dropped from the list is dropped here too. A memoised
// result keeps what it raised and raises it again when it is reused, so a
// solve that clears the list between steps still lists it.
class TWarningCapture {
 public:
  explicit TWarningCapture(std::vector<std::string>& raised);
  ~TWarningCapture();
  TWarningCapture(const TWarningCapture&) = delete;
  TWarningCapture& operator=(const TWarningCapture&) = delete;
};

// Adds again the warnings a capture collected; they were let through when
// they were raised, so the preference is not asked again.
void RaiseWarningsAgain(const std::vector<std::string>& raised);

// The list as one text, one line each, for the window.
std::string WarningsText();

}  // namespace kyv
