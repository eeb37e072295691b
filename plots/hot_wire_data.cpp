// Part of the plot dialogs: the Modify Automatic Plot Data model and the
// changes through which Modify Plot re-points curves at other table data.

#include "plots/hot_wire_data.h"

#include <algorithm>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/text_letters.h"
#include "model/program_units.h"
#include "model/variable_record.h"
#include "platform/user_interface.h"
#include "plots/modify_plot.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Connects a dialog model to the global Tables and to the change records of Modify Plot.
// ModPlotDataOpen copies the current curve into the model, HotWirePropActivate builds the lists
// from the open tables, and HotWirePropOK turns list positions back into column identifiers.
// ModPlotDataApply then passes the result to ApplyHotWireChange, which saves a curve's old source
// before overwriting it, while FixHotWireUpdate reads the points from the new columns. A record
// whose points have not been re-read is put back by RestorePendingChanges.
const char* const kKindCaptions[] = {"", "Parametric Table", "Lookup Table", "Arrays Table", "Integral Table"};

// Null stands for a kind outside the four tables, a closed window or a window showing no table;
// callers take it as a table without columns.
TTableEntry* Shown(int32_t kind) {
  if (kind < tkParametric || kind > tkIntegral) return nullptr;
  TTableDisplay& d = Tables.Display(kind);
  return d.Exists ? d.Shown : nullptr;
}

// A negative count becomes 0. The kind is used as an index unchecked, unlike in Shown, so it has
// to be valid here.
int32_t Rows(int32_t kind) { return std::max(0, Tables.TableRows[kind]); }

// Arrays give an empty list. Integral tabs come from the column with the most value pages, and an
// offset of 3 with two pages gives "Run 3" and "Run 4".
std::vector<std::string> TabCaptions(int32_t kind) {
  std::vector<std::string> tabs;
  if (kind == tkParametric || kind == tkLookup) {
    for (const auto& e : Tables.List(static_cast<TTableKind>(kind))) tabs.push_back(e->Name);
  } else if (kind == tkIntegral) {
    size_t pages = 0;
    if (const TTableEntry* t = Shown(kind))
      for (const auto& c : t->Columns) pages = std::max(pages, c->PageValues.size());
    const int32_t offset = std::max(Tables.Display(kind).IntegralTabOffset, 1);
    for (size_t i = 0; i < pages; ++i) tabs.push_back("Run " + std::to_string(static_cast<int32_t>(i) + offset));
  }
  return tabs;
}

// A variable that cannot be found still gets an empty name instead of being left out, because
// ReadColumn and PositionOf rely on list positions matching column positions.
std::vector<std::string> ColumnNames(int32_t kind) {
  std::vector<std::string> names;
  if (kind == tkParametric) {
    for (int32_t i = 0; i < Tables.TableCols[kind] && i < static_cast<int32_t>(Tables.ParametricVariables.size()); ++i) {
      const TVariableRecord* v = MainVariable(Tables.ParametricVariables[i]);
      names.push_back(v ? v->Name : std::string());
    }
  } else if (const TTableEntry* t = Shown(kind)) {
    for (const auto& c : t->Columns) {
      if (kind == tkIntegral) {
        const TVariableRecord* v = MainVariable(c->Variable);
        names.push_back(v ? v->Name : std::string());
      } else {
        // Only the header's first line is the name. Without a carriage return find gives npos, and
        // substr then keeps the whole header.
        names.push_back(c->Header.substr(0, c->Header.find('\r')));
      }
    }
  }
  return names;
}

void SetXList(THotWirePropModel& m) {
  m.XItems = ColumnNames(m.TableKind);
  if (m.XIndex < 0 || m.XIndex >= static_cast<int32_t>(m.XItems.size())) m.XIndex = 0;
}

// Unlike SetXList this drops the old selection, so callers that want to keep it must save YIndex
// first.
void SetYList(THotWirePropModel& m) {
  m.YItems = ColumnNames(m.TableKind);
  m.YIndex = 0;
}

