// The controls of the 3-D view as a plot keeps them, and the rules of the
// view that need no window: the grid planes' values, the limits dialogs'
// mapping between data and the -1..1 scales, the readout text, and storing
// and restoring a view with its plot.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/kyv_types.h"
#include "plots/plot_model.h"
#include "plots/surface_scene.h"

namespace kyv {

// Tristate boxes: 0 unchecked, 1 checked, 2 grayed.
struct TSurfaceControls {
  std::array<uint8_t, 3> Grid{1, 1, 1};  // XGridCB, YGridCB, ZGridCB
  uint8_t Lighting = 0, Perspective = 0;
  uint8_t Axes = 1;
  uint8_t XGridLines = 0, YGridLines = 0;
  uint8_t Colour = 1;
  std::array<int32_t, 3> GridPosition{0, 0, 0};  // -500..500
  int32_t FocalLength = 100;                     // 10..500
  int32_t Resolution = 50;                       // 0..100
  int32_t ColourBar = 500;                       // 0..1000
  int32_t LightingBox = 4;                       // the colour-mode list's item, -1 none
  std::array<int32_t, 3> ScaleBars{0, 0, 0};     // -10..10, not stored with the plot
  friend bool operator==(const TSurfaceControls&, const TSurfaceControls&) = default;
};

inline constexpr int32_t kGridBarMinimum = -500, kGridBarMaximum = 500;
inline constexpr int32_t kColourBarMaximum = 1000;

// The data range of an axis of the surface: 0 x, 1 y, 2 z.
struct TSurfaceRange {
  Extended Lo = 0, Hi = 1;
};
TSurfaceRange SurfaceAxisRange(const TPlotCurve& surface, int axis);

// The value of a grid plane at bar position p; 10^v on a log axis.
Extended GridPlaneValue(int32_t p, const TSurfaceRange& range, bool log);
// The bar position for a typed value, within the bar's range.
int32_t GridPositionForValue(Extended v, const TSurfaceRange& range);
// The value shown in a plane's edit box (automatic, 4 digits).
std::string GridPlaneText(int32_t p, const TSurfaceRange& range, bool log);

// A -1..1 scale bound as data, and back (the limits dialogs).
Extended ScaleMinToValue(double s, const TSurfaceRange& range);
Extended ScaleMaxToValue(double s, const TSurfaceRange& range);
double ValueToScaleMin(Extended m, const TSurfaceRange& range);
double ValueToScaleMax(Extended m, const TSurfaceRange& range);

// The readout at the crossing of the x and y planes; false leaves the
// caption as it was (the crossing lies outside the grid).
bool Surface3DReadout(const TPlotCurve& surface, int32_t xPosition, int32_t yPosition, std::string& text);

// The stretch of a scale bar, 10^(p/10).
double ScaleBarFactor(int32_t p);
// The focal length of the camera for the bar and the perspective box.
double FocalLengthFor(int32_t bar, bool perspective);

// The scene's settings that follow from the controls (all but the camera's
// position and focal length, the scale, the sample domain and the planes'
// limits: a resize scales the focal length while its bar stays).
void ApplyControls(const TSurfaceControls& c, TSurfaceScene& scene);

// The controls a new surface plot starts with.
TSurfaceControls NewSurfaceControls();
// A plot's view: the controls from the descriptor, the camera, scale and
// sample domains from the surface's header. A descriptor that never held a
// view (its focal length bar 0) gives the starting controls.
void LoadSurfaceView(const TMPR& plot, TSurfaceControls& controls, TSurfaceScene& scene);
// The view written back into the descriptor and the surface's header.
void StoreSurfaceView(const TSurfaceControls& controls, const TSurfaceScene& scene, TMPR& plot);

}  // namespace kyv
