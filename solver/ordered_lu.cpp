// Factorisation of large blocks in a fill-reducing order, reusing pivots and
// structure from one Newton step to the next.

#include "solver/ordered_lu.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include <amd.h>
#include <colamd.h>

#include "core/errors.h"
#include "core/memory.h"
#include "core/options.h"
#include "core/unset_vector.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "model/warnings.h"
#include "solver/block_partition.h"
#include "solver/newton.h"
#include "solver/progress.h"
#include "solver/solver_services.h"
#include "solver/sparse_lu.h"

namespace kyv {

TOrderedLuCounters OrderedLuCounters;

namespace {

// The pivot rule of small blocks takes the sparsest row and, within it, the
// shortest column: on a grid that behaves like a band order, and the fill
// kept from step to step makes each factorisation dearer than the last
// (100 x 100 grid: 852k fill-ins, 0.8 s for the first factorisation and
// 1.6 s for the later ones). Here the rows follow an approximate minimum
// degree order, computed once per block: of the pattern of B + B^T, where B
// puts each row's largest entry on the diagonal, when those entries lie in
// distinct columns (each row then first tries that column as pivot), and
// otherwise the COLAMD order of the transposed pattern, which bounds the
// fill whatever pivots the rows take. The elimination is left-looking: each
// row is reduced by the finished rows it reaches, found by a depth-first
// search of their structure (or, on a matching, laid out beforehand from
// the elimination tree), and its pivot must pass the same threshold as in
// small blocks. The next Newton step reuses the pivots and the structure as
// long as every pivot still passes. Same grid: 351k fill-ins, about 25 ms a
// factorisation (Release; the whole solve 4.3 s before, 0.15 s after). The
// pivot sequence of large blocks therefore differs from the small blocks'
// rule; their solutions agree to the tolerance.
//
// The factors hold doubles: half the memory of extended values, and
// arithmetic the processor pipelines. Each correction is then refined once
// against the extended Jacobian (see Substitute): the step's residual is
// formed in extended and its correction, from the same double factors,
// added. That takes most of the doubles' rounding back out (the error of
// about the condition number times 1E-16 becomes about its square) but does
// not solve the step to the extended precision of the small blocks, whose
// factors are extended. The rows' rounding and reduced residuals, which
// decide whether a pivot is a contradiction, stay extended. A row whose
// entries lie beyond what doubles hold (an extended value may reach 1E4932)
// is scaled by a power of two, exactly, so that its largest entry is about
// 1: pivots and corrections are those of the unscaled row, and the row's
// rounding and residual take the same scale. Same grid, a refactorisation:
// 41 ms with extended factors, 12 ms with doubles (Release,
// BM_ScaledGridFactorisation, paired runs); the recorded values of the grid
// and the chain are unchanged to their 9 digits, and the values kyv-solve
// prints move at most in their last (12th) digit, as any other order of the
// arithmetic would move them.
using TFactorValue = double;

// Positions inside the block count from 0 here ("local").
struct TFactors {
  // What the kept factors belong to.
  const void* Unit = nullptr;
  int32_t First = 0;
  int32_t Last = 0;
  std::size_t Nodes = 0;
  bool HaveOrder = false;
  bool HaveFactors = false;
  // The order is that of a path (see PathOrder): the structure of its
  // factors is known without a walk of the block.
  bool PathOrdered = false;
  // The permutations of the kept pivots stand in SparseLu's arrays.
  bool Published = false;
  // The block's entries in its own rows and columns, counted as the order
  // walks them: the fill-ins of a layout are the entries of L and U beyond.
  int64_t OwnEntries = 0;

  std::vector<int32_t> RowAt;        // by step: the local row, in the fill-reducing order
  std::vector<int32_t> Preferred;    // by step: the column the order was made for, or empty
  std::vector<int32_t> PivotColumn;  // by step: its local pivot column
  std::vector<int32_t> ColumnStep;   // by local column: its step, -1 while unpivoted
  TUnsetVector<TFactorValue> Pivot;  // by step
  // By step: the finished steps that reduced the row (in the order they were
  // applied) with their multipliers, and the row's entries right of the
  // pivot (by local column).
  TUnsetVector<std::size_t> LowerStart;
  TUnsetVector<int32_t> LowerStep;
  TUnsetVector<TFactorValue> LowerValue;
  TUnsetVector<std::size_t> UpperStart;
  TUnsetVector<int32_t> UpperColumn;
  TUnsetVector<TFactorValue> UpperValue;
  // The lengths of the runs of chained steps (see ApplyChainedSteps) that
  // the rows' L entries fall into, row after row: fixed by the structure,
  // so found once for every factorisation that reuses it.
  TUnsetVector<uint8_t> Runs;

