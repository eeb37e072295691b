#include "compiler/module_calls.h"

#include <unordered_map>
#include <vector>

#include "compiler/compile_equation.h"
#include "compiler/equation_builder.h"
#include "compiler/external_procedure_calls.h"
#include "compiler/statement_flags.h"
#include "compiler/syntax_check.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/kyv_types.h"
#include "core/text_helpers.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"
#include "model/variables.h"

namespace kyv {

namespace {

constexpr int32_t kErrCallFormat = 15;
constexpr int32_t kErrRecursion = 38;
constexpr int32_t kErrColonMissing = 83;
constexpr int32_t kErrProcedureCounts = 84;
constexpr int32_t kErrCallOnlyInRoutine = 171;
constexpr int32_t kErrColonInHeader = 183;
constexpr int32_t kErrArgumentCount = 184;
constexpr int32_t kErrComplexModule = 313;
constexpr int32_t kHelpCall = 148;
constexpr int32_t kHelpModuleCall = 361;
constexpr int32_t kHelpErrorCall = 168;

// The elements of an argument "x[1..3]"; any other argument stands for itself.
std::vector<std::string> OutputElements(const std::string& argument) {
  const std::size_t open = argument.find('[');
  const std::size_t dots = argument.find("..");
  const std::size_t close = argument.rfind(']');
  if (open == std::string::npos || dots == std::string::npos || close == std::string::npos ||
      !(open < dots && dots < close))
    return {argument};
  const int32_t low = EvaluateIntegerText(argument.substr(open + 1, dots - open - 1), "subscript");
  const int32_t high =
      EvaluateIntegerText(argument.substr(dots + 2, close - dots - 2), "subscript");
  std::vector<std::string> elements;
  if (Err.CalcErrorCode != 0) return elements;
  for (int32_t i = low; i <= high; ++i)
    elements.push_back(argument.substr(0, open + 1) + std::to_string(i) + "]");
  return elements;
}

int32_t ValueCount(const std::string& argument) {
  return static_cast<int32_t>(OutputElements(argument).size());
}

TProgramUnit* FindUnit(const std::string& upperName) {
  for (std::size_t i = 1; i < Model.ProgramUnitList.size(); ++i) {
    TProgramUnit* unit = Model.ProgramUnitList[i].get();
    if (unit && unit->UpperName == upperName) return unit;
  }
  return nullptr;
}

// Splits the text between the parentheses into inputs and outputs at the
// first colon outside brackets and quotes; hasColon says whether there was one.
void SplitArguments(const std::string& list, std::vector<std::string>& inputs,
                    std::vector<std::string>& outputs, bool& hasColon) {
  hasColon = false;
  int32_t depth = 0;
  bool quoted = false;
  std::string current;
  auto flush = [&] {
    if (!current.empty() || !(hasColon ? outputs : inputs).empty())
      (hasColon ? outputs : inputs).push_back(current);
    current.clear();
  };
  for (char c : list) {
    if (c == '\'') quoted = !quoted;
    if (!quoted) {
      if (c == '(' || c == '[') ++depth;
      if (c == ')' || c == ']') --depth;
      if (depth == 0 && c == Chars.ListSeparator) {
        flush();
        continue;
      }
      if (depth == 0 && c == ':' && !hasColon) {
        flush();
        hasColon = true;
        continue;
      }
    }
    current += c;
  }
  flush();
}

// The copy of each variable of the unit in the main program: unit variable
// index to main variable index.
std::unordered_map<int32_t, int32_t> CopyModuleVariables(TProgramUnit& unit,
                                                         const std::string& prefix) {
  std::unordered_map<int32_t, int32_t> copies;
  std::vector<int32_t> used(unit.ListedOrder.begin(), unit.ListedOrder.end());
  for (int16_t p : unit.Parameters) used.push_back(p);
  for (int32_t index : used) {
    if (copies.count(index)) continue;
    const TVariableRecord& source = unit.Variable(index);
    const int32_t copy = FindOrAddVariable(CutText(prefix + source.Name, kNameLength), -1);
    if (copy <= 0 || Err.CalcErrorCode != 0) return copies;
    TVariableRecord& target = Model.CurrentProgramUnit->Variable(copy);
    target.Value = source.Value;
    target.Guess = source.Guess;
    target.Lower = source.Lower;
    target.Upper = source.Upper;
    target.Units = source.Units;
    target.Format = source.Format;
    target.Digits = source.Digits;
    target.IsString = source.IsString;
    target.Link = static_cast<int16_t>(index);
    copies[index] = copy;
  }
  return copies;
}

// Copies one equation of the unit into the main program, its variables
// replaced by their copies.
void CopyModuleEquation(const TEquationRecord& source, const std::string& label,
                        const std::unordered_map<int32_t, int32_t>& copies) {
  NewEquationRecord(label + source.Text, Compile.CurrentLineNumber);
  TEquationRecord* e = Compile.CurrentEquation;
  if (!e || Err.CalcErrorCode != 0) return;
  e->Consts = source.Consts;
  e->StrConsts = source.StrConsts;
  e->Code = source.Code;
  e->LoopRecords = source.LoopRecords;
  e->Calls.clear();
  for (const auto& call : source.Calls)
    if (call) e->Calls.push_back(std::make_unique<TFunctionCallRecord>(*call));
  e->ArgLists.clear();
  for (const auto& list : source.ArgLists)
    if (list) e->ArgLists.push_back(std::make_unique<TFunctionCallRecord>(*list));
  e->SolvedAtCompile = 0;
  e->Typeset = 0;
  e->ComplexPart = 2;
  for (std::size_t i = 0; i + 1 < e->Code.size(); ++i) {
    const int32_t code = e->Code[i];
    if (!op::HasIndexWord(code)) continue;
    if (code == op::kVariable) {
      auto found = copies.find(e->Code[i + 1]);
      if (found != copies.end()) e->Code[i + 1] = found->second;
    }
    ++i;
  }
}

void CompileModuleCall(TProgramUnit& unit, const std::vector<std::string>& inputs,
                       const std::vector<std::string>& outputs) {
  if (Model.CurrentProgramUnit && Model.CurrentProgramUnit->ComplexMode) {
    Err.CalcErrorContext = kHelpModuleCall;
    SetError(kErrComplexModule);
    return;
  }
  ++unit.CallCount;
  const std::string number =
      std::to_string(unit.UnitNumber) + "\\" + std::to_string(unit.CallCount);
  const auto copies = CopyModuleVariables(unit, "@" + number + ".");
  if (Err.CalcErrorCode != 0) return;

  std::vector<std::string> arguments = inputs;
  arguments.insert(arguments.end(), outputs.begin(), outputs.end());
  for (std::size_t k = 0; k < arguments.size() && Err.CalcErrorCode == 0; ++k) {
    const TVariableRecord& parameter = unit.Variable(unit.Parameters[k]);
    const std::string copyName = CutText("@" + number + "." + parameter.Name, kNameLength);
    Statement.CallArgumentList = true;
    CompilePlainEquation(copyName + "=" + arguments[k], Compile.StatementStart, false,
                         Compile.CurrentLineNumber, Compile.StatementEnd);
    Statement.CallArgumentList = false;
    if (TEquationRecord* e = Compile.CurrentEquation; e && Err.CalcErrorCode == 0) {
      e->Typeset = 0;
      e->ComplexPart = 2;
      e->FromLibrary = k + 1 < arguments.size();
      if (k + 1 == arguments.size()) e->CalledUnit = -unit.UnitNumber;
    }
  }
  const std::string label = "@" + number + ": ";
  for (const TEquationRecord* e = unit.FirstEquation.get(); e && Err.CalcErrorCode == 0;
       e = e->Next.get())
    CopyModuleEquation(*e, label, copies);
}

// CALL of a user Procedure: one equation per output value, each reading
// that output of the call.
void CompileProcedureCall(int32_t number, const std::vector<std::string>& inputs,
                          const std::vector<std::string>& outputs, bool hasColon) {
  const TRoutineRecord& routine = *Routine(number);
  int32_t inputValues = 0;
  for (const std::string& input : inputs) inputValues += ValueCount(input);
  int32_t outputValues = 0;
  for (const std::string& output : outputs) outputValues += ValueCount(output);
  if (Err.CalcErrorCode != 0) return;
  // Array groups may be written with fewer elements than the header
  // declares, one argument per group; the evaluation checks the counts.
  const bool exact = inputValues == routine.InputCount && outputValues == routine.OutputCount;
  const int32_t inputGroups = InputGroupCount(routine);
  const int32_t groups = routine.CallTemplate ? routine.CallTemplate->ArgumentCount : 0;
  if (!exact && (static_cast<int32_t>(inputs.size()) != inputGroups ||
                 static_cast<int32_t>(outputs.size()) != groups - inputGroups)) {
    Err.CalcErrorContext = kHelpCall;
    SetError(kErrProcedureCounts);
    return;
  }
  if (!hasColon) {
    Err.CalcErrorContext = kHelpCall;
    SetError(kErrColonMissing);
    return;
  }
  std::string arguments;
  for (const std::string& input : inputs) arguments += input + Chars.ListSeparator;
  const std::string assign = Compile.CurrentRoutineIndex > 0 ? ":=" : "=";
  int32_t index = 0;
  for (const std::string& output : outputs) {
    for (const std::string& element : OutputElements(output)) {
      if (Err.CalcErrorCode != 0) return;
      ++index;
      Statement.CallArgumentList = true;
      CompilePlainEquation(
          element + assign + routine.Name + "(" + arguments + std::to_string(index) + ")",
          Compile.StatementStart, false, Compile.CurrentLineNumber, Compile.StatementEnd);
      Statement.CallArgumentList = false;
      TEquationRecord* e = Compile.CurrentEquation;
      if (!e || Err.CalcErrorCode != 0) return;
      // The outputs come from running the body: compiled anew every time.
      if (e->Text.empty() || e->Text[0] != '~') e->Text.insert(e->Text.begin(), '~');
      if (!exact && !e->Calls.empty() && e->Calls.back())
        for (const std::string& written : outputs)
          e->Calls.back()->OutputCodeCounts.push_back(
              static_cast<int16_t>(OutputElements(written).size()));
      e->Typeset = 0;
      e->ComplexPart = 2;
    }
  }
}

// CALL of a SUBPROGRAM, or of any unit from inside a unit or a body: one
// equation per output, each reading that output of the unit's solution.
void CompileUnitCall(TProgramUnit& unit, const std::vector<std::string>& inputs,
                     const std::vector<std::string>& outputs) {
  if (unit.UnitNumber == Compile.CurrentModuleNumber) {
    SetError(kErrRecursion);
    return;
  }
  unit.CallerUnit = static_cast<int16_t>(Compile.CurrentModuleNumber);
  ++unit.CallCount;
  std::string arguments;
  for (const std::string& input : inputs) arguments += input + Chars.ListSeparator;
  const std::string assign = Compile.CurrentRoutineIndex > 0 ? ":=" : "=";
  for (std::size_t i = 0; i < outputs.size() && Err.CalcErrorCode == 0; ++i) {
    Statement.CallArgumentList = true;
    CompilePlainEquation(
        outputs[i] + assign + unit.Name + "(" + arguments + std::to_string(i + 1) + ")",
        Compile.StatementStart, false, Compile.CurrentLineNumber, Compile.StatementEnd);
    Statement.CallArgumentList = false;
    TEquationRecord* e = Compile.CurrentEquation;
    if (!e || Err.CalcErrorCode != 0) return;
    e->Typeset = 0;
    e->ComplexPart = 2;
    if (i + 1 == outputs.size() && unit.CallRecord)
      e->Calls.push_back(std::make_unique<TFunctionCallRecord>(*unit.CallRecord));
  }
}

}  // namespace

void CompileCallStatement(std::string& statement) {
  std::string text = statement.substr(5);
  std::erase(text, ' ');
  const std::size_t open = text.find('(');
  const std::size_t close = text.rfind(')');
  if (open == std::string::npos || open == 0 || close == std::string::npos || close < open) {
    Err.CalcErrorContext = kHelpCall;
    SetError(kErrCallFormat);
    return;
  }
  const std::string name = text.substr(0, open);
  const std::string upper = UpperCase(name);
  for (int32_t n = 1; n <= RoutineCount(); ++n) {
    const TRoutineRecord* routine = Routine(n);
    if (!routine || routine->UpperName != upper || routine->OutputCount == 0) continue;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    bool hasColon = false;
    SplitArguments(text.substr(open + 1, close - open - 1), inputs, outputs, hasColon);
    NormalizeNameCase(std::string_view(statement).substr(0, 4), "CALL", Compile.StatementStart,
                      TNameKind::Keyword);
    CompileProcedureCall(n, inputs, outputs, hasColon);
    return;
  }
  const bool mainProgram = Compile.CurrentModuleNumber == 0 && Compile.CurrentRoutineIndex == 0;
  if (upper == "ERROR" || upper == "WARNING") {
    if (Compile.CurrentRoutineIndex == 0) {
      Err.CalcErrorContext = kHelpErrorCall;
      SetError(kErrCallOnlyInRoutine);
      return;
    }
    CompilePlainEquation(name + ":=" + name + text.substr(open), Compile.StatementStart, false,
                         Compile.CurrentLineNumber, Compile.StatementEnd);
    if (Compile.CurrentEquation && Err.CalcErrorCode == 0) Compile.CurrentEquation->ComplexPart = 2;
    return;
  }
  TProgramUnit* unit = FindUnit(upper);
  if (unit && unit->UnitNumber == Compile.CurrentModuleNumber) {
    SetError(kErrRecursion);
    return;
  }
  if (!unit && IsExternalProcedureName(upper)) {
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    bool hasColon = false;
    SplitArguments(text.substr(open + 1, close - open - 1), inputs, outputs, hasColon);
    NormalizeNameCase(std::string_view(statement).substr(0, 4), "CALL", Compile.StatementStart,
                      TNameKind::Keyword);
    CompileExternalProcedureCall(upper, inputs, outputs, hasColon);
    return;
  }
  // A unit of an earlier compile whose header is gone from the text is not called.
  if (!unit || !unit->InUse || !unit->Closed) {
    Err.CalcErrorContext = kHelpCall;
    SetError(kErrCallFormat);
    return;
  }
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  bool hasColon = false;
  SplitArguments(text.substr(open + 1, close - open - 1), inputs, outputs, hasColon);
  const std::string kind = unit->IsSubprogram ? "Subprogram" : "Module";
  if (!hasColon) {
    if (unit->HasOutputs) {
      Err.CalcErrorContext = kHelpModuleCall;
      SetError(kErrColonInHeader, kind);
      return;
    }
    // Without colons on either side the first arguments are the inputs.
    const std::size_t split = std::min<std::size_t>(inputs.size(), unit->InputCount);
    outputs.assign(inputs.begin() + split, inputs.end());
    inputs.resize(split);
  }
  if (static_cast<int32_t>(inputs.size()) != unit->InputCount ||
      static_cast<int32_t>(outputs.size()) != unit->OutputCount) {
    Err.CalcErrorContext = kHelpModuleCall;
    SetError(kErrArgumentCount, kind);
    return;
  }
  NormalizeNameCase(std::string_view(statement).substr(0, 4), "CALL", Compile.StatementStart,
                    TNameKind::Keyword);
  if (mainProgram && !unit->IsSubprogram)
    CompileModuleCall(*unit, inputs, outputs);
  else
    CompileUnitCall(*unit, inputs, outputs);
}

}  // namespace kyv
