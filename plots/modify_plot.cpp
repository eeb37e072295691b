// Part of the plot dialogs: the Modify Plot model, the look of the curves and
// the plot's size, title and border, with Cancel's restore.

#include "plots/modify_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/display_geometry.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/text_codec.h"
#include "core/text_letters.h"
#include "core/unit_system.h"
#include "model/program_units.h"
#include "plots/plot_scale.h"
#include "plots/plot_undo_link.h"
#include "plots/property_plot_assembly.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

bool English() { return UnitSystem.English != 0; }

// The inverse of ReadSize, with the same factor 0.875. At 96 pixels per inch, 420 pixels are 420 /
// 96 / 0.875 = 5 inches, shown as "5.00", or as "12.7" in centimetres.
std::string SizeText(int32_t pixels) {
  Extended inches = pixels / static_cast<Extended>(AppState.ScreenPixelsPerInch) / 0.875L;
  char buffer[32];
  if (English()) {
    std::snprintf(buffer, sizeof buffer, "%.2Lf", inches);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.1Lf", inches * 2.54L);
  }
  return buffer;
}

// Pixels of a typed size; false below half an inch or not a number.
bool ReadSize(const std::string& text, int32_t& pixels) {
  // The limit applies after the factor 0.875: a typed 0.55 inch becomes 0.48 and is refused. The
  // negated test refuses a NaN as well. pixels is written only on success.
  Extended v = 0;
  if (!TryStrToFloatLocale(text, v)) return false;
  v *= 0.875L;
  if (!English()) v /= 2.54L;
  if (!(v >= 0.5L)) return false;
  pixels = static_cast<int32_t>(RoundHalfEven(AppState.ScreenPixelsPerInch * v));
  return true;
}

// A spline needs at least three points with x strictly rising or strictly falling, the direction
// being set by the first two. 3, 2, 1 passes; 1, 2, 2 and 1, 3, 2 do not.
bool CanSmoothIt(const TPlotCurve& c) {
  if (c.PointCount() < 3) return false;
  const bool falling = c.X[0] > c.X[1];
  for (int32_t i = 1; i < c.PointCount(); ++i) {
    const Extended a = c.X[i - 1], b = c.X[i];
    if (a == b || (falling ? b > a : b < a)) return false;
  }
  return true;
}

// Rebuilds the list after opening or deleting. Curves are renumbered from 1 before their texts are
// made, since each text may start with that number. The last curve ends up chosen and current;
// with no curves Current is -1.
void FillList(TModPlotModel& m) {
  TMPR& plot = *m.Plot;
  m.Items.clear();
  for (size_t i = 0; i < plot.Curves.size(); ++i) {
    plot.Curves[i].CurveNumber = static_cast<int16_t>(i + 1);
    m.Items.push_back(CurveLegendText(plot.Curves[i]));
  }
  // Exchanging x and y is offered only when all curves have the same y limits and the last one is
  // not a colour band curve.
  m.ExchangeOffered = !plot.Curves.empty() && plot.Curves.back().Kind != 5 &&
                      std::all_of(plot.Curves.begin(), plot.Curves.end(), [&](const TPlotCurve& c) {
                        return c.YMin == plot.Curves[0].YMin && c.YMax == plot.Curves[0].YMax;
                      });
  m.Exchange = false;
  m.Chosen.assign(plot.Curves.size(), false);
  m.Current = static_cast<int32_t>(plot.Curves.size()) - 1;
  if (m.Current >= 0) m.Chosen[m.Current] = true;
}

// Loads the controls from the current curve, replacing edits that were not applied. When Current
// is out of range the controls keep what they had.
void ShowCurve(TModPlotModel& m) {
  if (m.Current < 0 || m.Current >= static_cast<int32_t>(m.Plot->Curves.size())) return;
  const TPlotCurve& c = m.Plot->Curves[m.Current];
  m.Line = c.LineType, m.Colour = c.Color, m.Symbol = c.Symbol;
  m.SymbolSize = c.SymbolSize, m.SymbolStep = c.SymbolStep;
  m.Spline = c.SplineFit && CanSmoothIt(c);
  m.AutoUpdate = c.AutoUpdate;
  m.Banded = c.Kind == 5;
  m.BandedLegend = m.Plot->Descriptor.BandLegend != 0;
  const bool table = c.TableKind >= tkParametric && c.TableKind <= tkIntegral;
  const bool window = table && Tables.Display(c.TableKind).Exists;
  m.AxesEnabled = window;
  // A curve from a table whose window does not exist is shown on the first axes. AxesEnabled is
  // false then, so Apply leaves its real axes alone.
  m.XAxis = table && !window ? 1 : c.XAxis;
  m.YAxis = table && !window ? 1 : c.YAxis;
  m.ErrorXEnabled = !c.XErrors.empty();
  m.ErrorYEnabled = !c.YErrors.empty();
  // A curve without error data shows its box cleared, even if its flag is set.
  m.ErrorX = m.ErrorXEnabled && c.XErrorBars;
  m.ErrorY = m.ErrorYEnabled && c.YErrorBars;
  m.DataAllowed = c.TableKind >= tkParametric && c.TableKind <= tkIntegral && Tables.Display(c.TableKind).Exists;
}

