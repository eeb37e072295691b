// The typesetter's walk over an equation's postfix code: every operand pushes
// a chain and every operator joins the chains it takes into one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/equation_record.h"
#include "results/format_items.h"

namespace kyv {

// What routine-body statements carry from one statement to the next, and
// what a call with several outputs gathers until its last output: reset
// before each layout pass.
struct TFormatStatementState {
  int32_t ElseLabel = 0;
  int32_t UntilLabel = 0;
  int32_t Level = 0;
  int32_t PendingLabel = 0;  // a label standing alone, shown before the next statement
  std::vector<std::string> OutputNames;
  std::vector<TFormatChain> SavedArguments;
  std::vector<TFormatChain> ExternalOutputs;  // of an external procedure's call
};

struct TFormatEquationContext {
  std::function<std::string(int32_t)> VariableName;  // by variable index
  // A routine's local by its local number; a negative number names a
  // main-program variable.
  std::function<std::string(int32_t)> LocalName;
  bool RoutineBody = false;   // "=" is shown as an assignment
  bool InlineDivision = false;
  int32_t IndentStep = 0;
  TFormatStatementState* Statement = nullptr;
  // Set by the walk: the equation is not shown on its own on purpose (a
  // hidden statement, a jump, an output of a call shown with its last one).
  bool Hidden = false;
};

// The shortest text (2 to 8 significant digits) that reads back as the value.
std::string FormatNumberText(Extended value);

// The chain of one equation, or null when it has no single result (a form
// this walk does not show yet, or a code that leaves the stack unbalanced).
TFormatChain FormatEquationCode(const TFormatLayout& layout, const TEquationRecord& equation,
                                TFormatEquationContext& context);

// The right side of an assignment "variable = value": what a CALL of a
// MODULE passes to one of its parameters.
TFormatChain FormatAssignedValue(const TFormatLayout& layout, const TEquationRecord& equation,
                                 TFormatEquationContext& context);

// The loops of a line that DUPLICATE copies, after the line as written:
// "        for k = 1  to  3, j = 1  to  k" (loops the line does not use are
// left out).
void AppendDuplicateHeader(const TFormatLayout& layout, TFormatChain& chain,
                           const std::vector<TDuplicateDescription>& loops);

}  // namespace kyv
