// Inverse property calls of the high-accuracy fluids through kyv-solve, the
// inputs typed as the program's own forward values at a state (never a
// nested call, which the last-state cache would answer): gases at low
// pressure and a liquid from (h, s), a liquid at 658 MPa from (T, h), and
// liquids just above their saturation pressure from (T, s) and (h, s).

#include <gtest/gtest.h>

#include <string>

#include "support/property_rows.h"

namespace kyv {
namespace {

class HighAccuracyInverseSolve : public testing::PropertyRowsTest {};

// Each state's h and s as Enthalpy and Entropy give them from (T, P).
TEST_F(HighAccuracyInverseSolve, EnthalpyAndEntropyGiveTheState) {
  ExpectRows(testing::kSI,
             {{"t1 = Temperature(R134a, h=398.049643336, s=1.60198779026)", 425.54L, 1e-9L},
              {"p1 = Pressure(R134a, h=398.049643336, s=1.60198779026)", 14.2285L, 1e-8L},
              {"t2 = Temperature(R32, h=478.981837978, s=2.78536946761)", 188.43L, 1e-9L},
              {"p2 = Pressure(R32, h=478.981837978, s=2.78536946761)", 4.46739L, 1e-8L},
              {"t3 = Temperature(Ammonia, h=2536.8156719, s=8.76951323988)", 695.05L, 1e-9L},
              {"p3 = Pressure(Ammonia, h=2536.8156719, s=8.76951323988)", 82.0724L, 1e-8L},
              {"t4 = Temperature(Oxygen, h=-30.5860814502, s=0.648960728357)", 264.77L, 1e-9L},
              {"p4 = Pressure(Oxygen, h=-30.5860814502, s=0.648960728357)", 5.48529L, 1e-8L},
              // R32's liquid 0.65 % above its saturation pressure at 250 K.
              {"t5 = Temperature(R32, h=160.711286159, s=0.851335661565)", 250, 1e-9L},
              {"p5 = Pressure(R32, h=160.711286159, s=0.851335661565)", 362, 1e-8L}});
}

// A compressed liquid far above the critical pressure, whose h lies above
// the saturated vapour's at its temperature.
TEST_F(HighAccuracyInverseSolve, TemperatureAndEnthalpyAtHighPressure) {
  ExpectRows("$UNITS SI C kPa MASS",
             {{"p = Pressure(Argon, T=-144.98243161129406, h=94.3317173924)", 657827.5L, 1e-8L}});
}

// Liquids just above their saturation pressure, where s changes by 1E-7
// kJ/kg-K over a per cent of the pressure: the pressure of the state, and
// the liquid's label (water's saturation pressure at 53.72 C is 14.8218 kPa).
TEST_F(HighAccuracyInverseSolve, LiquidBesideTheLineFromEntropy) {
  ExpectRows("$UNITS SI C kPa MASS",
             {{"p1 = Pressure(Steam_IAPWS, T=53.72093321491877, s=0.751690009005)", 14.9126L, 1e-5L},
              {"x1 = Quality(Steam_IAPWS, T=53.72093321491877, s=0.751690009005)", -100, -1e-12L}});
  ExpectRows(testing::kSI, {{"p2 = Pressure(R32, T=250, s=0.851335661565)", 362, 1e-8L}});
}

}  // namespace
}  // namespace kyv
