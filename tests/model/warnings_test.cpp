#include "model/warnings.h"

#include <gtest/gtest.h>

#include <string>

#include "core/options.h"
#include "solver/solver_services.h"

namespace kyv {
namespace {

class WarningsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Options.DisplayWarnings;
    Options.DisplayWarnings = 1;
    Solver.CurrentTableRun = 0;
    SetupForWarnings();
  }
  void TearDown() override {
    Options.DisplayWarnings = saved_;
    Solver.CurrentTableRun = 0;
    SetupForWarnings();
  }
  uint8_t saved_ = 0;
};

TEST_F(WarningsTest, EachDistinctTextOnceWithARunPrefixDuringTableRuns) {
  AddWarning("w");
  AddWarning("w");
  Solver.CurrentTableRun = 3;
  AddWarning("w");
  Solver.CurrentTableRun = 4;
  AddWarning("w");
  AddWarning("w");
  EXPECT_EQ(Warnings.Lines,
            (std::vector<std::string>{"w", " ", "Run 3: w", " ", "Run 4: w", " "}));
  EXPECT_TRUE(Warnings.WarningsPresent);
  EXPECT_EQ(Warnings.Caption, "Warnings");
}

TEST_F(WarningsTest, AtMost63WarningsAndOneNoteOfTheRest) {
  for (int i = 1; i <= 70; ++i) AddWarning("warning " + std::to_string(i));
  ASSERT_EQ(Warnings.Lines.size(), 127u);
  EXPECT_EQ(Warnings.Lines[124], "warning 63");
  EXPECT_EQ(Warnings.Lines[126], "Additional warnings are not displayed...");
}

TEST_F(WarningsTest, ClearingAfterALineKeepsTheLinesBefore) {
  for (int i = 0; i < 5; ++i) AddWarning(std::to_string(i));
  ClearWarningsAfter(4);
  EXPECT_EQ(Warnings.Lines, (std::vector<std::string>{"0", " ", "1", " "}));
  EXPECT_TRUE(Warnings.WarningsPresent);
  ClearWarningsAfter(0);
  EXPECT_FALSE(Warnings.WarningsPresent);
  // A warning dropped before is listed again once there is room.
  AddWarning("0");
  EXPECT_EQ(Warnings.Lines.size(), 2u);
}

TEST_F(WarningsTest, NothingWhileTheListIsSwitchedOff) {
  Options.DisplayWarnings = 0;
  AddWarning("w");
  EXPECT_TRUE(Warnings.Lines.empty());
  EXPECT_FALSE(Warnings.WarningsPresent);
}

}  // namespace
}  // namespace kyv
