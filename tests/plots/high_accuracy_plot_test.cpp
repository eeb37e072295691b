// The property-plot curves of Steam_IAPWS played through the plot driver:
// default isolines, saturation lines, isobars, quality, volume and entropy
// lines, as the property-plot dialog asks for them.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "app/substance_types.h"
#include "compiler/substance_factory.h"
#include "core/errors.h"
#include "core/property_tables.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "plots/property_plot_driver.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"
#include "substances/realfluids/highaccuracy/iapws95.h"
#include "substances/realfluids/highaccuracy/steam_iapws.h"
#include "support/fake_user_interface.h"

namespace kyv {
namespace {

constexpr int32_t kSteam = kSteamIAPWSFluidNumber;
constexpr Extended kTL = 300, kTH = 900;

class HighAccuracyPlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PropertyTables.FluidTable.empty()) BuildPropertyTables();
    InstallSubstanceTypes();
    ClearError();
    UnitSystem = TUnitSystem{};
    UnitSystem.AbsTemperature = 1;
    PropertyUnits.PropertyUnitConversion = true;
  }
  void TearDown() override {
    UnitSystem = TUnitSystem{};
    ClearError();
  }
  std::vector<TPropertyPlotLine> Lines(TPropertyPlotRequest r) {
    r.FluidIndex = kSteam;
    TPlotValueList setup{};
    std::vector<TPropertyPlotLine> lines;
    EXPECT_TRUE(PropertyPlotLines(r, setup, lines));
    EXPECT_EQ(setup[2], iapws95::kTc);
    return lines;
  }
};

// Pressures at four saturation temperatures spaced down from Tc; volumes
// from the saturated liquid to the vapour at TL; entropies rounded to a
// step of 10^-b. The saturated states are the equation's own (solved by
// another object here, so to rounding).
TEST_F(HighAccuracyPlotTest, DefaultIsolines) {
  TSteamIAPWS steam;
  TPropertyPlotDefaults d;
  ASSERT_TRUE(PropertyPlotDefaults(kSteam, 1, d));
  ASSERT_EQ(d.FirstCount, 4);
  for (int k = 1; k <= 4; ++k) {
    const Extended T = iapws95::kTc - (k - 0.5L) * (iapws95::kTc - kTL) / 4;
    EXPECT_NEAR(d.First[k], steam.EquilibriumPressure(T, 0), 1e-12L * d.First[k]) << k;
  }
  ASSERT_EQ(d.SecondCount, 6);
  EXPECT_NEAR(d.Second[6], 1 / steam.EquilibriumVaporDensity(kTL), 1e-12L * d.Second[6]);
  EXPECT_NEAR(d.Second[1] / d.Second[6],
              std::pow(d.Second[6] * steam.EquilibriumLiquidDensity(kTL), -5.0L / 6), 1e-6L);

  // h-s: 0.9 Pc down to PL (below 10 kPa at 300 K) in equal ratios.
  ASSERT_TRUE(PropertyPlotDefaults(kSteam, 6, d));
  ASSERT_EQ(d.FirstCount, 6);
  EXPECT_NEAR(d.First[1], 0.9L * iapws95::kPc, 1e-9L);
  EXPECT_NEAR(d.First[6], steam.EquilibriumPressure(kTL, 0), 1e-12L * d.First[6]);
  EXPECT_NEAR(d.First[2] / d.First[1], std::pow(d.First[6] / d.First[1], 0.2L), 1e-12L);

  // P-h entropies: five values one rounded step apart.
  ASSERT_TRUE(PropertyPlotDefaults(kSteam, 4, d));
  ASSERT_EQ(d.SecondCount, 5);
  const Extended step = d.Second[2] - d.Second[1];
  EXPECT_NE(step, 0);
  for (int k = 2; k <= 5; ++k) EXPECT_NEAR(d.Second[k] - d.Second[k - 1], step, 1e-12L);
  // Multiples of 10^-b with b at most 4.
  EXPECT_NEAR(step * 1e4L, std::round(step * 1e4L), 1e-6L);
  EXPECT_NEAR(d.Second[1] * 1e4L, std::round(d.Second[1] * 1e4L), 1e-6L);
  // P-v temperatures: SatTemperature of Pc (PL/Pc)^(k/7).
  ASSERT_TRUE(PropertyPlotDefaults(kSteam, 3, d));
  ASSERT_EQ(d.FirstCount, 4);
  EXPECT_GT(d.First[1], d.First[4]);
  EXPECT_LT(d.First[1], iapws95::kTc);
}