// Indexed by axis number, 1 or 2. Apply hands these limits to a curve that is moved to the other
// axis. The second axis is on offer only if some curve already uses it; where several do, the last
// one's scale is kept.
void LoadScales(TModPlotModel& m) {
  const TMPR& plot = *m.Plot;
  m.X2Allowed = m.Y2Allowed = false;
  if (plot.Curves.empty()) return;
  const TPlotCurve& first = plot.Curves.front();
  m.XScales[1] = {first.XMin, first.XMax, first.XInterval, first.XDigits, first.XFormat};
  m.YScales[1] = {first.YMin, first.YMax, first.YInterval, first.YDigits, first.YFormat};
  for (const TPlotCurve& c : plot.Curves) {
    if (c.XAxis == 2) m.XScales[2] = {c.XMin, c.XMax, c.XInterval, c.XDigits, c.XFormat}, m.X2Allowed = true;
    if (c.YAxis == 2) m.YScales[2] = {c.YMin, c.YMax, c.YInterval, c.YDigits, c.YFormat}, m.Y2Allowed = true;
  }
}

// Text placed inside the frame keeps its place relative to the data when the
// axes are exchanged: it is mirrored across the frame's diagonal and turned.
void MirrorTextItems(TMPR& plot) {
  const TPlotFrame& f = plot.Frame;
  const Extended width = f.Right - f.Left, height = f.Bottom - f.Top;
  if (width == 0 || height == 0) return;
  // Items 0 and 1 are left out: ExchangeXY swaps their texts and leaves them where they are.
  for (size_t i = 2; i < plot.TextItems.size(); ++i) {
    TPlotTextItem& t = plot.TextItems[i];
    // Fractions of the frame, measured from its left and top edges. The Extended width and height
    // keep the division from being cut to whole numbers.
    const Extended fx = (t.Rect.Left - f.Left) / width, fy = (t.Rect.Top - f.Top) / height;
    if (!(fx > 0 && fx < 1 && fy > 0 && fy < 1)) continue;
    // A point at (fx, fy) goes to (1 - fy, 1 - fx). In a frame of 400 by 200 at the origin, an
    // item at 100, 50 has both fractions 0.25 and lands at 300, 150.
    t.Rect.Left = static_cast<int16_t>(RoundHalfEven((1 - fy) * width) + f.Left);
    t.Rect.Top = static_cast<int16_t>(RoundHalfEven((1 - fx) * height) + f.Top);
    // The text's length on screen, estimated from the average character width and the font size.
    // It is needed here because the turned item has not been measured.
    const int32_t along = DisplayState.AverageCharWidth *
                          static_cast<int32_t>(TextCharacterCount(t.Text)) * t.FontSize / 16;
    const int32_t across = DisplayState.LineHeight * t.FontSize / 16;
    // Mirroring turns the top left corner into the bottom right one. The item is therefore moved
    // back by its length along the new direction and by one line height across it.
    if (t.Orientation == 0) {
      t.Orientation = 1;
      t.Rect.Top = static_cast<int16_t>(t.Rect.Top - along);
      t.Rect.Left = static_cast<int16_t>(t.Rect.Left - across);
    } else {
      t.Orientation = 0;
      t.Rect.Left = static_cast<int16_t>(t.Rect.Left - along);
      t.Rect.Top = static_cast<int16_t>(t.Rect.Top - across);
    }
    // Turned, the item is measured again where it lands.
    t.Rect.Right = t.Rect.Bottom = 999;
  }
}

