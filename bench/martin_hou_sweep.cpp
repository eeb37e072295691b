// The sweep of the Martin-Hou fluids, run by hand (bench/martin-hou-sweep):
// random states of each fluid's range asked for again through every inverse
// pair the functions accept, typed to 12 digits as a user copies them from
// a solution; states within 1 % of the dew line and near Tc about Pc; and
// the isobars and isotherms through Pc from 0.85 to 1.05 Tc, isobars
// through Tc near Pc and from 1.01 to 3 Pc, and above Pc from Tc to 2 Tc,
// scanned for steps and spikes;
// and the edges of the range the messages name; and folds of the state
// surface, where two states share the values of an input pair.
// Each run draws a fresh seed and prints it; --seed S (or KYV_SWEEP_SEED)
// draws the same states again.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/options.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "model/warnings.h"
#include "substances/basic/core/substance_context.h"
#include "substances/realfluids/martinhou/martin_hou_equations.h"
#include "substances/realfluids/martinhou/martin_hou_fluid.h"
#include "substances/realfluids/martinhou/martin_hou_sets.h"
#include "substances/realfluids/martinhou/martin_hou_state.h"
#include "substances/realfluids/martinhou/r508b.h"

namespace {

using namespace kyv;

struct TSweepFluid {
  const char* Name;
  int32_t Index;
};
constexpr TSweepFluid kFluids[] = {
    {"R11", 15},        {"R12", 16},   {"R13", 18},   {"R14", 20},      {"R22_mh", 21},
    {"R114", 22},       {"R500", 23},  {"R502", 24},  {"R134a_mh", 19}, {"Ammonia_mh", 3},
    {"Propane_mh", 32}, {"R508B", 76}, {"R141b", 38}, {"R407C", 44},    {"R410A", 45},
    {"R404A", 46},      {"R507A", 63}};

constexpr int32_t T = kMhT, P = kMhP, H = kMhH, U = kMhU, S = kMhS, V = kMhV, X = kMhX;
const char kLetter[] = " TPhusvx";
const char* const kFunction[] = {"",          "Temperature", "Pressure", "Enthalpy",
                                 "IntEnergy", "Entropy",     "Volume",   "Quality"};

// A value as a user types it from a solution printed to 12 digits.
Extended Typed(Extended value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.12Lg", value);
  return std::strtold(text, nullptr);
}

struct TSweepOptions {
  unsigned long long Seed = 0;
  int States = 100;
  const char* Fluid = nullptr;
  bool Pairs = true, Dew = true, Scans = true, Steps = true, Folds = true, Verbose = false;
};

// One state of the sweep (T in C, P in kPa, the others per kg).
struct TState {
  Extended v[8] = {};
  bool Wet = false;
};

class TFluidSweep {
 public:
  explicit TFluidSweep(const TSweepFluid& f) : Name(f.Name) {
    Fluid.reset(static_cast<TMartinHouFluid*>(
        f.Index == kR508BFluidIndex ? MakeR508B(f.Index) : MakeMartinHouFluid(f.Index)));
    TcK = Fluid->TCrit() + 273.15L;
    Pc = Fluid->PCrit();
    TminK = MartinHouLowestTemperature(Fluid->FluidNumber, 1.8L * TcK) / 1.8L;
    // The top of the range: 4 Pc, or the fluid's own where it stops below.
    Top = Fluid->PressureTop > 0 ? Fluid->PressureTop * 6.894757293168L : 4 * Pc;
    const Extended stated = Fluid->MaxPressure;
    Pmax = stated > 0 ? std::min(Top, stated * 6.894757293168L) : Top;
    // Above the vapour pressure of Tc an isobar meets no saturation line
    // (Tc in C may round above Tc itself, where there is no saturated liquid).
    PvTc = Call(P, T, Fluid->TCrit() - 1e-9L, X, 0);
    if (Err.CalcErrorCode > 0) PvTc = Pc;
    VpTc = PvTc;
    if (!(PvTc > Pc)) PvTc = Pc;
  }

  // One call as a fresh model makes it: nothing in the repeat cache.
  Extended Call(int32_t output, int32_t c1, Extended v1, int32_t c2, Extended v2) {
    SubstanceContext.MartinHouLastState.Owner = 0;
    ClearError();
    Fluid->InputCount = 2;
    Fluid->InputCodes = {c1, c2, 0};
    TPropertyInputs in{v1, v2, 0};
    switch (output) {
      case T:
        return Fluid->Temperature(in);
      case P:
        return Fluid->Pressure(in);
      case H:
        return Fluid->Enthalpy(in);
      case U:
        return Fluid->IntEnergy(in);
      case S:
        return Fluid->Entropy(in);
      case V:
        return Fluid->Volume(in);
      default:
        return Fluid->Quality(in);
    }
  }

  // The state of (T, P), or of (T, x) when wet; false where it has none.
  bool StateOf(Extended t, int32_t code2, Extended second, TState& st) {
    st.Wet = code2 == X;
    for (int32_t k = H; k <= X; ++k) {
      if (k == code2) continue;
      st.v[k] = Call(k, T, t, code2, second);
      if (Err.CalcErrorCode > 0) return false;
    }
    st.v[T] = t;
    st.v[code2] = second;
    if (st.Wet) {
      st.v[P] = Call(P, T, t, X, second);
      if (Err.CalcErrorCode > 0) return false;
    }
    return st.v[P] > 0 && st.v[P] <= Pmax;
  }

