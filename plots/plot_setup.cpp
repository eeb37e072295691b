// Part of the plot dialogs: the Plot Setup model that the dialog and the
// NEWPLOT and OVERLAYPLOT macro commands share.

#include "plots/plot_setup.h"

#include <algorithm>
#include <cmath>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/display_names.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/options.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/program_units.h"
#include "model/variable_record.h"
#include "plots/legend_layout.h"
#include "plots/property_plot_assembly.h"
#include "plots/setup_table_columns.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Turns the column id that a curve record keeps in XColumn back into a position in the column
// list. Lookup and array columns are numbered by place, so id 3 is position 2; in the other kinds
// the id is matched against each column's Variable. The result is -1 when nothing matches, and for
// lookup and array tables it is not checked against the column count, so the caller must do that.
int32_t PositionOfId(int32_t kind, int32_t id) {
  if (kind == tkLookup || kind == tkArrays) return id - 1;
  const TTableEntry* t = ShownTableOfKind(kind);
  if (!t) return -1;
  for (size_t i = 0; i < t->Columns.size(); ++i)
    if (t->Columns[i]->Variable == id) return static_cast<int32_t>(i);
  return -1;
}

// Style 1 is fixed, 0 exponential; whatever else a curve holds counts as automatic, including the
// 3 that FillSlot stores for styles above 1.
char LetterOfStyle(int32_t s) { return s == 1 ? 'F' : s == 0 ? 'E' : 'A'; }

int32_t FormatWordOf(char letter, int32_t digits) {
  const int32_t style = letter == 'F' ? kStyleFixed : letter == 'E' ? kStyleExponential : kStyleAutomatic;
  return PackDisplayFormat(style, digits);
}

std::string Show(int32_t format, Extended v) { return FormatValue(format, v); }

TPlotSetupAxis& AxisOf(TPlotSetupModel& m, int32_t axis) { return axis == 1 ? m.X : m.Y; }

// Refills the column list from the table now shown and clears the y choice, so a caller that wants
// to keep that choice must copy YChosen first. With keepX the x column is kept by position, not by
// name: position 4 falls back to 0 when the new table has three columns.
void SetLists(TPlotSetupModel& m, bool keepX) {
  const int32_t oldX = m.XIndex;
  m.Columns = TableColumnChoices(m.TableKind);
  const int32_t n = static_cast<int32_t>(m.Columns.size());
  m.XIndex = keepX && oldX < n ? oldX : 0;
  m.YChosen.assign(n, false);
  m.SelectedYCount = 0;
}

// Sets the proposed rows and the limits between which they can be moved. Arrays are counted from
// their lowest index, so ten rows starting at index 0 give 0 to 9; the other kinds count from 1.
void SetRows(TPlotSetupModel& m) {
  const int32_t kind = m.TableKind;
  const int32_t rows = std::max(0, Tables.TableRows[kind]);
  int32_t first = 1, last = rows;
  if (kind == tkArrays) {
    first = Tables.LowestArrayIndex;
    last = rows + Tables.LowestArrayIndex - 1;
  } else {
    // An upper bound of 0 means that no run range is set, and the whole table is proposed.
    if (kind == tkParametric && Tables.ParametricRunRange[1] > 0) {
      first = std::max(1, Tables.ParametricRunRange[0]);
      last = std::min(rows, Tables.ParametricRunRange[1]);
    }
    // The last rows that are not filled in every column are not offered.
    const TTableEntry* t = ShownTableOfKind(kind);
    // A column shorter than the row does not count as empty here; one that holds EmptyValue in it
    // does. The trimming stops at row 2, so an empty table still proposes two rows.
    while (t && last > 2) {
      const bool empty = std::any_of(t->Columns.begin(), t->Columns.end(), [&](const TableColumnPtr& c) {
        return last <= c->ValueCount() && c->Values[last - 1] == EmptyValue;
      });
      if (!empty) break;
      --last;
    }
  }
  // In a parametric table the run range and the trimming narrow just the proposal, not the limits.
  // With ten runs, a range of 3 to 8 and runs 7 and 8 unfilled, rows 3 to 6 are proposed while the
  // limits stay 1 to 10.
  m.FirstRowLimit = kind == tkParametric ? 1 : first;
  m.LastRowLimit = kind == tkParametric ? rows : last;
  m.FirstRow = first;
  m.LastRow = last;
}

// Ids of 0 or less belong to no variable. Both tests must hold: a measured order of at least 0 and
// an uncertainty that has been set.
bool HasUncertainty(int32_t index) {
  const TVariableRecord* v = index > 0 ? MainVariable(index) : nullptr;
  return v && v->MeasuredOrder >= 0 && v->Uncertainty != EmptyValue;
}

// Decides anew on each call whether error bars are offered, and ticks the box whenever they are,
// so a tick the user took away comes back with the next change of column. Of several chosen y
// columns the first one decides, together with the x column.
void SetErrorBarCB(TPlotSetupModel& m) {
  m.ErrorBars = m.ErrorBarsEnabled = false;
  if (m.TableKind != tkParametric || m.BarMode) return;
  int32_t y = -1;
  for (size_t i = 0; i < m.YChosen.size(); ++i)
    if (m.YChosen[i]) {
      y = static_cast<int32_t>(i);
      break;
    }
  if (y < 0) return;
  const int32_t yv = TableColumnId(tkParametric, y);
  if (yv <= 0) return;
  if (!Tables.Display(tkParametric).RunUncertainties.empty() &&
      (HasUncertainty(yv) || HasUncertainty(TableColumnId(tkParametric, m.XIndex))))
    m.ErrorBars = m.ErrorBarsEnabled = true;
}

