// Calls of user Functions and Procedures from equations: binding the call to
// its routine, passing the arguments, running the body and reusing the
// results of the last run when nothing the body reads has changed.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "compiler/lookup_sources.h"
#include "compiler/user_calls.h"
#include "core/char_conventions.h"
#include "core/error_place.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/message_ids.h"
#include "core/opcodes.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_lookup.h"
#include "model/warnings.h"
#include "solver/evaluation.h"
#include "solver/lookup_calls.h"
#include "solver/solver_services.h"
#include "solver/subprogram_calls.h"

namespace kyv {

namespace {

constexpr int32_t kHelpFunctionResult = 147;
constexpr int32_t kHelpProcedureOutput = 148;
constexpr Extended kIfTrue = 0.9L;

// The main-program variable a "$COMMON" local stands for, or null.
const TVariableRecord* CommonVariable(const TLocalVariableRecord& local) {
  const TProgramUnit* main = Model.MainProgramUnit;
  const int32_t index = -local.LocalNumber;
  if (!main || index < 1 || index > main->VariableCount()) return nullptr;
  return &main->Variable(index);
}

// The value a local holds for the memo: a "$COMMON" local reads its
// main-program variable.
Extended MemoValue(const TLocalVariableRecord& local) {
  if (local.LocalNumber < 0) {
    const TVariableRecord* v = CommonVariable(local);
    return v ? v->Value : local.Value;
  }
  return local.Value;
}

}  // namespace

// The routine number of the equation's next call record, re-found by name
// when routine numbers have shifted since the compile.
int32_t ResolveRoutineCall(TEvaluation& ev, int32_t number) {
  const CallChain& calls = ev.Equation.Extras().Calls;
  if (ev.NextCall >= calls.size() || !calls[ev.NextCall]) {
    SetError(kErrRoutineNotFound, "");
    return -1;
  }
  TFunctionCallRecord& record = *calls[ev.NextCall++];
  const TRoutineRecord* routine = Routine(number);
  if (routine && routine->UpperName == record.Name) {
    record.RoutineNumber = number;
    return number;
  }
  // The equation's text stays: the Residuals and Debug windows, the units
  // check and the typesetter still read it.
  int32_t found = -1;
  for (int32_t n = 1; n <= RoutineCount(); ++n) {
    const TRoutineRecord* r = Routine(n);
    if (r && r->UpperName == record.Name) {
      found = n;
      break;
    }
  }
  record.RoutineNumber = found;
  if (found < 0) SetError(kErrRoutineNotFound, record.Name);
  return found;
}

bool RoutineResultsCurrent(TRoutineRecord& routine) {
  // What the routines and Subprograms that the body calls read counts as
  // well: the body's run is skipped, and with it their own checks.
  const std::vector<int16_t>& reads = RoutineGlobalReads(routine);
  if (routine.ReadsTableRun || routine.DrawsRandom) return false;
  if (routine.ReadsTables &&
      (routine.SavedTableChanges != Routines.TableChanges || LookupFileChangedOnDisk()))
    return false;
  const auto& locals = routine.Locals;
  const auto& saved = routine.SavedLocals;
  if (saved.empty() || saved.size() != locals.size()) return false;
  for (std::size_t i = 1; i < locals.size(); ++i) {
    if (!locals[i] || !saved[i]) return false;
    if (MemoValue(*locals[i]) != saved[i]->Value) return false;
  }
  return MainValuesUnchanged(reads, routine.SavedGlobalValues);
}

void SaveRoutineLocals(TRoutineRecord& routine) {
  auto& saved = routine.SavedLocals;
  WithMemoryGuard([&] {
    while (saved.size() < routine.Locals.size())
      saved.push_back(std::make_unique<TLocalVariableRecord>());
  });
  if (saved.size() < routine.Locals.size()) return;
  for (std::size_t i = 0; i < routine.Locals.size(); ++i) {
    if (!routine.Locals[i]) continue;
    // Field by field into the reused record: assignment keeps the strings'
    // storage, so a repeated save allocates nothing.
    *saved[i] = *routine.Locals[i];
    saved[i]->Value = MemoValue(*routine.Locals[i]);
  }
  SaveMainValues(RoutineGlobalReads(routine), routine.SavedGlobalValues);
}

namespace {

// Runs the body of routine `number`; false when an error stopped it.
bool RunRoutineBody(TRoutineRecord& routine, int32_t number) {
  ++Evaluator.RoutineBodyRuns;
  TEquationRecord* statement = routine.Body.get();
  while (statement) {
    const std::vector<int32_t>& code = statement->Code;
    if (code.empty()) {
      statement = statement->Next.get();
      continue;
    }
    if (code[0] == op::kLabel) {
      statement = statement->Extras().JumpTarget;
      continue;
    }
    const Extended v = EvaluateEquation(*statement, number);
    if (Err.CalcErrorCode > 0) return false;
    if (const auto& branches = statement->Extras().IfBranches) {
      statement = (*branches)[v > kIfTrue ? 0 : 1];
      continue;
    }
    if (code[0] == op::kLocal && code.size() > 1) {
      const int32_t index = code[1];
      if (index >= 0 && static_cast<std::size_t>(index) < routine.LocalArray.size() &&
          routine.LocalArray[index]) {
        TLocalVariableRecord& local = *routine.LocalArray[index];
        local.Value = local.Value - v;
      }
    } else if (IsLookupAssignment(*statement)) {
      if (!RunLookupAssignment(*statement, number, v)) return false;
    } else if (const int32_t index = statement->Extras().LastArrayElementLocal;
               index >= 0 && static_cast<std::size_t>(index) < routine.LocalArray.size() &&
               routine.LocalArray[index]) {
      TLocalVariableRecord& local = *routine.LocalArray[index];
      local.Value = local.Value - v;
    }
    statement = statement->Next.get();
  }
  return true;
}

}  // namespace

namespace {

// The call record of the routine call being run (the one ResolveRoutineCall took).
const TFunctionCallRecord* CurrentCallRecord(const TEvaluation& ev) {
  const CallChain& calls = ev.Equation.Extras().Calls;
  return ev.NextCall >= 1 && ev.NextCall <= calls.size() ? calls[ev.NextCall - 1].get() : nullptr;
}

// Values supplied per input group, and per output group of a Procedure
// CALL, when the call writes array groups with fewer elements than declared;
// false for a call that supplies every declared value.
bool SuppliedShape(const TRoutineRecord& routine, const TFunctionCallRecord* record,
                   int32_t& inputGroups) {
  inputGroups = InputGroupCount(routine);
  if (!record || !routine.CallTemplate) return false;
  if (routine.OutputCount > 0) return !record->OutputCodeCounts.empty();
  int32_t values = 0;
  for (int16_t count : record->ArgumentCodeCounts) values += count;
  return values != routine.InputCount;
}

// How message 186 names group `group` (0-based) of the routine.
std::string GroupName(const TRoutineRecord& routine, int32_t group, int32_t firstLocal) {
  const TLocalVariableRecord* local =
      firstLocal < static_cast<int32_t>(routine.Locals.size()) ? routine.Locals[firstLocal].get()
                                                               : nullptr;
  const std::size_t bracket = local ? local->Name.find('[') : std::string::npos;
  if (bracket == std::string::npos) return "Argument " + std::to_string(group + 1);
  return "Array " + local->Name.substr(0, bracket);
}

bool TooManyElements(const TRoutineRecord& routine, int32_t group, int32_t firstLocal,
                     int32_t declared, int32_t supplied) {
  if (supplied <= declared) return false;
  SetError(kErrTooManyElements, GroupName(routine, group, firstLocal),
           (routine.OutputCount > 0 ? "PROCEDURE " : "FUNCTION ") + routine.Name,
           std::to_string(declared), std::to_string(supplied));
  return true;
}

// Fills the input groups from the stack: the supplied elements in order; the
// rest of each declared group is unset, so that the body reading one is told
// the element is not defined (message 37). False after message 186.
bool PassArgumentGroups(TEvaluation& ev, TRoutineRecord& routine, const TFunctionCallRecord& record,
                        int32_t inputGroups) {
  const auto& declared = routine.CallTemplate->ArgumentCodeCounts;
  const auto& supplied = record.ArgumentCodeCounts;
  if (static_cast<int32_t>(declared.size()) < inputGroups ||
      static_cast<int32_t>(supplied.size()) < inputGroups) {
    SetError(kErrSyntaxOperator);
    return false;
  }
  int32_t values = 0;
  int32_t local = 1;
  for (int32_t g = 0; g < inputGroups; ++g) {
    if (TooManyElements(routine, g, local, declared[g], supplied[g])) return false;
    local += declared[g];
    values += supplied[g];
  }
  if (!ev.Need(values)) return false;
  int32_t slot = ev.Depth - values + 1;
  local = 1;
  for (int32_t g = 0; g < inputGroups; ++g) {
    for (int32_t i = 0; i < declared[g]; ++i, ++local) {
      TLocalVariableRecord* target =
          local < static_cast<int32_t>(routine.Locals.size()) ? routine.Locals[local].get() : nullptr;
      const Extended value = i < supplied[g] ? ev.Re[slot++] : UnsetLocalValue;
      if (target) target->Value = value;
    }
  }
  ev.Depth -= values;
  return true;
}

// A Procedure CALL checks its output groups too: the elements it names must
// fit the declared ones.
bool OutputGroupsFit(const TRoutineRecord& routine, const TFunctionCallRecord& record,
                     int32_t inputGroups) {
  const auto& declared = routine.CallTemplate->ArgumentCodeCounts;
  int32_t local = 1 + routine.InputCount;
  for (std::size_t j = 0; j < record.OutputCodeCounts.size(); ++j) {
    const std::size_t g = static_cast<std::size_t>(inputGroups) + j;
    if (g >= declared.size()) {
      SetError(kErrSyntaxOperator);
      return false;
    }
    if (TooManyElements(routine, static_cast<int32_t>(g), local, declared[g],
                        record.OutputCodeCounts[j]))
      return false;
    local += declared[g];
  }
  return true;
}

}  // namespace

int32_t ExpandedOutputIndex(int32_t k, const TRoutineRecord& routine,
                            const TFunctionCallRecord& record, int32_t inputGroups) {
  const auto& declared = routine.CallTemplate->ArgumentCodeCounts;
  int32_t before = 0;  // declared output slots of the groups passed
  for (std::size_t j = 0; j < record.OutputCodeCounts.size(); ++j) {
    const std::size_t g = static_cast<std::size_t>(inputGroups) + j;
    if (g >= declared.size()) break;
    if (k <= record.OutputCodeCounts[j]) return before + k;
    k -= record.OutputCodeCounts[j];
    before += declared[g];
  }
  return -1;
}

bool ImaginaryOfArguments(TEvaluation& ev, int32_t above, const std::vector<Extended>& reals,
                          const std::string& callee, Extended& sum) {
  sum = 0;
  if (!ev.Complex) return true;
  // Below the constants' zeros, one imaginary part for each numeric
  // argument, in order (strings push none); a CALL's own equation pushes
  // none at all, and then none is left.
  const auto count = static_cast<int32_t>(reals.size());
  const int32_t top = ev.ImDepth - above;
  const int32_t first = std::max(top - count + 1, 1);
  for (int32_t s = first; s <= top; ++s) {
    const Extended im = ev.Im[s];
    const Extended re = std::fabs(reals[static_cast<std::size_t>(s - (top - count + 1))]);
    if (Evaluator.RefuseImaginaryArguments &&
        std::fabs(im) > kImaginaryTolerance * std::max(re, 1.0L)) {
      SetError(kErrNotForComplex, callee + " is");
      ev.StopNow = true;
      return false;
    }
    sum += im;
  }
  return true;
}

void RunUserRoutineCall(TEvaluation& ev) {
  if (!ev.Need(1)) return;
  const int32_t callerRoutine = ev.RoutineIndex;
  const int32_t number =
      ResolveRoutineCall(ev, static_cast<int32_t>(std::lrint(ev.Re[ev.Depth])));
  TRoutineRecord* routine = Routine(number);
  if (!routine) {
    ev.StopNow = true;
    return;
  }
  --ev.Depth;
  const bool procedure = routine->OutputCount > 0;
  int32_t k = 0;
  if (procedure) {
    if (!ev.Need(1)) return;
    k = static_cast<int32_t>(std::lrint(ev.Re[ev.Depth--]));
  }
  const int32_t n = routine->InputCount;
  auto& locals = routine->Locals;
  if (static_cast<int32_t>(locals.size()) <= n + routine->OutputCount) {
    SetError(kErrSyntaxOperator);
    return;
  }
  const TFunctionCallRecord* record = CurrentCallRecord(ev);
  int32_t inputGroups = 0;
  const bool grouped = SuppliedShape(*routine, record, inputGroups);
  if (grouped) {
    if (!PassArgumentGroups(ev, *routine, *record, inputGroups) ||
        (procedure && !OutputGroupsFit(*routine, *record, inputGroups))) {
      ev.StopNow = true;
      return;
    }
  } else {
    if (ev.Depth < n) {
      SetError(kErrSyntaxOperator);
      return;
    }
    // The deepest slot goes to the first input.
    for (int32_t i = n; i >= 1; --i)
      if (locals[i]) locals[i]->Value = ev.Re[ev.Depth--];
  }

  Extended imaginary = 0;
  if (callerRoutine == 0 && ev.Complex) {
    std::size_t inputLocals = static_cast<std::size_t>(n);
    if (grouped) {
      inputLocals = 0;
      const auto& declared = routine->CallTemplate->ArgumentCodeCounts;
      for (int32_t g = 0; g < inputGroups && g < static_cast<int32_t>(declared.size()); ++g)
        inputLocals += static_cast<std::size_t>(declared[static_cast<std::size_t>(g)]);
    }
    std::vector<Extended> reals;
    for (std::size_t i = 1; i <= inputLocals && i < locals.size(); ++i)
      if (locals[i] && locals[i]->Value != UnsetLocalValue &&
          (locals[i]->Name.empty() || locals[i]->Name.back() != '$'))
        reals.push_back(locals[i]->Value);
    if (!ImaginaryOfArguments(ev, procedure ? 2 : 1, reals,
                              (procedure ? "PROCEDURE " : "FUNCTION ") + routine->Name, imaginary))
      return;
  }

  const bool reused = RoutineResultsCurrent(*routine);
  // Empty unless the body warns: no allocation on the common path.
  std::vector<std::string> raised;
  // Before the run, which may assign LOOKUP cells itself.
  const uint64_t tableChanges = Routines.TableChanges;
  if (!reused) {
    for (std::size_t i = n + 1; i < locals.size(); ++i)
      if (locals[i] && locals[i]->LocalNumber >= 0) locals[i]->Value = UnsetLocalValue;
    if (locals[0]) locals[0]->Value = UnsetLocalValue;
    // The body's statements take the unit's place of the equation being
    // evaluated: once the body has run, a failure is the caller's again.
    TProgramUnit* unit = Model.CurrentProgramUnit;
    TEquationRecord* caller = unit ? unit->LastEquation : nullptr;
    bool ran = false;
    {
      const TWarningCapture capture(raised);
      ran = RunRoutineBody(*routine, number);
    }
    Evaluator.CurrentRoutineIndex = callerRoutine;
    if (!ran) {
      // The body's statement that failed stays the one reported; the
      // report names this call after it where a unit lies on the way.
      if (unit) NoteFailedCall(unit->LastEquation, caller, false);
      ev.StopNow = true;
      return;
    }
    if (unit) unit->LastEquation = caller;
  } else {
    // The run whose results are reused warned then; the list may have been
    // emptied since.
    RaiseWarningsAgain(routine->SavedWarnings);
  }
  routine->Evaluated = 1;

  Extended result = 0;
  if (!procedure) {
    result = locals[0] ? locals[0]->Value : UnsetLocalValue;
    if (result == UnsetLocalValue) {
      SetError(kErrFunctionNotSet, routine->Name);
      Err.CalcErrorContext = kHelpFunctionResult;
      ev.StopNow = true;
      return;
    }
  } else {
    if (grouped) k = ExpandedOutputIndex(k, *routine, *record, inputGroups);
    if (k < 1 || k > routine->OutputCount) {
      SetError(kErrSyntaxOperator);
      return;
    }
    const TLocalVariableRecord* output = locals[n + k].get();
    result = output ? output->Value : UnsetLocalValue;
    if (result == UnsetLocalValue) {
      SetError(kErrProcedureOutputNotSet, output ? output->Name : "", routine->Name);
      Err.CalcErrorContext = kHelpProcedureOutput;
      ev.StopNow = true;
      return;
    }
  }
  // Reused results are the saved ones already.
  if (!reused) {
    SaveRoutineLocals(*routine);
    routine->SavedTableChanges = tableChanges;
    routine->SavedWarnings.swap(raised);
  }
  // In complex mode the arguments left their imaginary parts above the
  // real stack's top: the result takes their place on both. Its imaginary
  // part is 0 for real arguments; otherwise theirs, so that an argument's
  // imaginary part found from the call's value comes out 0 as well, and the
  // check of the solution refuses any other.
  if (callerRoutine == 0 && ev.Complex) ev.ImDepth = std::min(ev.ImDepth, ev.Depth);
  ev.Push(result);
  if (callerRoutine == 0 && ev.Complex) {
    ev.Balance();
    ev.Im[ev.ImDepth] = imaginary;
  }
}

}  // namespace kyv

