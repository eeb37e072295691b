// Compiles CALL of a MODULE: the module's equations copied into the main
// program with variables of their own, tied to the arguments.

#include "compiler/module_calls.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "compiler/call_arguments.h"
#include "compiler/compile_equation.h"
#include "compiler/equation_builder.h"
#include "compiler/external_procedure_calls.h"
#include "compiler/statement_flags.h"
#include "compiler/substance_factory.h"
#include "compiler/syntax_check.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/kyv_types.h"
#include "core/memory.h"
#include "core/message_ids.h"
#include "core/property_tables.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"
#include "model/variables.h"
#include "substances/basic/substance.h"

namespace kyv {

namespace {

constexpr int16_t kOrderIntegration = -3;
constexpr int32_t kHelpCall = 148;
constexpr int32_t kHelpModuleCall = 361;
constexpr int32_t kHelpErrorCall = 168;

// The elements of an argument "x[1..3]"; any other argument stands for itself.
std::vector<std::string> OutputElements(const std::string& argument) {
  std::vector<std::string> elements;
  ExpandRangeArgument(argument, elements);
  if (Err.CalcErrorCode != 0) elements.clear();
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

// The variables of the unit that a copy of it needs: those its equations
// name, its parameters, the ones $COMMON ties to the main program, its
// integration variables and the variables that give their guesses and limits.
std::vector<int32_t> UsedUnitVariables(const TProgramUnit& unit) {
  std::vector<int32_t> used;
  std::vector<bool> seen(unit.VariableCount() + 1, false);
  auto take = [&](int32_t index) {
    if (index < 1 || index > unit.VariableCount() || seen[index]) return;
    seen[index] = true;
    used.push_back(index);
  };
  for (int16_t index : unit.ListedOrder) take(index);
  for (int16_t index : unit.Parameters) take(index);
  for (int16_t index : unit.CommonVariables) take(index);
  for (const TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get()) {
    ForEachCode(*e, [&](int32_t code, int32_t index) {
      if (code == op::kVariable || code == op::kImaginaryPart) take(index);
    });
    for (const auto& integral : e->Extras().Integrals)
      if (integral) take(integral->VariableNumber);
  }
  for (std::size_t i = 0; i < used.size(); ++i) {
    const TVariableRecord& v = unit.Variable(used[i]);
    take(v.GuessSource);
    take(v.LowerSource);
    take(v.UpperSource);
  }
  return used;
}

// The copy of each variable of the unit in the main program: unit variable
// index to main variable index.
std::unordered_map<int32_t, int32_t> CopyModuleVariables(TProgramUnit& unit,
                                                         const std::string& prefix) {
  std::unordered_map<int32_t, int32_t> copies;
  TProgramUnit& main = *Model.CurrentProgramUnit;
  for (int32_t index : UsedUnitVariables(unit)) {
    TVariableRecord& source = unit.Variable(index);
    const int32_t known = main.VariableCount();
    const int32_t copy = FindOrAddVariable(CutToCharacters(prefix + source.Name, kNameLength), -1);
    if (copy <= 0 || Err.CalcErrorCode != 0) return copies;
    TVariableRecord& target = main.Variable(copy);
    // A copy the main program has already holds what this call last solved
    // (a model file keeps it there, the unit's own record only its guess),
    // as every other variable keeps its value from compile to compile.
    if (copy > known) target.Value = source.Value;
    target.Guess = source.Guess;
    target.Lower = source.Lower;
    target.Upper = source.Upper;
    target.Units = source.Units;
    target.Format = source.Format;
    target.Digits = source.Digits;
    target.IsString = source.IsString;
    target.Link = static_cast<int16_t>(index);
    source.Link = static_cast<int16_t>(copy);
    copies[index] = copy;
  }
  auto copyOf = [&](int16_t index) -> int16_t {
    const auto found = copies.find(index);
    return found == copies.end() ? 0 : static_cast<int16_t>(found->second);
  };
  for (const auto& [index, copy] : copies) {
    const TVariableRecord& source = unit.Variable(index);
    TVariableRecord& target = main.Variable(copy);
    target.GuessSource = copyOf(source.GuessSource);
    target.LowerSource = copyOf(source.LowerSource);
    target.UpperSource = copyOf(source.UpperSource);
  }
  return copies;
}

// A variable that $COMMON ties to the main program takes the main program's
// value in the copy too.
void CompileCommonEquations(const TProgramUnit& unit, const std::string& prefix) {
  const TProgramUnit& main = *Model.MainProgramUnit;
  for (int16_t index : unit.CommonVariables) {
    if (Err.CalcErrorCode != 0) return;
    if (index < 1 || index > unit.VariableCount()) continue;
    const TVariableRecord& v = unit.Variable(index);
    if (v.CommonSource < 1 || v.CommonSource > main.VariableCount()) continue;
    Statement.CallArgumentList = true;
    CompilePlainEquation(
        CutToCharacters(prefix + v.Name, kNameLength) + "=" + main.Variable(v.CommonSource).Name,
        Compile.StatementStart, false, Compile.CurrentLineNumber, Compile.StatementEnd);
    Statement.CallArgumentList = false;
    if (TEquationRecord* e = Compile.CurrentEquation; e && Err.CalcErrorCode == 0) {
      e->Typeset = 0;
      e->ComplexPart = 2;
      e->FromLibrary = 1;
    }
  }
}

// The copies of the unit's integration variables step as integration
// variables of the main program: main slot of each unit slot (1-based).
std::vector<int32_t> AppendIntegrationSlots(const TProgramUnit& unit,
                                            const std::unordered_map<int32_t, int32_t>& copies) {
  TProgramUnit& main = *Model.CurrentProgramUnit;
  std::vector<int32_t> slots(unit.IntegrationCount + 1, 0);
  for (int32_t s = 0; s < unit.IntegrationCount && s < kIntegrationSlots; ++s) {
    const auto found = copies.find(unit.IntegrationVariables[s].VariableIndex);
    if (found == copies.end()) continue;
    const int32_t copy = found->second;
    int32_t slot = 0;
    for (int32_t m = 0; m < main.IntegrationCount; ++m)
      if (main.IntegrationVariables[m].VariableIndex == copy) slot = m + 1;
    if (slot == 0) {
      if (main.IntegrationCount >= kIntegrationSlots) {
        SetError(kErrTooManyIntegrationVariables, std::to_string(kIntegrationSlots));
        return slots;
      }
      main.IntegrationVariables[main.IntegrationCount] = unit.IntegrationVariables[s];
      main.IntegrationVariables[main.IntegrationCount].VariableIndex = copy;
      main.IntegrationVariables[main.IntegrationCount].InModule = false;
      slot = ++main.IntegrationCount;
    }
    slots[s + 1] = slot;
    main.Variable(copy).Order = kOrderIntegration;
    RemoveFromVariableOrder(copy);
  }
  return slots;
}

// Copies one equation of the unit into the main program, its variables
// replaced by their copies.
void CopyModuleEquation(const TEquationRecord& source, const std::string& label,
                        const std::unordered_map<int32_t, int32_t>& copies,
                        const std::vector<int32_t>& slots) {
  // A mark the body's record carries stays in front, where it is looked for.
  const std::string_view written = source.WrittenText();
  const std::string mark = written.size() < source.Text.size() ? "~" : "";
  NewEquationRecord(mark + label + std::string(written), Compile.CurrentLineNumber);
  TEquationRecord* e = Compile.CurrentEquation;
  if (!e || Err.CalcErrorCode != 0) return;
  e->Consts = source.Consts;
  e->Code = source.Code;
  e->StrConsts = source.StrConsts;
  // Each copy has call records of its own, served by the objects the
  // module's calls share.
  e->Substances.clear();
  for (const TPropertyCall& call : source.Substances)
    if (call.Object) e->Substances.push_back(call);
  // A plain equation copies to a plain equation: no side record on either.
  if (source.HasExtras() || e->ExistingExtras()) {
    const TEquationExtras& from = source.Extras();
    TEquationExtras& to = e->EditExtras();
    to.LoopRecords = from.LoopRecords;
    to.ContextBindings = from.ContextBindings;
    to.Calls.clear();
    for (const auto& call : from.Calls)
      if (call) to.Calls.push_back(std::make_unique<TFunctionCallRecord>(*call));
    to.ArgLists.clear();
    for (const auto& list : from.ArgLists)
      if (list) to.ArgLists.push_back(std::make_unique<TFunctionCallRecord>(*list));
    to.Integrals.clear();
    for (const auto& integral : from.Integrals) {
      if (!integral) continue;
      auto state = std::make_unique<TIntegralState>(*integral);
      if (const auto found = copies.find(integral->VariableNumber); found != copies.end())
        state->VariableNumber = found->second;
      if (integral->SlotNumber > 0 && integral->SlotNumber < static_cast<int32_t>(slots.size()))
        state->SlotNumber = slots[integral->SlotNumber];
      to.Integrals.push_back(std::move(state));
    }
  }
  // A CALL inside the body reads the unit it names, wherever it is copied.
  e->CalledUnit = source.CalledUnit;
  e->SolvedAtCompile = 0;
  e->Typeset = 0;
  e->ComplexPart = 2;
  for (std::size_t i = 0; i + 1 < e->Code.size(); ++i) {
    const int32_t code = e->Code[i];
    if (!op::HasIndexWord(code)) continue;
    if (code == op::kVariable || code == op::kImaginaryPart) {
      auto found = copies.find(e->Code[i + 1]);
      if (found != copies.end()) e->Code[i + 1] = found->second;
    }
    ++i;
  }
}

// A plain "copy = variable" hands the caller's guess to the copy and lets
// its limits take in the caller's. The CALL's last such equation carries
// the whole CALL after its own code.
void CopyGuessAcross(const TEquationRecord& e) {
  const auto& c = e.Code;
  if (c.size() < 5 || c[0] != op::kVariable || c[2] != op::kVariable || c[4] != op::kEquals ||
      (c.size() > 5 && c[5] != op::kCallEnd))
    return;
  TProgramUnit& main = *Model.CurrentProgramUnit;
  if (c[1] < 1 || c[1] > main.VariableCount() || c[3] < 1 || c[3] > main.VariableCount()) return;
  TVariableRecord& copy = main.Variable(c[1]);
  const TVariableRecord& argument = main.Variable(c[3]);
  copy.Guess = argument.Guess;
  copy.Lower = std::min(copy.Lower, argument.Lower);
  copy.Upper = std::max(copy.Upper, argument.Upper);
}

// The MODULE whose variable this is a copy of: the name "@n\\k.name" gives
// the unit, the link its variable. Null for any other variable.
TProgramUnit* ModuleOfCopy(const TVariableRecord& copy) {
  const std::string& name = copy.Name;
  if (name.size() < 2 || name[0] != '@') return nullptr;
  const std::size_t slash = name.find('\\');
  if (slash == std::string::npos || slash == 1) return nullptr;
  int32_t number = 0;
  for (std::size_t i = 1; i < slash; ++i) {
    if (name[i] < '0' || name[i] > '9' || number > 100000) return nullptr;
    number = number * 10 + (name[i] - '0');
  }
  const auto& units = Model.ProgramUnitList;
  if (number < 1 || number >= static_cast<int32_t>(units.size()) || !units[number]) return nullptr;
  TProgramUnit* unit = units[number].get();
  return copy.Link > 0 && copy.Link <= unit->VariableCount() ? unit : nullptr;
}

bool IsParameterOf(const TProgramUnit& unit, int16_t index) {
  return std::find(unit.Parameters.begin(), unit.Parameters.end(), index) != unit.Parameters.end();
}

// The last parameter equation keeps, after its evaluated code, the code of
// every argument of the CALL for display: -21, the arguments, -22, with the
// arguments' constants stored again behind its own.
void AppendCallArguments(TEquationRecord& last, const std::vector<TEquationRecord*>& parameters) {
  std::vector<int32_t> tail{op::kCallEnd};
  std::vector<Extended> consts;
  std::vector<int32_t> strings;
  for (const TEquationRecord* p : parameters) {
    const auto& c = p->Code;
    // "copy = argument": the copy's two codes, the argument's, the "=".
    if (c.size() < 4 || c[0] != op::kVariable || c.back() != op::kEquals) return;
    tail.insert(tail.end(), c.begin() + 2, c.end() - 1);
    consts.insert(consts.end(), p->Consts.begin(), p->Consts.end());
    const auto& pool = p->StrConsts;
    strings.insert(strings.end(), pool.begin(), pool.end());
  }
  tail.push_back(op::kCallArgumentsEnd);
  WithMemoryGuard([&] {
    last.Code.insert(last.Code.end(), tail.begin(), tail.end());
    last.Consts.insert(last.Consts.end(), consts.begin(), consts.end());
    if (!strings.empty()) {
      last.StrConsts.append(strings.begin(), strings.end());
    }
  });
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
  const std::string prefix = "@" + number + ".";
  const auto copies = CopyModuleVariables(unit, prefix);
  if (Err.CalcErrorCode != 0) return;
  CompileCommonEquations(unit, prefix);
  if (Err.CalcErrorCode != 0) return;

  std::vector<std::string> arguments = inputs;
  arguments.insert(arguments.end(), outputs.begin(), outputs.end());
  std::vector<TEquationRecord*> parameters;
  for (std::size_t k = 0; k < arguments.size() && Err.CalcErrorCode == 0; ++k) {
    const TVariableRecord& parameter = unit.Variable(unit.Parameters[k]);
    const bool last = k + 1 == arguments.size();
    // The last record carries the whole CALL: compiled anew each time, so
    // that what it keeps of the other arguments is never stale.
    const std::string copyName = CutToCharacters(prefix + parameter.Name, kNameLength);
    Statement.CallArgumentList = true;
    CompilePlainEquation(copyName + "=" + arguments[k],
                         Compile.StatementStart, false, Compile.CurrentLineNumber,
                         Compile.StatementEnd);
    Statement.CallArgumentList = false;
    TEquationRecord* e = Compile.CurrentEquation;
    if (!e || Err.CalcErrorCode != 0) break;
    CopyGuessAcross(*e);
    e->Typeset = 0;
    e->ComplexPart = 2;
    e->FromLibrary = !last;
    parameters.push_back(e);
    if (last) {
      if (e->Text.empty() || e->Text[0] != '~') e->Text.insert(e->Text.begin(), '~');
      e->CalledUnit = -unit.UnitNumber;
      if (unit.CallRecord)
        e->EditExtras().Calls.push_back(std::make_unique<TFunctionCallRecord>(*unit.CallRecord));
      AppendCallArguments(*e, parameters);
    }
  }
  if (Err.CalcErrorCode != 0) return;
  const std::vector<int32_t> slots = AppendIntegrationSlots(unit, copies);
  const std::string label = "@" + number + ": ";
  for (const TEquationRecord* e = unit.FirstEquation.get(); e && Err.CalcErrorCode == 0;
       e = e->Next.get())
    CopyModuleEquation(*e, label, copies, slots);
}

// One output of a CALL: the equation that reads it from the call, finished
// by `finish` (told whether it is the imaginary part's). In complex mode the
// routine or unit computes with real numbers: an output that names the whole
// variable (neither NAME_r, NAME_i nor a string) takes the real part of the
// call's value, and a second equation, the imaginary part of the same
// statement, ties its imaginary part to the arguments' (0 for real ones).
// That equation also finds an input's imaginary part where the CALL is used
// the other way round, from a known output.
template <typename Finish>
void CompileCallOutput(const std::string& text, const std::string& output,
                       const std::string& callee, Finish finish) {
  const bool complex = Model.CurrentProgramUnit && Model.CurrentProgramUnit->ComplexMode &&
                       Compile.CurrentRoutineIndex == 0 && Compile.CurrentModuleNumber == 0;
  const std::string upper = UpperCase(output);
  if (complex && upper.size() >= 3 && upper.compare(upper.size() - 2, 2, "_I") == 0) {
    // It has no imaginary part to give.
    SetError(kErrNotForComplex, callee + " is");
    return;
  }
  Statement.CallArgumentList = true;
  Statement.StringOutput = IsStringName(output);
  CompilePlainEquation(text, Compile.StatementStart, false, Compile.CurrentLineNumber,
                       Compile.StatementEnd);
  Statement.StringOutput = false;
  Statement.CallArgumentList = false;
  TEquationRecord* e = Compile.CurrentEquation;
  if (!e || Err.CalcErrorCode != 0) return;
  finish(*e, false);
  e->Typeset = 0;
  e->ComplexPart = 2;
  if (complex && !e->LeftIsReal && !e->LeftIsImag && !IsStringName(output)) {
    CompilePlainEquation(text, Compile.StatementStart, false, Compile.CurrentLineNumber,
                         Compile.StatementEnd);
    if (TEquationRecord* imaginary = Compile.CurrentEquation;
        imaginary && imaginary != e && Err.CalcErrorCode == 0) {
      finish(*imaginary, true);
      // Compiled anew every time, as the CALL's other equations are.
      if (imaginary->Text.empty() || imaginary->Text[0] != '~')
        imaginary->Text.insert(imaginary->Text.begin(), '~');
      imaginary->Typeset = 0;
      imaginary->ComplexPart = 1;
      // Shown by the CALL, not as an equation of its own.
      imaginary->FromLibrary = 1;
    }
  }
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
      const std::string text =
          element + assign + routine.Name + "(" + arguments + std::to_string(index) + ")";
      CompileCallOutput(text, element, "PROCEDURE " + routine.Name, [&](TEquationRecord& e, bool) {
        // The outputs come from running the body: compiled anew every time.
        if (e.Text.empty() || e.Text[0] != '~') e.Text.insert(e.Text.begin(), '~');
        if (const auto& calls = e.Extras().Calls; !exact && !calls.empty() && calls.back())
          for (const std::string& written : outputs)
            calls.back()->OutputCodeCounts.push_back(
                static_cast<int16_t>(OutputElements(written).size()));
      });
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
    const std::string text =
        outputs[i] + assign + unit.Name + "(" + arguments + std::to_string(i + 1) + ")";
    CompileCallOutput(
        text, outputs[i], (unit.IsSubprogram ? "SUBPROGRAM " : "MODULE ") + unit.Name,
        [&](TEquationRecord& e, bool imaginaryPart) {
          if (i + 1 == outputs.size() && unit.CallRecord && !imaginaryPart)
            e.EditExtras().Calls.push_back(std::make_unique<TFunctionCallRecord>(*unit.CallRecord));
        });
  }
  if (Err.CalcErrorCode != 0 || Compile.CurrentModuleNumber != 0 || Compile.CurrentRoutineIndex != 0)
    return;
  // Each parameter is linked to the main-program variable the CALL binds to
  // it, so that a unit called once takes that variable's guess.
  std::vector<std::string> bound = inputs;
  bound.insert(bound.end(), outputs.begin(), outputs.end());
  for (std::size_t k = 0; k < bound.size() && k < unit.Parameters.size(); ++k) {
    const int16_t parameter = unit.Parameters[k];
    if (parameter < 1 || parameter > unit.VariableCount()) continue;
    const int32_t index = FindVariableIndex(bound[k]);
    if (index > 0) unit.Variable(parameter).Link = static_cast<int16_t>(index);
  }
}

}  // namespace

void CarryArgumentGuessesToCopies() {
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main || Model.CurrentProgramUnit != main) return;
  // The MODULE's other variables start from its own, as at the CALL.
  for (int32_t i = 1; i <= main->VariableCount(); ++i) {
    TVariableRecord& copy = main->Variable(i);
    const TProgramUnit* unit = ModuleOfCopy(copy);
    if (!unit || IsParameterOf(*unit, copy.Link)) continue;
    const TVariableRecord& source = unit->Variable(copy.Link);
    copy.Guess = source.Guess;
    copy.Lower = source.Lower;
    copy.Upper = source.Upper;
  }
  for (const TEquationRecord* e = main->FirstEquation.get(); e; e = e->Next.get()) {
    // A CALL's equations are not typeset.
    if (e->Typeset != 0 || e->ComplexPart != 2 || e->Code.size() < 5) continue;
    const auto& c = e->Code;
    if (c[0] != op::kVariable || c[2] != op::kVariable) continue;
    if (c[1] < 1 || c[1] > main->VariableCount() || c[3] < 1 || c[3] > main->VariableCount()) continue;
    const TVariableRecord& copy = main->Variable(c[1]);
    const TProgramUnit* unit = ModuleOfCopy(copy);
    if (!unit || !IsParameterOf(*unit, copy.Link)) continue;
    // "x = a" of the MODULE's own text ties two copies of one CALL.
    const std::string prefix = copy.UpperName.substr(0, copy.UpperName.find('.') + 1);
    if (main->Variable(c[3]).UpperName.compare(0, prefix.size(), prefix) == 0) continue;
    CopyGuessAcross(*e);
  }
}

