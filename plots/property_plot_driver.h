// Asks a substance for the lines of a property plot (T-s, T-v, P-v, P-h,
// h-s, T-h) the way the property-plot dialog does, without a window: the
// default isoline values when the fluid or the plot type is chosen, then
// the set-up values, the saturation lines and one line per selected value.
#pragma once

#include <cstdint>
#include <vector>

#include "substances/basic/substance.h"

namespace kyv {

// Plot types: 1 T-s, 2 T-v, 3 P-v, 4 P-h, 6 h-s, 7 T-h.
struct TPropertyPlotDefaults {
  int32_t FirstCount = 0;  // isobars (isotherms for P-v and P-h)
  TPlotValueList First{};
  int32_t SecondCount = 0;  // isochores for T-s, lines of constant entropy otherwise
  TPlotValueList Second{};
};

struct TPropertyPlotLine {
  int32_t Kind = 0;
  Extended Value = 0;
  std::vector<Extended> X;  // the quantity named second in the plot type
  std::vector<Extended> Y;
};

struct TPropertyPlotRequest {
  int32_t FluidIndex = 0;
  int32_t PlotType = 1;
  TPlotValueList First{};
  std::vector<int32_t> FirstSelected;  // 1-based positions in First
  TPlotValueList Qualities{};
  std::vector<int32_t> QualitySelected;
  TPlotValueList Second{};
  std::vector<int32_t> SecondSelected;
};

// False (with the factory's message pending, if any) when no object serves
// the fluid.
bool PropertyPlotDefaults(int32_t fluidIndex, int32_t plotType, TPropertyPlotDefaults& defaults);

// The set-up values of kind 1 go to `setup`; lines with no points are left
// out. False when no object serves the fluid.
bool PropertyPlotLines(const TPropertyPlotRequest& request, TPlotValueList& setup,
                       std::vector<TPropertyPlotLine>& lines);

}  // namespace kyv
