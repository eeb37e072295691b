// The multiple linear regression of a table column: terms, normal equations,
// fit, statistics and equation text, for the Linear Regression dialog.

#include "tables/linear_regression.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/char_conventions.h"
#include "core/checked_math.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Fits a polynomial in several columns to a dependent column by least squares. BuildTerms lays out
// the exponents, DoFit gathers the cells, forms and solves the normal equations and computes the
// statistics, and MakeEqn and RegressionStatsText turn the result into text. The state lives in
// TRegression, whose arrays follow two numberings: coefficients, exponents and errors go by term,
// while the matrix and right-hand side hold just the included terms, closed up.
bool IsEmptyCell(Extended v) { return v / EmptyValue > 0.99999L; }

// At capacity LastTerm stays put and the last slot is overwritten, so the arrays are never
// overrun. CheckRegressionTermLimit recognises that state.
void AddTerm(TRegression& reg) {
  if (reg.LastTerm < kRegressionMaxTerms - 1) ++reg.LastTerm;
  reg.Exponents[reg.LastTerm].fill(0);
}

// The coefficient text of term t.
std::string CoefficientText(const TRegression& reg, int32_t t, bool fitted) {
  std::string s;
  if (fitted) {
    // The digit count is shared program state, so it is put back right after this one call.
    const int32_t saved = NumberFormat.AutoFormatDigits;
    NumberFormat.AutoFormatDigits = 5;
    s = FormatValue(PackDisplayFormat(kStyleAutomatic, 0), reg.Coefficients[t]);
    NumberFormat.AutoFormatDigits = saved;
  } else {
    s = "a" + std::to_string(t);
  }
  // The sign also joins the terms: 2.5 becomes +2.5, while -3 brings its own. Term 0 opens the sum
  // and gets no plus.
  if (t > 0 && (s.empty() || s[0] != '-')) s = "+" + s;
  return s;
}

std::string PowerText(const std::string& name, int32_t power) {
  return power > 1 ? name + "^" + std::to_string(power) : name;
}

// The columns a fit reads (independents in list order, then the dependent),
// gathered once so that the sums run over plain arrays.
struct TGathered {
  int32_t Count = 0;
  // Values[v][k]: variable v (0..Count-1 independents, Count the dependent)
  // at row FirstRow + k.
  std::vector<std::vector<Extended>> Values;
};

bool Gather(const TRegression& reg, const TRegressionCellReader& read, int32_t rowOffset,
            TGathered& g) {
  const int32_t n = reg.Points();
  g.Count = reg.IndependentCount;
  g.Values.assign(g.Count + 1, std::vector<Extended>(n > 0 ? n : 0));
  for (int32_t k = 0; k < n; ++k) {
    const int32_t row = reg.FirstRow + k;
    for (int32_t v = 0; v <= g.Count; ++v) {
      // The regression numbers its items from 0, the reader its columns from 1.
      const int32_t column = (v < g.Count ? reg.Independent[v] : reg.Dependent) + 1;
      // The offset shifts just the read; the error text names the row without it.
      const Extended value = read(column, row + rowOffset);
      // IsEmptyCell compares by ratio, so a marker slightly changed by rounding still counts as
      // empty.
      if (IsEmptyCell(value)) {
        SetError(kErrMissingData, std::to_string(row) + ", column " + std::to_string(column));
        return false;
      }
      g.Values[v][k] = value;
    }
  }
  return true;
}

// The values of the included terms at row k, in term order.
int32_t TermValues(const TRegression& reg, const TGathered& g, int32_t k, Extended* out) {
  int32_t m = 0;
  for (int32_t t = 0; t <= reg.LastTerm; ++t) {
    if (reg.Excluded[t]) continue;
    // The constant term has no exponents and stays 1. Exponents 2 and 1 at the values 3 and 5 give
    // 9 * 5 = 45.
    Extended p = 1;
    for (int32_t v = 0; v < g.Count; ++v)
      if (reg.Exponents[t][v] > 0) p *= IntPower(reg.Exponents[t][v], g.Values[v][k]);
    out[m++] = p;
  }
  return m;
}

