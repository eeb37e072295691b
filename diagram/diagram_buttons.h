#pragma once
// The settings of the Diagram's fixed buttons that their dialogs change.

#include <cstdint>
#include <string>

namespace kyv {

struct TDiagramButtonSettings {
  // The Calculate button: 0 Solve, 1 Solve Table, 2 Min/Max, 3 Min/Max Table.
  int32_t CalcAction = 0;
  bool CalcSkipConfirmations = false;
  // 0 every Parametric table in tab order, n the n-th.
  int32_t CalcTableNumber = 0;
  bool CalcShowBitmap = true;
};

extern TDiagramButtonSettings DiagramButtonSettings;

}  // namespace kyv
