// The current plot printed below the lines already on the page, through the
// same drawing pass as the screen, scaled to the page width (never beyond
// 8/7 of its screen size) and centred. The screen's plot is left as it was.
#pragma once

#include <QPainter>
#include <functional>

#include "plots/plot_model.h"

namespace kyv {

struct TPlotPrintPage {
  int32_t PageWidth = 0, PageHeight = 0;
  int32_t LeftMargin = 0, RightMargin = 0;
  int32_t LineHeight = 1;
  int32_t Dpi = 96;
  // Reserves n lines (a new page when fewer than 3 would remain) and
  // answers the current line afterwards.
  std::function<int32_t(int32_t lines)> AdvanceLines;
};

struct TPlotPrintPlacement {
  Extended Scale = 1;
  int32_t Lines = 0;  // reserved on the page
  int32_t PageX = 0, PageY = 0;
  TSmallRect Frame{};  // the plot rectangle on the page
};

TPlotPrintPlacement PrintPlot(QPainter& canvas, const TMPR& plot, const TPlotPrintPage& page);

}  // namespace kyv
