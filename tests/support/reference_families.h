// The high-accuracy fluids that have a table of independent reference
// values (tests/fixtures/reference-properties), for the tests that sweep
// them: a test parameter each, named by its fluid.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "app/substance_types.h"
#include "core/errors.h"
#include "core/property_tables.h"
#include "core/property_units.h"
#include "core/unit_system.h"

namespace kyv::testing {

// The substances installed afresh and the units the reference tables are
// written in (K, kPa, kJ, mass) for as long as it lives: a member of the
// sweeping tests' fixtures, which gives the unit system back at their end.
class TReferenceUnits {
 public:
  TReferenceUnits() : saved_(UnitSystem) {
    BuildPropertyTables();  // other tests of the program leave tables of their own
    InstallSubstanceTypes();
    ClearError();
    UnitSystem = TUnitSystem{};
    UnitSystem.AbsTemperature = 1;
    PropertyUnits.PropertyUnitConversion = true;
  }
  ~TReferenceUnits() {
    UnitSystem = saved_;
    PropertyUnits.PropertyUnitConversion = false;
  }
  TReferenceUnits(const TReferenceUnits&) = delete;
  TReferenceUnits& operator=(const TReferenceUnits&) = delete;

 private:
  TUnitSystem saved_;
};

struct TReferenceFamily {
  const char* fluid;
  const char* file;
  // Relative tolerance of every column on the saturated rows where the
  // fluid's saturation line is not its equation's own; 0: as single-phase.
  long double saturatedTolerance = 0;
};

inline void PrintTo(const TReferenceFamily& family, std::ostream* out) {
  *out << family.fluid << " (" << family.file << ")";
}

inline std::vector<TReferenceFamily> ReferenceFamilies() {
  return {{"Steam_IAPWS", "water.csv"},        {"R134a", "r134a.csv"},
          {"R32", "r32.csv"},                  {"CarbonDioxide", "carbon_dioxide.csv"},
          {"Argon", "argon.csv"},              {"Oxygen", "oxygen.csv"},
          {"Methane", "methane.csv"},          {"Air_ha", "air.csv"},
          {"RC318", "rc318.csv"},              {"Ammonia", "ammonia.csv"},
          {"R123", "r123.csv"}};
}

inline std::string ReferenceFamilyName(const ::testing::TestParamInfo<TReferenceFamily>& info) {
  std::string name = info.param.fluid;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

}  // namespace kyv::testing
