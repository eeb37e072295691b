// The sparse LU factorisation and solve of a block's Jacobian for Newton's
// step.

#include "solver/sparse_lu.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/errors.h"
#include "core/memory.h"
#include "core/options.h"
#include "model/program_units.h"
#include "model/warnings.h"
#include "solver/block_partition.h"
#include "solver/newton.h"
#include "solver/ordered_lu.h"
#include "solver/progress.h"
#include "solver/solver_services.h"

namespace kyv {

TSparseLuState SparseLu;

namespace {

// The factorisation works on a copy of the block's chains laid out in
// arrays: one per row and one per column, each holding its chain in reverse
// order, so that putting an entry at the head of a chain is an append. The
// chains' orders decide every tie of the pivot choice and the order of the
// fill-ins, and the copy keeps them exactly; the arrays only keep the
// elimination from chasing pointers across the whole entry pool.
struct TRowEntry {
  int32_t Column;
  int32_t Node;  // the incidence entry, kNoEntry for a fill-in of this factorisation
  Extended Value;
};

struct TColumnEntry {
  int32_t Row;
  int32_t Index;  // in the row's array
};

// Grown to the largest block met and then reused, so that a Newton step
// allocates nothing once the first has run (beyond new fill-ins).
struct TLuWork {
  std::vector<std::vector<TRowEntry>> Rows;
  std::vector<std::vector<TColumnEntry>> Columns;
  // By row: the indices, in array order, of its entries in columns not yet
  // pivoted, and of some that were pivoted since the row was last walked;
  // a walk drops those, so no step walks a row's finished part again.
  std::vector<std::vector<int32_t>> Live;
  std::vector<int32_t> Where;       // by column: index in the pivot row, -1 absent
  std::vector<int32_t> Active;      // the pivot row's entries still to eliminate with
  std::vector<int32_t> HitBy;       // by pivot-row entry: the last row it updated
  std::vector<int32_t> BucketHead;  // first row of each remaining-entry count
  std::vector<int32_t> NextRow;
  std::vector<int32_t> PrevRow;
  std::vector<int32_t> RowCount;
  std::vector<int32_t> Added;       // fill-ins the last elimination step gave each row
  std::vector<int32_t> PivotIndex;  // by step: the pivot's index in its row's array
  std::vector<Extended> Permuted;
  // By row: the rounding of its own residual, and of its entries times each
  // column's step; with that of the rows subtracted from it.
  std::vector<Extended> OwnNoise;
  std::vector<Extended> Noise;
  std::vector<Extended> Reduced;    // by row: its residual as the elimination changes it
  int32_t LowestBucket = 0;
  int32_t HighestBucket = 0;
};

TLuWork Lu;

template <class T>
void Grow(std::vector<T>& v, std::size_t size) {
  if (v.size() < size) v.resize(size);
}

bool PrepareArrays(int32_t positions) {
  const auto size = static_cast<std::size_t>(positions) + 1;
  return WithMemoryGuard([&] {
    Grow(SparseLu.RowToStep, size);
    Grow(SparseLu.StepToRow, size);
    Grow(SparseLu.ColumnToStep, size);
    Grow(SparseLu.StepToColumn, size);
    Grow(Lu.Rows, size);
    Grow(Lu.Columns, size);
    Grow(Lu.Live, size);
    if (Lu.Where.size() < size) Lu.Where.resize(size, -1);
    Grow(Lu.BucketHead, size + 1);
    Grow(Lu.NextRow, size);
    Grow(Lu.PrevRow, size);
    Grow(Lu.RowCount, size);
    Grow(Lu.Added, size);
    Grow(Lu.PivotIndex, size);
    Grow(Lu.Permuted, size);
    Grow(Lu.OwnNoise, size);
    Grow(Lu.Noise, size);
    Grow(Lu.Reduced, size);
  });
}

void ReportAllocationFailure() {
  std::fill(Lu.Where.begin(), Lu.Where.end(), -1);
  if (!Solver.MinMaxMode) ReleaseProgressWindow();
}

// Copies the block's chains (ascending after the relink) into the arrays.
void CopyChains(int32_t first, int32_t last) {
  for (int32_t p = first; p <= last; ++p) {
    Lu.Rows[p].clear();
    Lu.Columns[p].clear();
    Lu.Live[p].clear();
  }
  for (int32_t r = first; r <= last; ++r) {
    auto& row = Lu.Rows[r];
    for (int32_t e = Blocks.RowHead[r]; e != kNoEntry; e = Blocks.Node(e).NextInRow) {
      const TIncidenceNode& node = Blocks.Node(e);
      row.push_back({node.Column, e, node.Value});
    }
    std::reverse(row.begin(), row.end());
    for (int32_t i = 0; i < static_cast<int32_t>(row.size()); ++i) Lu.Live[r].push_back(i);
  }
  // Rows from last to first give each column array its rows in descending
  // order, the reverse of the column chain.
  for (int32_t r = last; r >= first; --r) {
    const auto& row = Lu.Rows[r];
    for (int32_t i = static_cast<int32_t>(row.size()) - 1; i >= 0; --i)
      Lu.Columns[row[i].Column].push_back({r, i});
  }
}

// ---- Rows by their number of entries in columns not yet pivoted --------

void InsertRow(int32_t row, int32_t count) {
  Lu.RowCount[row] = count;
  Lu.PrevRow[row] = 0;
  Lu.NextRow[row] = Lu.BucketHead[count];
  if (Lu.BucketHead[count]) Lu.PrevRow[Lu.BucketHead[count]] = row;
  Lu.BucketHead[count] = row;
  Lu.LowestBucket = std::min(Lu.LowestBucket, count);
}

void RemoveRow(int32_t row) {
  const int32_t count = Lu.RowCount[row];
  if (Lu.PrevRow[row])
    Lu.NextRow[Lu.PrevRow[row]] = Lu.NextRow[row];
  else
    Lu.BucketHead[count] = Lu.NextRow[row];
  if (Lu.NextRow[row]) Lu.PrevRow[Lu.NextRow[row]] = Lu.PrevRow[row];
}

// The row at the head of the lowest non-empty bucket, taken out; 0 when none.
int32_t TakeSparsestRow() {
  while (Lu.LowestBucket <= Lu.HighestBucket && Lu.BucketHead[Lu.LowestBucket] == 0)
    ++Lu.LowestBucket;
  if (Lu.LowestBucket > Lu.HighestBucket) return 0;
  const int32_t row = Lu.BucketHead[Lu.LowestBucket];
  RemoveRow(row);
  return row;
}

// The row's live indices with those of pivoted columns dropped.
const std::vector<int32_t>& PruneLive(int32_t row) {
  auto& live = Lu.Live[row];
  const auto& entries = Lu.Rows[row];
  std::size_t kept = 0;
  for (const int32_t i : live)
    if (SparseLu.ColumnToStep[entries[i].Column] == 0) live[kept++] = i;
  live.resize(kept);
  return live;
}

int32_t RemainingEntries(int32_t row) {
  return std::min(static_cast<int32_t>(PruneLive(row).size()), Lu.HighestBucket);
}

// ---- Elimination ----------------------------------------------------------

// Among the row's entries in columns not yet pivoted: those within the
// threshold of the largest magnitude, and of these the one whose column holds
// fewest entries; the later entry of the chain wins a tie. -1 when the row
// has no entry left.
int32_t ChoosePivot(int32_t row) {
  const auto& entries = Lu.Rows[row];
  const auto& live = PruneLive(row);
  if (live.empty()) return -1;
  Extended largest = 0;
  for (const int32_t i : live) largest = std::max(largest, std::fabs(entries[i].Value));
  int32_t best = -1;
  std::size_t bestCount = 0;
  // Chain order is the arrays' reverse.
  for (auto it = live.rbegin(); it != live.rend(); ++it) {
    const int32_t i = *it;
    const TRowEntry& entry = entries[i];
    if (std::fabs(entry.Value) < kPivotThreshold * largest) continue;
    const std::size_t count = Lu.Columns[entry.Column].size();
    if (best < 0 || count <= bestCount) {
      best = i;
      bestCount = count;
    }
  }
  return best;
}

// Subtracts multiplier times the pivot row from `row`; the multiplier stays
// in the row's entry of the pivot column. A column the row lacks gets a new
// entry at the head of both chains, in the pivot row's chain order. The
// pivot row's remaining entries are scattered once per step (ScatterPivotRow).
void EliminateRow(int32_t row, int32_t pivotColumnIndex, int32_t pivotRow, Extended pivot) {
  auto& target = Lu.Rows[row];
  const auto& source = Lu.Rows[pivotRow];
  const Extended multiplier = target[pivotColumnIndex].Value / pivot;
  target[pivotColumnIndex].Value = multiplier;
  Lu.Noise[row] += std::fabs(multiplier) * Lu.OwnNoise[pivotRow];
  Lu.Reduced[row] -= multiplier * Lu.Reduced[pivotRow];
  auto& live = Lu.Live[row];
  std::size_t kept = 0;
  for (const int32_t i : live) {
    TRowEntry& entry = target[i];
    if (SparseLu.ColumnToStep[entry.Column] != 0) continue;
    live[kept++] = i;
    const int32_t w = Lu.Where[entry.Column];
    if (w < 0) continue;
    entry.Value -= multiplier * source[w].Value;
    Lu.HitBy[w] = row;
  }
  live.resize(kept);
  for (const int32_t i : Lu.Active) {
    if (Lu.HitBy[i] == row) continue;
    const int32_t c = source[i].Column;
    const auto index = static_cast<int32_t>(target.size());
    target.push_back({c, kNoEntry, Extended(0) - multiplier * source[i].Value});
    live.push_back(index);
    Lu.Columns[c].push_back({row, index});
    ++Lu.Added[row];
    ++SparseLu.FillIns;
  }
}

// The pivot row's entries in columns not yet pivoted, in chain order.
void ScatterPivotRow(int32_t pivotRow) {
  const auto& source = Lu.Rows[pivotRow];
  const auto& live = PruneLive(pivotRow);
  Lu.Active.clear();
  for (auto it = live.rbegin(); it != live.rend(); ++it) {
    const int32_t i = *it;
    Lu.Active.push_back(i);
    Lu.Where[source[i].Column] = i;
  }
  if (Lu.HitBy.size() < source.size()) Lu.HitBy.resize(source.size());
  for (const int32_t i : Lu.Active) Lu.HitBy[i] = 0;
}

void GatherPivotRow(int32_t pivotRow) {
  const auto& source = Lu.Rows[pivotRow];
  for (const int32_t i : Lu.Active) Lu.Where[source[i].Column] = -1;
}

// The fill-ins of this factorisation become incidence entries without
// variable or equation, at the head of their row and column chains, so that
// the next Jacobian sets them to 0 and the next factorisation meets them.
void KeepFillIns(int32_t first, int32_t last) {
  for (int32_t r = first; r <= last; ++r) {
    for (TRowEntry& entry : Lu.Rows[r]) {
      if (entry.Node != kNoEntry) continue;
      TIncidenceNode node;
      node.Row = r;
      node.Column = entry.Column;
      node.Value = entry.Value;
      node.NextInRow = Blocks.RowHead[r];
      node.NextInColumn = Blocks.ColumnHead[entry.Column];
      entry.Node = static_cast<int32_t>(Blocks.Nodes.size());
      Blocks.Nodes.push_back(node);
      Blocks.RowHead[r] = entry.Node;
      Blocks.ColumnHead[entry.Column] = entry.Node;
    }
  }
}

// A difference quotient carries the rounding of its equation's evaluation,
// about the size of the equation's sides, divided by the step; each
// subtraction of a pivot row adds that row's rounding times the multiplier,
// to the entries and to the residual alike. (Only the rows' own rounding is
// carried, not what they gathered themselves: a bound carried through every
// level grows far beyond the real error on long chains.) A pivot no larger
// than that rounding, in a row whose residual is well above it, and left by
// terms that cancelled almost to nothing, comes from equations that
// contradict each other (x = y, y = x + 1): taking it would send Newton off
// to where the relative residual test passes by the sheer size of the
// values. A row whose residual is rounding as well is a dependent but
// consistent one, and a small pivot that no cancellation made belongs to an
// ill-conditioned but sound model: both keep their pivots. So does a row
// whose residual cancelled as its pivot did: terms that the rows share in
// their values as in their derivatives (a badly scaled but sound row, a
// pivot of 1 left of terms of 1E10) leave a small difference of rows that
// agree, where contradicting rows differ in their residuals by more than
// cancellation leaves.
constexpr Extended kCancelledFraction = 1E-9L;

void EstimateRoundoff(int32_t first, int32_t last) {
  for (int32_t r = first; r <= last; ++r) {
    Lu.OwnNoise[r] = Lu.Noise[r] = RowRoundoff(r);
    Lu.Reduced[r] = Newton.Step[r];
  }
}

// The size of the terms that made the pivot entry: the Jacobian entry and
// each pivot row's entry times the multiplier it was subtracted with.
Extended PivotTermsMagnitude(int32_t row, int32_t pivotIndex) {
  const auto& entries = Lu.Rows[row];
  const TRowEntry& pivot = entries[pivotIndex];
  Extended magnitude = pivot.Node != kNoEntry ? std::fabs(Blocks.Node(pivot.Node).Value) : 0;
  for (const TRowEntry& entry : entries) {
    const int32_t step = SparseLu.ColumnToStep[entry.Column];
    if (step == 0) continue;
    for (const TRowEntry& source : Lu.Rows[SparseLu.StepToRow[step]])
      if (source.Column == pivot.Column) {
        magnitude += std::fabs(entry.Value * source.Value);
        break;
      }
  }
  return magnitude;
}

// The size of the terms that made the row's reduced residual: its own
// residual and each pivot row's reduced residual times the multiplier it was
// subtracted with (held in the row's entry of that pivot's column).
Extended ResidualTermsMagnitude(int32_t row) {
  Extended magnitude = std::fabs(Newton.Step[row]);
  for (const TRowEntry& entry : Lu.Rows[row]) {
    const int32_t step = SparseLu.ColumnToStep[entry.Column];
    if (step != 0) magnitude += std::fabs(entry.Value * Lu.Reduced[SparseLu.StepToRow[step]]);
  }
  return magnitude;
}

bool Contradicts(int32_t row, int32_t pivotIndex) {
  const TRowEntry& pivot = Lu.Rows[row][pivotIndex];
  return PivotWithinRoundoff(pivot.Column, pivot.Value, Lu.Noise[row], Lu.Reduced[row]) &&
         LeftByCancellation(pivot.Value, PivotTermsMagnitude(row, pivotIndex)) &&
         !LeftByCancellation(Lu.Reduced[row], ResidualTermsMagnitude(row));
}


template <class F>
void ForEachRowOfColumn(int32_t column, int32_t first, int32_t last, F&& f) {
  const auto& entries = Lu.Columns[column];
  for (int32_t i = static_cast<int32_t>(entries.size()) - 1; i >= 0; --i) {
    const TColumnEntry entry = entries[i];
    if (entry.Row >= first && entry.Row <= last && SparseLu.RowToStep[entry.Row] == 0)
      f(entry.Row, entry.Index);
  }
}

}  // namespace

void ReportSingularStep(int32_t step) {
  TEquationRecord* equation = Blocks.RowEquation(step);
  if (TProgramUnit* unit = Model.CurrentProgramUnit) unit->LastEquation = equation;
  SetError(equation ? kErrSingular : kErrInconsistentSet);
  Err.CalcErrorContext = kHelpInconsistent;
}

bool PivotWithinRoundoff(int32_t column, Extended pivot, Extended noise, Extended reduced) {
  if (PivotBeyondRoundoffAtAnyStep(pivot, noise)) return false;
  return PivotWithinRoundoffAt(ColumnDifferenceStep(column), pivot, noise, reduced);
}



bool LeftByCancellation(Extended value, Extended magnitude) {
  return std::fabs(value) <= kCancelledFraction * magnitude;
}

void FactorBlockJacobian() {
  const int32_t first = Blocks.BlockFirst;
  const int32_t last = Blocks.BlockLast;
  if (!PrepareArrays(Blocks.Positions())) {
    ReportAllocationFailure();
    return;
  }
  RelinkIncidenceLists();
  if (!WithMemoryGuard([&] { CopyChains(first, last); })) {
    ReportAllocationFailure();
    return;
  }
  for (int32_t p = first; p <= last; ++p) {
    SparseLu.RowToStep[p] = SparseLu.StepToRow[p] = 0;
    SparseLu.ColumnToStep[p] = SparseLu.StepToColumn[p] = 0;
    Lu.PivotIndex[p] = -1;
  }

  Lu.HighestBucket = std::max(last - first + 1, 0);
  std::fill(Lu.BucketHead.begin(), Lu.BucketHead.begin() + Lu.HighestBucket + 1, 0);
  Lu.LowestBucket = Lu.HighestBucket;
  for (int32_t r = first; r <= last; ++r) InsertRow(r, RemainingEntries(r));
  EstimateRoundoff(first, last);

  Extended lastPivot = 0;
  int32_t step = first;
  bool allocated = true;
  for (; step <= last && Err.CalcErrorCode <= 0; ++step) {
    DrawProgress();
    const int32_t row = TakeSparsestRow();
    const int32_t pivotIndex = row ? ChoosePivot(row) : -1;
    if (pivotIndex < 0 || Lu.Rows[row][pivotIndex].Value == 0 ||
        Contradicts(row, pivotIndex)) {
      ReportSingularStep(step);
      break;
    }
    const Extended pivot = Lu.Rows[row][pivotIndex].Value;
    const int32_t column = Lu.Rows[row][pivotIndex].Column;
    SparseLu.RowToStep[row] = step;
    SparseLu.StepToRow[step] = row;
    SparseLu.ColumnToStep[column] = step;
    SparseLu.StepToColumn[step] = column;
    Lu.PivotIndex[step] = pivotIndex;
    lastPivot = std::fabs(pivot);
    if (SparseLu.PivotTrace) {
      SparseLu.PivotTrace->push_back(row);
      SparseLu.PivotTrace->push_back(column);
    }

    allocated = WithMemoryGuard([&] {
      ScatterPivotRow(row);
      ForEachRowOfColumn(column, first, last, [&](int32_t r, int32_t index) {
        Lu.Added[r] = 0;
        EliminateRow(r, index, row, pivot);
      });
      GatherPivotRow(row);
    });
    if (!allocated) break;
    // Each of these rows lost the pivot column and gained its fill-ins:
    // its count follows without walking it again.
    ForEachRowOfColumn(column, first, last, [&](int32_t r, int32_t) {
      RemoveRow(r);
      InsertRow(r, Lu.RowCount[r] - 1 + Lu.Added[r]);
    });

    if (lastPivot < kNearlySingularPivot) {
      // Once a block has been nearly singular the user should see every warning.
      Options.DisplayWarnings = 1;
      Err.MessageArgs[0] = std::to_string(Newton.CurrentBlockNumber);
      AddWarning(GetMessageText(kErrNearlySingular), kErrNearlySingular);
    }
  }

  if (!allocated || !WithMemoryGuard([&] { KeepFillIns(first, last); })) {
    ReportAllocationFailure();
    return;
  }

  // A failed elimination still leaves complete permutations.
  int32_t freeRowStep = step;
  int32_t freeColumnStep = step;
  for (int32_t p = first; p <= last; ++p) {
    if (SparseLu.RowToStep[p] == 0) {
      SparseLu.RowToStep[p] = freeRowStep;
      SparseLu.StepToRow[freeRowStep++] = p;
    }
    if (SparseLu.ColumnToStep[p] == 0) {
      SparseLu.ColumnToStep[p] = freeColumnStep;
      SparseLu.StepToColumn[freeColumnStep++] = p;
    }
  }

  // The pivot becomes its reciprocal and the rest of its row, right of it,
  // is scaled by it.
  for (int32_t s = first; s <= last; ++s) {
    if (Lu.PivotIndex[s] < 0) continue;
    auto& entries = Lu.Rows[SparseLu.StepToRow[s]];
    const Extended reciprocal = 1 / entries[Lu.PivotIndex[s]].Value;
    entries[Lu.PivotIndex[s]].Value = reciprocal;
    for (TRowEntry& entry : entries)
      if (SparseLu.ColumnToStep[entry.Column] > s) entry.Value *= reciprocal;
  }

  SparseLu.LastPivotMagnitude = lastPivot;
  SparseLu.LastPivotBlock = Newton.CurrentBlockNumber;
}

// The substitutions run over the rows in pivot order and the entries of
// each row in chain order, as over the chains reordered by step.
void NewtonStep() {
  const int32_t first = Blocks.BlockFirst;
  const int32_t last = Blocks.BlockLast;
  if (last - first + 1 >= kOrderedBlockSize) {
    OrderedNewtonStep();
    return;
  }
  if (!PrepareArrays(Blocks.Positions())) {
    ReportAllocationFailure();
    return;
  }
  CheckUserBreak();
  FactorBlockJacobian();
  if (Err.CalcErrorCode > 0) return;
  CheckUserBreak();

  auto& v = Newton.Step;
  auto& tmp = Lu.Permuted;
  const auto& columnToStep = SparseLu.ColumnToStep;
  for (int32_t i = first; i <= last; ++i) tmp[i] = v[SparseLu.StepToRow[i]];
  for (int32_t i = first; i <= last; ++i) v[i] = tmp[i];

  for (int32_t i = first; i <= last; ++i) {
    const auto& entries = Lu.Rows[SparseLu.StepToRow[i]];
    Extended sum = v[i];
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      const int32_t j = columnToStep[it->Column];
      if (j < i) sum -= v[j] * it->Value;
    }
    v[i] = sum;
  }
  CheckUserBreak();
  for (int32_t i = first; i <= last; ++i)
    v[i] *= Lu.Rows[SparseLu.StepToRow[i]][Lu.PivotIndex[i]].Value;
  CheckUserBreak();
  for (int32_t i = last; i >= first; --i) {
    const auto& entries = Lu.Rows[SparseLu.StepToRow[i]];
    Extended sum = v[i];
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      const int32_t j = columnToStep[it->Column];
      if (j > i) sum -= v[j] * it->Value;
    }
    v[i] = sum;
  }
  CheckUserBreak();
  for (int32_t c = first; c <= last; ++c) tmp[c] = v[columnToStep[c]];
  for (int32_t c = first; c <= last; ++c) v[c] = tmp[c];
}

}  // namespace kyv
