// The plots of a model as the engine keeps them; the plot window draws them.
// Descriptor, curves, text items and drawing objects are stored in the model
// file as images of fixed layout; the codecs in plot_records.h map these fields to
// and from those images, so every reserved field is kept here to be written
// back as it was read. Drawing objects are the Diagram's record.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/output_choice.h"

#include "core/display_geometry.h"
#include "core/kyv_types.h"
#include "diagram/drawing_object.h"

namespace kyv {

struct TTableEntry;

inline constexpr int32_t kSurfacePlot = 6;  // x-y-z plot; no curve fit

// A plot's title and each of its texts hold at most this many letters (its
// curves' names kNameLength).
inline constexpr std::size_t kPlotTextLength = 80;

// Sizes of the stored plot records in the current layout.
inline constexpr int32_t kPlotCurveSize = 524;
inline constexpr int32_t kPlotTextItemSize = 152;
inline constexpr int32_t kPlotDescriptorSize = 418;

// The largest point count a curve record can hold.
inline constexpr int32_t kMaxCurvePoints = 32767;
// Marks the title image among a plot's stored text items.
inline constexpr int16_t kTitleMark = -99;
// A parameter value of this is no parameter.
inline constexpr Extended kNoParameter = -999;

// The pixel edges of the plot rectangle.
struct TPlotFrame {
  int16_t Left = 0;
  int16_t Right = 0;
  int16_t Bottom = 0;
  int16_t Top = 0;
  friend bool operator==(const TPlotFrame&, const TPlotFrame&) = default;
};

struct TPlotDescriptor {
  TSmallRect PlotRect;
  int16_t HorzResolution = 0;
  int16_t VertResolution = 0;
  int16_t PropPlotSubstance = 0;
  std::array<uint8_t, 4> AutoRescale{};
  int16_t WhiteBackground = 0;
  // Per scale slot: 0 upper x, 1 lower x, 2 left y, 3 right y.
  std::array<int16_t, 4> ScaleColor{};
  std::array<int16_t, 4> ScaleStyle{};
  std::array<int16_t, 4> ScaleFont{};
  std::array<int16_t, 4> ScaleSize{};
  int16_t BorderColor = 0;
  uint8_t ThickBorder = 0;
  int16_t Reserved55 = 1;
  int16_t MajorTickLength = 0;  // points; negative: outward
  int16_t MinorTickLength = 0;
  int16_t GridKind = 0;         // 1 dotted, else fine solid
  int16_t GridColor = 0;
  int16_t ToolBarLeft = 0;
  int16_t ToolBarTop = 0;
  uint8_t PropPlotOptions = 0;
  uint8_t BandLegend = 1;
  uint8_t ToolBarVisible = 1;
  std::array<uint8_t, 3> Reserved76{};
  std::array<uint8_t, 255> Reserved79{};
  int32_t Reserved334 = 0;
  std::array<uint8_t, 16> View3D{};
  int16_t WindowHeight = 0;
  int16_t WindowWidth = 0;
  int16_t UpperXOffset = 0;
  std::array<int16_t, 2> Reserved360{};
  int16_t RightYOffset = 0;
  std::array<int32_t, 13> TrackBars{};
  friend bool operator==(const TPlotDescriptor&, const TPlotDescriptor&) = default;
};

struct TPlotCurve {
  std::vector<Extended> X, Y;  // the point count is their length
  uint8_t Kind = 0;            // 0 table, 1 property plot, 4 contour, 5 bands, 6 surface, 7 computing
  uint8_t SplineFit = 0;
  uint8_t XLog = 0, YLog = 0;
  uint8_t XGrid = 0, YGrid = 0;
  Extended XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  int16_t FirstRow = 0, LastRow = 0;
  int16_t XColumn = 0, YColumn = 0;
  int16_t XIntervals = 0, YIntervals = 0;
  std::string XName, YName;  // at most 30 characters
  Extended ParameterValue = kNoParameter;
  uint8_t SplineAllowed = 0;
  uint8_t XLogMinor = 0, YLogMinor = 0;
  uint8_t XErrorBars = 0, YErrorBars = 0;
  // Error arrays: only Parametric-table curves have them; empty when absent.
  std::vector<Extended> XErrors, YErrors;
  int16_t TableKind = 0;  // 1 Parametric, 2 Lookup, 3 Arrays, 4 Integral; < 0 property plot
  int16_t YAxis = 1;      // 1 left, 2 right
  int16_t CurveNumber = 1;
  int16_t XDigits = 0, YDigits = 0;
  uint8_t XFormat = 3, YFormat = 3;  // 0 exponential, 1 fixed, 2 none, 3 automatic
  int16_t XMinor = 0, YMinor = 0;
  int16_t SymbolSize = 6;
  int16_t SymbolStep = 1;
  int16_t LineType = 1;  // 0 none, 1 solid, 2 dotted, 3 thick, 4 dashed, 5 thick dotted, 6 thick dashed
  int16_t Symbol = 0;    // 0 none, 1-15 symbols, 16-21 bars
  int16_t Color = 0;
  uint8_t AutoUpdate = 0;
  int16_t XZeroLine = 0, YZeroLine = 0;
  int32_t TableTab = 0;
  uint8_t AllRows = 0;
  std::array<uint8_t, 15> Reserved189{};
  TTableEntry* SourceTable = nullptr;  // not owned
  int16_t XAxis = 1;  // 1 lower, 2 upper
  int16_t ZColumn = 0;
  Extended XInterval = 0, YInterval = 0;
  int16_t Reserved232 = -1, Reserved234 = -1;
  std::array<int32_t, 8> Reserved236{};
  std::string ZName, ColorName;
  std::array<uint8_t, 194> Reserved330{};

