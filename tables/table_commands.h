// The Tables menu commands on the table store: making Parametric tables
// from the model's variables and changing their variables, inserting and
// deleting runs, Lookup rows and columns, filling a Parametric column,
// deleting tables and making Lookup tables. Each dialog binds to one of the
// plain models below; macros and tests drive the same functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/kyv_types.h"
#include "tables/table_model.h"

namespace kyv {

// ---- New Parametric Table and Insert/Delete Vars ------------------------------------

struct TVarItem {
  std::string Name;
  int32_t Index = 0;  // the variable's index in the current program unit
  bool Selected = false;
  bool operator==(const TVarItem&) const = default;
};

struct TNewTableModel {
  bool InsertMode = false;
  bool TableChoiceEnabled = true;
  // Insert mode from a table pop-up: new variables go after this column.
  int32_t InsertPosition = -1;
  bool ShowArrayVars = false;
  std::vector<TVarItem> VarList;
  std::vector<TVarItem> TableList;
  std::string Caption;
  std::string TableName;              // new mode
  int32_t Runs = 10;                  // new mode
  std::vector<std::string> TableNames;  // insert mode: the tab captions
  int32_t TableChoice = 0;            // insert mode: 0-based tab
  bool UndoMade = false;

  bool OKEnabled() const { return !TableList.empty(); }
  bool AddEnabled() const;
  bool RemoveEnabled() const;
};

inline constexpr int32_t kMaxParametricRuns = 99999;

// Whether the commands may open the dialog: the current program unit has variables.
bool NewTableAvailable();
void NewTableOpen(TNewTableModel& model, bool insertMode, bool tableChoiceEnabled = true,
                  int32_t insertPosition = -1);
// The variables of the current unit not yet in the table list.
void FillVarList(TNewTableModel& model);
void NewTableShowArrayVars(TNewTableModel& model, bool show);
// Moves the selected items between the lists.
void NewTableAdd(TNewTableModel& model);
void NewTableRemove(TNewTableModel& model);
// A drop inside the table list: the item at `from` goes to `to` (clamped).
void NewTableMoveWithin(TNewTableModel& model, int32_t from, int32_t to);
// Insert mode: another tab becomes the displayed table and fills the table list.
void NewTableChooseTable(TNewTableModel& model, int32_t tab);

enum class TNewTableResult { Done, EmptyName, Failed };
TNewTableResult NewTableOK(TNewTableModel& model);
void NewTableCancel(TNewTableModel& model);

// The NEWTABLE macro command: a new Parametric tab of `runs` runs whose
// columns are the variables the caller placed in Tables.ParametricVariables.
bool NewParametricTable(int32_t runs, const std::string& name);

// ---- Insert/Delete Runs, Lookup rows and Lookup columns ----------------------------

enum TPlaceMode : int32_t { pmStart = 0, pmEnd = 1, pmAfter = 2 };

struct TInsertRunsModel {
  int32_t Kind = tkParametric;
  bool Insert = true;
  int32_t Mode = pmStart;
  int32_t After = 1;
  int32_t Count = 1;
  std::vector<std::string> TableNames;
  int32_t TableChoice = 0;  // 0-based tab
  std::string Caption;
  std::string InsertText, DeleteText, AfterText, CountText;
  std::string StartText() const;  // "At top" / "From the top" ("At left" ...)
  std::string EndText() const;
};

enum class TReshapeResult { Done, BadAfter, TableDeleted, Kept, Refused };

void InsertRunsOpen(TInsertRunsModel& model, int32_t kind);
void InsertRunsChooseTable(TInsertRunsModel& model, int32_t tab);
// Insert or delete; deleting every row asks message 416 first.
TReshapeResult InsertRunsOK(TInsertRunsModel& model);
void InsertRunsCancel(TInsertRunsModel& model);

struct TInsertColsModel {
  bool Insert = true;
  int32_t Mode = pmStart;
  int32_t After = 2;
  int32_t Count = 1;
  std::vector<std::string> TableNames;
  int32_t TableChoice = 0;
  std::string StartText() const;
  std::string EndText() const;
};

void InsertColsOpen(TInsertColsModel& model);
void InsertColsChooseTable(TInsertColsModel& model, int32_t tab);
TReshapeResult InsertColsOK(TInsertColsModel& model);

inline constexpr int32_t kMaxLookupColumns = 1000;
// Inserts count columns (count < 0: deletes -count) after column `position`
// (0: before the first) of the displayed Lookup table. 1 done, 0 refused.
int32_t InsertLookupColumns(int32_t position, int32_t count);

// ---- Alter Parametric Table Values --------------------------------------------------

enum TFillMode : int32_t { fmLastValue = 0, fmIncrement = 1, fmMultiplier = 2 };

struct TAlterParametricModel {
  std::vector<std::string> TableNames;
  int32_t TableChoice = 0;         // 0-based tab shown
  int32_t UndoTab = 0;             // 1-based tab the undo copy belongs to
  std::vector<std::string> Columns;
  int32_t Column = 0;              // 0-based, -1 none
  int32_t FirstRun = 1;
  int32_t LastRun = 1;
  bool SetValues = true;
  bool SetValuesEnabled = true;    // false for a string column
  std::string FirstValue;
  std::string IncOrLast;
  int32_t Mode = fmIncrement;
};

void AlterParametricOpen(TAlterParametricModel& model);
void AlterParametricChooseTable(TAlterParametricModel& model, int32_t tab);
void AlterParametricChooseColumn(TAlterParametricModel& model, int32_t column);

enum class TFillFault { None, FirstValue, IncOrLast, NoColumn };
// Apply and OK: reads the fields and fills.
TFillFault AlterParametricApply(TAlterParametricModel& model);
// Puts back the table the undo copy was made of and shows it.
void AlterParametricCancel(TAlterParametricModel& model);

// Fills runs first..last (cut to the table) of a column of the displayed
// Parametric table: a series made entered, or, without setValues, emptied.
// The range becomes the Parametric run range.
bool FillTable(int32_t column, int32_t firstRun, int32_t lastRun, bool setValues, Extended first,
               Extended incOrLast, int32_t mode);

// The value `steps` increments after `first`. Where both have a short
// decimal form the sum is taken in whole units of their last decimal place
// and divided once, so that a series through zero meets 0 and every value
// is the nearest to its decimal one; otherwise first + steps * increment.
Extended SeriesValue(Extended first, Extended increment, int32_t steps);

// ---- Delete Tables ----------------------------------------------------------------------

struct TDeleteTablesModel {
  int32_t Kind = tkParametric;
  std::vector<std::string> Items;  // "n. caption"
  std::vector<bool> Selected;
  int32_t SelectedCount() const;
  std::string Caption() const;
  bool DeleteEnabled() const { return SelectedCount() > 0; }
};

// False when the kind has no table: the dialog ends at once.
bool DeleteTablesOpen(TDeleteTablesModel& model, int32_t kind);
// Deletes the selected tables, last first; the window goes with its last table.
void DeleteTablesApply(const TDeleteTablesModel& model);

// ---- New Lookup Table -------------------------------------------------------------------

inline constexpr int32_t kMaxLookupRows = 9000;

struct TNewLookupModel {
  std::string Title = "Lookup";
  int32_t Columns = 2;
  int32_t Rows = 20;
  bool UndoMade = false;
};

void NewLookupOpen(TNewLookupModel& model);
// False (message 641 shown) for an empty or taken title: the dialog stays.
bool NewLookupOK(TNewLookupModel& model);
void NewLookupCancel(TNewLookupModel& model);

}  // namespace kyv