  std::string Model(int32_t output, int32_t a, Extended va, int32_t b, Extended vb) const {
    char text[200];
    std::snprintf(text, sizeof text, "%s(%s, %c=%.12Lg, %c=%.12Lg)", kFunction[output], Name,
                  kLetter[a], va, kLetter[b], vb);
    return text;
  }

  // The pair (a, b) of the state, typed: gives the state back, or another
  // whose own values (from the call that names it) are the inputs; a liquid
  // whose T and entropy, energy or volume do not tell its pressure may be
  // refused with 142. True when good; a failing call is listed.
  bool CheckPair(const TState& st, int32_t a, int32_t b, bool verbose) {
    const int32_t output = a == T ? P : T;
    const Extended ia = Typed(st.v[a]), ib = Typed(st.v[b]);
    Call(output, a, ia, b, ib);
    const int32_t code = Err.CalcErrorCode;
    const TLastState last = SubstanceContext.MartinHouLastState;
    const std::string message = code > 0 ? GetMessageText(code) : "";
    const Extended tk = st.v[T] + 273.15L;
    bool good = code <= 0 && std::fabs(last[0] + 273.15L - tk) <= 1e-6L * tk &&
                std::fabs(last[1] - st.v[P]) <= 1e-6L * st.v[P];
    if (!good && code <= 0) {
      const Extended xr = last[6];
      const bool wet = xr >= -1e-9L && xr <= 1 + 1e-9L;
      const Extended ta = last[0], tb = wet ? std::clamp<Extended>(xr, 0, 1) : last[1];
      bool failed = false;
      auto own = [&](int32_t c) {
        if (c == T) return ta;
        if (c == P) return last[1];
        // A quality is no output of a call that is given one.
        if (c == X) return wet ? tb : xr;
        const Extended value = Call(c, T, ta, wet ? X : P, tb);
        failed = failed || Err.CalcErrorCode > 0;
        return value;
      };
      auto same = [](Extended x, Extended y, int32_t c) {
        const Extended scale = c == S ? 1 : c == H || c == U ? 100 : 0;
        return std::fabs(x - y) <= 1e-9L * std::max(std::fabs(y), scale);
      };
      const Extended fa = own(a), fb = own(b);
      good = !failed && same(fa, ia, a) && same(fb, ib, b);
    }
    // The incompressible liquid's entropy, energy and volume are its
    // saturated liquid's at any pressure: such a T and value do not tell
    // the pressure, and are refused with 142, or answered as the saturated
    // liquid of T where the value, steep in T just below Tc, lies a
    // rounding of the typed T beyond that liquid's own (R114 0.0015 K below
    // Tc: v 2.5E-9 of itself below it).
    const bool saturatedOfT = code <= 0 && last[6] == 0 && Typed(last[0]) == ia;
    if (!good && (code == 142 || saturatedOfT) && a == T && st.v[X] == -100 &&
        (b == S || b == V || b == U)) {
      const Extended saturated = Call(b, T, st.v[T], X, 0);
      const Extended scale = b == S ? 1 : b == U ? 100 : 0;
      good = Err.CalcErrorCode <= 0 &&
             std::fabs(saturated - st.v[b]) <= 1e-9L * std::max(std::fabs(st.v[b]), scale);
    }
    if (!good && verbose)
      std::printf("BAD %s  T=%.12Lg P=%.12Lg x=%Lg  %s -> %s T=%.10Lg P=%.10Lg x=%Lg\n", Name,
                  st.v[T], st.v[P], st.v[X], Model(output, a, ia, b, ib).c_str(),
                  code > 0 ? ("error " + std::to_string(code) + ": " + message).c_str() : "state",
                  last[0], last[1], last[6]);
    return good;
  }

