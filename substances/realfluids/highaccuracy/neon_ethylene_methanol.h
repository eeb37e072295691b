// Methanol's liquid viscosity, the one transport correlation of its own
// among neon, ethylene and methanol.
#pragma once

namespace kyv {

// Pa s at T (K) and P (kPa), for the liquid.
long double MethanolLiquidViscosity(long double T, long double P);

}  // namespace kyv
