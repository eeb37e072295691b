// Newton's iteration as a user meets it through kyv-solve and a macro
// played by the program: the same equations solve whichever side a known
// value is written on, and a block that does not converge shows values of
// one iterate, its own and those computed from it.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>

#include "support/kyv_solve_run.h"
#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {

// A counterflow LNG vaporiser in ten segments asked for the warm flow that
// leaves a 5 K pinch: the pinch, written on the left, is a side whose
// relative residual swells as the iteration passes its right side through 0.
std::string Vaporiser(bool pinchOnTheLeft) {
  return std::string(
             "N = 10\nT_h_in = 20\nT_c_in = -162\nm_c = 1\nc_c = 3.5\nc_h = 4.18\nUA_seg = 0.9\n"
             "T_h[0] = T_h_in\nT_c[N] = T_c_in\nDUPLICATE k = 1, N\n"
             "  Q[k] = m_h*c_h*(T_h[k-1] - T_h[k])\n  Q[k] = m_c*c_c*(T_c[k-1] - T_c[k])\n"
             "  Q[k] = UA_seg*((T_h[k-1] - T_c[k-1]) + (T_h[k] - T_c[k]))/2\nEND\n"
             "DUPLICATE k = 0, N\n  dT[k] = T_h[k] - T_c[k]\nEND\n") +
         (pinchOnTheLeft ? "5 = MIN(dT[0..N])\n" : "MIN(dT[0..N]) = 5\n");
}

// A Darcy-Colebrook pipe from guesses a decade high, with lower limits:
// each equation on either side and scaled by `factor`. The Newton step
// first sends f below its lower limit.
std::string ColebrookPipe(bool colebrookTurned, bool dpTurned, const std::string& factor) {
  auto line = [&](const std::string& left, const std::string& right, bool turned) {
    const std::string a = factor + "(" + left + ")", b = factor + "(" + right + ")";
    return (turned ? b + " = " + a : a + " = " + b) + "\n";
  };
  return line("1/sqrt(f)", "-2*log10(0.0001/3.7 + 2.51/(Re*sqrt(f)))", colebrookTurned) +
         line("dp", "f*L/D*rho*V^2/2", dpTurned) + line("Re", "rho*V*D/mu", false) +
         "dp = 500\nL = 10\nD = 0.05\nrho = 1000\nmu = 0.001\n$INCLUDE 'pipe.var'\n";
}
const char kColebrookGuesses[] =
    "f\t0.2548\t1E-4\t1E99\tA3\t0\t\nV\t4.43\t0\t1E99\tA3\t0\t\n"
    "Re\t221505\t1\t1E99\tA3\t0\t\n";

// Two counterflow oil coolers, each a MODULE of ten segments, asked for the
// oil flow through the second that leaves the oil at 75 C, from the guess 2
// (kg/s). The segments' heat lines are written q[i] = ... or turned round,
// and scaled by `factor`; the variables the guesses leave at 1 make a right
// side of 1 where they stand on the right.
std::string SegmentedCoolers(bool turned, const std::string& factor) {
  auto line = [&](const std::string& right) {
    const std::string a = factor + "q[i]", b = factor + "(" + right + ")";
    return "    " + (turned ? b + " = " + a : a + " = " + b) + "\n";
  };
  return "MODULE Cooler(m_h, cp_h, T_h_in, m_c, cp_c, T_c_in, UA : T_h_out, T_c_out, Q)\n"
         "  dUA = UA/10\n  Th[0] = T_h_in\n  Tc[10] = T_c_in\n  DUPLICATE i = 1, 10\n"
         "    q[i] = dUA*((Th[i-1] + Th[i])/2 - (Tc[i-1] + Tc[i])/2)\n" +
         line("m_h*cp_h*(Th[i-1] - Th[i])") + line("m_c*cp_c*(Tc[i-1] - Tc[i])") +
         "  END\n  T_h_out = Th[10]\n  T_c_out = Tc[0]\n  Q = SUM(q[1..10])\nEND\n"
         "CALL Cooler(3, 2.1, 110, 2.5, 4.18, 25, 12 : T_o1_out, T_w_mid, Q_1)\n"
         "CALL Cooler(m_o2, 2.1, 95, 2.5, 4.18, T_w_mid, 9 : T_o2_out, T_w_out, Q_2)\n"
         "T_o2_out = 75\n"
         "$INCLUDE 'coolers.var'\n";
}

