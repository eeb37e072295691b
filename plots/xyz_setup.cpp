// Part of the plot dialogs: the X-Y-Z Plot Setup model, contours, bands or a
// surface from table data.

#include "plots/xyz_setup.h"

#include <algorithm>
#include <cmath>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/options.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/program_units.h"
#include "model/variable_record.h"
#include "plots/plot_lines.h"
#include "plots/plot_scale.h"
#include "plots/setup_table_columns.h"
#include "plots/xyz_text_items.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

// Turns a dialog's choices of table, columns or cell block, and plot kind into a finished plot.
// The handlers edit one TContourSetupModel: choosing a table picks a tab, the tab resets rows and
// column lists, and these feed the suggested ranges written into the text boxes. ContourSetupOpen
// must run first, since it resets the model and loads the choices kept in XYZSetup. ContourSetupOK
// then reads the boxes back, refuses bad entries by naming the control, gathers the points and
// builds the curves. A plot is created before the curves are computed and is dropped again if that
// fails.
TXYZSetupState XYZSetup;

namespace {

// The kind indexes a fixed range of 1 to 4, so a model with no table (kind 0) gets 0 rows instead
// of a read outside the array.
int32_t Rows(int32_t kind) { return kind >= 1 && kind <= 4 ? std::max(0, Tables.TableRows[kind]) : 0; }
int32_t Cols(int32_t kind) { return kind >= 1 && kind <= 4 ? std::max(0, Tables.TableCols[kind]) : 0; }

// Rows are 1-based here while Values starts at 0. A null column or a row past the stored values
// reads as an empty cell, so callers need no bounds check on rows.
Extended CellOf(const TTableColumn* c, int32_t row) {
  return c && row >= 1 && row <= c->ValueCount() ? c->Values[row - 1] : EmptyValue;
}

// Clears the message arguments first, so it suits texts without arguments; a caller that has
// filled Err.MessageArgs must call GetMessageText itself.
std::string Message(int32_t id) {
  Err.MessageArgs = {};
  return GetMessageText(id);
}


// Blanks are stripped from a copy, so the box text stays as typed.
bool ReadNumber(const std::string& text, Extended& v) {
  std::string t = text;
  StripBlanks(t);
  return TryStrToFloatLocale(t, v);
}

// Accepts whole numbers only: 12.5 is refused. The limit of 1e9 keeps the cast inside the range of
// int32_t, and NaN fails the comparison with its floor.
bool ReadInt(const std::string& text, int32_t& v) {
  Extended x = 0;
  if (!ReadNumber(text, x) || x != std::floor(x) || std::fabs(x) > 1e9) return false;
  v = static_cast<int32_t>(x);
  return true;
}

// The common way out for a bad entry: the control's name is left in the model for the window, and
// the caller returns the result directly, so nothing after the failed check runs.
TContourOK Refuse(TContourSetupModel& m, const char* control) {
  m.Refused = control;
  BeepOnce();
  return TContourOK::Refused;
}

// Brings the selections back inside a new table's column list. The fallbacks are the first, second
// and third column for x, y and z; with two columns, z becomes -1, meaning none selected.
void SetLists(TContourSetupModel& m) {
  m.Columns = TableColumnChoices(m.TableKind);
  const int32_t n = static_cast<int32_t>(m.Columns.size());
  if (m.XIndex <= 0 || m.XIndex >= n) m.XIndex = n > 0 ? 0 : -1;
  if (m.YIndex < 0 || m.YIndex >= n) m.YIndex = n > 1 ? 1 : -1;
  if (m.ZIndex <= 0 || m.ZIndex >= n) m.ZIndex = n > 2 ? 2 : -1;
  if (m.ColourSelection >= n) m.ColourSelection = -1;
  if (m.ZSelection >= n) m.ZSelection = m.ZIndex;
}

// The block boxes of 2-D table data: every row and column of the table.
void FillBlockBoxes(TContourSetupModel& m) {
  // The steps are a tenth of the size, rounded down but at least 1: 45 rows give 4, 7 rows give 1.
  // The first and last boxes are copied from the model, so SetRows must have set those numbers
  // before.
  const int32_t rows = Rows(m.TableKind), cols = Cols(m.TableKind);
  m.Y.MinText = "1";
  m.Y.MaxText = std::to_string(rows);
  m.Y.IntervalText = std::to_string(std::max(1, rows / 10));
  m.X.MinText = "1";
  m.X.MaxText = std::to_string(cols);
  m.X.IntervalText = std::to_string(std::max(1, cols / 10));
  m.FirstRow2D = std::to_string(m.FirstRow);
  m.LastRow2D = std::to_string(m.LastRow);
  m.FirstCol2D = std::to_string(m.FirstColumn2D);
  m.LastCol2D = std::to_string(m.LastColumn2D);
}

// Sets the row range in the numbering the user sees. Adding RowOffset to such a row gives the
// 1-based table row: with a lowest array index of 0 the offset is 1, and 10 rows are shown as 0 to
// 9.
void SetRows(TContourSetupModel& m) {
  const int32_t kind = m.TableKind;
  const int32_t rows = Rows(kind);
  m.RowOffset = kind == tkArrays ? 1 - Tables.LowestArrayIndex : 0;
  int32_t first = 1, last = rows;
  // The run range used last is offered again, cut to the present table: 3 to 20 with 10 rows
  // becomes 3 to 10.
  if (kind == tkParametric && Tables.ParametricRunRange[1] > 0) {
    first = std::clamp(Tables.ParametricRunRange[0], 1, std::max(1, rows));
    last = std::clamp(Tables.ParametricRunRange[1], first, std::max(first, rows));
  } else if (kind == tkArrays) {
    first = Tables.LowestArrayIndex;
    last = rows + Tables.LowestArrayIndex - 1;
  }
  m.RowLow = 1 - m.RowOffset;
  m.RowHigh = rows - m.RowOffset;
  m.FirstRow = first;
  m.LastRow = last;
  m.FirstColumn2D = 1;
  m.LastColumn2D = Cols(kind);
  if (m.TableData2D) FillBlockBoxes(m);
}

// Axes are 1 for x, 2 for y, 3 for z and 4 for colour. A block takes z from the whole table, so
// its columns are all returned; otherwise the result holds one column, or none when nothing is
// selected.
std::vector<const TTableColumn*> ColumnsOfAxis(const TContourSetupModel& m, int32_t axis) {
  std::vector<const TTableColumn*> out;
  if (axis >= 3 && m.TableData2D) {
    if (const TTableEntry* t = ShownTableOfKind(m.TableKind))
      for (const auto& c : t->Columns) out.push_back(c.get());
    return out;
  }
  int32_t index = axis == 1 ? m.XIndex : axis == 2 ? m.YIndex : axis == 3 ? m.ZSelection : m.ColourSelection;
  // In colour mode ZIndex holds the colour column and ZSelection the z column; outside it ZIndex
  // is the z column itself.
  if (axis == 3 && !m.ColourMode) index = m.ZIndex;
  if (axis == 4 && index < 0) index = m.ZSelection;
  if (const TTableColumn* c = TableColumnAt(m.TableKind, index)) out.push_back(c);
  return out;
}

// Z and colour scales are linear with 4 digits; only x and y follow their own log and digit
// settings. Block data spans several columns, so no single column's display format is kept for it.
TScaleSuggestion Suggest(const TContourSetupModel& m, int32_t axis) {
  const std::vector<const TTableColumn*> columns = ColumnsOfAxis(m, axis);
  if (columns.empty()) return {};
  TDataRange range = DataRange(m.TableKind, columns, Rows(m.TableKind));
  if (axis >= 3 && m.TableData2D) range.Format = TDisplayFormat{};
  const TContourSetupAxis& a = axis == 1 ? m.X : m.Y;
  return ScaleMinMax(range, axis <= 2 && a.Log, axis <= 2 ? a.Digits : 4);
}

void GroupBox3(TContourSetupModel& m, bool fromUser);

}  // namespace