// Swaps the data together with the scales, names and formats that describe it, so each set still
// belongs to its values. Doing it twice would swap them back, which is why ModPlotApply clears the
// request afterwards.
void ExchangeXY(TMPR& plot) {
  for (TPlotCurve& c : plot.Curves) {
    std::swap(c.XErrors, c.YErrors), std::swap(c.XErrorBars, c.YErrorBars);
    std::swap(c.X, c.Y), std::swap(c.XLog, c.YLog), std::swap(c.XGrid, c.YGrid);
    std::swap(c.XMin, c.YMin), std::swap(c.XMax, c.YMax), std::swap(c.XInterval, c.YInterval);
    std::swap(c.XColumn, c.YColumn), std::swap(c.XName, c.YName), std::swap(c.XDigits, c.YDigits);
    std::swap(c.XFormat, c.YFormat), std::swap(c.XIntervals, c.YIntervals);
    std::swap(c.XMinor, c.YMinor), std::swap(c.XZeroLine, c.YZeroLine);
    // After the swap XFormat is the former y format. If that one was hidden (2), the new y numbers
    // are hidden as well.
    if (c.XFormat == 2) c.YFormat = 2;
  }
  if (plot.TextItems.size() >= 2) std::swap(plot.TextItems[0].Text, plot.TextItems[1].Text);
  // Uses the frame as it stands, so a new plot size must already be stored in it.
  MirrorTextItems(plot);
}

// A band curve names the variable it colours, or the table it came from.
std::string ContourLegendText(const TPlotCurve& c, int32_t kind) {
  // kind indexes the table names and must be 1 to 4, which the caller has checked. With no z
  // column, kind 2 gives "Contour plot of Lookup table".
  std::string text = "Contour plot of ";
  const TProgramUnit* main = Model.MainProgramUnit;
  if (c.ZColumn > 0) {
    if (main && c.ZColumn <= main->VariableCount())
      text += main->Variable(c.ZColumn).Name.substr(0, 46);
  } else {
    static const char* const kTables[] = {"", "Parametric ", "Lookup ", "Arrays ", "Integral "};
    text += std::string(kTables[kind]) + "table";
  }
  return text;
}

// A property plot's line by its kind: the value it is drawn for, with its
// units, or the saturation line it is.
std::string PropertyCurveText(int32_t kind, Extended value) {
  // A reference to the plots' shared legend style, so assigning it outlasts this call. The cases
  // that set no style themselves use the one they find there.
  int32_t& style = Plots.LegendStyle;
  // Fixed with its decimals, or automatic.
  auto formatted = [value, &style](int32_t decimals) {
    return style == kStyleFixed ? FormatNumber(PackDisplayFormat(kStyleFixed, decimals), value)
                                : FormatValue(PackDisplayFormat(kStyleAutomatic, decimals), value);
  };
  // Units set the style fixed, with their own decimals.
  auto units = [&style](int32_t quantity, int32_t& decimals) {
    // Besides returning the label this switches the style to fixed and fills in the decimals, so
    // whether it runs before or after formatted changes the number's look.
    style = kStyleFixed;
    return PropertyAxisUnitsLabel(-quantity, decimals);
  };
  int32_t decimals = 2;
  switch (kind) {
    case 73:
    case 23:
    case 13: {
      // The value is formatted as automatic before units is called, because that call makes the
      // style fixed. Its decimals are not wanted here.
      style = kStyleAutomatic;
      const std::string v = formatted(2);
      int32_t unused = 0;
      return "P=" + v + units(2, unused);
    }
    case 74:
    case 64:
    case 44:
    case 34:
    case 24:
    case 14:
      return "x=" + formatted(2);
    case 16:
      return "v=" + formatted(2);
    case 52:
      return "Rel. Humidity=" + formatted(2);
    case 76:
    case 46:
    case 36:
    case 26: {
      // Fetched in a statement of its own: the value must be formatted with the decimals and the
      // fixed style that this call sets. The cases for T and Wetbulb work the same way.
      const std::string u = units(5, decimals);
      return "s=" + formatted(decimals) + u;
    }
    case 63:
    case 43:
    case 33: {
      const std::string u = units(1, decimals);
      return "T=" + formatted(decimals) + u;
    }
    case 53: {
      const std::string u = units(3, decimals);
      return "Wetbulb=" + formatted(decimals) + u;
    }
    case 72:
    case 62:
    case 42:
    case 32:
    case 22:
    case 12:
      return CatalogueText(kMsgSaturatedVapor);
    case 71:
    case 61:
    case 41:
    case 31:
    case 21:
    case 11:
      return CatalogueText(kMsgSaturatedLiquid);
    case 51:
      return CatalogueText(kMsgSaturationLine);
    // An unknown kind adds no text, so the entry consists of its number and any fit prefix.
    default:
      return {};
  }
}

}  // namespace