// Brings the kind's current tab in line with the tab box and rebuilds both lists, keeping each
// selection that still fits. The tab is changed first because ColumnNames reads the table state
// that belongs to it. TabIndex counts from 0 and CurrentTab from 1.
void TableIDBoxChange(THotWirePropModel& m) {
  const int32_t kind = m.TableKind;
  if (m.TabsVisible && m.TabIndex >= 0 && m.TabIndex < static_cast<int32_t>(m.Tabs.size()) &&
      Tables.Display(kind).CurrentTab != m.TabIndex + 1)
    TabControl1Change(kind, m.TabIndex + 1);
  const int32_t x = m.XIndex, y = m.YIndex;
  SetXList(m);
  if (x >= 0 && x < static_cast<int32_t>(m.XItems.size())) m.XIndex = x;
  SetYList(m);
  if (y >= 0 && y < static_cast<int32_t>(m.YItems.size())) m.YIndex = y;
}

// Fills the tab box of the chosen kind at `index` (out of range: 0).
void FillTabs(THotWirePropModel& m, int32_t index) {
  const int32_t kind = m.TableKind;
  m.Tabs = TabCaptions(kind);
  // A single integral run leaves nothing to choose, so its tab box appears only from two pages on.
  m.TabsVisible = kind == tkParametric || kind == tkLookup || (kind == tkIntegral && m.Tabs.size() >= 2);
  // This exit skips TableIDBoxChange, so the column lists are still those of the previous table;
  // both callers therefore run SetXList and SetYList afterwards.
  if (!m.TabsVisible) {
    m.Tabs.clear();
    return;
  }
  m.TabIndex = index >= 0 && index < static_cast<int32_t>(m.Tabs.size()) ? index : 0;
  TableIDBoxChange(m);
}

// The reverse of ReadColumn: from a stored identifier to a list position. Column number 3 of a
// lookup table gives position 2. An unknown parametric variable gives 0 and an unknown integral
// one the last position, which is -1 for an empty list, so the caller has to check the range.
int32_t PositionOf(int32_t kind, int32_t id, int32_t count) {
  if (kind == tkParametric) {
    const auto& v = Tables.ParametricVariables;
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i] == id) return static_cast<int32_t>(i);
    return 0;
  }
  if (kind == tkLookup || kind == tkArrays) return id - 1;
  if (const TTableEntry* t = Shown(kind))
    for (size_t i = 0; i < t->Columns.size(); ++i)
      if (t->Columns[i]->Variable == id) return static_cast<int32_t>(i);
  return count - 1;
}

// Lookup and arrays columns are identified by their number, parametric columns by their variable.
const TTableColumn* ColumnWith(int32_t kind, bool byNumber, int32_t id) {
  const TTableEntry* t = Shown(kind);
  if (!t) return nullptr;
  for (const auto& c : t->Columns)
    if ((byNumber ? c->Number : c->Variable) == id) return c.get();
  return nullptr;
}

// The first empty row of a column's range, asked about; false when the user
// declined to go on.
bool CheckRows(const TTableColumn& column, const std::string& name, int32_t first, int32_t last, int32_t shownBase) {
  for (int32_t r = first; r <= last; ++r) {
    // Rows outside the stored values are passed over without a question; only a stored EmptyValue
    // counts as missing.
    if (r < 1 || r > static_cast<int32_t>(column.Values.size()) || column.Values[r - 1] != EmptyValue) continue;
    Err.MessageArgs = {};
    Err.MessageArgs[0] = std::to_string(r + shownBase) + " for " + name + ".  Continue?";
    // The answer to the first gap settles the whole column, so later empty rows are not asked
    // about.
    return ShowMessageBox(GetMessageText(kErrMissingData), 6, true) == platform::mrYes;
  }
  return true;
}