void Statistics(TRegression& reg, const TGathered& g) {
  const int32_t n = reg.Points();
  const std::vector<Extended>& y = g.Values[g.Count];
  std::array<Extended, kRegressionMaxTerms> included{};
  // The coefficients are closed up in the order TermValues uses, so both arrays can be multiplied
  // index by index.
  int32_t m = 0;
  for (int32_t t = 0; t <= reg.LastTerm; ++t)
    if (!reg.Excluded[t]) included[m++] = reg.Coefficients[t];
  std::array<Extended, kRegressionMaxTerms> terms{};
  Extended sumDiff = 0, sumSq = 0, sumY = 0;
  std::vector<Extended> predicted(n);
  for (int32_t k = 0; k < n; ++k) {
    TermValues(reg, g, k, terms.data());
    Extended p = 0;
    for (int32_t i = 0; i < m; ++i) p += included[i] * terms[i];
    predicted[k] = p;
    sumDiff += p - y[k];
    sumSq += (p - y[k]) * (p - y[k]);
    sumY += y[k];
  }
  // Bias is the mean of predicted minus given values, so it is positive when the fit lies too
  // high.
  reg.Bias = n > 0 ? sumDiff / n : EmptyValue;
  // With two points or fewer there is no positive divisor; Rms is then EmptyValue, and DoFit gives
  // no standard errors.
  reg.Rms = n > 2 ? std::sqrt(sumSq / (n - 2)) : EmptyValue;
  const Extended mean = n > 0 ? sumY / n : 0;
  Extended explained = 0, total = 0;
  for (int32_t k = 0; k < n; ++k) {
    explained += (predicted[k] - mean) * (predicted[k] - mean);
    total += (y[k] - mean) * (y[k] - mean);
  }
  // A dependent column of equal values has no spread to explain and gets EmptyValue; otherwise the
  // result is a percentage.
  reg.R2 = total > 0 ? explained / total * 100 : EmptyValue;
}

}  // namespace

// This count is the size of the normal equations and the fewest points DoFit accepts.
int32_t TRegression::IncludedTerms() const {
  int32_t m = 0;
  for (int32_t t = 0; t <= LastTerm; ++t)
    if (!Excluded[t]) ++m;
  return m;
}

// Term 0 is the constant, followed by the powers of each variable and then the products. Two
// variables x and y at order 2 with cross terms give 1, x, x^2, y, y^2 and x*y, so LastTerm is 5.
// The Excluded marks are not touched here.
void BuildTerms(TRegression& reg) {
  reg.LastTerm = 0;
  reg.Exponents[0].fill(0);
  const int32_t count = std::min(reg.IndependentCount, kRegressionMaxIndependent);
  for (int32_t v = 0; v < count; ++v)
    for (int32_t i = 1; i <= reg.Order; ++i) {
      AddTerm(reg);
      reg.Exponents[reg.LastTerm][v] = i;
    }
  // Each factor goes up to Order - 1 on its own: order 3 with two variables adds x*y, x*y^2, x^2*y
  // and x^2*y^2. Starting q at p + 1 keeps a pair from appearing twice.
  if (reg.CrossTerms && reg.Order >= 2)
    for (int32_t p = 0; p < count; ++p)
      for (int32_t i = 1; i <= reg.Order - 1; ++i)
        for (int32_t q = p + 1; q < count; ++q)
          for (int32_t j = 1; j <= reg.Order - 1; ++j) {
            AddTerm(reg);
            reg.Exponents[reg.LastTerm][p] = i;
            reg.Exponents[reg.LastTerm][q] = j;
          }
}

std::string MakeEqn(const TRegression& reg, const std::vector<std::string>& names, bool fitted) {
  auto name = [&](int32_t item) -> std::string {
    return item >= 0 && item < static_cast<int32_t>(names.size()) ? names[item] : std::string();
  };
  std::string text = name(reg.Dependent) + "=" + CoefficientText(reg, 0, fitted);
  const int32_t count = std::min(reg.IndependentCount, kRegressionMaxIndependent);
  for (int32_t t = 1; t <= reg.LastTerm; ++t) {
    // The unfitted equation shows excluded terms as well, for example y=a0+a1*x+a2*x^2; the fitted
    // one drops them after the constant.
    if (fitted && reg.Excluded[t]) continue;
    text += CoefficientText(reg, t, fitted);
    for (int32_t v = 0; v < count; ++v)
      if (reg.Exponents[t][v] > 0) text += "*" + PowerText(name(reg.Independent[v]), reg.Exponents[t][v]);
  }
  return text;
}

