// The sections of the model file that hold the model's settings and
// variables, the window layout, the Diagram of a model without Diagram
// items, the modules, the uncertainty data, the custom colours and the
// display settings of routine locals.
#pragma once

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

// olderLayout writes one record per plot in place of the plot window's.
void WriteWindowLayout(TByteWriter& w, bool olderLayout = false);
void ReadWindowLayout(TByteReader& r, Extended version);


void WriteModules(TByteWriter& w);
bool ReadModules(TByteReader& r, Extended version);

// A purging save leaves the list of measured variables empty; a save that
// renumbers the variables writes the entries of the kept ones.
void WriteUncertainties(TByteWriter& w, bool purge, const std::vector<int16_t>& renumber = {});
bool ReadUncertainties(TByteReader& r, Extended version);

void WriteCustomColors(TByteWriter& w);
bool ReadCustomColors(TByteReader& r);

void WriteRoutineVariables(TByteWriter& w);
bool ReadRoutineVariables(TByteReader& r);

}  // namespace kyv
