// The state solver and its input pairs on R134a (set 9), English units.

#include <cmath>
#include <iomanip>

#include "substances/martin_hou_support.h"

namespace kyv {
namespace {

using MartinHouState = MartinHouTest;

TEST_F(MartinHouState, SaturationOfR134a) {
  struct Row {
    Extended T, P, hf, hg, sf, sg, vg;
  };
  const Row rows[] = {{0, 21.19881L, 11.36267L, 101.57761L, 0.02577724L, 0.2220375L, 2.144511L},
                      {40, 49.77754L, 23.66715L, 107.08460L, 0.0512970L, 0.2182421L, 0.946173L},
                      {150, 277.43604L, 62.33227L, 118.50216L, 0, 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<double>(r.T));
    const TLastState liquid = Solve(kMhT, r.T, kMhX, 0);
    ASSERT_EQ(Err.CalcErrorCode, 0);
    EXPECT_TRUE(Near(r.P, liquid[1], 1e-6L));
    EXPECT_TRUE(Near(r.hf, liquid[2], 1e-6L));
    if (r.sf != 0) {
      EXPECT_TRUE(Near(r.sf, liquid[4], 1e-6L));
    }
    const TLastState vapour = Solve(kMhT, r.T, kMhX, 1);
    EXPECT_TRUE(Near(r.hg, vapour[2], 1e-6L));
    if (r.sg != 0) {
      EXPECT_TRUE(Near(r.sg, vapour[4], 1e-6L));
      EXPECT_TRUE(Near(r.vg, vapour[5], 1e-5L));
    }
  }
}

TEST_F(MartinHouState, SuperheatedR134a) {
  const TLastState a = Solve(kMhT, 150, kMhP, 100);
  EXPECT_TRUE(Near(0.5811579L, a[5], 1e-5L));
  EXPECT_TRUE(Near(129.27755L, a[2], 1e-5L));
  EXPECT_TRUE(Near(0.24605963L, a[4], 1e-5L));
  EXPECT_EQ(a[6], 100);
  const TLastState b = Solve(kMhT, 100, kMhP, 50);
  EXPECT_TRUE(Near(1.102193L, b[5], 1e-5L));
  EXPECT_TRUE(Near(120.29566L, b[2], 1e-5L));
  EXPECT_TRUE(Near(0.2431305L, b[4], 1e-5L));
}

}  // namespace
}  // namespace kyv
