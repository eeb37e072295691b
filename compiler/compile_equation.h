// Compiling one statement of the text into an equation record, fixing a
// variable set to a constant on the spot, and reporting a failed statement
// with its range selected in the Equations window.
#pragma once

#include <cstdint>
#include <string>

#include "core/kyv_types.h"

namespace kyv {

struct TEquationRecord;

// What the last error report showed, for tools that print it.
struct TErrorReport {
  int32_t Code = 0;
  std::string Text;
  int32_t Start = 0;
  int32_t End = 0;
  // The statement the window selects for it: its 1-based line and its text
  // on one line; 0 and empty when the report selects none.
  int32_t Line = 0;
  std::string Statement;
  // Where the cause lies when the statement selected does not show it all:
  // the line of an included file that the selected $INCLUDE read
  // ("equation at line 2 of F.TXT: TEXT"), and lines that follow the
  // statement's (the CALL of a Module equation, the value a search tried).
  std::string Included;
  std::string Place;
};

extern TErrorReport LastErrorReport;

// "equation at line N: TEXT" for the statement of the last report, empty
// when it selected none: a run with nobody at the screen says so where
// the window highlights the statement. The lines of Included and Place
// come with it, one line each.
std::string ReportedEquationLine();

// Reports the failed evaluation or solve of equation e (none when null):
// a Module equation that a CALL copied into the main program is selected
// where the Module's text holds it, its CALL named after it; an equation
// read from an included file names the file and its line there.
void ReportErrorAtEquation(int32_t code, const TEquationRecord* e);

// The line that says which equation of the current unit set variable
// `index` before e did ("A_1 is set by the equation at line 1: A_1 = 3"),
// and, when e spells it in other letters, that spelling ("a_1 is A_1 (names
// ignore case), set by ..."); empty when neither is known. With index 0,
// of the variables e names: the first it spells in other letters, else the
// first an earlier equation set. onlyOtherLetters: empty unless e spells it
// in other letters (a message that names the variable says the rest).
std::string EarlierSettingPlace(const TEquationRecord& e, int32_t index,
                                bool onlyOtherLetters = false);

// Notes where the equation just made from a line of an included text file
// stands in that file; kept until the next compile.
void NoteIncludedEquation(const TEquationRecord& e);
void ForgetIncludedEquations();

// One statement of the text, as the statement reader hands it over.
void CompileEquation(std::string text, int32_t start, int32_t sourceLine, int32_t end);
// The same, for the reader's statements: compiles a copy of the statement.
void CompileEquationCopy(const std::string& statement, int32_t start, int32_t sourceLine,
                         int32_t end);
// The same, compiling the statement where it stands (it is worked on).
void CompileEquationInPlace(std::string& statement, int32_t sourceLine);

// An equation: blanks, record, syntax check, postfix code, constant fixing.
// condition: the text is the condition of an IF statement.
void CompilePlainEquation(std::string text, int32_t start, bool condition, int32_t sourceLine,
                          int32_t end);

// Gives units from a "[units]" comment and fixes a variable that the
// current equation sets to a constant.
void FixConstantEquation();

// Sets variable i of the current unit to x for this compile: it leaves the
// unknowns and its equation is solved (messages 309, 310).
void FixVariableAtCompile(int32_t variable, Extended value);

// Shows the message of a failed compile or evaluation and selects
// [start, end) in the Equations window when the statement came from it.
void ReportEquationError(int32_t code, int32_t start, int32_t end, int32_t sourceLine);

}  // namespace kyv
