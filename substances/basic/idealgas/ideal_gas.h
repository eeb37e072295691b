// Ideal gases: enthalpy and entropy from a specific-heat correlation of
// temperature, transport properties from the gas's record of correlation
// coefficients. TIdealGas itself is the substance Air; every other ideal
// gas derives from it and supplies its constructor values, its transport
// record and its EnthalpyT and EntropyT.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "substances/basic/core/substance_context.h"
#include "substances/basic/substance.h"

namespace kyv {

inline constexpr int32_t kAirGasNumber = 201;

class TIdealGas : public TSubstance {
 public:
  // Air.
  TIdealGas();

  int32_t GasNumber = kAirGasNumber;
  Extended RefTemperature = 300;   // K
  Extended RefPressure = 100;      // kPa
  Extended RefEnthalpy = 0;        // per kmol until SetReferenceState, then per unit of basis
  Extended RefEntropy = 0;
  Extended StartCp = 0;
  Extended GasConstant = 8.31434L;
  Extended GasMolarMass = 0;
  Extended EnthalpyOffset = 0;
  Extended EntropyOffset = 0;
  Extended TMin = 273.15L;
  Extended TMax = 3000;
  const TGasTransportRecord* TransportData = nullptr;

  // The record of the gas in GasTransportCache, made by `fill` on first use.
  static const TGasTransportRecord* FetchTransportRecord(int32_t gasNumber,
                                                         void (*fill)(TGasTransportRecord&));

  Extended Temperature(TPropertyInputs& in) override;
  Extended Pressure(TPropertyInputs& in) override;
  Extended Enthalpy(TPropertyInputs& in) override;
  Extended IntEnergy(TPropertyInputs& in) override;
  Extended Entropy(TPropertyInputs& in) override;
  Extended Volume(TPropertyInputs& in) override;
  Extended Quality(TPropertyInputs& in) override;
  // cp, cv, transport, Prandtl and the speed of sound of the temperature
  // alone, the constants from the gas's record.
  Extended DerivedProperty(TDerivedId id, TPropertyInputs& in) override;
  Extended ConstantProperty(TConstantId id) override;
  void PlotCurve(int32_t kind, int32_t& valueCount, TPlotValueList& values, int32_t& pointCount,
                 std::vector<Extended>& x, std::vector<Extended>& y) override;

  // Turns the reference values into the basis of the unit system and fixes
  // the offsets so that h(RefTemperature) = RefEnthalpy and
  // s(RefTemperature, RefPressure) = RefEntropy.
  virtual void SetReferenceState();
  // T in kelvin; kJ/kg and kJ/kg-K (per kmol on a molar basis).
  virtual Extended EnthalpyT(Extended t);
  virtual Extended EntropyT(Extended t);

 protected:
  struct TNoInit {};
  explicit TIdealGas(TNoInit) {}

  // The gas's name in its warnings.
  const std::string& GasName() const;
  // Adds name + message 146 + range text unless this is the compile-time
  // check or (unless `despiteError`) an error is pending.
  void RangeWarning(const char* rangeText, bool despiteError = false) const;

 private:
  // The state routines work in SI (per kmol on a molar basis).
  Extended HofT(Extended t);
  Extended SofTP(Extended t, Extended p);
  Extended TFromH(Extended h);
  Extended TFromU(Extended u);
  Extended TFromEnergy(int32_t code, Extended value);
  bool EnergyTemperature(TPropertyInputs& in, bool enthalpy, Extended& t);
  Extended TFromPS(Extended p, Extended s);
  Extended TFromSV(Extended s, Extended v);
  // The temperature (K) whose entropyAt(t) is s, from a start t0.
  Extended TOfEntropy(const std::function<Extended(Extended)>& entropyAt, Extended s, Extended t0);
  Extended PFromTS(Extended t, Extended s);
  void RefuseUnreachedEntropy(Extended residual, Extended s);
  // False, with the range's message, for a temperature or pressure beyond
  // what any gas state takes; `p` below 0 is not checked.
  bool StateInRange(Extended t, Extended p);
  bool PressureInRange(Extended p);
  // T-only operations: false after an error or during the check.
  bool TemperatureOnly(const TPropertyInputs& in, const char* function, int32_t context, Extended& t);
  Extended TransportValue(bool viscosity, Extended t);
  // R in the user's units of entropy (specific heat).
  Extended UserGasConstant() const;
  // The state of a two-input operation: the inputs in SI by property, an
  // enthalpy or internal energy already turned into T. False after an error.
  struct TPair;
  bool ReadPair(const TPropertyInputs& in, const int16_t* rule, TPair& pair);
};

// The record of Air.
const TGasTransportRecord& AirTransportRecord();

TSubstance* MakeAir(int32_t fluidIndex);
void FreeIdealGas(TSubstance* object);

}  // namespace kyv
