// Ideal-gas property calls solved end to end through kyv-solve: values in
// SI, English and molar units, iterated inverses, messages at compile time
// and at run time, range warnings and string-named substances.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/kyv_solve_run.h"

namespace kyv {
namespace {

using testing::KyvSolveModelTest;
using testing::Values;

struct Expected {
  const char* equation;  // "name = call"
  long double value;
  long double relative;  // tolerance; 0: half a unit of the stated value's fourth decimal
};

class IdealGasSolve : public KyvSolveModelTest {
 protected:
  // Solves one model of all rows under the unit line and compares each.
  void ExpectRows(const std::string& units, const std::vector<Expected>& rows) {
    std::string model = units + "\n";
    for (const Expected& row : rows) model += std::string(row.equation) + "\n";
    const auto run = Solve(model);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto values = Values(run.output);
    for (const Expected& row : rows) {
      const std::string eq = row.equation;
      const std::string name = eq.substr(0, eq.find(' '));
      ASSERT_TRUE(values.count(name)) << eq << "\n" << run.output;
      const long double tolerance =
          row.relative > 0 ? row.relative * std::fabs(row.value) : 0.5e-4L;
      EXPECT_NEAR(values.at(name), row.value, tolerance) << eq;
    }
  }
  // The first "error N: text" line of a run, with kyv-solve's status.
  std::string ErrorOf(const std::string& equation, bool check) {
    const auto run = Run(equation + "\n", check ? "--check " : "");
    EXPECT_NE(run.status, 0) << run.output;
    const auto at = run.output.find("error ");
    return at == std::string::npos ? run.output : run.output.substr(at, run.output.find('\n', at) - at);
  }
};

constexpr const char* kSI = "$UNITS SI K kPa MASS";

TEST_F(IdealGasSolve, AirValuesInSI) {
  ExpectRows(kSI, {
                      {"h = Enthalpy(Air, T=300)", 300.4300L, 1e-6L},
                      {"s = Entropy(Air, T=300, P=100)", 5.701600L, 1e-6L},
                      {"cp = SpecHeat(Air, T=300)", 1.006694L, 1e-6L},
                      {"mu = Viscosity(Air, T=300)", 1.857386E-05L, 1e-6L},
                      {"k = Conductivity(Air, T=300)", 0.02564755L, 1e-6L},
                      {"Pr = Prandtl(Air, T=300)", 0.729044L, 1e-6L},
                      {"c = SoundSpeed(Air, T=300)", 347.062L, 1e-6L},
                      {"T1 = Temperature(Air, P=100, s=7)", 1029.2946L, 0},
                      {"sT1 = Entropy(Air, T=T1, P=100)", 7, 1e-11L},
                      {"M = MolarMass(Air)", 28.9669L, 1e-9L},
                      // Keenan-Kaye tables give 745.85 for this difference.
                      {"dh = Enthalpy(Air, T=1000) - Enthalpy(Air, T=300)", 745.648L, 1e-6L},
                      {"cv = Cv(Air, T=300)", 1.006694L - 8.31434L / 28.9669L, 1e-6L},
                      {"beta = VolExpCoef(Air, T=300)", 1 / 300.0L, 1e-10L},
                      {"f = Fugacity(Air, T=300, P=150)", 150, 1e-12L},
                      {"u = IntEnergy(Air, T=300)", 300.43L - 8.31434L / 28.9669L * 300, 1e-9L},
                  });
}

TEST_F(IdealGasSolve, KeenanKayeDifferenceWithinFiveHundredthsOfAPercent) {
  const auto values = Values(Solve(std::string(kSI) + "\ndh = Enthalpy(Air, T=1000) - Enthalpy(Air, T=300)\n").output);
  EXPECT_NEAR(values.at("dh"), 745.85L, 745.85L * 0.0005L);
}

// Inverses come back to the temperature they started from, and the routes
// through (s, v), (T, s) and (P, s) agree with P v = R T.
TEST_F(IdealGasSolve, AirRoundTrips) {
  const long double r = 8.31434L / 28.9669L;
  for (long double t0 : {150.0L, 300.0L, 2000.0L, 3400.0L}) {
    SCOPED_TRACE(static_cast<double>(t0));
    const std::string t = std::to_string(static_cast<double>(t0));
    const std::string model = std::string(kSI) + "\nT0 = " + t +
                              "\nTh = Temperature(Air, h=Enthalpy(Air, T=T0))"
                              "\ns0 = Entropy(Air, T=T0, P=200)"
                              "\nTs = Temperature(Air, P=200, s=s0)"
                              "\nv0 = Volume(Air, T=T0, P=200)"
                              "\nTsv = Temperature(Air, s=s0, v=v0)"
                              "\nPts = Pressure(Air, T=T0, s=s0)"
                              "\nvps = Volume(Air, P=200, s=s0)"
                              "\nTu = Temperature(Air, u=IntEnergy(Air, T=T0))\n";
    const auto run = Solve(model);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto v = Values(run.output);
    EXPECT_NEAR(v.at("Th"), t0, 1e-6L);
    EXPECT_NEAR(v.at("Ts"), t0, 1e-6L);
    EXPECT_NEAR(v.at("Tsv"), t0, 1e-6L);
    EXPECT_NEAR(v.at("Tu"), t0, 1e-6L);
    EXPECT_NEAR(v.at("v0"), r * t0 / 200, 1e-12L * t0);
    EXPECT_NEAR(v.at("Pts"), 200, 1e-6L);
    EXPECT_NEAR(v.at("vps"), r * t0 / 200, 1e-9L);
  }
}

TEST_F(IdealGasSolve, EnglishAndMolarUnitsConvertTheSIResults) {
  // 300 K = 80.33 F; 100 kPa = 14.50377 psia.
  const long double tF = (300 - 273.15L) * 1.8L + 32;
  const long double pPsia = 100 / 6.894758L;
  const std::string t = std::to_string(static_cast<double>(tF));
  const std::string p = std::to_string(static_cast<double>(pPsia));
  ExpectRows("$UNITS ENG F psia MASS",
             {
                 {("h = Enthalpy(Air, T=" + t + ")").c_str(), 300.4300L / 2.326L, 1e-6L},
                 {("s = Entropy(Air, T=" + t + ", P=" + p + ")").c_str(), 5.701600L / 4.18689L, 1e-6L},
                 {("cp = SpecHeat(Air, T=" + t + ")").c_str(), 1.006694L / 4.18689L, 1e-6L},
                 {("mu = Viscosity(Air, T=" + t + ")").c_str(), 1.857386E-05L * 2419.1L, 1e-6L},
                 {("c = SoundSpeed(Air, T=" + t + ")").c_str(), 347.062L / 0.3048L, 1e-6L},
                 {"M = MolarMass(Air)", 28.9669L, 1e-9L},
             });
  ExpectRows("$UNITS SI K kPa MOLAR",
             {
                 {"h = Enthalpy(Air, T=300)", 300.4300L * 28.9669L, 1e-6L},
                 {"s = Entropy(Air, T=300, P=100)", 5.701600L * 28.9669L, 1e-6L},
                 {"cp = SpecHeat(Air, T=300)", 1.006694L * 28.9669L, 1e-6L},
                 {"T1 = Temperature(Air, P=100, s=7*28.9669)", 1029.2946L, 0},
                 {"M = MolarMass(Air)", 28.9669L, 1e-9L},
             });
}

TEST_F(IdealGasSolve, MessagesAtCompileTimeAndAtRunTime) {
  struct Case {
    const char* equation;
    bool check;
    int code;
  };
  const Case cases[] = {
      {"T = Temperature(Air, P=100)", true, 104},
      {"q = Quality(Air, T=300, P=100)", true, 103},
      {"m = Viscosity(Air, T=300, P=100)", true, 136},
      {"t = T_crit(Air)", true, 334},
      {"v = v_crit(Air)", true, 334},
      {"p = Pressure(Air, T=300)", false, 201},
      {"h = Enthalpy(Air, P=100)", true, 109},
      {"h = Enthalpy(Air, T=300, P=100)", true, 102},
      {"s = Entropy(Air, T=300)", true, 107},
      {"s = Entropy(Air, T=300, s=4)", true, 101},
      {"v = Volume(Air, P=100, P=200)", true, 107},
      {"x = SurfaceTension(Air, T=300)", false, 216},
      {"h = Enthalpy(Air, T=-5)", false, 143},
      {"T = Temperature(Air, P=-1, s=6)", false, 144},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf(std::string(kSI) + "\n" + c.equation, c.check);
    EXPECT_EQ(error.rfind("error " + std::to_string(c.code) + ":", 0), 0u) << c.equation << ": " << error;
  }
  EXPECT_EQ(ErrorOf("q = Quality(Air, T=300, P=100)", true),
            "error 103: Quality is not applicable for ideal gases.");
  EXPECT_EQ(ErrorOf("m = Viscosity(Air, T=300, P=100)", true),
            "error 136: Temperature must be the only argument (aside from the fluid name) for the "
            "ideal gas viscosity function.");
  EXPECT_EQ(ErrorOf("x = SurfaceTension(Air, T=300)", false),
            "error 216: Surface tension data are not applicable for an ideal gas substance.");
}

TEST_F(IdealGasSolve, TransportRangeWarningNamesTheBounds) {
  const auto run = Solve(std::string(kSI) + "\n$WARN ON\nmu = Viscosity(Air, T=50)\nk = Conductivity(Air, T=50)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("warning: Temperature is out of range for Viscosity of Air.  The allowable "
                            "range is 80 < T [K] < 2000. The temperature provided to this function is 50 K."),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("for Conductivity of Air.  The allowable range is 80 < T [K] < 1500."),
            std::string::npos)
      << run.output;
}

TEST_F(IdealGasSolve, DensityIsTheReciprocalOfVolume) {
  const auto run = Solve(std::string(kSI) + "\nd = Density(Air, T=300, P=100)\nv = Volume(Air, T=300, P=100)\n");
  const auto v = Values(run.output);
  EXPECT_NEAR(v.at("d") * v.at("v"), 1.0L, 1e-11L) << run.output;
}

TEST_F(IdealGasSolve, BuiltInGases) {
  ExpectRows(kSI, {
                      {"h = Enthalpy(CH4, T=298.15)", -4666.8329L, 1e-6L},
                      {"s = Entropy(N2, T=298.15, P=100)", 6.836183L, 1e-6L},
                      {"mu = Viscosity(CH4, T=300)", 1.116859E-05L, 1e-6L},
                      {"k = Conductivity(CH4, T=300)", 0.0342491L, 1e-6L},
                      {"w = AcentricFactor(H2)", 0, 0},
                      {"cp = SpecHeat(C8H18, T=298.15)", 187.7798L / 114.23L, 1e-6L},
                      {"tc = T_crit(CO2)", 304.128L, 1e-9L},
                      {"pc = P_crit(CH4)", 4599.2L, 1e-9L},
                      {"vc = v_crit(N2)", 0.003193809L, 1e-9L},
                      // SO2's reference entropy is JANAF's 248.10 kJ/kmol-K, as the other gases'.
                      {"sso2 = Entropy(SO2, T=298.15, P=100)*64.063", 248.10L, 1e-6L},
                      {"he = Enthalpy(C2H5OH, T=298.15)*46.069", -235310, 1e-9L},
                  });
  ExpectRows("$UNITS SI K kPa MOLAR",
             {
                 {"a = Enthalpy(CO2, T=500)", -385222.94L, 1e-6L},
                 {"b = Enthalpy(N2, T=500)", 5905.105L, 1e-6L},
                 {"c = Enthalpy(O2, T=1000)", 22700.17L, 1e-6L},
                 {"d = SpecHeat(N2, T=300)", 29.1772L, 1e-6L},
                 {"e = SpecHeat(C8H18, T=298.15)", 187.7798L, 1e-6L},
                 {"g = SpecHeat(C6H14, T=298.15)", 142.59L, 1e-4L},
                 {"h = Enthalpy(CH4, T=298.15)", -74870, 1e-9L},
                 {"M = MolarMass(CO2)", 44.01L, 1e-12L},
             });
}

// NIST-JANAF (Chase 1998) gives H(500) - H(298.15) = 8.305 kJ/mol for CO2.
TEST_F(IdealGasSolve, CarbonDioxideAgreesWithJanafWithinTwoTenthsOfAPercent) {
  const auto v = Values(
      Solve("$UNITS SI K kPa MOLAR\nd = Enthalpy(CO2, T=500) - Enthalpy(CO2, T=298.15)\n").output);
  EXPECT_NEAR(v.at("d") / 1000, 8.305L, 8.305L * 0.002L);
}

TEST_F(IdealGasSolve, BuiltInGasMessages) {
  EXPECT_EQ(ErrorOf("w = AcentricFactor(NO2)", false),
            "error 334: Critical properties are not available for this substance.");
  EXPECT_EQ(ErrorOf("v = v_crit(C2H5OH)", true),
            "error 334: Critical properties are not available for this substance.");
  EXPECT_EQ(ErrorOf("c = SpecHeat(C8H18, T=300, P=100)", true),
            "error 136: Temperature must be the only argument (aside from the fluid name) for the "
            "ideal gas SpecHeat function.");
}

TEST_F(IdealGasSolve, RangeWarningOnceAtRunTimeNoneAtCompileTime) {
  const std::string model = std::string(kSI) + "\n$WARN ON\nh = Enthalpy(N2, T=240)\n";
  const auto run = Solve(model);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string warning = "warning: N2" + std::string(
      " property correlations may not be accurate for temperatures outside of the range ") +
      "250<T<3500 K\n";
  const auto at = run.output.find("warning: ");
  ASSERT_NE(at, std::string::npos) << run.output;
  EXPECT_EQ(run.output.substr(at), warning);
  EXPECT_EQ(Run(std::string(kSI) + "\n$WARN ON\nh = Enthalpy(N2, T=1)\n", "--check ").output.find("warning"),
            std::string::npos);
  // Inside its range C2H5OH warns of nothing; below it, with its own text.
  EXPECT_EQ(Solve(std::string(kSI) + "\n$WARN ON\nh = Enthalpy(C2H5OH, T=300)\n").output.find("warning"), std::string::npos);
  EXPECT_NE(Solve(std::string(kSI) + "\n$WARN ON\nh = Enthalpy(C2H5OH, T=260)\n")
                .output.find("C2H5OH property correlations may not be accurate for temperatures "
                             "outside of the range 270 K < T < 1000 K."),
            std::string::npos);
}

TEST_F(IdealGasSolve, StringNamedSubstanceRebinds) {
  const std::string model = std::string(kSI) +
                            "\nS$ = 'N2'\nh1 = Enthalpy(S$, T=500)\nR$ = 'O2'\nh2 = Enthalpy(R$, T=500)\n"
                            "hn = Enthalpy(N2, T=500)\nho = Enthalpy(O2, T=500)\n";
  const auto run = Solve(model);
  ASSERT_EQ(run.status, 0) << run.output;
  const auto v = Values(run.output);
  EXPECT_EQ(v.at("h1"), v.at("hn"));
  EXPECT_EQ(v.at("h2"), v.at("ho"));
  EXPECT_NE(v.at("h1"), v.at("h2"));
  EXPECT_EQ(ErrorOf("S$ = 'XYZ'\nh = Enthalpy(S$, T=300)", false),
            "error 29: XYZ is not a recognized substance name.");
}

// The units a property result takes come from the property called, whatever
// the words of the equation: a name holding CP or CV once gave every such
// result the units of a specific heat.
TEST_F(IdealGasSolve, PropertyResultsTakeTheUnitsOfThePropertyCalled) {
  const char* const model =
      "cp = MolarMass(Air)\n"
      "Tcrit_cp = T_crit(R134a)\n"
      "Pc_cv = P_crit(R134a)\n"
      "speed_cv = SoundSpeed(Air, T=500)\n"
      "beta_cp = VolExpCoef(Air, T=500)\n"
      "Pr_cp = Prandtl(Air, T=500)\n"
      "visc = Viscosity(Air, T=500)\n"
      "c = Cp(Air, T=500)\n"
      "mm = MolarMass(Air) {[g/mol]}\n";
  const struct {
    const char* units;
    std::map<std::string, std::string> expected;
  } systems[] = {
      {"$UNITS SI K kPa MASS",
       {{"cp", "kg/kmol"}, {"Tcrit_cp", "K"}, {"Pc_cv", "kPa"}, {"speed_cv", "m/s"},
        {"beta_cp", "1/K"}, {"Pr_cp", ""}, {"visc", "kg/m-s"}, {"c", "kJ/kg-K"},
        {"mm", "g/mol"}}},
      {"$UNITS ENG F psia MASS",
       {{"cp", "lb_m/lbmol"}, {"Tcrit_cp", "F"}, {"Pc_cv", "psia"}, {"speed_cv", "ft/s"},
        {"beta_cp", "1/R"}, {"Pr_cp", ""}, {"visc", "lb_m/ft-hr"}, {"c", "Btu/lb_m-R"},
        {"mm", "g/mol"}}},
  };
  for (const auto& system : systems) {
    SCOPED_TRACE(system.units);
    const auto run = Solve(std::string(system.units) + "\n" + model);
    ASSERT_EQ(run.status, 0) << run.output;
    std::map<std::string, std::string> units;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t first = line.find('\t'), second = line.find('\t', first + 1);
      if (second != std::string::npos)
        units[line.substr(0, first)] = line.substr(second + 1);
    }
    EXPECT_EQ(units, system.expected) << run.output;
  }
}

