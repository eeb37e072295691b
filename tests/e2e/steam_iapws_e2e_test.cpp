// Steam_IAPWS solved end to end through kyv-solve: the published check
// values of IAPWS R6-95(2018) reached through the property functions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/property_rows.h"

namespace kyv {
namespace {

using testing::kSI;

class SteamIAPWSSolve : public testing::PropertyRowsTest {};

// Table 7 of the release, (T, v) inputs with v = 1/rho. The type's R/M lies
// 3.4 ppm above the release's, hence 2E-5 on P and s.
TEST_F(SteamIAPWSSolve, Table7ThroughThePropertyFunctions) {
  ExpectRows(kSI, {{"p1 = Pressure(Steam_IAPWS, T=300, v=1/996.556)", 99.2418352L, 2e-5L},
                   {"p2 = Pressure(Steam_IAPWS, T=500, v=1/0.435)", 99.9679423L, 2e-5L},
                   {"p3 = Pressure(Steam_IAPWS, T=500, v=1/4.532)", 999.938125L, 2e-5L},
                   {"p4 = Pressure(Steam_IAPWS, T=900, v=1/52.615)", 20000.0690L, 2e-5L},
                   {"s1 = Entropy(Steam_IAPWS, T=300, v=1/996.556)", 0.393062643L, 2e-5L},
                   {"s2 = Entropy(Steam_IAPWS, T=500, v=1/0.435)", 7.94488271L, 2e-5L},
                   {"s3 = Entropy(Steam_IAPWS, T=500, v=1/4.532)", 6.82502725L, 2e-5L},
                   {"s4 = Entropy(Steam_IAPWS, T=900, v=1/52.615)", 6.59070225L, 2e-5L},
                   // The same states back from (T, P).
                   {"v1 = Volume(Steam_IAPWS, T=300, P=p1)", 1 / 996.556L, 1e-6L},
                   {"v4 = Volume(Steam_IAPWS, T=900, P=p4)", 1 / 52.615L, 1e-6L},
                   // Table 8 at 625 K: the equation's own phase equilibrium.
                   {"p5 = Pressure(Steam_IAPWS, T=625, x=0)", 16908.2693L, 2e-5L}});
}

// The saturated ends are IAPWS-95's own phase equilibrium (Table 8 of the
// release, densities to its 9 digits), not the auxiliary equations, which
// lie 1E-4 off in the densities at 625 K; and a liquid 1.2 % above the
// saturation pressure, given by (T, v) typed as a user copies it, is that
// liquid (IAPWS-95: 2737.45 kPa), not the saturated liquid at 2704.27 kPa.
TEST_F(SteamIAPWSSolve, SaturatedEndsAreTheEquationsOwn) {
  ExpectRows(kSI, {{"rl1 = 1/Volume(Steam_IAPWS, T=450, x=0)", 890.34125L, 1e-8L},
                   {"rv1 = 1/Volume(Steam_IAPWS, T=450, x=1)", 4.8120036L, 1e-7L},
                   {"rl2 = 1/Volume(Steam_IAPWS, T=625, x=0)", 567.090385L, 1e-8L},
                   {"rv2 = 1/Volume(Steam_IAPWS, T=625, x=1)", 118.29028L, 1e-7L}});
  ExpectRows("$UNITS SI C kPa MASS",
             {{"p = Pressure(Steam_IAPWS, T=228.16480477496964, v=0.00120539711408)", 2737.45L, 1e-5L},
              {"x = Quality(Steam_IAPWS, T=228.16480477496964, v=0.00120539711408)", -100, -1e-12L}});
}

// Table 7 again: the type's own cv at 1E-7; the speed of sound comes from
// the solver's difference quotients, hence 1E-3.
TEST_F(SteamIAPWSSolve, Table7HeatCapacityAndSoundSpeed) {
  ExpectRows(kSI, {{"cv1 = Cv(Steam_IAPWS, T=300, v=1/996.556)", 4.13018112L, 1e-7L},
                   {"cv2 = Cv(Steam_IAPWS, T=500, v=1/0.435)", 1.50817541L, 1e-7L},
                   {"cv3 = Cv(Steam_IAPWS, T=500, v=1/4.532)", 1.66991025L, 1e-7L},
                   {"cv4 = Cv(Steam_IAPWS, T=900, v=1/52.615)", 1.93510526L, 1e-7L},
                   {"w1 = SoundSpeed(Steam_IAPWS, T=300, v=1/996.556)", 1501.51914L, 1e-3L},
                   {"w2 = SoundSpeed(Steam_IAPWS, T=500, v=1/0.435)", 548.314253L, 1e-3L},
                   {"w3 = SoundSpeed(Steam_IAPWS, T=500, v=1/4.532)", 535.739001L, 1e-3L},
                   {"w4 = SoundSpeed(Steam_IAPWS, T=900, v=1/52.615)", 698.445674L, 1e-3L}});
}

// IAPS 1985 transport on the IAPWS-95 density (values of
// shared/data/iaps85_transport.txt at 0.2 %) and the IAPWS 1994 surface
// tension, which ends at 0 at the critical temperature.
TEST_F(SteamIAPWSSolve, TransportAndSurfaceTension) {
  ExpectRows(kSI, {{"mu1 = Viscosity(Steam_IAPWS, T=373.15, P=1000)", 281.983E-6L, 2e-3L},
                   {"k1 = Conductivity(Steam_IAPWS, T=373.15, P=1000)", 0.67958L, 2e-3L},
                   {"mu2 = Viscosity(Steam_IAPWS, T=500, P=100)", 17.2696E-6L, 2e-3L},
                   {"k2 = Conductivity(Steam_IAPWS, T=500, P=100)", 0.03586L, 2e-3L},
                   {"sigma1 = SurfaceTension(Steam_IAPWS, T=647.096)", 0, -1e-15L},
                   // IAPWS R1-76(2014), 100 C: 58.91 mN/m.
                   {"sigma2 = SurfaceTension(Steam_IAPWS, T=373.15)", 0.05891L, 1e-3L},
                   // A gas at low pressure: its fugacity is close to P.
                   {"f1 = Fugacity(Steam_IAPWS, T=500, P=100)", 99.59L, 1e-3L}});
}

// On a molar basis h, u, s and v are per kmol in and out; T and P are not.
TEST_F(SteamIAPWSSolve, MolarBasisScalesByTheMolarMass) {
  ExpectRows("$UNITS SI K kPa MOLAR",
             {{"v = Volume(Steam_IAPWS, T=900, P=20000)", 18.015268L / 52.615L, 2e-5L},
              {"s = Entropy(Steam_IAPWS, T=900, P=20000)", 6.59070225L * 18.015268L, 2e-5L},
              {"t = Temperature(Steam_IAPWS, P=20000, s=s)", 900, 1e-8L},
              {"p = Pressure(Steam_IAPWS, h=Enthalpy(Steam_IAPWS, T=900, P=20000), v=v)", 20000,
               1e-6L},
              {"vc = V_crit(Steam_IAPWS)", 18.015268L / 322, 1e-12L}});
}

// The refusals a user meets, with the values they show.
TEST_F(SteamIAPWSSolve, Refusals) {
  const std::string pre = std::string(kSI) + "\na = ";
  struct Case {
    const char* call;
    const char* error;
  };
  const Case cases[] = {
      {"SpecHeat(Steam_IAPWS, T=400, x=0.5)",
       "error 214: SpecHeat can not be determined for a two-phase state with a quality of 0.5."},
      {"Cv(Steam_IAPWS, T=400, x=0.25)",
       "error 214: Cv can not be determined for a two-phase state with a quality of 0.25."},
      {"Viscosity(Steam_IAPWS, T=400, x=0.5)",
       "error 214: Viscosity can not be determined for a two-phase state with a quality of 0.5."},
      {"Conductivity(Steam_IAPWS, P=100, x=0.123456)",
       "error 214: Conductivity can not be determined for a two-phase state with a quality of "
       "0.1235."},
      {"SurfaceTension(Steam_IAPWS, T=647.1)",
       "error 137: Temperature is out of range.  The allowable range is 273.15 K < T < 647.09 K. "
       "The temperature provided to this function is 647.1 K."},
      {"Pressure(Steam_IAPWS, T=700, x=0.5)",
       "error 209: The temperature or pressure is above the critical point.  A two-phase "
       "condition can not exist. "},
      {"Enthalpy(Steam_IAPWS, T=400, P=1E7)",
       "error 140: Pressure is out of range.  The allowable range is 0 < P [kPa] < 1000000."}};
  for (const Case& c : cases) EXPECT_EQ(FirstError(pre + c.call), c.error) << c.call;
}

}  // namespace
}  // namespace kyv
