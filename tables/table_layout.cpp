// The tab and column changes that the tab and Format dialogs ask of the
// table store.

#include "tables/table_layout.h"

#include <algorithm>

#include "core/app_state.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/program_units.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

// Edits whichever table Tables.Display(kind) shows: tabs are moved, copied or removed as entries
// of the kind's list, columns as owned pointers inside the shown entry, and numbers kept elsewhere
// are rewritten to match. Formatting is a round trip through a TFormatColumnModel:
// FormatColumnOpen fills it, the caption, example and length check read it, and FormatColumnApply
// writes it back, calling MoveColumn last when the position changed. MoveColumn reports its
// old-to-new numbers through this hook, which is skipped while unset.
std::function<void(int32_t kind, const std::vector<int32_t>& newNumbers)> ColumnsRenumberedHook;

namespace {

// Each word ends in a space so that the caller can append "Table" directly; any kind other than
// the first three reads as Integral.
const char* KindWord(int32_t kind) {
  switch (kind) {
    case tkParametric: return "Parametric ";
    case tkLookup: return "Lookup ";
    case tkArrays: return "Arrays ";
    default: return "Integral ";
  }
}

// Takes its argument by value because TrimShortStr trims in place; the caller's string, such as
// the model's title, stays as typed.
std::string Trimmed(std::string text) {
  TrimShortStr(text);
  return text;
}

// The closing step of an edit: the model counts as unsaved, the store refreshes its state for the
// kind, and only then are the window hooks called, each skipped when no window code has set it.
void Changed(int32_t kind) {
  AppState.ModelSaved = false;
  MultipleTableRefresh(kind);
  if (TableViewHooks.TableLoaded) TableViewHooks.TableLoaded(kind);
  if (TableViewHooks.Repaint) TableViewHooks.Repaint(kind);
}

}  // namespace

// ---- Tabs -----------------------------------------------------------------------

std::string TabInfoCaption(int32_t kind, int32_t tabIndex) {
  // tabIndex counts from 0 while the caption counts from 1, so index 0 reads "Table 1".
  return std::string("Information for ") + KindWord(kind) + "Table " + std::to_string(tabIndex + 1);
}

// The title is stored even when no move follows; a position outside 1..count, or equal to the
// current tab, leaves the order alone.
void ApplyTabInfo(int32_t kind, const std::string& title, int32_t position) {
  TTableDisplay& d = Tables.Display(kind);
  if ((kind != tkParametric && kind != tkLookup) || !d.Exists || !d.Shown) return;
  d.Shown->Name = CutToCharacters(title, 255);
  auto& list = Tables.List(static_cast<TTableKind>(kind));
  const int32_t count = static_cast<int32_t>(list.size());
  const int32_t from = d.CurrentTab;
  if (position >= 1 && position <= count && position != from && from >= 1 && from <= count) {
    // Erasing before inserting makes `position` the final place: moving tab 1 of A, B, C to 3
    // leaves B, C, then inserts at index 2 for B, C, A. Only the owning pointer moves, so d.Shown
    // still points to the same entry.
    TableEntryPtr moved = std::move(list[from - 1]);
    list.erase(list.begin() + (from - 1));
    list.insert(list.begin() + (position - 1), std::move(moved));
    int32_t n = 0;
    for (auto& e : list) e->TabNumber = ++n;
    d.CurrentTab = position;
    // Lookup tables are addressed by tab position.
    ReleaseLookupEquationTexts();
  }
  Changed(kind);
}

