// The property-plot curves of the high-accuracy fluids: default isoline
// values and the points of saturation lines, isobars, isotherms and lines
// of constant quality, volume and entropy, each point one state solve.

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/property_units.h"
#include "substances/basic/core/plot_steps.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"

namespace kyv {

namespace {

constexpr int cT = 1, cP = 2, cH = 3, cS = 5, cV = 6, cX = 7;

// The plot's solves take the user's units from the first conversion on.
Extended UserT(Extended T) {
  PropertyUnits.PropertyUnitConversion = true;
  return SIToUser(cT, T);
}
Extended UserP(Extended P) {
  PropertyUnits.PropertyUnitConversion = true;
  return SIToUser(cP, P);
}
Extended SiT(Extended T) { return UserToSI(cT, T); }
Extended SiP(Extended P) { return UserToSI(cP, P); }

// Round: halves to the even neighbour.
Extended RoundEven(Extended x) { return std::nearbyint(x); }

// Gathers the points of one curve. TL, TH, Tc, Pc and PL are in engine units while Solve takes the
// user's, so callers convert with UserT and UserP first. It keeps references to the fluid and both
// output vectors, which must outlive it.
class TPlotter {
 public:
  TPlotter(THighAccuracyFluid& f, int32_t kind, std::vector<Extended>& x, std::vector<Extended>& y)
      : f_(f), x_(x), y_(y) {
    TL = f.PlotTLow;
    TH = f.PlotTHigh;
    Tc = f.CritTemperature;
    Pc = f.CritPressure;
    PL = f.EquilibriumPressure(TL, 0);
    // The tens digit of the kind picks the axes: 43 / 10 = 4 plots pressure over enthalpy. The
    // seventies take the default, temperature over enthalpy.
    switch (kind / 10) {
      case 1: xc_ = cS, yc_ = cT; break;
      case 2: xc_ = cV, yc_ = cT; break;
      case 3: xc_ = cV, yc_ = cP; break;
      case 4: xc_ = cH, yc_ = cP; break;
      case 6: xc_ = cS, yc_ = cH; break;
      default: xc_ = cH, yc_ = cT; break;
    }
  }

  // One state solve in the user's units; true when it succeeded.
  bool Solve(int c1, Extended v1, int c2, Extended v2) {
    CheckUserBreak();
    // After Escape the remaining points are left out and the cancel stays.
    if (Err.CancelRequested) {
      Err.CalcErrorCode = kErrCancelled;
      return false;
    }
    // Clears the error of an earlier point so that it does not count against this one; the cancel
    // check above has to come first.
    Err.CalcErrorCode = 0;
    // The output asked for must differ from both inputs: T and P given ask for code 3, P and s for
    // code 1.
    int out = 1;
    while (out == c1 || out == c2) ++out;
    SolveHighAccuracyState(f_, 2, out, c1, c2, v1, v2);
    return Err.CalcErrorCode == 0;
  }
  // Reads the latest solve's state without checking that it succeeded, so a value must be fetched
  // before the next Solve or Point.
  Extended Get(int code) const { return HighAccuracyLastState()[code - 1]; }
  // A point of the curve: kept when its solve succeeded.
  void Point(int c1, Extended v1, int c2, Extended v2, Extended maxT = -1) {
    if (!Solve(c1, v1, c2, v2)) return;
    // maxT is in K, hence the conversion back; the default of -1 switches the limit off.
    if (maxT > 0 && SiT(Get(cT)) > maxT) return;
    x_.push_back(Get(xc_));
    y_.push_back(Get(yc_));
  }
  // Tlin runs evenly from TL at i = 0 to Tc at i = 30, in K. Plog spaces its pressures by equal
  // ratios and returns them already in the user's units.
  Extended Tlin(int i) const { return TL + i / 30.0L * (Tc - TL); }
  Extended Plog(int i) const { return UserP(std::exp(std::log(PL) + i / 30.0L * (std::log(Pc) - std::log(PL)))); }