// The T-s dome, an isobar below Pc from its saturated ends up to TH, a
// quality line only below Tc, a volume below vc drawn from TH to TL and an
// entropy line with no point hotter than TH.
TEST_F(HighAccuracyPlotTest, LinesOfTheTsPlot) {
  TPropertyPlotRequest r;
  r.PlotType = 1;
  r.First[1] = 1000;
  r.FirstSelected = {1};
  r.Qualities[1] = 0.5L;
  r.QualitySelected = {1};
  r.Second[1] = 0.002L;  // below vc = 0.0031
  r.SecondSelected = {1};
  const std::vector<TPropertyPlotLine> lines = Lines(r);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].Kind, 11);
  EXPECT_EQ(lines[0].X.size(), 35u);
  EXPECT_NEAR(lines[0].Y.front(), kTL, 1e-9L);
  EXPECT_NEAR(lines[0].Y.back(), iapws95::kTc - 1e-6L, 1e-9L);
  EXPECT_EQ(lines[1].Kind, 12);
  EXPECT_EQ(lines[1].X.size(), 34u);
  EXPECT_NEAR(lines[1].Y.back(), kTL, 1e-9L);
  // Isobar: saturated liquid, saturated vapour, then up to TH.
  EXPECT_EQ(lines[2].Kind, 13);
  ASSERT_EQ(lines[2].X.size(), 30u);
  EXPECT_NEAR(lines[2].Y[0], lines[2].Y[1], 1e-9L);
  EXPECT_NEAR(lines[2].Y.back(), kTH, 1e-3L);
  // x = 0.5 at TH - 20 i K: only the 18 points below Tc (i = 13 to 30).
  EXPECT_EQ(lines[3].Kind, 14);
  for (Extended T : lines[3].Y) EXPECT_LE(T, iapws95::kTc);
  EXPECT_EQ(lines[3].X.size(), 18u);
  // v below vc has no saturated vapour: 36 steps from TH to TL.
  EXPECT_EQ(lines[4].Kind, 16);
  EXPECT_EQ(lines[4].X.size(), 36u);
  EXPECT_NEAR(lines[4].Y.back(), kTL, 1e-9L);
}

TEST_F(HighAccuracyPlotTest, LinesOfThePhAndHsPlots) {
  TPropertyPlotRequest r;
  r.PlotType = 4;
  r.First[1] = 500;  // K
  r.FirstSelected = {1};
  r.Second[1] = 9.5L;  // kJ/(kg K): a hot line, cut at TH
  r.SecondSelected = {1};
  std::vector<TPropertyPlotLine> lines = Lines(r);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].Kind, 41);
  EXPECT_EQ(lines[0].X.size(), 36u);
  EXPECT_EQ(lines[2].Kind, 43);
  EXPECT_EQ(lines[2].X.size(), 46u);
  EXPECT_EQ(lines[3].Kind, 46);
  EXPECT_GT(lines[3].X.size(), 0u);
  EXPECT_LT(lines[3].X.size(), 31u);
  // h-s isobar below Pc: from TH to just beyond quality 0.4.
  r = TPropertyPlotRequest{};
  r.PlotType = 6;
  r.First[1] = 1000;
  r.FirstSelected = {1};
  lines = Lines(r);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].Kind, 63);
  ASSERT_EQ(lines[2].X.size(), 30u);
  EXPECT_GT(lines[2].X.front(), lines[2].X.back());
}

