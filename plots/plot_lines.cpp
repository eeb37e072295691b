// Makes plot curves from two table columns: values, error values, the link
// for automatic plot data, axis titles and legend entries.

#include "plots/plot_lines.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/display_geometry.h"
#include "core/display_names.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "core/options.h"
#include "core/string_values.h"
#include "core/text_codec.h"
#include "model/program_units.h"
#include "model/variable_record.h"
#include "plots/axis_title_marks.h"
#include "plots/plot_geometry.h"
#include "solver/solver_services.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

constexpr int32_t kBoxWarning = 4;
constexpr int32_t kBoxError = 0;

// The whole argument list is cleared before slot 0 is filled, so that no argument left by an
// earlier message shows up in this one.
void ShowCatalogue(int32_t id, int32_t kind, const std::string& arg = {}) {
  Err.MessageArgs = {};
  Err.MessageArgs[0] = arg;
  ShowMessageBox(GetMessageText(id), kind, true);
}

// The units part of a Lookup or Arrays header: what follows its CR.
std::string HeaderUnits(const TTableColumn& c) {
  // A header of "T", CR, LF, "[K]" gives "[K]"; a header without a CR has no units and gives an
  // empty string.
  const auto cr = c.Header.find('\r');
  if (cr == std::string::npos) return {};
  std::string u = c.Header.substr(cr + 1);
  if (!u.empty() && u.front() == '\n') u.erase(0, 1);
  return u;
}

// Turns a display style into the codes of TAxisScale::Format. Code 2, an axis without numbers,
// does not come from here: NewPlotLine sets it itself for string columns.
uint8_t CurveFormatStyle(const TDisplayFormat& f) {
  if (f.Style == kStyleFixed) return 1;
  if (f.Style == kStyleExponential) return 0;
  return 3;
}

}  // namespace

// An array index plus this offset is the 1-based table row. With a lowest index of 0 the offset is
// 1, so index 0 is row 1; the other tables need no shift.
int32_t PlotRowOffset(int32_t tableKind) {
  return tableKind == tkArrays ? 1 - Tables.LowestArrayIndex : 0;
}

// The id is a variable for Parametric and Integral tables but a column number for Lookup and
// Arrays. The result points into the table shown now and is not owned by the caller; it is null
// for an unknown kind, a table that is absent or not shown, or an id without a column.
TTableColumn* CurveColumn(int32_t tableKind, int32_t columnId) {
  if (tableKind < tkParametric || tableKind > tkIntegral) return nullptr;
  TTableDisplay& d = Tables.Display(tableKind);
  if (!d.Exists || !d.Shown) return nullptr;
  const bool byVariable = tableKind == tkParametric || tableKind == tkIntegral;
  for (auto& c : d.Shown->Columns)
    if ((byVariable ? c->Variable : c->Number) == columnId) return c.get();
  return nullptr;
}

// The uncertainty comes from the variable itself when MeasuredOrder is above 0 and from the list
// kept per run when it is 0. A negative order, an empty uncertainty or a row outside 1 to the
// number of runs gives 0, so no empty marker reaches the error bars.
Extended ErrorValueOf(const TTableColumn& column, int32_t row, Extended value) {
  const TVariableRecord* v = MainVariable(column.Variable);
  if (!v || v->MeasuredOrder < 0 || v->Uncertainty == EmptyValue) return 0;
  Extended u = 0;
  if (v->MeasuredOrder > 0) {
    u = v->Uncertainty;
  } else {
    const auto& runs = Tables.Display(tkParametric).RunUncertainties;
    if (row < 1 || row > static_cast<int32_t>(runs.size())) return 0;
    u = runs[row - 1];
    if (u == EmptyValue) return 0;
  }
  // A relative uncertainty is a fraction of the plotted value: 0.02 at a value of 50 becomes 1.
  if (v->Relative) u *= value;
  return u;
}

// The curve's XLog and YLog must be set before the call, because a log axis takes the exponential
// format whatever the suggestion says.
void ApplyScale(TPlotCurve& curve, int32_t axis, const TScaleSuggestion& s) {
  // Without data the interval is 0, which ScaleTicks takes on a linear axis as no ticks at all.
  const Extended interval = s.HasData() ? s.Interval() : 0;
  if (axis == 1) {
    curve.XMin = s.Min, curve.XMax = s.Max, curve.XInterval = interval;
    curve.XIntervals = static_cast<int16_t>(s.Intervals);
    curve.XDigits = static_cast<int16_t>(s.Digits);
    curve.XFormat = curve.XLog ? 0 : CurveFormatStyle(s.Format);
  } else {
    curve.YMin = s.Min, curve.YMax = s.Max, curve.YInterval = interval;
    curve.YIntervals = static_cast<int16_t>(s.Intervals);
    curve.YDigits = static_cast<int16_t>(s.Digits);
    curve.YFormat = curve.YLog ? 0 : CurveFormatStyle(s.Format);
  }
}

