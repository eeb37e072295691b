// Runs the built kyv-solve on models that call external routines of a
// shared object in the program folder's user library, and SUBPROGRAM units,
// and checks the values and messages it prints.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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
  Outcome RunWithLibrary(const std::string& model, const char* library = KYV_TEST_EXTERNALS) {
    const fs::path program = dir_ / "program";
    const fs::path stock = fs::path(KYV_SOLVE).parent_path();
    fs::create_directories(program / "USERLIB");
    for (const char* name : {"KYV.DFT", "UNITS.TXT", "Constants.txt"})
      if (fs::exists(stock / name))
        fs::copy_file(stock / name, program / name, fs::copy_options::overwrite_existing);
    fs::copy_file(library, program / "USERLIB" / "TESTEXT.DLL",
                  fs::copy_options::overwrite_existing);
    return Run(model, "--program-dir " + program.string() + " ");
  }

  // The model solves, and each named variable has its value to the tolerance.
  void ExpectValues(const std::string& model, const std::map<std::string, long double>& expected,
                    double tolerance) {
    const Outcome run = Run(model);
    ASSERT_EQ(run.status, 0) << model << run.output;
    const auto values = Values(run.output);
    for (const auto& [name, value] : expected) {
      ASSERT_EQ(values.count(name), 1u) << model << run.output;
      EXPECT_NEAR(static_cast<double>(values.at(name)), static_cast<double>(value), tolerance)
          << name << " in " << model;
    }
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

  // A call with the same inputs that asks for other outputs runs the
  // procedure again rather than reading what the other call left.
  run = RunWithLibrary("CALL COUNTED(3, 4 : s1)\nCALL COUNTED(3, 4 : s, p, runs)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("p\t12\t\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("s\t7\t\n"), std::string::npos) << run.output;
}

