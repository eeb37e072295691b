// Default variable information: the ".DVI" file that stores the table of
// defaults by initial letter, the changes the Default Variable Information
// dialog applies to the variables of the current unit, and its macro lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/default_var_info.h"

namespace kyv {

struct TProgramUnit;

inline constexpr std::size_t kDviFileSize = 1675;

// The header field (length 5, "DVI_1", 5 filler bytes) and the table.
std::string EncodeDviFile(const TDefaultVarInfoTable& table);

// Reads a ".DVI" file's bytes; false (table untouched) when the file is
// shorter than a table, or an entry has a units length above 30, a style
// above 3 or a digit count outside 0..9.
bool DecodeDviFile(std::string_view bytes, TDefaultVarInfoTable& table);

// Writes the table; false when the file cannot be written.
bool StoreDviFile(const std::string& path, const TDefaultVarInfoTable& table);
// Reads a file into the table; a bad or unreadable file shows a message and
// leaves the table as it was.
bool LoadDviFile(const std::string& path, TDefaultVarInfoTable& table);

// Gives every variable of the unit's display list the fields of its
// letter's entry that differ between `before` and `now`.
void ApplyDefaultInfoChanges(TProgramUnit& unit, const TDefaultVarInfoTable& now,
                             const TDefaultVarInfoTable& before);

// The DEFVARINFO lines of the letters whose entries changed.
std::vector<std::string> DefaultInfoMacroLines(const TDefaultVarInfoTable& now,
                                               const TDefaultVarInfoTable& before);

}  // namespace kyv