std::string FixedVarName(const std::string& name) {
  if (!Options.ShowSubscripts) return name;
  std::string text = name;
  bool isSymbol = false;
  FormatNameForDisplay(text, 80, isSymbol);
  // The infinity's code follows its "_"; the same byte inside a UTF-8
  // letter (Х, ¥) is no code.
  const bool symbolFont = isSymbol || text.find(kSubscriptInfinity) != std::string::npos;
  if (symbolFont) text = "\\s" + text + "\\";
  const auto at = text.find("_@");
  if (at != std::string::npos) text.replace(at, 2, "\\n");
  return text;
}

// Units come from the variable's record for Parametric tables and from the column header for
// Lookup and Arrays; an Integral table's title is the name alone.
std::string AxisTitleText(int32_t tableKind, const std::string& name, int32_t columnId,
                          bool builtFirst) {
  std::string text = FixedVarName(name);
  std::string units;
  if (tableKind == tkParametric) {
    const TVariableRecord* v = MainVariable(columnId);
    if (v && !v->Units.empty()) units = "[" + v->Units + "]";
  } else if (tableKind == tkLookup || tableKind == tkArrays) {
    if (const TTableColumn* c = CurveColumn(tableKind, columnId)) units = HeaderUnits(*c);
  }
  if (!units.empty()) {
    MarkSubSuperscripts(units, kAxisTitleCapacity);
    // The "\\" of the first title closes a script mark left open in the name.
    const bool symbolUnits = units.size() > 1 && units[0] == '[' && units[1] == '\\';
    // With the name "T" and units that stay "[C]" after marking, a title built first reads "T
    // \[C]" and a later one "T  [C]". Units whose bracket opens with a backslash take the closing
    // mark in both cases.
    text += builtFirst || symbolUnits ? "  \\" : "  ";
    text += units;
  }
  // The insertion goes between the "_" and the infinity's code and splits the pair, so it has to
  // come after FixedVarName has searched for that pair.
  const auto inf = text.find(kSubscriptInfinity);
  if (inf != std::string::npos) text.insert(inf + 1, "\\s");
  return text;
}

namespace {

// The room the numbers of a curve's y axis take beside the frame, as the
// axis title's place at its making counts it.
int32_t YNumbersWidth(const TPlotCurve& c, const TPlotFrame& frame) {
  const TAxisScale scale = CurveAxis(c, frame, 2);
  const auto width = [&](Extended v) {
    // The width is an estimate from the length of the text: "1.00E+03" at 7 pixels a character
    // takes 8 * 7 + 20 = 76.
    return static_cast<int32_t>(ScaleLabel(scale, v).size()) * DisplayState.AverageCharWidth + 20;
  };
  int32_t w = std::max(width(c.YMax), width(c.YMin));
  std::vector<TScaleTick> ticks;
  ScaleTicks(scale, ticks);
  for (const TScaleTick& t : ticks)
    if (t.Labelled) w = std::max(w, width(t.Value));
  return w;
}

}  // namespace

