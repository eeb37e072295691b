// The steam equation's coefficient tables against the published record, and
// the core routines at the limits of their ranges.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "core/errors.h"
#include "substances/basic/steam/hgk_core.h"
#include "substances/basic/steam/iaps85_transport.h"

namespace kyv {
namespace {

// Compares coefficient tables compiled into the program with text files, row by row, and then
// probes the steam routines where their ranges begin, end or join. The table tests read a kind and
// an index from a line, pick the matching array and count the rows they checked. The routine tests
// rely on EnsureHGKCoefficients having run first and on the global error code, which they clear
// between expected failures. Further tests cover the last-state record that two water models
// share.
std::ifstream Fixture(const char* name) {
  return std::ifstream(std::string(KYV_TEST_FIXTURES) + "/steam/" + name);
}

// The tolerance is relative, a few units in the last place of a double, which is the type
// EXPECT_NEAR compares in. The tiny constant keeps it above zero when the file's value is 0.
void ExpectSameValue(long double inCode, long double inFile, const std::string& where) {
  EXPECT_NEAR(inCode, inFile, 1e-15L * std::fabs(inFile) + 1e-300L) << where;
}

TEST(HgkCoefficients, EveryRowOfTheRecordFileIsInTheTable) {
  // Has to come before HGKCoefficients is dereferenced on the next line.
  EnsureHGKCoefficients();
  const THGKCoefficients& c = *HGKCoefficients;
  std::ifstream file = Fixture("hgk.txt");
  ASSERT_TRUE(file) << "hgk.txt";
  std::string line;
  int rows = 0;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    std::string kind;
    int i = 0;
    // Skips blank lines, remarks and lines without an index after the first word.
    if (!(in >> kind >> i) || kind[0] == '#') continue;
    const std::string where = line;
    long double a = 0, b = 0, d = 0, e = 0;
    if (kind == "RESID") {
      int k = 0, l = 0;
      in >> a >> k >> l;
      // Indices in this file count from 1, those of the arrays from 0.
      ExpectSameValue(c.ResidualCoefficients[i - 1], a, where);
      EXPECT_EQ(c.ResidualDensityExponents[i - 1], k) << where;
      EXPECT_EQ(c.ResidualTemperatureExponents[i - 1], l) << where;
    } else if (kind == "CRIT") {
      in >> a >> b >> d >> e;
      ExpectSameValue(c.CritTermTemperatures[i - 1], a, where);
      ExpectSameValue(c.CritTermDensities[i - 1], b, where);
      ExpectSameValue(c.CritTermTempWidths[i - 1], d, where);
      ExpectSameValue(c.CritTermDensityWidths[i - 1], e, where);
    } else if (kind == "BASE") {
      in >> a >> b;
      ExpectSameValue(c.BaseBCoefficients[i - 1], a, where);
      ExpectSameValue(c.BaseVirialCoefficients[i - 1], b, where);
    } else if (kind == "IDEAL") {
      in >> a;
      ExpectSameValue(c.IdealGasCoefficients[i - 1], a, where);
    } else if (kind == "VP") {
      in >> a;
      ExpectSameValue(c.VaporPressureCoefficients[i - 1], a, where);
    } else {
      continue;
    }
    ++rows;
  }
  // 80 rows in all. Without this count an empty or cut-off file would pass, since the loop checks
  // just what it finds.
  EXPECT_EQ(rows, 40 + 4 + 10 + 18 + 8);
}

TEST(Iaps85Tables, EveryRowOfTheTransportFileIsInTheTables) {
  std::ifstream file = Fixture("iaps85_transport.txt");
  ASSERT_TRUE(file);
  std::string line;
  int rows = 0;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    std::string kind;
    int i = 0;
    if (!(in >> kind >> i) || kind[0] == '#') continue;
    const bool viscosity = kind == "VISC";
    const int cols = viscosity ? kIaps85ViscosityCols : kIaps85ConductivityCols;
    for (int j = 0; j < cols; ++j) {
      long double v = 0;
      in >> v;
      // Unlike the coefficient file, this one numbers its rows from 0, so the index is used as it
      // stands.
      ExpectSameValue(viscosity ? kIaps85Viscosity[i][j] : kIaps85Conductivity[i][j], v, line);
    }
    ++rows;
  }
  EXPECT_EQ(rows, kIaps85ViscosityRows + kIaps85ConductivityRows);
}

TEST(HgkCore, SaturationPressureRangesAndInverse) {
  EnsureHGKCoefficients();
  ClearError();
  // 273.15 and 314 K belong to the middle range; the ranges do not meet at 314 K.
  EXPECT_NEAR(SaturationPressureNBS(273.15L), 0.1L * std::exp(6.3573118L - 8858.843L / 273.15L +
                                                               607.56335L * std::pow(273.15L, -0.6L)),
              1e-15L);
  const long double below = SaturationPressureNBS(314), above = SaturationPressureNBS(314.0001L);
  // Over 0.0001 K the pressure itself grows by only about 5E-6 of its value, so a difference above
  // 5E-4 is the jump between the two formulas.
  EXPECT_GT(std::fabs(above / below - 1), 5e-4L);
  EXPECT_LT(std::fabs(above / below - 1), 3e-3L);
  const long double t = SaturationTemperatureNBS(101.325L);
  EXPECT_NEAR(t, 373.12L, 0.01L);
  // The inverse takes kPa while the pressure function returns MPa, hence 101.325 against 0.101325.
  EXPECT_NEAR(SaturationPressureNBS(t), 0.101325L, 0.101325L * 1e-5L);
  // Below the triple-point pressure the sublimation curve answers.
  const long double tIce = SaturationTemperatureNBS(0.3L);
  EXPECT_LT(tIce, 273.15L);
  EXPECT_NEAR(SaturationPressureNBS(tIce), 0.0003L, 1e-6L);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  // A failed inversion returns 999 and sets the error code: 208 for a negative pressure, 209 for
  // 22100 kPa, which is above the critical pressure of about 22064 kPa.
  EXPECT_EQ(SaturationTemperatureNBS(-1), 999);
  EXPECT_EQ(Err.CalcErrorCode, 208);
  ClearError();
  EXPECT_EQ(SaturationTemperatureNBS(22100), 999);
  EXPECT_EQ(Err.CalcErrorCode, 209);
  ClearError();
}