  // Work, by local column or step. Each array is held once: a block of
  // 10,000 unknowns takes 160 KB for every extended array, and the
  // factorisation's peak is the solve's. The searches' arrays (InPattern,
  // Stack, StackNext) are sized only when a factorisation searches. All
  // but X are written before they are read, and grow unset.
  std::vector<TFactorValue> X;     // zero between uses
  // By local column: the correction before its refinement.
  TUnsetVector<Extended> Y;
  TUnsetVector<TFactorValue> W;    // by step: the forward substitution's values
  std::vector<int32_t> InPattern;  // column: the step that last put it in the pattern
  std::vector<int32_t> Visited;    // step: the step whose search last reached it
  std::vector<int32_t> Pattern;
  std::vector<int32_t> Reach;      // steps, finished last first
  std::vector<int32_t> Stack;
  std::vector<std::size_t> StackNext;
  // By step: the row's own rounding, at its scale.
  TUnsetVector<Extended> OwnNoise;
  // By local row: the power of two its entries, rounding and residual are
  // multiplied by; empty while every row's entries fit doubles as they are
  // (the scale is then 1), as they nearly always do.
  std::vector<Extended> RowScale;
  TUnsetVector<Extended> Reduced;  // by step: the row's reduced residual
};

TFactors F;

int32_t Size() { return F.Last - F.First + 1; }

// Whether local column c lies within a block of n >= 0 unknowns, in one
// comparison.
inline bool InBlock(int32_t c, int32_t n) {
  return static_cast<uint32_t>(c) < static_cast<uint32_t>(n);
}

// Whether a pivot fails the threshold of its row, whose largest magnitude
// is `largest`. A pivot of at least an eighth of it passes (8 |pivot| is
// exact, and the threshold's product, rounded, is no more than an eighth)
// without forming that product in extended.
inline bool BelowThreshold(TFactorValue pivot, TFactorValue largest) {
  const TFactorValue size = std::fabs(pivot);
  return !(8 * size >= largest) && size < kPivotThreshold * largest;
}

inline Extended RowScale(int32_t row) {
  return F.RowScale.empty() ? Extended(1) : F.RowScale[static_cast<std::size_t>(row)];
}

// Rows whose largest entry lies within 2^+-400 are left as they are:
// their fill and products stay far inside the range of doubles.
constexpr Extended kLargestUnscaled = 0x1p400L;

bool SameBlock() {
  return F.Unit == static_cast<const void*>(Blocks.Unit) && F.First == Blocks.BlockFirst &&
         F.Last == Blocks.BlockLast && F.Nodes == Blocks.Nodes.size();
}

// Each row's largest entry, when no two rows share its column: a matching
// that puts the dominant entries on the diagonal. Empty otherwise.
// `entries` counts the block's entries in its own columns.
// Out of line: its walk then keeps its arrays in registers.
[[gnu::noinline]] std::vector<int32_t> DominantMatching(int64_t& entries) {
  const int32_t n = Size();
  std::vector<int32_t> match(n, -1);
  std::vector<uint8_t> taken(n, 0);
  entries = 0;
  for (int32_t r = 0; r < n; ++r) {
    Extended largest = -1;
    for (int32_t e = Blocks.RowHead[F.First + r]; e != kNoEntry; e = Blocks.Node(e).NextInRow) {
      const TIncidenceNode& node = Blocks.Node(e);
      const int32_t c = node.Column - F.First;
      if (!InBlock(c, n)) continue;
      ++entries;
      // A tie goes to the blocking's own match, on the diagonal.
      const Extended size = std::fabs(node.Value);
      if (size > largest || (size == largest && c == r)) {
        largest = size;
        match[r] = c;
      }
    }
    if (match[r] < 0 || taken[match[r]]) return {};
    taken[match[r]] = 1;
  }
  return match;
}

// The order AMD gives a pattern whose symmetric part off the diagonal is
// one path through all n columns, however they are numbered: false, with
// `order` unset, for any other pattern. AMD takes the end with the larger
// number first and walks to the other end, where the last two columns
// merge into one supervariable and come far end first.
// The pattern's `entries` entries come from forEachEntry(f), which calls
// f(r, j) for row r of column j of each, in any order, and returns false as
// soon as f does.
template <class Entries>
bool PathOrderOf(int32_t n, int64_t entries, Entries&& forEachEntry, int32_t* order) {
  if (n < 1) return false;
  if (n == 1) {
    order[0] = 0;
    return true;
  }
  // A path has no more entries than its diagonal and two for each of its
  // n - 1 links; a larger pattern (a grid's, say) is refused before
  // anything is made for it. Repeated entries only lose the shortcut.
  if (entries > 3 * static_cast<int64_t>(n) - 2) return false;
  // Each column's two neighbours at most, -1 where there is none.
  std::vector<int32_t> next(2 * static_cast<std::size_t>(n), -1);
  auto join = [&](int32_t a, int32_t b) {
    int32_t* slot = next.data() + 2 * static_cast<std::size_t>(a);
    if (slot[0] == b || slot[1] == b) return true;
    if (slot[0] < 0) {
      slot[0] = b;
      return true;
    }
    if (slot[1] < 0) {
      slot[1] = b;
      return true;
    }
    return false;
  };
  // A link goes in at both its ends or the walk stops: one end that holds
  // it says the other does too, as a symmetric pattern's second visit finds.
  auto link = [&](int32_t r, int32_t j) {
    const int32_t* slot = next.data() + 2 * static_cast<std::size_t>(r);
    return slot[0] == j || slot[1] == j || (join(r, j) && join(j, r));
  };
  if (!forEachEntry([&](int32_t r, int32_t j) {
        if (r < 0 || r >= n) return false;
        return r == j || link(r, j);
      }))
    return false;
  int32_t ends = 0, first = -1;
  for (int32_t c = 0; c < n; ++c) {
    const int32_t* slot = next.data() + 2 * static_cast<std::size_t>(c);
    if (slot[0] < 0) return false;  // a column joined to none
    if (slot[1] < 0) {
      ++ends;
      first = c;  // the larger end, as the walk goes up
    }
  }
  if (ends != 2) return false;
  int32_t previous = -1, at = first;
  for (int32_t s = 0; s < n; ++s) {
    if (at < 0) return false;  // the path ended early: a cycle holds the rest
    order[s] = at;
    const int32_t* slot = next.data() + 2 * static_cast<std::size_t>(at);
    const int32_t following = slot[0] != previous ? slot[0] : slot[1];
    previous = at;
    at = following;
  }
  if (at >= 0) return false;
  std::swap(order[n - 2], order[n - 1]);
  return true;
}

// PathOrderOf a pattern given by column.
bool PathOrder(int32_t n, const int32_t* start, const int32_t* rows, int32_t* order) {
  const int64_t entries = n < 1 ? 0 : start[n] - start[0];
  return PathOrderOf(
      n, entries,
      [&](auto&& f) {
        for (int32_t j = 0; j < n; ++j)
          for (int32_t q = start[j]; q < start[j + 1]; ++q)
            if (!f(rows[q], j)) return false;
        return true;
      },
      order);
}

}  // namespace

bool MinimumDegreeOrder(int32_t n, const int32_t* start, const int32_t* rows, int32_t* order) {
  // A chain of 10,000 unknowns spent more in AMD than in a refactorisation.
  if (PathOrder(n, start, rows, order)) return true;
  return amd_order(n, start, rows, order, nullptr, nullptr) >= AMD_OK;
}

namespace {

// Rows in an approximate minimum degree order of B + B^T, B the block with
// each row's matched column relabelled as that row; each row then prefers
// its matched column as pivot.
// `entries` counts the block's entries in its own columns.
// Out of line, as DominantMatching.
[[gnu::noinline]] bool OrderByMatching(const std::vector<int32_t>& match, int64_t entries) {
  const int32_t n = Size();
  F.OwnEntries = entries;
  // A path (a chain's pattern) is found from the rows' chains: B laid out
  // by column, which AMD needs, cost more than the path's order.
  F.PathOrdered = PathOrderOf(
      n, entries,
      [&](auto&& f) {
        std::vector<int32_t> columnOfB(n);
        for (int32_t j = 0; j < n; ++j) columnOfB[match[j]] = j;
        for (int32_t r = 0; r < n; ++r)
          for (int32_t e = Blocks.RowHead[F.First + r]; e != kNoEntry;
               e = Blocks.Node(e).NextInRow) {
            const int32_t c = Blocks.Node(e).Column - F.First;
            if (InBlock(c, n) && !f(r, columnOfB[c])) return false;
          }
        return true;
      },
      F.RowAt.data());
  if (!F.PathOrdered) {
    std::vector<int32_t> start(n + 1, 0);
    std::vector<int32_t> rows;
    // B by column: column j of B is column match[j] of the block.
    for (int32_t j = 0; j < n; ++j) {
      for (int32_t e = Blocks.ColumnHead[F.First + match[j]]; e != kNoEntry;
           e = Blocks.Node(e).NextInColumn) {
        const int32_t r = Blocks.Node(e).Row - F.First;
        if (r >= 0 && r < n) rows.push_back(r);
      }
      start[j + 1] = static_cast<int32_t>(rows.size());
    }
    if (amd_order(n, start.data(), rows.data(), F.RowAt.data(), nullptr, nullptr) < AMD_OK)
      return false;
  }
  F.Preferred.assign(n, -1);
  for (int32_t s = 0; s < n; ++s) F.Preferred[s] = match[F.RowAt[s]];
  return true;
}

// Rows in the COLAMD order of the transposed pattern: a bound on the fill
// whatever pivot each row takes.
bool OrderByColumns() {
  const int32_t n = Size();
  std::vector<int32_t> start(n + 1, 0);
  std::vector<int32_t> columns;
  for (int32_t r = 0; r < n; ++r) {
    for (int32_t e = Blocks.RowHead[F.First + r]; e != kNoEntry; e = Blocks.Node(e).NextInRow) {
      const int32_t c = Blocks.Node(e).Column - F.First;
      if (InBlock(c, n)) columns.push_back(c);
    }
    start[r + 1] = static_cast<int32_t>(columns.size());
  }
  const std::size_t room = colamd_recommended(static_cast<int>(columns.size()), n, n);
  if (room == 0) return false;
  columns.resize(std::max(room, columns.size()));
  int32_t stats[COLAMD_STATS];
  if (!colamd(n, n, static_cast<int>(columns.size()), columns.data(), start.data(), nullptr,
              stats))
    return false;
  for (int32_t i = 0; i < n; ++i) F.RowAt[i] = start[i];
  F.Preferred.clear();
  return true;
}

// Out of line: once per block, where Prepare runs at every step.
[[gnu::noinline]] void ComputeOrder() {
  const int32_t n = Size();
  F.RowAt.assign(n, 0);
  F.PathOrdered = false;
  int64_t entries = 0;
  const std::vector<int32_t> match = DominantMatching(entries);
  if ((match.empty() || !OrderByMatching(match, entries)) && !OrderByColumns()) {
    // Neither refuses anything we give it but memory: keep the block's own order.
    for (int32_t i = 0; i < n; ++i) F.RowAt[i] = i;
    F.Preferred.clear();
  }
  F.HaveOrder = true;
}

void Prepare() {
  if (!SameBlock()) {
    F.Unit = Blocks.Unit;
    F.First = Blocks.BlockFirst;
    F.Last = Blocks.BlockLast;
    F.Nodes = Blocks.Nodes.size();
    F.HaveOrder = F.HaveFactors = F.Published = false;
  }
  const auto n = static_cast<std::size_t>(Size());
  if (!F.HaveOrder) ComputeOrder();
  F.PivotColumn.resize(n, -1);
  F.ColumnStep.resize(n);
  F.Pivot.resize(n);
  F.LowerStart.resize(n + 1);
  F.UpperStart.resize(n + 1);
  // Every use leaves X zero.
  if (F.X.size() != n) F.X.assign(n, 0);
  F.Visited.resize(n);
  F.W.resize(n);
  F.OwnNoise.resize(n);
  F.Reduced.resize(n);
  // Made before the factors, so that it does not stand on top of them.
  F.Y.resize(n);
  // The rows' scales and rounding come as the factorisation reaches them.
  F.RowScale.clear();
  const auto size = static_cast<std::size_t>(Blocks.Positions()) + 1;
  for (auto* v : {&SparseLu.RowToStep, &SparseLu.StepToRow, &SparseLu.ColumnToStep,
                  &SparseLu.StepToColumn})
    if (v->size() < size) v->resize(size);
}

// The row's entries added into X again at the scale of its largest entry,
// `largest`, which RowScale keeps for the row's later uses.
[[gnu::noinline, gnu::cold]] Extended RescatterRow(int32_t row, Extended largest) {
  const int32_t n = Size();
  const Extended scale = std::ldexp(1.0L, -std::ilogb(largest));
  if (F.RowScale.empty()) F.RowScale.assign(static_cast<std::size_t>(n), 1);
  F.RowScale[static_cast<std::size_t>(row)] = scale;
  for (int32_t e = Blocks.RowHead[F.First + row]; e != kNoEntry; e = Blocks.Node(e).NextInRow) {
    const int32_t c = Blocks.Node(e).Column - F.First;
    if (InBlock(c, n)) F.X[c] = 0;
  }
  for (int32_t e = Blocks.RowHead[F.First + row]; e != kNoEntry; e = Blocks.Node(e).NextInRow) {
    const TIncidenceNode& node = Blocks.Node(e);
    const int32_t c = node.Column - F.First;
    if (InBlock(c, n)) F.X[c] += static_cast<TFactorValue>(node.Value * scale);
  }
  return scale;
}

// The row's scale from the largest magnitude of its chain in extended,
// for a row whose entries as doubles did not settle it; the row is added
// again at its scale when it lies beyond the range left unscaled.
[[gnu::noinline, gnu::cold]] Extended ScaleOfRow(int32_t row) {
  Extended largest = 0;
  for (int32_t e = Blocks.RowHead[F.First + row]; e != kNoEntry; e = Blocks.Node(e).NextInRow)
    largest = std::max(largest, std::fabs(Blocks.Node(e).Value));
  if (largest > kLargestUnscaled || (largest > 0 && largest < 1 / kLargestUnscaled))
    return RescatterRow(row, largest);
  return 1;
}

// A row whose largest entry as a double lies within 2^+-399 is unscaled:
// a double is within half its last place of the extended value it rounds,
// so the extended largest lies strictly within 2^+-400.
constexpr TFactorValue kSurelyUnscaled = 0x1p399;

// Adds the row's entries in the block into X and returns the row's scale,
// with the largest entry of its chain, as a double, found in the same walk;
// a row beyond the range of doubles, rarely met, is added again at its
// scale. `entries` counts those added.
// `n` is the block's size.
[[gnu::always_inline]] inline Extended ScatterRow(int32_t row, int32_t n, int64_t& entries) {
  TFactorValue largest = 0;
  int64_t count = 0;
  for (int32_t e = Blocks.RowHead[F.First + row]; e != kNoEntry; e = Blocks.Node(e).NextInRow) {
    const TIncidenceNode& node = Blocks.Node(e);
    const auto value = static_cast<TFactorValue>(node.Value);
    largest = std::max(largest, std::fabs(value));
    const int32_t c = node.Column - F.First;
    if (InBlock(c, n)) {
      F.X[c] += value;
      ++count;
    }
  }
  entries = count;
  if (!(largest <= kSurelyUnscaled && largest >= 1 / kSurelyUnscaled)) [[unlikely]]
    return ScaleOfRow(row);
  return 1;
}

// The row's own rounding at its scale, kept by step for the rows reduced by it.
inline Extended TakeOwnNoise(int32_t step, int32_t row, Extended scale) {
  return F.OwnNoise[static_cast<std::size_t>(step)] = RowRoundoff(F.First + row) * scale;
}

// The equations of the block's rows by local row, where the lists hold
// every one of them (as they do while it is factorised): a row then finds
// its rounding without RowEquation's test of its position. Null otherwise.
TEquationRecord* const* BlockRowEquations() {
  const auto size = static_cast<int64_t>(Blocks.RowEquations.size());
  return F.First >= 1 && F.Last < size ? Blocks.RowEquations.data() + F.First : nullptr;
}

// TakeOwnNoise with the block's equations at hand, where BlockRowEquations
// gave them.
inline Extended TakeOwnNoise(int32_t step, int32_t row, Extended scale,
                             TEquationRecord* const* equations) {
  const Extended own =
      equations ? EquationRoundoff(equations[row]) : RowRoundoff(F.First + row);
  return F.OwnNoise[static_cast<std::size_t>(step)] = own * scale;
}

// The finished steps that the row's entries reach through the upper rows,
// in an order where each step comes after every step that changes its
// pivot column's entry; and the pattern of the row after the reduction.
void SearchReach(int32_t row, int32_t step) {
  F.Pattern.clear();
  F.Reach.clear();
  auto addColumn = [&](int32_t c) {
    if (F.InPattern[c] == step) return;
    F.InPattern[c] = step;
    F.Pattern.push_back(c);
  };
  for (int32_t e = Blocks.RowHead[F.First + row]; e != kNoEntry; e = Blocks.Node(e).NextInRow) {
    const int32_t c = Blocks.Node(e).Column - F.First;
    if (c < 0 || c >= Size()) continue;
    addColumn(c);
    const int32_t s = F.ColumnStep[c];
    if (s < 0 || F.Visited[s] == step) continue;
    // Depth-first from step s through the columns of its upper row.
    int32_t depth = 0;
    F.Stack[0] = s;
    F.StackNext[0] = F.UpperStart[s];
    F.Visited[s] = step;
    while (depth >= 0) {
      const int32_t j = F.Stack[depth];
      std::size_t& next = F.StackNext[depth];
      bool descended = false;
      while (next < F.UpperStart[j + 1]) {
        const int32_t c2 = F.UpperColumn[next++];
        addColumn(c2);
        const int32_t s2 = F.ColumnStep[c2];
        if (s2 >= 0 && F.Visited[s2] != step) {
          F.Visited[s2] = step;
          ++depth;
          F.Stack[depth] = s2;
          F.StackNext[depth] = F.UpperStart[s2];
          descended = true;
          break;
        }
      }
      if (!descended) {
        F.Reach.push_back(j);
        --depth;
      }
    }
  }
}

void NearlySingularWarning() {
  // Once a block has been nearly singular the user should see every warning.
  Options.DisplayWarnings = 1;
  Err.MessageArgs[0] = std::to_string(Newton.CurrentBlockNumber);
  AddWarning(GetMessageText(kErrNearlySingular), kErrNearlySingular);
}

void PrefetchRowEquation(int32_t row) {
  if (const TEquationRecord* equation = Blocks.RowEquation(row))
    __builtin_prefetch(&equation->Residual);
}

// Subtracts the finished step j, with the multiplier for the row's entry in
// j's pivot column, from the row held in X. A path's upper rows hold one
// entry each (see SubtractProducts).
template <bool Path = false>
inline TFactorValue ApplyStep(int32_t j) {
  const int32_t pc = F.PivotColumn[j];
  const TFactorValue multiplier = F.X[pc] / F.Pivot[j];
  F.X[pc] = 0;
  if (multiplier == 0) return multiplier;
  const std::size_t begin = F.UpperStart[j], end = F.UpperStart[j + 1];
  if (Path && end - begin == 1) {
    F.X[F.UpperColumn[begin]] -= multiplier * F.UpperValue[begin];
    return multiplier;
  }
#pragma GCC unroll 4
  for (std::size_t q = begin; q < end; ++q) F.X[F.UpperColumn[q]] -= multiplier * F.UpperValue[q];
  return multiplier;
}

enum class TOutcome { Done, Singular, Redo };

// As in sparse_lu.cpp: the size of the terms that made the pivot entry of
// the row at `step` in column `pc`, with the multipliers of L's row so far.
Extended PivotTermsMagnitude(int32_t row, int32_t step, int32_t pc) {
  Extended magnitude = 0;
  for (int32_t e = Blocks.RowHead[F.First + row]; e != kNoEntry; e = Blocks.Node(e).NextInRow)
    if (Blocks.Node(e).Column - F.First == pc)
      magnitude += std::fabs(Blocks.Node(e).Value * RowScale(row));
  for (std::size_t q = F.LowerStart[step]; q < F.LowerStart[step + 1]; ++q) {
    const int32_t j = F.LowerStep[q];
    for (std::size_t u = F.UpperStart[j]; u < F.UpperStart[j + 1]; ++u)
      if (F.UpperColumn[u] == pc) {
        magnitude += std::fabs(F.LowerValue[q] * F.UpperValue[u]);
        break;
      }
  }
  return magnitude;
}

// Likewise the size of the terms that made the row's reduced residual.
Extended ResidualTermsMagnitude(int32_t row, int32_t step) {
  Extended magnitude = std::fabs(Newton.Step[F.First + row] * RowScale(row));
  for (std::size_t q = F.LowerStart[step]; q < F.LowerStart[step + 1]; ++q)
    magnitude += std::fabs(F.LowerValue[q] * F.Reduced[F.LowerStep[q]]);
  return magnitude;
}

// The walks of a pivot within rounding, out of line: the test every pivot
// takes stays in the elimination's loop.
[[gnu::noinline, gnu::cold]] bool CancelledUnlikeItsResidual(int32_t row, int32_t step,
                                                             int32_t pc, Extended pivot,
                                                             Extended reduced) {
  return LeftByCancellation(pivot, PivotTermsMagnitude(row, step, pc)) &&
         !LeftByCancellation(reduced, ResidualTermsMagnitude(row, step));
}

// Out of line and in this file: a call the factorisation's loop rarely
// makes, which then disturbs none of its registers but those it uses.
[[gnu::noinline]] Extended StepOfLocalColumn(int32_t c) { return ColumnDifferenceStep(F.First + c); }

// In line: every row of every factorisation takes the first test, which
// answers for nearly every pivot without a call.
[[gnu::always_inline]] inline bool Contradicts(int32_t row, int32_t step, int32_t pc,
                                               Extended pivot, Extended noise, Extended reduced) {
  if (PivotBeyondRoundoffAtAnyStep(pivot, noise)) return false;
  return PivotWithinRoundoffAt(StepOfLocalColumn(pc), pivot, noise, reduced) &&
         CancelledUnlikeItsResidual(row, step, pc, pivot, reduced);
}

// The most steps applied together (see ApplyChainedSteps).
constexpr int32_t kMostChained = 32;

// Finds the runs of the rows' L entries on steps j, j + 1, ... whose upper
// rows chain: each upper row is the next step's pivot column followed by
// the next step's upper row, column for column. `scratch`, where given,
// has room for a byte an L entry and holds nothing yet; without it the
// runs are counted before they are kept.
void MarkChains(unsigned char* scratch) {
  const int32_t n = Size();
  std::vector<uint8_t> chainsToNext(n, 0);
  for (int32_t j = 0; j + 1 < n; ++j) {
    const std::size_t a = F.UpperStart[j], b = F.UpperStart[j + 1];
    const std::size_t length = F.UpperStart[j + 2] - b;
    if (b - a != length + 1 || F.UpperColumn[a] != F.PivotColumn[j + 1]) continue;
    chainsToNext[j] = std::equal(F.UpperColumn.begin() + static_cast<std::ptrdiff_t>(a + 1),
                                 F.UpperColumn.begin() + static_cast<std::ptrdiff_t>(b),
                                 F.UpperColumn.begin() + static_cast<std::ptrdiff_t>(b));
  }
  // Their array, made at the top of the factors, is no larger than they
  // are. The arrays are read through pointers held here: a byte stored may
  // alias anything.
  const int32_t* const lowerStep = F.LowerStep.data();
  const std::size_t* const lowerStart = F.LowerStart.data();
  const uint8_t* const chains = chainsToNext.data();
  // A run goes on from an entry on step j to the next entry while that is
  // on step j + 1, j's upper row chains to it, and the run is not full.
  auto forEachRun = [&](auto&& f) {
    for (int32_t step = 0; step < n; ++step) {
      const std::size_t begin = lowerStart[step], end = lowerStart[step + 1];
      if (begin == end) continue;
      int32_t k = 1;
      int32_t j = lowerStep[begin];
      for (std::size_t q = begin + 1; q < end; ++q) {
        const int32_t next = lowerStep[q];
        if (k < kMostChained && next == j + 1 && chains[j]) {
          ++k;
        } else {
          f(k);
          k = 1;
        }
        j = next;
      }
      f(k);
    }
  };
  F.Runs.clear();
  F.Runs.shrink_to_fit();
  if (scratch) {
    std::size_t count = 0;
    forEachRun([&](int32_t k) { scratch[count++] = static_cast<uint8_t>(k); });
    F.Runs.assign(scratch, scratch + count);
    return;
  }
  std::size_t count = 0;
  forEachRun([&](int32_t) { ++count; });
  F.Runs.resize(count);
  uint8_t* run = F.Runs.data();
  forEachRun([&](int32_t k) { *run++ = static_cast<uint8_t>(k); });
}

// Factorises with new pivots, searching each row's structure; the row's
// previous pivot column, or else the column its order was made for, is
// taken whenever it passes the threshold, the largest entry otherwise.
// Out of line, as the refactorisation and the substitution: each of the
// step's loops then has the registers to itself.
[[gnu::noinline]] TOutcome FactorFully(int32_t& failedStep, Extended& lastPivot) {
  const int32_t n = Size();
  const std::vector<int32_t> preferred = F.HaveFactors ? F.PivotColumn : F.Preferred;
  std::fill(F.ColumnStep.begin(), F.ColumnStep.end(), -1);
  // The searches mark by step number: marks left by an earlier use of the
  // arrays in this call would hide steps from them.
  const auto size = static_cast<std::size_t>(n);
  F.Visited.assign(size, -1);
  F.InPattern.assign(size, -1);
  F.Stack.resize(size);
  F.StackNext.resize(size);
  F.LowerStep.clear();
  F.LowerValue.clear();
  F.UpperColumn.clear();
  F.UpperValue.clear();
  F.HaveFactors = false;
  F.LowerStart[0] = F.UpperStart[0] = 0;
  for (int32_t step = 0; step < n; ++step) {
    DrawProgress();
    const int32_t row = F.RowAt[step];
    SearchReach(row, step);
    int64_t entries = 0;
    const Extended scale = ScatterRow(row, n, entries);
    SparseLu.FillIns += static_cast<int64_t>(F.Pattern.size()) - entries;
    Extended noise = TakeOwnNoise(step, row, scale);
    Extended reduced = Newton.Step[F.First + row] * scale;
    for (auto it = F.Reach.rbegin(); it != F.Reach.rend(); ++it) {
      const int32_t j = *it;
      const Extended multiplier = ApplyStep(j);
      F.LowerStep.push_back(j);
      F.LowerValue.push_back(multiplier);
      noise += std::fabs(multiplier) * F.OwnNoise[j];
      reduced -= multiplier * F.Reduced[j];
    }
    F.Reduced[step] = reduced;
    F.LowerStart[step + 1] = F.LowerStep.size();

    // The pivot: the preferred column when it passes the threshold, else
    // the largest entry.
    TFactorValue largest = 0;
    int32_t largestColumn = -1;
    for (const int32_t c : F.Pattern) {
      if (F.ColumnStep[c] >= 0) continue;
      if (std::fabs(F.X[c]) > largest || largestColumn < 0) {
        largest = std::fabs(F.X[c]);
        largestColumn = c;
      }
    }
    int32_t pc = preferred.empty() ? -1 : preferred[step];
    if (pc < 0 || F.ColumnStep[pc] >= 0 || F.InPattern[pc] != step ||
        BelowThreshold(F.X[pc], largest))
      pc = largestColumn;
    if (pc < 0 || F.X[pc] == 0 || Contradicts(row, step, pc, F.X[pc], noise, reduced)) {
      for (const int32_t c : F.Pattern) F.X[c] = 0;
      failedStep = step;
      return TOutcome::Singular;
    }
    const TFactorValue pivot = F.X[pc];
    F.PivotColumn[step] = pc;
    F.ColumnStep[pc] = step;
    F.Pivot[step] = pivot;
    F.X[pc] = 0;
    for (const int32_t c : F.Pattern) {
      if (F.ColumnStep[c] < 0) {
        F.UpperColumn.push_back(c);
        F.UpperValue.push_back(F.X[c]);
      }
      F.X[c] = 0;
    }
    F.UpperStart[step + 1] = F.UpperColumn.size();
    lastPivot = std::fabs(pivot) / scale;
    if (lastPivot < kNearlySingularPivot) NearlySingularWarning();
  }
  MarkChains(nullptr);
  F.HaveFactors = true;
  return TOutcome::Done;
}

// The previous factorisation's pivots and structure with the new values;
// Redo when a pivot no longer passes the threshold.
// ApplyChainedSteps applies steps j, j + 1, ... that follow each other in
// a row's L and whose upper rows chain: every column is then loaded and
// stored once for all of them instead of once for each. The subtractions
// run in the same order as one step after another, in the same extended
// precision, so the values are the same.

#if defined(__SSE2__)
// Subtracts from the entries of X in 2 * R columns (the upper rows' columns
// from t on) the k steps' multiples of the upper rows, two columns to a
// register: each column's value still takes its k subtractions one after
// another, each rounded as alone, and the upper rows' values of
// neighbouring columns lie side by side.
template <int R>
inline void UpdateColumnPairs(TFactorValue* x, const int32_t* columns,
                              const TFactorValue* const* upper, std::size_t t,
                              const __m128d* scaled, int32_t k) {
  __m128d v[R];
#pragma GCC unroll 8
  for (int r = 0; r < R; ++r)
    v[r] = _mm_loadh_pd(_mm_load_sd(x + columns[2 * r]), x + columns[2 * r + 1]);
  for (int32_t p = 0; p < k; ++p) {
    const TFactorValue* u = upper[p] + t;
    const __m128d m = scaled[p];
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r) v[r] = _mm_sub_pd(v[r], _mm_mul_pd(m, _mm_loadu_pd(u + 2 * r)));
  }
#pragma GCC unroll 8
  for (int r = 0; r < R; ++r) {
    _mm_storel_pd(x + columns[2 * r], v[r]);
    _mm_storeh_pd(x + columns[2 * r + 1], v[r]);
  }
}

// UpdateColumnPairs four columns to a register, where the processor has
// them: the same subtractions, each rounded as alone (a product and a
// difference, never fused), at half the instructions. The grid's
// refactorisations spent half their time in the loop over the steps.
template <int R>
[[gnu::target("avx"), gnu::always_inline]] inline void UpdateColumnQuads(
    TFactorValue* x, const int32_t* columns, const TFactorValue* const* upper, std::size_t t,
    const TFactorValue* multipliers, int32_t k) {
  __m256d v[R];
#pragma GCC unroll 4
  for (int r = 0; r < R; ++r)
    v[r] = _mm256_set_pd(x[columns[4 * r + 3]], x[columns[4 * r + 2]], x[columns[4 * r + 1]],
                         x[columns[4 * r]]);
  for (int32_t p = 0; p < k; ++p) {
    const TFactorValue* u = upper[p] + t;
    const __m256d m = _mm256_broadcast_sd(multipliers + p);
#pragma GCC unroll 4
    for (int r = 0; r < R; ++r)
      v[r] = _mm256_sub_pd(v[r], _mm256_mul_pd(m, _mm256_loadu_pd(u + 4 * r)));
  }
#pragma GCC unroll 4
  for (int r = 0; r < R; ++r) {
    const __m128d low = _mm256_castpd256_pd128(v[r]);
    const __m128d high = _mm256_extractf128_pd(v[r], 1);
    _mm_storel_pd(x + columns[4 * r], low);
    _mm_storeh_pd(x + columns[4 * r + 1], low);
    _mm_storel_pd(x + columns[4 * r + 2], high);
    _mm_storeh_pd(x + columns[4 * r + 3], high);
  }
}

// The columns from the start of `columns` that UpdateColumnQuads takes, by
// sixteen, eight and four; how many it took.
[[gnu::target("avx"), gnu::noinline]] std::size_t UpdateColumnsByQuads(
    TFactorValue* x, const int32_t* columns, std::size_t length, const TFactorValue* const* upper,
    const TFactorValue* multipliers, int32_t k) {
  std::size_t t = 0;
  for (; t + 16 <= length; t += 16) UpdateColumnQuads<4>(x, columns + t, upper, t, multipliers, k);
  if (t + 8 <= length) {
    UpdateColumnQuads<2>(x, columns + t, upper, t, multipliers, k);
    t += 8;
  }
  if (t + 4 <= length) {
    UpdateColumnQuads<1>(x, columns + t, upper, t, multipliers, k);
    t += 4;
  }
  return t;
}

// Whether the processor has the registers of four doubles and the system
// keeps them (their state is in XCR0), asked when first wanted rather than
// by the start-up of every program.
bool HaveQuads() {
  static const bool have = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || !(ecx & bit_AVX) || !(ecx & bit_OSXSAVE))
      return false;
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (low & 6u) == 6u;
  }();
  return have;
}
#endif

