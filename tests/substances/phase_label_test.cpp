// The phase that Quality reports for a single-phase state, whichever two
// properties name it: seeded random states of the real-fluid families,
// each solved from (T, P) and then from other pairs with its values typed
// to 12 digits, as a user copies them from the Solution window.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "compiler/substance_factory.h"
#include "core/errors.h"
#include "core/property_tables.h"
#include "substances/basic/core/substance_context.h"
#include "support/reference_families.h"
#include "support/typed_value.h"

namespace kyv {
namespace phase_label_test {
namespace {

constexpr int cT = 1, cP = 2, cH = 3, cS = 5, cV = 6;

struct TLabelState {
  long double T = 0, P = 0, h = 0, s = 0, v = 0, x = 0;
  int32_t error = 0;
};

// Each family answers a repeated call from its last state: forgotten, so
// that every call below solves.
void ForgetLastStates() {
  SubstanceContext.HighAccuracyLastState.Forget(999);
  SubstanceContext.MartinHouLastState.Owner = 0;
  SubstanceContext.WaterLastState.Owner = 0;
}

TLabelState SolveLabelled(TSubstance& f, int c1, long double v1, int c2, long double v2) {
  f.InputCount = 2;
  f.InputCodes = {c1, c2, 0};
  TPropertyInputs in{v1, v2, 0};
  ForgetLastStates();
  ClearError();
  TLabelState st;
  auto get = [&](long double& out, int code, Extended (TSubstance::*getter)(TPropertyInputs&)) {
    if (code == c1 || code == c2 || st.error > 0) return;
    out = (f.*getter)(in);
    if (Err.CalcErrorCode > 0) st.error = Err.CalcErrorCode;
  };
  st.T = v1, st.P = v2;
  get(st.x, 7, &TSubstance::Quality);
  get(st.T, cT, &TSubstance::Temperature);
  get(st.P, cP, &TSubstance::Pressure);
  get(st.h, cH, &TSubstance::Enthalpy);
  get(st.s, cS, &TSubstance::Entropy);
  get(st.v, cV, &TSubstance::Volume);
  if (c1 == cP) st.P = v1;
  if (c2 == cH) st.h = v2;
  if (c2 == cS) st.s = v2;
  if (c2 == cV) st.v = v2;
  if (c1 == cH) st.h = v1;
  return st;
}

// Inputs as a user types them from a solution printed to 12 digits.
constexpr auto& Typed = testing::TypedFrom12Digits;

struct TLabelFluid {
  const char* name;
  long double Tlow, Thigh, Plow, Phigh;  // K, kPa: where states are drawn
};

int32_t LabelFluidIndex(const std::string& name) {
  for (int32_t i = 1; i <= PropertyTables.FluidCount; ++i)
    if (PropertyTables.FluidTable[i].Name == name) return i;
  return 0;
}

class PhaseLabel : public ::testing::Test {
 protected:
  testing::TReferenceUnits units_;
};

// States drawn over each fluid's liquid, vapour and supercritical range:
// below the critical temperature a state above its saturation pressure is
// the compressed liquid (-100) also above the critical pressure, whether
// (T, P), (P, h), (P, s) or (h, s) names it; everything else is +100.
TEST_F(PhaseLabel, SameStateSameLabelFromEveryPair) {
  const TLabelFluid fluids[] = {
      {"R134a", 180, 480, 10, 60000},          {"R32", 150, 420, 10, 60000},
      {"Ammonia", 200, 600, 10, 100000},       {"CarbonDioxide", 220, 400, 600, 100000},
      {"Steam_IAPWS", 280, 900, 5, 100000},    {"Argon", 90, 200, 200, 100000},
      {"Methane", 100, 250, 50, 100000},       {"R123", 180, 560, 10, 30000},
      {"R134a_mh", 240, 440, 20, 16000},       {"R22_mh", 240, 420, 20, 19000},
      {"Ammonia_mh", 250, 500, 20, 30000},     {"R12", 240, 430, 20, 12000},
      {"Steam_NBS", 280, 900, 5, 100000},      {"Water", 280, 900, 5, 20000},
      {"Nitrogen", 70, 200, 50, 100000},       {"Air_ha", 70, 200, 50, 100000},
  };
  std::mt19937_64 random(20261214);
  const int pairs[][2] = {{cP, cH}, {cP, cS}, {cT, cH}, {cT, cS}, {cP, cV}, {cT, cV}, {cH, cS}, {cH, cV}};
  for (const TLabelFluid& fluid : fluids) {
    SubstancePtr object = CreateFluidObject(LabelFluidIndex(fluid.name));
    ASSERT_TRUE(object) << fluid.name;
    std::uniform_real_distribution<double> unit(0, 1);
    int compared = 0;
    for (int k = 0; k < 60; ++k) {
      const long double T = fluid.Tlow + (fluid.Thigh - fluid.Tlow) * unit(random);
      const long double P = fluid.Plow * std::pow(fluid.Phigh / fluid.Plow, unit(random));
      const TLabelState fw = SolveLabelled(*object, cT, T, cP, P);
      if (fw.error > 0 || std::fabs(fw.x) != 100) continue;
      const long double typed[] = {0, Typed(T), Typed(P), Typed(fw.h), 0, Typed(fw.s), Typed(fw.v)};
      for (const auto& pair : pairs) {
        const TLabelState inv = SolveLabelled(*object, pair[0], typed[pair[0]], pair[1], typed[pair[1]]);
        // A search that fails or finds another state (the wet state of a
        // liquid's h) says nothing of the label; the searches have tests of
        // their own.
        if (inv.error > 0 || std::fabs(inv.T - T) > 1e-5L * T || std::fabs(inv.P - P) > 1e-3L * P)
          continue;
        ++compared;
        EXPECT_EQ(inv.x, fw.x) << fluid.name << " T=" << (double)T << " P=" << (double)P
                               << " from codes " << pair[0] << ", " << pair[1];
      }
    }
    // Most of the states come back from most pairs: the sweep compares.
    EXPECT_GT(compared, 200) << fluid.name;
  }
}

}  // namespace
}  // namespace phase_label_test
}  // namespace kyv
