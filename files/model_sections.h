// The sections of the model file that hold the model's settings and
// variables, the window layout, the Diagram of a model without Diagram
// items, the modules, the uncertainty data, the custom colours and the
// display settings of routine locals.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/byte_io.h"
#include "core/kyv_types.h"

namespace kyv {

struct TProgramUnit;

inline constexpr int kVariableRecordSize = 122;
inline constexpr int kOldVariableRecordSize = 118;
inline constexpr int kMinMaxSetupSize = 43;
inline constexpr int kUnitHeaderSize = 133;
inline constexpr int kUncertaintySettingsSize = 607;
inline constexpr int kLocalVariableRecordSize = 170;
inline constexpr int kWindowRecordSize = 19;

// The new number of each main-program variable in a purged file (0 for a
// dropped one); empty when nothing is purged.
std::vector<int16_t> PurgeNumbers();

void WriteVariables(TByteWriter& w, const TProgramUnit& unit, const std::vector<int16_t>& renumber);
// False when the reading of the file must stop (message shown or pending).
bool ReadVariables(TByteReader& r, TProgramUnit& unit, Extended version);

void WriteMinMaxSetup(TByteWriter& w, const std::vector<int16_t>& renumber);
void ReadMinMaxSetup(TByteReader& r);

inline constexpr int kDiagramWindowSlot = 7;
inline constexpr int kWindowSlotCount = 11;

// One window slot's record of the window layout: the window's frame (left,
// top, right, bottom), its shown flag and its stacking position (1 front, 0
// not shown). A window that does not exist keeps the defaults.
struct TStoredWindow {
  std::array<int16_t, 4> Frame{20, 20, 40, 40};
  bool Shown = false;
  int32_t Order = 0;
};

// The window layout of the model file last read, or of the windows as they
// stand: each window slot's record (1..11), the Diagram's scroll origin,
// the active slot and whether the document windows were maximised. The
// windows are shown from it after the file is read; a program without
// windows takes the Diagram's order as its shown state and writes the
// records back as read.
struct TStoredWindowLayout {
  std::array<TStoredWindow, kWindowSlotCount + 1> Windows{};
  int16_t DiagramOriginX = 0;
  int16_t DiagramOriginY = 0;
  int32_t Active = 1;
  bool Maximized = false;
  bool Read = false;  // the file held a layout that was read
  // The Solution window's stacking position as the file holds it. A save
  // records one only while the window shows a solution, so a positive
  // number says that the values were saved solved; files before 6.086 give 0,
  // their records saying nothing of it. The window itself is not shown from
  // the layout: whether the values are still a solution is known only after
  // the opened model is checked.
  int32_t SolutionOrder = 0;
  // The records and active number exactly as read, for a save without windows.
  std::array<std::array<uint8_t, kWindowRecordSize>, kWindowSlotCount + 1> ReadRecords{};
  std::array<bool, kWindowSlotCount + 1> RecordRead{};
  int16_t ReadActive = 1;
};
extern TStoredWindowLayout StoredWindowLayout;

// The layer above fills the layout of the windows as they stand (records,
// the Diagram's origin, the active slot and the maximised state) when a
// model is saved, false when there are none. Without windows the records
// keep what the file read last held, the Diagram's shown state excepted.
extern bool (*CurrentWindowLayout)(TStoredWindowLayout& layout);

// olderLayout writes one record per plot in place of the plot window's.
void WriteWindowLayout(TByteWriter& w, bool olderLayout = false);
void ReadWindowLayout(TByteReader& r, Extended version);


void WriteModules(TByteWriter& w);
bool ReadModules(TByteReader& r, Extended version);

// A variable number as a save that renumbers the variables writes it: the
// new number, 0 for a variable the file leaves out; a marker below 1 as it
// stands. Without a renumbering every number as it stands.
int32_t RenumberedVariable(int32_t v, const std::vector<int16_t>& renumber);

// A purging save leaves the list of measured variables empty; a save that
// renumbers the variables writes the entries of the kept ones.
void WriteUncertainties(TByteWriter& w, bool purge, const std::vector<int16_t>& renumber = {});
bool ReadUncertainties(TByteReader& r, Extended version);

void WriteCustomColors(TByteWriter& w);
bool ReadCustomColors(TByteReader& r);

void WriteRoutineVariables(TByteWriter& w);
bool ReadRoutineVariables(TByteReader& r);

}  // namespace kyv