TEST(HgkCore, SaturatedStatesAtTheirLimits) {
  EnsureHGKCoefficients();
  ClearError();
  TSaturatedStates s;
  SaturatedStatesNBS(270, s);  // ice takes the liquid side
  EXPECT_EQ(Err.CalcErrorCode, 0);
  // Ice at 0 C lies about 333.4 kJ/kg below liquid water, and cooling it by 3.15 K takes off some
  // 6.6 more.
  EXPECT_NEAR(s.hf, -340, 5);
  EXPECT_NEAR(s.P, 1000 * SaturationPressureNBS(270), 1e-12L);
  SaturatedStatesNBS(646.8L, s);  // near-critical densities from the power laws
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_NEAR(s.P, 1000 * SaturationPressureNBS(646.8L), 1e-9L);
  EXPECT_GT(s.vg, s.vf);
  SaturatedStatesNBS(647.1422L, s);
  EXPECT_EQ(Err.CalcErrorCode, 209);
  EXPECT_EQ(s.hg, 999);
  ClearError();
  long double u, h, sv, v, x;
  SinglePhaseStateNBS(100, 700, u, h, sv, v, x);
  // Outside the dome x is a marker, not a fraction: 100 for vapour and for the state at 100000
  // kPa, -100 for compressed liquid. At 1000 kPa water boils near 453 K, so 350 K is liquid.
  EXPECT_EQ(x, 100);
  SinglePhaseStateNBS(100000, 700, u, h, sv, v, x);
  EXPECT_EQ(x, 100);
  SinglePhaseStateNBS(1000, 350, u, h, sv, v, x);
  EXPECT_EQ(x, -100);
  // Ice on its sublimation curve: P v is below a joule per kilogram.
  long double p, vi, ui, hi, si;
  IceSaturationState(273.15L, p, vi, ui, hi, si);
  // About 0.611 kPa times 0.00109 m3/kg, or 0.0007 kJ/kg.
  EXPECT_LT(hi - ui, 0.001L);
  EXPECT_GT(hi - ui, 0);
}

}  // namespace
}  // namespace kyv

#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/basic/core/substance_context.h"
#include "substances/basic/steam/steam_nbs.h"
#include "substances/basic/water/water_fluid.h"

namespace kyv {
namespace {

// Sets kelvin and switches on property unit conversion for the solvers, then puts the saved unit
// system back and turns conversion off.
class SharedWaterStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = UnitSystem;
    UnitSystem = TUnitSystem{};
    UnitSystem.AbsTemperature = 1;
    PropertyUnits.PropertyUnitConversion = true;
    ClearError();
  }
  void TearDown() override {
    UnitSystem = saved_;
    PropertyUnits.PropertyUnitConversion = false;
    ClearError();
  }
  TUnitSystem saved_;
};

TEST_F(SharedWaterStateTest, AFailedSteamSolveLeavesNothingToRepeat) {
  TLastState& last = SubstanceContext.WaterLastState;
  SolveSteamNBSState(false, 2, 3, 1, 7, 647.14L, 0.5L);
  EXPECT_EQ(Err.CalcErrorCode, 209);
  // Every stored value is overwritten and the owner is reset to 0, so a later call cannot take the
  // failed state for a solved one.
  for (Extended v : last.Values) EXPECT_EQ(v, 999);
  EXPECT_EQ(last.Owner, 0);
  ClearError();
  // The same inputs at 450 K must solve normally after the failure, with the saturation pressure
  // of 931.375 kPa in slot 1.
  SolveSteamNBSState(false, 2, 3, 1, 7, 450, 0.5L);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_NEAR(last[1], 931.375L, 1e-3L);
  EXPECT_EQ(last.Owner, kSteamNBSOwner);
}

TEST_F(SharedWaterStateTest, WaterAndSteamDoNotServeEachOthersStates) {
  TLastState& last = SubstanceContext.WaterLastState;
  SolveSteamNBSState(false, 2, 1, 2, 3, 1000, 3000);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  // Copied, because last refers to the shared record and the next solve overwrites it.
  const Extended tSteam = last[0];
  SolveWaterState(false, 2, 1, 2, 3, 1000, 3000);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(last.Owner, kWaterCorrelationsOwner);
  EXPECT_NE(last[0], tSteam);  // the Water correlations' own answer
  EXPECT_NEAR(last[0], tSteam, 1);
  // The record now belongs to the other model although the inputs are identical. Steam must solve
  // again, and exact equality with its first answer shows that nothing of the Water result was
  // reused.
  SolveSteamNBSState(false, 2, 1, 2, 3, 1000, 3000);
  EXPECT_EQ(last.Owner, kSteamNBSOwner);
  EXPECT_EQ(last[0], tSteam);
}

}  // namespace
}  // namespace kyv