void CompileCallStatement(std::string& statement) {
  // Blanks inside a quoted message of CALL ERROR or WARNING are the user's.
  std::string text;
  bool quoted = false;
  for (char c : std::string_view(statement).substr(5)) {
    if (c == '\'') quoted = !quoted;
    if (c != ' ' || quoted) text += c;
  }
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
    if (!routine || !RoutineInText(*routine) || routine->UpperName != upper ||
        routine->OutputCount == 0)
      continue;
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
  // A range stands for its elements, one parameter each.
  for (std::vector<std::string>* list : {&inputs, &outputs}) {
    std::vector<std::string> elements;
    for (const std::string& argument : *list) ExpandRangeArgument(argument, elements);
    if (Err.CalcErrorCode != 0) return;
    *list = std::move(elements);
  }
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
    SetError(kErrCallArgumentCount, kind);
    return;
  }
  NormalizeNameCase(std::string_view(statement).substr(0, 4), "CALL", Compile.StatementStart,
                    TNameKind::Keyword);
  if (mainProgram && !unit->IsSubprogram) {
    CompileModuleCall(*unit, inputs, outputs);
    if (unit->CallCount > 0) {
      std::string_view written = std::string_view(statement).substr(5);
      while (!written.empty() && written.front() == ' ') written.remove_prefix(1);
      while (!written.empty() && written.back() == ' ') written.remove_suffix(1);
      unit->CallTexts.resize(static_cast<std::size_t>(unit->CallCount - 1));
      unit->CallTexts.emplace_back(written);
    }
  } else
    CompileUnitCall(*unit, inputs, outputs);
}

}  // namespace kyv
