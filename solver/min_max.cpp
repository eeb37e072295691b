// Optimisation: the freedom check, the driver and the one- and
// multi-variable search methods, each trial point a solve of the model.

#include "solver/min_max.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "compiler/check_report.h"
#include "compiler/compile_driver.h"
#include "core/automation_state.h"
#include "core/error_place.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/stop_criteria.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "model/variable_lookup.h"
#include "model/warnings.h"
#include "platform/user_interface.h"
#include "solver/block_partition.h"
#include "solver/first_pass.h"
#include "solver/newton.h"
#include "solver/progress.h"
#include "solver/solve_sequence.h"
#include "solver/solver_services.h"
#include "tables/table_model.h"

namespace kyv {

// Finds the values of the free variables that make one variable of the main program smallest or
// largest, each trial point costing a solve of the equations. MinMaxStep checks the degrees of
// freedom, takes the choices from a macro line, a dialog or the stored setup, and calls RunMinMax,
// which fixes the independent variables, runs a search and restores the unknown order afterwards.
// The searches evaluate through EvaluateAt, sharing Work for the current point and direction and
// MinMaxRun for the call count and the best point. Failures travel in Err, so the search loops
// test Failed between evaluations.
TMinMaxRun MinMaxRun;
TMinMaxHooks MinMaxHooks;
TMinMaxLine MinMaxLine;

namespace {

constexpr Extended kGolden = 0.61803399L;
constexpr Extended kGrow = 1.618034L;
// Stands for the objective at a point that could not be solved. It is larger than usual values, so
// the minimising comparisons turn away from such a point, and EvaluateAt refuses to record it as
// the best.
constexpr Extended kWorst = 9.99E3998L;

// The working vectors of the multi-variable methods.
struct TWork {
  // Current point of a multi-variable search. A line search tries P + t * Direction, and
  // LineMinimize moves P to the result.
  std::array<Extended, kMaxIndependent> P{};
  // Search direction on entry to LineMinimize, but the step actually made on return. Callers that
  // need the direction again must keep their own copy.
  std::array<Extended, kMaxIndependent> Direction{};
};
TWork Work;

// A stop can leave CalcErrorCode at zero with just the cancel mark set, as AskMoreCalls does, so
// both have to be tested.
bool Failed() { return Err.CalcErrorCode > 0 || Err.CancelRequested; }

TProgramUnit& Main() { return *Model.MainProgramUnit; }

TVariableRecord& Independent(int32_t i) { return Main().Variable(MinMaxSetup.Independent[i]); }

Extended Clamped(int32_t i, Extended x) {
  const TVariableRecord& v = Independent(i);
  return std::min(std::max(x, v.Lower), v.Upper);
}

// Solves the main program once and counts the call. When the solver stops at its iteration limit
// the user may let it continue, and each continuation counts as a further call against
// MaxIterations.
void SolveForMinMax() {
  ++MinMaxRun.Calls;
  Progress.FunctionCalls = MinMaxRun.Calls;
  Model.CurrentProgramUnit = &Main();
  const auto started = std::chrono::steady_clock::now();
  SolveProgramUnit();
  MinMaxRun.SolveSeconds +=
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  while (Err.CalcErrorCode == kErrIterationLimit) {
    std::string text = GetMessageText(kErrIterationLimit);
    if (Solver.CurrentTableRun > 0)
      text = "Run " + std::to_string(Solver.CurrentTableRun).substr(0, 5) + text.substr(std::min<std::size_t>(11, text.size()));
    // The error is cleared before the question so that continuing starts clean; the branches that
    // give up set an error again.
    ClearError();
    if (NobodyToAnswer()) {
      // Nobody can answer the question: the stop is reported as what it is.
      if (Solver.CurrentTableRun > 0) {
        Err.CalcErrorCode = kErrComposed;
        Err.CalcErrorText = text;
        Err.ComposedFrom = kErrIterationLimit;
      } else {
        SetError(kErrIterationLimit);
      }
      return;
    }
    if (ShowMessageBox(text, 2, true) != platform::mrOk) {
      Err.CalcErrorCode = kErrCancelled;
      return;
    }
    UpdateGuessValues(-1);
    ++MinMaxRun.Calls;
    Progress.FunctionCalls = MinMaxRun.Calls;
    SolveProgramUnit();
  }
  DrawProgress();
}

// The unknowns start the next solve from their guesses, as a solve of
// their own would: after a failed evaluation their values are no state.
void UnknownsFromGuesses() {
  for (int16_t index : Main().UnknownOrder) {
    if (index < 1 || index > Main().VariableCount()) continue;
    TVariableRecord& v = Main().Variable(index);
    if (!v.IsString) v.Value = v.Guess;
  }
}

// A bound whose evaluation failed: one that cannot be solved (Cancel to the
// question whether to try again says so too), not a search stopped by
// Escape or by the evaluation limit.
bool BoundUnsolved() {
  return Err.CalcErrorCode > 0 && Err.CalcErrorCode != kErrEvaluationLimit && !Err.CancelRequested;
}

// The bound (0 lower, 1 upper) of the one independent variable cannot be
// solved: it is no optimum, and the search goes on without it.
void LeaveOutBound(int32_t side, Extended bound) {
  ClearError();
  MinMaxRun.BoundLeftOut[side] = true;
  const TVariableRecord& v = Independent(0);
  const std::string shown = FormatValue(PackDisplayFormat(v.Format, v.Digits), bound);
  Err.MessageArgs = {side == 0 ? "lower" : "upper", CutToCharacters(v.Name, kArgumentLength),
                     CutToCharacters(shown, kArgumentLength), ""};
  AddWarning(GetMessageText(kWarnBoundUnsolved), kWarnBoundUnsolved);
  Err.MessageArgs = {};
  UnknownsFromGuesses();
}

// Turns maximising into minimising: Sign is -1 for a maximum, so an objective of 250 is seen as
// -250 and the search methods need handle just the one case.
Extended SignedObjective() {
  const TVariableRecord& objective = Main().Variable(MinMaxSetup.Variable);
  return MinMaxRun.Sign * objective.Value;
}

// Catches a solve that ended without an error code but whose equations are not satisfied closely
// enough for the point to count.
bool ResidualTooLarge() {
  FindLargestResidual();
  return std::fabs(Newton.LargestResidual) > StopCriteria.RelativeResidual;
}

// Steps 2 to 6 of an evaluation, once the independent variables are set.
Extended EvaluateAt(const Extended* x, int32_t n) {
  Newton.IterationCount = 1;
  if (Err.CalcErrorCode <= 0 && Main().UnknownCount() > 0) SolveForMinMax();
  Extended v = SignedObjective();
  if (Err.CalcErrorCode > 0 || ResidualTooLarge()) v = kWorst;
  // EmptyValue marks that no point has been accepted yet, so the first solved point is taken
  // whatever its value.
  if (v < MinMaxRun.Best || MinMaxRun.Best == EmptyValue) {
    if (v != kWorst) {
      MinMaxRun.Best = v;
      std::copy(x, x + n, MinMaxRun.BestPoint.begin());
    }
  }
  return v;
}

// The model is solved at the clamped values, while BestPoint receives x as passed. Code that
// returns to BestPoint therefore has to clamp it again.
Extended MinMaxObjective(const Extended* x) {
  const int32_t n = MinMaxRun.Count;
  for (int32_t i = 0; i < n; ++i) Independent(i).Value = Clamped(i, x[i]);
  return EvaluateAt(x, n);
}

// Unlike MinMaxObjective this does not clamp t, so the one-variable searches must stay within the
// bounds themselves.
Extended OneVariableObjective(Extended t) {
  Independent(0).Value = t;
  return EvaluateAt(&t, 1);
}

// Objective along a line, the one function the line searches see. With one independent variable t
// is that variable's value; with several it is a multiple of Work.Direction measured from Work.P,
// so t = 0 is the current point.
Extended LineObjective(Extended t) {
  CheckUserBreak();
  Extended v;
  if (MinMaxRun.Count == 1) {
    v = OneVariableObjective(t);
  } else {
    std::array<Extended, kMaxIndependent> x{};
    for (int32_t i = 0; i < MinMaxRun.Count; ++i) x[i] = Work.P[i] + t * Work.Direction[i];
    v = MinMaxObjective(x.data());
  }
  // The limit is tested after the solve, so the value of the call that exceeds it is still
  // returned and may already be recorded as the best. An earlier error is kept in preference to
  // the limit.
  if (MinMaxRun.Calls > MinMaxSetup.MaxIterations && Err.CalcErrorCode <= 0)
    Err.CalcErrorCode = kErrEvaluationLimit;
  return v;
}

// The magnitude of a with the sign of b; a zero b counts as positive, so the result is zero just
// when a is.
Extended SignOf(Extended a, Extended b) { return b >= 0 ? std::fabs(a) : -std::fabs(a); }

// Tells whether a step is small relative to the variables. With one variable the scale is the
// first guess; with several, each component is compared with its own value: a tolerance of 1E-4 at
// P = 50 allows a move of 0.005.
bool StepConverged(Extended step) {
  const Extended tol = MinMaxSetup.Tolerance;
  if (MinMaxRun.Count == 1) return std::fabs(step) <= std::fabs(tol * MinMaxRun.FirstGuess);
  for (int32_t i = 0; i < MinMaxRun.Count; ++i) {
    // A variable at or very near zero gives no usable scale, so it does not hold up convergence.
    const Extended limit = std::fabs(tol * Work.P[i]);
    if (std::fabs(step * Work.Direction[i]) > limit && limit > 1E-30L) return false;
  }
  return true;
}

struct TPoint {
  Extended X = 0;
  Extended F = 0;
};

// Narrows the interval by the factor 0.618 with one new evaluation per pass. On [0, 10] the first
// points are 3.82 and 6.18; if the second is better, it becomes p1 and the new p2 is 3.82 + 3.82 =
// 7.64. Tolerance is compared with d directly, in the variable's own units. The point returned is
// the last one evaluated, so it agrees with the solved state of the model.
TPoint GoldenSectionSearch(Extended a, Extended b) {
  Extended d = kGolden * std::fabs(a - b);
  TPoint p1{b - d, 0}, p2{a + d, 0};
  p1.F = LineObjective(p1.X);
  TPoint last = p1;
  if (Failed()) return last;
  p2.F = LineObjective(p2.X);
  last = p2;
  while (!Failed() && d >= MinMaxSetup.Tolerance) {
    d *= kGolden;
    if (p2.F < p1.F) {
      // The dropped point is the new lower end of the interval, from which the next p2 is
      // measured.
      const Extended oldX1 = p1.X;
      p1 = p2;
      p2.X = oldX1 + d;
      p2.F = LineObjective(p2.X);
      last = p2;
    } else {
      const Extended oldX2 = p2.X;
      p2 = p1;
      p1.X = oldX2 - d;
      p1.F = LineObjective(p1.X);
      last = p1;
    }
  }
  return last;
}

// Brent's minimisation on [a, b] from x; the model ends solved at the result.
TPoint QuadraticLineSearch(Extended a, Extended b, Extended x) {
  const Extended a0 = a, b0 = b;
  Extended e = 0, d = 0;
  Extended fx = LineObjective(x);
  if (Failed()) return {x, fx};
  Extended v = x, w = x, fv = fx, fw = fx;
  for (;;) {
    const Extended xm = (a + b) / 2;
    // The small constant keeps the tolerance above zero when x is 0; otherwise the minimum step
    // further down could vanish.
    const Extended tol1 = MinMaxSetup.Tolerance * std::fabs(x) + 1E-20L;
    const Extended tol2 = 2 * tol1;
    // Stops once both ends of the bracket lie within tol2 of x.
    if (std::fabs(x - xm) <= tol2 - (b - a) / 2) break;
    bool golden = true;
    // Fits a parabola through x, w and v, the best points so far; p / q is the step to its
    // extremum. It is tried just when e is large enough to trust the fit.
    if (std::fabs(e) > tol1) {
      const Extended r = (x - w) * (fx - fv);
      Extended q = (x - v) * (fx - fw);
      Extended p = (x - v) * q - (x - w) * r;
      q = 2 * (q - r);
      if (q > 0) p = -p;
      q = std::fabs(q);
      const Extended etemp = e;
      // The parabolic step is refused when it is not shorter than half of e or would leave the
      // bracket; the golden section step then takes its place. The tests are multiplied out, so a
      // zero q causes no division.
      if (!(std::fabs(p) >= std::fabs(q * etemp / 2) || p <= q * (a - x) || p >= q * (b - x))) {
        golden = false;
        d = p / q;
        const Extended u = x + d;
        // A point too close to an end of the bracket says little, so the step becomes the smallest
        // useful one, towards the middle.
        if (u - a < tol2 || b - u < tol2) d = SignOf(tol1, xm - x);
      }
    }
    if (golden) {
      // Golden section goes into the larger part of the bracket.
      e = x >= xm ? a - x : b - x;
      d = kGolden * e;
    }
    // Points closer than tol1 to x could not be told apart from it, so a shorter step is
    // lengthened to tol1.
    const Extended u = std::fabs(d) >= tol1 ? x + d : x + SignOf(tol1, d);
    const Extended fu = LineObjective(u);
    if (Failed()) return {x, fx};
    if (fu < fx) {
      if (u >= x) a = x; else b = x;
      v = w; fv = fw;
      w = x; fw = fx;
      x = u; fx = fu;
    } else {
      if (u < x) a = u; else b = u;
      // The point did not beat x, but may still replace w or v. The equality tests cover the first
      // passes, when the three points still coincide.
      if (fu <= fw || w == x) {
        v = w; fv = fw;
        w = u; fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u; fv = fu;
      }
    }
    // One variable: a short parabolic step says nothing of how far the
    // optimum may still be; the bracket does, within the step's scale too.
    if (MinMaxRun.Count == 1 ? StepConverged(b - a) : StepConverged(d)) break;
  }
  // The last trial may have been worse than x, so x is solved again before its value is used for
  // the comparison with the ends.
  TPoint result{x, LineObjective(x)};
  if (Failed()) return result;
  // The bounds of the one independent variable are asked only whether they
  // are better than the point found: one that cannot be solved is not.
  const bool bounds = MinMaxRun.Count == 1;
  for (int32_t side = 0; side < 2; ++side) {
    const Extended bound = side == 0 ? a0 : b0;
    if (bounds && MinMaxRun.BoundLeftOut[side]) continue;
    const Extended f = LineObjective(bound);
    if (bounds && BoundUnsolved()) {
      // The bound named in the warning comes from MinMaxRun, because a0 or b0 may be the value
      // SearchOneVariable moved inwards.
      LeaveOutBound(side, side == 0 ? MinMaxRun.Lower : MinMaxRun.Upper);
      continue;
    }
    if (Failed()) return result;
    if (f < result.F) result = {bound, f};
  }
  // The comparison with the ends left the model solved at one of them, so the winner is solved
  // once more to leave matching values.
  const Extended f = LineObjective(result.X);
  result.F = std::min(result.F, f);
  return result;
}

// Shortens a step so that a variable leaving its range stops at its bound. With P = 2, Direction =
// 4, an upper bound of 10 and t = 3, x would be 14, so t becomes (10 - 2) / 4 = 2. The first
// variable found outside decides; MinMaxObjective clamps the others. A zero direction component
// does not reach the division as long as P is itself within the bounds.
Extended StepWithinBounds(Extended t) {
  for (int32_t i = 0; i < MinMaxRun.Count; ++i) {
    const TVariableRecord& v = Independent(i);
    const Extended x = Work.P[i] + t * Work.Direction[i];
    if (x < v.Lower) return (v.Lower - Work.P[i]) / Work.Direction[i];
    if (x > v.Upper) return (v.Upper - Work.P[i]) / Work.Direction[i];
  }
  return t;
}

struct TBracket {
  Extended A = 0, B = 0, Start = 0;
};

// Steps downhill from two values of t until the objective rises again, so that a minimum lies
// between the outer points. Steps grow by 1.618 or follow a parabola, and StepWithinBounds limits
// them. Points may lie in either order, which is why the result is sorted at the end.
TBracket BracketMinimum(Extended a, Extended b) {
  a = StepWithinBounds(a);
  b = StepWithinBounds(b);
  Extended fa = LineObjective(a);
  // After a failure the second solve is skipped; the zero is just a filler, as the caller tests
  // Failed before using the bracket.
  Extended fb = Failed() ? 0 : LineObjective(b);
  // Ensures that going from a to b leads downhill, which the rest of the method relies on.
  if (fb > fa) {
    std::swap(a, b);
    std::swap(fa, fb);
  }
  Extended c = StepWithinBounds(b + kGrow * (b - a));
  Extended fc = Failed() ? 0 : LineObjective(c);
  while (fb >= fc && !Failed()) {
    const Extended r = (b - a) * (fb - fc);
    const Extended q = (b - c) * (fb - fa);
    // Keeps the divisor of the parabola away from zero when the three points lie on a line or
    // coincide.
    const Extended den = SignOf(std::max(std::fabs(q - r), 1E-20L), q - r);
    Extended u = StepWithinBounds(b - ((b - c) * q - (b - a) * r) / (2 * den));
    // Limits one extrapolation to 100 times the last interval, since a nearly flat parabola could
    // point very far away.
    const Extended ulim = StepWithinBounds(b + 100 * (c - b));
    Extended fu;
    // The parabola's extremum lies between b and c. If it is lower than c the minimum is between b
    // and c; if it is higher than b it is between a and u. Otherwise the fit was no help and the
    // search goes past c.
    if ((b - u) * (u - c) > 0) {
      fu = LineObjective(u);
      if (fu < fc) {
        a = b; fa = fb;
        b = u; fb = fu;
        break;
      }
      if (fu > fb) {
        c = u; fc = fu;
        break;
      }
      u = StepWithinBounds(c + kGrow * (c - b));
      fu = LineObjective(u);
    } else if ((c - u) * (u - ulim) > 0) {
      fu = LineObjective(u);
      if (fu < fc) {
        b = c; fb = fc;
        c = u; fc = fu;
        u = StepWithinBounds(c + kGrow * (c - b));
        fu = LineObjective(u);
      }
    } else if ((u - ulim) * (ulim - c) >= 0) {
      // Reached when the bounds allow no further progress. If c was cut back to b, for example, u
      // and ulim equal b too, and without this exit the loop would repeat the same points.
      if (ulim == b || ulim == c) break;
      u = ulim;
      fu = LineObjective(u);
    } else {
      u = StepWithinBounds(c + kGrow * (c - b));
      fu = LineObjective(u);
    }
    a = b; fa = fb;
    b = c; fb = fc;
    c = u; fc = fu;
  }
  TBracket bracket;
  bracket.A = std::min({a, b, c});
  bracket.B = std::max({a, b, c});
  // Starts from the current point, t = 0, when it lies strictly inside the bracket, otherwise from
  // the middle.
  bracket.Start = bracket.A < 0 && 0 < bracket.B ? 0 : (bracket.A + bracket.B) / 2;
  return bracket;
}

// Minimises along Work.Direction, then replaces the direction by the step made and moves P by it,
// clamped to the bounds. The callers' convergence tests and the matrix update depend on that
// replacement.
Extended LineMinimize() {
  const int32_t n = MinMaxRun.Count;
  Extended length = 0;
  for (int32_t i = 0; i < n; ++i) length += Work.Direction[i] * Work.Direction[i];
  // No direction is left to search. Written as a negation so that a length that is not a number is
  // caught as well. The variable holds the square of the length.
  if (!(length > 0)) {
    Err.CalcErrorCode = kErrDiverged;
    return 0;
  }
  // The first trial step has length 1 in the space of the variables: for a direction of (3, 4) the
  // sum is 25 and t is 0.2, a move of (0.6, 0.8).
  const TBracket bracket = BracketMinimum(0, 1 / std::sqrt(length));
  if (Failed()) return MinMaxRun.Best;
  const TPoint best = QuadraticLineSearch(bracket.A, bracket.B, bracket.Start);
  for (int32_t i = 0; i < n; ++i) {
    Work.Direction[i] *= best.X;
    Work.P[i] = Clamped(i, Work.P[i] + Work.Direction[i]);
  }
  return best.F;
}

// Brings the model back to the best point at the end of a multi-variable search. The
// evaluation-limit error is lifted meanwhile, because EvaluateAt does not solve while an error is
// pending, and is put back so that RunMinMax can still ask for more calls.
void EvaluateBestPoint() {
  if (MinMaxRun.Best == EmptyValue) return;
  const int32_t saved = Err.CalcErrorCode;
  if (saved == kErrEvaluationLimit) Err.CalcErrorCode = 0;
  MinMaxObjective(MinMaxRun.BestPoint.data());
  if (Err.CalcErrorCode <= 0) Err.CalcErrorCode = saved;
}

void StartPoint() {
  for (int32_t i = 0; i < MinMaxRun.Count; ++i) Work.P[i] = Independent(i).Value;
}

// Powell's method, which needs no derivatives: it minimises along each of n directions in turn,
// then replaces one of them by the overall move of the round. It starts from the coordinate axes.
void DirectSearch(int32_t n) {
  StartPoint();
  using Column = std::array<Extended, kMaxIndependent>;
  std::array<Column, kMaxIndependent> set{};
  auto identity = [&] {
    for (int32_t k = 0; k < n; ++k) {
      set[k].fill(0);
      set[k][k] = 1;
    }
  };
  identity();
  Work.Direction.fill(0);
  // With a zero direction this evaluates the start point itself, so there is a best point before
  // the first line search.
  LineObjective(0);
  int32_t iteration = 0;
  while (!Failed()) {
    // Replaced directions tend to become dependent on each other and then leave parts of the space
    // unsearched, so the axes are restored after n + 1 rounds.
    if (++iteration > n + 1) {
      iteration = 1;
      identity();
    }
    const Column pt = Work.P;
    auto along = [&](int32_t k) {
      // Works on a copy, because LineMinimize overwrites Work.Direction with the step.
      Work.Direction = set[k];
      LineMinimize();
    };
    for (int32_t k = n - 1; k >= 0 && !Failed(); --k) along(k);
    if (!Failed()) along(n - 1);
    if (Failed()) break;
    const Column lastStep = Work.Direction;
    Column d{};
    Extended s = 0;
    for (int32_t i = 0; i < n; ++i) {
      d[i] = Work.P[i] - pt[i];
      s += d[i] * d[i];
    }
    // Avoids dividing by zero when the round did not move the point.
    s = s > 0 ? std::sqrt(s) : 1;
    for (int32_t i = 0; i < n; ++i) d[i] /= s;
    // Drops the first direction and appends the normalised overall move, which is therefore the
    // first one searched in the next round.
    for (int32_t k = 0; k + 1 < n; ++k) set[k] = set[k + 1];
    set[n - 1] = d;
    // Direction again holds the step of the round's last line search, so a factor of 1 tests that
    // step for convergence.
    Work.Direction = lastStep;
    if (StepConverged(1)) {
      MinMaxObjective(Work.P.data());
      break;
    }
  }
  EvaluateBestPoint();
}

// Moves v by the fraction c, or by c itself when v is zero, since a fraction of zero would be no
// move. For v = 50 the two trial values are 49.995 and 50.005. A value beyond a bound is brought
// back to it, which makes the difference one-sided there.
Extended PerturbedValue(int32_t i, Extended v, Extended c) {
  const TVariableRecord& var = Independent(i);
  Extended x = v == 0 ? c : v * (1 + c);
  if (x < var.Lower) x = var.Lower + 1E-20L;
  if (x > var.Upper) x = var.Upper - 1E-20L;
  return x;
}

// Estimates each slope from two solves around the point. These solves count as calls but bypass
// EvaluateAt, so they update no best point and are not tested against the limit here. Afterwards
// the independent values are restored, while the unknowns still belong to the last perturbed
// solve.
void NumericalGradient(const Extended* p, Extended* g) {
  const int32_t n = MinMaxRun.Count;
  for (int32_t i = 0; i < n; ++i) Independent(i).Value = Clamped(i, p[i]);
  auto solve = [] {
    if (Err.CalcErrorCode <= 0 && Main().UnknownCount() > 0) SolveForMinMax();
    return SignedObjective();
  };
  for (int32_t i = 0; i < n && !Failed(); ++i) {
    TVariableRecord& var = Independent(i);
    const Extended v = var.Value;
    const Extended x1 = PerturbedValue(i, v, -1E-4L);
    var.Value = x1;
    const Extended f1 = solve();
    Newton.IterationCount = 1;
    const Extended x2 = PerturbedValue(i, v, 1E-4L);
    var.Value = x2;
    const Extended f2 = solve();
    // Divides by the real distance, which the bounds may have shortened. If they leave no room at
    // all, the variable gets slope 0 and stays out of the search.
    g[i] = x1 != x2 ? (f1 - f2) / (x1 - x2) : 0;
    var.Value = v;
  }
}

// A quasi-Newton search. H approximates the inverse of the second derivatives and is improved from
// the change of gradient over each line search; the next direction is -H * g. With H at identity
// that is plain steepest descent.
void VariableMetricSearch(int32_t n) {
  using Vector = std::array<Extended, kMaxIndependent>;
  std::vector<Extended> h(kMaxIndependent * kMaxIndependent, 0);
  auto H = [&](int32_t i, int32_t j) -> Extended& { return h[i * kMaxIndependent + j]; };
  auto identity = [&] {
    std::fill(h.begin(), h.end(), 0);
    for (int32_t i = 0; i < n; ++i) H(i, i) = 1;
  };
  StartPoint();
  Extended fp = MinMaxObjective(Work.P.data());
  Vector g{};
  if (!Failed()) NumericalGradient(Work.P.data(), g.data());
  identity();
  int32_t iteration = 0;
  for (int32_t i = 0; i < n; ++i) Work.Direction[i] = -g[i];
  // A point where the objective does not change either way of any variable
  // is the optimum: there is no direction left to search, which is not a
  // divergence.
  const auto flat = [&] {
    return std::all_of(g.begin(), g.begin() + n, [](Extended x) { return x == 0; });
  };
  while (!Failed() && !flat()) {
    ++iteration;
    const Extended fret = LineMinimize();
    if (Failed()) break;
    // Ends when the objective hardly changes, relative to its size: going from 200 to 200.000005
    // gives 1E-5 against a limit of about 4E-5. This limit is fixed and does not follow the
    // Tolerance setting.
    if (2 * std::fabs(fret - fp) <= 1E-7L * (std::fabs(fret) + std::fabs(fp) + 1E-15L)) break;
    const Vector old = g;
    NumericalGradient(Work.P.data(), g.data());
    if (Failed()) break;
    Vector dg{}, hdg{};
    for (int32_t i = 0; i < n; ++i) dg[i] = g[i] - old[i];
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j) hdg[i] += H(i, j) * dg[j];
    Extended fac = 0, fae = 0;
    for (int32_t i = 0; i < n; ++i) {
      // Work.Direction is the step made here, not the direction asked for, as LineMinimize has
      // scaled it.
      fac += dg[i] * Work.Direction[i];
      fae += dg[i] * hdg[i];
    }
    // A product this small would make the update blow up. The replacement avoids the division by
    // zero, and the raised iteration count leads to a reset of H below if the objective has
    // fallen.
    if (std::fabs(fac) < 1E-30L) {
      fac = 1E-6L;
      iteration = n + 1;
    }
    fac = 1 / fac;
    if (std::fabs(fae) < 1E-30L) {
      fae = 1E-6L;
      iteration = n + 1;
    }
    const Extended fad = 1 / fae;
    Vector u{};
    for (int32_t i = 0; i < n; ++i) u[i] = fac * Work.Direction[i] - fad * hdg[i];
    if (iteration <= n || fp <= fret) {
      for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
          H(i, j) += fac * Work.Direction[i] * Work.Direction[j] - fad * hdg[i] * hdg[j] +
                     fae * u[i] * u[j];
    } else {
      // Starts the approximation afresh, so the next direction is steepest descent.
      identity();
      iteration = 0;
    }
    fp = fret;
    for (int32_t i = 0; i < n; ++i) {
      Extended s = 0;
      for (int32_t j = 0; j < n; ++j) s += H(i, j) * g[j];
      Work.Direction[i] = -s;
    }
  }
  EvaluateBestPoint();
}

// A search that ended on a failed evaluation: the model shows the best point
// found, solved again from the guesses, beside the failure; or, when there
// is none or it cannot be solved again, nothing but the failure. Never the
// values of two states.
void ShowBestAfterFailure(int32_t n) {
  TProgramUnit& main = Main();
  // The solve at the best point may overwrite the equation and the place of the failure, so both
  // are kept and put back afterwards.
  TEquationRecord* const failedAt = main.LastEquation;
  const TErrorPlace place = ErrorPlace;
  const TErrorTrail trail = ErrorTrail;
  bool shown = false;
  if (MinMaxRun.Best != EmptyValue) {
    // The report names the failure, not what the solve at the best point met.
    TErrorProbe solveAtBest;
    ClearError();
    Err.CancelRequested = false;
    for (int32_t i = 0; i < n; ++i) Independent(i).Value = Clamped(i, MinMaxRun.BestPoint[i]);
    UnknownsFromGuesses();
    Model.CurrentProgramUnit = &main;
    if (main.UnknownCount() > 0) SolveProgramUnit();
    shown = Err.CalcErrorCode <= 0 && !ResidualTooLarge();
  }
  // ... and the equation the failure stopped at.
  ErrorPlace = place;
  ErrorTrail = trail;
  main.LastEquation = failedAt;
  MinMaxRun.FailedAtBest = shown;
  MinMaxRun.FailedAlone = !shown;
}

// Message 239: Yes doubles the limit and searches again.
bool AskMoreCalls() {
  const bool more = !NobodyToAnswer() &&
                    ShowMessageBox(GetMessageText(kMsgMoreCalls), 5, true) == platform::mrYes;
  if (more) {
    // The setting is a 16-bit number, so doubling 20000 gives 32767 rather than wrapping round.
    MinMaxSetup.MaxIterations =
        static_cast<int16_t>(std::min<int32_t>(2 * MinMaxSetup.MaxIterations, INT16_MAX));
    return true;
  }
  // A refusal is turned into a cancel instead of an error, which lets RunMinMax show the best
  // point reached.
  Err.CancelRequested = true;
  Err.CalcErrorCode = 0;
  --MinMaxRun.Calls;
  return false;
}

// Runs one attempt of the one-variable search.
void SearchOneVariable(Extended lower, Extended upper, Extended guess) {
  if (MinMaxSetup.Algorithm == 1) {
    GoldenSectionSearch(lower, upper);
    return;
  }
  // A bound that cannot be solved is tried again 0.1% of the range further in: on [0, 200] at 0.2
  // and 199.8. Since probe takes x by reference, the search then runs on the narrowed range.
  const Extended shift = 0.001L * (upper - lower);
  MinMaxRun.Lower = lower;
  MinMaxRun.Upper = upper;
  auto probe = [](Extended& x, Extended move, int32_t side) {
    const Extended bound = x;
    LineObjective(x);
    if (Err.CalcErrorCode > 0 && Err.CalcErrorCode != kErrEvaluationLimit) {
      ClearError();
      x += move;
      LineObjective(x);
    }
    if (BoundUnsolved()) LeaveOutBound(side, bound);
  };
  // Both bounds are tried before the search starts, so a bound that cannot be solved is already
  // marked when QuadraticLineSearch compares the ends.
  probe(lower, shift, 0);
  if (Failed()) return;
  probe(upper, -shift, 1);
  if (Failed()) return;
  LineObjective(guess);
  if (Failed()) return;
  QuadraticLineSearch(lower, upper, guess);
}

TTableEntry* ShownParametricTable() {
  TTableDisplay& d = Tables.Display(tkParametric);
  return d.Exists ? d.Shown : nullptr;
}

// Runs are counted from 1; a run outside the stored marks counts as not entered.
bool EnteredIn(const TTableColumn& c, int32_t run) {
  return run >= 1 && run <= static_cast<int32_t>(c.Entered.size()) && c.Entered[run - 1];
}

}  // namespace