namespace {

void FillNormalEquations(TRegression& reg, const TGathered& g) {
  const int32_t m = reg.IncludedTerms();
  // A previous fit left its inverse in Normal, so the block must be cleared before the sums are
  // added.
  for (int32_t r = 0; r < m; ++r) {
    reg.RightHandSide[r] = 0;
    for (int32_t c = 0; c < m; ++c) reg.Normal[r][c] = 0;
  }
  const std::vector<Extended>& y = g.Values[g.Count];
  std::array<Extended, kRegressionMaxTerms> terms{};
  // Each row's terms once, then only the upper half of the symmetric sums.
  for (int32_t k = 0; k < reg.Points(); ++k) {
    TermValues(reg, g, k, terms.data());
    for (int32_t r = 0; r < m; ++r) {
      const Extended tr = terms[r];
      auto& row = reg.Normal[r];
      for (int32_t c = r; c < m; ++c) row[c] += tr * terms[c];
      reg.RightHandSide[r] += y[k] * tr;
    }
  }
  // The elimination searches and changes the full block, so the lower half has to be filled in.
  for (int32_t r = 0; r < m; ++r)
    for (int32_t c = 0; c < r; ++c) reg.Normal[r][c] = reg.Normal[c][r];
}

}  // namespace

bool CheckRegressionTermLimit(const TRegression& reg) {
  // A list that is exactly full is refused too, because it looks the same as one that ran over.
  if (reg.LastTerm < kRegressionMaxTerms - 1) return true;
  SetError(kErrTooManyCoefficients, "40");
  ShowMessageBox(GetMessageText(kErrTooManyCoefficients), 0, true);
  return false;
}

int32_t CheckRegressionRows(int32_t first, int32_t last, int32_t lowest, int32_t highest) {
  // At least three rows must remain from the first to the highest: with rows 1 to 10 the first may
  // be 1 to 8. The result is 1 for a bad first row, 2 for a last row beyond the table and 0 for a
  // good range.
  if (first < lowest || first > highest - 2) return 1;
  if (last > highest) return 2;
  // A last row before the first would fit an empty or reversed range.
  if (last < first) return 1;
  return 0;
}

bool DoFit(TRegression& reg, const TRegressionCellReader& read, int32_t rowOffset) {
  // The solver answers through the error code, so an old error would make this fit look failed.
  ClearError();
  // Set to true again on the last step alone, so an early return leaves the regression marked as
  // not fitted.
  reg.Fitted = false;
  const int32_t m = reg.IncludedTerms();
  const int32_t n = reg.Points();
  // Fewer points than unknown coefficients cannot determine them; the normal matrix would be
  // singular.
  if (n < m) {
    SetError(kErrTooFewPoints, std::to_string(m), std::to_string(n));
    ShowMessageBox(GetMessageText(kErrTooFewPoints), 0, true);
    return false;
  }
  TGathered g;
  if (!Gather(reg, read, rowOffset, g)) {
    ShowMessageBox(GetMessageText(Err.CalcErrorCode), 0, true);
    return false;
  }
  FillNormalEquations(reg, g);
  TFitVector<kRegressionMaxTerms> solution{};
  // On success Normal holds the inverse, which the standard errors below read.
  ScaledGaussJordanSolve<kRegressionMaxTerms>(reg.Normal, m, reg.RightHandSide, solution.data(),
                                              true);
  // The solver has already reported the failure, so nothing more is shown here.
  if (Err.CalcErrorCode != 0) return false;
  int32_t next = 0;
  // Maps a term to its row in the closed-up matrix: with term 1 of three excluded, place is 0, -1,
  // 1.
  std::array<int32_t, kRegressionMaxTerms> place{};
  for (int32_t t = 0; t <= reg.LastTerm; ++t) {
    if (reg.Excluded[t]) {
      reg.Coefficients[t] = 0;
      place[t] = -1;
    } else {
      place[t] = next;
      reg.Coefficients[t] = solution[next++];
    }
  }
  // Needs the coefficients just stored and must run before the loop below, which uses Rms.
  Statistics(reg, g);
  for (int32_t t = 0; t <= reg.LastTerm; ++t) {
    if (place[t] < 0 || reg.Rms == EmptyValue) {
      reg.StdErrors[t] = EmptyValue;
      continue;
    }
    // The standard error is the root of the term's diagonal element in the inverse, times Rms.
    reg.StdErrors[t] = SqrtChecked(reg.Normal[place[t]][place[t]]) * reg.Rms;
  }
  reg.Fitted = true;
  return true;
}