  std::unique_ptr<TMartinHouFluid> Fluid;
  const char* Name;
  Extended TcK, Pc, TminK, Top, Pmax, PvTc = 0;
  // The vapour pressure of Tc itself, which may lie below Pc.
  Extended VpTc = 0;
};

struct TTally {
  long Calls = 0, Bad = 0;
};

// Every pair the functions accept, those with x for wet states only.
constexpr int32_t kPairs[][2] = {{T, H}, {T, U}, {T, S}, {T, V}, {P, H}, {P, U}, {P, S},
                                 {P, V}, {H, S}, {H, V}, {U, S}, {U, V}, {S, V}, {T, X},
                                 {P, X}, {H, X}, {U, X}, {S, X}, {V, X}};

void CheckState(TFluidSweep& f, const TState& st, TTally (&tally)[19], bool verbose) {
  for (int32_t i = 0; i < 19; ++i) {
    const int32_t a = kPairs[i][0], b = kPairs[i][1];
    if (b == X && !st.Wet) continue;
    ++tally[i].Calls;
    if (!f.CheckPair(st, a, b, verbose)) ++tally[i].Bad;
  }
}

// Random states of the fluid's range: general ones over its temperatures and
// pressures down to a millionth of Pc, wet ones, liquids joining the fluid of
// Tc above Pc, and states near the critical point; and, from a stream of
// their own, states within 1E-7 to 1E-2 of Tc from 0.99 to 1.01 Pc, where
// the saturated vapour of Tc meets the equation's fluid, and the dense fluid
// above Tc.
long SweepPairs(TFluidSweep& f, std::mt19937_64& random, std::mt19937_64& nearTc,
                std::mt19937_64& dense, int states, bool verbose) {
  std::uniform_real_distribution<double> unit(0, 1);
  TTally tally[19];
  const Extended tc = f.TcK, pc = f.Pc, tmin = f.TminK;
  for (int i = 0; i < states; ++i) {
    TState st;
    bool ok;
    switch (i % 5) {
      case 0: {
        const Extended t = tmin + (2 * tc - tmin) * unit(random);
        const Extended p = pc * std::pow(10.0L, -6 + std::log10(4e6L) * unit(random));
        ok = f.StateOf(t - 273.15L, P, p, st);
        break;
      }
      case 1:
        ok = f.StateOf(tmin + (0.999L * tc - tmin) * unit(random) - 273.15L, X, unit(random), st);
        break;
      case 2:
        ok = f.StateOf(tc * (0.9L + 0.1L * unit(random)) - 273.15L, P, pc * (1 + 3 * unit(random)),
                       st);
        break;
      case 3:
        ok = f.StateOf(tc * (0.85L + 0.2L * unit(random)) - 273.15L, P,
                       pc * (0.85L + 0.3L * unit(random)), st);
        break;
      default: {
        const Extended t = tmin + (2 * tc - tmin) * unit(random);
        const Extended p = pc * std::pow(10.0L, -3 + std::log10(4000.0L) * unit(random));
        ok = f.StateOf(t - 273.15L, P, p, st);
        break;
      }
    }
    if (ok) CheckState(f, st, tally, verbose);
  }
  for (int i = 0; i < states / 4; ++i) {
    const Extended away = std::pow(10.0L, -7 + 5 * unit(nearTc));
    const Extended t = tc * (unit(nearTc) < 0.5 ? 1 - away : 1 + away);
    TState st;
    if (f.StateOf(t - 273.15L, P, pc * (0.99L + 0.02L * unit(nearTc)), st))
      CheckState(f, st, tally, verbose);
  }
  // The dense fluid above Tc, from 1.01 to 4 Pc up to 2 Tc, where an
  // equation's isotherms may run on a continuation.
  for (int i = 0; i < states / 4; ++i) {
    const Extended t = tc * (1.001L + 0.998L * unit(dense));
    TState st;
    if (f.StateOf(t - 273.15L, P, pc * (1.01L + 2.98L * unit(dense)), st))
      CheckState(f, st, tally, verbose);
  }
  long bad = 0;
  std::printf("%-11s pairs:", f.Name);
  for (int32_t i = 0; i < 19; ++i) {
    if (tally[i].Calls == 0) continue;
    std::printf(" %c%c %ld/%ld", kLetter[kPairs[i][0]], kLetter[kPairs[i][1]], tally[i].Bad,
                tally[i].Calls);
    bad += tally[i].Bad;
  }
  std::printf("\n");
  return bad;
}

// Vapours within 1 % of the dew line (below the dew pressure of their
// temperature by 1E-4 to 1 %), through every pair.
long SweepDewBand(TFluidSweep& f, std::mt19937_64& random, int states, bool verbose) {
  std::uniform_real_distribution<double> unit(0, 1);
  TTally tally[19];
  for (int i = 0; i < states; ++i) {
    const Extended t = f.TminK + (0.999L * f.TcK - f.TminK) * unit(random) - 273.15L;
    const Extended dew = f.Call(P, T, t, X, 1);
    if (Err.CalcErrorCode > 0) continue;
    const Extended below = std::pow(10.0L, -4 + 2 * unit(random));
    TState st;
    if (f.StateOf(t, P, dew * (1 - below), st)) CheckState(f, st, tally, verbose);
  }
  long bad = 0;
  std::printf("%-11s dew band:", f.Name);
  for (int32_t i = 0; i < 13; ++i) {
    std::printf(" %c%c %ld/%ld", kLetter[kPairs[i][0]], kLetter[kPairs[i][1]], tally[i].Bad,
                tally[i].Calls);
    bad += tally[i].Bad;
  }
  std::printf("\n");
  return bad;
}

// A scan of h, s, u and v along an isobar (temperatures) or an isotherm
// (pressures). A step is a change between neighbours, three times those on
// either side, that halving the interval 40 times leaves at more than 1E-4
// of the value's scale, other than where the scan crosses the saturation
// line; a spike, along an isobar, a fall of h, s or v with T, or along an
// isotherm a fall of the liquid's h with P as it crosses Pc.
struct TScanResult {
  int Steps = 0, Spikes = 0, Failed = 0;
};

TScanResult Scan(TFluidSweep& f, bool isobar, Extended fixed, const std::vector<Extended>& xs,
                 bool verbose) {
  TScanResult r;
  struct TPoint {
    Extended x, q[4], phase;
    bool ok;
  };
  constexpr int32_t kCodes[4] = {H, S, U, V};
  auto at = [&](Extended x) {
    TPoint p{x, {}, 0, true};
    const Extended t = isobar ? x : fixed, pr = isobar ? fixed : x;
    for (int k = 0; k < 4; ++k) {
      p.q[k] = f.Call(kCodes[k], T, t - 273.15L, P, pr);
      if (Err.CalcErrorCode > 0) p.ok = false;
    }
    p.phase = f.Call(X, T, t - 273.15L, P, pr);
    if (Err.CalcErrorCode > 0) p.ok = false;
    return p;
  };
  const Extended scale[4] = {100, 1, 100, 0};
  std::vector<TPoint> pts;
  for (const Extended x : xs) pts.push_back(at(x));
  const char* what = isobar ? "isobar" : "isotherm";
  const Extended show = isobar ? fixed / f.Pc : fixed / f.TcK;
  // Neighbours of two phases lie across the saturation line, but on an
  // isobar above the vapour pressure of Tc, whose liquid below Tc and fluid
  // above are compared as any neighbours, and an isotherm above Tc.
  const bool noLine = isobar ? fixed > f.PvTc : fixed > f.TcK;
  auto across = [&](const TPoint& a, const TPoint& b) {
    return !noLine && ((a.phase < 0) != (b.phase < 0) || (a.phase > 1) != (b.phase > 1));
  };
  // Warmed at one pressure, a vapour or a fluid never turns liquid again
  // (the liquid of Tc among the vapours of its neighbours); such a point is
  // counted, and its neighbours compared with each other.
  for (size_t i = 1; isobar && i < pts.size(); ++i) {
    if (!(pts[i - 1].ok && pts[i].ok && pts[i - 1].phase > 1 && pts[i].phase < 0)) continue;
    ++r.Spikes;
    if (verbose)
      std::printf("SPIKE %s %s P/Pc=%.6Lg: a liquid at T/Tc=%.12Lg above a vapour at %.12Lg\n",
                  f.Name, what, show, pts[i].x / f.TcK, pts[i - 1].x / f.TcK);
    pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i--));
  }
  for (size_t i = 1; i < pts.size(); ++i) {
    const TPoint &a = pts[i - 1], &b = pts[i];
    if (!a.ok || !b.ok) {
      ++r.Failed;
      if (verbose)
        std::printf("FAILED %s %s %.6Lg: at %.10Lg\n", f.Name, what, show,
                    (!a.ok ? a.x : b.x) / (isobar ? f.TcK : f.Pc));
      continue;
    }
    if (across(a, b)) continue;
    for (int k = 0; k < 4; ++k) {
      const Extended d = b.q[k] - a.q[k];
      const Extended unit = std::max(std::fabs(a.q[k]), scale[k]);
      // Along an isobar h, s and v rise with T (cp > 0); u need not. Along
      // an isotherm the rule's liquid (its u and v the saturated liquid's
      // at either pressure) rises in h with P as it crosses Pc; joined to
      // the fluid of Tc nearer Tc its h falls with P there, as a fluid's
      // does near its critical point.
      auto same = [](Extended x, Extended y) { return std::fabs(x - y) <= 1e-9L * std::fabs(y); };
      const bool throughPc = !isobar && kCodes[k] == H && a.phase == -100 && b.phase == -100 &&
                             a.x > 0.99L * f.Pc && b.x < 1.02L * f.Pc && same(a.q[2], b.q[2]) &&
                             same(a.q[3], b.q[3]);
      if (throughPc && d < -1e-9L * unit) {
        ++r.Spikes;
        if (verbose)
          std::printf("SPIKE %s %s T/Tc=%.6Lg: h falls %.6Lg from P/Pc=%.8Lg to %.8Lg\n", f.Name,
                      what, show, d, a.x / f.Pc, b.x / f.Pc);
      }
      if (isobar && kCodes[k] != U && d < -1e-9L * unit) {
        ++r.Spikes;
        if (verbose)
          std::printf("SPIKE %s %s P/Pc=%.6Lg: %c falls %.6Lg from T/Tc=%.8Lg to %.8Lg\n", f.Name,
                      what, show, kLetter[kCodes[k]], d, a.x / f.TcK, b.x / f.TcK);
      }
      // A jump that halving keeps, looked for where the change between
      // neighbours stands out from the changes on either side of it.
      auto change = [&](size_t j) {
        if (j < 1 || j >= pts.size() || !pts[j - 1].ok || !pts[j].ok) return Extended(0);
        return std::fabs(pts[j].q[k] - pts[j - 1].q[k]);
      };
      const Extended around = std::max(change(i - 1), change(i + 1));
      if (!(std::fabs(d) > 1e-4L * unit && std::fabs(d) > 3 * around)) continue;
      TPoint lo = a, hi = b;
      for (int n = 0; n < 40 && std::fabs(hi.q[k] - lo.q[k]) > 1e-4L * unit; ++n) {
        const TPoint mid = at((lo.x + hi.x) / 2);
        if (!mid.ok) break;
        if (std::fabs(mid.q[k] - lo.q[k]) > std::fabs(hi.q[k] - mid.q[k]))
          hi = mid;
        else
          lo = mid;
        if (across(lo, hi)) break;
      }
      const bool crossed = across(lo, hi);
      if (!crossed && std::fabs(hi.q[k] - lo.q[k]) > 1e-4L * unit) {
        ++r.Steps;
        if (verbose)
          std::printf("STEP %s %s %.6Lg: %c %.8Lg to %.8Lg at %.12Lg .. %.12Lg (x %Lg, %Lg)\n",
                      f.Name, what, show, kLetter[kCodes[k]], lo.q[k], hi.q[k],
                      lo.x / (isobar ? f.TcK : f.Pc), hi.x / (isobar ? f.TcK : f.Pc), lo.phase,
                      hi.phase);
      }
    }
  }
  return r;
}