void ApplyChainedSteps(int32_t j, int32_t k, TFactorValue* multipliers) {
  // Upper row j + p read from where it meets the columns of row j + k - 1
  // onwards (its first k - 1 - p entries are the next steps' pivot columns).
  const TFactorValue* upper[kMostChained];
  TFactorValue* x = F.X.data();
  // The entries in the steps' pivot columns, each reduced by every step's
  // multiplier as soon as it is known: each takes its subtractions in the
  // same order as before, and the division of the next step waits for one
  // subtraction instead of a whole row of them.
  TFactorValue pending[kMostChained];
  for (int32_t i = 0; i < k; ++i) {
    upper[i] = F.UpperValue.data() + F.UpperStart[j + i];
    const int32_t pc = F.PivotColumn[j + i];
    pending[i] = x[pc];
    x[pc] = 0;
  }
  for (int32_t p = 0; p < k; ++p) {
    const TFactorValue m = pending[p] / F.Pivot[j + p];
    multipliers[p] = m;
    TFactorValue* rest = pending + p + 1;
    const int32_t count = k - p - 1;
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128d scaled = _mm_set1_pd(m);
    for (; i + 2 <= count; i += 2)
      _mm_storeu_pd(rest + i, _mm_sub_pd(_mm_loadu_pd(rest + i),
                                         _mm_mul_pd(scaled, _mm_loadu_pd(upper[p] + i))));
#endif
    for (; i < count; ++i) rest[i] -= m * upper[p][i];
  }
  const int32_t last = j + k - 1;
  const std::size_t begin = F.UpperStart[last];
  const std::size_t length = F.UpperStart[last + 1] - begin;
  const int32_t* columns = F.UpperColumn.data() + begin;
  std::size_t t = 0;
#if defined(__SSE2__)
  __m128d scaled[kMostChained];
  for (int32_t p = 0; p < k; ++p) {
    upper[p] += k - 1 - p;
    scaled[p] = _mm_set1_pd(multipliers[p]);
  }
  if (HaveQuads()) t = UpdateColumnsByQuads(x, columns, length, upper, multipliers, k);
  for (; t + 16 <= length; t += 16) UpdateColumnPairs<8>(x, columns + t, upper, t, scaled, k);
  if (t + 8 <= length) {
    UpdateColumnPairs<4>(x, columns + t, upper, t, scaled, k);
    t += 8;
  }
  for (; t + 2 <= length; t += 2) UpdateColumnPairs<1>(x, columns + t, upper, t, scaled, k);
#else
  for (int32_t p = 0; p < k; ++p) upper[p] += k - 1 - p;
#endif
  for (; t < length; ++t) {
    const int32_t c = columns[t];
    TFactorValue v = x[c];
    for (int32_t p = 0; p < k; ++p) v -= multipliers[p] * upper[p][t];
    x[c] = v;
  }
}

