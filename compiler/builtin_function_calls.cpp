// The compiler's recognizer of built-in function calls: the name becomes its
// opcode, with the argument count checked and the sub-code put in front.

#include "compiler/builtin_function_calls.h"

#include <string>

#include "compiler/builtin_special_forms.h"
#include "compiler/call_arguments.h"
#include "compiler/equation_builder.h"
#include "compiler/syntax_check.h"
#include "core/builtin_functions.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/opcodes.h"
#include "core/text_helpers.h"
#include "model/equation_record.h"

namespace kyv {

namespace {

// Opcodes whose arguments are resolved while compiling.
bool IsSpecialForm(const TBuiltInFunctionRecord& f) {
  switch (f.Opcode) {
    case op::kErrorWarning:
    case op::kConvert:
    case op::kListFunction:
    case op::kArrayElement:
    case op::kInterpolate:
    case op::kInterpolate2D:
    case op::kLookup:
    case op::kLookupCol:
    case op::kLookupRow:
    case op::kUnitSystem:
    case op::kIntegral:
    case op::kTableValue:
      return true;
    // These three opcodes are shared by many functions told apart by sub-code, so the sub-code
    // decides here. CompileBuiltInSpecialForm tests the same sub-codes and has to agree with this
    // list.
    case op::kOneArgument:
      return f.SubCode == op::sub::kUncertainty;
    case op::kTwoArguments:
      return f.SubCode == op::sub::kIntegralValue;
    case op::kThreeArguments:
      return f.SubCode == op::sub::kConvertTemp;
    default:
      // A negative ArgCount could never equal a counted number of arguments, so the plain path
      // would reject every such call.
      return f.Opcode == 0 || f.ArgCount < 0;
  }
}

// The arguments between the "(" at `open` and its ")", quoted strings
// skipped; 0 for "()". npos when the parenthesis is not closed.
std::size_t CountArguments(const std::string& text, std::size_t open) {
  // The call's own "(" raises depth to 1, and only separators at that depth count. With a comma as
  // separator, "(a,f(b,c))" gives 2: the comma inside f is met at depth 2.
  int32_t depth = 0;
  std::size_t count = 1;
  bool empty = true;
  for (std::size_t i = open; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\'') {
      // Jumping to the closing quote keeps separators and parentheses inside a string out of the
      // count. An unclosed string gives npos too, which the caller reports as unmatched
      // parentheses.
      std::size_t close = text.find('\'', i + 1);
      if (close == std::string::npos) return std::string::npos;
      i = close;
      empty = false;
      continue;
    }
    if (c == '(' || c == '[') {
      // The opening parenthesis of the call itself is not content, so "()" stays empty; a nested
      // one is.
      if (depth++ > 0) empty = false;
    } else if (c == ')' || c == ']') {
      if (--depth == 0) return empty ? 0 : count;
      empty = false;
    } else if (c == Chars.ListSeparator && depth == 1) {
      ++count;
    } else {
      empty = false;
    }
  }
  return std::string::npos;
}

}  // namespace

// True means the name was taken as a built-in, even when an error was set on the way; false leaves
// the name and its text as they were.
bool RecognizeBuiltInFunction(TNameOperand& name) {
  if (name.NextChar != '(' && name.UName != "PI") return false;
  const int32_t row = FindBuiltInFunction(name.UName);
  if (row == 0) return false;
  const TBuiltInFunctionRecord& f = BuiltInFunction(row);
  if (f.UpperName == "PI") {
    if (name.NextChar == '(') return false;
    NormalizeNameCase(name.Name, f.Name, NameWindowPosition(name), TNameKind::Function);
    AddNumericConstant(f.Value);
    return true;
  }
  if (IsSpecialForm(f)) return CompileBuiltInSpecialForm(name, f);
  NormalizeNameCase(name.Name, f.Name, NameWindowPosition(name), TNameKind::Function);

  // Holds only when the parenthesis follows the name directly.
  const std::size_t open = name.Start + name.Name.size();
  const std::size_t count = CountArguments(name.Text, open);
  if (count == std::string::npos) {
    SetError(kErrUnmatchedParentheses);
    return true;
  }
  if (static_cast<int32_t>(count) != f.ArgCount) {
    SetError(kErrArgumentCount, LowerCase(f.Name), std::to_string(f.ArgCount));
    Err.CalcErrorContext = f.HelpContext;
    return true;
  }
  int32_t opcode = f.Opcode;
  // CountArguments keeps no argument text, so the call is scanned again. A string expression in
  // either of the first two arguments is enough to switch the opcode.
  if (opcode == op::kIf) {
    TCall call;
    if (ScanCall(name.Text, open, call) && call.Args.size() == 5 &&
        (IsStringExpression(call.Arg(name.Text, 0)) || IsStringExpression(call.Arg(name.Text, 1))))
      opcode = op::kIfStrings;
  }
  // The name and its "(" give way to the opcode character, "(" and any sub-code: with sub-code 7
  // and a comma as separator, "ABC(x)" becomes the opcode character followed by "(7,x)".
  std::string replacement(1, static_cast<char>(opcode));
  replacement += '(';
  if (f.SubCode > 0) replacement += std::to_string(f.SubCode) + Chars.ListSeparator;
  name.Text.replace(name.Start, name.Name.size() + 1, replacement);
  // Counts the name's shrinking to one character: a name of 3 letters adds 2.
  Postfix.TextShift += static_cast<int32_t>(name.Name.size()) - 1;
  // Read on at the opcode character.
  name.Position = name.Start - 1;
  return true;
}

}  // namespace kyv
