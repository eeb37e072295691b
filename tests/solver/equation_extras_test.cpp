// Only equations that use calls, loops and the like carry the side record: a
// plain model solves without making one, so its records stay small. String
// constants and property calls are kept in the record itself.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "solver_fixture.h"

namespace kyv {
namespace {

class EquationExtrasTest : public testing::SolverTest {
 protected:
  std::vector<std::string> TextsWithExtras() {
    std::vector<std::string> texts;
    for (const TEquationRecord* e = Main().FirstEquation.get(); e; e = e->Next.get())
      if (e->HasExtras()) texts.push_back(e->Text);
    return texts;
  }
};

TEST_F(EquationExtrasTest, OnlyEquationsThatNeedTheSideRecordGetOne) {
  // A first-pass equation, a coupled non-linear block, a string and a SUM.
  const std::string text =
      "x = 3\n"
      "y^2 + z = 10 + x\n"
      "z - y = 1\n"
      "s$ = 'abc'\n"
      "t = SUM(i, i=1,4)\n";
  Solve(text);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_NEAR(Value("y"), 3, 1E-9);
  EXPECT_NEAR(Value("z"), 4, 1E-9);
  EXPECT_NEAR(Value("t"), 10, 1E-12);
  const std::vector<std::string> expected{"t=SUM(i,i=1,4)"};
  EXPECT_EQ(TextsWithExtras(), expected);

  // Solving again takes the compiled records over: still none is made for
  // a plain equation, and those with one keep what they hold.
  Solve(text);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_NEAR(Value("y"), 3, 1E-9);
  EXPECT_NEAR(Value("t"), 10, 1E-12);
  EXPECT_EQ(TextsWithExtras(), expected);
  EXPECT_EQ(EquationWithText("s$='abc'")->StrConsts.size(), 1u);
  EXPECT_EQ(EquationWithText("t=SUM(i,i=1,4)")->Extras().LoopRecords.size(), 1u);
}

}  // namespace
}  // namespace kyv