// Out of line, each instance with the registers to itself: in line in the
// step, its loop shared them with the substitution's and the full
// factorisation's.
template <bool Path>
[[gnu::noinline]] TOutcome RefactorOf(int32_t& failedStep, Extended& lastPivot) {
  const int32_t n = Size();
  constexpr int32_t kAhead = 4;
  const uint8_t* run = F.Runs.data();
  // Only a path's rows, whose rounding is a large share of their work.
  TEquationRecord* const* const equations = Path ? BlockRowEquations() : nullptr;
  Extended magnitude = lastPivot;
  for (int32_t step = 0; step < n; ++step) {
    DrawProgress();
    // The row's rounding reads its equation, in the order of the steps
    // rather than of memory: ask for it ahead.
    if (step + kAhead < n) PrefetchRowEquation(F.First + F.RowAt[step + kAhead]);
    const int32_t row = F.RowAt[step];
    int64_t entries = 0;
    const Extended scale = ScatterRow(row, n, entries);
    Extended noise = TakeOwnNoise(step, row, scale, equations);
    Extended reduced = Newton.Step[F.First + row] * scale;
    const std::size_t begin = F.LowerStart[step], end = F.LowerStart[step + 1];
    auto applyOne = [&](std::size_t q) __attribute__((always_inline)) {
      const int32_t j = F.LowerStep[q];
      const TFactorValue multiplier = F.LowerValue[q] = ApplyStep<Path>(j);
      // This order leaves the fewer exchanges of extended registers (grid
      // and chain measured); the two sums are apart, so it moves no bit.
      reduced -= multiplier * F.Reduced[j];
      noise += std::fabs(multiplier) * F.OwnNoise[j];
    };
    // A path's row is reduced by one step (all but its first and last two):
    // taken without the set-up of the loop over runs. A row's one entry is
    // a run of its own.
    if (Path && end - begin == 1) {
      ++run;
      applyOne(begin);
    } else {
      for (std::size_t q = begin; q < end;) {
        const int32_t j = F.LowerStep[q];
        const int32_t k = *run++;
        if (k == 1) {
          applyOne(q);
          ++q;
          continue;
        }
        // The multipliers go straight to L: copied there from a work array,
        // they took a block move for every run, of one step as often as not.
        TFactorValue* const multipliers = F.LowerValue.data() + q;
        ApplyChainedSteps(j, k, multipliers);
        for (int32_t i = 0; i < k; ++i, ++q) {
          noise += std::fabs(multipliers[i]) * F.OwnNoise[j + i];
          reduced -= multipliers[i] * F.Reduced[j + i];
        }
      }
    }
    F.Reduced[step] = reduced;
    const int32_t pc = F.PivotColumn[step];
    const TFactorValue pivot = F.X[pc];
    F.X[pc] = 0;
    TFactorValue largest = std::fabs(pivot);
    auto takeUpper = [&](std::size_t q) {
      const int32_t c = F.UpperColumn[q];
      largest = std::max(largest, std::fabs(F.X[c]));
      F.UpperValue[q] = F.X[c];
      F.X[c] = 0;
    };
    const std::size_t upperBegin = F.UpperStart[step], upperEnd = F.UpperStart[step + 1];
    if (Path && upperEnd - upperBegin == 1) {
      takeUpper(upperBegin);
    } else {
#pragma GCC unroll 4
      for (std::size_t q = upperBegin; q < upperEnd; ++q) takeUpper(q);
    }
    if (pivot == 0 || BelowThreshold(pivot, largest) ||
        Contradicts(row, step, pc, pivot, noise, reduced)) {
      failedStep = step;
      return TOutcome::Redo;
    }
    F.Pivot[step] = pivot;
    magnitude = std::fabs(pivot) / scale;
    if (magnitude < kNearlySingularPivot) NearlySingularWarning();
  }
  // Only the last pivot's is wanted, and only when every pivot passed.
  lastPivot = magnitude;
  return TOutcome::Done;
}

