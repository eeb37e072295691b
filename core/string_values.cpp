// The table of string values that string variables and compiled string
// constants index.

#include "core/string_values.h"

#include "core/errors.h"
#include "core/kyv_types.h"
#include "core/text_helpers.h"

namespace kyv {

TStringValueTable StringValueTable;

void ResetStringValueTable() {
  StringValueTable.Entries.assign(1, "??");
  StringValueTable.Index = {{"??", 1}};
}

std::string GetStringValue(int32_t index) {
  const auto& entries = StringValueTable.Entries;
  if (index >= 1 && static_cast<std::size_t>(index) <= entries.size())
    return CutText(entries[index - 1], kMessageLength);
  Err.CalcErrorCode = 302;
  Err.CalcErrorText = GetMessageText(302);
  return "??";
}

int32_t StringValueCount() { return static_cast<int32_t>(StringValueTable.Entries.size()); }

int32_t StoreStringValue(std::string text) {
  if (!text.empty() && text.front() == '\'' && text.back() == '\'')
    text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
  auto& table = StringValueTable;
  auto [it, added] = table.Index.try_emplace(UpperCase(text), 0);
  if (!added) {
    table.Entries[it->second - 1] = std::move(text);
    return it->second;
  }
  table.Entries.push_back(std::move(text));
  it->second = static_cast<int32_t>(table.Entries.size());
  return it->second;
}

}  // namespace kyv
