// The unit list and the reading and conversion of unit strings, with the
// shipped "UNITS.TXT" and with small files of the tests' own.

#include "solver/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/char_conventions.h"
#include "core/constants.h"
#include "core/errors.h"
#include "core/opcodes.h"
#include "core/property_units.h"
#include "core/startup_state.h"
#include "core/string_values.h"
#include "core/unit_system.h"
#include "model/variables.h"
#include "solver/solver_services.h"
#include "support/model_fixture.h"
#include "support/program_folder.h"

namespace kyv {
namespace {

// The allowed error is scaled by b, so the expected value goes second. With b = 0 only an exact
// match passes, and a NaN on either side fails.
bool Near(Extended a, Extended b, Extended relative = 1E-9L) {
  return std::fabs(a - b) <= relative * std::fabs(b);
}

// Loads the unit list of the program folder that the build lays out.
class ShippedUnitsTest : public testing::ModelTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first, and the program folder is switched to the shipped one for
    // the loading alone. The folder saved here is back before a test body runs.
    ModelTest::SetUp();
    savedDir_ = AppState.ProgramDir;
    AppState.ProgramDir = KYV_PROGRAM_DIR;
    LoadUnitsFile();
    AppState.ProgramDir = savedDir_;
  }
  void TearDown() override {
    // The unit list and the unit system are globals that outlive the fixture. One test below
    // changes UnitSystem many times, so both are put back here before the base fixture is taken
    // down.
    FreeUnitsList();
    UnitSystem = TUnitSystem{};
    ModelTest::TearDown();
  }

  // The result of one conversion. The starting values are ones that no conversion here gives, so a
  // test can tell an output that was written from one left alone.
  struct Converted {
    Extended factor = -1;
    std::string text = "unwritten";
    int32_t code = 0;
  };
  // ConvertUnits does nothing while an error is pending, so the error is cleared first. The error
  // it sets stays pending after the return, which lets a test still read the message text and the
  // context until the next call.
  Converted Convert(const std::string& from, const std::string& to) {
    ClearError();
    Converted c;
    ConvertUnits(from, to, c.factor, c.text);
    c.code = Err.CalcErrorCode;
    return c;
  }

  std::string savedDir_;
};

TEST_F(ShippedUnitsTest, LoadsWithoutAMessage) {
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_GT(KnownUnits().size(), 100u);
}

