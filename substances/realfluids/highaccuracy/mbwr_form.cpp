// The modified Benedict-Webb-Rubin equation as rows of Helmholtz terms, for
// the fluids written in that form.

#include "substances/realfluids/highaccuracy/mbwr_form.h"

#include <stdexcept>

namespace kyv {

namespace {
// One exponent per coefficient, in the same order: 3, then 19, then 15.
constexpr long double kTau[37] = {3, 4, 5,                          // group 1
                                  0, 0.5L, 1, 2, 3, 0, 1, 2, 3, 0,  // group 2
                                  1, 2, 1, 2, 3, 2, 2, 3, 3,
                                  3, 4, 5, 3, 4, 5, 3, 4, 5, 3, 4, 5, 3, 4, 5};  // group 3
// Starts at row 3, because the group 1 rows carry no power of delta. Row i reads entry i - 3, so
// the last row, 36, reads entry 33.
constexpr int kDelta[34] = {1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 5, 5, 6, 7, 7, 8,
                            2, 2, 2, 4, 4, 4, 6, 6, 6, 8, 8, 8, 10, 10, 10};
}  // namespace

// Reads 37 values from n, and from t when given, without a length check.
std::vector<THelmholtzTerm> MbwrRows(const long double* n, const long double* t) {
  if (!t) t = kTau;
  std::vector<THelmholtzTerm> rows;
  rows.reserve(37);
  // With delta to the power 0, the subtracted 1 makes these rows vanish at zero density.
  for (int i = 0; i < 3; ++i) rows.push_back({n[i], t[i], 0, 2, 1.0L, true});
  for (int i = 3; i < 22; ++i) rows.push_back({n[i], t[i], static_cast<long double>(kDelta[i - 3])});
  for (int i = 22; i < 37; ++i)
    rows.push_back({n[i], t[i], static_cast<long double>(kDelta[i - 3]), 2, 1.0L});
  return rows;
}

std::vector<THelmholtzTerm> MbwrRows(std::initializer_list<long double> n) {
  // The pointer overload cannot see the length, so it is checked here.
  if (n.size() != 37) throw std::logic_error("the Benedict-Webb-Rubin form has 37 rows");
  return MbwrRows(n.begin());
}

}  // namespace kyv
