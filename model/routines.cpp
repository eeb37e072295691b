#include "model/routines.h"

#include <algorithm>

#include "core/app_state.h"
#include "model/external_routines.h"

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

void DisposeRoutine(int32_t n) {
  TRoutineRecord* routine = Routine(n);
  if (!routine) return;
  while (routine->Body) DisposeEquation(routine->Body);
  for (const auto& local : routine->Locals) {
    if (!local || !local->UserFormat) continue;
    TLocalVariableRecord copy = *local;
    copy.UpperName = routine->Name;
    Routines.SavedLocalVariableFormats.push_back(std::move(copy));
  }
  Routines.RoutineTable[n - 1].reset();
}

void PurgeRoutines() {
  for (int32_t n = 1; n <= RoutineCount(); ++n) {
    const TRoutineRecord* routine = Routine(n);
    if (routine && (!routine->IsLibrary || AppState.ExitingFlag)) DisposeRoutine(n);
  }
  auto& table = Routines.RoutineTable;
  table.erase(std::remove(table.begin(), table.end(), nullptr), table.end());
}

void DropRoutinesNotInText(bool allHeadersRead) {
  auto& saved = Routines.SavedLocalVariableFormats;
  for (int32_t n = 1; n <= RoutineCount(); ++n) {
    const TRoutineRecord* routine = Routine(n);
    if (!routine || RoutineInText(*routine)) continue;
    const std::size_t kept = saved.size();
    DisposeRoutine(n);
    for (std::size_t k = kept; k < saved.size(); ++k) saved[k].OfRemovedRoutine = allHeadersRead;
  }
  auto& table = Routines.RoutineTable;
  while (!table.empty() && !table.back()) table.pop_back();
}

void FreeRoutineEquationTexts(int32_t n) {
  TRoutineRecord* routine = Routine(n);
  if (!routine) return;
  for (TEquationRecord* e = routine->Body.get(); e; e = e->Next.get()) e->Text.clear();
}

}  // namespace kyv