// `points` + 1 points evenly from `from` to `to`.
std::vector<Extended> Grid(Extended from, Extended to, int points) {
  std::vector<Extended> xs;
  for (int i = 0; i <= points; ++i) xs.push_back(from + (to - from) * i / points);
  return xs;
}

// Temperatures through Tc for isobars near Pc: evenly from 0.99 to 1.01 Tc,
// with Tc itself and its neighbours 1E-7 to 1E-3 of Tc away on either side,
// where the correlations' saturated vapour of Tc meets the equation's fluid.
std::vector<Extended> ThroughTc(Extended tc, Extended from = 0.99L, Extended to = 1.01L) {
  std::vector<Extended> xs = Grid(from * tc, to * tc, 400);
  xs.push_back(tc);
  for (Extended d = 1e-7L; d < 2e-3L; d *= std::sqrt(10.0L)) {
    xs.push_back(tc * (1 - d));
    xs.push_back(tc * (1 + d));
  }
  std::sort(xs.begin(), xs.end());
  return xs;
}

long SweepScans(TFluidSweep& f, std::mt19937_64& random, bool verbose) {
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<Extended> isobars = {0.9L,  0.95L, 0.98L, 0.99L, 0.995L, 0.999L, 1.001L, 1.005L,
                                   1.01L, 1.02L, 1.05L, 1.1L,  1.5L,   2,      3,      4};
  std::vector<Extended> isotherms = {0.85L, 0.9L, 0.93L, 0.96L, 0.98L, 0.99L, 0.995L, 0.999L};
  for (int i = 0; i < 4; ++i) isobars.push_back(0.85L + 3.15L * unit(random));
  for (int i = 0; i < 4; ++i) isotherms.push_back(0.85L + 0.15L * unit(random));
  TScanResult total;
  auto add = [&](const TScanResult& r) {
    total.Steps += r.Steps;
    total.Spikes += r.Spikes;
    total.Failed += r.Failed;
  };
  for (const Extended q : isobars) {
    const Extended p = q * f.Pc;
    if (p > f.Pmax) continue;
    add(Scan(f, true, p, Grid(0.85L * f.TcK, 1.05L * f.TcK, 400), verbose));
  }
  for (const Extended q : isotherms)
    add(Scan(f, false, q * f.TcK, Grid(0.8L * f.Pc, f.Pmax, 400), verbose));
  // Isobars through Tc from 0.99 to 1.01 Pc, where the vapour pressure of
  // Tc and the equation's loop lie.
  std::vector<Extended> nearPc = {0.99L, 0.994L,  0.996L, 0.998L, 0.999L, 0.9995L,
                                  1,     1.0005L, 1.001L, 1.002L, 1.003L, 1.005L};
  for (int i = 0; i < 4; ++i) nearPc.push_back(0.99L + 0.02L * unit(random));
  for (const Extended q : nearPc) add(Scan(f, true, q * f.Pc, ThroughTc(f.TcK), verbose));
  // Isobars above Pc through Tc, from 0.9 to 1.1 Tc, up to the range's
  // highest pressure (beyond a fluid's stated limit, which only warns): the
  // liquid below Tc and the fluid above it are one phase there.
  std::vector<Extended> abovePc = {1.01L, 1.1L, 1.5L, 2, 3};
  abovePc.push_back(1.01L + 2.99L * unit(random));
  for (const Extended q : abovePc)
    if (q * f.Pc <= f.Top) add(Scan(f, true, q * f.Pc, ThroughTc(f.TcK, 0.9L, 1.1L), verbose));
  // Isobars above Pc from just above Tc to just below the top of the
  // range, 2 Tc, whatever pressure a set is stated for: the dense fluid, where an
  // equation's isotherms may fall with T or turn over (R508B at 7 to 15
  // MPa, 1.8 to 3.8 Pc).
  std::vector<Extended> dense = {1.01L, 1.5L, 1.8L, 2.3L, 3, 3.5L, 3.99L};
  dense.push_back(1.01L + 2.98L * unit(random));
  for (const Extended q : dense)
    if (q * f.Pc <= f.Top)
      add(Scan(f, true, q * f.Pc, Grid(1.001L * f.TcK, 1.999L * f.TcK, 400), verbose));
  std::printf("%-11s scans: %d steps, %d spikes, %d failed\n", f.Name, total.Steps, total.Spikes,
              total.Failed);
  return total.Steps + total.Spikes + total.Failed;
}

