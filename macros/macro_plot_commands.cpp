// Part of the macro language: the plot commands NEWPLOT and OVERLAYPLOT,
// MODIFYAXIS, MODIFYPLOT and DELETEPLOT.

#include <cctype>
#include <cmath>
#include <string>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/text_helpers.h"
#include "macros/macro_commands.h"
#include "macros/macro_language.h"
#include "plots/plot_setup.h"
#include "model/variable_lookup.h"
#include "plots/plot_editing.h"
#include "plots/plot_lines.h"
#include "plots/plot_model.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Carries out the macro lines that draw a curve, change an axis, resize a plot or delete one. Each
// command takes items off the front of its own copy of the line and returns true even when it
// refuses it: failures travel through Err or MacroMessage instead. Plot numbers count from 1 in a
// macro line and from 0 in Plots.CurrentPlotNumber, which SelectPlot changes for later commands
// too. The two modify commands fetch a plot through CurrentPlot, edit it in place, write the log
// and then call Changed.
std::string Item(std::string& rest) {
  std::string item;
  SplitMacroItem(rest, item);
  return item;
}

const char* KindName(int32_t kind) {
  switch (kind) {
    case tkLookup: return "Lookup";
    case tkArrays: return "Arrays";
    case tkIntegral: return "Integral";
    default: return "Parametric";
  }
}

// A message of the catalogue as a composed text, so that it stops the macro
// the way the other composed texts do.
void ComposedMessage(int32_t id, const std::string& arg) {
  SetError(id, arg);
  Err.CalcErrorText = GetMessageText(id);
  Err.CalcErrorCode = kErrComposed;
}

// Accepts text only when stold uses every character and the result is finite, so "12abc" and "inf"
// are refused. On failure value keeps what it held.
bool PlainNumber(const std::string& text, Extended& value) {
  try {
    std::size_t used = 0;
    const long double v = std::stold(text, &used);
    if (used != text.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
  } catch (...) {
    return false;
  }
}

int32_t RowCount(int32_t kind) {
  // kNoTableRows marks a missing table and becomes 0 here, so that row ranges can be compared with
  // the count. Only TableExists tells missing from empty.
  const int32_t rows = Tables.TableRows[kind];
  return rows == kNoTableRows ? 0 : rows;
}

bool TableExists(int32_t kind) { return Tables.TableRows[kind] != kNoTableRows; }

// A plot number of a macro line selects that plot; false when there is none.
bool SelectPlot(int32_t n) {
  if (n < 1 || n > static_cast<int32_t>(Plots.PlotList.size())) return false;
  Plots.CurrentPlotNumber = n - 1;
  return true;
}

TMPR* CurrentPlot() {
  // The working copy is stored before the list is read, so that the caller edits the current
  // state. The pointer returned still belongs to PlotList.
  if (StorePlotWorkingCopy) StorePlotWorkingCopy();
  const int32_t n = Plots.CurrentPlotNumber;
  if (n < 0 || n >= static_cast<int32_t>(Plots.PlotList.size())) return nullptr;
  return Plots.PlotList[n].get();
}

void Changed() {
  if (MacroCopyHooks.PlotsChanged) MacroCopyHooks.PlotsChanged();
}

}  // namespace

