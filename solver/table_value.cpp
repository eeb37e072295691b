// TABLEVALUE at run time: a cell of a tab of the Parametric table.

#include "solver/table_value.h"

#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/opcodes.h"
#include "core/text_helpers.h"
#include "solver/evaluation.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Evaluates a table lookup whose three arguments lie on the evaluation stack: tab name, row and
// column. The name is first matched to a tab number, then the column, given as a number or by
// name, is settled, and both indexes are range-checked before the cell is read. The value replaces
// the first argument's slot; a failure records an error and stops the evaluation instead.
constexpr int32_t kHelpTables = 6;
constexpr int32_t kHelpTableValue = 124;

int32_t Rounded(Extended v) { return static_cast<int32_t>(std::lround(static_cast<double>(v))); }

}  // namespace

void RunTableValue(TEvaluation& ev) {
  if (ev.Depth < 3) {
    ev.StopWith(kErrSyntax);
    return;
  }
  // The last argument is at Depth itself, so at Depth 3 the name is in slot 1, the row in slot 2
  // and the column in slot 3.
  const int32_t slot = ev.Depth - 2;
  const TTableDisplay& display = Tables.Display(tkParametric);
  if (!display.Exists || !display.Shown) {
    SetError(kErrTableMissing, "Parametric");
    Err.CalcErrorContext = kHelpTables;
    ev.StopNow = true;
    return;
  }
  bool found = false;
  const std::string name = UpperCase(StringOnStack(ev.Re[slot], found));
  const auto& tabs = Tables.List(tkParametric);
  int32_t tab = 0;
  // Tab numbers count from 1, which leaves 0 to mean no match yet.
  for (std::size_t i = 0; i < tabs.size() && tab == 0; ++i)
    if (tabs[i] && UpperCase(tabs[i]->Name) == name) tab = static_cast<int32_t>(i) + 1;
  if (tab == 0 && UpperCase(display.Shown->Name) == name) tab = display.CurrentTab;
  if (tab == 0) {
    SetError(kErrNoParametricTable, StringOnStack(ev.Re[slot], found));
    Err.CalcErrorContext = kHelpTables;
    ev.StopNow = true;
    return;
  }
  int32_t column = Rounded(ev.Re[slot + 2]);
  const int32_t row = Rounded(ev.Re[slot + 1]);
  const int32_t columns = display.Shown->ColCount;
  // Above the base, the excess refers to a string holding the column's name. A lookup result
  // outside 1 to columns becomes 0, which the range check below refuses.
  if (column > op::kColumnByNameBase) {
    std::string wanted = StringOnStack(column - op::kColumnByNameBase, found);
    uint8_t entered = 0;
    const Extended number =
        GetMyCell(tkParametric, tab, -3, kWantNumber, entered, 255, wanted, 0);
    column = number > 0 && number <= columns ? Rounded(number) : 0;
  }
  if (column < 1 || column > columns) {
    SetError(kErrTableColumn, std::to_string(column));
    Err.CalcErrorContext = kHelpTableValue;
    ev.StopNow = true;
    return;
  }
  if (row < 1 || row > display.Shown->RowCount) {
    ev.StopWith(kErrRowOutOfRange, kHelpTableValue);
    return;
  }
  uint8_t entered = 0;
  std::string text;
  const Extended value = GetMyCell(tkParametric, tab, row, kWantNumber, entered, 255, text, column);
  // An empty cell is told by this marker value and must not enter an equation as a number.
  if (value == EmptyValue) {
    ev.StopWith(kErrEmptyCell, kHelpTableValue);
    return;
  }
  ev.SetRealResult(slot, value);
}

}  // namespace kyv
