/*
 * Checks how property values move between the user's chosen units, SI and English units, and which
 * labels go with them. A test sets the global UnitSystem, hands a value by reference to a
 * converter that overwrites it, and in most cases converts the result back to see the starting
 * number return. The kind number selects the quantity, and the English converters also take a
 * molar mass. UnitSystem, PropertyUnits and Err are globals shared by the tests, so the fixture
 * prepares them before each test and resets them afterwards.
 */
#include "core/property_units.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/unit_system.h"

namespace kyv {
namespace {

// KJ is not set here and keeps the default of TUnitSystem. The kJ/kmol case and the kJ/kmol-K
// label below rely on that default meaning kJ; a test that needs J sets the field itself.
TUnitSystem Units(int english, int molar, int absT, int bar) {
  TUnitSystem u;
  u.English = english;
  u.Molar = molar;
  u.AbsTemperature = absT;
  u.PressureCode = bar;
  return u;
}

class PropertyUnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearError();
    saved_ = UnitSystem;
    // Without this switch the converters leave their argument as it is, and the conversion tests
    // would fail.
    PropertyUnits.PropertyUnitConversion = true;
  }
  void TearDown() override {
    UnitSystem = saved_;
    PropertyUnits.PropertyUnitConversion = false;
    ClearError();
  }
  TUnitSystem saved_;
};

TEST_F(PropertyUnitsTest, UserToSIAndBack) {
  struct Case { TUnitSystem units; int kind; Extended user, si; };
  // Expected SI values are K, kPa, kJ and m. For example 491.67 R / 1.8 = 273.15 K, and 14.696
  // psia x 6.894758 = 101.32536 kPa. Kind 7 has no unit and must come back unchanged.
  const Case cases[] = {
      {Units(0, 0, 0, 0), 1, 25, 298.15L},
      {Units(0, 0, 1, 0), 1, 300, 300},
      {Units(0, 0, 0, 0), 2, 100, 100},
      {Units(0, 0, 0, 1), 2, 1, 100},
      {Units(1, 0, 0, 0), 1, 32, 273.15L},
      {Units(1, 0, 1, 0), 11, 491.67L, 273.15L},
      {Units(1, 0, 0, 0), 2, 14.696L, 101.32536L},
      {Units(1, 0, 0, 1), 2, 1, 101.325L},
      {Units(1, 0, 0, 0), 3, 1, 2.326L},
      {Units(1, 0, 0, 0), 15, 1, 1 / 0.06242797L},
      {Units(1, 0, 0, 0), 18, 1, 0.3048L},
      {Units(1, 0, 0, 0), 7, 0.5, 0.5},
  };
  for (const auto& c : cases) {
    UnitSystem = c.units;
    Extended x = c.user;
    UserToSIUnits(c.kind, x);
    // The tolerance is wide because some expected values are rounded; the way back is held to
    // 1e-9, since it starts from the computed x and not from the table.
    EXPECT_NEAR(static_cast<double>(x), static_cast<double>(c.si), 1e-4) << "kind " << c.kind;
    SIToUserUnits(c.kind, x);
    EXPECT_NEAR(static_cast<double>(x), static_cast<double>(c.user), 1e-9) << "kind " << c.kind;
  }
}

TEST_F(PropertyUnitsTest, NoConversionWhileSwitchedOff) {
  UnitSystem = Units(1, 0, 0, 0);
  PropertyUnits.PropertyUnitConversion = false;
  // With the switch on, 32 F would become 273.15 and 14.7 kPa about 2.13 psia, so exact equality
  // proves that nothing was touched.
  Extended t = 32, p = 14.7L;
  UserToSIUnits(1, t);
  SIToUserUnits(2, p);
  EXPECT_EQ(t, 32);
  EXPECT_EQ(p, 14.7L);
}

