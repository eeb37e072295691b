// The text form of a model ("{$DS.}" and the equations), the conversion of
// equation text written under the other decimal convention, the line ends
// of old files and the export file ".XPT".
#pragma once

#include <string>
#include <string_view>

namespace kyv {

struct TFieldOverflow;

// "{$DS", the writer's decimal separator, "}", the text and a NUL byte.
std::string EncodeTextModelFile(const std::string& equations);

// Converts equation text written with `fileSeparator` to the computer's
// convention, outside comments, strings and directives.
std::string ConvertDecimalSeparator(std::string_view text, char fileSeparator);

// A line feed after every carriage return that lacks one.
std::string ExpandCarriageReturns(std::string_view text);

// Every line end becomes a carriage return and a line feed.
std::string NormalizeLineEnds(std::string_view bytes);

// The export file of the current model.
std::string EncodeExportFile();
// Whether the reader takes back what the export would write: false, with
// the first count or length too large for the reader, when it would not.
bool ExportFitsReader(TFieldOverflow& overflow);
// Whether the export would write a string cell of the shown Parametric or
// Lookup table: its form holds numbers only, so the cell goes as its string
// number and reads back as a number. `column` and `table` name the first
// such column and the kind of its table.
bool ExportStringColumn(std::string& column, std::string& table);
// Reads an export file into the current model, or with `merge` adds only its
// equations to the end of the Equations text; false when a step failed (its
// message shown).
bool ReadExportFile(const std::string& fileName, bool merge);

}  // namespace kyv
