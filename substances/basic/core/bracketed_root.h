// The Illinois search for a root between two points where f changes sign,
// shared by the families' bracketed searches (Steam's states, Water's
// sublimation temperature, moist air's wet bulb and temperature of a
// volume, an ideal gas's temperature of an entropy, a Martin-Hou fluid's
// root above Tc and its volume on a flat isotherm), and the secant steps without a bracket. Each
// search keeps its own stopping test and trial rule: the digits of its answers rest on them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "core/errors.h"
#include "core/kyv_types.h"

namespace kyv {

// The bracket: f(Lo) and f(Hi) of opposite signs.
struct TIllinois {
  Extended Lo, FLo, Hi, FHi;
  Extended X = 0;    // the last trial, or what the caller's tests made of it
  int32_t Side = 0;  // the end the last step replaced: -1 Lo, 1 Hi
};

// The secant's trial through the bracket's ends; one outside the bracket is
// replaced by its middle.
enum class TSecantFrom {
  Low,        // Lo - FLo (Hi - Lo) / (FHi - FLo), for Lo < Hi
  High,       // Hi - FHi (Hi - Lo) / (FHi - FLo), for either order
  LowInLogs,  // the Low secant in ln x, the geometric middle
  LowOnEnds,  // the Low secant even where rounding puts it on an end, which
              // is then tried again
  Weighted,   // (Lo FHi - Hi FLo) / (FHi - FLo), for either order
};

// The end a trial's value replaces.
enum class TSlope {
  Rising,   // a value below zero replaces Lo, any other Hi
  Falling,  // a value above zero replaces Lo, any other Hi
  AsFound,  // a value of FHi's sign replaces Hi, any other Lo
};

// What the caller's test makes of a trial.
enum class TIllinoisTrial {
  Step,   // take it into the bracket
  Stop,   // the answer is X
  Fail,   // the search failed
  Again,  // no value: the test has narrowed the bracket itself
};

// At most `maxSteps` trials: `test(x, fx)` evaluates trial x into fx and
// judges it; `closed(b, stepped)`, after each trial taken into the bracket
// (stepped) or narrowed by the test, may set b.X and end the search. 1 when
// the tests ended it, 0 when the steps ran out, -1 when a trial failed.
template <class Test, class Closed>
int32_t IllinoisSearch(TIllinois& b, int32_t maxSteps, TSecantFrom from, TSlope slope, Test&& test,
                       Closed&& closed) {
  for (int32_t i = 0; i < maxSteps; ++i) {
    Extended x;
    if (from == TSecantFrom::High || from == TSecantFrom::Weighted) {
      x = from == TSecantFrom::High ? b.Hi - b.FHi * (b.Hi - b.Lo) / (b.FHi - b.FLo)
                                    : (b.Lo * b.FHi - b.Hi * b.FLo) / (b.FHi - b.FLo);
      if (!(x > std::min(b.Lo, b.Hi) && x < std::max(b.Lo, b.Hi))) x = (b.Lo + b.Hi) / 2;
    } else if (from == TSecantFrom::Low || from == TSecantFrom::LowOnEnds) {
      x = b.Lo - b.FLo * (b.Hi - b.Lo) / (b.FHi - b.FLo);
      if (from == TSecantFrom::Low && !(x > b.Lo && x < b.Hi)) x = (b.Lo + b.Hi) / 2;
    } else {
      const Extended a = std::log(b.Lo), c = std::log(b.Hi);
      x = std::exp(a - b.FLo * (c - a) / (b.FHi - b.FLo));
      if (!(x > b.Lo && x < b.Hi)) x = std::sqrt(b.Lo * b.Hi);
    }
    b.X = x;
    Extended fx = 0;
    const TIllinoisTrial trial = test(x, fx);
    if (trial == TIllinoisTrial::Stop) return 1;
    if (trial == TIllinoisTrial::Fail) return -1;
    if (trial == TIllinoisTrial::Step) {
      const bool low = slope == TSlope::Rising    ? fx < 0
                       : slope == TSlope::Falling ? fx > 0
                                                  : (fx > 0) != (b.FHi > 0);
      if (low) {
        b.Lo = x;
        b.FLo = fx;
        if (b.Side < 0) b.FHi /= 2;
        b.Side = -1;
      } else {
        b.Hi = x;
        b.FHi = fx;
        if (b.Side > 0) b.FLo /= 2;
        b.Side = 1;
      }
    }
    if (closed(b, trial == TIllinoisTrial::Step)) return 1;
  }
  return 0;
}

// A root of f between lo and hi, where f changes sign; the step test is
// relative to the variable, not to f, so a liquid whose property hardly
// moves with pressure still gets its own pressure. False when f fails.
inline bool SolveBracketed(const std::function<Extended(Extended)>& f, Extended lo, Extended flo,
                           Extended hi, Extended fhi, Extended& root) {
  TIllinois b{lo, flo, hi, fhi};
  const int32_t end = IllinoisSearch(
      b, 200, TSecantFrom::High, TSlope::AsFound,
      [&](Extended x, Extended& fx) {
        fx = f(x);
        if (Err.CalcErrorCode > 0 || std::isnan(fx)) return TIllinoisTrial::Fail;
        if (fx == 0 || std::fabs(b.Hi - b.Lo) <= 1e-15L * std::fabs(x) + 1e-300L)
          return TIllinoisTrial::Stop;
        return TIllinoisTrial::Step;
      },
      [](const TIllinois&, bool) { return false; });
  if (end < 0) return false;
  root = end > 0 ? b.X : (b.Lo + b.Hi) / 2;
  return true;
}

// A search that stops on a miss of 1E-7 in the input's unit leaves an
// answer that can be another state's by more than the input's typed digits
// (a liquid's volume of 1E-3 m3/kg met to 1E-4). Secant steps from t
// (through t0) take f to 1E-13 of `scale`, each trial where `inside` takes
// it; t becomes their answer where it meets f more closely. f is left
// evaluated at t, and an error of f at t is left pending; false only where
// the steps were cancelled.
template <class F, class Inside>
bool SecantToTheRounding(F&& f, Extended& t, Extended t0, Extended scale, Inside&& inside) {
  Extended t1 = t, f1 = f(t1);
  if (Err.CalcErrorCode > 0 || !(std::fabs(f1) > 1e-13L * scale)) return true;
  const Extended missFound = std::fabs(f1);
  {
    TErrorProbe steps;
    Extended f0 = f(t0);
    for (int k = 0; k < 20 && Err.CalcErrorCode <= 0 && f1 != f0 && std::fabs(f1) > 1e-13L * scale;
         ++k) {
      const Extended t2 = t1 - f1 * (t1 - t0) / (f1 - f0);
      if (!inside(t2)) break;
      t0 = t1, f0 = f1;
      t1 = t2, f1 = f(t2);
    }
    if (Err.CalcErrorCode <= 0 && std::fabs(f1) < missFound) {
      steps.Keep();
      t = t1;  // the last trial, where f was evaluated
      return true;
    }
  }
  if (CancelPending()) return false;
  f(t);
  return true;
}

// Secant steps on f from t0 and t1, without a bracket, while `missed(f1)`
// and the last two values differ: each trial as `keep(trial, t1, step)`
// makes it (step 1 first). t1 is left at the last trial; false where
// `maxSteps` trials did not meet f.
template <class F, class Missed, class Keep>
bool OpenSecant(F&& f, Extended t0, Extended& t1, int32_t maxSteps, Missed&& missed, Keep&& keep) {
  Extended f0 = f(t0), f1 = f(t1);
  for (int32_t step = 1; missed(f1) && f1 != f0; ++step) {
    if (step > maxSteps) return false;
    const Extended t2 = keep(t1 - f1 * (t1 - t0) / (f1 - f0), t1, step);
    t0 = t1, f0 = f1;
    t1 = t2, f1 = f(t2);
  }
  return true;
}

}  // namespace kyv
