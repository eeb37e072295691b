// The Modify Axis dialog as a plain model of its controls: the scale and
// look of one axis of the plot window's working copy, applied to every curve
// drawn against it, with a backup that Cancel restores.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "plots/plot_model.h"

namespace kyv {

// The most intervals an axis may be divided into: more cannot be drawn.
inline constexpr int32_t kMaxAxisIntervalsShown = 1000;

struct TModAxisSlotBackup {
  int16_t Color = 0, Style = 0, Font = 0, Size = 0;
  uint8_t AutoRescale = 0;
};

struct TModAxisModel {
  TMPR* Plot = nullptr;         // the working copy
  int32_t PlotNumber = 0;       // 1-based, for the macro line
  int32_t Axis = 1;             // scale slot: 0 upper x, 1 lower x, 2 left y, 3 right y
  bool RightAxisExists = false, LinkedY = false, X2Exists = false;
  bool ColourBands = false;     // the scale-type, grid and tick controls hide

  bool AutoRescale = false;
  std::string MinText, MaxText, IntervalText, MinorText, SizeText;
  bool Log = false, LogTicks = false, Grid = false, ZeroLine = false;
  bool TicksMode = true;        // "# Ticks/Division"; false "# Grids/Division"
  bool ShowScale = true;
  char Letter = 'A';
  int32_t Digits = 3;
  int32_t Font = 0, Colour = 0;
  bool Bold = false, Italic = false;

  std::string Refused;          // the box a refused entry focuses
  std::vector<TPlotCurve> Backup;
  std::array<TModAxisSlotBackup, 4> SlotBackup{};
  std::array<Extended, 3> OldMin{}, OldMax{};
  // The scale type those limits were drawn with: the old pixels are read
  // back to values with it, not with the type just chosen.
  std::array<bool, 3> OldLog{};

  // What SetDefaults shows, to tell which limits the user changed.
  std::string ShownMin, ShownMax;

  std::string TicksCaption() const { return TicksMode ? "# Ticks/Division" : "# Grids/Division"; }
};

// Opens on slot `axis` of the plot (the working copy); takes the undo copies
// and the backup.
void ModAxisOpen(TModAxisModel& m, TMPR& plot, int32_t plotNumber, int32_t axis);
// Loads the controls for m.Axis; false (with a beep) when a right y axis has no curve.
bool ModAxisSetDefaults(TModAxisModel& m);
// Stores the controls into the curves; false at the first refused box.
bool ModAxisApply(TModAxisModel& m, bool record = true);
// Applies the axis being left (without recording) and shows another.
bool ModAxisSwitch(TModAxisModel& m, int32_t axis);
// Apply, then text items inside the frame and every drawing object follow
// the new scales. False while a box is refused.
bool ModAxisOK(TModAxisModel& m);
// Everything back as it was when the dialog opened; the undo copies go.
void ModAxisCancel(TModAxisModel& m);

// The macro line OK records.
std::string ModAxisMacroLine(const TModAxisModel& m);

int32_t MapValueToPixel(const TMPR& plot, int32_t slot, Extended max, Extended min, Extended value);
// `log` -1 takes the first curve's scale type; 0 or 1 sets it.
Extended MapPixelToValue(const TMPR& plot, int32_t slot, int32_t pixel, Extended max, Extended min,
                         int32_t log = -1);

}  // namespace kyv
