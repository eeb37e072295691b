#pragma once
// The factorisation of large blocks: rows taken in a fill-reducing order
// computed once per block from its pattern, the pivot of each row chosen
// by the same threshold as for small blocks, and the pivots and structure
// of one Newton step reused by the next while every pivot still passes.

#include <cstdint>

#include "core/kyv_types.h"

namespace kyv {

// Blocks of at least this many unknowns take the ordered factorisation;
// smaller ones keep the pivot rule of sparse_lu.cpp. Below about 200
// unknowns the two cost alike; from 500 on the ordered one wins on every
// model measured (grids and chains), by 3x at 900 unknowns on the grid.
inline constexpr int32_t kOrderedBlockSize = 500;

// Factorises the current block (Blocks.BlockFirst..BlockLast) and turns
// Newton.Step from residuals into corrections, as NewtonStep does. Leaves
// 55 (or 19) on a singular or contradicting step, 75 when memory runs out.
void OrderedNewtonStep();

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
