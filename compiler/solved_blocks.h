// The blocks and residuals that the last solve gave each equation, kept
// across a compile that only checks the equations (Check Units), so that the
// Residuals window goes on showing that solve.
#pragma once

#include <string>
#include <vector>

#include "core/kyv_types.h"

namespace kyv {

struct TSolvedEquation {
  std::string Text;
  int32_t Block = 0;
  Extended Residual = 0;
  Extended RelResidual = 0;
  Extended Scale = 0;
  // What a row with a side at 0 was judged against: without it the window
  // would judge the kept residual against 1 again.
  uint8_t SideAtZero = 0;
  float ZeroSideSize = 1;
};

struct TSolvedUnit {
  std::string Name;
  std::vector<TSolvedEquation> Equations;
};

using TSolvedBlocks = std::vector<TSolvedUnit>;

TSolvedBlocks KeepSolvedBlocks();
// Gives each equation of a unit its kept fields back when the unit's
// equations are the same texts in the same order; a unit that changed keeps
// what the compile gave it.
void RestoreSolvedBlocks(const TSolvedBlocks& kept);

}  // namespace kyv