// Writes the suggested range into an axis's boxes. Axes 3 and 4 share the z boxes, which is why
// GroupBox3 saves the z limits before it asks for axis 4.
void ContourSetupMinMax(TContourSetupModel& m, int32_t axis) {
  const TScaleSuggestion s = Suggest(m, axis);
  std::string *minText, *maxText, *intervalText;
  if (axis <= 2) {
    TContourSetupAxis& a = axis == 1 ? m.X : m.Y;
    minText = &a.MinText, maxText = &a.MaxText, intervalText = &a.IntervalText;
    // An automatic format keeps its count of significant digits, as an X-Y
    // plot's does: the count a step of 0.5 suggests, one, would write 1.5 as 2.
    if (s.HasData() && a.Letter != 'A') a.Digits = s.Digits;
  } else {
    minText = &m.ZMinText, maxText = &m.ZMaxText, intervalText = &m.ZIntervalText;
  }
  if (!s.HasData()) {
    *minText = Message(kMsgNoData);
    // With no data the minimum box carries the message and the stored scale limits stay as they
    // were.
    maxText->clear();
    intervalText->clear();
    return;
  }
  // The limits are kept unrounded beside the formatted texts; ContourSetupOK passes these on as
  // the z scale, not the numbers in the boxes.
  m.ScaleMin[axis] = s.Min;
  m.ScaleMax[axis] = s.Max;
  const int32_t format = PackDisplayFormat(s.Format.Style, s.Format.Digits);
  *minText = FormatValue(format, s.Min);
  *maxText = FormatValue(format, s.Max);
  *intervalText = FormatValue(format, s.Interval());
}

