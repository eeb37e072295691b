#include "solver/sparse_lu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/errors.h"
#include "app/memory.h"
#include "app/options.h"
#include "app/program_units.h"
#include "app/warnings.h"
#include "solver/block_partition.h"
#include "solver/newton.h"
#include "solver/progress.h"
#include "solver/solver_services.h"

namespace kyv {

TSparseLuState SparseLu;

namespace {

// Work arrays of the factorisation, grown to the largest block met and then
// reused, so that a Newton step allocates nothing once the first has run.
struct TLuWork {
  std::vector<Extended> Values;      // scattered row, by column
  std::vector<int32_t> BucketHead;   // first row of each remaining-entry count
  std::vector<int32_t> NextRow;
  std::vector<int32_t> PrevRow;
  std::vector<int32_t> RowCount;
  std::vector<int32_t> ColumnCount;  // every entry of the column chain
  std::vector<int32_t> PivotEntry;   // by step
  std::vector<Extended> Permuted;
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
    Grow(Lu.Values, size);
    Grow(Lu.BucketHead, size + 1);
    Grow(Lu.NextRow, size);
    Grow(Lu.PrevRow, size);
    Grow(Lu.RowCount, size);
    Grow(Lu.ColumnCount, size);
    Grow(Lu.PivotEntry, size);
    Grow(Lu.Permuted, size);
    Grow(Blocks.Marks, size);
  });
}

void ReportAllocationFailure() {
  if (!Solver.MinMaxMode) ReleaseProgressWindow();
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

int32_t RemainingEntries(int32_t row) {
  int32_t count = 0;
  for (int32_t e = Blocks.RowHead[row]; e != kNoEntry; e = Blocks.Node(e).NextInRow)
    if (SparseLu.ColumnToStep[Blocks.Node(e).Column] == 0) ++count;
  return count;
}

// ---- Elimination ----------------------------------------------------------

// Among the row's entries in columns not yet pivoted: those within the
// threshold of the largest magnitude, and of these the one whose column holds
// fewest entries; later entries win ties. kNoEntry when the row has none.
int32_t ChoosePivot(int32_t row) {
  Extended largest = 0;
  bool any = false;
  for (int32_t e = Blocks.RowHead[row]; e != kNoEntry; e = Blocks.Node(e).NextInRow) {
    const TIncidenceNode& node = Blocks.Node(e);
    if (SparseLu.ColumnToStep[node.Column] != 0) continue;
    any = true;
    largest = std::max(largest, std::fabs(node.Value));
  }
  if (!any) return kNoEntry;
  int32_t best = kNoEntry;
  int32_t bestCount = 0;
  for (int32_t e = Blocks.RowHead[row]; e != kNoEntry; e = Blocks.Node(e).NextInRow) {
    const TIncidenceNode& node = Blocks.Node(e);
    if (SparseLu.ColumnToStep[node.Column] != 0) continue;
    if (std::fabs(node.Value) < kPivotThreshold * largest) continue;
    const int32_t count = Lu.ColumnCount[node.Column];
    if (best == kNoEntry || count <= bestCount) {
      best = e;
      bestCount = count;
    }
  }
  return best;
}

// Subtracts multiplier times the pivot row from `row`; the multiplier stays
// in the row's entry of the pivot column.
void EliminateRow(int32_t row, int32_t pivotColumnEntry, int32_t pivotRow, Extended pivot) {
  auto& marks = Blocks.Marks;
  for (int32_t e = Blocks.RowHead[row]; e != kNoEntry; e = Blocks.Node(e).NextInRow) {
    const TIncidenceNode& node = Blocks.Node(e);
    Lu.Values[node.Column] = node.Value;
    marks[node.Column] = 1;
  }
  const Extended multiplier = Blocks.Node(pivotColumnEntry).Value / pivot;
  Blocks.Node(pivotColumnEntry).Value = multiplier;
  for (int32_t e = Blocks.RowHead[pivotRow]; e != kNoEntry; e = Blocks.Node(e).NextInRow) {
    const int32_t c = Blocks.Node(e).Column;
    if (SparseLu.ColumnToStep[c] != 0) continue;
    const Extended update = multiplier * Blocks.Node(e).Value;
    if (marks[c]) {
      Lu.Values[c] -= update;
      continue;
    }
    TIncidenceNode fill;
    fill.Row = row;
    fill.Column = c;
    fill.NextInRow = Blocks.RowHead[row];
    fill.NextInColumn = Blocks.ColumnHead[c];
    const auto id = static_cast<int32_t>(Blocks.Nodes.size());
    Blocks.Nodes.push_back(fill);
    Blocks.RowHead[row] = id;
    Blocks.ColumnHead[c] = id;
    ++Lu.ColumnCount[c];
    ++SparseLu.FillIns;
    Lu.Values[c] = -update;
    marks[c] = 1;
  }
  for (int32_t e = Blocks.RowHead[row]; e != kNoEntry; e = Blocks.Node(e).NextInRow) {
    TIncidenceNode& node = Blocks.Node(e);
    const int32_t c = node.Column;
    if (!marks[c]) continue;
    if (SparseLu.ColumnToStep[c] == 0) node.Value = Lu.Values[c];
    Lu.Values[c] = 0;
    marks[c] = 0;
  }
}

void ReportSingularStep(int32_t step) {
  TEquationRecord* equation = Blocks.RowEquation(step);
  if (TProgramUnit* unit = Model.CurrentProgramUnit) unit->LastEquation = equation;
  SetError(equation ? kErrSingular : kErrInconsistentSet);
  Err.CalcErrorContext = kHelpInconsistent;
}

}  // namespace