  THighAccuracyFluid& f_;
  std::vector<Extended>& x_;
  std::vector<Extended>& y_;
  Extended TL, TH, Tc, Pc, PL;
  int xc_ = cS, yc_ = cT;
};

// Replaces p[1] to p[n] by evenly stepped round values, reading only the two ends. It takes the
// fewest decimals, up to four, that keep the step from rounding to zero. From 1.234 to 1.314 with
// n = 4 the step is 0.02, which needs two decimals, and the values become 1.23, 1.25, 1.27 and
// 1.29.
void RoundEntropies(TPlotValueList& p, int n) {
  const Extended s1 = p[1], sn = p[n];
  int b = 1;
  Extended step = 0;
  for (; b <= 4; ++b) {
    const Extended scale = std::pow(10.0L, b);
    step = RoundEven(scale * (sn - s1) / n) / scale;
    if (step != 0 || b == 4) break;
  }
  const Extended scale = std::pow(10.0L, b);
  p[1] = RoundEven(s1 * scale) / scale;
  for (int k = 2; k <= n; ++k) p[k] = p[k - 1] + step;
}

}  // namespace

// A units digit of 0 or 5 fills p with default isoline values and sets which to their number. The
// other line kinds trace one curve, and those drawn for a chosen value read it from p[which], in
// the user's units.
void THighAccuracyFluid::PlotCurve(int32_t kind, int32_t& which, TPlotValueList& p,
                                   int32_t& pointCount, std::vector<Extended>& xs,
                                   std::vector<Extended>& ys) {
  // Stays set for all solves below and is cleared at the end, so a case must leave by break, not
  // by return.
  NoRangeCheck = 1;
  TPlotter c(*this, kind, xs, ys);
  const Extended TL = c.TL, TH = c.TH, Tc = c.Tc, Pc = c.Pc, PL = c.PL;
  auto defaultsOnly = [&] {
    xs.clear();
    ys.clear();
  };
  auto lineStart = [&] {
    xs.clear();
    ys.clear();
  };
  bool line = false;
  switch (kind) {
    case 1:
      which = 4;
      p[1] = 18;
      p[2] = CritTemperature;
      p[3] = CritPressure;
      p[4] = CritVolume;
      SIToUserUnits(cT, p[2]);
      SIToUserUnits(cP, p[3]);
      SIToUserUnits(cV, p[4]);
      break;
    case 10: case 20: case 70:
      defaultsOnly();
      which = 4;
      // Takes the saturation pressures at the middles of four equal temperature bands, the first
      // at Tc - 0.125 (Tc - TL).
      for (int k = 1; k <= 4; ++k) p[k] = UserP(EquilibriumPressure(Tc - (k - 0.5L) * (Tc - TL) / 4, 0));
      break;
    case 60:
      defaultsOnly();
      which = 6;
      p[1] = UserP(0.9L * Pc);
      p[6] = UserP(std::min<Extended>(10, PL));
      // Equal ratios between the ends: from 1000 down to 10 the second value is 1000 * 0.01^0.2,
      // about 398.
      for (int k = 2; k <= 5; ++k) p[k] = p[1] * std::pow(p[6] / p[1], (k - 1) / 5.0L);
      break;
    case 30: case 40:
      defaultsOnly();
      which = 4;
      // The caller must have put exponents in p[1] to p[4]: 0 stands for Pc and 1 for PL. Each is
      // overwritten by its temperature, so they must be set anew before another call.
      for (int k = 1; k <= 4; ++k) p[k] = UserT(SatTemperature(Pc * std::pow(PL / Pc, p[k]), 0));
      break;
    case 15: {
      defaultsOnly();
      which = 6;
      c.Solve(cT, UserT(TL), cX, 0);
      const Extended vf = c.Get(cV);
      c.Solve(cT, UserT(TL), cX, 1);
      const Extended vg = c.Get(cV);
      // Starts one ratio step above vf; a sixth step would give vg, which is stored directly.
      for (int k = 1; k <= 5; ++k) p[k] = vf * std::pow(vg / vf, k / 6.0L);
      p[6] = vg;
      break;
    }
    case 25:
      defaultsOnly();
      which = 4;
      c.Solve(cP, UserP(0.5L * Pc), cX, 0.9L);
      p[1] = c.Get(cS);
      c.Solve(cT, UserT(Tc), cP, UserP(0.5L * Pc));
      p[4] = c.Get(cS);
      RoundEntropies(p, 4);
      break;
    case 35: {
      defaultsOnly();
      which = 4;
      c.Solve(cP, UserP(0.95L * Pc), cX, 1);
      p[1] = c.Get(cS);
      c.Solve(cP, UserP(PL), cX, 1);
      const Extended vg = c.Get(cV);
      c.Solve(cP, UserP(PL), cV, 1.4L * vg);
      p[4] = c.Get(cS);
      RoundEntropies(p, 4);
      break;
    }
    case 45: {
      defaultsOnly();
      which = 5;
      Extended P[6], h1 = 0, h5 = 0;
      for (int k = 1; k <= 5; ++k) {
        // The exponents 0.1, 0.3, 0.5, 0.7 and 0.9 are the middles of five equal steps in ln P
        // between Pc and PL.
        P[k] = UserP(Pc * std::pow(PL / Pc, (k - 0.5L) / 5));
        c.Solve(cP, P[k], cX, 1);
        p[k] = c.Get(cS);
        if (k == 1) h1 = c.Get(cH);
        if (k == 5) h5 = c.Get(cH);
      }
      // Where saturated vapour has less enthalpy at the lowest pressure than at the highest, the
      // entropies are taken at enthalpies rising above h1 instead, by a fifth of the difference
      // each time.
      if (h5 < h1) {
        for (int k = 2; k <= 5; ++k) {
          c.Solve(cP, P[k], cH, h1 + (k - 1) * (h1 - h5) / 5);
          p[k] = c.Get(cS);
        }
      }
      RoundEntropies(p, 5);
      break;
    }
    case 11: case 61: {
      line = true;
      lineStart();
      CheckOnly = false;
      Extended T[36];
      const Extended Tm = (TL + Tc) / 2;
      for (int i = 1; i <= 30; ++i) T[i] = kind == 11 ? c.Tlin(i - 1) : Tm + i / 35.0L * (Tc - Tm);
      const Extended f[4] = {0.5L, 0.75L, 0.9L, 0.98L};
      // Closes in on the critical point by fractions of the gap left. With TL = 200 and Tc = 400,
      // kind 11 has T[30] = 393.3 and T[31] = 396.7.
      for (int i = 31; i <= 34; ++i) T[i] = T[30] + f[i - 31] * (Tc - T[30]);
      T[35] = Tc - 1e-6L;
      for (int i = 1; i <= 35; ++i) c.Point(cT, UserT(T[i]), cX, 0);
      break;
    }
    case 12: case 62: {
      line = true;
      lineStart();
      // Begins on the liquid side just below Tc, at the temperature where the liquid line ends, so
      // that the two lines meet.
      c.Point(cT, UserT(Tc - 1e-6L), cX, 0);
      for (Extended f : {0.998L, 0.99L, 0.98L}) c.Point(cT, UserT(TL + f * (Tc - TL)), cX, 1);
      for (int i = 5; i <= 34; ++i) c.Point(cT, UserT(c.Tlin(34 - i)), cX, 1);
      break;
    }
    case 21: case 71: {
      line = true;
      lineStart();
      CheckOnly = false;
      for (int i = 1; i <= 30; ++i) c.Point(cT, UserT(c.Tlin(i - 1)), cX, 0);
      const Extended T30 = c.Tlin(29);
      for (int i = 31; i <= 36; ++i) {
        // The square shrinks the steps towards Tc: 25/36 of the gap remains at i = 31 and none at
        // i = 36.
        const Extended r = (36 - i) / 6.0L;
        c.Point(cT, UserT(Tc - r * r * (Tc - T30) - 1e-6L), cX, 0);
      }
      break;
    }
    case 22: case 72: {
      line = true;
      lineStart();
      const Extended T29 = c.Tlin(29);
      for (int i = 1; i <= 6; ++i)
        c.Point(cT, UserT(Tc - (i - 1) / 6.0L * (Tc - T29) - 1e-6L), cX, i == 1 ? 0 : 1);
      for (int j = 1; j <= 30; ++j) c.Point(cT, UserT(c.Tlin(30 - j)), cX, 1);
      break;
    }
    case 31: case 41: {
      line = true;
      lineStart();
      CheckOnly = false;
      for (int i = 1; i <= 30; ++i) c.Point(cP, c.Plog(i - 1), cX, 0);
      // Plog answers in the user's units, but the spacing below is worked out in kPa.
      const Extended P30 = SiP(c.Plog(29));
      for (int i = 31; i <= 36; ++i) {
        const Extended d = i - 36;
        c.Point(cP, UserP((Pc - 1e-6L) - d * d / 36 * (Pc - P30)), cX, 0);
      }
      break;
    }
    case 32: case 42: {
      line = true;
      lineStart();
      const Extended Ptop = SiP(c.Plog(29));
      for (int i = 1; i <= 6; ++i) {
        const Extended d = i - 1;
        c.Point(cP, UserP((Pc - 1e-6L) - d * d / 36 * (Pc - Ptop)), cX, i == 1 ? 0 : 1);
      }
      for (int j = 1; j <= 30; ++j) c.Point(cP, c.Plog(30 - j), cX, 1);
      break;
    }
    case 13: case 73: case 63: {
      line = true;
      lineStart();
      const Extended P = p[which];
      const Extended PK = SiP(P);
      if (kind != 63 && PK <= Pc) {
        c.Point(cP, P, cX, 0);
        c.Point(cP, P, cX, 1);
        // Relies on the saturated vapour point being the latest solve; another solve in between
        // would change sg.
        const Extended sg = c.Get(cS);
        c.Solve(cP, P, cT, UserT(TH));
        const Extended shi = c.Get(cS);
        for (int i = 3; i <= 30; ++i) c.Point(cP, P, cS, sg + (i - 2) / 28.0L * (shi - sg));
        break;
      }
      c.Solve(cP, P, cT, UserT(TH));
      const Extended send = c.Get(cS);
      Extended sstart;
      if (PK > Pc) {
        Extended Ta = TH - 0.05L * (TH - TL);
        // With TL = 200, Tc = 400 and TH = 600, Ta is first 580, above Tc, and so becomes 330,
        // where saturated liquid exists.
        if (Ta > Tc) Ta = Tc - 0.35L * (Tc - TL);
        c.Solve(cT, UserT(Ta), cX, 0);
        sstart = c.Get(cS);
      } else {
        c.Solve(cP, P, cX, 0.4L);
        sstart = c.Get(cS);
      }
      // Runs from the hot end towards sstart; the factor 1.001 carries the last point slightly
      // past it.
      for (int i = 1; i <= 30; ++i) c.Point(cP, P, cS, send + 1.001L * (i - 1) / 29 * (sstart - send));
      break;
    }
    case 23: {
      line = true;
      lineStart();
      const Extended P = p[which];
      if (SiP(P) <= Pc) {
        c.Point(cP, P, cX, 0);
        c.Point(cP, P, cX, 1);
        const Extended vg = c.Get(cV);
        c.Solve(cP, P, cT, UserT(TH));
        const Extended vhi = c.Get(cV);
        for (int i = 3; i <= 30; ++i) c.Point(cP, P, cV, vg + (i - 2) / 28.0L * (vhi - vg));
      } else {
        c.Solve(cT, UserT(Tc - 0.05L * (Tc - TL)), cX, 0);
        const Extended vstart = c.Get(cV);
        c.Solve(cP, P, cT, UserT(TH));
        const Extended vend = c.Get(cV);
        for (int i = 1; i <= 30; ++i) c.Point(cP, P, cV, vend + 1.001L * (i - 1) / 29 * (vstart - vend));
      }
      break;
    }
    case 33: case 43: {
      line = true;
      lineStart();
      const Extended T = p[which];
      const Extended Phi = std::min(10 * Pc, MaxPressure);
      if (SiT(T) <= Tc) {
        c.Solve(cT, T, cX, 0);
        const Extended Ps = SiP(c.Get(cP));
        const Extended Pd = kind == 43 && SeparateDewLine ? SatPressure(SiT(T), 1) : Ps;
        // Stops at 15/16 of the way to Ps, because at Ps itself T and P do not fix the state. The
        // two saturated points are added by quality instead.
        for (int i = 1; i <= 16; ++i)
          c.Point(cP, UserP(std::exp(std::log(Phi) + (i - 1) / 16.0L * (std::log(Ps) - std::log(Phi)))), cT, T);
        c.Point(cT, T, cX, 0);
        c.Point(cT, T, cX, 1);
        const Extended low = kind == 43 ? Pd : Ps;
        for (int i = 19; i <= 46; ++i) {
          // A fraction of 0 would land on the saturation pressure, so the first vapour point is
          // moved 0.3 of a step off it.
          const Extended f = i == 19 ? 0.3L / 27 : (i - 19) / 27.0L;
          c.Point(cP, UserP(std::exp(std::log(low) + f * (std::log(PL) - std::log(low)))), cT, T);
        }
      } else if (kind == 33) {
        c.Solve(cP, UserP(Pc - 10), cX, 1);
        const Extended va = c.Get(cV);
        c.Solve(cP, UserP(PL), cX, 1);
        const Extended vb = c.Get(cV);
        // Above Tc the line is stepped in volume, by equal ratios from va at i = 1 to vb at i =
        // 46.
        for (int i = 1; i <= 46; ++i)
          c.Point(cT, T, cV, std::exp(std::log(vb) + (46 - i) / 45.0L * (std::log(va) - std::log(vb))));
      } else {
        for (int i = 1; i <= 48; ++i) c.Point(cP, UserP(Phi * std::pow(PL / Phi, i / 48.0L)), cT, T);
      }
      break;
    }
    case 14: case 24: {
      line = true;
      lineStart();
      const Extended x = p[which];
      for (int i = 0; i <= 30; ++i) c.Point(cT, UserT(TH + i / 30.0L * (TL - TH)), cX, x);
      break;
    }
    case 34: case 44: case 64: case 74: {
      line = true;
      lineStart();
      const Extended x = p[which];
      const Extended Ptop = kind == 34 || kind == 44 ? PL + 0.9L * (Pc - PL) : 0.9L * Pc;
      for (int i = 0; i <= 30; ++i) c.Point(cP, UserP(Ptop * std::pow(PL / Ptop, i / 30.0L)), cX, x);
      break;
    }
    case 16: {
      line = true;
      lineStart();
      CheckOnly = false;
      const Extended v = p[which];
      // If saturated vapour of this volume exists, its temperature Tv splits the line, so that the
      // bend at the saturation curve gets a point of its own. Otherwise 36 even steps lead from TH
      // to TL.
      if (c.Solve(cX, 1, cV, v)) {
        const Extended Tv = SiT(c.Get(cT));
        for (int i = 1; i <= 17; ++i) c.Point(cT, UserT(TH + (i - 1) / 17.0L * (Tv - TH)), cV, v);
        c.Point(cX, 1, cV, v);
        for (int i = 1; i <= 18; ++i) c.Point(cT, UserT(Tv + i / 18.0L * (TL - Tv)), cV, v);
      } else {
        for (int i = 1; i <= 36; ++i) c.Point(cT, UserT(TH + i / 36.0L * (TL - TH)), cV, v);
      }
      break;
    }
    case 26: case 36: case 46: case 76: {
      line = true;
      lineStart();
      const Extended s = p[which];
      for (int i = 0; i <= 30; ++i)
        c.Point(cP, UserP(4 * Pc * std::pow(PL / (4 * Pc), i / 30.0L)), cS, s, TH);
      break;
    }
    default:
      break;
  }
  // Counts the points kept, which may be fewer than the loops tried, since failed solves add none.
  // For default values pointCount is left as it was.
  if (line) pointCount = static_cast<int32_t>(xs.size());
  NoRangeCheck = 0;
}

}  // namespace kyv
