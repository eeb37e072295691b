// The stored Parametric table ".PAR": the displayed Parametric table with
// the name of the model it came from and its window's place, written by
// Store Parametric Table and read back, as a new tab, by Retrieve.
#pragma once

#include <cstdint>
#include <string>

namespace kyv {

struct TStoredTablePlace {
  int32_t Top = 0;
  int32_t Left = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

// Writes the displayed Parametric table to `fileName` (through a temporary
// file, so a failed write keeps the old one). `modelFileName` is the
// current model's path; its name is recorded upper-cased. False, with the
// reason shown, when nothing was written: the write failed, or the table
// is larger than the file can hold.
bool StoreTable(const std::string& fileName, const std::string& modelFileName,
                const TStoredTablePlace& place);

// Reads a ".PAR" file into a new tab of the Parametric table and names the
// tab after the file. False when nothing was read: a version that is not a
// number (message 370), a table from another model that the user chose not
// to take (message 395; the model stays marked changed), or a body that
// cannot be read (its reader's message is pending).
bool RetrieveTable(const std::string& fileName, const std::string& modelFileName,
                   TStoredTablePlace& place);

// The name a retrieved table takes: the file name without its folder, cut
// before ".PAR" (in any case).
std::string StoredTableName(const std::string& fileName);

}  // namespace kyv
