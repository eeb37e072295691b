// Colour-band plots on the plot drawing pass: the band polygons of the grid
// and the colour bar with its values to the right of the frame.
#pragma once

#include <QPainter>

#include "plots/plot_model.h"
#include "plots/ui/plot_renderer.h"

namespace kyv {

void PaintBands(TPlotRenderer& renderer, QPainter& painter, const TMPR& plot, const TPlotCurve& curve);

// Installs the band drawing into the plot renderer.
void InstallXYZPlotDrawing();

}  // namespace kyv
