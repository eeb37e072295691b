// The property-plot lines of "Water": saturation lines and isolines, for the
// Property Plot dialog.

#include <cmath>

#include "core/errors.h"
#include "core/property_units.h"
#include "substances/basic/core/plot_steps.h"
#include "substances/basic/core/substance_context.h"
#include "substances/basic/water/water_correlations.h"
#include "substances/basic/water/water_fluid.h"

namespace kyv {

namespace {

// Figures in this group and in the fixed-point tables are in English units and go through User or
// UserT before they reach a solve or a plot array.
constexpr Extended kMolarMass = 18.016L;
constexpr Extended kTLow = 40, kTc = 705.44L, kPc = 3200, kPLow = 1;
// The upper plot temperature lies 80% of the kTLow to kTc span above critical: 705.44 + 0.8 *
// 665.44 = 1237.79. kTNear lies 5% of that span below critical, at 672.17.
constexpr Extended kTHigh = kTc + 0.8L * (kTc - kTLow);
constexpr Extended kTNear = kTc - 0.05L * (kTc - kTLow);

// The conversion works in place on the by-value parameter, so the constants passed in stay
// English. The kinds used here are -1 temperature, 2 pressure, 3 enthalpy, 5 entropy and 6 volume;
// they are not the input codes, where temperature is 1.
Extended User(int kind, Extended english) {
  EnglishToUserUnits(kind, english, kMolarMass);
  return english;
}
Extended UserT(Extended f) { return User(-1, f); }

struct TFixedPoint {
  Extended x, y;
};

// The saturation lines end near the critical point in given points.
constexpr TFixedPoint kTsLiquidEnd[] = {{0.9365L, 680}, {0.9719L, 695}, {1.058L, 705.44L}};
// Vapour tables begin at the critical point that ends the matching liquid table, so the two halves
// of the dome meet. This one has four points where the T-v, P-v and P-h tables have three, which
// nFixed has to follow.
constexpr TFixedPoint kTsVapourStart[] = {{1.058L, 705.44L}, {1.1063L, 704}, {1.163L, 695}, {1.2086L, 680}};
constexpr TFixedPoint kHsLiquidEnd[] = {{1.058L, 890}};
constexpr TFixedPoint kHsVapourStart[] = {{1.058L, 890}, {1.1063L, 951.37L}, {1.163L, 1020.344L}, {1.2086L, 1067.078L}};
constexpr TFixedPoint kTvLiquidEnd[] = {{0.03204L, 688}, {0.03662L, 700}, {0.05078L, 705.44L}};
constexpr TFixedPoint kTvVapourStart[] = {{0.05078L, 705.44L}, {0.07519L, 700}, {0.09799L, 688}};
constexpr TFixedPoint kPvLiquidEnd[] = {{0.03037L, 2708.6L}, {0.03662L, 3094.3L}, {0.05078L, 3200}};
constexpr TFixedPoint kPvVapourStart[] = {{0.05078L, 3200}, {0.07519L, 3094.3L}, {0.11117L, 2708.6L}};
constexpr TFixedPoint kPhLiquidEnd[] = {{758.5L, 2708.6L}, {822.4L, 3094.3L}, {906.0L, 3200}};
constexpr TFixedPoint kPhVapourStart[] = {{906.0L, 3200}, {995.2L, 3094.3L}, {1068.5L, 2708.6L}};

}  // namespace

// The tens digit of kind picks the diagram (1 T-s, 2 T-v, 3 P-v, 4 P-h, 6 h-s) and the units digit
// the line. Kinds ending in 0 or 5 fill values, counted from 1, in user units; isoline kinds draw
// the line of values[valueCount]. The value kinds leave the point arrays alone.
void TWaterFluid::PlotCurve(int32_t kind, int32_t& valueCount, TPlotValueList& values, int32_t& pointCount,
                            std::vector<Extended>& xs, std::vector<Extended>& ys) {
  const TPlotUnits units;
  // A reference to the shared record, so reads of last see the latest successful solve. Anything
  // needed later must be copied out before the next solve.
  const TLastState& last = SubstanceContext.WaterLastState;
  auto solve = [&](int c1, Extended v1, int c2, Extended v2, int out = 5) {
    // After Escape the remaining points are left out and the cancel stays.
    if (CancelPending()) return;
    SolveWaterState(CheckOnly, 2, out, c1, c2, v1, v2);
  };
  // Even steps from kTLow at k = 0 to kTc at k = 12; k = 6 gives 372.72. Callers stop at k = 11
  // because the fixed points cover the critical end.
  auto tAt = [](int k) { return kTLow + (kTc - kTLow) * k / 12; };
  // Even steps in the logarithm from 1 to 3200, so k = 6 gives about 56.6, the geometric mean, and
  // low pressures get as many points as high ones.
  auto pAt = [](int k) { return std::exp(std::log(kPLow) + (std::log(kPc) - std::log(kPLow)) * k / 12); };
  // Entry of WaterLastState by the axis: 0 T, 1 P, 2 h, 4 s, 5 v.
  auto store = [&](int n, int xe, int ye) {
    xs[n] = last[xe];
    ys[n] = last[ye];
  };
  auto fixed = [&](int n, const TFixedPoint& p, int xKind, int yKind) {
    xs[n] = User(xKind, p.x);
    ys[n] = User(yKind, p.y);
  };
  // Sizes both arrays before store or fixed index into them, and declares all n points present.
  // Curves using it directly must fill each slot themselves.
  auto start = [&](int n) {
    xs.assign(n, 0);
    ys.assign(n, 0);
    pointCount = n;
  };
  // Room for n points, kept by keep() as their solves succeed.
  auto room = [&](int n) {
    start(n);
    // start has set the count to n, but keep counts up from zero. The arrays keep n slots, so
    // pointCount, not their size, tells how many points are valid.
    pointCount = 0;
  };
  auto each = [&] {
    CheckUserBreak();
    // Clears the failure of the previous point so that keep judges the coming solve alone. A
    // pending cancel is not cleared, or the loop would resume solving after Escape.
    if (!CancelPending()) Err.CalcErrorCode = 0;
  };
  auto keep = [&](int xe, int ye) {
    if (Err.CalcErrorCode == 0) store(pointCount++, xe, ye);
  };
  // The isobar of the last value over s (input code 5) or v (6), each kept
  // in the last state's entry code - 1, from the saturated liquid to kTHigh;
  // above the critical pressure from near the critical temperature, and in
  // h-s (over h) from a wet state.
  auto isobar = [&](int code, int n, bool hs) {
    const Extended p = values[valueCount];
    // Codes are one above the record's entries: entropy is code 5 and entry 4, volume code 6 and
    // entry 5.
    const int e = code - 1, ye = hs ? 2 : 0;
    if (p > User(2, kPc) || hs) {
      room(n);
      if (p > User(2, kPc))
        solve(1, UserT(kTNear), 7, 0, code);
      else
        solve(2, p, 7, 0.4L, code);
      // The start value must be saved here, since the next solve at kTHigh overwrites the record.
      const Extended a = last[e];
      solve(1, UserT(kTHigh), 2, p, code);
      const Extended b = last[e];
      for (int i = 1; i <= n; ++i) {
        each();
        // Runs from the hot end b down to a, overshooting a by 0.1% of the span. With b = 2, a = 1
        // and n = 12, the first point is 2 and the last 0.999. Failed points are dropped by keep.
        solve(2, p, code, b + (a - b) * 1.001L * (i - 1) / (n - 1), 1);
        keep(e, ye);
      }
      return;
    }
    // Below critical pressure the two saturation states are stored first, giving the flat
    // two-phase stretch its exact ends.
    start(n);
    solve(2, p, 7, 0, code);
    store(0, e, 0);
    solve(2, p, 7, 1, code);
    store(1, e, 0);
    const Extended g = last[e];
    solve(1, UserT(kTHigh), 2, p, code);
    const Extended high = last[e];
    for (int i = 3; i <= n; ++i) {
      CheckUserBreak();
      // Superheated steps start one step beyond the saturated vapour g, which is already stored.
      // For n = 12, i = 3 gives g plus a tenth of the span and i = 12 gives high.
      solve(2, p, code, g + (high - g) * (i - 2) / (n - 2), 1);
      store(i - 1, e, 0);
    }
  };

  switch (kind) {
    case 1:
      valueCount = 4;
      values[1] = 18;
      values[2] = UserT(kTc);
      values[3] = User(2, kPc);
      values[4] = User(6, 0.05078L);
      break;
    case 10:
    case 20:
      valueCount = 4;
      // On entry values holds fractions of the temperature span, replaced here by saturation
      // pressures: 0 means kTc, 1 means kTLow, and 0.5 the pressure at 372.72.
      for (int i = 1; i <= 4; ++i) values[i] = User(2, WaterSatPressure(kTc - (kTc - kTLow) * values[i]));
      break;
    case 30:
    case 40:
      valueCount = 4;
      // The same replacement for isotherms, with fractions measured down the logarithm of
      // pressure: 0.5 gives the saturation temperature at about 56.6.
      for (int i = 1; i <= 4; ++i)
        values[i] = UserT(WaterSatTemperature(std::exp(std::log(kPc) - (std::log(kPc) - std::log(kPLow)) * values[i])));
      break;
    case 25:
    case 35:
      valueCount = 4;
      values[1] = User(5, 1.195L);
      values[4] = User(5, kind == 25 ? 1.553L : 2.63L);
      TenthSteps(values, 4);
      break;
    case 11:
    case 21:
    case 31:
    case 41: {
      // solve passes this member to SolveWaterState on each call. It is not restored afterwards.
      CheckOnly = false;
      start(15);
      // The output code asks for the x-axis property, while xe and ye pick the record entries to
      // plot. Diagrams with T upright step in temperature, those with P upright in pressure.
      const int out = kind == 21 || kind == 31 ? 6 : kind == 41 ? 3 : 5;
      const int xe = kind == 11 ? 4 : kind == 41 ? 2 : 5, ye = kind <= 21 ? 0 : 1;
      for (int i = 0; i < 12; ++i) {
        CheckUserBreak();
        if (kind <= 21)
          solve(1, UserT(tAt(i)), 7, 0, out);
        else
          solve(2, User(2, pAt(i)), 7, 0, out);
        store(i, xe, ye);
      }
      const TFixedPoint* end = kind == 11 ? kTsLiquidEnd : kind == 21 ? kTvLiquidEnd : kind == 31 ? kPvLiquidEnd : kPhLiquidEnd;
      const int xKind = kind == 11 ? 5 : kind == 41 ? 3 : 6, yKind = kind <= 21 ? -1 : 2;
      for (int i = 0; i < 3; ++i) fixed(12 + i, end[i], xKind, yKind);
      break;
    }
    case 12:
    case 22:
    case 32:
    case 42: {
      const int nFixed = kind == 12 ? 4 : 3;
      start(12 + nFixed);
      const TFixedPoint* begin =
          kind == 12 ? kTsVapourStart : kind == 22 ? kTvVapourStart : kind == 32 ? kPvVapourStart : kPhVapourStart;
      const int xKind = kind == 12 ? 5 : kind == 42 ? 3 : 6, yKind = kind <= 22 ? -1 : 2;
      // The vapour line runs opposite to the liquid line: critical point first, then down from k =
      // 11 to k = 0, so it continues where the liquid line ended.
      for (int i = 0; i < nFixed; ++i) fixed(i, begin[i], xKind, yKind);
      const int out = kind == 22 || kind == 32 ? 6 : kind == 42 ? 3 : 5;
      const int xe = kind == 12 ? 4 : kind == 42 ? 2 : 5, ye = kind <= 22 ? 0 : 1;
      for (int i = 1; i <= 12; ++i) {
        CheckUserBreak();
        if (kind <= 22)
          solve(1, UserT(tAt(12 - i)), 7, 1, out);
        else
          solve(2, User(2, pAt(12 - i)), 7, 1, out);
        store(nFixed + i - 1, xe, ye);
      }
      break;
    }
    case 14:
    case 24: {
      const Extended q = values[valueCount];
      room(22);
      for (int k = 0; k <= 21; ++k) {
        each();
        // Temperatures fall from 670.17 to 40, staying below critical, where a quality still
        // defines a state.
        solve(1, UserT(0.95L * kTc + (kTLow - 0.95L * kTc) * k / 21), 7, q, kind == 14 ? 5 : 6);
        keep(kind == 14 ? 4 : 5, 0);
      }
      break;
    }
    case 13:
    case 63:
      isobar(5, 12, kind == 63);
      break;
    case 61: {
      CheckOnly = false;
      start(13);
      for (int i = 1; i <= 12; ++i) {
        CheckUserBreak();
        // The h-s liquid line covers only the upper range, from about 425.5 at i = 1 to kTc at i =
        // 12.
        solve(1, UserT(400 + (kTc - 400) * i / 12), 7, 0);
        store(i - 1, 4, 2);
      }
      fixed(12, kHsLiquidEnd[0], 5, 3);
      break;
    }
    case 62: {
      start(16);
      for (int i = 0; i < 4; ++i) fixed(i, kHsVapourStart[i], 5, 3);
      for (int i = 1; i <= 12; ++i) {
        CheckUserBreak();
        solve(1, UserT(tAt(12 - i)), 7, 1);
        store(3 + i, 4, 2);
      }
      break;
    }
    case 60:
      valueCount = 4;
      values[1] = User(2, 2880);
      values[4] = User(2, 0.1L);
      GeometricValues(values, 4);
      break;
    case 15:
      IsochoreValues(*this, valueCount, values, 0.0001L, [&](Extended x) {
        solve(1, UserT(kTLow), 7, x, 6);
        return last[5];
      });
      break;
    case 45:
      valueCount = 6;
      for (int i = 1; i <= 6; ++i) {
        // Takes the saturated vapour entropy at the middle of six equal logarithmic pressure
        // intervals: about 1633 for i = 1, about 1.96 for i = 6.
        solve(2, User(2, std::exp(std::log(kPc) + (std::log(kPLow) - std::log(kPc)) * (i - 0.5L) / 6)), 7, 1);
        values[i] = last[4];
      }
      TenthSteps(values, 6);
      break;
    case 16: {
      const Extended v = values[valueCount];
      room(24);
      // A leftover error would make met false even if the following solve succeeded.
      if (!CancelPending()) Err.CalcErrorCode = 0;
      solve(6, v, 7, 1, 1);
      const bool met = Err.CalcErrorCode == 0;
      const Extended ts = last[0], tHigh = UserT(kTHigh), tLow = UserT(kTLow);
      for (int i = 1; i <= 24; ++i) {
        Extended t;
        // When v meets the saturated vapour line, point 12 falls exactly on ts, so the bend there
        // is drawn sharply; the other twelve lead down to tLow. Otherwise the 24 steps are even,
        // and ts is not used.
        if (met)
          t = i <= 12 ? tHigh + (ts - tHigh) * (i - 1) / 11 : ts + (tLow - ts) * (i - 12) / 12;
        else
          t = tHigh + (tLow - tHigh) * i / 24;
        if (!CancelPending()) Err.CalcErrorCode = 0;
        solve(1, t, 6, v);
        keep(4, 0);
      }
      break;
    }
    case 23:
      isobar(6, 18, false);
      break;
    case 33:
    case 43: {
      const Extended t = values[valueCount];
      const int out = kind == 33 ? 6 : 3, xe = kind == 33 ? 5 : 2;
      if (t <= UserT(kTc)) {
        start(27);
        solve(1, t, 7, 0, out);
        Extended psat = last[1];
        // The record is in user units, but the pressure steps below mix psat with English
        // constants.
        UserToEnglishUnits(2, psat, kMolarMass);
        for (int i = 1; i <= 16; ++i) {
          CheckUserBreak();
          // The liquid branch stops one sixteenth short of psat, because pressure and temperature
          // do not fix a state on the saturation line. The two quality solves after the loop
          // supply those points.
          const Extended p = kind == 33 ? 3200 + (psat - 3200) * (i - 1) / 16
                                        : std::exp(std::log(4800) + (std::log(psat) - std::log(4800)) * (i - 1) / 16);
          solve(1, t, 2, User(2, p), out);
          store(i - 1, xe, 1);
        }
        solve(1, t, 7, 0, out);
        store(16, xe, 1);
        solve(1, t, 7, 1, out);
        store(17, xe, 1);
        for (int i = 19; i <= 27; ++i) {
          CheckUserBreak();
          // A fraction of 0 would be psat itself, so the first vapour point uses 0.0375 instead.
          // For psat = 100 that is about 84; i = 27 reaches kPLow.
          const Extended f = i == 19 ? 0.3L / 8 : Extended(i - 19) / 8;
          solve(1, t, 2, User(2, std::exp(std::log(psat) + (std::log(kPLow) - std::log(psat)) * f)), out);
          store(i - 1, xe, 1);
        }
        break;
      }
      room(27);
      Extended va = 0, vb = 0;
      if (kind == 33) {
        solve(2, User(2, kPc), 7, 0, 6);
        va = last[5];
        solve(2, User(2, kPLow), 7, 1, 6);
        vb = last[5];
      }
      for (int i = 1; i <= 27; ++i) {
        each();
        // Above critical, P-v steps in volume from va at i = 1 to vb at i = 27 and asks for the
        // pressure; P-h steps evenly in pressure from 4704 down to 1.
        if (kind == 33)
          solve(1, t, 6, std::exp(std::log(vb) + (std::log(va) - std::log(vb)) * (27 - i) / 26), 2);
        else
          solve(1, t, 2, User(2, kPLow + (4704 - kPLow) * (27 - i) / 26), out);
        keep(xe, 1);
      }
      break;
    }
    case 34:
    case 44:
    case 64: {
      const Extended q = values[valueCount];
      const Extended pHigh = kind == 64 ? 2880 : kPLow + 0.9L * (kPc - kPLow);
      const Extended pLow = kind == 64 ? 0.1L : kPLow;
      const int out = kind == 34 ? 6 : kind == 44 ? 3 : 5;
      const int xe = kind == 34 ? 5 : kind == 44 ? 2 : 4, ye = kind == 64 ? 2 : 1;
      room(22);
      for (int k = 0; k <= 21; ++k) {
        each();
        // Steps evenly in log pressure from pHigh at k = 0 to pLow at k = 21. Both limits stay
        // below critical, as the quality input needs.
        solve(2, User(2, std::exp(std::log(pHigh) + (std::log(pLow) - std::log(pHigh)) * k / 21)), 7, q, out);
        keep(xe, ye);
      }
      break;
    }
    case 26:
    case 36:
    case 46: {
      const Extended sv = values[valueCount];
      const int out = kind == 46 ? 3 : 6;
      const int xe = kind == 46 ? 2 : 5, ye = kind == 26 ? 0 : 1;
      room(23);
      for (int k = 0; k <= 21; ++k) {
        each();
        // Isentropes start at 4800, above the critical pressure, and descend to 1; points that
        // fail to solve are skipped.
        solve(2, User(2, std::exp(std::log(4800) + (std::log(kPLow) - std::log(4800)) * k / 21)), 5, sv, out);
        keep(xe, ye);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace kyv
