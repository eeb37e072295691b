// Trust-region iteration of one block, the way Powell's hybrid method takes
// its steps: each step is a dogleg between the Newton step and the steepest
// descent of the weighted sum of squared residuals, no longer (in scaled
// variables) than the region, and a trial point is taken by how much of the
// reduction the linear model promised it gives.
//
// Neither the side an equation is written on nor a factor on it changes a
// step: each row is weighted by the size of its sides and terms where the
// pass starts, and each unknown scaled by the length of its weighted column.
// A limit shortens the whole step so that it stops short of the limit: a
// move clamped variable by variable left an unknown at its limit, where
// the rows it entered could lose their columns (a pressure at 0 in a loop
// of pipes whose rows hold its square).

#include "solver/trust_region.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "core/errors.h"
#include "core/kyv_types.h"
#include "core/message_ids.h"
#include "core/stop_criteria.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "model/variable_record.h"
#include "model/warnings.h"
#include "solver/block_partition.h"
#include "solver/evaluation.h"
#include "solver/newton.h"
#include "solver/progress.h"
#include "solver/sparse_lu.h"

namespace kyv {

namespace {

// The first region is this many times the length of the scaled unknowns.
constexpr Extended kFirstRegionFactor = 100;
// A trial is taken where it reduces the sum of squares by at least this
// fraction of the reduction the linear model predicts.
constexpr Extended kTakenRatio = 1E-4L;
// Below this ratio the region shrinks; within this of 1 it grows.
constexpr Extended kPoorRatio = 0.1L;
constexpr Extended kGoodRatio = 0.5L;
// A step that would carry an unknown this far or further into the room
// before its limit is shortened to end there.
constexpr Extended kShortOfLimit = 0.9L;
// An unknown whose limit would cut the move to less than this share of
// itself keeps its value instead.
constexpr Extended kHeldBelow = 0.1L;
// The pass gives up after this many steps in a row that each gained less
// than 1/1000 of the sum of squares, or this many failed trials in a row.
constexpr int32_t kSlowSteps = 10;
constexpr Extended kSlowGain = 1E-3L;
constexpr int32_t kFailedTrials = 60;
// The smallest value a row's term is taken at.
constexpr Extended kTermFloor = 1;

// An entry of the block's Jacobian, its row and column counted from the
// block's first position, its value weighted by its row's weight.
struct TEntry {
  int32_t Row;
  int32_t Column;
  Extended Value;
};

Extended SumOfSquares(const std::vector<Extended>& v) {
  Extended sum = 0;
  for (const Extended x : v) sum += x * x;
  return sum;
}

Extended Length(const std::vector<Extended>& v) { return std::sqrt(SumOfSquares(v)); }

// The length of v with each item times its scale.
Extended ScaledLength(const std::vector<Extended>& v, const std::vector<Extended>& scale) {
  Extended sum = 0;
  for (std::size_t i = 0; i < v.size(); ++i) sum += (scale[i] * v[i]) * (scale[i] * v[i]);
  return std::sqrt(sum);
}

class TRegionPass {
 public:
  explicit TRegionPass(int32_t block)
      : block_(block),
        first_(Blocks.BlockFirst),
        size_(static_cast<std::size_t>(std::max(Blocks.BlockLast - Blocks.BlockFirst + 1, 0))),
        weight_(size_, 1),
        scale_(size_, 0),
        raw_(size_),
        residual_(size_),
        trial_(size_),
        trialRaw_(size_),
        newton_(size_),
        gradient_(size_),
        direction_(size_),
        move_(size_),
        base_(size_),
        variable_(size_) {}

  void Run();

 private:
  bool Failed() const { return Err.CalcErrorCode > 0; }
  bool ReadResiduals(std::vector<Extended>& raw, std::vector<Extended>& weighted) const;
  void WeighRows();
  bool TakeJacobian(bool firstJacobian);
  bool TakeNewtonStep();
  void DoglegMove(Extended delta);
  bool ShortenForLimits();
  Extended PredictedReduction(Extended fnorm);
  // The unknowns at the current point moved by move_, or not moved.
  void SetValues(bool moved) const;

