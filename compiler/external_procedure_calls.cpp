// Compiles CALL of a procedure from the user's external libraries: one
// equation per output of one run.

#include "compiler/external_procedure_calls.h"

#include "compiler/call_arguments.h"
#include "compiler/compile_equation.h"
#include "compiler/statement_flags.h"
#include "compiler/syntax_check.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/opcodes.h"
#include "core/text_helpers.h"
#include "model/compile_state.h"
#include "model/equation_record.h"
#include "model/external_routines.h"

namespace kyv {

// Turns one CALL into ordinary assignment texts that differ only in their target and in the last
// argument, the position of the output. Statement.CallArgumentList is set around each compile of
// such a text, and CompileExternalProcedureName accepts a procedure name only while it is set.
// Lookups compare against upper-cased list names, so callers pass names already in upper case.
void (*RegisterBuiltInProcedure)() = nullptr;

namespace {

constexpr int32_t kHelpCall = 148;

const TExternalProcedureRecord* FindProcedure(const std::string& upperName) {
  for (const TExternalProcedureRecord& p : ExternalRoutines.ExternalProcedureList)
    if (UpperCase(p.Name) == upperName) return &p;
  // The built-in procedure joins the list when a model first names it.
  if (upperName == "KYVREFP6" && RegisterBuiltInProcedure) {
    RegisterBuiltInProcedure();
    // The hook returns nothing, so the list is searched again to find what it added.
    for (const TExternalProcedureRecord& p : ExternalRoutines.ExternalProcedureList)
      if (UpperCase(p.Name) == upperName) return &p;
  }
  return nullptr;
}

bool IsStringArgument(const std::string& argument) {
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  return (argument.size() >= 2 && argument.front() == '\'' && argument.back() == '\'') ||
         IsStringName(argument);
}

}  // namespace

// Asking can itself register the built-in procedure, so the list may grow here.
bool IsExternalProcedureName(const std::string& upperName) {
  return FindProcedure(upperName) != nullptr;
}

void CompileExternalProcedureCall(const std::string& upperName,
                                  const std::vector<std::string>& inputs,
                                  const std::vector<std::string>& outputs, bool hasColon) {
  const TExternalProcedureRecord* p = FindProcedure(upperName);
  // An unknown name compiles nothing and sets no error.
  if (!p) return;
  if (!hasColon) {
    Err.CalcErrorContext = kHelpCall;
    SetError(kErrColonMissing);
    return;
  }
  // The string argument comes first; a blank text stands in when none is given.
  std::string arguments;
  std::size_t first = 0;
  if (!inputs.empty() && IsStringArgument(inputs[0])) {
    arguments = inputs[0];
    first = 1;
  } else {
    arguments = "' '";
  }
  for (std::size_t i = first; i < inputs.size(); ++i) arguments += Chars.ListSeparator + inputs[i];
  const auto n = static_cast<int32_t>(inputs.size() - first);
  const auto m = static_cast<int32_t>(outputs.size());
  // With a comma as separator, inputs 'a', x, y, two outputs and procedure number 7 give
  // 'a',x,y,3,2,7, and the loop adds 1, then 2. The 3 is the two inputs after the string plus one.
  arguments += Chars.ListSeparator + std::to_string(n + 1) + Chars.ListSeparator +
               std::to_string(m) + Chars.ListSeparator + std::to_string(p->Number) +
               Chars.ListSeparator;
  const std::string assign = Compile.CurrentRoutineIndex > 0 ? ":=" : "=";
  // The first error ends the loop, so later outputs are not compiled.
  for (int32_t k = 1; k <= m && Err.CalcErrorCode == 0; ++k) {
    Statement.CallArgumentList = true;
    CompilePlainEquation(outputs[k - 1] + assign + p->Name + "(" + arguments + std::to_string(k) + ")",
                         Compile.StatementStart, false, Compile.CurrentLineNumber,
                         Compile.StatementEnd);
    // Cleared before the error test, so that a failed equation does not leave it set.
    Statement.CallArgumentList = false;
    TEquationRecord* e = Compile.CurrentEquation;
    if (!e || Err.CalcErrorCode != 0) return;
    // The routine's number can change with the libraries loaded.
    MarkNotReusable();
    e->Typeset = 0;
    e->ComplexPart = 2;
  }
}

bool CompileExternalProcedureName(TNameOperand& name) {
  if (!Statement.CallArgumentList || name.NextChar != '(' || !FindProcedure(name.UName))
    return false;
  Postfix.FunctionCallSeen = true;
  WriteOpcode(name, op::kCallExternalProcedure, 0);
  return true;
}

}  // namespace kyv