// Tells whether the x values run in one direction, as a smoothed curve needs. The first two values
// set the direction and each later one must continue it: 5, 3, 1 passes, while 1, 3, 2 and 1, 2, 2
// are refused. The whole column is looked at, not just the chosen rows. A missing column or fewer
// than two values count as fit.
bool OktoSmooth(const TPlotSetupModel& m) {
  if (m.BarMode) return false;
  const TTableColumn* c = TableColumnAt(m.TableKind, m.XIndex);
  if (!c) return true;
  const int32_t rows = std::min(std::max(0, Tables.TableRows[m.TableKind]), c->ValueCount());
  if (rows < 2) return true;
  const bool falling = c->Values[0] > c->Values[1];
  for (int32_t r = 2; r < rows; ++r) {
    const Extended a = c->Values[r - 1], b = c->Values[r];
    if (a == b || (falling ? b > a : b < a)) return false;
  }
  return true;
}

// A tick removed here is not put back when a later x column allows smoothing again.
void SetSmoothing(TPlotSetupModel& m) {
  m.SplineAllowed = OktoSmooth(m);
  if (!m.SplineAllowed) m.Spline = false;
}

// Writes the scale of an axis the plot already has into the boxes. Slot 1 is the first scale and
// slot 2 the second, so k must be 1 or 2.
void ShowSlot(TPlotSetupModel& m, int32_t axis, int32_t k) {
  TPlotSetupAxis& a = AxisOf(m, axis);
  const TPlotSetupSlot& s = (axis == 1 ? m.XSlots : m.YSlots)[k];
  const int32_t format = FormatWordOf(LetterOfStyle(s.Style), s.Digits);
  a.MinText = Show(format, s.Min);
  a.MaxText = Show(format, s.Max);
  a.IntervalText = Show(format, s.Interval);
  a.Log = (axis == 1 ? m.XSlots : m.YSlots)[1].Log;
  // The limits of an existing axis are not for the user to change. The flag also matters in
  // PlotSetupOK: with it off, an interval wider than the axis is accepted.
  a.RangeEnabled = false;
}

// Copies one axis of a curve into a slot, from its x fields or its y fields. Styles above 1 are
// folded into 3, which LetterOfStyle shows as automatic.
void FillSlot(TPlotSetupSlot& s, const TPlotCurve& c, bool x) {
  s.Min = x ? c.XMin : c.YMin;
  s.Max = x ? c.XMax : c.YMax;
  s.Interval = x ? c.XInterval : c.YInterval;
  s.Count = x ? c.XIntervals : c.YIntervals;
  s.Log = x ? c.XLog : c.YLog;
  s.Digits = x ? c.XDigits : c.YDigits;
  const uint8_t style = x ? c.XFormat : c.YFormat;
  s.Style = style <= 1 ? style : 3;
}

// Switches symbol and colour to their automatic items when a second y column is chosen, and back
// to the user's own items when fewer than two remain. The AutoItems flag makes this happen on the
// change alone; without it a third column would overwrite the saved items with the automatic ones.
void UpdateAutoItems(TPlotSetupModel& m) {
  const bool several = m.SelectedYCount >= 2 && !m.BarMode;
  if (several && !m.AutoItems) {
    m.SavedSymbol = m.Symbol;
    m.SavedColour = m.Colour;
    m.Symbol = kAutoSymbolItem;
    m.Colour = kAutoColourItem;
    m.AutoItems = true;
  } else if (!several && m.AutoItems) {
    m.Symbol = m.SavedSymbol;
    m.Colour = m.SavedColour;
    m.AutoItems = false;
  }
}

// Reads a typed number; false when the text is none.
bool ReadNumber(const std::string& text, Extended& v) { return TryStrToFloatLocale(text, v); }

// A bar is drawn 3/4 of the frame's width over twice the bar count wide,
// centred on its x value: a rounded limit at the first or last value would
// cut that bar in half. The scale grows by whole intervals until both end
// bars lie inside it.
void PadForBars(TScaleSuggestion& s, const TDataRange& data, int32_t bars) {
  if (bars < 1 || !(s.Max > s.Min) || s.Intervals < 1) return;
  // The step is taken once, before the scale grows. Each side that moves adds one step and one
  // interval, so the interval length stays the same.
  const Extended step = s.Interval();
  // A wider scale also widens the bars, so the test is repeated, at most four times. Five bars at
  // 1 to 5 on a scale of 1 to 5 in four intervals have a half width of 0.3 and reach 0.7 and 5.3;
  // the scale becomes 0 to 6 in six intervals. The half width is then 0.45, the bars reach 0.55
  // and 5.45, and the loop ends.
  for (int32_t pass = 0; pass < 4; ++pass) {
    const Extended half = 0.375L * (s.Max - s.Min) / bars;
    const bool low = data.Min - half < s.Min, high = data.Max + half > s.Max;
    if (!low && !high) return;
    if (low) s.Min -= step, ++s.Intervals;
    if (high) s.Max += step, ++s.Intervals;
  }
}

// Names the control that holds the unusable entry and returns false, so that a caller can return
// its result directly. RefusalReason builds a macro's message from the same name.
bool Refuse(TPlotSetupModel& m, const char* control, bool beep) {
  m.Refused = control;
  if (beep) BeepOnce();
  return false;
}

}  // namespace

// The index is checked on each call because PlotSetupCancel sets it to -1 and the plot list can
// shrink; callers get a null pointer then.
TMPR* TPlotSetupModel::Plot() const {
  if (PlotIndex < 0 || PlotIndex >= static_cast<int32_t>(Plots.PlotList.size())) return nullptr;
  return Plots.PlotList[PlotIndex].get();
}

// The tab is counted from 0 and the word from 1: tab 0 of a parametric table is PAR1. Arrays have
// a single table and no number.
std::string PlotTableWord(int32_t kind, int32_t tab) {
  switch (kind) {
    case tkParametric: return "PAR" + std::to_string(tab + 1);
    case tkLookup: return "LOOK" + std::to_string(tab + 1);
    case tkIntegral: return "INT" + std::to_string(tab + 1);
    default: return "ARR";
  }
}

