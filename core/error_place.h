// Where the cause of the pending failure lies, when the equation that the
// window selects for it does not show it: the value a search tried, the
// equation that set a variable first. Lines of their own, reported after
// the equation's; SetError and ClearError drop them.
#pragma once

#include <cstdint>
#include <string>

namespace kyv {

struct TErrorPlace {
  std::string Text;
  // The failure the lines belong to, and the equation record it was found
  // in: a report of any other shows none.
  int32_t Code = 0;
  const void* Equation = nullptr;
};

extern TErrorPlace ErrorPlace;

// Sets the lines for the pending failure (CalcErrorCode) found in `equation`.
void SetErrorPlace(const std::string& text, const void* equation);
// The lines for a report of `code` at `equation`, taken: a later report
// shows none.
std::string TakeErrorPlace(int32_t code, const void* equation);

}  // namespace kyv