// The curve is built in a local copy and every row is checked before the plot is touched, so a
// return of false leaves the plot as it was. KeepDialogOpen is set for a refused row range or cell
// value, but not for a missing column.
bool NewPlotLine(TMPR& plot, const TPlotCurve& curveTemplate, const TPlotLineSetup& setup,
                 TPlotLineResult* result) {
  TPlotLineResult local;
  TPlotLineResult& out = result ? *result : local;
  out = TPlotLineResult{};
  const int32_t first = curveTemplate.FirstRow, last = curveTemplate.LastRow;
  // Counts and rows of a curve record are 16-bit: a longer range would wrap.
  if (last - first + 1 > kMaxCurveRows || last < first) {
    ShowCatalogue(kMsgTooManyRows, kBoxError, std::to_string(kMaxCurveRows));
    out.KeepDialogOpen = true;
    return false;
  }
  TPlotCurve curve = curveTemplate;
  const int32_t points = last - first + 1;
  const int32_t kind = setup.TableKind;
  TTableDisplay& display = Tables.Display(kind);
  curve.TableKind = static_cast<int16_t>(kind);
  // These fields are set afresh so that nothing the template carries from another curve, such as
  // its source table or error values, passes into the new one.
  curve.AllRows = 0;
  curve.Reserved189 = {};
  curve.Reserved232 = curve.Reserved234 = -1;
  curve.Reserved236 = {};
  curve.ZName.clear();
  curve.ColorName.clear();
  curve.Reserved330[0] = 0;
  curve.ParameterValue = kNoParameter;
  curve.SourceTable = nullptr;
  curve.TableTab = 0;
  if (kind == tkParametric || kind == tkLookup) {
    curve.TableTab = display.CurrentTab;
    curve.SourceTable = display.Shown;
  } else if (kind == tkIntegral) {
    // An Integral table has tabs to tell apart only when its first column holds page values;
    // otherwise the curve is tied to tab 1.
    const bool pages = display.Shown && !display.Shown->Columns.empty() &&
                       !display.Shown->Columns.front()->PageValues.empty();
    curve.TableTab = pages ? display.CurrentTab + display.IntegralTabOffset : 1;
  }
  curve.X.assign(points, 0);
  curve.Y.assign(points, 0);
  curve.XErrors.clear();
  curve.YErrors.clear();

  for (int32_t axis = 1; axis <= 2; ++axis) {
    const int32_t id = axis == 1 ? curve.XColumn : curve.YColumn;
    const TTableColumn* column = CurveColumn(kind, id);
    if (!column) {
      ShowCatalogue(kErrInternal, kBoxWarning);
      return false;
    }
    std::vector<Extended>& values = axis == 1 ? curve.X : curve.Y;
    // Error bars are filled for Parametric tables only, the kind whose runs ErrorValueOf looks up.
    // For other kinds the error vectors stay empty.
    const bool errors = (axis == 1 ? curve.XErrorBars : curve.YErrorBars) && kind == tkParametric;
    std::vector<Extended>& errorValues = axis == 1 ? curve.XErrors : curve.YErrors;
    if (errors) errorValues.assign(points, 0);
    const bool isString = column->IsString != 0;
    (axis == 1 ? out.XStringColumn : out.YStringColumn) = isString ? column : nullptr;
    if (isString) {
      if (axis == 1) {
        // Each row of a string axis gets a cell one unit wide with its point in the middle: rows 3
        // to 7 give an axis from 2.5 to 7.5. PlaceStringLabels centres its labels by the same half
        // row.
        curve.XLog = 0, curve.XFormat = 2, curve.XMin = first - 0.5L, curve.XMax = last + 0.5L;
        curve.XMinor = 0, curve.XInterval = 1;
      } else {
        curve.YLog = 0, curve.YFormat = 2, curve.YMin = first - 0.5L, curve.YMax = last + 0.5L;
        curve.YMinor = 0, curve.YInterval = 1;
      }
    }
    // This is read after the string branch has cleared the log flag, so row numbers standing in
    // for strings skip the test for positive values.
    const bool log = (axis == 1 ? curve.XLog : curve.YLog) == 1;
    for (int32_t r = first; r <= last; ++r) {
      Extended v = EmptyValue;
      if (isString) {
        v = r;
      } else if (r >= 1 && r <= column->ValueCount()) {
        // A row past the column's end keeps EmptyValue and is refused below like an empty cell.
        v = column->Values[r - 1];
      }
      int32_t refusal = 0;
      if (v == EmptyValue) {
        refusal = 429;
      } else if (log && !(v > 0)) {
        // Written as a negation so that NaN is refused too, along with 0 and negative values.
        refusal = 430;
      }
      if (refusal) {
        // The message names the row as the user counts it: with an offset of 1, stored row 1 is
        // reported as 0.
        ShowCatalogue(refusal, kBoxError, std::to_string(r - setup.RowOffset));
        out.KeepDialogOpen = true;
        return false;
      }
      values[r - first] = v;
      if (errors) errorValues[r - first] = ErrorValueOf(*column, r, v);
    }
  }

  // An overlay on a plot without curves counts as a new plot, since there is no frame made by a
  // first curve to share. Only the curves are dropped here; text items already in the plot stay.
  const bool newPlot = !setup.OverlayMode || plot.Curves.empty();
  if (newPlot) {
    plot.Curves.clear();
    curve.CurveNumber = 1;
    TSmallRect& r = plot.Descriptor.PlotRect;
    r.Left = Options.PlotLeft;
    r.Top = static_cast<int16_t>(Options.PlotTop + setup.TabHeight);
    r.Right = static_cast<int16_t>(r.Left + Options.PlotWidth);
    r.Bottom = static_cast<int16_t>(r.Top + Options.PlotHeight);
    plot.Frame = {r.Left, r.Right, r.Bottom, r.Top};
  } else {
    curve.CurveNumber = static_cast<int16_t>(plot.Curves.size() + 1);
  }
  plot.Curves.push_back(std::move(curve));
  // The reference is taken after the push, which may move the vector's storage; the local curve
  // has been moved from and must not be read any more.
  TPlotCurve& made = plot.Curves.back();
  const TSmallRect R = plot.Descriptor.PlotRect;
  const int32_t lineHeight = DisplayState.LineHeight;

  // The first curve brings the x title, and a later one does so only when it opens the second x
  // axis. Other overlays share the title already there.
  if (made.CurveNumber == 1 || (made.XAxis == 2 && !setup.X2Exists)) {
    const std::string text = AxisTitleText(kind, made.XName, made.XColumn, true);
    TPlotTextItem item = NewTextItem(&plot, text, 0, 0, Options.PlotTextFont[1],
                                     static_cast<int16_t>(5 * Options.PlotTextSize[1] / 4), 1, 0, 0);
    item.Rect.Top = static_cast<int16_t>(made.XAxis == 2 ? R.Top - 9 * lineHeight / 5
                                                         : R.Bottom + 6 * lineHeight / 5);
    item.Rect.Left = static_cast<int16_t>((R.Left + R.Right + 1) / 2 - EstimateNameWidth(text) / 2);
    // 999 stands for an edge not yet known; KeepAxisTitlesClear and PlaceStringLabels leave such
    // an edge alone when they move an item.
    item.Rect.Right = item.Rect.Bottom = 999;
    item.SavedRect = item.Rect;
    if (made.XAxis == 2) {
      TPlotDescriptor& d = plot.Descriptor;
      // Slot 0 is the second x axis and slot 1 the first, so a new second axis starts with the
      // look of the first. The y axes do the same below with slots 3 and 2.
      d.ScaleColor[0] = d.ScaleColor[1];
      d.ScaleStyle[0] = d.ScaleStyle[1];
      d.ScaleFont[0] = d.ScaleFont[1];
      d.ScaleSize[0] = d.ScaleSize[1];
    }
    plot.TextItems.push_back(item);
    // An index is handed out, not a pointer, because later additions to TextItems may move the
    // items.
    out.XTitleItem = static_cast<int32_t>(plot.TextItems.size()) - 1;
  }
  if (made.CurveNumber == 1 || (made.YAxis == 2 && !setup.Y2Exists)) {
    const std::string text = AxisTitleText(kind, made.YName, made.YColumn);
    TPlotTextItem item = NewTextItem(&plot, text, 1, 0, Options.PlotTextFont[2],
                                     static_cast<int16_t>(5 * Options.PlotTextSize[2] / 4), 1, 0, 0);
    // The widest number the axis shows: on a log axis the decades between
    // the ends (0.0001 between 0 and 1) are wider than either end.
    const int32_t w = YNumbersWidth(made, plot.Frame);
    // With numbers 76 pixels wide and the frame's left edge at 100, the title goes to 100 - 76 -
    // 10 = 14; an edge at 80 would give -6, which the next line raises to 5.
    const int32_t left = made.YAxis == 2 ? R.Right + w - 5 : R.Left - w - 10;
    item.Rect.Left = static_cast<int16_t>(std::max(left, 5));
    // The title runs along the frame's height, so its estimated text width is what gets centred
    // between top and bottom.
    item.Rect.Top = static_cast<int16_t>((R.Top + R.Bottom) / 2 - EstimateNameWidth(text) / 2);
    item.Rect.Right = item.Rect.Bottom = 999;
    item.SavedRect = item.Rect;
    if (made.YAxis == 2) {
      TPlotDescriptor& d = plot.Descriptor;
      d.ScaleColor[3] = d.ScaleColor[2];
      d.ScaleStyle[3] = d.ScaleStyle[2];
      d.ScaleFont[3] = d.ScaleFont[2];
      d.ScaleSize[3] = d.ScaleSize[2];
    }
    plot.TextItems.push_back(item);
    out.YTitleItem = static_cast<int32_t>(plot.TextItems.size()) - 1;
  }
  return true;
}

