// The Integral table written while an integration steps, and INTEGRALVALUE,
// which reads between its rows.

#include "solver/integral_table.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/number_format.h"
#include "core/text_letters.h"
#include "model/integration_records.h"
#include "model/program_units.h"
#include "model/variable_record.h"
#include "solver/evaluation.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Fills a table with one row per output interval while an integration steps, and answers lookups
// by linear interpolation between those rows. BuildIntegralTable makes the columns and remembers
// the slot, SizeIntegralTable then fixes the range and writes row 1, and RecordIntegralTableRows
// adds rows after each step and trims the table at the end. They share Run, which holds the
// progress, and the table store, which holds the cells. Sizing and recording do nothing unless
// IntegralTableSlot finds that the stored table still belongs to the slot, so building must come
// first.
constexpr int32_t kRowsWithAutomaticSteps = 101;
constexpr int32_t kRowsSizedAhead = 10001;
// An output interval far smaller than the range would ask for more rows
// than memory holds; rows beyond this are not written.
constexpr int32_t kMostRows = 1000000;

// How the integration of the table's slot has filled the table so far.
struct TIntegralTableRun {
  // 1-based; 0 while no table has been built.
  int32_t Slot = 0;
  Extended Start = 0;
  Extended End = 0;
  Extended Interval = 0;  // 0: a row for every step
  // Highest row filled so far. It can be far below the table's row count, which is sized ahead of
  // the steps.
  int32_t RowsWritten = 0;
  // The abscissa of the last stored values, and those values by column.
  Extended LastX = 0;
  // Element 0 is the abscissa, because column 0 holds the integration variable.
  std::vector<Extended> LastValues;
  // Working rows, kept to spare an allocation per step.
  std::vector<Extended> Current;
  std::vector<Extended> Row;
};

TIntegralTableRun Run;

TTableEntry* Table() {
  TTableDisplay& d = Tables.Display(tkIntegral);
  return d.Exists ? d.Shown : nullptr;
}

// A slot without columns gives null, so callers may read Columns[0] of the result without a
// further test.
const TIntegrationVariable* RequestedSlot() {
  const TProgramUnit* main = Model.MainProgramUnit;
  if (!main || Run.Slot < 1 || Run.Slot > kIntegrationSlots) return nullptr;
  const TIntegrationVariable& s = main->IntegrationVariables[Run.Slot - 1];
  return s.ColumnCount > 0 && !s.Columns.empty() ? &s : nullptr;
}

// An index with no variable yields EmptyValue, so its cell stays empty.
Extended VariableValue(int32_t index) {
  const TVariableRecord* v = MainVariable(index);
  return v ? v->Value : EmptyValue;
}

int32_t TableRowCount() { return std::max(Tables.TableRows[tkIntegral], 0); }

// Room for `rows` data rows; cells added are empty.
void SetRowCount(TTableEntry& table, int32_t rows) {
  for (auto& c : table.Columns) {
    // Resizing keeps the values already stored and also shrinks, which the trim at the end relies
    // on. Two spare cells follow the rows: 11 rows give 13 cells.
    c->Values.resize(static_cast<std::size_t>(rows) + 2, EmptyValue);
    c->Entered.resize(static_cast<std::size_t>(rows) + 2, 1);
  }
  Tables.TableRows[tkIntegral] = rows;
  table.RowCount = rows;
  table.GridRowCount = rows + 1;
  ManageRowInfo(table, table.GridRowCount);
}

// Rows count from 1 and are stored from index 0. Columns without a value in `values` are left as
// they are.
void WriteRow(TTableEntry& table, int32_t row, const std::vector<Extended>& values) {
  if (row > kMostRows) return;
  // Doubling spares a resize for every added row: asking for row 10002 of a 10001-row table makes
  // 20002 rows. The cap cannot fall below `row`, because larger rows have already returned.
  if (row > TableRowCount()) SetRowCount(table, std::min(std::max(row, TableRowCount() * 2), kMostRows));
  for (std::size_t i = 0; i < table.Columns.size() && i < values.size(); ++i)
    table.Columns[i]->Values[static_cast<std::size_t>(row) - 1] = values[i];
  // Rewriting an earlier row must not lower the count.
  Run.RowsWritten = std::max(Run.RowsWritten, row);
}

