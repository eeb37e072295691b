// The plots of the model: new and disposed plot records, new text items and
// drawing objects, shared axis scales and renumbered curve columns.

#include "plots/plot_model.h"

#include <algorithm>

#include "core/display_geometry.h"
#include "core/options.h"
#include "core/text_codec.h"
#include "core/text_letters.h"
#include "model/model_views.h"
#include "tables/table_model.h"

namespace kyv {

// Plot records are owned by PlotList, and CurrentPlot is a bare pointer into it, so both disposal
// routines null it when its record goes. NewPlotRecord builds a detached record from the options,
// and CreateMPRPtr appends and numbers it. The two hooks start null and are tested before use.
// ShareAxisScales and RenumberCurveColumns rewrite the curves of existing plots in place.
TPlotState Plots;
void (*StorePlotWorkingCopy)() = nullptr;
Extended PlotScale = 1.0L;
void (*MeasurePlotText)(TPlotTextItem& item) = nullptr;

// With the hook installed, a horizontal copy of the item is measured, so the caller's item keeps
// its own rectangle and angle. The 999 edges ask for sizing from the text.
void PlotTextSize(const TPlotTextItem& item, int32_t& width, int32_t& height) {
  if (MeasurePlotText) {
    TPlotTextItem probe = item;
    probe.Orientation = 0;
    probe.Angle = 0;
    probe.Rect = {0, 0, 999, 999};
    MeasurePlotText(probe);
    width = std::max(1, probe.Rect.Right - probe.Rect.Left - 1);
    height = std::max(1, probe.Rect.Bottom - probe.Rect.Top - 1);
    return;
  }
  const int32_t size = std::max<int32_t>(item.FontSize, 1);
  // Multiplying before dividing keeps the fraction until the end: 10 characters of average width 7
  // at size 12 give 7 * 10 * 12 / 10 = 84.
  width = DisplayState.AverageCharWidth * static_cast<int32_t>(TextCharacterCount(item.Text)) *
          size / 10;
  height = DisplayState.LineHeight * size / 10 + 2;
}

void DisposePlots() {
  Plots.PlotList.clear();
  Plots.CurrentPlot = nullptr;
  Plots.CurrentPlotNumber = 0;
  ModelViews().ResetPlotWindow();
}

std::unique_ptr<TMPR> NewPlotRecord(int32_t tabHeight) {
  auto plot = std::make_unique<TMPR>();
  TPlotFrame& f = plot->Frame;
  f.Left = Options.PlotLeft;
  f.Right = static_cast<int16_t>(Options.PlotLeft + Options.PlotWidth);
  // The tab height shifts top and bottom alike, so the plot keeps its height: top 50, height 300
  // and tabs of 25 give 75 and 375.
  f.Top = static_cast<int16_t>(Options.PlotTop + tabHeight);
  f.Bottom = static_cast<int16_t>(Options.PlotTop + Options.PlotHeight + tabHeight);
  TPlotDescriptor& d = plot->Descriptor;
  d.PlotRect = {f.Left, f.Top, f.Right, f.Bottom};
  d.ScaleColor = Options.PlotTextAttr;
  d.ScaleStyle = Options.PlotTextStyle;
  d.ScaleFont = Options.PlotTextFont;
  d.ScaleSize = Options.PlotTextSize;
  d.BorderColor = Options.PlotValueA;
  d.ThickBorder = Options.ThickBorder;
  d.GridKind = Options.Gridlines;
  d.GridColor = Options.PlotValueB;
  d.MajorTickLength = Options.MajorTickSize;
  d.MinorTickLength = Options.MinorTickSize;
  d.ToolBarLeft = static_cast<int16_t>(f.Right + 20);
  d.ToolBarTop = f.Top;
  d.ToolBarVisible = 1;
  d.BandLegend = 1;
  d.WindowHeight = static_cast<int16_t>(f.Bottom + 100);
  d.WindowWidth = static_cast<int16_t>(f.Right + 80);
  plot->SavedRight = f.Right;
  plot->SavedBottom = f.Bottom;
  return plot;
}

// The reference stays valid while the list grows, because the vector moves its pointers and not
// the records; disposing the plot ends it.
TMPR& CreateMPRPtr(int32_t tabHeight) {
  Plots.PlotList.push_back(NewPlotRecord(tabHeight));
  TMPR& plot = *Plots.PlotList.back();
  plot.PlotNumber = static_cast<int32_t>(Plots.PlotList.size());
  plot.Title = "Plot " + std::to_string(plot.PlotNumber);
  return plot;
}

bool DisposePlot(int32_t n) {
  if (n < 1 || n > static_cast<int32_t>(Plots.PlotList.size())) return false;
  // Compared before the erase, which frees the record and would leave CurrentPlot dangling.
  if (Plots.CurrentPlot == Plots.PlotList[n - 1].get()) Plots.CurrentPlot = nullptr;
  Plots.PlotList.erase(Plots.PlotList.begin() + (n - 1));
  return true;
}

TPlotTextItem NewTextItem(const TMPR* plot, const std::string& text, uint8_t orientation,
                          int16_t legendCurve, int16_t fontIndex, int16_t fontSize,
                          int16_t fontStyle, int16_t color, uint8_t opaque) {
  TPlotTextItem item;
  if (plot) {
    const TSmallRect& r = plot->Descriptor.PlotRect;
    item.Rect.Left = static_cast<int16_t>((r.Left + r.Right) / 2 - 25);
    item.Rect.Top = static_cast<int16_t>(r.Top + 15);
  } else {
    item.Rect.Left = 25;
    item.Rect.Top = 50;
  }
  item.Rect.Right = item.Rect.Bottom = 999;
  // Copied after the 999 edges are set, so the saved rectangle also means "size from the text".
  item.SavedRect = item.Rect;
  item.Text = CutToCharacters(text, kPlotTextLength);
  item.Orientation = orientation;
  item.LegendCurve = legendCurve;
  item.FontIndex = fontIndex;
  item.FontSize = fontSize;
  item.FontStyle = fontStyle;
  item.Color = color;
  item.Opaque = opaque;
  return item;
}

TDrawingObject NewDrawingObject(const std::vector<TDrawingObject>& objects, uint8_t kind) {
  // Searching from the back finds the newest object of the kind, and its whole record is copied.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    if (it->Kind == kind) return *it;
  TDrawingObject object;
  object.Kind = kind;
  object.LineType = 1;
  object.SingleArrow = 1;
  object.Size = kind == okLine ? 3 : 0;
  object.AspectRatio = 1.0F;
  return object;
}

// The first curve in chain order decides: if the first left-axis curve spans 0 to 10 and a later
// one 0 to 50, both end at 0 to 10. Log flags and grid settings are not shared.
void ShareAxisScales(TMPR& plot) {
  const TPlotCurve* firstX[3] = {};
  const TPlotCurve* firstY[3] = {};
  for (TPlotCurve& c : plot.Curves) {
    // The axis number indexes the three-element arrays below, whose slot 0 stays unused, so any
    // value other than 1 or 2 must become 1 first.
    if (c.XAxis != 1 && c.XAxis != 2) c.XAxis = 1;
    if (c.YAxis != 1 && c.YAxis != 2) c.YAxis = 1;
    if (const TPlotCurve* f = firstX[c.XAxis]) {
      c.XMin = f->XMin, c.XMax = f->XMax, c.XInterval = f->XInterval;
      c.XDigits = f->XDigits, c.XFormat = f->XFormat;
    } else {
      firstX[c.XAxis] = &c;
    }
    if (const TPlotCurve* f = firstY[c.YAxis]) {
      c.YMin = f->YMin, c.YMax = f->YMax, c.YInterval = f->YInterval;
      c.YDigits = f->YDigits, c.YFormat = f->YFormat;
    } else {
      firstY[c.YAxis] = &c;
    }
  }
}

void RenumberCurveColumns(int32_t kind, const std::vector<int32_t>& newNumbers) {
  // Comes first so that the new numbers go into the window's latest edits rather than into records
  // a later store would overwrite.
  if (StorePlotWorkingCopy) StorePlotWorkingCopy();
  const TTableEntry* shown = Tables.Display(kind).Shown;
  auto renumber = [&newNumbers](int16_t& column) {
    // Numbers outside the vector, and entries of 0 or less, leave the column alone. With {0, 2,
    // 1}, columns 1 and 2 swap, each being mapped just once.
    if (column >= 1 && column < static_cast<int32_t>(newNumbers.size()) && newNumbers[column] > 0)
      column = static_cast<int16_t>(newNumbers[column]);
  };
  for (auto& plot : Plots.PlotList) {
    if (!plot) continue;
    for (TPlotCurve& curve : plot->Curves) {
      // Another Lookup tab's columns did not move.
      if (curve.TableKind != kind || (curve.SourceTable && curve.SourceTable != shown)) continue;
      renumber(curve.XColumn);
      renumber(curve.YColumn);
    }
  }
}

}  // namespace kyv