TOutcome Refactor(int32_t& failedStep, Extended& lastPivot) {
  return F.PathOrdered ? RefactorOf<true>(failedStep, lastPivot)
                       : RefactorOf<false>(failedStep, lastPivot);
}

// When the order was made for a matching, the structure that elimination
// on the matched columns gives is known before any value: that of the
// Cholesky factor of the symmetric pattern, found from its elimination
// tree. Laying it out costs a fraction of the searches of FactorFully, and
// the values then come as in a reuse; a matched pivot that fails the
// threshold falls back to FactorFully.
// The symmetric pattern of a block by step, each step with its lower
// neighbours, and its elimination tree: what the layout of L walks.
struct TSymmetricTree {
  std::vector<int32_t> Count;   // by step + 1: where its neighbours start in Lower
  std::vector<int32_t> Lower;
  std::vector<int32_t> Parent;  // -1 at a root
};

// The elimination tree of the pattern in t.Count and t.Lower, with path
// compression through `ancestor`.
void FindParents(TSymmetricTree& t, int32_t n) {
  t.Parent.assign(n, -1);
  std::vector<int32_t> ancestor(n, -1);
  for (int32_t k = 0; k < n; ++k)
    for (int32_t q = t.Count[k]; q < t.Count[k + 1]; ++q)
      for (int32_t i = t.Lower[q]; i != -1 && i < k;) {
        const int32_t next = ancestor[i];
        ancestor[i] = k;
        if (next == -1) t.Parent[i] = k;
        i = next;
      }
}