// The order matters: TableData2D is set before a table is chosen because that choice depends on
// it, and columns must be listed before ranges can be suggested.
void ContourSetupOpen(TContourSetupModel& m, int32_t tabHeight) {
  if (StorePlotWorkingCopy) StorePlotWorkingCopy();
  m = TContourSetupModel{};
  m.TabHeight = tabHeight;
  PlotScale = 1;
  m.Resolution = std::clamp(XYZSetup.XYZResolution, kXYZResolutionMinimum, kXYZResolutionMaximum);
  // The smoothing is remembered as the resolution is.
  m.Smoothing = std::clamp(XYZSetup.XYZSmoothing, 0, kXYZSmoothingMaximum);
  m.LabelContours = XYZSetup.XYZLabelContours != 0;
  m.TableData2D = XYZSetup.XYZTableData != 0;
  for (int32_t kind = tkParametric; kind <= tkIntegral; ++kind)
    if (Tables.Display(kind).Exists) m.Kinds.push_back(kind);
  if (!m.Kinds.empty()) ContourSetupChooseTable(m, m.Kinds.front());
  ContourSetupSetKind(m, XYZSetup.XYZSurfaceChosen ? kSurfacePlot : XYZSetup.XYZBandsChosen ? kBandKind : kContourKind);
  m.ColourSelection = -1;
  m.X.Log = m.Y.Log = false;
  if (m.TableData2D) {
    FillBlockBoxes(m);
  } else {
    m.X.IntervalText.clear();
    m.Y.IntervalText.clear();
    ContourSetupMinMax(m, 1);
    ContourSetupMinMax(m, 2);
  }
  ContourSetupMinMax(m, 3);
  // Set after the ranges are suggested, so the dialog opens with an automatic format of 3 digits
  // whatever the suggestion stored.
  m.X.Letter = m.Y.Letter = 'A';
  m.X.Digits = m.Y.Digits = 3;
  if (m.Kind == kContourKind) m.X.Grid = m.Y.Grid = Options.Gridlines >= 0;
  m.Title = "Plot " + std::to_string(Plots.PlotList.size() + 1);
  m.OKEnabled = m.TableKind != 0 && m.XIndex >= 0 && m.YIndex >= 0 && (m.TableData2D || m.ZIndex >= 0);
  // Text columns have no numbers to plot, so OK stays disabled while a default selection is one. A
  // block does not use these selections for its data.
  if (m.TableKind != 0 && !m.TableData2D)
    for (int32_t axis = 1; axis <= 3; ++axis) {
      const int32_t i = axis == 1 ? m.XIndex : axis == 2 ? m.YIndex : m.ZIndex;
      if (i >= 0 && m.Columns[i].IsString) m.OKEnabled = false;
    }
}

void ContourSetupChooseTable(TContourSetupModel& m, int32_t kind) {
  // Remembers the tab of the kind being left, so that coming back to that kind shows the same tab
  // again.
  if (m.TableKind >= 1 && m.TableKind <= 4) m.TabChoice[m.TableKind] = m.Tab;
  m.TableKind = kind;
  m.Tabs.clear();
  m.Tab = 0;
  if (kind == tkParametric || kind == tkLookup) {
    for (const auto& e : Tables.List(static_cast<TTableKind>(kind))) m.Tabs.push_back(e->Name);
    m.Tab = std::clamp(m.TabChoice[kind], 0, std::max(0, static_cast<int32_t>(m.Tabs.size()) - 1));
  } else if (kind == tkIntegral) {
    // One tab per run of a table's integrals; a single page needs no choice.
    const TTableDisplay& d = Tables.Display(kind);
    std::size_t pages = 0;
    if (const TTableEntry* t = ShownTableOfKind(kind))
      for (const auto& c : t->Columns) pages = std::max(pages, c->PageValues.size());
    if (pages >= 2) {
      // Runs are numbered from the offset, or from 1 when it is not set: offset 3 with two pages
      // gives "Run 3" and "Run 4".
      const int32_t offset = d.IntegralTabOffset > 0 ? d.IntegralTabOffset : 1;
      for (std::size_t i = 0; i < pages; ++i) m.Tabs.push_back("Run " + std::to_string(offset + static_cast<int32_t>(i)));
      m.Tab = std::clamp(m.TabChoice[kind], 0, static_cast<int32_t>(pages) - 1);
    }
  }
  ContourSetupChooseTab(m, m.Tab);
  // ContourSetupChooseTab returns before the ranges for block data, so the z range is suggested
  // here.
  if (m.TableData2D) ContourSetupMinMax(m, 3);
}

// Tabs count from 0 in the model and from 1 in the table window. Rows and columns are renewed
// before the ranges, which are read from the newly shown table.
void ContourSetupChooseTab(TContourSetupModel& m, int32_t tab) {
  m.Tab = tab;
  const int32_t kind = m.TableKind;
  // The table window follows the tab chosen here.
  if (kind != tkArrays && tab < static_cast<int32_t>(m.Tabs.size()) &&
      Tables.Display(kind).CurrentTab != tab + 1)
    TabControl1Change(kind, tab + 1);
  SetRows(m);
  SetLists(m);
  if (m.TableData2D) return;
  // Holding Ctrl keeps the typed ranges, so several plots can share the same axes. In colour mode
  // the z boxes show the colour range, hence axis 4.
  if (!m.CtrlHeld) ContourSetupMinMax(m, 1);
  if (!m.CtrlHeld) ContourSetupMinMax(m, 2);
  if (!m.CtrlHeld) ContourSetupMinMax(m, m.ColourMode ? 4 : 3);
}

