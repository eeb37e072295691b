// The reference-equation fluids: their coefficient tables against the data
// files, their equations against the publications' saturation tables, their
// ancillary equations and single-phase states.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/errors.h"
#include "substances/realfluids/highaccuracy/air_ha.h"
#include "substances/realfluids/highaccuracy/ammonia.h"
#include "substances/realfluids/highaccuracy/argon.h"
#include "substances/realfluids/highaccuracy/co2.h"
#include "substances/realfluids/highaccuracy/ethane.h"
#include "substances/realfluids/highaccuracy/helium.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"
#include "substances/realfluids/highaccuracy/methane.h"
#include "substances/realfluids/highaccuracy/nitrogen.h"
#include "substances/realfluids/highaccuracy/oxygen.h"
#include "support/maxwell.h"

namespace kyv {
namespace {

template <class TFluid>
THighAccuracyFluid& Fluid() {
  static TFluid fluid;
  return fluid;
}

const std::string kDataDir = std::string(KYV_TEST_FIXTURES) + "/../../resources/data/";

struct TFluidCase {
  const char* name;
  THighAccuracyFluid& (*model)();
  const TResidualEquation& (*equation)();
  const char* file;
};
const TFluidCase kFluids[] = {
    {"Ammonia", &Fluid<TAmmoniaHA>, &AmmoniaResidualEquation, "ammonia_tillner_roth_1993.txt"},
    {"Methane", &Fluid<TMethane>, &MethaneResidualEquation, "methane_setzmann_wagner_1991.txt"},
    {"Helium", &Fluid<THelium>, &HeliumResidualEquation, "helium_mccarty_arp_1990.txt"},
    {"Nitrogen", &Fluid<TNitrogen>, &NitrogenResidualEquation, "nitrogen_jacobsen_1986.txt"},
    {"Argon", &Fluid<TArgon>, &ArgonResidualEquation, "argon_tegeler_1999.txt"},
    {"Oxygen", &Fluid<TOxygen>, &OxygenResidualEquation, "oxygen_schmidt_wagner_1985.txt"},
    {"Ethane", &Fluid<TEthane>, &EthaneResidualEquation, "ethane_friend_1991.txt"},
    {"Air_ha", &Fluid<TAirHA>, &AirResidualEquation, "air_lemmon_2000.txt"},
    {"CarbonDioxide", &Fluid<TCarbonDioxide>, &CarbonDioxideResidualEquation,
     "co2_span_wagner_1996.txt"},
};

// Every row of the data file, in order, equals the code's row: form,
// coefficient and every exponent and parameter, to the last bit.
TEST(ReferenceFluids, CoefficientTablesMatchDataFiles) {
  for (const TFluidCase& fc : kFluids) {
    std::ifstream in(kDataDir + fc.file);
    ASSERT_TRUE(in) << fc.file;
    const auto rows = fc.equation().Rows();
    size_t i = 0;
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream ls(line);
      std::string form, num;
      ls >> form >> num;
      if (form == "MBWR") continue;
      ASSERT_LT(i, rows.size()) << fc.name << " has fewer rows than " << fc.file;
      const TResidualRow& r = rows[i];
      std::vector<long double> v;
      for (std::string w; ls >> w;) v.push_back(std::strtold(w.c_str(), nullptr));
      const std::string at = std::string(fc.name) + " term " + num;
      EXPECT_EQ(r.n, v[0]) << at;
      if (form == "POL" || form == "EXP") {
        EXPECT_EQ(r.Form, form == "POL" ? TTermForm::Poly : TTermForm::Exp) << at;
        EXPECT_EQ(r.t, v[1]) << at;
        EXPECT_EQ(r.d, v[2]) << at;
        if (form == "EXP") {
          EXPECT_EQ(r.c, v[3]) << at;
        }
      } else if (form == "GAU") {
        EXPECT_EQ(r.Form, TTermForm::Gauss) << at;
        const long double want[] = {r.n, r.t, static_cast<long double>(r.d), r.alpha, r.beta,
                                    r.gamma, r.eps};
        for (int k = 1; k < 7; ++k) EXPECT_EQ(want[k], v[k]) << at << " column " << k;
      } else if (form == "NA") {
        EXPECT_EQ(r.Form, TTermForm::NonAnalytic) << at;
        const long double want[] = {r.n, r.a, r.b, r.beta, r.A, r.B, r.C, r.D};
        for (int k = 1; k < 8; ++k) EXPECT_EQ(want[k], v[k]) << at << " column " << k;
      } else if (form == "HE1") {
        EXPECT_EQ(r.Form, TTermForm::Helium) << at;
        EXPECT_EQ(r.t, v[1]) << at;
      } else {
        ADD_FAILURE() << at << ": unknown form " << form;
      }
      ++i;
    }
    EXPECT_EQ(i, rows.size()) << fc.name;
  }
}

// The analytic derivatives of every fluid's two parts agree with difference
// quotients, near the critical point included (CO2's non-analytic terms).
TEST(ReferenceFluids, DerivativesAgreeWithDifferences) {
  const long double points[][2] = {{1.3L, 0.2L}, {1.05L, 2.4L}, {0.6L, 1.1L}, {1.01L, 1.02L}};
  for (const TFluidCase& fc : kFluids) {
    THighAccuracyFluid& f = fc.model();
    auto residual = [&](long double tau, long double delta) {
      return fc.equation().Evaluate(tau, delta, TPhiSelect::All());
    };
    auto ideal = [&](long double tau, long double delta) {
      return f.IdealParts(tau, delta, TPhiSelect::All());
    };
    for (const auto& p : points) {
      const long double tau = p[0], delta = p[1], h = 1e-6L;
      for (int which = 0; which < 2; ++which) {
        auto part = [&](long double t, long double d) {
          return which == 0 ? ideal(t, d) : residual(t, d);
        };
        const TPhiResult a = part(tau, delta);
        const TPhiResult dp = part(tau, delta + h), dm = part(tau, delta - h);
        const TPhiResult tp = part(tau + h, delta), tm = part(tau - h, delta);
        const std::string at = std::string(fc.name) + (which ? " residual" : " ideal") +
                               " tau " + std::to_string((double)tau) + " delta " +
                               std::to_string((double)delta);
        auto near = [&](long double got, long double want, double tol, const char* what) {
          EXPECT_NEAR((double)got, (double)want, tol * (1 + std::fabs((double)want)))
              << at << " " << what;
        };
        near(a.D, (dp.Value - dm.Value) / (2 * h), 1e-8, "D");
        near(a.T, (tp.Value - tm.Value) / (2 * h), 1e-8, "T");
        near(a.DD, (dp.D - dm.D) / (2 * h), 1e-7, "DD");
        near(a.TT, (tp.T - tm.T) / (2 * h), 1e-7, "TT");
        near(a.DT, (tp.D - tm.D) / (2 * h), 1e-7, "DT");
      }
    }
  }
}

// Each evaluator fills exactly the derivatives asked for.
TEST(ReferenceFluids, UnselectedDerivativesStayZero) {
  for (const TFluidCase& fc : kFluids) {
    TPhiSelect sel;
    sel.DT = true;
    const TPhiResult r = fc.equation().Evaluate(0.9L, 1.2L, sel);
    EXPECT_NE(r.DT, 0.0L) << fc.name;
    for (long double v : {r.Value, r.D, r.DD, r.T, r.TT}) EXPECT_EQ(v, 0.0L) << fc.name;
  }
}

// Argon's first derivatives of the residual part are the base type's central
// differences of the value with 0.1 % steps, in its slots and in the
// engine's one-pass calls alike.
TEST(ReferenceFluids, ArgonFirstDerivativesAreCentralDifferences) {
  THighAccuracyFluid& argon = Fluid<TArgon>();
  const long double tau = 1.1L, delta = 1.7L;
  const TPhiResult r = argon.ResidualParts(tau, delta, TPhiSelect::All());
  EXPECT_EQ(r.D, argon.PhiResidualDelta(tau, delta));
  EXPECT_EQ(r.T, argon.PhiResidualTau(tau, delta));
  const auto phi = [&](long double t, long double d) { return argon.PhiResidual(t, d); };
  const long double d = (phi(tau, 1.001L * delta) - phi(tau, 0.999L * delta)) / (0.002L * delta);
  const long double t = (phi(1.001L * tau, delta) - phi(0.999L * tau, delta)) / (0.002L * tau);
  EXPECT_NEAR((double)r.D, (double)d, 1e-14);
  EXPECT_NEAR((double)r.T, (double)t, 1e-14);
  // Not the analytic derivatives: those differ at the 1E-6 level.
  EXPECT_NE(r.D, ArgonResidualEquation().Evaluate(tau, delta, TPhiSelect::All()).D);
}

// The published saturation tables, through the Maxwell construction on each
// equation, to one unit of the last digit given; pressures of the fluids
// whose R/M differs from the publication's within 3E-5 relative. Pressures
// in kPa, densities in kg/m3; a zero is not checked.
struct TMaxwellRow {
  THighAccuracyFluid& (*model)();
  double T;
  double p, p_tol;  // p_tol < 1E-3: relative
  double rho_l, rho_l_tol, rho_v, rho_v_tol;
};
TEST(ReferenceFluids, MaxwellAgainstPublications) {
  const double N2 = nitrogen::kMolWeight, O2 = oxygen::kMolWeight, C2 = ethane::kMolWeight,
               He = helium::kMolWeight;
  const TMaxwellRow rows[] = {
      // Tillner-Roth et al. 1993
      {&Fluid<TAmmoniaHA>, 223.15, 40.8364, 3e-5, 702.086, 0.001, 0.380554, 1e-6},
      {&Fluid<TAmmoniaHA>, 323.15, 2034.03, 3e-5, 0, 0, 0, 0},
      {&Fluid<TAmmoniaHA>, 373.15, 6255.27, 3e-5, 456.634, 0.001, 0, 0},
      // Setzmann and Wagner 1991, Table 39
      {&Fluid<TMethane>, 100, 34.3755, 3e-5, 438.885, 0.001, 0.674567, 1e-6},
      // Tegeler et al. 1999, Table 33
      {&Fluid<TArgon>, 90, 133.506, 0.001, 1378.63, 0.01, 7.43616, 1e-5},
      {&Fluid<TArgon>, 120, 1213.04, 0.01, 1162.82, 0.01, 0, 0},
      // Schmidt and Wagner 1985 (mol/L)
      {&Fluid<TOxygen>, 150, 0, 0, 21.1096 * O2, 1e-4 * O2, 6.71701 * O2, 1e-5 * O2},
      // Jacobsen et al. 1986, Table 21 (mol/L)
      {&Fluid<TNitrogen>, 80, 136.984, 0.001, 28.3514 * N2, 1e-4 * N2, 0, 0},
      {&Fluid<TNitrogen>, 100, 779.168, 0.001, 0, 0, 0, 0},
      // Friend et al. 1991, Table A2 (mol/L)
      {&Fluid<TEthane>, 300, 4356.51, 3e-5, 10.084 * C2, 0.001 * C2, 0, 0},
      // Helium's own coexistence at 4.222 K lies below the ancillary's
      // 101.315 kPa (its data file: 100.533 kPa, 31.204 and 4.153 mol/L).
      {&Fluid<THelium>, 4.222, 100.533, 0.001, 31.204 * He, 0.001 * He, 4.153 * He, 0.001 * He},
      // Span and Wagner 1996, Table 34
      {&Fluid<TCarbonDioxide>, 216.592, 517.964, 3e-5, 1178.46, 0.01, 13.7609, 1e-4},
      {&Fluid<TCarbonDioxide>, 273.15, 3485.14, 3e-5, 927.43, 0.01, 97.647, 0.001},
  };
  for (const TMaxwellRow& row : rows) {
    const testing::Coexist c = testing::Maxwell(row.model(), row.T);
    const double tolp = row.p_tol < 1e-3 ? row.p * row.p_tol : row.p_tol;
    if (row.p) {
      EXPECT_NEAR((double)c.p, row.p, tolp) << row.T;
    }
    if (row.rho_l) {
      EXPECT_NEAR((double)c.rho_l, row.rho_l, row.rho_l_tol) << row.T;
    }
    if (row.rho_v) {
      EXPECT_NEAR((double)c.rho_v, row.rho_v, row.rho_v_tol) << row.T;
    }
  }
}

// Normal boiling points of the equations (Maxwell pressure 101.325 kPa);
// the fluids whose R/M differs from the publication's by up to 1.8E-5 within
// 5E-4 K.
TEST(ReferenceFluids, NormalBoilingPoints) {
  struct Row {
    THighAccuracyFluid& (*model)();
    double T, tol;
  };
  const Row rows[] = {{&Fluid<TAmmoniaHA>, 239.8236, 5e-4}, {&Fluid<TMethane>, 111.6674, 5e-4},
                      {&Fluid<TArgon>, 87.3021, 1e-4},    {&Fluid<TOxygen>, 90.1878, 1e-4},
                      {&Fluid<TNitrogen>, 77.3486, 1e-4}, {&Fluid<TEthane>, 184.5521, 5e-4}};
  for (const Row& row : rows) {
    const long double T = testing::MaxwellTemperature(row.model(), 101.325L, row.T);
    EXPECT_NEAR((double)T, row.T, row.tol);
  }
}

// Helium's converted form reproduces the MBWR pressures of its data file
// within 2.2E-7 of rho R T (rho in mol/L; the MBWR form gives bar).
TEST(ReferenceFluids, HeliumReproducesMbwrPressure) {
  const double rows[][3] = {
      {4.222, 31, 0.885238157919911}, {10, 10, 6.863590461124138}, {300, 1, 25.230923173474864}};
  THighAccuracyFluid& f = Fluid<THelium>();
  for (const auto& row : rows) {
    const long double rho = row[1] * helium::kMolWeight;
    const long double delta = rho * helium::kVc;
    TPhiSelect sel;
    sel.D = true;
    const long double rd = f.ResidualParts(helium::kTc / row[0], delta, sel).D;
    const long double rRT = rho * f.R() * row[0];
    const long double p = rRT * (1 + delta * rd) / 100;
    EXPECT_NEAR((double)p, row[2], 2.2e-7 * (double)rRT / 100) << row[0];
  }
}

// The ancillary equations (kPa, kg/m3).
TEST(ReferenceFluids, AncillaryValues) {
  struct Row {
    long double (*fn)(long double);
    double T, want, tol;
    const char* what;
  };
  const Row rows[] = {
      {&AmmoniaSatPressure, 239.82, 101.279, 0.001, "Ammonia p"},
      {&MethaneSatPressure, 111.67, 101.349, 0.001, "Methane p"},
      {&ArgonSatPressure, 87.3, 101.297, 0.001, "Argon p"},
      {&OxygenSatPressure, 90.19, 101.347, 0.001, "Oxygen p"},
      {&EthaneSatPressure, 184.57, 101.421, 0.001, "Ethane p"},
      {&HeliumSatPressure, 4.222, 101.315, 0.001, "Helium p"},
      {&NitrogenSatPressure, 77.35, 101.350, 0.001, "Nitrogen p"},
      {&CarbonDioxideSatPressure, 216.592, 517.965, 0.001, "CarbonDioxide p"},
      {&HeliumSatPressure, helium::kTc, 227.46, 0.01, "Helium p at Tc"},
      {&AmmoniaSatPressure, ammonia::kTc, 11320, 10, "Ammonia p at Tc"},
      {&AirBubblePressure, 80, 114.618, 0.001, "Air_ha bubble"},
      {&AirDewPressure, 80, 82.321, 0.001, "Air_ha dew"},
      {&AirBubblePressure, air_ha::kTc, 3785.02, 1e-9, "Air_ha bubble at Tj"},
      {&AirDewPressure, air_ha::kTc, 3785.02, 1e-9, "Air_ha dew at Tj"},
      {&AirAncillaryLiquidDensity, 80, 870.085, 0.001, "Air_ha liquid"},
      {&AirAncillaryVaporDensity, 80, 3.71183, 0.00001, "Air_ha vapour"},
      {[](long double T) { return Fluid<TAirHA>().SatLiquidDensity(T); }, 140,
       10.4477 * 28.9586, 1e-4, "Air_ha liquid above Tj"},
      {[](long double T) { return Fluid<TAirHA>().SatVaporDensity(T); }, 132.7,
       10.4477 * 28.9586, 1e-4, "Air_ha vapour above Tj"},
      // Unrefined ancillary densities at the normal boiling points.
      {&NitrogenSatLiquidDensity, 77.35, 806.5, 0.1, "Nitrogen liquid"},
      {&NitrogenSatVaporDensity, 77.35, 4.62, 0.01, "Nitrogen vapour"},
      {&OxygenSatLiquidDensity, 90.19, 1142.0, 0.1, "Oxygen liquid"},
      {&OxygenSatVaporDensity, 90.19, 4.47, 0.01, "Oxygen vapour"},
      {&EthaneSatLiquidDensity, 184.57, 543.9, 0.1, "Ethane liquid"},
      {&EthaneSatVaporDensity, 184.57, 2.06, 0.01, "Ethane vapour"},
      {&HeliumSatLiquidDensity, 4.222, 124.9, 0.1, "Helium liquid"},
      {&HeliumSatVaporDensity, 4.222, 16.87, 0.01, "Helium vapour"},
      {&MethaneSatLiquidDensity, 111.67, 422.4, 0.1, "Methane liquid"},
      {&MethaneSatVaporDensity, 111.67, 1.82, 0.01, "Methane vapour"},
      {&ArgonSatLiquidDensity, 87.3, 1395.4, 0.1, "Argon liquid"},
      {&ArgonSatVaporDensity, 87.3, 5.77, 0.01, "Argon vapour"},
      // At and above the critical temperature: the critical density.
      {&MethaneSatLiquidDensity, 190.6, 162.66, 1e-12, "Methane liquid above Tc"},
      {&HeliumSatLiquidDensity, 5.2, 17.399 * 4.0026, 1e-12, "Helium liquid above Tc"},
      {&HeliumSatVaporDensity, 5.3, 17.399 * 4.0026, 1e-9, "Helium vapour above Tc"},
  };
  for (const Row& row : rows)
    EXPECT_NEAR((double)row.fn(row.T), row.want, row.tol) << row.what << " at " << row.T;
  EXPECT_DOUBLE_EQ((double)AirSatPressure(80, 0.5),
                   (double)(AirBubblePressure(80) + AirDewPressure(80)) / 2);
}

// The refined ancillary densities lie on the equation at the ancillary
// pressure: the two-phase states the engine builds from them are consistent.
TEST(ReferenceFluids, RefinedDensitiesMeetTheAncillaryPressure) {
  struct Row {
    THighAccuracyFluid& (*model)();
    double T;
    long double (*pl)(long double);
    long double (*pv)(long double);
  };
  const Row rows[] = {{&Fluid<TAmmoniaHA>, 300, &AmmoniaSatPressure, &AmmoniaSatPressure},
                      {&Fluid<TCarbonDioxide>, 250, &CarbonDioxideSatPressure,
                       &CarbonDioxideSatPressure},
                      {&Fluid<TAirHA>, 80, &AirBubblePressure, &AirDewPressure}};
  for (const Row& row : rows) {
    THighAccuracyFluid& f = row.model();
    for (bool liquid : {true, false}) {
      const long double rho = liquid ? f.SatLiquidDensity(row.T) : f.SatVaporDensity(row.T);
      const long double delta = rho * f.CritVolume;
      TPhiSelect sel;
      sel.D = true;
      const long double rd = f.ResidualParts(f.CritTemperature / row.T, delta, sel).D;
      const long double p = rho * f.R() * row.T * (1 + delta * rd);
      const long double want = liquid ? row.pl(row.T) : row.pv(row.T);
      EXPECT_NEAR((double)p, (double)want, 0.001) << row.T << (liquid ? " liquid" : " vapour");
    }
  }
}

// Ethane's ideal part with the published Planck-Einstein temperature:
// cp0 = 77.987 J/(mol K) at 500 K (Friend et al. 1991, Table A1).
TEST(ReferenceFluids, EthaneIdealHeatCapacity) {
  TPhiSelect sel;
  sel.TT = true;
  const long double tau = ethane::kTc / 500.0L;
  const long double cp0 = ethane::kGasConstant * (1 - tau * tau * EthaneIdeal(tau, 1, sel).TT);
  EXPECT_NEAR((double)cp0, 77.987, 0.003);
}

// Single-phase states from (T, P) against the publications' tables
// (densities in mol/L, 1E-4 relative).
TEST(ReferenceFluids, SinglePhaseDensities) {
  struct Row {
    THighAccuracyFluid& (*model)();
    double T, P, rho_molar;
  };
  const Row rows[] = {
      {&Fluid<TAirHA>, 100, 101.325, 0.12449},   // Lemmon et al. 2000, Table A2
      {&Fluid<TAirHA>, 500, 200, 0.048077},
      {&Fluid<TAirHA>, 2000, 10000, 0.59094},
      {&Fluid<TNitrogen>, 64, 20, 30.9152},  // Jacobsen et al. 1986, Table 22
      {&Fluid<TEthane>, 300, 30000, 14.781},   // Friend et al. 1991, Table A3
      {&Fluid<TEthane>, 500, 10000, 2.67776},
      {&Fluid<TCarbonDioxide>, 280, 500, 9.7568 / 44.01},
      {&Fluid<TCarbonDioxide>, 480, 10000, 119.65 / 44.01},
  };
  for (const Row& row : rows) {
    THighAccuracyFluid& f = row.model();
    THelmholtzState st;
    Err.CalcErrorCode = 0;
    SolveHighAccuracyTP(f, row.T, row.P, st);
    ASSERT_EQ(Err.CalcErrorCode, 0) << row.T << " " << row.P;
    const double rho = 1.0 / (double)st.v / (double)f.MolWeight;
    EXPECT_NEAR(rho, row.rho_molar, row.rho_molar * 1e-4) << row.T << " " << row.P;
  }
}

// Carbon dioxide's cp (kJ/(kg K)) and speed of sound (m/s) from the solved
// (T, P) states (Span and Wagner 1996, Table 35), to 1E-3.
TEST(ReferenceFluids, CarbonDioxideHeatCapacityAndSoundSpeed) {
  const double rows[][4] = {{280, 500, 0.87063, 257.27}, {480, 10000, 1.1732, 328.74}};
  THighAccuracyFluid& f = Fluid<TCarbonDioxide>();
  for (const auto& row : rows) {
    THelmholtzState st;
    Err.CalcErrorCode = 0;
    SolveHighAccuracyTP(f, row[0], row[1], st);
    ASSERT_EQ(Err.CalcErrorCode, 0);
    const long double tau = f.CritTemperature / row[0], delta = f.CritVolume / st.v;
    const TPhiResult i = f.IdealParts(tau, delta, TPhiSelect::All());
    const TPhiResult r = f.ResidualParts(tau, delta, TPhiSelect::All());
    const long double tt = tau * tau * (i.TT + r.TT);
    const long double num = 1 + delta * r.D - delta * tau * r.DT;
    const long double den = 1 + 2 * delta * r.D + delta * delta * r.DD;
    const long double cp = f.R() * (-tt + num * num / den);
    const long double w = std::sqrt(1000 * f.R() * row[0] * (den - num * num / tt));
    EXPECT_NEAR((double)cp, row[2], row[2] * 1e-3) << row[0];
    EXPECT_NEAR((double)w, row[3], row[3] * 1e-3) << row[0];
  }
}

// CO2's residual part by kind: value, tau and delta derivatives, 0 for any
// other kind; finite at the critical point itself.
TEST(ReferenceFluids, CarbonDioxideResidualPart) {
  const TPhiResult r = CarbonDioxideResidual(1.02L, 0.9L, TPhiSelect::All());
  EXPECT_EQ(CarbonDioxideResidualPart(0, 1.02L, 0.9L), r.Value);
  EXPECT_EQ(CarbonDioxideResidualPart(1, 1.02L, 0.9L), r.T);
  EXPECT_EQ(CarbonDioxideResidualPart(2, 1.02L, 0.9L), r.D);
  EXPECT_EQ(CarbonDioxideResidualPart(3, 1.02L, 0.9L), 0.0L);
  const TPhiResult c = CarbonDioxideResidual(1, 1, TPhiSelect::All());
  for (long double v : {c.Value, c.D, c.DD, c.T, c.TT, c.DT}) EXPECT_TRUE(std::isfinite(v));
}

// Argon's transport correlations at zero density (300 K): 22.8347 uPa s and
// 17.8385 mW/(m K); CO2's viscosity refuses temperatures outside 200..1500 K.
TEST(ReferenceFluids, TransportCorrelations) {
  EXPECT_NEAR((double)ArgonViscosityCorrelation(0, 300) * 1e6, 22.8347, 1e-4);
  EXPECT_NEAR((double)ArgonConductivityCorrelation(0, 300) * 1e3, 17.8385, 1e-4);
  for (double T : {199.99, 1500.01}) {
    int error = 0;
    EXPECT_EQ(CarbonDioxideViscosityCorrelation(10, T, error), -999.0L) << T;
    EXPECT_EQ(error, 137) << T;
  }
  int error = 0;
  // The dilute gas at 300 K: 15.02 uPa s (Vesovic et al. 1990).
  EXPECT_NEAR((double)CarbonDioxideViscosityCorrelation(1, 300, error) * 1e6, 15.02, 0.03);
  EXPECT_GT(CarbonDioxideViscosityCorrelation(10, 1500, error), 0.0L);
  EXPECT_EQ(error, 0);
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

// The residual sums' exponential agrees with the library's to the last
// bits, and falls back to it beyond its range.
TEST(ReferenceFluids, FastExpMatchesLibrary) {
  for (long double x = -750; x < 750; x += 0.0371L)
    EXPECT_LT(std::fabs(FastExp(x) / std::exp(x) - 1), 1e-18L) << (double)x;
  for (long double x : {0.0L, -1e-30L, 1e-30L, -11100.0L, 11100.0L, 1e5L, -1e5L})
    EXPECT_EQ(FastExp(x), std::exp(x)) << (double)x;
}

}  // namespace
}  // namespace kyv
