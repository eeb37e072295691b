/*
 * Builds property plots by driving the dialog's model through the steps of a user: activate the
 * form, pick a substance, choose a plot type, press OK. Before that it puts the global unit
 * system, options, display metrics and plot memory into a fixed state, so that a plot does not
 * inherit settings from an earlier test. The scene functions call the builder with fixed
 * arguments, and the table at the end names them for tests that loop over scenes.
 */
#pragma once
// Property plots with the dialog's default choices, drawn like the other plot
// scenes: a water T-s diagram, an R22 P-h diagram and a psychrometric chart.

#include <functional>
#include <memory>
#include <string>

#include "app/substance_types.h"
#include "core/display_geometry.h"
#include "core/options.h"
#include "core/property_tables.h"
#include "core/unit_system.h"
#include "plots/plot_scenes.h"
#include "plots/property_plot_model.h"

namespace kyv::testing {

inline std::unique_ptr<TMPR> DefaultPropertyPlot(const char* name, uint8_t plotType,
                                                 const std::function<void(TPropPlotModel&)>& choose = {}) {
  if (PropertyTables.FluidTable.empty()) BuildPropertyTables();
  InstallSubstanceTypes();
  UnitSystem = TUnitSystem{};
  DisplayState.AverageCharWidth = 8;
  DisplayState.LineHeight = 16;
  Options.PlotLeft = 80;
  Options.PlotTop = 40;
  Options.PlotWidth = 480;
  Options.PlotHeight = 360;
  Options.PlotTextSize = {10, 10, 10, 10};
  PropPlotMemory = TPropPlotMemory{};
  Plots.PropPlotFluidIndex = -1;
  TPropPlotModel m;
  m.FormActivate();
  // A name that matches no item leaves Selected as FormActivate set it.
  for (size_t i = 0; i < m.Items.size(); ++i)
    if (m.Items[i] == name) m.Selected = static_cast<int32_t>(i);
  m.ListBox1Click();
  if (m.PlotType != plotType) m.ChoosePlotType(plotType);
  // The hook runs last before OK, since choices made later would not reach the plot.
  if (choose) choose(m);
  std::unique_ptr<TMPR> plot;
  m.OKBtnClick(0, plot);
  if (plot) {
    plot->Descriptor.ScaleSize = {10, 10, 10, 10};
    plot->Descriptor.MajorTickLength = 6;
    plot->Descriptor.MinorTickLength = 3;
  }
  return plot;
}

inline std::unique_ptr<TMPR> WaterTsScene() { return DefaultPropertyPlot("Water", kPlotTS); }
inline std::unique_ptr<TMPR> R22PhScene() { return DefaultPropertyPlot("R22_mh", kPlotPH); }
inline std::unique_ptr<TMPR> PsychrometricScene() { return DefaultPropertyPlot("AirH2O", kPlotPsy); }

inline const TScene kPropertyScenes[] = {
    {"water_ts", &WaterTsScene, true},
    {"r22_ph", &R22PhScene, true},
    {"psychrometric", &PsychrometricScene, true},
};

}  // namespace kyv::testing
