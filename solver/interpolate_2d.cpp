// INTERPOLATE2D at run time: a radial-basis fit through the rows of a lookup
// table nearest to the point.

#include "solver/interpolate_2d.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "core/message_ids.h"
#include "core/sort_with_tags.h"
#include "model/lookup_files.h"
#include "model/warnings.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Fits a surface through the table rows near a point and evaluates it there. Interpolate2DValue
// looks up the three columns, SelectInterpolationPoints copies the chosen rows into Work,
// BuildDistanceMatrix turns them into a linear system, LUDecompose and LUBackSubstitute solve it
// for one weight per row, and RadialSum adds up weight times distance at the point. The steps must
// run in this order, since they hand the fit on through Work: the matrix is overwritten by its
// factors and the right-hand side by the weights. Failures are reported through Err, with the
// result left at -999.
constexpr int32_t kHelpInterpolate2D = 399;
constexpr int32_t kFewestPoints = 8;
constexpr Extended kPivotFloor = 1E-20L;
constexpr const char* kFunctionName = "Interpolate2D";

// The work areas of the fit. They only grow, so a repeated evaluation
// allocates nothing: the evaluator calls this from one thread and never
// from inside itself.
struct TWorkArea {
  std::vector<Extended> Distances;  // 1-based, for the sort
  std::vector<int32_t> Tags;        // 1-based
  std::vector<Extended> X, Y, Z;    // the chosen rows
  std::vector<Extended> Matrix;     // n x n, row-major
  std::vector<Extended> Weights;    // the right-hand side, then the weights
  std::vector<Extended> Scale;
  std::vector<int32_t> Pivots;
};

TWorkArea Work;

// Sizes Work for `rows` candidates and `n` chosen ones, and must run before the rows are written
// there. The sort arrays need one element more because position 0 is unused. The matrix may stay
// larger than n x n after a bigger fit; the other steps address it with stride n, so only its
// first n * n elements count.
bool Reserve(int32_t rows, int32_t n) {
  return WithMemoryGuard([&] {
    const std::size_t r = static_cast<std::size_t>(rows) + 1;
    const std::size_t m = static_cast<std::size_t>(n);
    if (Work.Distances.size() < r) Work.Distances.resize(r);
    if (Work.Tags.size() < r) Work.Tags.resize(r);
    for (std::vector<Extended>* v : {&Work.X, &Work.Y, &Work.Z, &Work.Weights, &Work.Scale})
      if (v->size() < m) v->resize(m);
    if (Work.Pivots.size() < m) Work.Pivots.resize(m);
    if (Work.Matrix.size() < m * m) Work.Matrix.resize(m * m);
  });
}

std::string TableName(const TLookupTable& table) {
  if (table.File) {
    const std::string& path = table.File->Path;
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }
  return table.Entry ? table.Entry->Name : std::string();
}

void TooFewPoints() {
  SetError(kErrMinimumPoints, std::to_string(kFewestPoints), kFunctionName);
  Err.CalcErrorContext = kHelpInterpolate2D;
}

