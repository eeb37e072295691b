// The typesetter's walk over an equation's postfix code: every operand pushes
// a chain and every operator joins the chains it takes into one.
#pragma once

#include <functional>
#include <string>

#include "model/equation_record.h"
#include "results/format_items.h"

namespace kyv {

struct TFormatEquationContext {
  std::function<std::string(int32_t)> VariableName;  // by variable index
  bool RoutineBody = false;   // "=" is shown as an assignment
  bool InlineDivision = false;
};

// The shortest text (2 to 8 significant digits) that reads back as the value.
std::string FormatNumberText(Extended value);

// The chain of one equation, or null when it has no single result (a form
// this walk does not show yet, or a code that leaves the stack unbalanced).
TFormatChain FormatEquationCode(const TFormatLayout& layout, const TEquationRecord& equation,
                                const TFormatEquationContext& context);

}  // namespace kyv
