// Built-in functions that the compiler resolves itself: ERROR and WARNING,
// the list functions, SUM and PRODUCT over an index, and the like.

#include "compiler/builtin_special_forms.h"

#include <string>
#include <utility>
#include <vector>

#include "compiler/call_arguments.h"
#include "compiler/duplicate_loops.h"
#include "compiler/equation_builder.h"
#include "compiler/syntax_check.h"
#include "compiler/table_call_forms.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/opcodes.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/equation_record.h"

namespace kyv {

TBuiltInCallState BuiltInCalls;

namespace {

constexpr int32_t kHelpSubscripts = 4;
constexpr int32_t kHelpDuplicate = 102;
constexpr int32_t kHelpProduct = 116;
constexpr int32_t kHelpSum = 122;
constexpr int32_t kHelpUnitSystem = 128;
constexpr int32_t kHelpConvertTemp = 323;

// The list functions' values all go on the evaluator's stack.
constexpr int32_t kMostListValues = 2000;

constexpr char kNextPieceChar = static_cast<char>(op::kNextTextPiece);
constexpr char kSumEndChar = static_cast<char>(op::kSumProductEnd);

// ---- ERROR and WARNING --------------------------------------------------------

// ERROR('text', X) compiles as (kind, index of the text, X); without a text
// the index is 0, and a lone string argument is marked -1: its value is the
// text's index.
void CompileErrorWarning(TNameOperand& name, const TBuiltInFunctionRecord& f, TCall& call) {
  std::string& text = name.Text;
  int64_t textIndex = 0;
  bool tookText = false;
  for (std::size_t i = 0; i < call.Args.size(); ++i) {
    const auto [begin, end] = call.Args[i];
    if (end - begin < 2 || text[begin] != '\'' || text.find('\'', begin + 1) != end - 1) continue;
    textIndex = StoreStringValue(text.substr(begin + 1, end - begin - 2));
    std::size_t from = begin, to = end;
    if (i + 1 < call.Args.size())
      ++to;
    else if (i > 0)
      --from;
    text.erase(from, to - from);
    tookText = true;
    break;
  }
  if (tookText && !ScanCall(text, call.Open, call)) {
    SetError(kErrSyntax);
    return;
  }
  if (call.Args.empty() && tookText) {
    text.insert(call.Open + 1, "0");
    ScanCall(text, call.Open, call);
  }
  if (call.Args.size() != 1) {
    ArgumentCountError(f);
    return;
  }
  if (!tookText && call.Arg(text, 0).find('$') != std::string::npos) textIndex = -1;
  text.insert(call.Open + 1, NumberText(textIndex) + Chars.ListSeparator);
  WriteOpcode(name, f.Opcode, f.SubCode);
}

// ---- MIN, MAX, AVERAGE and the sum of a list ----------------------------------

// A name whose subscripts hold a range "lo..hi".
bool IsRangeReference(const std::string& arg) {
  const std::size_t bracket = arg.find('[');
  if (bracket == std::string::npos || bracket == 0) return false;
  const std::size_t dots = arg.find("..", bracket);
  if (dots == std::string::npos) return false;
  for (std::size_t i = 0; i < bracket; ++i)
    if (Chars.DelimiterChars.find(arg[i]) != std::string::npos) return false;
  return arg.back() == ']';
}

// A[lo..hi] becomes its elements A[lo] .. A[hi]; every range of the
// subscripts expands, the first one outermost.
bool ExpandRange(const std::string& arg, std::vector<std::string>& elements) {
  const std::size_t dots = arg.find("..");
  if (dots == std::string::npos) {
    elements.push_back(arg);
    return true;
  }
  std::size_t left = arg.find_last_of(std::string("[") + Chars.ListSeparator, dots);
  std::size_t right = arg.find_first_of(std::string("]") + Chars.ListSeparator, dots);
  if (left == std::string::npos || right == std::string::npos) {
    SetError(kErrSubscript);
    Err.CalcErrorContext = kHelpSubscripts;
    return false;
  }
  const int32_t low = EvaluateIntegerText(arg.substr(left + 1, dots - left - 1), "subscript");
  const int32_t high = EvaluateIntegerText(arg.substr(dots + 2, right - dots - 2), "subscript");
  if (Err.CalcErrorCode > 0) return false;
  if (high < low) {
    SetError(kErrSubscript);
    Err.CalcErrorContext = kHelpSubscripts;
    return false;
  }
  for (int64_t i = low; i <= high; ++i) {
    if (elements.size() > static_cast<std::size_t>(kMostListValues)) break;
    if (!ExpandRange(arg.substr(0, left + 1) + std::to_string(i) + arg.substr(right), elements))
      return false;
  }
  return true;
}

// The values of the list, then their count as a last argument. A record of
// the written arguments is kept for the equation's display.
void CompileListCall(TNameOperand& name, int32_t subCode, TCall& call) {
  std::string& text = name.Text;
  if (call.Args.empty()) {
    SetError(kErrSyntax);
    return;
  }
  std::string list;
  std::vector<int16_t> valuesPerArgument;
  std::size_t count = 0;
  for (std::size_t i = 0; i < call.Args.size(); ++i) {
    if (i > 0) list += Chars.ListSeparator;
    const std::string arg = call.Arg(text, i);
    std::vector<std::string> elements;
    if (IsRangeReference(arg)) {
      if (!ExpandRange(arg, elements)) return;
    } else {
      elements.push_back(arg);
    }
    for (std::size_t k = 0; k < elements.size(); ++k) {
      if (k > 0) list += Chars.ListSeparator;
      list += elements[k];
    }
    count += elements.size();
    if (count > static_cast<std::size_t>(kMostListValues)) {
      SetError(kErrStackLimit);
      return;
    }
    valuesPerArgument.push_back(static_cast<int16_t>(elements.size()));
  }
  list += Chars.ListSeparator;
  list += std::to_string(count);

  CallChain holder;
  TFunctionCallRecord* record = NewCallRecord(-3, name.UName, holder);
  if (!record) return;
  record->ArgumentCount = static_cast<int32_t>(call.Args.size());
  record->ArgumentCodeCounts = std::move(valuesPerArgument);
  AppendToArgLists(std::move(holder.front()));
  if (Err.CalcErrorCode > 0) return;
  Postfix.FunctionCallSeen = true;

  text.replace(call.Open + 1, call.Close - call.Open - 1, list);
  WriteOpcode(name, op::kListFunction, subCode);
}

// ---- SUM and PRODUCT over an index ---------------------------------------------

// Every whole-word occurrence of `word` (upper case) replaced, without regard to case.
std::string ReplaceWholeWords(const std::string& text, const std::string& word,
                              const std::string& replacement) {
  std::string result = text;
  std::string upper = UpperCase(result);
  std::size_t at = upper.find(word);
  while (at != std::string::npos) {
    if (IsWholeWord(word, upper, at, Chars.DelimiterChars)) {
      result.replace(at, word.size(), replacement);
      upper.replace(at, word.size(), replacement);
      at = upper.find(word, at + replacement.size());
    } else {
      at = upper.find(word, at + 1);
    }
  }
  return result;
}

// A limit given by a name is written into the stored text as its value, and
// the equation is compiled anew next time, when the name may stand for
// another value.
void SubstituteLimitValue(const std::string& limitText, int32_t value) {
  TEquationRecord* equation = Compile.CurrentEquation;
  const std::string valueText = std::to_string(value);
  if (!equation || limitText == valueText) return;
  if (limitText.size() == 1 && limitText[0] >= '0' && limitText[0] <= '9') return;
  equation->Text = ReplaceWholeWords(equation->Text, UpperCase(limitText), valueText);
  MarkNotReusable();
}

void ReportSumProductError(const TNameOperand& name, int32_t help) {
  if (Err.CalcErrorCode > 0) return;
  SetError(kErrSumForm, name.Name);
  Err.CalcErrorContext = help;
}

// SUM(summand, i=lower, upper): the terms, each in parentheses and joined
// by the operator, are handed to the postfix pass as pieces of text, read
// in turn at each character 194; the last piece ends with two 197 marks and
// the rest of the equation.
void ExpandSumProduct(TNameOperand& name, const TBuiltInFunctionRecord& f, TCall& call) {
  std::string& text = name.Text;
  const bool sum = f.Opcode == op::kSumStart;
  const int32_t help = sum ? kHelpSum : kHelpProduct;
  const std::size_t equals =
      call.Args.size() == 3 ? call.Arg(text, 1).find('=') : std::string::npos;
  if (equals == std::string::npos || equals == 0) {
    if (sum) {
      CompileListCall(name, op::sub::kSumRange, call);
      return;
    }
    ReportSumProductError(name, help);
    return;
  }
  const std::string summand = call.Arg(text, 0);
  const std::string range = call.Arg(text, 1);
  const std::string indexName = CutToCharacters(UpperCase(range.substr(0, equals)), kNameLength);
  const std::string lowerText = range.substr(equals + 1);
  const std::string upperText = call.Arg(text, 2);

  // A DUPLICATE loop's index may not be a SUM's or PRODUCT's.
  if (IsDuplicateIndex(indexName)) {
    SetError(kErrDuplicateIndex, indexName, indexName, f.Name + " function");
    Err.CalcErrorContext = kHelpDuplicate;
    return;
  }
  int32_t lower = 1, upper = 2;
  if (!Compile.FormattingOnly) {
    lower = EvaluateIntegerText(lowerText, f.Name);
    if (Err.CalcErrorCode > 0) return;
    upper = EvaluateIntegerText(upperText, f.Name);
    if (Err.CalcErrorCode > 0) return;
    SubstituteLimitValue(lowerText, lower);
    SubstituteLimitValue(upperText, upper);
  }
  if (TEquationRecord* equation = Compile.CurrentEquation)
    equation->EditExtras().LoopRecords.push_back({summand, CutToCharacters(lowerText, kNameLength),
                                                  CutToCharacters(upperText, kNameLength),
                                                  LowerCase(indexName)});
  if (!Postfix.PendingTexts.empty()) {
    SetError(kErrNestedSum);
    Err.CalcErrorContext = help;
    return;
  }
  if (upper < lower) {
    SetError(kErrSumLimits);
    Err.CalcErrorContext = help;
    return;
  }
  const std::string rest = text.substr(call.Close);
  for (int64_t i = lower; i <= upper; ++i) {
    // Each term in parentheses: a summand such as x[j]+1 must not mix with
    // the joining operator.
    std::string piece = "(" + ReplaceWholeWords(summand, indexName, std::to_string(i)) + ")";
    if (i < upper) {
      piece += sum ? '+' : '*';
      piece += kNextPieceChar;
    } else {
      piece += Chars.ListSeparator;
      piece += kSumEndChar;
      piece += kSumEndChar;
      piece += rest;
    }
    Postfix.PendingTexts.push_back(std::move(piece));
  }
  text.erase(call.Open + 1);
  text += kNextPieceChar;
  WriteOpcode(name, f.Opcode, 0);
}

// ---- UNITSYSTEM, UNCERTAINTY, CONVERTTEMP ------------------------------------------

// UNITSYSTEM('keyword') compiles as the keyword's number, 1 to 14.
void CompileUnitSystemCall(TNameOperand& name, const TBuiltInFunctionRecord& f, TCall& call) {
  std::string& text = name.Text;
  if (call.Args.size() != 1) {
    ArgumentCountError(f);
    return;
  }
  const std::string arg = call.Arg(text, 0);
  if (arg.empty() || arg.front() != '\'') {
    SetError(kErrUnitSystemQuotes);
    Err.CalcErrorContext = kHelpUnitSystem;
    Err.CalcErrorText = "Quote";
    return;
  }
  if (arg.size() < 2 || arg.back() != '\'') {
    SetError(kErrMissingQuote);
    return;
  }
  std::string key = UpperCase(arg.substr(1, arg.size() - 2));
  if (key.size() > 2) key.resize(2);
  const auto& keywords = BuiltInFunctions.UnitSystemKeywords;
  for (std::size_t k = 0; k < keywords.size(); ++k) {
    if (keywords[k] != key) continue;
    text.replace(call.Args[0].first, arg.size(), std::to_string(k + 1));
    WriteOpcode(name, f.Opcode, f.SubCode);
    return;
  }
  SetError(kErrUnitSystemQuotes);
  Err.CalcErrorContext = kHelpUnitSystem;
}

// UNCERTAINTY(X) hands the evaluator the variable's name as a string.
void CompileUncertaintyCall(TNameOperand& name, const TBuiltInFunctionRecord& f, TCall& call) {
  std::string& text = name.Text;
  if (call.Args.size() != 1) {
    SetError(kErrSyntax);
    return;
  }
  std::string arg = call.Arg(text, 0);
  for (char c : arg) {
    if (Chars.OperatorChars.find(c) != std::string::npos) {
      SetError(kErrSyntax);
      return;
    }
  }
  const std::size_t length = arg.size();
  if (arg.empty() || arg.front() != '\'') arg.insert(0, "'");
  if (arg.size() < 2 || arg.back() != '\'') arg += '\'';
  text.replace(call.Args[0].first, length, arg);
  if (!Compile.CheckMode) BuiltInCalls.UncertaintyUsed = true;
  // A record taken over unchanged would not tell the next compile that
  // UNCERTAINTY is called.
  MarkNotReusable();
  WriteOpcode(name, f.Opcode, f.SubCode);
}

// CONVERTTEMP(C, F, T): the two scales become the codes of their letters as
// string constants; a string variable is read when evaluated.
void CompileConvertTempCall(TNameOperand& name, const TBuiltInFunctionRecord& f, TCall& call) {
  std::string& text = name.Text;
  if (call.Args.size() != 3) {
    SetError(call.Args.size() <= 1 ? kErrSyntax : kErrConvertTempArguments);
    Err.CalcErrorContext = kHelpConvertTemp;
    return;
  }
  std::string codes[2];
  for (int k = 0; k < 2; ++k) {
    std::string unit = call.Arg(text, k);
    if (unit.size() > 1 && unit.back() == '$') {
      codes[k] = unit;
      continue;
    }
    RemoveQuoteMarks(unit);
    if (Err.CalcErrorCode > 0) return;
    TrimShortStr(unit);
    codes[k] = std::to_string(op::StringConstantCode(StoreStringValue(UpperCase(unit))));
  }
  text.replace(call.Args[0].first, call.Args[1].second - call.Args[0].first,
               codes[0] + Chars.ListSeparator + codes[1]);
  WriteOpcode(name, f.Opcode, f.SubCode);
}

}  // namespace

bool CompileBuiltInSpecialForm(TNameOperand& name, const TBuiltInFunctionRecord& f) {
  if (name.NextChar != '(') return false;
  switch (f.Opcode) {
    case op::kErrorWarning:
    case op::kListFunction:
    case op::kSumStart:
    case op::kProductStart:
    case op::kUnitSystem:
      break;
    case op::kOneArgument:
      if (f.SubCode != op::sub::kUncertainty) return false;
      break;
    case op::kThreeArguments:
      if (f.SubCode != op::sub::kConvertTemp) return false;
      break;
    default:
      if (!IsTableSpecialForm(f)) return false;
      break;
  }
  NormalizeNameCase(name.Name, f.Name, NameWindowPosition(name), TNameKind::Function);
  TCall call;
  if (!ScanCall(name.Text, name.Start + name.Name.size(), call)) {
    SetError(kErrSyntax);
    return true;
  }
  switch (f.Opcode) {
    case op::kErrorWarning:
      CompileErrorWarning(name, f, call);
      break;
    case op::kListFunction:
      CompileListCall(name, f.SubCode, call);
      break;
    case op::kSumStart:
    case op::kProductStart:
      ExpandSumProduct(name, f, call);
      break;
    case op::kUnitSystem:
      CompileUnitSystemCall(name, f, call);
      break;
    case op::kOneArgument:
      CompileUncertaintyCall(name, f, call);
      break;
    case op::kThreeArguments:
      CompileConvertTempCall(name, f, call);
      break;
    default:
      CompileTableSpecialForm(name, f, call);
      break;
  }
  return true;
}

}  // namespace kyv