// Fills the scale boxes of one axis. If the plot already has that scale, its stored values are
// shown; otherwise a rounded scale is suggested from the chosen columns. Axis 1 is x and 2 is y.
// The Scale and Log fields and the column choice must be set before the call, since they decide
// which way it goes.
void PlotSetupMinMax(TPlotSetupModel& m, int32_t axis) {
  TPlotSetupAxis& a = AxisOf(m, axis);
  const int32_t k = a.ScaleBoxVisible ? a.Scale : 1;
  const bool exists = axis == 1 ? ((m.OverlayMode && k == 1) || m.X2Exists)
                                : ((m.OverlayMode && k == 1) || m.Y2Exists);
  if (exists) {
    ShowSlot(m, axis, k);
    return;
  }
  std::vector<const TTableColumn*> columns;
  if (axis == 1) {
    columns.push_back(TableColumnAt(m.TableKind, m.XIndex));
  } else {
    for (size_t i = 0; i < m.YChosen.size(); ++i)
      if (m.YChosen[i]) columns.push_back(TableColumnAt(m.TableKind, static_cast<int32_t>(i)));
  }
  // The range covers all rows of the table, not the chosen first and last row, so a change of rows
  // does not move the scale.
  const TDataRange range = DataRange(m.TableKind, columns, Tables.TableRows[m.TableKind]);
  TScaleSuggestion s = ScaleMinMax(range, a.Log, a.Digits);
  if (s.HasData() && m.BarMode && axis == 1 && !a.Log) PadForBars(s, range, Tables.TableRows[m.TableKind]);
  if (!s.HasData()) {
    // Arguments left from an earlier message must not find their way into this text.
    Err.MessageArgs = {};
    a.MinText = GetMessageText(kMsgNoData);
    a.MaxText.clear();
    a.IntervalText.clear();
    return;
  }
  // An axis with automatic format keeps the digits it had; the others take the number that follows
  // from the data.
  if (a.Letter != 'A') a.Digits = s.Digits;
  const int32_t format = PackDisplayFormat(s.Format.Style, s.Format.Digits);
  // These texts are more than display: PlotSetupOK reads a new scale back from them, so the plot
  // gets the limits at the precision written here.
  a.MinText = Show(format, s.Min);
  a.MaxText = Show(format, s.Max);
  m.ScaleIntervalCount = s.Intervals;
  m.ScaleMin[axis] = s.Min;
  m.ScaleMax[axis] = s.Max;
  m.ScaleInterval[axis] = s.Interval();
  a.IntervalText = Show(format, s.Interval());
}

// Builds a fresh model for the dialog or a macro line. A new plot is added to the plot list at
// once and filled by PlotSetupOK, so a set-up that is given up must go through PlotSetupCancel to
// remove it. An overlay asked for with no plot there becomes a new plot.
void PlotSetupOpen(TPlotSetupModel& m, bool barMode, bool overlayMode, int32_t tabHeight) {
  if (StorePlotWorkingCopy) StorePlotWorkingCopy();
  m = TPlotSetupModel{};
  m.BarMode = barMode;
  m.OverlayMode = overlayMode && !Plots.PlotList.empty();
  m.NewPlotMode = !m.OverlayMode;
  m.TabHeight = tabHeight;
  // Counted from 1, with 0 for no plot at all, and taken before CreateMPRPtr adds the new plot.
  // PlotSetupCancel goes back to it.
  m.PreviousPlotNumber = Plots.PlotList.empty() ? 0 : Plots.CurrentPlotNumber + 1;
  if (m.OverlayMode) {
    m.PlotIndex = std::clamp<int32_t>(Plots.CurrentPlotNumber, 0,
                                      static_cast<int32_t>(Plots.PlotList.size()) - 1);
    m.Title = m.Plot()->Title;
    m.X.ScaleBoxVisible = true;
  } else {
    CreateMPRPtr(tabHeight);
    m.PlotIndex = static_cast<int32_t>(Plots.PlotList.size()) - 1;
    m.Title = m.Plot()->Title;
  }
  const TMPR& plot = *m.Plot();
  // Slot 2 keeps the first curve found on a second axis, whereas slot 1 is overwritten by each
  // curve on the first axis and ends with the last of them.
  bool firstX2 = true, firstY2 = true;
  for (const TPlotCurve& c : plot.Curves) {
    if (c.XAxis == 2) {
      if (firstX2) FillSlot(m.XSlots[2], c, true);
      firstX2 = false;
      m.X2Exists = true;
    } else {
      FillSlot(m.XSlots[1], c, true);
    }
    if (c.YAxis == 2) {
      if (firstY2) FillSlot(m.YSlots[2], c, false);
      firstY2 = false;
      m.Y2Exists = true;
    } else {
      FillSlot(m.YSlots[1], c, false);
    }
  }
  m.CurveOrdinal = static_cast<int32_t>(plot.Curves.size()) + 1;
  const TPlotCurve* last = plot.Curves.empty() ? nullptr : &plot.Curves.back();
  // The last curve's table is proposed again. A curve without a table, such as a property curve
  // with its negative kind, leads to the parametric table, and the check below falls back to the
  // first kind that exists.
  m.TableKind = last && last->TableKind > 0 ? last->TableKind : static_cast<int32_t>(tkParametric);
  for (int32_t kind = tkParametric; kind <= tkIntegral; ++kind)
    if (Tables.Display(kind).Exists) m.Kinds.push_back(kind);
  if (std::find(m.Kinds.begin(), m.Kinds.end(), m.TableKind) == m.Kinds.end())
    m.TableKind = m.Kinds.empty() ? tkParametric : m.Kinds.front();
  // This fills the column list, which the x position of the last curve is checked against further
  // down.
  PlotSetupChooseTable(m, m.TableKind);

  if (m.OverlayMode) {
    Err.MessageArgs = {};
    Err.MessageArgs[0] = plot.Title;
    m.Caption = GetMessageText(kMsgOverlaySetup);
    if (last) {
      // The column may have left the table since the curve was drawn; the first column is proposed
      // then.
      const int32_t x = PositionOfId(m.TableKind, last->XColumn);
      m.XIndex = x >= 0 && x < static_cast<int32_t>(m.Columns.size()) ? x : 0;
      m.X.Log = last->XLog;
      m.X.Scale = last->XAxis == 2 ? 2 : 1;
      m.X.Letter = LetterOfStyle(last->XFormat);
      m.X.Digits = last->XDigits;
      m.X.GridVisible = false;
      m.Y.Log = last->YLog;
      m.Y.Letter = LetterOfStyle(last->YFormat);
      m.Y.Digits = last->YDigits;
      m.Line = last->LineType;
      // The next symbol and colour are proposed so that the new curve differs from the last one.
      // Symbol 3 leads to 4 and 14 back to 1, while symbols above 14 are kept by the line below.
      // Colour 14 leads to 15 and 15 back to 0.
      m.Symbol = last->Symbol > 13 ? 1 : last->Symbol + 1;
      if (last->Symbol > 14) m.Symbol = last->Symbol;
      m.Colour = last->Color > 14 ? 0 : last->Color + 1;
    }
    m.Y.ScaleBoxVisible = true;
    // A property plot's later curves sit on the right scale only because they
    // share the left one: what is laid over it belongs on the left, too.
    const bool propertyPlot = !plot.Curves.empty() && plot.Curves.front().TableKind < 0;
    m.Y.Scale = m.Y2Exists && !propertyPlot ? 2 : 1;
    m.Y.GridVisible = !m.Y2Exists;
    // The box shows what the plot has: the left axis's grid lines are the
    // first curve's.
    m.X.Grid = !plot.Curves.empty() && plot.Curves.front().XGrid;
    m.Y.Grid = !plot.Curves.empty() && plot.Curves.front().YGrid;
    PlotSetupChooseX(m, m.XIndex);
    // No y column is chosen yet, and none is needed: the scale selected here is already in the
    // plot.
    ShowSlot(m, 2, m.Y.Scale);
  } else {
    Err.MessageArgs = {};
    m.Caption = GetMessageText(kMsgNewPlotSetup);
    m.Line = barMode ? 0 : 1;
    m.Symbol = barMode ? 16 : 1;
    m.Colour = 0;
    m.X.Grid = m.Y.Grid = Options.Gridlines >= 0;
    m.LabelStyle.Size = Options.PlotTextSize[1];
    PlotSetupChooseX(m, 0);
  }
  // A fresh model has no y column chosen; PlotSetupChooseY enables the button once there is one.
  m.OKEnabled = false;
}

