// Asks a substance for the lines of a property plot: default isoline values,
// saturation lines and isolines.

#include "plots/property_plot_driver.h"

#include "compiler/substance_factory.h"
#include "core/errors.h"

namespace kyv {

namespace {

// Runs one PlotCurve request and appends the result only if it has points, so a line the substance
// cannot give leaves no empty entry. Position 0 asks for a saturation line; PlotCurve gets the
// position through the local copy.
void AddLine(TSubstance& object, int32_t kind, TPlotValueList& values, int32_t position,
             std::vector<TPropertyPlotLine>& lines) {
  TPropertyPlotLine line;
  line.Kind = kind;
  int32_t count = position;
  int32_t points = 0;
  object.PlotCurve(kind, count, values, points, line.X, line.Y);
  if (points <= 0 || line.X.empty()) return;
  // Position 0 has no entry in the value list, so a saturation line keeps the value 0.
  line.Value = position >= 1 && position <= 10 ? values[position] : 0;
  lines.push_back(std::move(line));
}

}  // namespace

bool PropertyPlotDefaults(int32_t fluidIndex, int32_t plotType, TPropertyPlotDefaults& defaults) {
  SubstancePtr object = CreateFluidObject(fluidIndex);
  if (!object) return false;
  std::vector<Extended> x, y;
  int32_t points = 0;
  defaults = TPropertyPlotDefaults{};
  for (int k = 1; k <= 6; ++k) defaults.First[k] = static_cast<Extended>(k) / 7;
  object->PlotCurve(10 * plotType, defaults.FirstCount, defaults.First, points, x, y);
  // T-h (7) takes its second family from the T-v kind, 25; the other types use their own, so T-s
  // (1) asks for 15 and P-h (4) for 45.
  const int32_t secondKind = plotType == 7 ? 25 : 10 * plotType + 5;
  object->PlotCurve(secondKind, defaults.SecondCount, defaults.Second, points, x, y);
  return true;
}

bool PropertyPlotLines(const TPropertyPlotRequest& request, TPlotValueList& setup,
                       std::vector<TPropertyPlotLine>& lines) {
  SubstancePtr object = CreateFluidObject(request.FluidIndex);
  if (!object) return false;
  std::vector<Extended> x, y;
  int32_t count = 0;
  int32_t points = 0;
  setup = TPlotValueList{};
  object->PlotCurve(1, count, setup, points, x, y);
  const int32_t t = request.PlotType;
  if (object->IsIdealGas() == 0) {
    // P-v and P-h draw the dome from the set-up values, the others from the
    // first family's.
    TPlotValueList values = t == 3 || t == 4 ? setup : request.First;
    AddLine(*object, 10 * t + 1, values, 0, lines);
    AddLine(*object, 10 * t + 2, values, 0, lines);
  }
  // The request is const while PlotCurve takes a list it may write to, so each group works on a
  // copy, shared by all the positions of that group.
  TPlotValueList first = request.First;
  for (int32_t position : request.FirstSelected) AddLine(*object, 10 * t + 3, first, position, lines);
  TPlotValueList qualities = request.Qualities;
  for (int32_t position : request.QualitySelected)
    AddLine(*object, 10 * t + 4, qualities, position, lines);
  TPlotValueList second = request.Second;
  for (int32_t position : request.SecondSelected)
    AddLine(*object, 10 * t + 6, second, position, lines);
  return true;
}

}  // namespace kyv
