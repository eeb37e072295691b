// The substance "Water": states from the English-unit correlations, with a
// compressed liquid taken at the saturation values of its temperature.

#include "substances/basic/water/water_fluid.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/checked_math.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "model/warnings.h"
#include "substances/basic/core/bracketed_root.h"
#include "substances/basic/core/derived_properties.h"
#include "substances/basic/core/pair_inputs.h"
#include "substances/basic/core/substance_context.h"
#include "substances/basic/steam/iaps85_transport.h"
#include "substances/basic/water/water_correlations.h"

namespace kyv {

namespace {

constexpr Extended kMolarMass = 18.016L;
constexpr Extended J = kWaterJ;
constexpr int32_t kContextTwoPhase = 144;

constexpr int cT = 1, cP = 2, cH = 3, cU = 4, cS = 5, cV = 6, cX = 7;

// The superheated-steam equation of Keenan and Keyes was fitted for their 1936
// tables, whose superheat columns end at 1600 F; beyond, its ideal-gas terms
// drift from the truth (6 % in h at 3000 C).
constexpr Extended kTMaxF = 1600;

struct TWork {
  Extended T = 0, P = 0, h = 0, u = 0, s = 0, v = 0, x = 0;
  Extended meanQuality = 0;
  Extended& operator[](int code) {
    Extended* z[7] = {&T, &P, &h, &u, &s, &v, &x};
    return *z[code - 1];
  }
};
TWork W;

struct TResult {
  Extended z = 0;
  int counter = 0;
  Extended aLeft = 0;  // the previous point the search left
  bool converged = false;
};

// The damped secant search of the pair routines.
TResult Search(Extended a, Extended b, const std::function<Extended(Extended)>& f, bool floor = false) {
  bool bisected = false;
  Extended fNeg = 0, xNeg = 0, fPos = 0, xPos = 0;
  Extended xPrev = a, fPrev = f(a);
  Extended z = b, fz = f(b);
  int counter = 0;
  while (Err.CalcErrorCode <= 0) {
    ++counter;
    const Extended zp = z, fp = fz;
    SecantStep(counter, z, fz, bisected, fNeg, xNeg, fPos, xPos, fPrev, xPrev);
    if (floor && z < 0.001L) z = 0.001L;
    fz = f(z);
    for (int k = 1; k < 20 && std::fabs(fz) > std::fabs(fp) && Err.CalcErrorCode <= 0; ++k) {
      z = zp + (z - zp) / 2;
      fz = f(z);
    }
    xPrev = zp;
    fPrev = fp;
    if (!(std::fabs(fz) >= 1e-7L && counter <= 25)) break;
  }
  return {z, counter, xPrev, std::fabs(fz) < 1e-7L};
}

// 1E-30 kPa in psia, the thinnest vapour answered.
constexpr Extended kPsiaFloor = 1e-30L / 6.894757293168361L;

bool Failed(const TResult& r, int32_t code = kErrPropertyNoConvergence) {
  if (r.counter >= 25) {
    Err.CalcErrorCode = code;
    return true;
  }
  // A search that an error stopped short of its root has no solution to
  // report, even where a converged search would drop that error.
  return Err.CalcErrorCode > 0 && !r.converged;
}

Extended Vg(Extended t) { return WaterVaporVolume(t, WaterSatPressure(t)); }

// A root of f on [lo, hi] by a scan of `steps` steps (in ln z where
// `inLogs`) and bisection in the first bracket whose ends evaluate without
// an error and whose root `valid` takes; a point where f fails is passed
// over. For the searches that a turn of their residual sends out of the
// range. False where none is found (no error left pending).
template <class F, class Valid>
bool ScanForRoot(F&& f, Extended lo, Extended hi, int steps, bool inLogs, Valid&& valid,
                 Extended& root) {
  auto at = [&](int k) {
    return inLogs ? lo * std::pow(hi / lo, Extended(k) / steps) : lo + (hi - lo) * k / steps;
  };
  auto eval = [&](Extended z, bool& ok) {
    Err.CalcErrorCode = 0;
    const Extended fz = f(z);
    ok = Err.CalcErrorCode <= 0 && std::isfinite(fz);
    return fz;
  };
  if (CancelPending()) return false;
  Err.CalcErrorCode = 0;
  TErrorProbe probe;
  bool ok0 = false;
  Extended z0 = at(0), f0 = eval(z0, ok0);
  for (int k = 1; k <= steps && Err.CalcErrorCode != kErrCancelled; ++k) {
    bool ok1 = false;
    const Extended z1 = at(k), f1 = eval(z1, ok1);
    if (ok0 && ok1 && (f0 > 0) != (f1 > 0)) {
      Extended a = z0, fa = f0, b = z1;
      bool fine = true;
      for (int i = 0; i < 200 && fine && b - a > 1e-15L * std::fabs(b); ++i) {
        const Extended m = inLogs ? std::sqrt(a * b) : (a + b) / 2;
        const Extended fm = eval(m, fine);
        if ((fm > 0) == (fa > 0)) {
          a = m;
          fa = fm;
        } else {
          b = m;
        }
      }
      bool okRoot = false;
      eval(a, okRoot);
      if (fine && okRoot && valid(a)) {
        root = a;
        probe.Keep();
        return true;
      }
    }
    z0 = z1, f0 = f1, ok0 = ok1;
  }
  return false;
}

void Superheated(Extended t, Extended p, int given) {
  if (given != cH) W.h = WaterVaporEnthalpy(t, p);
  if (given != cS) W.s = WaterVaporEntropy(t, p);
  if (given != cV) W.v = WaterVaporVolume(t, p);
  if (given == cU)
    W.h = W.u + p * W.v * J;
  else
    W.u = W.h - p * W.v * J;
  W.x = kVapourQuality;
}

void StateTP() {
  const Extended ts = WaterSatTemperature(W.P);
  if (Err.CalcErrorCode > 0) return;
  if (W.T - ts > 1e-7L) return Superheated(W.T, W.P, 0);
  if (ts - W.T > 1e-7L) {
    const Extended vf = WaterSatLiquidVolume(W.T);
    W.s = WaterSatLiquidEntropy(W.T);
    W.v = vf;
    W.u = WaterSatLiquidEnthalpy(W.T) - WaterSatPressure(W.T) * vf * J;
    W.h = W.u + W.P * vf * J;
    W.x = kLiquidQuality;
    return;
  }
  Err.CalcErrorCode = kErrOnSaturation;
}

// Two-phase fill at T with P = Ps(T) from the quality.
void TwoPhaseAt(Extended t, Extended x, int given) {
  const Extended ps = WaterSatPressure(t);
  W.P = ps;
  W.x = x;
  if (given != cV) W.v = WaterSatLiquidVolume(t) + x * (Vg(t) - WaterSatLiquidVolume(t));
  if (given != cS) W.s = WaterSatLiquidEntropy(t) + x * (WaterSatVaporEntropy(t) - WaterSatLiquidEntropy(t));
  if (given != cH && given != cU)
    W.h = WaterSatLiquidEnthalpy(t) + x * (WaterSatVaporEnthalpy(t) - WaterSatLiquidEnthalpy(t));
  if (given == cU)
    W.h = W.u + W.P * W.v * J;
  else
    W.u = W.h - W.P * W.v * J;
}

void StateTY(int y) {
  const Extended t = W.T, given = W[y];
  Extended yf = 0, yg = 0;
  // Above the critical temperature every state is vapour; the saturation
  // values there are extrapolations, and the vapour volume at their pressure
  // fails, which would end the search after one step.
  const bool supercritical = t > 705.44L;
  if (!supercritical) switch (y) {
    case cH: yf = WaterSatLiquidEnthalpy(t); yg = WaterSatVaporEnthalpy(t); break;
    case cU: yf = WaterSatLiquidEnergy(t); yg = WaterSatVaporEnergy(t); break;
    case cS: yf = WaterSatLiquidEntropy(t); yg = WaterSatVaporEntropy(t); break;
    default: yf = WaterSatLiquidVolume(t); yg = Vg(t); break;
  }
  if (Err.CalcErrorCode > 0) return;
  if (supercritical || given > yg) {
    Extended a = 100, b = 101;
    if (y == cS && !supercritical) {
      a = WaterSatPressure(t) * std::exp(-(given - yg) / 0.110388L);
      b = 1.01L * a;
    } else if (y == cV) {
      a = (t + 460) * 0.596L / given;
      b = 1.01L * a;
    }
    auto f = [&](Extended p) {
      switch (y) {
        case cH: return WaterVaporEnthalpy(t, p) - given;
        case cU: return WaterVaporEnergy(t, p) - given;
        case cS: return WaterVaporEntropy(t, p) - given;
        default: return WaterVaporVolume(t, p) - given;
      }
    };
    TResult r = Search(a, b, f);
    // Entropy is nearly linear in ln P: where the secant in P stepped to a
    // pressure <= 0, the same search in ln P.
    if (y == cS && Failed(r) && Err.CalcErrorCode != kErrCancelled) {
      Err.CalcErrorCode = 0;
      r = Search(std::log(a), std::log(b), [&](Extended q) { return f(std::exp(q)); });
      r.z = std::exp(r.z);
    }
    if (Failed(r)) return;
    if (y != cH) Err.CalcErrorCode = 0;
    // A vapour that thin is no state: the entropy or volume lies beyond any.
    if (!(r.z > kPsiaFloor)) {
      SetError(kErrPressureRange, "P >= 1E-30 kPa");
      return;
    }
    W.P = r.z;
    return Superheated(t, W.P, y);
  }
  if (given > yf) return TwoPhaseAt(t, (given - yf) / (yg - yf), y);
  // The incompressible liquid's entropy and energy are those of its
  // saturated liquid, and its enthalpy rises from there with pressure: less
  // than the saturated liquid's is no state at any pressure.
  if (y != cV && given < yf - 1e-9L * (1 + std::fabs(yf))) {
    SetError(kErrPressureRange, "P <= 20 MPa (200 bar)");
    return;
  }
  // The liquid is incompressible: a volume far below the saturated liquid's
  // would take a pressure beyond any the correlations cover.
  if (y == cV && given < 0.9L * yf) {
    SetError(kErrPressureRange, "P <= 20 MPa (200 bar)");
    return;
  }
  // Liquid at the saturation values of its temperature.
  W.P = WaterSatPressure(t);
  const Extended vf = WaterSatLiquidVolume(t);
  if (y != cS) W.s = WaterSatLiquidEntropy(t);
  if (y != cV) W.v = vf;
  if (y == cH) W.u = WaterSatLiquidEnergy(t);
  if (y == cU) W.h = WaterSatLiquidEnthalpy(t);
  if (y == cS || y == cV) {
    W.h = WaterSatLiquidEnthalpy(t);
    W.u = W.h - W.P * W.v * J;
  }
  W.x = kLiquidQuality;
}

void StateTX() {
  if (W.T > 705.44L) {
    Err.CalcErrorCode = kErrAboveCritical;
    return;
  }
  if (W.x < 0 || W.x > 1) {
    Err.CalcErrorCode = kErrQualityRange;
    return;
  }
  TwoPhaseAt(W.T, W.x, cX);
}

// Two-phase at the given P: T = Ts, the saturated values at Ts with the
// vapour volume at P.
void TwoPhaseAtP(Extended ts, Extended x, int given) {
  const Extended p = W.P;
  W.T = ts;
  W.x = x;
  const Extended vf = WaterSatLiquidVolume(ts), vg = WaterVaporVolume(ts, p);
  if (given != cV) W.v = vf + x * (vg - vf);
  if (given != cS) W.s = WaterSatLiquidEntropy(ts) + x * (WaterSatVaporEntropy(ts) - WaterSatLiquidEntropy(ts));
  if (given != cH && given != cU)
    W.h = WaterSatLiquidEnthalpy(ts) + x * (WaterSatVaporEnthalpyAtP(p) - WaterSatLiquidEnthalpy(ts));
  if (given == cU)
    W.h = W.u + p * W.v * J;
  else
    W.u = W.h - p * W.v * J;
}

void StatePH() {
  const Extended p = W.P, h = W.h;
  const Extended ts = WaterSatTemperature(p);
  if (Err.CalcErrorCode > 0) return;
  const Extended hg = WaterSatVaporEnthalpyAtP(p);
  if (h > hg) {
    W.T = WaterVaporTemperature(h, p);
    if (Err.CalcErrorCode > 0) return;
    return Superheated(W.T, p, cH);
  }
  const Extended hf = WaterSatLiquidEnthalpy(ts);
  if (hf < h) return TwoPhaseAtP(ts, (h - hf) / (hg - hf), cH);
  const TResult r = Search(h + 32, ts, [&](Extended t) {
    return (h - p * WaterSatLiquidVolume(t) * J) - WaterSatLiquidEnergy(t);
  });
  if (Failed(r)) return;
  Err.CalcErrorCode = 0;
  W.T = r.z;
  W.s = WaterSatLiquidEntropy(W.T);
  W.v = WaterSatLiquidVolume(W.T);
  W.u = h - p * W.v * J;
  W.x = kLiquidQuality;
}

void StatePY(int y) {
  if (y == cH) return StatePH();
  const Extended p = W.P, given = W[y];
  const Extended ts = WaterSatTemperature(p);
  if (Err.CalcErrorCode > 0) return;
  const Extended vgP = WaterVaporVolume(ts, p);
  Extended yf, yg;
  switch (y) {
    case cU: yf = WaterSatLiquidEnergy(ts); yg = WaterSatVaporEnthalpyAtP(p) - p * vgP * J; break;
    case cS: yf = WaterSatLiquidEntropy(ts); yg = WaterSatVaporEntropy(ts); break;
    default: yf = WaterSatLiquidVolume(ts); yg = vgP; break;
  }
  if (Err.CalcErrorCode > 0) return;
  if (given > yg) {
    auto f = [&](Extended t) {
      switch (y) {
        case cU: return WaterVaporEnergy(t, p) - given;
        case cS: return WaterVaporEntropy(t, p) - given;
        default: return WaterVaporVolume(t, p) - given;
      }
    };
    const TResult r = y == cU ? Search(ts, 1500, f) : Search(ts, 1.01L * ts, f);
    if (Failed(r)) return;
    Err.CalcErrorCode = 0;
    W.T = r.z;
    return Superheated(W.T, p, y);
  }
  if (given > yf) return TwoPhaseAtP(ts, (given - yf) / (yg - yf), y);
  auto f = [&](Extended t) {
    switch (y) {
      case cU: return WaterSatLiquidEnergy(t) - given;
      case cS: return WaterSatLiquidEntropy(t) - given;
      default: return WaterSatLiquidVolume(t) - given;
    }
  };
  const TResult r = Search(ts, 0.99L * ts, f);
  if (Failed(r)) return;
  Err.CalcErrorCode = 0;
  const Extended t = r.z;
  W.T = t;
  const Extended vf = WaterSatLiquidVolume(t);
  if (y == cU) {
    W.s = WaterSatLiquidEntropy(t);
    W.v = vf;
    W.h = W.u + p * vf * J;
  } else if (y == cS) {
    W.v = vf;
    W.h = WaterSatLiquidEnthalpy(t) + (p - WaterSatPressure(t)) * vf * J;
    W.u = W.h - p * W.v * J;
  } else {
    W.s = WaterSatLiquidEntropy(t);
    W.h = WaterSatLiquidEnthalpy(t);
    W.u = W.h - p * W.v * J;
  }
  W.x = kLiquidQuality;
}

void StatePX() {
  if (W.x < 0 || W.x > 1) {
    Err.CalcErrorCode = kErrQualityRange;
    return;
  }
  const Extended ts = WaterSatTemperature(W.P);
  if (Err.CalcErrorCode > 0) return;
  const Extended p = W.P, x = W.x;
  W.T = ts;
  const Extended vf = WaterSatLiquidVolume(ts);
  W.h = WaterSatLiquidEnthalpy(ts) + x * (WaterSatVaporEnthalpy(ts) - WaterSatLiquidEnthalpy(ts));
  W.s = WaterSatLiquidEntropy(ts) + x * (WaterSatVaporEntropy(ts) - WaterSatLiquidEntropy(ts));
  W.v = vf + x * (WaterVaporVolume(ts, p) - vf);
  W.u = W.h - p * W.v * J;
}

Extended Quality(Extended y, Extended yf, Extended yg) { return (y - yf) / (yg - yf); }

// A saturated end's own values, typed to 12 digits, give a quality a
// rounding beyond the end.
Extended SnapToEnds(Extended x) {
  if (x > 1 && x < 1 + 1e-9L) return 1;
  if (x < 0 && x > -1e-9L) return 0;
  return x;
}

// Above 200 bar (SI) or 200 atm (English) the correlations are refused
// (message 151); the pressure in the user's unit.
bool AbovePressureLimit(Extended userP) {
  if (UnitSystem.English)
    userP /= PressureIsBarOrAtm(UnitSystem) ? 1 : 14.7L;
  else
    userP *= KPaPerPressureUnit(UnitSystem) / 100;
  return userP > 200;
}

bool AbovePressureLimitPsia(Extended psia) {
  EnglishToUserUnits(-cP, psia, kMolarMass);
  return AbovePressureLimit(psia);
}

// A saturated end's own values, typed to 12 digits, meet its line to a
// rounding.
bool MeetsEnd(Extended y, Extended end) {
  return std::fabs(y - end) <= 1e-9L * std::max<Extended>(1, std::fabs(y));
}

// The compressed liquid of the incompressible model from h and s: its entropy
// is sf(T) alone, so T comes from s, and h = hf(T) + (P - Ps(T)) vf(T) J gives
// P. At that entropy every two-phase state has h below hf(T), so h above it
// is liquid, and h at hf(T) the saturated liquid. False when s lies outside
// the liquid line or h is below it.
bool LiquidFromHS() {
  const Extended s = W.s, h = W.h;
  constexpr Extended kTCrit = 705.44L;
  if (!(s > WaterSatLiquidEntropy(32) && s < WaterSatLiquidEntropy(kTCrit))) return false;
  // sf rises monotonically on [32, 705.44] F: bisection to a bracket of a
  // few hundredths of a degree, then secant steps, which close it to the
  // last digit in five or six.
  Extended lo = 32, hi = kTCrit;
  for (int k = 0; k < 14; ++k) {
    const Extended mid = (lo + hi) / 2;
    (WaterSatLiquidEntropy(mid) < s ? lo : hi) = mid;
  }
  Extended t0 = lo, t1 = hi, f0 = WaterSatLiquidEntropy(lo) - s, f1 = WaterSatLiquidEntropy(hi) - s;
  for (int k = 0; k < 20 && f1 != f0 && std::fabs(t1 - t0) > 1e-12L; ++k) {
    const Extended tn = t1 - f1 * (t1 - t0) / (f1 - f0);
    t0 = t1;
    f0 = f1;
    t1 = tn;
    f1 = WaterSatLiquidEntropy(t1) - s;
  }
  if (Err.CalcErrorCode > 0) return false;
  const Extended t = t1, hf = WaterSatLiquidEnthalpy(t);
  if (MeetsEnd(h, hf)) {
    W.T = t;
    W.P = WaterSatPressure(t);
    W.x = 0;
    W.v = WaterSatLiquidVolume(t);
    W.u = h - W.P * W.v * J;
    return Err.CalcErrorCode <= 0;
  }
  if (!(h > hf)) return false;
  const Extended vf = WaterSatLiquidVolume(t);
  W.T = t;
  W.P = WaterSatPressure(t) + (h - hf) / (vf * J);
  W.v = vf;
  W.u = h - W.P * vf * J;
  W.x = kLiquidQuality;
  return Err.CalcErrorCode <= 0;
}

// The saturated vapour of the given h (or u) and s: sg falls with T, so
// its temperature comes from s, where the two-phase search may stop a
// rounding beyond the end. False where h (or u) is not that end's.
bool SaturatedVapourFromHS(bool uGiven) {
  const Extended s = W.s, y = uGiven ? W.u : W.h;
  Extended lo = 32, hi = 705.44L;
  if (!(s <= WaterSatVaporEntropy(lo) && s >= WaterSatVaporEntropy(hi)) || Err.CalcErrorCode > 0)
    return false;
  auto endValue = [&](Extended t) {
    return uGiven ? WaterSatVaporEnergy(t) : WaterSatVaporEnthalpy(t);
  };
  // Most inputs are no end: once the bracket of the end's temperature is
  // narrow, a value well outside the end's values at its two sides is told
  // without halving on to the last digit. The margin holds the values'
  // bend inside the bracket (hg turns near 455 F); the bracket that reaches
  // Tc, where they steepen without bound, is halved on.
  auto outside = [&] {
    if (hi >= 705) return false;
    const Extended a = endValue(lo), b = endValue(hi);
    const Extended margin = 2 * std::fabs(b - a) + 0.1L * (hi - lo) * (hi - lo) +
                            1e-9L * std::max<Extended>(1, std::fabs(y));
    return y < std::min(a, b) - margin || y > std::max(a, b) + margin;
  };
  for (int k = 0; k < 64 && Err.CalcErrorCode <= 0; ++k) {
    const Extended mid = (lo + hi) / 2;
    (WaterSatVaporEntropy(mid) > s ? lo : hi) = mid;
    if ((k == 9 || k == 24) && outside()) return false;
  }
  const Extended t = (lo + hi) / 2;
  const Extended yg = endValue(t);
  if (Err.CalcErrorCode > 0 || !MeetsEnd(y, yg)) return false;
  W.T = t;
  TwoPhaseAt(t, 1, uGiven ? cU : cH);
  W.s = s;
  return Err.CalcErrorCode <= 0;
}

// No wet state of entropy s has a higher enthalpy than the saturated vapour
// of that entropy: along one s the wet states' h = hf + (s - sf) T rises
// with T up to that end. True where h lies above its values over the
// bracket of its temperature, by twice their spread and the bend of hg
// inside it (the bracket that reaches Tc tells nothing): such a state is a
// vapour, and the scan for a wet root of the lever rule is spared.
bool AboveEveryWetState(Extended h, Extended s) {
  Extended lo = 32, hi = 705.44L;
  TErrorProbe probe;
  Err.CalcErrorCode = 0;
  bool above = false;
  if (s <= WaterSatVaporEntropy(lo) && s >= WaterSatVaporEntropy(hi)) {
    for (int k = 0; k < 10; ++k) {
      const Extended mid = (lo + hi) / 2;
      (WaterSatVaporEntropy(mid) > s ? lo : hi) = mid;
    }
    const Extended a = WaterSatVaporEnthalpy(lo), b = WaterSatVaporEnthalpy(hi);
    const Extended margin = 2 * std::fabs(b - a) + 0.1L * (hi - lo) * (hi - lo) +
                            1e-9L * std::max<Extended>(1, std::fabs(h));
    above = hi < 705 && h > std::max(a, b) + margin;
  }
  return above && Err.CalcErrorCode <= 0;
}

void StateHSUS(bool uGiven) {
  // Near the critical point the incompressible liquid of entropy s can lie
  // above the pressure limit where a wet state of the same h and s lies
  // below it (the lever rule's lines cross there): that state is answered,
  // and the liquid with its message only where there is none.
  TWork liquid;
  bool liquidAboveLimit = false;
  if (!uGiven && LiquidFromHS()) {
    if (!AbovePressureLimitPsia(W.P)) return;
    liquid = W;
    liquidAboveLimit = true;
  }
  const Extended s = W.s, u = W.u;
  auto gap = [&](Extended p) {
    const Extended t = WaterSatTemperature(p);
    W.T = t;
    const Extended sf = WaterSatLiquidEntropy(t);
    const Extended xs = Quality(s, sf, WaterSatVaporEntropy(t));
    if (uGiven) {
      const Extended vf = WaterSatLiquidVolume(t);
      W.v = vf + xs * (WaterVaporVolume(t, p) - vf);
      W.h = u + p * W.v * J;
    }
    const Extended xh = Quality(W.h, WaterSatLiquidEnthalpy(t), WaterSatVaporEnthalpy(t));
    W.meanQuality = SnapToEnds((xh + xs) / 2);
    return xh - xs;
  };
  TResult r = Search(100, 105, gap, true);
  // The search stops at a gap of 1E-7, which leaves a saturated end's
  // quality up to about that beyond the end: secant steps to the gap's
  // rounding tell an end from a state beyond it.
  if (r.counter <= 25 && Err.CalcErrorCode == 0 &&
      ((W.meanQuality > 1 && W.meanQuality < 1 + 1e-6L) ||
       (W.meanQuality < 0 && W.meanQuality > -1e-6L))) {
    bool rounded = false;
    Extended z0 = r.aLeft, z1 = r.z;
    {
      TErrorProbe probe;
      Extended g0 = gap(z0), g1 = gap(z1);
      for (int k = 0; k < 30 && Err.CalcErrorCode == 0 && g1 != g0 && std::fabs(g1) > 1e-15L; ++k) {
        const Extended z2 = z1 - g1 * (z1 - z0) / (g1 - g0);
        if (!(z2 > 0)) break;
        z0 = z1, g0 = g1;
        z1 = z2, g1 = gap(z2);
      }
      rounded = Err.CalcErrorCode == 0 && W.meanQuality >= 0 && W.meanQuality <= 1;
      if (rounded) probe.Keep();
    }
    if (rounded)
      r.z = z1;
    else
      gap(r.z);
  }
  // The qualities from h and from s also agree at a pressure where both are
  // negative (no state), and the secant may not settle for a wet state of
  // little vapour: its pressure is then found by a scan in ln P from the
  // triple point to the critical pressure.
  // Where a liquid above the limit was met, so is a wet root above it: the
  // scan's first root from below may lie under the limit.
  const bool wet = r.counter <= 25 && Err.CalcErrorCode == 0 && W.meanQuality >= 0 && W.meanQuality <= 1;
  const bool wetAboveLimit = wet && liquidAboveLimit && AbovePressureLimitPsia(r.z);
  // The scan's steps of 2 % between two pressures: the first root of the
  // gap from below that gives a wet state, bisected to the rounding; false
  // where none does.
  constexpr Extended kScanFrom = 0.0887L, kScanTo = 3200;
  constexpr int kScanSteps = 600;
  auto wetRootBetween = [&](Extended from, Extended to, int steps) {
    Extended p0 = from, g0 = gap(p0);
    for (int k = 1; k <= steps && Err.CalcErrorCode == 0; ++k) {
      const Extended p1 = from * std::pow(to / from, Extended(k) / steps);
      Extended g1 = gap(p1);
      if (Err.CalcErrorCode == 0 && (g1 > 0) != (g0 > 0)) {
        Extended lo = p0, hi = p1, glo = g0;
        for (int i = 0; i < 200 && hi - lo > 1e-14L * hi; ++i) {
          const Extended mid = std::sqrt(lo * hi), gm = gap(mid);
          if ((gm > 0) == (glo > 0)) {
            lo = mid;
            glo = gm;
          } else {
            hi = mid;
          }
        }
        gap(lo);
        if (W.meanQuality >= 0 && W.meanQuality <= 1) {
          r = TResult{lo, 1, lo, true};
          return true;
        }
        g1 = gap(p1);
      }
      p0 = p1;
      g0 = g1;
    }
    return false;
  };
  if ((!wet || wetAboveLimit) && Err.CalcErrorCode != kErrCancelled &&
      (Err.CalcErrorCode != 0 || W.meanQuality < 0 || r.counter > 25 || wetAboveLimit) &&
      !(!uGiven && AboveEveryWetState(W.h, s))) {
    // Two roots lie a few % apart in P where the fitted lines cross (a wet
    // state of little vapour beside a root of negative quality, two wet
    // states near the critical point), and the isobars of the wet states do
    // not cross, so one wet root at most exists. Where the search met the
    // root of negative quality, the wet one is first sought beside it (the
    // wet state of 1 % vapour lay at 0.55-0.7 of its pressure); else, or
    // failing that, from the triple point to the critical pressure.
    const bool besideNegative = Err.CalcErrorCode == 0 && r.counter <= 25 && !wetAboveLimit &&
                                W.meanQuality < 0 && r.z > kScanFrom && r.z < kScanTo;
    const Extended met = r.z;
    Err.CalcErrorCode = 0;
    const Extended from = std::max(kScanFrom, 0.4L * met), to = std::min(kScanTo, 1.25L * met);
    const int steps = static_cast<int>(
        std::ceil(kScanSteps * std::log(to / from) / std::log(kScanTo / kScanFrom)));
    bool found = false;
    if (besideNegative) {
      TErrorProbe probe;
      found = wetRootBetween(from, to, steps);
      if (found) probe.Keep();
    }
    if (!found && !CancelPending()) wetRootBetween(kScanFrom, kScanTo, kScanSteps);
  }
  if (r.counter <= 25 && Err.CalcErrorCode == 0 && W.meanQuality >= 0 && W.meanQuality <= 1 &&
      !(liquidAboveLimit && AbovePressureLimitPsia(r.z))) {
    W.P = r.z;
    W.T = WaterSatTemperature(W.P);
    W.x = W.meanQuality;
    const Extended vf = WaterSatLiquidVolume(W.T);
    W.v = vf + W.x * (WaterVaporVolume(W.T, W.P) - vf);
    if (uGiven)
      W.h = u + W.P * W.v * J;
    else
      W.u = W.h - W.P * W.v * J;
    return;
  }
  if (liquidAboveLimit) {
    if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
    W = liquid;
    return;
  }
  if (Err.CalcErrorCode == kErrCancelled) return;
  Err.CalcErrorCode = 0;
  // The vapour of entropy s at P has the given h (or u): T from s at each P.
  // At fixed s, dh/d(ln P) = P v is nearly constant, so the search runs in ln P.
  const Extended h = W.h;
  // A saturated vapour's own values typed back: the searches stop a
  // rounding beyond that end, or fail beside it. It answers where they
  // failed or met a vapour within 0.01 F of the line, the only places its
  // values can be met.
  auto end = [&] {
    const TWork searched = W;
    W.s = s;
    if (uGiven)
      W.u = u;
    else
      W.h = h;
    if (SaturatedVapourFromHS(uGiven)) return true;
    W = searched;
    return false;
  };
  // The fitted enthalpy estimate gives the start (with u given, from h = u).
  if (uGiven) W.h = u;
  const TResult r1 = Search(100, 105, [&](Extended p) {
    if (uGiven) W.h = u + p * WaterVaporVolume(WaterVaporTemperature(W.h, p), p) * J;
    return W.h - WaterEnthalpyEstimate(s, p);
  }, true);
  const Extended p0 = r1.converged && Err.CalcErrorCode <= 0 ? r1.z : 100;
  Err.CalcErrorCode = 0;
  auto f = [&](Extended q) {
    const Extended p = std::exp(q);
    const Extended hs = WaterVaporEnthalpyFromS(s, p);
    if (!uGiven) return hs - h;
    return hs - p * WaterVaporVolume(WaterVaporTemperature(hs, p), p) * J - u;
  };
  TResult r2 = Search(std::log(p0), std::log(1.01L * p0), f);
  // Else from just below the pressure whose saturated vapour has entropy s:
  // every superheated state of that entropy lies below it.
  if (Failed(r2, kErrHsInconsistent) && Err.CalcErrorCode != kErrCancelled) {
    Err.CalcErrorCode = 0;
    const TResult g = Search(100, 105, [&](Extended p) { return WaterSatVaporEntropyAtP(p) - s; }, true);
    const Extended pg = g.converged && Err.CalcErrorCode <= 0 ? 0.98L * g.z : 100;
    Err.CalcErrorCode = 0;
    r2 = Search(std::log(pg), std::log(0.99L * pg), f);
  }
  if (Failed(r2, kErrHsInconsistent)) {
    if (Err.CalcErrorCode == kErrCancelled) return;
    Err.CalcErrorCode = 0;
    if (end()) return;
    if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = kErrHsInconsistent;
    return;
  }
  Err.CalcErrorCode = 0;
  W.P = std::exp(r2.z);
  if (uGiven) W.h = WaterVaporEnthalpyFromS(s, W.P);
  W.T = WaterVaporTemperature(W.h, W.P);
  const Extended ts = WaterSatTemperature(W.P);
  if (Err.CalcErrorCode <= 0 && W.T < ts + 0.01L) {
    if (end()) return;
    if (Err.CalcErrorCode == kErrCancelled) return;
    Err.CalcErrorCode = 0;
  }
  // The vapour equation reaches below the line, where (T, P) names a
  // liquid: no superheated state has these values.
  if (Err.CalcErrorCode <= 0 && W.T < ts - 1e-7L) Err.CalcErrorCode = kErrHsInconsistent;
  if (Err.CalcErrorCode > 0) return;
  W.v = WaterVaporVolume(W.T, W.P);
  if (uGiven)
    W.h = u + W.P * W.v * J;
  else
    W.u = W.h - W.P * W.v * J;
  W.x = kVapourQuality;
}

void StateHVUV(bool uGiven) {
  const Extended v = W.v, u = W.u;
  auto gap = [&](Extended p) {
    if (uGiven) W.h = p * v * J + u;
    const Extended t = WaterSatTemperature(p);
    W.T = t;
    const Extended xh = Quality(W.h, WaterSatLiquidEnthalpy(t), WaterSatVaporEnthalpy(t));
    const Extended xv = Quality(v, WaterSatLiquidVolume(t), WaterVaporVolume(t, p));
    W.meanQuality = (xh + xv) / 2;
    return xh - xv;
  };
  const TResult r = Search(100, 105, gap, true);
  if (r.counter < 25 && W.meanQuality <= 1) {
    W.P = r.z;
    W.T = WaterSatTemperature(W.P);
    W.x = W.meanQuality;
    W.s = WaterSatLiquidEntropy(W.T) + W.x * (WaterSatVaporEntropy(W.T) - WaterSatLiquidEntropy(W.T));
    if (uGiven)
      W.u = u;
    else
      W.u = W.h - W.P * v * J;
    return;
  }
  const Extended h = W.h;
  auto hv = [&](Extended p) { return uGiven ? u + p * v * J : h; };
  const TResult r2 = Search(r.aLeft, 1.01L * r.aLeft, [&](Extended p) {
    return WaterVaporVolume(WaterVaporTemperature(hv(p), p), p) - v;
  }, true);
  if (Failed(r2)) return;
  Err.CalcErrorCode = 0;
  W.P = r2.z;
  W.h = hv(W.P);
  W.T = WaterVaporTemperature(W.h, W.P);
  W.s = WaterVaporEntropy(W.T, W.P);
  if (uGiven)
    W.u = u;
  else
    W.u = W.h - W.P * v * J;
  W.x = kVapourQuality;
}

void StateSV() {
  const Extended s = W.s, v = W.v;
  if (v < 0) {
    Err.CalcErrorCode = kErrPropertyNoConvergence;
    return;
  }
  auto gap = [&](Extended p) {
    const Extended t = WaterSatTemperature(p);
    W.T = t;
    const Extended xv = Quality(v, WaterSatLiquidVolume(t), WaterVaporVolume(t, p));
    const Extended xs = Quality(s, WaterSatLiquidEntropy(t), WaterSatVaporEntropy(t));
    W.meanQuality = SnapToEnds((xv + xs) / 2);
    return xv - xs;
  };
  // Near the critical point the secant leaves the line, or meets a root
  // whose two qualities agree beyond the dome: a scan in ln P from the
  // triple point to the critical pressure finds the wet root there.
  auto scanForWet = [&](TResult& r) {
    Extended p = 0;
    if (!ScanForRoot(
            gap, 0.0887L, 3200, 600, true,
            [](Extended) { return W.meanQuality >= 0 && W.meanQuality <= 1; }, p))
      return false;
    r = TResult{p, 1, p, true};
    gap(p);
    return true;
  };
  auto wetState = [&](const TResult& r) {
    W.P = r.z;
    W.T = WaterSatTemperature(W.P);
    W.x = W.meanQuality;
    W.h = WaterSatLiquidEnthalpy(W.T) + W.x * (WaterSatVaporEnthalpy(W.T) - WaterSatLiquidEnthalpy(W.T));
    W.u = W.h - W.P * v * J;
  };
  TResult r = Search(100, 105, gap, true);
  if (Err.CalcErrorCode != kErrCancelled && (Err.CalcErrorCode > 0 || r.counter >= 25)) {
    TErrorProbe probe;
    if (scanForWet(r)) probe.Keep();
  }
  if (Err.CalcErrorCode > 0) return;
  if (r.counter < 25 && W.meanQuality <= 1) {
    wetState(r);
    return;
  }
  const TResult r2 = Search(100, 101, [&](Extended p) {
    W.h = WaterVaporEnthalpyFromS(s, p);
    W.T = WaterVaporTemperature(W.h, p);
    // In density the residual is nearly linear in P: in volume the secant
    // from 100 psia overshoots to the floor for any low-pressure vapour.
    return 1 / v - 1 / WaterVaporVolume(W.T, p);
  }, true);
  if (Failed(r2)) {
    // No vapour has these values: a wet state beside the false root may.
    if (Err.CalcErrorCode == kErrCancelled) return;
    TErrorProbe probe;
    TResult wet;
    if (scanForWet(wet)) {
      Err.CalcErrorCode = 0;
      wetState(wet);
      probe.Keep();
    }
    return;
  }
  Err.CalcErrorCode = 0;
  W.P = r2.z;
  W.u = W.h - W.P * v * J;
  W.x = kVapourQuality;
}

void StateYX(int y) {
  if (W.x < 0 || W.x > 1) {
    Err.CalcErrorCode = kErrQualityRange;
    return;
  }
  const Extended x = W.x, given = W[y];
  auto f = [&](Extended t) {
    switch (y) {
      case cH: return given - (WaterSatLiquidEnthalpy(t) + x * (WaterSatVaporEnthalpy(t) - WaterSatLiquidEnthalpy(t)));
      // The energy as the forward call gives it, from h and P v of the
      // mixture: on the solid's line the phases' own energies part from it.
      case cU: {
        const Extended h =
            WaterSatLiquidEnthalpy(t) + x * (WaterSatVaporEnthalpy(t) - WaterSatLiquidEnthalpy(t));
        const Extended v = WaterSatLiquidVolume(t) + x * (Vg(t) - WaterSatLiquidVolume(t));
        return given - (h - WaterSatPressure(t) * v * J);
      }
      case cS: return given - (WaterSatLiquidEntropy(t) + x * (WaterSatVaporEntropy(t) - WaterSatLiquidEntropy(t)));
      default: return given - (WaterSatLiquidVolume(t) + x * (Vg(t) - WaterSatLiquidVolume(t)));
    }
  };
  // The lines' temperatures (F): the solid's from 100 K to the triple point.
  constexpr Extended kIceLow = -279.67L, kTriple = 32, kCritical = 705.44L;
  TResult r = Search(100, 101, f);
  // Near the critical point the value along the line turns over and the
  // secant from 100 F leaves the line; below the triple point it can leave
  // the solid's line: a scan of the liquid's line, then of the solid's,
  // brackets the root (of two states the liquid's is taken).
  if (Failed(r) || !(r.z < kCritical) || !(r.z >= kIceLow)) {
    if (Err.CalcErrorCode == kErrCancelled) return;
    const int32_t failed = Err.CalcErrorCode > 0 ? Err.CalcErrorCode : kErrPropertyNoConvergence;
    Extended t = 0;
    const auto any = [](Extended) { return true; };
    if (!ScanForRoot(f, kTriple, kCritical, 400, false, any, t) &&
        (Err.CalcErrorCode == kErrCancelled ||
         !ScanForRoot(f, kIceLow, kTriple - 1e-9L, 400, false, any, t))) {
      if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = failed;
      return;
    }
    r = TResult{t, 1, t, true};
  }
  if (y != cU) Err.CalcErrorCode = 0;
  if (Err.CalcErrorCode > 0) return;
  // The search stops on a miss of 1E-7 in the input's English unit: a
  // liquid's volume of 0.03 ft3/lbm is then met to 3E-6 only. Secant steps
  // take the temperature to the rounding, kept where they come nearer.
  if (!SecantToTheRounding(
          f, r.z, r.z + 1e-6L, std::max<Extended>(std::fabs(given), y == cV ? 0 : 1e-3L),
          [onIce = r.z < kTriple](Extended t) {
            return onIce ? t >= kIceLow && t < kTriple : t > kTriple && t < kCritical;
          }))
    return;
  W.T = r.z;
  TwoPhaseAt(W.T, x, y);
}

void RunPair(int c1, int c2) {
  static const TPairRoutines kRoutines{.TP = StateTP,
                                       .TX = StateTX,
                                       .PX = StatePX,
                                       .TY = StateTY,
                                       .PY = StatePY,
                                       .YX = StateYX,
                                       .YZ =
                                           [](int32_t y, int32_t z) {
                                             if (z == cS) return StateHSUS(y == cU);
                                             if (y == cS) return StateSV();
                                             return StateHVUV(y == cU);
                                           },
                                       .EnthalpyEnergy = kErrEnthalpyEnergy};
  RunPairRoutines(c1, c2, kRoutines);
}

// A temperature search at P that failed for a property beyond what any
// temperature of the range gives (above the superheated vapour at 1600 F,
// below the liquid at 32 F) is told with the range, not as a search.
void RefuseBeyondTemperatureRange(Extended p, int y, Extended given) {
  const int32_t failed = Err.CalcErrorCode;
  Err.CalcErrorCode = 0;
  const Extended ts = WaterSatTemperature(p);
  if (Err.CalcErrorCode > 0) {
    Err.CalcErrorCode = failed;
    return;
  }
  Extended yg;
  switch (y) {
    case cH: yg = WaterSatVaporEnthalpyAtP(p); break;
    case cU: yg = WaterSatVaporEnthalpyAtP(p) - p * WaterVaporVolume(ts, p) * J; break;
    case cS: yg = WaterSatVaporEntropy(ts); break;
    default: yg = WaterVaporVolume(ts, p); break;
  }
  if (Err.CalcErrorCode > 0) {
    Err.CalcErrorCode = failed;
    return;
  }
  if (given > yg)
    SetError(kErrTemperatureRange, "T <= 1144.26 K (1600 F)", "above 1144.26 K", "");
  else
    SetError(kErrTemperatureRange, "T >= 273.15 K (32 F) for the liquid", "below 273.15 K", "");
}

bool TemperatureInRange(Extended t) {
  if (t <= kTMaxF) return true;
  RefuseTemperature(kErrTemperatureRange, "T <= 1144.26 K (1600 F)", (t - 32) / 1.8L + 273.15L);
  return false;
}

void CheckWaterPressureLimit(Extended p) {
  if (AbovePressureLimit(p)) Err.CalcErrorCode = kErrHighPressure;
}

}  // namespace

void SolveWaterState(bool checkOnly, int32_t inputCount, int32_t outputCode, int32_t code1, int32_t code2,
                     Extended value1, Extended value2) {
  TWaterFluid water;
  water.SolvePropertyState(checkOnly, inputCount, outputCode, code1, code2, value1, value2);
}

TStateRules TWaterFluid::StateRules() {
  return {.Record = &SubstanceContext.WaterLastState,
          .Units = TSolverUnits::EnglishF,
          .MolarMass = kMolarMass};
}

bool TWaterFluid::SolvePair(TStatePair& pair) {
  const int32_t code1 = pair.Code1, code2 = pair.Code2;
  const Extended value1 = pair.Value1, value2 = pair.Value2;
  // A zero pressure is no more a state than a negative one.
  if ((code1 == cP && value1 == 0) || (code2 == cP && value2 == 0)) Err.CalcErrorCode = kErrNegativeP;
  if (Err.CalcErrorCode > 0) return false;
  if (code1 == cT && !TemperatureInRange(value1)) return false;
  // No state has a volume at or below zero: the liquid's smallest lies at
  // the top of the pressure range.
  if ((code1 == cV && value1 <= 0) || (code2 == cV && value2 <= 0)) {
    SetError(kErrPressureRange, "P <= 20 MPa (200 bar)");
    return false;
  }
  W = TWork{};
  W[code1] = value1;
  W[code2] = value2;
  RunPair(code1, code2);
  if (code1 == cP && code2 != cX &&
      (Err.CalcErrorCode == kErrPropertyNoConvergence || Err.CalcErrorCode == kErrLogOfNonPositive))
    RefuseBeyondTemperatureRange(value1, code2, value2);
  // Whatever pair reached it, a state beyond the equation's range is not stored.
  if (Err.CalcErrorCode == 0 && !TemperatureInRange(W.T)) return false;
  // Below 32 F only ice and its vapour have correlations: no liquid there.
  if (Err.CalcErrorCode == 0 && W.x == kLiquidQuality && W.T < 32) {
    RefuseTemperature(kErrTemperatureRange, "T >= 273.15 K (32 F) for the liquid",
                      (W.T - 32) / 1.8L + 273.15L);
    return false;
  }
  if (Err.CalcErrorCode != 0) return false;
  for (int c = cT; c <= cX; ++c) pair.Solved[c - 1] = W[c];
  return true;
}

void TWaterFluid::StoreState(TLastState& record, const TStatePair&) {
  if (record.Quality() < 0 && Err.CalcErrorCode == 0) {
    Err.MessageArgs[0] = "Water";
    Err.CalcErrorText = ComposeMessageText(GetMessageText(kMsgSubcooled));
    AddWarning(Err.CalcErrorText, kMsgSubcooled);
  }
  record.Owner = kWaterCorrelationsOwner;
  CheckWaterPressureLimit(record[1]);
}

Extended TWaterFluid::Quality(TPropertyInputs& in) {
  if (CheckOnly && InputCount == 2 &&
      ((InputCodes[0] == cT && InputCodes[1] == cP) || (InputCodes[0] == cP && InputCodes[1] == cT))) {
    Err.CalcErrorCode = kErrOnSaturation;
    return -99;
  }
  return StateValue(cX, in);
}

bool TWaterFluid::TransportState(bool viscosity, int32_t conductivityContext, TPropertyInputs& in) {
  if (CheckOnly) return false;
  SolveState(DerivedOutputCode(), in);
  if (Err.CalcErrorCode > 0) return false;
  return !RefuseTwoPhase(viscosity ? "Viscosity" : "Conductivity",
                         SubstanceContext.WaterLastState[6],
                         viscosity ? kContextTwoPhase : conductivityContext);
}

Extended TWaterFluid::Transport(bool viscosity, TPropertyInputs& in) {
  if (!TransportState(viscosity, 0, in)) return kNotAvailable;
  const TLastState& s = SubstanceContext.WaterLastState;
  Extended t = s[0], v = s[5];
  UserToEnglishUnits(-1, t, kMolarMass);
  UserToEnglishUnits(6, v, kMolarMass);
  const Extended tk = (t - 32) / 1.8L + 273.15L;
  const Extended rho = (1 / v) / 19.8368791669788L * 317.763L;  // kg/m3 through the reduced density
  Extended result = viscosity ? Iaps85Viscosity(tk, rho) / 55.071e-6L * 0.13322721249L
                              : Iaps85Conductivity(tk, rho) / 0.4945L * 0.285717155L;
  EnglishToUserUnits(viscosity ? -9 : -10, result, kMolarMass);
  return result;
}

template <typename Body>
Extended TWaterFluid::WithInputs(TPropertyInputs& in, Body body) {
  const auto savedCodes = InputCodes;
  const TPropertyInputs savedInputs = in;
  const Extended result = body();
  InputCodes = savedCodes;
  in = savedInputs;
  return result;
}

bool TWaterFluid::RefuseTwoPhase(const char* function, Extended x, int32_t context) {
  if (!(x > 0.001L && x < 0.999L)) return false;
  SetError(kErrTwoPhase, function, FormatValue(PackDisplayFormat(kStyleAutomatic, 4), x));
  if (context) Err.CalcErrorContext = context;
  return true;
}

// Three points on the state's own side of the saturation line, at steps
// relative to the state: the derivative at the state from the parabola
// through them. A step of fixed size, or one that starts at a saturated end
// and lands inside the dome, differences across the line (or below the
// resolution of the volume) instead.
namespace {
constexpr Extended kRelativeStep = 2e-5L;
Extended OneSidedSlope(Extended f1, Extended f2, Extended f3, Extended step) {
  return (-2.5L * f1 + 4 * f2 - 1.5L * f3) / step;
}
// A probe of a single-phase state stays single-phase.
bool SinglePhase(Extended x) { return x < 0 || x > 1; }
}  // namespace

// The derived properties of the correlations: differences of their states
// at neighbouring temperatures, volumes or pressures, with the input codes
// and values put back afterwards.
struct TWaterFluid::TProperties {
  // cv of the state that a preceding SpecHeat left in WaterLastState.
  static Extended CalcCv(TWaterFluid& w, TPropertyInputs& in) {
    TLastState& last = SubstanceContext.WaterLastState;
    const TLastState copy = last;
    if (w.CheckOnly || Err.CalcErrorCode > 0) {
      last = copy;
      return kNotAvailable;
    }
    const Extended t0 = last[0], vol0 = last[5];
    Extended tAbs = t0;
    UserToEnglishUnits(1, tAbs, kMolarMass);  // R
    // Heating at constant volume leads away from the dome, except for the
    // liquid below its density maximum: then cooling does.
    const Extended dT = kRelativeStep * tAbs / (UnitSystem.English ? 1 : 1.8L);
    bool ok = true;
    auto probe = [&](Extended direction) {
      Extended u[3];
      ok = true;
      for (int k = 0; k < 3; ++k) {
        in = {t0 + direction * (k + 1) * dT, vol0, 0};
        u[k] = w.IntEnergy(in);
        ok = ok && Err.CalcErrorCode <= 0 && SinglePhase(last[6]);
      }
      return OneSidedSlope(u[0], u[1], u[2], direction * dT);
    };
    Extended cv = w.WithInputs(in, [&] {
      w.InputCodes = {cT, cV, 0};
      const Extended up = probe(1);
      return ok ? up : probe(-1);
    });
    last = copy;
    if (!ok || !std::isfinite(cv)) {
      SetError(kErrNotForConditions, "Cv");
      return kNotAvailable;
    }
    return SpecificHeatFromUserEnergies(cv);
  }

