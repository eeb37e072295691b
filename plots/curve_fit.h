// Fitting y = f(x) to the points of a plotted curve: a polynomial, the
// exponential, power and logarithmic forms by linear least squares, and a
// typed equation with coefficients a0 to a9 by Levenberg-Marquardt
// iteration. Windows and the plot are not touched here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/kyv_types.h"
#include "core/message_ids.h"
#include "tables/gauss_jordan.h"

namespace kyv {

inline constexpr int32_t kCurveFitPolynomial = 1;
inline constexpr int32_t kCurveFitExponential = 2;
inline constexpr int32_t kCurveFitPower = 3;
inline constexpr int32_t kCurveFitLogarithmic = 4;
inline constexpr int32_t kCurveFitUserEquation = 5;
inline constexpr int32_t kCurveFitMaxParameters = 10;

// The settings the curve-fit dialogs keep for the whole run.
struct TCurveFitSettings {
  int32_t FitType = kCurveFitPolynomial;
  int32_t Order = 1;
  uint8_t PlaceOnPlot = 1;
  uint8_t CopyToClipboard = 0;
  std::string UserEquation;
  int32_t MaxIterations = 100;
  int32_t Iterations = 0;
  Extended Tolerance = 0.0001L;
};

extern TCurveFitSettings CurveFitSettings;

// A typed equation as the iteration sees it: its value at x with the
// coefficients of the slots, and the limits of each slot's coefficient.
struct TUserFitModel {
  std::function<Extended(const Extended* coefficients, Extended x)> Evaluate;
  std::array<Extended, kCurveFitMaxParameters> Lower{};
  std::array<Extended, kCurveFitMaxParameters> Upper{};
  std::array<Extended, kCurveFitMaxParameters> Guess{};
};

struct TCurveFit {
  int32_t FitType = kCurveFitPolynomial;
  int32_t Order = 1;
  const Extended* X = nullptr;
  const Extended* Y = nullptr;
  int32_t N = 0;
  // Slot s holds coefficient SlotMap[s] (-1 free); M slots are in use.
  std::array<int32_t, kCurveFitMaxParameters> SlotMap{};
  int32_t M = 0;
  std::array<Extended, kCurveFitMaxParameters> Coefficients{};
  TSquareMatrix<kCurveFitCapacity> Normal{};
  TFitVector<kCurveFitCapacity> RightHandSide{};
  // EmptyValue where the statistic has no divisor.
  std::array<Extended, kCurveFitMaxParameters> StdErrors{};
  Extended Bias = 0;
  Extended Rms = 0;
  Extended LogRms = 0;
  Extended R2 = -1;  // percent; -1 when not computed
  // The typed equation (fit type 5).
  const TUserFitModel* Model = nullptr;
  Extended Lambda = -1;
  Extended ChiSquare = 0;
};

// The fitted function at x for the fit's type and coefficients.
Extended YPredicted(const TCurveFit& fit, Extended x);

// The normal equations of the linear forms; data that the form cannot take
// (y <= 0 for the exponential and power forms, x <= 0 for the power and
// logarithmic forms) gives message 5 in a box before any sum.
bool CurveFitNormalEquations(TCurveFit& fit);

// Levenberg-Marquardt over the model's coefficients from their guesses.
// Leaves the accepted coefficients, the covariance in Normal and the
// iterations in the settings; 415 is shown when the limit is reached.
void FitUserEquation(TCurveFit& fit);

// Bias, rms (divisor n - 1), log rms and R² of the fitted coefficients.
void CurveFitStatistics(TCurveFit& fit);

// The whole fit; CalcErrorCode 0 afterwards means it succeeded.
void doCurveFit(TCurveFit& fit);

// The fitted equation as text. The display notation writes "·" for a
// product, "\u" + power + "\" for a power and "a\d" + k + "\" for a
// coefficient before the fit, values with 6 significant digits; the copy
// notation writes "*" and "^" and values with 9 digits. A negative term is
// written " - 0.5", never " + -0.5".
std::string CurveFitEquationText(const TCurveFit& fit, const std::string& xName,
                                 const std::string& yName, bool fitted, bool copyMode);

// The coefficient names of a typed equation made unique: "a3" standing
// alone becomes "a3!".
std::string MarkCoefficientNames(const std::string& text);

}  // namespace kyv
