// The table of user Functions and Procedures: look-up, disposal and the
// renumbering when the compiler sorts it.

#include "model/routines.h"

#include <algorithm>
#include <numeric>

#include "core/app_state.h"
#include "model/compile_state.h"
#include "model/external_routines.h"
#include "model/program_units.h"

namespace kyv {

TRoutineState Routines;
TExternalRoutineState ExternalRoutines;

TRoutineRecord* Routine(int32_t n) {
  if (n < 1 || n > RoutineCount()) return nullptr;
  return Routines.RoutineTable[n - 1].get();
}

int32_t RoutineCount() { return static_cast<int32_t>(Routines.RoutineTable.size()); }

int32_t InputGroupCount(const TRoutineRecord& routine) {
  if (!routine.CallTemplate) return routine.InputCount;
  int32_t values = 0;
  int32_t groups = 0;
  for (int16_t count : routine.CallTemplate->ArgumentCodeCounts) {
    if (values >= routine.InputCount) break;
    values += count;
    ++groups;
  }
  return groups;
}

namespace {

// Frees a routine, keeping the display settings its user set on locals.
void DisposeRecord(std::unique_ptr<TRoutineRecord>& record) {
  TRoutineRecord* routine = record.get();
  if (!routine) return;
  while (routine->Body) DisposeEquation(routine->Body);
  for (const auto& local : routine->Locals) {
    if (!local || !local->UserFormat) continue;
    TLocalVariableRecord copy = *local;
    copy.UpperName = routine->Name;
    Routines.SavedLocalVariableFormats.push_back(std::move(copy));
  }
  record.reset();
}

using TRoutineList = std::vector<std::unique_ptr<TRoutineRecord>>;

TRoutineList::iterator FindSetAside(TRoutineList& list, const std::string& upperName) {
  return std::find_if(list.begin(), list.end(),
                      [&upperName](const auto& r) { return r->UpperName == upperName; });
}

// Puts a record set aside into slot n; what it gave before may have come
// from routines that have changed since.
void PutBack(int32_t n, TRoutineList& list, TRoutineList::iterator it) {
  (*it)->SavedLocals.clear();
  Routines.RoutineTable[n - 1] = std::move(*it);
  list.erase(it);
}

// Disposes routine n of the window; the library routine it stood in for
// takes the slot again, where the compiled code of the library calls it.
void DisposeWindowRoutine(int32_t n) {
  const std::string name = Routine(n)->UpperName;
  DisposeRoutine(n);
  auto& shadowed = Routines.ShadowedLibraryRoutines;
  if (const auto it = FindSetAside(shadowed, name); it != shadowed.end()) PutBack(n, shadowed, it);
}

}  // namespace

void DisposeRoutine(int32_t n) {
  if (Routine(n)) DisposeRecord(Routines.RoutineTable[n - 1]);
}

void ShadowLibraryRoutine(int32_t n) {
  TRoutineRecord* routine = Routine(n);
  if (!routine) return;
  const std::string name = routine->UpperName;
  Routines.ShadowedLibraryRoutines.push_back(std::move(Routines.RoutineTable[n - 1]));
  auto& waiting = Routines.WaitingWindowRoutines;
  if (const auto it = FindSetAside(waiting, name); it != waiting.end()) PutBack(n, waiting, it);
}

void BringBackLibraryRoutines() {
  auto& shadowed = Routines.ShadowedLibraryRoutines;
  for (auto& library : shadowed) {
    int32_t slot = 0;
    for (int32_t n = 1; n <= RoutineCount() && slot == 0; ++n)
      if (const TRoutineRecord* r = Routine(n); r && !r->IsLibrary && r->UpperName == library->UpperName)
        slot = n;
    // None: the library was loaded again in its place.
    if (slot == 0) {
      DisposeRecord(library);
      continue;
    }
    Routines.WaitingWindowRoutines.push_back(std::move(Routines.RoutineTable[slot - 1]));
    library->SavedLocals.clear();
    Routines.RoutineTable[slot - 1] = std::move(library);
  }
  shadowed.clear();
}

void PurgeRoutines() {
  for (int32_t n = 1; n <= RoutineCount(); ++n) {
    const TRoutineRecord* routine = Routine(n);
    if (!routine) continue;
    if (AppState.ExitingFlag)
      DisposeRoutine(n);
    else if (!routine->IsLibrary)
      DisposeWindowRoutine(n);
  }
  for (auto& waiting : Routines.WaitingWindowRoutines) DisposeRecord(waiting);
  Routines.WaitingWindowRoutines.clear();
  if (AppState.ExitingFlag) Routines.ShadowedLibraryRoutines.clear();
  auto& table = Routines.RoutineTable;
  table.erase(std::remove(table.begin(), table.end(), nullptr), table.end());
}

void DropRoutinesNotInText(bool allHeadersRead) {
  auto& saved = Routines.SavedLocalVariableFormats;
  auto dispose = [&](auto&& disposeOne) {
    const std::size_t kept = saved.size();
    disposeOne();
    for (std::size_t k = kept; k < saved.size(); ++k) saved[k].OfRemovedRoutine = allHeadersRead;
  };
  for (auto& waiting : Routines.WaitingWindowRoutines) dispose([&] { DisposeRecord(waiting); });
  Routines.WaitingWindowRoutines.clear();
  for (int32_t n = 1; n <= RoutineCount(); ++n) {
    const TRoutineRecord* routine = Routine(n);
    if (!routine || RoutineInText(*routine)) continue;
    dispose([n] { DisposeWindowRoutine(n); });
  }
  auto& table = Routines.RoutineTable;
  while (!table.empty() && !table.back()) table.pop_back();
}

void FreeRoutineEquationTexts(int32_t n) {
  TRoutineRecord* routine = Routine(n);
  if (!routine) return;
  for (TEquationRecord* e = routine->Body.get(); e; e = e->Next.get()) e->Text.clear();
}

namespace {

// Old routine number -> new one; numbers outside the table stay as they are
// (0, the call template's -1, the -3 of external and built-in lists).
class TRoutineRenumbering {
 public:
  explicit TRoutineRenumbering(std::vector<int32_t> newNumbers) : new_(std::move(newNumbers)) {}

