// A Lookup table written to its file: the binary ".LKT" form, the ".CSV"
// form (data lines only) and the text form of any other name (a header line,
// one information line per column, then the data).
#pragma once

#include <string>
#include <vector>

namespace kyv {

struct TTableEntry;
class TByteWriter;

// The text form of a table; with `csv` only the data lines, each value
// followed by the list separator instead of a tab.
std::string LookupTableText(const TTableEntry& table, bool csv);

// Writes the displayed Lookup table under `fileName`; false, with the box
// that says why, when nothing was written: the file could not be written,
// or the table holds more than the ".LKT" form can (message 811).
bool SaveLookupTableFile(const std::string& fileName);

// Reads a lookup file (".LKT", ".CSV" or text) into a new tab of the Lookup
// window named after the file. 0 on success (also when the user keeps the
// existing table of that name: CalcErrorCode 58); a missing ".LKT" file
// leaves CalcErrorCode 374; otherwise the error code of the failed read,
// left pending for the caller to show (162, 860, 861 or 153 for the text forms,
// 368 naming the file for a damaged ".LKT" body), and no new table.
int32_t OpenLookupTableFile(const std::string& fileName);

// What the last OpenLookupTableFile said without refusing the file: a
// column heading longer than the 30 characters a heading holds, and cut.
// The callers pass it on: a box in the window, the Warnings list of a
// compile, the log of a macro.
extern std::vector<std::string> LookupFileNotes;

// The table name of a file: its name without folder and extension. A Lookup
// table of that name is deleted when the user agrees (message 655); "" and
// CalcErrorCode 58 when not.
std::string CheckLookupTableName(const std::string& fileName);

// Writes the ".LKT" body of the displayed Lookup table; set by the
// model-file layer, which owns the body format. Unset: ".LKT" files cannot
// be written.
extern void (*EncodeLookupTableBody)(TByteWriter& w);
// Reads the bytes of a whole ".LKT" file (header, body, window rectangle)
// into a new Lookup table; non-zero when read. Set by the model-file layer.
extern int32_t (*DecodeLookupTableBody)(const std::string& bytes, const std::string& fileName);

}  // namespace kyv
