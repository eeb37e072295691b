// The linear step of Newton's method: J d = r for the current block, with J
// in the block's incidence entries and r in Newton.Step. The factorisation
// is sparse Gaussian elimination in place on the incidence lists: rows are
// taken by their number of remaining entries, the pivot within a row by
// magnitude and column density, and new nonzeros become new entries.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/kyv_types.h"
#include "core/message_ids.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "solver/block_partition.h"
#include "solver/newton.h"

namespace kyv {

// Relative to the row's largest magnitude, the smallest entry taken as pivot.
inline constexpr Extended kPivotThreshold = 0.1L;
inline constexpr Extended kNearlySingularPivot = 1E-35L;

struct TSparseLuState {
  // Left by each factorisation: the magnitude of the last pivot and the block.
  Extended LastPivotMagnitude = 0;
  int32_t LastPivotBlock = 0;
  // Entries created by the factorisations since the lists were built.
  int64_t FillIns = 0;
  // Permutations over the block's positions (0: not yet given a step).
  std::vector<int32_t> RowToStep;
  std::vector<int32_t> StepToRow;
  std::vector<int32_t> ColumnToStep;
  std::vector<int32_t> StepToColumn;
  // When set, every factorisation appends the row and column of each pivot
  // it takes: tests compare pivot sequences across changes of the code.
  std::vector<int32_t>* PivotTrace = nullptr;
};

extern TSparseLuState SparseLu;

// Shared with the ordered factorisation of large blocks (ordered_lu.h).
// The rounding of a row's residual, from its equation's sides. In line:
// every row of every factorisation takes it.
inline Extended EquationRoundoff(const TEquationRecord* equation) {
  return equation ? std::numeric_limits<Extended>::epsilon() *
                        (2 * std::fabs(equation->Scale) + std::fabs(equation->Residual))
                  : 0;
}
inline Extended RowRoundoff(int32_t row) { return EquationRoundoff(Blocks.RowEquation(row)); }
// Whether a pivot in `column` is no larger than the rounding `noise` of its
// row (scaled by the column's difference step) while the row's reduced
// residual `reduced` is well above it, and whether a value is what is left
// of terms of total size `magnitude` that cancelled: a pivot left so, in a
// row whose reduced residual was not, marks equations that contradict each
// other.
bool PivotWithinRoundoff(int32_t column, Extended pivot, Extended noise, Extended reduced);
// The difference step of the unknown in `column` at this Newton step, NaN
// where it has none (no pivot there is then within rounding).
inline Extended ColumnDifferenceStep(int32_t column) {
  const int32_t variable = Blocks.ColumnVariable(column);
  const TProgramUnit* unit = Model.CurrentProgramUnit;
  return variable && unit ? DifferenceStep(unit->Variable(variable).Value)
                          : std::numeric_limits<Extended>::quiet_NaN();
}
// PivotWithinRoundoff with the column's difference step at hand (false
// where it is NaN).
inline constexpr Extended kRoundoffMargin = 4;
inline bool PivotWithinRoundoffAt(Extended step, Extended pivot, Extended noise,
                                  Extended reduced) {
  const Extended margin = kRoundoffMargin * noise;
  if (!(margin > 0)) return false;
  return std::fabs(pivot) * step <= margin && std::fabs(reduced) > margin;
}
// No step DifferenceStep gives is smaller: 1E-5 near zero, beyond it 1E-5
// of the value, rounded, which is above 1E-10.
inline constexpr Extended kSmallestDifferenceStep = 5E-11L;
// Whether PivotWithinRoundoffAt is false at every difference step: nearly
// every pivot is that far beyond its row's rounding, and then its column's
// step, read through the variable table (a cache miss in a large block),
// need not be looked up.
inline bool PivotBeyondRoundoffAtAnyStep(Extended pivot, Extended noise) {
  return std::fabs(pivot) * kSmallestDifferenceStep > kRoundoffMargin * noise;
}
bool LeftByCancellation(Extended value, Extended magnitude);
// Leaves 55 naming the equation at `step` (19 when it has none).
void ReportSingularStep(int32_t step);

// Factorises the current block and turns Newton.Step from residuals into
// corrections, by position. Leaves 55, 19 or 75 on failure.
void NewtonStep();
void FactorBlockJacobian();

}  // namespace kyv
