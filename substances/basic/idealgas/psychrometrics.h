// Properties of dry air, water vapour, liquid water and ice for moist-air
// calculations. Routines taking user units convert through the property
// unit switch; the others work in kelvin and kPa. The humidity ratio is kg
// of water per kg of dry air and is never converted. No enhancement factor:
// saturated air holds vapour at the saturation pressure of pure water.
#pragma once

#include "core/kyv_types.h"

namespace kyv {

inline constexpr Extended kPsychMassRatio = 0.621951262L;  // M_water / M_dry air
inline constexpr Extended kWaterMolarMass = 18.015268L;

// kJ/kg on the correlation's own zero; T in K.
Extended PsychDryAirEnthalpySI(Extended t);
// User units, zero at 0 C (SI) or 0 F (English), per kg of dry air.
Extended PsychDryAirEnthalpy(Extended t);
// Liquid water above 0 C, ice at and below; user units.
Extended PsychCondensateEnthalpy(Extended t);
// kPa from K.
Extended PsychSatPressureLiquid(Extended t);
Extended PsychSatPressure(Extended t);
// K at which PsychSatPressure equals p (kPa), starting the search at t0 (K).
Extended PsychSatTemperature(Extended p, Extended t0);
// Dry-bulb temperature, user units; 0 with the error pending on failure.
Extended PsychTempFromHumRatRelHum(Extended p, Extended r, Extended w);
Extended PsychVirialB(Extended t);
Extended PsychVirialBDeriv(Extended t);
Extended PsychVirialC(Extended t);
// User units; psat receives the saturation pressure at t. With an error
// pending returns 1 and leaves psat alone, so the first error survives.
Extended PsychSatVaporEnthalpy(Extended& psat, Extended t);
Extended PsychVaporEntropy(Extended t, Extended pv);
Extended PsychSatHumRat(Extended t, Extended p);
Extended PsychHumRatFromWetBulb(Extended t, Extended b, Extended p);

}  // namespace kyv