// Gives up without a copy when RegisterEdit refuses the open cell edit or NewTable fails. The
// source pointer and the counts are taken before NewTable, because afterwards d.Shown is the new
// table.
bool DuplicateTable(int32_t kind) {
  TTableDisplay& d = Tables.Display(kind);
  if ((kind != tkParametric && kind != tkLookup) || !d.Exists || !d.Shown) return false;
  if (!RegisterEdit(kind)) return false;
  MultipleTableRefresh(kind);
  const TTableEntry* source = d.Shown;
  const int32_t rows = Tables.TableRows[kind];
  const int32_t cols = Tables.TableCols[kind];
  if (!NewTable(kind, rows, cols, CutToCharacters(source->Name + " (copy)", 255),
                Tables.ParametricVariables))
    return false;
  TTableEntry* copy = d.Shown;
  for (int32_t i = 0; i < cols && i < static_cast<int32_t>(source->Columns.size()); ++i) {
    const TTableColumn& s = *source->Columns[i];
    TTableColumn& c = *copy->Columns[i];
    c.Width = s.Width;
    c.Header = s.Header;
    // Stops at the shortest of the three lengths, so neither vector is overrun. With 10 rows,
    // indices 0 to 9 are copied and index 10, the Sum row's entry, is left out.
    const int32_t n = std::min({rows, s.ValueCount(), c.ValueCount()});
    std::copy_n(s.Values.begin(), n, c.Values.begin());
    std::copy_n(s.Entered.begin(), n, c.Entered.begin());
    c.FormatStyle = s.FormatStyle;
    c.FormatDigits = s.FormatDigits;
    c.FormatFlags = s.FormatFlags;
    c.Colour = s.Colour;
    c.IsString = s.IsString;
    c.WidestText = s.WidestText;
    c.AlterMode = s.AlterMode;
    c.AlterRepeat = s.AlterRepeat;
    c.AlterRepeatKind = s.AlterRepeatKind;
    c.AlterRepeatRows = s.AlterRepeatRows;
    c.AlterFirst = s.AlterFirst;
    c.AlterSecond = s.AlterSecond;
    c.SumUncertainty = s.SumUncertainty;
  }
  // Runs to index `rows` inclusive, one entry past the data rows, as far as both tables have one.
  for (int32_t r = 0; r <= rows && r < source->RowInfoCount() && r < copy->RowInfoCount(); ++r)
    copy->RowInfo[r] = source->RowInfo[r];
  copy->WindowHeight = source->WindowHeight;
  copy->WindowWidth = source->WindowWidth;
  // The Sum row was not copied with the values, so it is worked out anew for each column of the
  // copy.
  if (kind == tkParametric && d.SumRows)
    for (const auto& c : copy->Columns) FillSumAvg(c->Number);
  Changed(kind);
  return true;
}

// The undo copy is dropped before the table goes. If the window outlives the deletion, its first
// tab is shown.
void DeleteTab(int32_t kind) {
  TTableDisplay& d = Tables.Display(kind);
  if (!d.Exists) return;
  DisposeUndo(kind);
  DeleteSingleTable(kind, d.CurrentTab);
  AppState.ModelSaved = false;
  if (Tables.Display(kind).Exists) TabControl1Change(kind, 1);
}

// ---- Columns ---------------------------------------------------------------------

std::string FormatColumnCaption(const TFormatColumnModel& m) {
  if (m.Several())
    return "Format Columns " + std::to_string(m.Left) + " to " + std::to_string(m.Right);
  const char* what = m.Kind == tkParametric ? "Format Parametric Table Column "
                     : m.Kind == tkLookup   ? "Format Lookup Table Column "
                     : m.Kind == tkArrays   ? "Format Arrays Window Column "
                                            : "Format Integral Window Column ";
  return what + std::to_string(m.Column);
}

// Auto goes through FormatValue, the other numeric styles through FormatNumber, which keeps the
// trailing zeros; a string column has no number to show.
std::string FormatExample(const TFormatColumnModel& m) {
  if (m.Style == kFormatDlgString) return "Format";
  // The example shows the digits chosen, trailing zeros too.
  const int32_t word = PackDisplayFormat(m.Style, m.Digits);
  return "Format: " + (m.Style == kFormatDlgAuto ? FormatValue(word, m.Example)
                                                 : FormatNumber(word, m.Example));
}

