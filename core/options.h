// The display and behaviour preferences. The record is stored byte for byte
// in the defaults file, so its 254-byte layout is a file format: every field
// has a fixed offset (noted), integers are little-endian, extended values
// take 10 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/kyv_types.h"

namespace kyv {

struct TOptions {
  static constexpr int kStoredSize = 254;

  uint8_t OldTableHighlight = 0;        // 0   read only when converting old files
  uint8_t TypedTextBlue = 0;            // 1   old files: the comment style
  uint8_t FunctionNameCase = 0;         // 2   0 as typed, 1 lower, 2 upper
  uint8_t UniformVariableCase = 0;      // 3
  uint8_t OldPrintedComments = 0;       // 4   read only when converting old files
  uint8_t AllowEqualInRoutines = 0;     // 5
  uint8_t KeywordCase = 0;              // 6   0 as typed, 1 lower, 2 upper
  uint8_t HideSolutionAfterChange = 0;  // 7
  int16_t PrinterFontIndex = 0;         // 8
  int16_t PrinterFontSizeIndex = 0;     // 10
  int16_t PrintLineSpacing = 0;         // 12  0 single, 1 1.5, 2 double
  uint8_t UseArraysWindow = 0;          // 14
  uint8_t ShowLocalValues = 0;          // 15
  uint8_t TableSumRow = 0;              // 16
  uint8_t ShowSubscripts = 0;           // 17
  uint8_t StoredExtrapolation = 0;      // 18  integration default: extrapolation switch
  uint8_t DisplayWarnings = 0;          // 19
  uint8_t WordWrap = 0;                 // 20
  uint8_t ShowLineBreaks = 0;           // 21
  uint8_t PrintIndentLines = 0;         // 22
  int16_t DisplayFontIndex = 0;         // 25
  int16_t DisplayFontSizeIndex = 0;     // 27
  int16_t RecentFileCount = 0;          // 31  8 or 0
  int16_t PlotWidth = 0;                // 33  pixels at 7/8 of the screen's pixels per inch
  int16_t PlotHeight = 0;               // 35
  int16_t PlotLeft = 0;                 // 37
  int16_t PlotTop = 0;                  // 39
  std::array<int16_t, 4> PlotTextAttr{};   // 41
  std::array<int16_t, 4> PlotTextStyle{};  // 49  bit 0 bold, 1 italic, 2 underline
  std::array<int16_t, 4> PlotTextFont{};   // 57
  std::array<int16_t, 4> PlotTextSize{};   // 65  points
  int16_t PlotValueA = 0;               // 73
  uint8_t ThickBorder = 0;              // 75
  int16_t Gridlines = 0;                // 76  0 grid lines, -1 none
  int16_t PlotValueB = 0;               // 78
  int16_t MajorTickSize = 0;            // 80  -10 to 10
  int16_t MinorTickSize = 0;            // 82
  // The stored integration defaults (the Tolerances dialog's Store).
  Extended StoredMinStepFraction = 0;     // 84  1 / maximum number of steps
  Extended StoredMaxStepFraction = 0;     // 94  1 / minimum number of steps
  Extended StoredReduceThreshold = 0;     // 104
  Extended StoredIncreaseThreshold = 0;   // 114
  // Entries 0 and 1 lie inside the extended at 114 and are never used.
  // 2, 3 comment colours; 4, 5 comment styles; 6, 7 printed comment styles;
  // 8, 9 entered and calculated table colours; 10, 11 their styles.
  std::array<int16_t, 12> SyntaxColorTable{};  // 120
  uint8_t PrintInColor = 0;             // 144
  uint8_t HideSpeedbar = 0;             // 145
  uint8_t ComplexMode = 0;              // 146
  uint8_t ImaginaryJ = 0;               // 147
  uint8_t CopyInColor = 0;              // 149
  uint8_t CopyAs = 0;                   // 150 0 picture, 1 bitmap, 2 both
  uint8_t AutoCheckUnits = 0;           // 152
  int16_t PrintEnteredTableStyle = 0;   // 154
  int16_t PrintCalculatedTableStyle = 0;  // 156
  int16_t ClipboardResolution = 0;      // 158 0 default, 1..4: 100 to 1200 dpi
  int16_t StoredCheckInterval = 0;      // 160 integration default
  int16_t AutosaveMinutes = 0;          // 162 0 off
  // The Equations tab width as screen pixels x 100; 0 not set.
  int16_t TabWidth = 0;                 // 164
  Extended StoredStepFraction = 0;      // 174 integration default; < 0 variable step

  // The bytes at offsets no field names, kept as they were read so that a
  // stored record is written back unchanged.
  std::array<uint8_t, kStoredSize> Spare{};
};

using TOptionBytes = std::array<uint8_t, TOptions::kStoredSize>;

TOptionBytes EncodeOptions(const TOptions& options);
TOptions DecodeOptions(const TOptionBytes& bytes);

struct TOptionsState {
  // The preferences the program reads now, and the stored copy the defaults
  // file keeps.
  TOptions Options;
  TOptions DefaultOptions;
};

extern TOptionsState OptionsState;
// Short names for the two records, as the rest of the program uses them.
extern TOptions& Options;
extern TOptions& DefaultOptions;

}  // namespace kyv
