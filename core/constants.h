// Named constants of the equation language: a name ending in "#" stands for
// a value that depends on whether the model uses SI or English units. They
// come from "Constants.txt" in the program folder, one tab-separated line
// each; the compiler refers to a constant by its 0-based position in
// ConstantList, so the order must not change between compiling and evaluating.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/kyv_types.h"

namespace kyv {

inline constexpr const char* kConstantsFileName = "Constants.txt";

struct TConstantRecord {
  std::string Name;              // with its final "#", at most 30 characters
  std::string Description;       // at most 255
  std::string SIValueText;       // at most 30
  std::string EnglishValueText;  // at most 30
  Extended SIValue = 0;
  Extended EnglishValue = 0;
  std::string SIUnits;           // at most 30
  std::string EnglishUnits;      // at most 30
  uint8_t Marked = 0;
};

struct TConstantsState {
  std::vector<TConstantRecord> ConstantList;
  // "Constants.txt" was there at start-up; without it the Constants command is disabled.
  bool ConstantsFileFound = false;
};

extern TConstantsState Constants;
extern std::vector<TConstantRecord>& ConstantList;

// Reads ProgramDir/Constants.txt into ConstantList and sorts it by
// description. A malformed line shows message 491 or 492 and ends the
// reading; the constants read before it stay.
void LoadConstantsFile();

// Writes ConstantList to ProgramDir/Constants.txt: the header comment and
// one line per constant. A failure shows the I/O error box, leaves the old
// file as it was and gives false.
bool StoreConstantsFile();

// The value, value text and units of the current unit system.
Extended ConstantValue(const TConstantRecord& c);
const std::string& ConstantValueText(const TConstantRecord& c);
const std::string& ConstantUnits(const TConstantRecord& c);

// Columns of the Constants dialog's grid.
enum class TConstantColumn { Name = 0, Description = 1, Value = 2, Units = 3 };

// Sorts ConstantList by a column, ascending for direction 1, descending for -1.
void SortConstantList(TConstantColumn column, int32_t direction);

}  // namespace kyv