std::string CurveLegendText(const TPlotCurve& c) {
  std::string text = std::to_string(c.CurveNumber) + ".  ";
  // Each step of -1000 in TableKind stands for the next sort of fit, and the rest is the source.
  // -1998 takes two steps to 2, an exponential fit of lookup table data; -1013 takes one to -13, a
  // fit of a property line. A plain -13 is above -500 and takes none.
  int32_t kind = c.TableKind, fits = 0;
  while (kind < -500) kind += 1000, ++fits;
  static const char* const kFits[] = {"", "Poly fit of ", "Exp fit of ", "Power fit of ", "Log fit of ",
                                      "User fit of "};
  if (fits >= 1 && fits <= 5) text += kFits[fits];
  if (kind >= 1 && kind <= 4) {
    // Colour bands return their own text, without the curve number in front.
    if (c.Kind == 5) return ContourLegendText(c, kind);  // colour bands
    // Axes are named only when they are the second ones, as in "3.  P (Y2) vs T". Integral table
    // curves may add their run number.
    text += c.YName + (c.YAxis == 2 ? " (Y2)" : "") + " vs " + c.XName + (c.XAxis == 2 ? " (X2)" : "");
    if (kind == 4 && c.TableTab >= 1 && c.TableTab <= 32765) text += "   (Run=" + std::to_string(c.TableTab) + ")";
    return text;
  }
  // A negative kind is a property plot line, looked up by its positive code; zero and kinds above
  // 4 fall through to the plain names.
  if (kind < 0) return text + PropertyCurveText(-kind, c.ParameterValue);
  return text + c.YName + " vs " + c.XName;
}

// The whole plot is saved before FillList renumbers its curves, so that Cancel brings back the
// numbers too. FillList must precede ShowCurve, since it sets the current curve.
void ModPlotOpen(TModPlotModel& m, TMPR& plot, int32_t plotNumber) {
  m = TModPlotModel{};
  m.Plot = &plot;
  m.PlotNumber = plotNumber;
  m.Title = plot.Title;
  m.UnitLabel = English() ? "in" : "cm";
  if (ClearPlotUndo) ClearPlotUndo();
  if (MakePlotUndo) MakePlotUndo(1 | 2 | 4);
  m.Saved = plot;
  const TPlotDescriptor& d = plot.Descriptor;
  m.MajorTick = d.MajorTickLength, m.MinorTick = d.MinorTickLength;
  m.BorderColour = d.BorderColor, m.GridColour = d.GridColor;
  m.GridLine = d.GridKind == 1 ? 1 : 0;
  m.ThickBorder = d.ThickBorder;
  m.WidthText = SizeText(plot.Descriptor.PlotRect.Right - plot.Descriptor.PlotRect.Left);
  m.HeightText = SizeText(plot.Descriptor.PlotRect.Bottom - plot.Descriptor.PlotRect.Top);
  // Remembered so that Apply changes the frame only for a size that was really edited.
  m.ShownWidth = m.WidthText;
  m.ShownHeight = m.HeightText;
  LoadScales(m);
  FillList(m);
  ShowCurve(m);
}

// Pending data changes are dealt with while m.Current still names the old curve. The choice is
// then fitted to the number of curves, as later loops index it by curve.
void ModPlotChoose(TModPlotModel& m, const std::vector<bool>& chosen, int32_t current) {
  RestorePendingChanges(m);
  m.Chosen = chosen;
  m.Chosen.resize(m.Plot->Curves.size(), false);
  m.Current = current;
  ShowCurve(m);
}

