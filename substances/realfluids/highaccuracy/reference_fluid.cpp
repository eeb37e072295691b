// The reference-equation fluids' Helmholtz slots, each served by one-pass
// evaluation of both parts.

#include "substances/realfluids/highaccuracy/reference_fluid.h"

namespace kyv {

// Reads the one field it selected. The evaluator is not asked for the rest, so no other field of
// this result may be relied on.
Extended TReferenceFluid::PhiIdeal(Extended tau, Extended delta) {
  return Ideal(tau, delta, PhiOnly(&TPhiSelect::Value)).Value;
}

Extended TReferenceFluid::PhiResidual(Extended tau, Extended delta) {
  return Residual(tau, delta, PhiOnly(&TPhiSelect::Value)).Value;
}

Extended TReferenceFluid::PhiResidualDelta(Extended tau, Extended delta) {
  // The qualified name runs the base type's version directly; an unqualified call would come back
  // here and recurse without end.
  if (!AnalyticFirstDerivatives) return THighAccuracyFluid::PhiResidualDelta(tau, delta);
  return Residual(tau, delta, PhiOnly(&TPhiSelect::D)).D;
}

// Has no fallback branch, because the flag concerns the residual part alone.
Extended TReferenceFluid::PhiIdealTau(Extended tau, Extended delta) {
  return Ideal(tau, delta, PhiOnly(&TPhiSelect::T)).T;
}

Extended TReferenceFluid::PhiResidualTau(Extended tau, Extended delta) {
  if (!AnalyticFirstDerivatives) return THighAccuracyFluid::PhiResidualTau(tau, delta);
  return Residual(tau, delta, PhiOnly(&TPhiSelect::T)).T;
}

TPhiResult TReferenceFluid::IdealParts(Extended tau, Extended delta, TPhiSelect sel) {
  return Ideal(tau, delta, sel);
}

TPhiResult TReferenceFluid::ResidualParts(Extended tau, Extended delta, TPhiSelect sel) {
  return Residual(tau, delta, sel);
}

void TReferenceFluid::AllParts(Extended tau, Extended delta, TPhiResult& ideal,
                               TPhiResult& residual) {
  ideal = Ideal(tau, delta, TPhiSelect::All());
  // Only this path prefers AnalyticResidual. ResidualParts and the single slots stay on Residual,
  // so a fluid that sets both can show slightly different first derivatives here.
  residual = (AnalyticResidual ? AnalyticResidual : Residual)(tau, delta, TPhiSelect::All());
}

// Marks set 1 as present and copies the array, so the caller's may be temporary. The order of the
// 26 values is the contract.
void TReferenceFluid::SetGenericTransport(const std::array<Extended, 26>& coef) {
  TransportSet = 1;
  TransportCoef = coef;
}

}  // namespace kyv
