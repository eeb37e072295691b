// Steps that the property-plot curves of several families share (Water,
// Steam_NBS, the ideal gases, the high-accuracy fluids, moist air): a value
// into or out of the user's units, the user's units switched on while the
// curves are made, and isoline values between two ends.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/property_units.h"
#include "substances/basic/substance.h"

namespace kyv {

inline Extended SIToUser(int32_t kind, Extended si) {
  SIToUserUnits(kind, si);
  return si;
}

inline Extended UserToSI(int32_t kind, Extended user) {
  UserToSIUnits(kind, user);
  return user;
}

// The property calls of a plot take and give the user's units; the setting
// is as it was once the curve is made.
class TPlotUnits {
 public:
  TPlotUnits() : saved_(PropertyUnits.PropertyUnitConversion) {
    PropertyUnits.PropertyUnitConversion = true;
  }
  ~TPlotUnits() { PropertyUnits.PropertyUnitConversion = saved_; }
  TPlotUnits(const TPlotUnits&) = delete;
  TPlotUnits& operator=(const TPlotUnits&) = delete;

 private:
  bool saved_;
};

// values[2..n-1] spaced geometrically between values[1] and values[n].
inline void GeometricValues(TPlotValueList& values, int n) {
  for (int i = 2; i < n; ++i)
    values[i] = std::exp(std::log(values[1]) +
                         (std::log(values[n]) - std::log(values[1])) * (i - 1) / (n - 1));
}

// The default isochores: the volumes at one temperature of the liquid
// (quality xLiquid) and of the saturated vapour, four more spaced
// geometrically between them; volumeAt(x) solves for quality x.
template <class TVolumeAt>
void IsochoreValues(TSubstance& s, int32_t& valueCount, TPlotValueList& values, Extended xLiquid,
                    TVolumeAt volumeAt) {
  valueCount = 6;
  s.InputCodes[0] = 1;
  s.InputCodes[1] = 2;
  values[1] = volumeAt(xLiquid);
  values[6] = volumeAt(1);
  GeometricValues(values, 6);
}

// values[1] to a tenth, then n - 1 equal steps, each a whole number of
// tenths, from there towards values[n].
inline void TenthSteps(TPlotValueList& values, int n) {
  values[1] = std::round(values[1] * 10) / 10;
  const Extended step = std::round((values[n] - values[1]) / n * 10) / 10;
  for (int k = 2; k <= n; ++k) values[k] = values[k - 1] + step;
}

}  // namespace kyv
