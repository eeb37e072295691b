// Steam_IAPWS solved end to end through kyv-solve: the published check
// values of IAPWS R6-95(2018) reached through the property functions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/property_rows.h"

namespace kyv {
namespace {

constexpr const char* kSI = "$UNITS SI K kPa MASS";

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
                   // Table 8 at 625 K through the ancillary equation.
                   {"p5 = Pressure(Steam_IAPWS, T=625, x=0)", 16908.2693L, 1e-4L}});
}

}  // namespace
}  // namespace kyv
