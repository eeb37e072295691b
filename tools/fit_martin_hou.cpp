// Fits Martin-Hou coefficient sets to high-accuracy equations of this
// program: set 10 (Ammonia) to Ammonia and set 15 (Propane) to
// Propane, keeping the set table's R, Tc, Pc and vc. Run by hand:
//
//   fit_martin_hou > substances/realfluids/martinhou/martin_hou_fitted_sets.inc
//
// Every part is a linear least-squares fit: D1..D7 to the saturated-liquid
// density of the equation at the ancillary pressure, A..E (ln form) to the
// ancillary saturation pressure, the terms A2..C5 to P(T, v) of the equation
// over the vapour and the supercritical region up to 2 Tc and 4 Pc (rows
// weighted to relative density error; the co-volume b and the exponent k
// chosen by a scan), g1..g5 to the ideal-gas cv0; then X and Y so that the
// saturated liquid at -40 F (the saturated vapour less the latent heat) has
// h = 0 and s = 0. The transport groups of sets 5, 10 and 15 are form-2
// cubics in T (K) fitted to the dilute gas (at 0.01 kPa) and the saturated
// liquid of R22, Ammonia and Propane.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "substances/basic/core/substance_context.h"
#include "substances/realfluids/highaccuracy/ammonia.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"
#include "substances/realfluids/highaccuracy/tabulated_fluids.h"
#include "substances/realfluids/martinhou/martin_hou_equations.h"