  static Extended SurfaceTension(TWaterFluid& w, TPropertyInputs& in) {
    Extended t;
    if (!SurfaceTensionTemperature(w, in, t)) return kNotAvailable;
    if (t < 273.15L || t > 647.1L) {
      RefuseTemperature(kErrTemperatureRange, "273.15 K < T < 647.09 K", t);
      return kNotAvailable;
    }
    const Extended tau = (0.999686L - t / 647.27L) / 0.999686L;
    Extended sigma = 0.2358L * RealPower(tau, 1.256L) * (1 - 0.625L * tau);
    SIToUserUnits(16, sigma);
    return sigma;
  }

  static Extended Fugacity(TWaterFluid& w, TPropertyInputs& in) {
    // The compile-time call checks the inputs only: their values are not known yet.
    SolveWaterState(w.CheckOnly, w.InputCount, w.DerivedOutputCode(), w.InputCodes[0],
                    w.InputCodes[1], in[0], in[1]);
    if (w.CheckOnly) return 1.0L;
    if (Err.CalcErrorCode > 0) return kNotAvailable;
    const TLastState& s = SubstanceContext.WaterLastState;
    const Extended h1 = s[2], s1 = s[4];
    // The reference is the vapour at low pressure: below the saturation
    // temperature of 1 psia (38.7 C) that pressure would be the liquid's, so
    // the reference then lies at a tenth of the saturation pressure.
    Extended tF = s[0];
    UserToEnglishUnits(-1, tF, kMolarMass);
    Extended pref = tF > WaterSatTemperature(1) ? 1 : WaterSatPressure(tF) / 10;
    EnglishToUserUnits(2, pref, kMolarMass);
    SolveWaterState(false, 2, 3, cT, cP, s[0], pref);
    if (Err.CalcErrorCode > 0) return kNotAvailable;
    const Extended h2 = s[2], s2 = s[4];
    Extended r = 0.11022424511545294L;
    EnglishToUserUnits(5, r, kMolarMass);
    // h/T needs the absolute temperature, whatever scale the user reads.
    Extended t = s[0];
    UserToEnglishUnits(-1, t, kMolarMass);
    t = UnitSystem.English ? t + 459.67L : (t - 32) / 1.8L + 273.15L;
    return pref * std::exp(((h1 - h2) / t - (s1 - s2)) / r);
  }

