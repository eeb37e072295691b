// Renaming a variable or a whole array of a program unit: the checks of the
// new name, the question, the unit's name index, the occurrences in the
// unit's part of the Equations text and the Diagram's drop-down lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kyv {

struct TProgramUnit;

// Not empty, a letter first, no operator character, brace or double quote
// (the argument separator excepted); after "[" only digits, "]" and the
// separator; a name holding "[" ends with "]".
bool IsLegalVariableName(std::string_view name);

// 0 when old may become new in the unit, else 473 (new is, in upper case,
// the name of one of its variables, the renamed one included) or 472 (not a
// legal name), with MessageArgs set for the message.
int32_t CheckRename(const TProgramUnit& unit, const std::string& oldName,
                    const std::string& newName);

// "Change every occurrence of variable T to Temp?" (array: the "[]" forms);
// where: "", " in the main program" or " in Module " + name.
std::string RenameQuestion(bool isArray, const std::string& oldName, const std::string& where,
                           const std::string& newName);

// The part of the Equations text that belongs to the unit, [first, last).
// A Module or Subprogram runs from its header to its END; the main program
// is the whole text less the other units' parts (given as `excluded`).
struct TUnitTextRange {
  std::size_t First = 0;
  std::size_t Last = 0;
  std::vector<std::pair<std::size_t, std::size_t>> Excluded;
};
TUnitTextRange UnitTextRange(std::string_view text, const TProgramUnit& unit);

// Where the search text is to be replaced in the unit's text: found without
// regard to case; not inside a comment or quoted text, not next to "_" or a
// backslash, not the "letter=" input of a property or interpolation call,
// and, with wholeWord, standing as a whole word.
std::vector<std::size_t> FindRenameOccurrences(std::string_view text,
                                               const TUnitTextRange& range,
                                               std::string_view search, bool wholeWord);

// Replaces the occurrences (positions in the original text).
void ReplaceOccurrences(std::string& text, const std::vector<std::size_t>& positions,
                        std::size_t searchLength, std::string_view replacement);

// In every line of every drop-down input field, the first occurrence of the
// search text after the line's "//" (case-sensitive).
void RenameInDiagramDropDowns(std::string_view search, std::string_view replacement);

// Moves variable `index` of the unit to the new name in the unit's name
// index (the record's Name must already hold the new spelling).
void MoveNameIndex(TProgramUnit& unit, int32_t index, const std::string& newName);

// The whole rename of variable `index` from its old name in the text and
// drop-downs (not the question): name index, drop-downs, text.
void RenameVariable(TProgramUnit& unit, int32_t index, const std::string& oldName,
                    const std::string& newName, std::string& equationsText);

// Renames in the Equations window's text (through its document, line by
// line, so that unchanged lines stay as they are): variable names as whole
// words, array base names ("X[") as they stand.
void RenameInEquationsDocument(const TProgramUnit& unit, const std::string& search,
                               const std::string& replacement, bool wholeWord);

// Every column of every Parametric tab takes the current name of the
// main-program variable it shows (after a rename).
void RenameParametricHeaders();

}  // namespace kyv
