// The program units of the model (main program, modules, subprograms): made,
// found, emptied and disposed, for the compiler and a reset.

#include "model/program_units.h"

#include <algorithm>

#include "core/app_state.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/message_ids.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/comment_list.h"
#include "model/compile_state.h"
#include "model/lookup_files.h"
#include "model/model_views.h"
#include "model/routines.h"

namespace kyv {

// Owns the units through ProgramUnitList, while MainProgramUnit and CurrentProgramUnit are plain
// pointers into it that must be moved before their unit goes. CreateMainProgramUnit has to come
// first, because searches and purges skip entry 0 as the main program. A compile then finds or
// makes the other units by name. Afterwards DropUnitsNotInText empties stale units in place,
// whereas PurgeProgramUnits removes units and renumbers the rest.
TModel Model;

namespace {

constexpr int32_t kUnitCallNumber = -20;

TModelViews NoViews;
TModelViews* Views = &NoViews;

}  // namespace

void ForgetLastEquation() {
  if (Model.CurrentProgramUnit) Model.CurrentProgramUnit->LastEquation = nullptr;
}

bool DisposedByReset(const TProgramUnit& unit) { return !unit.FromLibrary || AppState.ExitingFlag; }

TModelViews& ModelViews() { return *Views; }
// The views are not owned, so their owner must install nullptr before destroying them, or Views
// would dangle.
void SetModelViews(TModelViews* views) { Views = views ? views : &NoViews; }

TVariableRecord* MainVariable(int32_t index) {
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main || index < 1 || index > main->VariableCount()) return nullptr;
  return &main->Variable(index);
}

TProgramUnit* NewProgramUnit() {
  TProgramUnit* raw = nullptr;
  if (!WithMemoryGuard([&] {
        auto unit = std::make_unique<TProgramUnit>();
        // The size is read before the push, so it is the index the unit is about to get: 3 when
        // the list holds units 0 to 2.
        unit->UnitNumber = static_cast<int16_t>(Model.ProgramUnitList.size());
        unit->CallerName = CatalogueText(kMsgMain);
        raw = unit.get();
        Model.ProgramUnitList.push_back(std::move(unit));
      }))
    return nullptr;
  return raw;
}

void CreateMainProgramUnit() {
  Model.ProgramUnitList.clear();
  // The clear has just destroyed the units these pointed to; if NewProgramUnit fails, they stay
  // null instead of dangling.
  Model.MainProgramUnit = Model.CurrentProgramUnit = nullptr;
  TProgramUnit* main = NewProgramUnit();
  if (!main) return;
  main->Name = CatalogueText(kMsgMain);
  main->UpperName = UpperCase(main->Name);
  main->SolvedSeparately = 1;
  main->InUse = 1;
  Model.MainProgramUnit = Model.CurrentProgramUnit = main;
}

TProgramUnit* FindOrCreateProgramUnit(std::string_view name) {
  // The name is cut before the search just as it is when stored, so a name longer than kNameLength
  // finds its unit again.
  std::string upper = UpperCase(CutToCharacters(std::string(name), kNameLength));
  TProgramUnit* unit = nullptr;
  for (std::size_t i = 1; i < Model.ProgramUnitList.size() && !unit; ++i) {
    TProgramUnit* candidate = Model.ProgramUnitList[i].get();
    if (candidate && candidate->UpperName == upper) unit = candidate;
  }
  if (unit) {
    // A library unit met again in the user's text keeps its variables' order; only a library load
    // or a unit of the text itself starts over.
    if (!unit->FromLibrary || Compile.LibraryLoading)
      for (auto& v : unit->Variables) v->Order = 0;
    if (unit->CallRecord) unit->CallRecord->ArgumentCount = 0;
  } else {
    unit = NewProgramUnit();
    if (!unit) return nullptr;
    unit->Name = CutToCharacters(std::string(name), kNameLength);
    unit->UpperName = upper;
    unit->FromLibrary = Compile.LibraryLoading;
    if (!WithMemoryGuard([&] {
          unit->CallRecord = std::make_unique<TFunctionCallRecord>();
          unit->CallRecord->Name = unit->Name;
          unit->CallRecord->RoutineNumber = kUnitCallNumber;
        }))
      return nullptr;
  }
  if (!AppState.ProgramDir.empty()) AddLibraryFolder(AppState.ProgramDir);
  for (const auto& folder : AppState.FolderSettings)
    if (!folder.empty()) AddLibraryFolder(folder);
  return unit;
}