int32_t CountTableInputs(int32_t run) {
  TTableEntry* table = ShownParametricTable();
  TProgramUnit* main = Model.MainProgramUnit;
  if (!table || !main) return 0;
  int32_t count = 0;
  for (const auto& c : table->Columns)
    if (c && EnteredIn(*c, run) && c->Variable >= 1 && c->Variable <= main->VariableCount() &&
        main->Variable(c->Variable).Order != 0)
      ++count;
  return count;
}

// Lists the variables that may be chosen as objective or independent. Outside table mode these are
// the unknowns not fixed by a block of their own; in table mode, the table's columns left open in
// the first run of the range.
std::vector<int16_t> MinMaxCandidates(bool tableMode) {
  std::vector<int16_t> list;
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main) return list;
  if (!tableMode) {
    // A block of k equations in exactly k variables fixes them: none of
    // them can be chosen freely, nor is worth optimising.
    std::vector<uint8_t> determined(static_cast<std::size_t>(main->VariableCount()) + 1, 0);
    // The blocks may describe another program unit; in that case nothing is excluded.
    if (Blocks.Unit == main) {
      for (int32_t b = 1; b <= Blocks.BlockCount && b < static_cast<int32_t>(Blocks.BlockEnds.size());
           ++b) {
        // BlockEnds holds the last row of each block: with ends 0, 1, 4 the second block is rows 2
        // to 4. If those three equations contain exactly three variables, all three are struck off
        // the list.
        const int32_t first = Blocks.BlockEnds[b - 1] + 1, last = Blocks.BlockEnds[b];
        if (last - first < 1) continue;
        std::vector<int32_t> variables;
        for (int32_t row = first; row <= last && row <= Blocks.Positions(); ++row)
          for (int32_t i = Blocks.RowHead[row]; i != kNoEntry; i = Blocks.Node(i).NextInRow) {
            const int32_t v =
                Blocks.IsFillIn(i) ? 0 : Blocks.ColumnVariable(Blocks.Node(i).Column);
            if (v != 0 && std::find(variables.begin(), variables.end(), v) == variables.end())
              variables.push_back(v);
          }
        if (static_cast<int32_t>(variables.size()) != last - first + 1) continue;
        for (int32_t v : variables)
          if (v >= 1 && v <= main->VariableCount()) determined[v] = 1;
      }
    }
    for (int16_t index : main->UnknownOrder)
      if (!determined[index]) list.push_back(index);
    return list;
  }
  TTableEntry* table = ShownParametricTable();
  if (!table) return list;
  const int32_t first = std::max(1, Tables.ParametricRunRange[0]);
  for (const auto& c : table->Columns)
    if (c && !EnteredIn(*c, first) && c->Variable >= 1 && c->Variable <= main->VariableCount() &&
        main->Variable(c->Variable).Order != 0)
      list.push_back(static_cast<int16_t>(c->Variable));
  return list;
}

