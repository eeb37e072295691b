// Pa, MPa and J through kyv-solve: every family of property functions takes
// its pressure and energy arguments in the chosen unit and gives its results
// in it, so a model in Pa or J solves to the same state as one in kPa and kJ.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "support/kyv_solve_run.h"

namespace kyv::testing {
namespace {

// name -> units column of the lines "name<TAB>value<TAB>units".
std::map<std::string, std::string> UnitsOf(const std::string& output) {
  std::map<std::string, std::string> units;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t first = line.find('\t');
    const std::size_t second = line.find('\t', first + 1);
    if (second != std::string::npos) units[line.substr(0, first)] = line.substr(second + 1);
  }
  return units;
}

// One state of each family: ideal gas, Water, Steam_NBS, a Martin-Hou
// refrigerant, a high-accuracy fluid and moist air. P and E are the
// model's kPa and kJ in its own units; names say what each value is: p_ a
// pressure, h_, u_ and s_ an energy, the rest (specific heats, which stay in
// kJ, too) neither.
std::string Model(const std::string& directive, const std::string& p, const std::string& e) {
  return directive + "\n"
         "P = 101.325*" + p + "\n"
         "v_air = Volume(Air, T=300, P=P)\n"
         "h_air = Enthalpy(Air, T=300)\n"
         "v_water = Volume(Water, T=300, P=P)\n"
         "s_water = Entropy(Water, T=300, P=P)\n"
         "T_water = Temperature(Water, h=3000*" + e + ", P=P)\n"
         "p_sat = Pressure(Water, T=100, x=0)\n"
         "v_nbs = Volume(Steam_NBS, T=300, P=P)\n"
         "h_nbs = Enthalpy(Steam_NBS, T=300, P=P)\n"
         "v_r12 = Volume(R12, T=20, P=P)\n"
         "h_r12 = Enthalpy(R12, T=20, P=P)\n"
         "p_r12 = Pressure(R12, T=20, x=1)\n"
         "v_n2 = Volume(Nitrogen, T=20, P=P)\n"
         "s_n2 = Entropy(Nitrogen, T=20, P=P)\n"
         "T_n2 = Temperature(Nitrogen, s=0.1*" + e + ", P=P)\n"
         "w_air = HumRat(AirH2O, T=25, P=P, R=0.5)\n"
         "h_moist = Enthalpy(AirH2O, T=25, P=P, w=w_air)\n"
         "s_moist = Entropy(AirH2O, T=25, P=P, w=w_air)\n"
         "T_moist = Temperature(AirH2O, h=50*" + e + ", P=P, w=w_air)\n"
         "u_r12 = IntEnergy(R12, T=20, P=P)\n"
         "cp_air = Cp(Air, T=300)\n"
         "c_n2 = SoundSpeed(Nitrogen, T=20, P=P)\n"
         "p_fugacity = Fugacity(Nitrogen, T=20, P=P)\n"
         "cp_r12 = Cp(R12, T=20, P=P)\n"
         "cv_r12 = Cv(R12, T=20, P=P)\n"
         "Pr_r717 = Prandtl(R717, T=20, P=P)\n"
         "cp_water = Cp(Water, T=300, P=P)\n"
         "cv_nbs = Cv(Steam_NBS, T=300, P=P)\n"
         "Pr_water = Prandtl(Water, T=300, P=P)\n"
         "cp_n2 = Cp(Nitrogen, T=20, P=P)\n"
         "cv_n2 = Cv(Nitrogen, T=20, P=P)\n"
         "Pr_n2 = Prandtl(Nitrogen, T=20, P=P)\n"
         "cp_iapws = Cp(Steam_IAPWS, T=300, P=P)\n"
         "cv_moist = Cv(AirH2O, T=25, P=P, w=w_air)\n";
}

class UnitChoicesE2E : public KyvSolveModelTest {};

TEST_F(UnitChoicesE2E, PaMPaAndJGiveTheSameStatesInTheirOwnUnits) {
  const Outcome base = Solve(Model("$UNITS SI C", "1", "1"));
  ASSERT_EQ(base.status, 0) << base.output;
  const auto expected = Values(base.output);
  ASSERT_EQ(expected.size(), 34u) << base.output;

  struct Case {
    const char* directive;
    const char* p;
    const char* e;
    long double pressure, energy;  // user units per kPa and per kJ
    const char* pressureUnits;
    const char* energyUnits;
  } const cases[] = {
      {"$UNITS SI C PA", "1000", "1", 1000, 1, "Pa", "kJ/kg"},
      {"$UNITS SI C MPA J", "0.001", "1000", 0.001L, 1000, "MPa", "J/kg"},
      {"$UNITS SI C BAR J", "0.01", "1000", 0.01L, 1000, "bar", "J/kg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directive);
    const Outcome run = Solve(Model(c.directive, c.p, c.e));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto values = Values(run.output);
    const auto units = UnitsOf(run.output);
    for (const auto& [name, kPaKJ] : expected) {
      long double factor = 1;
      if (name[0] == 'p' || name == "P") factor = c.pressure;
      if (name[0] == 'h' || name[0] == 's' || name[0] == 'u') factor = c.energy;
      ASSERT_TRUE(values.count(name)) << name;
      EXPECT_NEAR(static_cast<double>(values.at(name) / (kPaKJ * factor)), 1, 1E-9) << name;
    }
    EXPECT_EQ(units.at("p_sat"), c.pressureUnits);
    EXPECT_EQ(units.at("h_air"), c.energyUnits);
    EXPECT_EQ(units.at("s_n2"), std::string(c.energyUnits) + "-K");
    // Specific heats stay in kJ whatever the energy unit.
    EXPECT_EQ(units.at("cp_n2"), "kJ/kg-K");
  }
}

// A pressure of 101.325 kPa shows as 101325 Pa; 2500 kJ/kg as 2500000 J/kg.
TEST_F(UnitChoicesE2E, ResultsShowInPaAndJ) {
  const Outcome run = Solve(
      "$UNITS SI K PA J\n"
      "p = Pressure(Air, T=300, v=v)\n"
      "v = Volume(Air, T=300, P=101325)\n"
      "T = Temperature(Air, h=h)\n"
      "h = Enthalpy(Air, T=300)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  EXPECT_NEAR(static_cast<double>(values.at("p")), 101325, 1E-6);
  EXPECT_NEAR(static_cast<double>(values.at("T")), 300, 1E-9);
  EXPECT_NEAR(static_cast<double>(values.at("h")), 300E3, 1E3);  // about 300 kJ/kg
}

}  // namespace
}  // namespace kyv::testing
