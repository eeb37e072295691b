/*
 * Finds variables by name in a program unit's hash table, expands string variables and
 * unit-prefixed names, words the report shown after a check, and keeps guess values and the order
 * of unknowns up to date. Look-ups work on the current program unit unless one is passed in. Names
 * must already be in upper case for the slot functions, while FindVariableIndex cuts and converts
 * the name itself. Slots, variable numbers and positions in the order count from 1, so 0 is free
 * to mean "not found". The report also stores the degrees of freedom in Solver.
 */
#include "app/variable_lookup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/app_state.h"
#include "app/char_conventions.h"
#include "app/errors.h"
#include "app/program_units.h"
#include "app/string_values.h"
#include "app/text_helpers.h"
#include "compiler/compile_state.h"
#include "compiler/routines.h"
#include "diagram/diagram_model.h"
#include "results/default_var_info.h"
#include "solver/solver_services.h"

namespace kyv {

namespace {

constexpr int32_t kMsgMinMaxFreedom = 59;
constexpr int32_t kMsgUnderspecified = 61;
constexpr int32_t kMsgOverspecified = 62;
constexpr int32_t kMsgNoSyntaxErrors = 63;
constexpr int32_t kMsgOneEquation = 64;
constexpr int32_t kMsgNoOutputs = 185;
constexpr int32_t kMsgNamedLikeUnit = 253;

// The first slot to probe for a name. Every character of the name takes
// part, so that the elements of one array, which differ only in their
// subscripts, spread over the table instead of piling up in one run.
int32_t FirstSlot(std::string_view upperName, int32_t tableSize) {
  // This is the 32-bit FNV-1a hash. The arithmetic must stay unsigned, because the multiplication
  // relies on wrapping modulo 2^32.
  uint32_t h = 2166136261u;
  for (unsigned char c : upperName) {
    h ^= c;
    h *= 16777619u;
  }
  // The remainder is 0 to tableSize - 1, so adding 1 gives a slot from 1 to tableSize; slot 0 is
  // not used.
  return static_cast<int32_t>(h % static_cast<uint32_t>(tableSize)) + 1;
}

std::string Num(int32_t n) { return std::to_string(n); }

// Tenths of a second between the compile's start and end, with the decimal
// separator before the last digit: 1234 ms gives "1.2", 567 ms ".5".
std::string CompilationTime() {
  // Unsigned subtraction still gives the right span when the millisecond counter wraps once
  // between start and end.
  uint32_t elapsed = Compile.CompileEndTime - Compile.CompileStartTime;
  std::string digits = std::to_string(elapsed / 100);
  digits.insert(digits.size() - 1, 1, Chars.DecimalSeparator);
  return digits;
}

// Both tables below fill this by position, so a new field must be added at the same place in each.
// ModuleLength is the length to which ModulePrefix plus the unit's name is cut.
struct ReportWords {
  const char* ManyEquations;      // "There are " E ...
  const char* EquationsAnd;
  const char* OneVariable;
  const char* Variables;
  const char* ComplexMode;
  const char* With;
  const char* And;
  const char* Variable;
  const char* UsedSingular;
  const char* UsedPlural;
  const char* ForIntegration;
  const char* SetInDiagram;
  const char* SetInTable;
  const char* TheProblem;
  const char* ModulePrefix;
  std::size_t ModuleLength;
  const char* CompilationTime;
};

constexpr ReportWords kEnglish{
    "There are ", " equations and ", "one variable", " variables", " in complex number mode",
    " with ", " and ", " variable", " used for integration", " used for integration", "",
    " set in the Diagram", " set in the Parametric table", "The problem", "Module ", 37,
    "  Compilation time: "};

// Windows-1252: \xE9 is e acute, \xE8 e grave.
constexpr ReportWords kFrench{
    "Il y a ", " \xE9" "quations et ", "une variable", " variables", " dans le mode complexe",
    " avec ", " et ", " variable", " utilis\xE9" "e", " utilis\xE9" "es", " pour cette integration",
    " fix\xE9" "e(s) dans le diagramme", " fix\xE9" "e(s) dans la table param\xE9" "trique",
    "Le probl\xE8" "me ", "Le module ", 40, "  Temps de compilation: "};

}  // namespace

// Linear probing that returns either the slot holding the name or the first empty slot met, where
// the name could be entered. A caller must therefore read the entry to tell the two apart. After
// one full round without either, the result is 0.
int32_t FindVariableSlot(const TProgramUnit& unit, std::string_view upperName) {
  int32_t slot = FirstSlot(upperName, kVariableHashSize);
  for (int32_t probes = 0; probes < kVariableHashSize; ++probes) {
    int16_t entry = unit.VariableHash[slot];
    if (entry == 0) return slot;
    // A negative entry neither matches nor ends the search, so names stored beyond it can still be
    // reached.
    if (entry > 0 && entry <= unit.VariableCount() && unit.Variable(entry).UpperName == upperName)
      return slot;
    slot = slot == kVariableHashSize ? 1 : slot + 1;
  }
  return 0;
}

int32_t FindVariableSlot(std::string_view upperName) {
  return Model.CurrentProgramUnit ? FindVariableSlot(*Model.CurrentProgramUnit, upperName) : 0;
}

// Returns the variable's number in the current unit, or 0 when the name is absent or there is no
// unit. An empty slot holds 0, so it reads as "not found" without a separate test.
int32_t FindVariableIndex(std::string_view name) {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return 0;
  std::string upper = UpperCase(CutText(std::string(name), kNameLength));
  int32_t slot = FindVariableSlot(*unit, upper);
  int32_t index = slot > 0 ? std::max<int32_t>(unit->VariableHash[slot], 0) : 0;
  // The clash with the unit's own name is reported whether or not a variable was found, and the
  // index is still returned. The main program is exempt.
  if (unit != Model.MainProgramUnit && upper == unit->UpperName)
    SetError(kMsgNamedLikeUnit, (unit->IsSubprogram ? "Subprogram " : "Module ") + unit->Name,
             unit->Name);
  return index;
}

// The probe runs from the first slot to the end of the table and does not wrap round. A slot is
// returned for a match or for an empty entry; 0 means an unusable table or no such slot up to its
// end. LocalHash needs HashSize + 1 elements, since slot HashSize is read.
int32_t FindRoutineVariableSlot(std::string_view upperName, int32_t routine) {
  const TRoutineRecord* r = Routine(routine);
  if (!r || r->HashSize < 5 || static_cast<int32_t>(r->LocalHash.size()) <= r->HashSize) return 0;
  for (int32_t slot = FirstSlot(upperName, r->HashSize); slot <= r->HashSize; ++slot) {
    const TLocalVariableRecord* entry = r->LocalHash[slot];
    if (!entry || entry->UpperName == upperName) return slot;
  }
  return 0;
}

// A string variable's value is the number of its text in the string table. Whatever can't be
// resolved comes back as the name itself, cut to kNameLength.
std::string ResolveStringVariable(std::string_view name) {
  std::string text = CutText(std::string(name), kNameLength);
  if (text.size() < 2 || text.back() != '$') return text;
  int32_t index = FindVariableIndex(text);
  if (index <= 0) return text;
  // A positive index implies a current unit, so the pointer needs no test. The value is rounded
  // because it is stored as a floating-point number.
  Extended n = std::nearbyint(Model.CurrentProgramUnit->Variable(index).Value);
  if (n < 2 || n > StringValueCount()) return text;
  return CutText(GetStringValue(static_cast<int32_t>(n)), kNameLength);
}

// With a unit named "Flow" at list index 2, "@2\pump.x" becomes "Flow\pump: x". The number is a
// zero-based index, and only the first dot after the backslash is replaced. If the part before the
// backslash is no valid index, it is kept as it stands without the "@".
std::string ExpandUnitPrefixedName(std::string_view name) {
  if (name.empty() || name.front() != '@') return std::string(name);
  auto slash = name.find('\\');
  if (slash == std::string_view::npos) return std::string(name);
  std::string digits(name.substr(1, slash - 1));
  std::string unitName = digits;
  char* end = nullptr;
  long number = std::strtol(digits.c_str(), &end, 10);
  if (!digits.empty() && *end == '\0' && number >= 0 &&
      number < static_cast<long>(Model.ProgramUnitList.size()) && Model.ProgramUnitList[number])
    unitName = Model.ProgramUnitList[number]->Name;
  std::string rest(name.substr(slash));
  if (auto dot = rest.find('.'); dot != std::string::npos) rest.replace(dot, 1, ": ");
  return CutText(unitName + rest, kNameLength);
}

// Walks the linked list, so the cost grows with the equations. It also clears
// Compile.CurrentEquation, which a caller must not expect to survive.
int32_t CountUnitEquations(const TProgramUnit& unit) {
  int32_t count = 0;
  for (const TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get()) ++count;
  Compile.CurrentEquation = nullptr;
  return count;
}

// Builds the sentence on equations and variables, then appends the verdict that follows from the
// degrees of freedom.
std::string BuildCheckReport(const TProgramUnit& unit, int32_t tableCount) {
  const bool french = UpperCase(AppState.LanguageName).rfind("FR", 0) == 0;
  const ReportWords& w = french ? kFrench : kEnglish;
  const bool isMain = &unit == Model.MainProgramUnit;

  const int32_t equations = CountUnitEquations(unit);
  const int32_t parameters = isMain ? 0 : unit.ParameterCount;
  int32_t diagramInputs = 0;
  if (isMain && Diagram.Shown && (french || Solver.UseDiagramInput))
    diagramInputs = Diagram.InputFieldCount();
  const int32_t variables = unit.ListedCount() - parameters;
  // With 12 listed variables, 1 set in the table, 8 equations, 1 diagram input and no parameters,
  // free is 2; one integration variable then leaves 1 degree of freedom.
  const int32_t free = unit.ListedCount() - tableCount - equations - diagramInputs - parameters;
  Solver.DegreesOfFreedom = free - unit.IntegrationCount;
  const int32_t dof = Solver.DegreesOfFreedom;

  std::string text = equations < 2 ? CatalogueText(kMsgOneEquation)
                                   : w.ManyEquations + Num(equations) + w.EquationsAnd;
  text += variables < 2 ? std::string(w.OneVariable) : Num(variables) + w.Variables;
  if (unit.ComplexMode) text += w.ComplexMode;
  // Once the integration part has used "with", the parts after it are joined by "and".
  std::string joint = w.With;
  if (unit.IntegrationCount > 0) {
    const bool plural = unit.IntegrationCount > 1;
    text += w.With + Num(unit.IntegrationCount) + w.Variable + (plural ? "s" : "") +
            (plural ? w.UsedPlural : w.UsedSingular) + w.ForIntegration;
    joint = w.And;
  }
  if (diagramInputs > 0) text += joint + Num(diagramInputs) + w.SetInDiagram;
  if (tableCount > 0) text += joint + Num(tableCount) + w.SetInTable;
  text += ".  ";

  auto subject = [&] {
    return isMain ? std::string(w.TheProblem) : CutText(w.ModulePrefix + unit.Name, w.ModuleLength);
  };
  // In check mode a positive count adds no verdict, and the text ends after the counts.
  if (dof > 0 && !Compile.CheckMode) {
    if (Solver.MinMaxMode) {
      // This replaces the whole report instead of adding to it. The limit is tested on free,
      // before integration variables are taken off.
      if (free > 10) text = CatalogueText(kMsgMinMaxFreedom);
    } else {
      text += subject() + CatalogueText(kMsgUnderspecified);
    }
  } else if (dof < 0) {
    text += subject() + CatalogueText(kMsgOverspecified);
  } else if (dof == 0) {
    if (!isMain && !french) {
      Err.MessageArgs[0] = unit.IsSubprogram ? CutText("Subprogram " + unit.Name, 41)
                                             : CutText("Module " + unit.Name, 37);
      text += GetMessageText(kMsgNoOutputs);
    } else {
      text += CatalogueText(kMsgNoSyntaxErrors) + w.CompilationTime + CompilationTime() + " sec";
    }
  }
  return CutText(std::move(text), kMessageLength);
}

// Takes the solved values over as the next guesses, for one unit or, with -1, for all; a number
// outside the list does nothing. A unit called exactly once takes its values from the main
// variables its own are linked to. With another call count its guesses stay.
void UpdateGuessValues(int32_t unitNumber) {
  auto& list = Model.ProgramUnitList;
  const int32_t count = static_cast<int32_t>(list.size());
  int32_t first = unitNumber == -1 ? 1 : unitNumber;
  int32_t last = unitNumber == -1 ? count : unitNumber;
  const TProgramUnit* main = Model.MainProgramUnit;
  for (int32_t n = std::max(first, 1); n <= std::min(last, count); ++n) {
    TProgramUnit* unit = list[n - 1].get();
    if (!unit || !unit->SolvedSeparately) continue;
    const bool isMain = unit == main;
    for (auto& v : unit->Variables) {
      Extended remembered = v->Guess;
      if (isMain) {
        v->Guess = v->Value;
      } else if (unit->CallCount == 1 && main && v->Link >= 1 && v->Link <= main->VariableCount()) {
        v->Guess = main->Variable(v->Link).Value;
      }
      // A value within 1 of EmptyValue counts as not set, so the earlier guess is put back.
      if (std::fabs(v->Guess - EmptyValue) < 1) v->Guess = remembered;
    }
  }
}

void ResetGuessesFromDefaults(TProgramUnit& unit, int32_t variable) {
  auto reset = [](TVariableRecord& v) {
    char initial = v.UpperName.empty() ? '\0' : v.UpperName.front();
    // Hidden names and other non-letters have no default entry: keep them.
    if (initial < 'A' || initial > 'Z') return;
    const TDefaultVarInfo& info = DefaultVarInfoFor(initial);
    v.Guess = info.Guess;
    v.Lower = info.Lower;
    v.Upper = info.Upper;
    v.GuessSource = v.LowerSource = v.UpperSource = 0;
  };
  // A number outside the unit's range, such as 0, resets every variable of the unit.
  if (variable >= 1 && variable <= unit.VariableCount()) {
    reset(unit.Variable(variable));
    return;
  }
  for (auto& v : unit.Variables) reset(*v);
}

void ResetAllGuesses(int32_t variable) {
  for (auto& unit : Model.ProgramUnitList)
    if (unit && !unit->FromLibrary && unit->InUse) ResetGuessesFromDefaults(*unit, variable);
}

// Searches from the end and removes one occurrence. Removing 7 from {4, 7, 2} leaves {4, 2}, and
// the Order of variable 2 drops from 3 to 2.
void RemoveFromVariableOrder(int32_t variable) {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return;
  auto& order = unit->UnknownOrder;
  for (auto pos = static_cast<int32_t>(order.size()); pos >= 1; --pos) {
    if (order[pos - 1] != variable) continue;
    order.erase(order.begin() + (pos - 1));
    // After the erase, pos is the place of the entry that moved into the gap; entries before it
    // keep their Order.
    for (auto i = pos; i <= static_cast<int32_t>(order.size()); ++i) {
      int16_t moved = order[i - 1];
      if (moved >= 1 && moved <= unit->VariableCount())
        unit->Variable(moved).Order = static_cast<int16_t>(i);
    }
    return;
  }
}

}  // namespace kyv
