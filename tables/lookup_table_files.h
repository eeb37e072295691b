#pragma once
// A Lookup table written to its file: the binary ".LKT" form, the ".CSV"
// form (data lines only) and the text form of any other name (a header line,
// one information line per column, then the data).

#include <string>

namespace kyv {

struct TTableEntry;

// The text form of a table; with `csv` only the data lines, each value
// followed by the list separator instead of a tab.
std::string LookupTableText(const TTableEntry& table, bool csv);

// Writes the displayed Lookup table under `fileName`; false (the file-error
// box shown) when the file could not be written.
bool SaveLookupTableFile(const std::string& fileName);

// The ".LKT" body of the displayed Lookup table; set by the model-file layer,
// which owns the body format. Unset: ".LKT" files cannot be written.
extern std::string (*EncodeLookupTableBody)();

}  // namespace kyv
