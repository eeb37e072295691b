// Every high-accuracy family against tables computed by independent
// implementations of the same published equations
// (tests/fixtures/reference-properties): saturated ends, compressed liquids,
// superheated vapours and supercritical states, for h, s, rho, cp, cv and w,
// and the phase that Quality reports.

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
#include "support/reference_families.h"
#include "support/reference_table.h"

namespace kyv {
namespace {

using TRow = testing::TReferenceRow;

std::vector<TRow> ReadRows(const std::string& file) { return testing::ReadReferenceTable(file); }

int32_t FluidIndex(const std::string& name) {
  for (int32_t i = 1; i <= PropertyTables.FluidCount; ++i)
    if (PropertyTables.FluidTable[i].Name == name) return i;
  return 0;
}

using TFamily = testing::TReferenceFamily;

// Tolerances, relative: the gas constants and molar masses of the two
// implementations differ by up to 4.4e-5 (RC318's molar mass), which moves
// rho, and h, s, cp, cv by about as much; h and s are compared as
// differences from the file's first row, relative to the larger of the
// difference and R Tc (R/M for s).
constexpr long double kRhoTolerance = 1e-4L;
constexpr long double kEnergyTolerance = 1e-4L;
constexpr long double kHeatCapacityTolerance = 2e-4L;
constexpr long double kSoundSpeedTolerance = 1e-4L;

class ReferenceProperties : public ::testing::TestWithParam<TFamily> {
 protected:
  testing::TReferenceUnits units_;
};

TEST_P(ReferenceProperties, AgreeWithTheSameEquation) {
  const TFamily family = GetParam();
  const std::vector<TRow> rows = ReadRows(family.file);
  ASSERT_GE(rows.size(), 40u);
  SubstancePtr object = CreateFluidObject(FluidIndex(family.fluid));
  auto* fluid = dynamic_cast<THighAccuracyFluid*>(object.get());
  ASSERT_TRUE(fluid) << family.fluid;
  const long double R = fluid->R(), RTc = R * fluid->CritTemperature;
  struct TValues {
    long double h, s, rho, cp, cv, w, x;
  };
  auto solve = [&](const TRow& row) {
    const bool saturated = !row.x.empty();
    fluid->InputCount = 2;
    fluid->InputCodes = {1, saturated ? 7 : 2, 0};
    TPropertyInputs in{row.T, saturated ? std::stold(row.x) : row.P, 0};
    ClearError();
    TValues v;
    v.h = fluid->Enthalpy(in);
    v.s = fluid->Entropy(in);
    v.rho = 1 / fluid->Volume(in);
    v.cp = fluid->SpecHeat(in);
    v.cv = fluid->Cv(in);
    v.w = fluid->SoundSpeed(in);
    v.x = saturated ? 0 : fluid->Quality(in);
    EXPECT_LE(Err.CalcErrorCode, 0) << family.fluid << " T=" << static_cast<double>(row.T);
    return v;
  };
  const TValues first = solve(rows[0]);
  for (const TRow& row : rows) {
    const TValues v = solve(row);
    const std::string where = std::string(family.fluid) + " " + row.phase +
                              " T=" + std::to_string(static_cast<double>(row.T)) +
                              " P=" + std::to_string(static_cast<double>(row.P));
    const long double wide = row.x.empty() ? 0 : family.saturatedTolerance;
    auto expectRelative = [&](const char* what, long double got, long double want,
                              long double tolerance) {
      tolerance = std::max(tolerance, wide);
      EXPECT_LE(std::fabs(got - want), tolerance * std::fabs(want))
          << where << " " << what << " " << static_cast<double>(got) << " vs "
          << static_cast<double>(want);
    };
    expectRelative("rho", v.rho, row.rho, kRhoTolerance);
    // A single-phase state reports its phase: -100 liquid, +100 vapour or
    // supercritical.
    if (row.x.empty()) {
      EXPECT_EQ(v.x, row.phase == "liquid" ? -100 : 100) << where;
    }
    const long double dh = row.h - rows[0].h, ds = row.s - rows[0].s;
    const long double energyTolerance = std::max(kEnergyTolerance, wide);
    EXPECT_LE(std::fabs((v.h - first.h) - dh), energyTolerance * std::max(std::fabs(dh), RTc))
        << where << " h " << static_cast<double>(v.h - first.h) << " vs " << static_cast<double>(dh);
    EXPECT_LE(std::fabs((v.s - first.s) - ds), energyTolerance * std::max(std::fabs(ds), R))
        << where << " s " << static_cast<double>(v.s - first.s) << " vs " << static_cast<double>(ds);
    expectRelative("cp", v.cp, row.cp, kHeatCapacityTolerance);
    expectRelative("cv", v.cv, row.cv, kHeatCapacityTolerance);
    expectRelative("w", v.w, row.w, kSoundSpeedTolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(Families, ReferenceProperties,
                         ::testing::ValuesIn(testing::ReferenceFamilies()),
                         testing::ReferenceFamilyName);

}  // namespace
}  // namespace kyv