// One axis of OKBtnClick; false clears the modal result.
bool ReadColumn(THotWirePropModel& m, bool x) {
  const int32_t index = x ? m.XIndex : m.YIndex;
  // A reference into the model: the identifier is written even when the checks below return false.
  int32_t& id = x ? m.XColumn : m.YColumn;
  const int32_t kind = m.TableKind;
  if (kind == tkParametric) {
    const auto& v = Tables.ParametricVariables;
    id = index >= 0 && index < static_cast<int32_t>(v.size()) ? v[index] : 0;
    const TVariableRecord* var = MainVariable(id);
    const std::string name = var ? var->Name : std::string();
    const TTableColumn* column = ColumnWith(kind, false, id);
    if (!column) {
      ShowMessageBox(x ? CatalogueText(kErrMissingColumn)
                       : CatalogueTextWith(kErrMissingColumnFor, name.substr(0, 47)),
                     0, true);
      return false;
    }
    return CheckRows(*column, name, m.FirstRow, m.LastRow, 0);
  }
  if (kind == tkLookup || kind == tkArrays) {
    id = index + 1;
    const TTableColumn* column = ColumnWith(kind, true, id);
    // A column number that is not found is accepted and keeps its identifier, whereas a missing
    // parametric column keeps the dialog open.
    if (!column) return true;
    // Converts the rows of the spin edits to 1-based table rows: with a RowBase of 0, rows 0 to 4
    // become 1 to 5.
    const int32_t first = m.FirstRow - m.RowBase + 1, last = m.LastRow - m.RowBase + 1;
    return CheckRows(*column, column->Header.substr(0, column->Header.find('\r')), first, last, 0);
  }
  const TTableEntry* t = Shown(kind);
  // Integral columns get no check for empty rows; a position outside the list gives identifier 0.
  id = t && index >= 0 && index < static_cast<int32_t>(t->Columns.size()) ? t->Columns[index]->Variable : 0;
  return true;
}

// The pointer leads into the DataChanges vector and is invalid once a record is added or the
// vector cleared.
TAutoDataChange* RecordOf(TModPlotModel& m, int32_t q) {
  for (TAutoDataChange& r : m.DataChanges)
    if (r.Curve == q) return &r;
  return nullptr;
}

// Puts back only the description of the source. The curve's points and error values are not
// touched.
void RestoreSource(TPlotCurve& c, const TAutoDataChange& r) {
  c.FirstRow = static_cast<int16_t>(r.OldFirstRow), c.LastRow = static_cast<int16_t>(r.OldLastRow);
  c.AllRows = r.OldAllRows;
  c.TableKind = static_cast<int16_t>(r.OldKind);
  c.ParameterValue = r.OldParameter;
  c.TableTab = r.OldTab;
  c.SourceTable = r.OldSource;
  c.XColumn = static_cast<int16_t>(r.OldXColumn), c.YColumn = static_cast<int16_t>(r.OldYColumn);
  c.XName = r.OldXName, c.YName = r.OldYName;
}

}  // namespace

// Expects the fields ModPlotDataOpen fills. The order matters: the kind must be settled before its
// tabs, the tabs before the column lists, and the lists before identifiers can be turned into
// positions.
void HotWirePropActivate(THotWirePropModel& m) {
  m.TableChoiceEnabled = m.ChosenCount <= 1;
  m.TabChoice = {};
  m.FirstMin = 1;
  const int32_t kind = m.TableKind;
  if (kind == tkArrays) {
    // Array rows are shown by array index: a lowest index of 0 and 5 rows give limits 0 to 4 for
    // the first row and 1 to 4 for the last.
    const int32_t low = Tables.LowestArrayIndex, rows = Rows(tkArrays);
    m.RowBase = low;
    m.SpinLast = rows + low - 1;
    m.FirstMin = low, m.FirstMax = rows + low - 1;
    m.LastMin = low + 1, m.LastMax = rows + low - 1;
  } else {
    m.RowBase = 1;
    m.FirstMax = m.LastMax = Rows(kind);
    m.LastMin = 1;
  }
  HotWirePropAllRows(m, m.AllRows);
  m.Kinds.clear();
  m.KindCaptions.clear();
  for (int32_t k = tkParametric; k <= tkIntegral; ++k) {
    if (!Tables.Display(k).Exists) continue;
    m.Kinds.push_back(k);
    m.KindCaptions.push_back(kKindCaptions[k]);
  }
  const auto it = std::find(m.Kinds.begin(), m.Kinds.end(), m.TableKind);
  if (it != m.Kinds.end()) {
    m.KindIndex = static_cast<int32_t>(it - m.Kinds.begin());
  } else {
    // The curve's kind has no open window, so the first open kind takes its place; with no window
    // open at all the kind stays as it was.
    m.KindIndex = 0;
    if (!m.Kinds.empty()) m.TableKind = m.Kinds[0];
  }
  // A ChosenTab of 0, meaning none, arrives as -1 and makes FillTabs select the first tab.
  FillTabs(m, m.ChosenTab - 1);
  if (!m.AllRows) m.SpinFirst = m.FirstRow, m.SpinLast = m.LastRow;
  SetXList(m);
  SetYList(m);
  m.XIndex = PositionOf(m.TableKind, m.XColumn, static_cast<int32_t>(m.XItems.size()));
  m.YIndex = PositionOf(m.TableKind, m.YColumn, static_cast<int32_t>(m.YItems.size()));
  if (m.XIndex < 0 || m.XIndex >= static_cast<int32_t>(m.XItems.size())) m.XIndex = 0;
  if (m.YIndex < 0 || m.YIndex >= static_cast<int32_t>(m.YItems.size())) m.YIndex = 0;
  m.GroupsEnabled = m.ChosenCount <= 1;
}

