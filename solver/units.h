// The table of known units, read once at start-up from "UNITS.TXT" in the
// program folder, and the reading of unit strings such as kJ/kg-K or
// (ft/s)^2 into a factor to the base units and a vector of dimension
// exponents. ConvertUnits gives the factor between two unit strings and its
// text. A conversion is a pure factor: temperatures convert as differences.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/kyv_types.h"

namespace kyv {

inline constexpr const char* kUnitsFileName = "UNITS.TXT";

// The dimension exponents in the fixed order L M T D A C N $ (length, mass,
// time, temperature, angle, charge, amount of substance, money), each named
// by its letter in "UNITS.TXT". Exponents need not be integers.
inline constexpr int kUnitSlots = 8;
inline constexpr char kUnitLetters[kUnitSlots + 1] = "LMTDACN$";
using TUnitVector = std::array<Extended, kUnitSlots>;

// One unit line of the file.
struct TUnitDefinition {
  std::string Name;           // as written, case kept, at most 40 characters
  std::string UpperName;      // the search key: Name in upper case (TextUpper)
  Extended Factor = 1;        // one of this unit in the base units of its dimension
  TUnitVector Dimensions{};   // from the dimension header above the line
  std::string DimensionName;  // the header's name, at most 40 characters
};

struct TUnitListState {
  // The definitions in file order; filled by LoadUnitsFile only, or from the
  // text it kept at their first use (KnownUnits).
  std::vector<TUnitDefinition> UnitList;
  // The file's text while its lines wait to be read, and the decimal
  // separator they are read with: that of the start-up.
  std::string UnreadText;
  char UnreadSeparator = '.';
  // Upper-case name to the positions of its first and last definition.
  std::unordered_map<std::string, std::pair<int32_t, int32_t>> NameIndex;
  // LookupUnit takes a name's last definition instead of its first; set only
  // while ConvertUnits tries the alternative reading.
  bool UnitSearchFromEnd = false;
  // The row of the dimension list last chosen in the Unit Conversion
  // Information dialog, kept for the whole run.
  int32_t LastDimensionIndex = 0;
};

extern TUnitListState UnitDefinitions;

// Reads the file of the program folder into UnitList (the list read before
// is dropped); a bad line ends the reading with its message, and a missing
// file leaves the list empty after its message. Also offered with the
// solver's services. A file whose every line is sure to read without a
// message is kept as text, and its lines are read at the first use of a
// unit: most models never ask for one.
void LoadUnitsFile();
// UnitList, read first from the text LoadUnitsFile kept.
const std::vector<TUnitDefinition>& KnownUnits();
// Empties the list.
void FreeUnitsList();

// A number of a unit string's exponent; error 3 and EmptyValue when the text
// is not one.
Extended ParseUnitNumber(const std::string& text);
// Rewrites the exponent "^(a/b)" (or "^(a)") that starts at `at` as "^" and
// a/b with 5 decimals; error 1 without its ")".
void ReplaceUnitRatio(std::size_t at, std::string& text, std::size_t capacity);

// Reads a unit string: returns its factor to the base units and fills its
// dimensions. A failure leaves CalcErrorCode set (343, 346 to 351, 376, 1).
Extended ParseUnitString(const std::string& units, TUnitVector& dimensions);

// The factor and dimensions of one unit name, its a to z already in upper
// case; other letters are folded in the search, not in the message. An
// unknown name gives factor 1, no dimensions, message 346 (347 when it holds
// a "*") and help context 182.
Extended LookupUnit(const std::string& upperName, TUnitVector& dimensions);

// The factor by which a value in `from` is multiplied to give the value in
// `to`, and its text. Does nothing while CalcErrorCode is set on entry. On
// inconsistent dimensions (352) the factor is 1 and its text "1"; any other
// failure leaves both outputs unwritten.
void ConvertUnits(const std::string& from, const std::string& to, Extended& factor,
                  std::string& factorText);

// Both vectors have exactly the same exponents.
bool SameUnitDimensions(const TUnitVector& a, const TUnitVector& b);

// The dimensions as text: (L-M/T^2); dimensionless "()".
std::string UnitVectorText(const TUnitVector& v);

// A conversion factor as the program shows it: 6.89476, 3412.14, 2.77778E-04, 1E-06.
std::string FormatConversionFactor(Extended x);

// ---- The Unit Conversion Information dialog's lists ---------------------

// The dimension names in file order, each run of equal names once.
std::vector<std::string> UnitDimensionNames();

// A row of the dialog's list of units: the dimension text first (Definition
// -1), then the names of the dimension's units in alphabetical order.
struct TUnitListRow {
  std::string Text;
  int32_t Definition = -1;  // position in UnitList
};
std::vector<TUnitListRow> UnitsOfDimension(const std::string& dimensionName);

// The base units spelled out from a dimension text: (M/L^3) gives kg/m^3.
std::string BaseUnitsOfDimensionText(const std::string& dimensionText);

// "1 Btu = 1055.06 m^2-kg/sec^2": the unit in the base units of its
// dimension text. Shows no message; the pending error is cleared.
std::string UnitConversionInfoText(const std::string& unitName, const std::string& dimensionText);

}  // namespace kyv