// Selects a column for x, y or z. An index outside the list or a text column clears the selection
// and disables OK, instead of leaving the previous column in force.
void ContourSetupChooseColumn(TContourSetupModel& m, int32_t axis, int32_t index) {
  int32_t& selection = axis == 1 ? m.XIndex : axis == 2 ? m.YIndex : m.ZIndex;
  if (index < 0 || index >= static_cast<int32_t>(m.Columns.size()) || m.Columns[index].IsString) {
    BeepOnce();
    selection = -1;
    m.OKEnabled = false;
    return;
  }
  selection = index;
  m.OKEnabled = m.XIndex >= 0 && m.YIndex >= 0 && m.ZIndex >= 0;
  // In colour mode the z list picks the colour column, so the choice is recorded as the colour too
  // and survives when GroupBox3 puts the z column back.
  if (axis == 3 && m.ColourMode) m.ColourSelection = index;
  if (!m.CtrlHeld) ContourSetupMinMax(m, axis == 3 && m.ColourMode ? 4 : axis);
}

void ContourSetupSetTableData(TContourSetupModel& m, bool block) {
  const bool was = m.TableData2D;
  m.TableData2D = block;
  if (!block) {
    // Coming from a block, the x and y boxes hold column and row numbers, which mean nothing for
    // column data, so they are replaced even while Ctrl is held.
    if (was) {
      ContourSetupMinMax(m, 1);
      ContourSetupMinMax(m, 2);
    }
    if (!m.CtrlHeld) ContourSetupMinMax(m, 3);
    m.ZGroupCaption = m.Kind == kSurfacePlot ? "[ Z-Axis Variable ]" : "Contour Variable";
    m.LegendVisible = true;
    m.OKEnabled = m.XIndex >= 0 && m.YIndex >= 0 && m.ZIndex >= 0;
    return;
  }
  // Colour mode must end first: this puts the z column and its limits back before the block's own
  // settings are written over them.
  if (m.ColourMode) GroupBox3(m, false);
  m.X.Log = m.Y.Log = false;
  FillBlockBoxes(m);
  if (!m.CtrlHeld) ContourSetupMinMax(m, 3);
  m.ZGroupCaption = "Z-Axis";
  // A surface gets its legend text only from column data, so the choice is hidden for a block.
  m.LegendVisible = m.Kind != kSurfacePlot;
  m.OKEnabled = m.TableKind != 0;
}

// Switches between lines, bands and surface and sets which controls show. The kind is stored in
// XYZSetup at once, unlike resolution and smoothing, which ContourSetupOK stores.
void ContourSetupSetKind(TContourSetupModel& m, uint8_t kind) {
  // Must come before ColourMode is cleared below, or the colour column would stay in ZIndex as the
  // contour variable.
  if (m.ColourMode && kind != kSurfacePlot) GroupBox3(m, false);
  m.Kind = kind;
  XYZSetup.XYZBandsChosen = kind == kBandKind;
  XYZSetup.XYZSurfaceChosen = kind == kSurfacePlot;
  m.LegendCaption = Message(kind == kContourKind ? kMsgLabelContours : kMsgIncludeLegend);
  const bool surface = kind == kSurfacePlot;
  m.X.GridVisible = m.Y.GridVisible = kind == kContourKind;
  m.X.FormatVisible = m.Y.FormatVisible = !surface;
  m.X.IntervalVisible = m.Y.IntervalVisible = m.ZIntervalVisible = !surface;
  m.ZRangeEnabled = true;
  m.ColourMode = false;
  m.ZGroupCaption = surface ? (m.TableData2D ? "Z-Axis" : "[ Z-Axis Variable ]")
                            : (m.TableData2D ? "Z-Axis" : "Contour Variable");
  m.LegendVisible = !(surface && m.TableData2D);
  if (surface) m.ZSelection = m.ZIndex;
}

