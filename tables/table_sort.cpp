// Sorts a range of rows of a Parametric or Lookup table by one column, for
// the Sort dialog.

#include "tables/table_sort.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "core/app_state.h"
#include "core/kyv_types.h"
#include "core/number_format.h"
#include "core/string_values.h"
#include "model/variable_record.h"
#include "tables/table_cells.h"
#include "tables/table_edit.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// A column of strings, as the cell reader tells one.
bool IsStringColumn(int32_t kind, const TTableColumn& c) {
  if (c.IsString) return true;
  return kind == tkParametric && FormatStyle(ColumnFormatWord(kind, c)) == kFormatString;
}

// The entry a string cell indexes; 0 for an empty cell or a value that is none.
int64_t StringEntry(Extended v) {
  if (!(v >= 1 && v <= StringValueCount()) || v != std::nearbyint(v)) return 0;
  return static_cast<int64_t>(v);
}

// Strings go by their texts without regard to case, as IF orders them;
// then any value that is no string, and last the empty cells, as the
// largest value goes.
bool StringBefore(Extended a, Extended b) {
  const int64_t x = StringEntry(a), y = StringEntry(b);
  auto group = [](Extended v, int64_t entry) { return entry > 0 ? 0 : v == EmptyValue ? 2 : 1; };
  const int gx = group(a, x), gy = group(b, y);
  if (gx != gy) return gx < gy;
  if (gx == 0) return CompareStringValues(x, y) < 0;
  return a < b;
}

}  // namespace

TSortModel SortOpen(int32_t kind, int32_t column) {
  TSortModel m;
  m.Kind = kind;
  m.Column = column;
  m.TopRow = 1;
  m.BottomRow = std::max(Tables.TableRows[kind], 1);
  return m;
}

bool SortColumn(const TSortModel& m) {
  if (m.Kind != tkParametric && m.Kind != tkLookup) return false;
  TTableColumn* key = DisplayedColumn(m.Kind, m.Column);
  if (!key) return false;
  const int32_t t = std::max(m.TopRow, 1);
  const int32_t b = std::min({m.BottomRow, Tables.TableRows[m.Kind], key->ValueCount() - 1});
  const int32_t n = b - t + 1;
  if (n <= 1) return false;
  MakeUndo(m.Kind);
  // order[i]: the range position (0-based) of the row that goes to row t + i.
  std::vector<int32_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  const Extended* values = key->Values.data() + (t - 1);
  if (IsStringColumn(m.Kind, *key))
    std::stable_sort(order.begin(), order.end(),
                     [values](int32_t x, int32_t y) { return StringBefore(values[x], values[y]); });
  else
    std::stable_sort(order.begin(), order.end(),
                     [values](int32_t x, int32_t y) { return values[x] < values[y]; });
  if (m.Descending) std::reverse(order.begin(), order.end());
  auto permute = [&](auto& block) {
    using T = typename std::decay_t<decltype(block)>::value_type;
    std::vector<T> copy(block.begin() + (t - 1), block.begin() + b);
    for (int32_t i = 0; i < n; ++i) block[t - 1 + i] = copy[order[i]];
  };
  TTableEntry* e = Tables.Display(m.Kind).Shown;
  for (auto& c : e->Columns) {
    if (c.get() != key && !m.AllColumns) continue;
    if (c->ValueCount() <= b) continue;
    permute(c->Values);
    permute(c->Entered);
  }
  // Row r's border and colour are RowInfo[r - 1].
  if (m.AllColumns && static_cast<int32_t>(e->RowInfo.size()) >= b) {
    std::vector<TRowInfo> copy(e->RowInfo.begin() + (t - 1), e->RowInfo.begin() + b);
    for (int32_t i = 0; i < n; ++i) e->RowInfo[t - 1 + i] = copy[order[i]];
  }
  AppState.ModelSaved = false;
  if (TableViewHooks.Repaint) TableViewHooks.Repaint(m.Kind);
  return true;
}

}  // namespace kyv