void CurrentValues(const TTableEntry& table, std::vector<Extended>& out) {
  out.resize(table.Columns.size());
  for (std::size_t i = 0; i < table.Columns.size(); ++i)
    out[i] = VariableValue(table.Columns[i]->Variable);
}

void Refresh() {
  if (TableViewHooks.TableLoaded) TableViewHooks.TableLoaded(tkIntegral);
}

}  // namespace

// Run and the old table are cleared before the checks, so a refused slot leaves no stale table
// behind.
void BuildIntegralTable(int32_t slot) {
  Run = TIntegralTableRun{};
  DisposeAll(tkIntegral);
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main || slot < 1 || slot > kIntegrationSlots) return;
  const TIntegrationVariable& s = main->IntegrationVariables[slot - 1];
  if (s.Columns.empty()) return;
  Tables.TableCols[tkIntegral] = static_cast<int32_t>(s.Columns.size());
  // A provisional size for the new window; SizeIntegralTable replaces it once the limits are
  // known.
  if (Tables.TableRows[tkIntegral] < 2) Tables.TableRows[tkIntegral] = 21;
  if (!CreateTableWindow(tkIntegral, "Integral")) return;
  TTableEntry& table = *Table();
  for (std::size_t i = 0; i < table.Columns.size() && i < s.Columns.size(); ++i) {
    TTableColumn& c = *table.Columns[i];
    c.Variable = s.Columns[i];
    if (const TVariableRecord* v = MainVariable(c.Variable)) {
      c.Header = CutToCharacters(v->Name, kNameLength);
      c.FormatStyle = v->Format;
      c.FormatDigits = static_cast<uint8_t>(v->Digits);
      c.IsString = v->IsString ? 1 : 0;
    }
  }
  // Set only after the window exists, so that a failed creation leaves the slot at 0.
  Run.Slot = slot;
  Refresh();
}

// Comparing the first column's variable with the slot's detects a stored table that no longer
// matches the one requested.
int32_t IntegralTableSlot() {
  const TTableEntry* table = Table();
  const TIntegrationVariable* s = RequestedSlot();
  if (!table || !s || table->Columns.empty() || table->Columns[0]->Variable != s->Columns[0])
    return 0;
  return Run.Slot;
}

void SizeIntegralTable(const TIntegralTableRange& range) {
  if (IntegralTableSlot() == 0) return;
  const TIntegrationVariable& s = *RequestedSlot();
  TTableEntry& table = *Table();
  Run.Start = range.Start;
  Run.End = range.End;
  // The slot's own output increment takes precedence over the step size. With neither, the
  // interval is 0 and every step makes a row.
  Run.Interval = s.OutputIncrement > 0 ? s.OutputIncrement : std::fabs(range.Step);
  int32_t rows = kRowsWithAutomaticSteps;
  if (Run.Interval > 0) {
    // From 0 to 10 by 0.5 there are 20 intervals and 21 rows; from 0 to 1 by 0.3 the 3.33
    // intervals round up to 4 and give 5 rows. The small amount subtracted below keeps rounding
    // noise from adding a row.
    const Extended intervals = std::fabs(range.End - range.Start) / Run.Interval;
    // Rows beyond these are added as the steps reach them.
    rows = intervals < kRowsSizedAhead ? static_cast<int32_t>(std::ceil(intervals - 1E-9)) + 1
                                       : kRowsSizedAhead;
  }
  // Equal limits would give a single row.
  rows = std::max(rows, 2);
  // Assigning instead of resizing also wipes values left by an earlier integration.
  for (auto& c : table.Columns) {
    c->Values.assign(static_cast<std::size_t>(rows) + 2, EmptyValue);
    c->Entered.assign(static_cast<std::size_t>(rows) + 2, 1);
  }
  SetRowCount(table, rows);
  CurrentValues(table, Run.LastValues);
  Run.LastValues[0] = range.Start;
  WriteRow(table, 1, Run.LastValues);
  Run.LastX = range.Start;
  Run.RowsWritten = 1;
  Refresh();
}

