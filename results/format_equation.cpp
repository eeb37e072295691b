#include "results/format_equation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/opcodes.h"
#include "results/format_forms.h"

namespace kyv {

std::string FormatNumberText(Extended value) {
  char buf[64];
  std::string text;
  for (int digits = 2; digits <= 8 && text.empty(); ++digits) {
    std::snprintf(buf, sizeof buf, "%.*Lg", digits, static_cast<long double>(value));
    // Exponents only for numbers that would otherwise be long.
    const long double size = std::fabs(static_cast<long double>(value));
    const bool exponent_fits = size >= 1e6L || (size < 1e-4L && size > 0);
    if (std::strchr(buf, 'e') != nullptr && !exponent_fits) continue;
    if (std::strtold(buf, nullptr) == static_cast<long double>(value)) text = buf;
  }
  if (text.empty()) {
    std::snprintf(buf, sizeof buf, "%.4Lg", static_cast<long double>(value));
    text = buf;
  }
  // "3.2e-07" reads "3.2E-7".
  if (const auto e = text.find('e'); e != std::string::npos) {
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    const bool negative = exponent[0] == '-';
    if (exponent[0] == '+' || exponent[0] == '-') exponent.erase(0, 1);
    while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
    text = mantissa + "E" + (negative ? "-" : "") + exponent;
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "E0") == 0) text.resize(text.size() - 2);
  }
  return text;
}

namespace {

TFormatChain NumberOperand(const TFormatLayout& layout, Extended value) {
  if (std::fabs(static_cast<double>(value) - 3.14159265359) < 1e-11) {
    TFormatChain pi = NewFormatItem(layout, "p", layout.BaseSize, 0);
    pi->Kind = 13;
    return pi;
  }
  TFormatChain item = NewFormatItem(layout, FormatNumberText(value), layout.BaseSize, 0);
  if (item->Text.find('E') != std::string::npos) {
    item->Kind = 19;
    item->Width = layout.StringWidth("x10 ", layout.BaseSize, 0) + item->Width + layout.HUnit -
                  layout.StringWidth("E", layout.BaseSize, 0);
    item->Rect.right = item->Rect.left + item->Width;
    item->Rect.top -= 2 * layout.VUnit;
    item->Rect.bottom += 2 * layout.VUnit;
  }
  return item;
}

TFormatChain VariableOperand(const TFormatLayout& layout, std::string name) {
  if (layout.DisplaySubscripts && !name.empty() && name.back() == ']') {
    if (const auto open = name.find('['); open != std::string::npos) name[open] = '_';
    name.pop_back();
  }
  return NewFormatItem(layout, name, layout.BaseSize, 0);
}

}  // namespace

TFormatChain FormatEquationCode(const TFormatLayout& layout, const TEquationRecord& equation,
                                const TFormatEquationContext& context) {
  std::vector<TFormatChain> stack;
  std::size_t next_const = 0;
  const std::vector<int32_t>& code = equation.Code;
  auto pop = [&stack] {
    TFormatChain top = std::move(stack.back());
    stack.pop_back();
    return top;
  };
  for (std::size_t i = 0; i < code.size(); ++i) {
    const int32_t c = code[i];
    if (c == op::kConstant) {
      if (next_const >= equation.Consts.size()) return nullptr;
      stack.push_back(NumberOperand(layout, equation.Consts[next_const++]));
    } else if (c == op::kVariable) {
      if (++i >= code.size()) return nullptr;
      stack.push_back(VariableOperand(layout, context.VariableName(code[i])));
    } else if (c >= 1 && c <= 4) {
      continue;
    } else if (c >= 5 && c <= 8) {
      if (stack.size() < 2) return nullptr;
      TFormatChain b = pop();
      TFormatChain a = pop();
      stack.push_back(OperatorForm(layout, c, std::move(a), std::move(b), context.RoutineBody));
    } else if (c == 9) {
      if (stack.size() < 2) return nullptr;
      TFormatChain d = pop();
      // a / b / c is a over b · c: further divisions by one operand join the
      // denominator.
      for (;;) {
        if (i + 2 < code.size() && code[i + 1] == op::kConstant && code[i + 2] == 9 &&
            next_const < equation.Consts.size()) {
          d = OperatorForm(layout, 8, std::move(d),
                           NumberOperand(layout, equation.Consts[next_const++]), false);
          i += 2;
        } else if (i + 3 < code.size() && code[i + 1] == op::kVariable && code[i + 3] == 9) {
          d = OperatorForm(layout, 8, std::move(d),
                           VariableOperand(layout, context.VariableName(code[i + 2])), false);
          i += 3;
        } else {
          break;
        }
      }
      TFormatChain n = pop();
      stack.push_back(FractionForm(layout, std::move(n), std::move(d), context.InlineDivision));
    } else if (c == 10) {
      if (stack.empty()) return nullptr;
      stack.push_back(UnaryMinusForm(layout, pop()));
    } else if (c == 11) {
      if (stack.size() < 2) return nullptr;
      TFormatChain e = pop();
      TFormatChain a = pop();
      stack.push_back(PowerForm(layout, std::move(a), std::move(e)));
    } else {
      return nullptr;  // a form not shown by this walk
    }
  }
  if (stack.size() != 1) return nullptr;
  return pop();
}

}  // namespace kyv