// The factor is checked to nine digits and the text as written. 6.894757293 becomes "6.89476", and
// 0.01745329 becomes "0.017453", where the zero after the point takes one of the six places.
TEST_F(ShippedUnitsTest, ConvertsToTheFactorAndItsText) {
  struct Case {
    const char* from;
    const char* to;
    // Compound units are expected as a product of simple ones. For W/m-K to Btu/hr-ft-R that is
    // 3600 s/hr * 0.3048 m/ft * 5/9 K/R / 1055.05585262 J/Btu = 0.577789.
    Extended factor;
    const char* text;
  } cases[] = {
      {"psia", "kPa", 6.894757293L, "6.89476"},
      {"kW", "Btu/hr", 3412.14163L, "3412.14"},
      {"s", "hr", 1 / 3600.0L, "2.77778E-04"},
      {"mm", "km", 1E-6L, "1E-06"},
      {"", "", 1, "1"},
      {"ft", "m", 0.3048L, "0.3048"},
      {"lb_m", "kg", 0.45359237L, "0.453592"},
      {"Btu", "J", 1055.05585262L, "1055.06"},
      {"[kJ/kg-K]", "Btu/lbm-R", 1 / 4.1868L, "0.238846"},
      {"kJ/kmol-K", "Btu/lbmol-R", 1 / 4.1868L, "0.238846"},
      {"W/m-K", "Btu/hr-ft-R", 3600 * 0.3048L * 5 / 9 / 1055.05585262L, "0.577789"},
      {"kg/m-s", "lb_m/ft-hr", 0.3048L * 3600 / 0.45359237L, "2419.09"},
      {"'atm'", "bar", 1.01325L, "1.01325"},
      {"ft*lbf", "J", 1.3558179483314004L, "1.35582"},
      {"(ft)*(lbf)", "ft-lbf", 1, "1"},
      {"deg", "rad", 0.017453292519943295769L, "0.017453"},
      {"F", "C", 5 / 9.0L, "0.555556"},
      {"m", "mm", 1000, "1000"},
      // Names are compared without regard to case: Mm is the millimetre.
      {"m", "Mm", 1000, "1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    Converted got = Convert(c.from, c.to);
    EXPECT_EQ(got.code, 0) << GetMessageText(got.code);
    EXPECT_TRUE(Near(got.factor, c.factor)) << static_cast<double>(got.factor);
    EXPECT_EQ(got.text, c.text);
  }
}

TEST_F(ShippedUnitsTest, UnitStringsThatReadAlike) {
  // Each group reads to one factor and one set of dimensions.
  const std::vector<std::vector<std::string>> groups = {
      {"(ft/s)^2", "ft^2/s^2", "ft2/s2", "(s/ft)^-2", "ft-ft/s-s"},
      {"kJ/kg-K", "kJ/(kg-K)", "(kJ)/(kg)(K)"},
      {"kg/(m-s)", "kg/m-s", "(kg)/(m-s)"},
      {"(kg-m)/(s-K)", "kg-m/s-K"},
      {"m^2", "m2", "M^2", "m^2 ", "m-m"},
      {"m^-2", "m-2", "/m2", "/m-2", "1/m^2", "(m)^-2"},
      {"(m/s)^-2", "(s/m)^2"},
      {"(m/s)^0", ""},
      {"(m/s)^2 kg", "(m/s)^2"},
      {"1/s", "/s", "Hz"},
      {"(kg)/(m)-(s)", "kg-s/m"},
      {"ft*lbf", "ft-lbf", "(ft)*(lbf)", "ft\u00B7lbf"},
  };
  // The groups fix the reading rules. "/m-2" is m^-2 and not m^2, so the sign after the slash does
  // not turn the exponent round again. A blank ends the reading, so "(m/s)^2 kg" loses its kg.
  // Between parenthesised terms a hyphen ends the division, which makes "(kg)/(m)-(s)" the same as
  // kg-s/m, while "(kJ)/(kg)(K)" keeps K below the line.
  for (const auto& group : groups) {
    TUnitVector first{};
    ClearError();
    // An error in this reading is not checked here, because the loop below starts with the same
    // string again and checks its code there.
    const Extended f = ParseUnitString(group[0], first);
    for (const std::string& units : group) {
      SCOPED_TRACE(group[0] + " and " + units);
      TUnitVector v{};
      ClearError();
      const Extended g = ParseUnitString(units, v);
      EXPECT_EQ(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
      // The tolerance is not zero because the same power can be reached by different orders of
      // multiplying and dividing, as with (ft/s)^2 and ft-ft/s-s, and the last bits may differ.
      EXPECT_TRUE(Near(g, f, 1E-15L)) << static_cast<double>(g) << " " << static_cast<double>(f);
      EXPECT_EQ(UnitVectorText(v), UnitVectorText(first));
    }
  }
  TUnitVector v{};
  ClearError();
  // A zero exponent cancels the factor and the dimensions together, so the result is that of an
  // empty string.
  EXPECT_EQ(ParseUnitString("(m/s)^0", v), 1);
  EXPECT_EQ(UnitVectorText(v), "()");
  ParseUnitString("s^0.5", v);
  // The third place of the vector is the time exponent. It is compared directly because
  // UnitVectorText rounds its exponents and would not show the half.
  EXPECT_EQ(v[2], 0.5L);
  ParseUnitString("(kg)/(m)(s)", v);
  // Without a hyphen between them, both parenthesised terms after the slash stay in the
  // denominator.
  EXPECT_EQ(UnitVectorText(v), "(M/L-T)");
}

TEST_F(ShippedUnitsTest, UnreadableStringsGiveTheirMessages) {
  struct Case {
    const char* from;
    const char* to;
    int32_t code;
    // The full message expected. Null where only the code is checked, or where the term below is
    // checked against the catalogue text.
    const char* text;
    // For a catalogue text of the form "%%1 ...": the term it names.
    const char* named = nullptr;
  } cases[] = {
      {"kg/m/s", "kg/m-s", 348,
       "Only one division symbol is allowed per term.  All units to the right of the division "
       "symbol are assumed to be in the denominator.  Use parentheses to separate terms, e.g., "
       "(ft/s)/(ft3/lbm)."},
      {"m)", "m", 351, "Improper use of parentheses was detected in the Convert function."},
      {"((m))", "m", 346, nullptr},  // the "(" before the second parenthesis is read as a name
      {"10/s", "Hz", 349, nullptr, "10/s"},
      {"m2s", "m", 346,
       "M2S is not a recognized unit.  If you wish, you can add this unit "
       "definition to the Units file."},
      {"wombat", "m", 346,
       "WOMBAT is not a recognized unit.  If you wish, you can add this unit definition to the "
       "Units file."},
      {"(m/s)^x", "m", 349, nullptr, "x"},
      {"(m/s)^(2", "m", 1, "This equation has unmatched parentheses."},
      {"m2.5.1", "m", 376, "Illegal character . was encountered while evaluating m2.5.1."},
      {"'m", "m", 343, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    Converted got = Convert(c.from, c.to);
    EXPECT_EQ(got.code, c.code);
    // Only inconsistent dimensions write the outputs.
    EXPECT_EQ(got.text, "unwritten");
    if (c.text) {
      EXPECT_EQ(GetMessageText(c.code), c.text);
    }
    if (c.named) {
      // The catalogue holds the text with its place marker still in it, so the expected message is
      // built by putting the named term where "%%1" stands.
      std::string expected = CatalogueText(c.code);
      // The replacement below overwrites the first three characters, which is right only if the
      // marker stands at the very start of the text.
      ASSERT_EQ(expected.rfind("%%1", 0), 0u);
      expected.replace(0, 3, c.named);
      EXPECT_EQ(GetMessageText(c.code), expected);
    }
  }
  // Converted once more by itself, since the last case of the table has left its own error in Err.
  Convert("wombat", "m");
  EXPECT_EQ(Err.CalcErrorContext, 182);
}

TEST_F(ShippedUnitsTest, InconsistentDimensionsGiveFactorOneAndNameBoth) {
  // Both strings can be read, so unlike an unreadable string this writes the outputs, with the
  // neutral factor 1. The dimensions differ only in the time exponent, -2 against -3.
  Converted got = Convert("J", "W");
  EXPECT_EQ(got.code, 352);
  EXPECT_EQ(got.factor, 1);
  EXPECT_EQ(got.text, "1");
  EXPECT_EQ(Err.CalcErrorContext, 181);
  EXPECT_EQ(GetMessageText(352),
            "Inconsistent units. J has dimensions of (L^2-M/T^2) and W has dimensions of "
            "(L^2-M/T^3).");
  // The second attempt at a conversion looks through the list from its end. The flag must be down
  // again even when that attempt fails, or later readings would take the last definition of a name
  // instead of the first.
  EXPECT_FALSE(UnitDefinitions.UnitSearchFromEnd);
  // A pending error leaves everything alone.
  got = Converted{};
  // Called directly, because Convert would clear the pending 352. Without that error ft to m would
  // write "0.3048".
  ConvertUnits("ft", "m", got.factor, got.text);
  EXPECT_EQ(got.text, "unwritten");
}

TEST_F(ShippedUnitsTest, ANameDefinedTwiceTakesItsLaterDefinitionWhenTheFirstDoesNotFit) {
  // "lb" is listed as a mass and as a force, and the target unit decides between them. Against kg
  // the first definition fits. Against N the first does not, and the later one gives
  // 4.4482216152605.
  EXPECT_TRUE(Near(Convert("lb", "kg").factor, 0.45359237L));
  EXPECT_TRUE(Near(Convert("lb", "N").factor, 4.4482216152605L));
  // Only the force fits here: 0.3048 m * 4.4482216152605 N = 1.3558179483314 J.
  EXPECT_TRUE(Near(Convert("ft-lb", "J").factor, 1.3558179483314004L));
  EXPECT_TRUE(Near(Convert("rpm", "Hz").factor, 1 / 60.0L));
  // The same pair of definitions for a speed of rotation: 1/60 of a turn per second for Hz, and
  // 2*pi/60 = 0.104720 for rad/s.
  EXPECT_TRUE(Near(Convert("rpm", "rad/s").factor, 0.10471975511965977462L));
  // After such a retry a plain reading takes the first definition again.
  TUnitVector v{};
  ClearError();
  // LookupUnit is given the name in capitals, here and in the tests below.
  EXPECT_TRUE(Near(LookupUnit("LB", v), 0.45359237L));
  EXPECT_EQ(UnitVectorText(v), "(M)");
  // Neither the mass nor the force has the dimensions of a power, so the error remains after both
  // definitions were tried.
  EXPECT_EQ(Convert("lb", "W").code, 352);
}

// The units the program writes itself: the property labels of both unit
// systems, mass and molar, and those of the units check.
TEST_F(ShippedUnitsTest, EveryUnitsTextOfTheProgramConvertsToBaseUnits) {
  std::vector<std::string> labels = {
      "Btu/lbm-R",   "Btu/lbmol-R", "kJ/kg-K", "kJ/kmol-K", "kg/m-s", "lb_m/ft-hr", "W/m-K",
      "Btu/hr-ft-R", "N/m",         "lbf/ft",  "1/K",       "1/R",    "m/s",        "ft/s",
      "g/gmol",      "lbm/lbmol",   "deg",     "rad",       "Pa",     "MPa",        "J",
      "radian",      "coulomb",     "#$",      "sec",       "kPa",    "bar",        "psia",
      "atm",         "C",           "K",       "F",         "R"};
  // Two values for each of four settings make 16 unit systems. With 18 kinds each they add 288
  // labels to the 33 above. Repeated labels are kept and simply tested again.
  for (uint8_t english : {0, 1})
    for (uint8_t molar : {0, 1})
      for (uint8_t absolute : {0, 1})
        for (uint8_t bar : {0, 1}) {
          // Started afresh in each round, so that the settings not named here hold their defaults.
          // GetUnitsLabel depends on this global, so it must be filled before the labels are
          // fetched.
          UnitSystem = TUnitSystem{};
          UnitSystem.English = english;
          UnitSystem.Molar = molar;
          UnitSystem.AbsTemperature = absolute;
          UnitSystem.PressureCode = bar;
          for (int32_t kind = 1; kind <= 18; ++kind) labels.push_back(GetUnitsLabel(kind));
        }
  for (std::string label : labels) {
    // "#$" is the written form of a plain "$", as in a line of the unit file. ParseUnitString gets
    // the character itself. The loop takes each label by value so that it can be changed here.
    if (label == "#$") label = "$";
    SCOPED_TRACE(label);
    TUnitVector v{};
    ClearError();
    ParseUnitString(label, v);
    // The test stops here on an error, since the vector of a failed reading would give a
    // meaningless base unit below.
    ASSERT_EQ(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
    // A full circle: the label is read to dimensions, the dimensions are written as text, the text
    // becomes a unit string in base units, and that string must be readable and fit the label.
    const std::string base = BaseUnitsOfDimensionText(UnitVectorText(v));
    const Converted got = Convert(label, base);
    EXPECT_EQ(got.code, 0) << base << ": " << GetMessageText(got.code);
  }
  // The temperatures convert as differences.
  EXPECT_TRUE(Near(Convert("C", "K").factor, 1));
  EXPECT_TRUE(Near(Convert("R", "K").factor, 5 / 9.0L));
}

// The shipped constants agree with the shipped units.
TEST_F(ShippedUnitsTest, TheShippedConstantsAgreeWithTheUnits) {
  // The hook is set only while the constants load. It and the program folder are put back before
  // the first ASSERT, which would leave the test at once.
  StartupHooks.ConvertUnits = &ConvertUnits;
  const std::string saved = AppState.ProgramDir;
  AppState.ProgramDir = KYV_PROGRAM_DIR;
  LoadConstantsFile();
  AppState.ProgramDir = saved;
  StartupHooks.ConvertUnits = nullptr;
  ASSERT_GE(ConstantList.size(), 8u);
  for (const TConstantRecord& c : ConstantList) {
    SCOPED_TRACE(c.Name);
    const Converted got = Convert(c.SIUnits, c.EnglishUnits);
    ASSERT_EQ(got.code, 0) << GetMessageText(got.code);
    // SI value times factor must give the English value. The tolerance is ten times the usual one.
    EXPECT_TRUE(Near(c.SIValue * got.factor, c.EnglishValue, 1E-8L));
  }
  // The constants are global too, and the fixture frees only the units.
  ConstantList.clear();
}

TEST_F(ShippedUnitsTest, DialogListsTheUnitsOfADimension) {
  const std::vector<std::string> dimensions = UnitDimensionNames();
  ASSERT_FALSE(dimensions.empty());
  // A dimension's name is the header text in front of "(", with its blank kept. Callers must pass
  // it back in just that form.
  EXPECT_EQ(dimensions[0], "Length ");
  std::string energy;
  // Found by its beginning, so the test does not depend on what follows the word in the header.
  for (const std::string& d : dimensions)
    if (d.rfind("Energy", 0) == 0) energy = d;
  const std::vector<TUnitListRow> rows = UnitsOfDimension(energy);
  ASSERT_GT(rows.size(), 2u);
  EXPECT_EQ(rows[0].Text, "(L^2-M/T^2)");
  // The first row shows the dimension itself and belongs to no unit, which the -1 marks. In the
  // other rows Definition is an index into KnownUnits, so a caller must check for -1 before using
  // it.
  EXPECT_EQ(rows[0].Definition, -1);
  EXPECT_EQ(rows[1].Text, "Btu");
  EXPECT_EQ(KnownUnits()[rows[1].Definition].Name, "Btu");
  // The dimension text is turned into base units for the right side: L^2-M/T^2 becomes
  // m^2-kg/sec^2.
  EXPECT_EQ(UnitConversionInfoText("Btu", rows[0].Text), "1 Btu = 1055.06 m^2-kg/sec^2");
  EXPECT_EQ(UnitConversionInfoText("min", "(T)"), "1 min = 60 sec");

  // "$" and "%" sort before the dimension text and change place with it.
  for (const char* name : {"Money ", "Dimensionless"}) {
    const std::vector<TUnitListRow> money = UnitsOfDimension(name);
    ASSERT_GE(money.size(), 2u);
    // The row with the dimension text must come first even where a unit's name sorts before "(".
    EXPECT_EQ(money[0].Text.front(), '(');
  }
  EXPECT_EQ(UnitConversionInfoText("$", "($)"), "1 $ = 1 $");
}

// ---- Small files of the tests' own ----------------------------------------------------------

class UnitsFileTest : public testing::ModelTest {
 protected:
  void TearDown() override {
    FreeUnitsList();
    ModelTest::TearDown();
  }
  // Puts the text into the temporary program folder and loads it from there. A second call starts
  // a new list, so counts taken after it are those of the new text alone.
  void Load(const std::string& text) {
    folder.Write("UNITS.TXT", text);
    LoadUnitsFile();
  }
  // A member, so the folder is there before SetUp runs and lasts until after TearDown.
  testing::TempProgramFolder folder;
};

TEST_F(UnitsFileTest, ReadsHeadersUnitLinesAndComments) {
  Load(
      "Text above the first header is skipped: m 2\n"
      "  $Force (M-L/T^2)\n"
      "N 1\n"
      "} a comment\n"
      "  lbf   4.4482216152605\r\n"
      "\n"
      "$Money ($)\n"
      "#$ 1\n"
      "$\n"
      "skipped 7\n"
      "$Velocity(L/T)\n"
      "m/s 1\n");
  EXPECT_TRUE(ui.boxes.empty());
  const auto& list = KnownUnits();
  // N, lbf, $ and m/s. The line "$" has no dimension in parentheses, so the line "skipped 7" under
  // it is passed over, while "#$ 1" is a unit named "$" and not a header.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].Name, "N");
  EXPECT_EQ(list[0].DimensionName, "Force ");
  // The header says (M-L/T^2), but the text is made from the exponents and has its own fixed
  // order.
  EXPECT_EQ(UnitVectorText(list[0].Dimensions), "(L-M/T^2)");
  EXPECT_EQ(list[1].Name, "lbf");
  EXPECT_EQ(list[1].Factor, 4.4482216152605L);
  EXPECT_EQ(list[2].Name, "$");
  EXPECT_EQ(UnitVectorText(list[2].Dimensions), "($)");
  EXPECT_EQ(list[3].Name, "m/s");
  EXPECT_EQ(list[3].DimensionName, "Velocity");
  // The names keep the order of the file, and the header without a dimension adds none.
  EXPECT_EQ(UnitDimensionNames(), (std::vector<std::string>{"Force ", "Money ", "Velocity"}));
}

TEST_F(UnitsFileTest, ABadLineStopsTheLoadingWithItsMessage) {
  // A tab does not separate a name from its factor, only a blank does. The good line for "in"
  // after it is not read either, so "m" alone remains.
  Load("$Length (L)\nm 1\nft\t0.3048\nin 0.0254\n");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Improper format in Conversions files for ft\t0.3048.");
  EXPECT_EQ(ui.boxes[0].kind, 0);
  // The failure is told in a message box at loading and must not be left pending, or it would
  // block the first conversion.
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(KnownUnits().size(), 1u);

  ui.boxes.clear();
  // Here the blank is right but the number has a stray character at its end, which gives the other
  // message.
  Load("$Length (L)\nm 1\nft 0.3048x\n");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "0.3048x can not be converted into a number.  Please check the equation ft 0.3048x");
  EXPECT_EQ(KnownUnits().size(), 1u);
}

// A line the reading refuses is said while the file is loaded, and a factor
// reads the same whenever its lines are read: with either decimal
// separator, on the lines that read as plain numbers and on the others.
TEST_F(UnitsFileTest, EachFactorLineIsSaidAtLoadingOrReadsAsItsNumber) {
  // A line is read up to its 255th character.
  const std::string cutOff = "1" + std::string(260, ' ') + "x";
  struct Case {
    // The decimal separator in force at loading. With a comma set, a point is still read, but with
    // a point set a comma is refused.
    char separator;
    const char* number;
    const char* message;  // nullptr: read, to `factor`
    // 1E999 is too large for a double but fits a long double, while 1E5000 fits neither and is
    // refused. Blanks inside a number are dropped, so " +3 048.5e-4 " is 3048.5E-4 = 0.30485.
    Extended factor;
  } cases[] = {
      {'.', cutOff.c_str(), nullptr, 1},
      {'.', "0.3048", nullptr, 0.3048L},
      {'.', " +3 048.5e-4 ", nullptr, 0.30485L},
      {'.', "5.", nullptr, 5},
      {'.', ".25", nullptr, 0.25L},
      {'.', "1E999", nullptr, 1E999L},
      {'.', "1E-999", nullptr, 1E-999L},
      {'.', "INF", nullptr, InfiniteValue},
      {',', "0,3048", nullptr, 0.3048L},
      {',', "0.3048", nullptr, 0.3048L},
      {',', "5,", nullptr, 5},
      {'.', "1E5000", "1E5000 can not be converted into a number.  Please check the equation ft 1E5000", 0},
      {'.', "1.2.3", "1.2.3 can not be converted into a number.  Please check the equation ft 1.2.3", 0},
      {'.', "1E", "1E can not be converted into a number.  Please check the equation ft 1E", 0},
      {'.', "--1", "--1 can not be converted into a number.  Please check the equation ft --1", 0},
      {'.', "1#$", "1$ can not be converted into a number.  Please check the equation ft 1$", 0},
      {'.', "0,3048", "0,3048 can not be converted into a number.  Please check the equation ft 0,3048", 0},
      {',', "0,30,48", "0,30,48 can not be converted into a number.  Please check the equation ft 0,30,48", 0},
      {'.', "", " can not be converted into a number.  Please check the equation ft ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.separator) + " ft " + c.number);
    Chars.DecimalSeparator = c.separator;
    ui.boxes.clear();
    // The tested line stands between two good ones, so the count tells what happened: three units
    // if it was read, one if it stopped the loading.
    Load(std::string("$Length (L)\nm 1\nft ") + c.number + "\nin 0.0254\n");
    if (c.message) {
      ASSERT_EQ(ui.boxes.size(), 1u);
      EXPECT_EQ(ui.boxes[0].text, c.message);
      Chars.DecimalSeparator = '.';
      EXPECT_EQ(KnownUnits().size(), 1u);
      continue;
    }
    // Read after a change of the separator, and of the file: what the
    // start-up found stands.
    EXPECT_TRUE(ui.boxes.empty());
    Chars.DecimalSeparator = c.separator == '.' ? ',' : '.';
    // The file now says 2 for ft but is not loaded again. A lookup that went back to the file
    // would return 2, and one that read the number only now would meet the wrong separator.
    folder.Write("UNITS.TXT", "$Length (L)\nm 1\nft 2\n");
    TUnitVector v{};
    EXPECT_EQ(LookupUnit("FT", v), c.factor);
    EXPECT_EQ(UnitVectorText(v), "(L)");
    EXPECT_EQ(LookupUnit("IN", v), 0.0254L);
    EXPECT_EQ(KnownUnits().size(), 3u);
    EXPECT_EQ(Err.CalcErrorCode, 0);
    EXPECT_TRUE(ui.boxes.empty());
  }
  // The separator is a global and was last left switched over, so it is set back for what follows.
  Chars.DecimalSeparator = '.';

  // Cut at its 255th character, a line's number may stop being one.
  ui.boxes.clear();
  // "ft " and 250 blanks fill 253 characters, "1" and "E" are the 254th and 255th, and the "5" is
  // cut off. What remains is "1E", an exponent without digits.
  Load("$Length (L)\nm 1\nft " + std::string(250, ' ') + "1E5\n");
  ASSERT_EQ(ui.boxes.size(), 1u);
  // Only the beginning is compared, as the message goes on with the long line itself.
  EXPECT_EQ(ui.boxes[0].text.rfind("1E can not be converted into a number.", 0), 0u) << ui.boxes[0].text;
  EXPECT_EQ(KnownUnits().size(), 1u);
}

TEST_F(UnitsFileTest, WithoutTheFileEveryUnitIsUnknown) {
  ui.now += 5000;
  // No file was written to the temporary folder in this test, so the loading finds none.
  LoadUnitsFile();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "The UNITS.TXT file was not found.  The Unit Conversions Info command and Convert "
            "function will be disabled. Be sure that the UNITS.TXT file is in the KYV directory.");
  EXPECT_EQ(ui.boxes[0].kind, 0);
  EXPECT_GE(ui.beeps, 1);
  Extended factor = 0;
  std::string text;
  ConvertUnits("m", "ft", factor, text);
  EXPECT_EQ(Err.CalcErrorCode, 346);
  // The reading takes "*" for a hyphen, so only a name looked up directly holds one.
  ClearError();
  TUnitVector v{};
  // An unknown name gives the factor 1 along with the error, so a caller must look at the error
  // code and not at the factor.
  EXPECT_EQ(LookupUnit("FT*LBF", v), 1);
  EXPECT_EQ(Err.CalcErrorCode, 347);
  EXPECT_EQ(GetMessageText(347),
            "FT*LBF is not a recognized unit.  Use a hyphen (not *) to separate dimensions.");
  EXPECT_TRUE(UnitDimensionNames().empty());
}

TEST(UnitTextsTest, VectorAndFactorTexts) {
  struct VectorCase {
    TUnitVector v;
    const char* text;
  } vectors[] = {
      {{1, 1, -2, 0, 0, 0, 0, 0}, "(L-M/T^2)"}, {{}, "()"},
      {{0, 0, -1, 0, 0, 0, 0, 0}, "(/T)"},      {{2.5L, 0, 0, 0, 0, 0, 0, 0}, "(L^2)"},
      {{3.5L, 0, 0, 0, 0, 0, 0, 0}, "(L^4)"},   {{0.5L, 0, 0, 0, 0, 0, -1, 1}, "(L-$/N)"},
  };
  // The places begin with length, mass and time and end with N and $. Exponents are rounded for
  // the text, a half going to the even number: 2.5 shows as 2 and 3.5 as 4. An exponent of 0.5 is
  // not lost but shows as a plain L.
  for (const auto& c : vectors) EXPECT_EQ(UnitVectorText(c.v), c.text);

  struct FactorCase {
    Extended x;
    const char* text;
  } factors[] = {
      {1E7L, "1E07"},
      {2E-5L, "2E-05"},
      {0.25L, "0.25"},
      {2.5E3L, "2500"},
      {1, "1"},
      {6.894757293168L, "6.89476"},
      {-0.5L, "-0.5"},
      {1234567.0L, "1.23457E06"},
      {0.0015L, "0.0015"},
      {0.00012345L, "1.2345E-04"},
  };
  // Trailing zeros are dropped, and the exponent form has at least two digits and no plus sign.
  // 0.0015 stays a plain decimal, while 0.00012345 becomes 1.2345E-04.
  for (const auto& c : factors) EXPECT_EQ(FormatConversionFactor(c.x), c.text) << c.text;
}

// ---- CONVERT with units held in string variables ----------------------------------------

class RunTimeConvertTest : public ShippedUnitsTest {
 protected:
  // Makes a string variable and returns its index. The variable's Value is not the text but the
  // number that StoreStringValue gave for it.
  int32_t StringVar(const char* name, const char* text) {
    const int32_t index = AddVariable(name);
    TVariableRecord& v = Main().Variable(index);
    v.IsString = 1;
    v.Value = StoreStringValue(text);
    return index;
  }
  // y = CONVERT(from, to), as the compiler lays it out with its factor 1.
  Extended Residual(int32_t y, Extended from, Extended to, bool fromIsVariable, bool toIsVariable) {
    TEquationRecord e;
    // Operands come before their operator. Literal values are taken from Consts in order, and the
    // first is the compiler's factor. It is 1 so that it differs from any real factor expected
    // below.
    e.Code = {op::kVariable, y, op::kConstant};
    e.Consts = {1};
    // A variable puts its index into the code itself, while a literal puts only an opcode there
    // and its value into Consts. Both arrive as Extended so that one parameter serves for either.
    auto operand = [&](Extended x, bool variable) {
      if (variable) {
        e.Code.push_back(op::kVariable);
        e.Code.push_back(static_cast<int32_t>(x));
      } else {
        e.Code.push_back(op::kConstant);
        e.Consts.push_back(x);
      }
    };
    operand(from, fromIsVariable);
    e.Code.push_back(op::kListSeparator);
    operand(to, toIsVariable);
    e.Code.push_back(op::kConvert);
    e.Code.push_back(op::kEquals);
    ClearError();
    // The value is left side minus right side, so with y = 0 it is the negative of the factor that
    // was used.
    return EvaluateEquation(e);
  }
};

TEST_F(RunTimeConvertTest, UnitsInStringVariablesAreConvertedWhenEvaluated) {
  const int32_t y = AddVariable("y");
  Main().Variable(y).Value = 0;
  const int32_t from = StringVar("a$", "psia");
  const int32_t to = StringVar("b$", "kPa");
  EXPECT_TRUE(Near(-Residual(y, from, to, true, true), 6.894757293168L));
  EXPECT_EQ(Err.CalcErrorCode, 0);
  // One literal and one variable.
  const Extended kpa = op::StringConstantCode(StoreStringValue("kPa"));
  EXPECT_TRUE(Near(-Residual(y, from, kpa, true, false), 6.894757293168L));
  // Both literal: the compiler's factor stays.
  const Extended psia = op::StringConstantCode(StoreStringValue("psia"));
  // Compared exactly: -1 shows that the factor in the code was used, where a conversion at run
  // time would give about -6.89.
  EXPECT_EQ(Residual(y, psia, kpa, false, false), -1);

  const int32_t watt = StringVar("c$", "W");
  const int32_t joule = StringVar("d$", "J");
  Residual(y, joule, watt, true, true);
  EXPECT_EQ(Err.CalcErrorCode, 352);
  const int32_t wombat = StringVar("e$", "wombat");
  Residual(y, wombat, to, true, true);
  EXPECT_EQ(Err.CalcErrorCode, 346);
  // The unit is named in capitals, as it is when it comes from a literal string.
  EXPECT_EQ(Err.MessageArgs[0], "WOMBAT");
}

// However many strings precede a variable's unit, it is read when evaluated,
// never taken for a literal one; a literal still keeps the compiler's factor.
TEST_F(RunTimeConvertTest, UnitsPastTensOfThousandsOfStringsKeepTheirKind) {
  const int32_t y = AddVariable("y");
  Main().Variable(y).Value = 0;
  for (const int32_t count : {20001, 65537}) {
    SCOPED_TRACE(count);
    ResetStringValueTable();
    // Each filler text is different, so each needs an entry of its own and the table really grows
    // to the wanted count.
    for (int32_t i = StringValueCount(); i < count; ++i) StoreStringValue("u" + std::to_string(i));
    // The count is part of the name because the variables of the first round still exist in the
    // second.
    const int32_t from = StringVar(("a" + std::to_string(count) + "$").c_str(), "psia");
    const int32_t to = StringVar(("b" + std::to_string(count) + "$").c_str(), "kPa");
    // Makes sure the unit's number really lies past the fillers, without which the checks below
    // would prove nothing.
    ASSERT_GT(Main().Variable(from).Value, count);
    EXPECT_TRUE(Near(-Residual(y, from, to, true, true), 6.894757293168L));
    // The literal is made from the same table entry as the variable, so the two operands differ in
    // kind alone.
    const Extended kpa = op::StringConstantCode(static_cast<int32_t>(Main().Variable(to).Value));
    EXPECT_TRUE(Near(-Residual(y, from, kpa, true, false), 6.894757293168L));
    const Extended psia = op::StringConstantCode(static_cast<int32_t>(Main().Variable(from).Value));
    EXPECT_EQ(Residual(y, psia, kpa, false, false), -1);
  }
}

// A fractional exponent in parentheses reads as its decimal value; without
// its ")" the string gives message 1.
TEST_F(ShippedUnitsTest, FractionalExponentsInParentheses) {
  struct Case {
    const char* units;
    const char* same;  // a string of the same factor and dimensions; null: an error
    int32_t code;
  };
  for (const Case c : {Case{"m^(3/2)", "m^1.5", 0}, Case{"kg^(1/3)", "kg^0.33333", 0},
                       Case{"s^( -3)", "s^-3", 0}, Case{"N*m^(1/2)/s", "N*m^0.5/s", 0},
                       Case{"m^(3/2", nullptr, 1}, Case{"kg^(1/3", nullptr, 1},
                       Case{"m^(x/2)", nullptr, 3}}) {
    SCOPED_TRACE(c.units);
    ClearError();
    TUnitVector v{}, w{};
    const Extended f = ParseUnitString(c.units, v);
    EXPECT_EQ(Err.CalcErrorCode, c.code);
    // A case that must fail has nothing to compare with. The message is checked for the missing
    // ")" and only the code for the unreadable exponent.
    if (!c.same) {
      if (c.code == 1) {
        EXPECT_EQ(GetMessageText(Err.CalcErrorCode), "This equation has unmatched parentheses.");
      }
      continue;
    }
    ClearError();
    const Extended g = ParseUnitString(c.same, w);
    // The factors can be equal to the last bit because these are units of factor 1, and 1 to any
    // power is 1. This is why 0.33333 may stand for 1/3.
    EXPECT_EQ(f, g);
    EXPECT_EQ(UnitVectorText(v), UnitVectorText(w));
  }
  // The last cases end in an error, which is not left pending.
  ClearError();
}

}  // namespace
}  // namespace kyv