TEST_F(PropertyUnitsTest, EnglishConversionsAndNegativeAbsoluteValues) {
  UnitSystem = Units(0, 0, 0, 0);
  Extended t = -300;
  UserToEnglishUnits(1, t, 1);
  // -300 C lies below absolute zero, about -48.33 R. The error is recorded, yet the converted
  // negative value is still handed back.
  EXPECT_LT(t, 0);
  EXPECT_EQ(Err.CalcErrorCode, 143);
  EXPECT_EQ(GetMessageText(143),
            "The absolute temperature supplied to this property function is negative.");
  ClearError();
  Extended p = -10;
  UserToEnglishUnits(2, p, 1);
  EXPECT_EQ(Err.CalcErrorCode, 144);
  ClearError();

  Extended f = 100;  // C to F for a negative kind
  UserToEnglishUnits(-1, f, 1);
  EXPECT_NEAR(static_cast<double>(f), 212.0, 1e-12);
  EnglishToUserUnits(-1, f, 1);
  EXPECT_NEAR(static_cast<double>(f), 100.0, 1e-12);

  UnitSystem = Units(0, 1, 0, 0);
  Extended h = 1000;  // kJ/kmol with molar mass 10
  UserToEnglishUnits(3, h, 10);
  // The molar mass brings the value to a mass basis first: 1000 / 10 = 100 kJ/kg, then x 0.42992 =
  // 42.992 Btu/lb_m.
  EXPECT_NEAR(static_cast<double>(h), 42.992, 1e-12);
  EnglishToUserUnits(3, h, 10);
  EXPECT_NEAR(static_cast<double>(h), 1000.0, 1e-9);
  // Err was last cleared before the Celsius case, so this covers that round trip as well as the
  // molar one. A negative kind or a molar basis must not raise an error.
  EXPECT_EQ(Err.CalcErrorCode, 0);

  UnitSystem = Units(1, 0, 0, 0);
  Extended k = 1;  // W/m-K shown in English units uses the shorter factor
  EnglishToUserUnits(10, k, 1);
  EXPECT_NEAR(static_cast<double>(k), 0.5778, 1e-15);
}

TEST_F(PropertyUnitsTest, UnitsLabels) {
  struct Case { TUnitSystem units; int kind; const char* label; };
  // The meaning of a pressure code depends on the English flag: code 1 is "atm" in English units
  // and "bar" in SI.
  const Case cases[] = {
      {Units(0, 0, 0, 0), 1, "C"},          {Units(0, 0, 1, 0), 12, "K"},
      {Units(1, 0, 0, 0), 1, "F"},          {Units(1, 0, 1, 1), 2, "atm"},
      {Units(0, 1, 0, 0), 5, "kJ/kmol-K"},  {Units(1, 1, 0, 0), 15, "lbmol/ft^3"},
      {Units(1, 0, 0, 0), 6, "ft^3/lb_m"},  {Units(0, 0, 0, 0), 7, ""},
      {Units(1, 0, 0, 0), 10, "Btu/hr-ft-R"}, {Units(0, 0, 0, 1), 2, "bar"},
  };
  for (const auto& c : cases) {
    UnitSystem = c.units;
    EXPECT_EQ(GetUnitsLabel(c.kind), c.label) << "kind " << c.kind;
  }
}

