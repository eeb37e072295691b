// Saturated states of the high-accuracy fluids as a user gets them from
// (T, x): the pressure and both densities lie where the fluid's own equation
// gives the two phases equal pressure and equal Gibbs energy. The reference
// here is found another way than the program's (a correction of the pressure
// by the Gibbs-energy difference around density solves on each side).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/substance_types.h"
#include "compiler/substance_factory.h"
#include "core/errors.h"
#include "core/property_tables.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/basic/core/substance_context.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"
#include "substances/realfluids/highaccuracy/steam_iapws.h"
#include "substances/realfluids/highaccuracy/tabulated_fluids.h"

namespace kyv {
namespace {

constexpr int cT = 1, cP = 2, cH = 3, cS = 5, cV = 6, cX = 7;

struct TEquilibrium {
  long double P = 0, Liquid = 0, Vapor = 0;
};

// The density (kg/m3) where the equation's pressure is P at T, by Newton
// with a difference quotient from rho.
long double DensityAt(THighAccuracyFluid& f, long double T, long double P, long double rho) {
  const long double tau = f.CritTemperature / T, RT = f.R() * T;
  auto p = [&](long double r) {
    const long double d = r * f.CritVolume;
    return r * RT * (1 + d * f.PhiResidualDelta(tau, d));
  };
  for (int i = 0; i < 100; ++i) {
    const long double h = rho * 1e-7L;
    const long double slope = (p(rho + h) - p(rho - h)) / (2 * h);
    const long double step = (p(rho) - P) / slope;
    rho -= step;
    if (std::fabs(step) < 1e-15L * rho) break;
  }
  return rho;
}

// g/(R T) with the ideal part whole.
long double ReducedGibbs(THighAccuracyFluid& f, long double T, long double rho) {
  const long double tau = f.CritTemperature / T, d = rho * f.CritVolume;
  return f.PhiIdeal(tau, d) + f.PhiResidual(tau, d) + 1 + d * f.PhiResidualDelta(tau, d);
}

// dP = -(g' - g'')/(v' - v'') until the two Gibbs energies agree.
TEquilibrium Equilibrium(THighAccuracyFluid& f, long double T) {
  TEquilibrium e{f.SatPressure(T, 0), f.SatLiquidDensity(T), f.SatVaporDensity(T)};
  for (int i = 0; i < 100; ++i) {
    e.Liquid = DensityAt(f, T, e.P, e.Liquid);
    e.Vapor = DensityAt(f, T, e.P, e.Vapor);
    const long double dg = f.R() * T * (ReducedGibbs(f, T, e.Liquid) - ReducedGibbs(f, T, e.Vapor));
    const long double dP = -dg / (1 / e.Liquid - 1 / e.Vapor);
    e.P += dP;
    if (std::fabs(dP) < 1e-14L * e.P) break;
  }
  return e;
}

class PhaseEquilibrium : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildPropertyTables();  // other tests of the program leave tables of their own
    InstallSubstanceTypes();
    ResetSubstanceContext();
    ClearError();
    saved_ = UnitSystem;
    UnitSystem = TUnitSystem{};
    UnitSystem.AbsTemperature = 1;  // K, kPa, kg
    PropertyUnits.PropertyUnitConversion = true;
  }
  void TearDown() override {
    UnitSystem = saved_;
    PropertyUnits.PropertyUnitConversion = false;
  }
  // The state of (code1, code2) as the getters leave it; false on an error.
  static bool Solve(THighAccuracyFluid& f, int c1, long double v1, int c2, long double v2) {
    Err.CalcErrorCode = 0;
    int out = 1;
    while (out == c1 || out == c2) ++out;
    SolveHighAccuracyState(f, 2, out, c1, c2, v1, v2);
    return Err.CalcErrorCode <= 0;
  }
  TUnitSystem saved_;
};

