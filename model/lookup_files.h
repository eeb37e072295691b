// Lookup files that table functions have loaded. A file stays loaded for the
// rest of the run and keeps its number, which compiled equations use as its
// table code; a number is never given to another file, so an equation that
// outlives a reset (a library's) still finds its own file or none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/kyv_types.h"

namespace kyv {

struct TLookupColumn {
  int32_t Number = 0;
  std::vector<Extended> Values;   // one per row
  std::string Name;
  std::string Units;
  uint8_t Style = 3;
  int16_t Digits = 3;
};

struct TLookupFile {
  std::string Path;               // the full path
  int32_t Number = 0;             // the table code of the file
  bool Loaded = false;
  int32_t RowCount = 0;
  int32_t ColumnCount = 0;
  std::vector<TLookupColumn> Columns;
  bool FromLibrary = false;
  double FileDate = 0;            // modification date when loaded
};

struct TLookupFileState {
  // In the order the files were first used.
  std::vector<std::unique_ptr<TLookupFile>> LookupFileList;
  int32_t NextNumber = 1;
};

extern TLookupFileState LookupFiles;

// Appends a node for a file about to be loaded and gives it the next number.
TLookupFile& AddLookupFile(std::string path);
// The loaded file whose table code this is, or null.
TLookupFile* FindLookupFileByCode(int32_t code);
// The loaded file of this name: its name without the folder, or its full
// path, equal without regard to case (".LKT" is assumed without an extension).
TLookupFile* FindLoadedLookupFile(std::string_view name);

// Disposes every loaded file that is not from a library; with
// alsoEquationTexts the main program's equations that read lookup tables lose
// their texts, so that the next compile makes them anew.
void PurgeLookupFiles(bool alsoEquationTexts);

}  // namespace kyv
