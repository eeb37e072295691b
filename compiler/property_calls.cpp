// Compiles property function calls: the opcode, the input values and the
// substance object, checked once with trial inputs.

#include "compiler/property_calls.h"

#include <string>
#include <string_view>

#include "compiler/substance_factory.h"
#include "compiler/syntax_check.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/opcodes.h"
#include "core/options.h"
#include "core/property_tables.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/equation_record.h"
#include "substances/basic/property_methods.h"
#include "substances/basic/substance.h"

namespace kyv {

namespace {

constexpr int32_t kHelpPropertyFunctions = 129;
constexpr int32_t kHelpSubstances = 360;

constexpr int32_t kMoistAirIndex = 2;
constexpr int32_t kMostInputs = 3;
// The input letters by their codes, from 1; C and K (8, 9) are refused, the
// second V is never reached, and B, D, W and R are moist air's.
constexpr std::string_view kInputLetters = "TPHUSVXCKVBDWR";
constexpr int32_t kFirstMoistAirInput = 11;

constexpr int32_t kWarningBox = 4;

void Fail(int32_t code, int32_t help = kHelpPropertyFunctions) {
  SetError(code);
  Err.CalcErrorContext = help;
}

// The row of a property function, 0 for another name.
int32_t FindPropertyFunction(const std::string& upperName) {
  const auto& table = PropertyTables.PropertyFunctionTable;
  for (int32_t i = 1; i < static_cast<int32_t>(table.size()); ++i)
    if (table[i].Name == upperName) return i;
  return 0;
}

bool IsStringReference(std::string_view text) {
  return (!text.empty() && text.back() == '$') ||
         (!text.empty() && text.back() == ']' && text.find("$[") != std::string_view::npos);
}

// Reads the substance argument that begins at `at` and takes it out of the
// text. Gives its fluid-table index (-1 on error), the text that stands for
// it in the rewritten call and the string index of its name.
int32_t ParseFluidArgument(std::string& text, std::size_t at, bool substanceAlone,
                           int32_t windowPosition, std::string& codeText, int32_t& nameIndex) {
  const std::size_t end = text.find(substanceAlone ? ')' : Chars.ListSeparator, at);
  if (end == std::string::npos) {
    Fail(kErrPropertySyntax);
    return -1;
  }
  const std::string written = CutToCharacters(text.substr(at, end - at), kNameLength);
  std::string search = UpperCase(StripEnclosingQuotes(written));
  nameIndex = 0;
  codeText = "0";
  if (IsStringReference(written)) {
    search = "DEFER";
    codeText = written;
  }
  int32_t found = -1;
  const auto& fluids = PropertyTables.FluidTable;
  for (int32_t k = 0; k <= PropertyTables.FluidCount; ++k)
    if (fluids[k].UpperName == search) {
      found = k;
      break;
    }
  if (found < 0) {
    SetError(kErrUnknownSubstance, written);
    Err.CalcErrorContext = kHelpSubstances;
    return -1;
  }
  if (found > 0) {
    NormalizeNameCase(written, fluids[found].Name, windowPosition, TNameKind::AsStored);
    codeText = "'" + fluids[found].Name + "'";
    nameIndex = StoreStringValue(fluids[found].Name);
  }
  const std::size_t from = substanceAlone ? at - 1 : at;
  text.erase(from, end + 1 - from);
  Postfix.TextShift += static_cast<int32_t>(end + 1 - from) - 1;
  return found;
}

// Reads the inputs "T=25" from `at` (after the call's "("), stores their
// codes in the object and leaves their values, then puts the substance in
// as the last argument.
void ParsePropertyInputs(std::string& text, std::size_t at, TSubstance& object,
                         const std::string& codeText) {
  object.InputCount = 0;
  int32_t depth = 1;
  std::size_t i = at;
  for (; i < text.size() && depth > 0; ++i) {
    const char c = text[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) break;
    } else if (c == '=' && depth == 1) {
      if (i < 2) return Fail(kErrPropertyIndicator);
      const char before = text[i - 2];
      const bool first = object.InputCount == 0;
      if ((first && before != '(') || (!first && before != Chars.ListSeparator))
        return Fail(kErrPropertyIndicator);
      const std::size_t letter = kInputLetters.find(UpperChar(text[i - 1]));
      if (letter == std::string_view::npos) return Fail(kErrPropertyIndicator);
      const int32_t code = static_cast<int32_t>(letter) + 1;
      const bool moistAirInput = code >= kFirstMoistAirInput;
      const bool moistAirSubstance = object.FluidIndex == kMoistAirIndex || object.FluidIndex == 0;
      if (code == 8 || code == 9 || (moistAirInput && !moistAirSubstance) ||
          object.InputCount == kMostInputs)
        return Fail(kErrPropertyIndicator);
      object.InputCodes[object.InputCount++] = code;
      text.erase(i - 1, 2);
      Postfix.TextShift += 2;
      i -= 2;
    }
  }
  if (depth != 0 || i >= text.size() || object.InputCount == 0) return Fail(kErrPropertySyntax);
  text.insert(i, std::string(1, Chars.ListSeparator) + codeText);
}

// The call once with trial inputs, so that the substance's family can
// refuse the inputs while the equation is compiled.
void TrialCall(TSubstance& object, int32_t opcode, int32_t subCode) {
  TPropertyInputs inputs{1, 1, 1};
  object.CheckOnly = true;
  // Only the family's refusal counts, not the value.
  Extended value = 0;
  CallPropertyMethod(object, opcode, subCode, inputs, value);
  object.CheckOnly = false;
}

}  // namespace

