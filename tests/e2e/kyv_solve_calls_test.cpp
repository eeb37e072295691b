// Runs the built kyv-solve on models that call external routines of a
// shared object in the program folder's user library, and SUBPROGRAM units,
// and checks the values and messages it prints.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/kyv_solve_run.h"

namespace {

namespace fs = std::filesystem;
using kyv::testing::Outcome;
using kyv::testing::Values;

class KyvSolveCalls : public kyv::testing::KyvSolveModelTest {
 protected:
  // A program folder with the stock data files and the test routines as
  // "USERLIB/TESTEXT.DLL".
  Outcome RunWithLibrary(const std::string& model) {
    const fs::path program = dir_ / "program";
    const fs::path stock = fs::path(KYV_SOLVE).parent_path();
    fs::create_directories(program / "USERLIB");
    for (const char* name : {"KYV.DFT", "UNITS.TXT", "Constants.txt"})
      if (fs::exists(stock / name))
        fs::copy_file(stock / name, program / name, fs::copy_options::overwrite_existing);
    fs::copy_file(KYV_TEST_EXTERNALS, program / "USERLIB" / "TESTEXT.DLL",
                  fs::copy_options::overwrite_existing);
    return Run(model, "--program-dir " + program.string() + " ");
  }
};

TEST_F(KyvSolveCalls, ExternalRoutinesGiveTheirValues) {
  Outcome run = RunWithLibrary("y = MULT(2, 3, 4)\nw = ECHO('abc', 5)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "w\t5\t\ny\t24\t\n");

  // Three outputs, and every evaluation the first pass makes, come from a
  // single run: its third output counts the runs.
  run = RunWithLibrary("CALL COUNTED(3, 4 : s, p, runs)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "p\t12\t\nruns\t1\t\ns\t7\t\n");
}

TEST_F(KyvSolveCalls, ExternalRoutineFailuresStopTheSolve) {
  const struct {
    const char* model;
    const char* output;
  } cases[] = {
      {"y = COMPLAIN(1)\n", "error 100: Pressure is out of range\n"},
      {"CALL FSTAT(2 : y)\n", "error 324: Error 3 in external routine FSTAT.\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = RunWithLibrary(c.model);
    EXPECT_EQ(run.status, 1) << c.model;
    EXPECT_EQ(run.output, c.output) << c.model;
  }
}

TEST_F(KyvSolveCalls, SubstanceNamedByAStringVariableMustBeKnown) {
  const Outcome run = Run("F$ = 'Kryptonite'\nh = Enthalpy(F$, T=5, P=2)\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "error 29: KRYPTONITE is not a recognized substance name.\n");
}

}  // namespace
