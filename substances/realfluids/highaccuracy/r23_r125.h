// R23 and R125: their equations and their own transport correlations, with
// the correlations' constants inside the functions. T in K, density in mol/L.
#pragma once

namespace kyv {

long double R23Viscosity(long double T, long double rhoMolar);     // Pa s
long double R23Conductivity(long double T, long double rhoMolar);  // W/(m K)
long double R125Viscosity(long double T, long double rhoMolar);    // Pa s
long double R125Conductivity(long double T, long double rhoMolar); // W/(m K)

}  // namespace kyv
