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
