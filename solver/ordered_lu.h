// The factorisation of large blocks: rows taken in a fill-reducing order
// computed once per block from its pattern, the pivot of each row chosen
// by the same threshold as for small blocks, and the pivots and structure
// of one Newton step reused by the next while every pivot still passes.
#pragma once

#include <cstdint>

#include "core/kyv_types.h"

namespace kyv {

// Blocks of at least this many unknowns take the ordered factorisation;
// smaller ones keep the pivot rule of sparse_lu.cpp, so that the pivots,
// iterations and messages of small models stay as they were. Measured on
// the scaled grid (whole Newton solve, Release): the ordered one is already
// faster at 64 unknowns (0.30 against 0.44 ms) and 2.7 times faster at 625
// (4.7 against 13.0 ms); 500 is as low as the pivot rule's models allow.
inline constexpr int32_t kOrderedBlockSize = 500;

// Factorises the current block (Blocks.BlockFirst..BlockLast) and turns
// Newton.Step from residuals into corrections, as NewtonStep does. Leaves
// 55 (or 19) on a singular or contradicting step, 75 when memory runs out.
void OrderedNewtonStep();

// The approximate minimum degree order (SuiteSparse AMD, default controls)
// of the n columns given as row lists from `start` (n + 1 offsets) into
// `rows`, into `order` (by step, the column); false when AMD refuses the
// pattern. A pattern whose symmetric part off the diagonal is one path
// through every column, however numbered (a chain), takes the order AMD
// gives such a path without running it.
bool MinimumDegreeOrder(int32_t n, const int32_t* start, const int32_t* rows, int32_t* order);

// Drops the order and factors kept for the current blocks.
void ForgetOrderedFactors();

// Counters for benchmarks: factorisations from scratch, and reuses of the
// previous step's pivots and structure.
struct TOrderedLuCounters {
  int64_t Full = 0;
  int64_t Reused = 0;
  int64_t Entries = 0;  // of L and U in the last factorisation
};
extern TOrderedLuCounters OrderedLuCounters;

}  // namespace kyv