namespace kyv {
namespace {

using L = long double;
using Row = std::vector<L>;

constexpr L kRankine = 1.8L;                 // R per K
constexpr L kPsiaPerKPa = 1 / 6.894757293168L;
constexpr L kLbmFt3PerKgM3 = 1 / 16.01846337396L;
constexpr L kBtuLbmRPerKJKgK = 1 / 4.1868L;

// Least squares by Householder reflections: the x minimising |A x - y|.
std::vector<L> LeastSquares(std::vector<Row> a, std::vector<L> y) {
  const size_t m = a.size(), n = a[0].size();
  std::vector<L> scale(n, 0);
  for (size_t j = 0; j < n; ++j) {
    for (size_t i = 0; i < m; ++i) scale[j] = std::max(scale[j], std::fabs(a[i][j]));
    if (scale[j] == 0) scale[j] = 1;
    for (size_t i = 0; i < m; ++i) a[i][j] /= scale[j];
  }
  for (size_t k = 0; k < n; ++k) {
    L norm = 0;
    for (size_t i = k; i < m; ++i) norm += a[i][k] * a[i][k];
    norm = std::sqrt(norm);
    if (norm == 0) continue;
    const L alpha = a[k][k] > 0 ? -norm : norm;
    std::vector<L> v(m, 0);
    for (size_t i = k; i < m; ++i) v[i] = a[i][k];
    v[k] -= alpha;
    L vv = 0;
    for (size_t i = k; i < m; ++i) vv += v[i] * v[i];
    if (vv == 0) continue;
    for (size_t j = k; j < n; ++j) {
      L d = 0;
      for (size_t i = k; i < m; ++i) d += v[i] * a[i][j];
      d = 2 * d / vv;
      for (size_t i = k; i < m; ++i) a[i][j] -= d * v[i];
    }
    L d = 0;
    for (size_t i = k; i < m; ++i) d += v[i] * y[i];
    d = 2 * d / vv;
    for (size_t i = k; i < m; ++i) y[i] -= d * v[i];
  }
  std::vector<L> x(n, 0);
  for (size_t k = n; k-- > 0;) {
    L s = y[k];
    for (size_t j = k + 1; j < n; ++j) s -= a[k][j] * x[j];
    x[k] = a[k][k] != 0 ? s / a[k][k] : 0;
  }
  for (size_t j = 0; j < n; ++j) x[j] /= scale[j];
  return x;
}

struct TSource {
  const char* Name;
  const char* Citation;
  TFluidEquations Model;
  int32_t Set;
  L R, Tc, Pc, Vc;           // the set table's constants, English units
  L TLowK, TVapourLowK;      // lower ends of the saturation and vapour fits, K
};

// The equation's pressure (kPa) and rho dP/drho at T (K) and rho (kg/m3).
void EquationPressure(const TFluidEquations& f, L T, L rho, L& p, L& rhoDpDrho) {
  const L rhoc = 1 / f.CritVolume, tau = f.CritTemperature / T, delta = rho / rhoc;
  TPhiSelect sel;
  sel.D = sel.DD = true;
  const TPhiResult r = f.Residual(tau, delta, sel);
  p = rho * f.R() * T * (1 + delta * r.D);
  rhoDpDrho = rho * f.R() * T * (1 + 2 * delta * r.D + delta * delta * r.DD);
}

// The liquid density of the equation at the ancillary saturation pressure.
L EquationLiquidDensity(const TFluidEquations& f, L T) {
  const L ps = f.SatPressure(T);
  L rho = f.SatLiquidDensity(T);
  for (int i = 0; i < 50; ++i) {
    L p, rdp;
    EquationPressure(f, T, rho, p, rdp);
    const L step = (p - ps) * rho / rdp;
    rho -= step;
    if (std::fabs(step) < 1e-12L * rho) break;
  }
  return rho;
}

L IdealCv(const TFluidEquations& f, L T) {
  const L tau = f.CritTemperature / T;
  TPhiSelect sel;
  sel.TT = true;
  return -f.R() * tau * tau * f.Ideal(tau, 1, sel).TT;
}

struct TFit {
  TMartinHouCoefficients Block;
  std::vector<std::string> Notes;
};

void Note(TFit& fit, const char* format, L a, L b = 0, L c = 0, L d = 0) {
  char text[256];
  std::snprintf(text, sizeof text, format, static_cast<double>(a), static_cast<double>(b),
                static_cast<double>(c), static_cast<double>(d));
  fit.Notes.emplace_back(text);
}

TFit Fit(const TSource& s) {
  TFit fit;
  auto& b = fit.Block.Values;
  b[mhR] = s.R;
  b[mhTc] = s.Tc;
  b[mhPc] = s.Pc;
  b[mhVc] = s.Vc;
  const L tcK = s.Model.CritTemperature;
  const L tHighK = 0.995L * tcK;
  const int kSat = 200;

  // Saturated-liquid density.
  {
    std::vector<Row> a;
    std::vector<L> y;
    for (int i = 0; i <= kSat; ++i) {
      const L TK = s.TLowK + (tHighK - s.TLowK) * i / kSat;
      const L tau = std::max(1e-6L, 1 - TK * kRankine / s.Tc), t = std::cbrt(tau);
      a.push_back({1, t, t * t, tau, t * t * t * t, std::sqrt(tau), tau * tau});
      y.push_back(EquationLiquidDensity(s.Model, TK) * kLbmFt3PerKgM3);
    }
    const std::vector<L> d = LeastSquares(a, y);
    for (int i = 0; i < 7; ++i) b[mhD1 + i] = static_cast<double>(d[i]);
  }
  // Saturation pressure.
  {
    std::vector<Row> a;
    std::vector<L> y;
    for (int i = 0; i <= kSat; ++i) {
      const L T = (s.TLowK + (tHighK - s.TLowK) * i / kSat) * kRankine;
      a.push_back({1 / T, 1, T, std::pow(1 - T / s.Tc, 1.5L), T * T});
      y.push_back(std::log(s.Model.SatPressure(T / kRankine) * kPsiaPerKPa));
    }
    const std::vector<L> c = LeastSquares(a, y);
    for (int i = 0; i < 5; ++i) b[mhA + i] = static_cast<double>(c[i]);
  }
  // The equation of state over the vapour and supercritical region.
  struct TPoint {
    L T, v, P, w;  // R, ft3/lbm, psia, weight
  };
  std::vector<TPoint> points;
  const L pMaxKPa = 4 * s.Pc / kPsiaPerKPa;
  for (int i = 0; i <= 60; ++i) {
    const L TK = s.TVapourLowK + (2 * tcK - s.TVapourLowK) * i / 60;
    if (std::fabs(TK / tcK - 1) < 0.03L) continue;  // the near-critical band
    const L rhoMax = TK < tcK ? 0.999L * s.Model.SatVaporDensity(TK) : 3 / s.Model.CritVolume;
    for (int j = 0; j <= 40; ++j) {
      const L rho = rhoMax * std::pow(1e-3L, (40 - j) / 40.0L);
      L p, rdp;
      EquationPressure(s.Model, TK, rho, p, rdp);
      if (p > pMaxKPa || rdp <= 0) continue;
      if (TK < tcK && p > s.Model.SatPressure(TK)) continue;
      points.push_back({TK * kRankine, 1 / (rho * kLbmFt3PerKgM3), p * kPsiaPerKPa,
                        1 / std::max(rdp * kPsiaPerKPa, 0.05L * p * kPsiaPerKPa)});
    }
  }
  L bestError = 1e30L, bestB = 0, bestK = 0;
  std::vector<L> best;
  for (L k : {4.0L, 4.2L, 4.5L, 5.0L, 5.475L}) {
    for (int ib = 0; ib <= 60; ++ib) {
      const L co = s.Vc * ib / 100;
      std::vector<Row> a;
      std::vector<L> y;
      for (const TPoint& p : points) {
        const L yv = p.v - co, e = std::exp(-k * p.T / s.Tc);
        Row row;
        L yi = yv;
        for (int n = 2; n <= 5; ++n) {
          yi *= yv;
          row.push_back(p.w / yi);
          row.push_back(p.w * p.T / yi);
          row.push_back(p.w * e / yi);
        }
        a.push_back(row);
        y.push_back(p.w * (p.P - s.R * p.T / yv));
      }
      const std::vector<L> c = LeastSquares(a, y);
      L worst = 0;
      for (size_t i = 0; i < a.size(); ++i) {
        L r = -y[i];
        for (size_t j = 0; j < c.size(); ++j) r += a[i][j] * c[j];
        worst = std::max(worst, std::fabs(r));
      }
      if (worst < bestError) {
        bestError = worst;
        bestB = co;
        bestK = k;
        best = c;
      }
    }
  }
  b[mhB0] = static_cast<double>(bestB);
  b[mhK] = static_cast<double>(bestK);
  for (int i = 0; i < 12; ++i) b[mhA2 + i] = static_cast<double>(best[i]);
  // Ideal-gas cv0.
  {
    std::vector<Row> a;
    std::vector<L> y;
    for (int i = 0; i <= kSat; ++i) {
      const L TK = s.TVapourLowK + (2 * tcK - s.TVapourLowK) * i / kSat, T = TK * kRankine;
      a.push_back({1, T, T * T, T * T * T, 1 / (T * T)});
      y.push_back(IdealCv(s.Model, TK) * kBtuLbmRPerKJKgK);
    }
    const std::vector<L> g = LeastSquares(a, y);
    for (int i = 0; i < 5; ++i) b[mhG1 + i] = static_cast<double>(g[i]);
  }
  // The reference state: saturated liquid at -40 F.
  MakeMartinHouFluidCurrent(s.Set, fit.Block);
  // The equation holds the vapour only: the liquid is the saturated vapour
  // less the latent heat, as the state solver takes it.
  const L tRef = 419.67L, vf = 1 / SaturatedLiquidDensityMH(tRef), pRef = VaporPressureMH(tRef);
  const L vg = VolumeMH(tRef, pRef), hfg = LatentHeatMH(tRef, vg, vf, pRef);
  b[mhX] = static_cast<double>(-(EnthalpyMH(pRef, vg, tRef) - hfg));
  b[mhY] = static_cast<double>(-(EntropyMH(tRef, vg) - hfg / tRef));
  MakeMartinHouFluidCurrent(s.Set, fit.Block);

  // Residuals of the stored set against the equation.
  L worstP = 0, worstL = 0, worstV = 0, worstCv = 0;
  for (int i = 0; i <= kSat; ++i) {
    const L TK = s.TLowK + (tHighK - s.TLowK) * i / kSat, T = TK * kRankine;
    const L ps = s.Model.SatPressure(TK) * kPsiaPerKPa;
    worstP = std::max(worstP, std::fabs(VaporPressureMH(T) / ps - 1));
    const L rl = EquationLiquidDensity(s.Model, TK) * kLbmFt3PerKgM3;
    worstL = std::max(worstL, std::fabs(SaturatedLiquidDensityMH(T) / rl - 1));
    const L TKcv = s.TVapourLowK + (2 * tcK - s.TVapourLowK) * i / kSat, Tcv = TKcv * kRankine;
    const L cv = IdealCv(s.Model, TKcv) * kBtuLbmRPerKJKgK;
    L cvMH = 0;
    for (int n = 0; n < 4; ++n) cvMH += b[mhG1 + n] * std::pow(Tcv, static_cast<L>(n));
    cvMH += b[mhG1 + 4] / (Tcv * Tcv);
    worstCv = std::max(worstCv, std::fabs(cvMH / cv - 1));
  }
  // Vapour states the set's own saturation curve puts in the liquid are
  // left out: there its volume is the liquid's.
  for (const TPoint& p : points)
    if (p.T >= s.Tc || p.P < VaporPressureMH(p.T))
    {
      const L err = std::fabs(VolumeMH(p.T, p.P) / p.v - 1);
      if (std::getenv("FIT_TRACE") && err > 0.02L)
        std::fprintf(stderr, "%s T %.1f R P %.2f psia v %.5f err %.4f\n", s.Name,
                     static_cast<double>(p.T), static_cast<double>(p.P),
                     static_cast<double>(p.v), static_cast<double>(err));
      worstV = std::max(worstV, err);
    }
  Note(fit, "saturation fits %.0f K to %.1f K (0.995 Tc); vapour and supercritical", s.TLowK,
       tHighK);
  Note(fit, "states %.0f K to %.0f K (2 Tc) up to %.0f kPa (4 Pc), without |T/Tc - 1| < 0.03;",
       s.TVapourLowK, 2 * tcK, pMaxKPa);
  Note(fit, "ideal-gas cv0 %.0f K to %.0f K. Largest relative residuals: saturation", s.TVapourLowK,
       2 * tcK);
  Note(fit, "pressure %.2e, liquid density %.2e, vapour volume from (T, P) %.2e, cv0 %.2e.",
       worstP, worstL, worstV, worstCv);
  return fit;
}

void Print(const TSource& s, const TFit& fit) {
  std::printf("// Set %d, \"%s\": fitted by tools/fit_martin_hou.cpp to %s.\n", s.Set,
              s.Set == 10 ? "Ammonia" : "Propane", s.Citation);
  for (const std::string& line : fit.Notes) std::printf("// %s\n", line.c_str());
  std::printf("constexpr double kFittedSet%d[43] = {\n", s.Set);
  for (int i = 1; i <= 43; ++i)
    std::printf("    %.17g,%s", fit.Block.Values[i], i % 3 == 0 || i == 43 ? "\n" : "");
  std::printf("};\n\n");
}

// One property of a high-accuracy type in SI at (T, P) or (T, x); false when
// the type refuses the state.
bool Property(TSubstance& f, bool viscosity, L T, int32_t code2, L value2, L& result) {
  Err = TErrorState{};
  f.InputCount = 2;
  f.InputCodes = {1, code2, 0};
  TPropertyInputs in{T, value2, 0};
  result = viscosity ? f.Viscosity(in) : f.Conductivity(in);
  return Err.CalcErrorCode == 0;
}

struct TTransportSource {
  int32_t Set;
  const char* Name;
  TSubstance* (*Make)(int32_t);
  int32_t Index;
  L GasLow, GasHigh, LiquidLow, LiquidHigh;  // K
};

// Fits A + B T + C T^2 + D T^3 to samples, scaled; the largest relative miss.
std::vector<L> Cubic(const std::vector<L>& T, const std::vector<L>& y, L& worst) {
  std::vector<Row> a;
  for (L t : T) a.push_back({1, t, t * t, t * t * t});
  std::vector<L> c = LeastSquares(a, y);
  for (L& x : c) x = static_cast<double>(x);
  worst = 0;
  for (size_t i = 0; i < T.size(); ++i) {
    const L fit = c[0] + T[i] * (c[1] + T[i] * (c[2] + T[i] * c[3]));
    worst = std::max(worst, std::fabs(fit / y[i] - 1));
  }
  return c;
}

void FitTransport(const TTransportSource& s) {
  ResetSubstanceContext();
  TSubstance* fluid = s.Make(s.Index);
  std::printf("// Set %d: transport fitted to %s, form 2.\n", s.Set, s.Name);
  std::vector<double> groups;
  const char* names[2] = {"viscosity", "conductivity"};
  std::string notes;
  for (int g = 0; g < 2; ++g) {
    const bool viscosity = g == 0;
    std::vector<L> Tg, yg, Tl, yl;
    for (int i = 0; i <= 100; ++i) {
      const L T = s.GasLow + (s.GasHigh - s.GasLow) * i / 100;
      L v;
      if (!Property(*fluid, viscosity, T, 2, 0.01L, v)) continue;
      Tg.push_back(T);
      yg.push_back(viscosity ? v * 1e12L : v);
    }
    for (int i = 0; i <= 100; ++i) {
      const L T = s.LiquidLow + (s.LiquidHigh - s.LiquidLow) * i / 100;
      L v;
      if (!Property(*fluid, viscosity, T, 7, 0, v)) continue;
      Tl.push_back(T);
      yl.push_back(viscosity ? v * 1e6L : v);
    }
    // The ranges are where the source answered (its own ranges cut the
    // wanted ones), rounded inwards to whole kelvins.
    const double gLow = std::ceil(static_cast<double>(Tg.front()));
    const double gHigh = std::floor(static_cast<double>(Tg.back()));
    const double lLow = std::ceil(static_cast<double>(Tl.front()));
    const double lHigh = std::floor(static_cast<double>(Tl.back()));
    L wg, wl;
    const std::vector<L> cg = Cubic(Tg, yg, wg), cl = Cubic(Tl, yl, wl);
    groups.insert(groups.end(), {2, gLow, gHigh});
    for (L c : cg) groups.push_back(static_cast<double>(c));
    groups.insert(groups.end(), {lLow, lHigh});
    for (L c : cl) groups.push_back(static_cast<double>(c));
    char text[200];
    std::snprintf(text, sizeof text,
                  "// %s: gas %.0f K to %.0f K, largest miss %.2e; liquid %.0f K to %.0f K, %.2e.\n",
                  names[g], gLow, gHigh, static_cast<double>(wg), lLow, lHigh,
                  static_cast<double>(wl));
    notes += text;
  }
  delete fluid;
  std::printf("%s", notes.c_str());
  std::printf("constexpr double kFittedTransport%d[26] = {\n", s.Set);
  for (size_t i = 0; i < groups.size(); ++i)
    std::printf("    %.17g,%s", groups[i], i % 3 == 2 || i + 1 == groups.size() ? "\n" : "");
  std::printf("};\n\n");
}

int Run() {
  const TFluidEquations ammonia{ammonia::kGasConstant,
                                ammonia::kMolWeight,
                                ammonia::kTc,
                                ammonia::kVc,
                                &AmmoniaIdeal,
                                &AmmoniaResidual,
                                &AmmoniaSatPressure,
                                &AmmoniaAncillaryLiquidDensity,
                                &AmmoniaAncillaryVaporDensity};
  const TSource sources[] = {
      {"Ammonia", "Ammonia (Tillner-Roth, Harms-Watzenberg and Baehr 1993)", ammonia, 10,
       0.63L, 729.77L, 1640.0L, 0.06816L, 200, 220},
      {"Propane", "Propane (Younglove and Ely 1987)",
       FindHighAccuracyFluid("Propane")->Model, 15, 0.24349L, 665.67L, 614.41845L, 0.08109L,
       180, 200},
  };
  std::printf("// Written by tools/fit_martin_hou.cpp; do not edit by hand.\n\n");
  for (const TSource& s : sources) Print(s, Fit(s));
  const TTransportSource transport[] = {
      {5, "R22", &MakeTabulatedHighAccuracyFluid, 57, 230, 475, 230, 360},
      {10, "Ammonia", &MakeAmmoniaHA, 50, 240, 550, 200, 395},
      {15, "Propane", &MakeTabulatedHighAccuracyFluid, 52, 230, 475, 200, 360},
  };
  for (const TTransportSource& t : transport) FitTransport(t);
  return 0;
}

}  // namespace
}  // namespace kyv

int main() { return kyv::Run(); }