  int32_t PointCount() const { return static_cast<int32_t>(std::min(X.size(), Y.size())); }
};

struct TPlotTextItem {
  std::string Text;  // at most 80 characters, with formatting marks
  TSmallRect Rect;   // right or bottom 999: sized from the text when drawn
  TSmallRect SavedRect;
  int16_t LegendCurve = 0;
  int16_t Color = 0;
  int16_t FontSize = 12;
  int16_t FontIndex = 0;
  float Visibility = 0;  // drawn when 0 or more
  int16_t FontStyle = 0;
  uint8_t Opaque = 0;
  uint8_t Framed = 0;
  uint8_t Orientation = 0;  // 0 horizontal, 1 vertical, 2 at Angle
  int16_t Angle = 0;
  uint8_t Selected = 0;
  std::array<uint8_t, 6> Reserved121{};
  uint8_t ShowName = 1;
  uint8_t ShowUnits = 1;
  uint8_t AlwaysRefresh = 0;
  int16_t LinkedVariable = 0;
  std::array<int32_t, 5> Reserved132{};
  friend bool operator==(const TPlotTextItem&, const TPlotTextItem&) = default;
};

// One plot.
struct TMPR {
  TPlotFrame Frame;
  TPlotDescriptor Descriptor;
  int32_t PlotNumber = 0;
  int32_t FirstSelectedText = -1;
  std::vector<TPlotTextItem> TextItems;
  std::vector<TPlotTextItem> UndoTextItems;
  std::vector<TDrawingObject> Objects;
  std::vector<TDrawingObject> UndoObjects;
  int32_t SavedRight = 0, SavedBottom = 0;
  int32_t AnchorIndex = -1;
  uint8_t AnchorKind = 0;
  std::string Title;  // also the caption of its tab; at most 80 characters
  uint8_t UndoBits = 0;
  std::vector<TPlotCurve> UndoCurves;
  int32_t ClickedText = -1;
  std::array<int32_t, 2> Mouse3D{};
  std::vector<TPlotCurve> Curves;  // in chain order
  // Chosen for printing and the report; not part of the window's working
  // copy (MPRFreshen keeps the record's).
  TOutputChoice Output;

  bool IsSurfacePlot() const { return !Curves.empty() && Curves.front().Kind == kSurfacePlot; }
};

struct TPlotState {
  std::vector<std::unique_ptr<TMPR>> PlotList;  // in tab order
  TMPR* CurrentPlot = nullptr;
  int32_t CurrentPlotNumber = 0;                // the plot window's tab, from 0
  // The Property Plot dialog's remembered fluid, -1 none.
  int32_t PropPlotFluidIndex = -1;
  // The display style the curve list's texts of property lines go on in:
  // each kind of line sets it, and a value of a quantity without units is
  // written in the style the lines before it left.
  int32_t LegendStyle = 3;  // automatic
};

extern TPlotState Plots;

// The plot window stores its working copy into PlotList through this before
// anyone reads the records (the window installs it).
extern void (*StorePlotWorkingCopy)();

// Measures a text item as the plot window draws it, horizontal: sets its
// right and bottom from its left and top. The window layer installs it;
// without it PlotTextSize estimates from the program font.
extern void (*MeasurePlotText)(TPlotTextItem& item);
// The width and height of an item's text as drawn, horizontal.
void PlotTextSize(const TPlotTextItem& item, int32_t& width, int32_t& height);

// Drawn dimensions are multiplied by this: 1 on the screen.
extern Extended PlotScale;

// Forgets every plot of the model and closes the plot window.
void DisposePlots();

// A plot as a new one starts, from the plot defaults of the options; the
// tab row's height lies above the frame. Not yet in PlotList.
std::unique_ptr<TMPR> NewPlotRecord(int32_t tabHeight);
// Appends a new plot to PlotList, titled "Plot " and its number.
TMPR& CreateMPRPtr(int32_t tabHeight);
// Removes plot n (1-based) from PlotList; false when there is none.
bool DisposePlot(int32_t n);

// A new text item placed for the plot (or at 25, 50 without one).
TPlotTextItem NewTextItem(const TMPR* plot, const std::string& text, uint8_t orientation,
                          int16_t legendCurve, int16_t fontIndex, int16_t fontSize,
                          int16_t fontStyle, int16_t color, uint8_t opaque);
// A new line (kind 0) or box (1 rectangle, 2 ellipse): a copy of the newest
// object of that kind, else the defaults.
TDrawingObject NewDrawingObject(const std::vector<TDrawingObject>& objects, uint8_t kind);

// Every curve drawn against one axis takes the scale of the first curve on it.
void ShareAxisScales(TMPR& plot);

// A column of the shown Lookup or Arrays table moved: every curve of that
// table takes its x and y columns' new numbers (newNumbers[old] = new).
void RenumberCurveColumns(int32_t kind, const std::vector<int32_t>& newNumbers);

}  // namespace kyv