  static Extended SpecHeat(TWaterFluid& w, TPropertyInputs& in) {
    TLastState& last = SubstanceContext.WaterLastState;
    last.Forget(-999);
    if (w.InputCodes[0] == cH || w.InputCodes[1] == cH)
      w.IntEnergy(in);
    else
      w.Enthalpy(in);
    if (Err.CalcErrorCode > 0) return -99;
    const Extended x = last[6];
    if (w.RefuseTwoPhase("SpecHeat", x, 139)) return -99;
    const TLastState copy = last;
    const Extended t0 = last[0];
    Extended p0 = last[1];
    if (x <= 0.01L) p0 *= 1.0001L;
    if (x >= 0.999L) p0 *= 0.999L;
    if (w.CheckOnly || Err.CalcErrorCode > 0) return -99;
    const Extended cp = w.WithInputs(in, [&] {
      w.InputCodes = {cT, cP, 0};
      in = {t0, p0, 0};
      const Extended h1 = w.Enthalpy(in);
      Extended x1 = last[6];
      if (x1 < 0.001L) x1 = -100;
      const Extended dT = UserTemperatureStep(0.001L);
      in = {t0 - dT, p0, 0};
      const Extended h2 = w.Enthalpy(in);
      Extended x2 = last[6];
      if (x2 < 0.001L) x2 = -100;
      if (x1 == x2) return (h1 - h2) / dT;
      in = {t0 + dT, p0, 0};
      return (w.Enthalpy(in) - h1) / dT;
    });
    last = copy;
    return SpecificHeatFromUserEnergies(cp);
  }

