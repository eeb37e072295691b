// The Diagram's buttons: the settings of the fixed ones that their dialogs
// change, and the plot, link and print buttons the author places.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "diagram/plot_buttons.h"

namespace kyv {

enum TPlotButtonKind : uint8_t { bkPlot = kPlotWindowButton, bkLink = 1, bkPrint = 2 };

// The buttons' records, in the list the plot window renumbers.
using TPlotButtonRecord = TPlotButton;

// Where a window's print button stood when it was removed.
struct TPrintButtonPlace {
  int32_t Left = -999;
  int32_t Top = -999;
  std::string Caption = "Print";  // at most 30 characters
};

struct TDiagramButtonSettings {
  // The Calculate button: 0 Solve, 1 Solve Table, 2 Min/Max, 3 Min/Max Table.
  int32_t CalcAction = 0;
  bool CalcSkipConfirmations = false;
  // 0 every Parametric table in tab order, n the n-th.
  int32_t CalcTableNumber = 0;
  bool CalcShowBitmap = true;
  // The Help button's file: found next to the model, in the current folder,
  // then in the library folders.
  std::string HelpFileName;
  bool HelpShowBitmap = true;
  std::map<int32_t, TPrintButtonPlace> PrintPlaces;
};

extern TDiagramButtonSettings DiagramButtonSettings;

// Removes the window's print button, remembering its place and caption, or
// adds one where the last one stood (pulled back within 25 pixels of the
// right and 15 of the bottom of a client area of the given size; (10, 10)
// the first time). True when a button was added.
bool TogglePrintButton(int32_t window, int32_t clientWidth, int32_t clientHeight);

}  // namespace kyv
