// MODULE and SUBPROGRAM units while compiling: the header opens the unit,
// END settles its inputs and outputs and checks its counts.

#include "compiler/module_units.h"

#include <algorithm>

#include "compiler/call_arguments.h"
#include "compiler/char_scan.h"
#include "compiler/duplicate_loops.h"
#include "compiler/equation_builder.h"
#include "compiler/reusable_equations.h"
#include "compiler/routine_headers.h"
#include "compiler/syntax_check.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/kyv_types.h"
#include "core/memory.h"
#include "core/message_ids.h"
#include "core/text_helpers.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"
#include "model/variables.h"

namespace kyv {

namespace {

constexpr int32_t kErrModuleCounts = 251;
constexpr std::size_t kParameterLimit = 300;

// The main program's reusable chain while a unit's body is compiled.
EquationPtr SavedReusableEquations;
TSetAsideIndex SavedReusableIndex;

bool StartsWith(std::string_view upper, std::string_view word) {
  return upper.substr(0, word.size()) == word;
}

// A parameter "x[1..3]" stands for its elements; any other for itself.
std::vector<std::string> ParameterElements(const std::string& parameter) {
  std::vector<std::string> elements;
  ExpandRangeArgument(parameter, elements);
  // A bound no constant gives, in a range of several dimensions: refused as
  // a Function's or Procedure's header refuses it.
  if (Err.CalcErrorCode == kErrBoundNotKnown &&
      parameter.find(Chars.ListSeparator) != std::string::npos) {
    ClearError();
    SetError(kErrRangeVariableDimensions);
  }
  if (Err.CalcErrorCode != 0) elements.clear();
  return elements;
}

// Makes the parameter a variable of the unit and appends it to the list.
bool AddParameter(TProgramUnit& unit, const std::string& name, bool output) {
  std::string checked = name;
  ValidateVariableName(checked);
  if (Err.CalcErrorCode != 0) return false;
  const int32_t index = FindOrAddVariable(name, Compile.StatementStart);
  if (index <= 0 || Err.CalcErrorCode != 0) return false;
  if (unit.Parameters.size() >= kParameterLimit) {
    SetError(kErrTooManyParameters, std::to_string(kParameterLimit));
    return false;
  }
  if (unit.CallRecord) AppendCallCode(*unit.CallRecord, 0);
  unit.Parameters.push_back(static_cast<int16_t>(index));
  if (output) {
    unit.Outputs.push_back(static_cast<int16_t>(index));
    ++unit.OutputCount;
  } else {
    ++unit.InputCount;
  }
  return true;
}

// Reads the parameter list after '('. Inputs end at ':' or ')', outputs at ')'.
void ParseParameters(TProgramUnit& unit, const std::string& list) {
  bool output = false;
  int32_t depth = 0;
  std::size_t from = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const char c = list[i];
    if (c == '[') ++depth;
    if (c == ']') --depth;
    if (depth != 0 || !(c == Chars.ListSeparator || c == ')' || (c == ':' && !output))) continue;
    const std::string parameter = list.substr(from, i - from);
    if (!parameter.empty() || c != ')' || !unit.Parameters.empty() || output)
      for (const std::string& element : ParameterElements(parameter))
        if (Err.CalcErrorCode != 0 || !AddParameter(unit, element, output)) return;
    if (Err.CalcErrorCode != 0) return;
    from = i + 1;
    if (c == ':') {
      output = true;
      unit.HasOutputs = 1;
    } else if (c == ')') {
      return;
    }
  }
  SetError(output ? kErrHeaderSyntax : kErrColonMissing);
}

void OpenUnit(std::string line, bool subprogram) {
  if (Compile.CurrentModuleNumber > 0 || Compile.CurrentRoutineIndex > 0) {
    SetError(kErrNested);
    return;
  }
  NormalizeNameCase(std::string_view(line).substr(0, 6), "MODULE", Compile.StatementStart,
                    TNameKind::Keyword);
  const std::string header = line;
  line.erase(0, 6);
  std::erase(line, ' ');
  const std::size_t open = line.find('(');
  if (open == std::string::npos || open == 0) {
    SetError(kErrHeaderSyntax);
    return;
  }
  const std::string name = line.substr(0, open);
  if (!Compile.LibraryLoading && CheckNameConflict(name, true)) return;
  TProgramUnit* unit = FindOrCreateProgramUnit(name);
  if (!unit) {
    SetError(kErrOutOfMemory);
    return;
  }
  unit->HeaderText = header;
  unit->IsSubprogram = subprogram;
  unit->HasEquations = false;
  unit->HasOutputs = 0;
  unit->InputCount = unit->OutputCount = 0;
  unit->Parameters.clear();
  unit->Outputs.clear();
  unit->ListedOrder.clear();
  unit->UnknownOrder.clear();
  unit->SavedCallValues.clear();
  unit->IntegrationCount = 0;
  unit->Closed = 0;
  unit->CountMismatch = 0;
  unit->ComplexMode = 0;
  unit->InUse = 1;
  unit->CallCount = 0;
  unit->BlockValues.fill(EmptyValue);
  if (unit->CallRecord) unit->CallRecord->Codes.clear();

  // The unit's equations of the last compile may be taken over while its
  // body is compiled; the main program's wait meanwhile.
  SavedReusableIndex = SetReusableIndexAside();
  SavedReusableEquations = std::move(Compile.ReusableEquations);
  Compile.ReusableEquations = std::move(unit->FirstEquation);
  unit->LastEquation = nullptr;
  Compile.CurrentEquation = nullptr;

  Model.CurrentProgramUnit = unit;
  Compile.CurrentModuleNumber = unit->UnitNumber;
  ParseParameters(*unit, line.substr(open + 1));
  if (Err.CalcErrorCode != 0) {
    unit->Parameters.clear();
    unit->Outputs.clear();
  }
  unit->ParameterCount = static_cast<int16_t>(unit->Parameters.size());
}

void CloseUnit() {
  if (Compile.CurrentModuleNumber == 0) {
    SetError(kErrEndMisplaced);
    return;
  }
  Compile.CurrentModuleNumber = 0;
  TProgramUnit& unit = *Model.CurrentProgramUnit;
  // What of the last compile's body was not taken over goes now.
  while (Compile.ReusableEquations) DisposeEquation(Compile.ReusableEquations);
  Compile.ReusableEquations = std::move(SavedReusableEquations);
  RestoreReusableIndex(std::move(SavedReusableIndex));

  const int32_t equations = CountUnitEquations(unit);
  const int32_t listed = unit.ListedCount();
  const int32_t integrals = unit.IntegrationCount;
  if (!unit.HasOutputs) {
    // Without a colon the counts say how many of the first parameters are inputs.
    const int32_t inputs =
        std::clamp(listed - equations - integrals, 0, static_cast<int32_t>(unit.Parameters.size()));
    unit.InputCount = static_cast<int16_t>(inputs);
    unit.OutputCount = static_cast<int16_t>(unit.Parameters.size() - inputs);
    unit.Outputs.assign(unit.Parameters.begin() + inputs, unit.Parameters.end());
  }
  if (unit.InputCount <= 0 || unit.OutputCount <= 0 ||
      (!Compile.CheckOnlyCompile && equations + unit.InputCount + integrals != listed)) {
    unit.CountMismatch = 1;
    Err.CalcErrorCode = kErrModuleCounts;
    return;
  }
  for (int32_t k = 0; k < unit.InputCount; ++k) {
    const int16_t index = unit.Parameters[k];
    RemoveFromVariableOrder(index);
    unit.Variable(index).Order = kOrderFixed;
  }
  unit.Closed = 1;
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  Compile.CurrentEquation = Model.MainProgramUnit ? Model.MainProgramUnit->LastEquation : nullptr;
}

}  // namespace