// In a path's order the elimination tree is the path itself: PathOrder
// walks the path and swaps its last two, so step i neighbours i + 1 up to
// step n - 4, and the last step neighbours the two before it. No step
// fills in, and each step but the last reduces exactly one later step.
int32_t PathSuccessor(int32_t i, int32_t n) { return i == n - 3 ? n - 1 : i + 1; }

TSymmetricTree BuildSymmetricTree() {
  const int32_t n = Size();
  TSymmetricTree t;
  std::vector<int32_t> stepOfColumn(n);
  for (int32_t s = 0; s < n; ++s) stepOfColumn[F.Preferred[s]] = s;
  std::vector<int32_t> stepOfRow(n);
  for (int32_t s = 0; s < n; ++s) stepOfRow[F.RowAt[s]] = s;
  t.Count.assign(n + 1, 0);
  int64_t entries = 0;
  auto forEachPair = [&](auto&& f) {
    for (int32_t r = 0; r < n; ++r)
      for (int32_t e = Blocks.RowHead[F.First + r]; e != kNoEntry;
           e = Blocks.Node(e).NextInRow) {
        const int32_t c = Blocks.Node(e).Column - F.First;
        if (!InBlock(c, n)) continue;
        const int32_t a = stepOfRow[r], b = stepOfColumn[c];
        if (a != b) f(std::max(a, b), std::min(a, b));
      }
  };
  forEachPair([&](int32_t high, int32_t) {
    ++t.Count[high + 1];
    ++entries;
  });
  for (int32_t s = 0; s < n; ++s) t.Count[s + 1] += t.Count[s];
  t.Lower.resize(static_cast<std::size_t>(entries));
  {
    std::vector<int32_t> fill(t.Count.begin(), t.Count.end() - 1);
    forEachPair([&](int32_t high, int32_t low) { t.Lower[fill[high]++] = low; });
  }
  FindParents(t, n);
  return t;
}

