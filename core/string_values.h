// The table of string values: a string variable's value, and a string
// constant in compiled code, is the 1-based index of its text here.
// Entry 1 is "??" (not set). Each exact text has one entry, so a text keeps
// its spelling; texts equal without regard to case share a case class, the
// key of the comparisons that ignore case. Entries are never removed during
// a run.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kyv {

struct TStringValueTable {
  std::vector<std::string> Entries{"??"};
  // Per entry, the first entry whose text is equal to it without regard to case.
  std::vector<int32_t> CaseClass{1};
  // Exact text to 1-based index, so a store is not a scan of the table.
  std::unordered_map<std::string, int32_t> Index{{"??", 1}};
  // Upper-case text to case class; consulted only when a text is added.
  std::unordered_map<std::string, int32_t> CaseIndex{{"??", 1}};
};

extern TStringValueTable StringValueTable;

// Empties the table back to its single entry "??".
void ResetStringValueTable();

// The text of entry `index`; outside the table "??" with code 302 and its text.
std::string GetStringValue(int32_t index);

// The whole text of entry `index`, for writers that must not cut it; "??"
// outside the table, with no error.
const std::string& WholeStringValue(int32_t index);

// The number of entries.
int32_t StringValueCount();

// Stores a text (one pair of enclosing single quotes dropped) and returns the
// index of the entry holding exactly that text.
int32_t StoreStringValue(std::string text);
// Stores a text exactly as it is, enclosing quotes and all.
int32_t StoreExactStringValue(const std::string& text);

// The case class of entry `index`: equal for two entries exactly when their
// texts are equal without regard to case. Outside the table the index itself.
int64_t StringCaseClass(int64_t index);

// The order of entries `a` and `b` (both within the table) by their texts
// without regard to case, byte by byte of the upper-case forms: negative,
// 0 or positive, 0 exactly when their case classes are equal.
int32_t CompareStringValues(int64_t a, int64_t b);

}  // namespace kyv
