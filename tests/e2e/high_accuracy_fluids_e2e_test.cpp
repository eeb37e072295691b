// The tabulated high-accuracy fluids through kyv-solve: every name answers
// from (T, P) with the density of its own equation, R134a gives its
// published states, and the transport a user meets.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"
#include "substances/realfluids/highaccuracy/r23_r125.h"
#include "support/maxwell_refrigerants.h"
#include "support/property_rows.h"

namespace kyv {
namespace {

using testing::kSI;

class HighAccuracyFluidsSolve : public testing::PropertyRowsTest {};

using testing::Num;

// A gas and a compressed-liquid state of every fluid, solved from (T, P) by
// the program and compared with the equation's own density at that state.
// The fluids on the engine's central differences (steps of 0.1 % in delta)
// carry their O(h^2) error into the liquid's pressure: 1E-5 for those.
TEST_F(HighAccuracyFluidsSolve, EveryFluidAnswersWithItsEquationsDensity) {
  const char* names[] = {"R134a", "R22",    "R32",        "R152a",          "R123",
                         "Propane", "Isobutane", "n-Butane", "R600",           "R23",
                         "R125",     "n-pentane", "Hydrogen",   "CarbonMonoxide", "n-Hexane",
                         "Isopentane", "RC318",   "Propylene",  "Neon",           "Ethylene",
                         "Methanol", "Xenon"};
  std::vector<std::string> equations;
  std::vector<testing::ExpectedRow> rows;
  equations.reserve(2 * std::size(names));
  int k = 0;
  for (const char* name : names) {
    const THighAccuracyFluidData& f = *FindHighAccuracyFluid(name);
    const long double Tb = test::MaxwellSaturationTemperature(f.Model, 101.325L);
    const long double Tg = 1.25L * Tb, Tl = Tb, Pl = 2000;
    const long double rhoGas = test::EquationDensity(f.Model, Tg, 101.325L, 101.325L / (f.Model.R() * Tg));
    const long double rhoLiq = test::EquationDensity(f.Model, Tl, Pl, 1.05L * test::MaxwellCoexistence(f.Model, Tb).rho_l);
    const std::string n = std::to_string(k++);
    const long double tol = f.Numeric.ResidualDelta ? 1e-5L : 1e-7L;
    equations.push_back("g" + n + " = 1/Volume(" + name + ", T=" + Num(Tg) + ", P=101.325)");
    rows.push_back({nullptr, rhoGas, tol});
    equations.push_back("l" + n + " = 1/Volume(" + name + ", T=" + Num(Tl) + ", P=" + Num(Pl) + ")");
    rows.push_back({nullptr, rhoLiq, tol});
  }
  for (size_t i = 0; i < rows.size(); ++i) rows[i].equation = equations[i].c_str();
  ExpectRows(kSI, rows);
}

// R134a: the equation's published values from (T, P), 1E-6 relative. The
// tables put saturated liquid at 0 C at 200 kJ/kg and 1 kJ/kg-K, and so do
// the program's reference states on the equation's own saturated liquid:
// h and s themselves agree to the tables' last digits.
TEST_F(HighAccuracyFluidsSolve, R134aPublishedStates) {
  ExpectRows(std::string(kSI) + "\n$REFERENCE R134a IIR\n"
                                "h1 = Enthalpy(R134a, T=300, P=100)\n"
                                "h2 = Enthalpy(R134a, T=300, P=1000)\n"
                                "s1 = Entropy(R134a, T=300, P=100)\n"
                                "s2 = Entropy(R134a, T=300, P=1000)",
             {{"rho1 = 1/Volume(R134a, T=300, P=100)", 4.173132L, 1e-6L},
              {"rho2 = 1/Volume(R134a, T=300, P=1000)", 1201.5288L, 1e-6L},
              {"dh = h1 - h2", 426.1231L - 237.1909L, 1e-6L},
              {"ds = s1 - s2", 1.906990L - 1.127834L, 1e-6L},
              {"h1iir = h1", 426.1231L, 1e-5L},
              {"s2iir = s2", 1.127834L, 1e-5L}});
}

// The refrigerants' liquid by the hard-sphere scheme, with the molar volume
// of the solved state: published values of R134a's liquid at 300 K, 3 %.
TEST_F(HighAccuracyFluidsSolve, HardSphereLiquidTransport) {
  ExpectRows(kSI, {{"mu = Viscosity(R134a, T=300, P=1000)", 1.95e-4L, 0.03L},
                   {"k = Conductivity(R134a, T=300, P=1000)", 0.0809L, 0.03L},
                   // The dilute gas from the generic correlation.
                   {"mug = Viscosity(R134a, T=300, P=100)", 1.19e-5L, 0.03L}});
}

// Methanol's viscosity is for the liquid only: vapour and two-phase states
// have no data (142, not the two-phase message 214).
TEST_F(HighAccuracyFluidsSolve, MethanolViscosity) {
  // 8.203E-6 exp(1251.4/298.15): the pressure factor is 1 at 101.3 kPa.
  ExpectRows(kSI, {{"mu = Viscosity(Methanol, T=298.15, P=101.3)", 5.455072563474685e-4L, 1e-9L}});
  const std::string pre = std::string(kSI) + "\na = ";
  for (const char* call : {"Viscosity(Methanol, T=400, P=100)", "Viscosity(Methanol, T=300, x=0.5)",
                           "Viscosity(Methanol, T=300, x=1)"})
    EXPECT_EQ(FirstError(pre + call), "error 142: Viscosity data are not available for these conditions.")
        << call;
}

// Above the critical pressure and below the critical temperature a state is
// the compressed liquid whichever pair names it: each call in a model of its
// own, so that no call is answered from the state another left.
TEST_F(HighAccuracyFluidsSolve, CompressedLiquidAbovePcFromEveryPair) {
  const char* kC = "$UNITS SI C kPa MASS";
  ExpectRows(kC, {{"x = Quality(R134a, T=50, P=20000)", -100, -1e-12L}});
  ExpectRows(kC, {{"x = Quality(R134a, P=20000, h=123.482558605)", -100, -1e-12L}});
  ExpectRows(kC, {{"x = Quality(R134a, P=20000, s=0.392426667187)", -100, -1e-12L}});
  ExpectRows(kC, {{"x = Quality(CarbonDioxide, P=20000, h=-313.228939071)", -100, -1e-12L}});
}

// The refusals a user meets with these fluids. Xenon keeps the surface
// tension limits it was built with (neon's), so every state is outside them.
TEST_F(HighAccuracyFluidsSolve, Refusals) {
  const std::string pre = std::string(kSI) + "\na = ";
  struct Case {
    const char* call;
    const char* error;
  };
  const Case cases[] = {
      {"Viscosity(Propane, T=250, x=0.5)",
       "error 214: Viscosity can not be determined for a two-phase state with a quality of 0.5."},
      {"Conductivity(R125, T=250, x=0.25)",
       "error 214: Conductivity can not be determined for a two-phase state with a quality of 0.25."},
      {"Conductivity(Isopentane, T=300, P=100)",
       "error 215: Conductivity data are not available for this substance."},
      {"SurfaceTension(Xenon, T=200)",
       "error 137: Temperature is out of range.  The allowable range is 24.55 K < T < 44.5 K. "
       "The temperature provided to this function is 200 K."}};
  for (const Case& c : cases) EXPECT_EQ(FirstError(pre + c.call), c.error) << c.call;
  // Saturated states at the strict limits of the two-phase test are computed.
  ExpectRows(kSI, {{"mu = Viscosity(Propane, T=250, x=0.001)", 9.99039828008e-05L, 1e-6L},
                   {"k = Conductivity(R23, T=250, x=0.999)", 0.0132261249522L, 1e-6L}});
}

// Own transport correlations through the program, with the density of the
// solved state: R23 below 243.91 K (negative powers of ln(T/243.91)), and the
// same SI values on a molar basis as on a mass basis.
TEST_F(HighAccuracyFluidsSolve, OwnTransportOnMassAndMolarBasis) {
  const THighAccuracyFluidData& r23 = *FindHighAccuracyFluid("R23");
  const long double rho = test::EquationDensity(r23.Model, 200, 100, 100 / (r23.Model.R() * 200));
  const long double eta = R23Viscosity(200, rho / r23.Constants.MolWeight);
  ExpectRows(kSI, {{"mu = Viscosity(R23, T=200, P=100)", eta, 1e-7L}});

  const std::string calls =
      "a = Viscosity(R23, T=200, P=100)\nb = Conductivity(R23, T=250, P=2000)\n"
      "c = Viscosity(R125, T=300, P=100)\nd = Conductivity(R125, T=250, P=2000)\n"
      "e = Viscosity(Propane, T=250, P=1000)\nf = Conductivity(Isobutane, T=300, P=100)\n"
      "g = Viscosity(R134a, T=300, P=1000)\nh = Conductivity(R134a, T=300, P=1000)\n"
      "i = Viscosity(Methanol, T=300, P=1000)\n";
  const auto mass = Solve(std::string(kSI) + "\n" + calls);
  const auto molar = Solve("$UNITS SI K kPa MOLAR\n" + calls);
  ASSERT_EQ(mass.status, 0) << mass.output;
  ASSERT_EQ(molar.status, 0) << molar.output;
  const auto vm = testing::Values(mass.output), vn = testing::Values(molar.output);
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "i"}) {
    ASSERT_TRUE(vm.count(name) && vn.count(name)) << name;
    EXPECT_NEAR(static_cast<double>(vm.at(name)), static_cast<double>(vn.at(name)),
                1e-9 * std::fabs(static_cast<double>(vm.at(name))))
        << name;
  }
}