// Stores the shown curve first, then passes its changes on, then the plot's own settings. A
// refusal returns at once and what was stored before it stays; ModPlotCancel restores it from the
// saved plot.
bool ModPlotApply(TModPlotModel& m) {
  m.Refused.clear();
  TMPR& plot = *m.Plot;
  if (m.Current >= 0 && m.Current < static_cast<int32_t>(plot.Curves.size())) {
    TPlotCurve& c = plot.Curves[m.Current];
    // The curve as it was, to tell below which properties this Apply changed.
    const TPlotCurve before = c;
    // A curve put on an axis takes over that axis's limits and number format along with it, since
    // every curve carries its own copy of the scale.
    if (m.X2Allowed && m.AxesEnabled) {
      const auto& s = m.XScales[m.XAxis == 2 ? 2 : 1];
      c.XAxis = static_cast<int16_t>(m.XAxis == 2 ? 2 : 1);
      c.XMin = s.Min, c.XMax = s.Max, c.XInterval = s.Interval, c.XDigits = s.Digits, c.XFormat = s.Style;
    }
    if (m.Y2Allowed && m.AxesEnabled) {
      const auto& s = m.YScales[m.YAxis == 2 ? 2 : 1];
      c.YAxis = static_cast<int16_t>(m.YAxis == 2 ? 2 : 1);
      c.YMin = s.Min, c.YMax = s.Max, c.YInterval = s.Interval, c.YDigits = s.Digits, c.YFormat = s.Style;
    }
    c.LineType = static_cast<int16_t>(m.Line), c.Symbol = static_cast<int16_t>(m.Symbol);
    c.Color = static_cast<int16_t>(m.Colour), c.SymbolSize = static_cast<int16_t>(m.SymbolSize);
    c.SymbolStep = static_cast<int16_t>(m.SymbolStep);
    c.SplineFit = m.Spline && CanSmoothIt(c);
    c.AutoUpdate = m.AutoUpdate;
    // When this fails, Apply stops with the look and axes above already stored, but nothing passed
    // on to the other chosen curves.
    if (!FixHotWireUpdate(m, m.Current, m.Current)) return false;
    if (!m.ErrorX) c.XErrorBars = 0;
    else if (!c.XErrors.empty()) c.XErrorBars = 1;
    if (!m.ErrorY) c.YErrorBars = 0;
    else if (!c.YErrors.empty()) c.YErrorBars = 1;
    // Kept in the plot's descriptor, so it holds for the whole plot and not for one curve.
    if (c.Kind == 5) plot.Descriptor.BandLegend = m.BandedLegend;
    // Only what changed on the shown curve goes to the other chosen ones.
    for (size_t i = 0; i < plot.Curves.size(); ++i) {
      if (static_cast<int32_t>(i) == m.Current || !m.Chosen[i]) continue;
      TPlotCurve& o = plot.Curves[i];
      // If only the colour was changed, the other chosen curves take the colour and keep their own
      // symbols and lines. Axes, error bars and automatic update are not passed on.
      if (c.SymbolSize != before.SymbolSize) o.SymbolSize = c.SymbolSize;
      if (c.SymbolStep != before.SymbolStep) o.SymbolStep = c.SymbolStep;
      if (c.Color != before.Color) o.Color = c.Color;
      if (c.Symbol != before.Symbol) o.Symbol = c.Symbol;
      if (c.LineType != before.LineType) o.LineType = c.LineType;
      // Switching the spline off reaches every chosen curve; switching it on skips those whose
      // points cannot be smoothed.
      if (c.SplineFit != before.SplineFit && (!c.SplineFit || CanSmoothIt(o))) o.SplineFit = c.SplineFit;
    }
  }
  TPlotDescriptor& d = plot.Descriptor;
  d.BorderColor = static_cast<int16_t>(m.BorderColour);
  d.GridColor = static_cast<int16_t>(m.GridColour);
  d.GridKind = static_cast<int16_t>(m.GridLine);
  d.ThickBorder = m.ThickBorder;
  d.MajorTickLength = static_cast<int16_t>(m.MajorTick);
  d.MinorTickLength = static_cast<int16_t>(m.MinorTick);
  // A size shown in rounded units is applied only when it was typed, so
  // that OK does not move the frame by the rounding.
  int32_t width = 0, height = 0;
  // Read even when unedited, so an invalid text stops Apply either way.
  if (!ReadSize(m.WidthText, width)) {
    m.Refused = "Width";
    BeepOnce();
    return false;
  }
  // The left edge stays and the right one moves. The height below works the same way from the top.
  if (m.WidthText != m.ShownWidth) d.PlotRect.Right = static_cast<int16_t>(d.PlotRect.Left + width);
  if (!ReadSize(m.HeightText, height)) {
    m.Refused = "Height";
    BeepOnce();
    return false;
  }
  if (m.HeightText != m.ShownHeight) d.PlotRect.Bottom = static_cast<int16_t>(d.PlotRect.Top + height);
  m.ShownWidth = m.WidthText;
  m.ShownHeight = m.HeightText;
  // Must precede the exchange, which places text items relative to the frame.
  plot.Frame.Right = d.PlotRect.Right;
  plot.Frame.Bottom = d.PlotRect.Bottom;
  if (m.Exchange && m.ExchangeOffered) ExchangeXY(plot);
  // Cleared because ModPlotOK applies again; otherwise the axes would be swapped back.
  m.Exchange = false;
  // A curve pointed at other columns shows its new names in the list.
  for (size_t i = 0; i < plot.Curves.size() && i < m.Items.size(); ++i) m.Items[i] = CurveLegendText(plot.Curves[i]);
  return true;
}