// Chooses the rows of the fit into Work.X, Y, Z; their number, or 0 on an
// error.
int32_t SelectInterpolationPoints(const TLookupTable& table, const TLookupColumnView (&c)[3],
                                  int32_t n, const int32_t (&numbers)[3], Extended x0,
                                  Extended y0) {
  int32_t rows = table.Rows;
  for (const TLookupColumnView& column : c)
    if (column.Count < rows) rows = column.Count;
  if (rows < kFewestPoints) {
    TooFewPoints();
    return 0;
  }
  // Trailing rows with a blank in one of the three columns are dropped by the loop below, while a
  // blank further up is an error that names its row. With data in rows 1 to 20 and blanks from 21
  // on, rows becomes 20.
  auto complete = [&](int32_t row) {
    for (const TLookupColumnView& column : c)
      if (!LookupCellFilled(column.Values[row - 1], false)) return false;
    return true;
  };
  while (rows >= 3 && !complete(rows)) --rows;
  Extended low[2] = {1E3999L, 1E3999L}, high[2] = {-1E3999L, -1E3999L};
  for (int32_t row = 1; row <= rows; ++row) {
    if (!complete(row)) {
      SetError(kErrMissingData, std::to_string(row));
      return 0;
    }
    for (int k = 0; k < 2; ++k) {
      const Extended v = c[k].Values[row - 1];
      if (v < low[k]) low[k] = v;
      if (v > high[k]) high[k] = v;
    }
  }
  const Extended dx = high[0] - low[0], dy = high[1] - low[1];
  for (int k = 0; k < 2; ++k)
    if (high[k] - low[k] == 0) {
      SetError(kErrNoVariability, LookupColumnName(table, numbers[k]));
      return 0;
    }
  if (n < kFewestPoints) {
    n = kFewestPoints;
    Err.MessageArgs[0] = std::to_string(kFewestPoints);
    Err.MessageArgs[1] = kFunctionName;
    AddWarning(ComposeMessageText(CatalogueText(kErrMinimumPoints)), kErrMinimumPoints);
  }
  const int32_t count = n < rows ? n : rows;
  if (!Reserve(rows, count)) return 0;
  // Nearness is judged in fractions of the columns' ranges, so that a column in thousands does not
  // drown one in units: with dx = 1000 and dy = 2, a gap of 100 counts 0.1 and a gap of 1 counts
  // 0.5. Squares suffice, as only the order matters. With no rows to leave out, the sort is
  // skipped.
  if (n < rows) {
    Extended* d = Work.Distances.data();
    int32_t* tags = Work.Tags.data();
    for (int32_t row = 1; row <= rows; ++row) {
      const Extended sx = (x0 - c[0].Values[row - 1]) / dx;
      const Extended sy = (y0 - c[1].Values[row - 1]) / dy;
      d[row] = sx * sx + sy * sy;
      tags[row] = row;
    }
    HeapSortWithTags(rows, d, tags);
    for (int32_t i = 0; i < count; ++i) {
      const int32_t row = tags[i + 1];
      Work.X[i] = c[0].Values[row - 1];
      Work.Y[i] = c[1].Values[row - 1];
      Work.Z[i] = c[2].Values[row - 1];
    }
  } else {
    for (int32_t i = 0; i < count; ++i) {
      Work.X[i] = c[0].Values[i];
      Work.Y[i] = c[1].Values[i];
      Work.Z[i] = c[2].Values[i];
    }
  }
  return count;
}

void BuildDistanceMatrix(int32_t n) {
  Extended* a = Work.Matrix.data();
  // Row i of the system says that the weights times the distances from point i add up to its Z.
  // Distances are in the columns' own units here, unlike in the selection, and RadialSum has to
  // measure them the same way.
  for (int32_t i = 0; i < n; ++i) {
    a[i * n + i] = 0;
    for (int32_t j = i + 1; j < n; ++j) {
      const Extended dx = Work.X[i] - Work.X[j];
      const Extended dy = Work.Y[i] - Work.Y[j];
      a[i * n + j] = a[j * n + i] = std::sqrt(dx * dx + dy * dy);
    }
    Work.Weights[i] = Work.Z[i];
  }
}