void FactorBlockJacobian() {
  const int32_t first = Blocks.BlockFirst;
  const int32_t last = Blocks.BlockLast;
  if (!PrepareArrays(Blocks.Positions())) {
    ReportAllocationFailure();
    return;
  }
  RelinkIncidenceLists();
  for (int32_t p = first; p <= last; ++p) {
    SparseLu.RowToStep[p] = SparseLu.StepToRow[p] = 0;
    SparseLu.ColumnToStep[p] = SparseLu.StepToColumn[p] = 0;
    Blocks.Marks[p] = 0;
    Lu.Values[p] = 0;
    Lu.PivotEntry[p] = kNoEntry;
    int32_t count = 0;
    for (int32_t e = Blocks.ColumnHead[p]; e != kNoEntry; e = Blocks.Node(e).NextInColumn) ++count;
    Lu.ColumnCount[p] = count;
  }

  const int32_t size = last - first + 1;
  Lu.HighestBucket = std::max(size, 0);
  std::fill(Lu.BucketHead.begin(), Lu.BucketHead.begin() + Lu.HighestBucket + 1, 0);
  Lu.LowestBucket = Lu.HighestBucket;
  for (int32_t r = first; r <= last; ++r) InsertRow(r, std::min(RemainingEntries(r), size));

  Extended lastPivot = 0;
  int32_t step = first;
  for (; step <= last && Err.CalcErrorCode <= 0; ++step) {
    DrawProgress();
    const int32_t row = TakeSparsestRow();
    const int32_t pivotEntry = row ? ChoosePivot(row) : kNoEntry;
    if (pivotEntry == kNoEntry || Blocks.Node(pivotEntry).Value == 0) {
      ReportSingularStep(step);
      break;
    }
    const Extended pivot = Blocks.Node(pivotEntry).Value;
    const int32_t column = Blocks.Node(pivotEntry).Column;
    SparseLu.RowToStep[row] = step;
    SparseLu.StepToRow[step] = row;
    SparseLu.ColumnToStep[column] = step;
    SparseLu.StepToColumn[step] = column;
    Lu.PivotEntry[step] = pivotEntry;
    lastPivot = std::fabs(pivot);

    auto rowsBelow = [&](auto&& f) {
      for (int32_t e = Blocks.ColumnHead[column]; e != kNoEntry; e = Blocks.Node(e).NextInColumn) {
        const int32_t r = Blocks.Node(e).Row;
        if (r >= first && r <= last && SparseLu.RowToStep[r] == 0) f(r, e);
      }
    };
    if (!WithMemoryGuard([&] {
          rowsBelow([&](int32_t r, int32_t e) { EliminateRow(r, e, row, pivot); });
        })) {
      ReportAllocationFailure();
      return;
    }
    rowsBelow([&](int32_t r, int32_t) {
      RemoveRow(r);
      InsertRow(r, std::min(RemainingEntries(r), size));
    });

    if (lastPivot < kNearlySingularPivot) {
      Options.DisplayWarnings = 1;
      Err.MessageArgs[0] = std::to_string(Newton.CurrentBlockNumber);
      AddWarning(GetMessageText(kErrNearlySingular));
    }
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

  for (int32_t s = first; s <= last; ++s) {
    const int32_t pivotEntry = Lu.PivotEntry[s];
    if (pivotEntry == kNoEntry) continue;
    const Extended reciprocal = 1 / Blocks.Node(pivotEntry).Value;
    Blocks.Node(pivotEntry).Value = reciprocal;
    for (int32_t e = Blocks.RowHead[SparseLu.StepToRow[s]]; e != kNoEntry;
         e = Blocks.Node(e).NextInRow) {
      TIncidenceNode& node = Blocks.Node(e);
      if (SparseLu.ColumnToStep[node.Column] > s) node.Value *= reciprocal;
    }
  }

  SparseLu.LastPivotMagnitude = lastPivot;
  SparseLu.LastPivotBlock = Newton.CurrentBlockNumber;
}

void NewtonStep() {
  const int32_t first = Blocks.BlockFirst;
  const int32_t last = Blocks.BlockLast;
  if (!PrepareArrays(Blocks.Positions())) {
    ReportAllocationFailure();
    return;
  }
  CheckUserBreak();
  FactorBlockJacobian();
  if (Err.CalcErrorCode > 0) return;

  PermuteEquationLists(SparseLu.StepToRow);
  PermuteVariableLists(SparseLu.StepToColumn);
  CheckUserBreak();

  auto& v = Newton.Step;
  auto& tmp = Lu.Permuted;
  for (int32_t i = first; i <= last; ++i) tmp[i] = v[SparseLu.StepToRow[i]];
  for (int32_t i = first; i <= last; ++i) v[i] = tmp[i];

  for (int32_t i = first; i <= last; ++i) {
    Extended sum = v[i];
    for (int32_t e = Blocks.RowHead[i]; e != kNoEntry; e = Blocks.Node(e).NextInRow) {
      const TIncidenceNode& node = Blocks.Node(e);
      if (node.Column < i) sum -= v[node.Column] * node.Value;
    }
    v[i] = sum;
  }
  CheckUserBreak();
  for (int32_t i = first; i <= last; ++i) v[i] *= Blocks.Node(Lu.PivotEntry[i]).Value;
  CheckUserBreak();
  for (int32_t i = last; i >= first; --i) {
    Extended sum = v[i];
    for (int32_t e = Blocks.RowHead[i]; e != kNoEntry; e = Blocks.Node(e).NextInRow) {
      const TIncidenceNode& node = Blocks.Node(e);
      if (node.Column > i) sum -= v[node.Column] * node.Value;
    }
    v[i] = sum;
  }
  CheckUserBreak();
  for (int32_t c = first; c <= last; ++c) tmp[c] = v[SparseLu.ColumnToStep[c]];
  for (int32_t c = first; c <= last; ++c) v[c] = tmp[c];

  PermuteEquationLists(SparseLu.RowToStep);
  PermuteVariableLists(SparseLu.ColumnToStep);
}

}  // namespace kyv
