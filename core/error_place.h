// Where the cause of the pending failure lies, when the equation that the
// window selects for it does not show it: the value a search tried, the
// equation that set a variable first. Lines of their own, reported after
// the equation's; SetError and ClearError drop them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// A failure inside a called body (a Function or Procedure, a SUBPROGRAM, a
// MODULE solved on its own): the equation record that failed there and the
// records whose calls led to it, innermost first. The report of any of the
// records of the chain's outer end names them all; SetError and ClearError
// drop it.
struct TErrorTrail {
  int32_t Code = 0;
  const void* Failed = nullptr;
  std::vector<const void*> Callers;
  // A unit solved on its own lies on the chain: the equation the window
  // selects is not the one that failed.
  bool ThroughUnit = false;
};

extern TErrorTrail ErrorTrail;

// The pending failure left a call that `caller` made: `failed` is the record
// the called body or unit was at when it stopped; `unit` says that the call
// solved a unit. A trail under way that ends at `failed` goes on; otherwise
// one starts there.
void NoteFailedCall(const void* failed, const void* caller, bool unit);

void ForgetErrorTrail();

}  // namespace kyv