bool MacroPlotCurve(const std::string& upper) {
  std::string rest = upper;
  const std::string keyword = Item(rest);
  TPlotMacroCurve c;
  c.Overlay = keyword == "OVERLAYPLOT";
  std::string log;
  if (c.Overlay) {
    const std::string number = Item(rest);
    int32_t n = 0;
    // 0 is accepted as long as some plot exists; with two plots 0, 1 and 2 pass and 3 is refused.
    if (!PlainWhole(number, n) || (n != 0 && (n < 1 || n > static_cast<int32_t>(Plots.PlotList.size()))) ||
        (n == 0 && Plots.PlotList.empty())) {
      ComposedMessage(kErrNoPlotWindow, number);
      return true;
    }
    c.PlotNumber = n;
    log = "OVERLAYXYPlot " + number + " ";
  } else {
    log = "NEWXYPlot ";
  }
  c.TableKind = tkParametric;
  c.FirstRow = c.LastRow = 0;
  bool haveX = false, haveY = false, rowError = false;
  // Names are checked against the variables only for Parametric and Integral tables, by the kind
  // in force when the item is read, so TABLE has to come before X and Y.
  const auto column = [&](const std::string& name, bool& have) {
    if ((c.TableKind == tkParametric || c.TableKind == tkIntegral) && FindVariableIndex(name) <= 0) {
      SetError(kErrNotInTable, name, KindName(c.TableKind));
      return false;
    }
    have = true;
    return true;
  };
  while (!rest.empty() && Err.CalcErrorCode <= 0) {
    const std::string item = Item(rest);
    if (item.empty()) break;
    if (item == "TABLE") {
      const std::string t = Item(rest);
      log += "  TABLE=" + t;
      int32_t tab = 1;
      if (t.rfind("PAR", 0) == 0 || t.rfind("LOOK", 0) == 0) {
        const bool par = t[0] == 'P';
        if (!PlainWhole(t.substr(par ? 3 : 4), tab) || tab < 1) {
          SetError(kErrUnrecognizedPlotOption, upper);
          break;
        }
        c.TableKind = par ? tkParametric : tkLookup;
      } else if (t == "ARR") {
        c.TableKind = tkArrays;
      } else if (t.rfind("INT", 0) == 0) {
        if (t.size() > 3 && !PlainWhole(t.substr(3), tab)) {
          SetError(kErrUnrecognizedPlotOption, upper);
          break;
        }
        c.TableKind = tkIntegral;
      } else {
        SetError(kErrUnrecognizedPlotOption, upper);
        break;
      }
      c.Tab = c.TableKind == tkParametric || c.TableKind == tkLookup ? tab - 1 : 0;
      // TABLE resets the range to all rows, so a row range has to follow it to count.
      c.FirstRow = 1;
      c.LastRow = RowCount(c.TableKind);
    } else if (item == "X" || item == "Y") {
      const std::string name = Item(rest);
      log += "  " + item + "=" + name;
      if (!column(name, item == "X" ? haveX : haveY)) break;
      (item == "X" ? c.X : c.Y) = name;
    } else if (item.find("..") != std::string::npos) {
      const auto dots = item.find("..");
      int32_t a = 0, b = 0;
      log += " " + item;
      if (!PlainWhole(item.substr(0, dots), a) || !PlainWhole(item.substr(dots + 2), b)) {
        SetError(kErrUnrecognizedPlotOption, "");
        rowError = true;
        break;
      }
      log += "  " + std::to_string(a) + ".." + std::to_string(b);
      const int32_t rows = RowCount(c.TableKind);
      // An end outside the table is ignored. With 10 rows, "2..50" after TABLE gives 2..10,
      // because LastRow already held 10; without TABLE LastRow is still 0, and the check before
      // drawing resets the range to 1..10.
      if (a >= 1 && a <= rows) c.FirstRow = a;
      if (b >= 1 && b <= rows) c.LastRow = b;
    } else if (item == "LINE" || item == "SYMBOL" || item == "SYMBOLSIZE") {
      const std::string v = Item(rest);
      int32_t n = 0;
      if (item != "SYMBOLSIZE") log += "  " + item + "=" + v;
      // A value that is not a whole number is skipped without an error, as is a symbol size
      // outside 4 to 18.
      if (!PlainWhole(v, n)) continue;
      if (item == "LINE") c.Line = n;
      else if (item == "SYMBOL") c.Symbol = n;
      else if (n >= 4 && n <= 18) c.SymbolSize = n;
    } else if (item == "COLOR") {
      const std::string v = Item(rest);
      log += "  COLOR=" + v;
      c.Colour = ParseColorName(v);
    } else if (item == "RIGHT") {
      c.Right = c.Overlay;
    }
  }
  // Only a row range's error lets the end step run.
  if (Err.CalcErrorCode > 0 && !rowError) {
    MacroLogWrite(log);
    return true;
  }
  if (!TableExists(c.TableKind)) {
    MacroLogWrite(log);
    ComposedMessage(kErrNoTableToPlot, KindName(c.TableKind));
    return true;
  }
  if (haveX && haveY) {
    const int32_t rows = RowCount(c.TableKind);
    if (c.FirstRow < 1 || c.LastRow < 1) c.FirstRow = 1, c.LastRow = rows;
    // A bad row range still draws with every row, and then stops the macro.
    TErrorProbe drawing;
    RunPlotMacroCurve(c);
    // Keep is left out while a row range's error is pending, as that error is the one meant to
    // stop the macro.
    if (!rowError) drawing.Keep();
    Changed();
  }
  MacroLogWrite(log);
  return true;
}

