// How a variable is shown besides its units: the display-attribute word, the
// two colour tables behind its colour digits, and the changes that the
// Format Selected Variables dialog makes to a variable and to every variable
// selected with it, kept so that Undo can exchange them back.
//
// The attribute word holds four decimal digits: complex style (thousands),
// text colour (hundreds), highlight colour (tens) and display style (units).
// Its sign is no attribute: the Solution window negates the word of a
// selected variable, so code that may meet one reads the absolute value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/display_geometry.h"

namespace kyv {

struct TProgramUnit;
struct TVariableRecord;

// Display styles, the units digit.
inline constexpr int32_t kDisplayHidden = 0;
inline constexpr int32_t kDisplayNormal = 1;
inline constexpr int32_t kDisplayUnderlined = 2;
inline constexpr int32_t kDisplayBold = 3;
inline constexpr int32_t kDisplayBoxed = 4;

// Complex styles, the thousands digit.
inline constexpr int32_t kComplexRectangular = 0;
inline constexpr int32_t kComplexPolarDegrees = 1;
inline constexpr int32_t kComplexPolarRadians = 2;

// Number styles of a variable's format byte as the format dialog sets them.
inline constexpr uint8_t kNumberExponential = 0;
inline constexpr uint8_t kNumberFixed = 1;
inline constexpr uint8_t kNumberAutomatic = 3;
inline constexpr uint8_t kNumberString = 4;

// The word of the four digits; nothing is range-checked.
int16_t PackDisplayFormat(int32_t textColor, int32_t hiliteColor, int32_t displayStyle,
                          int32_t complexStyle);
// The four digits of a word by truncating division; callers pass the
// absolute value.
void UnpackDisplayFormat(int32_t word, int32_t& textColor, int32_t& hiliteColor,
                         int32_t& displayStyle, int32_t& complexStyle);

// The display style of a word whatever its sign.
int32_t DisplayStyleOf(int32_t word);

// Index 0 is the default (black text, white highlight); an index outside
// 0..9 gives the default too.
TRGBColor TextColorOfIndex(int32_t index);
TRGBColor HiliteColorOfIndex(int32_t index);

// What one variable looked like before a format change. A routine local is
// found by its routine's number (1-based) and its position in the chain of
// locals (0 for the first); a program-unit variable by its unit and index.
struct TFormatUndoRecord {
  TProgramUnit* ProgramUnit = nullptr;
  int32_t Index = 0;
  int32_t Routine = 0;
  int32_t Attributes = 0;
  uint8_t Style = 0;
  int16_t Digits = 0;
  std::string Units;
};

// Only the last format change is kept; the next change replaces it.
using TFormatUndoList = std::vector<TFormatUndoRecord>;

// The choice the user made in the format dialog.
struct TFormatChoice {
  uint8_t Style = kNumberAutomatic;
  int16_t Digits = 4;
  int32_t TextColor = 0;
  int32_t HiliteColor = 0;
  int32_t DisplayStyle = kDisplayNormal;
  int32_t ComplexStyle = kComplexRectangular;
  std::string Units;
};

// Gives variable `index` of the current program unit the choice, and every
// variable selected in any unit what the user changed relative to
// `snapshot` (the starting variable as the dialog opened), group members
// keeping what the user left alone. The list is refilled first with what the
// change will overwrite. Every equation of every unit is marked for a new
// units check.
void ApplyVariableFormat(int32_t index, const TVariableRecord& snapshot, const TFormatChoice& choice,
                         TFormatUndoList& undo);

// Gives every selected local of routine `routine` (1-based) the choice, with
// complex style 0, marked as set by the user.
void ApplyRoutineFormat(int32_t routine, const TFormatChoice& choice, TFormatUndoList& undo);

// Exchanges each record with the variable's current attributes, format and
// units, so that a second call redoes the change. Records that name a
// variable or local that no longer exists are passed over.
void UndoFormatChanges(TFormatUndoList& undo);

}  // namespace kyv