// Changes to another kind of table and returns to the tab last used there. The tab being left is
// stored first, before TableKind changes. A stored 0 reads as no choice, so the current tab of
// that table is taken.
void PlotSetupChooseTable(TPlotSetupModel& m, int32_t kind) {
  if (m.TableKind >= 1 && m.TableKind <= 4) m.TabChoice[m.TableKind] = m.Tab;
  m.TableKind = kind;
  m.Tabs.clear();
  if (kind == tkParametric || kind == tkLookup) {
    for (const auto& e : Tables.List(static_cast<TTableKind>(kind))) m.Tabs.push_back(e->Name);
    const int32_t current = Tables.Display(kind).CurrentTab - 1;
    m.Tab = m.TabChoice[kind] ? m.TabChoice[kind] : std::max(0, current);
  } else {
    m.Tab = 0;
  }
  // Added to a row as the user sees it, this gives the data row counted from 1. Arrays starting at
  // index 0 have offset 1, so row 0 is data row 1; arrays starting at 1 have offset 0.
  m.RowOffset = kind == tkArrays ? 1 - Tables.LowestArrayIndex : 0;
  PlotSetupChooseTab(m, m.Tab);
}

// Moves the shared table state to the chosen tab and rebuilds everything that depends on it: rows,
// columns, scales and smoothing. The tab must change first, because SetRows and SetLists read the
// table that is shown.
void PlotSetupChooseTab(TPlotSetupModel& m, int32_t tab) {
  m.Tab = tab;
  const int32_t kind = m.TableKind;
  if ((kind == tkParametric || kind == tkLookup) &&
      Tables.Display(kind).CurrentTab != tab + 1 && tab < static_cast<int32_t>(m.Tabs.size()))
    TabControl1Change(kind, tab + 1);
  SetRows(m);
  // SetLists clears the y choice. The copy carries it over to the new table by position, for the
  // first 100 columns.
  const std::vector<bool> keep = m.YChosen;
  SetLists(m, true);
  // The x column kept by position may be a string column of the new table.
  m.XStringAxis = !m.Columns.empty() && m.Columns[m.XIndex].IsString;
  if (!m.CtrlHeld && !m.XStringAxis) PlotSetupMinMax(m, 1);
  for (size_t i = 0; i < keep.size() && i < m.YChosen.size() && i < 100; ++i) m.YChosen[i] = keep[i];
  // Passing the choice through here drops columns that hold strings in the new table and counts
  // the rest.
  PlotSetupChooseY(m, m.YChosen);
  SetSmoothing(m);
}

// The index is clamped to the column list, and is 0 when the list is empty. A string column has no
// numeric scale, so none is suggested for it, and with Ctrl held the limits in the boxes stay as
// they are.
void PlotSetupChooseX(TPlotSetupModel& m, int32_t index) {
  m.XIndex = std::clamp<int32_t>(index, 0, std::max<int32_t>(0, static_cast<int32_t>(m.Columns.size()) - 1));
  m.XStringAxis = !m.Columns.empty() && m.Columns[m.XIndex].IsString;
  if (!m.XStringAxis && !m.CtrlHeld) PlotSetupMinMax(m, 1);
  SetSmoothing(m);
  SetErrorBarCB(m);
}

