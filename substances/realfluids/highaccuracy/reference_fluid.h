// What the reference-equation fluids (ammonia, methane, helium, nitrogen,
// argon, oxygen, ethane, air, carbon dioxide, and water by IAPWS-95) share
// as high-accuracy fluid types: both Helmholtz parts come from one-pass
// evaluators, so every slot and the engine's multi-derivative calls are
// served from them.
#pragma once

#include <array>

#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"

namespace kyv {

class TReferenceFluid : public THighAccuracyFluid {
 public:
  using TPartFn = TPhiResult (*)(long double tau, long double delta, TPhiSelect sel);

  Extended PhiIdeal(Extended tau, Extended delta) override;
  Extended PhiResidual(Extended tau, Extended delta) override;
  Extended PhiResidualDelta(Extended tau, Extended delta) override;
  Extended PhiIdealTau(Extended tau, Extended delta) override;
  Extended PhiResidualTau(Extended tau, Extended delta) override;
  TPhiResult IdealParts(Extended tau, Extended delta, TPhiSelect sel) override;
  TPhiResult ResidualParts(Extended tau, Extended delta, TPhiSelect sel) override;
  void AllParts(Extended tau, Extended delta, TPhiResult& ideal, TPhiResult& residual) override;

 protected:
  TReferenceFluid(TPartFn ideal, TPartFn residual) : Ideal(ideal), Residual(residual) {}
  // Set A of the generic transport: gas conductivity (form, T range, A..D),
  // liquid conductivity (T range, A..D), the two-digit viscosity forms, gas
  // viscosity (T range, A..D), liquid viscosity (T range, A..D).
  void SetGenericTransport(const std::array<Extended, 26>& coef);

  TPartFn Ideal, Residual;
  // False: the first residual derivatives are the base type's differences.
  bool AnalyticFirstDerivatives = true;
  // The residual part with analytic first derivatives where Residual gives
  // difference quotients for them; nullptr: Residual itself.
  TPartFn AnalyticResidual = nullptr;
};

}  // namespace kyv
