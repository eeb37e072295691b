// The derivatives of one part of a reduced Helmholtz energy phi(tau, delta)
// that a caller asks for, and where they land.
#pragma once

namespace kyv {

// The order is the one every Helmholtz evaluator of the family uses: value,
// d/ddelta, d2/ddelta2, d/dtau, d2/dtau2, d2/(ddelta dtau).
struct TPhiSelect {
  bool Value = false, D = false, DD = false, T = false, TT = false, DT = false;
  static constexpr TPhiSelect All() { return {true, true, true, true, true, true}; }
};

// One derivative alone, e.g. PhiOnly(&TPhiSelect::T).
constexpr TPhiSelect PhiOnly(bool TPhiSelect::*field) {
  TPhiSelect s;
  s.*field = true;
  return s;
}

struct TPhiResult {
  long double Value = 0, D = 0, DD = 0, T = 0, TT = 0, DT = 0;
};

}  // namespace kyv
