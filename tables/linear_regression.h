// Multiple linear regression of a table column on up to six other columns:
// the polynomial terms and their exponents, the equation text, the normal
// equations, the fit and its statistics. The dialog only picks the columns
// and shows what is computed here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/kyv_types.h"
#include "core/message_ids.h"
#include "tables/gauss_jordan.h"

namespace kyv {

inline constexpr int32_t kRegressionMaxTerms = 42;
inline constexpr int32_t kRegressionMaxIndependent = 6;
inline constexpr int32_t kRegressionMaxOrder = 6;
// The cell text of a statistic that cannot be computed, and of excluded terms.
inline constexpr const char* kNoStatisticText = "  *****";

struct TRegression {
  // The form: columns are item indexes of the column lists (column number - 1).
  int32_t Order = 2;
  bool CrossTerms = false;
  int32_t Dependent = -1;
  int32_t IndependentCount = 0;
  std::array<int32_t, kRegressionMaxIndependent> Independent{};
  // For term t, the power of each selected independent variable (0 absent).
  std::array<std::array<int32_t, kRegressionMaxIndependent>, kRegressionMaxTerms> Exponents{};
  // 0 for a0 alone; never above 41, so a form of 42 or more terms ends at 41.
  int32_t LastTerm = 0;
  std::array<uint8_t, kRegressionMaxTerms> Excluded{};

  // The fit.
  bool Fitted = false;
  int32_t FirstRow = 1;
  int32_t LastRow = 1;
  TSquareMatrix<kRegressionMaxTerms> Normal{};
  TFitVector<kRegressionMaxTerms> RightHandSide{};
  std::array<Extended, kRegressionMaxTerms> Coefficients{};
  // EmptyValue for excluded terms and where the rms cannot be computed.
  std::array<Extended, kRegressionMaxTerms> StdErrors{};
  // EmptyValue where the divisor is zero or negative.
  Extended Bias = 0;
  Extended Rms = 0;
  Extended R2 = 0;  // percent
  int32_t Points() const { return LastRow - FirstRow + 1; }
  int32_t IncludedTerms() const;
};

// Sets the term exponents and the last term index from the order, the cross
// flag and the independent variables.
void BuildTerms(TRegression& reg);

// The equation text: the dependent name, "=" and the terms. Before a fit the
// coefficients are "a0", "a1", ...; after it their values with five
// significant digits, and excluded terms (other than a0) are left out.
// names[i] is the name of list item i.
std::string MakeEqn(const TRegression& reg, const std::vector<std::string>& names, bool fitted);

// A column's value at a row as the fit reads it: column is the 1-based column
// number, row the table row (the row offset already added).
using TRegressionCellReader = std::function<Extended(int32_t column, int32_t row)>;

// The Fit button's first check: a form that reached the last term index 41
// has more coefficients than the elimination holds; 419 is shown with "40".
bool CheckRegressionTermLimit(const TRegression& reg);

// The row range of the Fit button: 0 good, 1 the first row is refused (out
// of lowest..highest - 2, or after the last row), 2 the last row (above
// highest).
int32_t CheckRegressionRows(int32_t first, int32_t last, int32_t lowest, int32_t highest);

// The fit over FirstRow..LastRow: 418, 429 and 384 are shown in boxes (384
// also for normal equations too ill-conditioned to give digits); true on
// success with the coefficients, standard errors and statistics set.
bool DoFit(TRegression& reg, const TRegressionCellReader& read, int32_t rowOffset);

// The statistics as the dialog shows them: the labels and the grid's rows
// (term label, value cell, standard-error cell).
struct TRegressionStatsText {
  std::string Points, Rms, Bias, R2;
  std::vector<std::array<std::string, 3>> Rows;
};
TRegressionStatsText RegressionStatsText(const TRegression& reg);
// The value and standard-error cells, a tab between the two and CR LF
// between rows.
std::string RegressionStatsClipText(const TRegressionStatsText& text);

// Delphi-style exponent form: precision significant digits in the mantissa
// and at least expDigits exponent digits ("1.058333E+00").
std::string FormatExponentDigits(Extended x, int32_t precision, int32_t expDigits);

// The fit's view of the table store: the displayed table of a kind.
TRegressionCellReader TableCellReader(int32_t kind);
// The names in the column lists (a Lookup or Arrays header up to its CR).
std::vector<std::string> RegressionColumnNames(int32_t kind);

}  // namespace kyv
