// Argument lists and opcode rewriting shared by the compiler's call forms.

#include "compiler/call_arguments.h"

#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/text_helpers.h"
#include "model/compile_state.h"
#include "model/equation_record.h"

namespace kyv {

bool ScanCall(const std::string& text, std::size_t open, TCall& call) {
  call.Open = open;
  call.Args.clear();
  int32_t depth = 0;
  int32_t brackets = 0;
  std::size_t begin = open + 1;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') {
      const std::size_t close = text.find('\'', i + 1);
      if (close == std::string::npos) return false;
      i = close;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) {
        call.Close = i;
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
  name.Text.replace(name.Start, name.Name.size() + 1, head);
  Postfix.TextShift += static_cast<int32_t>(name.Name.size()) - 1;
  name.Position = name.Start - 1;
}

void ArgumentCountError(const TBuiltInFunctionRecord& f) {
  SetError(kErrArgumentCount, LowerCase(f.Name), std::to_string(f.ArgCount));
  Err.CalcErrorContext = f.HelpContext;
}

void MarkNotReusable() {
  TEquationRecord* equation = Compile.CurrentEquation;
  if (equation && (equation->Text.empty() || equation->Text.front() != '~'))
    equation->Text.insert(0, "~");
}

}  // namespace kyv
