// Every high-accuracy fluid (and alias) at the edges of its stated range and
// in the band within 2 % of its saturation pressure: inverse calls answer
// inside the range or stop with the range message, and near the line each
// state has its own phase and the equation's values (reference tables of
// tests/fixtures/reference-properties for the saturation line).

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "app/substance_types.h"
#include "compiler/substance_factory.h"
#include "core/errors.h"
#include "core/property_tables.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"
#include "support/reference_families.h"
#include "support/reference_table.h"

namespace kyv {
namespace range_test {
namespace {

constexpr int cT = 1, cP = 2, cH = 3, cS = 5, cV = 6;

// One solved state as the getters leave it (K, kPa, kJ, kg), with the error.
struct TState {
  long double T = 0, P = 0, h = 0, s = 0, v = 0, x = 0;
  int32_t error = 0;
  bool Finite() const {
    return std::isfinite(T) && std::isfinite(P) && std::isfinite(h) && std::isfinite(s) &&
           std::isfinite(v);
  }
};

class HighAccuracyRange : public ::testing::Test {
 protected:
  testing::TReferenceUnits units_;

  static TState Solve(THighAccuracyFluid& f, int c1, long double v1, int c2, long double v2,
                      bool anyRange = false) {
    f.InputCount = 2;
    f.InputCodes = {c1, c2, 0};
    TPropertyInputs in{v1, v2, 0};
    ClearError();
    // A getter whose code is not an input solves the state; the record
    // holds all of it.
    if (c1 != cH && c2 != cH) {
      f.Enthalpy(in);
    } else {
      f.Temperature(in);
    }
    f.NoRangeCheck = anyRange ? 1 : 0;
    if (anyRange) {
      ClearError();
      SolveHighAccuracyState(f, 2, c1 != 4 && c2 != 4 ? 4 : 3, c1, c2, v1, v2);
      f.NoRangeCheck = 0;
    }
    const TLastState& last = HighAccuracyLastState();
    TState st{last[0], last[1], last[2], last[4], last[5], last[6], Err.CalcErrorCode};
    return st;
  }

};

// The high-accuracy objects behind every built-in name, aliases included.
struct TNamedFluid {
  std::string name;
  SubstancePtr object;
  THighAccuracyFluid* fluid;
};

std::vector<TNamedFluid> AllHighAccuracyFluids() {
  std::vector<TNamedFluid> all;
  for (int32_t i = 1; i <= PropertyTables.FluidCount; ++i) {
    if (PropertyTables.FluidTable[i].Kind == kFluidIdealGas) continue;
    SubstancePtr object = CreateFluidObject(i);
    auto* fluid = dynamic_cast<THighAccuracyFluid*>(object.get());
    if (fluid) all.push_back({PropertyTables.FluidTable[i].Name, std::move(object), fluid});
  }
  return all;
}

std::string Where(const std::string& name, const char* what, long double a, long double b) {
  return name + " " + what + " " + std::to_string(static_cast<double>(a)) + ", " +
         std::to_string(static_cast<double>(b));
}

// At the corners of each fluid's range the forward call and its inverses
// agree; a little beyond an edge every inverse stops with 137 or 140, never
// with a value or a message that names no range.
TEST_F(HighAccuracyRange, InversesAtAndBeyondTheEdges) {
  const std::vector<TNamedFluid> fluids = AllHighAccuracyFluids();
  ASSERT_GE(fluids.size(), 30u);
  for (const TNamedFluid& named : fluids) {
    THighAccuracyFluid& f = *named.fluid;
    const long double Tmin = f.MinTemperature, Tmax = f.MaxTemperature;
    // A pressure above the saturation pressure at the lowest temperature
    // (a liquid there), and the highest.
    const long double Pmid = std::min(f.CritPressure, f.MaxPressure / 2);
    for (const long double T : {Tmin, Tmax}) {
      for (const long double P : {Pmid, f.MaxPressure}) {
        const std::string at = Where(named.name, "T, P", T, P);
        const TState fw = Solve(f, cT, T, cP, P);
        // Helium's equation reaches no more than about 20 MPa in its liquid
        // below 4 K (its pressure falls again beyond 250 kg/m3).
        if (named.name == "Helium" && T == Tmin && P == f.MaxPressure) continue;
        ASSERT_LE(fw.error, 0) << at;
        ASSERT_TRUE(fw.Finite() && fw.v > 0) << at;
        struct TInverse {
          int c1, c2;
          long double v1, v2, want;
          bool wantT;
        };
        const TInverse inverses[] = {{cP, cH, P, fw.h, T, true},
                                     {cP, cS, P, fw.s, T, true},
                                     {cP, cV, P, fw.v, T, true},
                                     {cT, cV, T, fw.v, P, false}};
        for (const TInverse& inv : inverses) {
          const TState st = Solve(f, inv.c1, inv.v1, inv.c2, inv.v2);
          EXPECT_LE(st.error, 0) << at << " codes " << inv.c1 << inv.c2;
          EXPECT_NEAR(inv.wantT ? st.T : st.P, inv.want, 1e-6L * inv.want)
              << at << " codes " << inv.c1 << inv.c2;
        }
      }
    }
    // Beyond the edges: states solved with the range check off, asked for
    // again from inputs the user could type.
    struct TBeyond {
      int c1, c2;
      long double T, P;
      int32_t error;
    };
    const TBeyond beyond[] = {{cP, cH, 1.05L * Tmax, Pmid, 137}, {cP, cS, 1.05L * Tmax, Pmid, 137},
                              {cP, cH, 0.95L * Tmin, Pmid, 137},
                              {cP, cV, 1.05L * Tmax, Pmid, 137}, {cT, cV, Tmax, 1.05L * f.MaxPressure, 140},
                              {cT, cS, Tmax, 1.05L * f.MaxPressure, 140}};
    for (const TBeyond& b : beyond) {
      const TState out = Solve(f, cT, b.T, cP, b.P, true);
      if (out.error > 0) continue;  // the equation has no state there either
      const TState st = Solve(f, b.c1, b.c1 == cT ? b.T : out.P, b.c2,
                              b.c2 == cH ? out.h : b.c2 == cS ? out.s : out.v);
      EXPECT_EQ(st.error, b.error) << Where(named.name, "beyond", b.T, b.P) << " codes " << b.c1 << b.c2;
    }
    // The absurd inputs a user meets: a volume no liquid reaches, an
    // enthalpy far below any state's.
    EXPECT_EQ(Solve(f, cT, 0.5L * (Tmin + Tmax), cV, 1e-6L).error, 140) << named.name;
    EXPECT_EQ(Solve(f, cP, Pmid, cV, 1e-6L).error, 137) << named.name;
    EXPECT_EQ(Solve(f, cP, Pmid, cV, 1e6L).error, 137) << named.name;
  }
}

// Every fluid on both sides of its own saturation line, from near its lowest
// temperature to near its critical one: the phase the pressure says, and
// (P, h) back to the temperature.
TEST_F(HighAccuracyRange, EveryFluidKeepsItsPhaseBesideTheLine) {
  for (const TNamedFluid& named : AllHighAccuracyFluids()) {
    THighAccuracyFluid& f = *named.fluid;
    const long double Tlow = std::max(f.MinTemperature, f.CritTemperature / 2.5L);
    for (const long double w : {0.05L, 0.5L, 0.95L}) {
      const long double T = Tlow + w * (f.CritTemperature - Tlow);
      const long double Pl = f.EquilibriumPressure(T, 0), Pv = f.EquilibriumPressure(T, 1);
      for (const long double frac : {0.002L, 0.02L}) {
        for (const bool liquid : {true, false}) {
          const long double P = liquid ? Pl * (1 + frac) : Pv * (1 - frac);
          if (P > f.MaxPressure || P < 1e-6L) continue;
          const std::string at = Where(named.name, liquid ? "liquid" : "vapour", T, P);
          const TState st = Solve(f, cT, T, cP, P);
          ASSERT_LE(st.error, 0) << at;
          ASSERT_TRUE(st.Finite() && st.v > 0) << at;
          EXPECT_EQ(st.x, liquid ? -100 : 100) << at;
          const TState back = Solve(f, cP, P, cH, st.h);
          EXPECT_LE(back.error, 0) << at;
          EXPECT_NEAR(back.T, T, 1e-6L * T) << at;
        }
      }
    }
  }
}

// The band within 2 % of the saturation pressure of the tables: above it a
// liquid, below it a vapour, each with its own density, with h and s that
// obey dg = v dP along the isotherm (a state answered with values of the
// dome breaks it), and (P, h), (P, s), (T, v) back to the inputs.
using TFamily = testing::TReferenceFamily;

class SaturationBand : public HighAccuracyRange, public ::testing::WithParamInterface<TFamily> {};

TEST_P(SaturationBand, OwnPhaseAndTheEquationsValues) {
  const TFamily family = GetParam();
  const std::vector<testing::TReferenceRow> rows = testing::ReadReferenceTable(family.file);
  int32_t index = 0;
  for (int32_t i = 1; i <= PropertyTables.FluidCount; ++i)
    if (PropertyTables.FluidTable[i].Name == family.fluid) index = i;
  SubstancePtr object = CreateFluidObject(index);
  auto* fluid = dynamic_cast<THighAccuracyFluid*>(object.get());
  ASSERT_TRUE(fluid) << family.fluid;
  THighAccuracyFluid& f = *fluid;
  int checked = 0;
  for (const testing::TReferenceRow& row : rows) {
    if (row.x.empty()) continue;
    const bool liquid = row.phase == "saturated_liquid";
    const long double sign = liquid ? 1 : -1;
    std::vector<TState> states;
    for (const long double frac : {0.002L, 0.011L, 0.02L}) {
      const long double P = row.P * (1 + sign * frac);
      const std::string at = Where(family.fluid, liquid ? "liquid" : "vapour", row.T, P);
      const TState st = Solve(f, cT, row.T, cP, P);
      ASSERT_LE(st.error, 0) << at;
      ASSERT_TRUE(st.Finite()) << at;
      EXPECT_EQ(st.x, liquid ? -100 : 100) << at;
      // The state's density lies beyond its saturated end, and not far.
      const long double rho = 1 / st.v;
      if (liquid) {
        EXPECT_GE(rho, row.rho * (1 - 1e-4L)) << at;
        EXPECT_LE(rho, row.rho * 1.05L) << at;
      } else {
        EXPECT_LE(rho, row.rho * (1 + 1e-4L)) << at;
        // Close to the critical point 2 % in P moves a vapour's density by more.
        EXPECT_GE(rho, row.rho * 0.85L) << at;
      }
      for (const int y : {cH, cS}) {
        const TState back = Solve(f, cP, P, y, y == cH ? st.h : st.s);
        EXPECT_LE(back.error, 0) << at << " code " << y;
        EXPECT_NEAR(back.T, row.T, 1e-6L * row.T) << at << " code " << y;
      }
      const TState byVolume = Solve(f, cT, row.T, cV, st.v);
      EXPECT_NEAR(byVolume.P, P, 1e-6L * P) << at << " (T, v)";
      EXPECT_NEAR(byVolume.h, st.h, 1e-6L * std::max(1.0L, std::fabs(st.h))) << at << " (T, v)";
      states.push_back(st);
    }
    // g = h - T s along the isotherm against the trapezoid of v dP between
    // neighbouring states, whose own error is far below the tolerance.
    const TState &a = states[0], &m = states[1], &b = states[2];
    const long double dg = (b.h - row.T * b.s) - (m.h - row.T * m.s);
    const long double vdp = (b.P - m.P) * (m.v + b.v) / 2;
    const long double dg0 = (m.h - row.T * m.s) - (a.h - row.T * a.s);
    const long double vdp0 = (m.P - a.P) * (a.v + m.v) / 2;
    const long double tolerance = 1e-3L;
    EXPECT_NEAR(dg, vdp, tolerance * std::fabs(vdp)) << Where(family.fluid, "dg", row.T, row.P);
    EXPECT_NEAR(dg0, vdp0, tolerance * std::fabs(vdp0)) << Where(family.fluid, "dg", row.T, row.P);
    ++checked;
  }
  EXPECT_GE(checked, 20);
}

INSTANTIATE_TEST_SUITE_P(Families, SaturationBand,
                         ::testing::ValuesIn(testing::ReferenceFamilies()),
                         testing::ReferenceFamilyName);

}  // namespace
}  // namespace range_test
}  // namespace kyv
