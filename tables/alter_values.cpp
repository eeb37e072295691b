// Alter Values of a table column: the suggested values of each mode and the
// series written into a range of rows, for the dialog and macros.

#include "tables/alter_values.h"

#include <algorithm>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/number_format.h"
#include "model/program_units.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Suggests, writes or clears a series in a column, with one TAlterValuesModel passing through the
// stages. AlterValuesOpen fills it from the column and the selection, AlterValuesModeChanged
// renews the second value, and AlterValuesApply writes the cells and stores the settings in the
// column, where the next open finds them. Numbers travel as text in the column's format, so a
// suggestion accepted unchanged is applied with its displayed rounding.
std::string Shown(int32_t format, Extended v) { return FormatValue(format, v); }

// Rows count from 1 and Values from 0. A row outside the column reads as EmptyValue, so callers
// may ask for first + 1 at the end of the column.
Extended RowValue(const TTableColumn& c, int32_t row) {
  return row >= 1 && row <= c.ValueCount() ? c.Values[row - 1] : EmptyValue;
}

// The second value the table suggests for a mode; empty when the rows used are empty.
std::string Suggestion(const TTableColumn& c, int32_t format, int32_t mode, int32_t first,
                       int32_t last) {
  const Extended a = RowValue(c, first);
  const Extended b = RowValue(c, first + 1);
  switch (mode) {
    case amIncrement:
      if (a != EmptyValue && b != EmptyValue) return Shown(format, b - a);
      break;
    case amMultiplier:
      // Rows holding 2 and 6 suggest the increment 4 or the multiplier 3; a first value of 0 has
      // no ratio and gives no suggestion.
      if (a != EmptyValue && b != EmptyValue && a != 0) return Shown(format, b / a);
      break;
    default:
      if (RowValue(c, last) != EmptyValue) return Shown(format, RowValue(c, last));
      break;
  }
  return {};
}

bool ReadNumber(const std::string& text, Extended& value) {
  int32_t errorPos = 0;
  StrToFloatLocale(text, value, errorPos);
  return errorPos == 0;
}

}  // namespace

bool AlterValuesOpen(TAlterValuesModel& m, int32_t kind, int32_t column, TTableRect sel,
                     int32_t gridRows) {
  TTableColumn* c = DisplayedColumn(kind, column);
  bool found = false;
  // The test for a missing column must come first, and both refusals leave the caller's model
  // untouched.
  if (!c || StrVarType(kind, column, found)) return false;
  m = TAlterValuesModel{};
  m.Kind = kind;
  m.Column = column;
  std::string name;
  ColumnHeaderInfo(kind, *c, name, m.Units);
  m.Caption = name + ":  Column " + std::to_string(column);
  const int32_t rows = std::max(Tables.TableRows[kind], 1);
  m.MaxRow = rows;
  m.FirstRow = 1;
  m.LastRow = rows;
  // A selection one row high counts as the whole grid, so a single marked cell offers the full
  // column.
  if (sel.Top == sel.Bottom) {
    sel.Top = 1;
    sel.Bottom = gridRows;
  }
  if (sel.Left == column && sel.Right == column) {
    m.FirstRow = std::max(sel.Top, 1);
    // With 10 rows in the table, a selection of rows 3 to 20 gives the range 3 to 10.
    if (sel.Bottom > sel.Top) m.LastRow = std::min(sel.Bottom, rows);
  }
  m.Mode = std::clamp<int32_t>(c->AlterMode, amLastValue, amMultiplier);
  const int32_t format = ColumnFormatWord(kind, *c);
  const Extended v = RowValue(*c, m.FirstRow);
  if (v != EmptyValue && !c->AlterRepeat) {
    m.FirstValue = Shown(format, v);
    m.IncOrLast = Suggestion(*c, format, m.Mode, m.FirstRow, m.LastRow);
  }
  // A remembered pattern brings back its own two numbers in place of suggestions from the cells.
  if (c->AlterRepeat) {
    m.Pattern = true;
    m.PatternKind = std::clamp<int32_t>(c->AlterRepeatKind, apRepeat, apApply);
    m.PatternRows = std::max(c->AlterRepeatRows, 2);
    m.FirstValue = Shown(format, c->AlterFirst);
    m.IncOrLast = Shown(format, c->AlterSecond);
  }
  return true;
}

void AlterValuesModeChanged(TAlterValuesModel& m) {
  if (m.Pattern) return;
  const TTableColumn* c = DisplayedColumn(m.Kind, m.Column);
  if (!c) return;
  const std::string s = Suggestion(*c, ColumnFormatWord(m.Kind, *c), m.Mode, 1,
                                   std::max(Tables.TableRows[m.Kind], 1));
  // Without a suggestion the text already in the edit stays.
  if (!s.empty()) m.IncOrLast = s;
}

