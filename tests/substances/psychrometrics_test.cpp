// The moist-air correlations in kelvin and kPa: the published constants
// reproduce their own values and the ASHRAE table of saturation pressures.

#include <gtest/gtest.h>

#include <cmath>

#include "core/errors.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/basic/idealgas/psychrometrics.h"

namespace kyv {
namespace {

class Psychrometrics : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = UnitSystem;
    UnitSystem = TUnitSystem{};
    UnitSystem.AbsTemperature = 1;  // K and kPa
    PropertyUnits.PropertyUnitConversion = true;
    ClearError();
  }
  void TearDown() override {
    UnitSystem = saved_;
    ClearError();
  }
  TUnitSystem saved_;
};

#define ExpectRelative(actual, expected, relative) \
  EXPECT_NEAR(actual, expected, (relative) * std::fabs(expected))

TEST_F(Psychrometrics, OwnValues) {
  ExpectRelative(PsychSatPressure(273.15L), 0.6112128L, 1e-6L);
  ExpectRelative(PsychSatPressure(273.1499L), 0.6111485L, 1e-6L);
  ExpectRelative(PsychSatPressure(373.15L), 101.418L, 1e-5L);
  // Near the critical point the reduced temperature is held.
  EXPECT_EQ(PsychSatPressureLiquid(700), PsychSatPressureLiquid(647.096L * 0.9999L));
  EXPECT_NEAR(PsychSatTemperature(3.1698L, 300), 298.14987L, 1e-4L);
  EXPECT_NEAR(PsychSatTemperature(101.418L, 378.15L), 373.15L, 1e-3L);
  ExpectRelative(PsychDryAirEnthalpySI(298.15L) - PsychDryAirEnthalpySI(273.15L), 25.16283L, 1e-6L);
  Extended psat = 0;
  ExpectRelative(PsychSatVaporEnthalpy(psat, 273.15L), 2500.788L, 1e-6L);
  EXPECT_NEAR(psat, PsychSatPressure(273.15L), 1e-15L);
  EXPECT_EQ(Err.CalcErrorCode, 0);
}

TEST_F(Psychrometrics, SaturationPressureAgainstAshraeWithin300ppm) {
  struct Row {
    Extended celsius, pascal;
  };
  for (const Row& r : {Row{25, 3169.7L}, Row{50, 12351.3L}, Row{5, 872.6L}, Row{-5, 401.74L},
                       Row{-20, 103.24L}})
    ExpectRelative(1000 * PsychSatPressure(r.celsius + 273.15L), r.pascal, 300e-6L)
        << r.celsius;
}

TEST_F(Psychrometrics, HumidityRatios) {
  ExpectRelative(PsychSatHumRat(298.15L, 101.325L), 0.02008530L, 1e-6L);
  // ASHRAE's 0.020173 includes the enhancement factor, which these omit.
  ExpectRelative(PsychSatHumRat(298.15L, 101.325L), 0.020173L, 0.006L);
  EXPECT_LT(PsychSatHumRat(373.15L, 101.325L), 0);
  for (Extended t : {263.15L, 293.15L, 313.15L})
    ExpectRelative(PsychHumRatFromWetBulb(t, t, 101.325L), PsychSatHumRat(t, 101.325L), 1e-12L);
  // The condensate is ice at exactly the freezing point.
  EXPECT_NEAR(PsychCondensateEnthalpy(273.15L), -333.38L, 1e-9L);
  EXPECT_NEAR(PsychCondensateEnthalpy(273.16L), 0.0418690L, 1e-6L);
}

TEST_F(Psychrometrics, ErrorsStopBeforeDividing) {
  EXPECT_EQ(PsychDryAirEnthalpySI(0), 999);
  EXPECT_EQ(Err.CalcErrorCode, 143);
  ClearError();
  EXPECT_EQ(PsychTempFromHumRatRelHum(101.325L, 0, 0.01L), 0);
  EXPECT_EQ(Err.CalcErrorCode, 128);
  ClearError();
  // A saturation temperature of 95 C is beyond the search from 300 K.
  const Extended w95 = kPsychMassRatio * PsychSatPressure(368.15L) / (200 - PsychSatPressure(368.15L));
  EXPECT_EQ(PsychTempFromHumRatRelHum(200, 1, w95), 0);
  EXPECT_EQ(Err.CalcErrorCode, 210);
  // With an error pending the vapour enthalpy leaves the pressure alone.
  Extended psat = 7;
  EXPECT_EQ(PsychSatVaporEnthalpy(psat, 300), 1.0L);
  EXPECT_EQ(psat, 7);
}

}  // namespace
}  // namespace kyv
