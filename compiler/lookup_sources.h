// The table argument of the table functions: an open Lookup tab, the
// Parametric table or a lookup file on disk, turned into a table code; the
// lookup files loaded on first use and reloaded when their date changes;
// and columns found by name. The compiler uses these while rewriting calls,
// the evaluator again for tables and columns named by string variables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/kyv_types.h"
#include "model/lookup_files.h"

namespace kyv {

// The table code of a table name (0 with CalcErrorCode set on failure) and
// the loaded file it names, or null for a table window.
int32_t OpenLookupSource(std::string_view tableName, TLookupFile** file = nullptr);

// The bitwise not of the tab index of the Lookup tab of this name (upper
// case), 0 when there is none.
int32_t FindLookupTableTab(std::string_view upperName);

// Fills `file` from the file `name` (a .LKT table, a .CSV or a text file).
// False with CalcErrorCode set when it could not be read.
bool LoadLookupFile(TLookupFile& file, const std::string& name, int32_t number);
bool ReadTextLookupFile(const std::string& name, TLookupFile& file);

// Loads the file again when its modification date is not the one it was
// loaded with.
void ReloadLookupFileIfChanged(TLookupFile& file);
// A loaded file's modification date is no longer the one it was loaded
// with: its next read loads it again.
bool LookupFileChangedOnDisk();

// The number of the column of this name, in the file or else in the table
// of the code; 0 with message 356 (or 304 without the table's window).
int32_t FindLookupColumn(std::string_view name, const TLookupFile* file, int32_t tableCode);

// The run-time column argument: "#n" is column n, any other text a name.
Extended GetLookupColumnArg(int32_t stringIndex, const TLookupFile* file, int32_t tableCode);

// The file's modification date as days since 1899-12-30, read without
// opening the file; 0 when it does not exist.
double LookupFileDate(const std::string& path);

}  // namespace kyv
