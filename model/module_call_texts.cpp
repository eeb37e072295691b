// The CALL texts of the Modules, by unit number and call number.

#include "model/module_call_texts.h"

#include <map>
#include <vector>

namespace kyv {

namespace {
// Holds one vector per unit with call n at index n - 1, filled by SetModuleCallText and read
// through ModuleCallText.
std::map<int32_t, std::vector<std::string>> CallTexts;
}  // namespace

void SetModuleCallText(int32_t unitNumber, int32_t call, std::string text) {
  if (call < 1) return;
  std::vector<std::string>& texts = CallTexts[unitNumber];
  // This drops the call's old text and later ones, or pads skipped calls: recording call 3 after
  // call 1 leaves call 2 empty.
  texts.resize(static_cast<std::size_t>(call - 1));
  texts.push_back(std::move(text));
}

void ClearModuleCallTexts() { CallTexts.clear(); }

const std::string& ModuleCallText(int32_t unitNumber, int32_t call) {
  static const std::string none;
  const auto it = CallTexts.find(unitNumber);
  if (it == CallTexts.end() || call < 1 || static_cast<std::size_t>(call) > it->second.size()) return none;
  return it->second[static_cast<std::size_t>(call - 1)];
}

}  // namespace kyv