namespace kyv {

namespace {
constexpr int32_t kHelpModuleFromRoutine = 361;
}  // namespace

void RunSubprogramCall(TEvaluation& ev) {
  const auto& units = Model.ProgramUnitList;
  const int32_t index = ev.Equation.CalledUnit;
  TProgramUnit* unit =
      index > 0 && index < static_cast<int32_t>(units.size()) ? units[index].get() : nullptr;
  if (!unit) {
    SetError(kErrSyntaxOperator);
    return;
  }
  // A MODULE's equations join its caller's system; a body that runs to an
  // end has no system to join.
  if (ev.RoutineIndex > 0 && !unit->IsSubprogram) {
    SetError(kErrModuleFromRoutine);
    Err.CalcErrorContext = kHelpModuleFromRoutine;
    // The inputs and the output number give way to the call's value.
    ev.SetRealResult(std::max(1, ev.Depth - unit->InputCount), EmptyValue);
    return;
  }
  RunSubprogramSolve(ev, *unit);
}

}  // namespace kyv

namespace kyv {

namespace {

// The local of routine `number` with this upper-case name, made when the
// body reads it before any statement assigned it.
TLocalVariableRecord* FindOrMakeLocal(TRoutineRecord& routine, int32_t number,
                                      const std::string& upper, const std::string& written) {
  if (TLocalVariableRecord* local = FindRoutineLocal(routine, upper)) return local;
  TLocalVariableRecord* made = nullptr;
  WithMemoryGuard([&] {
    auto local = std::make_unique<TLocalVariableRecord>();
    const int32_t localNumber = static_cast<int32_t>(routine.LocalArray.size());
    InitLocalVariableRecord(*local, number, localNumber, written);
    local->Value = UnsetLocalValue;
    made = local.get();
    routine.LocalArray.push_back(made);
    routine.Locals.push_back(std::move(local));
    EnterRoutineLocal(routine, *made);
  });
  return made;
}

}  // namespace

namespace {

// The name of the element: as written ("a[3]", for a message) and in upper
// case, as the compiler names a variable or a body's local.
void ArrayElementName(const std::string& base, const TEvaluation& ev, int32_t first,
                      int32_t subscripts, std::string& written, std::string& upper) {
  written = base;
  written += '[';
  for (int32_t i = 0; i < subscripts; ++i) {
    if (i > 0) written += Chars.ListSeparator;
    written += std::to_string(std::lrint(ev.Re[first + i]));
  }
  written += ']';
  // A body's local keeps its subscript whole (see LocalVariableName): only
  // the array's name is cut, in place.
  if (ev.RoutineIndex != 0) {
    const std::size_t cut = CutToCharacters(std::string_view(base), kNameLength).size();
    written.erase(cut, base.size() - cut);
  } else {
    written = CutToCharacters(std::move(written), kNameLength);
  }
  upper = TextUpper(written);
}

// The local of the element a body reads or assigns: found by subscript for a
// one-dimensional array the body has subscripted before, else by name (made
// when the body meets it first).
TLocalVariableRecord* BodyArrayElement(TRoutineRecord& routine, int32_t number,
                                       const std::string& base, const TEvaluation& ev,
                                       int32_t first, int32_t subscripts, std::string& written,
                                       std::string& upper) {
  const int64_t subscript = subscripts == 1 ? std::lrint(ev.Re[first]) : 0;
  if (subscripts == 1)
    if (TLocalVariableRecord* known = KnownArrayElement(routine, base, subscript)) return known;
  ArrayElementName(base, ev, first, subscripts, written, upper);
  TLocalVariableRecord* local = FindOrMakeLocal(routine, number, upper, written);
  if (local && subscripts == 1) RememberArrayElement(routine, base, subscript, *local);
  return local;
}

}  // namespace

void RunArrayElement(TEvaluation& ev) {
  if (!ev.Need(1)) return;
  const int32_t subscripts = static_cast<int32_t>(std::lrint(ev.Re[ev.Depth])) - 1;
  if (subscripts < 1) {
    SetError(kErrSyntax);
    return;
  }
  if (!ev.Need(subscripts + 3)) return;
  const int32_t first = ev.Depth - subscripts;  // slot of the first subscript
  bool found = false;
  const std::string& base = StringOnStack(ev.Re[first - 1], found);
  // One pair of buffers for every call: a loop over an array allocates
  // nothing for the names.
  static std::string written;
  static std::string upper;
  written.clear();
  // The statement's first value is the left side of an assignment.
  const bool leftSide = first - 2 == 1;
  ev.Depth = first - 2;  // the sub-code's slot takes the value

  Extended value = 0;
  if (ev.RoutineIndex == 0) {
    ArrayElementName(base, ev, first, subscripts, written, upper);
    const int32_t index = FindVariableIndex(upper);
    if (index <= 0 || !ev.Unit) {
      SetError(kErrArrayElementNotDefined, written);
      return;
    }
    value = ev.Unit->Variable(index).Value;
  } else {
    TRoutineRecord* routine = Routine(ev.RoutineIndex);
    TLocalVariableRecord* local = routine ? BodyArrayElement(*routine, ev.RoutineIndex, base, ev,
                                                             first, subscripts, written, upper)
                                          : nullptr;
    if (!local) {
      if (written.empty()) ArrayElementName(base, ev, first, subscripts, written, upper);
      SetError(kErrArrayElementNotDefined, written);
      return;
    }
    value = MemoValue(*local);
    if (value == UnsetLocalValue && !leftSide) {
      SetError(kErrLocalNotDefined, local->Name);
      ev.StopNow = true;
      return;
    }
    // A "$COMMON" element reads the main program's variable: a subscript
    // known only now cannot have it set, as the compile refuses a known one.
    if (leftSide && local->LocalNumber < 0) {
      SetError(kErrPreviouslySet, local->Name);
      ev.StopNow = true;
      return;
    }
    // The element an assignment writes is the one on its left side, not the
    // first one read: in w[p[i]] := v[i], p[i] is read before w[...] is found.
    if (leftSide) ev.Equation.EditExtras().LastArrayElementLocal = local->LocalNumber;
  }
  ev.SetRealResult(ev.Depth, value);
}

}  // namespace kyv
