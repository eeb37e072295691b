// The property-plot lines of the Haar-Gallagher-Kell steam: saturation lines
// and isolines, for the Property Plot dialog.

#include <cmath>

#include "core/errors.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/basic/core/plot_steps.h"
#include "substances/basic/core/substance_context.h"
#include "substances/basic/steam/hgk_core.h"
#include "substances/basic/steam/steam_nbs.h"

namespace kyv {

namespace {

// PlotCurve does one of two jobs, chosen by kind: it fills values with constants or the default
// values of a set of isolines, or it computes the points of one line, an isoline being the one at
// values[valueCount]. Points come from repeated state solves that overwrite the shared
// WaterLastState, whose entries are then copied out as coordinates in user units. Grids laid out
// in K and kPa pass through SIToUser before a solve, and several are packed closer near the
// critical point.
constexpr Extended kTMin = 280, kPMin = 5, kTc = 647.134L, kPc = 22064;
// With these constants the top is 647.134 + 0.8 * 367.134, about 940.8 K.
constexpr Extended kTTop = kTc + 0.8L * (kTc - kTMin);

}  // namespace

// The value list counts from 1 while the points count from 0. Kinds that draw an isoline need
// valueCount and values already set; an unknown kind leaves the outputs as they were.
void TSteamNBS::PlotCurve(int32_t kind, int32_t& valueCount, TPlotValueList& values, int32_t& pointCount,
                          std::vector<Extended>& xs, std::vector<Extended>& ys) {
  const TPlotUnits units;
  // A reference, so each solve replaces what it reads: a number needed after the next solve has to
  // be copied first, as top, g, start and tv are.
  const TLastState& last = SubstanceContext.WaterLastState;
  // The literals below are per unit mass; in a molar unit system this factor turns them into molar
  // ones, 4.4298 becoming about 79.81.
  const Extended molar = UnitSystem.Molar ? kNbsWaterMolarMass : 1;
  const Extended sCrit = SIToUser(5, 4.4298L * molar), hCrit = SIToUser(3, 2100 * molar);
  auto solve = [&](int c1, Extended v1, int c2, Extended v2, int out = 4) {
    // After Escape the remaining points are left out and the cancel stays.
    if (CancelPending()) return;
    SolveSteamNBSState(CheckOnly, 2, out, c1, c2, v1, v2, IceFlag != 0);
  };
  // Appends the state when it solved: 0 T, 1 P, 2 h, 4 s, 5 v.
  auto keep = [&](int xe, int ye) {
    // A failed point is dropped and the next one takes its slot, so pointCount can end below the
    // vectors' size, with zeros in the unused tail.
    if (Err.CalcErrorCode != 0) return;
    xs[pointCount] = last[xe];
    ys[pointCount] = last[ye];
    ++pointCount;
  };
  // Has to run before the first point is stored, with n at least the number of points the kind can
  // append, since the writes are indexed without growing the vectors.
  auto room = [&](int n) {
    xs.assign(n, 0);
    ys.assign(n, 0);
    pointCount = 0;
  };
  // Clears the error of the previous point, so that one state without a solution costs one point
  // and not the rest of the line.
  auto each = [&] {
    CheckUserBreak();
    if (!CancelPending()) Err.CalcErrorCode = 0;
  };
  // The isobar of the last value over s (input code 5) or v (6), each kept
  // in the last state's entry code - 1, from kTTop down to the saturated
  // vapour and liquid; above the critical pressure down to near the critical
  // temperature, and in h-s (over h) down to a wet state.
  auto isobar = [&](int code, int n, bool hs) {
    const Extended p = values[valueCount];
    const int e = code - 1, out = code == 5 ? 4 : 6, ye = hs ? 2 : 0;
    const bool overDome = p > SIToUser(2, kPc) || hs;
    room(n);
    solve(1, SIToUser(1, kTTop), 2, p, out);
    const Extended top = last[e];
    // Below the critical pressure the two saturation states are stored exactly, so the flat
    // stretch across the dome keeps its corners. The other points step evenly from the vapour
    // value g to top: with n = 22, k = 3 lies 1/20 of the way and k = 22 on top itself.
    if (!overDome) {
      solve(2, p, 7, 0, out);
      keep(e, 0);
      solve(2, p, 7, 1, out);
      keep(e, 0);
      const Extended g = last[e];
      for (int k = 3; k <= n; ++k) {
        each();
        solve(2, p, code, g + (k - 2) / Extended(n - 2) * (top - g), 1);
        keep(e, 0);
      }
      return;
    }
    // Picks the low end of the line: quality 0.4 when the pressure has a saturation state,
    // otherwise the saturated liquid at about 628.8 K, as no quality exists at a supercritical
    // pressure.
    if (p <= SIToUser(2, kPc))
      solve(2, p, 7, 0.4L, out);
    else
      solve(1, SIToUser(1, kTc - 0.05L * (kTc - kTMin)), 7, 0, out);
    const Extended start = last[e];
    for (int k = 1; k <= n; ++k) {
      each();
      solve(2, p, code, top + (k - 1) / Extended(n - 1) * (start - top) * 1.001L, 1);
      keep(e, ye);
    }
  };
  // Four values in tenths, the step being a quarter of the span, so the high bound itself is not
  // reached: 5.0 to 6.5 gives a step of 0.375, rounded to 0.4, and the values 5.0, 5.4, 5.8 and
  // 6.2.
  auto defaultEntropies = [&](Extended low, Extended high) {
    valueCount = 4;
    values[1] = std::round(SIToUser(5, low * molar) * 10) / 10;
    const Extended d = std::round((SIToUser(5, high * molar) - values[1]) / 4 * 10) / 10;
    for (int k = 1; k <= 3; ++k) values[k + 1] = values[1] + k * d;
  };

  switch (kind) {
    case 1:
      valueCount = 4;
      values[1] = 18.0L;
      values[2] = SIToUser(1, kTc);
      values[3] = SIToUser(2, kPc);
      values[4] = SIToUser(6, 0.0031059L * molar);
      break;
    case 10:
    case 20:
      valueCount = 4;
      // On entry the values are fractions of the way from the critical temperature down to kTMin,
      // and they are overwritten in place by pressures: 0.5 stands for saturation at about 463.6
      // K.
      for (int i = 1; i <= 4; ++i)
        values[i] = SIToUser(2, 1000 * SaturationPressureNBS(kTc - values[i] * (kTc - kTMin)));
      break;
    case 30:
    case 40:
      valueCount = 4;
      for (int i = 1; i <= 4; ++i) {
        // Here the fractions run over the logarithm of pressure, from kPc at 0 to kPMin at 1, so
        // 0.5 gives about 332 kPa, the geometric mean.
        const Extended p = std::exp(std::log(kPc) - values[i] * (std::log(kPc) - std::log(kPMin)));
        values[i] = SIToUser(1, SaturationTemperatureNBS(p));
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
        solve(1, SIToUser(1, t), 7, 0);
        keep(4, ye);
      }
      // Near the top of the dome the temperature hardly changes while the entropy still does, so
      // these three points step in entropy instead: 3.9798, 4.1298 and 4.2798 before any molar
      // factor.
      for (int k = 15; k <= 17; ++k) {
        each();
        solve(5, SIToUser(5, (4.4298L + 0.15L * (k - 18)) * molar), 7, 0);
        keep(4, ye);
      }
      // The critical point is written from constants, not solved; the vapour line of kinds 12 and
      // 62 starts from the same pair, so both halves of the dome meet.
      xs[pointCount] = sCrit;
      ys[pointCount] = kind == 11 ? SIToUser(1, kTc) : hCrit;
      ++pointCount;
      break;
    }
    case 12:
    case 62: {
      room(14);
      const int ye = kind == 12 ? 0 : 2;
      xs[0] = sCrit;
      ys[0] = kind == 12 ? SIToUser(1, kTc) : hCrit;
      pointCount = 1;
      for (int k = 1; k <= 3; ++k) {
        each();
        solve(5, SIToUser(5, (4.4298L + 0.2L * k) * molar), 7, 1);
        keep(4, ye);
      }
      for (int k = 1; k <= 10; ++k) {
        each();
        solve(1, SIToUser(1, kTMin + (10 - k) / 10.0L * (kTc - kTMin)), 7, 1);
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
        // The liquid line ends at the critical point and the vapour line starts there. The three
        // points nearest to it are 0, 3 and 12 K below, a quadratic spacing that follows the sharp
        // bend; the others are 36.7 K apart.
        if (kind == 21)
          t = k <= 10 ? kTMin + (k - 1) / 10.0L * (kTc - kTMin) : 647.134L - 3 * (k - 13) * (k - 13);
        else
          t = k <= 3 ? 647.134L - 3 * (k - 1) * (k - 1) : kTMin + (13 - k) / 10.0L * (kTc - kTMin);
        solve(1, SIToUser(1, t), 7, x, 6);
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
        // Pressures rise geometrically from 5 to about 9530 kPa, then close in on the critical one
        // as 16664, 19664, 21464 and 22064. The vapour branch runs the same list backwards.
        if (liquid)
          p = k <= 10 ? kPMin * std::pow(kPc / kPMin, (k - 1) / 10.0L) : kPc - 600 * (k - 14) * (k - 14);
        else
          p = k <= 4 ? kPc - 600 * (k - 1) * (k - 1) : kPMin * std::pow(kPc / kPMin, (14 - k) / 10.0L);
        solve(2, SIToUser(2, p), 7, liquid ? 0 : 1, out);
        keep(xe, 1);
      }
      break;
    }
    case 13:
    case 63:
      isobar(5, 22, kind == 63);
      break;
    case 14:
    case 24: {
      const Extended q = values[valueCount];
      room(22);
      const Extended th = kTMin + 0.95L * (kTc - kTMin);
      for (int k = 0; k <= 21; ++k) {
        each();
        solve(1, SIToUser(1, th + k / 21.0L * (kTMin - th)), 7, q, kind == 14 ? 5 : 6);
        keep(kind == 14 ? 4 : 5, 0);
      }
      break;
    }
    case 60:
      valueCount = 4;
      values[1] = SIToUser(2, 19857.6L);
      values[4] = SIToUser(2, 1);
      GeometricValues(values, 4);
      break;
    case 15:
      IsochoreValues(*this, valueCount, values, 0, [&](Extended x) {
        solve(1, SIToUser(1, kTMin), 7, x, 6);
        return last[5];
      });
      break;
    case 45: {
      valueCount = 6;
      for (int i = 1; i <= 6; ++i) {
        // Takes saturated vapour at the middle of six equal logarithmic pressure steps, from about
        // 10960 kPa down to about 10 kPa, so neither end of the range is used.
        solve(2, SIToUser(2, kPc * std::pow(kPMin / kPc, (i - 0.5L) / 6)), 7, 1);
        values[i] = last[4];
      }
      TenthSteps(values, 6);
      break;
    }
    case 23:
      isobar(6, 12, false);
      break;
    case 34:
    case 44:
    case 64: {
      const Extended q = values[valueCount];
      room(22);
      const Extended pHigh = kind == 64 ? 19857.6L : kPMin + 0.9L * (kPc - kPMin);
      const Extended pLow = kind == 64 ? 1 : kPMin;
      const int out = kind == 34 ? 6 : kind == 44 ? 3 : 5;
      const int xe = kind == 34 ? 5 : kind == 44 ? 2 : 4, ye = kind == 64 ? 2 : 1;
      for (int k = 0; k <= 21; ++k) {
        each();
        solve(2, SIToUser(2, pHigh * std::pow(pLow / pHigh, k / 21.0L)), 7, q, out);
        keep(xe, ye);
      }
      break;
    }
    case 16: {
      const Extended v = values[valueCount];
      CheckOnly = false;
      room(24);
      if (!CancelPending()) Err.CalcErrorCode = 0;
      // Finds the temperature at which this volume is saturated vapour. The grid is split there,
      // with k = 12 landing exactly on tv, so the kink where the line enters the dome is a plotted
      // point.
      solve(6, v, 7, 1, 1);
      const Extended tv = last[0], tTop = SIToUser(1, kTTop), tMin = SIToUser(1, kTMin);
      for (int k = 1; k <= 24; ++k) {
        each();
        const Extended t = k <= 12 ? tTop + (k - 1) / 11.0L * (tv - tTop) : tv + (k - 12) / 12.0L * (tMin - tv);
        solve(1, t, 6, v);
        keep(4, 0);
      }
      break;
    }
    case 26:
    case 36:
    case 46: {
      const Extended sv = values[valueCount];
      room(22);
      const int out = kind == 46 ? 3 : 6, xe = kind == 46 ? 2 : 5, ye = kind == 26 ? 0 : 1;
      for (int k = 0; k <= 21; ++k) {
        each();
        if (kind == 26)
          solve(1, SIToUser(1, 920 + (300 - 920) * k / 21.0L), 5, sv, out);
        else
          solve(2, SIToUser(2, 81500 * std::pow(kPMin / 81500, k / 21.0L)), 5, sv, out);
        keep(xe, ye);
      }
      break;
    }
    case 33:
    case 43: {
      const Extended t = values[valueCount];
      const int out = kind == 33 ? 6 : 3, xe = kind == 33 ? 5 : 2;
      room(27);
      if (t < SIToUser(1, kTc)) {
        solve(1, t, 7, 0, out);
        Extended ps = last[1];
        UserToSIUnits(2, ps);
        // Unlike keep, this appends without looking at the error code; the 16 + 2 + 1 + 8 points
        // of this branch fill the 27 slots exactly.
        auto at = [&](Extended p) {
          each();
          solve(1, t, 2, SIToUser(2, p), out);
          xs[pointCount] = last[xe];
          ys[pointCount] = last[1];
          ++pointCount;
        };
        // Stops one step short of saturation, which the two quality solves below supply. With ps =
        // 1000 kPa the last of these pressures is about 1317 kPa.
        for (int k = 1; k <= 16; ++k) at(81500 * std::pow(ps / 81500, (k - 1) / 16.0L));
        solve(1, t, 7, 0, out);
        xs[pointCount] = last[xe];
        ys[pointCount++] = last[1];
        solve(1, t, 7, 1, out);
        xs[pointCount] = last[xe];
        ys[pointCount++] = last[1];
        // An extra point just under saturation, ahead of the wider steps: for ps = 1000 kPa it
        // lies at about 820 kPa and the next one at about 516 kPa.
        at(ps * std::pow(kPMin / ps, 0.3L / 8));
        for (int k = 20; k <= 27; ++k) at(ps * std::pow(kPMin / ps, (k - 19) / 8.0L));
        break;
      }
      if (kind == 33) {
        solve(2, SIToUser(2, kPc - 10), 7, 1, 6);
        const Extended va = last[5];
        solve(2, SIToUser(2, kPMin), 7, 1, 6);
        const Extended vb = last[5];
        // Above the critical temperature there is no dome to split at, so volumes are spaced
        // evenly in logarithm, from saturated vapour at 22054 kPa (k = 1) to that at 5 kPa (k =
        // 27).
        for (int k = 1; k <= 27; ++k) {
          each();
          solve(1, t, 6, std::exp(std::log(vb) + (27 - k) / 26.0L * (std::log(va) - std::log(vb))), 2);
          keep(5, 1);
        }
      } else {
        for (int k = 1; k <= 27; ++k) {
          each();
          solve(1, t, 2, SIToUser(2, 32416 * std::pow(kPMin / 32416, k / 27.0L)), 3);
          keep(2, 1);
        }
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace kyv
