// The table body: one byte layout of a table's columns, cells, strings,
// widths, colours and row formats, shared by the model file, the lookup
// files and stored Parametric tables; and the tables section of the model
// file, one per table kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_io.h"
#include "core/kyv_types.h"

namespace kyv {

struct TLookupFile;
struct TTableEntry;

// Reader modes: into a LOOKUP function's record, or into the window of a
// slot (4 Parametric, -4 a stored Parametric table bound by column names,
// 6 Lookup, 8 Arrays).
inline constexpr int32_t kBodyToLookupRecord = 0;

// The cell value that files before 4.72 (and lookup files) meant as empty.
inline constexpr Extended kOldEmptyCell = 9.99E98L;

// Writes the displayed table of the slot's kind. `renumber`, when not empty,
// gives each main-program variable its number in a purged file (index i - 1
// for variable i).
void WriteTableBody(TByteWriter& w, int32_t slot, const std::vector<int16_t>& renumber = {});
// Writes one table of the slot's kind.
void WriteTableBodyOf(TByteWriter& w, int32_t slot, const TTableEntry& table, int32_t rows,
                      int32_t columns, const std::vector<int16_t>& renumber);

// Reads one body. False, with CalcErrorCode set, when the body does not fit
// the file or its counts cannot be; the reading of the file must stop.
bool ReadTableBody(TByteReader& r, int32_t mode, TLookupFile* target, Extended version);

// A whole ".LKT" file (16-byte header, body, window rectangle) into a new
// Lookup table; 0, with message 368 naming the file pending, when the body
// or the rectangle does not fit the file.
int32_t ReadLookupTableFile(const std::string& bytes, const std::string& fileName);

// The tables section of one kind (1 to 4).
void WriteTables(TByteWriter& w, int32_t kind, const std::vector<int16_t>& renumber);
bool ReadTables(TByteReader& r, int32_t kind, Extended version);

}  // namespace kyv