// Every fluid of the family draws a closed dome on each plot type: both
// saturation lines have all their points and meet in one state at Tc (in P
// at Pc), the liquid on one side of the top and the vapour on the other.
// On the T-s plot every default isobar (all below Pc) has its saturated
// liquid and vapour at one temperature and reaches TH; on the P-h plot every
// default isotherm (all below Tc) has its liquid above and its vapour below
// the saturation pressure; the quality line x = 0.5 has every point below Tc
// or 0.9 Pc.
TEST_F(HighAccuracyPlotTest, EveryFluidClosesItsDome) {
  const struct {
    int32_t Type, Liquid, Vapour;
    std::size_t LiquidPoints, VapourPoints;
    bool Pressure;
  } types[] = {{1, 11, 12, 35, 34, false}, {2, 21, 22, 36, 36, false},
               {3, 31, 32, 36, 36, true},  {4, 41, 42, 36, 36, true},
               {6, 61, 62, 35, 34, false}, {7, 71, 72, 36, 36, false}};
  std::set<std::string> drawn;
  for (std::size_t index = 1; index < PropertyTables.FluidTable.size(); ++index) {
    const TFluidEntry& entry = PropertyTables.FluidTable[index];
    if (entry.Kind != kFluidHighAccuracy) continue;
    drawn.insert(entry.Name);
    SubstancePtr object = CreateFluidObject(static_cast<int32_t>(index));
    const auto* fluid = dynamic_cast<const THighAccuracyFluid*>(object.get());
    ASSERT_NE(fluid, nullptr) << entry.Name;
    const Extended TL = fluid->PlotTLow, TH = fluid->PlotTHigh;
    for (const auto& t : types) {
      SCOPED_TRACE(entry.Name + " plot type " + std::to_string(t.Type));
      TPropertyPlotDefaults d;
      ASSERT_TRUE(PropertyPlotDefaults(static_cast<int32_t>(index), t.Type, d));
      TPropertyPlotRequest r;
      r.FluidIndex = static_cast<int32_t>(index);
      r.PlotType = t.Type;
      if (t.Type == 1 || t.Type == 4) {
        r.First = d.First;
        for (int32_t k = 1; k <= d.FirstCount; ++k) r.FirstSelected.push_back(k);
        r.Qualities[1] = 0.5L;
        r.QualitySelected = {1};
      }
      TPlotValueList setup{};
      std::vector<TPropertyPlotLine> lines;
      ASSERT_TRUE(PropertyPlotLines(r, setup, lines));
      const Extended Tc = setup[2], Pc = setup[3];
      ASSERT_GE(lines.size(), 2u);
      const TPropertyPlotLine &liquid = lines[0], &vapour = lines[1];
      ASSERT_EQ(liquid.Kind, t.Liquid);
      ASSERT_EQ(vapour.Kind, t.Vapour);
      EXPECT_EQ(liquid.X.size(), t.LiquidPoints);
      ASSERT_EQ(vapour.X.size(), t.VapourPoints);
      // The top of the dome: the liquid's last point is the vapour's first
      // (on the h-s plot neither axis is T or P).
      if (t.Type != 6) {
        const Extended top = t.Pressure ? Pc : Tc, tolerance = t.Pressure ? 1e-3L * Pc : 0.5L;
        EXPECT_NEAR(liquid.Y.back(), top, tolerance);
        EXPECT_NEAR(vapour.Y.front(), top, tolerance);
      }
      EXPECT_NEAR(liquid.Y.back(), vapour.Y.front(), 1e-6L * std::fabs(vapour.Y.front()) + 1e-9L);
      EXPECT_NEAR(liquid.X.back(), vapour.X.front(), 1e-6L * std::fabs(vapour.X.front()) + 1e-9L);
      // Just below the top the liquid lies on one side and the vapour on the
      // other (volume, enthalpy and entropy grow from liquid to vapour).
      EXPECT_LT(liquid.X[liquid.X.size() - 2], liquid.X.back());
      EXPECT_GT(vapour.X[1], vapour.X.front());
      if (t.Type == 1) {
        ASSERT_EQ(lines.size(), 2u + d.FirstCount + 1);
        for (int32_t k = 1; k <= d.FirstCount; ++k) {
          const TPropertyPlotLine& isobar = lines[1 + k];
          ASSERT_LT(isobar.Value, Pc);
          ASSERT_EQ(isobar.X.size(), 30u) << isobar.Value;
          // Bubble and dew point: one temperature, or a glide for Air_ha.
          if (fluid->SeparateDewLine) {
            EXPECT_LT(isobar.Y[0], isobar.Y[1]);
          } else {
            EXPECT_EQ(isobar.Y[0], isobar.Y[1]);
          }
          EXPECT_LT(isobar.X[0], isobar.X[1]);
          EXPECT_NEAR(isobar.Y.back(), TH, 1e-3L);
        }
      }
      if (t.Type == 4) {
        ASSERT_EQ(lines.size(), 2u + d.FirstCount + 1);
        for (int32_t k = 1; k <= d.FirstCount; ++k) {
          const TPropertyPlotLine& isotherm = lines[1 + k];
          ASSERT_LT(isotherm.Value, Tc);
          ASSERT_EQ(isotherm.X.size(), 46u) << isotherm.Value;
          // Points 17 and 18 are the saturated liquid and vapour (the
          // bubble and dew points of Air_ha).
          const Extended Ps = isotherm.Y[16];
          if (fluid->SeparateDewLine) {
            EXPECT_LT(isotherm.Y[17], Ps);
          } else {
            EXPECT_EQ(isotherm.Y[17], Ps);
          }
          EXPECT_LT(isotherm.X[16], isotherm.X[17]);
          EXPECT_GT(isotherm.Y[15], Ps);
          EXPECT_LT(isotherm.Y[18], isotherm.Y[17]);
        }
      }
      if (t.Type == 1 || t.Type == 4) {
        const TPropertyPlotLine& quality = lines.back();
        EXPECT_EQ(quality.Kind, t.Type == 1 ? 14 : 44);
        // T-s: the points of TH + i (TL - TH)/30 below Tc; P-h: all 31.
        std::size_t expected = 31;
        if (t.Type == 1) {
          expected = 0;
          for (int i = 0; i <= 30; ++i)
            if (TH + i / 30.0L * (TL - TH) <= Tc) ++expected;
        }
        EXPECT_EQ(quality.X.size(), expected);
      }
    }
  }
  EXPECT_TRUE(drawn.count("R134a") && drawn.count("R22"));
}

// Escape during a plot leaves the remaining points out and 58 pending.
TEST_F(HighAccuracyPlotTest, EscapeStopsTheCurve) {
  SubstancePtr steam = CreateFluidObject(kSteam);
  ASSERT_TRUE(steam);
  struct TClock : testing::FakeUserInterface {
    uint32_t TickCount() override { return now += 300; }
  } ui;
  ui.keys = {platform::PolledKey::Other, platform::PolledKey::Escape};
  TPlotValueList values{};
  values[1] = 1000;
  int32_t which = 1, points = 0;
  std::vector<Extended> x, y;
  steam->PlotCurve(13, which, values, points, x, y);
  EXPECT_EQ(points, 1);
  EXPECT_EQ(x.size(), 1u);
  EXPECT_EQ(Err.CalcErrorCode, kErrCancelled);
  Err.CancelRequested = false;
}

}  // namespace
}  // namespace kyv
