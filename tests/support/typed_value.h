// A value as a user types it from a solution printed to 12 digits: the
// property sweeps pass their inverse calls such inputs, never the exact state.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace kyv::testing {

inline long double TypedFrom12Digits(long double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.12Lg", value);
  return std::strtold(text, nullptr);
}

}  // namespace kyv::testing