void LayOutTreeStructure() {
  const int32_t n = Size();
  // Row k of L: the steps on the tree paths from its neighbours up to k.
  // The paths are walked twice, to count and then to fill, so that L is
  // sized once rather than grown through copies of itself.
  std::vector<int32_t>& mark = F.Visited;  // sized by Prepare
  auto forEachOfRow = [&](const TSymmetricTree& t, int32_t k, auto&& f) {
    mark[k] = k;
    for (int32_t q = t.Count[k]; q < t.Count[k + 1]; ++q)
      for (int32_t i = t.Lower[q]; mark[i] != k; i = t.Parent[i]) {
        mark[i] = k;
        f(i);
      }
  };
  // U's rows are counted with L's, and filled from the tree walks by steps
  // k ascending, so that each comes out in step order; L is then U's
  // transpose by counting, its rows ascending without a sort.
  std::vector<std::size_t> upperCount(n + 1, 0);
  {
    const TSymmetricTree counted = BuildSymmetricTree();
    std::fill(mark.begin(), mark.end(), -1);
    F.LowerStart[0] = 0;
    for (int32_t k = 0; k < n; ++k) {
      std::size_t length = 0;
      forEachOfRow(counted, k, [&](int32_t i) {
        ++length;
        ++upperCount[i + 1];
      });
      F.LowerStart[k + 1] = F.LowerStart[k] + length;
    }
  }
  for (int32_t s = 0; s < n; ++s) upperCount[s + 1] += upperCount[s];
  // The pattern and the tree, once counted, go before the factors' arrays
  // come, and are made again over them; the last array comes when they are
  // gone again, in their room. Held while the arrays were made, they lay
  // under the factors, empty at the solve's peak (0.35 MB of a grid of
  // 10,000 unknowns); making them again costs a walk of the block's entries.
  const std::size_t entries = F.LowerStart[n];
  for (auto* v : {&F.LowerStep, &F.UpperColumn}) {
    v->clear();
    v->resize(entries);
  }
  F.LowerValue.clear();
  F.LowerValue.resize(entries);
  std::vector<std::size_t> fill(upperCount.begin(), upperCount.end() - 1);
  {
    const TSymmetricTree tree = BuildSymmetricTree();
    std::fill(mark.begin(), mark.end(), -1);
    for (int32_t k = 0; k < n; ++k)
      forEachOfRow(tree, k, [&](int32_t i) { F.UpperColumn[fill[i]++] = k; });
  }
  // U's rows hold steps until L is made from them, then matched columns.
  std::copy(F.LowerStart.begin(), F.LowerStart.begin() + n, fill.begin());
  for (int32_t i = 0; i < n; ++i)
    for (std::size_t q = upperCount[i]; q < upperCount[i + 1]; ++q) {
      const int32_t k = F.UpperColumn[q];
      F.LowerStep[fill[k]++] = i;
      F.UpperColumn[q] = F.Preferred[k];
    }
  std::copy(upperCount.begin(), upperCount.end(), F.UpperStart.begin());
  std::vector<std::size_t>().swap(upperCount);
  std::vector<std::size_t>().swap(fill);
  // Its values, as L's, come with the first factorisation on this layout.
  F.UpperValue.clear();
  F.UpperValue.resize(entries);
}

// A path's layout from the path itself: U's row i holds its successor's
// column alone, and L's row k the steps whose successor k is. Successors
// never decrease (i + 1, but n - 1 for n - 3), so L's rows, each in step
// order, hold steps 0, 1, ... in turn: its entry q is step q.
void LayOutPathStructure() {
  const int32_t n = Size();
  const std::size_t entries = n > 0 ? static_cast<std::size_t>(n) - 1 : 0;
  for (auto* v : {&F.LowerStep, &F.UpperColumn}) {
    v->clear();
    v->resize(entries);
  }
  F.LowerValue.clear();
  F.LowerValue.resize(entries);
  F.UpperValue.clear();
  F.UpperValue.resize(entries);
  std::size_t q = 0;
  for (int32_t k = 0; k < n; ++k) {
    F.LowerStart[k] = q;
    F.UpperStart[k] = static_cast<std::size_t>(k);
    for (; q < entries && PathSuccessor(static_cast<int32_t>(q), n) == k; ++q) {
      F.LowerStep[q] = static_cast<int32_t>(q);
      F.UpperColumn[q] = F.Preferred[k];
    }
  }
  F.LowerStart[n] = q;
  F.UpperStart[n] = entries;
}

