// Argument lists and opcode rewriting shared by the compiler's call forms.

#include "compiler/call_arguments.h"

#include <cstdlib>

#include "compiler/syntax_check.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/text_helpers.h"
#include "model/compile_state.h"
#include "model/equation_record.h"
#include "model/variable_record.h"

namespace kyv {

// Locates a call's argument list by offsets, turns the call's name into an opcode character, and
// writes subscript ranges out as element names. ScanCall copies no text, so its offsets hold only
// until the text changes; WriteOpcode shifts everything behind the name, and offsets taken before
// it no longer fit afterwards. The two range expanders resolve one range per recursion level and
// append to a vector shared by all levels. Failures are left in Err, and the vector may then hold
// part of the names.
bool ScanCall(const std::string& text, std::size_t open, TCall& call) {
  call.Open = open;
  call.Args.clear();
  int32_t depth = 0;
  int32_t brackets = 0;
  std::size_t begin = open + 1;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') {
      // A quoted string is jumped over whole, so that a parenthesis or separator inside it does
      // not count. A quote that never closes leaves the list unclosed.
      const std::size_t close = text.find('\'', i + 1);
      if (close == std::string::npos) return false;
      i = close;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) {
        call.Close = i;
        // An empty list "f()" gives no argument, but "f(a,)" gives two, the second empty, because
        // the separator has already added one.
        if (i > begin || !call.Args.empty()) call.Args.emplace_back(begin, i);
        return true;
      }
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      --brackets;
    } else if (c == Chars.ListSeparator && depth == 1 && brackets == 0) {
      call.Args.emplace_back(begin, i);
      begin = i + 1;
    }
  }
  return false;
}

std::string NumberText(int64_t value) {
  if (value >= 0) return std::to_string(value);
  return kUnaryMinusMarker + std::to_string(-value);
}

void WriteOpcode(TNameOperand& name, int32_t opcode, int32_t subCode) {
  std::string head(1, static_cast<char>(opcode));
  head += '(';
  if (subCode > 0) {
    head += std::to_string(subCode);
    head += Chars.ListSeparator;
  }
  // The length plus one takes in the "(" behind the name, which head brings along again.
  name.Text.replace(name.Start, name.Name.size() + 1, head);
  // A three-letter name without a sub-code makes the text two characters shorter, the amount added
  // here.
  Postfix.TextShift += static_cast<int32_t>(name.Name.size()) - 1;
  name.Position = name.Start - 1;
}

void ArgumentCountError(const TBuiltInFunctionRecord& f) {
  SetError(kErrArgumentCount, LowerCase(f.Name), std::to_string(f.ArgCount));
  Err.CalcErrorContext = f.HelpContext;
}

namespace {

// The first range "lo..hi" of the subscripts: the separator or "[" before
// it, the ".." and the separator or "]" after it. False when there is none.
bool FindFirstRange(const std::string& text, std::size_t& open, std::size_t& dots,
                    std::size_t& close) {
  dots = text.find("..");
  // The closing bracket must be the last character: "x[1..3]+1" counts as holding no range and
  // stands for itself.
  if (dots == std::string::npos || text.empty() || text.back() != ']') return false;
  const std::string before = std::string("[") + Chars.ListSeparator;
  const std::string after = std::string("]") + Chars.ListSeparator;
  // In "b[1..2,1..2]" the dots are at 3, open becomes 1 and close 6, the separator between the
  // dimensions.
  open = text.find_last_of(before, dots);
  close = text.find_first_of(after, dots);
  return open != std::string::npos && close != std::string::npos && text.find('[') <= open;
}

// The text with the range at [open, close) replaced by the value i.
std::string WithIndex(const std::string& text, std::size_t open, std::size_t close, long i) {
  // The characters at open and close both stay: "b[1..2,1..2]" with i = 1 becomes "b[1,1..2]".
  return text.substr(0, open + 1) + std::to_string(i) + text.substr(close);
}

bool WholeNumber(const std::string& text, long& value) {
  char* end = nullptr;
  // strtol stops at the first character it cannot use, so "3n" leaves end on the "n" and is
  // refused.
  value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0';
}

constexpr long kUnboundedRangeCount = 100;
constexpr int32_t kHelpTooManyVariables = 17;

// A range of two or more dimensions counts the product of its extents: one
// that stands for more elements than a model may have variables is refused
// before its names are written out, which would take all memory.
bool TooManyElements(const std::string& rest, std::size_t count) {
  if (count <= static_cast<std::size_t>(VariableLimit) || rest.find("..") == std::string::npos)
    return false;
  SetError(kErrTooManyVariables, std::to_string(VariableLimit));
  Err.CalcErrorContext = kHelpTooManyVariables;
  return true;
}

}  // namespace

void ExpandRangeArgument(const std::string& argument, std::vector<std::string>& elements) {
  std::size_t open = 0, dots = 0, close = 0;
  if (!FindFirstRange(argument, open, dots, close)) {
    elements.push_back(argument);
    return;
  }
  const int32_t low = EvaluateIntegerText(argument.substr(open + 1, dots - open - 1), "subscript");
  const int32_t high =
      EvaluateIntegerText(argument.substr(dots + 2, close - dots - 2), "subscript");
  // Bounds that could not be evaluated must not drive the loop.
  if (Err.CalcErrorCode > 0) return;
  // A lower bound above the upper one, as in "x[3..1]", adds no element and sets no error.
  for (int32_t i = low; i <= high && Err.CalcErrorCode <= 0; ++i) {
    const std::string element = WithIndex(argument, open, close, i);
    if (TooManyElements(element, elements.size())) return;
    // The element still holds the later ranges, which the next level resolves: "b[1..2,1..2]"
    // gives b[1,1], b[1,2], b[2,1], b[2,2].
    ExpandRangeArgument(element, elements);
  }
}

void ExpandHeaderRange(const std::string& parameter, std::vector<std::string>& elements,
                       bool& unbounded) {
  std::size_t open = 0, dots = 0, close = 0;
  if (!FindFirstRange(parameter, open, dots, close)) {
    elements.push_back(parameter);
    return;
  }
  long low = 0, high = 0;
  if (!WholeNumber(parameter.substr(open + 1, dots - open - 1), low)) {
    SetError(kErrParameterSyntax);
    return;
  }
  if (!WholeNumber(parameter.substr(dots + 2, close - dots - 2), high)) {
    // A bound that only the call knows.
    if (parameter.find(Chars.ListSeparator) != std::string::npos) {
      SetError(kErrRangeVariableDimensions);
      return;
    }
    unbounded = true;
    // "x[1..n]" runs from 1 to 100 and "x[0..n]" from 0 to 99.
    high = low + kUnboundedRangeCount - 1;
  }
  for (long i = low; i <= high && Err.CalcErrorCode == 0; ++i) {
    const std::string element = WithIndex(parameter, open, close, i);
    if (TooManyElements(element, elements.size())) return;
    ExpandHeaderRange(element, elements, unbounded);
  }
}

void MarkNotReusable() {
  TEquationRecord* equation = Compile.CurrentEquation;
  // The test keeps repeated calls from putting a second "~" in front.
  if (equation && (equation->Text.empty() || equation->Text.front() != '~'))
    equation->Text.insert(0, "~");
}

}  // namespace kyv
