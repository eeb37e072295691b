// The texts of a solution: a variable's value in its format, its units in
// brackets, complex and uncertain values, the lines above and below the
// variables of the Solution window, and the two plain-text renderings that
// leave the program: the solution text file and the clipboard text.
//
// All texts are Windows-1252; both renderings end every line in CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/kyv_types.h"

namespace kyv {

struct TEquationRecord;
struct TProgramUnit;
struct TVariableRecord;
struct TLocalVariableRecord;

// A value in a format: the automatic style is resolved and loses trailing
// zeros; every other style keeps the digits the user asked for (fixed with
// two decimals writes 2.5 as 2.50).
std::string FormatVariableValue(uint8_t style, int16_t digits, Extended value);

// A string variable's text (no quotes); "??" for an index outside the table.
std::string StringVariableText(Extended value);

// The value as the window shows it: a string between single quotes (nothing
// while it is not yet solved), a number in the variable's format.
std::string ValueText(const TVariableRecord& v);
std::string LocalValueText(const TLocalVariableRecord& local);

// "±" and the uncertainty in the variable's format (a relative one is first
// multiplied by the value); empty for strings and variables without one.
std::string UncertaintyText(const TVariableRecord& v);

// "[" + units + "]" cut to 30 characters, "" for no units. BracketUnits
// first replaces units that name a string variable of the current program
// unit ("U$") by its text; PlainBracketUnits takes them as stored.
std::string BracketUnits(const std::string& units);
std::string PlainBracketUnits(const std::string& units);

// Bracketed units as the window typesets them: "**" and "^" raise what
// follows, "_" lowers it (a further "_" in a subscript is a comma), and a
// blank, "]", "*", "/", "\" or "-" brings the base line back.
struct TUnitsPiece {
  std::string Text;
  int32_t Level = 0;  // -1 subscript, 0 base line, 1 superscript
  friend bool operator==(const TUnitsPiece&, const TUnitsPiece&) = default;
};
std::vector<TUnitsPiece> NiceUnitsPieces(const std::string& bracketedUnits);

// A complex value from its real and imaginary parts. `partner` is the other
// part (null when there is none); one no longer among the unknowns is not in
// use and `v`'s link to it is cleared. Mode 0 rectangular, 1 polar with the
// angle in degrees, 2 in radians; an imaginary part given as `v` is always
// shown in rectangular form. Polar texts separate magnitude and angle by "<".
std::string FormatComplexValue(TVariableRecord& v, TVariableRecord* partner, int32_t mode);

// A name as the Solution window typesets it: an array element's brackets
// become a subscript ("X[1,2]" is drawn as X_1,2).
std::string SolutionDisplayName(const std::string& name);

// A Module call's variable is held by the main program as "@" + unit
// position + "\" + call number + "." + local name.
bool ParseModuleCallName(std::string_view name, int32_t& unitPosition, int32_t& call);

// An element of an array ("X[3]").
bool IsArrayElement(const TVariableRecord& v);

// Uncertainty propagation's results are shown.
bool UncertaintyMode();

// Whether the main program's variable takes part in uncertainty mode, and
// where: position 0 the calculated variable, k the k-th measured one, with
// the partial derivative of the calculated variable by it. Without the
// uncertainty code every variable takes part at position 0.
struct TUncertaintyEntry {
  int32_t Position = 0;
  Extended Partial = 0;
  int32_t CalculatedVariable = 0;
};
bool IsUncertaintyEntry(int32_t variable, TUncertaintyEntry& entry);

// What later subsystems provide: the units check of one equation (its
// message number, 0 for no problem) and the uncertainty results. An unset
// service is treated as absent: no units summary is drawn, every variable
// counts in uncertainty mode.
struct TSolutionServices {
  int32_t (*CheckEquationUnits)(TEquationRecord& equation, int32_t routine,
                                int32_t unitPosition) = nullptr;
  bool (*FindUncertaintyEntry)(int32_t variable, TUncertaintyEntry& entry) = nullptr;
};

extern TSolutionServices SolutionServices;

// The entries of the last uncertainty propagation: its calculated variable
// and its measured ones with their partial derivatives. What the program
// installs as FindUncertaintyEntry.
bool FindUncertaintyResult(int32_t variable, TUncertaintyEntry& entry);

// ---- The lines around the variables ------------------------------------------

// "Unit Settings: [C]/[kPa]/[kg]/[degrees]", or in complex mode the angle
// unit of "Complex Number Mode: Angular values in ".
std::string UnitSettingsText();
// "Minimization of Z(X,Y)" from the Min/Max setup.
std::string MinMaxText();
// "Calculation time = " and the tenths of a second, without a leading zero.
std::string CalculationTimeText(int64_t milliseconds);
// Message 459 naming the kind of unit ("Subprogram", "Function", ...), or
// message 460 for an empty kind.
std::string UnitProblemsText(int32_t count, const std::string& kind);

// ---- The solution text file ----------------------------------------------------

// The main program's shown variables (all of them while a macro runs), one
// "name=value [units]" line each, and an empty line at the end.
std::string SolutionFileText();

// Writes the solution text file, or adds it to the end of the file with
// `append` (a file that does not exist yet is made). A failure shows the file
// error box, leaves its message pending for automation callers (388 or 389)
// and gives false; the old file is then as it was.
bool SaveSolution(const std::string& fileName, bool append);

// The values are a solution to save: solved, or those of a model opened solved
// whose file did not keep the text of a computed string (written empty, as
// the Solution window shows it).
bool SolutionToSave();

// Why there is no Solution to save while Compile.SolutionAvailable is clear:
// the last solve failed, or nothing solved the equations (or opened them
// saved solved) since they were opened or changed.
std::string NoSolutionToSaveText();

// ---- The clipboard text ----------------------------------------------------------

// A Module call's variables are in the main program.
bool ModuleCallHasVariables(int32_t unitPosition, int32_t call);

// Every shown variable of the tab named `tabName` ("Main" without tabs):
// the unit's block (each Module call's), then the locals of a routine tab.
// `tabsShown` and `selectedTab` tell whether a routine tab can be meant.
std::string SolutionCopyText(const std::string& tabName, bool tabsShown, int32_t selectedTab);

}  // namespace kyv