// User gases registered from ".IDG" files of the program folder's USERLIB.
class UserGasSolve : public IdealGasSolve {
 protected:
  std::string WithGases(std::vector<const char*> files = {"CONSTCP.IDG", "SHORT.IDG", "ZEROTAU.IDG"}) {
    namespace fs = std::filesystem;
    const fs::path program = dir_ / "program";
    const fs::path stock = fs::path(KYV_SOLVE).parent_path();
    fs::create_directories(program / "USERLIB");
    for (const char* name : {"KYV.DFT", "UNITS.TXT", "Constants.txt"})
      if (fs::exists(stock / name))
        fs::copy_file(stock / name, program / name, fs::copy_options::overwrite_existing);
    for (const char* name : files)
      fs::copy_file(fs::path(KYV_TEST_FIXTURES) / "idealgas" / name, program / "USERLIB" / name,
                    fs::copy_options::overwrite_existing);
    return "--program-dir " + program.string() + " ";
  }
  std::string UserLib(const std::string& name) const {
    return (dir_ / "program" / "USERLIB" / name).string();
  }
  void WriteUserLib(const std::string& name, const std::string& text) const {
    std::ofstream(UserLib(name), std::ios::binary) << text;
  }
  static std::string ConstCp() {
    std::ifstream in(std::filesystem::path(KYV_TEST_FIXTURES) / "idealgas" / "CONSTCP.IDG",
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(UserGasSolve, ConstantSpecificHeatFileWithRemarks) {
  const std::string options = WithGases();
  const auto run = Run("$UNITS SI K kPa MOLAR\n"
                       "cp = SpecHeat(ConstCp, T=500)\n"
                       "dh = Enthalpy(ConstCp, T=500) - Enthalpy(ConstCp, T=300)\n"
                       "ds = Entropy(ConstCp, T=500, P=100) - Entropy(ConstCp, T=300, P=100)\n"
                       "h0 = Enthalpy(ConstCp, T=300)\n"
                       "s0 = Entropy(ConstCp, T=300, P=100)\n"
                       "mu = Viscosity(ConstCp, T=500)\n"
                       "tc = T_crit(ConstCp)\n"
                       "M = MolarMass(ConstCp)\n",
                       options);
  ASSERT_EQ(run.status, 0) << run.output;
  const auto v = Values(run.output);
  EXPECT_NEAR(v.at("cp"), 29.1L, 1e-9L);
  EXPECT_NEAR(v.at("dh"), 29.1L * 200, 1e-7L);
  EXPECT_NEAR(v.at("ds"), 29.1L * std::log(500.0L / 300.0L), 1e-9L);
  EXPECT_NEAR(v.at("h0"), 1000, 1e-9L);
  EXPECT_NEAR(v.at("s0"), 200, 1e-9L);
  EXPECT_NEAR(v.at("mu"), 1e-5L, 1e-15L);
  EXPECT_NEAR(v.at("tc"), 400, 1e-9L);
  EXPECT_NEAR(v.at("M"), 28, 1e-12L);
}

TEST_F(UserGasSolve, FilesThatCannotBeReadNameTheirLine) {
  const std::string options = WithGases();
  const struct {
    const char* equation;
    std::string error;
  } cases[] = {
      {"h = Enthalpy(Short, T=300)",
       "error 336: Error in reading " + UserLib("SHORT.IDG") + " on line 16."},
      {"h = Enthalpy(ZeroTau, T=300)", "error 336: Error in reading " + UserLib("ZEROTAU.IDG") + " on line 3."},
  };
  for (const auto& c : cases) {
    const auto run = Run(std::string(c.equation) + "\n", options);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(c.error), std::string::npos) << run.output;
  }
}

// A file cut short once read its missing values as 0: cut after its
// reference pressure it gave s = 0.634 kJ/kg-K for 7.777 and a viscosity of
// 0. It is refused at the last line it holds (blank lines counted), naming
// the file; critical data, once begun, are due in full.
TEST_F(UserGasSolve, AFileCutShortIsRefusedNamingTheFileAndItsLastLine) {
  const std::string options = WithGases({});
  const struct {
    std::size_t lines;  // of the file, the blank line among the pairs counted
    const char* tail;   // added after them
    const char* last;
  } cases[] = {{1, "", "1"}, {5, "", "5"}, {11, "", "10"},   {16, "", "16"},
               {18, "", "18"}, {37, "", "37"}, {38, "400 5000\n", "39"},
               {38, "400\n5000\n0.003\n", "41"}};
  for (const auto& c : cases) {
    std::istringstream full(ConstCp());
    std::string text;
    std::string line;
    for (std::size_t n = 0; n < c.lines && std::getline(full, line); ++n) text += line + "\n";
    WriteUserLib("CUT.IDG", "Cut" + text + c.tail);
    const auto run = Run("$UNITS SI K kPa MASS\ns = Entropy(CutConstCp, T=300, P=100)\n", options);
    EXPECT_NE(run.status, 0) << c.lines;
    EXPECT_NE(run.output.find("error 336: Error in reading " + UserLib("CUT.IDG") + " on line " +
                              c.last + ".\n"),
              std::string::npos)
        << c.lines << "\n" << run.output;
  }
  // Without critical data, or with all four, the file is whole.
  for (const char* tail : {"", "400 5000 0.003 0.1\n"}) {
    std::istringstream full(ConstCp());
    std::string text;
    std::string line;
    for (std::size_t n = 0; n < 38 && std::getline(full, line); ++n) text += line + "\n";
    WriteUserLib("CUT.IDG", "Cut" + text + tail);
    const auto run = Run("$UNITS SI K kPa MOLAR\ns = Entropy(CutConstCp, T=300, P=100)\n", options);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NEAR(Values(run.output).at("s"), 200, 1e-9L);
  }
}

// An editor's byte-order mark before the first line is no part of the name.
TEST_F(UserGasSolve, AByteOrderMarkIsNoPartOfTheName) {
  const std::string options = WithGases({});
  WriteUserLib("BOM.IDG", "\xEF\xBB\xBF" + ConstCp());
  const auto run = Run("$UNITS SI K kPa MOLAR\ns = Entropy(ConstCp, T=300, P=100)\n", options);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NEAR(Values(run.output).at("s"), 200, 1e-9L);
}

// Values no gas can have are refused when the file is read, naming the line
// and the value: once a molar mass of -28 gave cp = -1.039 and a reference
// pressure of 0 failed only in a solve.
TEST_F(UserGasSolve, ValuesNoGasCanHaveAreRefusedWithTheirLine) {
  const std::string options = WithGases({"CONSTCP.IDG", "NEGMASS.IDG", "ZEROPREF.IDG"});
  // CONSTCP.IDG with a word for its viscosity c3 (line 26, below the blank
  // line 11), and with a pair broken over two lines.
  const auto lines = [&](int from, int to) {
    std::istringstream full(ConstCp());
    std::string text, line;
    for (int n = 1; std::getline(full, line); ++n)
      if (n >= from && n <= to) text += line + "\n";
    return text;
  };
  WriteUserLib("WORD.IDG", "Word" + lines(1, 25) + "c3\n" + lines(27, 39));
  WriteUserLib("PAIR.IDG", "Pair" + lines(1, 5) + "29.1\n0\n" + lines(7, 39));
  const struct {
    const char* equation;
    std::string error;
  } cases[] = {
      {"c = Cp(NegMass, T=300)",
       "error 336: Error in reading " + UserLib("NEGMASS.IDG") + " on line 2: molar mass -28."},
      {"s = Entropy(ZeroPRef, T=300, P=100)",
       "error 336: Error in reading " + UserLib("ZEROPREF.IDG") + " on line 17: reference pressure 0."},
      {"c = Cp(WordConstCp, T=300)", "error 336: Error in reading " + UserLib("WORD.IDG") + " on line 26."},
      {"c = Cp(PairConstCp, T=300)", "error 336: Error in reading " + UserLib("PAIR.IDG") + " on line 6."},
  };
  for (const auto& c : cases) {
    const auto run = Run("$UNITS SI K kPa MASS\n" + std::string(c.equation) + "\n", options);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(c.error), std::string::npos) << c.equation << "\n" << run.output;
  }
}

// A line lost, or broken in pieces, once moved every value after it to
// another's place: with the reference temperature's line deleted the file
// read the critical temperature as its last conductivity coefficient and
// opened without critical data. Each line holds its own count of values, a
// remark after them begins with no number, and nothing is left over.
TEST_F(UserGasSolve, ALineLostOrBrokenInPiecesIsRefusedAtItsLine) {
  const std::string options = WithGases({});
  const auto lines = [&](int from, int to) {
    std::istringstream full(ConstCp());
    std::string text, line;
    for (int n = 1; std::getline(full, line); ++n)
      if (n >= from && n <= to) text += line + "\n";
    return text;
  };
  const struct {
    std::string text;
    const char* refusal;  // the line and what follows it, or nothing for a whole file
  } cases[] = {
      {lines(1, 16) + lines(18, 38) + "\n\n" + lines(39, 39), "40."},
      {lines(1, 1) + "28.0 29  molar mass\n" + lines(3, 39), "2."},
      {lines(1, 5) + "29.1 0 0\n" + lines(7, 39), "6."},
      {lines(1, 23) + "1\n000\n" + lines(25, 39), "40."},
      {lines(1, 38) + "400\n 5000 0.00\n3 0.1   critical data\n", "40: critical volume 0."},
      {lines(1, 37) + "400\n 5000 0.003 0.1\n   critical data\n", "40."},
      {lines(1, 38) + "0 5000 0.003 0.1\n", "39."},
      {lines(1, 38) + "400 5000 0.003 0.1\n0.1\n", "40."},
      {lines(1, 38) + "0 0 0 0   none\n", ""},
      {lines(1, 38) + "400\n5000\n0.003\n0.1\n", ""},
  };
  for (const auto& c : cases) {
    WriteUserLib("CUT.IDG", "Cut" + c.text);
    const auto run = Run("$UNITS SI K kPa MOLAR\ns = Entropy(CutConstCp, T=300, P=100)\n", options);
    if (*c.refusal) {
      EXPECT_NE(run.status, 0) << c.text;
      EXPECT_NE(run.output.find("error 336: Error in reading " + UserLib("CUT.IDG") + " on line " + c.refusal +
                                "\n"),
                std::string::npos)
          << c.text << run.output;
    } else {
      ASSERT_EQ(run.status, 0) << c.text << run.output;
      EXPECT_NEAR(Values(run.output).at("s"), 200, 1e-9L);
    }
  }
}

// A pressure at or below zero is no state of any gas.
TEST_F(IdealGasSolve, NoStateAtZeroOrNegativePressure) {
  for (const char* call : {"v = Volume(Air, T=298.15, P=-10)", "v = Volume(Air, T=298.15, P=0)",
                           "s = Entropy(N2, T=298.15, P=-1)", "f = Fugacity(Air, T=298.15, P=-10)",
                           "t = Temperature(CO2, P=0, s=5)"})
    EXPECT_EQ(ErrorOf(std::string(kSI) + "\n" + call, false),
              "error 144: The absolute pressure supplied to this property function is negative.")
        << call;
}

// A solve in kelvin from the default guess of 1 K passes through states a
// few kelvin above zero on its way: there a gas's correlation answers, with
// its range warning, rather than stop the solve (each once refused below
// 10 K and the solve stopped at its guess).
TEST_F(IdealGasSolve, SolvesForTheTemperatureFromTheDefaultGuess) {
  for (const char* gas : {"O2", "CH4", "H2O", "CO", "C2H6"}) {
    SCOPED_TRACE(gas);
    const std::string model = std::string(kSI) + "\nh = Enthalpy(" + gas + ", T=400)\nh = Enthalpy(" + gas +
                              ", T=T)\n";
    const auto run = Solve(model);
    ASSERT_EQ(run.status, 0) << run.output;
    // To the default stop criteria on the residuals (h changes 1 kJ/kg a kelvin).
    EXPECT_NEAR(Values(run.output).at("T"), 400.0L, 5e-3L);
  }
  const auto run = Solve(std::string(kSI) + "\nh = 50\nh = Enthalpy(AirH2O, T=T, P=101.3, R=0.5)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NEAR(Values(run.output).at("T"), 298.0178L, 1e-3L);
}

// Entropy with P or v typed where cp grows with T, away from the constant-cp
// start: a hot thin CH4 stopped with a logarithm of a number <= 0, and Air
// at 14.65 K (the correlation extrapolated, with its warning) as below 10 K.
TEST_F(IdealGasSolve, TemperatureOfAnEntropyFarFromTheStart) {
  const auto run = Solve("$UNITS SI C kPa MASS\n"
                         "t1 = Temperature(CH4, s=19.0952801219, v=639.909632428)\n"
                         "t2 = Temperature(Air, P=100, s=-999.137502677)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  EXPECT_NEAR(values.at("t1"), 1040.27L, 1e-2L);
  EXPECT_NEAR(values.at("t2"), -258.65L, 1e-6L);
}

}  // namespace
}  // namespace kyv