// Every statement passes here: most leave on their first character, in a
// call that makes no frame for the rest.
[[gnu::noinline]] static bool BeginModuleRest(std::string& statement);

bool BeginModule(std::string& statement) {
  const std::size_t first = FirstNotOf(statement, ' ', ' ');
  if (first == std::string::npos) return false;
  const char initial = UpperChar(statement[first]);
  if (initial != 'M' && initial != 'S' && initial != 'E') return false;
  return BeginModuleRest(statement);
}

static bool BeginModuleRest(std::string& statement) {
  std::string line = statement;
  TrimShortStr(line, std::string::npos);
  if (line.empty()) return false;
  std::string upper = UpperCase(line);
  bool subprogram = false;
  if (StartsWith(upper, "SUBPROGRAM")) {
    subprogram = true;
    line.replace(0, 10, "MODULE");
    upper.replace(0, 10, "MODULE");
  }
  if (StartsWith(upper, "MODULE")) {
    OpenUnit(line, subprogram);
    return true;
  }
  if (StartsWith(upper, "END") && (upper.size() == 3 || upper[3] == ' ' || upper[3] == '{') &&
      !DuplicateLoopOpen()) {
    CloseUnit();
    return true;
  }
  return false;
}

void CheckUnitsAtEnd() {
  if (Compile.CurrentModuleNumber > 0 || Compile.CurrentRoutineIndex > 0) SetError(kErrLeftOpen);
}

void DisposeOpenUnit() {
  SavedReusableIndex.reset();
  if (!SavedReusableEquations) return;
  // A compile that stopped inside a unit's body must not offer the unit's
  // records to the main program next time.
  while (Compile.ReusableEquations) DisposeEquation(Compile.ReusableEquations);
  Compile.ReusableEquations = std::move(SavedReusableEquations);
}

}  // namespace kyv