// The lists and the hash table hold indices into Variables, so they must be emptied together with
// it. LastArrayEntry points into ArrayElementIndex and would dangle once that is cleared.
void ClearUnitVariables(TProgramUnit& unit) {
  unit.Variables.clear();
  unit.ListedOrder.clear();
  unit.UnknownOrder.clear();
  unit.ArrayElementIndex.clear();
  unit.LastArrayEntry = nullptr;
  unit.VariableHash.Clear();
  unit.VarInfoEntries.clear();
  unit.GivenGuesses.clear();
}

void DisposeProgramUnit(std::unique_ptr<TProgramUnit>& unit) {
  if (!unit) return;
  if (Model.CurrentProgramUnit == unit.get()) Model.CurrentProgramUnit = Model.MainProgramUnit;
  DisposeUnitEquations(*unit);
  unit.reset();
}

void PurgeProgramUnits() {
  auto& list = Model.ProgramUnitList;
  for (std::size_t i = 1; i < list.size(); ++i)
    if (list[i] && DisposedByReset(*list[i])) DisposeProgramUnit(list[i]);
  // Disposed units have left null entries, which are squeezed out here. The min keeps the start
  // within an empty list.
  list.erase(std::remove(list.begin() + std::min<std::size_t>(1, list.size()), list.end(), nullptr),
             list.end());
  // A unit's number indexes the list, so the units that stayed take their new places.
  for (std::size_t i = 0; i < list.size(); ++i) list[i]->UnitNumber = static_cast<int16_t>(i);
}

void DropUnitsNotInText() {
  auto& list = Model.ProgramUnitList;
  for (std::size_t i = 1; i < list.size(); ++i) {
    TProgramUnit* unit = list[i].get();
    if (!unit || unit->FromLibrary || unit->InUse) continue;
    if (Model.CurrentProgramUnit == unit) Model.CurrentProgramUnit = Model.MainProgramUnit;
    // A fresh unit in the same place: its number and its call record (with
    // no codes) stay, since compiled names and a later header may reach them.
    DisposeUnitEquations(*unit);
    // The number and the call record are taken out first, because assigning a fresh unit resets
    // both.
    const int16_t number = unit->UnitNumber;
    CallRecordPtr call = std::move(unit->CallRecord);
    *unit = TProgramUnit{};
    unit->UnitNumber = number;
    unit->CallRecord = std::move(call);
    if (unit->CallRecord) unit->CallRecord->Codes.clear();
  }
  // Only emptied units at the end can go without shifting a number: with units 1 and 3 emptied and
  // 2 in use, 3 is removed and 1 stays, so 2 keeps its place.
  while (list.size() > 1 && list.back() && !list.back()->FromLibrary && !list.back()->InUse &&
         list.back()->UpperName.empty())
    list.pop_back();
}

void DisposeUnitEquations(TProgramUnit& unit) {
  while (unit.FirstEquation) DisposeEquation(unit.FirstEquation);
  // LastEquation does not own its record, which the loop has just disposed.
  unit.LastEquation = nullptr;
}

void SaveFormatOffsets() {
  // A command saves before it compiles and the compile saves again: the
  // second call finds the list already emptied and must keep what the first
  // one saved.
  if (Comments.CommentList.empty()) return;
  // The list is replaced, not added to: when no comment has an offset, it ends up empty and older
  // positions are gone.
  Comments.MovedCommentList.clear();
  for (const TCommentRecord& comment : Comments.CommentList)
    if (comment.OffsetX != 0 || comment.OffsetY != 0) Comments.MovedCommentList.push_back(comment);
  Comments.CommentList.clear();
}

}  // namespace kyv
