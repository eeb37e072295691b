// The records through which the compiler hands INTEGRAL calls to the solver.
#pragma once

#include <cstdint>
#include <vector>

#include "core/kyv_types.h"

namespace kyv {

// One INTEGRAL call of an equation; the equation owns it.
struct TIntegralState {
  int32_t CallNumber = 0;         // 88881 for an equation's first INTEGRAL, then one more each
  int32_t VariableNumber = 0;     // the integration variable
  int32_t ParametricColumn = 0;   // table integrals: the column of the integration variable
  bool TableIntegral = false;
  bool AutomaticStep = false;
  int32_t SlotNumber = 0;         // integrals between limits
  Extended RunningSum = 0;
  int32_t StepCounter = 100;
  // The stepping's working values: the trapezoid of the step under way runs
  // from PreviousIntegrand at SavedValue to CurrentIntegrand at the variable's value.
  Extended PreviousIntegrand = 0;
  Extended CurrentIntegrand = 0;
  Extended Dx = 0;
  Extended SavedValue = 0;
  int32_t StepsTaken = 0;
  // The step test: one full step is compared with two half steps.
  int32_t TestStage = 0;            // 0 idle, 1 full step withdrawn, 2 first half done, 4 both
  int32_t NumberInSlot = 0;         // the slot's last integral controls its step
  Extended SumBeforeTest = 0;
  Extended FullStepIncrement = 0;
  Extended HalfStepIncrement = 0;
};

// One of the six integration slots of a program unit.
struct TIntegrationVariable {
  int32_t VariableIndex = 0;
  bool NoStepArgument = false;    // the four-argument form
  Extended StepFraction = 0;      // -999: the fifth argument gives the step
  int32_t StepControl = 0;
  bool InModule = false;
  // The Integral table: entry 0 the integration variable, then the tabulated ones.
  int32_t ColumnCount = 0;
  std::vector<int16_t> Columns;
  Extended OutputIncrement = 0;   // 0: every step
  int32_t ResetWord = 0;
};

inline constexpr int kIntegrationSlots = 6;

}  // namespace kyv