// The list ends at its first zero, so an entry behind a gap is not counted.
int32_t SetupIndependentCount() {
  int32_t n = 0;
  while (n < kMaxIndependent && MinMaxSetup.Independent[n] != 0) ++n;
  return n;
}

bool CheckMinMaxFreedom(bool tableMode, int32_t tableInputs) {
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main) return false;
  Model.CurrentProgramUnit = main;
  // Fills Solver.DegreesOfFreedom, which is read here and again by TakeMinMaxLine, so this check
  // has to come before a macro line is taken.
  BuildCheckReport(*main, tableMode ? tableInputs : 0);
  const int32_t freedom = Solver.DegreesOfFreedom;
  bool possible = true;
  if (freedom < 1) {
    SetError(kMsgFreedomTooFew, std::to_string(freedom));
    possible = false;
  } else if (freedom > kMaxIndependent) {
    // The limit is passed as text here, so a change of kMaxIndependent needs a change in this line
    // as well.
    SetError(kMsgFreedomTooMany, std::to_string(freedom), "10");
    possible = false;
  }
  BlockAllProgramUnits();
  Model.CurrentProgramUnit = main;
  if (possible) return true;
  // Blocking the equations may have put a different error in place; the question about freedom
  // would not fit it.
  if (Err.CalcErrorCode != kMsgFreedomTooFew && Err.CalcErrorCode != kMsgFreedomTooMany)
    return false;
  const std::string text = CutToCharacters(
      GetMessageText(Err.CalcErrorCode) + CatalogueText(kMsgShowDebug), kMessageLength);
  if (NobodyToAnswer()) {
    ShowMessageBox(text, 3, true);
  } else if (ShowMessageBox(text, 3, true) == platform::mrYes) {
    Solver.DebugWindowOffered = true;
    if (SolveSteps.ShowDebugWindow)
      SolveSteps.ShowDebugWindow(0, *main);
    else if (CompileSteps.ShowDebugWindow)
      CompileSteps.ShowDebugWindow();
  }
  Solver.MinMaxMode = false;
  return false;
}