// Returns false with the model untouched when the column does not exist; otherwise the model is
// reset first, so nothing remains from an earlier opening.
bool FormatColumnOpen(TFormatColumnModel& m, int32_t kind, int32_t column, TTableRect sel,
                      int32_t width) {
  TTableColumn* c = DisplayedColumn(kind, column);
  if (!c) return false;
  m = TFormatColumnModel{};
  m.Kind = kind;
  m.Column = column;
  m.Left = m.Right = column;
  const int32_t cols = Tables.TableCols[kind];
  // The empty selection has top -1 and fails this test, leaving Left and Right at the clicked
  // column. A right edge past the table is cut back: columns 2 to 9 of a six-column table become 2
  // to 6.
  if (sel.Right > sel.Left && sel.Left >= 1 && sel.Top >= 1) {
    m.Left = sel.Left;
    m.Right = std::min(sel.Right, cols);
  }
  const int32_t word = ColumnFormatWord(kind, *c);
  m.Style = FormatStyle(word);
  // A style the dialog has no code for is shown as exponential.
  if (m.Style != kFormatDlgFixed && m.Style != kFormatDlgAuto && m.Style != kFormatDlgString)
    m.Style = kFormatDlgExponential;
  m.Digits = std::clamp(FormatDigits(word), 0, 9);
  m.Flags = c->FormatFlags;
  m.Colour = std::clamp(c->Colour, 0, kTableColourCount - 1);
  m.Width = m.OldWidth = width;
  std::string units;
  ColumnHeaderInfo(kind, *c, m.Title, units);
  // The model holds units bare, so "[kPa]" becomes "kPa"; FormatColumnApply puts the brackets back
  // into Lookup and Arrays headers.
  if (units.size() >= 2 && units.front() == '[' && units.back() == ']')
    units = units.substr(1, units.size() - 2);
  m.Units = units;
  m.Position = column;
  m.LastColumn = cols;
  // The example is the first data row's value; with an empty cell or a string column the model's
  // default number stays.
  const Extended v = c->ValueCount() > 0 ? c->Values[0] : EmptyValue;
  bool found = false;
  if (v != EmptyValue && !StrVarType(kind, column, found)) m.Example = v;
  return true;
}

// With units, the CR and two brackets take 3 of the header's 30 characters, leaving 27.
int32_t FormatHeaderLimit(const TFormatColumnModel& m) { return m.Units.empty() ? 30 : 27; }

// Measures the title trimmed, as FormatColumnApply stores it. A title of 20 characters with units
// of 8 makes 28, over the limit of 27; without units, a title of 30 still fits.
bool FormatHeaderTooLong(const TFormatColumnModel& m) {
  if (m.Kind != tkLookup || m.Several()) return false;
  return TextCharacterCount(Trimmed(m.Title)) + TextCharacterCount(m.Units) >
         static_cast<std::size_t>(FormatHeaderLimit(m));
}

void FormatColumnApply(const TFormatColumnModel& m, bool& widthsChanged) {
  widthsChanged = false;
  const int32_t kind = m.Kind;
  TTableColumn* clicked = DisplayedColumn(kind, m.Column);
  if (!clicked) return;
  const uint8_t style = static_cast<uint8_t>(m.Style);
  const uint8_t digits = static_cast<uint8_t>(m.Digits);
  // Only a width that differs from the opening one is applied, so formatting several columns
  // without touching the width keeps their individual widths.
  const bool widthGiven = m.Width != m.OldWidth && m.Width >= 1;
  // `units` is true only for a single column; a format over several columns leaves the units of
  // their variables as they are.
  auto formatOne = [&](TTableColumn& c, bool units) {
    c.FormatStyle = style;
    c.FormatDigits = digits;
    c.FormatFlags = static_cast<uint8_t>(m.Flags);
    c.Colour = m.Colour;
    if (kind == tkLookup) c.IsString = style == kFormatDlgString ? 1 : 0;
    if (widthGiven) {
      c.Width = m.Width;
      widthsChanged = true;
    }
    if (kind == tkParametric || kind == tkIntegral) {
      // These columns stand for a main-program variable, so its own format is set along with the
      // column's.
      if (TVariableRecord* v = MainVariable(c.Variable)) {
        v->Format = style;
        v->Digits = digits;
        if (units) {
          v->Units = CutToCharacters(m.Units, 30);
          v->UnitsTaken = 0;
        }
      }
    } else if (kind == tkArrays) {
      // An Arrays column stands for many variables: each one in the current unit carrying this
      // column's number takes the format.
      if (TProgramUnit* unit = Model.CurrentProgramUnit)
        for (auto& v : unit->Variables)
          if (v->ArrayNumber == c.Number) {
            v->Format = style;
            v->Digits = digits;
            if (units) {
              v->Units = CutToCharacters(m.Units, 30);
              v->UnitsTaken = 0;
            }
          }
    }
  };
  if (m.Several()) {
    for (int32_t col = m.Left; col <= m.Right; ++col)
      if (TTableColumn* c = DisplayedColumn(kind, col)) formatOne(*c, false);
  } else {
    formatOne(*clicked, true);
    const std::string title = Trimmed(m.Title);
    if (kind == tkLookup) {
      clicked->Header =
          CutToCharacters(m.Units.empty() ? title : title + "\r[" + m.Units + "]", 30);
      ReleaseLookupEquationTexts();
    } else if (kind == tkArrays) {
      // Unlike a Lookup header, this one keeps the CR even when there are no units.
      clicked->Header =
          CutToCharacters(title + "\r" + (m.Units.empty() ? "" : "[" + m.Units + "]"), 30);
    }
    // The move comes last, since it renumbers the columns that the steps above find by number.
    if (m.Position != m.Column && m.Position >= 1) MoveColumn(kind, m.Column, m.Position);
  }
  Changed(kind);
}

