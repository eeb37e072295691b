// Gauss-Jordan elimination with full pivoting for the least-squares fits: it
// solves A x = b and leaves the inverse of A in place (the fits take their
// standard errors and covariances from it). Two capacities, one for each
// caller, and each reports a singular matrix in its own way; nothing here
// allocates.
#pragma once

#include <array>
#include <cstdint>

#include "core/kyv_types.h"
#include "core/message_ids.h"

namespace kyv {

// The multiple linear regression: a singular matrix is shown at once in an
// error box.
inline constexpr int32_t kRegressionCapacity = 42;
// The curve fit: a singular matrix only beeps; the fit decides what to show.
inline constexpr int32_t kCurveFitCapacity = 10;

template <int C>
using TSquareMatrix = std::array<std::array<Extended, C>, C>;
template <int C>
using TFitVector = std::array<Extended, C>;

// Solves the leading n x n block (1 <= n <= C; n < 1 does nothing). The
// caller clears CalcErrorCode first; a zero pivot leaves 384, the matrix
// partly reduced and x untouched. b is taken by value: the caller's stays.
template <int C>
void GaussJordanSolve(TSquareMatrix<C>& a, int32_t n, TFitVector<C> b, Extended* x);

// The conditioned use of the elimination for normal equations: the block is
// scaled symmetrically by the square roots of its diagonal before the solve
// and x and the inverse are scaled back after, which removes the error that
// comes only from the columns' scales. With checkCondition the one-norm
// condition of the scaled block is estimated from the block and its inverse;
// beyond kConditionLimit the answer would be noise, and it is refused with
// 384 exactly as a zero pivot is.
inline constexpr Extended kConditionLimit = 1E15L;
template <int C>
void ScaledGaussJordanSolve(TSquareMatrix<C>& a, int32_t n, const TFitVector<C>& b, Extended* x,
                            bool checkCondition);

}  // namespace kyv