// AUTOSCALE, SIZE, COLOR and STYLE are written to the descriptor as they are read, while limits,
// grids, scale type and format wait in locals for the curve loop. PLOT therefore belongs before
// the other items, and a bad MIN, MAX or INT returns with earlier descriptor changes made but no
// curve touched.
bool MacroModifyAxis(const std::string& upper) {
  std::string rest = upper;
  Item(rest);
  const std::string axisWord = Item(rest);
  int32_t axis = 0;
  if (axisWord == "X") axis = 1;
  else if (axisWord == "Y") axis = 2;
  else if (axisWord == "Y2") axis = 3;
  if (axis == 0) {
    MacroMessage(CatalogueTextWith(kErrAxisWord, axisWord));
    return true;
  }
  TMPR* plot = CurrentPlot();
  if (!plot) {
    MacroMessage(
        CatalogueTextWith(kErrPlotNotDefined, std::to_string(Plots.CurrentPlotNumber + 1)));
    return true;
  }
  const int32_t slot = axis;  // 1 lower x, 2 left y, 3 right y
  bool haveMin = false, haveMax = false, haveInt = false, haveGrids = false, grids = false;
  bool linear = false, log = false, ticks = false, hideScale = false, haveFormat = false;
  Extended min = 0, max = 0, width = 0;
  int32_t format = 3, digits = 3;
  while (!rest.empty()) {
    const std::string item = Item(rest);
    if (item.empty()) break;
    if (item == "PLOT") {
      const std::string v = Item(rest);
      int32_t n = 0;
      if (!PlainWhole(v, n) || !SelectPlot(n)) {
        MacroMessage(CatalogueTextWith(kErrPlotNotDefined, v));
        return true;
      }
      plot = CurrentPlot();
    } else if (item == "AUTOSCALE") {
      plot->Descriptor.AutoRescale[slot] = 1;
    } else if (item == "MIN" || item == "MAX" || item == "INT") {
      const std::string v = Item(rest);
      Extended x = 0;
      if (!PlainNumber(v, x)) {
        MacroMessage(CatalogueTextWith(kErrIllegalSetting, item, v));
        return true;
      }
      if (item == "MIN") min = x, haveMin = true;
      else if (item == "MAX") max = x, haveMax = true;
      else width = x, haveInt = true;
    } else if (item == "GRIDS") {
      haveGrids = true;
      grids = Item(rest) == "ON";
    } else if (item == "GRIDLINES") {
      // The word the Modify Axis dialog records for its ticked grid box.
      haveGrids = true;
      grids = true;
    } else if (item == "SHOWSCALE") {
      hideScale = Item(rest) != "ON";
    } else if (item == "LINEAR") {
      linear = true, log = false;
    } else if (item == "LOG") {
      log = true, linear = false;
    } else if (item == "TICKS239") {
      // Counts only if LOG is in force at this point: "LOG TICKS239" turns the minor setting on,
      // "TICKS239 LOG" does not.
      ticks = ticks || log;
    } else if (item == "SIZE") {
      int32_t n = 0;
      if (PlainWhole(Item(rest), n)) plot->Descriptor.ScaleSize[slot] = static_cast<int16_t>(n);
    } else if (item == "COLOR") {
      plot->Descriptor.ScaleColor[slot] = static_cast<int16_t>(ParseColorName(Item(rest)));
    } else if (item == "FORMAT") {
      const std::string f = Item(rest);
      haveFormat = true;
      const char letter = f.empty() ? 'A' : f[0];
      // "F2" gives format 1 with 2 digits and "E4" gives format 0 with 4; other letters give 3.
      // Digits go back to 3 when no whole number follows the letter.
      format = letter == 'E' ? 0 : letter == 'F' ? 1 : 3;
      if (f.size() < 2 || !PlainWhole(f.substr(1), digits)) digits = 3;
    } else if (item == "STYLE") {
      const std::string s = Item(rest);
      int16_t& style = plot->Descriptor.ScaleStyle[slot];
      if (s == "NONE") style = 0;
      else if (s == "BOLD") style = 1;
      else if (s == "ITALIC") style = 2;
      else if (s == "BOLDITALIC") style = 3;
    }
  }
  // An x setting goes to every curve. A y setting goes to the curves of its own side (YAxis 1
  // left, 2 right), unless AutoRescale is on for that axis: then all curves take it.
  const bool everyCurve = axis == 1 || plot->Descriptor.AutoRescale[slot] != 0;
  for (TPlotCurve& curve : plot->Curves) {
    if (!everyCurve && curve.YAxis != (axis == 3 ? 2 : 1)) continue;
    const bool x = axis == 1;
    Extended& cMin = x ? curve.XMin : curve.YMin;
    Extended& cMax = x ? curve.XMax : curve.YMax;
    // Limits go in first because the interval count below is worked out from them: MIN 0, MAX 100
    // and INT 20 give 5 intervals. A limit the line omits is the curve's own.
    if (haveMin) cMin = min;
    if (haveMax) cMax = max;
    // The width is kept too, as the dialog keeps it: the drawing steps by
    // the width when one is set, and an old width would leave the count unused.
    if (haveInt && width != 0) {
      (x ? curve.XIntervals : curve.YIntervals) = static_cast<int16_t>(std::nearbyint((cMax - cMin) / width));
      (x ? curve.XInterval : curve.YInterval) = width;
    }
    if (haveGrids) (x ? curve.XGrid : curve.YGrid) = grids;
    if (linear) (x ? curve.XLog : curve.YLog) = 0;
    if (log) (x ? curve.XLog : curve.YLog) = 1;
    if (ticks) (x ? curve.XLogMinor : curve.YLogMinor) = 1;
    if (hideScale) (x ? curve.XFormat : curve.YFormat) = 2;
    if (haveFormat) {
      (x ? curve.XFormat : curve.YFormat) = static_cast<uint8_t>(format);
      (x ? curve.XDigits : curve.YDigits) = static_cast<int16_t>(digits);
    }
  }
  // Numbers grown wider push the y titles outward, as in the dialog.
  KeepAxisTitlesClear(*plot);
  MacroLogWrite(upper);
  Changed();
  return true;
}

