// Part of the plot dialogs: the columns of a table window as the plot set-ups
// offer them.

#include "plots/setup_table_columns.h"

#include "model/program_units.h"
#include "model/variable_record.h"

namespace kyv {

// Tells the plot set-ups which table a window shows, what its columns are called and which
// identifier a curve stores for one. Names and identifiers of Parametric columns come from the
// global variable list, those of the Integral table from the variables of its shown columns.
TTableEntry* ShownTableOfKind(int32_t kind) {
  if (kind < tkParametric || kind > tkIntegral) return nullptr;
  TTableDisplay& d = Tables.Display(kind);
  return d.Exists ? d.Shown : nullptr;
}

int32_t TableColumnId(int32_t kind, int32_t i) {
  if (kind == tkParametric) {
    const auto& v = Tables.ParametricVariables;
    return i >= 0 && i < static_cast<int32_t>(v.size()) ? v[i] : 0;
  }
  if (kind == tkIntegral) {
    const TTableEntry* t = ShownTableOfKind(kind);
    return t && i >= 0 && i < static_cast<int32_t>(t->Columns.size()) ? t->Columns[i]->Variable : 0;
  }
  // The other kinds store the position counted from 1, without a range check.
  return i + 1;
}

const TTableColumn* TableColumnAt(int32_t kind, int32_t i) {
  const TTableEntry* t = ShownTableOfKind(kind);
  if (!t || i < 0 || i >= static_cast<int32_t>(t->Columns.size())) return nullptr;
  return t->Columns[i].get();
}

std::vector<TPlotSetupColumn> TableColumnChoices(int32_t kind) {
  std::vector<TPlotSetupColumn> columns;
  if (kind == tkParametric) {
    for (int32_t i = 0; i < Tables.TableCols[kind] && i < static_cast<int32_t>(Tables.ParametricVariables.size());
         ++i) {
      // A variable that is not found keeps its place with an empty name, so list positions still
      // match TableColumnId.
      const TVariableRecord* v = MainVariable(Tables.ParametricVariables[i]);
      columns.push_back({v ? v->Name : std::string(), v && v->IsString});
    }
  } else if (const TTableEntry* t = ShownTableOfKind(kind)) {
    for (const auto& c : t->Columns) {
      if (kind == tkIntegral) {
        const TVariableRecord* v = MainVariable(c->Variable);
        columns.push_back({v ? v->Name : std::string(), false});
      } else {
        // Without a '\r' find gives npos and the whole header is taken.
        columns.push_back({c->Header.substr(0, c->Header.find('\r')), c->IsString != 0});
      }
    }
  }
  return columns;
}

uint8_t PlotStyleOfLetter(char letter) { return letter == 'E' ? 0 : letter == 'F' ? 1 : 3; }

}  // namespace kyv
