// The operator forms of the equation typesetter: each joins the chains of
// its operands into one chain.
#pragma once

#include "results/format_items.h"

namespace kyv {

// Whether a chain shows a sum or difference outside its own parentheses.
bool ChainNeedsParentheses(const TFormatItem* chain);
// Operator code 4 (list), 5 "+", 6 "-", 7 "=", 8 "*"; `routine_body` shows
// "=" as an assignment.
TFormatChain OperatorForm(const TFormatLayout& layout, int32_t code, TFormatChain a,
                          TFormatChain b, bool routine_body);
TFormatChain UnaryMinusForm(const TFormatLayout& layout, TFormatChain operand);
// A stacked fraction, or "n / d" on the line when `inline_division` is set or
// both are single digits.
TFormatChain FractionForm(const TFormatLayout& layout, TFormatChain numerator,
                          TFormatChain denominator, bool inline_division);
TFormatChain PowerForm(const TFormatLayout& layout, TFormatChain base, TFormatChain exponent);

}  // namespace kyv
