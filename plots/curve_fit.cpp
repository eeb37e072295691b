// The curve fit of a plotted curve: polynomial and linearised forms by least
// squares, a typed equation by Levenberg-Marquardt iteration.

#include "plots/curve_fit.h"

#include <cctype>
#include <cmath>

#include "core/checked_math.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "core/text_letters.h"

namespace kyv {

// Fits a function to a curve's points and gives the result as numbers and as text. doCurveFit
// takes the linear forms through CurveFitNormalEquations and one solve, and a typed equation
// through repeated MarquardtStep calls; both ways fill Coefficients and Normal for the statistics
// and standard errors. Failures travel in the shared Err.CalcErrorCode, which is set aside around
// steps that may disturb it. The linear forms set M and SlotMap themselves, while a typed equation
// needs them and Model from the caller.
TCurveFitSettings CurveFitSettings;

namespace {

Extended Clamp(const TUserFitModel& model, int32_t slot, Extended v) {
  if (v < model.Lower[slot]) return model.Lower[slot];
  if (v > model.Upper[slot]) return model.Upper[slot];
  return v;
}

// α, β and χ² of the typed equation at the vector a.
void FitModelSums(TCurveFit& fit, const Extended* a, TSquareMatrix<kCurveFitCapacity>& alpha,
                  std::array<Extended, kCurveFitMaxParameters>& beta, Extended& chi2) {
  const TUserFitModel& model = *fit.Model;
  const int32_t m = fit.M;
  for (int32_t s = 0; s < m; ++s) {
    beta[s] = 0;
    for (int32_t t = 0; t < m; ++t) alpha[s][t] = 0;
  }
  chi2 = 0;
  std::array<Extended, kCurveFitMaxParameters> v{};
  std::array<Extended, kCurveFitMaxParameters> d{};
  for (int32_t s = 0; s < m; ++s) v[s] = a[s];
  for (int32_t p = 0; p < fit.N; ++p) {
    const Extended x = fit.X[p];
    const Extended yhat = model.Evaluate(v.data(), x);
    for (int32_t s = 0; s < m; ++s) {
      const Extended value = v[s];
      Extended lo, hi;
      // The slope spans 0.5 % to either side: a value of 2 gives 1.99 and 2.01. Near zero such a
      // step would vanish, hence the fixed 1E-6. A negative value makes lo the larger one, but
      // both differences then change sign and the quotient holds.
      if (std::fabs(value) > 1E-6L) {
        lo = Clamp(model, s, value * 0.995L);
        hi = Clamp(model, s, value * 1.005L);
      } else {
        lo = Clamp(model, s, value - 1E-6L);
        hi = Clamp(model, s, value + 1E-6L);
      }
      v[s] = lo;
      const Extended ylo = model.Evaluate(v.data(), x);
      v[s] = hi;
      const Extended yhi = model.Evaluate(v.data(), x);
      v[s] = value;
      // Equal limits clamp lo and hi to one number; the fixed slope avoids a division by zero.
      d[s] = hi == lo ? 1 : (yhi - ylo) / (hi - lo);
    }
    const Extended r = fit.Y[p] - yhat;
    for (int32_t s = 0; s < m; ++s) {
      for (int32_t t = 0; t <= s; ++t) alpha[s][t] += d[s] * d[t];
      beta[s] += r * d[s];
    }
    chi2 += r * r;
  }
  for (int32_t s = 0; s < m; ++s)
    for (int32_t t = 0; t < s; ++t) alpha[t][s] = alpha[s][t];
}

// The sums and χ² at the last accepted coefficients, kept so that a retry after a rejected step
// need not sum again there.
struct TMarquardt {
  TSquareMatrix<kCurveFitCapacity> Alpha{};
  std::array<Extended, kCurveFitMaxParameters> Beta{};
  Extended OldChi2 = 0;
};

// Tries one change of the coefficients: solves the damped equations, evaluates the model at the
// changed vector and accepts it if χ² fell. A small Lambda gives nearly a Gauss-Newton step, a
// large one a short step down the slope of χ².
void MarquardtStep(TCurveFit& fit, TMarquardt& st, bool done) {
  const int32_t m = fit.M;
  Extended* a = fit.Coefficients.data();
  // A negative Lambda marks the first call, which sums at the starting coefficients and then goes
  // on to a try.
  if (fit.Lambda < 0) {
    fit.Lambda = 0.001L;
    FitModelSums(fit, a, st.Alpha, st.Beta, fit.ChiSquare);
    st.OldChi2 = fit.ChiSquare;
  }
  // The damping goes on a copy, since a retry with another Lambda needs Alpha undamped.
  TSquareMatrix<kCurveFitCapacity> covariance = st.Alpha;
  TFitVector<kCurveFitCapacity> delta{};
  for (int32_t s = 0; s < m; ++s) {
    covariance[s][s] *= 1 + fit.Lambda;
    delta[s] = st.Beta[s];
  }
  TFitVector<kCurveFitCapacity> solution{};
  ScaledGaussJordanSolve<kCurveFitCapacity>(covariance, m, delta, solution.data(), false);
  if (Err.CalcErrorCode != 0) return;
  if (done) {
    fit.Normal = covariance;
    return;
  }
  std::array<Extended, kCurveFitMaxParameters> trial{};
  for (int32_t s = 0; s < m; ++s) trial[s] = Clamp(*fit.Model, s, a[s] + solution[s]);
  TSquareMatrix<kCurveFitCapacity> alpha2{};
  std::array<Extended, kCurveFitMaxParameters> beta2{};
  FitModelSums(fit, trial.data(), alpha2, beta2, fit.ChiSquare);
  if (fit.ChiSquare < st.OldChi2) {
    fit.Lambda *= 0.1L;
    st.OldChi2 = fit.ChiSquare;
    st.Alpha = alpha2;
    st.Beta = beta2;
    for (int32_t s = 0; s < m; ++s) a[s] = trial[s];
  } else {
    fit.Lambda *= 10;
    // With the old χ² back, FitUserEquation sees a rejected step as no drop.
    fit.ChiSquare = st.OldChi2;
  }
}

}  // namespace

// Expects a[0] of the exponential and power forms as the factor itself, not its logarithm.
// IntPower takes the exponent first, RealPower the base.
Extended YPredicted(const TCurveFit& fit, Extended x) {
  const Extended* a = fit.Coefficients.data();
  switch (fit.FitType) {
    case kCurveFitPolynomial: {
      Extended y = a[0];
      for (int32_t i = 1; i <= fit.Order; ++i) y += a[i] * IntPower(i, x);
      return y;
    }
    case kCurveFitExponential: return a[0] * std::exp(a[1] * x);
    case kCurveFitPower: return a[0] * RealPower(x, a[1]);
    case kCurveFitLogarithmic: return a[0] + a[1] * std::log(x);
    case kCurveFitUserEquation:
      return fit.Model && fit.Model->Evaluate ? fit.Model->Evaluate(a, x) : 0;
    default: return 0;
  }
}

// Makes each form linear in its coefficients: ln y = ln a0 + a1·x for the exponential, ln y = ln
// a0 + a1·ln x for the power, y = a0 + a1·ln x for the logarithmic form. A polynomial's order may
// be 9 at most, as Coefficients has ten places.
bool CurveFitNormalEquations(TCurveFit& fit) {
  if (fit.FitType == kCurveFitUserEquation) return true;
  const int32_t m = fit.FitType == kCurveFitPolynomial ? fit.Order + 1 : 2;
  fit.M = m;
  for (int32_t s = 0; s < kCurveFitMaxParameters; ++s) fit.SlotMap[s] = s < m ? s : -1;
  const bool logX = fit.FitType == kCurveFitPower || fit.FitType == kCurveFitLogarithmic;
  const bool logY = fit.FitType == kCurveFitExponential || fit.FitType == kCurveFitPower;
  for (int32_t p = 0; p < fit.N; ++p)
    if ((logX && !(fit.X[p] > 0)) || (logY && !(fit.Y[p] > 0))) {
      Err.CalcErrorCode = kErrNegativeToPower;
      Err.CalcErrorText = GetMessageText(kErrNegativeToPower);
      ShowMessageBox(Err.CalcErrorText, 0, true);
      return false;
    }
  for (int32_t i = 0; i < m; ++i) {
    fit.RightHandSide[i] = 0;
    for (int32_t j = 0; j < m; ++j) fit.Normal[i][j] = 0;
  }
  for (int32_t p = 0; p < fit.N; ++p) {
    const Extended u = logX ? std::log(fit.X[p]) : fit.X[p];
    const Extended v = logY ? std::log(fit.Y[p]) : fit.Y[p];
    // Normal[i][j] sums u^(i+j), the right side v·u^i. Points (1,2) and (2,4) with order 1 give
    // the rows 2 3 and 3 5 and the right side 6 10, solved by a0 = 0 and a1 = 2.
    for (int32_t i = 0; i < m; ++i) {
      const Extended ui = IntPower(i, u);
      for (int32_t j = i; j < m; ++j) fit.Normal[i][j] += ui * IntPower(j, u);
      fit.RightHandSide[i] += ui * v;
    }
  }
  for (int32_t i = 0; i < m; ++i)
    for (int32_t j = 0; j < i; ++j) fit.Normal[i][j] = fit.Normal[j][i];
  return true;
}

void FitUserEquation(TCurveFit& fit) {
  const int32_t m = fit.M;
  for (int32_t s = 0; s < m; ++s) fit.Coefficients[s] = fit.Model->Guess[s];
  TMarquardt st;
  fit.Lambda = -1;
  MarquardtStep(fit, st, false);
  int32_t i = 0;
  int32_t c = 0;
  bool done = false;
  const Extended tolerance = CurveFitSettings.Tolerance;
  while (Err.CalcErrorCode == 0) {
    ++i;
    const Extended old = fit.ChiSquare;
    MarquardtStep(fit, st, false);
    if (!(fit.ChiSquare < old)) {
      // Rejections count c down: with two coefficients the fifth in a row from 0 brings it to -5,
      // below -4, and ends the loop. An exact fit ends this way too, since a χ² of 0 cannot fall.
      --c;
      if (c < -2 * m) done = true;
    } else if (old - fit.ChiSquare > tolerance * fit.ChiSquare) {
      // Still converging fast: only a run of small drops ends the iteration.
      c = 0;
    } else {
      // Starting from c = 0, the third small drop in a row ends the loop. With a tolerance of
      // 0.0001 and a χ² of 100, a drop of up to 0.01 is small.
      if (c >= 2) done = true;
      c = std::max(c, 0) + 1;
    }
    AbortIfCancelled();
    if (done || i > CurveFitSettings.MaxIterations) break;
  }
  CurveFitSettings.Iterations = i;
  // MarquardtStep returns before it stores Normal while an error code stands, so an earlier code
  // is set aside for the closing call and then wins over a new one.
  const int32_t pending = Err.CalcErrorCode;
  Err.CalcErrorCode = 0;
  MarquardtStep(fit, st, true);
  if (pending != 0) Err.CalcErrorCode = pending;
  if (Err.CalcErrorCode != 0) {
    if (Err.CalcErrorCode != kErrCancelled)
      ShowMessageBox(GetMessageText(Err.CalcErrorCode), 0, true);
  } else if (i > CurveFitSettings.MaxIterations) {
    ShowMessageBox(GetMessageText(kErrFitIterationLimit), 1, false);
  }
}

void CurveFitStatistics(TCurveFit& fit) {
  const int32_t n = fit.N;
  const bool logs = fit.FitType == kCurveFitExponential || fit.FitType == kCurveFitPower;
  Extended sum = 0, sumSq = 0, sumLogSq = 0, mean = 0;
  for (int32_t i = 0; i < n; ++i) {
    const Extended p = YPredicted(fit, fit.X[i]);
    sum += p - fit.Y[i];
    sumSq += (p - fit.Y[i]) * (p - fit.Y[i]);
    if (logs) {
      const Extended d = std::log(p) - std::log(fit.Y[i]);
      sumLogSq += d * d;
      mean += std::log(fit.Y[i]);
    } else {
      mean += fit.Y[i];
    }
  }
  fit.Bias = n > 0 ? sum / n : EmptyValue;
  fit.Rms = n > 1 ? std::sqrt(sumSq / (n - 1)) : EmptyValue;
  fit.LogRms = logs ? (n > 1 ? std::sqrt(sumLogSq / (n - 1)) : EmptyValue) : 0;
  mean = n > 0 ? mean / n : 0;
  fit.R2 = -1;
  if (fit.FitType == kCurveFitUserEquation) return;
  auto g = [logs](Extended v) { return logs ? std::log(v) : v; };
  Extended explained = 0, total = 0;
  for (int32_t i = 0; i < n; ++i) {
    const Extended p = g(YPredicted(fit, fit.X[i])) - mean;
    const Extended y = g(fit.Y[i]) - mean;
    explained += p * p;
    total += y * y;
  }
  // For y values 2 and 4 met exactly the mean is 3, both sums are 2 and R2 is 100. Equal y values
  // leave total at 0, hence EmptyValue. The exponential and power forms compare ln y instead.
  fit.R2 = total > 0 ? explained / total * 100 : EmptyValue;
}

void doCurveFit(TCurveFit& fit) {
  if (!fit.X || !fit.Y) return;
  ClearError();
  fit.R2 = -1;
  if (!CurveFitNormalEquations(fit)) return;
  if (fit.FitType == kCurveFitUserEquation) {
    FitUserEquation(fit);
  } else {
    TFitVector<kCurveFitCapacity> solution{};
    ScaledGaussJordanSolve<kCurveFitCapacity>(fit.Normal, fit.M, fit.RightHandSide, solution.data(),
                                              true);
    if (Err.CalcErrorCode == 0) {
      for (int32_t s = 0; s < fit.M; ++s) fit.Coefficients[s] = solution[s];
      // These forms were solved for ln a0: a solution of 0.693 becomes a factor of about 2.
      if (fit.FitType == kCurveFitExponential || fit.FitType == kCurveFitPower)
        fit.Coefficients[0] = std::exp(fit.Coefficients[0]);
    }
  }
  // The statistics evaluate a typed equation again, which may touch the error code; what the
  // caller gets is the code of the fit itself.
  const int32_t pending = Err.CalcErrorCode;
  CurveFitStatistics(fit);
  const bool logs = fit.FitType == kCurveFitExponential || fit.FitType == kCurveFitPower;
  for (int32_t s = 0; s < fit.M; ++s) {
    // Slot 1 of the exponential and power forms was fitted against ln y, so its error scales with
    // the scatter of ln y. The negated test below also catches a diagonal that is not a number.
    const Extended scale = logs && s == 1 ? fit.LogRms : fit.Rms;
    fit.StdErrors[s] = scale == EmptyValue || !(fit.Normal[s][s] >= 0)
                           ? EmptyValue
                           : std::sqrt(fit.Normal[s][s]) * scale;
  }
  Err.CalcErrorCode = pending;
}

namespace {

bool IsDelimiter(char c) {
  return c == ' ' || c == '*' || c == '/' || c == '+' || c == '-' || c == '=' || c == '^' ||
         c == '(' || c == ')';
}

// The search goes on behind the inserted text, so a replacement holding the searched text is not
// replaced again. An empty from would match without end.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// " + c" or " - c" without c's own minus sign.
std::string SignedTerm(const std::string& c) {
  return !c.empty() && c[0] == '-' ? " - " + c.substr(1) : " + " + c;
}

}  // namespace

std::string CurveFitEquationText(const TCurveFit& fit, const std::string& xName,
                                 const std::string& yName, bool fitted, bool copyMode) {
  if (xName == "?9") return {};
  const std::string times = copyMode ? "*" : "\u00B7";
  auto coefficient = [&](int32_t k) -> std::string {
    if (!fitted) return copyMode ? "a" + std::to_string(k) : "a\\d" + std::to_string(k) + "\\";
    int32_t slot = k;
    // Values lie by slot, not by coefficient number: with A0 and A3 in use, A3 is in slot 1. A
    // number the equation lacks gives empty text.
    if (fit.FitType == kCurveFitUserEquation) {
      slot = -1;
      for (int32_t s = 0; s < fit.M; ++s)
        if (fit.SlotMap[s] == k) slot = s;
      if (slot < 0) return {};
    }
    const int32_t saved = NumberFormat.AutoFormatDigits;
    NumberFormat.AutoFormatDigits = copyMode ? 9 : 6;
    std::string text = FormatValue(PackDisplayFormat(kStyleAutomatic, 0), fit.Coefficients[slot]);
    NumberFormat.AutoFormatDigits = saved;
    return text;
  };
  auto power = [&](const std::string& p) {
    return copyMode ? "^" + p : "\\u" + p + "\\";
  };
  std::string text = yName + "=" + coefficient(0);
  switch (fit.FitType) {
    case kCurveFitPolynomial:
      for (int32_t i = 1; i <= fit.Order; ++i) {
        text += SignedTerm(coefficient(i)) + times + xName;
        if (i > 1) text += power(std::to_string(i));
      }
      break;
    case kCurveFitExponential:
      text += times + "exp(" + coefficient(1) + times + xName + ")";
      break;
    case kCurveFitPower:
      text += times + xName + (copyMode ? "^(" + coefficient(1) + ")" : power(coefficient(1)));
      break;
    case kCurveFitLogarithmic:
      text += " " + SignedTerm(coefficient(1)) + (copyMode ? " * ln(" : "\u00B7ln(") + xName + ")";
      break;
    case kCurveFitUserEquation: {
      // Shown in capitals, a letter of any script as a Latin one.
      const std::string source = TextUpper(CurveFitSettings.UserEquation);
      text.clear();
      for (size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        // The letter must stand alone, so the X of EXP stays as it is.
        const bool alone = (c == 'X' || c == 'Y') && (i == 0 || IsDelimiter(source[i - 1])) &&
                           (i + 1 == source.size() || IsDelimiter(source[i + 1]));
        text += alone ? (c == 'X' ? xName : yName) : std::string(1, c);
      }
      for (int32_t s = 0; s < fit.M; ++s) {
        const int32_t k = fit.SlotMap[s];
        ReplaceAll(text, "A" + std::to_string(k), coefficient(k));
      }
      break;
    }
    default: break;
  }
  // Values put into a typed equation can bring two signs together: A0+A1*X with A1 = -0.5 gives
  // "+-0.5", which becomes "-0.5", while A0-A1*X gives "--0.5" and then "+0.5".
  ReplaceAll(text, "--", "+");
  ReplaceAll(text, "-+", "-");
  ReplaceAll(text, "+-", "-");
  return text;
}

// "a0*exp(a1*x)" becomes "a0!*exp(a1!*x)", while "a12" and "ba3" stay, since the pair needs a
// separator or an end of the text on both sides. CheckUserEqn finds the coefficients by this mark,
// so the two must change together.
std::string MarkCoefficientNames(const std::string& text) {
  auto separator = [](char c) {
    return c == ' ' || c == '*' || c == '/' || c == '+' || c == '-' || c == '=' || c == '^' ||
           c == '(' || c == ')';
  };
  std::string out;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    out += text[i];
    if ((text[i] == 'a' || text[i] == 'A') && i + 1 < n &&
        std::isdigit(static_cast<unsigned char>(text[i + 1])) && (i == 0 || separator(text[i - 1])) &&
        (i + 2 == n || separator(text[i + 2]))) {
      out += text[i + 1];
      out += '!';
      ++i;
    }
  }
  return out;
}

}  // namespace kyv