// A gas network of five pipes with a loop, every flow guessed at 1: the
// first Newton step is some 1E18 in the pipes' resistances, and the node
// pressures have lower limits of 0.
const char kGasNetwork[] =
    "$UNITS SI K PA\nR_g = 8314.46/16.8\nT_g = 288\nZ = 0.92\nmu = 1.1E-5\neps = 4.5E-5\n"
    "P_S = 4.0E6\nd_B = 6.0\nd_C = 9.0\nd_D = 4.0\n"
    "L[1] = 12000\nL[2] = 8000\nL[3] = 15000\nL[4] = 6000\nL[5] = 10000\n"
    "D[1] = 0.40\nD[2] = 0.30\nD[3] = 0.25\nD[4] = 0.20\nD[5] = 0.20\n"
    "DUPLICATE j=1,5\n  Re[j] = 4*abs(m[j])/(pi*D[j]*mu)\n"
    "  f[j] = 0.25/(log10(eps/(3.7*D[j]) + 5.74/Re[j]^0.9))^2\n"
    "  K[j] = 16*f[j]*L[j]*Z*R_g*T_g/(pi^2*D[j]^5)\nEND\n"
    "P_S^2 - P_A^2 = K[1]*m[1]*abs(m[1])\nP_A^2 - P_B^2 = K[2]*m[2]*abs(m[2])\n"
    "P_A^2 - P_C^2 = K[3]*m[3]*abs(m[3])\nP_B^2 - P_C^2 = K[4]*m[4]*abs(m[4])\n"
    "P_B^2 - P_D^2 = K[5]*m[5]*abs(m[5])\n"
    "m[1] = m[2] + m[3]\nm[2] = m[4] + m[5] + d_B\nm[3] + m[4] = d_C\nm[5] = d_D\n"
    "$INCLUDE 'gas.var'\n";
const char kGasGuesses[] =
    "P_A\t3.8E6\t0\t1.0000E+99\tA3\t0\tPa\nP_B\t3.7E6\t0\t1.0000E+99\tA3\t0\tPa\n"
    "P_C\t3.6E6\t0\t1.0000E+99\tA3\t0\tPa\nP_D\t3.5E6\t0\t1.0000E+99\tA3\t0\tPa\n";

// The model with each equation line turned round (where `turned`) and both
// sides scaled by `factor` (a line of a DUPLICATE keeps its indent;
// directives stay).
std::string TurnedRound(const std::string& model, const std::string& factor, bool turned = true) {
  std::string out;
  std::size_t start = 0;
  while (start < model.size()) {
    const std::size_t end = model.find('\n', start);
    const std::string line = model.substr(start, end - start);
    start = end == std::string::npos ? model.size() : end + 1;
    const std::size_t equals = line.find(" = ");
    const std::size_t text = line.find_first_not_of(' ');
    if (equals == std::string::npos || line.rfind("DUPLICATE", text) == text || line[text] == '$') {
      out += line + "\n";
      continue;
    }
    const std::string left = line.substr(text, equals - text), right = line.substr(equals + 3);
    const std::string a = factor + "(" + left + ")", b = factor + "(" + right + ")";
    out += line.substr(0, text) + (turned ? b + " = " + a : a + " = " + b) + "\n";
  }
  return out;
}

class NewtonDamping : public KyvSolveModelTest {
 protected:
  struct TExpected {
    const char* Name;
    double Value;
    double Tolerance;
  };
  // A run that solved, with each value to within its tolerance.
  static void ExpectSolvedTo(const Outcome& run, std::initializer_list<TExpected> expected) {
    ASSERT_EQ(run.status, 0) << run.output;
    const auto values = Values(run.output);
    for (const TExpected& e : expected) {
      ASSERT_EQ(values.count(e.Name), 1u) << e.Name << "\n" << run.output;
      EXPECT_NEAR(static_cast<double>(values.at(e.Name)), e.Value, e.Tolerance) << e.Name;
    }
  }
};