  int32_t block_;
  int32_t first_;
  std::size_t size_;
  std::vector<Extended> weight_;    // by row
  std::vector<Extended> scale_;     // by column: its weighted column's largest length
  std::vector<Extended> raw_;       // by row: the residuals at the current point
  std::vector<Extended> residual_;  // by row: weighted
  std::vector<Extended> trial_;     // by row: weighted, at the trial point
  std::vector<Extended> trialRaw_;  // by row: at the trial point
  std::vector<TEntry> jacobian_;    // weighted
  std::vector<Extended> newton_;    // by column: the Newton step, J^-1 f
  std::vector<Extended> gradient_;  // by column: J^T F of the weighted rows
  std::vector<Extended> direction_;
  std::vector<Extended> move_;  // by column: the trial's move
  std::vector<Extended> base_;  // by column: the values at the current point
  std::vector<int32_t> variable_;
  bool hasNewton_ = false;
  bool wholeNewton_ = false;  // the move is the Newton step, uncut
};

bool TRegionPass::ReadResiduals(std::vector<Extended>& raw, std::vector<Extended>& weighted) const {
  for (std::size_t r = 0; r < size_; ++r) {
    const TEquationRecord* e = Blocks.RowEquation(first_ + static_cast<int32_t>(r));
    if (!e || !std::isfinite(e->Residual)) return false;
    raw[r] = e->Residual;
    weighted[r] = weight_[r] * e->Residual;
  }
  return true;
}

// Each row's weight, fixed for the pass: 1 over the largest of its two
// sides and its terms at the start, each term its derivative times its
// unknown's value, or times 1 where the value is smaller, as a side at 0 is
// measured against 1. Rows that all stand at 0 where the pass starts (a
// chain from guesses of 0) are then weighed by what a move of their
// unknowns changes in them: weighed by values that small, they drowned the
// one row that held the chain's end.
void TRegionPass::WeighRows() {
  for (std::size_t r = 0; r < size_; ++r) {
    const int32_t row = first_ + static_cast<int32_t>(r);
    Extended terms = 0;
    for (int32_t e = Blocks.RowHead[row]; e != kNoEntry; e = Blocks.Node(e).NextInRow) {
      const TIncidenceNode& node = Blocks.Node(e);
      const int32_t c = node.Column - first_;
      if (Blocks.IsFillIn(e) || c < 0 || static_cast<std::size_t>(c) >= size_) continue;
      terms += std::fabs(node.Value) *
               std::max(std::fabs(base_[static_cast<std::size_t>(c)]), kTermFloor);
    }
    const TEquationRecord* e = Blocks.RowEquation(row);
    // The larger side: written either way round, or with a factor on both,
    // the same against the residual.
    const Extended size = std::max(e ? e->LargerSideSize() : 0, terms);
    weight_[r] = size > kRelativeScaleFloor && std::isfinite(size) ? 1 / size : 1;
    residual_[r] = weight_[r] * raw_[r];
  }
}

// The Jacobian just formed, weighted, with the columns' scales and the
// gradient of half the weighted sum of squares.
bool TRegionPass::TakeJacobian(bool firstJacobian) {
  jacobian_.clear();
  std::fill(direction_.begin(), direction_.end(), 0);
  std::fill(gradient_.begin(), gradient_.end(), 0);
  for (std::size_t r = 0; r < size_; ++r) {
    const int32_t row = first_ + static_cast<int32_t>(r);
    for (int32_t e = Blocks.RowHead[row]; e != kNoEntry; e = Blocks.Node(e).NextInRow) {
      if (Blocks.IsFillIn(e)) continue;
      const TIncidenceNode& node = Blocks.Node(e);
      const int32_t c = node.Column - first_;
      if (c < 0 || static_cast<std::size_t>(c) >= size_) continue;
      const Extended value = weight_[r] * node.Value;
      if (!std::isfinite(value)) return false;
      jacobian_.push_back({static_cast<int32_t>(r), c, value});
      direction_[static_cast<std::size_t>(c)] += value * value;
      gradient_[static_cast<std::size_t>(c)] += value * residual_[r];
    }
  }
  // A column's scale never falls: a column that shrinks near a turning
  // point would otherwise let its unknown take ever longer moves.
  for (std::size_t c = 0; c < size_; ++c) {
    const Extended length = std::sqrt(direction_[c]);
    scale_[c] = firstJacobian ? (length > 0 ? length : 1) : std::max(scale_[c], length);
  }
  return true;
}

// The Newton step from the sparse LU; none where the Jacobian is singular,
// where the steps go down the gradient alone. False on any other failure.
bool TRegionPass::TakeNewtonStep() {
  for (std::size_t r = 0; r < size_; ++r) Newton.Step[first_ + static_cast<int32_t>(r)] = raw_[r];
  {
    TErrorProbe probe;
    NewtonStep();
    hasNewton_ = !Failed();
    if (Failed() && Err.CalcErrorCode != kErrSingular) probe.Keep();
  }
  if (Failed()) return false;
  for (std::size_t c = 0; c < size_ && hasNewton_; ++c) {
    newton_[c] = Newton.Step[first_ + static_cast<int32_t>(c)];
    hasNewton_ = std::isfinite(newton_[c]);
  }
  return true;
}

// Powell's dogleg within the region `delta` (in scaled unknowns): the
// Newton step where it fits, else the point on the path from the gradient's
// minimiser to the Newton step where the path leaves the region.
void TRegionPass::DoglegMove(Extended delta) {
  wholeNewton_ = false;
  Extended qnorm = 0;
  if (hasNewton_) {
    qnorm = ScaledLength(newton_, scale_);
    if (qnorm <= delta) {
      for (std::size_t c = 0; c < size_; ++c) move_[c] = -newton_[c];
      wholeNewton_ = true;
      return;
    }
  }
  Extended gnorm = 0;
  for (std::size_t c = 0; c < size_; ++c)
    gnorm += (gradient_[c] / scale_[c]) * (gradient_[c] / scale_[c]);
  gnorm = std::sqrt(gnorm);
  if (!(gnorm > 0)) {
    const Extended alpha = hasNewton_ ? delta / qnorm : 0;
    for (std::size_t c = 0; c < size_; ++c) move_[c] = -alpha * newton_[c];
    return;
  }
  // The steepest descent in scaled unknowns, and how far along it the
  // linear model's minimum lies.
  for (std::size_t c = 0; c < size_; ++c)
    direction_[c] = gradient_[c] / scale_[c] / gnorm / scale_[c];
  std::fill(trial_.begin(), trial_.end(), 0);
  for (const TEntry& entry : jacobian_)
    trial_[static_cast<std::size_t>(entry.Row)] +=
        entry.Value * direction_[static_cast<std::size_t>(entry.Column)];
  const Extended curvature = Length(trial_);
  const Extended sgnorm = curvature > 0 ? gnorm / curvature / curvature : delta;
  if (!hasNewton_) {
    const Extended along = std::min(sgnorm, delta);
    for (std::size_t c = 0; c < size_; ++c) move_[c] = -along * direction_[c];
    return;
  }
  Extended alpha = 0;
  if (sgnorm < delta) {
    const Extended bnorm = Length(residual_);
    const Extended dq = delta / qnorm;
    const Extended sd = sgnorm / delta;
    Extended temp = (bnorm / gnorm) * (bnorm / qnorm) * sd;
    temp =
        temp - dq * sd * sd + std::sqrt((temp - dq) * (temp - dq) + (1 - dq * dq) * (1 - sd * sd));
    alpha = dq * (1 - sd * sd) / temp;
  }
  const Extended along = (1 - alpha) * std::min(sgnorm, delta);
  for (std::size_t c = 0; c < size_; ++c) move_[c] = -(along * direction_[c] + alpha * newton_[c]);
}

// Shortens the whole move so that no unknown reaches a limit. An unknown
// that only a much shorter move keeps off its limit, or that stands at one
// already, keeps its value in this move: shortened for it, the whole move
// came to nothing, step after step. True where the move was cut.
bool TRegionPass::ShortenForLimits() {
  Extended fraction = 1;
  bool cut = false;
  for (std::size_t c = 0; c < size_; ++c) {
    const Extended m = move_[c];
    Extended lower = 0, upper = 0;
    if (m == 0 || !VariableLimits(variable_[c], lower, upper)) continue;
    const Extended room = m < 0 ? base_[c] - lower : upper - base_[c];
    const Extended allowed = kShortOfLimit * room / std::fabs(m);
    if (!(allowed >= kHeldBelow)) {
      move_[c] = 0;
      cut = true;
    } else if (allowed < fraction) {
      fraction = allowed;
    }
  }
  if (fraction < 1) {
    for (Extended& m : move_) m *= fraction;
    cut = true;
  }
  return cut;
}

// 1 - (|F + J m| / |F|)^2: the share of the weighted sum of squares the
// linear model expects the move to remove.
Extended TRegionPass::PredictedReduction(Extended fnorm) {
  trial_ = residual_;
  for (const TEntry& entry : jacobian_)
    trial_[static_cast<std::size_t>(entry.Row)] +=
        entry.Value * move_[static_cast<std::size_t>(entry.Column)];
  const Extended linear = Length(trial_);
  return linear < fnorm ? 1 - (linear / fnorm) * (linear / fnorm) : 0;
}

void TRegionPass::SetValues(bool moved) const {
  TProgramUnit& unit = *Model.CurrentProgramUnit;
  for (std::size_t c = 0; c < size_; ++c)
    unit.Variable(variable_[c]).Value = moved ? base_[c] + move_[c] : base_[c];
}

void TRegionPass::Run() {
  Newton.CurrentBlockNumber = block_;
  Newton.BlockConverged = false;
  Newton.IterationCount = 0;
  ComputeBlockResiduals(false);
  if (Failed()) return;
  const auto warningsMark = static_cast<int32_t>(Warnings.Lines.size());
  Newton.BlockNumber = block_;
  Newton.LargestChange = 0;
  TProgramUnit& unit = *Model.CurrentProgramUnit;
  for (std::size_t c = 0; c < size_; ++c) {
    variable_[c] = Blocks.ColumnVariable(first_ + static_cast<int32_t>(c));
    if (variable_[c] < 1 || variable_[c] > unit.VariableCount()) return;
    base_[c] = unit.Variable(variable_[c]).Value;
  }
  if (!ReadResiduals(raw_, residual_)) return;

  Extended delta = 0;
  Extended fnorm = 0;
  int32_t slowSteps = 0;
  int32_t successes = 0;
  bool gaveUp = false;
  while (!gaveUp && !Err.CancelRequested && !Failed() &&
         Newton.IterationCount <= StopCriteria.MaxIterations && !Newton.BlockConverged &&
         !SolveTimeExceeded()) {
    const bool firstJacobian = Newton.IterationCount == 0;
    ++Newton.IterationCount;
    ++Newton.TotalIterations;
    FormBlockJacobian();
    if (Failed()) return;
    // The stop below judges a row at 0 against its terms where the latest
    // Jacobian was taken, as the Newton passes' stop does.
    MeasureZeroSideSizes();
    if (firstJacobian) {
      WeighRows();
      fnorm = Length(residual_);
    }
    if (!TakeJacobian(firstJacobian) || !TakeNewtonStep()) return;
    if (firstJacobian) {
      const Extended xnorm = ScaledLength(base_, scale_);
      delta = xnorm > 0 ? kFirstRegionFactor * xnorm : kFirstRegionFactor;
    }
    // Trials at this Jacobian until one is taken.
    const Extended largestHere = Newton.LargestResidual;
    int32_t failedTrials = 0;
    bool cut = false;
    for (;;) {
      AbortIfCancelled();
      if (Err.CancelRequested) return;
      DoglegMove(delta);
      cut = ShortenForLimits();
      const Extended pnorm = ScaledLength(move_, scale_);
      if (firstJacobian) delta = std::min(delta, pnorm);
      if (!(pnorm > 0) || ++failedTrials > kFailedTrials) {
        gaveUp = true;
        break;
      }
      const Extended predicted = PredictedReduction(fnorm);
      SetValues(true);
      bool evaluated = false;
      {
        // A point the equations cannot be evaluated at is a failed trial.
        TErrorProbe probe;
        ComputeBlockResiduals(false);
        evaluated = !Failed() && ReadResiduals(trialRaw_, trial_);
      }
      if (Err.CancelRequested) return;
      const Extended fnorm1 = evaluated ? Length(trial_) : 0;
      const Extended actual =
          evaluated && fnorm1 < fnorm ? 1 - (fnorm1 / fnorm) * (fnorm1 / fnorm) : -1;
      const Extended ratio = predicted > 0 ? actual / predicted : 0;
      if (ratio < kPoorRatio) {
        // From the move's own length: a move a limit cut short, or a
        // Newton step well inside the region, would otherwise be tried
        // again unchanged.
        delta = kGoodRatio * std::min(delta, pnorm);
        successes = 0;
      } else {
        ++successes;
        if (ratio >= kGoodRatio || successes > 1) delta = std::max(delta, pnorm / kGoodRatio);
        // A move a limit cut short says nothing of the region's size.
        if (std::fabs(ratio - 1) <= kPoorRatio && !cut) delta = pnorm / kGoodRatio;
      }
      if (ratio >= kTakenRatio) {
        slowSteps = actual >= kSlowGain ? 0 : slowSteps + 1;
        fnorm = fnorm1;
        Newton.LargestChange = 0;
        for (std::size_t c = 0; c < size_; ++c) {
          base_[c] += move_[c];
          Newton.LargestChange = std::max(Newton.LargestChange, std::fabs(move_[c]));
        }
        SetValues(false);
        residual_.swap(trial_);
        raw_.swap(trialRaw_);
        break;
      }
      SetValues(false);
      Newton.LargestResidual = largestHere;
    }
    if (gaveUp) break;
    // A point reached down the gradient of a singular Jacobian is one of
    // many the equations allow (`p + q = 4`, `2*p + 2*q = 8`): the block
    // keeps the singular failure of its first pass.
    Newton.BlockConverged =
        hasNewton_ && (BlockResidualsHold() || (wholeNewton_ && !cut && BlockStepsStopped()));
    if (!Newton.BlockConverged) ClearWarningsAfter(warningsMark);
    gaveUp = slowSteps >= kSlowSteps || (!hasNewton_ && BlockResidualsHold());
  }
  if (Newton.BlockConverged) Solver.SolutionConverged = true;
}

}  // namespace

void IterateBlockInTrustRegion(int32_t block) {
  try {
    TRegionPass pass(block);
    pass.Run();
  } catch (const std::bad_alloc&) {
    // Without room for the pass the block keeps the failure of its first.
    Newton.BlockConverged = false;
  }
}

}  // namespace kyv
