// Alter Values of one numeric column of a Parametric or Lookup table: a
// range of rows filled with a series (by last value, increment or
// multiplier, optionally in a pattern repeated or applied every N rows), or
// emptied. The dialog binds to TAlterValuesModel; macros and tests drive the
// same functions.
#pragma once

#include <cstdint>
#include <string>

#include "tables/table_edit.h"

namespace kyv {

enum TAlterMode : int32_t { amLastValue = 0, amIncrement = 1, amMultiplier = 2 };
enum TAlterPattern : int32_t { apRepeat = 0, apApply = 1 };

struct TAlterValuesModel {
  int32_t Kind = tkParametric;
  int32_t Column = 0;
  std::string Caption;   // name + ":  Column " + number
  std::string Units;     // as the header shows them
  bool SetValues = true; // false: Clear Values
  int32_t FirstRow = 1;
  int32_t LastRow = 1;
  int32_t MaxRow = 1;
  std::string FirstValue;
  std::string IncOrLast;
  int32_t Mode = amLastValue;
  bool Pattern = false;
  int32_t PatternKind = apRepeat;
  int32_t PatternRows = 10;
};

// Fills the model for a column of the displayed table, from the selection
// the window had when the dialog was asked for. False for a missing or
// string column.
bool AlterValuesOpen(TAlterValuesModel& model, int32_t kind, int32_t column,
                     TTableRect selection, int32_t gridRows);

// The Last value / Increment / Multiplier choice changed: the second value
// is suggested from the table (only while the pattern option is off).
void AlterValuesModeChanged(TAlterValuesModel& model);

// What OK found wrong: nothing, or the edit whose number did not read.
enum class TAlterFault { None, FirstValue, IncOrLast };

// OK: writes the rows, records the macro line and remembers the settings
// in the column.
TAlterFault AlterValuesApply(const TAlterValuesModel& model);

}  // namespace kyv