TEST_F(KyvSolveCalls, ExternalRoutineFailuresStopTheSolve) {
  const struct {
    const char* model;
    const char* output;
  } cases[] = {
      {"y = COMPLAIN(1)\n", "error 100: Pressure is out of range\n"
       "equation at line 1: y = COMPLAIN(1)\n"},
      {"CALL FSTAT(2 : y)\n", "error 324: Error 3 in external routine FSTAT.\n"
       "equation at line 1: CALL FSTAT(2 : y)\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = RunWithLibrary(c.model);
    EXPECT_EQ(run.status, 1) << c.model;
    EXPECT_EQ(run.output, c.output) << c.model;
  }
}

TEST_F(KyvSolveCalls, ExceptionsOfARoutineAreReportedWhateverRuntimeItsLibraryUses) {
  const struct {
    const char* model;
    const char* output;
  } cases[] = {
      {"y = THROWS(1)\n",
       "error 662: An unresolvable error was encountered while trying to access THROWS.    The "
       "calling parameters for .DLF and .DLP dynamic link library files were changed in version "
       "6.210.  The on-line help provides details.\n"
       "equation at line 1: y = THROWS(1)\n"},
      {"CALL FTHROWS(1 : y)\n",
       "error 662: An unresolvable error was encountered while trying to access FTHROWS.  \n"
       "equation at line 1: CALL FTHROWS(1 : y)\n"},
  };
  for (const char* library : {KYV_TEST_EXTERNALS, KYV_TEST_EXTERNALS_OWN_RUNTIME}) {
    for (const auto& c : cases) {
      const Outcome run = RunWithLibrary(c.model, library);
      EXPECT_EQ(run.status, 1) << c.model << library;
      EXPECT_EQ(run.output, c.output) << c.model << library;
    }
  }
}

TEST_F(KyvSolveCalls, SubstanceNamedByAStringVariableMustBeKnown) {
  const Outcome run = Run("F$ = 'Kryptonite'\nh = Enthalpy(F$, T=5, P=2)\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output,
            "error 29: KRYPTONITE is not a recognized substance name.\n"
            "equation at line 2: h = Enthalpy(F$, T=5, P=2)\n");
}

TEST_F(KyvSolveCalls, SubprogramsAreSolvedForEachCall) {
  const char* hyp = "SUBPROGRAM hyp(a, b : c)\nc^2 = a^2 + b^2\nEND\n";
  const struct {
    std::string model;
    std::map<std::string, long double> values;
  } cases[] = {
      {std::string(hyp) + "CALL hyp(3, 4 : h)\n", {{"h", 5}}},
      // The input is an unknown of the caller's block: the unit is solved
      // again at every step of the caller's Newton iteration.
      {std::string(hyp) + "CALL hyp(x, 4 : h)\nh = 5.5 + x\n",
       {{"h", 4.2045454545L}, {"x", -1.2954545455L}}},
      // From a Function body.
      {std::string(hyp) + "FUNCTION f(x)\nCALL hyp(x, 4 : y)\nf := y\nEND\nz = f(3)\n", {{"z", 5}}},
      // Two calls with their own inputs, two outputs each.
      {"SUBPROGRAM s(a : c, d)\nc = a + 1\nd = c*2\nEND\nCALL s(2 : y, w)\nCALL s(5 : u, v)\n",
       {{"y", 3}, {"w", 6}, {"u", 6}, {"v", 12}}},
      {"SUBPROGRAM s(a : c)\n$COMMON k\nc = a*k\nEND\nk = 3\nCALL s(2 : y)\n", {{"y", 6}}},
  };
  for (const auto& c : cases) ExpectValues(c.model, c.values, 1e-6);
}

TEST_F(KyvSolveCalls, SubprogramCommonVariablesAreUnknownsOfTheCallersSolve) {
  const char* sp = "SUBPROGRAM sp(a : b)\n$COMMON g\nb = a*g\nEND\n";
  const struct {
    std::string model;
    std::map<std::string, long double> values;
  } cases[] = {
      // g and the call's output are solved together.
      {std::string(sp) + "CALL sp(3 : y)\ng + y = 8\n", {{"g", 2}, {"y", 6}}},
      {std::string(sp) + "g + y = 8\nCALL sp(3 : y)\n", {{"g", 2}, {"y", 6}}},
      // g known before the call is reached, and known only from a later line.
      {std::string(sp) + "g = 4\nCALL sp(3 : y)\n", {{"g", 4}, {"y", 12}}},
      {std::string(sp) + "CALL sp(3 : y)\ng = h + 1\nh = 2\n", {{"g", 3}, {"h", 2}, {"y", 9}}},
      // Two $COMMON variables, one of them given by the other.
      {"SUBPROGRAM sp(a : b)\n$COMMON g, h\nb = a*g + h\nEND\nCALL sp(2 : y)\ng + y = 10\n"
       "h = g - 1\n",
       {{"g", 2.75L}, {"h", 1.75L}, {"y", 7.25L}}},
      // Two calls of the unit with different inputs.
      {std::string(sp) + "CALL sp(3 : y)\nCALL sp(1 : z)\ng + y + z = 10\n",
       {{"g", 2}, {"y", 6}, {"z", 2}}},
      // The unit reads g through a unit it calls, or through a Function.
      {std::string(sp) + "SUBPROGRAM outer(a : c)\nCALL sp(a : d)\nc = d + 1\nEND\n"
       "CALL outer(3 : y)\ng + y = 9\n",
       {{"g", 2}, {"y", 7}}},
      {"FUNCTION f(x)\n$COMMON g\nf := x*g\nEND\nSUBPROGRAM sp(a : b)\nb = f(a)\nEND\n"
       "CALL sp(3 : y)\ng + y = 8\n",
       {{"g", 2}, {"y", 6}}},
  };
  for (const auto& c : cases) ExpectValues(c.model, c.values, 1e-8);
}

// A Function or Procedure that calls such a unit, at any depth, depends on
// what the unit reads as on its own arguments.
TEST_F(KyvSolveCalls, RoutinesCallingCommonReadersDependOnTheCommonVariables) {
  const std::string sp = "SUBPROGRAM sp(a : b)\n$COMMON g\nb = a*g\nEND\n";
  const std::string f = "FUNCTION f(x)\nCALL sp(x : r)\nf := r\nEND\n";
  const std::string p = "PROCEDURE p(x : z)\nCALL sp(x : r)\nz := r\nEND\n";
  const std::map<std::string, long double> solved = {{"g", 2}, {"y", 6}};
  const struct {
    std::string model;
    std::map<std::string, long double> values;
  } cases[] = {
      {sp + f + "y = f(3)\ng + y = 8\n", solved},
      {sp + p + "CALL p(3 : y)\ng + y = 8\n", solved},
      // g known only from a later line: the call waits for it.
      {sp + f + "y = f(3)\ng = h + 1\nh = 1\n", {{"g", 2}, {"h", 1}, {"y", 6}}},
      // One level more: a Function calling the Function, a Function calling
      // the Procedure, a Subprogram calling the Function.
      {sp + f + "FUNCTION h(x)\nh := f(x)\nEND\ny = h(3)\ng + y = 8\n", solved},
      {sp + p + "FUNCTION h(x)\nCALL p(x : w)\nh := w\nEND\ny = h(3)\ng + y = 8\n", solved},
      {sp + f + "SUBPROGRAM outer(a : c)\nc = f(a) + 1\nEND\nCALL outer(3 : y)\ng + y = 9\n",
       {{"g", 2}, {"y", 7}}},
      // A Function calling a Function that reads g itself.
      {"FUNCTION k(x)\n$COMMON g\nk := x*g\nEND\nFUNCTION f(x)\nf := k(x)\nEND\n"
       "y = f(3)\ng + y = 8\n",
       solved},
  };
  for (const auto& c : cases) ExpectValues(c.model, c.values, 1e-8);
}

TEST_F(KyvSolveCalls, ArrayGroupsShorterThanDeclared) {
  const char* sum3 = "FUNCTION s(X[1..5])\ns := X[1] + X[2] + X[3]\nEND\n";
  const struct {
    std::string model;
    int status;
    std::string output;
  } cases[] = {
      {std::string(sum3) + "a[1] = 1\na[2] = 2\na[3] = 3\ny = s(a[1..3])\n", 0,
       "a[1]\t1\t\na[2]\t2\t\na[3]\t3\t\ny\t6\t\n"},
      {std::string(sum3) + "DUPLICATE i=1,6\na[i] = i\nEND\ny = s(a[1..6])\n", 1,
       "error 186: Array X in FUNCTION s can have a maximum of 5 elements, but 6 were supplied.  "
       "The maximum can be increased by explicitly indicating the maximum dimension (for 1-D "
       "arrays) in the FUNCTION s header statement.\n"
       "equation at line 7: y = s(a[1..6])\n"},
      // The outputs named fill the first declared slots of their groups.
      {"PROCEDURE p(X[1..4] : Y[1..4], t)\nY[1] := X[1]*10\nY[2] := X[2]*10\nt := X[1] + X[2]\n"
       "END\na[1] = 1\na[2] = 2\nCALL p(a[1..2] : b[1..2], tt)\n",
       0, "a[1]\t1\t\na[2]\t2\t\nb[1]\t10\t\nb[2]\t20\t\ntt\t3\t\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = Run(c.model);
    EXPECT_EQ(run.status, c.status) << c.model;
    EXPECT_EQ(run.output, c.output) << c.model;
  }
}

}  // namespace