// Uses the same distances as NewPlotLine, so that titles make room when a changed scale has wider
// numbers. Items are moved outward only: with a target of 14 at the left, a title at 30 goes to 14
// and one at 8 stays.
void KeepAxisTitlesClear(TMPR& plot) {
  if (plot.Curves.empty()) return;
  const TPlotFrame& f = plot.Frame;
  const int32_t fl = std::min(f.Left, f.Right), fr = std::max(f.Left, f.Right);
  const TPlotCurve* right = nullptr;
  for (const TPlotCurve& c : plot.Curves)
    if (c.YAxis == 2 && !right) right = &c;
  const int32_t leftTarget = std::max(5, fl - YNumbersWidth(plot.Curves.front(), f) - 10);
  const int32_t rightTarget = right ? fr + YNumbersWidth(*right, f) - 5 : 0;
  for (TPlotTextItem& t : plot.TextItems) {
    // The test is on vertical, visible text, not on titles as such, so other vertical text between
    // the frame and the target is moved as well.
    if (t.Orientation != 1 || t.Visibility < 0) continue;
    int32_t to = t.Rect.Left;
    if (t.Rect.Left < fl && t.Rect.Left > leftTarget) to = leftTarget;
    if (right && t.Rect.Left > fr && t.Rect.Left < rightTarget) to = rightTarget;
    if (to == t.Rect.Left) continue;
    const int32_t dx = to - t.Rect.Left;
    t.Rect.Left = static_cast<int16_t>(to);
    if (t.Rect.Right != 999) t.Rect.Right = static_cast<int16_t>(t.Rect.Right + dx);
  }
}

