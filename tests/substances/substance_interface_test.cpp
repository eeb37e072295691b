// What the root substance type answers for the operations a family does not
// serve, as the placeholder of a string-named substance shows.

#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "substances/basic/substance.h"

namespace kyv {
namespace {

// A value of -999 alone does not signal an error: WetBulb and MolarMass return it and leave the
// code at 0, while the operations in the case table also raise 215 with their own name as argument
// 0.
TEST(SubstanceInterface, RootDefaults) {
  TSubstance root;
  TPropertyInputs in{1, 1, 1};
  ClearError();
  EXPECT_EQ(root.IsIdealGas(), 1.0L);
  EXPECT_EQ(root.WetBulb(in), -999);
  EXPECT_EQ(root.MolarMass(), -999);
  EXPECT_EQ(Err.CalcErrorCode, 0);

  struct Case {
    Extended (TSubstance::*op)(TPropertyInputs&);
    const char* argument;
  };
  for (const Case& c : {Case{&TSubstance::SurfaceTension, "Surface tension"},
                        Case{&TSubstance::VolExpCoef, "VolExpCoef"},
                        Case{&TSubstance::Fugacity, "Fugacity"}}) {
    // Cleared on each pass, so the 215 and its argument must come from this call and not from the
    // previous one.
    ClearError();
    EXPECT_EQ((root.*c.op)(in), -999);
    EXPECT_EQ(Err.CalcErrorCode, 215);
    EXPECT_EQ(Err.MessageArgs[0], c.argument);
  }
  ClearError();
}

TEST(SubstanceInterface, RootPlotCurveClearsTheValuesOnly) {
  TSubstance root;
  TPlotValueList values{};
  // Nonzero fill, so a zero read back in slots 1 to 10 proves that PlotCurve wrote it.
  values.fill(5);
  int32_t count = 3;
  int32_t points = 7;
  std::vector<Extended> x{1}, y{2};
  root.PlotCurve(13, count, values, points, x, y);
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(values[k], 0) << k;
  EXPECT_EQ(count, 3);
  EXPECT_EQ(points, 7);
  EXPECT_EQ(x.size(), 1u);
}

}  // namespace
}  // namespace kyv
