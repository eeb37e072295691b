// The 32-constant modified Benedict-Webb-Rubin equation rewritten as a reduced
// Helmholtz energy: three rows n tau^t (exp(-delta^2) - 1), nineteen
// polynomial rows and fifteen rows times exp(-delta^2), 37 coefficients.
#pragma once

#include <initializer_list>
#include <vector>

#include "substances/realfluids/highaccuracy/helmholtz_terms.h"

namespace kyv {

// The 37 rows from the coefficients n (group 1, group 2, group 3 in order),
// with the tau exponents given (nullptr: the standard ones).
std::vector<THelmholtzTerm> MbwrRows(const long double* n, const long double* t = nullptr);
std::vector<THelmholtzTerm> MbwrRows(std::initializer_list<long double> n);

}  // namespace kyv