void AddLegendEntry(TMPR& plot, const std::string& yName, int16_t curveNumber) {
  TPlotTextItem item = NewTextItem(&plot, FixedVarName(yName), 0, curveNumber,
                                   Options.PlotTextFont[1],
                                   static_cast<int16_t>(Options.PlotTextSize[1] - 1), 0, 0, 1);
  // The curve sample reaches kLegendSampleWidth, 28 pixels, left of the text, so an indent of 30
  // keeps it 2 pixels inside the frame.
  item.Rect.Left = static_cast<int16_t>(plot.Frame.Left + 30);
  // Entries stack by curve number, 12 pixels apart: curve 1 starts 12 below the frame's top, curve
  // 3 starts 36 below.
  item.Rect.Top = static_cast<int16_t>(plot.Frame.Top + 12 * curveNumber);
  item.Rect.Right = item.Rect.Bottom = 999;
  item.SavedRect = item.Rect;
  plot.TextItems.push_back(item);
}

namespace {

std::string LabelText(const TTableColumn& column, int32_t row) {
  if (row < 1 || row > column.ValueCount()) return {};
  const Extended v = column.Values[row - 1];
  if (v == EmptyValue) return {};
  // A string cell holds a number that stands for its text, so the extended value is rounded to a
  // whole number before the lookup.
  return GetStringValue(static_cast<int32_t>(RoundHalfEven(v)));
}

// Uses the style's own measure when it has one. Otherwise it estimates from characters, not bytes:
// 10 characters at an average of 7 pixels give 63.
int32_t LabelWidth(const TStringLabelStyle& style, const std::string& text) {
  if (style.Width) return style.Width(text);
  return static_cast<int32_t>(TextCharacterCount(text)) * DisplayState.AverageCharWidth * 9 / 10;
}

}  // namespace

// Returns how many rows go unlabelled between two labels. With labels 60 pixels wide, 20 points
// and a span of 400 it is 60 * 20 / 400 = 3, so every fourth row is labelled. Rounding down still
// leaves room, as the labels stand one row more than this apart.
int32_t StringLabelSkip(const TMPR& plot, const TPlotCurve& curve, const TTableColumn& column,
                        const TStringLabelStyle& style) {
  int32_t w = 0;
  if (style.Orientation == 0) {
    for (int32_t r = curve.FirstRow; r <= curve.LastRow; ++r) {
      if (r < 1 || r > column.ValueCount() || column.Values[r - 1] == EmptyValue) continue;
      w = std::max(w, LabelWidth(style, LabelText(column, r)));
    }
    w += DisplayState.AverageCharWidth;
  } else {
    // Turned labels sit side by side across their height, so their length does not matter here.
    w = 3 * DisplayState.AverageCharWidth / 2;
  }
  const int32_t span = plot.Descriptor.PlotRect.Right - plot.Descriptor.PlotRect.Left;
  return span > 0 ? w * curve.PointCount() / span : 0;
}

