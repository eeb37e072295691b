// A seeded sweep of the Martin-Hou fluids: random states of each fluid's
// range, their inverse pairs called with the inputs rounded to 12 digits as
// a user types them, every answer checked against the state; and the
// liquid's cv above Pc from 0.9 Tc up to the fluid of Tc.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/property_units.h"
#include "substances/martin_hou_support.h"
#include "substances/realfluids/martinhou/martin_hou_fluid.h"
#include "substances/realfluids/martinhou/r508b.h"
#include "support/typed_value.h"

namespace kyv {
namespace {

struct TSweepFluid {
  const char* Name;
  int32_t Index;
};
constexpr TSweepFluid kSweepFluids[] = {
    {"R11", 15},      {"R12", 16},        {"R13", 18},         {"R14", 20},
    {"R22_mh", 21},   {"R114", 22},       {"R500", 23},        {"R502", 24},
    {"R134a_mh", 19}, {"Ammonia_mh", 3},  {"Propane_mh", 32},  {"R508B", 76}};

// Inputs as a user types them from a solution printed to 12 digits.
constexpr auto& Typed = testing::TypedFrom12Digits;

class MartinHouSweep : public MartinHouTest {
 public:
  void SetUp() override {
    MartinHouTest::SetUp();
    UnitSystem.English = 0;
    PropertyUnits.PropertyUnitConversion = true;
  }
  void TearDown() override {
    PropertyUnits.PropertyUnitConversion = false;
    MartinHouTest::TearDown();
  }
  static std::unique_ptr<TSubstance> MakeSweepFluid(int32_t index) {
    return std::unique_ptr<TSubstance>(index == kR508BFluidIndex ? MakeR508B(index)
                                                                 : MakeMartinHouFluid(index));
  }
  // The top of a fluid's range in kPa: 4 Pc, or its own where it stops below.
  static Extended TopPressure(TSubstance& fluid) {
    const Extended own = static_cast<TMartinHouFluid&>(fluid).PressureTop;
    return own > 0 ? own * 6.894757293168L : 4 * fluid.PCrit();
  }
  // One call as a fresh model makes it: nothing in the repeat cache.
  static Extended Call(TSubstance& o, int32_t output, int32_t c1, Extended v1, int32_t c2,
                       Extended v2) {
    SubstanceContext.MartinHouLastState.Owner = 0;
    ClearError();
    o.InputCount = 2;
    o.InputCodes = {c1, c2, 0};
    TPropertyInputs in{v1, v2, 0};
    switch (output) {
      case kMhT: return o.Temperature(in);
      case kMhP: return o.Pressure(in);
      case kMhH: return o.Enthalpy(in);
      case kMhS: return o.Entropy(in);
      case kMhV: return o.Volume(in);
      case kMhU: return o.IntEnergy(in);
      default: return o.Quality(in);
    }
  }
};

// Random states of each fluid's range, a fifth of them wet and a fifth
// liquids between 0.9 Tc and Tc above Pc: every pair of
// `pairs` called with the state's values typed to 12 digits gives back the
// state, or another whose own values are the inputs. The count of calls
// that do neither.
int SweepInversePairs(const std::vector<std::array<int32_t, 2>>& pairs,
                      const std::vector<TSweepFluid>& fluids, int states) {
  const char* verbose = std::getenv("KYV_SWEEP_VERBOSE");
  const char* seedText = std::getenv("KYV_SWEEP_SEED");
  const unsigned seed = seedText ? static_cast<unsigned>(std::atoi(seedText)) : 85;
  int total = 0, bad = 0;
  for (const TSweepFluid& f : fluids) {
    auto fluid = MartinHouSweep::MakeSweepFluid(f.Index);
    std::mt19937_64 random(seed + f.Index);
    std::uniform_real_distribution<double> unit(0, 1);
    const Extended tc = fluid->TCrit() + 273.15L, pc = fluid->PCrit();
    MakeMartinHouFluidCurrent(static_cast<TMartinHouFluid&>(*fluid).FluidNumber,
                              *static_cast<TMartinHouFluid&>(*fluid).Coefficients);
    const Extended tmin = MartinHouLowestTemperature(static_cast<TMartinHouFluid&>(*fluid).FluidNumber, 1.8L * tc) / 1.8L;
    int badFluid = 0;
    for (int i = 0; i < states; ++i) {
      // The state: a (T, P) one, or one of every fifth a wet one.
      const bool wet = i % 5 == 4;
      Extended t = tmin + (2 * tc - tmin) * unit(random) - 273.15L;
      Extended second;
      if (wet) {
        t = tmin + (0.999L * tc - tmin) * unit(random) - 273.15L;
        second = unit(random);
      } else if (i % 5 == 3) {
        // One in five a liquid between 0.9 Tc and Tc above Pc.
        t = tc * (0.9L + 0.1L * unit(random)) - 273.15L;
        second = pc * (1 + 3 * unit(random));
      } else {
        second = pc * std::pow(10.0L, -3 + std::log10(4000.0L) * unit(random));
      }
      const int32_t code2 = wet ? kMhX : kMhP;
      Extended s[8];
      bool ok = true;
      for (int32_t k = kMhT; k <= kMhX; ++k) {
        if (k == code2 || k == kMhT) continue;
        s[k] = MartinHouSweep::Call(*fluid, k, kMhT, t, code2, second);
        if (Err.CalcErrorCode > 0) ok = false;
      }
      if (!ok) continue;
      s[kMhT] = t;
      s[code2] = second;
      // Up to 4 Pc, or the highest pressure a fluid's set is stated for
      // (beyond it the call warns that the pressure is out of range).
      const Extended stated = static_cast<TMartinHouFluid&>(*fluid).MaxPressure;
      const Extended pmax = stated > 0 ? std::min(4 * pc, stated * 6.894757293168L) : 4 * pc;
      if (s[kMhP] <= 0 || s[kMhP] > pmax) continue;
      for (const auto& pair : pairs) {
        const int32_t a = pair[0], b = pair[1];
        const int32_t output = a == kMhT ? kMhP : kMhT;
        ++total;
        const Extended r = MartinHouSweep::Call(*fluid, output, a, Typed(s[a]), b, Typed(s[b]));
        const int32_t code = Err.CalcErrorCode;
        const TLastState last = SubstanceContext.MartinHouLastState;
        const std::string message = code > 0 ? GetMessageText(code) : "";
        const Extended tr = last[0] + 273.15L, pr = last[1];
        bool good = code <= 0 && std::fabs(tr - (t + 273.15L)) <= 1e-6L * (t + 273.15L) &&
                    std::fabs(pr - s[kMhP]) <= 1e-6L * s[kMhP];
        if (!good && code <= 0) {
          // Another state with the same inputs: its own values, from the
          // call that names it, are the inputs.
          // A quality that missed the liquid line by rounding is the
          // saturated liquid's (the incompressible liquid's entropy, energy
          // and volume are its at any pressure).
          const Extended xr = last[6];
          const bool wetResult = xr >= -1e-9L && xr <= 1 + 1e-9L;
          const Extended ta = last[0], tb = wetResult ? std::clamp<Extended>(xr, 0, 1) : last[1];
          // The answer's T and P are its own; the others from the call that
          // names it.
          bool forwardFailed = false;
          auto own = [&](int32_t c) {
            if (c == kMhT) return ta;
            if (c == kMhP) return last[1];
            const Extended value = MartinHouSweep::Call(*fluid, c, kMhT, ta, wetResult ? kMhX : kMhP, tb);
            forwardFailed = forwardFailed || Err.CalcErrorCode > 0;
            return value;
          };
          const Extended fa = own(a), fb = own(b);
          auto same = [](Extended x, Extended y, int32_t c) {
            const Extended scale = c == kMhS ? 1 : c == kMhH ? 100 : 0;
            return std::fabs(x - y) <= 1e-9L * std::max(std::fabs(y), scale);
          };
          good = !forwardFailed && same(fa, Typed(s[a]), a) && same(fb, Typed(s[b]), b);
          if (good && verbose)
            std::printf("OTHER %s T=%.10Lg %c=%.12Lg  pair %d%d -> T=%.10Lg P=%.10Lg x=%.4Lg\n",
                        f.Name, t, wet ? 'x' : 'P', second, a, b, last[0], last[1], last[6]);
        }
        // The incompressible liquid's entropy, energy and volume do not tell
        // its pressure.
        if (code == 142 && a == kMhT && s[kMhX] == -100 && (b == kMhS || b == kMhV || b == kMhU))
          good = true;
        if (!good) {
          ++bad;
          ++badFluid;
          if (verbose)
            std::printf("BAD %s T=%.10Lg %c=%.12Lg x=%.4Lg pair %d%d (%.12Lg, %.12Lg) -> code %d %s r=%.10Lg T=%.10Lg P=%.10Lg x=%.4Lg\n",
                        f.Name, t, wet ? 'x' : 'P', second, s[kMhX], a, b, Typed(s[a]), Typed(s[b]), code,
                        message.c_str(), r, last[0], last[1], last[6]);
        }
      }
    }
    if (verbose) std::printf("%s: %d bad\n", f.Name, badFluid);
  }
  if (verbose) std::printf("%d calls, %d bad\n", total, bad);
  return bad;
}

// Every inverse pair gives back its state, vapour, wet, liquid or above Tc,
// for every fluid: 60 states a fluid here; KYV_SWEEP_STATES=200 runs the
// whole sweep (about a minute), KYV_SWEEP_SEED another draw of states, and
// KYV_SWEEP_VERBOSE=1 lists each call that fails.
TEST_F(MartinHouSweep, EveryInversePairGivesBackItsState) {
  const int states =
      std::getenv("KYV_SWEEP_STATES") ? std::atoi(std::getenv("KYV_SWEEP_STATES")) : 60;
  const std::vector<TSweepFluid> fluids(std::begin(kSweepFluids), std::end(kSweepFluids));
  EXPECT_EQ(SweepInversePairs({{kMhP, kMhH}, {kMhP, kMhS}, {kMhH, kMhS}, {kMhT, kMhS},
                               {kMhT, kMhH}, {kMhP, kMhV}, {kMhT, kMhV}, {kMhH, kMhV},
                               {kMhU, kMhV}, {kMhS, kMhV}, {kMhP, kMhU}, {kMhU, kMhS}},
                              fluids, states),
            0);
}

// The states of a grid from 0.95 Tc to Tc and 0.985 to 1.06 Pc, Tc itself
// among them (the liquid there, or the fluid a rounding above it): each
// pair with P, typed to 12 digits, gives back its state or another whose
// own values are the inputs. Not in CI (a minute or two): KYV_SWEEP_NEAR_CRITICAL=1
// runs it, KYV_SWEEP_VERBOSE=1 lists each call that fails.
TEST_F(MartinHouSweep, NearCriticalPairsWithPressureGiveBackTheirState) {
  const char* lowest = std::getenv("KYV_SWEEP_NEAR_CRITICAL");
  if (!lowest) GTEST_SKIP();
  // "1" runs the grid from 0.95 Tc; a fraction below 1 sets its lower end.
  const Extended low = std::atof(lowest) > 0 && std::atof(lowest) < 1 ? std::atof(lowest) : 0.95L;
  const bool verbose = std::getenv("KYV_SWEEP_VERBOSE") != nullptr;
  const std::array<std::array<int32_t, 2>, 4> pairs = {
      {{kMhP, kMhV}, {kMhP, kMhH}, {kMhP, kMhS}, {kMhP, kMhU}}};
  int bad = 0, total = 0;
  for (const TSweepFluid& f : kSweepFluids) {
    auto fluid = MakeSweepFluid(f.Index);
    const Extended tc = fluid->TCrit() + 273.15L, pc = fluid->PCrit();
    for (int i = 0; i <= 20; ++i) {
      const Extended t = tc * (low + (1 - low) * i / 20) - 273.15L;
      // The saturated liquid below Tc from its own h or s with x = 0: that
      // liquid, or another saturated liquid of the same value.
      for (const int32_t c : {kMhH, kMhS}) {
        if (i == 20) break;
        const Extended value = Typed(Call(*fluid, c, kMhT, t, kMhX, 0));
        if (Err.CalcErrorCode > 0) continue;
        ++total;
        Call(*fluid, kMhT, c, value, kMhX, 0);
        const int32_t code = Err.CalcErrorCode;
        const TLastState last = SubstanceContext.MartinHouLastState;
        bool good = code <= 0 && last[6] == 0;
        if (good && std::fabs(last[0] - t) > 1e-6L * (t + 273.15L)) {
          const Extended own = Call(*fluid, c, kMhT, last[0], kMhX, 0);
          good = Err.CalcErrorCode <= 0 &&
                 std::fabs(own - value) <=
                     1e-9L * std::max(std::fabs(value), c == kMhS ? 1.0L : 100.0L);
        }
        if (good) continue;
        ++bad;
        if (verbose)
          std::printf("BAD %s T=%.12Lg x=0 code %d value %.12Lg -> code %d T=%.10Lg x=%.4Lg\n",
                      f.Name, t, c, value, code, last[0], last[6]);
      }
      for (int j = 0; j <= 30; ++j) {
        const Extended p = pc * (0.985L + 0.075L * j / 30);
        Extended s[8];
        bool ok = true;
        for (int32_t k = kMhH; k <= kMhX; ++k) {
          if (k == kMhP) continue;
          s[k] = Call(*fluid, k, kMhT, t, kMhP, p);
          ok = ok && Err.CalcErrorCode <= 0;
        }
        if (!ok) continue;
        s[kMhP] = p;
        for (const auto& [a, b] : pairs) {
          ++total;
          Call(*fluid, kMhT, a, Typed(s[a]), b, Typed(s[b]));
          const int32_t code = Err.CalcErrorCode;
          const TLastState last = SubstanceContext.MartinHouLastState;
          bool good = code <= 0 && std::fabs(last[0] - t) <= 1e-6L * (t + 273.15L) &&
                      std::fabs(last[1] - p) <= 1e-6L * p;
          if (!good && code <= 0) {
            // Another state: its own values, from the call that names it
            // ((T, x) when wet), are the inputs.
            const Extended xr = last[6];
            const bool wet = xr >= -1e-9L && xr <= 1 + 1e-9L;
            const Extended second = wet ? std::clamp<Extended>(xr, 0, 1) : last[1];
            bool failed = false;
            auto own = [&](int32_t c) {
              if (c == kMhP) return last[1];
              const Extended value = Call(*fluid, c, kMhT, last[0], wet ? kMhX : kMhP, second);
              failed = failed || Err.CalcErrorCode > 0;
              return value;
            };
            auto same = [](Extended x, Extended y, int32_t c) {
              const Extended scale = c == kMhS ? 1 : c == kMhH ? 100 : 0;
              return std::fabs(x - y) <= 1e-9L * std::max(std::fabs(y), scale);
            };
            const Extended fa = own(a), fb = own(b);
            good = !failed && same(fa, Typed(s[a]), a) && same(fb, Typed(s[b]), b);
          }
          if (good) continue;
          ++bad;
          if (verbose)
            std::printf(
                "BAD %s T=%.12Lg P=%.12Lg x=%.4Lg pair %d%d (%.12Lg, %.12Lg) -> code %d "
                "T=%.10Lg P=%.10Lg x=%.4Lg\n",
                f.Name, t, p, s[kMhX], a, b, Typed(s[a]), Typed(s[b]), code, last[0], last[1],
                last[6]);
        }
      }
    }
  }
  if (verbose) std::printf("%d calls, %d bad\n", total, bad);
  EXPECT_EQ(0, bad);
}

// Calls the sweep found unanswered or answered with another state, typed
// as a user types them: each gives the state of its inputs (T in C and P in
// kPa of the answer), whose own values from the (T, P) call (or (T, x) when
// wet) are the inputs.
// R14 and R12 answer the other state of the same inputs. The liquids above
// Pc within the band below Tc where they are joined to the fluid of Tc are
// typed from their joined values.
TEST_F(MartinHouSweep, CallsTheSweepFoundGiveAStateOfTheirInputs) {
  const struct {
    int32_t Fluid, Code1;
    Extended Value1;
    int32_t Code2;
    Extended Value2, T, P;
  } cases[] = {
      // compressed liquid at 3.6 Pc: the volume at Tc was a root of the
      // equation's dense loop (h = -490 kJ/kg at 30 C), and 30 C came back
      {18, kMhP, 14048.6452384L, kMhH, -56.7602552259L, -111.797502015L, 14048.6452384L},
      {18, kMhP, 14048.6452384L, kMhS, -0.330587881179L, -111.797502015L, 14048.6452384L},
      {18, kMhP, 13661.470872L, kMhH, -70.027310127L, -128.129038242L, 13661.470872L},
      {18, kMhP, 13661.470872L, kMhS, -0.413858517127L, -128.129038242L, 13661.470872L},
      // above 2 Pc, where the equation alone has no fluid from 1.12 to 1.16 Tc
      {76, kMhP, 7459.4018948L, kMhV, 0.00601936042148L, 258.096839517L, 7459.4018948L},
      {76, kMhP, 8600, kMhV, 0.0013807063026L, 46.2L, 8600},
      // h and s that the liquid just below Pc has
      {20, kMhH, 202.672583044L, kMhS, 2.07439778158L, -52.0605048549L, 3612.91113538L},
      // near 4 Pc, where h rises again with P (the state at 16224.96 kPa)
      {16, kMhT, 128.565791208L, kMhH, 170.854012793L, 128.565791208L, 15929.1021513L},
      // a liquid at 0.98 Pc and 0.99 Tc, whose saturated liquid of the same h
      // or s lies above the saturation temperature of P
      {32, kMhP, 4175.43382164L, kMhH, 412.287253537L, 94.3107763535L, 4175.43382164L},
      {32, kMhP, 4175.43382164L, kMhS, 1.3238439505L, 94.3107763536L, 4175.43382164L},
      // a liquid at 1.6 Pc, whose h and s the fluid above Tc has too; a wet
      // state at 104.3 C shares its h and v
      {3, kMhH, 702.516411882L, kMhS, 2.2407327927L, 116.792517434L, 17803.1571543L},
      {3, kMhH, 740.210936077L, kMhV, 0.00252128486164L, 104.277647599L, 6800.26051219L},
      // a liquid at 1.6 Pc and 0.91 Tc, and a wet state that shares
      // Ammonia_mh's h and v
      {19, kMhH, 167.345516422L, kMhS, 0.554920016354L, 85.3271601246L, 6395.89028274L},
      {3, kMhH, 717.860518488L, kMhV, 0.00230067220163L, 102.379977183L, 6555.00814452L},
      // near 4 Pc, R22_mh's liquid at 95.2 C from T and h, and the liquids
      // just below Tc from h and s
      {21, kMhT, 95.2253512807L, kMhH, 150.749503456L, 95.2253512807L, 17286.0282724L},
      {21, kMhH, 163.345778691L, kMhS, 0.501518096054L, 96.0162166965L, 17354.0060386L},
      {15, kMhH, 211.623819628L, kMhS, 0.591710412104L, 197.570034796L, 17470.717438L},
      // 0.05 K below Tc at the top pressure (once 210)
      {15, kMhH, 216.443547924L, kMhS, 0.599730449628L, 197.952382837L, 17583.2361511L},
      // the liquid just below Tc at 0.7 of the top pressure
      {3, kMhT, 130.832919849L, kMhH, 709.749053528L, 130.832919849L, 32082.438713L},
      // 0.9997 Tc, where the saturated liquid's volume passes the vapour's
      // and the latent heat is negative: no wet state (once x = 4.79), but
      // the gas of 11313 kPa whose entropy is the liquid's
      {3, kMhT, 132.213849384L, kMhS, 3.21811819904L, 132.213849384L, 11313.1343338L},
      // just below Tc the liquid's volume falls again with T: the liquid of
      // 93.7 C is larger than the one of Tc, and the fluid above Tc shares
      // its P and v, or its h and v (each answer's own values are checked).
      {32, kMhP, 5981.72583612L, kMhV, 0.00328406823158L, 107.546391771L, 5981.72583612L},
      {32, kMhH, 419.641257923L, kMhV, 0.00328406823158L, 100.174048279L, 5072.58955026L},
      {32, kMhH, 425.190114992L, kMhV, 0.00355880883761L, 98.1182590423L, 4581.97127493L},
      // (s, v) and (u, v): a wet state the secant left 2E-4 K away; a fluid
      // the iteration from 460 R missed, and one beyond 2 Tc the secant
      // took for wet; s and v, and u and v, that wet states at 10.1 C have
      // (once wet with x = -0.054, or none)
      {15, kMhS, 0.795602918154L, kMhV, 0.0588691314134L, 59.6046251431L, 307.768370423L},
      {15, kMhU, 262.838789549L, kMhV, 0.00127863767868L, 240.005005608L, 9828.10893418L},
      {19, kMhS, 1.72560818289L, kMhV, 0.0132712085746L, 436.856177332L, 4277.86314721L},
      {15, kMhS, 0.650312201742L, kMhV, 0.00106167003125L, 203.68757138L, 8475.49017882L},
      {76, kMhS, 0.308377336696L, kMhV, 0.00133219362303L, 10.0981488641L, 3582.66601021L},
      {76, kMhU, 78.6307216692L, kMhV, 0.00133219362303L, 10.0999468459L, 3582.81912099L},
      // a typed liquid's s and v just below Tc above Pc, its saturated
      // liquid's, which the wet states' search missed: the equation's state
      // of (T, v) at 105.11 C was answered, whose (T, P) call has another
      // volume and an entropy of 0.699
      {23, kMhS, 0.646590336649L, kMhV, 0.0017826685236L, 105.268055521L, 4406.80265976L},
      // wet states from their quality: a set with a dew curve but no glide
      // searched on the pressure between its curves, which the (T, x) call
      // does not take (R508B 0.004 K off, its own h another); an entropy at
      // x 0.84 near the bottom of the range, which the search from 0.95 Tc
      // ran past Tc for (209); a volume at x 0.02 that the wet state of
      // 99.08 C has too, where the search stopped on its step of 1E-5
      // ft3/lb short of it (its own volume another)
      {76, kMhH, 9.62075897717L, kMhX, 0.249030902111L, -63.0250798634L, 350.873885404L},
      {76, kMhV, 0.0121811350153L, kMhX, 0.249030902111L, -63.0250798634L, 350.873885404L},
      {16, kMhS, 0.725118093502L, kMhX, 0.835590384122L, -115.460463759L, 0.23113047459L},
      {16, kMhV, 0.00116357436092L, kMhX, 0.0214019750042L, 99.08365684L, 3289.006124L},
      // u and v that a wet state at 94.1 C has
      {32, kMhU, 402.411815408L, kMhV, 0.00356951730945L, 94.1427208726L, 4062.18295293L},
      // (P, u): the liquid near Tc above Pc came back as the
      // saturated liquid of u (153.15 C), and the fluid above Tc as a liquid
      // above Tc; the vapour of an energy no saturated liquid has went
      // unanswered, as did the wet state of a set with a dew curve but no
      // glide
      {15, kMhP, 12873.2794413L, kMhU, 164.159542446L, 151.147589662L, 12873.2794413L},
      {21, kMhP, 12586.3816923L, kMhU, 248.859766832L, 160.6969772L, 12586.3816923L},
      {3, kMhP, 34612.397861L, kMhU, 2083.4631576L, 452.7309503L, 34612.397861L},
      {24, kMhP, 91.5654082722L, kMhU, 495.967240677L, 412.5722708L, 91.5654082722L},
      {76, kMhP, 907.338658456L, kMhU, 29.9443844771L, -38.2170718L, 907.338658456L},
      // (P, u) near the critical point: the liquid of Tc just above Pc, whose
      // energy the fluid above Tc keeps; the
      // fluid of Tc at Pc, below the vapour pressure of Tc;
      // a liquid below Pc whose saturated liquid of u was taken above Tc,
      // where that energy turns (210); the liquid at Tc below Pc, answered
      // 0.003 K off
      {18, kMhP, 3908.72794205L, kMhU, 95.8669070448L, 29.28442311L, 3908.72794205L},
      {19, kMhP, 4066.5282684L, kMhU, 235.799787898L, 101.1L, 4066.5282684L},
      {32, kMhP, 4172.72252563L, kMhU, 402.208536183L, 94.8175833333L, 4172.72252563L},
      {22, kMhP, 3265.50217872L, kMhU, 215.711794178L, 145.759902216L, 3265.50217872L},
      // (u, s): a wet state the secant left 6E-3 K away, and one it lost
      // (137); a liquid below Pc (answered 2.2 K off); the fluid (210)
      {16, kMhU, 37.6689501579L, kMhS, 0.154743182769L, -10.3737680208L, 216.079751749L},
      {16, kMhU, 76.8385951072L, kMhS, 0.525754082977L, -97.8922755687L, 1.42893899249L},
      {16, kMhU, 130.510410621L, kMhS, 0.441322071306L, 88.5593488753L, 2713.68027958L},
      {16, kMhU, 439.335377525L, kMhS, 1.24712949743L, 410.855836439L, 1440.24234418L},
      // (P, v) of a liquid just below Pc, a few kelvin below Tc, where the
      // saturated liquid's volume is steep in T (210)
      {21, kMhP, 4952.50777404L, kMhV, 0.00152569106695L, 95.0565L, 4952.50777404L},
      {15, kMhP, 4343.05977488L, kMhV, 0.00144838428273L, 196.822125L, 4343.05977488L},
      // a liquid at 0.9995 Pc, where the latent heat is negative: once a
      // wet state of quality 4.4
      {76, kMhP, 3923.9122676L, kMhH, 118.692757618L, 13.9681096688L, 3923.9122676L},
      {76, kMhP, 3923.9122676L, kMhS, 0.429629583584L, 13.9681096688L, 3923.9122676L},
      // the fluid at 1.03 Tc: the saturated liquid tried first left its
      // pressure in the state (Cp taken 230 kPa off)
      {18, kMhP, 3976.4534262L, kMhS, 0.362305920972L, 30.02554104L, 3976.4534262L},
      // the fluid a rounding above Tc near Pc, whose values at Tc are the
      // inputs: closer to Tc than any step of the searches (210)
      {76, kMhP, 3925.8752052L, kMhV, 0.00291393199118L, 13.9944444444L, 3925.8752052L},
      {21, kMhP, 5101.82961647L, kMhS, 0.609577647018L, 96.0166666667L, 5101.82961647L},
      // the rule's liquid of Tc between the vapour pressure of Tc and Pc,
      // where no wet state is: once x 0.89 at 0.99 Tc, and x 1E-10 above Tc;
      // the liquid there is joined to the fluid, whose state of 145.76 C
      // has these values
      {22, kMhP, 3265.50217872L, kMhH, 221.230332574L, 145.75990713L, 3265.50217872L},
      {22, kMhP, 3265.50217872L, kMhV, 0.00168957334997L, 145.759941229L, 3265.50217872L},
      // the liquid of Tc itself: a volume a rounding beyond the brackets of
      // the liquid's temperatures; the fluid of Tc below its vapour pressure
      {15, kMhP, 4409.197741L, kMhV, 0.00183452850575L, 197.995125204L, 4409.197741L},
      {19, kMhP, 4066.5282684L, kMhH, 244.569986599L, 101.1L, 4066.5282684L},
      // the liquid of Tc's entropy, which the fluid above Tc at the same P
      // has too: that fluid is answered
      {23, kMhP, 4433.80168492L, kMhS, 0.672323746968L, 105.607418577L, 4433.80168492L},
      // the fluid just below Tc at and above Pc, where the vapour pressure
      // passes P: its search's root was taken for the liquid's (210); where
      // the vapour below Tc shares its P and its value with the fluid above
      // Tc, that fluid is answered
      {32, kMhP, 4236.26652349L, kMhH, 468.222636762L, 96.4817583333L, 4236.26652349L},
      {32, kMhP, 4236.26652349L, kMhV, 0.00589962715764L, 97.014436745618L, 4236.26652349L},
      {32, kMhP, 4236.26652349L, kMhU, 463.980874655L, 97.014931979L, 4236.26652349L},
      {19, kMhP, 4066.5282684L, kMhV, 0.00219190050759L, 101.112081866L, 4066.5282684L},
      {3, kMhP, 11279.1346122L, kMhU, 1112.34504962L, 132.454620177L, 11279.1346122L},
      // the vapour just below Tc between the top of the equation's vapour
      // branch and the vapour pressure, whose temperature the search on the
      // equation's pressure missed (131.82 C)
      {3, kMhP, 11137.7920732L, kMhV, 0.00505215457176L, 131.466922222L, 11137.7920732L},
      {19, kMhP, 4025.86298572L, kMhV, 0.00228902271365L, 100.57605L, 4025.86298572L},
      // liquids at 0.9999 Tc, where the liquid's values step from one piece
      // to the next: a search ended on a step (210, or 4E-4 K off); the
      // saturated liquid of u taken above the vapour pressure of P (210)
      {18, kMhP, 3995.80356453L, kMhS, 0.352740540801L, 30.12376516L, 3995.80356453L},
      {18, kMhP, 3870.0276654L, kMhU, 93.8810500684L, 28.83091L, 3870.0276654L},
      {19, kMhP, 4046.19562706L, kMhH, 225.361425357L, 100.351910968L, 4046.19562706L},
      {16, kMhP, 4074.3262397L, kMhU, 168.919645402L, 111.4004L, 4074.3262397L},
      // thin vapours within 1 % of the dew line: (T, h) answered as the
      // saturated vapour, or refused with the range of P (140); (u, v) and
      // (s, v) answered as wet states of quality 1.000001 some 1E-3 K away
      {16, kMhT, -109.155433445L, kMhH, 138.003039788L, -109.155433445L, 0.46842341354L},
      {18, kMhT, -135.941556997L, kMhH, 87.3779953154L, -135.941556997L, 1.3909102282L},
      {21, kMhU, 171.841539683L, kMhV, 1288.2841603L, -142.477422857L, 0.00975210727023L},
      {21, kMhS, 1.39945086827L, kMhV, 83.467486447L, -123.05278248L, 0.172853506425L},
      {20, kMhS, 2.9335674508L, kMhV, 39.9428791796L, -180.105948107L, 0.219969109193L},
      {3, kMhU, 1253.22012573L, kMhV, 4.75575866719L, -60.1409258424L, 21.6836931395L},
      // wet states of small quality from their volume, whose search ran to a
      // root above Tc (5173 K, 2291 K: 137); entropies of a quality that
      // the correlations give a second temperature below the range (137)
      {19, kMhV, 0.723249400678L, kMhX, 0.0247152496474L, -103.254109516L, 0.47304952168L},
      {24, kMhV, 0.045778093479L, kMhX, 0.0292885452163L, -87.0723583908L, 8.92599228642L},
      {16, kMhS, 0.296640335508L, kMhX, 0.496849870371L, -106.209632824L, 0.637940060657L},
      {24, kMhS, 0.233964624268L, kMhX, 0.435432402764L, -102.922695292L, 2.51282257374L},
      // a cold liquid a hair above its vapour pressure, once the saturated
      // liquid of a temperature 5E-5 K away: its pressure is told by the
      // flow work in h to some 1E-5 of it
      {19, kMhH, -77.5565533058L, kMhV, 0.000613064179445L, -120.986865387L, 0.11809579148L},
      // a wet state of quality 0.004 whose qualities from h and s meet 0.6 K
      // above the bottom of the range, below the scan's first step (210)
      {32, kMhH, -109.28846599L, kMhS, -0.527378675531L, -92.5610605224L, 5.2800177478L},
      // a wet state of quality 0.12 0.4 K below Tc, whose h, u and s the
      // quality's line has twice within a step of the range's scan: once a
      // wet state at 102 C, above Tc (209 from s)
      {32, kMhH, 431.31709139L, kMhX, 0.120650571877L, 96.2572251191L, 4220.43169532L},
      {32, kMhU, 415.326549537L, kMhX, 0.120650571877L, 96.2572251191L, 4220.43169532L},
      {32, kMhS, 1.37505931084L, kMhX, 0.120650571877L, 96.2572251191L, 4220.43169532L},
      // an enthalpy of quality 0.95 that dips to the input and back over
      // 0.2 K, 1.7 K below Tc: once a wet state at 135.7 C, above Tc
      {3, kMhH, 1124.44410291L, kMhX, 0.95384809185L, 130.620555829L, 11004.3346659L},
      // a wet state 0.6 K below Tc by (u, s), 0.1 K from a step of the
      // values in the same interval of the scan (210)
      {16, kMhU, 179.823615278L, kMhS, 0.580675455089L, 111.347033265L, 4069.21624064L},
      // vapours just below Tc between the top of the equation's vapour
      // branch and the vapour pressure, within 1 % of the dew line: the (T,
      // P) call's volume was no root of the equation's pressure, which the
      // searches solve (140, 210, or another state: 131.598 C of volume
      // 0.00624 for 0.00438)
      {3, kMhT, 131.796641387L, kMhU, 1093.71477155L, 131.796641387L, 11184.7466856L},
      {3, kMhT, 131.796641387L, kMhS, 3.40053859885L, 131.796641387L, 11184.7466856L},
      {3, kMhT, 131.796641387L, kMhV, 0.00522665117045L, 131.796641387L, 11184.7466856L},
      {3, kMhP, 11184.7466856L, kMhH, 1152.18660456L, 131.796641387L, 11184.7466856L},
      {3, kMhP, 11184.7466856L, kMhV, 0.00522665117045L, 131.796641387L, 11184.7466856L},
      {3, kMhH, 1152.18660456L, kMhS, 3.40053859885L, 131.796641387L, 11184.7466856L},
      {3, kMhH, 1152.18660456L, kMhV, 0.00522665117045L, 131.796641387L, 11184.7466856L},
      {3, kMhU, 1093.71477155L, kMhS, 3.40053859885L, 131.796641387L, 11184.7466856L},
      {3, kMhU, 1093.71477155L, kMhV, 0.00522665117045L, 131.796641387L, 11184.7466856L},
      {3, kMhS, 3.40053859885L, kMhV, 0.00522665117045L, 131.796641387L, 11184.7466856L},
      {3, kMhP, 11093.7621184L, kMhV, 0.00465401414367L, 131.097086475L, 11093.7621184L},
      {32, kMhT, 94.6736822199L, kMhH, 488.72955913L, 94.6736822199L, 4093.35243498L},
      {32, kMhT, 94.6736822199L, kMhS, 1.53247289922L, 94.6736822199L, 4093.35243498L},
      {32, kMhP, 4093.35243498L, kMhV, 0.00616535061246L, 94.6736822199L, 4093.35243498L},
      {32, kMhH, 488.72955913L, kMhS, 1.53247289922L, 94.6736822199L, 4093.35243498L},
      {32, kMhU, 463.486966541L, kMhV, 0.00616535061246L, 94.6736822199L, 4093.35243498L},
      // the fluid just above Tc between the loop's bottom and the vapour
      // pressure of Tc (Ammonia_mh at 1.0001 Tc and 0.999 Pc, Propane_mh at
      // 1.0002 Tc and 0.997 Pc, R134a_mh at 1.00005 Tc and 1.0005 Pc), where
      // the equation's liquid stood for it; and the vapour of R134a_mh on
      // the bridge 1E-5 Tc below Tc at Pc, whose h once fell with T
      {3, kMhP, 11296.0957169L, kMhH, 1128.69196279L, 132.318320556L, 11296.0957169L},
      {3, kMhP, 11296.0957169L, kMhS, 3.34119779925L, 132.318320556L, 11296.0957169L},
      {3, kMhH, 1128.69196279L, kMhS, 3.34119779925L, 132.318320556L, 11296.0957169L},
      {3, kMhT, 132.318320556L, kMhV, 0.00487385553659L, 132.318320556L, 11296.0957169L},
      {3, kMhU, 1073.62412099L, kMhV, 0.00487385553659L, 132.318320556L, 11296.0957169L},
      {32, kMhP, 4223.55772391L, kMhH, 486.591501352L, 96.74063L, 4223.55772391L},
      {32, kMhH, 486.591501352L, kMhS, 1.52456637875L, 96.74063L, 4223.55772391L},
      {32, kMhT, 96.74063L, kMhU, 461.996580952L, 96.74063L, 4223.55772391L},
      {32, kMhS, 1.52456637875L, kMhV, 0.00582196978508L, 96.74063L, 4223.55772391L},
      {19, kMhP, 4068.56153253L, kMhS, 0.768737062344L, 101.1187125L, 4068.56153253L},
      {19, kMhH, 243.941512435L, kMhV, 0.00213352685052L, 101.1187125L, 4068.56153253L},
      {19, kMhP, 4066.5282684L, kMhH, 244.238008702L, 101.0962575L, 4066.5282684L},
      {19, kMhU, 235.513983495L, kMhS, 0.769540850838L, 101.0962575L, 4066.5282684L},
      // the volume of Tc's liquid below the vapour pressure of Tc, where the
      // (T, P) call gives the fluid at Tc: the coldest liquid whose volume
      // is held at Tc's
      {3, kMhP, 11310.6217012L, kMhV, 0.00425509068912L, 131.971105305L, 11310.6217012L},
      // liquids just below Tc by (P, v): the search's 1E-5 of T left the
      // answer's own volume 1E-7 from the input; the liquid of Tc itself
      // where the volume is held over the last part below Tc, a state whose
      // T typed back gives the fluid
      {22, kMhP, 3289.12816329L, kMhV, 0.00131920312246L, 145.72328284L, 3289.12816329L},
      {76, kMhP, 3935.59941774L, kMhV, 0.00288257573807L, 13.9944444444L, 3935.59941774L},
      // a thin gas near the top of the range, whose h and u the heat
      // capacity's extrapolation gives again at 1519 K (137)
      {22, kMhP, 0.0153769027824L, kMhH, 631.289247256L, 552.804422367L, 0.0153769027824L},
      {22, kMhP, 0.0153769027824L, kMhU, 591.105469712L, 552.804422367L, 0.0153769027824L},
      // a vapour 0.04 % below the dew pressure at 0.993 Tc, whose rows of h
      // and s are all but parallel: the polish of the (T, P) call's values
      // overshot on every step and stopped short (210)
      {38, kMhH, 378.682038354L, kMhS, 1.02911315841L, 200.95736666L, 4013.25890601L},
      // a joined liquid at 0.998 Tc and 1.017 Pc, whose h and v a second
      // state 0.55 K above has too, and a third between them, all within one
      // step of the walk along the join's pressures: the walk met only the
      // far one, which the (T, P) call gives back to too few digits (210)
      {38, kMhH, 339.503288737L, kMhV, 0.00176175017541L, 203.502851811L, 4283.1152126L},
      // R407C's wet state of quality 0.68 2 K below Tc from its h or u and
      // v, whose search found none and whose scan's start lay 0.1 K below
      // Tc, where the steps stopped (210)
      {44, kMhH, 248.494644249L, kMhV, 0.00259038821477L, 84.8112660552L, 4399.85162911L},
      {44, kMhU, 237.094773507L, kMhV, 0.00259038821477L, 84.8112660552L, 4399.85162911L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "fluid " << c.Fluid << " (" << static_cast<double>(c.Value1)
                                      << ", " << static_cast<double>(c.Value2) << ")");
    auto fluid = MakeSweepFluid(c.Fluid);
    const int32_t output = c.Code1 == kMhT ? kMhP : kMhT;
    Call(*fluid, output, c.Code1, c.Value1, c.Code2, c.Value2);
    if (Err.CalcErrorCode > 0) {
      ADD_FAILURE() << GetMessageText(Err.CalcErrorCode);
      continue;
    }
    const TLastState last = SubstanceContext.MartinHouLastState;
    EXPECT_NEAR(static_cast<double>(c.T + 273.15L), static_cast<double>(last[0] + 273.15L),
                1e-6 * static_cast<double>(c.T + 273.15L));
    EXPECT_NEAR(static_cast<double>(c.P), static_cast<double>(last[1]), 1e-6 * static_cast<double>(c.P));
    // The answer's own values are the inputs (a wet answer's from its T and x).
    const Extended t = last[0], p = last[1], x = last[6];
    const bool wet = x >= 0 && x <= 1;
    for (const auto& [code, value] : {std::pair{c.Code1, c.Value1}, std::pair{c.Code2, c.Value2}}) {
      if (code == kMhT || code == kMhP || code == kMhX) continue;
      const Extended own = Call(*fluid, code, kMhT, t, wet ? kMhX : kMhP, wet ? x : p);
      ASSERT_LE(Err.CalcErrorCode, 0);
      EXPECT_NEAR(static_cast<double>(value), static_cast<double>(own),
                  1e-8 * std::max(1.0, std::fabs(static_cast<double>(value))))
          << "code " << code;
    }
  }
}

// Wet states a few kelvin below Tc from h and s: the latent heat vanishes
// there and the quality from h and the one from s cross between two points
// of an even scan of the saturation temperatures (210 once).
TEST_F(MartinHouSweep, WetStatesNearTcFromEnthalpyAndEntropy) {
  const struct {
    int32_t Fluid;
    Extended H, S, T, X;
  } cases[] = {
      {3, 1222.88820118L, 3.5840389169L, 128.5937688L, 0.96459562406L},
      {76, 105.312718573L, 0.38348148889L, 13.30931639L, 0.0811859962275L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "fluid " << c.Fluid);
    auto fluid = MakeSweepFluid(c.Fluid);
    Call(*fluid, kMhT, kMhH, c.H, kMhS, c.S);
    ASSERT_LE(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
    const TLastState last = SubstanceContext.MartinHouLastState;
    EXPECT_NEAR(static_cast<double>(c.T + 273.15L), static_cast<double>(last[0] + 273.15L),
                1e-6 * static_cast<double>(c.T + 273.15L));
    EXPECT_NEAR(static_cast<double>(c.X), static_cast<double>(last[6]), 1e-6);
    // The answer's own enthalpy is the input.
    const Extended t = last[0], x = last[6];
    const Extended own = Call(*fluid, kMhH, kMhT, t, kMhX, x);
    ASSERT_LE(Err.CalcErrorCode, 0);
    EXPECT_NEAR(static_cast<double>(c.H), static_cast<double>(own), 1e-8 * std::fabs(static_cast<double>(c.H)));
  }
}

// Compressed liquids from 0.95 Tc to Tc just below Pc, from h and s: once a
// search over the pressures took a liquid of another entropy above Pc (210
// then, or another state); and just below Tc the saturated liquid's entropy
// turns (Propane_mh), so that the entropy belongs to two temperatures. The
// liquid just above Pc still answers itself.
TEST_F(MartinHouSweep, CompressedLiquidsNearTcFromEnthalpyAndEntropy) {
  const struct {
    int32_t Fluid;
    Extended H, S, T, P;
  } cases[] = {
      {3, 913.611570868L, 2.81003385484L, 125.608967887L, 11180.9621378L},
      {3, 950.231559444L, 2.9003035815L, 128.2235L, 11296.0957195L},
      {19, 205.263971748L, 0.665280127655L, 95.48625L, 4025.86298584L},
      {21, 152.10539236L, 0.505018400895L, 77.55833333L, 4972.41735296L},
      {32, 422.405920391L, 1.35126919813L, 95.6608577876L, 4183.577959L},
      {3, 921.291819859L, 2.82820279274L, 126.1963611L, 11318.71052L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "fluid " << c.Fluid << " (" << static_cast<double>(c.H)
                                      << ", " << static_cast<double>(c.S) << ")");
    auto fluid = MakeSweepFluid(c.Fluid);
    Call(*fluid, kMhT, kMhH, c.H, kMhS, c.S);
    if (Err.CalcErrorCode > 0) {
      ADD_FAILURE() << GetMessageText(Err.CalcErrorCode);
      continue;
    }
    const TLastState last = SubstanceContext.MartinHouLastState;
    EXPECT_NEAR(static_cast<double>(c.T + 273.15L), static_cast<double>(last[0] + 273.15L),
                1e-6 * static_cast<double>(c.T + 273.15L));
    EXPECT_NEAR(static_cast<double>(c.P), static_cast<double>(last[1]),
                1e-6 * static_cast<double>(c.P));
    EXPECT_EQ(-100, static_cast<double>(last[6]));
  }
  // The saturated liquid of that entropy, which tops out 0.2 K below Tc (209
  // once).
  auto propane = MakeSweepFluid(32);
  Call(*propane, kMhT, kMhS, 1.35126919813L, kMhX, 0);
  ASSERT_LE(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
  EXPECT_NEAR(95.6608577876 + 273.15,
              static_cast<double>(SubstanceContext.MartinHouLastState[0] + 273.15L),
              1e-6 * (95.66 + 273.15));
}

// Saturated liquids near Tc from a compressed liquid's entropy, enthalpy or
// energy with x = 0: the answer is a saturated liquid whose own value is the
// input (the search stopped on its step with the value some 1E-9 off, or on
// the turn of the saturated liquid's values just below Tc, or above Tc), or,
// where no saturated liquid has the value, 209.
TEST_F(MartinHouSweep, SaturatedLiquidsNearTcGiveTheirValueBack) {
  const struct {
    int32_t Fluid, Code;
    Extended Value, T;
    bool Refused;
  } cases[] = {
      // the liquid at Tc compressed above the saturated liquid's enthalpy
      // at Tc, once answered 0.003 K above Tc
      {15, kMhH, 262.691190827L, 0, true},
      {16, kMhS, 0.48271412836L, 100.7898468L, false},
      {15, kMhS, 0.632762294524L, 183.8821558L, false},
      {15, kMhH, 215.696096534L, 182.11259441L, false},
      {32, kMhU, 402.208536183L, 94.8175833333L, false},
      // on a step of the saturated liquid's values just below Tc (209)
      {18, kMhH, 100.196385992L, 28.83091L, false},
      {18, kMhS, 0.355251338003L, 28.83091L, false},
      {32, kMhH, 447.372830047L, 96.4817583333L, false},
      {32, kMhS, 1.41595910914L, 96.476415453L, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "fluid " << c.Fluid << " code " << c.Code << " "
                                      << static_cast<double>(c.Value));
    auto fluid = MakeSweepFluid(c.Fluid);
    Call(*fluid, kMhT, c.Code, c.Value, kMhX, 0);
    if (c.Refused) {
      EXPECT_EQ(209, Err.CalcErrorCode);
      continue;
    }
    if (Err.CalcErrorCode > 0) {
      ADD_FAILURE() << GetMessageText(Err.CalcErrorCode);
      continue;
    }
    const TLastState last = SubstanceContext.MartinHouLastState;
    EXPECT_EQ(0, static_cast<double>(last[6]));
    if (c.T != 0) {
      EXPECT_NEAR(static_cast<double>(c.T + 273.15L), static_cast<double>(last[0] + 273.15L),
                  1e-6 * static_cast<double>(c.T + 273.15L));
    }
    const Extended own = Call(*fluid, c.Code, kMhT, last[0], kMhX, 0);
    ASSERT_LE(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
    EXPECT_NEAR(
        static_cast<double>(c.Value), static_cast<double>(own),
        1e-9 * std::max(c.Code == kMhS ? 1.0 : 100.0, std::fabs(static_cast<double>(c.Value))));
  }
}

// Above Pc from 0.9 Tc up the liquid's cv runs on from the liquid's to the
// fluid's above Tc, positive and without a jump, at any pressure above Pc.
TEST_F(MartinHouSweep, LiquidCvAbovePcJoinsTheFluid) {
  for (const TSweepFluid& f : kSweepFluids) {
    auto fluid = MakeSweepFluid(f.Index);
    const Extended tc = fluid->TCrit(), pc = fluid->PCrit();
    for (const Extended pressure : {1.005L * pc, 1.5L * pc, 3.5L * pc}) {
      if (pressure > TopPressure(*fluid)) continue;
      SCOPED_TRACE(::testing::Message() << f.Name << " P = " << static_cast<double>(pressure));
      const Extended tk = tc + 273.15L;
      Extended previous = 0, previousT = 0;
      for (int i = 0; i <= 240; ++i) {
        const Extended t = 0.85L * tk + 0.1505L * tk * i / 240 - 273.15L;
        fluid->InputCount = 2;
        fluid->InputCodes = {kMhT, kMhP, 0};
        TPropertyInputs in{t, pressure, 0};
        ClearError();
        const Extended cv = fluid->Cv(in);
        ASSERT_LE(Err.CalcErrorCode, 0) << static_cast<double>(t) << " " << GetMessageText(Err.CalcErrorCode);
        EXPECT_GT(cv, 0.2L) << static_cast<double>(t);
        EXPECT_LT(cv, 6) << static_cast<double>(t);
        // Steps of 0.06 % of Tc: a neighbour within 3 %.
        if (i > 0) {
          EXPECT_LT(std::fabs(cv - previous), 0.03L * previous)
              << static_cast<double>(previousT) << " to " << static_cast<double>(t) << ": "
              << static_cast<double>(previous) << ", " << static_cast<double>(cv);
        }
        previous = cv;
        previousT = t;
      }
    }
  }
}

// The compressed liquid as the (T, P) call makes it, from 0.85 Tc to Tc,
// through Pc: along an isotherm below where the liquid is joined to the
// fluid of Tc, h rises with P by the flow work at the saturated liquid's
// volume, evenly, and s, u and v stay as they are; nearer Tc the joined
// liquid runs on from the rule's through the pressure where the join begins
// (Pc, or the vapour pressure of Tc where that lies above it) without a step,
// and its s and v fall with P, as a fluid's do. Along an isobar above Pc h,
// s and v rise with T (up to 0.995 Tc: above it Propane_mh's saturated
// liquid turns). h fell with P just above Pc where the liquid was pressed
// onto the fluid of Tc, and s with T at 3 and 4 Pc.
TEST_F(MartinHouSweep, CompressedLiquidRunsOnThroughPc) {
  for (const TSweepFluid& f : kSweepFluids) {
    auto fluid = MakeSweepFluid(f.Index);
    const Extended tk = fluid->TCrit() + 273.15L, pc = fluid->PCrit();
    const Extended stated = static_cast<TMartinHouFluid&>(*fluid).MaxPressure;
    const Extended pmax = stated > 0 ? std::min(4 * pc, stated * 6.894757293168L) : 4 * pc;
    // The vapour pressure of Tc (its temperature in C may round above it).
    const Extended pvTc = Call(*fluid, kMhP, kMhT, fluid->TCrit() - 1e-9L, kMhX, 0);
    ASSERT_LE(Err.CalcErrorCode, 0);
    const Extended joinFrom = std::max(pc, pvTc);
    auto state = [&](Extended t, Extended p, Extended(&q)[4]) {
      constexpr int32_t kCodes[4] = {kMhH, kMhS, kMhU, kMhV};
      for (int k = 0; k < 4; ++k) {
        q[k] = Call(*fluid, kCodes[k], kMhT, t - 273.15L, kMhP, p);
        if (Err.CalcErrorCode > 0) return false;
      }
      return Call(*fluid, kMhX, kMhT, t - 273.15L, kMhP, p) == -100 && Err.CalcErrorCode <= 0;
    };
    for (const Extended tr : {0.85L, 0.9L, 0.93L}) {
      SCOPED_TRACE(::testing::Message() << f.Name << " T/Tc " << static_cast<double>(tr));
      const Extended t = tr * tk;
      Extended first[4] = {}, previous[4] = {}, step = 0;
      bool started = false;
      for (int i = 0; i <= 40; ++i) {
        const Extended p = pc * (0.99L + 0.06L * i / 40);
        Extended q[4];
        // Below the vapour pressure of t the state is no liquid.
        if (!state(t, p, q)) {
          ASSERT_FALSE(started) << static_cast<double>(p);
          continue;
        }
        if (!started) std::copy(q, q + 4, first);
        if (started) {
          const Extended d = q[0] - previous[0];
          EXPECT_GT(d, 0) << static_cast<double>(p);
          if (step > 0) {
            EXPECT_NEAR(static_cast<double>(d / step), 1, 1e-3) << static_cast<double>(p);
          }
          step = d;
          for (int k = 1; k < 4; ++k) {
            EXPECT_NEAR(static_cast<double>(first[k]), static_cast<double>(q[k]),
                        1e-9 * std::max(1.0, std::fabs(static_cast<double>(first[k]))))
                << k << " at " << static_cast<double>(p);
          }
        }
        std::copy(q, q + 4, previous);
        started = true;
      }
      EXPECT_TRUE(started);
    }
    for (const Extended tr : {0.99L, 0.995L, 0.999L, 0.9999L}) {
      SCOPED_TRACE(::testing::Message() << f.Name << " T/Tc " << static_cast<double>(tr));
      const Extended t = tr * tk;
      Extended below[4], above[4];
      // Where the vapour pressure of t lies above the join's start there is
      // no liquid below it.
      if (state(t, joinFrom * (1 - 1e-9L), below)) {
        ASSERT_TRUE(state(t, joinFrom * (1 + 1e-9L), above));
        for (int k = 0; k < 4; ++k)
          EXPECT_NEAR(static_cast<double>(below[k]), static_cast<double>(above[k]),
                      1e-5 * std::max(1.0, std::fabs(static_cast<double>(below[k]))))
              << k;
      }
      // R508B's equation at Tc does not grow denser with P all the way (its
      // dense isotherms near Tc), and its joined liquid follows it.
      if (f.Index == kR508BFluidIndex) continue;
      Extended previous[4] = {};
      for (int i = 0; i <= 40; ++i) {
        const Extended lo = joinFrom * (1 + 1e-6L), p = lo + (pmax * (1 - 1e-9L) - lo) * i / 40;
        Extended q[4];
        ASSERT_TRUE(state(t, p, q)) << static_cast<double>(p);
        if (i > 0) {
          for (int k : {1, 3})
            EXPECT_LT(q[k], previous[k] + 1e-9L * std::fabs(previous[k]))
                << k << " at " << static_cast<double>(p);
        }
        std::copy(q, q + 4, previous);
      }
    }
    for (const Extended pr : {1.001L, 1.5L, 3.0L, 4.0L}) {
      const Extended p = pr * pc;
      if (p > pmax) continue;
      SCOPED_TRACE(::testing::Message() << f.Name << " P/Pc " << static_cast<double>(pr));
      Extended previous[4];
      for (int i = 0; i <= 58; ++i) {
        const Extended t = tk * (0.85L + 0.145L * i / 58);
        Extended q[4];
        ASSERT_TRUE(state(t, p, q)) << static_cast<double>(t);
        for (int k : {0, 1, 3}) {
          if (i > 0) {
            EXPECT_GT(q[k], previous[k]) << k << " at " << static_cast<double>(t);
          }
        }
        std::copy(q, q + 4, previous);
      }
    }
  }
}

// Above Pc h, s and v rise through Tc as over the kelvins below it: the
// liquid is joined to the fluid of Tc in a band below Tc (they fell by 10 to
// 430 kJ/kg, the rule's liquid of Tc at vc with the flow work of P lying
// above the equation's dense root).
TEST_F(MartinHouSweep, LiquidAbovePcRisesThroughTc) {
  for (const TSweepFluid& f : kSweepFluids) {
    auto fluid = MakeSweepFluid(f.Index);
    const Extended tk = fluid->TCrit() + 273.15L, pc = fluid->PCrit();
    for (const Extended pr : {1.01L, 1.1L, 1.5L, 2.0L, 3.0L}) {
      if (pr * pc > TopPressure(*fluid)) continue;
      SCOPED_TRACE(::testing::Message() << f.Name << " " << static_cast<double>(pr) << " Pc");
      auto at = [&](Extended tr, int32_t code) {
        const Extended q = Call(*fluid, code, kMhT, tr * tk - 273.15L, kMhP, pr * pc);
        EXPECT_LE(Err.CalcErrorCode, 0) << static_cast<double>(tr);
        return q;
      };
      for (const int32_t code : {kMhH, kMhS, kMhV}) {
        // From 2 Pc R508B's fluid itself shrinks as it warms just above Tc
        // (its equation's dense isotherms there).
        if (f.Index == kR508BFluidIndex && pr > 1.5L && code == kMhV) continue;
        const Extended cold = at(0.99L, code), below = at(1 - 1e-7L, code),
                       above = at(1 + 1e-7L, code);
        EXPECT_GT(above, below - 1e-9L * std::fabs(below)) << code;
        // The rule's liquid steepens without bound at Tc (its volume's slope),
        // and the joined one with it (R508B's h rises 1.2 kJ/kg over the last
        // 1E-7 of Tc below it, to the fluid's).
        EXPECT_LT(above - below, 0.1L * (below - cold)) << code;
      }
    }
  }
}

// Just above the vapour pressure of Tc, where the join begins, h and s rise
// with T along an isobar from the liquid through Tc into the fluid: R508B's
// own latent heat left its saturated liquid of Tc 11 kJ/kg above the fluid
// there, and between that pressure and Pc its liquid fell by up to 6.6
// kJ/kg over the last 1E-5 Tc (at 0.999904790634 Pc from 128.16 to 126.13).
TEST_F(MartinHouSweep, LiquidJustAboveTheJoinsFloorRisesThroughTc) {
  for (const TSweepFluid& f : kSweepFluids) {
    auto fluid = MakeSweepFluid(f.Index);
    const Extended tk = fluid->TCrit() + 273.15L, pc = fluid->PCrit();
    const Extended pv = Call(*fluid, kMhP, kMhT, fluid->TCrit() - 1e-9L, kMhX, 0);
    ASSERT_LE(Err.CalcErrorCode, 0);
    for (const Extended above : {0.3L, 1.0L, 2.8L, 6.0L, 10.0L}) {
      const Extended p = pv + above * 1e-5L * pc;
      SCOPED_TRACE(::testing::Message() << f.Name << " P " << static_cast<double>(p));
      for (const int32_t code : {kMhH, kMhS}) {
        Extended last = -HUGE_VALL;
        for (const Extended tr :
             {0.999L, 0.9999L, 1 - 5e-5L, 1 - 2e-5L, 1 - 5e-6L, 1 - 1e-6L, 1 + 1e-6L, 1 + 5e-6L}) {
          const Extended q = Call(*fluid, code, kMhT, tr * tk - 273.15L, kMhP, p);
          ASSERT_LE(Err.CalcErrorCode, 0);
          EXPECT_GT(q, last - 1e-9L * std::fabs(q))
              << "code " << code << " at " << static_cast<double>(tr) << " Tc";
          last = q;
        }
      }
    }
  }
}

// Just below Tc, from 0.9 Tc, a liquid's h, s, u and v change across a
// step of 1E-5 Pc through Pc and through the vapour pressure of Tc (where
// the join begins) as they do on either side of it, and v falls with P:
// the liquid was joined to the fluid of Tc from Pc up over a millionth of
// Pc, where R500's h fell 14.5 kJ/kg at 0.999 Tc, and between the vapour
// pressure of Tc and Pc the rule's liquid stood; where the saturated liquid
// of Tc was denser than the vapour, v rose with P just above the vapour
// pressure of Tc (R500 and R134a_mh within 1E-4 Tc of Tc, R508B from 0.97
// Tc). A fresh draw of temperatures each run, half of them closer to Tc
// by decades (its seed printed; KYV_SWEEP_SEED draws it again).
TEST_F(MartinHouSweep, LiquidBelowTcRunsOnThroughPcAndTheJoinsFloor) {
  const char* seedText = std::getenv("KYV_SWEEP_SEED");
  const unsigned long long seed =
      seedText ? std::strtoull(seedText, nullptr, 10) : std::random_device{}();
  std::printf("seed %llu\n", seed);
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  constexpr int32_t kCodes[4] = {kMhH, kMhS, kMhU, kMhV};
  const Extended scale[4] = {100, 1, 100, 0};
  for (const TSweepFluid& f : kSweepFluids) {
    auto fluid = MakeSweepFluid(f.Index);
    const Extended tk = fluid->TCrit() + 273.15L, pc = fluid->PCrit();
    const Extended pv = Call(*fluid, kMhP, kMhT, fluid->TCrit() - 1e-9L, kMhX, 0);
    ASSERT_LE(Err.CalcErrorCode, 0);
    const Extended d = 1e-5L * pc;
    for (int i = 0; i < 40; ++i) {
      const Extended below = i % 2 ? 0.1L * unit(random) : std::pow(10.0L, -5 + 4 * unit(random));
      const Extended t = tk * (1 - below) - 273.15L;
      for (const Extended p : {pc, pv}) {
        SCOPED_TRACE(::testing::Message() << f.Name << " T " << static_cast<double>(t) << " C, P "
                                          << static_cast<double>(p));
        Extended q[4][4];
        const Extended at[4] = {p - 10.5L * d, p - 0.5L * d, p + 0.5L * d, p + 10.5L * d};
        for (int j = 0; j < 4; ++j)
          for (int k = 0; k < 4; ++k) {
            q[j][k] = Call(*fluid, kCodes[k], kMhT, t, kMhP, at[j]);
            ASSERT_LE(Err.CalcErrorCode, 0);
          }
        // Below the vapour pressure of t the state is no liquid.
        if (Call(*fluid, kMhX, kMhT, t, kMhP, at[0]) != -100) continue;
        for (int k = 0; k < 4; ++k) {
          const Extended around =
              std::max(std::fabs(q[1][k] - q[0][k]), std::fabs(q[3][k] - q[2][k])) / 10;
          EXPECT_LE(std::fabs(q[2][k] - q[1][k]),
                    10 * around + 1e-7L * std::max(std::fabs(q[1][k]), scale[k]))
              << "code " << kCodes[k];
        }
        EXPECT_LE(q[2][3], q[1][3] * (1 + 1e-9L));
      }
    }
  }
}

// A model that asks two fluids' joined liquids in turn finds each fluid's
// band once: going back to a fluid costs less than coming to it afresh
// (each switch found its band again, 90 times the time of a model of 400
// such calls taking the two fluids in turn), and answers as afresh, each
// fluid with its own band.
TEST_F(MartinHouSweep, JoinedLiquidsOfTwoFluidsInTurnAreFoundOnce) {
  auto r134a = MakeSweepFluid(19), ammonia = MakeSweepFluid(3);
  Extended h = 0;
  auto cost = [&](TSubstance& fluid, Extended tr, Extended pr) {
    const Extended tk = fluid.TCrit() + 273.15L;
    const int64_t before = SubstanceContext.MartinHouPressureEvaluations;
    h = Call(fluid, kMhH, kMhT, tr * tk - 273.15L, kMhP, pr * fluid.PCrit());
    EXPECT_LE(Err.CalcErrorCode, 0);
    return SubstanceContext.MartinHouPressureEvaluations - before;
  };
  ResetSubstanceContext();
  cost(*ammonia, 0.97L, 2);
  const Extended ammoniaAfresh = h;
  const int64_t afresh = cost(*r134a, 0.98L, 2.1L);
  const Extended r134aAfresh = h;
  ResetSubstanceContext();
  cost(*r134a, 0.97L, 2);
  cost(*ammonia, 0.97L, 2);
  EXPECT_NEAR(static_cast<double>(h), static_cast<double>(ammoniaAfresh), 1e-9 * 1000);
  EXPECT_LT(cost(*r134a, 0.98L, 2.1L), afresh);
  EXPECT_NEAR(static_cast<double>(h), static_cast<double>(r134aAfresh), 1e-9 * 300);
}

// In the band below Tc where the liquid above Pc is joined to the fluid of
// Tc, each state typed to 12 digits comes back through every pair but (T,
// P): its own T and P, or a state whose own values are the inputs. Those
// pairs were built on the rule's liquid, whose values there the (T, P) call
// no longer gives: (P, h) and (P, s) answered a state 19 K away above Tc,
// (h, s) a twin 45 K colder, (T, s), (T, u) and (T, v) no pressure.
TEST_F(MartinHouSweep, JoinedLiquidsAnswerEveryPair) {
  const struct {
    Extended Tr, Pr;
  } states[] = {{0.93L, 3.9L},  {0.97L, 2},   {0.99L, 1.1L},
                {0.999L, 1.5L}, {0.9999L, 3}, {0.9999996L, 1.006L}};
  constexpr int32_t kPairs[][2] = {{kMhT, kMhH}, {kMhT, kMhU}, {kMhT, kMhS}, {kMhT, kMhV},
                                   {kMhP, kMhH}, {kMhP, kMhU}, {kMhP, kMhS}, {kMhP, kMhV},
                                   {kMhH, kMhS}, {kMhH, kMhV}, {kMhU, kMhS}, {kMhU, kMhV},
                                   {kMhS, kMhV}};
  for (const TSweepFluid& f : kSweepFluids) {
    auto fluid = MakeSweepFluid(f.Index);
    const Extended tk = fluid->TCrit() + 273.15L, pc = fluid->PCrit();
    for (const auto& st : states) {
      const Extended t = st.Tr * tk - 273.15L, p = st.Pr * pc;
      if (p > TopPressure(*fluid)) continue;
      Extended q[8] = {};
      q[kMhT] = t;
      q[kMhP] = p;
      for (const int32_t k : {kMhH, kMhU, kMhS, kMhV}) q[k] = Call(*fluid, k, kMhT, t, kMhP, p);
      ASSERT_LE(Err.CalcErrorCode, 0) << f.Name;
      for (const auto& pair : kPairs) {
        const int32_t a = pair[0], b = pair[1];
        SCOPED_TRACE(::testing::Message() << f.Name << " " << static_cast<double>(st.Tr) << " Tc "
                                          << static_cast<double>(st.Pr) << " Pc, pair " << a << b);
        Call(*fluid, a == kMhT ? kMhP : kMhT, a, Typed(q[a]), b, Typed(q[b]));
        if (Err.CalcErrorCode == 142 && a == kMhT) {
          // Below the band (R508B's starts at 0.993 Tc) the rule's liquid,
          // whose entropy, energy and volume are the saturated liquid's.
          EXPECT_EQ(q[b], Call(*fluid, b, kMhT, t, kMhX, 0));
          continue;
        }
        ASSERT_LE(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
        const TLastState last = SubstanceContext.MartinHouLastState;
        if (std::fabs(last[0] - t) <= 1e-6L * tk && std::fabs(last[1] - p) <= 1e-6L * p) continue;
        // Another state, liquid or wet, whose own values are the inputs.
        const bool wet = last[6] >= 0 && last[6] <= 1;
        for (const int32_t c : {a, b}) {
          if (c == kMhT || c == kMhP) continue;
          const Extended own =
              Call(*fluid, c, kMhT, last[0], wet ? kMhX : kMhP, wet ? last[6] : last[1]);
          EXPECT_NEAR(static_cast<double>(Typed(q[c])), static_cast<double>(own),
                      1e-9 * std::max(c == kMhS   ? 1.0
                                      : c == kMhV ? 0.0
                                                  : 100.0,
                                      std::fabs(static_cast<double>(q[c]))))
              << c;
        }
      }
    }
  }
}

// Just above Tc and Pc the fluid's volume rises with T along an isobar. The
// Newton iteration of the (T, P) call held its step at the scaled critical
// volume, which is no root, and where the isotherm is flat that point's
// pressure passed for p's: R500 at 1.001 Pc gave 0.00201 m3/kg 0.37 K above
// Tc between 0.00180 and 0.00182 (h 215.2 kJ/kg between 208.2 and 209.0).
TEST_F(MartinHouSweep, VolumeRisesAlongAnIsobarJustAbovePc) {
  for (const TSweepFluid& f : kSweepFluids) {
    auto fluid = MakeSweepFluid(f.Index);
    const Extended tk = fluid->TCrit() + 273.15L, p = 1.001L * fluid->PCrit();
    Extended previous = 0;
    for (int i = 1; i <= 160; ++i) {
      const Extended t = tk * (1 + 0.0000125L * i) - 273.15L;
      const Extended v = Call(*fluid, kMhV, kMhT, t, kMhP, p);
      ASSERT_LE(Err.CalcErrorCode, 0) << f.Name << " " << static_cast<double>(t);
      if (i > 1) {
        EXPECT_GT(v, previous) << f.Name << " " << static_cast<double>(t);
      }
      previous = v;
    }
  }
}

// Above Pc from just above Tc to the top of the range, 2 Tc, every state of
// every fluid is answered and its volume, enthalpy and entropy rise with T.
// R508B's equation there fell in pressure with T at dense volumes and its
// isotherms from 1.12 Tc turned over: at 9000 kPa v fell from 15 to 45 C,
// and 50 to 100 C were refused.
TEST_F(MartinHouSweep, DenseIsobarsRiseWithTUpToTheTopOfTheRange) {
  for (const TSweepFluid& f : kSweepFluids) {
    auto fluid = MakeSweepFluid(f.Index);
    const Extended tk = fluid->TCrit() + 273.15L, pc = fluid->PCrit();
    for (const Extended q : {1.01L, 1.8L, 2.3L, 3.0L, 3.99L}) {
      if (q * pc > TopPressure(*fluid)) continue;
      Extended previous[3] = {};
      for (int i = 0; i <= 80; ++i) {
        const Extended t = tk * (1.001L + 0.998L * i / 80) - 273.15L;
        SCOPED_TRACE(::testing::Message() << f.Name << " P/Pc " << static_cast<double>(q) << " T "
                                          << static_cast<double>(t) << " C");
        Extended now[3];
        int32_t k = 0;
        for (const int32_t code : {kMhV, kMhH, kMhS}) {
          now[k] = Call(*fluid, code, kMhT, t, kMhP, q * pc);
          ASSERT_LE(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
          if (i > 0) {
            EXPECT_GT(now[k], previous[k]) << "code " << code;
          }
          previous[k] = now[k];
          ++k;
        }
      }
    }
  }
}

// A fluid with glide is wet under P from its bubble to its dew temperature:
// (P, u) gives back the (T, x) state whose energy it is (137 once, the
// search taking the liquid's energy for the mixture's).
TEST_F(MartinHouTest, PressureAndEnergyOfAWetStateWithGlide) {
  Current(21);
  ASSERT_TRUE(MartinHouHasTwoCurves());
  for (const Extended x : {0.1L, 0.5L, 0.9L}) {
    SCOPED_TRACE(::testing::Message() << "x " << static_cast<double>(x));
    const TLastState state = Solve(kMhT, -20, kMhX, x, kMhU, true);
    ASSERT_LE(Err.CalcErrorCode, 0);
    const Extended p = state[1], u = state[3];
    SubstanceContext.MartinHouLastState.Owner = 0;
    const TLastState back = Solve(kMhP, p, kMhU, u, kMhT, true);
    ASSERT_LE(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
    EXPECT_NEAR(-20.0, static_cast<double>(back[0]), 1e-8);
    EXPECT_NEAR(static_cast<double>(x), static_cast<double>(back[6]), 1e-8);
  }
}

}  // namespace
}  // namespace kyv
