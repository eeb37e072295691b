// Seeded random states of the high-accuracy fluids that have reference
// tables, solved from (T, P) and asked for again through every inverse pair
// with the values typed to 12 digits, as a user copies them from a solution.
// KYV_INVERSE_SWEEP_STATES sets the states per fluid and
// KYV_INVERSE_SWEEP_SEED another set of them (bench/inverse-sweep runs the
// long sweep).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/substance_factory.h"
#include "core/errors.h"
#include "core/property_tables.h"
#include "substances/basic/core/substance_context.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"
#include "support/reference_families.h"
#include "support/typed_value.h"

namespace kyv {
namespace inverse_sweep_test {
namespace {

constexpr int cT = 1, cP = 2, cH = 3, cU = 4, cS = 5, cV = 6, cX = 7;

struct TSweepState {
  long double T = 0, P = 0, h = 0, u = 0, s = 0, v = 0, x = 0;
  int32_t error = 0;
};

// Inputs as a user types them from a solution printed to 12 digits.
constexpr auto& Typed = testing::TypedFrom12Digits;

// The inputs of one call, the last state emptied first so that no earlier
// solve answers it.
TPropertyInputs SweepInputs(THighAccuracyFluid& f, int c1, long double v1, int c2, long double v2) {
  HighAccuracyLastState().Forget(999);
  f.InputCount = 2;
  f.InputCodes = {c1, c2, 0};
  ClearError();
  return {v1, v2, 0};
}

TSweepState SweepSolve(THighAccuracyFluid& f, int c1, long double v1, int c2, long double v2) {
  TPropertyInputs in = SweepInputs(f, c1, v1, c2, v2);
  // Any getter of a code that is not an input solves the state.
  if (c1 != cT && c2 != cT)
    f.Temperature(in);
  else if (c1 != cP && c2 != cP)
    f.Pressure(in);
  else
    f.Volume(in);
  const TLastState& last = HighAccuracyLastState();
  return {last[0], last[1], last[2], last[3], last[4], last[5], last[6], Err.CalcErrorCode};
}

// xorshift64*: the same states on every machine.
struct TSweepRandom {
  uint64_t s = 0x9E3779B97F4A7C15ull;
  long double Next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return static_cast<long double>((s * 0x2545F4914F6CDD1Dull) >> 11) / 9007199254740992.0L;
  }
};

// Every inverse pair of the state at (T, P), or of the wet state of quality
// x at T, typed as a user copies them: each answers the state (T within
// 1E-6 relative in K, P alike), or another state whose own values are the
// typed inputs (water's liquid around its densest point has two
// temperatures of one volume). Failures are reported and counted; false
// where the inputs name no single-phase state of the equation.
bool CheckState(THighAccuracyFluid& f, const char* name, long double T, long double P, bool wet,
                long double x, int& failures) {
  const TSweepState st = wet ? SweepSolve(f, cT, T, 7, x) : SweepSolve(f, cT, T, cP, P);
  if (st.error > 0) return false;  // no single-phase state of the equation there
  // A state of negative heat capacity is the equation's, no fluid's
  // (Methanol at 181.6 K and 517 MPa, far above its melting line; at
  // 197.9 K and 800 MPa its cv is negative, so that two temperatures of
  // one isochore share u and s).
  if (!wet) {
    TPropertyInputs in = SweepInputs(f, cT, T, cP, P);
    const long double cp = f.SpecHeat(in);
    if (Err.CalcErrorCode <= 0 && !(cp > 0)) return false;
    in = SweepInputs(f, cT, T, cP, P);
    const long double cv = f.Cv(in);
    if (Err.CalcErrorCode <= 0 && !(cv > 0)) return false;
  }
  if (wet) P = Typed(st.P);
  const long double h = Typed(st.h), u = Typed(st.u), s = Typed(st.s), v = Typed(st.v);
  struct TPair {
    int c1, c2;
    long double v1, v2;
  };
  // Every pair the functions accept (h and u together none); a wet
  // state's quality with each of
  // the others too (with T it is the state's own call).
  std::vector<TPair> pairs = {{cP, cH, P, h}, {cP, cS, P, s}, {cH, cS, h, s}, {cT, cS, T, s},
                              {cT, cH, T, h}, {cP, cV, P, v}, {cT, cV, T, v}, {cH, cV, h, v},
                              {cT, cU, T, u}, {cP, cU, P, u}, {cU, cS, u, s}, {cU, cV, u, v},
                              {cS, cV, s, v}};
  if (wet)
    for (const TPair pair : {TPair{cP, cX, P, x}, TPair{cH, cX, h, x}, TPair{cU, cX, u, x},
                             TPair{cS, cX, s, x}, TPair{cV, cX, v, x}})
      pairs.push_back(pair);
  const long double hScale = std::max(std::fabs(st.h), f.R() * f.CritTemperature);
  const long double sScale = std::max(std::fabs(st.s), f.R());
  auto valueOf = [](const TSweepState& q, int code) {
    switch (code) {
      case cT:
        return q.T;
      case cP:
        return q.P;
      case cH:
        return q.h;
      case cU:
        return q.u;
      case cS:
        return q.s;
      case cV:
        return q.v;
      default:
        return q.x;
    }
  };
  // Energies on the larger of their value and R Tc, entropy on R, the
  // quality absolutely, the others relatively.
  auto scaleOf = [&](int code, long double value) {
    return code == cH || code == cU ? hScale
           : code == cS             ? sScale
           : code == cX             ? 1.0L
                                    : std::fabs(value);
  };
  for (const TPair& pair : pairs) {
    const TSweepState r = SweepSolve(f, pair.c1, pair.v1, pair.c2, pair.v2);
    const bool same = r.error <= 0 && std::fabs(r.T - T) <= 1e-6L * T &&
                      std::fabs(r.P - P) <= 1e-6L * P;
    // Another state with the same inputs: its own values are the inputs.
    auto meets = [&](int code, long double value) {
      return std::fabs(valueOf(r, code) - value) <= 1e-9L * scaleOf(code, value);
    };
    // A forward call at the answer ((T, P) of a single-phase state, (T, x)
    // or (P, x) of a wet one) gives back the inputs as well. A mixture's
    // wet states are drawn two ways (ends at the bubble and dew
    // temperatures of a pressure, or both at one temperature with the dew
    // pressure), so that no one forward call gives every value of them.
    const bool wetAnswer = std::fabs(r.x) != 100;
    auto gives = [&](const TSweepState& back, int code, long double value) {
      if (code == cT || code == cX || (wetAnswer && (code == cP || f.SeparateDewLine))) return true;
      return back.error <= 0 &&
             std::fabs(valueOf(back, code) - value) <= 1e-9L * scaleOf(code, value);
    };
    auto forward = [&](int c1, long double v1, int c2, long double v2) {
      if (r.error > 0) return false;
      const TSweepState back = wetAnswer ? SweepSolve(f, cT, Typed(r.T), 7, r.x)
                                         : SweepSolve(f, cT, Typed(r.T), cP, Typed(r.P));
      if (gives(back, c1, v1) && gives(back, c2, v2)) return true;
      if (!wetAnswer) return false;
      const TSweepState byP = SweepSolve(f, cP, Typed(r.P), 7, r.x);
      return gives(byP, c1, v1) && gives(byP, c2, v2);
    };
    // The h and s of a mixture's single-phase state beside its bubble line
    // name that state, not a wet one of the same values.
    const bool mixedUp = f.SeparateDewLine && !wet && wetAnswer && pair.c1 == cH && pair.c2 == cS;
    const bool other = r.error <= 0 && !mixedUp && meets(pair.c1, pair.v1) &&
                       meets(pair.c2, pair.v2) &&
                       forward(pair.c1, pair.v1, pair.c2, pair.v2);
    if (same || other) continue;
    ++failures;
    std::ostringstream at;
    at.precision(12);
    at << name << " T=" << static_cast<double>(T) << " P=" << static_cast<double>(P)
       << " codes " << pair.c1 << pair.c2 << " inputs " << static_cast<double>(pair.v1) << ", "
       << static_cast<double>(pair.v2) << ": error " << r.error << " T=" << static_cast<double>(r.T)
       << " P=" << static_cast<double>(r.P) << " x=" << static_cast<double>(r.x);
    ADD_FAILURE() << at.str();
  }
  return true;
}

SubstancePtr FluidObject(const char* name) {
  int32_t index = 0;
  for (int32_t i = 1; i <= PropertyTables.FluidCount; ++i)
    if (PropertyTables.FluidTable[i].Name == name) index = i;
  return CreateFluidObject(index);
}

int StatesPerFluid() {
  const char* count = std::getenv("KYV_INVERSE_SWEEP_STATES");
  return count ? std::atoi(count) : 24;
}

class HighAccuracyInverseSweep : public ::testing::TestWithParam<testing::TReferenceFamily> {
 protected:
  // The case's fluid, or null.
  THighAccuracyFluid* SweptFluid() {
    object_ = FluidObject(GetParam().fluid);
    return dynamic_cast<THighAccuracyFluid*>(object_.get());
  }
  // The case's own stream: the fluid's name mixed into the seed.
  TSweepRandom Random() const {
    TSweepRandom random;
    if (const char* seed = std::getenv("KYV_INVERSE_SWEEP_SEED"))
      random.s += std::strtoull(seed, nullptr, 10);
    for (unsigned char c : std::string(GetParam().fluid)) random.s = random.s * 131 + c;
    return random;
  }

