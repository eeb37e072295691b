// The units and example calls that Function Information lists and pastes.

#include "compiler/function_info.h"

#include <gtest/gtest.h>

#include "core/builtin_functions.h"
#include "core/char_conventions.h"
#include "core/property_tables.h"

namespace kyv {
namespace {

// Each row pairs a property index with a unit system. AbsTemperature turns [C] into [K], and Molar
// with English turns [kg/m3] into [lbmol/ft3].
TEST(FunctionInfo, PropertyUnitsFollowTheUnitSystem) {
  BuildFunctionTable();
  BuildPropertyTables();
  const TUnitSystem si{};
  TUnitSystem englishMolar{};
  englishMolar.English = 1;
  englishMolar.Molar = 1;
  TUnitSystem absBar{};
  absBar.AbsTemperature = 1;
  absBar.PressureCode = 1;
  TUnitSystem paJ{};
  paJ.PressureCode = kPressurePa;
  paJ.KJ = 0;
  struct Case {
    int32_t index;
    // A reference to one of the unit systems above, which must therefore outlive the table.
    const TUnitSystem& units;
    // A property without a unit keeps the blank after its name and gets no brackets.
    std::string list;
  } cases[] = {
      {4, englishMolar, "DENSITY [lbmol/ft3]"},
      {4, si, "DENSITY [kg/m3]"},
      {27, englishMolar, "ACENTRICFACTOR "},
      {2, si, "TEMPERATURE [C]"},
      {2, absBar, "TEMPERATURE [K]"},
      {28, absBar, "FUGACITY [bar]"},
      {8, englishMolar, "ENTROPY [Btu/lbmol-R]"},
      {1, englishMolar, "MOLARMASS [lbm/lbmol]"},
      {3, paJ, "PRESSURE [Pa]"},
      {6, paJ, "ENTHALPY [J/kg]"},
      {8, paJ, "ENTROPY [J/kg-K]"},
      {11, paJ, "SPECHEAT [kJ/kg-K]"},  // specific heats stay in kJ
  };
  for (const auto& c : cases) EXPECT_EQ(PropertyFunctionListText(c.index, c.units), c.list);
  // Indexes 0 and 29 lie just outside the 1 to 28 used above and give empty text.
  EXPECT_EQ(PropFuncUnits(0, si), "");
  EXPECT_EQ(PropFuncUnits(29, si), "");
}

TEST(FunctionInfo, ALibraryProcedureIsPastedAsACall) {
  // The header is kept in FUNCTION form; the colon sits at position 9 after "FUNCTION ".
  EXPECT_EQ(LibraryRoutineExample("FUNCTION PUMP(A,B,C,D)", 9, 2, true), "CALL PUMP(A,B:C,D)");
  // With 0 for the colon position the example stays a function expression, without CALL.
  EXPECT_EQ(LibraryRoutineExample("FUNCTION AREA(D)", 0, 0, true), "AREA(D)");
  EXPECT_EQ(LibraryRoutineExample("FUNCTION AREA(D)", 0, 0, false), "not available");
  EXPECT_EQ(LibraryUnitExample("MODULE PIPE(L,D:DP)"), "CALL PIPE(L,D:DP)");
}

TEST(FunctionInfo, TheDecimalCommaSeparatesArgumentsWithSemicolons) {
  // The separator is global state, so the point is set again below before the second check.
  SetDecimalSeparator(',');
  EXPECT_EQ(WithListSeparator("CALL PUMP(A,B:C,D)"), "CALL PUMP(A;B:C;D)");
  SetDecimalSeparator('.');
  EXPECT_EQ(WithListSeparator("LOG10(x,y)"), "LOG10(x,y)");
}

}  // namespace
}  // namespace kyv
