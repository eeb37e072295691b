// Newton iteration of the blocks of the main program: residuals from the
// interpreter, a Jacobian of one-sided differences in the incidence entries,
// the sparse LU step (solver/sparse_lu.h), every move clamped into the
// variable's limits, a damping that shortens steps which make the largest
// residual grow, and a random restart after a singular Jacobian.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/errors.h"
#include "core/kyv_types.h"
#include "core/message_ids.h"
#include "core/unset_vector.h"

namespace kyv {

struct TEquationRecord;

inline constexpr int32_t kHelpInconsistent = 362;

// What the solver takes from outside: a clock, a random source and the
// interpreter. Tests replace them to make a solve repeatable.
struct TSolverEnvironment {
  // Milliseconds of a monotonic clock, 64 bits wide so that a time limit
  // never meets a wrap.
  std::function<int64_t()> NowMs;
  // Uniform in [0, 1), for the randomised retries and restarts.
  std::function<Extended()> Uniform;
  // Runs one equation: returns its residual and leaves its relative
  // residual in the record.
  std::function<Extended(TEquationRecord&)> Evaluate;
};

extern TSolverEnvironment SolverEnvironment;

// The steady clock, a fixed-seed generator and the interpreter.
void ResetSolverEnvironment();
inline int64_t SolverNow() { return SolverEnvironment.NowMs(); }

// The random source as a block's pass found it, for the passes after it.
// It is kept at the first draw after the pass began: most blocks solve
// without a draw, and a copy of the generator (2.5 KB) for each of them was
// a cost of every small block's solve.
struct TUniformKeep {
  std::function<Extended()> Source;
  bool Kept = false;
  // An enclosing block's keep, also not kept yet.
  TUniformKeep* Outer = nullptr;
};
// The innermost keep not kept yet; none while no pass awaits its first draw.
extern TUniformKeep* UnkeptUniform;
void KeepUniformSource();

inline Extended SolverUniform() {
  if (UnkeptUniform) [[unlikely]]
    KeepUniformSource();
  return SolverEnvironment.Uniform();
}

// The working fields of the unit being solved; the progress window shows them.
struct TNewtonState {
  int32_t IterationCount = 0;    // of the block being solved
  Extended LargestResidual = 0;  // relative, signed, largest in magnitude
  Extended PreviousLargestResidual = 0;
  Extended LargestChange = 0;      // of a variable in the last step, absolute
  int32_t BlockNumber = 0;         // the block shown
  int32_t CurrentBlockNumber = 0;  // the block SolveBlock works on
  bool BlockConverged = false;
  bool Clamped = false;  // a move of this step met a limit
  // By position: residuals before a Newton step, the correction after it,
  // and the move actually made after the move.
  std::vector<Extended> Step;
  // By position: the values before the Newton move and the whole Newton
  // step before limits, from which the damping takes its shorter steps. Left unset when sized: the
  // move writes every entry of its block before the damping reads it.
  TUnsetVector<Extended> BaseValue;
  TUnsetVector<Extended> FullMove;
  // By row position: the size of each equation's larger side at the point
  // the step leaves, against which the damping judges the trial points.
  TUnsetVector<Extended> BaseScale;
  // By row position, for the passes that judge each row relative to one of
  // its sides (SolveBlock's second and third): the side, chosen at the
  // pass's start.
  TUnsetVector<uint8_t> JudgedSide;
  // By position: the values the block's unknowns had when its solve began,
  // from which a block the iteration left unsolved is solved once more.
  TUnsetVector<Extended> StartValue;
  // Counts over the last SolveProgramUnit, for benchmarks and reports.
  int64_t TotalIterations = 0;
  int64_t DampingRetries = 0;
};

extern TNewtonState Newton;

// EvaluateEquation with floating-point faults turned into messages 317
// (invalid operation), 318 (division by zero) and 319 (overflow); the
// result is then 1.0.
Extended EvaluateEquationSafe(TEquationRecord& equation, int32_t mode);

// True while SolverEnvironment.Evaluate is the interpreter installed at
// start-up, the one the direct forms (solver/direct_form.h) stand in for.
bool StockEvaluatorInstalled();
// Drops the blocks' direct forms kept across the solves of one set of
// incidence lists (a table's runs, Min/Max): called when the lists go.
void ForgetKeptDirectRows();
// A variable's limits, refreshed from the variables they follow; false for
// a string variable, which has none.
bool VariableLimits(int32_t variable, Extended& lower, Extended& upper);
// Clamps a value into a variable's limits (refreshed from linked variables)
// with a margin of 1E-100; a string variable is never clamped.
void ClampToVariableLimits(int32_t variable, Extended& value, bool& moved);

// Solves the current unit (the main program) block by block. Leaves 0, 26,
// 50, 51, 55, 19, 322, 57, 58, 75 or an evaluation error in CalcErrorCode.
void SolveProgramUnit();
// Solves blocks first..last in order; -1 and 32766 mean all.
void SolveBlockRange(int32_t first, int32_t last);
// A block of one equation whose unknown stands alone on one side takes the
// other side's value from one evaluation, and one whose unknown enters
// linearly the root of its straight line, counted as one iteration; every
// other block, and one whose value these cannot give, is iterated.
void SolveBlock(int32_t block);

void ComputeBlockResiduals(bool store);
void FormBlockJacobian();
Extended DifferenceQuotient(int32_t variable, TEquationRecord& equation);
// The size of the step DifferenceQuotient takes from `value` (before limits).
// In line: the pivot tests of the factorisations take it for their columns.
inline constexpr Extended kDifferenceSmallValue = 1E-5L;
inline constexpr Extended kDifferenceRelativeStep = 1.00001L;
inline Extended DifferenceStep(Extended value) {
  return std::fabs(value) <= kDifferenceSmallValue
             ? kDifferenceSmallValue
             : std::fabs(value * kDifferenceRelativeStep - value);
}
// What the residual of an equation with a side at 0 is measured against when
// its unknowns are judged found (TEquationRecord::ZeroSideSize): a share of
// the size of its terms, each derivative times its variable's value, at the
// latest point the derivatives were taken, whatever that size. An equation
// with both sides non-zero is measured against its right side, which a
// factor on the equation scales with it; the terms do the same for a side at
// 0. Measured against 1 alone, a factor of 1E-6 on the equation let a point
// far from its root pass (a stencil times its step squared stopped after
// one Newton step), and one of 1E6 asked for more digits than the
// arithmetic holds; against 1 where the terms lay between 1E4 and 1E9, the
// factor still decided how many digits a row was asked for. Against the
// terms whole, a sum of many large terms that cancel stopped 1E-6 short of
// its root: the share asks some 1E-10 of the terms, well above the rounding
// of their sum (1E-15 of it).
// A variable at 0 (a root where the equation's variables vanish) counts at
// the size of the derivatives' own step, so that such a root is not asked
// for more digits than its neighbours.
inline constexpr Extended kZeroSideTermsShare = 1E-4L;
inline Extended ZeroSideSize(Extended terms, Extended slopes) {
  const Extended share = kZeroSideTermsShare * std::max(terms, slopes * kDifferenceSmallValue);
  return share > 0 && std::isfinite(share) ? share : 1;
}
// Keeps the size in the equation's record.
void NoteZeroSideSize(TEquationRecord& equation, Extended terms, Extended slopes);
// The ZeroSideSize of the rows with a side at 0, from the Jacobian just
// formed (not yet factorised) and the values it was formed at.
void MeasureZeroSideSizes();
// The block's stop after a step: every row holds, each measured as the
// end-of-run check measures it (the largest relative residual alone
// measures a row with a side at 0 against 1), or its variables stopped
// moving after the first few iterations.
bool BlockResidualsHold();
bool BlockStepsStopped();
// The solve has run longer than the stop criteria allow.
bool SolveTimeExceeded();
// Clamps the variable's new value and records new - old as the move at position i.
void MoveVariable(int32_t position, int32_t variable, Extended old);
void DampStep();
void RestartBlockFromGuesses();
void ReportBlockInconsistency();
// The largest relative residual of all the unit's equations, into Newton.LargestResidual.
void FindLargestResidual();

}  // namespace kyv
