// The property-plot lines of the Martin-Hou fluids: saturation lines and
// isolines, for the Property Plot dialog.

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/property_units.h"
#include "substances/realfluids/martinhou/martin_hou_equations.h"
#include "substances/realfluids/martinhou/martin_hou_fluid.h"
#include "substances/realfluids/martinhou/martin_hou_sets.h"

namespace kyv {

namespace {

// Number of equal steps tStep and pStep cut the saturation range into; step 0 is the cold end, and
// the point loops stay below step 32 so that they stop short of the critical point.
constexpr int32_t kBaseCount = 32;
// A saturation point that still does not solve after this many lowered
// temperatures or pressures ends its line.
constexpr int32_t kMaxRetries = 200;
// Property codes as entries of the last state.
constexpr int32_t kT = 1, kP = 2, kH = 3, kS = 5, kV = 6;

// Works on its own copy, because EnglishToUserUnits changes its argument in place.
Extended UserT(Extended r) {
  EnglishToUserUnits(1, r, 0);
  return r;
}

}  // namespace

// Computes plot output for one `kind`: a list of values, or one line of points in user units. The
// code works out ranges in English units, converts them with uP, uV or UserT, solves each state
// and copies the coordinates from the shared last state. For an isoline kind, valueCount comes in
// as the index of the wanted entry of `values`; for the kinds that propose values, it goes out as
// their number.
void TMartinHouFluid::PlotLines(int32_t kind, int32_t& valueCount, TPlotValueList& values,
                                int32_t& pointCount, std::vector<Extended>& xs,
                                std::vector<Extended>& ys) {
  PropertyUnits.PropertyUnitConversion = true;
  // Must come before the MH, VaporPressureMH and SaturationTemperatureMH calls below: those take
  // no fluid argument and answer for whichever fluid is current.
  MakeCurrent();
  // A reference, not a copy: each solve may overwrite it, so anything needed later has to be read
  // out before the next solve. Property code c sits at index c - 1, so last[4] is the entropy and
  // last[5] the volume.
  const TLastState& last = SubstanceContext.MartinHouLastState;
  const Extended tc = MH(mhTc), pc = MH(mhPc), vc = MH(mhVc), r = MH(mhR);
  // PlotTMin counts only when it differs from the -999 marker. Otherwise a critical temperature of
  // 600 gives 390, while 700 gives 455 and is held to 420.
  const Extended tlow = std::fabs(PlotTMin + 999) > 1 ? PlotTMin : std::min(420.0L, 0.65L * tc);
  // Below the bubble pressure of the sets' lowest temperature no saturated
  // state solves, and a point retried at lower pressures never does (R410A's
  // 2 psia lies below it): the lines start there at the lowest.
  const Extended pRangeLow =
      VaporPressureMH(MartinHouLowestTemperature(FluidNumber, tc)) * (1 + 1e-6L);
  // The -999 marker fails the `> 0` test and so selects the vapor pressure at tlow, but at least
  // 14.7. Either choice is then raised to pRangeLow: a PlotPMin of 2 with pRangeLow at 3 starts
  // the lines at 3.
  const Extended plow =
      std::max(PlotPMin > 0 ? PlotPMin : std::max(VaporPressureMH(tlow), 14.7L), pRangeLow);
  const Extended lnPlow = std::log(plow), lnPc = std::log(pc);
  auto uP = [&](Extended p) {
    EnglishToUserUnits(2, p, MolWeight);
    return p;
  };
  auto uV = [&](Extended v) {
    EnglishToUserUnits(6, v, MolWeight);
    return v;
  };
  const Extended pcUser = uP(pc), vcUser = uV(vc), tcUser = UserT(tc);
  const TMartinHouCall call = CallRecord(false);
  bool stopped = false;
  // Solves one state (user units); false when it does not solve.
  auto solve = [&](int32_t c1, Extended v1, int32_t c2, Extended v2, int32_t out) {
    // The cancel code has to be tested before the error is cleared two lines down, or it would be
    // lost. Once `stopped` is set, later calls return false without solving, so the remaining
    // loops run out quickly and the code stays in place.
    if (Err.CalcErrorCode == kErrCancelled) stopped = true;
    if (stopped) return false;
    Err.CalcErrorCode = 0;
    SolveMartinHouState(call, 2, out, c1, c2, v1, v2);
    // Negative codes count as solved; the end of the method clears one left by the last solve.
    return Err.CalcErrorCode <= 0;
  };
  // Sizes both arrays to the most points a line can have. They keep that size when fewer points
  // solve, so only the first pointCount entries are valid.
  auto room = [&](int32_t n) {
    xs.assign(n, 0);
    ys.assign(n, 0);
    pointCount = 0;
  };
  auto store = [&](int32_t i, int32_t xKind, int32_t yKind) {
    xs[i] = last[xKind - 1];
    ys[i] = last[yKind - 1];
  };
  // Leaves no gap for a failed point: the next one that solves takes its slot. Lines built this
  // way can be shorter than their loop count.
  auto append = [&](bool solved, int32_t xKind, int32_t yKind) {
    if (!solved) return;
    store(pointCount, xKind, yKind);
    ++pointCount;
  };
  // The saturated state of quality x at T (user units), lowered by one
  // degree until it solves.
  auto pointAtT = [&](int32_t i, int32_t xKind, int32_t yKind, Extended tUser, Extended x) {
    for (int32_t attempt = 0; attempt <= kMaxRetries; ++attempt) {
      CheckUserBreak();
      Err.CalcErrorContext = 0;
      if (solve(kT, tUser, 7, x, kH)) {
        store(i, xKind, yKind);
        return true;
      }
      if (stopped) return false;
      // The step is one degree of the user's unit, so a stored point may lie below the temperature
      // asked for. Callers that need the real one read it from `last` or ys.
      tUser -= 1;
    }
    return false;
  };
  auto pointAtP = [&](int32_t i, int32_t xKind, Extended pUser, Extended x) {
    for (int32_t attempt = 0; attempt <= kMaxRetries; ++attempt) {
      CheckUserBreak();
      Err.CalcErrorContext = 0;
      if (solve(kP, pUser, 7, x, xKind)) {
        store(i, xKind, kP);
        return true;
      }
      if (stopped) return false;
      // Five user pressure units per retry: a request at 500 that fails is tried at 495, then 490.
      pUser -= 5;
    }
    return false;
  };
  auto tStep = [&](int32_t k) { return tlow + (tc - tlow) * k / kBaseCount; };
  auto pStep = [&](int32_t k) {
    if (k == kBaseCount) return 0.998L * pc;
    // Equal steps in ln p, which puts more points at low pressure. With plow 10 and pc 640, step
    // 16 gives 80, not 325.
    return std::exp(lnPlow + (lnPc - lnPlow) * k / kBaseCount);
  };
  // A saturation line of fixed points: ends early when a point never solves.
  auto fixedLine = [&](int32_t n, auto&& point) {
    room(n);
    for (int32_t i = 0; i < n; ++i) {
      if (!point(i)) break;
      // Updated after each success, so a break leaves exactly the points solved so far.
      pointCount = i + 1;
    }
  };
  // Proposes n rounded entropies, stored from index 1. If the step rounds to zero at one decimal,
  // two are used: s1 = 0.42, sn = 0.52 and n = 4 start at 0.4 with step 0.03, giving 0.40, 0.43,
  // 0.46 and 0.49.
  auto defaultEntropies = [&](int32_t n, Extended s1, Extended sn) {
    valueCount = n;
    values[1] = std::round(s1 * 10) / 10;
    Extended step = std::round((sn - values[1]) / n * 10) / 10;
    if (step == 0) step = std::round((sn - values[1]) / n * 100) / 100;
    for (int32_t i = 2; i <= n; ++i) values[i] = values[1] + (i - 1) * step;
  };
  // The constant property of the isoline, in user units: a pressure, temperature, volume, entropy
  // or quality depending on the kind. An index outside 1 to 10 gives 0 instead of reading
  // `values`.
  const Extended p = valueCount >= 1 && valueCount <= 10 ? values[valueCount] : 0;

  // The tens digit picks the axes (x-y): 1 is s-T, 2 v-T, 3 v-p, 4 h-p and 6 s-h. The last digit
  // picks the content: 1 is the bubble line, 2 the dew line, 3 isobars or isotherms, 4 constant
  // quality, 6 constant volume or entropy, and 0 and 5 propose values for the isolines. Kind 1
  // returns fluid constants.
  switch (kind) {
    case 1:
      valueCount = 4;
      values[1] = MolWeight;
      values[2] = tcUser;
      values[3] = pcUser;
      // The critical compressibility factor; English units cancel, so it needs no conversion.
      values[4] = pc * vc / (r * tc);
      xs.clear();
      ys.clear();
      break;
    case 10:
    case 20:
      valueCount = 4;
      for (int32_t i = 1; i <= 4; ++i) values[i] = uP(VaporPressureMH(tc - (tc - tlow) * i / 4));
      xs.clear();
      ys.clear();
      break;
    case 15: {
      solve(kT, UserT(tlow), 7, 0.01L, kS);
      const Extended va = last[5];
      solve(kT, UserT(tlow), 7, 1, kS);
      const Extended vb = last[5];
      valueCount = 6;
      values[6] = vb;
      // Log-spaced volumes that leave out va itself: va = 1 and vb = 64 give 2, 4, 8, 16 and 32,
      // with 64 already in entry 6.
      for (int32_t i = 1; i <= 5; ++i)
        values[i] = std::exp(std::log(va) + (std::log(vb) - std::log(va)) * i / 6);
      xs.clear();
      ys.clear();
      break;
    }
    case 60: {
      valueCount = 6;
      values[1] = uP(0.9L * pc);
      values[6] = uP(std::min(1.0L, VaporPressureMH(tlow)));
      for (int32_t i = 2; i <= 5; ++i)
        values[i] = std::exp(std::log(values[1]) +
                             (std::log(values[6]) - std::log(values[1])) * (i - 1) / 5);
      xs.clear();
      ys.clear();
      break;
    }
    case 30:
    case 40:
      valueCount = 4;
      for (int32_t i = 1; i <= 4; ++i) {
        // Here `values` is input as well as output: each entry comes in as a fraction of the log
        // pressure range, 0 at pc and 1 at plow, and is replaced by a saturation temperature.
        // Within 1 of pc, tc is used directly instead of solving for it.
        const Extended pp = std::exp(lnPc - (lnPc - lnPlow) * values[i]);
        values[i] = UserT(std::fabs(pp - pc) < 1 ? tc : SaturationTemperatureMH(pp));
      }
      xs.clear();
      ys.clear();
      break;
    case 25: {
      solve(kP, uP(0.5L * pc), 7, 0.9L, kS);
      const Extended s1 = last[4];
      solve(kT, tcUser, kP, uP(0.5L * pc), kS);
      defaultEntropies(4, s1, last[4]);
      xs.clear();
      ys.clear();
      break;
    }
    case 35: {
      solve(kP, uP(0.9L * pc), 7, 1, kS);
      const Extended s1 = last[4];
      solve(kP, uP(plow), 7, 1, kS);
      const Extended vg = last[5];
      solve(kP, uP(plow), kV, 1.2L * vg, kS);
      defaultEntropies(4, s1, last[4]);
      xs.clear();
      ys.clear();
      break;
    }
    case 45: {
      // The middle of the i-th of five equal bands in ln p, so pAt(1) lies a tenth of the way from
      // pc to plow and pAt(5) nine tenths.
      auto pAt = [&](int32_t i) { return uP(std::exp(lnPc + (lnPlow - lnPc) * (i - 0.5L) / 5)); };
      solve(kP, pAt(1), 7, 1, kS);
      const Extended s1 = last[4], h1 = last[2];
      solve(kP, pAt(5), 7, 1, kS);
      Extended s5 = last[4];
      const Extended h5 = last[2];
      // When the dew enthalpy falls towards low pressure, the upper entropy is taken further out
      // at the same pressure: h1 = 120 and h5 = 100 move it to enthalpy 136.
      if (h5 < h1) {
        solve(kP, pAt(5), kH, h1 + 0.8L * (h1 - h5), kS);
        s5 = last[4];
      }
      defaultEntropies(5, s1, s5);
      xs.clear();
      ys.clear();
      break;
    }
    case 11:
    case 61: {
      const int32_t yKind = kind == 11 ? kT : kH;
      const Extended tm = (tlow + tc) / 2;
      // Kind 61 spends its first 32 points on the upper half of the temperature range only. The
      // last point stays just below tc, by a wider margin of 1.001 degrees when GlideFlag is set.
      fixedLine(35, [&](int32_t i) {
        Extended t;
        if (i < 32)
          t = kind == 11 ? tStep(i) : tm + (tc - tm) * (i + 1) / 35;
        else if (i == 32)
          t = tlow + 0.96L * (tc - tlow);
        else if (i == 33)
          t = tlow + 0.98L * (tc - tlow);
        else
          t = GlideFlag ? tc - 1.001L : tc - 0.001L;
        return pointAtT(i, kS, yKind, UserT(t), 0);
      });
      break;
    }
    case 12:
    case 62: {
      const int32_t yKind = kind == 12 ? kT : kH;
      const Extended top = UserT(GlideFlag ? tc - 1.0001L : tc - 0.0001L);
      Extended y1 = 0, t1 = top;
      fixedLine(35, [&](int32_t i) {
        if (i == 0) {
          // The dew line starts from a quality 0 state just under tc. t1 keeps the temperature
          // that really solved, which retries may have lowered.
          const bool ok = pointAtT(0, kS, yKind, top, 0);
          y1 = ys[0];
          t1 = last[0];
          return ok;
        }
        if (kind == 12 && i == 1) {
          // Slot 1 first serves as scratch to find y2, then slots 1 and 2 are filled at a quarter
          // and half of the way from y1: 720 and 710 give 717.5 and 715. This works for kind 12
          // only, whose y is a temperature.
          if (!pointAtT(1, kS, yKind, UserT(tStep(31)), 1)) return false;
          const Extended y2 = ys[1];
          return pointAtT(1, kS, yKind, y1 + (y2 - y1) * 0.25L, 1) &&
                 pointAtT(2, kS, yKind, y1 + (y2 - y1) * 0.5L, 1);
        }
        // Slot 2 was already filled in the previous step; returning true just counts it.
        if (kind == 12 && i == 2) return true;
        if (i == 1) return pointAtT(1, kS, yKind, t1, 1);
        if (i == 2) return pointAtT(2, kS, yKind, t1 - 0.001L, 1);
        return pointAtT(i, kS, yKind, UserT(tStep(34 - i)), 1);
      });
      break;
    }
    case 21:
      fixedLine(34, [&](int32_t i) {
        if (i < 32) return pointAtT(i, kV, kT, UserT(tStep(i)), 0);
        if (i == 32) return pointAtT(i, kV, kT, UserT(0.99L * tc), 0);
        // The critical point is written from the constants, not solved, and closes the line.
        xs[i] = vcUser;
        ys[i] = tcUser;
        return true;
      });
      break;
    case 22:
      fixedLine(34, [&](int32_t i) {
        if (i == 0) {
          xs[0] = vcUser;
          ys[0] = tcUser;
          return true;
        }
        if (i == 1) {
          if (!pointAtT(1, kV, kT, UserT(tStep(31)), 1)) return false;
          const Extended vmid = (vcUser + xs[1]) / 2;
          // Moves the point to the volume halfway to the critical one; if that does not solve, the
          // point at tStep(31) stays.
          if (solve(kV, vmid, 7, 1, kT)) store(1, kV, kT);
          return true;
        }
        return pointAtT(i, kV, kT, UserT(tStep(33 - i)), 1);
      });
      break;
    case 31:
    case 41: {
      const int32_t xKind = kind == 31 ? kV : kH;
      fixedLine(34, [&](int32_t i) {
        if (i < 32) return pointAtP(i, xKind, uP(pStep(i)), 0);
        if (i == 32) return pointAtP(i, xKind, uP(0.985L * pc), 0);
        if (kind == 31) {
          xs[i] = vcUser;
          ys[i] = pcUser;
          return true;
        }
        const bool ok = pointAtP(i, xKind, uP(0.995L * pc), 1);
        // Kind 42 starts its dew line at this enthalpy, so kind 41 has to run first with the same
        // `values` array for the two lines to meet.
        values[10] = xs[i];
        return ok;
      });
      break;
    }
    case 32:
    case 42: {
      const int32_t xKind = kind == 32 ? kV : kH;
      room(35);
      const Extended x1 = kind == 32 ? vcUser : values[10], y1 = pcUser;
      xs[0] = x1;
      ys[0] = y1;
      pointCount = 1;
      // Slot 1 is scratch here: pointCount is still 1, so the points appended below overwrite it,
      // and the main loop solves this pressure again.
      if (!pointAtP(1, xKind, uP(pStep(31)), 1)) break;
      const Extended x2 = xs[1], y2 = ys[1];
      for (int32_t k = 1; k <= 2; ++k) {
        const Extended target = x1 - (x1 - x2) * k / 3;
        if (kind == 32) {
          append(solve(kV, target, 7, 1, kT), kV, kP);
          continue;
        }
        // Finds the target enthalpy by search: the pressure drops by a tenth of y1 - y2 until the
        // dew enthalpy passes the target. x1 = 100 and x2 = 106 give targets 102 and 104. If none
        // passes, the point is left out.
        for (Extended pp = 0.9999L * pcUser; pp > y2; pp -= 0.1L * (y1 - y2)) {
          CheckUserBreak();
          if (!solve(kP, pp, 7, 1, kT)) {
            if (stopped) break;
            continue;
          }
          if (last[2] > target) {
            append(true, kH, kP);
            break;
          }
        }
      }
      const int32_t before = pointCount;
      for (int32_t i = 1; i <= 32; ++i) {
        if (!pointAtP(before + i - 1, xKind, uP(pStep(32 - i)), 1)) break;
        pointCount = before + i;
      }
      break;
    }
    case 13:
    case 63: {
      room(32);
      const Extended pE = [&] {
        Extended e = p;
        UserToEnglishUnits(2, e, MolWeight);
        return e;
      }();
      const int32_t yKind = kind == 13 ? kT : kH;
      if (kind == 13 && pE <= pc) {
        solve(kP, p, 7, 0, kT);
        store(0, kS, kT);
        solve(kP, p, 7, 1, kT);
        store(1, kS, kT);
        const Extended sg = last[4];
        const Extended th = tc + 0.3L * (tc - tlow);
        solve(kT, UserT(th), kP, uP(0.9L * pc), kS);
        Extended sEnd = last[4];
        solve(kT, UserT(tlow), 7, 0, kS);
        // The superheated part runs to the larger of two entropies, so that it does not end short
        // of either.
        sEnd = std::max(sEnd, last[4]);
        for (int32_t i = 3; i <= 32; ++i) {
          CheckUserBreak();
          solve(kP, p, kS, sg + (sEnd - sg) * (i - 2) / 30, kT);
          store(i - 1, kS, kT);
        }
        pointCount = 32;
        break;
      }
      Extended sA, sB;
      // Above pc there is no saturation at p, so the entropy range comes from vapor states near tc
      // and at tlow. Otherwise it comes from quality 0.4 states.
      if (pE > pc) {
        pointAtT(0, kS, kT, UserT(tc - 0.0001L), 1);
        sB = last[4];
        solve(kT, UserT(tlow), 7, 1, kS);
        sA = last[4];
      } else {
        solve(kP, p, 7, 0.4L, kS);
        sB = last[4];
        solve(kT, UserT(tlow), 7, 0.4L, kS);
        sA = last[4];
      }
      if (solve(kT, UserT(tc + 0.25L * (tc - tlow)), kP, p, kS)) sA = std::max(sA, last[4]);
      // Clears slot 0, which pointAtT may have used as scratch while finding the range.
      room(32);
      for (int32_t i = 1; i <= 32; ++i) {
        CheckUserBreak();
        append(solve(kP, p, kS, sA + (sB - sA) * (i - 1) / 32, kT), kS, yKind);
      }
      break;
    }
    case 14:
    case 24:
      room(33);
      for (int32_t k = 0; k <= 32; ++k) {
        CheckUserBreak();
        const Extended t = 0.95L * tc + (tlow - 0.95L * tc) * k / 32;
        append(solve(kT, UserT(t), 7, p, kS), kind == 14 ? kS : kV, kT);
      }
      break;
    case 64: {
      room(33);
      const Extended top = 0.9L * pc, bottom = std::min(1.0L, VaporPressureMH(tlow));
      for (int32_t k = 0; k <= 32; ++k) {
        CheckUserBreak();
        const Extended pp = std::exp(std::log(top) + (std::log(bottom) - std::log(top)) * k / 32);
        append(solve(kP, uP(pp), 7, p, kS), kS, kH);
      }
      break;
    }
    case 16: {
      room(32);
      const Extended thigh = PlotTMax != -999 ? PlotTMax : 1.25L * tc;
      // Tells whether the isochore crosses the dew line. If so, 16 points run from thigh down to
      // the crossing and 16 from there to tlow, which puts a point exactly on the kink; if not,
      // the steps are even.
      const bool meets = solve(kV, p, 7, 1, kS);
      Extended ts = last[0];
      UserToEnglishUnits(1, ts, MolWeight);
      for (int32_t i = 1; i <= 32; ++i) {
        CheckUserBreak();
        Extended t;
        if (!meets)
          t = 1.25L * tc + (tlow - 1.25L * tc) * i / 32;
        else if (i <= 16)
          t = thigh + (ts - thigh) * (i - 1) / 15;
        else
          t = ts + (tlow - ts) * (i - 16) / 16;
        append(solve(kT, UserT(t), kV, p, kS), kS, kT);
      }
      break;
    }
    case 23: {
      room(32);
      Extended pE = p;
      UserToEnglishUnits(2, pE, MolWeight);
      const Extended th = tc + 0.25L * (tc - tlow);
      if (pE <= pc) {
        solve(kP, p, 7, 0, kT);
        store(0, kV, kT);
        solve(kP, p, 7, 1, kT);
        store(1, kV, kT);
        // The quality 1 solve came last, so this is the dew temperature, where the superheated
        // part must begin.
        Extended tsat = last[0];
        UserToEnglishUnits(1, tsat, MolWeight);
        for (int32_t i = 3; i <= 32; ++i) {
          CheckUserBreak();
          solve(kT, UserT(tsat + (th - tsat) * (i - 2) / 30), kP, p, kV);
          store(i - 1, kV, kT);
        }
        pointCount = 32;
      } else {
        for (int32_t i = 1; i <= 32; ++i) {
          CheckUserBreak();
          append(solve(kT, UserT(tlow + 5 + (th - tlow) * (32 - i) / 31), kP, p, kV), kV, kT);
        }
      }
      break;
    }
    case 33:
    case 43: {
      const int32_t xKind = kind == 33 ? kV : kH;
      room(40);
      Extended tE = p;
      UserToEnglishUnits(1, tE, MolWeight);
      const Extended plowUser = uP(plow);
      if (tE <= tc) {
        solve(kT, p, 7, 0, kV);
        Extended psat = last[1];
        const Extended ptop = uP(MaxPressure > 0 ? MaxPressure : 2.5L * pc);
        // Sixteen liquid points from ptop towards the bubble pressure, stopping one step short
        // because slot 16 holds the saturated liquid itself.
        for (int32_t i = 1; i <= 16; ++i) {
          CheckUserBreak();
          solve(kP, std::exp(std::log(ptop) + (std::log(psat) - std::log(ptop)) * (i - 1) / 16),
                kT, p, kV);
          store(i - 1, xKind, kP);
        }
        solve(kT, p, 7, 0, kV);
        store(16, xKind, kP);
        solve(kT, p, 7, 1, kV);
        store(17, xKind, kP);
        // With glide, the dew pressure at one temperature differs from the bubble pressure, so the
        // vapor part has to start from the dew value just solved.
        if (GlideFlag) psat = last[1];
        const Extended lnPsat = std::log(psat), lnLow = std::log(plowUser);
        // An extra point close to the dew line, 0.3 of a step away; with the 21 below and the 18
        // above it makes 40.
        solve(kP, std::exp(lnPsat + 0.3L * (lnLow - lnPsat) / 21), kT, p, kV);
        store(18, xKind, kP);
        for (int32_t i = 20; i <= 40; ++i) {
          CheckUserBreak();
          solve(kP, std::exp(lnPsat + (lnLow - lnPsat) * (i - 19) / 21), kT, p, kV);
          store(i - 1, xKind, kP);
        }
        pointCount = 40;
      } else {
        // Slot 0 is scratch for the two volumes that bound a kind 33 isotherm; pointCount is still
        // 0, so the first appended point replaces it.
        pointAtP(0, xKind, uP(pc - 1), 1);
        const Extended xa = xs[0];
        pointAtP(0, xKind, plowUser, 1);
        const Extended xb = xs[0];
        for (int32_t i = 1; i <= 40; ++i) {
          CheckUserBreak();
          if (kind == 43) {
            // Runs from above the critical pressure down to plow: with plow 10 and pc 640 the
            // factor 1.2 on the log range starts it near 1470.
            const Extended pp = std::exp(lnPlow + 1.2L * (lnPc - lnPlow) * (40 - i) / 39);
            append(solve(kT, p, kP, uP(pp), kV), kH, kP);
          } else {
            const Extended v = std::exp(std::log(xb) + (std::log(xa) - std::log(xb)) * (40 - i) / 39);
            append(solve(kT, p, kV, v, kH), kV, kP);
          }
        }
      }
      break;
    }
    case 34:
    case 44: {
      room(42);
      const Extended phigh = plow + 0.9L * (pc - plow);
      for (int32_t k = 0; k <= 41; ++k) {
        CheckUserBreak();
        const Extended pp = std::exp(std::log(phigh) + (lnPlow - std::log(phigh)) * k / 41);
        append(solve(kP, uP(pp), 7, p, kT), kind == 34 ? kV : kH, kP);
      }
      break;
    }
    case 26:
    case 36:
    case 46: {
      room(43);
      const Extended ptop = MaxPressure > 0 ? MaxPressure : 2.5L * pc;
      for (int32_t k = 0; k <= 41; ++k) {
        CheckUserBreak();
        const Extended pp = std::exp(std::log(ptop) + (lnPlow - std::log(ptop)) * k / 41);
        const int32_t xKind = kind == 46 ? kH : kV;
        const int32_t yKind = kind == 26 ? kT : kP;
        append(solve(kP, uP(pp), kS, p, kT), xKind, yKind);
      }
      break;
    }
    default:
      // An unknown kind leaves the point arrays, the counts and the error state as they were.
      return;
  }
  // Only negative codes are dropped. A positive one from the last solve stays pending, even when
  // the line already has points.
  if (Err.CalcErrorCode < 0) {
    Err.CalcErrorCode = 0;
    Err.CalcErrorContext = 0;
  }
}

}  // namespace kyv