// Compares how many whole intervals x and the last stored point lie from the start, to learn which
// rows the step reached. Rows need SizeIntegralTable to have run, hence the test of RowsWritten.
void RecordIntegralTableRows(const TIntegralTableRange& range, Extended x, bool atEnd) {
  if (IntegralTableSlot() == 0 || Run.RowsWritten < 1) return;
  TTableEntry& table = *Table();
  const Extended x0 = Run.Start;
  const Extended h = Run.Interval;
  std::vector<Extended>& last = Run.LastValues;
  std::vector<Extended>& current = Run.Current;
  CurrentValues(table, current);
  // The first step solves at the lower limit itself. Its solved values replace those that sizing
  // put in row 1 before the solve was finished.
  if (x == x0) {
    WriteRow(table, 1, current);
    last = current;
    Run.LastX = x0;
    return;
  }
  const int32_t lastRow = Run.RowsWritten;
  const Extended lastRowX = table.Columns[0]->Values[static_cast<std::size_t>(lastRow) - 1];
  if (atEnd) {
    // A range that is no whole number of intervals ends with a row of its
    // own; else the last row takes the values of the last solve.
    const bool onLastRow = std::fabs(x - lastRowX) <= std::fabs(range.End - range.Start) * 1E-12;
    WriteRow(table, onLastRow ? lastRow : lastRow + 1, current);
    last = current;
    Run.LastX = x;
    // The table shows the rows written, none left empty.
    SetRowCount(table, std::max(Run.RowsWritten, 2));
    Refresh();
    return;
  }
  if (h <= 0) {
    // A repeated abscissa adds no second row.
    if (x != lastRowX) WriteRow(table, lastRow + 1, current);
    last = current;
    Run.LastX = x;
    return;
  }
  const Extended m = Run.LastX;
  // The 1E-5 counts a point that rounding left just short of a row as having reached it: 2.999999
  // intervals become 3. Limiting before the cast keeps a huge quotient within int32_t.
  const auto intervalsTo = [&](Extended at) {
    return static_cast<int32_t>(std::min<Extended>(std::trunc(std::fabs((at - x0) / h) + 1E-5),
                                                   kMostRows));
  };
  const int32_t e = intervalsTo(x);
  const int32_t f = intervalsTo(m);
  const int32_t n = e + 1;
  // Both points lie in the same interval, so no row is due; only the last point moves on.
  if (n == f + 1) {
    last = current;
    Run.LastX = x;
    return;
  }
  if (n < f + 1) return;
  const Extended direction = range.End >= range.Start ? 1 : -1;
  std::vector<Extended>& row = Run.Row;
  row.resize(current.size());
  // With start 0, interval 0.1, last point 0.25 and x at 0.42, f is 2 and n is 5, so rows 4 and 5
  // are due, at 0.3 and 0.4.
  for (int32_t r = f + 2; r <= n && r <= kMostRows; ++r) {
    // Computed from the row number, so rounding does not build up from row to row. The interval is
    // positive, so direction makes a backward range descend: from 10 by 0.5, row 3 lies at 9.
    const Extended xRow = x0 + direction * static_cast<Extended>(r - 1) * h;
    const bool beyond = (x - m) * direction > 0;
    for (std::size_t i = 0; i < current.size(); ++i)
      row[i] = beyond ? last[i] + (current[i] - last[i]) * (xRow - m) / (x - m) : current[i];
    row[0] = beyond ? xRow : current[0];
    WriteRow(table, r, row);
    last = row;
    Run.LastX = row[0];
  }
}