void HotWirePropChooseTable(THotWirePropModel& m, int32_t kindIndex) {
  if (kindIndex < 0 || kindIndex >= static_cast<int32_t>(m.Kinds.size())) return;
  // The tab is remembered under the kind being left, so coming back to that kind finds it again. A
  // kind not yet left starts at tab 0.
  if (m.TabsVisible) m.TabChoice[m.TableKind] = m.TabIndex;
  m.KindIndex = kindIndex;
  m.TableKind = m.Kinds[kindIndex];
  FillTabs(m, m.TabChoice[m.TableKind]);
  SetXList(m);
  SetYList(m);
}

void HotWirePropChooseTab(THotWirePropModel& m, int32_t tabIndex) {
  // Stored without a range check; TableIDBoxChange does not switch tabs for an index outside the
  // list.
  m.TabIndex = tabIndex;
  TableIDBoxChange(m);
}

void HotWirePropAllRows(THotWirePropModel& m, bool checked) {
  m.AllRowsCB = checked;
  m.SpinsEnabled = !checked;
  // Clearing the box only frees the spin edits, which keep the values they had.
  if (!checked) return;
  const int32_t rows = Rows(m.TableKind);
  if (m.TableKind == tkArrays) {
    m.SpinFirst = Tables.LowestArrayIndex;
    m.SpinLast = rows + Tables.LowestArrayIndex - 1;
  } else {
    m.SpinFirst = 1;
    m.SpinLast = rows;
  }
}

// Fields are written as the checks proceed, so after a false result the model already holds part
// of the new choice.
bool HotWirePropOK(THotWirePropModel& m) {
  if (m.KindIndex >= 0 && m.KindIndex < static_cast<int32_t>(m.Kinds.size())) m.TableKind = m.Kinds[m.KindIndex];
  m.FirstRow = m.SpinFirst, m.LastRow = m.SpinLast;
  m.AllRows = m.AllRowsCB;
  if (m.TabsVisible) m.ChosenTab = m.TabIndex + 1;
  auto itemText = [](const std::vector<std::string>& items, int32_t i) {
    return i >= 0 && i < static_cast<int32_t>(items.size()) ? CutToCharacters(items[i], kNameLength)
                                                            : std::string();
  };
  // With several curves chosen only the names are taken. XColumn, YColumn and SourceTable stay as
  // ModPlotDataOpen set them, and no search for missing data takes place.
  if (m.ChosenCount >= 2) {
    m.XColumnName = itemText(m.XItems, m.XIndex);
    m.YColumnName = itemText(m.YItems, m.YIndex);
    return true;
  }
  const int32_t kind = m.TableKind;
  // A borrowed pointer: the table belongs to the list in Tables. It stays null for arrays and
  // integral tables.
  m.SourceTable = nullptr;
  if (kind == tkParametric || kind == tkLookup) {
    auto& list = Tables.List(static_cast<TTableKind>(kind));
    if (m.ChosenTab >= 1 && m.ChosenTab <= static_cast<int32_t>(list.size())) m.SourceTable = list[m.ChosenTab - 1].get();
  } else if (kind == tkIntegral) {
    // The curve stores the run its tab shows, not the tab's position.
    m.ChosenTab = Tables.Display(kind).CurrentTab - 1 + std::max(Tables.Display(kind).IntegralTabOffset, 1);
  }
  if (!ReadColumn(m, true)) return false;
  m.XColumnName = itemText(m.XItems, m.XIndex);
  if (!ReadColumn(m, false)) return false;
  m.YColumnName = itemText(m.YItems, m.YIndex);
  return true;
}

