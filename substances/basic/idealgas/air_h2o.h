// Moist air ("AirH2O"): dry air and water vapour at a total pressure, by the
// psychrometric correlations. Every specific quantity is per unit of dry air
// (per kmol of dry air on a molar basis); the humidity ratio and the
// relative humidity (a fraction) are never converted.
#pragma once

#include "substances/basic/idealgas/ideal_gas.h"

namespace kyv {

class TAirH2O : public TIdealGas {
 public:
  TAirH2O();

  Extended Temperature(TPropertyInputs& in) override;
  Extended Pressure(TPropertyInputs& in) override;
  Extended Enthalpy(TPropertyInputs& in) override;
  Extended IntEnergy(TPropertyInputs& in) override;
  Extended Entropy(TPropertyInputs& in) override;
  Extended Volume(TPropertyInputs& in) override;
  Extended DerivedProperty(TDerivedId id, TPropertyInputs& in) override;
  Extended ConstantProperty(TConstantId id) override;
  // The psychrometric chart: kind 1 tests the top temperature, 50 gives the
  // defaults, 51 the saturation line, 52 a line of constant R and 53 a line
  // of constant wet-bulb temperature (x dry-bulb T, y humidity ratio).
  void PlotCurve(int32_t kind, int32_t& valueCount, TPlotValueList& values, int32_t& pointCount,
                 std::vector<Extended>& x, std::vector<Extended>& y) override;

  // The relative humidity of the state the last search on the specific
  // volume found.
  Extended LastRelHum = 0;

 private:
  // The specific volume (input `position`, 0-based) given with P and a
  // humidity in place of the temperature: the temperature whose Volume is
  // `target`, by secant steps from `start`; 383 "Temperature" when none is
  // found or the state's relative humidity falls outside 0 to 1.
  Extended SolveAirH2OInput(int32_t position, bool relHumGiven, const TPropertyInputs& in,
                            Extended start, Extended target);
  // The humidity ratio at T and P whose Volume is `target`; 383 "The
  // humidity ratio" when no relative humidity between 0 and 1 gives it.
  Extended SolveAirH2ORelHum(Extended target, Extended t, Extended p);
  int32_t VolumePosition() const;
  // Puts the temperature found from the volume into the inputs read.
  bool TemperatureFromVolume(const TPropertyInputs& in);
  // The common reader of the operations that need T, P and one of W and R;
  // false when the operation ends (an error, or the compile-time check).
  bool ReadPsychInputs(const char* function, const TPropertyInputs& in);
  // The humidity ratio, relative humidity, dew point and wet bulb of the
  // inputs' state.
  Extended StateHumRat(TPropertyInputs& in);
  Extended StateRelHum(TPropertyInputs& in);
  Extended StateDewPoint(TPropertyInputs& in);
  Extended StateWetBulb(TPropertyInputs& in);
  Extended SpecHeatOf(const char* function, const TPropertyInputs& in, bool internal);
  Extended TransportOf(const char* function, const TPropertyInputs& in, bool viscosity);
  Extended NotImplemented(const char* function);
};

TSubstance* MakeAirH2O(int32_t fluidIndex);

}  // namespace kyv