void StoreIntegralTablePage() {
  TTableEntry* table = IntegralTableSlot() ? Table() : nullptr;
  if (!table) return;
  // The page is a copy; the live values stay for the next run to overwrite.
  for (auto& c : table->Columns) c->PageValues.push_back(c->Values);
  Refresh();
}

void SetIntegralTableFirstRun(int32_t firstRun) {
  if (!Table()) return;
  Tables.Display(tkIntegral).IntegralTabOffset = firstRun;
  Refresh();
}

void RunIntegralValue(TEvaluation& ev) {
  // Three operands lie on the stack, and the result takes the place of the lowest.
  const int32_t slot = ev.Depth - 2;
  ev.Re[slot] = kStoppedAtOnce;
  const Extended a = ev.Re[slot + 1];
  // The variable's index travels on the stack as a real number, so it is rounded back.
  const int32_t variable = static_cast<int32_t>(std::lround(static_cast<double>(ev.Re[slot + 2])));
  const TTableEntry* table = IntegralTableSlot() ? Table() : nullptr;
  if (!table) {
    ev.StopWith(kErrIntegralValueWithoutTable);
    return;
  }
  const TVariableRecord* b = MainVariable(variable);
  const TTableColumn* column = nullptr;
  for (const auto& c : table->Columns)
    if (c->Variable == variable) column = c.get();
  if (!column || !b) {
    ev.StopWith(kErrNotInIntegralTable);
    Err.MessageArgs[0] = b ? b->Name : std::to_string(variable);
    return;
  }
  const TTableColumn& abscissae = *table->Columns[0];
  // Leaves out rows that were sized ahead but not yet written.
  const int32_t rows = std::min(Run.RowsWritten, TableRowCount());
  if (rows < 1) {
    ev.SetRealResult(slot, column->Values[0]);
    return;
  }
  // Multiplying differences by direction lets the same comparisons serve forward and backward
  // ranges.
  const Extended direction = Run.End >= Run.Start ? 1 : -1;
  const TVariableRecord* x = MainVariable(abscissae.Variable);
  const Extended current = x ? x->Value : Run.Start;
  Extended at = a;
  // An abscissa before the start reads as the start.
  if ((at - Run.Start) * direction < 0) at = Run.Start;
  const Extended tolerance = std::fabs(Run.End - Run.Start) * 1E-12;
  // Values past the integration variable's current value are not known yet. The tolerance,
  // relative to the range, forgives rounding.
  if ((at - current) * direction > tolerance) {
    const std::string name = b->Name;
    const std::string xName = x ? x->Name : std::string();
    const std::string value = FormatValue(PackDisplayFormat(b->Format, b->Digits), a);
    ev.StopWith(kErrIntegralValueUndetermined);
    SetError(kErrIntegralValueUndetermined, name, xName, value);
    ev.StopNow = true;
    return;
  }
  // The last row at or before the abscissa; the upper point is the next row,
  // or the variables' current values after the last row.
  int32_t k = 1;
  while (k < rows && (abscissae.Values[static_cast<std::size_t>(k)] - at) * direction <= 0) ++k;
  // With rows at 0, 1 and 2 and an abscissa of 1.5, the search stops at k = 2, so the points are 1
  // and 2. Column values 10 and 20 there give 15.
  const Extended x1 = abscissae.Values[static_cast<std::size_t>(k) - 1];
  const Extended y1 = column->Values[static_cast<std::size_t>(k) - 1];
  const Extended x2 = k < rows ? abscissae.Values[static_cast<std::size_t>(k)] : current;
  const Extended y2 = k < rows ? column->Values[static_cast<std::size_t>(k)] : b->Value;
  // The points coincide when the last row lies at the current value; the row's value is then
  // returned without dividing by zero.
  ev.SetRealResult(slot, x2 == x1 ? y1 : y1 + (y2 - y1) * (at - x1) / (x2 - x1));
}

}  // namespace kyv
