// Basic value types shared by every part of the engine.
#pragma once

#include <cstdint>
#include <limits>

namespace kyv {

// Every value of the engine is an 80-bit extended real.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "the engine needs the x86 80-bit extended real");

// Marks a variable or a table cell that has no value.
inline constexpr Extended EmptyValue = 9.99E3998L;
// Stands for an infinite limit.
inline constexpr Extended InfiniteValue = 1E3999L;

// Length limits of the engine's texts, counted in Windows-1252 bytes.
inline constexpr int kNameLength = 30;
inline constexpr int kMessageLength = 255;
inline constexpr int kArgumentLength = 120;
inline constexpr int kLineLength = 253;

// A rectangle as records keep it (display positions of variables and equations).
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

}  // namespace kyv
