// What the Debug window shows, worked out without drawing: in mode 0 the
// variables met only once and the variables that most likely belong to the
// missing or extra equations, in mode 1 the variables at their limits and the
// equations that miss the tolerance, in mode 2 the equations whose units are
// inconsistent. The page is a list of texts on a grid of character columns
// and rows, and a list of rows that lead somewhere when clicked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kyv {

struct TEquationRecord;
struct TProgramUnit;
struct TLocalVariableRecord;

enum TDebugMode : int32_t { dmCounts = 0, dmConstrained = 1, dmUnits = 2 };

// Styles: 1 black, 2 red underlined, 3 blue, 4 green, 6 black bold,
// 21 black underlined.
inline constexpr int32_t kDebugBlack = 1;
inline constexpr int32_t kDebugRedUnderlined = 2;
inline constexpr int32_t kDebugBlue = 3;
inline constexpr int32_t kDebugGreen = 4;
inline constexpr int32_t kDebugBold = 6;
inline constexpr int32_t kDebugUnderlined = 21;

struct TDebugText {
  int32_t Column = 0;
  int32_t Row = 0;
  int32_t Style = kDebugBlack;
  std::string Text;
  // Drawn where the text before it on the same row ends, not at Column.
  bool FollowsPrevious = false;
  // The "Residuals" link.
  bool Link = false;
  // A line drawn above the text, across the page (group headers).
  bool RuleAbove = false;
};

enum class TDebugTargetKind : uint8_t {
  JumpToLine,           // mode 0: a variable and the source line to show it in
  ConstrainedVariable,  // mode 1: opens the Variable Information dialog
  Equation,             // modes 1 and 2: an equation of a program unit
  RoutineStatement,     // mode 2: a statement of a Function or Procedure body
};

struct TDebugTarget {
  int32_t Row = 0;
  TDebugTargetKind Kind = TDebugTargetKind::JumpToLine;
  std::string Name;                    // the variable's name (mode 0)
  int32_t Line = 0;                    // the source line (mode 0)
  TProgramUnit* Unit = nullptr;
  int32_t Variable = 0;                // its index in Unit (mode 1)
  bool AtLower = false;                // the value sits at the lower limit (mode 1)
  TEquationRecord* Equation = nullptr;
  int32_t Routine = 0;                 // the routine of a statement
};

struct TDebugReport {
  std::string Caption;
  std::vector<TDebugText> Texts;
  std::vector<TDebugTarget> Targets;
  int32_t Rows = 0;                    // the rows used
};

// The page as plain text, for the clipboard: a line per row, each text at its
// column (one blank after a longer text before it), blank rows kept.
std::string DebugReportText(const TDebugReport& report);

// Builds the page of a mode for the unit. french: the explanation of mode 0
// in French, with message 553 in place of the link.
TDebugReport BuildDebugReport(int32_t mode, TProgramUnit& unit, bool french);

// The page of mode 1 as plain lines, for callers without a window: each
// variable at a limit ("X = 4 (lower -infinity, upper 4)", followed by
// " in " and its Module's name for a Module's), then each equation that
// misses the tolerance, as the page lists them.
struct TConstrainedLines {
  std::vector<std::string> Variables;
  std::vector<std::string> Equations;
};
TConstrainedLines ConstrainedLines();

// After a stop at the iteration limit, the unknowns that a limit held in
// the last iterations but that ended off it, worded as ConstrainedLines
// words a variable and followed by ", held at its lower limit in the last
// iterations" (or upper): with those at a limit, what kept the block from
// its root.
std::vector<std::string> HeldVariableLines();

// The page of mode 2 as plain lines, for callers without a window: each
// equation with a unit problem as the page lists it, then its problem
// ("w = L + t: ..."), a routine's or Module's preceded by its header
// ("Module M: ..."); empty when the units check finds none.
std::vector<std::string> UnitProblemLines();

// The user's language is French.
bool DebugTextInFrench();

// The target of a row, null for a row that leads nowhere.
const TDebugTarget* DebugTargetAt(const TDebugReport& report, int32_t row);

// The columns left of which a click counts in each mode.
int32_t DebugClickColumns(int32_t mode);

// A statement's text as the user wrote it: the leading "~" dropped and the
// boolean operators of an IF condition put back in place.
std::string RestoreRoutineOperators(std::string text);

// ---- The units of a routine's variables -----------------------------------------------

// The routine's locals that a statement uses, each once, sorted by name in
// upper case.
std::vector<TLocalVariableRecord*> StatementLocals(const TEquationRecord& statement,
                                                   int32_t routine);

// Takes the typed units (one per local, in the same order): each that differs
// is cut to 30 characters, marks the local's units as set and the model as
// changed. Returns whether anything changed.
bool ApplyLocalUnits(const std::vector<TLocalVariableRecord*>& locals,
                     const std::vector<std::string>& units);

// The units check as the Solution window counts it: the equation of the unit
// at a position in the program-unit list, or a routine's statement; the code
// it leaves (0 no problem). The pending error state is left as it was.
int32_t UnitsCheckCode(TEquationRecord& equation, int32_t routine, int32_t unitPosition);

}  // namespace kyv

namespace kyv {

class TEquationDocument;

// Where a click on a variable of mode 0 leads: its name in the source line
// (1-based), searched from the line's start without regard to case, or the
// whole line when the name is not found there. False for a line the text
// does not have.
bool DebugJumpRange(const TEquationDocument& doc, int32_t line, const std::string& name,
                    int32_t& start, int32_t& end);

}  // namespace kyv