  static Extended Cv(TWaterFluid& w, TPropertyInputs& in) {
    return CvOfSpecHeatState<TProperties>(w, in);
  }

  static Extended Prandtl(TWaterFluid& w, TPropertyInputs& in) {
    Err.MessageArgs[0] = "Prandtl";
    const bool tp = w.InputCount == 2 && (w.InputCodes[0] == cT || w.InputCodes[1] == cT) &&
                    (w.InputCodes[0] == cP || w.InputCodes[1] == cP);
    if (!tp) {
      SetError(kErrNotForPrandtl, "Prandtl");
      return kNotAvailable;
    }
    if (w.CheckOnly || Err.CalcErrorCode > 0) return kNotAvailable;
    return PrandtlOfState(w, in, kMolarMass);
  }

  static Extended SoundSpeed(TWaterFluid& w, TPropertyInputs& in) {
    const Extended cp = w.SpecHeat(in);
    TLastState& last = SubstanceContext.WaterLastState;
    const Extended t = last[0], v = last[5], x = last[6];
    NameDerivedProperty("SoundSpeed");
    if (Err.CalcErrorCode > 0) return kNotAvailable;
    const Extended cv = CalcCv(w, in);
    if (w.CheckOnly || Err.CalcErrorCode > 0) return kNotAvailable;
    const TLastState copy = last;
    // (dP/dv)_T at the state's temperature, compressing a liquid (a saturated
    // liquid end included) and expanding a vapour.
    const Extended direction = (x <= 0.001L) ? -1 : 1;
    bool ok = true;
    const Extended slope = w.WithInputs(in, [&] {
      w.InputCodes = {cT, cV, 0};
      Extended p[3];
      for (int k = 0; k < 3; ++k) {
        in = {t, v * (1 + direction * (k + 1) * kRelativeStep), 0};
        p[k] = w.Pressure(in);
        ok = ok && Err.CalcErrorCode <= 0 && SinglePhase(last[6]);
        UserToEnglishUnits(2, p[k], kMolarMass);
      }
      Extended dv = direction * kRelativeStep * v;
      UserToEnglishUnits(6, dv, kMolarMass);
      return OneSidedSlope(p[0], p[1], p[2], dv);
    });
    last = copy;
    Extended vE = v;
    UserToEnglishUnits(6, vE, kMolarMass);
    const Extended radicand = -vE * vE * (cp / cv) * slope * 144 * 32.17L;
    // A liquid estimated as incompressible, a positive slope or cv = 0 has no
    // speed of sound: refused, not a NaN nor the ideal-gas slope.
    const bool incompressible = w.IncompressibleLiquid() && direction < 0;
    if (incompressible || !ok || !(radicand > 0) || cv == 0 || !std::isfinite(radicand)) {
      ClearError();
      SetError(kErrNotForConditions, "SoundSpeed");
      return kNotAvailable;
    }
    Extended c = std::sqrt(radicand);
    EnglishToUserUnits(18, c, kMolarMass);
    return c;
  }