// A state's values converted at once are, to the bit, those of the
// conversion one value at a time, in every unit system and from R and F.
TEST_F(PropertyUnitsTest, AStateConvertsAsItsValuesOneByOne) {
  // Slots 0 to 5 hold kinds 1 to 6, hence the index kind - 1 below. The seventh slot belongs to no
  // kind and must pass through unchanged.
  const std::array<Extended, 7> solved{559.67L, 14.7L, 117.3L, 104.4L, 0.2231L, 1.37L, 0.4L};
  constexpr Extended kMolarMass = 102.03L;
  for (int english = 0; english <= 1; ++english)
    for (int molar = 0; molar <= 1; ++molar)
      for (int absT = 0; absT <= 1; ++absT)
        for (int pressure = 0; pressure <= 3; ++pressure)
          for (int kJ = 0; kJ <= 1; ++kJ)
            for (const bool rankine : {true, false}) {
              SCOPED_TRACE(::testing::Message()
                           << "english " << english << " molar " << molar << " absT " << absT
                           << " pressure " << pressure << " kJ " << kJ << " rankine " << rankine);
              UnitSystem = Units(english, molar, absT, pressure);
              UnitSystem.KJ = static_cast<uint8_t>(kJ);
              std::array<Extended, 7> state = solved;
              EnglishStateToUserUnits(rankine, state, kMolarMass);
              for (int kind = 1; kind <= 6; ++kind) {
                Extended one = solved[kind - 1];
                // The sign of the kind carries the rankine flag. The same 559.67 is read as R in
                // one run (100 F) and as F in the other, so the two runs expect different
                // temperatures.
                EnglishToUserUnits(rankine ? kind : -kind, one, kMolarMass);
                EXPECT_EQ(state[kind - 1], one) << "kind " << kind;
              }
              EXPECT_EQ(state[6], solved[6]);
            }
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

// Every pressure unit reaches psia by the same factor as it reaches kPa.
TEST_F(PropertyUnitsTest, EnglishPressureAgreesWithSIPressure) {
  for (const TUnitSystem& units :
       {Units(0, 0, 0, 0), Units(0, 0, 0, 1), Units(0, 0, 0, 2), Units(0, 0, 0, 3),
        Units(1, 0, 0, 0), Units(1, 0, 0, 1), Units(1, 0, 0, 3)}) {
    UnitSystem = units;
    Extended si = 123.456L, english = 123.456L;
    UserToSIUnits(2, si);
    UserToEnglishUnits(2, english, 18.016L);
    // The tolerance grows with si because the same 123.456 is 0.123456 kPa when read as Pa but
    // 123456 kPa when read as MPa. For bar: 12345.6 kPa / 6.894758 is about 1790.58 psia.
    EXPECT_NEAR(english, si / 6.894758L, 1e-15L * si) << units.English << units.PressureCode;
    EnglishToUserUnits(2, english, 18.016L);
    EXPECT_NEAR(english, 123.456L, 1e-15L) << units.English << units.PressureCode;
  }
}

// Pa and MPa scale pressures, J scales enthalpy, internal energy and entropy
// (not specific heat), in both the SI and the English routes; English units
// keep Btu whatever the kJ flag holds.
TEST_F(PropertyUnitsTest, PaMPaAndJConvertOnEveryRoute) {
  auto with = [](int english, int code, int kJ, int molar = 0) {
    TUnitSystem u = Units(english, molar, 0, code);
    u.KJ = static_cast<uint8_t>(kJ);
    return u;
  };
  struct Case {
    TUnitSystem units;
    int kind;
    Extended user, si;  // si: kPa and kJ
    const char* label;
  } const cases[] = {
      {with(0, 2, 1), 2, 101325, 101.325L, "Pa"},
      {with(0, 3, 1), 2, 0.101325L, 101.325L, "MPa"},
      {with(0, 0, 0), 3, 2500000, 2500, "J/kg"},
      {with(0, 0, 0), 4, 2500000, 2500, "J/kg"},
      {with(0, 0, 0), 5, 6500, 6.5L, "J/kg-K"},
      {with(0, 0, 0, 1), 3, 2500000, 2500, "J/kmol"},
      {with(0, 0, 0), 8, 4.18L, 4.18L, ""},
      {with(0, 2, 0), 6, 0.5L, 0.5L, "m^3/kg"},
      {with(1, 0, 0), 3, 1, 2.326L, "Btu/lb_m"},
      {with(1, 3, 1), 2, 1, 101.325L, "atm"},
      {with(1, 2, 1), 2, 1, 6.894758L, "psia"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("kind ") + std::to_string(c.kind) + " " + c.label);
    UnitSystem = c.units;
    Extended x = c.user;
    UserToSIUnits(c.kind, x);
    // Compared as a ratio, since the values run from about 0.1 to 2.5 million and one absolute
    // tolerance could not suit them all.
    EXPECT_NEAR(static_cast<double>(x / c.si), 1, 1e-15);
    SIToUserUnits(c.kind, x);
    EXPECT_NEAR(static_cast<double>(x / c.user), 1, 1e-15);
    // An empty label here means the label is not checked, unlike in UnitsLabels, where it is the
    // expected result.
    if (*c.label) {
      EXPECT_EQ(GetUnitsLabel(c.kind), c.label);
    }

    // The English route: the same quantity through Btu and psia agrees (to
    // the 2E-5 by which the two routes' Btu factors differ).
    if (c.kind == 8) continue;
    Extended english = c.user;
    UserToEnglishUnits(c.kind, english, 28.97L);
    Extended viaSI = c.si;
    const TUnitSystem user = UnitSystem;
    // SIToUserUnits reads the global, so English units with psia are set for this one call. The
    // case's own units must be back before EnglishToUserUnits runs, or the last check would
    // convert to the wrong units.
    UnitSystem = with(1, 0, 1, c.units.Molar);
    SIToUserUnits(c.kind, viaSI);
    // The SI route keeps the molar basis while the English route gives values per lb_m. 2500
    // kJ/kmol is about 1074.8 Btu/lbmol, and / 28.97 gives about 37.1 Btu/lb_m.
    if (c.units.Molar) viaSI /= 28.97L;
    EXPECT_NEAR(static_cast<double>(english / viaSI), 1, 5e-5);
    UnitSystem = user;
    EnglishToUserUnits(c.kind, english, 28.97L);
    EXPECT_NEAR(static_cast<double>(english / c.user), 1, 1e-15);
  }
}

}  // namespace
}  // namespace kyv