  int32_t operator()(int32_t old) const {
    return old >= 1 && old < static_cast<int32_t>(new_.size()) ? new_[old] : old;
  }

  void Chain(TEquationRecord* e) const {
    for (; e; e = e->Next.get()) Equation(*e);
  }

  void Calls(CallChain& calls) const {
    for (auto& call : calls)
      if (call) call->RoutineNumber = (*this)(call->RoutineNumber);
  }

 private:
  // A user call is coded as its arguments, the routine number as the last
  // of them (a numeric constant, after a list separator when there are
  // others), then code 208.
  void Equation(TEquationRecord& e) const {
    const std::vector<int32_t>& code = e.Code;
    std::size_t constants = 0;
    std::size_t lastConstant = 0;
    std::size_t lastConstantAt = 0;
    bool anyConstant = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
      const int32_t c = code[i];
      if (op::HasIndexWord(c)) {
        ++i;
      } else if (c == op::kConstant) {
        anyConstant = true;
        lastConstant = constants++;
        lastConstantAt = i;
      } else if (c == op::kUserFunction && anyConstant && lastConstant < e.Consts.size() &&
                 (lastConstantAt + 1 == i ||
                  (lastConstantAt + 2 == i && code[i - 1] == op::kListSeparator))) {
        Extended& number = e.Consts[lastConstant];
        number = (*this)(static_cast<int32_t>(number));
      }
    }
    if (TEquationExtras* extras = e.ExistingExtras()) {
      Calls(extras->Calls);
      if (extras->Attachment && extras->Attachment->DisplayEquation)
        Chain(extras->Attachment->DisplayEquation.get());
    }
  }

  std::vector<int32_t> new_;
};

}  // namespace

void SortRoutineTable() {
  auto& table = Routines.RoutineTable;
  std::vector<std::size_t> order(table.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Empty entries go to the end; equal names keep their order.
  std::stable_sort(order.begin(), order.end(), [&table](std::size_t a, std::size_t b) {
    if (!table[a] || !table[b]) return table[a] && !table[b];
    return table[a]->UpperName < table[b]->UpperName;
  });
  bool moved = false;
  std::vector<int32_t> newNumbers(table.size() + 1, 0);
  for (std::size_t position = 0; position < order.size(); ++position) {
    newNumbers[order[position] + 1] = static_cast<int32_t>(position) + 1;
    moved = moved || order[position] != position;
  }
  if (!moved) return;
  std::vector<std::unique_ptr<TRoutineRecord>> sorted(table.size());
  for (std::size_t position = 0; position < order.size(); ++position)
    sorted[position] = std::move(table[order[position]]);
  table = std::move(sorted);

  const TRoutineRenumbering renumber(std::move(newNumbers));
  auto renumberRoutine = [&renumber](TRoutineRecord& routine) {
    for (auto* locals : {&routine.Locals, &routine.SavedLocals})
      for (auto& local : *locals)
        if (local) local->RoutineNumber = renumber(local->RoutineNumber);
    renumber.Chain(routine.Body.get());
  };
  for (auto& routine : table)
    if (routine) renumberRoutine(*routine);
  // A routine set aside takes the number of the slot it is to come back to.
  for (auto* list : {&Routines.ShadowedLibraryRoutines, &Routines.WaitingWindowRoutines})
    for (auto& routine : *list) renumberRoutine(*routine);
  for (TLocalVariableRecord& saved : Routines.SavedLocalVariableFormats)
    saved.RoutineNumber = renumber(saved.RoutineNumber);
  for (auto& unit : Model.ProgramUnitList)
    if (unit) renumber.Chain(unit->FirstEquation.get());
  for (const EquationPtr* chain :
       {&Compile.ReusableEquations, &Compile.FormattedEquation, &Compile.StandaloneEquation})
    renumber.Chain(chain->get());
  renumber.Calls(Compile.PendingCalls);
  Compile.CurrentRoutineIndex = renumber(Compile.CurrentRoutineIndex);
}

}  // namespace kyv
