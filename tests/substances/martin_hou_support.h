#pragma once
// Shared set-up of the Martin-Hou tests: English units (F, psia), a fresh
// substance context and the fluid of a built-in set made current.

#include <gtest/gtest.h>

#include <cmath>

#include "core/errors.h"
#include "core/options.h"
#include "core/unit_system.h"
#include "model/warnings.h"
#include "substances/basic/core/substance_context.h"
#include "substances/realfluids/martinhou/martin_hou_equations.h"
#include "substances/realfluids/martinhou/martin_hou_sets.h"
#include "substances/realfluids/martinhou/martin_hou_state.h"

namespace kyv {

class MartinHouTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSubstanceContext();
    ClearError();
    Err.MessageArgs = {};
    UnitSystem = TUnitSystem{};
    UnitSystem.English = 1;
    Options.DisplayWarnings = 1;
    SetupForWarnings();
    Current(9);
  }
  void TearDown() override {
    ClearError();
    UnitSystem = TUnitSystem{};
  }
  static void Current(int32_t set) { MakeMartinHouFluidCurrent(set, GetMartinHouCoefficients(set)); }
  // Solves a pair for the current fluid; the state in user units.
  static const TLastState& Solve(int32_t code1, Extended value1, int32_t code2, Extended value2,
                                 int32_t output = kMhH, bool glide = false) {
    TMartinHouCall call;
    call.MolWeight = 102.03L;
    call.GlideFlag = glide;
    SolveMartinHouState(call, 2, output, code1, code2, value1, value2);
    return SubstanceContext.MartinHouLastState;
  }
};

inline ::testing::AssertionResult Near(Extended expected, Extended actual, Extended relative) {
  const Extended tolerance = relative * std::fabs(expected);
  if (std::fabs(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "expected " << static_cast<double>(expected) << ", got "
         << static_cast<double>(actual);
}

}  // namespace kyv
