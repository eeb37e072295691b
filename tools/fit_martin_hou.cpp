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
//
//   fit_martin_hou --tables DIR > substances/realfluids/martinhou/martin_hou_table_sets.inc
//
// fits sets 20 to 24 (R141b, R407C, R410A, R404A, R507A) in the same way to
// the reference tables in DIR (the data folder refrigerant-tables beside the
// project), keeping the set table's R, Tc, Pc, vc and blend markers and
// R407C's given liquid density, saturation curves, k and latent heat; a
// blend's first curve is fitted to its bubble line, its second to its dew
// line, and its latent-heat polynomial so that h(T, x = 1) - h(T, x = 0) is
// the tables'. The terms A2..C5 are fitted to the tables' pressure and to
// their energy along each isotherm up to 2.5 Pc; misses are minimised at
// their largest where the form allows (Lawson's reweighting). R141b's and
// R404A's terms take the near-critical band in too, held to a vapour root
// at the first curve's pressure up to Tc (see ThroughTc); R404A's latent
// heat takes the tables' rows up to their last, and ends at nothing at Tc.
// R507A's curve takes Clapeyron's slope in as R141b's does, at a weight of
// its own; R410A's terms the band's isotherm at 1.028 Tc, at a weight of
// its own.
// FIT_TRACE=1 prints the misses row by row to stderr.
//
//   fit_martin_hou --tables DIR NAME
//
// prints the set of NAME alone (to try a change of its fit; the file keeps
// all five).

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

// The x whose largest miss |A x - y| is least, by Lawson's reweighting of
// least squares.
std::vector<L> Minimax(const std::vector<Row>& a, const std::vector<L>& y) {
  std::vector<L> w(a.size(), 1.0L / a.size()), x;
  for (int iteration = 0; iteration < 200; ++iteration) {
    std::vector<Row> wa = a;
    std::vector<L> wy = y;
    for (size_t i = 0; i < a.size(); ++i) {
      const L r = std::sqrt(w[i]);
      for (L& v : wa[i]) v *= r;
      wy[i] *= r;
    }
    x = LeastSquares(wa, wy);
    L total = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      L r = -y[i];
      for (size_t j = 0; j < x.size(); ++j) r += a[i][j] * x[j];
      w[i] *= std::fabs(r);
      total += w[i];
    }
    if (!(total > 0)) break;
    for (L& v : w) v /= total;
  }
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

struct TPoint {
  L T, v, P, w;  // R, ft3/lbm, psia, weight
  // An energy row instead: P holds u(T, v) - u(T, vRef) in Btu/lbm.
  bool Energy = false;
  L vRef = 0;
};

// A floor on the isotherm T (R): at v (ft3/lbm) its pressure is at least
// P (psia).
struct TBound {
  L T, v, P;
};

// The pressure of the terms c (A2..C5) with co-volume `co` and exponent k,
// and the row of c in it, at (T, v).
L TermsPressure(const std::vector<L>& c, L R, L Tc, L k, L co, L T, L v, Row* row = nullptr) {
  const L yv = v - co, e = std::exp(-k * T / Tc);
  L p = R * T / yv, yi = yv;
  if (row) row->clear();
  for (int n = 2; n <= 5; ++n) {
    yi *= yv;
    const size_t i = 3 * (n - 2);
    p += (c[i] + c[i + 1] * T + c[i + 2] * e) / yi;
    if (row) row->insert(row->end(), {1 / yi, T / yi, e / yi});
  }
  return p;
}