// Crout's method with implicit scaled partial pivoting, in place.
bool LUDecompose(int32_t n) {
  Extended* a = Work.Matrix.data();
  Extended* scale = Work.Scale.data();
  // The largest element of a row sets its scale, so that pivots are compared relative to their
  // rows. A row of zeros means that the chosen points all coincide.
  for (int32_t i = 0; i < n; ++i) {
    Extended big = 0;
    for (int32_t j = 0; j < n; ++j) big = std::fmax(big, std::fabs(a[i * n + j]));
    if (big == 0) {
      SetError(kErrSingularMatrix);
      return false;
    }
    scale[i] = 1 / big;
  }
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t i = 0; i < j; ++i) {
      Extended sum = a[i * n + j];
      for (int32_t k = 0; k < i; ++k) sum -= a[i * n + k] * a[k * n + j];
      a[i * n + j] = sum;
    }
    Extended big = 0;
    int32_t pivot = j;
    // Row exchange is essential here: the distance matrix has zeros on its diagonal, so already
    // the first column has no usable pivot in place. On a tie the later row wins.
    for (int32_t i = j; i < n; ++i) {
      Extended sum = a[i * n + j];
      for (int32_t k = 0; k < j; ++k) sum -= a[i * n + k] * a[k * n + j];
      a[i * n + j] = sum;
      const Extended weight = scale[i] * std::fabs(sum);
      if (weight >= big) {
        big = weight;
        pivot = i;
      }
    }
    if (pivot != j) {
      for (int32_t k = 0; k < n; ++k) std::swap(a[pivot * n + k], a[j * n + k]);
      // The old row j now sits at `pivot`, so its scale moves with it; scale[j] is not read again.
      scale[pivot] = scale[j];
    }
    Work.Pivots[j] = pivot;
    if (a[j * n + j] == 0) {
      a[j * n + j] = kPivotFloor;
      SetError(kErrZeroPivot);
      Err.CalcErrorContext = kHelpInterpolate2D;
      return false;
    }
    const Extended inverse = 1 / a[j * n + j];
    for (int32_t i = j + 1; i < n; ++i) a[i * n + j] *= inverse;
  }
  return true;
}

void LUBackSubstitute(int32_t n) {
  const Extended* a = Work.Matrix.data();
  Extended* b = Work.Weights.data();
  int32_t firstNonZero = -1;
  for (int32_t i = 0; i < n; ++i) {
    // Replays the row exchanges in the order LUDecompose made them while solving for the lower
    // factor, whose diagonal is an implied 1. Sums start at the first nonzero right-hand value,
    // because the terms before it are zero.
    const int32_t p = Work.Pivots[i];
    Extended sum = b[p];
    b[p] = b[i];
    if (firstNonZero >= 0) {
      for (int32_t j = firstNonZero; j < i; ++j) sum -= a[i * n + j] * b[j];
    } else if (sum != 0) {
      firstNonZero = i;
    }
    b[i] = sum;
  }
  for (int32_t i = n - 1; i >= 0; --i) {
    Extended sum = b[i];
    for (int32_t j = i + 1; j < n; ++j) sum -= a[i * n + j] * b[j];
    b[i] = sum / a[i * n + i];
  }
}

bool SolveLinearSystem(int32_t n) {
  if (!LUDecompose(n)) return false;
  LUBackSubstitute(n);
  return true;
}

Extended RadialSum(int32_t n, Extended x0, Extended y0) {
  Extended sum = 0;
  // At a chosen row these are the distances of that row in the matrix, so the sum returns the
  // row's Z up to rounding.
  for (int32_t i = 0; i < n; ++i) {
    const Extended dx = Work.X[i] - x0;
    const Extended dy = Work.Y[i] - y0;
    sum += Work.Weights[i] * std::sqrt(dx * dx + dy * dy);
  }
  return sum;
}

}  // namespace

void Interpolate2DValue(const TLookupTable& table, int32_t n, Extended& result, Extended first,
                        Extended second, int32_t resultColumn, int32_t secondColumn,
                        int32_t firstColumn) {
  result = -999;
  if (!table.File && !table.Entry) {
    SetError(kErrLookupRead);
    return;
  }
  const int32_t numbers[3] = {firstColumn, secondColumn, resultColumn};
  TLookupColumnView columns[3];
  for (int k = 0; k < 3; ++k) {
    columns[k] = LookupColumnValues(table, numbers[k]);
    if (!columns[k].Values) {
      SetError(kErrColumnRange, std::to_string(numbers[k]), TableName(table));
      return;
    }
  }
  const int32_t count = SelectInterpolationPoints(table, columns, n, numbers, first, second);
  if (count == 0 || Err.CalcErrorCode > 0) return;
  BuildDistanceMatrix(count);
  if (!SolveLinearSystem(count)) return;
  result = RadialSum(count, first, second);
}

}  // namespace kyv
