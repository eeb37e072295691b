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

// Derived properties taken as differences of neighbouring states, where
// they change fastest (CarbonDioxide's saturated ends 0.13 K below Tc, whose
// conductivity's enhancement differences the density in P; a Martin-Hou
// fluid just above Tc; Water's saturated vapour near Tc): the neighbours lie
// the same distance away in every unit system, so each value is the same
// quantity in each. `t` is the system's degree in K, the factors take each
// value back to SI.
TEST_F(UnitChoicesE2E, DifferencesOfNeighbouringStatesReadAlikeInEveryUnitSystem) {
  const std::string calls =
      "k_v = Conductivity(CarbonDioxide, T=304*t, x=1)\n"
      "k_l = Conductivity(CarbonDioxide, T=304*t, x=0)\n"
      "cp_mh = Cp(R134a_mh, T=T_crit(R134a_mh)*1.0001, P=P_crit(R134a_mh)*1.02)\n"
      "cv_mh = Cv(R134a_mh, T=T_crit(R134a_mh)*1.0001, P=P_crit(R134a_mh)*1.02)\n"
      "c_mh = SoundSpeed(R134a_mh, T=T_crit(R134a_mh)*1.0001, P=P_crit(R134a_mh)*1.02)\n"
      "b_mh = VolExpCoef(R134a_mh, T=T_crit(R134a_mh)*1.0001, P=P_crit(R134a_mh)*1.02)\n"
      "cp_w = Cp(Water, T=625*t, x=1)\n"
      "b_w = VolExpCoef(Water, T=625*t, x=1)\n";
  struct System {
    const char* directive;
    const char* degree;
    bool english;
  } const systems[] = {{"$UNITS SI K KPA", "1", false},    {"$UNITS SI K MPA", "1", false},
                       {"$UNITS SI K PA J", "1", false},   {"$UNITS SI K BAR", "1", false},
                       {"$UNITS ENG R PSIA", "1.8", true}, {"$UNITS ENG R ATM", "1.8", true}};
  // Each name's factor from English units to SI, as the program converts
  // it: the two families' specific heats from Btu/lb_m (0.42992 of a
  // kJ/kg) per R.
  const long double heat = 1.8L / 0.42992L;
  const std::map<std::string, long double> fromEnglish = {
      {"k_v", 1 / 0.57782L}, {"k_l", 1 / 0.57782L}, {"cp_mh", heat}, {"cv_mh", heat},
      {"c_mh", 0.3048L},     {"b_mh", 1.8L},        {"cp_w", heat},  {"b_w", 1.8L}};
  std::map<std::string, long double> first;
  for (const System& system : systems) {
    SCOPED_TRACE(system.directive);
    const Outcome run =
        Solve(std::string(system.directive) + "\nt = " + system.degree + "\n" + calls);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto values = Values(run.output);
    for (const auto& [name, factor] : fromEnglish) {
      ASSERT_TRUE(values.count(name)) << name << "\n" << run.output;
      const long double si = values.at(name) * (system.english ? factor : 1);
      if (!first.count(name)) first[name] = si;
      EXPECT_NEAR(static_cast<double>(si / first[name]), 1, 1E-9) << name;
    }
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