void PlaceStringLabels(TMPR& plot, TPlotCurve& curve, const TTableColumn& column, int32_t n,
                       const TStringLabelStyle& style, bool overlay, int32_t xTitleItem) {
  curve.XIntervals = static_cast<int16_t>(n + 1);
  curve.XInterval = n + 1;
  curve.XMinor = static_cast<int16_t>(n);
  const TSmallRect R = plot.Descriptor.PlotRect;
  const int32_t lineHeight = DisplayState.LineHeight;
  const int32_t o = style.Orientation;
  int32_t lowest = DisplayState.AverageCharWidth + 4;
  // The start lies above the skips in use, so the first row resets the count to 0. With n = 3 and
  // rows from 1, the labels fall on rows 4, 8 and 12; with n = 0 every row gets one. Empty cells
  // get no label but still count, which keeps the rhythm.
  int32_t c = 32766;
  const int32_t points = std::max(1, curve.PointCount());
  for (int32_t r = curve.FirstRow; r <= curve.LastRow; ++r) {
    if (++c > n) c = 0;
    if (c != n || r < 1 || r > column.ValueCount() || column.Values[r - 1] == EmptyValue) continue;
    const std::string text = LabelText(column, r);
    const int32_t w = LabelWidth(style, text);
    TPlotTextItem item = NewTextItem(&plot, text, static_cast<uint8_t>(o), 0, style.Font, style.Size,
                                     style.Style, 0, 0);
    item.Angle = static_cast<int16_t>(o == 2 ? 45 : 0);
    // The middle of the row's cell: with a frame from 100 to 500 and 5 points, the first label is
    // centred at 100 + 400 * 0.5 / 5 = 140.
    const Extended x = R.Left + (R.Right - R.Left) * (r - curve.FirstRow + 0.5L) / points;
    const Extended half = std::sqrt(0.5L);
    int32_t top = 0, left = 0;
    if (!overlay) {
      top = R.Bottom + lineHeight / 5;
      if (o == 0) {
        left = static_cast<int32_t>(RoundHalfEven(x - w / 2.0L));
      } else if (o == 1) {
        left = static_cast<int32_t>(RoundHalfEven(x - lineHeight / 2.0L));
        top += lineHeight / 4;
        lowest = std::max(lowest, top + w + 6);
      } else {
        // A label at 45 degrees covers w * 0.707 both across and down. One 40 pixels wide starts
        // about 28 pixels left of and below its end, which comes out under the point.
        left = static_cast<int32_t>(RoundHalfEven(x - w * half));
        top += static_cast<int32_t>(RoundHalfEven(w * half));
        // The lowest reach of the turned labels is collected here so that the x title can be moved
        // below them after the loop.
        lowest = std::max(lowest, top + 6);
      }
    } else {
      // Labels of an overlay go above the frame and leave the lower limit alone, so the x title
      // below is not moved for them.
      top = R.Top - 3 * lineHeight / 4;
      if (o == 0) {
        left = static_cast<int32_t>(RoundHalfEven(x - w / 2.0L));
      } else {
        left = static_cast<int32_t>(RoundHalfEven(x - lineHeight / 2.0L));
        if (o == 1) top -= lineHeight / 2;
      }
    }
    item.Rect = {static_cast<int16_t>(left), static_cast<int16_t>(top), 999, 999};
    item.SavedRect = item.Rect;
    plot.TextItems.push_back(item);
  }
  if (!overlay && xTitleItem >= 0 && xTitleItem < static_cast<int32_t>(plot.TextItems.size())) {
    TSmallRect& t = plot.TextItems[xTitleItem].Rect;
    if (t.Top < lowest) {
      // The bottom must be shifted first, while Top still holds the old value: a title from 424 to
      // 440 with a limit of 460 becomes 460 to 476.
      if (t.Bottom != 999) t.Bottom = static_cast<int16_t>(t.Bottom + lowest - t.Top);
      t.Top = static_cast<int16_t>(lowest);
    }
  }
}

}  // namespace kyv