// Every fluid with one saturation line, at a low and a high temperature of
// its range: pressure to 1E-9 and densities to 1E-8, relative. The
// ancillaries alone are off by 1E-5 to 3E-2 (R134a 7E-4 at 0 C; Steam_IAPWS
// 9E-4 in the liquid density at 640 K); Air_ha has a bubble and a dew line.
TEST_F(PhaseEquilibrium, SaturatedStatesLieOnTheEquationsCoexistence) {
  int checked = 0;
  for (int32_t i = 1; i <= PropertyTables.FluidCount; ++i) {
    if (PropertyTables.FluidTable[i].Kind != kFluidHighAccuracy) continue;
    SubstancePtr object = CreateFluidObject(i);
    auto* f = dynamic_cast<THighAccuracyFluid*>(object.get());
    ASSERT_NE(f, nullptr);
    if (f->SeparateDewLine) continue;
    const std::string name = PropertyTables.FluidTable[i].Name;
    const long double Tc = f->CritTemperature;
    for (long double T : {std::max(0.7L * Tc, f->MinTemperature + 1), 0.95L * Tc}) {
      const TEquilibrium e = Equilibrium(*f, T);
      ASSERT_TRUE(Solve(*f, cT, T, cX, 0)) << name << " " << (double)T;
      const long double P = HighAccuracyLastState()[cP - 1];
      const long double liquid = 1 / HighAccuracyLastState()[cV - 1];
      ASSERT_TRUE(Solve(*f, cT, T, cX, 1)) << name << " " << (double)T;
      const long double vapor = 1 / HighAccuracyLastState()[cV - 1];
      EXPECT_NEAR((double)(P / e.P), 1, 1e-9) << name << " P at " << (double)T;
      EXPECT_NEAR((double)(liquid / e.Liquid), 1, 1e-8) << name << " rho' at " << (double)T;
      EXPECT_NEAR((double)(vapor / e.Vapor), 1, 1e-8) << name << " rho'' at " << (double)T;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

// Steam_IAPWS beside its saturation line, 0.1 to 2 % off the saturation
// pressure on either side: the state found from (T, v) and (T, s), typed to
// 12 digits, is the state of (T, P) with its phase (a liquid just above the
// line once came back as the saturated liquid, 1 % low). A liquid's h can
// exceed the saturated liquid's (where T beta < 1): (T, h) may then answer
// the wet state of the same h, which is as right.
TEST_F(PhaseEquilibrium, SteamBesideItsLineFromTemperatureAndAnother) {
  TSteamIAPWS steam;
  std::mt19937_64 random(85062);
  std::uniform_real_distribution<double> unit(0, 1);
  auto typed = [](long double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.12Lg", value);
    return std::strtold(text, nullptr);
  };
  for (int k = 0; k < 60; ++k) {
    const long double T = 275 + 370 * unit(random);
    const long double off = 0.001 + 0.019 * unit(random);
    const bool liquid = k % 2 == 0;
    const long double P = steam.EquilibriumPressure(T, 0) * (liquid ? 1 + off : 1 - off);
    ASSERT_TRUE(Solve(steam, cT, T, cP, P)) << (double)T;
    const TLastState state = HighAccuracyLastState();
    ASSERT_EQ(state[6], liquid ? -100 : 100) << (double)T << " " << (double)P;
    for (const int code : {cH, cS, cV}) {
      HighAccuracyLastState().Forget(999);  // solved, not answered from the record
      const std::string at = std::to_string((double)T) + " K " + std::to_string((double)P) +
                             " kPa, code " + std::to_string(code);
      ASSERT_TRUE(Solve(steam, cT, typed(T), code, typed(state[code - 1]))) << at;
      const TLastState& got = HighAccuracyLastState();
      if (code == cH && got[6] >= 0 && got[6] <= 1) continue;
      // A liquid's pressure at low pressure turns on the last digits of v,
      // and on the tolerance of the search on s.
      EXPECT_NEAR((double)(got[cP - 1] / P), 1, code == cV ? 1e-5 : 1e-3) << at;
      EXPECT_EQ(got[6], state[6]) << at;
    }
  }
}

// A saturated state solved after other calls is the one solved alone: an
// (h, s) search leaves the line solved at temperatures a few units of the
// last digit apart, and a start carried along the line through two of them
// once found another coexistence (n-Hexane at 233 K: 4.4 kPa for 0.44, and
// a liquid of 290 kg/m3); the (T, s) call beside it then failed.
TEST_F(PhaseEquilibrium, SaturatedStateIsTheSameAfterOtherCalls) {
  struct TCase {
    const char* fluid;
    long double h, s, T;
  };
  const TCase cases[] = {{"n-Hexane", -108.129024833L, -0.381792675106L, 233.31729435L},
                         {"R123", 139.831856441L, 0.75011706267L, 210.330553745L},
                         {"Propane", -46.2212962433L, -0.143133632052L, 161.981613382L}};
  auto make = [](const char* name) {
    int32_t index = 0;
    for (int32_t i = 1; i <= PropertyTables.FluidCount; ++i)
      if (PropertyTables.FluidTable[i].Name == name) index = i;
    return CreateFluidObject(index);
  };
  for (const TCase& c : cases) {
    SubstancePtr afterObject = make(c.fluid), aloneObject = make(c.fluid);
    auto& after = *dynamic_cast<THighAccuracyFluid*>(afterObject.get());
    auto& alone = *dynamic_cast<THighAccuracyFluid*>(aloneObject.get());
    Solve(after, cH, c.h, cS, c.s);
    HighAccuracyLastState().Forget(999);
    EXPECT_TRUE(Solve(after, cT, c.T, cS, c.s)) << c.fluid;
    for (const long double x : {0.0L, 1.0L}) {
      HighAccuracyLastState().Forget(999);
      ASSERT_TRUE(Solve(after, cT, c.T, cX, x)) << c.fluid;
      const TLastState got = HighAccuracyLastState();
      HighAccuracyLastState().Forget(999);
      ASSERT_TRUE(Solve(alone, cT, c.T, cX, x)) << c.fluid;
      const TLastState& want = HighAccuracyLastState();
      EXPECT_NEAR((double)(got[cP - 1] / want[cP - 1]), 1, 1e-9) << c.fluid << " P, x = " << (double)x;
      EXPECT_NEAR((double)(got[cV - 1] / want[cV - 1]), 1, 1e-9) << c.fluid << " v, x = " << (double)x;
    }
  }
}

// From the pressure side: the saturation temperature of an equilibrium
// pressure is the temperature it came from, and published saturation states.
TEST_F(PhaseEquilibrium, SaturationTemperatureAndPublishedStates) {
  TR134aHA f;
  // Tillner-Roth and Baehr 1994: 292.80 kPa at 0 C, boiling at 247.076 K.
  ASSERT_TRUE(Solve(f, cT, 273.15L, cX, 0));
  EXPECT_NEAR((double)HighAccuracyLastState()[cP - 1], 292.80, 0.005);
  ASSERT_TRUE(Solve(f, cP, 101.325L, cX, 1));
  EXPECT_NEAR((double)HighAccuracyLastState()[cT - 1], 247.076, 0.001);
  for (long double T : {200.0L, 300.0L, 360.0L}) {
    ASSERT_TRUE(Solve(f, cT, T, cX, 0));
    const long double P = HighAccuracyLastState()[cP - 1];
    ASSERT_TRUE(Solve(f, cP, P, cX, 0));
    EXPECT_NEAR((double)HighAccuracyLastState()[cT - 1], (double)T, 1e-4) << (double)T;
  }
}

// The T-s dome of every fluid up to Tc - 1E-6 K: no point of either line is
// lost to a failed solve near the critical point, the liquid's entropy rises
// and the vapour's falls towards the top, where the two lines meet.
// Neighbouring points lie 0.02 to 0.4 % of Tc apart, where the physics fixes
// their order with entropies 1E-4 apart or more; the tolerance is the
// iterations' own, far below that.
TEST_F(PhaseEquilibrium, TsDomeIsWholeUpToTheCriticalPoint) {
  for (int32_t i = 1; i <= PropertyTables.FluidCount; ++i) {
    if (PropertyTables.FluidTable[i].Kind != kFluidHighAccuracy) continue;
    SubstancePtr object = CreateFluidObject(i);
    const std::string name = PropertyTables.FluidTable[i].Name;
    std::vector<Extended> liquid, vapour;
    for (int kind : {11, 12}) {
      int32_t count = 0, points = 0;
      TPlotValueList values{};
      std::vector<Extended> s, T;
      object->PlotCurve(kind, count, values, points, s, T);
      (kind == 11 ? liquid : vapour) = s;
    }
    ASSERT_EQ(liquid.size(), 35u) << name;
    ASSERT_EQ(vapour.size(), 34u) << name;
    const auto tolerance = [](Extended s) { return 1e-9L * (1 + std::fabs(s)); };
    for (std::size_t k = 30; k < liquid.size(); ++k)
      EXPECT_GT(liquid[k], liquid[k - 1] - tolerance(liquid[k])) << name << " " << k;
    for (std::size_t k = 1; k < 4; ++k)
      EXPECT_GT(vapour[k], vapour[k - 1] - tolerance(vapour[k])) << name << " " << k;
    EXPECT_EQ(liquid.back(), vapour.front()) << name;
  }
}

// Each saturation line from 10 % of Tc below it up to 1E-8 Tc: the liquid's
// s, h and v rise and the vapour's s and v fall towards Tc (its s and h within
// 2 % of Tc), with no step where the equation's own coexistence gives way to the
// closure onto Tc. Hydrogen's and n-Hexane's equations have their critical
// point 0.25 and 1.7 K below CritTemperature; the vapour line of either once
// turned back and stepped by 3 % in s there. Neighbours differ by far more
// than the iterations' tolerance wherever the order is asserted. Xenon's
// region-wise equation has a step of its own in s and h where the vapour's
// density crosses a region's border, 0.3 mK below Tc.
TEST_F(PhaseEquilibrium, SaturationLinesCloseMonotonicallyOntoTc) {
  const char* what[6] = {"liquid s", "liquid h", "liquid v", "vapour s", "vapour h", "vapour v"};
  for (int32_t i = 1; i <= PropertyTables.FluidCount; ++i) {
    if (PropertyTables.FluidTable[i].Kind != kFluidHighAccuracy) continue;
    SubstancePtr object = CreateFluidObject(i);
    auto* f = dynamic_cast<THighAccuracyFluid*>(object.get());
    ASSERT_NE(f, nullptr);
    if (f->SeparateDewLine) continue;
    const std::string name = PropertyTables.FluidTable[i].Name;
    const long double Tc = f->CritTemperature;
    std::array<long double, 6> last{};
    long double lastStep[6] = {};
    for (int k = 0; k <= 140; ++k) {
      const long double dT = Tc * 1e-8L * std::pow(1e7L, k / 140.0L);
      std::array<long double, 6> now{};
      for (int x : {0, 1}) {
        ASSERT_TRUE(Solve(*f, cT, Tc - dT, cX, x)) << name << " " << (double)dT << " K below Tc";
        for (int j = 0; j < 3; ++j)
          now[3 * x + j] = HighAccuracyLastState()[(j == 0 ? cS : j == 1 ? cH : cV) - 1];
      }
      for (int j = 0; k > 0 && j < 6; ++j) {
        if (name == "Xenon" && (j == 3 || j == 4)) continue;
        // A heavy molecule's vapour line overhangs: its s and h peak a few
        // per cent of Tc below the top.
        if ((j == 3 || j == 4) && dT > 0.02L * Tc) continue;
        // Away from Tc the liquid's values fall and the vapour's rise.
        const long double step = (j < 3 ? last[j] - now[j] : now[j] - last[j]);
        EXPECT_GT(step, -1e-10L * (1 + std::fabs(now[j])))
            << name << " " << what[j] << " at " << (double)dT << " K below Tc";
        // Steps grow smoothly with the spacing (a factor 1.12 a point): never
        // tenfold from one point to the next.
        if (lastStep[j] > 1e-9L * std::fabs(now[j])) {
          EXPECT_LT(step, 10 * lastStep[j])
              << name << " " << what[j] << " at " << (double)dT << " K below Tc";
        }
        lastStep[j] = step;
      }
      last = now;
    }
  }
}

}  // namespace
}  // namespace kyv