bool CompilePropertyCall(TNameOperand& name) {
  if (name.NextChar != '(') return false;
  const int32_t row = FindPropertyFunction(name.UName);
  if (row == 0) return false;
  const TBuiltInFunctionRecord& f = PropertyTables.PropertyFunctionTable[row];
  std::string& text = name.Text;
  const int32_t windowPosition = NameWindowPosition(name);
  NormalizeNameCase(name.Name, f.Name, windowPosition, TNameKind::Function);
  text.replace(name.Start, name.Name.size(), 1, static_cast<char>(f.Opcode));
  Postfix.TextShift += static_cast<int32_t>(name.Name.size()) - 1;
  const std::size_t open = name.Start + 1;

  const bool substanceAlone = f.Usage == "-1";
  std::string codeText;
  int32_t nameIndex = 0;
  const int32_t fluid = ParseFluidArgument(text, open + 1, substanceAlone,
                                           windowPosition + static_cast<int32_t>(name.Name.size()) + 1,
                                           codeText, nameIndex);
  if (fluid < 0 || Err.CalcErrorCode > 0) return true;

  std::shared_ptr<TSubstance> object = SharedFluidObject(fluid);
  if (Err.CalcErrorCode < 0) {
    if (Options.DisplayWarnings) {
      const std::string warning =
          Err.CalcErrorText.empty() ? GetMessageText(-Err.CalcErrorCode) : Err.CalcErrorText;
      ShowMessageBox(warning, kWarningBox, true);
    }
    ClearError();
  }
  if (Err.CalcErrorCode > 0) return true;
  if (!object) {
    // A substance whose type is not available cannot be computed.
    SetError(kErrUnknownSubstance, PropertyTables.FluidTable[fluid].Name);
    Err.CalcErrorContext = kHelpSubstances;
    return true;
  }
  TPropertyCall made;
  made.Object = std::move(object);
  made.FluidNameIndex = nameIndex;
  made.PropertyOpcode = f.Opcode;
  TEquationRecord* equation = Compile.CurrentEquation;
  TPropertyCall* call = &made;
  if (equation) {
    auto& calls = equation->Substances;
    calls.push_back(std::move(made));
    call = &calls.back();
  }
  // The inputs are read into the object and kept with the call.
  TSubstance& substance = BindCall(*call);
  auto keepInputs = [&] {
    call->InputCount = substance.InputCount;
    call->InputCodes = substance.InputCodes;
  };

  if (substanceAlone) {
    text.insert(open, "(" + codeText + ")");
  } else {
    ParsePropertyInputs(text, open + 1, substance, codeText);
    keepInputs();
    if (Err.CalcErrorCode > 0) return true;
  }
  TrialCall(substance, f.Opcode, f.SubCode);
  keepInputs();
  if (Err.CalcErrorCode > 0) return true;
  if (Err.CalcErrorCode < 0) ClearError();
  if (f.SubCode > 0)
    text.insert(open + 1, std::to_string(f.SubCode) + Chars.ListSeparator);
  name.Position = name.Start - 1;
  return true;
}

}  // namespace kyv