// Steps as a user meets them: at states over 0.9 to 1.1 Tc and 0.9 to 1.5
// Pc (random ones, and ones that straddle Tc, Pc and the vapour pressure of
// Tc), the change of h, s, u and v across a tiny step of T and of P set
// against the fluid's own slope on either side of it; and the signs a
// state surface keeps there: along an isobar h and s rise with T, along
// an isotherm v does not rise with P. A saturation line crossed is passed
// over.
long SweepSteps(TFluidSweep& f, std::mt19937_64& random, int states, bool verbose) {
  std::uniform_real_distribution<double> unit(0, 1);
  constexpr int32_t kCodes[4] = {H, S, U, V};
  const Extended scale[4] = {100, 1, 100, 0};
  // The step, relative to Tc or Pc, and how far on either side the slope is
  // taken.
  constexpr Extended kStep = 1e-5L, kAround = 10;
  struct TValues {
    Extended q[4], x;
    bool ok;
  };
  auto at = [&](Extended tK, Extended p) {
    TValues r{{}, 0, true};
    for (int k = 0; k < 4; ++k) {
      r.q[k] = f.Call(kCodes[k], T, tK - 273.15L, P, p);
      r.ok = r.ok && Err.CalcErrorCode <= 0;
    }
    r.x = f.Call(X, T, tK - 273.15L, P, p);
    r.ok = r.ok && Err.CalcErrorCode <= 0;
    return r;
  };
  long bad = 0, probes = 0;
  // One axis through (tK, p): T along an isobar, or P along an isotherm.
  auto probe = [&](Extended tK, Extended p, bool isobar) {
    const Extended d = kStep * (isobar ? f.TcK : f.Pc);
    auto shifted = [&](Extended by) { return isobar ? at(tK + by * d, p) : at(tK, p + by * d); };
    const TValues farLo = shifted(-0.5L - kAround), lo = shifted(-0.5L), hi = shifted(0.5L),
                  farHi = shifted(0.5L + kAround);
    if (!farLo.ok || !lo.ok || !hi.ok || !farHi.ok) return;
    // A saturation line lies between states of two phases below the vapour
    // pressure of Tc (along an isobar) or below Tc (along an isotherm); a
    // wet state anywhere is passed over.
    auto phase = [](Extended x) { return x < 0 ? -1 : x > 1 ? 1 : 0; };
    const int a = phase(farLo.x), b = phase(farHi.x);
    if (a == 0 || b == 0 || phase(lo.x) == 0 || phase(hi.x) == 0) return;
    const bool line = isobar ? p <= f.VpTc : tK < f.TcK;
    if (line && (a != b || phase(lo.x) != phase(hi.x))) return;
    ++probes;
    for (int k = 0; k < 4; ++k) {
      const Extended unitQ = std::max(std::fabs(lo.q[k]), scale[k]);
      const Extended change = hi.q[k] - lo.q[k];
      const Extended slopes =
          std::max(std::fabs(lo.q[k] - farLo.q[k]), std::fabs(farHi.q[k] - hi.q[k])) / kAround;
      const bool step = std::fabs(change) > 10 * slopes + 1e-7L * unitQ;
      const Extended rounding = 1e-9L * unitQ;
      const bool falls = isobar ? kCodes[k] != U && kCodes[k] != V && change < -rounding
                                : kCodes[k] == V && change > rounding;
      if (!step && !falls) continue;
      ++bad;
      if (verbose)
        std::printf("%s %s T/Tc=%.12Lg P/Pc=%.12Lg along %s: %c %.10Lg to %.10Lg (around %.3Lg)\n",
                    step ? "STEP" : "TURN", f.Name, tK / f.TcK, p / f.Pc, isobar ? "T" : "P",
                    kLetter[kCodes[k]], lo.q[k], hi.q[k], slopes);
    }
  };
  auto both = [&](Extended tK, Extended p) {
    probe(tK, p, true);
    probe(tK, p, false);
  };
  for (int i = 0; i < states; ++i) {
    const Extended tK = f.TcK * (0.9L + 0.2L * unit(random));
    const Extended p = f.Pc * (0.9L + 0.6L * unit(random));
    both(tK, p);
    // Through Tc on an isobar, and through Pc and the vapour pressure of
    // Tc on an isotherm, at a random state of the other axis.
    probe(f.TcK, p, true);
    probe(tK, f.Pc, false);
    probe(tK, f.VpTc, false);
    // Close to Tc, where the liquid meets the fluid.
    const Extended nearTc = f.TcK * (1 - std::pow(10.0L, -4 + 3 * unit(random)));
    probe(nearTc, f.Pc, false);
    probe(nearTc, f.VpTc, false);
    both(nearTc, p);
  }
  std::printf("%-11s steps: %ld bad of %ld probes\n", f.Name, bad, probes);
  return bad;
}

