// The operator-precedence pass that turns a checked equation text into
// postfix code, offering names to the call recognizers.

#include "compiler/infix_to_postfix.h"

#include <algorithm>
#include <ctime>
#include <string_view>
#include <vector>

#include "compiler/builtin_function_calls.h"
#include "compiler/equation_builder.h"
#include "compiler/external_procedure_calls.h"
#include "compiler/property_calls.h"
#include "compiler/routine_headers.h"
#include "compiler/statement_flags.h"
#include "compiler/syntax_check.h"
#include "compiler/user_calls.h"
#include "core/char_conventions.h"
#include "core/constants.h"
#include "core/errors.h"
#include "core/kyv_types.h"
#include "core/memory.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/opcodes.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "model/variable_lookup.h"
#include "model/variables.h"
#include "model/warnings.h"

namespace kyv {

TPostfixState Postfix;

namespace {

constexpr int32_t kHelpStrings = 190;
constexpr int32_t kHelpUndefinedFunction = 84;
constexpr int32_t kHelpSubscripts = 4;

int32_t OperatorCode(unsigned char c) { return Chars.OperatorCode(static_cast<char>(c)); }

// The class of a character of the text: its operator position below 194,
// else its own code (markers and function codes).
int32_t CharacterClass(unsigned char c) { return c < 194 ? OperatorCode(c) : c; }

// The priority of a character on the operator stack.
int32_t StackPriority(unsigned char c) { return c < 196 ? OperatorCode(c) : c; }

bool IsDelimiter(char c) { return Chars.IsDelimiter(c); }

bool InRoutineBody() { return Compile.CurrentRoutineIndex > 0; }

bool ComplexModeOn() {
  return Model.CurrentProgramUnit && Model.CurrentProgramUnit->ComplexMode != 0;
}

// Asked of every name several times: a short loop, no library comparison.
bool EndsWith(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  const char* end = text.data() + (text.size() - tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i)
    if (end[i] != tail[i]) return false;
  return true;
}

// The offset in the Equations text of a character of the rewritten
// "(left)=(right)" text, for respelling names where they were written.
int32_t WindowPosition(const std::string& text, std::size_t index) {
  // Only whether the sides' split comes before the name matters: the
  // search goes no further than the name.
  const std::size_t seen = std::min(index + 2, text.size());
  const bool right = std::string_view(text.data(), seen).find(")=(") != std::string_view::npos;
  int32_t shift = right ? 3 : 1;
  int32_t position = Compile.StatementStart + static_cast<int32_t>(index) - shift + Postfix.TextShift;
  return position < Compile.StatementStart ? Compile.StatementStart : position;
}

// Most codes fit in the room the equation was given: stored at once, else
// through AppendCode with its checks.
void Emit(int32_t code) {
  TEquationRecord* e = Compile.CurrentEquation;
  if (e && e->Code.size() < e->Code.capacity())
    e->Code.push_back(code);
  else
    AppendCode(code);
}

// Splits the subscript range A[lo..hi] (the range being the last subscript)
// into the element names A[lo] .. A[hi].
bool ExpandRangeNames(const std::string& name, std::vector<std::string>& elements) {
  std::size_t dots = name.find("..");
  std::size_t open = name.rfind(Chars.ListSeparator, dots);
  std::size_t bracket = name.rfind('[', dots);
  if (bracket == std::string::npos) return false;
  if (open == std::string::npos || open < bracket) open = bracket;
  std::size_t close = name.find(']', dots);
  std::size_t comma = name.find(Chars.ListSeparator, dots);
  if (close == std::string::npos) return false;
  if (comma != std::string::npos && comma < close) close = comma;
  std::string lowText = name.substr(open + 1, dots - open - 1);
  std::string highText = name.substr(dots + 2, close - dots - 2);
  int32_t low = EvaluateIntegerText(lowText, "subscript");
  int32_t high = EvaluateIntegerText(highText, "subscript");
  if (Err.CalcErrorCode > 0) return false;
  for (int32_t i = low; i <= high; ++i)
    elements.push_back(name.substr(0, open + 1) + std::to_string(i) + name.substr(close));
  return true;
}

void ExpandArrayRangeReference(const std::string& name, int32_t textPosition) {
  std::vector<std::string> elements;
  if (!ExpandRangeNames(name, elements)) {
    if (Err.CalcErrorCode == 0) {
      SetError(kErrSubscript);
      Err.CalcErrorContext = kHelpSubscripts;
    }
    return;
  }
  for (const std::string& element : elements) {
    if (Err.CalcErrorCode != 0) return;
    if (element.find("..") != std::string::npos)
      ExpandArrayRangeReference(element, textPosition);
    else
      CompileVariableReference(element, textPosition);
  }
}

// Digits with at most one decimal separator, 18 digits at most: both the
// digits taken as a whole number and the power of ten are exact in the
// 64-bit mantissa, so one division rounds as the general reader does.
// Compiles the constant and returns true; false leaves the token to the
// general reader (exponents, suffixes, errors).
bool ReadPlainDecimal(std::string_view token) {
  uint64_t whole = 0;
  std::size_t digits = 0;
  std::size_t fraction = 0;
  bool point = false;
  for (char c : token) {
    if (c >= '0' && c <= '9') {
      if (++digits > 18) return false;
      whole = whole * 10 + static_cast<uint64_t>(c - '0');
      if (point) ++fraction;
    } else if (c == Chars.DecimalSeparator && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  const Extended value = PlainDecimalValue(whole, fraction);
  TEquationRecord* e = Compile.CurrentEquation;
  // Room for a few constants at once rather than one at a time.
  if (e && e->Consts.capacity() == 0) WithMemoryGuard([&] { e->Consts.reserve(4); });
  // Where both lists have room the constant and its code go in at once.
  if (e && e->Consts.size() < e->Consts.capacity() && e->Code.size() < e->Code.capacity()) {
    e->Consts.push_back(value);
    e->Code.push_back(op::kConstant);
  } else {
    AddNumericConstant(value);
  }
  return true;
}

}  // namespace

int32_t NameWindowPosition(const TNameOperand& name) { return WindowPosition(name.Text, name.Start); }

namespace {

// The services that may take a name, in the order they are asked. Each
// returns true when it took the name (also when it then set CalcErrorCode).
constexpr bool (*kNameRecognizers[])(TNameOperand& name) = {
    &RecognizeBuiltInFunction, &CompileExternalFunctionCall, &CompilePropertyCall,
    &CompileSubprogramCall,    &CompileUserFunctionCall,     &CompileNamedConstant,
    &CompileSpecialName,       &CompileExternalProcedureName};

}  // namespace

// ---- The main loop --------------------------------------------------------

void InfixToPostfix(std::string& text) {
  Err.CalcErrorCode = 0;
  // About one code for every two characters: room for the usual equation
  // at once instead of growing the code a step at a time.
  if (TEquationRecord* e = Compile.CurrentEquation; e && e->Code.empty())
    WithMemoryGuard([&] { e->Code.reserve(text.size() / 2 + 4); });
  // The operator stack is kept from one equation to the next; a compile
  // started inside this one (by a recognizer) takes a stack of its own.
  static std::deque<std::vector<unsigned char>> stacks;
  static std::size_t depth = 0;
  if (stacks.size() <= depth) stacks.emplace_back();
  struct Nesting {
    Nesting() { ++depth; }
    ~Nesting() { --depth; }
  } nesting;
  std::vector<unsigned char>& stack = stacks[depth - 1];
  stack.clear();
  stack.reserve(text.size() + 1);
  stack.push_back(' ');
  std::size_t p = 0;
  bool started = false;
  auto top = [&] { return stack.back(); };
  auto pop = [&] {
    unsigned char c = stack.back();
    stack.pop_back();
    return c;
  };
  auto emitOperator = [&](unsigned char c) {
    Emit(c < 196 ? OperatorCode(c) : static_cast<int32_t>(c));
  };

  while (Err.CalcErrorCode == 0 && top() != static_cast<unsigned char>(kEndMarker)) {
    if (started) ++p;
    started = true;
    if (p >= text.size()) break;
    const auto c = static_cast<unsigned char>(text[p]);
    const int32_t k = CharacterClass(c);

    if (k == 0) {
      const char upper = UpperChar(static_cast<char>(c));
      const bool atAllowed = Statement.CallArgumentList && c == '@';
      if ((c >= '0' && c <= '9') ||
          Chars.NumberStartChars.find(static_cast<char>(c)) != std::string::npos) {
        ReadNumberOperand(text, p);
      } else if (Chars.NameStartLetters.find(upper) != std::string::npos || atAllowed) {
        CompileNameOperand(text, p);
      } else if (c == '\'') {
        ReadStringOperand(text, p);
      } else {
        SetError(kErrIllegalName);
      }
      continue;
    }
    if (k == 1 || (k >= 4 && k <= 11) || (k >= 198 && k != op::kUserFunction)) {
      const int32_t d = p == 0 ? 0 : OperatorCode(static_cast<unsigned char>(text[p - 1]));
      if (d > 4 && (k <= 11 || d > 11)) {
        SetError(kErrSyntax);
        break;
      }
      while (stack.size() > 1 && (StackPriority(top()) >= k || StackPriority(top()) > 11))
        emitOperator(pop());
      stack.push_back(c);
      continue;
    }
    switch (k) {
      case 2:
        while (stack.size() > 1 && top() != '(') emitOperator(pop());
        if (stack.size() > 1) pop();
        break;
      case 3:
        stack.push_back(c);
        break;
      case 12:
        SetError(kErrColon);
        break;
      case op::kNextTextPiece:
        if (Postfix.PendingTexts.empty()) {
          SetError(kErrSyntax);
          break;
        }
        text = std::move(Postfix.PendingTexts.front());
        Postfix.PendingTexts.pop_front();
        started = false;
        p = 0;
        break;
      case op::kSumStart:
      case op::kProductStart:
      case op::kSumProductEnd:
        Emit(k);
        break;
      case op::kUserFunction:
        AttachPendingCall();
        break;
      default:
        SetError(kErrIllegalName);
        break;
    }
  }
}

// ---- Numbers and strings ----------------------------------------------------

void ReadNumberOperand(std::string& text, std::size_t& position) {
  std::size_t end = position;
  while (end + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[end + 1]);
    const bool exponentSign =
        (next == '+' || next == '-') && (text[end] == 'E' || text[end] == 'e');
    if (OperatorCode(next) != 0 && !exponentSign) break;
    ++end;
  }
  if (ReadPlainDecimal(std::string_view(text).substr(position, end - position + 1))) {
    position = end;
    return;
  }
  std::string token = UpperCase(std::string_view(text).substr(position, end - position + 1));
  position = end;

  int32_t suffixCode = 0;
  if (ComplexModeOn() && token.size() > 3 && EndsWith(token, "DEG")) {
    token.resize(token.size() - 3);
    suffixCode = op::kDegreesSuffix;
  } else if (EndsWith(token, "RAD")) {
    token.resize(token.size() - 3);
    suffixCode = op::kRadiansSuffix;
  }
  if (token.find(Chars.DecimalSeparator) != token.rfind(Chars.DecimalSeparator)) {
    SetError(kErrSyntaxOperator);
    return;
  }
  for (char c : token) {
    if (Chars.NumberChars.find(c) == std::string::npos) {
      SetError(kErrIllegalCharacterEvaluating, std::string(1, c), token);
      return;
    }
  }
  bool ok = false;
  Extended value = StrToValue(token, ok);
  if (!ok) {
    SetError(kErrInterpret, token);
    return;
  }
  AddNumericConstant(value);
  if (suffixCode != 0) Emit(suffixCode);
}

void ReadStringOperand(std::string& text, std::size_t& position) {
  auto fail = [] {
    SetError(kErrStringOperation);
    Err.CalcErrorContext = kHelpStrings;
  };
  auto allowedNeighbour = [](char c, const char* others) {
    return c == Chars.ListSeparator || std::string_view(others).find(c) != std::string_view::npos;
  };
  if (position > 0 && !allowedNeighbour(text[position - 1], "(=<>")) return fail();
  std::size_t close = text.find('\'', position + 1);
  if (close == std::string::npos) return fail();
  if (close + 1 < text.size() && text[close + 1] != kEndMarker &&
      !allowedNeighbour(text[close + 1], ")=<>"))
    return fail();
  int32_t index = StoreStringValue(text.substr(position + 1, close - position - 1));
  AddStringConstant(index);
  position = close;
}

// ---- Names --------------------------------------------------------------------

void CompileNameOperand(std::string& text, std::size_t& position) {
  const std::size_t start = position;
  bool deferred = false;
  std::size_t q = position;
  while (q < text.size() && Err.CalcErrorCode == 0) {
    const char c = text[q];
    if (c == '[') {
      bool holdsName = false;
      // A subscript of digits alone stays as written: nothing to evaluate.
      std::size_t digits = q + 1;
      while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
      const bool plain = digits > q + 1 && digits < text.size() && text[digits] == ']';
      int32_t code = plain ? 0 : ExpandIndexExpression(text, 255, q, holdsName);
      if (code != 0) {
        const bool unknownNow = code == kErrSubscriptNotSet || (code == kErrSubscript && InRoutineBody());
        if (!unknownNow || Compile.FormattingOnly) return;
        Err.CalcErrorCode = 0;
        Err.CalcErrorContext = 0;
        deferred = true;
      }
      // Go on after the matching "]".
      int32_t depth = 0;
      std::size_t r = q;
      for (; r < text.size(); ++r) {
        if (text[r] == '[') ++depth;
        else if (text[r] == ']' && --depth == 0) break;
      }
      if (r >= text.size()) {
        SetError(kErrSubscript);
        Err.CalcErrorContext = kHelpSubscripts;
        return;
      }
      q = r + 1;
      // A list separator right after the "]" belongs to the subscript when
      // no further name with a subscript of its own follows it ("v[j],v[i]"
      // are two elements, as the arguments of a relation or a call are).
      if (InRoutineBody() && q < text.size() && text[q] == Chars.ListSeparator) {
        std::size_t next = text.find(']', q);
        if (next != std::string::npos && text.find('[', q) > next) q = next + 1;
      }
      if (q < text.size() && !IsDelimiter(text[q]) && text[q] != kEndMarker) {
        SetError(kErrSubscript);
        Err.CalcErrorContext = kHelpSubscripts;
        return;
      }
      continue;
    }
    if (IsDelimiter(c) || c == kEndMarker) break;
    ++q;
  }
  if (Err.CalcErrorCode != 0) return;

  std::size_t last = q - 1;
  TNameOperand name{text,
                    start,
                    last,
                    text.substr(start, q - start),
                    std::string(text, start, q - start),
                    q < text.size() ? text[q] : '\0',
                    deferred};
  UpperLettersInPlace(name.UName.data(), name.UName.size());
  for (auto recognizer : kNameRecognizers) {
    if (recognizer(name)) {
      position = last;
      return;
    }
    if (Err.CalcErrorCode != 0) return;
  }
  if (name.NextChar == '(') {
    SetError(kErrNotDefined, "Function " + name.Name);
    Err.CalcErrorContext = kHelpUndefinedFunction;
    return;
  }
  if (InRoutineBody()) {
    CompileLocalVariable(name);
  } else {
    CompileMainVariable(name);
  }
  position = last;
}

void CompileMainVariable(TNameOperand& operand) {
  const int32_t textPosition = WindowPosition(operand.Text, operand.Start);
  if (ComplexModeOn()) {
    std::string name = operand.Name;
    if (operand.UName.size() == 1 && UpperChar(Chars.ImaginaryUnit) == operand.UName[0]) {
      Emit(op::kImaginaryUnit);
      return;
    }
    const bool isString = EndsWith(operand.UName, "$");
    const bool explicitPart = operand.UName.size() >= 3 &&
                              (EndsWith(operand.UName, "_R") || EndsWith(operand.UName, "_I"));
    const bool extended = !isString && !explicitPart;
    if (extended) name += "_r";
    TEquationRecord* equation = Compile.CurrentEquation;
    const std::size_t codesBefore = equation ? equation->Code.size() : 0;
    CompileVariableReference(name, textPosition);
    if (Err.CalcErrorCode != 0) return;
    if (!extended && equation && codesBefore == 0) {
      // The left side begins with an explicit part: the equation is that part's.
      int32_t index = equation->Code.size() >= 2 ? equation->Code[1] : 0;
      if (index > 0 && index <= Model.CurrentProgramUnit->VariableCount() && !isString) {
        if (Model.CurrentProgramUnit->Variable(index).Part == 1)
          equation->LeftIsImag = 1;
        else
          equation->LeftIsReal = 1;
      }
    }
    if (extended && !Statement.CallArgumentList)
      CompileVariableReference(operand.Name + "_i", textPosition);
    return;
  }
  const std::string& name = operand.Name;
  if (LongerThanCharacters(name, kNameLength)) {
    const auto savedArgs = Err.MessageArgs;
    Err.MessageArgs = {"Variable " + name + " has been truncated.", "", "", ""};
    AddWarning(GetMessageText(kErrNameTooLong));
    Err.MessageArgs = savedArgs;
  }
  if ((Statement.CallArgumentList || Statement.FunctionArgumentList) &&
      name.find("..") != std::string::npos) {
    ExpandArrayRangeReference(name, textPosition);
    return;
  }
  CompileVariableReference(name, textPosition, operand.UName);
}

int32_t ReferencedVariable(std::string_view name, int32_t textPosition, std::string_view upperName) {
  int32_t slot = 0;
  return ReferencedVariable(name, textPosition, upperName, slot);
}

int32_t ReferencedVariable(std::string_view name, int32_t textPosition, std::string_view upperName,
                           int32_t& slot) {
  const int32_t index = FindOrAddVariable(name, upperName, textPosition, slot);
  if (Err.CalcErrorCode > 0 || index <= 0) {
    if (Err.CalcErrorCode <= 0) SetError(kErrIllegalName);
    return 0;
  }
  return index;
}

void CompileVariableReference(std::string_view name, int32_t textPosition,
                              std::string_view upperName) {
  const int32_t index = ReferencedVariable(name, textPosition, upperName);
  if (index == 0) return;
  TProgramUnit& unit = *Model.CurrentProgramUnit;
  TVariableRecord& variable = unit.Variable(index);
  if (EndsWith(name, "$")) variable.IsString = 1;
  int32_t code = op::kVariable;
  if (ComplexModeOn()) {
    const std::string upper = UpperCase(name);
    const bool real = EndsWith(upper, "_R");
    const bool imag = EndsWith(upper, "_I");
    if (real || imag) {
      variable.Part = imag ? 1 : 0;
      if (variable.Partner == 0) {
        std::string partnerName = std::string(name.substr(0, name.size() - 2)) + (imag ? "_r" : "_i");
        int32_t partner = FindVariableIndex(partnerName);
        if (partner > 0) {
          variable.Partner = static_cast<int16_t>(partner);
          unit.Variable(partner).Partner = static_cast<int16_t>(index);
        }
      }
      if (imag) code = op::kImaginaryPart;
    }
  }
  if (Err.CalcErrorCode > 0) return;
  Emit(code);
  Emit(index);
}

// ---- Named constants and special names ----------------------------------------

bool CompileNamedConstant(TNameOperand& name) {
  if (!EndsWith(name.UName, "#")) return false;
  int32_t index = -1;
  for (std::size_t i = 0; i < ConstantList.size(); ++i)
    if (UpperCase(ConstantList[i].Name) == name.UName) {
      index = static_cast<int32_t>(i);
      break;
    }
  if (index < 0) return false;
  AddNamedConstant(name.UName, index);
  return true;
}

std::string CompileDateText() {
  std::time_t now = std::time(nullptr);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d", std::localtime(&now));
  return buffer;
}

std::string CompileTimeText() {
  std::time_t now = std::time(nullptr);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%H:%M:%S", std::localtime(&now));
  return buffer;
}

bool CompileSpecialName(TNameOperand& name) {
  // Every special name ends in "#" or "$".
  if (name.UName.empty() || (name.UName.back() != '#' && name.UName.back() != '$')) return false;
  if (name.UName == "TABLERUN#") {
    Emit(op::kTableRun);
    return true;
  }
  if (name.UName == "TABLENAME$") {
    Emit(op::kTableName);
    return true;
  }
  if (name.UName == "DATE$" || name.UName == "TIME$") {
    AddStringConstant(StoreStringValue(name.UName == "DATE$" ? CompileDateText() : CompileTimeText()));
    // The text changes with the clock: compile the equation again next time.
    if (TEquationRecord* e = Compile.CurrentEquation; e && (e->Text.empty() || e->Text[0] != '~'))
      e->Text.insert(e->Text.begin(), '~');
    return true;
  }
  return false;
}

}  // namespace kyv
