// The coordinate readout of a plot: what the plot window's caption shows for
// the point under the crosshair while Shift and Ctrl are held. The window
// draws the crosshair; everything here works on the working copy alone.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/display_geometry.h"
#include "plots/plot_model.h"

namespace kyv {

// One scale slot (0 upper x, 1 lower x, 2 left y, 3 right y) as pixels to
// values: value = (pixel - frame edge) * Scale + Offset, in log10 when not
// linear.
struct TReadoutAxis {
  bool Linear = true;
  Extended Scale = 0;
  Extended Offset = 0;
  int32_t Format = 0;  // a display format word
};

struct TReadout {
  std::array<TReadoutAxis, 4> Axes;
  bool UpperX = false;
  bool RightY = false;
};

// The number format of a linear axis with this maximum.
int32_t ReadoutFormat(Extended maximum);
// Slot conversion from the x axis (axis 1) or y axis (axis 2) of a curve.
void SetReadoutAxis(TReadoutAxis& slot, int axis, const TPlotCurve& curve, const TPlotFrame& frame);
// Fills the slots from the plot's curves; false when the plot has none.
bool PrepareReadout(const TMPR& plot, TReadout& readout);
// A client point kept inside the frame, which lies in plot coordinates.
TPixelPoint ClampToPlotFrame(TPixelPoint client, const TPlotFrame& frame, int32_t scrollX, int32_t scrollY);
// The caption for a point in plot coordinates; empty where a colour-band
// plot has no value.
std::string ReadoutText(const TMPR& plot, const TReadout& readout, TPixelPoint point);
// A property's units as the plot's axis titles write them, in one line of
// plain text: the degree sign, and a raised 3 for volumes.
std::string ReadoutUnitsLabel(int32_t kind);
// The property-plot label and units of an axis (1 x, 2 y) for a table kind.
void ReadoutAxisLabel(int32_t tableKind, int axis, std::string& label, std::string& units);
// The z value of the colour-band grid of a curve at (x, y), interpolated on
// the nearest node's triangle; EmptyValue for a grid without extent.
Extended BandValueAt(const TPlotCurve& curve, Extended x, Extended y);

// Appends the other properties of the state at (x, y) on a property plot;
// installed by the property-plot code, nothing until then.
using TReadoutPropertyValues = void (*)(int32_t substance, int32_t tableKind, std::string& text, Extended x,
                                        Extended y, const TMPR& plot);
extern TReadoutPropertyValues ReadoutPropertyValues;

}  // namespace kyv