// Folds of the state surface: over 0.9 to 1.1 Tc and 0.9 to 1.5 Pc, and
// below Tc on to the top of the range, the Jacobian d(a, b)/d(T, P) of each
// input pair whose sign a single-phase state fixes, by central differences
// of the (T, P) call. For every pair here it is below zero (cp, cv > 0,
// (dv/dP)_T < 0): (h, v) cv v_P - v v_T, (u, v) cv v_P, (h, s) -v cp/T,
// (P, h) -cp, (P, s) -cp/T, (T, v) v_P, (u, s) P cv v_P/T, (s, v) cv v_P/T.
// A cell where it lies above zero at the difference and at half of it
// folds: two states there share the pair's values, and a call of the pair
// may answer the other. The grid is jittered within its cells and closer
// together towards Tc and Pc.
long SweepFolds(TFluidSweep& f, std::mt19937_64& random, bool verbose) {
  std::uniform_real_distribution<double> unit(0, 1);
  constexpr int32_t kPairsWithSign[][2] = {{H, V}, {U, V}, {H, S}, {P, H},
                                           {P, S}, {T, V}, {U, S}, {S, V}};
  constexpr auto kSigned = static_cast<int32_t>(std::size(kPairsWithSign));
  // Differences of a millionth of Tc and Pc see the join's ramps and the
  // band's start; their half tells a fold from rounding.
  constexpr Extended kDifference = 1e-6L;
  struct TValues {
    Extended q[8];
    bool ok;
  };
  auto at = [&](Extended tK, Extended p) {
    TValues r{{}, true};
    f.Call(H, T, tK - 273.15L, P, p);
    r.ok = Err.CalcErrorCode <= 0;
    const TLastState& last = SubstanceContext.MartinHouLastState;
    for (int32_t k = T; k <= X; ++k) r.q[k] = last[k - 1];
    return r;
  };
  auto wet = [](Extended x) { return x >= 0 && x <= 1; };
  // The Jacobians at (tK, p) with differences of `d` Tc and Pc; false where
  // a point fails, is wet, or lies across the saturation line from another.
  auto jacobians = [&](Extended tK, Extended p, Extended d, Extended(&j)[kSigned],
                       Extended(&size)[kSigned]) {
    const Extended dt = d * f.TcK, dp = d * f.Pc;
    const TValues pts[4] = {at(tK - dt / 2, p), at(tK + dt / 2, p), at(tK, p - dp / 2),
                            at(tK, p + dp / 2)};
    const bool line = p <= f.VpTc;
    for (const TValues& v : pts) {
      if (!v.ok || wet(v.q[X])) return false;
      if (line && (v.q[X] < 0) != (pts[0].q[X] < 0)) return false;
    }
    for (int32_t i = 0; i < kSigned; ++i) {
      const int32_t a = kPairsWithSign[i][0], b = kPairsWithSign[i][1];
      const Extended aT = (pts[1].q[a] - pts[0].q[a]) / dt, aP = (pts[3].q[a] - pts[2].q[a]) / dp;
      const Extended bT = (pts[1].q[b] - pts[0].q[b]) / dt, bP = (pts[3].q[b] - pts[2].q[b]) / dp;
      j[i] = aT * bP - aP * bT;
      size[i] = std::fabs(aT * bP) + std::fabs(aP * bT);
    }
    return true;
  };
  long folds[kSigned] = {}, cells = 0, unsure = 0;
  Extended lowT[kSigned], highT[kSigned], lowP[kSigned], highP[kSigned];
  std::fill(std::begin(lowT), std::end(lowT), HUGE_VALL);
  std::fill(std::begin(lowP), std::end(lowP), HUGE_VALL);
  std::fill(std::begin(highT), std::end(highT), -HUGE_VALL);
  std::fill(std::begin(highP), std::end(highP), -HUGE_VALL);
  auto cell = [&](Extended tK, Extended p) {
    Extended j[kSigned], size[kSigned], half[kSigned], halfSize[kSigned];
    if (!jacobians(tK, p, kDifference, j, size) ||
        !jacobians(tK, p, kDifference / 2, half, halfSize))
      return;
    ++cells;
    for (int32_t i = 0; i < kSigned; ++i) {
      const bool wrong = j[i] > 1e-9L * size[i], wrongHalf = half[i] > 1e-9L * halfSize[i];
      if (wrong != wrongHalf) ++unsure;
      if (!wrong || !wrongHalf) continue;
      ++folds[i];
      lowT[i] = std::min(lowT[i], tK / f.TcK);
      highT[i] = std::max(highT[i], tK / f.TcK);
      lowP[i] = std::min(lowP[i], p / f.Pc);
      highP[i] = std::max(highP[i], p / f.Pc);
      if (verbose)
        std::printf(
            "FOLD %s T=%.10Lg C P=%.10Lg kPa (T/Tc=%.8Lg P/Pc=%.8Lg) (%c, %c): "
            "%.4Lg, at half the difference %.4Lg (of terms %.4Lg)\n",
            f.Name, tK - 273.15L, p, tK / f.TcK, p / f.Pc, kLetter[kPairsWithSign[i][0]],
            kLetter[kPairsWithSign[i][1]], j[i], half[i], size[i]);
    }
  };
  // Reduced offsets from -1 to 1 squeezed towards 0, so that cells are
  // finest at Tc and Pc.
  auto squeezed = [](Extended x) { return x * std::fabs(x); };
  constexpr int32_t kT = 120, kP = 100, kHigh = 40;
  const Extended top = std::min(f.Top, 4 * f.Pc);
  for (int32_t i = 0; i < kT; ++i) {
    const Extended tK = f.TcK * (1 + 0.1L * squeezed(-1 + 2 * (i + Extended(unit(random))) / kT));
    for (int32_t k = 0; k < kP; ++k) {
      // Squeezed towards Pc from 0.9 Pc below it and 0.5 above.
      const Extended x = -1 + 2 * (k + Extended(unit(random))) / kP;
      cell(tK, f.Pc * (1 + (x < 0 ? 0.1L : 0.5L) * squeezed(x)));
    }
    if (tK >= f.TcK) continue;
    for (int32_t k = 0; k < kHigh && 1.5L * f.Pc < top; ++k)
      cell(tK, 1.5L * f.Pc + (top - 1.5L * f.Pc) * (k + Extended(unit(random))) / kHigh);
  }
  long bad = 0;
  std::printf("%-11s folds: %ld cells,", f.Name, cells);
  for (int32_t i = 0; i < kSigned; ++i) {
    std::printf(" %c%c %ld", kLetter[kPairsWithSign[i][0]], kLetter[kPairsWithSign[i][1]],
                folds[i]);
    bad += folds[i];
  }
  std::printf(" (%ld unsure at half the difference)\n", unsure);
  for (int32_t i = 0; i < kSigned; ++i)
    if (folds[i] > 0)
      std::printf("%-11s   (%c, %c) folds over T/Tc %.6Lg to %.6Lg, P/Pc %.6Lg to %.6Lg\n", f.Name,
                  kLetter[kPairsWithSign[i][0]], kLetter[kPairsWithSign[i][1]], lowT[i], highT[i],
                  lowP[i], highP[i]);
  return bad;
}

