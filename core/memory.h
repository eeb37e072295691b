// Records live in standard containers; what the user sees of memory running
// out is message 75 in a box, not the end of the program.
#pragma once

#include <new>
#include <utility>

namespace kyv {

// Shows message 75 (error box, beep) and leaves it as the pending code.
void ReportOutOfMemory();

// Runs `f`; an allocation failure inside it is reported and gives false.
template <class F>
bool WithMemoryGuard(F&& f) {
  try {
    std::forward<F>(f)();
    return true;
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    return false;
  }
}

}  // namespace kyv