// Out of line: once per structure, where the refactorisations beside its
// call run at every step.
[[gnu::noinline]] void LayOutMatchedStructure() {
  const int32_t n = Size();
  if (F.PathOrdered) {
    LayOutPathStructure();
  } else {
    LayOutTreeStructure();
  }
  for (int32_t s = 0; s < n; ++s) {
    F.PivotColumn[s] = F.Preferred[s];
    F.ColumnStep[F.Preferred[s]] = s;
  }
  if (F.PathOrdered) {
    // Every run is of one step: the only upper row that chains to the next
    // is the last but one's, and no row is reduced after the last step.
    F.Runs.assign(F.LowerStep.size(), 1);
  } else {
    // U's values are unset until the first factorisation on this layout:
    // their room holds the runs while they are counted.
    MarkChains(reinterpret_cast<unsigned char*>(F.UpperValue.data()));
  }
  F.HaveFactors = true;
  // The fill-ins: the entries of L and U that the block did not have.
  SparseLu.FillIns += static_cast<int64_t>(2 * F.LowerStep.size()) + n - F.OwnEntries;
}

// Step numbers and permutations by position, as the small blocks leave them.
void PublishPermutations(int32_t steps) {
  // Every step taken names every row and column; only a failed
  // factorisation leaves some to the free steps below.
  const bool complete = steps == Size();
  if (!complete)
    for (int32_t p = F.First; p <= F.Last; ++p)
      SparseLu.RowToStep[p] = SparseLu.ColumnToStep[p] = 0;
  for (int32_t s = 0; s < steps; ++s) {
    const int32_t row = F.First + F.RowAt[s];
    const int32_t column = F.First + F.PivotColumn[s];
    SparseLu.RowToStep[row] = SparseLu.ColumnToStep[column] = F.First + s;
    SparseLu.StepToRow[F.First + s] = row;
    SparseLu.StepToColumn[F.First + s] = column;
  }
  if (complete) return;
  int32_t freeRow = F.First + steps;
  int32_t freeColumn = F.First + steps;
  for (int32_t p = F.First; p <= F.Last; ++p) {
    if (SparseLu.RowToStep[p] == 0) {
      SparseLu.RowToStep[p] = freeRow;
      SparseLu.StepToRow[freeRow++] = p;
    }
    if (SparseLu.ColumnToStep[p] == 0) {
      SparseLu.ColumnToStep[p] = freeColumn;
      SparseLu.StepToColumn[freeColumn++] = p;
    }
  }
}

// `sum` less value[q] * x[index[q]] for q from begin to end, one after
// another. A path's rows hold one entry each (but its first and last two):
// taken alone, without the set-up of the loop unrolled for longer rows,
// which cost more than the entry.
template <bool Path>
inline TFactorValue SubtractProducts(TFactorValue sum, std::size_t begin, std::size_t end,
                                     const TFactorValue* value, const int32_t* index,
                                     const TFactorValue* x) {
  if (Path && end - begin == 1) return sum - value[begin] * x[index[begin]];
#pragma GCC unroll 4
  for (std::size_t q = begin; q < end; ++q) sum -= value[q] * x[index[q]];
  return sum;
}

// The solution goes out added to `base` where one is given: the
// refinement's correction then takes no pass of its own.
template <bool Path, bool Add>
void SolveWithFactorsOf(const Extended* rhs, Extended* solution, const Extended* base) {
  const int32_t n = Size();
  // y by step, then the solution by column in X, where U's columns find it
  // without a look-up of their steps.
  TFactorValue* y = F.W.data();
  for (int32_t s = 0; s < n; ++s) {
    const int32_t row = F.RowAt[s];
    y[s] = SubtractProducts<Path>(static_cast<TFactorValue>(rhs[row] * RowScale(row)),
                                  F.LowerStart[s], F.LowerStart[s + 1], F.LowerValue.data(),
                                  F.LowerStep.data(), y);
  }
  TFactorValue* x = F.X.data();
  for (int32_t s = n - 1; s >= 0; --s) {
    const TFactorValue sum = SubtractProducts<Path>(y[s], F.UpperStart[s], F.UpperStart[s + 1],
                                                    F.UpperValue.data(), F.UpperColumn.data(), x);
    x[F.PivotColumn[s]] = sum / F.Pivot[s];
  }
  for (int32_t c = 0; c < n; ++c) {
    solution[c] = Add ? base[c] + Extended(x[c]) : Extended(x[c]);
    x[c] = 0;
  }
}

// The solution by local column of the system whose right-hand side `rhs`
// is given by local row, with the factors alone, plus `base` where given.
// The right-hand side is read whole before the solution is written: both
// may be the same array.
void SolveWithFactors(const Extended* rhs, Extended* solution, const Extended* base = nullptr) {
  if (base) {
    if (F.PathOrdered)
      SolveWithFactorsOf<true, true>(rhs, solution, base);
    else
      SolveWithFactorsOf<false, true>(rhs, solution, base);
  } else if (F.PathOrdered) {
    SolveWithFactorsOf<true, false>(rhs, solution, base);
  } else {
    SolveWithFactorsOf<false, false>(rhs, solution, base);
  }
}

// The correction from the double factors, then refined once: the residual
// of the linear step is formed in extended from the block's own Jacobian
// entries and its correction added. The first correction goes to Y, and
// the residual of the step takes the place of the block's residuals.
[[gnu::noinline]] void Substitute() {
  const int32_t n = Size();
  Extended* v = Newton.Step.data() + F.First;
  Extended* first = F.Y.data();
  SolveWithFactors(v, first);
  CheckUserBreak();
  for (int32_t r = 0; r < n; ++r) {
    Extended left = v[r];
    for (int32_t e = Blocks.RowHead[F.First + r]; e != kNoEntry; e = Blocks.Node(e).NextInRow) {
      const TIncidenceNode& node = Blocks.Node(e);
      const int32_t c = node.Column - F.First;
      if (InBlock(c, n)) left -= node.Value * first[c];
    }
    v[r] = left;
  }
  SolveWithFactors(v, v, first);
}

}  // namespace

void ForgetOrderedFactors() {
  F.Unit = nullptr;
  F.HaveOrder = F.HaveFactors = F.Published = false;
}

void OrderedNewtonStep() {
  if (!WithMemoryGuard(Prepare)) {
    ForgetOrderedFactors();
    if (!Solver.MinMaxMode) ReleaseProgressWindow();
    return;
  }
  CheckUserBreak();
  int32_t failedStep = 0;
  Extended lastPivot = 0;
  TOutcome outcome = TOutcome::Redo;
  const bool allocated = WithMemoryGuard([&] {
    bool fresh = !F.HaveFactors;
    if (fresh && !F.Preferred.empty()) LayOutMatchedStructure();
    if (F.HaveFactors) outcome = Refactor(failedStep, lastPivot);
    if (outcome == TOutcome::Redo) {
      fresh = true;
      outcome = FactorFully(failedStep, lastPivot);
    }
    if (outcome == TOutcome::Done) ++(fresh ? OrderedLuCounters.Full : OrderedLuCounters.Reused);
    if (fresh) F.Published = false;
  });
  if (!allocated) {
    ForgetOrderedFactors();
    std::fill(F.X.begin(), F.X.end(), 0);
    if (!Solver.MinMaxMode) ReleaseProgressWindow();
    return;
  }
  OrderedLuCounters.Entries =
      static_cast<int64_t>(F.LowerStep.size() + F.UpperColumn.size()) + Size();
  if (outcome == TOutcome::Singular) {
    F.HaveFactors = F.Published = false;
    PublishPermutations(failedStep);
    ReportSingularStep(F.First + failedStep);
    return;
  }
  // Kept pivots leave the permutations as the last step published them: only
  // the factorisation of another block writes there, at its own positions.
  if (!F.Published) PublishPermutations(Size());
  F.Published = true;
  SparseLu.LastPivotMagnitude = lastPivot;
  SparseLu.LastPivotBlock = Newton.CurrentBlockNumber;
  CheckUserBreak();
  if (Err.CalcErrorCode > 0) return;
  Substitute();
  CheckUserBreak();
}

}  // namespace kyv
