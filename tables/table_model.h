#pragma once
// The tables of a model as the engine keeps them; the table windows show
// these records and write the user's edits back into them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kyv {

enum TTableKind : int32_t { tkParametric = 1, tkLookup = 2, tkArrays = 3, tkIntegral = 4 };

struct TTableColumn {
  int32_t Number = 0;
  int32_t VariableNumber = 0;   // Parametric and Integral columns
  // Lookup and Arrays columns: the name, a carriage return and the units in brackets.
  std::string Name;
  uint8_t DisplayStyle = 3;
  int16_t Digits = 3;
};

// One table: one tab of a table window.
struct TTableEntry {
  std::string Name;             // the tab's caption
  std::string FileName;         // the file it was read from or last saved to
  double FileDate = 0;          // that file's modification date
  std::vector<TTableColumn> Columns;
};

struct TTableState {
  // One list per kind, indexed by TTableKind - 1, in tab order. A Lookup
  // table is addressed by equations through its tab position, so changing
  // the tabs' order or names changes what such codes mean.
  std::array<std::vector<std::unique_ptr<TTableEntry>>, 4> TableLists;
  // The variable of each Parametric column, columns 1..n.
  std::vector<int16_t> ParametricVariables;
  int32_t FirstRun = 0;
  int32_t LastRun = 0;
  bool NewTableSetupActive = false;

  std::vector<std::unique_ptr<TTableEntry>>& List(TTableKind kind) { return TableLists[kind - 1]; }
};

extern TTableState Tables;

// Disposes every table of the model and the table windows.
void DisposeTableWindows();

// The table code a table name gives now, without loading anything: an open
// Lookup tab, the Parametric table or a loaded file; 0 for none of them.
int32_t CurrentTableCode(std::string_view name);

}  // namespace kyv
