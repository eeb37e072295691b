#pragma once
// The list of warnings that a calculation collects without stopping: each
// distinct text once, at most 63, emptied at the start of every compile. The
// Warnings window shows these lines.

#include <cstdint>
#include <string>
#include <vector>

namespace kyv {

struct TWarningsState {
  // The lines as the window shows them: each warning is followed by a line
  // holding one blank.
  std::vector<std::string> Lines;
  // A warning has been added since the list was last emptied.
  bool WarningsPresent = false;
  // The window's caption once it serves as the Warnings list.
  std::string Caption;
};

extern TWarningsState Warnings;

inline constexpr const char* kWarningsOverflowLine = "Additional warnings are not displayed...";

// Empties the list for a new run.
void SetupForWarnings();

// Adds a warning while the preference "Display warning messages" is on.
void AddWarning(const std::string& text);

// Keeps lines 0 to n - 1 and drops the rest (the solver repeats an attempt).
void ClearWarningsAfter(int32_t n);

// The list as one text, one line each, for the window.
std::string WarningsText();

}  // namespace kyv
