// How the section readers refuse a file whose data does not fit: message
// 368 naming the file, left pending for the reader of the file to show, or
// a message of the section's own that the section shows at once.
#pragma once

#include <cstdint>
#include <string>

namespace kyv {

// The file being read, named by the refusal.
extern std::string ModelFileBeingRead;

// Sets CalcErrorCode 368 with `what` (by default "999", a short or damaged
// transfer) and the file's name; returns false for the caller to pass on.
bool FailRead(const std::string& what = "999");

// Shows a section's own refusal (a box of `kind`) and leaves `code` pending
// as the reason the reading of the file stopped; returns false.
bool ShowReadFailure(int32_t code, const std::string& text, int32_t kind, bool beep);

}  // namespace kyv