// A `from` outside the table is ignored, but `to` is clamped, so too large a target means the last
// column.
void MoveColumn(int32_t kind, int32_t from, int32_t to) {
  TTableDisplay& d = Tables.Display(kind);
  if (!d.Exists || !d.Shown) return;
  auto& cols = d.Shown->Columns;
  const int32_t n = static_cast<int32_t>(cols.size());
  if (from < 1 || from > n) return;
  to = std::clamp(to, 1, n);
  if (to == from) return;
  TableColumnPtr moved = std::move(cols[from - 1]);
  cols.erase(cols.begin() + (from - 1));
  cols.insert(cols.begin() + (to - 1), std::move(moved));
  // Old number -> new number, for whatever refers to columns by number.
  std::vector<int32_t> newNumbers(n + 1, 0);
  // c.Number still holds the old number here and must be read before it is overwritten. Moving
  // column 1 of 4 to 3 gives the order 2, 3, 1, 4, hence newNumbers[1] = 3, [2] = 1, [3] = 2 and
  // [4] = 4.
  for (int32_t i = 0; i < n; ++i) {
    TTableColumn& c = *cols[i];
    newNumbers[c.Number] = i + 1;
    // For these kinds Variable is the column number and must follow the position; the former one
    // is kept in Mark. Parametric and Integral columns keep their bound variable.
    if (kind == tkLookup || kind == tkArrays) {
      c.Mark = c.Variable;
      c.Variable = i + 1;
    }
    c.Number = i + 1;
  }
  if (kind == tkParametric) {
    // This list runs parallel to the columns, so it is rebuilt in the new order.
    Tables.ParametricVariables.clear();
    for (const auto& c : cols) Tables.ParametricVariables.push_back(static_cast<int16_t>(c->Variable));
    // A table integral keeps to its column wherever that column goes.
    if (TProgramUnit* main = Model.MainProgramUnit)
      for (TEquationRecord* e = main->FirstEquation.get(); e; e = e->Next.get())
        for (auto& integral : e->Extras().Integrals)
          if (integral && integral->ParametricColumn >= 1 && integral->ParametricColumn <= n)
            integral->ParametricColumn = newNumbers[integral->ParametricColumn];
  }
  // Array variables find their column by number; numbers outside 1..n are left alone, which also
  // keeps the lookup within newNumbers.
  if (kind == tkArrays)
    if (TProgramUnit* unit = Model.CurrentProgramUnit)
      for (auto& v : unit->Variables)
        if (v->ArrayNumber >= 1 && v->ArrayNumber <= n)
          v->ArrayNumber = static_cast<int16_t>(newNumbers[v->ArrayNumber]);
  // Called once the columns and variables carry their new numbers.
  if ((kind == tkLookup || kind == tkArrays) && ColumnsRenumberedHook)
    ColumnsRenumberedHook(kind, newNumbers);
  if (kind == tkParametric) ReleaseTableValueEquationTexts();
  if (kind == tkLookup) ReleaseLookupEquationTexts();
  AppState.ModelSaved = false;
}

}  // namespace kyv
