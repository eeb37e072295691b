#include "compiler/plain_equation.h"

#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "compiler/builtin_function_calls.h"
#include "compiler/equation_builder.h"
#include "compiler/external_procedure_calls.h"
#include "compiler/infix_to_postfix.h"
#include "compiler/property_calls.h"
#include "compiler/statement_flags.h"
#include "compiler/user_calls.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/kyv_types.h"
#include "core/memory.h"
#include "core/text_helpers.h"
#include "model/compile_state.h"
#include "model/equation_record.h"
#include "model/program_units.h"

namespace kyv {

bool PlainFormEnabled = true;

namespace {

constexpr std::size_t kMaxDigits = 18;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
bool IsBinary(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^'; }

// The end of the operand at text[i], or npos where it is not a plain name
// ("x", "y[12]", "u[3,4]") or a plain decimal number. A name the recognizers could
// take (PI) or that a warning would truncate is not plain.
std::size_t OperandEnd(std::string_view text, std::size_t i) {
  const std::size_t n = text.size();
  std::size_t j = i;
  if (IsLetter(text[i])) {
    while (j < n && IsNameChar(text[j])) ++j;
    if (j < n && text[j] == '[') {
      // Subscripts of digits, the general path's too, stay as written.
      std::size_t k = j;
      do {
        const std::size_t first = ++k;
        while (k < n && IsDigit(text[k])) ++k;
        if (k == first || k >= n) return std::string_view::npos;
      } while (text[k] == ',');
      if (text[k] != ']') return std::string_view::npos;
      j = k + 1;
    }
    if (j - i > static_cast<std::size_t>(kNameLength)) return std::string_view::npos;
    if (j - i == 2 && (text[i] == 'p' || text[i] == 'P') && (text[i + 1] == 'i' || text[i + 1] == 'I'))
      return std::string_view::npos;
    return j;
  }
  std::size_t digits = 0;
  bool point = false;
  for (; j < n && (IsDigit(text[j]) || text[j] == '.'); ++j) {
    if (text[j] != '.') {
      ++digits;
    } else if (point) {
      return std::string_view::npos;
    } else {
      point = true;
    }
  }
  if (digits == 0 || digits > kMaxDigits) return std::string_view::npos;
  return j;
}

// One piece of the text: an operator or parenthesis (its character), a
// name ('n') or a number ('d'), at [Start, End).
struct TPiece {
  uint32_t Start;
  uint32_t End;
  char Kind;
};

// Operands and binary operators alternate, parentheses balance and one "="
// stands outside them: no sign to fold, no pair the syntax check refuses.
// Lists the pieces and counts the numbers among them; false where the text
// is not of that form.
bool ReadPlainForm(std::string_view text, std::vector<TPiece>& pieces, std::size_t& numbers) {
  pieces.clear();
  numbers = 0;
  bool equal = false;
  int32_t depth = 0;
  bool operand = true;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto at = static_cast<uint32_t>(i);
    if (operand) {
      if (c == '(') {
        ++depth;
        pieces.push_back({at, at + 1, c});
        ++i;
        continue;
      }
      const std::size_t end = OperandEnd(text, i);
      if (end == std::string_view::npos) return false;
      const bool name = IsLetter(c);
      numbers += !name;
      pieces.push_back({at, static_cast<uint32_t>(end), name ? 'n' : 'd'});
      i = end;
      operand = false;
      continue;
    }
    if (c == ')') {
      if (--depth < 0) return false;
    } else if (c == '=') {
      if (depth != 0 || equal) return false;
      equal = true;
      operand = true;
    } else if (IsBinary(c)) {
      operand = true;
    } else {
      return false;
    }
    pieces.push_back({at, at + 1, c});
    ++i;
  }
  return !operand && depth == 0 && equal;
}

// The recognizers leave a name alone unless it is followed by "(", ends in
// "#" or "$", is PI or names a called subprogram: true while only the
// installed chain is in place and no subprogram is called.
bool RecognizersLeavePlainNames() {
  static constexpr NameRecognizer kInstalled[] = {
      &RecognizeBuiltInFunction, &CompileExternalFunctionCall, &CompilePropertyCall,
      &CompileSubprogramCall,    &CompileUserFunctionCall,     &CompileNamedConstant,
      &CompileSpecialName,       &CompileExternalProcedureName};
  static_assert(std::size(kInstalled) == static_cast<std::size_t>(TRecognizer::Count));
  for (std::size_t i = 0; i < std::size(kInstalled); ++i)
    if (Postfix.Recognizers[i] && Postfix.Recognizers[i] != kInstalled[i]) return false;
  const auto& units = Model.ProgramUnitList;
  for (std::size_t i = 1; i < units.size(); ++i)
    if (units[i] && units[i]->CallCount > 0) return false;
  return true;
}

int32_t StackPriority(unsigned char c) {
  return c < 196 ? Chars.OperatorCode(static_cast<char>(c)) : c;
}

}  // namespace

bool CompilePlainForm(const std::string& text) {
  if (!PlainFormEnabled || Compile.CurrentRoutineIndex != 0 || Statement.CallArgumentList ||
      Statement.FunctionArgumentList || Chars.DecimalSeparator != '.' ||
      !Model.CurrentProgramUnit || Model.CurrentProgramUnit->ComplexMode != 0)
    return false;
  TEquationRecord* e = Compile.CurrentEquation;
  if (!e) return false;
  static std::vector<TPiece> pieces;
  std::size_t numbers = 0;
  if (!ReadPlainForm(text, pieces, numbers) || !RecognizersLeavePlainNames()) return false;

  // The general path walks "(left)=(right)" and the end mark: the same
  // characters are taken here in that order, and the code room is the same.
  Err.CalcErrorCode = 0;
  if (e->Code.empty()) WithMemoryGuard([&] { e->Code.reserve((text.size() + 5) / 2 + 4); });
  // Every number of the text becomes one constant: room for all of them in
  // one allocation, where growing would take two or three.
  if (e->Consts.capacity() == 0 && numbers > 0)
    WithMemoryGuard([&] { e->Consts.reserve(numbers); });
  static std::vector<unsigned char> stack;
  stack.clear();
  stack.push_back(' ');
  auto emit = [e](int32_t code) {
    if (e->Code.size() < e->Code.capacity())
      e->Code.push_back(code);
    else
      AppendCode(code);
  };
  auto close = [&] {
    while (stack.size() > 1 && stack.back() != '(') {
      emit(Chars.OperatorCode(static_cast<char>(stack.back())));
      stack.pop_back();
    }
    if (stack.size() > 1) stack.pop_back();
  };
  auto binary = [&](char c) {
    const int32_t k = Chars.OperatorCode(c);
    while (stack.size() > 1 && (StackPriority(stack.back()) >= k || StackPriority(stack.back()) > 11)) {
      emit(Chars.OperatorCode(static_cast<char>(stack.back())));
      stack.pop_back();
    }
    stack.push_back(static_cast<unsigned char>(c));
  };

  char upper[kNameLength];
  stack.push_back('(');
  for (const TPiece& piece : pieces) {
    if (Err.CalcErrorCode != 0) break;
    switch (piece.Kind) {
      case '(':
        stack.push_back('(');
        break;
      case ')':
        close();
        break;
      case '=':
        close();
        binary('=');
        stack.push_back('(');
        break;
      case 'n': {
        const std::string_view name(text.data() + piece.Start, piece.End - piece.Start);
        for (std::size_t k = 0; k < name.size(); ++k) upper[k] = UpperChar(name[k]);
        // Where the general path places the name in the window: the
        // "(left)=(right)" text moves each side by as much as it adds.
        int32_t position = Compile.StatementStart + static_cast<int32_t>(piece.Start) + Postfix.TextShift;
        if (position < Compile.StatementStart) position = Compile.StatementStart;
        CompileVariableReference(name, position, std::string_view(upper, name.size()));
        break;
      }
      case 'd':
        ReadPlainDecimalOperand(std::string_view(text).substr(piece.Start, piece.End - piece.Start));
        break;
      default:
        binary(piece.Kind);
        break;
    }
  }
  if (Err.CalcErrorCode == 0) {
    close();
    binary(kEndMarker);
  }
  return true;
}

}  // namespace kyv