// Whichever way round the segments' lines are written, and at any scale,
// the iteration takes the same steps to the physical root: measured against
// 1 where its right side is 1, a row once cut the first step short and the
// iteration ran on to m_o2 = 0.0104, where the oil swings about the water's
// temperature.
TEST_F(NewtonDamping, SegmentLinesEitherWayRoundReachTheSameRoot) {
  std::ofstream(dir_ / "coolers.var", std::ios::binary) << "m_o2\t2\t0\t1E99\tA3\t1\tkg/s\n";
  for (const bool turned : {false, true})
    for (const std::string factor : {"", "1E3*"}) {
      const std::string model = SegmentedCoolers(turned, factor);
      SCOPED_TRACE(model);
      ExpectSolvedTo(Solve(model),
                     {{"m_o2", 3.2675745362, 1e-7}, {"T_w_out", 76.0634218792, 1e-6}});
    }
}

// Neither the side an equation is written on nor a factor on both sides
// decides whether the pipe solves.
TEST_F(NewtonDamping, AKnownValueOnEitherSideAndAnyScaleSolvesThePipe) {
  std::ofstream(dir_ / "pipe.var", std::ios::binary) << kColebrookGuesses;
  for (const bool colebrookTurned : {false, true})
    for (const bool dpTurned : {false, true})
      for (const std::string factor : {"", "1E-6*", "1E6*"}) {
        const std::string model = ColebrookPipe(colebrookTurned, dpTurned, factor);
        SCOPED_TRACE(model);
        ExpectSolvedTo(Solve(model), {{"f", 0.0254766701, 1e-7}, {"V", 0.443010, 1e-5}});
      }
}

// The first way of judging a damped step takes the last of its trials and
// sets P_A to its lower limit, where the loop's rows lose their columns
// (error 55); the block is solved once more the other way, from its guesses,
// each row judged against its right side and, where that fails, against the
// side that was the smaller, whichever way round it is written: turned round,
// the network stopped with 55. (From these guesses the first steps are some
// 1E17 long: a factor on every line changes them by its rounding alone, and
// the iteration then takes other steps.) A factor of 1E-6 on every line
// stopped with 55 too: the other way's step set every node pressure to its
// limit of 0, where the loop's rows have a side at 0 and were measured
// against 1, which their residuals of some 1E6 passed and those of 1E12 as
// written did not. The values are the network's root as an independent
// solver finds it.
TEST_F(NewtonDamping, TheGasNetworkSolvesFromFlowsGuessedAtOne) {
  std::ofstream(dir_ / "gas.var", std::ios::binary) << kGasGuesses;
  for (const bool turned : {false, true})
    for (const std::string factor : {"", "1E-6*", "1E6*"}) {
      const std::string model =
          turned || !factor.empty() ? TurnedRound(kGasNetwork, factor, turned) : kGasNetwork;
      SCOPED_TRACE(model);
      ExpectSolvedTo(Solve(model), {{"m[2]", 12.5848813951, 1e-8},
                                    {"m[4]", 2.58488139514, 1e-8},
                                    {"P_A", 3855588.30048, 1e-3},
                                    {"P_B", 3659531.04227, 1e-3}});
    }
}

// A Jacobian singular at the guesses sends the block to a random restart:
// each unknown takes its draw by its name, not by where it first appears,
// so that `3 - y = x` for `x = 3 - y` reaches the same root (it reached
// x = 1, y = 2).
TEST_F(NewtonDamping, ARestartReachesTheSameRootWhicheverSideAnEquationIsOn) {
  std::ofstream(dir_ / "g.var", std::ios::binary)
      << "x\t1.5\t-1E99\t1E99\tA3\t0\t\ny\t1.5\t-1E99\t1E99\tA3\t0\t\n";
  const std::string written = "x = 3 - y\nx*y = 2\n$INCLUDE 'g.var'\n";
  for (const std::string& model :
       {written, TurnedRound(written, ""), TurnedRound(written, "1E6*")}) {
    SCOPED_TRACE(model);
    ExpectSolvedTo(Solve(model), {{"x", 2, 1e-5}, {"y", 1, 1e-5}});
  }
}