bool ModPlotDataOpen(TModPlotModel& m, THotWirePropModel& d) {
  TMPR& plot = *m.Plot;
  if (m.Current < 0 || m.Current >= static_cast<int32_t>(plot.Curves.size())) return false;
  const TPlotCurve& c = plot.Curves[m.Current];
  if (c.TableKind < tkParametric || c.TableKind > tkIntegral) return false;
  d = THotWirePropModel{};
  d.TableKind = c.TableKind;
  // Curves store table rows, the dialog shows array indices: with a lowest index of 0, stored rows
  // 1 to 5 appear as 0 to 4.
  const int32_t shift = c.TableKind == tkArrays ? Tables.LowestArrayIndex - 1 : 0;
  d.FirstRow = c.FirstRow + shift, d.LastRow = c.LastRow + shift;
  d.AllRows = c.AllRows != 0;
  d.ChosenCount = static_cast<int32_t>(std::count(m.Chosen.begin(), m.Chosen.end(), true));
  const int32_t tabs = static_cast<int32_t>(TabCaptions(c.TableKind).size());
  d.ChosenTab = c.TableTab >= 1 && c.TableTab <= tabs ? c.TableTab : 0;
  d.SourceTable = c.TableKind <= tkLookup ? c.SourceTable : nullptr;
  d.XColumn = c.XColumn, d.YColumn = c.YColumn;
  return true;
}

void ModPlotDataApply(TModPlotModel& m, const THotWirePropModel& d) {
  const int32_t c = m.Current;
  // The current curve goes first, since the loop below compares the others with its new kind and
  // source. Its points are not re-read here.
  ApplyHotWireChange(m, c, c, d);
  if (d.ChosenCount < 2) return;
  const TPlotCurve& cc = m.Plot->Curves[c];
  for (int32_t q = 0; q < static_cast<int32_t>(m.Plot->Curves.size()); ++q) {
    if (q == c || q >= static_cast<int32_t>(m.Chosen.size()) || !m.Chosen[q]) continue;
    const TPlotCurve& qc = m.Plot->Curves[q];
    // A chosen curve that draws from another table is left alone.
    if (qc.TableKind != cc.TableKind || qc.SourceTable != cc.SourceTable) continue;
    ApplyHotWireChange(m, q, c, d);
    FixHotWireUpdate(m, q, c);
  }
}

void ApplyHotWireChange(TModPlotModel& m, int32_t q, int32_t c, const THotWirePropModel& d) {
  TAutoDataChange* r = RecordOf(m, q);
  if (!r) {
    m.DataChanges.emplace_back();
    r = &m.DataChanges.back();
    r->Curve = q;
  }
  TPlotCurve& curve = m.Plot->Curves[q];
  // Only the first change saves the old source. Later ones keep that copy, so undoing goes back to
  // before the first change and not to the one in between.
  if (!r->Saved) {
    r->OldKind = curve.TableKind, r->OldTab = curve.TableTab, r->OldSource = curve.SourceTable;
    r->OldFirstRow = curve.FirstRow, r->OldLastRow = curve.LastRow, r->OldAllRows = curve.AllRows;
    r->OldParameter = curve.ParameterValue;
    r->OldX = curve.X, r->OldY = curve.Y;
    r->OldXColumn = curve.XColumn, r->OldYColumn = curve.YColumn;
    r->OldXName = curve.XName, r->OldYName = curve.YName;
  }
  const int32_t shift = d.TableKind == tkArrays ? Tables.LowestArrayIndex - 1 : 0;
  r->Kind = d.TableKind;
  r->FirstRow = d.FirstRow - shift, r->LastRow = d.LastRow - shift;
  r->AllRows = d.AllRows;
  r->Tab = d.ChosenTab;
  r->Source = d.SourceTable;
  curve.TableKind = static_cast<int16_t>(r->Kind);
  curve.FirstRow = static_cast<int16_t>(r->FirstRow), curve.LastRow = static_cast<int16_t>(r->LastRow);
  curve.AllRows = r->AllRows;
  curve.TableTab = r->Tab;
  curve.SourceTable = r->Source;
  // Marks the points as not yet read from the new source, which is what lets RestorePendingChanges
  // undo this change.
  r->Replaced = false;
  r->Saved = true;
  // The current curve takes the columns picked in the dialog; the others share its table and rows
  // but keep their own columns.
  if (q == c) {
    r->XColumn = d.XColumn, r->YColumn = d.YColumn, r->XName = d.XColumnName, r->YName = d.YColumnName;
  } else {
    r->XColumn = r->OldXColumn, r->YColumn = r->OldYColumn, r->XName = r->OldXName, r->YName = r->OldYName;
  }
}

