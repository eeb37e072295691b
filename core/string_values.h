// The table of string values: a string variable's value, and a string
// constant in compiled code, is the 1-based index of its text here.
// Entry 1 is "??" (not set). Texts equal without regard to case share one
// entry; entries are never removed during a run.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kyv {

struct TStringValueTable {
  std::vector<std::string> Entries{"??"};
  // Upper-case text to 1-based index, so a store is not a scan of the table.
  std::unordered_map<std::string, int32_t> Index{{"??", 1}};
};

extern TStringValueTable StringValueTable;

// Empties the table back to its single entry "??".
void ResetStringValueTable();

// The text of entry `index`; outside the table "??" with code 302 and its text.
std::string GetStringValue(int32_t index);

// The number of entries.
int32_t StringValueCount();

// Stores a text (one pair of enclosing single quotes dropped) and returns its
// index; an entry equal without regard to case takes the new spelling.
int32_t StoreStringValue(std::string text);

}  // namespace kyv
