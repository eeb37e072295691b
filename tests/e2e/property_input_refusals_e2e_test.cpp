// Inputs that no state of a substance can take, refused end to end through
// kyv-solve with a message for every family: moist-air indicators reaching
// another fluid through a string name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/property_rows.h"

namespace kyv {
namespace {

class RefusedInputs : public testing::PropertyRowsTest {};

// A fluid named by a string is bound only when the model runs; the
// moist-air indicators then reach whatever family it names, which once read
// them as indices of its own state (a crash for Water).
TEST_F(RefusedInputs, MoistAirIndicatorsOfAStringNamedFluid) {
  const std::vector<const char*> fluids = {"Water",  "Steam",   "Steam_NBS", "R718",     "Ice",
                                           "Steam_IAPWS", "R134a", "R134a_mh", "R22",    "Air",
                                           "CO2",    "N2"};
  const std::vector<const char*> inputs = {"T=30, R=0.5", "T=30, W=0.01", "T=30, D=10", "B=10, T=30",
                                           "T=30, P=100, R=0.5"};
  for (const char* fluid : fluids)
    for (const char* in : inputs) {
      const std::string model =
          std::string("s$ = '") + fluid + "'\nh = Enthalpy(s$, " + in + ")\n";
      EXPECT_EQ(FirstError(model),
                "error 28: Improper property indicator encountered.   Valid property indicators are "
                "T, P, H, U, S, V, X, and for substance AirH2O, W, R, D, and B.")
          << fluid << " " << in;
    }
  // Moist air itself still takes them through a string.
  const auto run = Run(std::string(testing::kSI) +
                       "\ns$ = 'AirH2O'\nw = HumRat(s$, T=298.15, P=101.325, R=0.5)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NEAR(testing::Values(run.output).at("w"), 0.00988L, 5e-5L);
}

}  // namespace
}  // namespace kyv