bool FixHotWireUpdate(TModPlotModel& m, int32_t q, int32_t c) {
  const int32_t chosen = static_cast<int32_t>(std::count(m.Chosen.begin(), m.Chosen.end(), true));
  TPlotCurve& curve = m.Plot->Curves[q];
  for (TAutoDataChange& r : m.DataChanges) {
    if (r.Curve != q) continue;
    const int32_t k = r.Kind;
    if (!(chosen < 2 || q == c || m.Plot->Curves[c].TableKind == k)) continue;
    // With the window closed the record is skipped, and the result can still be true although
    // nothing was read.
    if (!Shown(k)) continue;
    // The source may be another tab than the one the window shows.
    const TTableEntry* table = Shown(k);
    if ((k == tkParametric || k == tkLookup) && r.Source) table = r.Source;
    const bool byNumber = k == tkLookup || k == tkArrays;
    const TTableColumn *x = nullptr, *y = nullptr;
    for (const auto& col : table->Columns) {
      const int32_t id = byNumber ? col->Number : col->Variable;
      if (!x && id == r.XColumn) x = col.get();
      if (!y && id == r.YColumn) y = col.get();
    }
    // Nothing but the update flag of the curve has changed at this point: it keeps its old points,
    // and the record stays open to undoing.
    if (!x || !y) {
      ShowMessageBox(GetMessageText(kMsgUpdateLost), 4, true);
      curve.AutoUpdate = 0;
      m.Refused = "Data";
      return false;
    }
    curve.TableKind = static_cast<int16_t>(k);
    curve.FirstRow = static_cast<int16_t>(r.FirstRow), curve.LastRow = static_cast<int16_t>(r.LastRow);
    curve.AllRows = r.AllRows;
    if (k != tkArrays) curve.TableTab = r.Tab;
    curve.XColumn = static_cast<int16_t>(r.XColumn), curve.YColumn = static_cast<int16_t>(r.YColumn);
    curve.XName = r.XName, curve.YName = r.YName;
    // Turns the stored run number into a page index: run 4 with an offset of 3 is page 1. With -1
    // or a page the column lacks, the lambda below reads the plain values.
    const int32_t page = k == tkIntegral && r.Tab >= 1 ? r.Tab - std::max(Tables.Display(k).IntegralTabOffset, 1) : -1;
    auto value = [&](const TTableColumn& col, int32_t row) -> Extended {
      const std::vector<Extended>& v =
          page >= 0 && page < static_cast<int32_t>(col.PageValues.size()) ? col.PageValues[page] : col.Values;
      return row >= 1 && row <= static_cast<int32_t>(v.size()) ? v[row - 1] : EmptyValue;
    };
    std::vector<Extended> xs, ys;
    for (int32_t row = r.FirstRow; row <= r.LastRow; ++row) {
      const Extended xv = value(*x, row), yv = value(*y, row);
      // A pair is dropped when either side is empty, which keeps X and Y equally long: X 1, 2, 3
      // with Y 4, empty, 6 leaves (1, 4) and (3, 6).
      if (xv == EmptyValue || yv == EmptyValue) continue;
      xs.push_back(xv), ys.push_back(yv);
    }
    curve.X = std::move(xs), curve.Y = std::move(ys);
    // Old error values belong to the old points, so they are reset to zero at the new length; a
    // curve without error values stays without.
    if (!curve.XErrors.empty()) curve.XErrors.assign(curve.X.size(), 0);
    if (!curve.YErrors.empty()) curve.YErrors.assign(curve.Y.size(), 0);
    r.Replaced = true;
  }
  return true;
}

void RestorePendingChanges(TModPlotModel& m) {
  for (const TAutoDataChange& r : m.DataChanges) {
    // Records already re-read keep their new source, but they too are dropped by the clear below
    // and can no longer be undone.
    if (r.Replaced || r.Curve < 0 || r.Curve >= static_cast<int32_t>(m.Plot->Curves.size())) continue;
    RestoreSource(m.Plot->Curves[r.Curve], r);
  }
  m.DataChanges.clear();
}

}  // namespace kyv
