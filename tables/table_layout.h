// Changes to a table's tabs and columns that the tab and Format dialogs
// ask for: renaming, moving, duplicating and deleting a tab; a column's
// format, colour, width and header; moving a column.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tables/table_edit.h"

namespace kyv {

// ---- Tabs -----------------------------------------------------------------------

// The tab dialog's caption: "Information for Parametric Table 2".
std::string TabInfoCaption(int32_t kind, int32_t tabIndex);

// OK of the tab dialog for the displayed tab: its new title and, when
// `position` names another tab, the move there.
void ApplyTabInfo(int32_t kind, const std::string& title, int32_t position);

// A copy of the displayed table as a new last tab named name + " (copy)".
bool DuplicateTable(int32_t kind);

// Deletes the displayed table; the last one takes the window.
void DeleteTab(int32_t kind);

// ---- Columns ---------------------------------------------------------------------

// Style codes of the Format dialog (and of a column's FormatStyle).
inline constexpr int32_t kFormatDlgExponential = 0;
inline constexpr int32_t kFormatDlgFixed = 1;
inline constexpr int32_t kFormatDlgAuto = 3;
inline constexpr int32_t kFormatDlgString = 4;

struct TFormatColumnModel {
  int32_t Kind = 0;
  int32_t Column = 0;          // the column of the click
  int32_t Left = 0;            // several columns: the selection's columns
  int32_t Right = 0;
  int32_t Style = kFormatDlgAuto;
  int32_t Digits = 4;
  int32_t Flags = 0;
  int32_t Colour = 0;
  int32_t Width = 0;
  int32_t OldWidth = 0;
  std::string Title;
  std::string Units;           // without brackets
  int32_t Position = 0;        // the column's new number
  int32_t LastColumn = 0;
  Extended Example = 987.654321L;

  bool Several() const { return Right > Left; }
};

// The dialog's caption for the model's kind and columns.
std::string FormatColumnCaption(const TFormatColumnModel& model);

// "Format: 9.877E+02" as the dialog shows the style chosen.
std::string FormatExample(const TFormatColumnModel& model);

// Fills the model for a column of the displayed table (and the selected
// columns when the selection spans several whole columns).
bool FormatColumnOpen(TFormatColumnModel& model, int32_t kind, int32_t column,
                      TTableRect selection, int32_t width);

// The most characters of title and units together that a Lookup header
// holds whole: it stores the units as CR "[units]" and keeps 30 characters.
int32_t FormatHeaderLimit(const TFormatColumnModel& model);
// A Lookup header longer than that asks first (message 578).
bool FormatHeaderTooLong(const TFormatColumnModel& model);

// OK: format, colour and width for each column; one column also takes its
// header and may move. Widths go to the columns' Width; `widthsChanged` is
// set when any changed.
void FormatColumnApply(const TFormatColumnModel& model, bool& widthsChanged);

// Moves a column to position `to`, renumbers the columns and what refers
// to them, and releases the equation texts that address columns.
void MoveColumn(int32_t kind, int32_t from, int32_t to);

// Called with the old-to-new column numbers (index = old number) after a
// move; the plot code renumbers its curves' column references.
extern std::function<void(int32_t kind, const std::vector<int32_t>& newNumbers)>
    ColumnsRenumberedHook;

}  // namespace kyv