namespace {

// Swaps the z list and boxes between the z column and the colour column. With z column 2 and
// colour column 3, entering sets ZSelection to 2 and ZIndex to 3; leaving puts 2 back into ZIndex.
// Code that needs the z column in ZIndex must leave colour mode first.
void GroupBox3(TContourSetupModel& m, bool fromUser) {
  if (!m.ColourMode) {
    m.ColourMode = true;
    m.ZGroupCaption = "[ Color Variable ]";
    m.ZSelection = m.ZIndex;
    m.SavedZMin = m.ZMinText;
    m.SavedZMax = m.ZMaxText;
    // Until a colour column has been chosen, the surface is coloured by z itself.
    if (m.ColourSelection < 0) m.ColourSelection = m.ZIndex;
    m.ZIndex = m.ColourSelection;
    ContourSetupMinMax(m, 4);
    m.ZRangeEnabled = false;
    return;
  }
  m.ColourMode = false;
  m.ZGroupCaption = "[ Z-Axis Variable ]";
  // The colour choice is taken from the list only when the user toggles; a forced exit leaves the
  // stored choice alone.
  if (fromUser) m.ColourSelection = m.ZIndex;
  m.ZIndex = m.ZSelection;
  m.ZMinText = m.SavedZMin;
  m.ZMaxText = m.SavedZMax;
  m.ZRangeEnabled = true;
}

}  // namespace

// Colour by a separate column exists only for surfaces from column data; in other cases the call
// does nothing.
void ContourSetupToggleColour(TContourSetupModel& m, bool fromUser) {
  if (m.Kind != kSurfacePlot || m.TableData2D) return;
  GroupBox3(m, fromUser);
}

void ContourSetupSetLog(TContourSetupModel& m, int32_t axis, bool log) {
  TContourSetupAxis& a = axis == 1 ? m.X : m.Y;
  a.Log = log;
  a.IntervalVisible = !log && m.Kind != kSurfacePlot;
  // A block's boxes hold column and row numbers, so they are left alone. The format is set after
  // this call because the suggestion may change the digits.
  if (!m.TableData2D) ContourSetupMinMax(m, axis);
  if (log) {
    a.Letter = 'A';
    a.Digits = 3;
  }
}

std::string ContourTableWord(const TContourSetupModel& m) { return PlotTableWord(m.TableKind, m.Tab); }

namespace {

// Only parametric table columns are looked up as variables, so only they can gain units, in the
// form "name  [units]".
std::string WithUnits(int32_t kind, const std::string& name, int32_t columnId) {
  std::string text = FixedVarName(name);
  if (kind == tkParametric)
    if (const TVariableRecord* v = MainVariable(columnId); v && !v->Units.empty()) text += "  [" + v->Units + "]";
  return text;
}

// Where a failure after the new plot was made leaves things: no plot.
void DropNewPlot(int32_t previous) {
  // Relies on the new plot still being the last in the list. The former plot number is cut to the
  // shortened list, giving 0 when no plot is left.
  DisposePlot(static_cast<int32_t>(Plots.PlotList.size()));
  Plots.CurrentPlotNumber = std::clamp(previous, 0, std::max(0, static_cast<int32_t>(Plots.PlotList.size()) - 1));
}

}  // namespace

