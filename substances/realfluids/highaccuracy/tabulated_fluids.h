// The tabulated high-accuracy fluids as substance types of the family base:
// each type takes its constants and equations from its record
// (high_accuracy_fluids.h) and its transport from the generic sets, the
// hard-sphere set of the refrigerants or correlations of its own.
#pragma once

#include <cstdint>

#include "substances/realfluids/highaccuracy/helmholtz_terms.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"
#include "substances/realfluids/highaccuracy/wide_alkanes.h"

namespace kyv {

class TTabulatedFluid : public THighAccuracyFluid {
 public:
  explicit TTabulatedFluid(const THighAccuracyFluidData& data);

  Extended PhiIdeal(Extended tau, Extended delta) override;
  Extended PhiResidual(Extended tau, Extended delta) override;
  Extended PhiResidualDelta(Extended tau, Extended delta) override;
  Extended PhiIdealTau(Extended tau, Extended delta) override;
  Extended PhiResidualTau(Extended tau, Extended delta) override;
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
  TPhiResult IdealParts(Extended tau, Extended delta, TPhiSelect sel) override;
  TPhiResult ResidualParts(Extended tau, Extended delta, TPhiSelect sel) override;
  void AllParts(Extended tau, Extended delta, TPhiResult& ideal, TPhiResult& residual) override;

  const THighAccuracyFluidData& Data() const { return data_; }

 protected:
  const THighAccuracyFluidData& data_;
};

// The refrigerants of the hard-sphere liquid transport.
class TR134aHA : public TTabulatedFluid { public: TR134aHA(); };
class TR22HA : public TTabulatedFluid { public: TR22HA(); };
class TR32 : public TTabulatedFluid { public: TR32(); };
class TR152a : public TTabulatedFluid { public: TR152a(); };
class TR123 : public TTabulatedFluid { public: TR123(); };

// Propane, isobutane and n-butane: the model of their records, with the
// wide-range alkane transport of their coefficients.
class TAlkaneFluid : public TTabulatedFluid {
 public:
  TAlkaneFluid(const char* name);
  Extended SatPressure(Extended T, Extended x) override;

  const TAlkaneCoefficients& Alkane;
};
class TPropaneHA : public TAlkaneFluid { public: TPropaneHA(); };
class TIsobutane : public TAlkaneFluid { public: TIsobutane(); };
class TNButane : public TAlkaneFluid { public: TNButane(); };

class TR23 : public TTabulatedFluid {
 public:
  TR23();
  Extended Transport(bool viscosity, TPropertyInputs& in) override;
};
class TR125 : public TTabulatedFluid {
 public:
  TR125();
  Extended Transport(bool viscosity, TPropertyInputs& in) override;
};

class TNPentane : public TTabulatedFluid { public: TNPentane(); };
class THydrogen : public TTabulatedFluid { public: THydrogen(); };
class TCarbonMonoxide : public TTabulatedFluid { public: TCarbonMonoxide(); };
class TNHexane : public TTabulatedFluid { public: TNHexane(); };
class TIsopentane : public TTabulatedFluid { public: TIsopentane(); };
class TRC318 : public TTabulatedFluid { public: TRC318(); };
class TPropylene : public TTabulatedFluid { public: TPropylene(); };

class TNeon : public TTabulatedFluid { public: TNeon(); };
class TEthylene : public TTabulatedFluid { public: TEthylene(); };
class TMethanol : public TTabulatedFluid {
 public:
  TMethanol();
  Extended Transport(bool viscosity, TPropertyInputs& in) override;
};
class TXenon : public TTabulatedFluid { public: TXenon(); };

// The substance factory's makers: one for every fluid index of these types
// ("R600" makes an n-butane object).
TSubstance* MakeTabulatedHighAccuracyFluid(int32_t fluidIndex);
// The fluid indices MakeTabulatedHighAccuracyFluid serves.
const int32_t* TabulatedHighAccuracyFluidIndices(int32_t& count);

}  // namespace kyv
