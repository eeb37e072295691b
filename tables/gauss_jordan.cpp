// Gauss-Jordan elimination with full pivoting for the least-squares fits of
// tables and plots.

#include "tables/gauss_jordan.h"

#include <cmath>

#include "core/errors.h"

namespace kyv {

namespace {

// Solves the linear systems of the fits and turns the matrix into its inverse.
// ScaledGaussJordanSolve evens out the scales, has GaussJordanSolve do the elimination, and can
// judge the condition from the norms of block and inverse before it scales back. Failure travels
// through Err.CalcErrorCode rather than a return value, so the code must be clear beforehand or an
// older singular error is taken for this solve's.
template <int C>
void ReportSingular() {
  if constexpr (C == kRegressionCapacity) {
    Err.CalcErrorCode = kErrSingularMatrix;
    ShowMessageBox(GetMessageText(kErrSingularMatrix), 0, true);
  } else {
    BeepOnce();
    Err.CalcErrorCode = kErrSingularMatrix;
  }
}

// The norm is the largest column sum of absolute values: rows (1, -2) and (3, 4) give sums 4 and
// 6, so 6.
template <int C>
Extended OneNorm(const TSquareMatrix<C>& a, int32_t n) {
  Extended norm = 0;
  for (int32_t j = 0; j < n; ++j) {
    Extended sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += std::fabs(a[i][j]);
    if (!(sum <= norm)) norm = sum;  // a NaN column makes the norm NaN
  }
  return norm;
}

}  // namespace

template <int C>
void GaussJordanSolve(TSquareMatrix<C>& a, int32_t n, TFitVector<C> b, Extended* x) {
  if (n < 1) return;
  if (n > C) n = C;
  std::array<int32_t, C> pivotCount;
  std::array<int32_t, C> pivotRow;
  std::array<int32_t, C> pivotCol;
  // -1 marks a column that has not yet supplied a pivot, 0 one that has.
  for (int32_t j = 0; j < n; ++j) pivotCount[j] = -1;

  for (int32_t i = 0; i < n; ++i) {
    Extended big = 0;
    int32_t row = 0;
    int32_t col = 0;
    for (int32_t j = 0; j < n; ++j) {
      if (pivotCount[j] == 0) continue;
      for (int32_t k = 0; k < n; ++k) {
        if (pivotCount[k] != -1) continue;
        // The >= matters when the remaining block is all zero: it still selects an unused row and
        // column, whose zero pivot is reported below. With > the choice would stay at 0, 0.
        if (std::fabs(a[j][k]) >= big) {
          big = std::fabs(a[j][k]);
          row = j;
          col = k;
        }
      }
    }
    ++pivotCount[col];
    if (row != col) {
      for (int32_t l = 0; l < n; ++l) std::swap(a[row][l], a[col][l]);
      std::swap(b[row], b[col]);
    }
    pivotRow[i] = row;
    pivotCol[i] = col;
    if (a[col][col] == 0) {
      ReportSingular<C>();
      return;
    }
    const Extended pivinv = 1 / a[col][col];
    // The identity's column takes the place of the reduced one, so the inverse grows inside a:
    // this entry ends as 1 / pivot.
    a[col][col] = 1;
    for (int32_t l = 0; l < n; ++l) a[col][l] *= pivinv;
    b[col] *= pivinv;
    for (int32_t r = 0; r < n; ++r) {
      if (r == col) continue;
      const Extended d = a[r][col];
      a[r][col] = 0;
      for (int32_t l = 0; l < n; ++l) a[r][l] -= a[col][l] * d;
      b[r] -= b[col] * d;
    }
  }
  // Row swaps in the matrix are column swaps in its inverse, undone last to first. The solution
  // needs none, as b was swapped along with the rows.
  for (int32_t l = n - 1; l >= 0; --l) {
    if (pivotRow[l] == pivotCol[l]) continue;
    for (int32_t k = 0; k < n; ++k) std::swap(a[k][pivotRow[l]], a[k][pivotCol[l]]);
  }
  for (int32_t i = 0; i < n; ++i) x[i] = b[i];
}

template <int C>
void ScaledGaussJordanSolve(TSquareMatrix<C>& a, int32_t n, const TFitVector<C>& b, Extended* x,
                            bool checkCondition) {
  if (n < 1) return;
  if (n > C) n = C;
  // A diagonal that is not positive cannot be scaled; it is left alone so
  // that the elimination meets it as it is.
  std::array<Extended, C> d;
  for (int32_t i = 0; i < n; ++i) {
    const Extended diag = a[i][i];
    d[i] = (diag > 0 && std::isfinite(diag)) ? std::sqrt(diag) : 1;
  }
  TFitVector<C> scaledB{};
  for (int32_t i = 0; i < n; ++i) {
    // Diagonals 4 and 9 give d = 2 and 3: the diagonal becomes 1 and an off-diagonal 3 becomes
    // 0.5.
    for (int32_t j = 0; j < n; ++j) a[i][j] = a[i][j] / d[i] / d[j];
    scaledB[i] = b[i] / d[i];
  }
  // Taken now because the solve overwrites the block with its inverse.
  const Extended norm = checkCondition ? OneNorm<C>(a, n) : 0;
  TFitVector<C> y{};
  GaussJordanSolve<C>(a, n, scaledB, y.data());
  if (Err.CalcErrorCode == kErrSingularMatrix) return;
  if (checkCondition) {
    const Extended condition = norm * OneNorm<C>(a, n);
    // Written as a negation so that a NaN condition is refused too.
    if (!(condition <= kConditionLimit)) {
      ReportSingular<C>();
      return;
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    x[i] = y[i] / d[i];
    for (int32_t j = 0; j < n; ++j) a[i][j] = a[i][j] / d[i] / d[j];
  }
}

// The templates are defined in this source file, so a further capacity needs its own instantiation
// here.
template void GaussJordanSolve<kRegressionCapacity>(TSquareMatrix<kRegressionCapacity>&, int32_t,
                                                    TFitVector<kRegressionCapacity>, Extended*);
template void GaussJordanSolve<kCurveFitCapacity>(TSquareMatrix<kCurveFitCapacity>&, int32_t,
                                                  TFitVector<kCurveFitCapacity>, Extended*);
template void ScaledGaussJordanSolve<kRegressionCapacity>(TSquareMatrix<kRegressionCapacity>&,
                                                          int32_t,
                                                          const TFitVector<kRegressionCapacity>&,
                                                          Extended*, bool);
template void ScaledGaussJordanSolve<kCurveFitCapacity>(TSquareMatrix<kCurveFitCapacity>&, int32_t,
                                                        const TFitVector<kCurveFitCapacity>&,
                                                        Extended*, bool);

}  // namespace kyv
