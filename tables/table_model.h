// The tables of a model as the engine keeps them: the four kinds (Parametric,
// Lookup, Arrays, Integral), each shown in one table window, their tabs, and
// the state of the table each window displays. The windows only draw these
// records and hand the user's edits to the cell services (table_cells.h), so
// table runs, LOOKUP and macros work the same with no window at all.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/kyv_types.h"
#include "core/output_choice.h"

namespace kyv {

enum TTableKind : int32_t { tkParametric = 1, tkLookup = 2, tkArrays = 3, tkIntegral = 4 };

// The window slot of a kind (4, 6, 8, 10) and back; 0 for anything else.
int32_t TableKindToWindowSlot(int32_t kind);
int32_t WindowSlotToTableKind(int32_t slot);

// TableRows of a kind without a window.
inline constexpr int32_t kNoTableRows = -10;

// Background colour indices 0-7 of rows and columns.
inline constexpr int32_t kTableColourCount = 8;

// One column of one table.
struct TTableColumn {
  int32_t Number = 0;      // 1-based position in its table
  // Parametric and Integral: the bound main-program variable; Lookup and
  // Arrays: the column number.
  int32_t Variable = 0;
  int32_t Width = 0;       // pixels, taken from the grid by the store
  // Lookup and Arrays: the name, or the name, CR and "[units]"; Parametric
  // and Integral: the variable's name. At most 30 characters.
  std::string Header;
  // Entry i-1 holds data row i; entry RowCount the Sum row; one spare.
  std::vector<Extended> Values;
  std::vector<uint8_t> Entered;  // 1: the user entered the cell
  uint8_t FormatStyle = 3;
  uint8_t FormatDigits = 4;
  uint8_t FormatFlags = 0;
  int32_t Mark = 0;
  int32_t Colour = 0;      // background colour index 0-7
  uint8_t IsString = 0;
  int32_t WidestText = 25;
  uint8_t AlterMode = 0;
  // Integral table: one value block per tab.
  std::vector<std::vector<Extended>> PageValues;
  int32_t StoredVariable = 0;
  uint8_t AlterRepeat = 0;
  int32_t AlterRepeatKind = 0;
  int32_t AlterRepeatRows = 10;
  Extended AlterFirst = 0;
  Extended AlterSecond = 1;
  Extended SumUncertainty = 0;

  int32_t ValueCount() const { return static_cast<int32_t>(Values.size()); }
};

using TableColumnPtr = std::unique_ptr<TTableColumn>;

// One entry of a table's row information: a border under the row and a
// background colour index (-1 none, else 0-7).
struct TRowInfo {
  uint8_t Border = 0;
  uint8_t Spare = 0;
  int16_t Colour = -1;
};

// The header of one table (one tab). Its 643-byte image is part of the model
// file (WriteTableEntryImage, ReadTableEntryImage).
struct TTableEntry {
  static constexpr int kImageSize = 643;

  int32_t TabNumber = 0;
  int32_t RowCount = 0;
  int32_t ColCount = 0;
  int32_t GridRowCount = 0;
  int32_t GridColCount = 0;
  int32_t SumRows = 0;
  int32_t LeftCol = 1;
  int32_t TopRow = 1;
  int32_t WindowHeight = 0;
  int32_t WindowWidth = 0;
  std::string Name;          // at most 255 characters; the tab caption
  std::string SourceFile;    // a Lookup table's file
  std::array<int32_t, 4> Selection{};  // left, top, right, bottom in grid cells
  int32_t EditCol = -1;
  int32_t EditRow = -1;
  int32_t FirstRun = 1;
  int32_t LastRun = 0;
  double SourceFileDate = 0; // day-count date-time of SourceFile
  // The columns in order (the chain), and one row-information entry per row.
  std::vector<TableColumnPtr> Columns;
  std::vector<TRowInfo> RowInfo;
  // The image last read: its undefined and reserved bytes are written back
  // as they came, so that a stored table is rewritten byte for byte.
  std::array<uint8_t, kImageSize> Image{};
  // Chosen for printing and the report.
  TOutputChoice Output;