  testing::TReferenceUnits units_;
  SubstancePtr object_{nullptr, [](TSubstance*) {}};
};

// Each inverse answers the sampled state or another of the same inputs.
TEST_P(HighAccuracyInverseSweep, EveryPairAnswersTheState) {
  const testing::TReferenceFamily family = GetParam();
  THighAccuracyFluid* fluid = SweptFluid();
  ASSERT_TRUE(fluid) << family.fluid;
  THighAccuracyFluid& f = *fluid;
  TSweepRandom random = Random();
  const long double lnPmin = std::log(1e-5L), lnPmax = std::log(f.MaxPressure);
  int failures = 0, checked = 0;
  for (int n = 0; n < StatesPerFluid() && failures < 20; ++n) {
    long double T = Typed(f.MinTemperature + random.Next() * (f.MaxTemperature - f.MinTemperature));
    long double P = Typed(std::exp(lnPmin + random.Next() * (lnPmax - lnPmin)));
    // Every fourth state wet, at a temperature below the critical one (a
    // mixture's between its bubble and dew lines, whose pairs may answer
    // another state of the same inputs: (T, v) takes the dew pressure).
    // Every eighth, from the second on, a liquid 0.03 to 2 % above its
    // bubble line, whose volume can lie inside the dome the ancillaries
    // draw; from the third on a vapour 0.01 to 1 % below its dew line; from
    // the sixth on a state at the highest pressure; from the seventh on a
    // liquid up to 10 % above its bubble line in the coldest twentieth of
    // its liquid range; and every sixteenth a saturated end within 2 K of
    // the lowest temperature.
    const bool wet = n % 4 == 3;
    const bool besideLine = n % 8 == 1, belowDew = n % 8 == 2, atPmax = n % 8 == 5,
               coldLiquid = n % 8 == 6, nearTriple = n % 16 == 15;
    const long double Tlow = f.MinTemperature, Thigh = 0.995L * f.CritTemperature;
    if (wet) T = Typed(Tlow + random.Next() * (Thigh - Tlow));
    if (nearTriple) T = Typed(Tlow + random.Next() * std::min(2.0L, Thigh - Tlow));
    if (besideLine || coldLiquid) {
      const long double span =
          besideLine ? 0.95L * f.CritTemperature - Tlow : 0.05L * (f.CritTemperature - Tlow);
      T = Typed(Tlow + random.Next() * span);
      P = Typed(f.EquilibriumPressure(T, 0) *
                (1.0003L + random.Next() * (besideLine ? 0.0197L : 0.0997L)));
      if (!(P > 1e-5L && P < f.MaxPressure)) continue;
    }
    if (belowDew) {
      T = Typed(Tlow + random.Next() * (0.99L * f.CritTemperature - Tlow));
      P = Typed(f.EquilibriumPressure(T, 1) * (0.9999L - random.Next() * 0.0099L));
      if (!(P > 1e-5L)) continue;
    }
    if (atPmax) P = f.MaxPressure;
    // A mixture's (T, P) between those lines is the equation's single-phase
    // root, which no other pair names.
    if (!wet && !besideLine && !coldLiquid && !belowDew && f.SeparateDewLine &&
        T < f.CritTemperature && P > 0.99L * f.DewPressure(T) && P < 1.01L * f.BubblePressure(T))
      continue;
    // A pressure this close to the saturation pressure (or near the 1E-7
    // kPa about it where (T, P) tells no phase, about the equation's own
    // line where the fluid's line is its ancillaries') tells no phase.
    auto nearLine = [&](long double Ps) { return std::fabs(P / Ps - 1) < 1e-6L || std::fabs(P - Ps) < 5e-7L; };
    if (!wet && T < f.CritTemperature &&
        (nearLine(f.EquilibriumPressure(T, 1)) || nearLine(f.OwnEquilibriumPressure(T))))
      continue;
    const long double x = nearTriple ? (n / 16) % 2 : Typed(random.Next());
    if (CheckState(f, family.fluid, T, P, wet, x, failures)) ++checked;
  }
  // Most sampled states are single-phase states of the equation.
  EXPECT_GE(checked, StatesPerFluid() / 2) << family.fluid;
}

// Isobars from 1.01 to 3 Pc (and one drawn between) through Tc, from 0.9
// to 1.1 Tc within the range, with Tc's neighbours 1E-7 to 1E-3 of it away
// (Tc itself left out):
// every state answered, h, s and v rising with T, and no step (a change
// between neighbours three times those beside it that halving the interval
// keeps above 1E-4 of the value). The range's edges the messages name
// (its lowest and highest temperature, its highest pressure), passed 1E-6
// to 1E-2 of themselves: a state inside answered, one beyond refused with
// the message whose named edge it lies beyond (to the message's digits).
TEST_P(HighAccuracyInverseSweep, IsobarsAbovePcRiseThroughTcAndTheRangeEdgesHold) {
  const testing::TReferenceFamily family = GetParam();
  THighAccuracyFluid* fluid = SweptFluid();
  ASSERT_TRUE(fluid) << family.fluid;
  THighAccuracyFluid& f = *fluid;
  TSweepRandom random = Random();
  const long double Tc = f.CritTemperature, Pc = f.CritPressure;
  const long double Tlow = std::max<long double>(0.9L * Tc, f.MinTemperature),
                    Thigh = std::min<long double>(1.1L * Tc, f.MaxTemperature);
  std::vector<long double> Ts;
  for (int i = 0; i <= 200; ++i) Ts.push_back(Tlow + (Thigh - Tlow) * i / 200);
  for (long double d = 1e-7L; d < 2e-3L; d *= std::sqrt(10.0L)) {
    Ts.push_back(Tc * (1 - d));
    Ts.push_back(Tc * (1 + d));
  }
  // Tc itself is solved a millionth of Tc above it (the critical isotherm
  // is never evaluated), which its neighbour 1E-7 of Tc above would see as
  // a fall with T.
  Ts.erase(std::remove_if(Ts.begin(), Ts.end(),
                          [&](long double T) { return std::fabs(T / Tc - 1) < 1e-9L; }),
           Ts.end());
  std::sort(Ts.begin(), Ts.end());
  int findings = 0;
  auto finding = [&](const std::string& what) {
    if (++findings <= 20) ADD_FAILURE() << family.fluid << ": " << what;
  };
  for (const long double q : {1.01L, 1.1L, 1.5L, 2.0L, 3.0L, 1.01L + 1.99L * random.Next()}) {
    const long double P = q * Pc;
    if (P > f.MaxPressure) continue;
    auto at = [&](long double T) { return SweepSolve(f, cT, T, cP, P); };
    std::vector<TSweepState> states;
    for (const long double T : Ts) states.push_back(at(T));
    for (size_t i = 0; i < states.size(); ++i) {
      std::ostringstream where;
      where << "P/Pc " << static_cast<double>(q) << " T/Tc " << static_cast<double>(Ts[i] / Tc);
      if (states[i].error > 0) finding(where.str() + ": error " + std::to_string(states[i].error));
      if (i == 0 || states[i].error > 0 || states[i - 1].error > 0) continue;
      const TSweepState &a = states[i - 1], &b = states[i];
      // Methanol's saturation line passes Pc 0.03 % below Tc: an isobar
      // just above Pc crosses it there.
      if (Ts[i] < Tc && (a.x < 0) != (b.x < 0)) continue;
      // Xenon's equation switches groups of terms at tau = 1 (its published
      // regions): its h and s part by some 4E-6 of their scale across Tc.
      const bool xenonAtTc = std::string(family.fluid) == "Xenon" && Ts[i - 1] < Tc && Ts[i] > Tc;
      const long double fall = xenonAtTc ? 1e-5L : 1e-9L;
      const long double values[3][2] = {{a.h, b.h}, {a.s, b.s}, {a.v, b.v}};
      const long double scale[3] = {f.R() * Tc, f.R(), 0};
      for (int k = 0; k < 3; ++k) {
        const long double unit = std::max(std::fabs(values[k][0]), scale[k]);
        const long double d = values[k][1] - values[k][0];
        if (d < -fall * unit) finding(where.str() + ": " + "hsv"[k] + " falls with T");
        auto change = [&](size_t j) -> long double {
          if (j < 1 || j >= states.size() || states[j].error > 0 || states[j - 1].error > 0)
            return 0;
          const long double y0 = k == 0   ? states[j - 1].h
                                 : k == 1 ? states[j - 1].s
                                          : states[j - 1].v;
          const long double y1 = k == 0 ? states[j].h : k == 1 ? states[j].s : states[j].v;
          return std::fabs(y1 - y0);
        };
        if (!(std::fabs(d) > 1e-4L * unit &&
              std::fabs(d) > 3 * std::max(change(i - 1), change(i + 1))))
          continue;
        long double lo = Ts[i - 1], hi = Ts[i], ylo = values[k][0], yhi = values[k][1];
        for (int n = 0; n < 40 && std::fabs(yhi - ylo) > 1e-4L * unit; ++n) {
          const TSweepState m = at((lo + hi) / 2);
          if (m.error > 0) break;
          const long double ym = k == 0 ? m.h : k == 1 ? m.s : m.v;
          if (std::fabs(ym - ylo) > std::fabs(yhi - ym))
            hi = (lo + hi) / 2, yhi = ym;
          else
            lo = (lo + hi) / 2, ylo = ym;
        }
        if (std::fabs(yhi - ylo) > 1e-4L * unit) finding(where.str() + ": a step of " + "hsv"[k]);
      }
    }
  }
  // The range's edges: the numbers of a range text ("273.1 < T [K] < 5000"),
  // the first and the last.
  auto probe = [&](long double T, long double P, bool inside, bool temperature, bool below) {
    const TSweepState r = SweepSolve(f, cT, T, cP, P);
    bool good = inside ? r.error <= 0 : r.error == (temperature ? 137 : 140);
    const std::string text = Err.MessageArgs[0];
    if (!inside && good) {
      const std::size_t last = text.rfind('<');
      const long double low = std::strtold(text.c_str(), nullptr),
                        high = last == std::string::npos
                                   ? 0
                                   : std::strtold(text.c_str() + last + 1, nullptr);
      const long double x = temperature ? T : P, named = below ? low : high;
      good = below ? x < named * (1 + 1e-3L) : x > named * (1 - 1e-3L);
    }
    if (!good) {
      std::ostringstream what;
      what << "T " << static_cast<double>(T) << " P " << static_cast<double>(P)
           << (inside ? " inside" : " beyond") << " the range: error " << r.error << " " << text;
      finding(what.str());
    }
  };
  const long double Tmin = f.MinTemperature, Tmax = f.MaxTemperature, Pmax = f.MaxPressure;
  for (const long double d : {1e-6L, 1e-4L, 1e-2L}) {
    // The lowest temperature's liquid, 1 % above its line.
    const long double Pliquid =
        std::min(Pmax / 2, 1.01L * f.EquilibriumPressure(Tmin * (1 + d), 0) + 100);
    probe(Tmin * (1 + d), Pliquid, true, true, true);
    probe(Tmin * (1 - d), Pliquid, false, true, true);
    for (const long double P : {1.0L, Pc, std::min(3 * Pc, Pmax / 2)}) {
      probe(Tmax * (1 - d), P, true, true, false);
      probe(Tmax * (1 + d), P, false, true, false);
    }
    // Gases well above Tc: Helium's equation has no state below 10 K at
    // its highest pressure (a solid there).
    for (const long double T : {std::min(std::max(1.2L * Tc, 0.1L * Tmax), Tmax),
                                std::min(std::max(1.8L * Tc, 0.3L * Tmax), Tmax)}) {
      probe(T, Pmax * (1 - d), true, false, false);
      probe(T, Pmax * (1 + d), false, false, false);
    }
  }
  EXPECT_EQ(findings, 0) << family.fluid;
}

// The fluids with reference tables; with KYV_INVERSE_SWEEP_ALL every other
// high-accuracy fluid as well.
std::vector<testing::TReferenceFamily> SweptFluids() {
  std::vector<testing::TReferenceFamily> fluids = testing::ReferenceFamilies();
  if (std::getenv("KYV_INVERSE_SWEEP_ALL"))
    for (const char* name : {"Nitrogen", "Helium", "Ethylene", "n-pentane", "Ethane", "R23",
                             "Propane", "Isobutane", "n-Butane", "Neon", "R22", "R152a",
                             "Isopentane", "Propylene", "Methanol", "Hydrogen", "CarbonMonoxide",
                             "n-Hexane", "R125", "Xenon"})
      fluids.push_back({name, ""});
  return fluids;
}

INSTANTIATE_TEST_SUITE_P(Families, HighAccuracyInverseSweep, ::testing::ValuesIn(SweptFluids()),
                         testing::ReferenceFamilyName);

// States of other seeds whose pairs failed: a liquid 1.7 % above
// Hydrogen's line 1.4 K above its triple point, whose (h, s) stalled on the
// rounding of its difference-quotient derivatives; vapours at a few Pa
// whose (T, P) density stopped 1E-7 kPa short of P, so that the pairs typed
// from them answered their own pressure, not the sampled one. Liquids at a
// few kPa whose (u, s) met another pressure 1E-8 off (du = T ds - P dv),
// or a wet state at a quality of 1E-9 (so (s, v), Newton's liquid then
// refused below the ancillary line though above the equation's); a liquid
// at 0.4 Pa whose (T, v) fell within 1E-7 kPa of the line;
// saturated ends whose (u, s) or (s, v) gave a liquid a kPa off the line, or
// whose (s, x) met a root below the range; Steam_IAPWS's wet states near its
// critical point whose (h, x) and (u, x) secant left the line; Air_ha's wet
// states, whose u at a quality is h - P v at that quality's pressure.
TEST(HighAccuracyInverseSweepStates, EveryPairAnswersTheState) {
  struct TState {
    const char* fluid;
    long double T, P;
    long double x = -1;  // a wet state's quality at T; P is then its own
  };
  const TState states[] = {{"Hydrogen", 15.3455463448L, 16.1769847562L},
                           {"R22", 146.574280549L, 0.0246647906493L},
                           {"R22", 166.751776265L, 0.0614504229534L},
                           {"R32", 160.817958165L, 0.0633497462199L},
                           {"R123", 193.606601791L, 0.0468695104655L},
                           {"Ethylene", 109.702328545L, 0.32810787184L},
                           {"R152a", 219.826712899L, 23.7013470249L},
                           {"R152a", 220.194078267L, 23.7821309057L},
                           {"R134a", 217.070484073L, 20.4300999498L},
                           {"Propane", 211.827504088L, 39.9251137511L},
                           {"Oxygen", 56.4659470929L, 0.284485749556L},
                           {"R23", 138.796502197L, 1.24523811921L},
                           {"Isopentane", 200.458135671L, 0.37602614179L},
                           {"Propylene", 107.996355477L, 0.000385864353019L},
                           {"CarbonDioxide", 217.650650838L, 0, 0},
                           {"Hydrogen", 14.3897225868L, 0, 0},
                           {"n-Butane", 135.625124528L, 0, 0},
                           {"Helium", 2.38603976309L, 0, 0.634558806245L},
                           {"Steam_IAPWS", 639.694469491L, 0, 0.970214685706L},
                           {"Air_ha", 62.9885367173L, 0, 0.304951602991L},
                           {"Air_ha", 62.2978072299L, 0, 0.77551839021L}};
  testing::TReferenceUnits units;
  for (const TState& state : states) {
    SubstancePtr object = FluidObject(state.fluid);
    auto* fluid = dynamic_cast<THighAccuracyFluid*>(object.get());
    ASSERT_TRUE(fluid) << state.fluid;
    int failures = 0;
    const bool wet = state.x >= 0;
    EXPECT_TRUE(CheckState(*fluid, state.fluid, state.T, state.P, wet, wet ? state.x : 0, failures))
        << state.fluid;
  }
}

}  // namespace
}  // namespace inverse_sweep_test
}  // namespace kyv
