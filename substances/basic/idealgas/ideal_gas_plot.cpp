// The property-plot lines of the ideal gases: no saturation lines, isobars,
// isochores, isotherms and lines of constant entropy between TMin and TMax.

#include <cmath>

#include "core/errors.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/basic/core/plot_steps.h"
#include "substances/basic/idealgas/ideal_gas.h"

namespace kyv {

namespace {

// Answers one plot request at a time: the kind code selects either a short list of values, one per
// line to draw, or the x and y points of a single line, whose value is picked from that list by
// index. Points come from the object's own property operations, reached through one helper that
// sets the object's input codes and passes values in the user's units. The global error state is
// shared with those operations, so several kinds clear it before each point.
constexpr int32_t kLinePoints = 48;
constexpr int32_t cT = 1, cP = 2, cS = 5, cV = 6;

// Ties go to the even multiple in the default rounding mode. An x of less than half a step gives
// 0, which the spacing of the entropy lines has to test for: 0.033 with a step of 0.1 becomes 0.
Extended Nearest(Extended x, Extended step) { return std::nearbyint(x / step) * step; }

// Entropies round to steps of 0.1 or 0.01 kJ/kg-K, the same steps in J.
Extended EntropyStep(Extended kJStep) {
  return EnergyInJoules(UnitSystem) ? kJStep * 1000 : kJStep;
}

// The pressures of the isotherms and of the lines of constant entropy.
void PressureRange(Extended& low, Extended& high) {
  // Both limits stay above 0 because Spaced may take their logarithms. Where the unit is 100 kPa,
  // the metric range becomes 0.1 to 10.
  if (UnitSystem.English) {
    const bool atm = PressureIsBarOrAtm(UnitSystem);
    low = atm ? 0.1L : 1;
    high = atm ? 10 : 100;
  } else {
    // 10 to 1000 kPa in the user's unit.
    low = 10 / KPaPerPressureUnit(UnitSystem);
    high = 1000 / KPaPerPressureUnit(UnitSystem);
  }
}

// Gives low at k = 0 and high at k = n - 1, so n must be at least 2. Of three points between 10
// and 1000 the middle one is 100 when logarithmic and 505 when linear.
Extended Spaced(int32_t k, int32_t n, Extended low, Extended high, bool logarithmic) {
  const Extended f = static_cast<Extended>(k) / (n - 1);
  if (logarithmic) return std::exp(std::log(low) + f * (std::log(high) - std::log(low)));
  return low + f * (high - low);
}

}  // namespace

void TIdealGas::PlotCurve(int32_t kind, int32_t& valueCount, TPlotValueList& values,
                          int32_t& pointCount, std::vector<Extended>& x, std::vector<Extended>& y) {
  CheckOnly = false;
  const TPlotUnits units;
  TPropertyInputs in{};
  // An operation of this object for one or two inputs in the user's units.
  auto call = [&](Extended (TIdealGas::*op)(TPropertyInputs&), int32_t c1, Extended v1, int32_t c2,
                  Extended v2) {
    // Count and codes are state of the object, overwritten at each call, and must match the values
    // put in `in`. A second code of 0 makes it a one-input operation, as for enthalpy from
    // temperature.
    InputCount = c2 ? 2 : 1;
    InputCodes = {c1, c2, 0};
    in = {v1, v2, 0};
    return (this->*op)(in);
  };
  const Extended tMin = SIToUser(1, TMin);
  const Extended tMax = SIToUser(1, TMax);
  auto temperatureAt = [&](int32_t k, bool downward) {
    const Extended f = static_cast<Extended>(k) / (kLinePoints - 1);
    return downward ? tMax - f * (tMax - tMin) : tMin + f * (tMax - tMin);
  };
  auto startLine = [&](int32_t n) {
    x.assign(n, 0);
    y.assign(n, 0);
    pointCount = n;
  };
  auto clearError = [] {
    Err.CalcErrorCode = 0;
    Err.CalcErrorContext = 0;
  };
  // For a line, valueCount comes in as a 1-based index into values; for a list it goes out as the
  // count. An index outside 1 to 10 gives 0 instead of reading values.
  const Extended value = valueCount >= 1 && valueCount <= 10 ? values[valueCount] : 0;
  // The kinds that give values hand over no arrays.
  auto noArrays = [&] {
    x.clear();
    y.clear();
  };

  switch (kind) {
    case 1:
      noArrays();
      valueCount = 4;
      values[1] = GasMolarMass;
      values[2] = values[3] = values[4] = 0;
      break;
    case 10: case 20: case 60: {
      valueCount = 4;
      const Extended kpa[4] = {100, 200, 500, 1000};
      for (int k = 0; k < 4; ++k) values[k + 1] = SIToUser(2, kpa[k]);
      noArrays();
      break;
    }
    case 11: case 12: case 21: case 22: case 31: case 32: case 41: case 42: case 61: case 62:
      pointCount = 0;
      noArrays();
      break;
    case 13: case 23: case 63:
      startLine(kLinePoints);
      for (int32_t k = 0; k < kLinePoints; ++k) {
        const Extended t = temperatureAt(k, false);
        const Extended ordinate =
            kind == 63 ? call(&TIdealGas::Enthalpy, cT, t, 0, 0) : t;
        x[k] = kind == 23 ? call(&TIdealGas::Volume, cT, t, cP, value)
                          : call(&TIdealGas::Entropy, cT, t, cP, value);
        y[k] = ordinate;
      }
      break;
    case 15: {
      noArrays();
      valueCount = 6;
      const Extended first = call(&TIdealGas::Volume, cT, tMin, cP, SIToUser(2, 1000));
      const Extended last = call(&TIdealGas::Volume, cT, tMax, cP, SIToUser(2, 10));
      // Volumes spread over orders of magnitude, so they are spaced by equal ratios. With v
      // proportional to T/p, TMin 273.15 and TMax 3000, last/first is about 1098 and each volume
      // about 4.06 times the one before.
      for (int32_t k = 0; k < 6; ++k)
        values[k + 1] = std::exp(std::log(first) + k * (std::log(last) - std::log(first)) / 5);
      break;
    }
    case 16:
    case 26:
      // Entropy along an isochore, volume along a line of constant entropy.
      startLine(kLinePoints);
      for (int32_t k = 0; k < kLinePoints; ++k) {
        // Without this, an error from the previous point would still be pending while this one is
        // calculated. A failed point is not dropped here: the line keeps its 48 places.
        clearError();
        const Extended t = temperatureAt(k, true);
        x[k] = kind == 16 ? call(&TIdealGas::Entropy, cT, t, cV, value)
                          : call(&TIdealGas::Volume, cT, t, cS, value);
        y[k] = t;
      }
      break;
    case 25: {
      noArrays();
      valueCount = 6;
      const Extended s1 = call(&TIdealGas::Entropy, cT, tMin, cV, SIToUser(6, 1000));
      const Extended s2 = call(&TIdealGas::Entropy, cT, tMax, cV, SIToUser(6, 0.001L));
      Extended step = Nearest((s2 - s1) / 6, EntropyStep(0.1L));
      // A span of 0.2 kJ/kg-K gives 0.033 a step, which rounds to 0 and would make all six values
      // equal; the whole span on the finer grid replaces it.
      if (step == 0) step = Nearest(s2 - s1, EntropyStep(0.01L));
      // The first value lies half a step in from s1. For s1 = 5 and s2 = 8.6 the step is 0.6 and
      // the values run 5.3, 5.9 and so on to 8.3. If s2 is below s1, the step is negative and they
      // descend.
      values[1] = Nearest(s1 + 0.5L * (s2 - s1) / 6, EntropyStep(0.1L));
      for (int32_t k = 2; k <= 6; ++k) values[k] = values[k - 1] + step;
      break;
    }
    case 30: case 40:
      noArrays();
      valueCount = 6;
      for (int32_t k = 0; k < 6; ++k) values[k + 1] = tMin + k * 0.2L * (tMax - tMin);
      break;
    case 33: case 43: {
      Extended low, high;
      PressureRange(low, high);
      startLine(kLinePoints);
      for (int32_t k = 0; k < kLinePoints; ++k) {
        clearError();
        // Volume is drawn against logarithmically spaced pressures, enthalpy against evenly spaced
        // ones. The enthalpy takes temperature alone, so that isotherm is a vertical line.
        const Extended p = Spaced(k, kLinePoints, low, high, kind == 33);
        x[k] = kind == 33 ? call(&TIdealGas::Volume, cT, value, cP, p)
                          : call(&TIdealGas::Enthalpy, cT, value, 0, 0);
        y[k] = p;
      }
      break;
    }
    case 35: case 45: {
      noArrays();
      valueCount = 6;
      const Extended s1 = call(&TIdealGas::Entropy, cT, tMin, cP, SIToUser(2, 500));
      Extended s2 = call(&TIdealGas::Entropy, cT, tMax, cP, SIToUser(2, 1000));
      // Over a narrow temperature range the doubled pressure can outweigh the warming and leave s2
      // below s1. Taking 100 kPa instead raises s2, as entropy grows when pressure falls.
      if (s1 > s2) s2 = call(&TIdealGas::Entropy, cT, tMax, cP, SIToUser(2, 100));
      Extended step = Nearest((s2 - s1) / 6, EntropyStep(0.1L));
      if (step == 0) step = s2 - s1;
      values[1] = Nearest(s1 + 1.5L * (s2 - s1) / 6, EntropyStep(0.1L));
      for (int32_t k = 2; k <= 6; ++k) values[k] = values[k - 1] + step;
      break;
    }
    case 36: case 46: {
      Extended low, high;
      PressureRange(low, high);
      x.clear();
      y.clear();
      for (int32_t k = 0; k < kLinePoints; ++k) {
        clearError();
        const Extended p = Spaced(k, kLinePoints, low, high, kind == 46);
        // Temperature is solved from pressure and entropy, and the point is skipped if that fails.
        // Unlike the fixed-length lines, this one grows point by point, so it may end with fewer
        // than 48 points or none.
        Extended t = call(&TIdealGas::Temperature, cP, p, cS, value);
        if (Err.CalcErrorCode > 0) continue;
        // TMin and TMax are in kelvin, so the comparison needs a converted copy; t itself stays in
        // the user's unit for the calls below.
        const Extended kelvin = UserToSI(1, t);
        if (kelvin < TMin || kelvin > TMax) continue;
        const Extended abscissa = kind == 36 ? call(&TIdealGas::Volume, cT, t, cP, p)
                                             : call(&TIdealGas::Enthalpy, cT, t, 0, 0);
        if (Err.CalcErrorCode > 0) continue;
        x.push_back(abscissa);
        y.push_back(p);
      }
      pointCount = static_cast<int32_t>(x.size());
      break;
    }
    default:
      break;
  }
}

}  // namespace kyv
