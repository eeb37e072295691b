// The table of string values that string variables and compiled string
// constants index.

#include "core/string_values.h"

#include <algorithm>

#include "core/errors.h"
#include "core/kyv_types.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"

namespace kyv {

// Keeps each distinct text once and hands out its 1-based position as the value. Storing looks the
// text up exactly first, then by its upper-case form to find its case class. Entries and CaseClass
// run in parallel and the two maps point into them, so all four must change together.
TStringValueTable StringValueTable;

void ResetStringValueTable() {
  StringValueTable.Entries.assign(1, "??");
  StringValueTable.CaseClass.assign(1, 1);
  StringValueTable.Index = {{"??", 1}};
  StringValueTable.CaseIndex = {{"??", 1}};
}

std::string GetStringValue(int32_t index) {
  const auto& entries = StringValueTable.Entries;
  if (index >= 1 && static_cast<std::size_t>(index) <= entries.size())
    return CutToCharacters(entries[index - 1], kMessageLength);
  Err.CalcErrorCode = kErrStringIndex;
  Err.CalcErrorText = GetMessageText(kErrStringIndex);
  return "??";
}

// The reference points into the table, and a later store may move the entries: copy the text
// before storing another.
const std::string& WholeStringValue(int32_t index) {
  static const std::string kUnknown = "??";
  const auto& entries = StringValueTable.Entries;
  if (index >= 1 && static_cast<std::size_t>(index) <= entries.size()) return entries[index - 1];
  return kUnknown;
}

int32_t StringValueCount() { return static_cast<int32_t>(StringValueTable.Entries.size()); }

int32_t StoreStringValue(std::string text) {
  // A lone quote is both front and back, so it becomes the empty text.
  if (!text.empty() && text.front() == '\'' && text.back() == '\'')
    text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
  auto& table = StringValueTable;
  if (auto it = table.Index.find(text); it != table.Index.end()) return it->second;
  const auto index = static_cast<int32_t>(table.Entries.size() + 1);
  // A new upper-case form starts a class under its own index; a known one keeps its first. After a
  // reset, "Air" gets index 2 and class 2, then "AIR" index 3 and class 2.
  const int32_t caseClass = table.CaseIndex.try_emplace(UpperCase(text), index).first->second;
  table.Entries.push_back(text);
  table.CaseClass.push_back(caseClass);
  // The text is moved away here, so this must stay the last use of it.
  table.Index.emplace(std::move(text), index);
  return index;
}

// The added quotes are the pair that the store drops, so the text's own quotes survive.
int32_t StoreExactStringValue(const std::string& text) { return StoreStringValue("'" + text + "'"); }

int64_t StringCaseClass(int64_t index) {
  const auto& classes = StringValueTable.CaseClass;
  if (index < 1 || static_cast<std::size_t>(index) > classes.size()) return index;
  return classes[static_cast<std::size_t>(index) - 1];
}

int32_t CompareStringValues(int64_t a, int64_t b) {
  if (StringCaseClass(a) == StringCaseClass(b)) return 0;
  return CompareLettersNoCase(StringValueTable.Entries[static_cast<std::size_t>(a) - 1],
                              StringValueTable.Entries[static_cast<std::size_t>(b) - 1]);
}

}  // namespace kyv
