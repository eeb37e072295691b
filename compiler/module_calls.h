// CALL statements of the main program that name a MODULE: the MODULE's
// equations are copied into the main program with variables of their own,
// named "@n\k.name" (unit n, call k), and one equation ties each parameter
// to its argument.
#pragma once

#include <string>

namespace kyv {

// Compiles "CALL name(inputs : outputs)"; leaves message 15 when no unit
// that this compiler knows has the name.
void CompileCallStatement(std::string& statement);

// Gives the copy of every MODULE parameter bound so far the guess and
// limits of its argument again, as its CALL did: a variable information file
// read after the CALL has given the argument new ones.
void CarryArgumentGuessesToCopies();

}  // namespace kyv
