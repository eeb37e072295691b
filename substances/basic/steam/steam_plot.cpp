#include <cmath>

#include "core/errors.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/basic/core/substance_context.h"
#include "substances/basic/steam/hgk_core.h"
#include "substances/basic/steam/steam_nbs.h"

namespace kyv {

namespace {

constexpr Extended kTMin = 280, kPMin = 5, kTc = 647.134L, kPc = 22064;
constexpr Extended kTTop = kTc + 0.8L * (kTc - kTMin);

Extended User(int kind, Extended si) {
  SIToUserUnits(kind, si);
  return si;
}

}  // namespace

void TSteamNBS::PlotCurve(int32_t kind, int32_t& valueCount, TPlotValueList& values, int32_t& pointCount,
                          std::vector<Extended>& xs, std::vector<Extended>& ys) {
  const bool savedConversion = PropertyUnits.PropertyUnitConversion;
  PropertyUnits.PropertyUnitConversion = true;
  const TLastState& last = SubstanceContext.WaterLastState;
  const Extended molar = UnitSystem.Molar ? kWaterMolarMass : 1;
  const Extended sCrit = User(5, 4.4298L * molar), hCrit = User(3, 2100 * molar);
  auto solve = [&](int c1, Extended v1, int c2, Extended v2, int out = 4) {
    SolveSteamNBSState(CheckOnly, 2, out, c1, c2, v1, v2);
  };
  // Appends the state when it solved: 0 T, 1 P, 2 h, 4 s, 5 v.
  auto keep = [&](int xe, int ye) {
    if (Err.CalcErrorCode != 0) return;
    xs[pointCount] = last[xe];
    ys[pointCount] = last[ye];
    ++pointCount;
  };
  auto room = [&](int n) {
    xs.assign(n, 0);
    ys.assign(n, 0);
    pointCount = 0;
  };
  auto each = [&] {
    CheckUserBreak();
    Err.CalcErrorCode = 0;
  };
  auto defaultEntropies = [&](Extended low, Extended high) {
    valueCount = 4;
    values[1] = std::round(User(5, low * molar) * 10) / 10;
    const Extended d = std::round((User(5, high * molar) - values[1]) / 4 * 10) / 10;
    for (int k = 1; k <= 3; ++k) values[k + 1] = values[1] + k * d;
  };

  switch (kind) {
    case 1:
      valueCount = 4;
      values[1] = 18.0L;
      values[2] = User(1, kTc);
      values[3] = User(2, kPc);
      values[4] = User(6, 0.0031059L * molar);
      break;
    case 10:
    case 20:
      valueCount = 4;
      for (int i = 1; i <= 4; ++i) values[i] = User(2, 1000 * SaturationPressureNBS(kTc - values[i] * (kTc - kTMin)));
      break;
    case 30:
    case 40:
      valueCount = 4;
      for (int i = 1; i <= 4; ++i) {
        const Extended p = std::exp(std::log(kPc) - values[i] * (std::log(kPc) - std::log(kPMin)));
        values[i] = User(1, SaturationTemperatureNBS(p));
      }
      break;
    case 25: defaultEntropies(5.0L, 6.5L); break;
    case 35: defaultEntropies(5.0L, 9.5L); break;
    case 11:
    case 61: {
      room(18);
      const int ye = kind == 11 ? 0 : 2;
      const Extended tm = (kTMin + kTc) / 2;
      for (int k = 1; k <= 14; ++k) {
        each();
        const Extended t = kind == 11 ? kTMin + (k - 1) / 14.0L * (kTc - kTMin) : tm + k / 14.0L * (tm - kTMin);
        solve(1, User(1, t), 7, 0);
        keep(4, ye);
      }
      for (int k = 15; k <= 17; ++k) {
        each();
        solve(5, User(5, (4.4298L + 0.15L * (k - 18)) * molar), 7, 0);
        keep(4, ye);
      }
      xs[pointCount] = sCrit;
      ys[pointCount] = kind == 11 ? User(1, kTc) : hCrit;
      ++pointCount;
      break;
    }
    case 12:
    case 62: {
      room(14);
      const int ye = kind == 12 ? 0 : 2;
      xs[0] = sCrit;
      ys[0] = kind == 12 ? User(1, kTc) : hCrit;
      pointCount = 1;
      for (int k = 1; k <= 3; ++k) {
        each();
        solve(5, User(5, (4.4298L + 0.2L * k) * molar), 7, 1);
        keep(4, ye);
      }
      for (int k = 1; k <= 10; ++k) {
        each();
        solve(1, User(1, kTMin + (10 - k) / 10.0L * (kTc - kTMin)), 7, 1);
        keep(4, ye);
      }
      break;
    }
    case 21:
    case 22: {
      room(13);
      const Extended x = kind == 21 ? 0 : 1;
      for (int k = 1; k <= 13; ++k) {
        each();
        Extended t;
        if (kind == 21)
          t = k <= 10 ? kTMin + (k - 1) / 10.0L * (kTc - kTMin) : 647.134L - 3 * (k - 13) * (k - 13);
        else
          t = k <= 3 ? 647.134L - 3 * (k - 1) * (k - 1) : kTMin + (13 - k) / 10.0L * (kTc - kTMin);
        solve(1, User(1, t), 7, x, 6);
        keep(5, 0);
      }
      break;
    }
    case 31:
    case 41:
    case 32:
    case 42: {
      room(14);
      const bool liquid = kind == 31 || kind == 41;
      const int out = kind == 31 || kind == 32 ? 6 : 3, xe = out == 6 ? 5 : 2;
      for (int k = 1; k <= 14; ++k) {
        each();
        Extended p;
        if (liquid)
          p = k <= 10 ? kPMin * std::pow(kPc / kPMin, (k - 1) / 10.0L) : kPc - 600 * (k - 14) * (k - 14);
        else
          p = k <= 4 ? kPc - 600 * (k - 1) * (k - 1) : kPMin * std::pow(kPc / kPMin, (14 - k) / 10.0L);
        solve(2, User(2, p), 7, liquid ? 0 : 1, out);
        keep(xe, 1);
      }
      break;
    }
    case 13: {
      const Extended p = values[valueCount];
      room(22);
      solve(1, User(1, kTTop), 2, p);
      const Extended sTop = last[4];
      if (p <= User(2, kPc)) {
        solve(2, p, 7, 0);
        keep(4, 0);
        solve(2, p, 7, 1);
        keep(4, 0);
        const Extended sg = last[4];
        for (int k = 3; k <= 22; ++k) {
          each();
          solve(2, p, 5, sg + (k - 2) / 20.0L * (sTop - sg), 1);
          keep(4, 0);
        }
        break;
      }
      solve(1, User(1, kTc - 0.05L * (kTc - kTMin)), 7, 0);
      const Extended sStart = last[4];
      for (int k = 1; k <= 22; ++k) {
        each();
        solve(2, p, 5, sTop + (k - 1) / 21.0L * (sStart - sTop) * 1.001L, 1);
        keep(4, 0);
      }
      break;
    }
    case 14:
    case 24: {
      const Extended q = values[valueCount];
      room(22);
      const Extended th = kTMin + 0.95L * (kTc - kTMin);
      for (int k = 0; k <= 21; ++k) {
        each();
        solve(1, User(1, th + k / 21.0L * (kTMin - th)), 7, q, kind == 14 ? 5 : 6);
        keep(kind == 14 ? 4 : 5, 0);
      }
      break;
    }
    default:
      break;
  }
  PropertyUnits.PropertyUnitConversion = savedConversion;
}

}  // namespace kyv
