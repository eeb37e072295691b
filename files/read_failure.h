#pragma once
// How the section readers refuse a file whose data does not fit: message
// 368 naming the file, left pending for the reader of the file to show.

#include <string>

namespace kyv {

// The file being read, named by the refusal.
extern std::string ModelFileBeingRead;

// Sets CalcErrorCode 368 with `what` (by default "999", a short or damaged
// transfer) and the file's name; returns false for the caller to pass on.
bool FailRead(const std::string& what = "999");

}  // namespace kyv