// Takes over the y choice, drops string columns with a beep for each, and rescales the y axis for
// all that remain. With none left it returns early, and the scale boxes and symbol items stay as
// they were.
void PlotSetupChooseY(TPlotSetupModel& m, const std::vector<bool>& chosen) {
  // The argument may be m.YChosen itself, as in PlotSetupChooseTab, so it is not read again after
  // this line.
  m.YChosen = chosen;
  m.YChosen.resize(m.Columns.size(), false);
  m.SelectedYCount = 0;
  for (size_t i = 0; i < m.YChosen.size(); ++i) {
    if (m.YChosen[i] && m.Columns[i].IsString) {
      m.YChosen[i] = false;
      BeepOnce();
    }
    if (m.YChosen[i]) ++m.SelectedYCount;
  }
  m.OKEnabled = m.SelectedYCount > 0;
  if (!m.OKEnabled) return;
  UpdateAutoItems(m);
  if (!m.CtrlHeld) PlotSetupMinMax(m, 2);
  SetErrorBarCB(m);
}

// Chooses the first or second x scale. One that the plot has is shown with its limits locked; a
// new second one starts linear, with limits suggested from the data and open to change.
void PlotSetupSetXScale(TPlotSetupModel& m, int32_t scale) {
  m.X.Scale = scale;
  if (m.XStringAxis) return;
  if (m.X2Exists || scale == 1) {
    ShowSlot(m, 1, scale);
    return;
  }
  m.X.RangeEnabled = true;
  m.X.Log = false;
  if (!m.CtrlHeld) PlotSetupMinMax(m, 1);
}

// The y counterpart of PlotSetupSetXScale, which also sets the grid box. Scale is stored first
// because PlotSetupMinMax reads it.
void PlotSetupSetYScale(TPlotSetupModel& m, int32_t scale) {
  m.Y.Scale = scale;
  if (m.Y2Exists || scale == 1) {
    if (scale == 1 && m.OverlayMode && m.Plot() && !m.Plot()->Curves.empty())
      m.Y.Grid = m.Plot()->Curves.front().YGrid;
    ShowSlot(m, 2, scale);
    return;
  }
  m.Y.RangeEnabled = true;
  m.Y.Log = false;
  // A new right-hand scale would draw a second set of grid lines across the left one's; the
  // user ticks the box when that is wanted.
  m.Y.Grid = false;
  if (!m.CtrlHeld) PlotSetupMinMax(m, 2);
}

void PlotSetupSetLog(TPlotSetupModel& m, int32_t axis, bool log) {
  TPlotSetupAxis& a = AxisOf(m, axis);
  a.Log = log;
  // The scale must be computed after Log is set, since rounding differs on a log axis. The
  // automatic format with three digits comes last and replaces the digits this call may have set;
  // going back to linear leaves that format in place.
  PlotSetupMinMax(m, axis);
  if (log) {
    a.Letter = 'A';
    a.Digits = 3;
  }
}

