// Xenon's region-wise equation: a polynomial residual valid everywhere plus
// groups of terms added only inside ranges of reduced density and
// temperature, and an ideal part with extra terms for the compressed liquid.
#pragma once

namespace kyv {

enum TXenonGroup : unsigned {
  kXenonA = 1u << 0,
  kXenonB = 1u << 1,
  kXenonC = 1u << 2,
  kXenonD = 1u << 3,
  kXenonE = 1u << 4,
  kXenonF = 1u << 5,
  kXenonG = 1u << 6,
};

// The groups whose condition holds at (tau, delta); the base group always does.
unsigned XenonResidualGroups(long double tau, long double delta);
// Whether the ideal part carries its compressed-liquid terms at (tau, delta).
bool XenonIdealExtraTerms(long double tau, long double delta);

}  // namespace kyv