// "R600" is another name of n-butane: the same results.
TEST_F(HighAccuracyFluidsSolve, R600IsNButane) {
  const auto run = Solve(std::string(kSI) +
                         "\na1 = Enthalpy(R600, T=300, P=100)\na2 = Enthalpy(n-Butane, T=300, P=100)\n"
                         "b1 = Viscosity(R600, T=250, P=500)\nb2 = Viscosity(n-Butane, T=250, P=500)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto v = testing::Values(run.output);
  EXPECT_EQ(v.at("a1"), v.at("a2"));
  EXPECT_EQ(v.at("b1"), v.at("b2"));
}

// Compressed liquids a few kPa above their saturation pressure: cv and the
// speed of sound are the equation's own (values of the same equations,
// within 1e-4 or half a unit of their last printed digit), and Quality
// calls them liquid. At exactly the maximum pressure the speed of sound is
// that of the state just below it.
TEST_F(HighAccuracyFluidsSolve, CompressedLiquidsKeepTheirOwnPhase) {
  ExpectRows(kSI, {
                      {"cv1 = Cv(R134a, T=213.15, P=100)", 0.81276L, 1e-4L},
                      {"w1 = SoundSpeed(R134a, T=213.15, P=100)", 903.4L, 1e-4L},
                      {"cv2 = Cv(R32, T=213.15, P=100)", 0.946L, 1e-4L},
                      {"w3 = SoundSpeed(Methane, T=103.15, P=100)", 1422, -0.5L},
                      {"w4 = SoundSpeed(Ammonia, T=233.15, P=100)", 1816, -0.5L},
                      {"w5 = SoundSpeed(Steam_IAPWS, T=373.15, P=150)", 1543.26L, 1e-5L},
                      {"x6 = Quality(Oxygen, T=74.41, P=132.45)", -100, -1e-12L},
                      {"x7 = Quality(Propane, T=199.27, P=57.92)", -100, -1e-12L},
                      {"dw8 = SoundSpeed(Methane, T=180.6, P=100000) - SoundSpeed(Methane, "
                       "T=180.6, P=99999)",
                       0, -0.05L},
                  });
}

// Dense states near the critical temperature where the density search once
// ended on the root that the equation's pressure crosses falling, beyond
// the densest liquid of the range: each volume lies with its neighbours'
// (CarbonMonoxide at 30 MPa: 0.00144952 at 131.0 K, 0.00144986 at 131.05 K;
// Hydrogen at 7094 kPa: 0.0150654 at 32.9 K, 0.0150901 at 33 K), not some
// 40 % below them.
TEST_F(HighAccuracyFluidsSolve, DenseStatesKeepTheStableRoot) {
  ExpectRows(kSI, {{"v1 = Volume(CarbonMonoxide, T=131.03238477, P=30000)", 0.00144973792146L, 1e-8L},
                   {"v2 = Volume(CarbonMonoxide, T=131.0167317, P=16689.066)", 0.00157366791081L, 1e-8L},
                   {"v3 = Volume(Hydrogen, T=33.6754, P=32000)", 0.0119383960008L, 1e-8L},
                   {"v4 = Volume(Hydrogen, T=18.6325578, P=31532.8482)", 0.0110501195325L, 1e-8L},
                   {"v5 = Volume(Hydrogen, T=32.94539634, P=7094.027073)", 0.0150765787882L, 1e-8L}});
}

// Inverse calls whose state lies outside the fluid's range stop with the
// range message, as the forward calls do; Cv and SoundSpeed keep the range
// in it; moist-air indicators reaching a fluid through a string name are
// refused.
TEST_F(HighAccuracyFluidsSolve, InverseCallsStayInTheRange) {
  const std::string pre = "$UNITS SI C kPa MASS\n";
  struct Case {
    const char* model;
    const char* error;  // the start of the message
  };
  const Case cases[] = {
      {"a = Temperature(CarbonDioxide, P=100, s=10)",
       "error 137: Temperature is out of range.  The allowable range is 216.6 < T [K] < 1100. "
       "The temperature provided to this function is 4"},
      {"a = Temperature(R134a, P=100, h=-500)",
       "error 137: Temperature is out of range.  The allowable range is 169.9 < T [K] < 455. "
       "The temperature provided to this function is "},
      {"a = Temperature(Steam_IAPWS, P=100, h=20000)",
       "error 137: Temperature is out of range.  The allowable range is 273.1 < T [K] < 5000. "},
      {"a = Temperature(R134a, P=100, v=1e-6)",
       "error 137: Temperature is out of range.  The allowable range is 169.9 < T [K] < 455. "
       "The temperature provided to this function is below 169.9 K."},
      {"a = Pressure(Nitrogen, T=20, v=1e-6)",
       "error 140: Pressure is out of range.  The allowable range is 0 < P [kPa] < 1000000."},
      {"a = Pressure(R134a, T=20, v=1e-6)",
       "error 140: Pressure is out of range.  The allowable range is 0 < P [kPa] < 70000."},
      {"a = Pressure(R744, T=20, s=50)",
       "error 140: Pressure is out of range.  The allowable range is 0 < P [kPa] < 800000."},
      {"a = Cv(R134a, T=20, P=1e7)",
       "error 140: Pressure is out of range.  The allowable range is 0 < P [kPa] < 70000."},
      {"a = SoundSpeed(R134a, T=2000, P=100)",
       "error 137: Temperature is out of range.  The allowable range is 169.9 < T [K] < 455. "
       "The temperature provided to this function is 2273 K."},
      {"a = Cv(Steam_IAPWS, T=20, P=2e6)",
       "error 140: Pressure is out of range.  The allowable range is 0 < P [kPa] < 1000000."},
      {"s$ = 'Steam_IAPWS'\nh = Enthalpy(s$, B=30, D=0.5)",
       "error 28: Improper property indicator encountered."},
      {"s$ = 'R134a'\nv = Volume(s$, T=30, D=10)",
       "error 28: Improper property indicator encountered."}};
  for (const Case& c : cases) {
    const std::string error = FirstError(pre + c.model);
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.model << "\n" << error;
  }
}

// Steam_IAPWS close to its saturation line: the phase and the values are
// IAPWS-95's (python-iapws 1.5.2; the type's R/M lies 3.5 ppm above), not
// the auxiliary saturation equations'. A liquid 0.8 % above Psat, and a
// vapour between the auxiliary Psat (245.767 kPa lies above it) and the
// formulation's own (245.769 kPa).
TEST_F(HighAccuracyFluidsSolve, SteamIAPWSNearSaturation) {
  ExpectRows("$UNITS SI C kPa MASS",
             {{"h = Enthalpy(Steam_IAPWS, T=303.745889, P=9068.4935)", 1366.1250128L, 1e-5L},
              {"s = Entropy(Steam_IAPWS, T=303.745889, P=9068.4935)", 3.2907100913L, 1e-5L},
              {"t = Temperature(Steam_IAPWS, P=9068.4935, h=h)", 303.745889L, 1e-8L},
              {"rho = Density(Steam_IAPWS, T=126.85, P=245.767)", 1.3693940637L, 1e-5L},
              {"x = Quality(Steam_IAPWS, T=126.85, P=245.767)", 100, -1e-12L}});
}

// The top of the dome as a user asks for it: s, h and v of both saturated
// phases at Tc - 0.01 2^k K, k = 0..10, in one model. Hydrogen's and
// n-Hexane's equations have their own critical point 0.25 and 1.7 K below
// CritTemperature; both lines stay monotonic up to Tc and go on without a
// step (once they turned back and jumped by 0.8 kJ/kg-K where the equation's
// coexistence ended). With the distance doubling from point to point, a
// smooth line's differences grow by a factor of 2^beta, 1.1 to 2.
// Hydrogen's vapour enthalpy peaks 10 K below Tc: it is followed to 2.56 K.
// Volumes by their logarithm: the vapour's grows tenfold towards the triple
// point.
TEST_F(HighAccuracyFluidsSolve, DomeTopIsMonotonicWithoutAStep) {
  struct Line {
    const char* name;
    const char* call;
    int x, last;
  };
  const Line lines[] = {{"sl", "Entropy", 0, 10},  {"sv", "Entropy", 1, 10},
                        {"hl", "Enthalpy", 0, 10}, {"hv", "Enthalpy", 1, 8},
                        {"vl", "Volume", 0, 10},   {"vv", "Volume", 1, 10}};
  for (const char* fluid : {"Hydrogen", "n-Hexane"}) {
    std::string model =
        std::string(kSI) + "\nTc = T_crit(" + fluid + ")\nDUPLICATE k=0,10\nT[k] = Tc - 0.01*2^k\n";
    for (const Line& line : lines)
      model += std::string(line.name) + "[k] = " + line.call + "(" + fluid +
               ", T=T[k], x=" + std::to_string(line.x) + ")\n";
    const auto run = Solve(model + "END\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto values = testing::Values(run.output);
    for (const Line& line : lines) {
      const auto at = [&](int k) {
        const long double v = values.at(std::string(line.name) + "[" + std::to_string(k) + "]");
        return *line.name == 'v' ? std::log(v) : v;
      };
      // Away from Tc the liquid's values fall and the vapour's rise.
      const long double sign = line.x == 0 ? -1 : 1;
      long double last = 0;
      for (int k = 1; k <= line.last; ++k) {
        const long double step = sign * (at(k) - at(k - 1));
        EXPECT_GT(step, 0) << fluid << " " << line.name << "[" << k << "]";
        if (k > 1) {
          EXPECT_GT(step, 0.5L * last) << fluid << " " << line.name << "[" << k << "]";
          EXPECT_LT(step, 3 * last) << fluid << " " << line.name << "[" << k << "]";
        }
        last = step;
      }
    }
  }
}

}  // namespace
}  // namespace kyv
