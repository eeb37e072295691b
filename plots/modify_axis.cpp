// Part of the plot dialogs: the Modify Axis model, the scale and look of one
// axis of the working copy, with the backup that Cancel restores.

#include "plots/modify_axis.h"

#include <algorithm>
#include <cmath>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "plots/hot_wire.h"
#include "plots/plot_lines.h"
#include "plots/plot_scale.h"
#include "plots/plot_undo_link.h"

namespace kyv {

namespace {

// The curve whose fields are the scale of a slot, and whether its x fields
// (true) or y fields are meant.
TPlotCurve* ScaleCurve(TMPR& plot, int32_t slot, bool& x) {
  // Slots 0 and 1 are the x scales, 2 and 3 the y scales; x is set even when null is returned. The
  // first curve holds the scale of slots 1 and 2. Slots 0 and 3 belong to the first later curve
  // drawn on axis 2, and without one they have no scale.
  x = slot <= 1;
  if (plot.Curves.empty()) return nullptr;
  if (slot == 1 || slot == 2) return &plot.Curves.front();
  for (size_t i = 1; i < plot.Curves.size(); ++i) {
    TPlotCurve& c = plot.Curves[i];
    if (slot == 0 ? c.XAxis == 2 : c.YAxis == 2) return &c;
  }
  return nullptr;
}

// Pointers into one curve, so the same code reads and writes its x or y scale. They hold only as
// long as plot.Curves is not resized.
struct TAxisFields {
  Extended *Min, *Max, *Interval;
  uint8_t *Log, *LogMinor, *Grid;
  int16_t *ZeroLine, *Count, *Minor, *Digits;
  uint8_t* Format;
};

// The values are matched to the members by position, so both lists must keep the order in which
// TAxisFields declares them.
TAxisFields Fields(TPlotCurve& c, bool x) {
  if (x) return {&c.XMin, &c.XMax, &c.XInterval, &c.XLog, &c.XLogMinor, &c.XGrid,
                 &c.XZeroLine, &c.XIntervals, &c.XMinor, &c.XDigits, &c.XFormat};
  return {&c.YMin, &c.YMax, &c.YInterval, &c.YLog, &c.YLogMinor, &c.YGrid,
          &c.YZeroLine, &c.YIntervals, &c.YMinor, &c.YDigits, &c.YFormat};
}

// Style 0 is exponential and 1 fixed; any other code, such as 3, gives automatic.
int32_t FormatWord(int32_t style, int32_t digits) {
  const int32_t s = style == 0 ? kStyleExponential : style == 1 ? kStyleFixed : kStyleAutomatic;
  return PackDisplayFormat(s, digits);
}

// Returns false so that a check can refuse and leave in one statement. Values stored before the
// refusal stay in the curve until they are applied again or Cancel restores them.
bool Refuse(TModAxisModel& m, const char* box) {
  m.Refused = box;
  BeepOnce();
  return false;
}

// An empty box counts as 0. Whole numbers only, within 32767 either way so that the callers can
// narrow them to 16 bits: "4.0" gives 4, while "2.5" and "40000" are refused.
bool ReadInt(const std::string& text, int32_t& v) {
  Extended x = 0;
  if (text.empty()) {
    v = 0;
    return true;
  }
  if (!TryStrToFloatLocale(text, x) || x != std::trunc(x) || std::fabs(x) > 32767) return false;
  v = static_cast<int32_t>(x);
  return true;
}

// Spreads the scale just stored in the slot's own curve to the others drawn against it. The source
// has to be the curve ScaleCurve picks for that slot, or the edit would be overwritten with old
// values.
void Share(TMPR& plot, int32_t slot, bool linkedY) {
  if (plot.Curves.empty()) return;
  TPlotCurve& first = plot.Curves.front();
  if (slot <= 1) {
    // One pass serves both x axes: lower x curves copy the first curve, and the first later curve
    // on the upper x becomes the source for those after it.
    const TPlotCurve* upper = nullptr;
    for (size_t i = 1; i < plot.Curves.size(); ++i) {
      TPlotCurve& c = plot.Curves[i];
      if (c.XAxis != 2) {
        c.XMin = first.XMin, c.XMax = first.XMax, c.XLog = first.XLog, c.XZeroLine = first.XZeroLine;
      } else if (!upper) {
        upper = &c;
      } else {
        c.XMin = upper->XMin, c.XMax = upper->XMax, c.XLog = upper->XLog;
        c.XZeroLine = upper->XZeroLine, c.XIntervals = upper->XIntervals;
      }
    }
    return;
  }
  TPlotCurve* r = &first;
  if (slot == 3) {
    r = nullptr;
    for (size_t i = 1; i < plot.Curves.size() && !r; ++i)
      if (plot.Curves[i].YAxis == 2) r = &plot.Curves[i];
    if (!r) return;
  }
  for (TPlotCurve& c : plot.Curves) {
    // With linked y scales every other curve takes the limits, whichever y axis it is on;
    // otherwise only curves on the source's axis do.
    if (&c == r || (!linkedY && c.YAxis != r->YAxis)) continue;
    c.YMin = r->YMin, c.YMax = r->YMax, c.YLog = r->YLog;
    c.YZeroLine = r->YZeroLine, c.YIntervals = r->YIntervals;
  }
}

// Saturates before narrowing, so that -5 becomes 0 and 40000 becomes 32767 instead of wrapping
// round.
int16_t Clip(int32_t v) { return static_cast<int16_t>(std::clamp(v, 0, 32767)); }

}  // namespace

// Note that max comes before min. Slot 1 maps along x, any other slot along y. The span e is
// signed: for y it runs from Bottom up to Top and is negative, so larger values lie higher. With
// Left 100, Right 500 and limits 0 to 10, the value 2.5 gives 100 + 400 * 2.5 / 10 = 200.
int32_t MapValueToPixel(const TMPR& plot, int32_t slot, Extended max, Extended min, Extended value) {
  const TPlotFrame& f = plot.Frame;
  const int32_t d = slot == 1 ? f.Left : f.Bottom;
  const int32_t e = slot == 1 ? f.Right - f.Left : f.Top - f.Bottom;
  const bool log = !plot.Curves.empty() && (slot == 1 ? plot.Curves[0].XLog : plot.Curves[0].YLog);
  Extended p = 0;
  if (log) {
    p = d + RoundHalfEven((std::log10(value) - std::log10(min)) / (std::log10(max) - std::log10(min)) * e);
  } else {
    p = d + RoundHalfEven(e * (value - min) / (max - min));
  }
  // The test is negated so that a NaN in p, for which every comparison is false, also ends at
  // -32600.
  if (!(p > -32600)) return -32600;
  return p > 32600 ? 32600 : static_cast<int32_t>(p);
}

// The inverse of MapValueToPixel, without rounding. ModAxisOK passes logScale because the curve
// already has its new type while the pixels were drawn with the old one.
Extended MapPixelToValue(const TMPR& plot, int32_t slot, int32_t pixel, Extended max, Extended min,
                         int32_t logScale) {
  const TPlotFrame& f = plot.Frame;
  const int32_t d = slot == 1 ? f.Left : f.Bottom;
  const int32_t e = slot == 1 ? f.Right - f.Left : f.Top - f.Bottom;
  const bool log = logScale >= 0 ? logScale != 0
                                 : !plot.Curves.empty() && (slot == 1 ? plot.Curves[0].XLog : plot.Curves[0].YLog);
  const Extended delta = pixel - d;
  // Equal pixel steps are equal ratios: with limits 1 to 1000 over 300 pixels, a delta of 100
  // gives 10 to the power 0 + 3 * 100 / 300, which is 10.
  if (log) return std::pow(10.0L, std::log10(min) + (std::log10(max) - std::log10(min)) * delta / e);
  return min + delta * (max - min) / e;
}

// The backup is taken before ModAxisSetDefaults, which can change the sign of a curve's minor
// count. The model keeps a pointer to the plot, so the plot must outlive the dialog.
void ModAxisOpen(TModAxisModel& m, TMPR& plot, int32_t plotNumber, int32_t axis) {
  m = TModAxisModel{};
  m.Plot = &plot;
  m.PlotNumber = plotNumber;
  m.Axis = axis;
  if (ClearPlotUndo) ClearPlotUndo();
  if (MakePlotUndo) MakePlotUndo(1 | 2 | 4);
  m.Backup = plot.Curves;
  for (int32_t s = 0; s < 4; ++s)
    m.SlotBackup[s] = {plot.Descriptor.ScaleColor[s], plot.Descriptor.ScaleStyle[s],
                       plot.Descriptor.ScaleFont[s], plot.Descriptor.ScaleSize[s],
                       plot.Descriptor.AutoRescale[s]};
  for (size_t i = 1; i < plot.Curves.size(); ++i) {
    const TPlotCurve& c = plot.Curves[i];
    if (c.YAxis == 2) {
      m.RightAxisExists = true;
      break;
    }
    // A curve with its y scale hidden (format 2) but the first curve's y limits is linked: Share
    // then gives a change of one y scale to all curves.
    if (c.YFormat == 2 && c.YMin == plot.Curves[0].YMin && c.YMax == plot.Curves[0].YMax) m.LinkedY = true;
  }
  // A loop of its own, since the one above stops at the first curve on the right y axis.
  for (size_t i = 1; i < plot.Curves.size(); ++i)
    if (plot.Curves[i].XAxis == 2) m.X2Exists = true;
  m.ColourBands = !plot.Curves.empty() && plot.Curves[0].Kind == 5;
  ModAxisSetDefaults(m);
  if (!plot.Curves.empty()) {
    // Indexed by slot, with entry 0 only a filler. Apply and Switch leave these alone, so
    // ModAxisOK can still read positions back with the scale they were placed by, after several
    // axes were edited.
    m.OldMin = {0, plot.Curves[0].XMin, plot.Curves[0].YMin};
    m.OldMax = {0, plot.Curves[0].XMax, plot.Curves[0].YMax};
    m.OldLog = {false, plot.Curves[0].XLog != 0, plot.Curves[0].YLog != 0};
  }
}

// Without a curve for m.Axis only the AutoRescale control has been loaded when this returns;
// ModAxisSwitch then reloads the axis it came from.
bool ModAxisSetDefaults(TModAxisModel& m) {
  TMPR& plot = *m.Plot;
  m.AutoRescale = plot.Descriptor.AutoRescale[m.Axis] != 0;
  bool x = true;
  TPlotCurve* c = ScaleCurve(plot, m.Axis, x);
  if (!c) {
    BeepOnce();
    return false;
  }
  const TAxisFields f = Fields(*c, x);
  m.LogTicks = m.Axis != 3 && *f.LogMinor;
  int32_t style = *f.Format, digits = *f.Digits;
  // Format 2 means the numbers are hidden. The first curve's format is offered in its place, so
  // that switching them on again has one to use; if that is hidden too, it becomes automatic.
  if (style == 2) {
    const TPlotCurve& first = plot.Curves.front();
    style = x ? first.XFormat : first.YFormat;
    digits = x ? first.XDigits : first.YDigits;
    if (style > 1) style = 3;
  }
  // A count below 1 is taken as 5, and a zero interval is worked out from it: limits 0 to 10 give
  // a step of 2.
  const int32_t n = *f.Count < 1 ? 5 : *f.Count;
  const Extended step = *f.Interval != 0 ? *f.Interval : (*f.Max - *f.Min) / n;
  // The boxes show the scale in the axis's own format, with the digits added
  // that tell its bounds and step apart (18 to 18.012 by 0.002).
  const int32_t word = PackDisplayFormat(
      *f.Log ? UnpackDisplayFormat(FormatWord(style, digits))
             : ScaleTextFormat(UnpackDisplayFormat(FormatWord(style, digits)), *f.Min, *f.Max, step));
  // ShownMin and ShownMax keep the text as displayed, so that Apply can tell a typed limit from
  // one that was only rounded for display.
  m.MinText = m.ShownMin = FormatValue(word, *f.Min);
  m.MaxText = m.ShownMax = FormatValue(word, *f.Max);
  m.IntervalText = FormatValue(word, step);
  m.Log = *f.Log != 0;
  m.TicksMode = true;
  m.Grid = *f.Grid != 0;
  // With the grid on, a negative minor count means grid lines per division. TicksMode takes over
  // the sign here and Apply puts it back, so -4 is shown as 4 with TicksMode false.
  if (m.Grid && *f.Minor < 0) {
    m.TicksMode = false;
    *f.Minor = static_cast<int16_t>(-*f.Minor);
  }
  m.ZeroLine = *f.ZeroLine != 0;
  m.MinorText = *f.Minor < 1 ? "0" : std::to_string(std::abs(*f.Minor));
  m.ShowScale = *f.Format != 2;
  m.Letter = style == 0 ? 'E' : style == 1 ? 'F' : 'A';
  m.Digits = digits;
  const TPlotDescriptor& d = plot.Descriptor;
  m.Font = d.ScaleFont[m.Axis];
  m.SizeText = std::to_string(d.ScaleSize[m.Axis]);
  // Bit 1 is bold and bit 2 italic; Apply packs them the same way.
  m.Bold = d.ScaleStyle[m.Axis] & 1;
  m.Italic = d.ScaleStyle[m.Axis] & 2;
  m.Colour = d.ScaleColor[m.Axis];
  return true;
}

// Checks and stores box by box. Sharing with other curves, the AutoRescale flag, the shown limits
// and the macro line wait until every box has passed. A slot without a curve has nothing to store
// and counts as success.
bool ModAxisApply(TModAxisModel& m, bool record) {
  m.Refused.clear();
  TMPR& plot = *m.Plot;
  bool x = true;
  TPlotCurve* c = ScaleCurve(plot, m.Axis, x);
  if (!c) return true;
  const TAxisFields f = Fields(*c, x);
  Extended v = 0;
  // Text that was not edited is not read back: a minimum of 18.01234 shown as 18.01 keeps its full
  // value.
  if (m.MinText != m.ShownMin) {
    if (!TryStrToFloatLocale(m.MinText, v)) return Refuse(m, "MinVE");
    *f.Min = v;
  }
  if (m.MaxText != m.ShownMax) {
    // Compared with the minimum stored just above, so the order of the two boxes matters. The
    // negated test also refuses a NaN.
    if (!TryStrToFloatLocale(m.MaxText, v) || !(v > *f.Min)) return Refuse(m, "MaxVE");
    *f.Max = v;
  }
  if (!m.Log) {
    // More intervals than can be drawn are refused like a non-positive one.
    const Extended range = *f.Max - *f.Min;
    // Limits 0 to 10 by 2 give a count of 5; by 0.005 they would need 2000 intervals, above the
    // limit of 1000, and are refused. A step equal to the whole range is refused too.
    if (!TryStrToFloatLocale(m.IntervalText, v) || !(v > 0) || !(v < range) ||
        range / v > kMaxAxisIntervalsShown)
      return Refuse(m, "IntervalV");
    *f.Interval = v;
    *f.Count = static_cast<int16_t>(RoundHalfEven(range / v));
  }
  if (!m.Log) {
    *f.Log = 0;
  } else {
    *f.Log = 1;
    *f.LogMinor = m.LogTicks;
    // The mapping takes the logarithm of the minimum, so zero and negative values cannot start a
    // log axis.
    if (!(*f.Min > 0)) return Refuse(m, "MinVE");
  }
  *f.Grid = m.Grid;
  *f.ZeroLine = m.Log ? 0 : m.ZeroLine;
  int32_t minor = 0;
  if (!ReadInt(m.MinorText, minor) || minor < 0) return Refuse(m, "MinorTicksV");
  *f.Minor = static_cast<int16_t>(m.TicksMode ? minor : -minor);
  if (m.ShowScale) {
    *f.Format = m.Letter == 'E' ? 0 : m.Letter == 'F' ? 1 : 3;
    *f.Digits = static_cast<int16_t>(m.Digits);
  } else {
    *f.Format = 2;
  }
  TPlotDescriptor& d = plot.Descriptor;
  d.ScaleFont[m.Axis] = static_cast<int16_t>(m.Font);
  int32_t size = 0;
  // An empty box reads as 0 and is refused here, whereas an empty minor tick box is accepted as
  // none.
  if (!ReadInt(m.SizeText, size) || size <= 0) return Refuse(m, "SizeV");
  d.ScaleSize[m.Axis] = static_cast<int16_t>(size);
  d.ScaleStyle[m.Axis] = static_cast<int16_t>((m.Bold ? 1 : 0) | (m.Italic ? 2 : 0));
  d.ScaleColor[m.Axis] = static_cast<int16_t>(m.Colour);
  // Runs after all checks, so that the other curves do not take over a half-stored scale.
  Share(plot, m.Axis, m.LinkedY);
  AppState.ModelSaved = false;
  d.AutoRescale[m.Axis] = m.AutoRescale;
  // What was typed is now what is stored, so a second Apply with the same text skips the parsing.
  m.ShownMin = m.MinText;
  m.ShownMax = m.MaxText;
  if (record && Automation.MacroRecording) RecordMacroLine(ModAxisMacroLine(m));
  return true;
}

// Built from the texts as typed, so limits are recorded with the digits the user sees. An axis
// might give "Min=0 Max=10 Int=2", then size, style and colour, then "Linear Format=A3"; automatic
// scaling replaces the limits by "AutoScale".
std::string ModAxisMacroLine(const TModAxisModel& m) {
  const char* axis = m.Axis == 1 ? "X" : m.Axis == 2 ? "Y" : m.Axis == 3 ? "Y2" : "";
  std::string line = std::string("ModifyAxis ") + axis + " Plot=" + std::to_string(m.PlotNumber);
  if (m.AutoRescale) {
    line += " AutoScale";
  } else {
    line += " Min=" + m.MinText + " Max=" + m.MaxText + " Int=" + m.IntervalText;
  }
  std::string style = m.Bold ? "Bold" : "";
  if (m.Italic) style += "Italic";
  if (style.empty()) style = "None";
  line += " Size=" + m.SizeText + " Style=" + style + " Color=" + ColorName(m.Colour);
  line += m.Log ? " Log" : " Linear";
  if (m.Log && m.LogTicks) line += " Ticks239";
  if (m.Grid) line += " Gridlines";
  line += m.ShowScale ? " Format=" + std::string(1, m.Letter) + std::to_string(m.Digits) : " ShowScale=OFF";
  return line;
}

// ModAxisSetDefaults reads m.Axis, so it is set first and put back if the new slot has no curve.
// The values applied to the old axis stay stored in that case.
bool ModAxisSwitch(TModAxisModel& m, int32_t axis) {
  if (!ModAxisApply(m, false)) return false;
  const int32_t old = m.Axis;
  m.Axis = axis;
  if (!ModAxisSetDefaults(m)) {
    m.Axis = old;
    ModAxisSetDefaults(m);
    return false;
  }
  return true;
}

bool ModAxisOK(TModAxisModel& m) {
  if (!ModAxisApply(m)) return false;
  TMPR& plot = *m.Plot;
  // From here ModAxisCancel has no curve values to restore.
  m.Backup.clear();
  if (plot.Curves.empty()) return true;
  // An axis set to automatic scaling takes its scale from the data now, not
  // first when the window is next shown; text items follow it as below.
  const auto& rescale = plot.Descriptor.AutoRescale;
  // Has to come before the mapping below, which reads the first curve's new limits through a
  // reference.
  if (rescale[1] || rescale[2] || rescale[3]) CheckHotWire(plot);
  const TPlotCurve& first = plot.Curves.front();
  const TPlotFrame& f = plot.Frame;
  // Old pixel to value by the old scale, then value to pixel by the new one. In a frame from 100
  // to 500, a change from 0-10 to 0-20 takes pixel 300 to the value 5 and on to pixel 200.
  const auto mapX = [&](int32_t px) {
    return MapValueToPixel(plot, 1, first.XMax, first.XMin,
                           MapPixelToValue(plot, 1, px, m.OldMax[1], m.OldMin[1], m.OldLog[1]));
  };
  const auto mapY = [&](int32_t py) {
    return MapValueToPixel(plot, 2, first.YMax, first.YMin,
                           MapPixelToValue(plot, 2, py, m.OldMax[2], m.OldMin[2], m.OldLog[2]));
  };
  for (TPlotTextItem& t : plot.TextItems) {
    TSmallRect& r = t.Rect;
    // Only the top left corner is tested; items that start outside the frame, such as axis titles
    // beside it, do not follow the scale.
    if (r.Left < f.Left || r.Left > f.Right || r.Top < f.Top || r.Top > f.Bottom) continue;
    int32_t left = std::max(0, mapX(r.Left)), top = std::max(0, mapY(r.Top));
    // An item of the plot area (a legend) stays in it: a value the new
    // scale cannot show would otherwise throw it out past the frame.
    const int32_t width = r.Right != 999 ? std::max(0, r.Right - r.Left) : 0;
    // 999 marks an edge not measured yet. It counts as no extent and is left as it is below.
    const int32_t height = r.Bottom != 999 ? std::max(0, r.Bottom - r.Top) : 0;
    // The upper bound is never below the lower one, as std::clamp requires; an item wider than the
    // frame goes to its left edge.
    left = std::clamp<int32_t>(left, f.Left, std::max<int32_t>(f.Left, f.Right - width));
    top = std::clamp<int32_t>(top, f.Top, std::max<int32_t>(f.Top, f.Bottom - height));
    // Taken before Left and Top are overwritten, so that the right and bottom edges shift equally
    // and the item keeps its size.
    const int32_t dx = left - r.Left, dy = top - r.Top;
    r.Left = Clip(left), r.Top = Clip(top);
    if (r.Right != 999) r.Right = Clip(r.Right + dx);
    if (r.Bottom != 999) r.Bottom = Clip(r.Bottom + dy);
  }
  // Drawing objects follow wherever they stand. Their top left corner is mapped and the rest
  // shifted with it, so they move but do not stretch.
  for (TDrawingObject& o : plot.Objects) {
    TSmallRect& r = o.Rect;
    const int32_t dx = std::max(0, mapX(r.Left)) - r.Left, dy = std::max(0, mapY(r.Top)) - r.Top;
    r.Left = Clip(r.Left + dx), r.Right = Clip(r.Right + dx);
    r.Top = Clip(r.Top + dy), r.Bottom = Clip(r.Bottom + dy);
  }
  // Numbers grown wider (a log scale's decades) push the y titles outward.
  KeepAxisTitlesClear(plot);
  return true;
}

// Puts back only the scale fields of each curve, for both directions, because ModAxisSwitch may
// have applied several axes. Other curve properties are not touched.
void ModAxisCancel(TModAxisModel& m) {
  TMPR& plot = *m.Plot;
  for (size_t i = 0; i < plot.Curves.size() && i < m.Backup.size(); ++i) {
    for (bool x : {true, false}) {
      const TAxisFields to = Fields(plot.Curves[i], x);
      const TAxisFields from = Fields(m.Backup[i], x);
      *to.Log = *from.Log, *to.Grid = *from.Grid, *to.Min = *from.Min, *to.Max = *from.Max;
      *to.Minor = *from.Minor, *to.Count = *from.Count, *to.Interval = *from.Interval;
      *to.LogMinor = *from.LogMinor, *to.ZeroLine = *from.ZeroLine, *to.Digits = *from.Digits;
      *to.Format = *from.Format;
    }
  }
  // All four slots, for the same reason: the look of any axis visited may have been changed.
  for (int32_t s = 0; s < 4; ++s) {
    TPlotDescriptor& d = plot.Descriptor;
    d.ScaleColor[s] = m.SlotBackup[s].Color;
    d.ScaleStyle[s] = m.SlotBackup[s].Style;
    d.ScaleFont[s] = m.SlotBackup[s].Font;
    d.ScaleSize[s] = m.SlotBackup[s].Size;
    d.AutoRescale[s] = m.SlotBackup[s].AutoRescale;
  }
  m.Backup.clear();
  if (ClearPlotUndo) ClearPlotUndo();
}

}  // namespace kyv
