// Compiling one statement of the text into an equation record, fixing a
// variable set to a constant on the spot, and reporting a failed statement
// with its range selected in the Equations window.
#pragma once

#include <cstdint>
#include <string>

#include "core/kyv_types.h"

namespace kyv {

// The statement forms of Function and Procedure bodies and CALL statements,
// which their own compilers plug in. Each works on the statement text and
// leaves CalcErrorCode on failure.
struct TStatementForms {
  // A statement that begins with "CALL ".
  void (*CompileCallStatement)(std::string& statement) = nullptr;
  // A statement of a Function or Procedure body (REPEAT/UNTIL, labels, IF);
  // it calls CompilePlainEquation for what remains.
  void (*CompileBodyStatement)(std::string& statement) = nullptr;
  // Inside CompilePlainEquation for a body statement: GOTO, ":=" and the
  // statement label. Returns true when nothing is left to compile.
  bool (*TakeBodyStatementForms)(std::string& text, bool condition) = nullptr;
};

extern TStatementForms StatementForms;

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
};

extern TErrorReport LastErrorReport;

// "equation at line N: TEXT" for the statement of the last report, empty
// when it selected none: a run with nobody at the screen says so where
// the window highlights the statement.
std::string ReportedEquationLine();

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
