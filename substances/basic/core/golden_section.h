// The golden-section search for the least or largest value of a function
// on an interval, shared by the property searches that look for the turn
// of an isotherm (NBS steam's least enthalpy, Martin-Hou volumes).
#pragma once

#include <cstdint>

#include "core/kyv_types.h"

namespace kyv {

// A golden-section search on [Lo, Hi] with its two inner points: steps
// keep the part beside C while `keepLow(Fc, Fd)` (the least of f with <,
// the largest with >), until the bracket is narrower than `tol` or `done`;
// false when `abort` stops it.
struct TGolden {
  Extended Lo, Hi, C = 0, D = 0, Fc = 0, Fd = 0;
};
template <class F, class KeepLow, class Done, class Abort>
inline bool GoldenSection(F&& f, TGolden& g, KeepLow&& keepLow, Extended tol, Done&& done, Abort&& abort) {
  constexpr Extended kGolden = 0.6180339887498949L;
  g.C = g.Hi - kGolden * (g.Hi - g.Lo);
  g.D = g.Lo + kGolden * (g.Hi - g.Lo);
  g.Fc = f(g.C);
  g.Fd = f(g.D);
  for (int32_t i = 0; i < 100 && !done(g) && g.Hi - g.Lo > tol; ++i) {
    if (abort()) return false;
    if (keepLow(g.Fc, g.Fd)) {
      g.Hi = g.D;
      g.D = g.C;
      g.Fd = g.Fc;
      g.C = g.Hi - kGolden * (g.Hi - g.Lo);
      g.Fc = f(g.C);
    } else {
      g.Lo = g.C;
      g.C = g.D;
      g.Fc = g.Fd;
      g.D = g.Lo + kGolden * (g.Hi - g.Lo);
      g.Fd = f(g.D);
    }
  }
  return true;
}

}  // namespace kyv