// The edges of the range the messages name: the lowest and highest
// temperature (2 Tc) and the highest pressure (4 Pc, or the fluid's own
// top below it), each passed 1E-6 to
// 1E-2 of itself on either side at a few states. A state inside is
// answered; one beyond is refused with the range's message (137, 140),
// whose named edge it lies beyond, to the message's 4 digits.
long SweepRangeEdges(TFluidSweep& f, bool verbose) {
  long bad = 0, calls = 0;
  // The numbers of a range text ("149.7 < T [K] < 748.5", "0 < P [kPa] <
  // 19909"): the first and the last.
  auto edges = [](const std::string& text, Extended& low, Extended& high) {
    const char* c = text.c_str();
    char* end = nullptr;
    low = std::strtold(c, &end);
    const std::size_t last = text.rfind('<');
    high = last == std::string::npos ? 0 : std::strtold(c + last + 1, nullptr);
    return end != c && high > 0;
  };
  auto probe = [&](Extended tK, Extended p, bool inside, bool temperature, bool below) {
    ++calls;
    f.Call(H, T, tK - 273.15L, P, p);
    const int32_t code = Err.CalcErrorCode;
    bool good = inside ? code <= 0 : code == (temperature ? 137 : 140);
    Extended low = 0, high = 0;
    if (!inside && good && edges(Err.MessageArgs[0], low, high)) {
      const Extended x = temperature ? tK : p, named = below ? low : high;
      good = below ? x < named * (1 + 1e-3L) : x > named * (1 - 1e-3L);
    }
    if (!good) {
      ++bad;
      if (verbose)
        std::printf("EDGE %s T/Tc=%.10Lg P/Pc=%.10Lg (%s the range): %s\n", f.Name, tK / f.TcK,
                    p / f.Pc, inside ? "inside" : "beyond",
                    code > 0 ? ("error " + std::to_string(code) + " " + Err.MessageArgs[0]).c_str()
                             : "answered");
    }
  };
  const Extended tmin = f.TminK, tmax = 2 * f.TcK, pmax = f.Top;
  for (const Extended d : {1e-6L, 1e-4L, 1e-2L}) {
    for (const Extended q : {0.5L, 2.0L}) {
      probe(tmin * (1 + d), q * f.Pc, true, true, true);
      probe(tmin * (1 - d), q * f.Pc, false, true, true);
    }
    for (const Extended q : {0.01L, 1.0L, std::min<Extended>(3, 0.9L * f.Top / f.Pc)}) {
      probe(tmax * (1 - d), q * f.Pc, true, true, false);
      probe(tmax * (1 + d), q * f.Pc, false, true, false);
    }
    for (const Extended q : {1.2L, 1.8L}) {
      probe(q * f.TcK, pmax * (1 - d), true, false, false);
      probe(q * f.TcK, pmax * (1 + d), false, false, false);
    }
  }
  std::printf("%-11s range edges: %ld/%ld\n", f.Name, bad, calls);
  return bad;
}