// Two unknowns guessed at their lower limits, whose root lies decades away
// in each: with one row scaled by 1E6 and the other by 1E-6, every Newton
// pass stopped at the iteration limit (57). Steps within a trust region,
// on rows weighed free of their scale and side, reach the root the
// equations have as written.
TEST_F(NewtonDamping, ScaledRowsFromGuessesAtTheLimitsReachTheRootAsWritten) {
  std::ofstream(dir_ / "bb.var", std::ios::binary)
      << "x[1]\t5.49E-6\t5.49E-6\t4.553\tA3\t1\t\nx[2]\t0.002196\t0.002196\t18.21\tA3\t1\t\n";
  const std::string written =
      "$UNITS SI RAD\n10000*x[1]*x[2] - 1 = 0\nexp(-x[1]) + exp(-x[2]) - 1.001 = 0\n";
  const std::string scaled =
      "$UNITS SI RAD\n(10000*x[1]*x[2] - 1)*1E6 = (0)*1E6\n"
      "(exp(-x[1]) + exp(-x[2]) - 1.001)*1E-6 = (0)*1E-6\n";
  for (const std::string& model : {written, scaled, TurnedRound(scaled, "")}) {
    SCOPED_TRACE(model);
    ExpectSolvedTo(Solve(model + "$INCLUDE 'bb.var'\n"),
                   {{"x[1]", 1.4506728712E-5, 1e-12}, {"x[2]", 6.8933528699, 1e-6}});
  }
}

