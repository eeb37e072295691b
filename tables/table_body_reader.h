// The reading side of the table body that model files, lookup files and
// stored Parametric tables share: its head (column and row counts, row
// formats), string cells, and the columns of a lookup file's record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_io.h"
#include "model/lookup_files.h"
#include "tables/table_model.h"

namespace kyv {

struct TTableBodyHead {
  int32_t Columns = 0;             // 0: an empty body, nothing follows
  bool Strings = false;            // string columns carry their texts
  int32_t Rows = 0;
  std::vector<TRowInfo> RowInfo;   // empty unless the body stores row formats
};

// Reads the head; false when it does not fit the bytes left or its counts
// promise more columns than the rest of the file can hold.
bool ReadTableBodyHead(TByteReader& r, TTableBodyHead& head);

// A string cell: an int32 room L and a String of L - 1 characters.
bool ReadCellString(TByteReader& r, std::string& text);

// Reads the columns that follow the head into a lookup file's record.
bool ReadLookupColumns(TByteReader& r, const TTableBodyHead& head, TLookupFile& target);

// Where a whole ".LKT" file (16-byte header, body, window rectangle) holds
// what its writer could not have written: the section to name in the
// refusal, e.g. "(Lookup table column 2)"; empty when every part is as a
// writer leaves it.
std::string LookupFileDamage(std::string_view bytes);

}  // namespace kyv