bool ParseOptions(int argc, char** argv, TSweepOptions& o) {
  bool seeded = false;
  if (const char* env = std::getenv("KYV_SWEEP_SEED")) {
    o.Seed = std::strtoull(env, nullptr, 10);
    seeded = true;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--seed" && more) {
      o.Seed = std::strtoull(argv[++i], nullptr, 10);
      seeded = true;
    } else if (a == "--states" && more) {
      o.States = std::atoi(argv[++i]);
    } else if (a == "--fluid" && more) {
      o.Fluid = argv[++i];
    } else if (a == "--only" && more) {
      const std::string part = argv[++i];
      o.Pairs = part == "pairs";
      o.Dew = part == "dew";
      o.Scans = part == "scans";
      o.Steps = part == "steps";
      o.Folds = part == "folds";
    } else if (a == "--verbose") {
      o.Verbose = true;
    } else {
      return false;
    }
  }
  if (!seeded)
    o.Seed =
        (static_cast<unsigned long long>(std::random_device{}()) << 32) ^ std::random_device{}();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TSweepOptions o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: martin_hou_sweep [--seed S] [--states N] [--fluid NAME] "
                 "[--only pairs|dew|scans|steps|folds] [--verbose]\n");
    return 2;
  }
  std::printf("seed %llu\n", o.Seed);
  std::fflush(stdout);
  ResetSubstanceContext();
  UnitSystem = TUnitSystem{};
  UnitSystem.English = 0;
  PropertyUnits.PropertyUnitConversion = true;
  Options.DisplayWarnings = 0;
  SetupForWarnings();
  long bad = 0;
  for (const TSweepFluid& fluid : kFluids) {
    if (o.Fluid && std::strcmp(o.Fluid, fluid.Name) != 0) continue;
    TFluidSweep f(fluid);
    // Each fluid's own stream, so that --fluid draws the same states.
    std::mt19937_64 random(o.Seed + static_cast<unsigned long long>(fluid.Index));
    std::mt19937_64 nearTc(o.Seed ^
                           (0x9e3779b97f4a7c15ULL + static_cast<unsigned long long>(fluid.Index)));
    std::mt19937_64 dense(o.Seed ^
                          (0xbf58476d1ce4e5b9ULL + static_cast<unsigned long long>(fluid.Index)));
    if (o.Pairs) bad += SweepPairs(f, random, nearTc, dense, o.States, o.Verbose);
    if (o.Dew) bad += SweepDewBand(f, random, o.States / 2, o.Verbose);
    if (o.Scans) bad += SweepScans(f, random, o.Verbose);
    if (o.Scans) bad += SweepRangeEdges(f, o.Verbose);
    std::mt19937_64 steps(o.Seed ^
                          (0x94d049bb133111ebULL + static_cast<unsigned long long>(fluid.Index)));
    if (o.Steps) bad += SweepSteps(f, steps, o.States, o.Verbose);
    std::mt19937_64 folds(o.Seed ^
                          (0xd6e8feb86659fd93ULL + static_cast<unsigned long long>(fluid.Index)));
    if (o.Folds) bad += SweepFolds(f, folds, o.Verbose);
    std::fflush(stdout);
  }
  std::printf("seed %llu: %ld bad\n", o.Seed, bad);
  return bad == 0 ? 0 : 1;
}