TEST_F(NewtonDamping, KnownValuesSolveOnEitherSide) {
  const struct {
    std::string model;
    std::map<std::string, long double> values;
  } cases[] = {
      {"x + 6248/m = 20\nx + 1874.4/m = -91\n", {{"m", 39.4018018018}, {"x", -138.571428571}}},
      {"20 = x + 6248/m\n-91 = x + 1874.4/m\n", {{"m", 39.4018018018}, {"x", -138.571428571}}},
      {Vaporiser(false), {{"dT[10]", 5}, {"dT[0]", 99.9037346054}, {"m_h", 0.388366621903}}},
      {Vaporiser(true), {{"dT[10]", 5}, {"dT[0]", 99.9037346054}, {"m_h", 0.388366621903}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const Outcome run = Solve(c.model);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto values = Values(run.output);
    for (const auto& [name, expected] : c.values) {
      ASSERT_EQ(values.count(name), 1u) << name;
      // The exact root; the iteration stops at a relative residual of 1E-6.
      EXPECT_NEAR(static_cast<double>(values.at(name)), static_cast<double>(expected),
                  1e-7 * std::fabs(static_cast<double>(expected)) + 1e-9)
          << name;
    }
  }
}

// An equation written `... = 0` is measured against its own terms where
// they are below 1: a factor of 1E-6 on both sides let a flash (solved
// alone) stop at V_F = 0.6366 and a block of two stop at x[1] = 0.5955,
// each with status 0.
TEST_F(NewtonDamping, AFactorOnAnEquationAtZeroKeepsItsRoot) {
  std::ofstream(dir_ / "ft.var", std::ios::binary)
      << "x[1]\t0.625\t0.25\t1\tA3\t1\t\nx[2]\t3.8915926536\t1.5\t6.2831853072\tA3\t1\t\n";
  auto flash = [](const std::string& factor) {
    return "z[1] = 0.20; z[2] = 0.30; z[3] = 0.30; z[4] = 0.20\n"
           "A[1] = 6.80398; A[2] = 6.80896; A[3] = 6.87632; A[4] = 6.87024\n"
           "B[1] = 803.810; B[2] = 935.86; B[3] = 1075.78; B[4] = 1168.72\n"
           "C[1] = 246.99; C[2] = 238.73; C[3] = 233.205; C[4] = 224.21\nT = 60\nP = 400\n"
           "DUPLICATE i=1,4\n  K[i] = 10^(A[i] - B[i]/(T + C[i]))*0.133322368/P\nEND\n" +
           factor + "(SUM(z[i]*(K[i] - 1)/(1 + V_F*(K[i] - 1)), i=1, 4)) = 0\n";
  };
  auto ferrarisTronconi = [](const std::string& factor) {
    return "$UNITS SI RAD\n" + factor +
           "(0.5*sin(x[1]*x[2]) - 0.25*x[2]/pi - 0.5*x[1]) = 0\n0 = " + factor +
           "((1 - 0.25/pi)*(exp(2*x[1]) - exp(1)) + exp(1)*x[2]/pi - 2*exp(1)*x[1])\n"
           "$INCLUDE 'ft.var'\n";
  };
  for (const std::string factor : {"", "1E-6*"}) {
    SCOPED_TRACE(factor);
    ExpectSolvedTo(Solve(flash(factor)), {{"V_F", 0.446575208331, 1e-8}});
    ExpectSolvedTo(Solve(ferrarisTronconi(factor)),
                   {{"x[1]", 0.5, 1e-7}, {"x[2]", 3.14159265359, 1e-6}});
  }
}

// Whatever its terms' size, an equation written `... = 0` stops where the
// same equation with a factor on it stops. Measured against 1, a factor of
// 1E-6 let a reactor's equilibrium stop at 1640.9 K where the root is
// 1637.70 K, and the secant of a lone cubic stop 4E-4 short, both with
// status 0; a factor of 1E6 on sixty rows whose terms reach 1E11 ended the
// run with error 54 at the root.
TEST_F(NewtonDamping, AFactorOnAnEquationAtZeroNeitherLoosensNorTightensItsStop) {
  std::ofstream(dir_ / "re.var", std::ios::binary)
      << "x[1]\t1700\t100\t20000\tA3\t1\t\nx[2]\t0.9\t0\t1\tA3\t1\t\n";
  std::ofstream(dir_ / "cubic.var", std::ios::binary)
      << "x\t-16.6666666667\t-1E99\t1E99\tA3\t1\t\n";
  std::string dimensioned, guesses;
  for (int i = 1; i <= 60; ++i) {
    const std::string k = std::to_string(i);
    dimensioned += "@(x[" + k + "] - 1 + " + k +
                   "*(SUM(j*(x[j] - 1), j=1,60)*(1 + 2*SUM(j*(x[j] - 1), j=1,60)^2))) = 0\n";
    guesses += "x[" + k + "]\t" + std::to_string(1 - i / 60.0) + "\t-1E99\t1E99\tA3\t1\t\n";
  }
  std::ofstream(dir_ / "vd.var", std::ios::binary) << guesses;
  std::map<std::string, double> dimensionedEnds;
  for (const std::string factor : {"", "1E-6*", "1E6*"}) {
    auto scaled = [&](std::string text) {
      for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, factor);
      return text;
    };
    SCOPED_TRACE(factor);
    ExpectSolvedTo(
        Solve(scaled("@(exp(92.5 - 149750/x[1])*sqrt(1 - x[2])*(1.82 - x[2])/(18.2 - x[2]) - "
                     "exp(116.7 - 192050/x[1] - 0.17*ln(x[1]))*x[2]^2*(1 - x[2])^(-1.5)) = 0\n"
                     "@(x[1]*(1.84*x[2] + 77.3) - 43260*x[2] - 105128) = 0\n"
                     "$INCLUDE 're.var'\n")),
        {{"x[1]", 1637.70322946, 1e-6}, {"x[2]", 0.533372899552, 1e-9}});
    ExpectSolvedTo(Solve(scaled("@(x + 0.125*(x + 1.5)^3) = 0\n$INCLUDE 'cubic.var'\n")),
                   {{"x", -0.246309448348, 1e-9}});
    const Outcome run = Solve(scaled(dimensioned + "$INCLUDE 'vd.var'\n"));
    ExpectSolvedTo(run, {{"x[1]", 1, 1e-9}, {"x[30]", 1, 1e-9}, {"x[60]", 1, 1e-9}});
    dimensionedEnds[factor] = static_cast<double>(Values(run.output)["x[60]"]);
  }
  // As written, the rows' terms reach 1E5: the same equations scaled stop
  // where they stop, to their last digits. Held to the absolute test there,
  // x[60] stood 3.5E-11 nearer 1 than with a factor of 1E-6.
  EXPECT_EQ(dimensionedEnds[""], dimensionedEnds["1E-6*"]);
  EXPECT_EQ(dimensionedEnds[""], dimensionedEnds["1E6*"]);
}

// A boundary-value chain of 3,000 unknowns written as its difference
// stencil times the step squared (1.1E-7) solves as the same chain written
// whole: measured against 1, the first Newton step's residuals of 1E-8
// already passed, and y[1500] stood at 0.264 with status 0.
TEST_F(NewtonDamping, AStencilTimesItsStepSquaredSolvesAsTheChainWrittenWhole) {
  for (const char* row : {"y[i-1] + y[i+1] - 2*y[i] - h2*(y[i]^3 + y[i]) + h2 = 0",
                          "(y[i-1] + y[i+1] - 2*y[i])/h2 - (y[i]^3 + y[i]) + 1 = 0"}) {
    SCOPED_TRACE(row);
    ExpectSolvedTo(Solve(std::string("h2 = 1/3001^2\ny[0] = 0\ny[3001] = 0\n"
                                     "DUPLICATE i = 1, 3000\n  ") +
                         row + "\nEND\n"),
                   {{"y[1]", 1.53832509962e-4, 1e-12}, {"y[1500]", 0.113071323443, 1e-9}});
  }
}

// No root: the block stops at the iteration limit, and the variables it
// feeds hold what its last iterate gives them, not their guesses.
TEST_F(NewtonDamping, AFailedBlockFeedsItsLastIterateOn) {
  const Outcome run = Solve("x^2 + y^2 = -1 + 0.001*x\nx = 2*y\nQ = x/2200\nQ_h = Q*3600\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("error 57: The problem failed to converge in the allowable number of "
                            "iterations.\nequation at line 1: x^2 + y^2 = -1 + 0.001*x\n"),
            std::string::npos)
      << run.output;
  const auto values = Values(run.output);
  ASSERT_EQ(values.count("x"), 1u) << run.output;
  EXPECT_NEAR(static_cast<double>(values.at("Q")), static_cast<double>(values.at("x") / 2200),
              1e-15);
  EXPECT_NEAR(static_cast<double>(values.at("Q_h")), static_cast<double>(values.at("Q") * 3600),
              1e-12);
}

