// The function forms of the equation typesetter: calls, roots, bars,
// integrals, sums and the statement keywords of routine bodies.
#pragma once

#include <string>
#include <vector>

#include "results/format_items.h"

namespace kyv {

// `name` in bold before the parenthesised arguments, which are joined by the
// list separator.
TFormatChain CallForm(const TFormatLayout& layout, const std::string& name,
                      std::vector<TFormatChain> args, int32_t name_style = 1);
// The arguments joined by the list separator and a blank, unparenthesised.
TFormatChain ListForm(const TFormatLayout& layout, std::vector<TFormatChain> args);
// Pieces placed one after the other, each centred on the first.
TFormatChain RowForm(const TFormatLayout& layout, std::vector<TFormatChain> pieces);
TFormatChain RootForm(const TFormatLayout& layout, TFormatChain radicand);
TFormatChain AbsoluteForm(const TFormatLayout& layout, TFormatChain operand);
TFormatChain IntegralForm(const TFormatLayout& layout, TFormatChain integrand,
                          const std::string& variable, TFormatChain lower, TFormatChain upper);
// kind 9 a sum, 10 a product.
TFormatChain SumProductForm(const TFormatLayout& layout, int32_t kind,
                            const std::string& summand, const std::string& index,
                            const std::string& lower, const std::string& upper);
TFormatChain TextItem(const TFormatLayout& layout, const std::string& text, int32_t style = 0);

}  // namespace kyv
