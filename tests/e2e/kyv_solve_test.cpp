// Runs the built kyv-solve on the model files of tests/fixtures and checks
// what it prints and its exit status.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

struct SolveOutcome {
  std::string output;
  int status;
};

SolveOutcome KyvSolve(const std::string& arguments) {
  const std::string command = std::string(KYV_SOLVE) + " " + arguments + " 2>&1";
  SolveOutcome run{{}, -1};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Fixture(const std::string& name) { return std::string(KYV_TEST_FIXTURES) + "/" + name; }

TEST(KyvSolve, CheckPrintsTheCountReport) {
  SolveOutcome run = KyvSolve("--check " + Fixture("two_equations.txt"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.rfind("There are 2 equations and 2 variables.  No syntax errors were "
                             "detected.  Compilation time: ",
                             0),
            0u)
      << run.output;
  EXPECT_EQ(run.output.substr(run.output.size() - 5), " sec\n");

  run = KyvSolve("--check " + Fixture("overspecified.txt"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "There are 3 equations and 2 variables.  The problem is overspecified and cannot be "
            "solved.\n");
}

TEST(KyvSolve, ReportInTheUsersLanguage) {
  SolveOutcome run = KyvSolve("--check --language FRA " + Fixture("two_equations.txt"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.rfind("Il y a 2 \xC3\xA9quations et 2 variables.  ", 0), 0u) << run.output;
}

TEST(KyvSolve, FailuresPrintTheMessageNumberAndText) {
  struct Case {
    const char* fixture;
    const char* output;
  } cases[] = {
      {"set_twice.txt", "error 310: The value of variable x has been previously set.\n"
       "equation at line 2: x = 6\n"},
      {"unmatched.txt", "error 1: This equation has unmatched parentheses.\n"
       "equation at line 1: y = (x + 1\n"},
      // Nobody answers the question to browse: the compile stops, naming the file.
      {"include_missing.txt", "error 374: File no_such_file.txt was not found.\n"
       "equation at line 2: $INCLUDE no_such_file.txt\n"},
      // Contradicting equations must not end as a solution far out at 1E14.
      {"inconsistent_pair.txt",
       "error 55: The highlighted equation is either singular (not independent of other "
       "equations) or inconsistent (conflicts with other equations).  This problem can also "
       "occur if the guess value is way off or if the limits are incorrect.\n"
       "equation at line 1: x = y\n"},
      // The question after the iteration limit is answered No, but the
      // output says why the solve stopped, without the question, after the
      // last iterate (x and y, whose values no test may hold to).
      {"no_real_solution.txt",
       "error 57: The problem failed to converge in the allowable number of iterations.\n"
       "equation at line 1: x^2 + y^2 + 1 = 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    SolveOutcome run = KyvSolve(Fixture(c.fixture));
    EXPECT_EQ(run.status, 1);
    const std::size_t stop = run.output.find("error ");
    ASSERT_NE(stop, std::string::npos) << run.output;
    EXPECT_EQ(run.output.substr(stop), c.output);
    const std::string values = run.output.substr(0, stop);
    if (std::string(c.fixture) == "no_real_solution.txt") {
      EXPECT_EQ(values.rfind("x\t", 0), 0u) << values;
      EXPECT_NE(values.find("\t\ny\t"), std::string::npos) << values;
      EXPECT_EQ(std::count(values.begin(), values.end(), '\n'), 2) << values;
    } else {
      EXPECT_EQ(values, "");
    }
  }
}

TEST(KyvSolve, VariablesInTheSolutionWindowsOrderWithTheirUnits) {
  SolveOutcome run = KyvSolve(Fixture("units_comment.txt"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "x\t5\tm\ny\t0.25\ts\n");
}

// An unknown alone on one side of an equation that must wait for a coupled
// block takes the other side's value exactly: the property call gives what
// the same call with the values typed in gives, and neither a large offset
// nor a tiny factor stops the solve short of its value.
TEST(KyvSolve, ALoneUnknownAfterACoupledBlockTakesItsValueExactly) {
  SolveOutcome run = KyvSolve(Fixture("lone_unknown_blocks.txt"));
  ASSERT_EQ(run.status, 0) << run.output;
  auto value = [&](const std::string& name) {
    const std::size_t at = run.output.find("\n" + name + "\t");
    if (at == std::string::npos) return std::string("missing");
    const std::size_t from = at + name.size() + 2;
    return run.output.substr(from, run.output.find('\t', from) - from);
  };
  EXPECT_EQ(value("h"), value("h_direct"));
  EXPECT_NE(value("h"), "missing");
  EXPECT_EQ(value("big"), "1e+20");
  EXPECT_EQ(value("tiny"), "2e-30");
}

// An unknown that enters linearly is the root of its equation's straight
// line, alone or after a coupled block: Newton's difference quotient beside
// 1E20 had stopped the solve with message 55, and the search had stopped
// on its relative residual at 6.00000001903e-30.
TEST(KyvSolve, AnUnknownEnteringLinearlyTakesItsValueExactly) {
  SolveOutcome run = KyvSolve(Fixture("linear_unknowns.txt"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output,
            "a\t2\t\nb\t1\t\nbig\t5e+19\t\ncp\t4.18\t\nm\t2\t\nQ\t5000\t\n"
            "small\t6e-30\t\nT1\t20\t\nT2\t618.086124402\t\ntiny\t6e-30\t\n");
}

TEST(KyvSolve, StringVariablesShowTheirText) {
  SolveOutcome run = KyvSolve(Fixture("string_value.txt"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "a$\tabc\t\nx\t2\t\n");
}

TEST(KyvSolve, IncludedFileWithTheOtherDecimalSeparator) {
  SolveOutcome run = KyvSolve(Fixture("include_comma.txt"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "a\t1.5\t\nb\t2.25\t\nc\t4\t\n");
}

TEST(KyvSolve, DecimalCommaModel) {
  SolveOutcome run = KyvSolve("--decimal-comma " + Fixture("comma_model.txt"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "x\t1.5\t\ny\t0.25\t\n");
}

TEST(KyvSolve, WithoutAFileItShowsItsUsage) {
  SolveOutcome run = KyvSolve("--check");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("usage: kyv-solve"), std::string::npos);
}

// A folder or a missing file is no model: nothing solved is reported as solved.
TEST(KyvSolve, AFolderOrAMissingFileIsRefused) {
  const std::string folder = ::testing::TempDir();
  for (const std::string& path : {folder, folder + "no_such_model.txt"}) {
    SolveOutcome run = KyvSolve(path);
    EXPECT_EQ(run.status, 2) << path;
    EXPECT_EQ(run.output, "kyv-solve: cannot read " + path + "\n") << path;
  }
}

}  // namespace

namespace {

// The command-line tool has no editor behind it: a model longer than the
// Equations window holds is read and solved whole.
TEST(KyvSolve, AModelLongerThanTheEditorHoldsIsSolved) {
  const std::string path = ::testing::TempDir() + "kyv_long_model.txt";
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "x[1] = 1\n");
    for (int i = 2; i <= 8000; ++i) std::fprintf(f, "x[%d] = x[%d] + 1 {a comment}\n", i, i - 1);
    std::fclose(f);
  }
  SolveOutcome run = KyvSolve(path);
  std::remove(path.c_str());
  EXPECT_EQ(run.status, 0) << run.output.substr(0, 200);
  EXPECT_NE(run.output.find("x[8000]\t8000\t"), std::string::npos) << run.output.substr(0, 200);
}

}  // namespace