std::string FormatExponentDigits(Extended x, int32_t precision, int32_t expDigits) {
  if (precision < 1) precision = 1;
  char buf[64];
  // The precision counts significant digits and one stands before the point, hence the minus 1.
  // With precision 5 and two exponent digits, 1234.5 gives 1.2345E+03.
  std::snprintf(buf, sizeof buf, "%.*LE", precision - 1, x);
  std::string s(buf);
  const size_t e = s.find('E');
  if (e == std::string::npos) return s;  // inf or nan
  std::string mantissa = s.substr(0, e);
  const char sign = s[e + 1];
  std::string digits = s.substr(e + 2);
  // The exponent is brought to expDigits by dropping or adding leading zeros; a longer one such as
  // 123 keeps its digits.
  while (digits.size() > 1 && digits[0] == '0' && static_cast<int32_t>(digits.size()) > expDigits)
    digits.erase(0, 1);
  while (static_cast<int32_t>(digits.size()) < expDigits) digits = "0" + digits;
  const size_t point = mantissa.find('.');
  // The point is replaced by the program's decimal separator after the number is split.
  if (point != std::string::npos) mantissa[point] = Chars.DecimalSeparator;
  return mantissa + "E" + sign + digits;
}

TRegressionStatsText RegressionStatsText(const TRegression& reg) {
  auto statistic = [](Extended v) {
    return v == EmptyValue ? std::string(kNoStatisticText) : FormatExponentDigits(v, 5, 2);
  };
  TRegressionStatsText s;
  s.Points = "No. points = " + std::to_string(reg.Points());
  s.Rms = "rms = " + statistic(reg.Rms);
  s.Bias = "bias = " + statistic(reg.Bias);
  s.R2 = reg.R2 == EmptyValue ? "R^2 = " + std::string(kNoStatisticText)
                              : "R^2 = " + FormatNumber(PackDisplayFormat(kStyleFixed, 2), reg.R2) +
                                    "%";
  for (int32_t t = 0; t <= reg.LastTerm; ++t) {
    // Excluded terms keep a row with placeholder texts, so the row position stays equal to the
    // term number.
    std::array<std::string, 3> row{"    a" + std::to_string(t), kNoStatisticText, kNoStatisticText};
    if (!reg.Excluded[t]) {
      row[1] = "  " + FormatExponentDigits(reg.Coefficients[t], 7, 2);
      if (reg.StdErrors[t] != EmptyValue)
        row[2] = "  " + FormatExponentDigits(reg.StdErrors[t], 7, 2);
    }
    s.Rows.push_back(row);
  }
  return s;
}

std::string RegressionStatsClipText(const TRegressionStatsText& text) {
  std::string out;
  for (size_t i = 0; i < text.Rows.size(); ++i) {
    if (i > 0) out += "\r\n";
    // The label column is left out; coefficient and error are parted by a tab, and no line break
    // follows the last row.
    out += text.Rows[i][1] + "\t" + text.Rows[i][2];
  }
  return out;
}

TRegressionCellReader TableCellReader(int32_t kind) {
  // The table is looked up once and its pointer kept in the reader, which must not be used after
  // that table is gone.
  TTableEntry* table = AddressedTable(kind, 0);
  return [table](int32_t column, int32_t row) -> Extended {
    if (!table) return EmptyValue;
    for (const auto& c : table->Columns)
      if (c->Number == column)
        return row >= 1 && row <= c->ValueCount() ? c->Values[row - 1] : EmptyValue;
    // An unknown column reads as empty, like a missing table or row, and Gather then reports
    // missing data.
    return EmptyValue;
  };
}

std::vector<std::string> RegressionColumnNames(int32_t kind) {
  std::vector<std::string> names;
  TTableEntry* table = AddressedTable(kind, 0);
  if (!table) return names;
  for (const auto& c : table->Columns) {
    // Names are placed by column number less 1, the numbering of Dependent and Independent, and
    // not by position. Unused numbers leave empty names.
    const int32_t i = c->Number - 1;
    if (i < 0) continue;
    if (static_cast<int32_t>(names.size()) <= i) names.resize(i + 1);
    names[i] = c->Header.substr(0, c->Header.find('\r'));
  }
  return names;
}

}  // namespace kyv