void ModPlotDelete(TModPlotModel& m) {
  TMPR& plot = *m.Plot;
  // From the last curve down, so that erasing one does not shift the indexes still to be visited.
  for (int32_t i = static_cast<int32_t>(m.Chosen.size()) - 1; i >= 0; --i) {
    if (!m.Chosen[i]) continue;
    const int32_t n = i + 1;
    std::vector<TPlotTextItem> kept;
    for (TPlotTextItem& t : plot.TextItems) {
      // LegendCurve counts from 1, hence n. When curve 2 is deleted its legend items go, and those
      // of curve 3 are renumbered to 2.
      if (t.LegendCurve == n) continue;
      if (t.LegendCurve > n) --t.LegendCurve;
      kept.push_back(t);
    }
    plot.TextItems = std::move(kept);
    plot.Curves.erase(plot.Curves.begin() + i);
    // Change records follow their curves; a deleted curve's record goes.
    std::erase_if(m.DataChanges, [i](const TAutoDataChange& r) { return r.Curve == i; });
    for (TAutoDataChange& r : m.DataChanges)
      if (r.Curve > i) --r.Curve;
  }
  // Once, after all deletions: the first curve or the last user of an axis may be gone.
  CheckX2Y2Scales(plot);
  // Isoline labels moved off a curve that is gone may have their places back.
  RespreadIsolineLabels(plot);
  // Rebuilds the list from the remaining curves, which also resizes m.Chosen to match them.
  FillList(m);
  ShowCurve(m);
}

bool ModPlotOK(TModPlotModel& m) {
  // A refused size stops OK: the dialog stays open with what it had.
  if (!ModPlotApply(m)) return false;
  TMPR& plot = *m.Plot;
  // Stored only here, so Apply alone leaves the plot's title unchanged.
  plot.Title = CutToCharacters(m.Title, kPlotTextLength);
  // Apply may have moved the first curve to a second axis, which must not remain so in the
  // finished plot.
  CheckX2Y2Scales(plot);
  // The changes are accepted now, so their records are dropped.
  m.DataChanges.clear();
  AppState.ModelSaved = false;
  if (Automation.MacroRecording)
    RecordMacroLine("ModifyPlot " + std::to_string(m.PlotNumber) + " Width=" + m.WidthText + " " + m.UnitLabel +
                    " Height=" + m.HeightText + " " + m.UnitLabel);
  return true;
}

// Makes sure the first curve is on axis 1 in both directions, because its fields are read as the
// main scales. If no curve uses axis 1, all are moved to it and the second axis's offset is
// cleared.
void CheckX2Y2Scales(TMPR& plot) {
  if (plot.Curves.empty()) return;
  TPlotDescriptor& d = plot.Descriptor;
  if (std::none_of(plot.Curves.begin(), plot.Curves.end(), [](const TPlotCurve& c) { return c.XAxis == 1; })) {
    d.UpperXOffset = 0;
    for (TPlotCurve& c : plot.Curves) c.XAxis = 1;
  }
  if (std::none_of(plot.Curves.begin(), plot.Curves.end(), [](const TPlotCurve& c) { return c.YAxis == 1; })) {
    d.RightYOffset = 0;
    for (TPlotCurve& c : plot.Curves) c.YAxis = 1;
  }
  // Some curve is on axis 1 by now but not the first, so the two axes change roles: 2, 1, 2
  // becomes 1, 2, 1.
  if (plot.Curves.front().XAxis != 1) {
    d.UpperXOffset = 0;
    for (TPlotCurve& c : plot.Curves) c.XAxis = c.XAxis == 1 ? 2 : 1;
  }
  if (plot.Curves.front().YAxis != 1) {
    d.RightYOffset = 0;
    for (TPlotCurve& c : plot.Curves) c.YAxis = c.YAxis == 1 ? 2 : 1;
  }
}

void ModPlotCancel(TModPlotModel& m) {
  // The saved plot holds every curve's source and values as they were.
  m.DataChanges.clear();
  *m.Plot = m.Saved;
  // The plot was assigned back in place, deleted curves included, so the undo copies made on
  // opening are no longer needed.
  if (ClearPlotUndo) ClearPlotUndo();
}

}  // namespace kyv
