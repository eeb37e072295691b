// The tables of one kind as Select-list items, for the Print dialog and the
// LaTeX report.

#include "report/table_select_items.h"

#include "report/latex_report.h"
#include "tables/table_model.h"

namespace kyv {

std::vector<TSelectItem> TableSelectItems(int32_t kind) {
  std::vector<TSelectItem> items;
  for (const TableEntryPtr& t : Tables.List(static_cast<TTableKind>(kind))) {
    if (!t) continue;
    TOutputChoice& c = OutputChoice(t.get());
    items.push_back({t->Name, &c.Flag, &c.Saved});
  }
  return items;
}

}  // namespace kyv