// Requires finite bounds in the right order for each independent variable; equal bounds pass. On
// failure the user may edit them, but the answer is still false, so the run does not continue with
// the edited bounds.
bool ValidateBounds() {
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main) return false;
  const int32_t n = SetupIndependentCount();
  bool passed = true;
  for (int32_t i = 0; i < n; ++i) {
    const int16_t index = MinMaxSetup.Independent[i];
    if (index < 1 || index > main->VariableCount()) {
      passed = false;
      continue;
    }
    TVariableRecord& v = main->Variable(index);
    if (!(v.Lower > -9.99E3998L && v.Upper < 9.99E3998L && v.Lower <= v.Upper)) {
      passed = false;
      continue;
    }
    // A guess outside valid bounds moves to the middle: with bounds 10 and 50, a guess of 80
    // becomes 30.
    if (passed && (v.Guess < v.Lower || v.Guess > v.Upper)) v.Guess = (v.Lower + v.Upper) / 2;
  }
  if (passed) return true;
  // Nobody can set the bounds: the run stops with the question as its error.
  if (NobodyToAnswer()) {
    SetError(kMsgSetBounds);
    return false;
  }
  if (
      ShowMessageBox(GetMessageText(kMsgSetBounds), 5, true) == platform::mrYes &&
      MinMaxHooks.EditBounds)
    MinMaxHooks.EditBounds();
  return false;
}

