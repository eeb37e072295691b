// What kept a Newton block from its root when it stopped at the iteration
// limit: the unknowns a limit held in its last iterations and the equation
// furthest from zero. Kept by the Newton solver; read by the reports of the
// stop (the window's question, kyv-solve, the macro log, automation).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kyv {

struct TProgramUnit;

// The iterations at the end of a block that count as its last ones.
inline constexpr int32_t kHeldInLastIterations = 10;

struct TLimitHold {
  int32_t Variable = 0;  // index in the unit
  bool Lower = true;     // held at the lower limit, else at the upper
};

struct TLimitHoldState {
  // By position: the iteration whose Newton move a limit last cut short (0
  // for none in this block), and whether that limit was the lower one.
  std::vector<int32_t> ClampIteration;
  std::vector<uint8_t> ClampLower;
  // Whether that move ended short of the limit, not at it.
  std::vector<uint8_t> StoppedShort;
  // After a block stopped at the iteration limit: its unit and the unknowns
  // a limit held in its last iterations, in the order of the unit's
  // variables. Empty after any other end of a solve.
  TProgramUnit* Unit = nullptr;
  std::vector<TLimitHold> Held;
};

extern TLimitHoldState LimitHolds;

// One held unknown as the reports name it: "X[5] (lower limit 0)", a
// Module's followed by " in " and the Module's name.
std::string HeldVariableText(const TLimitHold& hold);

// The held unknowns of the last stop at the iteration limit, their unit
// still loaded; empty when there are none.
std::vector<TLimitHold> CurrentLimitHolds();

// Message 57 for the window's question with, before its question, the
// sentence that names the unknowns a limit held (message 816).
std::string IterationLimitQuestion();

}  // namespace kyv