// Checks the entries and makes one curve for each chosen y column. A single record t is filled and
// reused, so later curves inherit what is not set again. The first curve of a new plot brings the
// axes, and the following ones are laid over it. False with Refused set names the bad entry; false
// with Refused empty means nothing was chosen, the curve could not be made or a question was
// cancelled.
bool PlotSetupOK(TPlotSetupModel& m) {
  TMPR* plot = m.Plot();
  m.Refused.clear();
  if (!plot || m.SelectedYCount == 0) return false;
  // The loop turns OverlayMode on after its first curve; this is the value to return to when the
  // label question is cancelled.
  const bool overlayAtStart = m.OverlayMode;
  // Cleared so that RunPlotMacroCurve can tell an error raised during this call from a mere
  // refusal.
  Err.CalcErrorCode = 0;
  const int32_t kind = m.TableKind;
  m.RowOffset = kind == tkArrays ? 1 - Tables.LowestArrayIndex : 0;
  const int32_t rows = Tables.TableRows[kind];
  const int32_t first = m.FirstRow + m.RowOffset;
  if (first < 1 || first > rows) return Refuse(m, "SpinFirst", false);
  if (m.LastRow < first - m.RowOffset) return Refuse(m, "SpinLast", false);
  // A last row beyond the table is cut to its end. For arrays from index 0 with ten rows, an entry
  // of 20 becomes 9, which is data row 10.
  const int32_t last = std::min(m.LastRow, rows - m.RowOffset) + m.RowOffset;
  // A curve record counts its points in 16 bits.
  if (last - first + 1 > kMaxCurveRows) {
    Err.MessageArgs = {};
    Err.MessageArgs[0] = std::to_string(kMaxCurveRows);
    ShowMessageBox(GetMessageText(kMsgTooManyRows), 0, true);
    return Refuse(m, "SpinLast", false);
  }

  TPlotCurve t;
  t.TableKind = static_cast<int16_t>(kind);
  t.FirstRow = static_cast<int16_t>(first);
  t.LastRow = static_cast<int16_t>(last);
  t.SplineFit = m.Spline;
  t.SplineAllowed = m.SplineAllowed;
  t.AutoUpdate = m.AutoUpdate;
  t.LineType = static_cast<int16_t>(m.Line);
  t.Symbol = static_cast<int16_t>(m.Symbol);
  t.Color = static_cast<int16_t>(m.Colour);
  const bool autoSymbol = t.Symbol > 21 && !m.BarMode;
  const bool autoColour = t.Color > 15;
  // Automatic symbols and colours start from the place the curve will have in the plot: the second
  // curve gets symbol 2 and colour 1. The end of the loop moves them on.
  if (autoSymbol) t.Symbol = static_cast<int16_t>(m.CurveOrdinal);
  if (autoColour) t.Color = static_cast<int16_t>(m.CurveOrdinal - 1);
  t.SymbolSize = 6;
  t.SymbolStep = 1;
  m.FirstCurvePending = true;

  std::vector<std::string> yNames;
  const TTableColumn* xStringColumn = nullptr;
  int32_t xTitleItem = -1;
  for (size_t yi = 0; yi < m.YChosen.size(); ++yi) {
    if (!m.YChosen[yi]) continue;
    t.XColumn = static_cast<int16_t>(TableColumnId(kind, m.XIndex));
    t.YColumn = static_cast<int16_t>(TableColumnId(kind, static_cast<int32_t>(yi)));
    t.XName = CutToCharacters(m.Columns[m.XIndex].Name, kNameLength);
    t.YName = CutToCharacters(m.Columns[yi].Name, kNameLength);
    yNames.push_back(t.YName);
    t.XFormat = PlotStyleOfLetter(m.X.Letter);
    t.XDigits = static_cast<int16_t>(m.X.Digits);
    if (!m.XStringAxis) {
      t.XLog = m.X.Log;
      if (m.NewPlotMode) t.XGrid = m.X.Grid;
    }
    if (!m.Y2Exists) t.YGrid = m.Y.Grid;

    if (!m.XStringAxis) {
      // NewPlotMode stays on for the whole loop, unlike OverlayMode. A new plot keeps its typed x
      // scale in slot 2, read for the first curve and reused by the rest.
      TPlotSetupSlot& slot = m.XSlots[m.NewPlotMode ? 2 : m.X.Scale];
      const bool firstOfNew = m.NewPlotMode && m.FirstCurvePending;
      const bool upper = !m.NewPlotMode && m.X.Scale == 2;
      if (firstOfNew || upper) {
        if (!ReadNumber(m.X.MinText, slot.Min)) return Refuse(m, "MinXV", true);
      }
      if (firstOfNew || (upper && !m.X2Exists)) {
        if (!ReadNumber(m.X.MaxText, slot.Max) || !(slot.Max > slot.Min)) return Refuse(m, "MaxXV", true);
      }
      // A log axis cannot start at zero or below, so such a limit is refused before a curve is
      // made.
      if (t.XLog && !(slot.Min > 0)) return Refuse(m, "MinXV", true);
      if (t.XLog && !(slot.Max > 0)) return Refuse(m, "MaxXV", true);
      t.XMin = slot.Min;
      t.XMax = slot.Max;
    }
    if (!m.Y2Exists) {
      t.YFormat = PlotStyleOfLetter(m.Y.Letter);
      t.YDigits = static_cast<int16_t>(m.Y.Digits);
      t.YLog = m.Y.Log;
      Extended lo = 0, hi = 0;
      if (!ReadNumber(m.Y.MinText, lo)) return Refuse(m, "MinYV", true);
      if (!ReadNumber(m.Y.MaxText, hi) || !(hi > lo)) return Refuse(m, "MaxYV", true);
      if (t.YLog && !(lo > 0)) return Refuse(m, "MinYV", true);
      if (t.YLog && !(hi > 0)) return Refuse(m, "MaxYV", true);
      t.YMin = lo;
      t.YMax = hi;
    }
    // Intervals: a log axis has none to read. Too many intervals cannot be drawn.
    const auto readInterval = [&](const TPlotSetupAxis& a, Extended lo, Extended hi, Extended& interval,
                                  int16_t& count) {
      Extended v = 0;
      // The interval must be positive, no wider than an axis whose limits are open to change, and
      // not so small that too many intervals result. The count is rounded: 0 to 10 in steps of 3
      // gives 3.33 and so 3, and in steps of 4 gives 2.5, which goes to the even 2.
      const bool ok = ReadNumber(a.IntervalText, v) && v > 0 &&
                      !(v > hi - lo && a.RangeEnabled) && (hi - lo) / v <= kMaxAxisIntervals;
      if (!ok) {
        interval = 0;
        count = 5;
        return false;
      }
      interval = v;
      count = static_cast<int16_t>(RoundHalfEven((hi - lo) / v));
      return true;
    };
    if (!m.XStringAxis && !t.XLog && !readInterval(m.X, t.XMin, t.XMax, t.XInterval, t.XIntervals))
      return Refuse(m, "IntervalVX", true);
    if (t.XLog) t.XIntervals = 5;
    if (!m.Y2Exists && !t.YLog && !readInterval(m.Y, t.YMin, t.YMax, t.YInterval, t.YIntervals))
      return Refuse(m, "IntervalVY", true);
    if (!m.Y2Exists && t.YLog) t.YIntervals = 5;

    t.XMinor = t.YMinor = 1;
    t.XLogMinor = t.YLogMinor = 0;
    t.XZeroLine = t.YZeroLine = 0;
    AppState.ModelSaved = false;
    t.YAxis = 1;
    t.XAxis = 1;
    t.ZColumn = 0;
    int16_t curveNumber = 1;
    if (m.OverlayMode) {
      t.YAxis = static_cast<int16_t>(m.Y.ScaleBoxVisible ? m.Y.Scale : 1);
      curveNumber = static_cast<int16_t>(plot->Curves.size() + 1);
      t.XAxis = static_cast<int16_t>(m.X.ScaleBoxVisible ? m.X.Scale : 1);
      if (m.Y2Exists) {
        const bool y2Chosen = t.YAxis == 2;
        // Slot 2 was filled when the set-up opened. A right axis made by an earlier curve of this
        // loop is not in it yet, so it is read from the plot again.
        for (const TPlotCurve& c : plot->Curves)
          if (c.YAxis == 2) {
            FillSlot(m.YSlots[2], c, false);
            break;
          }
        m.Y.Scale = 1;
        const auto take = [&](const TPlotSetupSlot& s) {
          t.YMax = s.Max, t.YMin = s.Min, t.YInterval = s.Interval;
          t.YIntervals = static_cast<int16_t>(s.Count), t.YLog = s.Log;
          t.YFormat = s.Style, t.YDigits = s.Digits;
        };
        if (y2Chosen) {
          t.YAxis = 2;
          take(m.YSlots[2]);
        } else if (m.FirstCurvePending) {
          t.YAxis = 1;
          take(m.YSlots[1]);
        }
      } else if (t.YAxis == 1 && !plot->Curves.empty()) {
        const TPlotCurve& f = plot->Curves.front();
        // The left scale belongs to the first curve. Its stored limits replace those read from the
        // boxes, which were rounded to the digits shown.
        t.YMin = f.YMin, t.YMax = f.YMax, t.YInterval = f.YInterval;
        t.YIntervals = static_cast<int16_t>(m.YSlots[1].Count);
      }
    }
    // Each chosen y column gets its own line: NewPlot for the first of a new plot, OverlayPlot for
    // the others. Rows are written as data rows counted from 1, and RunPlotMacroCurve takes the
    // offset off again.
    if (Automation.MacroRecording) {
      const std::string common = "Table=" + PlotTableWord(kind, m.Tab) + "  X=" + t.XName + "  Y=" + t.YName +
                                 "  Rows=" + std::to_string(first) + ".." + std::to_string(last) +
                                 "  Line=" + std::to_string(t.LineType) +
                                 "  Symbol=" + std::to_string(t.Symbol) + "  Color=";
      if (!m.OverlayMode) {
        RecordMacroLine("NewPlot  " + common + std::to_string(t.Color));
      } else {
        RecordMacroLine("OverlayPlot " + std::to_string(m.PlotIndex + 1) + " " + common + ColorName(t.Color) +
                        (t.YAxis != 1 ? "  RIGHT" : ""));
      }
    }
    t.CurveNumber = curveNumber;
    t.XErrorBars = t.YErrorBars = m.ErrorBars;
    TPlotLineSetup setup;
    setup.TableKind = kind;
    setup.OverlayMode = m.OverlayMode;
    setup.X2Exists = m.X2Exists;
    setup.Y2Exists = m.Y2Exists;
    setup.RowOffset = m.RowOffset;
    setup.TabHeight = m.TabHeight;
    TPlotLineResult made;
    if (!NewPlotLine(*plot, t, setup, &made)) return false;
    const TPlotCurve& c = plot->Curves.back();
    xStringColumn = made.XStringColumn;
    // A curve that reports no title item must not erase the index an earlier one gave.
    if (made.XTitleItem >= 0) xTitleItem = made.XTitleItem;
    m.FirstCurvePending = false;
    // From here on the next y column uses the axes just made instead of bringing its own.
    m.OverlayMode = true;
    if (c.XAxis == 2) m.X2Exists = true;
    if (c.YAxis == 2) {
      m.Y2Exists = true;
      t.YMax = c.YMax;
    }
    // Colours run on to 15 and start again at 0; symbols run on to 15 and start again at 1.
    if (autoColour) t.Color = static_cast<int16_t>(t.Color + 1 > 15 ? 0 : t.Color + 1);
    if (autoSymbol) t.Symbol = static_cast<int16_t>(t.Symbol + 1 > 15 ? 1 : t.Symbol + 1);
    if (m.Legend) AddLegendEntry(*plot, c.YName, c.CurveNumber);
  }

  if (yNames.size() > 1 && m.NewPlotMode) {
    std::string label;
    for (const std::string& n : yNames) label += (label.empty() ? "" : ",  ") + n;
    // Without the hook, as in a macro, the joined names are used as they are.
    if (m.AskYAxisLabel && !m.AskYAxisLabel(label)) {
      m.OverlayMode = overlayAtStart;
      return false;
    }
    if (plot->TextItems.size() >= 2) {
      TPlotTextItem& item = plot->TextItems[1];
      item.Text = CutToCharacters(label, kPlotTextLength);
      const TSmallRect& r = plot->Descriptor.PlotRect;
      // The text's width counts vertically here, centring the label along the axis: for a frame
      // from 100 to 500 and a width of 80 it starts at 300 - 40 = 260.
      item.Rect.Top = static_cast<int16_t>((r.Top + r.Bottom) / 2 - EstimateNameWidth(item.Text) / 2);
      item.SavedRect = item.Rect;
    }
  }
  if (m.XStringAxis && !plot->Curves.empty()) {
    TPlotCurve& lastCurve = plot->Curves.back();
    lastCurve.XAxis = lastCurve.YAxis = 1;
    if (xStringColumn) {
      // A positive result means that some labels would have to be left out, and the user may
      // refuse that. Zero or less places them without a question.
      int32_t n = StringLabelSkip(*plot, lastCurve, *xStringColumn, m.LabelStyle);
      if (n > 0 && m.AskLabelSkip && !m.AskLabelSkip(n)) return false;
      PlaceStringLabels(*plot, lastCurve, *xStringColumn, std::max(0, n), m.LabelStyle, !m.NewPlotMode,
                        xTitleItem);
    }
  }
  // The legend stands where it hides no curve or marker, also of the curves
  // just laid over it.
  PlaceLegend(*plot);
  // Curves laid over a property plot: its isoline labels move off them.
  if (!m.NewPlotMode) RespreadIsolineLabels(*plot);
  plot->Title = CutToCharacters(m.Title, kPlotTextLength);
  // The number and the pointer name the same plot and have to change together.
  Plots.CurrentPlotNumber = m.PlotIndex;
  Plots.CurrentPlot = plot;
  AppState.ModelSaved = false;
  return true;
}

