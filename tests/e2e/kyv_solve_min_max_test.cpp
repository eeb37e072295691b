// Min/Max end to end: model files that store their optimisation setup and
// bounds, optimised by kyv-solve --minmax and checked on what it prints.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "core/errors.h"
#include "model/compile_state.h"
#include "model/solve_state.h"
#include "tables/table_cells.h"
#include "solver/min_max.h"
#include "support/kyv_solve_run.h"
#include "support/parametric_model_file.h"

namespace kyv::testing {
namespace {

class MinMaxE2eTest : public ParametricModelFileTest {
 protected:
  void SetUp() override {
    ParametricModelFileTest::SetUp();
    ResetMinMaxSetup();
    std::string pattern = (std::filesystem::temp_directory_path() / "kyv-minmax-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ResetMinMaxSetup();
    ParametricModelFileTest::TearDown();
  }

  struct Bound {
    const char* name;
    long double lower, upper;
    long double guess = 1;
  };

  // Saves the model with its setup (no Parametric table) and optimises it.
  Outcome Optimise(const std::string& equations, const std::string& objective, bool maximize,
                   int16_t method, const std::vector<Bound>& bounds) {
    const std::string path = (dir_ / "Opt.KYV").string();
    DisposeAll(tkParametric);
    Compile.EquationsCompiled = false;
    WriteModel(path, equations, {objective}, {{std::nullopt}});
    MinMaxSetup.Maximize = maximize;
    MinMaxSetup.Algorithm = method;
    MinMaxSetup.Variable = static_cast<int16_t>(FindVariableIndex(objective));
    for (std::size_t i = 0; i < bounds.size(); ++i) {
      const int32_t index = FindVariableIndex(bounds[i].name);
      MinMaxSetup.Independent[i] = static_cast<int16_t>(index);
      Main().Variable(index).Lower = bounds[i].lower;
      Main().Variable(index).Upper = bounds[i].upper;
      Main().Variable(index).Guess = bounds[i].guess;
    }
    EXPECT_TRUE(SaveModelFile(path, false, false, false));
    return RunCommand(std::string(KYV_SOLVE) + " --minmax " + path + " 2>&1");
  }

  static long double Value(const std::string& output, const std::string& name) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
      if (line.rfind(name + "\t", 0) == 0) return std::strtold(line.c_str() + name.size() + 1, nullptr);
    ADD_FAILURE() << name << " not in:\n" << output;
    return 0;
  }