// The blocks after the failed one are solved only to show their values: a
// failure of theirs is not the run's, which stays the failed block's.
TEST_F(NewtonDamping, ABlockAfterTheFailedOneLeavesTheFailureAsItWas) {
  const Outcome run = Solve("x^2 + y^2 = -1 + 0.001*x\nx = 2*y\nQ = ln(x - 1E6)\nR = 3*x\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("error 57: The problem failed to converge in the allowable number of "
                            "iterations.\nequation at line 1: x^2 + y^2 = -1 + 0.001*x\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("ln"), std::string::npos) << run.output;
}

TEST(NewtonDampingMacro, KnownValuesSolveOnEitherSide) {
  MacroProgramFolder folder;
  folder.Write("left.txt", "20 = x + 6248/m\n-91 = x + 1874.4/m\n");
  folder.Write("lng.txt", Vaporiser(true));
  folder.Write("pipe.txt", ColebrookPipe(false, false, ""));
  folder.Write("pipe.var", kColebrookGuesses);
  folder.Write("run.emf",
               "OPEN left.txt\nSOLVE\nSAVESOL left.sol\nOPEN lng.txt\nSOLVE\nSAVESOL lng.sol\n"
               "OPEN pipe.txt\nSOLVE\nSAVESOL pipe.sol\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_EQ(folder.Read("left.sol"), "m=39.4 \r\nx=-138.6 \r\n\r\n");
  EXPECT_NE(folder.Read("pipe.sol").find("f=0.02548 \r\n"), std::string::npos)
      << folder.Read("pipe.sol");
  // The Arrays table holds the temperatures; the solution, the warm flow.
  EXPECT_NE(folder.Read("lng.sol").find("m_h=0.3884 \r\n"), std::string::npos)
      << folder.Read("lng.sol");
}

}  // namespace
}  // namespace kyv::testing
