// Compiles calls of user Functions, external functions and SUBPROGRAM units,
// and the local variables of routine bodies.

#include "compiler/user_calls.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "compiler/call_arguments.h"
#include "compiler/equation_builder.h"
#include "compiler/statement_flags.h"
#include "compiler/syntax_check.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/opcodes.h"
#include "core/string_values.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/equation_record.h"
#include "model/external_routines.h"
#include "model/program_units.h"
#include "model/variable_lookup.h"

namespace kyv {

namespace {

constexpr int32_t kExternalCallNumber = -3;

bool IsStringReference(std::string_view text) {
  return (!text.empty() && text.back() == '$') ||
         (!text.empty() && text.back() == ']' && text.find("$[") != std::string_view::npos);
}

// Puts each written argument of the call into the record (0, then -1 for
// each further element of a range), writes the ranges out element by
// element and gives the number of values.
int32_t CountUserCallArguments(std::string& text, TCall& call, TFunctionCallRecord& record) {
  std::string list;
  int32_t values = 0;
  for (std::size_t i = 0; i < call.Args.size(); ++i) {
    std::vector<std::string> elements;
    ExpandRangeArgument(call.Arg(text, i), elements);
    if (Err.CalcErrorCode > 0) return 0;
    for (std::size_t k = 0; k < elements.size(); ++k) {
      AppendCallCode(record, k == 0 ? 0 : -1);
      if (!list.empty() || i > 0) list += Chars.ListSeparator;
      list += elements[k];
    }
    values += static_cast<int32_t>(elements.size());
  }
  record.RecordedCodeCount = static_cast<int32_t>(record.Codes.size());
  text.replace(call.Open + 1, call.Close - call.Open - 1, list);
  ScanCall(text, call.Open, call);
  return values;
}

}  // namespace

bool CompileUserFunctionCall(TNameOperand& name) {
  TRoutineRecord* current = Routine(Compile.CurrentRoutineIndex);
  if (current && name.UName == current->UpperName) current->ResultAssigned = 1;
  if (name.NextChar != '(') return false;
  int32_t number = 0;
  for (int32_t n = 1; n <= RoutineCount(); ++n) {
    const TRoutineRecord* r = Routine(n);
    if (r && RoutineInText(*r) && r->UpperName == name.UName) {
      number = n;
      break;
    }
  }
  if (number == 0) return false;
  TRoutineRecord& routine = *Routine(number);
  std::string& text = name.Text;
  if (&routine == current) {
    // The routine's own name begins an assignment to its result.
    if (name.Text.find_first_not_of('(') == name.Start) return false;
    SetError(kErrRecursion);
    return true;
  }
  // Taken over by a later compile only while the name still calls this routine.
  BindContextCode(TContextKind::Routine, name.UName, number);
  if (!routine.IsCalled) {
    routine.IsCalled = 1;
    MarkNotReusable();
  }
  TCall call;
  if (!ScanCall(text, name.Start + name.Name.size(), call)) {
    SetError(kErrFunctionArgumentCount);
    return true;
  }
  TFunctionCallRecord* record = NewCallRecord(number, name.UName, Compile.PendingCalls);
  if (!record) return true;
  const int32_t values = CountUserCallArguments(text, call, *record);
  if (Err.CalcErrorCode > 0) return true;
  // A Procedure's outputs come only through a CALL, which passes the number
  // of the output wanted after the inputs: named in an equation with just
  // its inputs, it could never run, and the run would report the failure at
  // a statement of its body.
  if (routine.OutputCount > 0 && !Statement.CallArgumentList && values == routine.InputCount) {
    SetError(kErrSyntaxOperator);
    return true;
  }
  if (values != routine.InputCount && routine.OutputCount == 0) {
    const int32_t declared = routine.CallTemplate ? routine.CallTemplate->ArgumentCount : 0;
    if (record->ArgumentCount != declared) {
      SetError(kErrFunctionArgumentCount);
      return true;
    }
  }
  // (arguments, routine number) followed by the call's opcode.
  text.insert(call.Close + 1, 1, static_cast<char>(op::kUserFunction));
  // A Function without parameters gets the routine number as its only argument.
  const std::string head = call.Args.empty() ? std::string() : std::string(1, Chars.ListSeparator);
  text.insert(call.Close, head + std::to_string(number));
  const int32_t windowPosition = NameWindowPosition(name);
  text.erase(name.Start, name.Name.size());
  Postfix.TextShift += static_cast<int32_t>(name.Name.size());
  name.Position = name.Start - 1;
  Postfix.FunctionCallSeen = true;
  NormalizeNameCase(name.Name, routine.Name, windowPosition, TNameKind::Variable);
  if (Compile.CurrentEquation) Compile.CurrentEquation->Typeset = 0;
  return true;
}

bool CompileExternalFunctionCall(TNameOperand& name) {
  if (name.NextChar != '(') return false;
  const TExternalFunctionRecord* external = nullptr;
  for (const TExternalFunctionRecord& f : ExternalRoutines.ExternalFunctionList)
    if (UpperCase(f.Name) == name.UName) {
      external = &f;
      break;
    }
  if (!external) return false;
  std::string& text = name.Text;
  Postfix.FunctionCallSeen = true;
  NormalizeNameCase(name.Name, external->Name, NameWindowPosition(name), TNameKind::AsStored);
  CallChain holder;
  TFunctionCallRecord* record = NewCallRecord(kExternalCallNumber, name.UName, holder);
  if (!record) return true;
  TCall call;
  const std::size_t open = name.Start + name.Name.size();
  if (!ScanCall(text, open, call)) {
    SetError(kErrFunctionArgumentCount);
    return true;
  }
  // A quoted text among the arguments goes first, as a string index.
  int64_t stringArgument = 0;
  for (std::size_t i = 0; i < call.Args.size(); ++i) {
    const auto [begin, end] = call.Args[i];
    if (end - begin < 2 || text[begin] != '\'' || text[end - 1] != '\'') continue;
    stringArgument = StoreStringValue(text.substr(begin + 1, end - begin - 2));
    std::size_t from = begin, to = end;
    if (i + 1 < call.Args.size())
      ++to;
    else if (i > 0)
      --from;
    text.erase(from, to - from);
    ScanCall(text, open, call);
    break;
  }
  if (stringArgument == 0 && !call.Args.empty() && IsStringReference(call.Arg(text, 0)))
    stringArgument = -1;
  for (std::size_t i = 0; i < call.Args.size(); ++i) AppendCallCode(*record, 0);
  AppendToCalls(std::move(holder.front()));
  if (Err.CalcErrorCode > 0) return true;
  int32_t count = static_cast<int32_t>(call.Args.size());
  if (stringArgument >= 0) ++count;
  text.insert(call.Close, std::string(1, Chars.ListSeparator) + std::to_string(count));
  std::string head = std::to_string(external->Number) + Chars.ListSeparator;
  if (stringArgument >= 0) head += std::to_string(stringArgument) + Chars.ListSeparator;
  text.insert(call.Open + 1, head);
  WriteOpcode(name, op::kExternalFunction, 0);
  return true;
}

bool CompileSubprogramCall(TNameOperand& name) {
  const auto& units = Model.ProgramUnitList;
  for (std::size_t i = 1; i < units.size(); ++i) {
    const TProgramUnit* unit = units[i].get();
    if (!unit || unit->CallCount <= 0 || unit->UpperName != name.UName) continue;
    name.Text.replace(name.Start, name.Name.size(), 1, static_cast<char>(op::kCallSubprogram));
    Postfix.TextShift += static_cast<int32_t>(name.Name.size()) - 1;
    name.Position = name.Start - 1;
    if (Compile.CurrentEquation) Compile.CurrentEquation->CalledUnit = static_cast<int32_t>(i);
    // Taken over by a later compile only while a CALL of that compile calls the unit.
    BindContextCode(TContextKind::CalledUnit, name.UName, static_cast<int32_t>(i));
    return true;
  }
  return false;
}

std::string LocalVariableName(std::string_view name) {
  const std::size_t bracket = name.find('[');
  const std::size_t cut = TextCharacterOffset(name.substr(0, bracket), kNameLength);
  if (cut >= name.size()) return std::string(name);
  std::string kept(name.substr(0, cut));
  if (bracket != std::string_view::npos) kept += name.substr(bracket);
  return kept;
}

void InitLocalVariableRecord(TLocalVariableRecord& record, int32_t routine, int32_t localNumber,
                             std::string_view name) {
  record = TLocalVariableRecord{};
  record.Name = LocalVariableName(name);
  record.UpperName = UpperCase(record.Name);
  record.LocalNumber = localNumber;
  record.RoutineNumber = routine;
  record.IsString = IsStringName(record.Name);
  const TRoutineRecord* owner = Routine(routine);
  auto& saved = Routines.SavedLocalVariableFormats;
  for (auto it = saved.begin(); it != saved.end(); ++it) {
    const bool sameRoutine =
        (owner && UpperCase(it->UpperName) == owner->UpperName) || it->RoutineNumber == routine;
    // A saved record holds the name as a model file can: its first 30 characters.
    if (!sameRoutine || UpperCase(it->Name) != CutToCharacters(record.UpperName, kNameLength))
      continue;
    record.Units = it->Units;
    record.FormatStyle = it->FormatStyle;
    record.Digits = it->Digits;
    record.Attributes = it->Attributes;
    record.UserFormat = it->UserFormat;
    saved.erase(it);
    break;
  }
}

int32_t FindLocalVariable(std::string_view name, int32_t& state, Extended& value) {
  state = 0;
  value = 0;
  const TRoutineRecord* routine = Routine(Compile.CurrentRoutineIndex);
  if (!routine) return 0;
  const std::string upper = UpperCase(LocalVariableName(name));
  for (const LocalVariablePtr& local : routine->Locals) {
    if (!local || local->UpperName != upper) continue;
    state = local->State;
    value = local->Value;
    if (state >= 0 && upper.find('[') != std::string::npos) SetError(kErrSubscriptNotSet);
    return local->LocalNumber;
  }
  return 0;
}

}  // namespace kyv