bool MacroModifyPlot(const std::string& upper) {
  std::string rest = upper;
  Item(rest);
  std::string trimmed = rest;
  while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(0, 1);
  // The plot number is optional, so a trimmed copy is looked at first; taking an item at once
  // would lose a leading WIDTH or HEIGHT.
  if (!trimmed.empty() && (std::isdigit(static_cast<unsigned char>(trimmed[0])) || trimmed[0] == '.')) {
    const std::string v = Item(rest);
    int32_t n = 0;
    if (!PlainWhole(v, n) || !SelectPlot(n)) {
      MacroMessage(CatalogueTextWith(kErrPlotNumberNotDefined, v));
      return true;
    }
  }
  TMPR* plot = CurrentPlot();
  if (!plot) return true;
  TSmallRect& r = plot->Descriptor.PlotRect;
  int32_t width = r.Right - r.Left, height = r.Bottom - r.Top;
  while (!rest.empty()) {
    const std::string item = Item(rest);
    if (item.empty()) break;
    if (item != "WIDTH" && item != "HEIGHT") continue;
    const std::string v = Item(rest);
    Extended length = 0;
    if (!PlainNumber(v, length)) {
      MacroMessage(
          CatalogueTextWith(item == "WIDTH" ? kErrUnrecognizedWidth : kErrUnrecognizedHeight, v));
      return true;
    }
    // Lengths are in inches unless CM follows. At 96 pixels per inch, 4 inches become 4 * 0.875 *
    // 96 = 336 pixels, and 10 CM become 840 / 2.54, rounded to 331.
    Extended pixels = length * 0.875L * AppState.ScreenPixelsPerInch;
    // The item after the number is always consumed as its unit, so the line must write one before
    // the next keyword.
    if (Item(rest) == "CM") pixels /= 2.54L;
    (item == "WIDTH" ? width : height) = static_cast<int32_t>(std::nearbyint(pixels));
  }
  // r refers to the plot's own rectangle, so the old one is copied before the edges move;
  // MapPlotText and MapObjects need it afterwards. The top left corner stays fixed.
  const TSmallRect old = r;
  r.Right = static_cast<int16_t>(r.Left + width);
  r.Bottom = static_cast<int16_t>(r.Top + height);
  plot->Frame.Right = r.Right;
  plot->Frame.Bottom = r.Bottom;
  MapPlotText(*plot, old, false);
  MapObjects(*plot, old);
  MacroLogWrite(upper);
  Changed();
  return true;
}

bool MacroDeletePlot(const std::string& upper) {
  // Ten is the length of DELETEPLOT, so "DELETEPLOT 2" and "DELETEPLOT2" both leave the 2.
  std::string rest = upper.size() > 10 ? upper.substr(10) : std::string{};
  const std::string v = Item(rest);
  int32_t n = 0;
  if (!v.empty() && !PlainWhole(v, n)) {
    BeepOnce();
    n = 0;
  }
  if (StorePlotWorkingCopy) StorePlotWorkingCopy();
  RunPlotMacroDelete(n);
  Changed();
  return true;
}

}  // namespace kyv