// Carries out the whole optimisation with the choices in MinMaxSetup. The steps from saving the
// order to restoring it belong together: in between, the independent variables are marked as fixed
// and the blocks are built without them.
void RunMinMax() {
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main) return;
  Model.CurrentProgramUnit = main;
  MinMaxRun = TMinMaxRun{};
  MinMaxRun.Sign = MinMaxSetup.Maximize ? -1 : 1;
  MinMaxRun.Best = EmptyValue;
  MinMaxRun.Count = SetupIndependentCount();
  Progress.FunctionCalls = 0;
  const bool inTable = Solver.CurrentTableRun >= 1;
  if (!inTable) {
    Solver.SolveStartTick = SolverNow();
    CreateProgressWindow();
    if (Progress.Window) Progress.Window->ForcedRedraw = false;
  }
  const std::vector<int16_t> savedOrder = main->UnknownOrder;
  std::vector<int16_t> savedStates;
  for (int16_t index : savedOrder) savedStates.push_back(main->Variable(index).Order);
  // Kept apart from savedStates because an independent variable need not be in the unknown order.
  // Both are read before anything changes, so the two restores at the end agree.
  std::array<int16_t, kMaxIndependent> independentStates{};
  for (int32_t i = 0; i < MinMaxRun.Count; ++i) independentStates[i] = Independent(i).Order;

  SolveSingleUnknownEquations(1);
  if (Err.CalcErrorCode <= 0) {
    for (int32_t i = 0; i < MinMaxRun.Count; ++i) {
      RemoveFromVariableOrder(MinMaxSetup.Independent[i]);
      Independent(i).Order = kOrderFixed;
    }
    // The blocks must be rebuilt once the independent variables are out of the order, or the
    // solver would still treat them as unknowns.
    BlockAllProgramUnits();
  }
  Model.CurrentProgramUnit = main;

  const int32_t n = MinMaxRun.Count;
  bool stopped = false;
  bool searched = false;
  if (Err.CalcErrorCode <= 0 && n >= 1 &&
      MinMaxSetup.Variable >= 1 && MinMaxSetup.Variable <= main->VariableCount()) {
    searched = true;
    for (;;) {
      ClearError();
      Err.CancelRequested = false;
      if (n == 1) {
        TVariableRecord& v = Independent(0);
        // Unclamped, this is the scale against which StepConverged measures the one-variable
        // search.
        MinMaxRun.FirstGuess = v.Guess;
        SearchOneVariable(v.Lower, v.Upper, std::min(std::max(v.Guess, v.Lower), v.Upper));
      } else {
        if (MinMaxSetup.Algorithm == 2)
          VariableMetricSearch(n);
        else
          DirectSearch(n);
        // Multiplying by Sign again undoes the sign change, as it is 1 or -1.
        if (MinMaxRun.Best != EmptyValue)
          main->Variable(MinMaxSetup.Variable).Value = MinMaxRun.Best * MinMaxRun.Sign;
      }
      if (Err.CalcErrorCode != kErrEvaluationLimit) break;
      if (!AskMoreCalls()) {
        stopped = true;
        break;
      }
      // The new attempt starts from the guesses with no best point, but the call count runs on:
      // after 101 calls with the limit raised from 100 to 200, about 99 remain.
      MinMaxRun.Best = EmptyValue;
      for (int32_t i = 0; i < n; ++i) Independent(i).Value = Independent(i).Guess;
    }
  }
  // A failed table run stores nothing: its table stops.
  if (searched && !inTable && Err.CalcErrorCode > 0) ShowBestAfterFailure(n);
  if (stopped) {
    // The search stopped between points: the model shows the best one.
    const int32_t calls = MinMaxRun.Calls;
    // Lifted for the solve at the best point and set again below, so that MinMaxStep still sees
    // that the search was stopped.
    Err.CancelRequested = false;
    bool solvedAtBest = false;
    if (MinMaxRun.Best != EmptyValue) {
      for (int32_t i = 0; i < n; ++i) Independent(i).Value = Clamped(i, MinMaxRun.BestPoint[i]);
      Model.CurrentProgramUnit = main;
      if (main->UnknownCount() > 0) SolveProgramUnit();
      if (Err.CalcErrorCode == kErrIterationLimit) ClearError();
      solvedAtBest = Err.CalcErrorCode <= 0;
    }
    MinMaxRun.Calls = calls;
    Progress.FunctionCalls = calls;
    Err.CancelRequested = true;
    // Nobody chose to stop there: the point is no optimum, and is shown as
    // the best one reached beside the reason.
    if (NobodyToAnswer()) {
      Err.CancelRequested = false;
      // The search ran out of calls, not an equation: none is shown.
      main->LastEquation = nullptr;
      SetError(kErrMinMaxCallLimit, std::to_string(MinMaxSetup.MaxIterations));
      MinMaxRun.FailedAtBest = solvedAtBest;
      MinMaxRun.FailedAlone = !solvedAtBest;
    }
  }
  if (!inTable) {
    if (Err.CalcErrorCode <= 0 && !Err.CancelRequested) {
      if (ResidualTooLarge()) BeepOnce();
      CompleteProgress();
    }
    ReleaseProgressWindow();
  }
  FreeIncidenceLists();
  main->UnknownOrder = savedOrder;
  for (std::size_t k = 0; k < savedOrder.size(); ++k)
    main->Variable(savedOrder[k]).Order = savedStates[k];
  for (int32_t i = 0; i < n; ++i) Independent(i).Order = independentStates[i];
  // The count is tested again because the solves made for a gradient are not checked against the
  // limit when they happen.
  Solver.SolutionConverged =
      Err.CalcErrorCode <= 0 && MinMaxRun.Calls <= MinMaxSetup.MaxIterations;
  Model.CurrentProgramUnit = main;
}