  std::filesystem::path dir_;
};

// Largest at P = 7080 + 1692 = 8772, where COP = 4 - 1E-4*(1692 + 8772).
constexpr const char* kSkewedPeak = "COP = 4 - 1E-4*(2862864/(P - 7080) + P)";

TEST_F(MinMaxE2eTest, StoredSetupFindsTheOptimumWithEachMethod) {
  struct Case {
    std::string equations, objective;
    bool maximize;
    int16_t method;
    std::vector<Bound> bounds;
    std::vector<std::pair<std::string, long double>> expected;
    long double tolerance;
  };
  const std::vector<Case> cases = {
      {"A = w*(10 - w)", "A", true, 1, {{"w", 0, 10}}, {{"A", 25}, {"w", 5}}, 1E-3},
      {"A = w*(10 - w)", "A", true, 2, {{"w", 0, 10}}, {{"A", 25}, {"w", 5}}, 1E-3},
      {"S = (a - 1)^2 + 2*(b - 2)^2 + a*b", "S", false, 1, {{"a", -5, 5}, {"b", -5, 5}},
       {{"S", 1}, {"a", 0}, {"b", 2}}, 2E-3},
      {"S = (a - 1)^2 + 2*(b - 2)^2 + a*b", "S", false, 2, {{"a", -5, 5}, {"b", -5, 5}},
       {{"S", 1}, {"a", 0}, {"b", 2}}, 2E-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.equations + " method " + std::to_string(c.method));
    const Outcome run = Optimise(c.equations, c.objective, c.maximize, c.method, c.bounds);
    ASSERT_EQ(run.status, 0) << run.output;
    for (const auto& [name, value] : c.expected) EXPECT_NEAR(Value(run.output, name), value, c.tolerance);
    ResetMinMaxSetup();
  }
}

// A bound whose evaluation fails is no optimum: the search goes on between
// the bounds and says which one it left out.
TEST_F(MinMaxE2eTest, ABoundThatCannotBeSolvedIsLeftOutWithAWarning) {
  const struct {
    const char* equations;
    const char* warning;
  } cases[] = {
      {"A = w*(10 - w) + 0*sqrt(9.9 - w)",
       "warning: The upper bound of w (10) could not be solved; the optimum was sought without it.\n"},
      {"A = w*(10 - w) + 0*sqrt(w - 0.1)",
       "warning: The lower bound of w (0) could not be solved; the optimum was sought without it.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.equations);
    const Outcome run = Optimise(c.equations, "A", true, 2, {{"w", 0, 10}});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NEAR(Value(run.output, "A"), 25, 1E-3);
    EXPECT_NEAR(Value(run.output, "w"), 5, 1E-3);
    EXPECT_NE(run.output.find(c.warning), std::string::npos) << run.output;
    ResetMinMaxSetup();
  }
}

// y and z have real values only from w = 1.75 on. A search that stops at a
// point it cannot solve shows the best point it found, solved on its own,
// beside the failure; without one, the failure alone.
TEST_F(MinMaxE2eTest, AFailedSearchShowsTheBestPointFoundOrOnlyTheFailure) {
  const std::string equations = "A = -(w - 3)^2 + 0*y\ny + z = 3\ny*z = 4 - w";
  const std::string failure =
      "error 57: The problem failed to converge in the allowable number of iterations.\n"
      "equation at line 3: y*z = 4 - w\n";
  Outcome run = Optimise(equations, "A", true, 2, {{"w", 0, 10}});
  EXPECT_EQ(run.status, 1);
  EXPECT_NEAR(Value(run.output, "w"), 10, 1E-12) << run.output;
  EXPECT_NEAR(Value(run.output, "A"), -49, 1E-9) << run.output;
  EXPECT_NEAR(Value(run.output, "y") * Value(run.output, "z"), -6, 1E-6) << run.output;
  EXPECT_EQ(run.output.substr(run.output.size() - std::min(run.output.size(), failure.size())), failure)
      << run.output;

  ResetMinMaxSetup();
  run = Optimise(equations, "A", true, 2, {{"w", 0, 1}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, failure);
}

// Neither a short step on the way nor a first line search that ends on the
// optimum stops a search short of it or as a failure.
TEST_F(MinMaxE2eTest, SearchesEndAtTheOptimum) {
  // A peak steeper on one side than on the other: from 9500 a short
  // parabolic step came while the optimum was still 100 away.
  Outcome run = Optimise(kSkewedPeak, "COP", true, 2, {{"P", 7500, 13000, 9500}});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NEAR(Value(run.output, "P"), 8772, 2);
  EXPECT_NEAR(Value(run.output, "COP"), 4 - 1E-4L * (1692 + 8772), 1E-7);

  // From the guesses 1 and 1 the first line search ends where the gradient is 0.
  ResetMinMaxSetup();
  run = Optimise("z = x^2 + y^2", "z", false, 2, {{"x", -5, 5}, {"y", -5, 5}});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NEAR(Value(run.output, "z"), 0, 1E-9);
  EXPECT_NEAR(Value(run.output, "x"), 0, 1E-4);
  EXPECT_NEAR(Value(run.output, "y"), 0, 1E-4);
}

// Nobody can be asked whether to go on past the call limit: the best point
// reached is shown with the reason, never as an optimum.
TEST_F(MinMaxE2eTest, TheCallLimitIsAnErrorBesideTheBestPointReached) {
  for (int16_t method : {1, 2}) {
    SCOPED_TRACE(method);
    ResetMinMaxSetup();
    MinMaxSetup.MaxIterations = 6;
    const Outcome run = Optimise(kSkewedPeak, "COP", true, method, {{"P", 7500, 13000, 9500}});
    EXPECT_EQ(run.status, 1);
    const std::string error = "error " + std::to_string(kErrMinMaxCallLimit) +
                              ": The optimum was not reached within 6 function calls.  The values "
                              "are those of the best point found.\n";
    ASSERT_GE(run.output.size(), error.size()) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - error.size()), error) << run.output;
    const long double p = Value(run.output, "P");
    EXPECT_NEAR(Value(run.output, "COP"), 4 - 1E-4L * (2862864 / (p - 7080) + p), 1E-9L);
    EXPECT_FALSE(p > 8770 && p < 8774) << run.output;
  }
}

TEST_F(MinMaxE2eTest, RefusalsPrintTheirMessages) {
  Outcome run = Optimise("A = w*(10 - w)", "A", true, 2, {{"w", -InfiniteValue, 10}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "error 240: " + GetMessageText(kMsgSetBounds) + "\n");

  ResetMinMaxSetup();
  run = Optimise("p = 4\nq = p + 1", "q", false, 2, {});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output,
            "error 385: The number of degrees of freedom is 0.  Optimization is not possible.\n");
}

}  // namespace
}  // namespace kyv::testing