// Gives up the set-up. A new plot is the last in the list, where PlotSetupOpen put it, so no other
// plot may be added in between; DisposePlot counts from 1. An overlay removes no plot. NewPlotMode
// is untouched by PlotSetupOK, so this also works after a failed attempt.
void PlotSetupCancel(TPlotSetupModel& m) {
  if (m.NewPlotMode) DisposePlot(static_cast<int32_t>(Plots.PlotList.size()));
  m.PlotIndex = -1;
  if (m.PreviousPlotNumber > 0) Plots.CurrentPlotNumber = m.PreviousPlotNumber - 1;
}

namespace {

// Upper and lower case are the same here, and the first match wins.
int32_t ColumnNamed(const TPlotSetupModel& m, const std::string& name) {
  for (size_t i = 0; i < m.Columns.size(); ++i)
    if (UpperCase(m.Columns[i].Name) == UpperCase(name)) return static_cast<int32_t>(i);
  return -1;
}

// Why the set-up refused a macro's curve, as the line's message: the dialog
// would have put the focus on the field, which no macro sees.
std::string RefusalReason(const TPlotSetupModel& m, const TPlotMacroCurve& c) {
  const std::string& field = m.Refused;
  if (field == "SpinFirst" || field == "SpinLast")
    return "the rows " + std::to_string(c.FirstRow) + ".." + std::to_string(c.LastRow) +
           " are not rows of the table";
  // The search is for a capital X: MaxXV and IntervalVX match, while MaxYV, with its small x, does
  // not.
  const bool x = field.find('X') != std::string::npos;
  const TPlotSetupAxis& a = x ? m.X : m.Y;
  const std::string axis = x ? "x" : "y";
  if (field.rfind("Interval", 0) == 0)
    return "the interval " + a.IntervalText + " does not divide the " + axis + " scale";
  if (a.Log) return "the " + axis + " axis is logarithmic and its data are not all positive";
  return "its " + axis + " scale from " + a.MinText + " to " + a.MaxText + " has no range";
}

}  // namespace

