// Message 55 through kyv-solve and a macro played by the program: equations
// that contradict each other stop with it in small blocks and large ones,
// and a badly scaled but sound system is solved in both.

#include <gtest/gtest.h>

#include <string>

#include "support/kyv_solve_run.h"
#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {

// (y[i-1] - 2*y[i] + y[i+1])*100 - y[i]^3 + 1 = 0 for i = 1..length, with
// `head` for y[0] and 0 beyond the end.
std::string Chain(const std::string& head, int length) {
  auto y = [&](int i) {
    return i == 0 ? head : i > length ? std::string("0") : "y[" + std::to_string(i) + "]";
  };
  std::string text;
  for (int i = 1; i <= length; ++i)
    text += "(" + y(i - 1) + " - 2*" + y(i) + " + " + y(i + 1) + ")*100 - " + y(i) + "^3 + 1 = 0\n";
  return text;
}

// The variably dimensioned system x[k] - 1 + k*g(s) = 0, s the sum of
// j*(x[j] - 1), g(s) = s*(1 + 2*s^2), with the sum written out in every
// equation, from the guesses 1 - j/n of a variable information file included
// after the equations. Its Jacobian, I plus k*j*g'(s), is far from singular,
// yet at the guesses rows of 1E11 cancel to pivots of about 1 within the
// rounding of their difference quotients, and so do their residuals. With
// `chain` > 0 a chain hangs on x[1] and x[1]'s equation on y[1] by a term
// that vanishes at the root: one block of n + chain unknowns. Gives the
// model and writes the variable information file `varFile`.
std::string VariablyDimensioned(int n, int chain, const std::string& varFile) {
  const std::string sum = "SUM(j*(x[j] - 1), j=1," + std::to_string(n) + ")";
  std::string text;
  for (int k = 1; k <= n; ++k)
    text += "x[" + std::to_string(k) + "] - 1 + " + std::to_string(k) + "*(" + sum +
            "*(1 + 2*" + sum + "^2))" + (k == 1 && chain > 0 ? " + 0.001*(x[1] - 1)*y[1]" : "") +
            " = 0\n";
  std::ofstream guesses(varFile, std::ios::binary);
  for (int j = 1; j <= n; ++j)
    guesses << "x[" << j << "]\t" << 1 - static_cast<double>(j) / n
            << "\t-1.0000E+99\t1.0000E+99\tA4\t1\t\r\n";
  return text + Chain("x[1]", chain) + "$INCLUDE " + varFile + "\n";
}

// x = y, y = x + 1 in a chain of more unknowns than a small block holds.
std::string ContradictionInALargeBlock() {
  return "x = z\nz = x + 1 + 0*y[1]\n" + Chain("x", 510);
}

class SingularBlockTest : public KyvSolveModelTest {};

TEST_F(SingularBlockTest, ABadlyScaledSoundSystemSolvesInSmallAndLargeBlocks) {
  struct Case {
    int n, chain;
  } cases[] = {{60, 0}, {70, 430}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " + " + std::to_string(c.chain) + " unknowns");
    const Outcome run =
        Solve(VariablyDimensioned(c.n, c.chain, (dir_ / "GUESSES.VAR").string()));
    EXPECT_EQ(run.status, 0) << run.output.substr(0, 300);
    auto values = Values(run.output);
    for (int k = 1; k <= c.n && run.status == 0; ++k)
      EXPECT_NEAR(static_cast<double>(values["x[" + std::to_string(k) + "]"]), 1.0, 1E-9) << k;
  }
}

TEST_F(SingularBlockTest, ContradictingEquationsInALargeBlockStopWithMessage55) {
  const Outcome run = Solve(ContradictionInALargeBlock());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output.rfind("error 55: ", 0), 0u) << run.output.substr(0, 300);
}

TEST(SingularBlockMacro, ABadlyScaledSoundSystemSolvesFromAMacro) {
  MacroProgramFolder folder;
  // The unknowns are an array: the solution file holds their extremes.
  folder.Write("m.txt", VariablyDimensioned(60, 0, folder.Path("GUESSES.VAR")) +
                            "lowest = MIN(x[1..60])\nhighest = MAX(x[1..60])\n");
  folder.Write("run.emf", "OPEN m.txt\nSOLVE\nSAVESOL sol.txt\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_EQ(r.ExitCode, 0) << r.Errors;
  const auto values = SolutionValues(folder.Read("sol.txt"));
  for (const char* name : {"lowest", "highest"}) {
    ASSERT_EQ(values.count(name), 1u) << r.Log << folder.Read("sol.txt");
    EXPECT_NEAR(static_cast<double>(values.at(name)), 1.0, 1E-9) << name;
  }
}

}  // namespace
}  // namespace kyv::testing