  int32_t RowInfoCount() const { return static_cast<int32_t>(RowInfo.size()); }
};

using TableEntryPtr = std::unique_ptr<TTableEntry>;

std::array<uint8_t, TTableEntry::kImageSize> WriteTableEntryImage(const TTableEntry& entry);
// Fills the entry's stored fields from an image; columns and rows are the body's.
void ReadTableEntryImage(const uint8_t* image, TTableEntry& entry);

// What a table window shows: the displayed table and the window's own state.
struct TTableDisplay {
  bool Exists = false;       // the kind has its window
  // Arrays and Integral windows hold one table of their own.
  TableEntryPtr OwnTable;
  TTableEntry* Shown = nullptr;
  int32_t CurrentTab = 0;
  int32_t SumRows = 0;
  // The cell being edited (grid coordinates, -1 none), its text, whether the
  // last commit of it was refused and whether it lies in a string column.
  int32_t EditRow = -1;
  int32_t EditCol = -1;
  std::string EditText;
  Extended PendingValue = EmptyValue;
  bool EditRejected = false;
  bool EditIsString = false;
  // When the last refused entry was reported in a box, and whether that box
  // is up.
  bool RefusalReported = false;
  uint32_t LastRefusalTick = 0;
  bool RefusalShowing = false;
  // Parametric: one uncertainty per run, empty when none was propagated.
  std::vector<Extended> RunUncertainties;
  // Integral: tab index i shows run i + offset.
  int32_t IntegralTabOffset = 0;
};

struct TTableState {
  // The tabs of the Parametric and Lookup windows, indexed by kind - 1, in
  // tab order. A Lookup table is addressed by equations through its tab
  // position, so changing the tabs' order or names changes what such codes
  // mean.
  std::array<std::vector<TableEntryPtr>, 4> TableLists;
  // Data rows and columns of the table each kind's window displays, by kind
  // (entry 0 unused).
  std::array<int32_t, 5> TableRows{kNoTableRows, kNoTableRows, kNoTableRows, kNoTableRows,
                                   kNoTableRows};
  std::array<int32_t, 5> TableCols{};
  int32_t NewTableKind = 0;
  // The variable of each column of the displayed Parametric table, columns 1..n.
  std::vector<int16_t> ParametricVariables;
  // First and last run of the displayed Parametric table.
  std::array<int32_t, 2> ParametricRunRange{0, 0};
  // The smallest first index of the arrays the Arrays table shows.
  int32_t LowestArrayIndex = 0;
  bool NewTableSetupActive = false;
  std::array<TTableDisplay, 5> Displays;

  std::vector<TableEntryPtr>& List(TTableKind kind) { return TableLists[kind - 1]; }
  TTableDisplay& Display(int32_t kind) { return Displays[kind]; }
};

extern TTableState Tables;

// What the engine asks of the table windows; each is set by the window code
// and skipped while unset, so that the engine runs without windows.
struct TTableViewHooks {
  // The kind's window was made, or is to be freed.
  std::function<void(int32_t kind)> WindowCreated;
  std::function<void(int32_t kind)> WindowDisposed;
  // Copies the grid's scroll position, selection, size and column widths
  // into the displayed entry before it is stored.
  std::function<void(int32_t kind)> StoreGridState;
  // The displayed table changed (new tab, new counts): the grid follows.
  std::function<void(int32_t kind)> TableLoaded;
  std::function<void(int32_t kind)> Repaint;
  // A refused entry: the grid selects that cell and scrolls it into view.
  std::function<void(int32_t kind, int32_t row, int32_t column)> SelectCell;
  // Arrays table: the window's place before the rebuild, then shown (and
  // brought forward) or hidden.
  std::function<void(int32_t kind, bool show)> PlaceWindow;
  // The save-and-append question: the file name, empty when cancelled, and
  // whether to append.
  std::function<bool(const std::string& caption, std::string& fileName, bool& append)>
      AskSaveAppend;
};

extern TTableViewHooks TableViewHooks;

// Disposes every table of the model and the table windows.
void DisposeTableWindows();

struct TProgramUnit;

// Which variables of the unit belong to the current model, by index - 1: the
// ones the compiled equations use (they have a place among the unknowns) and
// the columns of the Parametric tables. A variable only a deleted equation
// used has neither: the table dialogs do not offer it and a model file leaves
// it out.
std::vector<bool> ModelVariableMarks(const TProgramUnit& unit);

// The table code a table name gives now, without loading anything: an open
// Lookup tab, the Parametric table or a loaded file; 0 for none of them.
int32_t CurrentTableCode(std::string_view name);

}  // namespace kyv