namespace {

// A stored setup that names no objective or no independent variable would
// search nothing and present the guesses as an optimum.
bool SetupReady() {
  const TProgramUnit* main = Model.MainProgramUnit;
  return main && SetupIndependentCount() >= 1 && MinMaxSetup.Variable >= 1 &&
         MinMaxSetup.Variable <= main->VariableCount();
}

// A macro line's choices, taken as the dialog's OK takes its lists: the
// names are those of the model just compiled, and as many independent
// variables as degrees of freedom are needed.
bool TakeMinMaxLine() {
  TProgramUnit* main = Model.MainProgramUnit;
  Model.CurrentProgramUnit = main;
  // Returns 0 for an unknown name, with the error already set.
  const auto indexOf = [](const std::string& name) {
    const int32_t index = FindVariableIndex(name);
    if (index <= 0) SetError(kMsgNoSuchVariable, name);
    return static_cast<int16_t>(std::max(index, 0));
  };
  const int16_t objective = indexOf(MinMaxLine.Objective);
  if (objective == 0) return false;
  std::array<int16_t, kMaxIndependent> independent{};
  const std::size_t count = std::min<std::size_t>(MinMaxLine.Independents.size(), kMaxIndependent);
  for (std::size_t i = 0; i < count; ++i)
    if ((independent[i] = indexOf(MinMaxLine.Independents[i])) == 0) return false;
  // Compares the full number of names, not the shortened count, so a line with more names than the
  // setup can hold is refused here. The freedom check has already kept the degrees of freedom
  // within that size.
  if (static_cast<int32_t>(MinMaxLine.Independents.size()) != Solver.DegreesOfFreedom) {
    Err.CalcErrorCode = kErrComposed;
    Err.CalcErrorText = SelectIndependentText(Solver.DegreesOfFreedom);
    return false;
  }
  // The setup is written after the checks have passed, so a refused line leaves the stored one as
  // it was.
  MinMaxSetup.Maximize = MinMaxLine.Maximize;
  MinMaxSetup.Variable = objective;
  MinMaxSetup.Independent = independent;
  return true;
}

}  // namespace