// The terms A2..C5 of P(T, v), with the co-volume b (a scan over 0 to 0.6
// vc) and the exponent k (one of `ks`) whose fit misses least at its worst
// weighted point. A fit that breaks a bound is taken again with that bound
// as a heavy row held a little inside it, until none is broken; a (b, k)
// whose fit still breaks one is passed over.
void FitEquationTerms(const std::vector<TPoint>& points, L R, L Tc, L Vc, const std::vector<L>& ks,
                      TMartinHouCoefficients& block, const std::vector<TBound>& bounds = {}) {
  auto& b = block.Values;
  L bestError = 1e30L, bestB = 0, bestK = 0;
  std::vector<L> best;
  for (L k : ks) {
    for (int ib = 0; ib <= 60; ++ib) {
      const L co = Vc * ib / 100;
      std::vector<Row> a;
      std::vector<L> y;
      for (const TPoint& p : points) {
        const L yv = p.v - co, e = std::exp(-k * p.T / Tc);
        Row row;
        if (p.Energy) {
          // u's departure holds the A and C terms only: J (A_n + (1 + k T/Tc) e C_n) /
          // ((n - 1) y^(n - 1)), here as the difference between v and vRef.
          const L yr = p.vRef - co, ce = (1 + k * p.T / Tc) * e;
          L yi = 1, yri = 1;
          for (int n = 2; n <= 5; ++n) {
            yi *= yv;
            yri *= yr;
            const L f = kMartinHouJ * (1 / yi - 1 / yri) / (n - 1);
            row.push_back(p.w * f);
            row.push_back(0);
            row.push_back(p.w * ce * f);
          }
          a.push_back(row);
          y.push_back(p.w * p.P);
          continue;
        }
        L yi = yv;
        for (int n = 2; n <= 5; ++n) {
          yi *= yv;
          row.push_back(p.w / yi);
          row.push_back(p.w * p.T / yi);
          row.push_back(p.w * e / yi);
        }
        a.push_back(row);
        y.push_back(p.w * (p.P - R * p.T / yv));
      }
      const size_t dataRows = a.size();
      std::vector<L> c = LeastSquares(a, y);
      bool held = true;
      for (int round = 0; round < 30 && !bounds.empty(); ++round) {
        held = true;
        for (const TBound& bound : bounds) {
          if (TermsPressure(c, R, Tc, k, co, bound.T, bound.v) >= bound.P) continue;
          held = false;
          // Held at a little above the floor, as a heavy row.
          constexpr L kWeight = 30;
          Row row;
          const L rest = R * bound.T / (bound.v - co);
          TermsPressure(c, R, Tc, k, co, bound.T, bound.v, &row);
          for (L& x : row) x *= kWeight / bound.P;
          a.push_back(row);
          y.push_back(kWeight * (1.0005L - rest / bound.P));
        }
        if (held) break;
        c = LeastSquares(a, y);
      }
      if (!held) continue;
      L worst = 0;
      for (size_t i = 0; i < dataRows; ++i) {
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
  FitEquationTerms(points, s.R, s.Tc, s.Vc, {4.0L, 4.2L, 4.5L, 5.0L, 5.475L}, fit.Block);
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

// Sets 20 to 24, fitted to reference tables (kelvins, kPa, kg/m3, kJ/kg,
// kJ/(kg K), Pa s, W/(m K)): <fluid>_saturation.csv, <fluid>_single_phase.csv
// and <fluid>_ideal_gas.csv.

constexpr L kKPaPerPsia = 6.894757293168L;
constexpr L kKgM3PerLbmFt3 = 16.01846337396L;
constexpr L kKJKgPerBtuLbm = 2.326L;
constexpr L kKJKgKPerBtuLbmR = 4.1868L;
constexpr L kMissing = -1e300L;

// One table: its columns by name, rows of numbers (kMissing for an empty
// cell) and the text of a last, non-numeric column.
struct TTable {
  std::vector<std::string> Columns;
  std::vector<std::vector<L>> Rows;
  std::vector<std::string> Labels;
  L TcK = 0;  // the equation's critical temperature, from the header
  size_t Column(const char* name) const {
    for (size_t i = 0; i < Columns.size(); ++i)
      if (Columns[i] == name) return i;
    std::fprintf(stderr, "fit_martin_hou: no column %s\n", name);
    std::exit(2);
  }
};

TTable ReadTable(const std::string& path) {
  TTable t;
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) {
    std::fprintf(stderr, "fit_martin_hou: cannot read %s\n", path.c_str());
    std::exit(2);
  }
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.rfind("# Tc = ", 0) == 0) {
      t.TcK = std::strtold(text.c_str() + 7, nullptr);
      continue;
    }
    if (text.rfind("# columns: ", 0) == 0) {
      std::string rest = text.substr(11);
      size_t start = 0;
      for (size_t comma; (comma = rest.find(',', start)) != std::string::npos; start = comma + 1)
        t.Columns.push_back(rest.substr(start, comma - start));
      t.Columns.push_back(rest.substr(start));
      continue;
    }
    if (text.empty() || text[0] == '#') continue;
    std::vector<L> row;
    std::string label;
    size_t start = 0;
    for (;;) {
      const size_t comma = text.find(',', start);
      const std::string cell =
          text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      char* end = nullptr;
      const L value = std::strtold(cell.c_str(), &end);
      if (cell.empty()) {
        row.push_back(kMissing);
      } else if (*end != 0) {
        label = cell;
      } else {
        row.push_back(value);
      }
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    t.Rows.push_back(row);
    t.Labels.push_back(label);
  }
  std::fclose(f);
  return t;
}

struct TTableSource {
  const char* Name;
  int32_t Set;
  L R, Tc, Pc, Vc;  // the set table's constants, English units
  bool Blend;       // two saturation curves and the latent-heat polynomial
  bool Printed;     // its liquid density, curves, k and latent heat are given (R407C)
  // The terms fitted through the near-critical band too, their isotherms
  // from 0.98 Tc to Tc held above the first curve's pressure somewhere
  // beyond vc, so that the saturated vapour the liquid is taken from is a
  // root of the equation up to Tc (not the scaled critical volume the
  // state solver stands in where there is none); a pure fluid's curve
  // fitted to Clapeyron's slope as well and its liquid ending at the
  // fluid's density at Tc and Pc, a blend's two lines ending at Pc.
  bool ThroughTc = false;
  // A pure fluid's curve fitted to Clapeyron's slope at this weight too
  // (ThroughTc weighs its slope rows its own way). Its latent heat is that
  // slope times T vfg; the curve fitted to the pressure alone lets the slope
  // fall short towards Tc (R507A's latent heat 1.8 % low at 0.994 Tc).
  L SlopeWeight = 0;
  // The terms fitted to the near-critical band's isotherms above this T/Tc
  // too (0: none), where the dense supercritical fluid otherwise misses by
  // per cents (R410A's at 1.028 Tc and 1.28 Pc by 2.3 %).
  L BandAbove = 0;
  // The weight of those isotherms' rows against the others'.
  L BandWeight = 1;
};

// A cubic A + B T + C T^2 + D T^3 fitted to relative misses.
std::vector<L> RelativeCubic(const std::vector<L>& T, const std::vector<L>& y, L& worst) {
  std::vector<Row> a;
  std::vector<L> w;
  for (size_t i = 0; i < T.size(); ++i) {
    const L t = T[i];
    a.push_back({1 / y[i], t / y[i], t * t / y[i], t * t * t / y[i]});
    w.push_back(1);
  }
  std::vector<L> c = Minimax(a, w);
  for (L& x : c) x = static_cast<double>(x);
  worst = 0;
  for (size_t i = 0; i < T.size(); ++i) {
    const L fit = c[0] + T[i] * (c[1] + T[i] * (c[2] + T[i] * c[3]));
    worst = std::max(worst, std::fabs(fit / y[i] - 1));
  }
  return c;
}

// Chung et al.'s dilute-gas viscosity (Pa s) of a polar gas: T, Tc in K,
// vc in cm3/mol, M in g/mol, the dipole moment in debye.
L ChungViscosity(L T, L tc, L vc, L M, L omega, L dipole) {
  const L ts = 1.2593L * T / tc;
  const L collision = 1.16145L * std::pow(ts, -0.14874L) + 0.52487L * std::exp(-0.77320L * ts) +
                      2.16178L * std::exp(-2.43787L * ts);
  const L mur = 131.3L * dipole / std::sqrt(vc * tc);
  const L fc = 1 - 0.2756L * omega + 0.059035L * std::pow(mur, 4);
  return 40.785e-7L * fc * std::sqrt(M * T) / (std::pow(vc, 2 / 3.0L) * collision);
}

// Linear interpolation in a sorted list of (x, y).
L Interpolate(const std::vector<std::pair<L, L>>& xy, L x) {
  for (size_t i = 1; i < xy.size(); ++i)
    if (x <= xy[i].first || i + 1 == xy.size()) {
      const auto& a = xy[i - 1];
      const auto& b = xy[i];
      return a.second + (b.second - a.second) * (x - a.first) / (b.first - a.first);
    }
  return xy.back().second;
}

// The transport groups of R141b: the liquid's cubics from the saturated
// liquid of the tables; the dilute gas's from the tables' 1 kPa values
// where they give them (from 369 K up) and, below, Chung et al.'s viscosity
// and the modified Eucken conductivity (with the tables' cp0), both scaled
// to meet the tables' lowest values.
void FitR141bTransport(const TTable& sat, const TTable& ideal, const TTableSource& s,
                       TMartinHouCoefficients& block, std::vector<std::string>& notes) {
  const size_t cT = 0, cVisL = sat.Column("visc_liquid_Pa_s"),
               cConL = sat.Column("cond_liquid_W_mK");
  const size_t cCp0 = ideal.Column("cp0_kJ_kgK"), cVisG = ideal.Column("visc_at_1kPa_Pa_s"),
               cConG = ideal.Column("cond_at_1kPa_W_mK");
  constexpr L kLiquidLow = 230, kLiquidHigh = 400, kGasLow = 250, kGasHigh = 500;
  constexpr L kM = 116.95L, kOmega = 0.2195L, kDipole = 2.01L;
  const L tcK = s.Tc / kRankine, vcMolar = s.Vc * kLbmFt3PerKgM3 * kM * 1000;
  const L rGas = 8.314462618L / kM * 1000;  // J/(kg K)
  std::vector<std::pair<L, L>> cp0;
  std::vector<L> tTable, visTable, conTable;
  for (const auto& r : ideal.Rows) {
    if (r[cCp0] != kMissing) cp0.push_back({r[cT], r[cCp0] * 1000});
    // A 1 kPa value that is the liquid's (below the boiling point of 1 kPa)
    // is no gas.
    if (r[cVisG] != kMissing && r[cT] > 300 && r[cVisG] < 1e-4L) {
      tTable.push_back(r[cT]);
      visTable.push_back(r[cVisG]);
      conTable.push_back(r[cConG]);
    }
  }
  auto chung = [&](L T) { return ChungViscosity(T, tcK, vcMolar, kM, kOmega, kDipole); };
  auto eucken = [&](L T) {
    const L cv = Interpolate(cp0, T) - rGas;
    return chung(T) * (1.32L * cv + 1.77L * rGas);
  };
  const L visScale = visTable.front() / chung(tTable.front());
  const L conScale = conTable.front() / eucken(tTable.front());
  std::vector<L> Tg, vg, cg;
  for (L T = kGasLow; T < tTable.front() - 1; T += 5) {
    Tg.push_back(T);
    vg.push_back(visScale * chung(T) * 1e12L);
    cg.push_back(conScale * eucken(T));
  }
  for (size_t i = 0; i < tTable.size(); ++i)
    if (tTable[i] <= kGasHigh) {
      Tg.push_back(tTable[i]);
      vg.push_back(visTable[i] * 1e12L);
      cg.push_back(conTable[i]);
    }
  std::vector<L> Tl, vl, cl;
  for (const auto& r : sat.Rows)
    if (r[cT] >= kLiquidLow && r[cT] <= kLiquidHigh) {
      Tl.push_back(r[cT]);
      vl.push_back(r[cVisL] * 1e6L);
      cl.push_back(r[cConL]);
    }
  L wvg, wcg, wvl, wcl;
  const std::vector<L> avg = RelativeCubic(Tg, vg, wvg), acg = RelativeCubic(Tg, cg, wcg);
  const std::vector<L> avl = RelativeCubic(Tl, vl, wvl), acl = RelativeCubic(Tl, cl, wcl);
  auto& b = block.Values;
  auto group = [&](int32_t at, const std::vector<L>& gas, const std::vector<L>& liquid) {
    const double values[13] = {2,
                               static_cast<double>(kGasLow),
                               static_cast<double>(kGasHigh),
                               static_cast<double>(gas[0]),
                               static_cast<double>(gas[1]),
                               static_cast<double>(gas[2]),
                               static_cast<double>(gas[3]),
                               static_cast<double>(kLiquidLow),
                               static_cast<double>(kLiquidHigh),
                               static_cast<double>(liquid[0]),
                               static_cast<double>(liquid[1]),
                               static_cast<double>(liquid[2]),
                               static_cast<double>(liquid[3])};
    std::copy(values, values + 13, b.begin() + at);
  };
  group(mhViscosityGroup, avg, avl);
  group(mhConductivityGroup, acg, acl);
  char text[300];
  std::snprintf(text, sizeof text,
                "transport, form 2: liquid %.0f K to %.0f K from the saturated liquid, largest "
                "miss: viscosity %.1e, conductivity %.1e;",
                static_cast<double>(kLiquidLow), static_cast<double>(kLiquidHigh),
                static_cast<double>(wvl), static_cast<double>(wcl));
  notes.emplace_back(text);
  std::snprintf(text, sizeof text,
                "gas %.0f K to %.0f K from the tables' 1 kPa values from %.0f K up, below that "
                "Chung et al.'s",
                static_cast<double>(kGasLow), static_cast<double>(kGasHigh),
                static_cast<double>(tTable.front()));
  notes.emplace_back(text);
  std::snprintf(text, sizeof text,
                "viscosity (omega %.4f, dipole %.2f D) and the modified Eucken conductivity, "
                "scaled by %.3f and %.3f",
                static_cast<double>(kOmega), static_cast<double>(kDipole),
                static_cast<double>(visScale), static_cast<double>(conScale));
  notes.emplace_back(text);
  std::snprintf(text, sizeof text,
                "to meet the tables there; largest miss: viscosity %.1e, conductivity %.1e.",
                static_cast<double>(wvg), static_cast<double>(wcg));
  notes.emplace_back(text);
}

// The latent heat a user meets: h(T, x = 1) - h(T, x = 0), the saturated
// liquid being the vapour at the first curve's pressure less LatentHeatMH.
L UserLatentHeat(L T) {
  const L p1 = VaporPressureMH(T), pd = MartinHouHasTwoCurves() ? DewPressureMH(T) : p1;
  const L v1 = VolumeMH(T, p1), vd = VolumeMH(T, pd), vf = 1 / SaturatedLiquidDensityMH(T);
  return EnthalpyMH(pd, vd, T) - EnthalpyMH(p1, v1, T) + LatentHeatMH(T, v1, vf, p1);
}
L UserLiquidEnthalpy(L T) {
  const L p1 = VaporPressureMH(T), v1 = VolumeMH(T, p1), vf = 1 / SaturatedLiquidDensityMH(T);
  return EnthalpyMH(p1, v1, T) - LatentHeatMH(T, v1, vf, p1);
}
L UserLiquidEntropy(L T) {
  const L p1 = VaporPressureMH(T), v1 = VolumeMH(T, p1), vf = 1 / SaturatedLiquidDensityMH(T);
  return EntropyMH(T, v1) - LatentHeatMH(T, v1, vf, p1) / T;
}
L VapourEntropy(L T, L p) { return EntropyMH(T, FluidVolumeMH(T, p)); }

// The temperature (R) on the isobar p (psia, a vapour) where the entropy is s.
L IsentropicEnd(L p, L s, L tLow, L tHigh) {
  for (int i = 0; i < 200; ++i) {
    const L mid = (tLow + tHigh) / 2;
    (VapourEntropy(mid, p) < s ? tLow : tHigh) = mid;
  }
  return (tLow + tHigh) / 2;
}

TFit FitTables(const TTableSource& s, const std::string& folder) {
  const TTable sat = ReadTable(folder + "/" + s.Name + "_saturation.csv");
  const TTable one = ReadTable(folder + "/" + s.Name + "_single_phase.csv");
  const TTable ideal = ReadTable(folder + "/" + s.Name + "_ideal_gas.csv");
  TFit fit;
  auto& b = fit.Block.Values;
  b[mhR] = s.R;
  b[mhTc] = s.Tc;
  b[mhPc] = s.Pc;
  b[mhVc] = s.Vc;
  if (s.Blend) {
    b[mhHeader] = 400;  // the two-curve layout of a blend's file
    b[mhBeta] = 7;
    b[mhLatentForm] = 1;
  }
  if (s.Printed) {
    // R407C's liquid density, both saturation curves, k and latent heat as
    // the set table gives them.
    constexpr double d[7] = {31.6331, 112.0561, -234.4964, 389.823, -183.15, 0, 0};
    constexpr double bubble[6] = {-5924.211, 24.9465, -0.02405969, -2.419494, 1.500775e-05, 0};
    constexpr double dew[6] = {-9518.471, 52.21183, -0.08230649, -8.701678, 5.310082e-05, 0};
    constexpr double h[5] = {-2.892717, 82.55277, 189.4586, -130.8601, 0};
    std::copy(std::begin(d), std::end(d), b.begin() + mhD1);
    std::copy(std::begin(bubble), std::end(bubble), b.begin() + mhA);
    std::copy(std::begin(dew), std::end(dew), b.begin() + mhADew);
    std::copy(std::begin(h), std::end(h), b.begin() + mhH1);
    b[mhK] = 5.5;
    b[mhTau0] = 0;
  }
  const L tcK = std::min(sat.TcK, s.Tc / kRankine), tHighK = 0.995L * tcK;
  const size_t cPb = sat.Column("P_bubble_kPa"), cRl = sat.Column("rho_liquid_kg_m3"),
               cHl = sat.Column("h_liquid_kJ_kg"), cSl = sat.Column("s_liquid_kJ_kgK"),
               cPd = sat.Column("P_dew_kPa"), cRv = sat.Column("rho_vapour_kg_m3"),
               cHv = sat.Column("h_vapour_kJ_kg"), cSv = sat.Column("s_vapour_kJ_kgK");
  std::vector<const std::vector<L>*> satRows;
  for (const auto& r : sat.Rows)
    if (r[0] <= tHighK) satRows.push_back(&r);
  const L tLowK = satRows.front()->at(0);

  // Saturated-liquid density, to relative misses; with `d1` (lbm/ft3) the
  // density at Tc is that.
  auto fitLiquidDensity = [&](L d1) {
    std::vector<Row> a;
    std::vector<L> y;
    for (const auto* r : satRows) {
      const L tau = std::max(1e-6L, 1 - (*r)[0] * kRankine / s.Tc), t = std::cbrt(tau);
      const L rho = (*r)[cRl] * kLbmFt3PerKgM3;
      a.push_back({1 / rho, t / rho, t * t / rho, tau / rho, t * t * t * t / rho,
                   std::sqrt(tau) / rho, tau * tau / rho});
      y.push_back(1);
      if (d1 > 0) {
        y.back() -= d1 * a.back()[0];
        a.back().erase(a.back().begin());
      }
    }
    std::vector<L> d = Minimax(a, y);
    if (d1 > 0) d.insert(d.begin(), d1);
    for (int i = 0; i < 7; ++i) b[mhD1 + i] = static_cast<double>(d[i]);
  };
  if (!s.Printed) {
    fitLiquidDensity(0);
    // Saturation pressures: the first curve the bubble line (an azeotrope's
    // the mean of its two lines), the second the dew line.
    for (int curve = 0; curve < (s.Blend ? 2 : 1); ++curve) {
      std::vector<Row> ac;
      std::vector<L> yc;
      for (const auto* r : satRows) {
        const L T = (*r)[0] * kRankine;
        ac.push_back({1 / T, 1, T, std::pow(1 - T / s.Tc, 1.5L), T * T});
        const L lb = std::log((*r)[cPb] / kKPaPerPsia), ld = std::log((*r)[cPd] / kKPaPerPsia);
        yc.push_back(s.Blend ? (curve == 0 ? lb : ld) : (lb + ld) / 2);
        if (!s.Blend && (s.ThroughTc || s.SlopeWeight > 0)) {
          // The slope too, as Clapeyron's equation gives it from the
          // tables' latent heat and volumes, which the latent heat of a
          // pure fluid takes from this curve. The liquid's entropy misses by
          // the slope's miss times hfg / T over its value at 0 C (where the
          // entropy differences start), so the rows weigh more where that
          // ratio is larger: 0.37 times its 1.15th power. With the plain
          // ratio the coldest liquid's entropy missed by 1.51 % against
          // the pressure's 0.49 %; this weighting (by a scan) keeps the
          // pressure within 0.48 %, the latent heat within 1.32 % and the
          // entropy differences within 1.46 %, with the terms' k at 5.475
          // (nearby weightings whose terms took k = 5 let the liquid just
          // below Tc grow with the pressure as it nears Pc).
          L hfgT0 = 0;
          for (const auto& q : sat.Rows)
            if (hfgT0 == 0 && q[0] >= 273.15L) hfgT0 = (q[cHv] - q[cHl]) / q[0];
          const L ratio = std::max<L>(1, ((*r)[cHv] - (*r)[cHl]) / (*r)[0] / hfgT0);
          const L ws = s.ThroughTc ? 0.37L * std::pow(ratio, 1.15L) : s.SlopeWeight;
          const L vfg = 1 / (*r)[cRv] - 1 / (*r)[cRl];
          const L slope = ((*r)[cHv] - (*r)[cHl]) / ((*r)[0] * vfg) / (*r)[cPb] / kRankine;
          const L root = std::sqrt(1 - T / s.Tc);
          ac.push_back({-ws / (T * T * slope), 0, ws / slope, -1.5L * ws * root / (s.Tc * slope),
                        2 * ws * T / slope});
          yc.push_back(ws);
        }
      }
      std::vector<L> c;
      if (s.ThroughTc && s.Blend) {
        // Both lines of a blend end at the set's Pc at Tc: B is taken from
        // that, so that no pressure below Pc lies above both lines at Tc
        // (where the state solver would look for a wet state).
        const L tc = s.Tc, lpc = std::log(s.Pc);
        for (size_t i = 0; i < ac.size(); ++i) {
          const L T = 1 / ac[i][0];
          ac[i] = {1 / T - 1 / tc, T - tc, ac[i][3], T * T - tc * tc};
          yc[i] -= lpc;
        }
        const std::vector<L> x = Minimax(ac, yc);
        c = {x[0], lpc - x[0] / tc - x[1] * tc - x[3] * tc * tc, x[1], x[2], x[3]};
      } else {
        c = Minimax(ac, yc);
      }
      for (int i = 0; i < 5; ++i) b[(curve == 0 ? mhA : mhADew) + i] = static_cast<double>(c[i]);
    }
  }
  // The equation of state over the vapour (to the dew line) and the
  // supercritical region up to 2.5 Pc, weighted to relative density misses
  // by the tables' isothermal slope rho (dP/drho)_T = rho w^2 cv/cp.
  const size_t cP = one.Column("P_kPa"), cR = one.Column("rho_kg_m3"),
               cCp = one.Column("cp_kJ_kgK"), cCv = one.Column("cv_kJ_kgK"),
               cW = one.Column("w_m_s");
  const size_t cH = one.Column("h_kJ_kg"), cS = one.Column("s_kJ_kgK");
  const L pMaxKPa = 2.5L * s.Pc * kKPaPerPsia;
  std::vector<TPoint> points;
  auto vapourRow = [&](size_t i) {
    const std::string& label = one.Labels[i];
    return label == "vapour" || label == "gas" || label == "supercritical";
  };
  for (size_t i = 0; i < one.Rows.size(); ++i) {
    const auto& r = one.Rows[i];
    if (!vapourRow(i) || r[cP] > pMaxKPa) continue;
    // The near-critical band left out, but for its isotherms above
    // BandAbove where the set asks for them.
    const L reduced = r[0] / sat.TcK;
    if (!s.ThroughTc && std::fabs(reduced - 1) < 0.03L &&
        !(s.BandAbove > 0 && reduced > s.BandAbove))
      continue;
    const L rdp = r[cR] * r[cW] * r[cW] * r[cCv] / r[cCp] / 1000;  // kPa
    const L weight = !s.ThroughTc && std::fabs(reduced - 1) < 0.03L ? s.BandWeight : 1;
    points.push_back({r[0] * kRankine, 1 / (r[cR] * kLbmFt3PerKgM3), r[cP] / kKPaPerPsia,
                      weight / (std::max(rdp, 0.05L * r[cP]) / kKPaPerPsia)});
  }
  // Through Tc the saturated vapour is fitted at the set's own curve, where
  // a user meets it: near Tc a miss of the curve of 0.1 % moves its volume
  // by per cents.
  MakeMartinHouFluidCurrent(s.Set, fit.Block);
  for (const auto* r : satRows) {
    const L T = (*r)[0] * kRankine;
    if (!s.ThroughTc && (*r)[0] >= 0.97L * sat.TcK) continue;
    const L p =
        !s.ThroughTc ? (*r)[cPd] / kKPaPerPsia : (s.Blend ? DewPressureMH(T) : VaporPressureMH(T));
    points.push_back({T, 1 / ((*r)[cRv] * kLbmFt3PerKgM3), p,
                      1 / (((*r)[0] < 0.97L * sat.TcK ? 0.5L : 0.03L) * p)});
  }
  // The energy along each isotherm from its thinnest state, so that the
  // temperature slope of the terms (which the pressure alone leaves loose
  // where the tables have few isotherms) gives the tables' h and s; a miss
  // of 1 % of the latent heat at 0 C weighs as 1 % in density.
  {
    L hfg0 = 0;
    for (const auto& r : sat.Rows)
      if (hfg0 == 0 && r[0] >= 273.15L) hfg0 = (r[cHv] - r[cHl]) / kKJKgPerBtuLbm;
    std::vector<size_t> thinnest;
    for (size_t i = 0; i < one.Rows.size(); ++i) {
      if (!vapourRow(i)) continue;
      size_t& first = thinnest.emplace_back(i);
      for (size_t j = 0; j < one.Rows.size(); ++j)
        if (one.Rows[j][0] == one.Rows[i][0] && vapourRow(j) &&
            one.Rows[j][cP] < one.Rows[first][cP])
          first = j;
    }
    for (size_t n = 0, i = 0; i < one.Rows.size(); ++i) {
      if (!vapourRow(i)) continue;
      const auto& r = one.Rows[i];
      const auto& ref = one.Rows[thinnest[n++]];
      if (&ref == &r || r[cP] > pMaxKPa) continue;
      const L du = (r[cH] - r[cP] / r[cR]) - (ref[cH] - ref[cP] / ref[cR]);
      TPoint e{r[0] * kRankine, 1 / (r[cR] * kLbmFt3PerKgM3), du / kKJKgPerBtuLbm, 1 / hfg0};
      e.Energy = true;
      e.vRef = 1 / (ref[cR] * kLbmFt3PerKgM3);
      points.push_back(e);
    }
  }
  std::vector<L> ks{4.0L, 4.2L, 4.5L, 5.0L, 5.475L};
  if (s.Printed) ks = {static_cast<L>(b[mhK])};
  std::vector<TBound> bounds;
  if (s.ThroughTc) {
    // The floor lies 10 % inside the tables' saturated vapour, and
    // from their last row on towards vc at Tc, so that the first curve's
    // pressure meets the vapour branch between there and the tables'
    // vapour: no jump to a root near vc as T rises.
    MakeMartinHouFluidCurrent(s.Set, fit.Block);
    std::vector<std::pair<L, L>> vapour;  // R, ft3/lbm
    for (const auto& r : sat.Rows)
      if (r[0] * kRankine < s.Tc)
        vapour.push_back({r[0] * kRankine, 1 / (r[cRv] * kLbmFt3PerKgM3)});
    vapour.push_back({s.Tc, s.Vc});
    for (int i = 0; i <= 200; ++i) {
      const L T = s.Tc * (0.98L + 0.02L * i / 200 - (i == 200 ? 1e-7L : 0));
      const L v = std::max(s.Vc * 1.001L, 0.9L * Interpolate(vapour, T));
      bounds.push_back({T, v, VaporPressureMH(T) * 1.0002L});
    }
  }
  FitEquationTerms(points, s.R, s.Tc, s.Vc, ks, fit.Block, bounds);
  if (s.ThroughTc && !s.Blend) {
    // A pure fluid's liquid ends at the density of its fluid at Tc and Pc.
    // Where the set's Pc lies above the curve's end (R141b's by 1 %) the
    // fluid of Tc there is much less dense than the liquid the tables give
    // at Tc, and a liquid of Tc denser than the fluid grew in volume with
    // the pressure where the state solver joins it to that fluid just
    // below Tc; the rule's liquid keeps no less than 1/vc, so this end
    // stays above it.
    MakeMartinHouFluidCurrent(s.Set, fit.Block);
    const L end = 1 / FluidVolumeMH(s.Tc * (1 + 1e-9L), s.Pc);
    fitLiquidDensity(end);
    Note(fit, "The liquid's density at Tc is the fluid's at Tc and Pc, %.4f lbm/ft3.", end);
  }
  // Ideal-gas cv0 = cp0 - J R, to relative misses.
  const size_t cCp0 = ideal.Column("cp0_kJ_kgK");
  std::vector<std::pair<L, L>> cp0;  // R, Btu/(lbm R)
  for (const auto& r : ideal.Rows)
    if (r[cCp0] != kMissing) cp0.push_back({r[0] * kRankine, r[cCp0] / kKJKgKPerBtuLbmR});
  {
    std::vector<Row> a;
    std::vector<L> y;
    for (const auto& [T, cp] : cp0) {
      const L cv = cp - kMartinHouJ * s.R;
      a.push_back({1 / cv, T / cv, T * T / cv, T * T * T / cv, 1 / (T * T * cv)});
      y.push_back(1);
    }
    const std::vector<L> g = Minimax(a, y);
    for (int i = 0; i < 5; ++i) b[mhG1 + i] = static_cast<double>(g[i]);
  }
  // The latent heat of a blend: H1..H5 in z = (1 - T/Tc)^0.3333 such that
  // h(T, x = 1) - h(T, x = 0) is the tables' (their liquid is the vapour at
  // the bubble pressure less the polynomial).
  if (s.Blend && !s.Printed) {
    b[mhTau0] = 0;
    MakeMartinHouFluidCurrent(s.Set, fit.Block);
    std::vector<Row> a;
    std::vector<L> y;
    std::vector<const std::vector<L>*> latentRows = satRows;
    if (s.ThroughTc)  // the vapour root holds up to Tc, and with it the liquid
      for (const auto& r : sat.Rows)
        if (r[0] > tHighK) latentRows.push_back(&r);
    for (const auto* r : latentRows) {
      const L T = (*r)[0] * kRankine, z = std::pow(1 - T / s.Tc, 0.3333L);
      const L p1 = VaporPressureMH(T), pd = DewPressureMH(T);
      const L hfg = ((*r)[cHv] - (*r)[cHl]) / kKJKgPerBtuLbm;
      const L target =
          hfg + EnthalpyMH(p1, VolumeMH(T, p1), T) - EnthalpyMH(pd, VolumeMH(T, pd), T);
      // Above 0.995 Tc (the tables' last rows, through Tc) the misses are
      // relative to the latent heat itself, which falls to nothing there,
      // and count a fortieth: the rows below keep their accuracy.
      const bool top = (*r)[0] > tHighK;
      const L d = top ? hfg / 0.025L : target;
      a.push_back({1 / d, z / d, z * z / d, z * z * z / d, z * z * z * z / d});
      y.push_back(target / d);
    }
    std::vector<L> h;
    if (s.ThroughTc) {
      // Both lines end at Pc at Tc, where the vapour's enthalpy between
      // them is none: the latent heat ends at nothing too. Free, it would
      // follow the tables' last rows (their Tc lies 0.03 K below the set's)
      // and turn negative in the last 0.01 K, where the liquid's h, u and s
      // would pass the vapour's and an isobar's energies meet twice.
      for (Row& row : a) row.erase(row.begin());
      h = Minimax(a, y);
      h.insert(h.begin(), 0);
    } else {
      h = Minimax(a, y);
    }
    for (int i = 0; i < 5; ++i) b[mhH1 + i] = static_cast<double>(h[i]);
  }
  // The reference state: saturated liquid at -40 F.
  b[mhX] = b[mhY] = 0;
  MakeMartinHouFluidCurrent(s.Set, fit.Block);
  const L tRef = 419.67L;
  b[mhX] = static_cast<double>(-UserLiquidEnthalpy(tRef));
  b[mhY] = static_cast<double>(-UserLiquidEntropy(tRef));
  if (s.Set == 20) FitR141bTransport(sat, ideal, s, fit.Block, fit.Notes);
  MakeMartinHouFluidCurrent(s.Set, fit.Block);

  // Misses of the stored set against the tables.
  L worstPb = 0, worstPd = 0, worstL = 0, worstHfg = 0, worstHfgTop = 0, worstCp0 = 0;
  for (const auto* r : satRows) {
    const L T = (*r)[0] * kRankine;
    const L pb = (*r)[cPb] / kKPaPerPsia, pd = (*r)[cPd] / kKPaPerPsia;
    worstPb = std::max(worstPb, std::fabs(VaporPressureMH(T) / pb - 1));
    worstPd =
        std::max(worstPd, std::fabs((s.Blend ? DewPressureMH(T) : VaporPressureMH(T)) / pd - 1));
    worstL =
        std::max(worstL, std::fabs(SaturatedLiquidDensityMH(T) / ((*r)[cRl] * kLbmFt3PerKgM3) - 1));
    const L hfgMiss = std::fabs(UserLatentHeat(T) * kKJKgPerBtuLbm / ((*r)[cHv] - (*r)[cHl]) - 1);
    ((*r)[0] <= 0.97L * tcK ? worstHfg : worstHfgTop) =
        std::max((*r)[0] <= 0.97L * tcK ? worstHfg : worstHfgTop, hfgMiss);
    if (std::getenv("FIT_TRACE"))
      std::fprintf(
          stderr, "%s sat %.2f K: pb %.2e pd %.2e rhoL %.2e hfg %.2e\n", s.Name,
          static_cast<double>((*r)[0]), static_cast<double>(VaporPressureMH(T) / pb - 1),
          static_cast<double>((s.Blend ? DewPressureMH(T) : VaporPressureMH(T)) / pd - 1),
          static_cast<double>(SaturatedLiquidDensityMH(T) / ((*r)[cRl] * kLbmFt3PerKgM3) - 1),
          static_cast<double>(UserLatentHeat(T) * kKJKgPerBtuLbm / ((*r)[cHv] - (*r)[cHl]) - 1));
  }
  // The latent heat at the tables' rows above 0.995 Tc, at their own
  // temperatures (the set's Tc may lie a little off the tables') and at
  // the same fraction of each Tc.
  L worstHfgLast = 0, worstHfgLastReduced = 0;
  for (const auto& r : sat.Rows) {
    if (r[0] <= tHighK) continue;
    const L hfg = r[cHv] - r[cHl];
    const L atT = UserLatentHeat(r[0] * kRankine) * kKJKgPerBtuLbm / hfg - 1;
    const L atReduced = UserLatentHeat(r[0] / sat.TcK * s.Tc) * kKJKgPerBtuLbm / hfg - 1;
    worstHfgLast = std::max(worstHfgLast, std::fabs(atT));
    worstHfgLastReduced = std::max(worstHfgLastReduced, std::fabs(atReduced));
    if (std::getenv("FIT_TRACE"))
      std::fprintf(stderr, "%s last rows %.3f K (%.5f Tc): hfg %.3f, miss %+.4f, at T/Tc %+.4f\n",
                   s.Name, static_cast<double>(r[0]), static_cast<double>(r[0] / sat.TcK),
                   static_cast<double>(hfg), static_cast<double>(atT),
                   static_cast<double>(atReduced));
  }
  if (std::getenv("FIT_TRACE") && s.Blend) {
    // Where a blend's latent heat misses: the polynomial against the
    // tables, and the vapour's enthalpy between the set's dew and bubble
    // pressures by the terms and by the tables' isotherm (a quadratic in P
    // through its four densest vapour rows, extrapolated).
    std::vector<std::pair<L, L>> hfgTab;
    for (const auto& r : sat.Rows) hfgTab.push_back({r[0], r[cHv] - r[cHl]});
    std::vector<L> temps;
    for (size_t i = 0; i < one.Rows.size(); ++i)
      if (vapourRow(i) && one.Rows[i][0] < 0.97L * tcK &&
          std::find(temps.begin(), temps.end(), one.Rows[i][0]) == temps.end())
        temps.push_back(one.Rows[i][0]);
    for (L TK : temps) {
      std::vector<std::pair<L, L>> iso;  // kPa, kJ/kg
      for (size_t i = 0; i < one.Rows.size(); ++i)
        if (vapourRow(i) && one.Rows[i][0] == TK) iso.push_back({one.Rows[i][cP], one.Rows[i][cH]});
      if (iso.size() < 4) continue;
      std::sort(iso.begin(), iso.end());
      std::vector<Row> a;
      std::vector<L> y;
      for (size_t i = iso.size() - 4; i < iso.size(); ++i) {
        a.push_back({1, iso[i].first, iso[i].first * iso[i].first});
        y.push_back(iso[i].second);
      }
      const std::vector<L> q = LeastSquares(a, y);
      auto hRef = [&](L pKPa) { return q[0] + pKPa * (q[1] + pKPa * q[2]); };
      const L T = TK * kRankine, p1 = VaporPressureMH(T), pd = DewPressureMH(T);
      const L hfg = Interpolate(hfgTab, TK);
      const L poly = LatentHeatMH(T, 0, 0, p1) * kKJKgPerBtuLbm;
      const L dMH = (EnthalpyMH(pd, VolumeMH(T, pd), T) - EnthalpyMH(p1, VolumeMH(T, p1), T)) *
                    kKJKgPerBtuLbm;
      const L dRef = hRef(pd * kKPaPerPsia) - hRef(p1 * kKPaPerPsia);
      // The terms against the isotherm where it has rows: its top two.
      const L pa = iso[iso.size() - 2].first / kKPaPerPsia, pb = iso.back().first / kKPaPerPsia;
      const L dInMH = (EnthalpyMH(pa, VolumeMH(T, pa), T) - EnthalpyMH(pb, VolumeMH(T, pb), T)) *
                      kKJKgPerBtuLbm;
      const L dIn = iso[iso.size() - 2].second - iso.back().second;
      std::fprintf(stderr,
                   "%s split %.2f K (%.3f Tc, top row %.0f kPa, curves %.0f/%.0f kPa): poly %+.4f "
                   "vapour terms %+.4f tables %+.4f (terms - tables %+.4f) user %+.4f; in rows "
                   "terms - tables %+.4f\n",
                   s.Name, static_cast<double>(TK), static_cast<double>(TK / tcK),
                   static_cast<double>(iso.back().first), static_cast<double>(pd * kKPaPerPsia),
                   static_cast<double>(p1 * kKPaPerPsia), static_cast<double>(poly / hfg - 1),
                   static_cast<double>(dMH / hfg), static_cast<double>(dRef / hfg),
                   static_cast<double>((dMH - dRef) / hfg),
                   static_cast<double>(UserLatentHeat(T) * kKJKgPerBtuLbm / hfg - 1),
                   static_cast<double>((dInMH - dIn) / hfg));
    }
  }
  for (const auto& [T, cp] : cp0) {
    L cv = 0;
    for (int n = 0; n < 4; ++n) cv += b[mhG1 + n] * std::pow(T, static_cast<L>(n));
    cv += b[mhG1 + 4] / (T * T);
    worstCp0 = std::max(worstCp0, std::fabs((cv + kMartinHouJ * s.R) / cp - 1));
  }
  // Vapour and supercritical density to 2 Pc, outside the near-critical
  // band; states the set's own curves put in the two-phase region or the
  // liquid are left out.
  L worstV = 0, worstVBand = 0;
  const L p2 = 2 * s.Pc * kKPaPerPsia;
  for (size_t i = 0; i < one.Rows.size(); ++i) {
    const auto& r = one.Rows[i];
    if (!vapourRow(i) || r[cP] > p2) continue;
    const L T = r[0] * kRankine, p = r[cP] / kKPaPerPsia;
    if (T < s.Tc && p > (s.Blend ? DewPressureMH(T) : VaporPressureMH(T))) continue;
    const L err = std::fabs(1 / (VolumeMH(T, p) * r[cR] * kLbmFt3PerKgM3) - 1);
    if (std::getenv("FIT_TRACE") && err > 0.01L)
      std::fprintf(stderr, "%s density %.2f K %.1f kPa: %.2f for %.2f\n", s.Name,
                   static_cast<double>(r[0]), static_cast<double>(r[cP]),
                   static_cast<double>(1 / (VolumeMH(T, p) * kLbmFt3PerKgM3)),
                   static_cast<double>(r[cR]));
    (std::fabs(r[0] / sat.TcK - 1) < 0.03L ? worstVBand : worstV) =
        std::max(std::fabs(r[0] / sat.TcK - 1) < 0.03L ? worstVBand : worstV, err);
  }
  // Enthalpy and entropy differences from the saturated liquid at 0 C (the
  // tables' reference), over the saturated lines and the vapour to 2 Pc,
  // as fractions of the latent heat at 0 C (of hfg / T for entropy).
  const L t0 = 491.67L;
  const L h0 = UserLiquidEnthalpy(t0), s0 = UserLiquidEntropy(t0);
  const L hfg0 = UserLatentHeat(t0);
  L worstH = 0, worstS = 0;
  auto compareHS = [&](L T, L hMH, L sMH, L hTable, L sTable) {
    if (std::getenv("FIT_TRACE") &&
        std::fabs((hMH - h0) * kKJKgPerBtuLbm - (hTable - 200)) > 0.015L * hfg0 * kKJKgPerBtuLbm)
      std::fprintf(stderr, "%s h at %.2f K %.3f Tc: %.2f for %.2f\n", s.Name,
                   static_cast<double>(T / kRankine), static_cast<double>(T / s.Tc),
                   static_cast<double>((hMH - h0) * kKJKgPerBtuLbm),
                   static_cast<double>(hTable - 200));
    worstH = std::max(
        worstH, std::fabs((hMH - h0) * kKJKgPerBtuLbm - (hTable - 200)) / (hfg0 * kKJKgPerBtuLbm));
    if (std::getenv("FIT_TRACE"))
      std::fprintf(stderr, "%s s at %.2f K: %.5f\n", s.Name, static_cast<double>(T / kRankine),
                   static_cast<double>(((sMH - s0) * kKJKgKPerBtuLbmR - (sTable - 1)) /
                                       (hfg0 / t0 * kKJKgKPerBtuLbmR)));
    worstS = std::max(worstS, std::fabs((sMH - s0) * kKJKgKPerBtuLbmR - (sTable - 1)) /
                                  (hfg0 / t0 * kKJKgKPerBtuLbmR));
  };
  for (const auto* r : satRows) {
    const L T = (*r)[0] * kRankine;
    if ((*r)[0] > 0.97L * tcK) continue;
    compareHS(T, UserLiquidEnthalpy(T), UserLiquidEntropy(T), (*r)[cHl], (*r)[cSl]);
    const L pd = s.Blend ? DewPressureMH(T) : VaporPressureMH(T), vd = VolumeMH(T, pd);
    compareHS(T, EnthalpyMH(pd, vd, T), EntropyMH(T, vd), (*r)[cHv], (*r)[cSv]);
  }
  for (size_t i = 0; i < one.Rows.size(); ++i) {
    const auto& r = one.Rows[i];
    if (!vapourRow(i) || r[cP] > p2 || std::fabs(r[0] / sat.TcK - 1) < 0.03L) continue;
    const L T = r[0] * kRankine, p = r[cP] / kKPaPerPsia;
    if (T < s.Tc && p > (s.Blend ? DewPressureMH(T) : VaporPressureMH(T))) continue;
    const L v = VolumeMH(T, p);
    if (std::getenv("FIT_TRACE"))
      std::fprintf(stderr, "%s state %.2f K %.1f kPa: rho %.2f for %.2f\n", s.Name,
                   static_cast<double>(r[0]), static_cast<double>(r[cP]),
                   static_cast<double>(1 / (v * kLbmFt3PerKgM3)), static_cast<double>(r[cR]));
    compareHS(T, EnthalpyMH(p, v, T), EntropyMH(T, v), r[cH], r[cS]);
  }
  if (std::getenv("FIT_TRACE")) {
    // The terms alone: h and s differences from the saturated vapour at
    // 0 C at the tables' own dew pressure, over the tables' saturated
    // vapour (at their dew pressures) and the vapour rows above.
    const size_t at0 = [&] {
      for (size_t i = 0; i < sat.Rows.size(); ++i)
        if (sat.Rows[i][0] >= 273.15L) return i;
      return sat.Rows.size() - 1;
    }();
    const auto& r0 = sat.Rows[at0];
    const L t0v = r0[0] * kRankine, p0v = r0[cPd] / kKPaPerPsia, v0v = VolumeMH(t0v, p0v);
    const L hv0 = EnthalpyMH(p0v, v0v, t0v), sv0 = EntropyMH(t0v, v0v);
    const L hfgT0 = (r0[cHv] - r0[cHl]);
    L worstHv = 0, worstSv = 0;
    auto compare = [&](L TK, L pKPa, L h, L sTable) {
      const L T = TK * kRankine, p = pKPa / kKPaPerPsia, v = VolumeMH(T, p);
      worstHv = std::max(
          worstHv, std::fabs((EnthalpyMH(p, v, T) - hv0) * kKJKgPerBtuLbm - (h - r0[cHv])) / hfgT0);
      worstSv = std::max(
          worstSv, std::fabs((EntropyMH(T, v) - sv0) * kKJKgKPerBtuLbmR - (sTable - r0[cSv])) /
                       (hfgT0 / r0[0]));
    };
    for (const auto* r : satRows)
      if ((*r)[0] <= 0.97L * tcK) compare((*r)[0], (*r)[cPd], (*r)[cHv], (*r)[cSv]);
    for (size_t i = 0; i < one.Rows.size(); ++i) {
      const auto& r = one.Rows[i];
      if (!vapourRow(i) || r[cP] > p2 || std::fabs(r[0] / sat.TcK - 1) < 0.03L) continue;
      compare(r[0], r[cP], r[cH], r[cS]);
    }
    std::fprintf(stderr, "%s terms alone: h and s differences %.2e and %.2e of hfg at 0 C\n",
                 s.Name, static_cast<double>(worstHv), static_cast<double>(worstSv));
  }
  // Isentropic steps between the tables' vapour states: from each state
  // below Pc to the pressure five grid steps higher (a factor of about 2.2),
  // the tables' end temperature interpolated along that isobar in ln T.
  L worstIsentrope = 0;
  std::vector<L> pressures;
  for (size_t i = 0; i < one.Rows.size(); ++i)
    if (std::find(pressures.begin(), pressures.end(), one.Rows[i][cP]) == pressures.end())
      pressures.push_back(one.Rows[i][cP]);
  std::sort(pressures.begin(), pressures.end());
  for (size_t i = 0; i < one.Rows.size(); ++i) {
    const auto& r = one.Rows[i];
    if (!vapourRow(i) || r[cP] > s.Pc * kKPaPerPsia) continue;
    const size_t j = std::find(pressures.begin(), pressures.end(), r[cP]) - pressures.begin();
    if (j + 5 >= pressures.size() || pressures[j + 5] > s.Pc * kKPaPerPsia) continue;
    const L pEnd = pressures[j + 5];
    std::vector<std::pair<L, L>> isobar;  // s, ln T
    for (size_t k = 0; k < one.Rows.size(); ++k)
      if (one.Rows[k][cP] == pEnd && vapourRow(k))
        isobar.push_back({one.Rows[k][cS], std::log(one.Rows[k][0])});
    if (isobar.size() < 2 || r[cS] < isobar.front().first || r[cS] > isobar.back().first) continue;
    const L tEndK = std::exp(Interpolate(isobar, r[cS]));
    if (std::fabs(tEndK / sat.TcK - 1) < 0.03L || std::fabs(r[0] / sat.TcK - 1) < 0.03L) continue;
    const L T = r[0] * kRankine, p = r[cP] / kKPaPerPsia, pe = pEnd / kKPaPerPsia;
    if (T < s.Tc && p > (s.Blend ? DewPressureMH(T) : VaporPressureMH(T))) continue;
    const L tMH = IsentropicEnd(pe, VapourEntropy(T, p), T, 3 * T);
    worstIsentrope = std::max(worstIsentrope, std::fabs(tMH / (tEndK * kRankine) - 1));
    if (std::getenv("FIT_TRACE") && std::fabs(tMH / (tEndK * kRankine) - 1) > 0.005L)
      std::fprintf(stderr, "%s isentrope %.2f K %.1f kPa to %.1f kPa: %.2f K, tables %.2f K\n",
                   s.Name, static_cast<double>(r[0]), static_cast<double>(r[cP]),
                   static_cast<double>(pEnd), static_cast<double>(tMH / kRankine),
                   static_cast<double>(tEndK));
  }
  // The coldest temperature from 0.95 Tc up whose isotherm stays below the
  // first curve's pressure beyond vc: no vapour root there. Checked for the
  // fits that reach into the near-critical band or slope of the curve,
  // which can lose that root (the saturated liquid built on it then falls
  // in h along an isobar just below Tc).
  const bool rootChecked = s.ThroughTc || s.BandAbove > 0 || s.SlopeWeight > 0;
  L noRoot = 0;
  for (int i = 0; i < 2000 && rootChecked && noRoot == 0; ++i) {
    const L T = s.Tc * (0.95L + 0.05L * i / 2000);
    L top = 0;
    for (int j = 0; j <= 400; ++j)
      top = std::max(top, MartinHouPressure(T, s.Vc * (1 + j * 0.005L)));
    if (top < VaporPressureMH(T)) noRoot = T / s.Tc;
  }
  Note(fit,
       "Largest relative misses against the tables: saturation %.0f K to %.1f K (0.995 Tc):", tLowK,
       tHighK);
  Note(fit, "bubble pressure %.2e, dew pressure %.2e, saturated-liquid density %.2e;", worstPb,
       worstPd, worstL);
  Note(fit, "latent heat %.2e to 0.97 Tc (%.2e above); vapour and supercritical density to 2 Pc",
       worstHfg, worstHfgTop);
  Note(fit, "%.2e without |T/Tc - 1| < 0.03 (%.2e within); h and s differences %.2e and %.2e",
       worstV, worstVBand, worstH, worstS);
  Note(fit, "of the latent heat at 0 C; isentropic end temperature %.2e; cp0 %.2e. b %.5f, k %.3f.",
       worstIsentrope, worstCp0, b[mhB0], b[mhK]);
  if (s.SlopeWeight > 0)
    Note(fit, "The curve is fitted to Clapeyron's slope of the tables too, its rows weighed %.2f.",
         s.SlopeWeight);
  if (s.BandAbove > 0)
    Note(fit,
         "The terms take the near-critical band's isotherms above %.2f Tc in too, weighed %.2f.",
         s.BandAbove, s.BandWeight);
  if (s.ThroughTc)
    Note(fit, "Latent heat above 0.995 Tc at the tables' temperatures %.2e (at their T/Tc %.2e).",
         worstHfgLast, worstHfgLastReduced);
  if (rootChecked && noRoot == 0)
    Note(fit, "A vapour root at the first curve's pressure from 0.95 Tc to Tc.", 0);
  else if (rootChecked)
    Note(fit, "No vapour root at the first curve's pressure from %.5f Tc.", noRoot);
  return fit;
}

int RunTables(const std::string& folder, const char* only) {
  const TTableSource sources[] = {
      {"R141b", 20, 0.09179409529L, 859.23L, 616.4115L, 0.034597L, false, false, true},
      {"R407C", 21, 0.1245L, 647.9L, 667.0L, 0.03124L, true, true},
      // R410A's band from 1.02 Tc: its isotherm of 1.028 Tc. The one of
      // 1.0035 Tc too took the vapour root at the bubble pressure away from
      // 0.998 Tc up, where the saturated liquid's h and s then fell with T
      // along the isobars near Pc; held to that root by ThroughTc's floors,
      // the terms let the fluid step along the isotherms there. At full
      // weight the isotherm of 1.028 Tc alone took the root from 0.9997 Tc
      // (the blend's liquid, rising to the vapour of Tc, then had none to
      // meet); by a scan of its weight, 0.25 keeps the root to Tc (the
      // isotherms' top at least 0.28 % above the bubble pressure from 0.98
      // Tc, 0.43 % without the rows) with the band's density within 1.65 %
      // (2.27 % without; 1.32 % at 0.3, where that top is 0.04 % above and
      // gone by 0.36).
      {"R410A", 22, 0.147852L, 621.5L, 714.5L, 0.03276L, true, false, false, 0, 1.02L, 0.25L},
      {"R404A", 23, 0.10999L, 621.54L, 541.888L, 0.03279L, true, false, true},
      // R507A's slope rows by a scan of their weight: the largest miss of
      // the latent heat to 0.995 Tc is least at 0.4 (0.91 %; 1.29 % at 0.3,
      // 1.13 % at 0.5), the pressure's 0.17 % (0.10 % without the rows).
      {"R507A", 24, 0.10859L, 619.0L, 538.8L, 0.03253L, false, false, false, 0.4L},
  };
  std::printf("// Written by tools/fit_martin_hou.cpp --tables; do not edit by hand.\n\n");
  for (const TTableSource& s : sources) {
    if (only && std::string(only) != s.Name) continue;
    ResetSubstanceContext();
    const TFit fit = FitTables(s, folder);
    std::printf("// Set %d, \"%s\": fitted by tools/fit_martin_hou.cpp to the reference tables.\n",
                s.Set, s.Name);
    for (const std::string& line : fit.Notes) std::printf("// %s\n", line.c_str());
    std::printf("constexpr double kTableSet%d[%d] = {\n", s.Set, mhConductivityGroup + 13);
    for (int i = 0; i < mhConductivityGroup + 13; ++i)
      std::printf("    %.17g,%s", fit.Block.Values[i],
                  i % 3 == 2 || i + 1 == mhConductivityGroup + 13 ? "\n" : "");
    std::printf("};\n\n");
  }
  return 0;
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

int main(int argc, char** argv) {
  // --tables DIR [NAME]: NAME alone of the sets, to try a fit of it.
  if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--tables")
    return kyv::RunTables(argv[2], argc == 4 ? argv[3] : nullptr);
  return kyv::Run();
}