TAlterFault AlterValuesApply(const TAlterValuesModel& m) {
  TTableColumn* c = DisplayedColumn(m.Kind, m.Column);
  if (!c) return TAlterFault::None;
  const int32_t a = m.FirstRow;
  const int32_t b = std::min(m.LastRow, c->ValueCount() - 1);
  Extended F = 0, S = 0;
  if (m.SetValues) {
    // Both texts are read before the column changes, so a fault returns with its cells and
    // settings as they were.
    if (!ReadNumber(m.FirstValue, F)) return TAlterFault::FirstValue;
    if (!ReadNumber(m.IncOrLast, S)) return TAlterFault::IncOrLast;
  }
  c->AlterMode = static_cast<uint8_t>(m.Mode);
  const bool parametric = m.Kind == tkParametric;
  const int32_t tab = Tables.Display(m.Kind).CurrentTab;
  if (!m.SetValues) {
    for (int32_t i = std::max(a, 1); i <= b; ++i) {
      c->Values[i - 1] = EmptyValue;
      c->Entered[i - 1] = 0;
      if (parametric) ClearTableRun(tab, i);
    }
  } else {
    const int32_t N = std::max(m.PatternRows, 2);
    // For an increment or a multiplier S is the step itself; a last value has its step derived
    // below.
    Extended d = S;
    if (m.Mode == amLastValue) {
      if (m.Pattern && m.PatternKind == apRepeat) {
        // The N rows of one pattern include both ends: F = 0, S = 9 and N = 4 give d = 3 and the
        // rows 0, 3, 6, 9, 0, 3.
        d = (S - F) / (N - 1);
      } else if (m.Pattern) {
        // A range shorter than the pattern never reaches a second step.
        const int32_t steps = a < b ? (b - a) / N : 0;
        // Rows 1 to 10 with N = 3 hold 9 / 3 = 3 steps, so F = 0 and S = 6 give 0, 0, 0, 2, 2, 2,
        // 4, 4, 4, 6.
        d = steps > 0 ? (S - F) / steps : 0;
      } else {
        d = a < b ? (S - F) / (b - a) : S - F;
      }
    }
    const bool multiply = m.Mode == amMultiplier;
    // Added steps are counted and applied once (F + k * d), so a series through 0 meets 0
    // rather than the round-off of k additions.
    Extended v = F;
    int32_t steps = 0;
    int32_t count = 0;
    for (int32_t i = std::max(a, 1); i <= b; ++i) {
      c->Values[i - 1] = multiply ? v : F + steps * d;
      c->Entered[i - 1] = 1;
      ++count;
      if (parametric) ClearTableRun(tab, i);
      if (m.Pattern && m.PatternKind == apApply) {
        if (count == N) {
          if (multiply) v = v * d;
          ++steps;
          count = 0;
        }
        continue;
      }
      // The repeat is set one step before its start because the shared advance below still runs:
      // steps goes from -1 to 0. F = 1 with multiplier 2 and N = 3 writes 1, 2, 4, 1, 2, 4.
      if (m.Pattern && count == N) {
        if (multiply) v = F / d;
        steps = -1;
        count = 0;
      }
      if (multiply) v = v * d;
      ++steps;
    }
  }
  if (parametric && Automation.MacroRecording) {
    const TTableEntry* e = Tables.Display(m.Kind).Shown;
    std::string name, units;
    ColumnHeaderInfo(m.Kind, *c, name, units);
    std::string line = "AlterValues  '" + (e ? e->Name : std::string()) + "'  " + name +
                       "  Rows=" + std::to_string(a) + ".." + std::to_string(m.LastRow) + "  ";
    if (!m.SetValues)
      line += "Clear ";
    else
      line += "First=" + m.FirstValue + " " +
              (m.Mode == amIncrement ? "Inc=" : m.Mode == amMultiplier ? "Mult=" : "Last=") +
              m.IncOrLast;
    RecordMacroLine(line);
  }
  if (m.Pattern) {
    // Clearing skipped the reads above, so the numbers the column is to remember are read here.
    if (!m.SetValues) {
      ReadNumber(m.FirstValue, F);
      ReadNumber(m.IncOrLast, S);
    }
    c->AlterRepeat = 1;
    c->AlterRepeatKind = m.PatternKind;
    c->AlterRepeatRows = m.PatternRows;
    c->AlterFirst = F;
    c->AlterSecond = S;
  } else {
    c->AlterRepeat = 0;
  }
  // The sums are taken after the cells have their new values.
  if (parametric && Tables.Display(m.Kind).SumRows > 0) FillSumAvg(m.Column);
  if (TableViewHooks.Repaint) TableViewHooks.Repaint(m.Kind);
  AppState.ModelSaved = false;
  return TAlterFault::None;
}

}  // namespace kyv