// Carries out one NEWPLOT or OVERLAYPLOT line by taking the same steps as a user of the dialog:
// open, table, tab, x, y, scale, rows, OK. The order matters, since each step resets values that
// depend on it.
bool RunPlotMacroCurve(const TPlotMacroCurve& c) {
  if (c.Overlay) {
    const int32_t n = c.PlotNumber == 0 ? Plots.CurrentPlotNumber + 1 : c.PlotNumber;
    if (n < 1 || n > static_cast<int32_t>(Plots.PlotList.size())) {
      SetError(kErrNoPlotWindow, std::to_string(n));
      return false;
    }
    // PlotSetupOpen lays curves over the current plot, so the plot named by the macro must become
    // current first.
    Plots.CurrentPlotNumber = n - 1;
  }
  TPlotSetupModel m;
  PlotSetupOpen(m, false, c.Overlay, 0);
  // Every refusal stops the macro with its reason: a plot left out with no
  // word would let the lines after it print or save an empty window.
  const auto fail = [&m, &c](std::string reason = {}) {
    // An error already set is more exact than a refusal reason and is kept.
    if (Err.CalcErrorCode <= 0) {
      if (reason.empty()) reason = RefusalReason(m, c);
      Err.CalcErrorCode = kErrComposed;
      Err.CalcErrorText = CatalogueTextWith(kErrPlotNotMade, c.Y, c.X, reason);
    }
    PlotSetupCancel(m);
    return false;
  };
  if (std::find(m.Kinds.begin(), m.Kinds.end(), c.TableKind) == m.Kinds.end())
    return fail("its table has no columns to plot");
  // A curve record holds its rows and points in 16 bits. The dialog's box
  // goes to nobody in a macro: the line stops it instead of leaving the
  // plot out unnoticed.
  if (c.LastRow - c.FirstRow + 1 > kMaxCurveRows || c.LastRow > kMaxCurveRows) {
    SetError(kMsgTooManyRows, std::to_string(kMaxCurveRows));
    return fail();
  }
  PlotSetupChooseTable(m, c.TableKind);
  if (c.Tab != m.Tab) PlotSetupChooseTab(m, c.Tab);
  // The names can be looked up only now, because the column list belongs to the chosen tab.
  const int32_t x = ColumnNamed(m, c.X), y = ColumnNamed(m, c.Y);
  if (x < 0 || y < 0) return fail((x < 0 ? c.X : c.Y) + " is not a column of its table");
  PlotSetupChooseX(m, x);
  std::vector<bool> chosen(m.Columns.size(), false);
  chosen[y] = true;
  PlotSetupChooseY(m, chosen);
  // This follows the y choice because a new right scale is suggested from the chosen column.
  if (c.Overlay && c.Right) PlotSetupSetYScale(m, 2);
  // The macro gives data rows counted from 1, and PlotSetupOK adds the offset again: for arrays
  // from index 0, rows 1 to 10 become 0 to 9 here.
  m.FirstRow = c.FirstRow - m.RowOffset;
  m.LastRow = c.LastRow - m.RowOffset;
  m.Line = c.Line;
  m.Symbol = c.Symbol;
  m.Colour = c.Colour;
  if (!PlotSetupOK(m)) return fail();
  // PlotSetupOK gives each curve size 6. A macro line makes a single curve, so the last one is the
  // one to change.
  if (TMPR* plot = m.Plot(); plot && !plot->Curves.empty())
    plot->Curves.back().SymbolSize = static_cast<int16_t>(c.SymbolSize);
  return true;
}

// Deletes the plot with this number, counted from 1, or the current one for 0. A number outside
// the list is ignored without an error.
void RunPlotMacroDelete(int32_t n) {
  const int32_t count = static_cast<int32_t>(Plots.PlotList.size());
  if (n == 0) n = Plots.CurrentPlotNumber + 1;
  if (n < 1 || n > count) return;
  DisposePlot(n);
  // One plot fewer remains, so the highest index is count - 2. With three plots and the last one
  // current, index 2 becomes 1; after the only plot is deleted it is 0.
  Plots.CurrentPlotNumber = std::clamp(Plots.CurrentPlotNumber, 0, std::max(0, count - 2));
}

}  // namespace kyv
