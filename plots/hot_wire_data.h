// The Modify Automatic Plot Data dialog as a plain model of its controls, and
// the change records through which Modify Plot points curves at another
// table, tab, pair of columns or row range: Apply and OK keep such a change,
// a click in the curve list before Apply and Cancel undo it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "plots/plot_model.h"

namespace kyv {

struct TTableEntry;
struct TModPlotModel;

struct THotWirePropModel {
  // The fields the caller fills before and reads after OK.
  std::array<int32_t, 5> TabChoice{};  // by kind 1-4
  int32_t RowBase = 1;
  int32_t TableKind = 1;
  int32_t ChosenTab = 0;               // 1-based, 0 none
  TTableEntry* SourceTable = nullptr;
  int32_t FirstRow = 1, LastRow = 1;   // as the spin edits show them
  int32_t ChosenCount = 1;
  bool AllRows = false;
  int32_t XColumn = 0, YColumn = 0;
  std::string XColumnName, YColumnName;

  // The controls.
  std::vector<int32_t> Kinds;          // WhichTableBox: one item per open table window
  std::vector<std::string> KindCaptions;
  int32_t KindIndex = 0;
  bool TableChoiceEnabled = true;
  std::vector<std::string> Tabs;       // TableIDBox
  bool TabsVisible = false;
  int32_t TabIndex = 0;
  int32_t SpinFirst = 1, SpinLast = 1;
  int32_t FirstMin = 1, FirstMax = 1, LastMin = 1, LastMax = 1;
  bool SpinsEnabled = true;
  bool AllRowsCB = false;
  std::vector<std::string> XItems, YItems;
  int32_t XIndex = 0, YIndex = 0;
  bool GroupsEnabled = true;           // the table and column groups
};

void HotWirePropActivate(THotWirePropModel& m);
void HotWirePropChooseTable(THotWirePropModel& m, int32_t kindIndex);
void HotWirePropChooseTab(THotWirePropModel& m, int32_t tabIndex);
void HotWirePropAllRows(THotWirePropModel& m, bool checked);
// False while the dialog stays open (missing data refused or not accepted).
bool HotWirePropOK(THotWirePropModel& m);

// One curve whose source was changed through "Data" while Modify Plot is open.
struct TAutoDataChange {
  int32_t Curve = -1;  // 0-based in the working copy
  // The new source (table rows).
  int32_t Kind = 0, FirstRow = 0, LastRow = 0, Tab = 0;
  bool AllRows = false;
  TTableEntry* Source = nullptr;
  int32_t XColumn = 0, YColumn = 0;
  std::string XName, YName;
  // The source before the first change.
  int32_t OldKind = 0, OldTab = 0, OldFirstRow = 0, OldLastRow = 0;
  uint8_t OldAllRows = 0;
  TTableEntry* OldSource = nullptr;
  Extended OldParameter = 0;
  std::vector<Extended> OldX, OldY;
  int32_t OldXColumn = 0, OldYColumn = 0;
  std::string OldXName, OldYName;
  bool Saved = false;
  bool Replaced = false;
};

// The "Data" button: fills the dialog from the current curve, lets `run`
// show it (false: cancelled) and applies the result.
template <typename Run>
void ModPlotData(TModPlotModel& m, Run&& run);
// The dialog filled from the current curve; false when there is none.
bool ModPlotDataOpen(TModPlotModel& m, THotWirePropModel& d);
// After OK of the dialog.
void ModPlotDataApply(TModPlotModel& m, const THotWirePropModel& d);

void ApplyHotWireChange(TModPlotModel& m, int32_t q, int32_t c, const THotWirePropModel& d);
// Re-reads curve q's columns after a change; false (message 482 shown, the
// curve's automatic update off) when a column is gone.
bool FixHotWireUpdate(TModPlotModel& m, int32_t q, int32_t c);
// A click in the curve list: changes not yet re-read are undone, and every
// record goes.
void RestorePendingChanges(TModPlotModel& m);

template <typename Run>
void ModPlotData(TModPlotModel& m, Run&& run) {
  THotWirePropModel d;
  if (!ModPlotDataOpen(m, d)) return;
  HotWirePropActivate(d);
  if (run(d)) ModPlotDataApply(m, d);
}

}  // namespace kyv