// Runs in stages: check the entries into a curve template, gather the points, create the plot,
// then compute its curves. Up to the gathering a failure returns with no plot to remove; after
// CreateMPRPtr each failing path must call DropNewPlot.
TContourOK ContourSetupOK(TContourSetupModel& m) {
  m.Refused.clear();
  const int32_t kind = m.TableKind;
  if (kind == 0 || !m.OKEnabled) return TContourOK::Refused;
  // Leaving colour mode puts the z column and z limits back, so the checks below read the z range
  // and not the colour range.
  if (m.Kind == kSurfacePlot && m.ColourMode) GroupBox3(m, false);
  Err.CalcErrorCode = 0;
  m.RowOffset = kind == tkArrays ? 1 - Tables.LowestArrayIndex : 0;
  const int32_t rows = Rows(kind), cols = Cols(kind);

  int32_t firstRow = m.FirstRow, lastRow = m.LastRow;
  if (m.TableData2D) {
    int32_t fc = 1, lc = cols;
    if (!ReadInt(m.FirstCol2D, fc)) return Refuse(m, "FirstCol2D");
    m.FirstColumn2D = std::max(1, fc);
    if (!ReadInt(m.LastCol2D, lc)) return Refuse(m, "LastCol2D");
    // A last column outside the table means the table's last one. With 10 columns, entries 12 and
    // 15 become 12 and 10, which the next check refuses because a block needs at least two
    // columns.
    if (lc < m.FirstColumn2D || lc > cols) lc = cols;
    m.LastColumn2D = lc;
    if (m.FirstColumn2D >= m.LastColumn2D) return Refuse(m, "LastCol2D");
    if (!ReadInt(m.FirstRow2D, firstRow)) return Refuse(m, "FirstRow2D");
    if (!ReadInt(m.LastRow2D, lastRow)) return Refuse(m, "LastRow2D");
  }
  const char* firstBox = m.TableData2D ? "FirstRow2D" : "SpinFirst";
  const char* lastBox = m.TableData2D ? "LastRow2D" : "SpinLast";
  if (firstRow + m.RowOffset < 1 || firstRow + m.RowOffset > rows) return Refuse(m, firstBox);
  if (lastRow <= firstRow) return Refuse(m, lastBox);

  TPlotCurve t;
  t.Kind = m.Kind;
  t.TableKind = static_cast<int16_t>(kind);
  t.FirstRow = static_cast<int16_t>(firstRow + m.RowOffset);
  // The last row is cut to the table in the user's numbering and then shifted: 10 rows with offset
  // 1 and an entry of 15 give min(15, 9) + 1 = 10.
  t.LastRow = static_cast<int16_t>(std::min(lastRow, rows - m.RowOffset) + m.RowOffset);
  // Needed again after the cut, since a first row at the table's end leaves a single row.
  if (t.LastRow <= t.FirstRow) return Refuse(m, lastBox);

  t.XName = m.XIndex >= 0 ? CutToCharacters(m.Columns[m.XIndex].Name, kNameLength) : std::string();
  t.YName = m.YIndex >= 0 ? CutToCharacters(m.Columns[m.YIndex].Name, kNameLength) : std::string();
  t.XColumn = static_cast<int16_t>(TableColumnId(kind, m.XIndex));
  t.YColumn = static_cast<int16_t>(TableColumnId(kind, m.YIndex));
  const bool surface = m.Kind == kSurfacePlot;
  int32_t colourIndex = -1;
  if (m.TableData2D) {
    // Marks the curve as taken from a block of cells rather than from a z column.
    t.ZColumn = kXYZBlockColumn;
  } else {
    if (m.XIndex < 0 || m.YIndex < 0 || m.ZIndex < 0) return Refuse(m, "ListBoxZ");
    t.ZColumn = static_cast<int16_t>(TableColumnId(kind, m.ZIndex));
    t.ZName = CutToCharacters(m.Columns[m.ZIndex].Name, kNameLength);
    if (surface) {
      if (m.ColourSelection < 0) m.ColourSelection = m.ZIndex;
      colourIndex = m.ColourSelection;
      t.ColorName = CutToCharacters(m.Columns[colourIndex].Name, kNameLength);
      // This field carries the id of the colour column.
      t.Reserved232 = static_cast<int16_t>(TableColumnId(kind, colourIndex));
    }
  }

  t.XFormat = PlotStyleOfLetter(m.X.Letter);
  t.YFormat = PlotStyleOfLetter(m.Y.Letter);
  t.XDigits = static_cast<int16_t>(m.X.Digits);
  t.YDigits = static_cast<int16_t>(m.Y.Digits);
  t.XLog = m.X.Log;
  t.YLog = m.Y.Log;
  // A grid choice counts only while its box is shown, so one made for contour lines does not carry
  // over to bands or surfaces.
  t.XGrid = m.X.Grid && m.X.GridVisible;
  t.YGrid = m.Y.Grid && m.Y.GridVisible;
  if (!ReadNumber(m.X.MinText, t.XMin)) return Refuse(m, "MinXV");
  // Written as a negated comparison so that NaN is refused along with an empty or reversed range.
  if (!ReadNumber(m.X.MaxText, t.XMax) || !(t.XMax > t.XMin)) return Refuse(m, "MaxXV");
  if (t.XLog && !(t.XMin > 0)) return Refuse(m, "MinXV");
  if (!ReadNumber(m.Y.MinText, t.YMin)) return Refuse(m, "MinYV");
  if (!ReadNumber(m.Y.MaxText, t.YMax) || !(t.YMax > t.YMin)) return Refuse(m, "MaxYV");
  if (t.YLog && !(t.YMin > 0)) return Refuse(m, "MinYV");
  Extended zMin = 0, zMax = 0, dz = 0;
  if (!ReadNumber(m.ZMinText, zMin)) return Refuse(m, "MinZV");
  if (!ReadNumber(m.ZMaxText, zMax) || !(zMax > zMin)) return Refuse(m, "MaxZV");
  if (!ReadNumber(m.ZIntervalText, dz)) {
    // A surface hides its interval box: its interval only labels the legend.
    if (!surface) return Refuse(m, "IntervalVZ");
    dz = (zMax - zMin) / 10;
  }
  const XYZLevelCheck levels = CheckXYZLevels(zMin, zMax, dz, m.Kind);
  if (levels.Refused) return Refuse(m, "IntervalVZ");
  if (levels.Message) {
    // GetMessageText is called directly here because Message would clear the argument just set.
    Err.MessageArgs = {};
    Err.MessageArgs[0] = FormatValue(PackDisplayFormat(kStyleAutomatic, 4), levels.Lowest);
    ShowMessageBox(GetMessageText(levels.Message), 4, false);
    m.Refused = "IntervalVZ";
    return TContourOK::Refused;
  }
  Extended xi = 0, yi = 0;
  const bool xReads = ReadNumber(m.X.IntervalText, xi), yReads = ReadNumber(m.Y.IntervalText, yi);
  const XYZAxisTicks xt = XYZAxisIntervals(xReads, xi, t.XMin, t.XMax);
  const XYZAxisTicks yt = XYZAxisIntervals(yReads, yi, t.YMin, t.YMax);
  t.XIntervals = xt.Count;
  t.XInterval = xt.Interval;
  t.YIntervals = yt.Count;
  t.YInterval = yt.Interval;
  t.XMinor = t.YMinor = 1;
  t.LineType = 1;
  t.XAxis = t.YAxis = 1;
  t.CurveNumber = 1;

  XYZSetup.XYZLabelContours = m.LabelContours;
  // SetRows offers this run range the next time a parametric table is chosen.
  if (kind == tkParametric) Tables.ParametricRunRange = {t.FirstRow, t.LastRow};
  AppState.ModelSaved = false;
  if (Automation.MacroRecording) RecordMacroLine(XYZMacroLine(ContourTableWord(m), t));

  // The source of the data.
  TTableDisplay& display = Tables.Display(kind);
  if (kind == tkParametric || kind == tkLookup) {
    t.TableTab = display.CurrentTab;
    t.SourceTable = display.Shown;
  } else if (kind == tkIntegral) {
    const TTableEntry* shown = display.Shown;
    const bool pages = shown && !shown->Columns.empty() && !shown->Columns.front()->PageValues.empty();
    t.TableTab = pages ? display.CurrentTab + display.IntegralTabOffset : 1;
  }

  XYZPoints points;
  XYZGatherResult gathered;
  if (m.TableData2D) {
    const TTableEntry* shown = ShownTableOfKind(kind);
    // The column is checked here and the row in CellOf, so a cell outside the table reads as
    // empty.
    const XYZCellValue cell = [shown](int c, int r) {
      if (!shown || c < 1 || c > static_cast<int>(shown->Columns.size())) return EmptyValue;
      return CellOf(shown->Columns[c - 1].get(), r);
    };
    gathered = GatherXYZBlock(cell, m.FirstColumn2D, m.LastColumn2D, t, m.RowOffset, points);
  } else {
    // The order x, y, z and then colour must match what GatherXYZColumns expects of its column
    // list.
    std::vector<const TTableColumn*> chosen = {TableColumnAt(kind, m.XIndex), TableColumnAt(kind, m.YIndex),
                                               TableColumnAt(kind, m.ZIndex)};
    // A colour column that is the z column adds nothing: the colour is z.
    if (surface && colourIndex >= 0 && colourIndex != m.ZIndex) chosen.push_back(TableColumnAt(kind, colourIndex));
    std::vector<XYZColumnValue> columns;
    for (const TTableColumn* c : chosen) {
      if (!c) {
        ShowMessageBox(Message(kErrInternal), 4, false);
        return TContourOK::StayOpen;
      }
      // The pointer is captured by value because the loop variable is gone by the time the
      // function is called.
      columns.push_back([c](int r) { return CellOf(c, r); });
    }
    gathered = GatherXYZColumns(columns, t, m.RowOffset, points);
  }
  if (gathered.Message) {
    Err.MessageArgs = {};
    Err.MessageArgs[0] = std::to_string(gathered.Row);
    ShowMessageBox(GetMessageText(gathered.Message), 0, true);
    return TContourOK::StayOpen;
  }
  // A surface on a logarithmic axis takes the logarithm of every value: one
  // that is not positive would put NaN into the interpolation.
  if (surface && !m.TableData2D)
    for (std::size_t k = 0; k < points.Count(); ++k)
      if ((t.XLog && !(points.X[k] > 0)) || (t.YLog && !(points.Y[k] > 0))) {
        Err.MessageArgs = {};
        // Turns the point's position back into the row the user sees: table row 3 as the first, k
        // = 2 and offset 1 give 3 + 2 - 1 = 4. This holds as long as there is one point per row,
        // in row order.
        Err.MessageArgs[0] = std::to_string(t.FirstRow + static_cast<int32_t>(k) - m.RowOffset);
        ShowMessageBox(GetMessageText(kMsgLogOfNonPositive), 0, true);
        return TContourOK::StayOpen;
      }
  if (surface && m.TableData2D) {
    t.XName = "X", t.YName = "Y", t.ZName = "Z";
    t.ZColumn = 1;
    t.ColorName = t.ZName;
    t.Reserved232 = t.ZColumn;
  }

  // The new plot, with a curve of the computing kind so that repaints
  // during the computation draw nothing.
  const int32_t previous = Plots.CurrentPlotNumber;
  TMPR& plot = CreateMPRPtr(m.TabHeight);
  plot.Title = CutToCharacters(m.Title, kPlotTextLength);
  if (!m.TableData2D) {
    TSmallRect& r = plot.Descriptor.PlotRect;
    r = {Options.PlotLeft, Options.PlotTop, static_cast<int16_t>(Options.PlotLeft + Options.PlotWidth),
         static_cast<int16_t>(Options.PlotTop + Options.PlotHeight)};
    // The frame repeats the rectangle in another order: left, right, bottom, top.
    plot.Frame = {r.Left, r.Right, r.Bottom, r.Top};
  }
  if (!surface) {
    if (m.TableData2D)
      AddXYZAxisLabels(plot, t, "Column", "Row");
    else
      AddXYZAxisLabels(plot, t, WithUnits(kind, t.XName, t.XColumn), WithUnits(kind, t.YName, t.YColumn));
  }
  TPlotCurve computing = t;
  computing.Kind = kComputingKind;
  plot.Curves = {computing};

  XYZPlotRequest request;
  request.Kind = m.Kind;
  request.ResolutionPosition = m.Resolution;
  request.ResolutionMaximum = kXYZResolutionMaximum;
  request.SmoothingPosition = m.Smoothing;
  request.ZMin = zMin, request.ZMax = zMax, request.DZ = dz;
  // The suggested scale goes along with the typed limits; the two differ once the user edits the z
  // boxes.
  request.ZScaleMin = m.ScaleMin[3], request.ZScaleMax = m.ScaleMax[3];
  if (surface && colourIndex >= 0 && colourIndex != m.ZIndex) {
    // The colour range is suggested afresh, since ScaleMin[4] is otherwise filled only while
    // colour mode is on. The copy keeps the dialog's own selection out of it.
    TContourSetupModel colour = m;
    colour.ColourSelection = colourIndex;
    const TScaleSuggestion s = Suggest(colour, 4);
    if (s.HasData()) m.ScaleMin[4] = s.Min, m.ScaleMax[4] = s.Max;
    request.ColourScaleMin = m.ScaleMin[4], request.ColourScaleMax = m.ScaleMax[4];
  }
  if (surface && !m.TableData2D && m.LabelContours) {
    const auto line = [&](const char* axis, const std::string& lo, const std::string& name, int32_t id,
                          const std::string& hi) {
      std::string text = WithUnits(kind, name, id);
      // WithUnits starts with the same fixed name, so cutting that length leaves just the units.
      // They go after the upper limit, as in "x-axis: 0 < name < 10  [units]".
      const std::string units = text.substr(FixedVarName(name).size());
      return std::string(axis) + lo + " < " + FixedVarName(name) + " < " + hi + units;
    };
    std::vector<std::string> lines = {line("x-axis: ", m.X.MinText, t.XName, t.XColumn, m.X.MaxText),
                                      line("y-axis: ", m.Y.MinText, t.YName, t.YColumn, m.Y.MaxText),
                                      line("z-axis: ", m.ZMinText, t.ZName, t.ZColumn, m.ZMaxText)};
    if (colourIndex >= 0 && colourIndex != m.ZIndex) {
      const int32_t auto4 = PackDisplayFormat(kStyleAutomatic, 4);
      lines.push_back(line("color: ", FormatValue(auto4, request.ColourScaleMin), t.ColorName,
                           TableColumnId(kind, colourIndex), FormatValue(auto4, request.ColourScaleMax)));
    }
    AddSurfaceLegend(plot, lines);
  }

  // Stored before the computation, so an aborted plot still leaves these settings for the next
  // opening.
  XYZSetup.XYZSmoothing = m.Smoothing;
  XYZSetup.XYZResolution = m.Resolution;
  XYZSetup.XYZTableData = m.TableData2D;

  // The points are moved into the call and must not be used after it.
  const XYZPlotResult made = BuildXYZCurves(t, std::move(points), request, m.Progress);
  if (made.Message != 0) {
    DropNewPlot(previous);
    // An abort comes back as -1 and closes the attempt without a message; only positive numbers
    // have a text to show.
    if (made.Message > 0) ShowMessageBox(Message(made.Message), 0, true);
    return TContourOK::StayOpen;
  }
  if (made.Curves.empty()) {
    DropNewPlot(previous);
    return TContourOK::NoPlot;
  }
  // Replaces the placeholder of the computing kind, so from here on the plot has something to
  // draw.
  plot.Curves = made.Curves;
  if (m.Kind == kContourKind && m.LabelContours)
    AddContourLabels(plot, made.Lines, XYZRange{t.XMin, t.XMax, t.YMin, t.YMax});
  TPlotDescriptor& d = plot.Descriptor;
  d.BandLegend = m.Kind == kBandKind && m.LabelContours;
  // The tool bar goes beside the frame, and right of the band legend, which
  // it would otherwise cover.
  d.ToolBarTop = plot.Frame.Top;
  // With the frame's right edge at 500 the tool bar starts at 630 beside a band legend and at 520
  // without one.
  d.ToolBarLeft = static_cast<int16_t>(plot.Frame.Right + (d.BandLegend ? 130 : 20));
  // Leaves 60 for the tool bar and only ever widens the window.
  d.WindowWidth = std::max<int16_t>(d.WindowWidth, static_cast<int16_t>(d.ToolBarLeft + 60));
  // The current plot number counts from 0, and the new plot is the last in the list.
  Plots.CurrentPlotNumber = static_cast<int32_t>(Plots.PlotList.size()) - 1;
  Plots.CurrentPlot = &plot;
  AppState.ModelSaved = false;
  return TContourOK::Done;
}

}  // namespace kyv
