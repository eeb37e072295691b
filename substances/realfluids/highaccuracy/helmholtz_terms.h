// Building blocks shared by the tabulated Helmholtz equations: residual terms
// n tau^t delta^d [exp(-g delta^c)], ideal parts of the Planck-Einstein kind,
// ideal parts referred to a reference state, and real powers of a positive
// base.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "substances/realfluids/highaccuracy/iapws95.h"

namespace kyv {

// One fluid's equation: reducing constants, the two parts of the reduced
// Helmholtz energy and the ancillary saturation equations (K, kPa, kg/m3).
struct TFluidEquations {
  long double GasConstant;  // kJ/(kmol K)
  long double MolWeight;    // kg/kmol
  long double CritTemperature;
  long double CritVolume;  // m3/kg
  TPhiResult (*Ideal)(long double tau, long double delta, TPhiSelect sel);
  TPhiResult (*Residual)(long double tau, long double delta, TPhiSelect sel);
  long double (*SatPressure)(long double T);
  long double (*SatLiquidDensity)(long double T);
  long double (*SatVaporDensity)(long double T);

  long double R() const { return GasConstant / MolWeight; }
};

// One residual row. With g = 0 the row is polynomial; otherwise it carries
// exp(-g delta^c). A row marked ExpMinusOne is n tau^t (exp(-g delta^c) - 1).
struct THelmholtzTerm {
  long double n, t, d;
  int c = 0;
  long double g = 0;
  bool ExpMinusOne = false;
};

// A residual table evaluated in one pass: the powers of tau are computed once
// per distinct exponent and each exponential factor once per (g, c) pair.
// The evaluation plan is made at the first evaluation rather than at
// construction: the tables are static objects of every fluid, and making
// all their plans cost each start of the program about 5 % of its start-up,
// for the few fluids a model uses. A table may leave even its terms to
// then (a function that makes them): building the rows of every fluid's
// table was most of what the program's static objects cost at each start.
// The engine evaluates on one thread.
class THelmholtzTermTable {
 public:
  using TMakeTerms = std::vector<THelmholtzTerm> (*)();
  THelmholtzTermTable(std::initializer_list<THelmholtzTerm> terms);
  explicit THelmholtzTermTable(std::vector<THelmholtzTerm> terms);
  explicit THelmholtzTermTable(TMakeTerms make) : make_(make) {}
  TPhiResult Evaluate(long double tau, long double delta, TPhiSelect sel) const;
  // Adds the table's contributions to r.
  void Accumulate(long double tau, long double delta, TPhiSelect sel, TPhiResult& r) const;
  const std::vector<THelmholtzTerm>& Terms() const {
    MakeTerms();
    return terms_;
  }

 private:
  void MakeTerms() const {
    if (make_) terms_ = std::exchange(make_, nullptr)();
  }
  void Prepare() const;
  mutable TMakeTerms make_ = nullptr;
  struct TRow {
    long double n, t, d;
    int c;
    long double g;
    bool ExpMinusOne;
    bool IntD;
    int TauIndex;
    int ExpIndex;  // -1: polynomial
  };
  mutable std::vector<THelmholtzTerm> terms_;
  mutable bool prepared_ = false;
  mutable std::vector<TRow> rows_;
  mutable std::vector<long double> tauExps_;
  // Per distinct tau exponent: whole multiples of 1/8 go by multiplication
  // and square roots (Eighths), the others by exp(t ln tau).
  struct TTauPower {
    bool Dyadic;
    int Eighths;
  };
  mutable std::vector<TTauPower> tauPowers_;
  mutable bool needsRoot_ = false, needsLog_ = false, needsLogDelta_ = false;
  struct TExpFactor {
    long double g;
    int c;
  };
  mutable std::vector<TExpFactor> exps_;
  mutable int maxIntD_ = 0;
};

// Rows n tau^t delta^d with common columns; handy for writing tables.
std::vector<THelmholtzTerm> PolynomialRows(std::initializer_list<long double> n,
                                           std::initializer_list<long double> t,
                                           std::initializer_list<long double> d);
std::vector<THelmholtzTerm> ExponentialRows(std::initializer_list<long double> n,
                                            std::initializer_list<long double> t,
                                            std::initializer_list<long double> d,
                                            std::initializer_list<int> c, long double g = 1.0L);
std::vector<THelmholtzTerm> Join(std::initializer_list<std::vector<THelmholtzTerm>> parts);

// phi0 = ln delta + a1 + a2 tau + a3 ln tau + a4 (tau ln tau - tau)
//        + sum m_i ln(1 - exp(-theta_i tau)) + sum c_i tau^k_i.
struct TIdealPlanckEinstein {
  long double a1 = 0, a2 = 0, a3 = 0, a4 = 0;
  std::vector<long double> m, theta;
  std::vector<long double> c, k;
  // A density of zero or less is replaced by this before the logarithm (0: none).
  long double DeltaFloor = 0;
};
TPhiResult EvaluateIdeal(const TIdealPlanckEinstein& p, long double tau, long double delta,
                         TPhiSelect sel);

// The ideal part from an ideal-gas heat capacity and an explicit reference
// state (T0, p0, h0, s0): cp0 as a polynomial in tau (kJ/(kg K)), or in T
// (kJ/(kg K), or cp0/R when CpOverR).
struct TIdealReference {
  long double Tc, CritVolume, MolWeight, GasConstant;
  long double T0, p0;  // K, kPa
  long double h0, s0;  // kJ/kmol, kJ/(kmol K)
  bool PowersOfTau = true;
  bool CpOverR = false;
  long double B[5];  // cp0 coefficients, lowest power first
};
TPhiResult EvaluateIdeal(const TIdealReference& p, long double tau, long double delta,
                         TPhiSelect sel);

// A real power of a positive base; 0 for a zero or negative base.
long double PositivePower(long double x, long double y);


}  // namespace kyv