// Builds the macro text for the stored choices, such as "MAXIMIZE eta P_2 T_3": the objective
// comes first, then the independent variables. Empty when no valid objective is stored.
std::string MinMaxMacroLine() {
  const TProgramUnit* main = Model.MainProgramUnit;
  if (!main || MinMaxSetup.Variable < 1 || MinMaxSetup.Variable > main->VariableCount()) return {};
  std::string line = MinMaxSetup.Maximize ? "MAXIMIZE " : "MINIMIZE ";
  line += main->Variable(MinMaxSetup.Variable).Name;
  for (int32_t i = 0; i < SetupIndependentCount(); ++i) {
    const int16_t index = MinMaxSetup.Independent[i];
    if (index >= 1 && index <= main->VariableCount()) line += " " + main->Variable(index).Name;
  }
  return line;
}

std::string SelectIndependentText(int32_t count) {
  return "Select " + std::to_string(count) + " independent variable" + (count > 1 ? "s" : "");
}

// Entry point of the optimisation step. A table run goes straight to the search, since its setup
// must already be complete. The result is false when no search was started; true does not mean
// that the search succeeded, which Err and SolutionConverged tell.
bool MinMaxStep() {
  if (Solver.CurrentTableRun >= 1) {
    RunMinMax();
    return true;
  }
  // A macro line stands for the dialog; without either the stored setup
  // is used.
  const auto choose = [] {
    if (MinMaxLine.Given) return TakeMinMaxLine() && ValidateBounds();
    if (!MinMaxHooks.Dialog) return ValidateBounds();
    if (!MinMaxHooks.Dialog(false)) return false;
    // Recorded as soon as the dialog is answered: the questions that follow
    // the optimisation (results files) may be dismissed without losing it.
    if (Automation.MacroRecording && SetupReady()) RecordMacroLine(MinMaxMacroLine());
    return true;
  };
  // The order matters: the freedom check supplies the count the choices are held against, and
  // SetupReady looks at the setup after it has been chosen.
  const bool go = CheckMinMaxFreedom(false) && choose() && SetupReady();
  // A user who dismisses the dialog needs no message, but an unattended run or a macro line must
  // not end without an error.
  if (!go && Err.CalcErrorCode <= 0 && (NobodyToAnswer() || MinMaxLine.Given))
    SetError(kMsgSetBounds);
  if (!go) {
    // Nothing was solved: the values are guesses, not a solution.
    Compile.SolutionAvailable = false;
    Solver.SolutionConverged = false;
    Solver.MinMaxMode = Solver.MinMaxMode && Err.CalcErrorCode <= 0;
    return false;
  }
  RunMinMax();
  // Once the best point is shown, a stop by the user is finished business; left set, the mark
  // would cancel what follows.
  if (Err.CancelRequested && Err.CalcErrorCode <= 0) Err.CancelRequested = false;
  return true;
}

}  // namespace kyv