  static Extended VolExpCoef(TWaterFluid& w, TPropertyInputs& in) {
    const bool check = w.CheckOnly;
    if (check) return kNotAvailable;  // the inputs have no values yet
    w.SolveState(w.DerivedOutputCode(), in);
    TLastState& last = SubstanceContext.WaterLastState;
    const TLastState copy = last;
    if (Err.CalcErrorCode > 0) return kNotAvailable;
    const Extended x = last[6];
    if (w.RefuseTwoPhase("VolExpCoef", x, 0)) return kNotAvailable;
    const Extended t0 = last[0];
    Extended p0 = last[1];
    if (x >= 0 && x <= 0.001L) p0 *= 1.01L;
    if (x >= 0.99L && x <= 1) p0 *= 0.99L;
    const Extended beta = w.WithInputs(in, [&] {
      w.InputCodes = {cT, cP, 0};
      in = {t0, p0, 0};
      const Extended rho1 = 1 / w.Volume(in);
      const Extended x1 = last[6];
      const Extended dT = UserTemperatureStep(0.001L);
      in = {t0 - dT, p0, 0};
      const Extended rho2 = 1 / w.Volume(in);
      if (x1 == last[6]) return -(rho1 - rho2) / (dT * rho1);
      in = {t0 + dT, p0, 0};
      const Extended rho3 = 1 / w.Volume(in);
      return (rho1 - rho3) / (dT * rho1);
    });
    last = copy;
    return beta;
  }
};

Extended TWaterFluid::DerivedProperty(TDerivedId id, TPropertyInputs& in) {
  return AnswerDerivedProperty<TProperties>(*this, id, in);
}

Extended TWaterFluid::ConstantProperty(TConstantId id) {
  switch (id) {
    case TConstantId::IsIdealGas:
      return 0.0;
    case TConstantId::MolarMass:
      return kMolarMass;
    case TConstantId::AcentricFactor:
      return 0.344L;
    default:
      return CriticalConstant(id, {705.44L, 3200, 0.05055L}, TSolverUnits::EnglishF, kMolarMass);
  }
}
TSubstance* MakeWater(int32_t) { return new TWaterFluid; }
void FreeWater(TSubstance* object) { delete object; }

}  // namespace kyv
