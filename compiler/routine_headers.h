// FUNCTION and PROCEDURE headers, the END of their bodies, and the names of
// a body, which are the routine's local variables.
#pragma once

#include <string>
#include <string_view>

#include "compiler/infix_to_postfix.h"

namespace kyv {

// A PROCEDURE header; false for any other statement.
bool BeginProcedure(std::string& statement);

// A FUNCTION header or the END of a routine body; false for any other statement.
bool BeginFunction(std::string& statement);

// A name of a body: a local of the routine, made at its first use.
void CompileLocalVariable(TNameOperand& name);

// A statement of a body: GOTO, a leading label, then the statement itself.
void CompileBodyStatement(std::string& statement);

// IF-THEN-ELSE-ENDIF blocks of a body become IFNOT ... GOTO statements and
// labels; true when nothing of the statement is left to compile.
bool TranslateIfThenElse(std::string& statement);

// After the text: a routine or unit still open (message 30), and the GOTO
// labels of every body (messages 341, 92).
void CheckRoutinesAtEnd();

// ":=" assignments of a body; "=" only with "Allow =" in the Preferences.
bool TakeBodyStatementForms(std::string& text, bool condition);

// The name is that of a built-in, property or external function, or (with
// includeRoutines) of a user routine: message 387.
bool CheckNameConflict(const std::string& name, bool includeRoutines);

// After the text: hands the main program's reusable records back when the
// compile stopped inside a body.
void DisposeOpenRoutine();

}  // namespace kyv
