// The Illinois search for a root between two points where f changes sign,
// shared by the water families' searches (Steam's states, Water's
// sublimation temperature).
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/errors.h"
#include "core/kyv_types.h"

namespace kyv {

// A root of f between lo and hi, where f changes sign; the step test is
// relative to the variable, not to f, so a liquid whose property hardly
// moves with pressure still gets its own pressure. False when f fails.
inline bool SolveBracketed(const std::function<Extended(Extended)>& f, Extended lo, Extended flo,
                           Extended hi, Extended fhi, Extended& root) {
  int side = 0;
  for (int k = 0; k < 200; ++k) {
    Extended x = hi - fhi * (hi - lo) / (fhi - flo);
    if (!(x > std::min(lo, hi) && x < std::max(lo, hi))) x = (lo + hi) / 2;
    const Extended fx = f(x);
    if (Err.CalcErrorCode > 0 || std::isnan(fx)) return false;
    if (fx == 0 || std::fabs(hi - lo) <= 1e-15L * std::fabs(x) + 1e-300L) {
      root = x;
      return true;
    }
    if ((fx > 0) == (fhi > 0)) {
      hi = x;
      fhi = fx;
      if (side == 1) flo /= 2;
      side = 1;
    } else {
      lo = x;
      flo = fx;
      if (side == -1) fhi /= 2;
      side = -1;
    }
  }
  root = (lo + hi) / 2;
  return true;
}

}  // namespace kyv
