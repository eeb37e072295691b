// Runs the built kyv-solve on models that use the built-in functions and
// checks the values and messages it prints.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

struct Outcome {
  std::string output;
  int status;
};

class KyvSolveFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kyv-e2e-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Solves the model text and returns what kyv-solve printed.
  Outcome Solve(const std::string& model) {
    const std::filesystem::path file = dir_ / "model.txt";
    std::ofstream(file, std::ios::binary) << model;
    const std::string command = std::string(KYV_SOLVE) + " " + file.string() + " 2>&1";
    Outcome run{{}, -1};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  std::filesystem::path dir_;
};

// name -> value of the lines "name<TAB>value<TAB>units".
std::map<std::string, long double> Values(const std::string& output) {
  std::map<std::string, long double> values;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    values[line.substr(0, tab)] = std::strtold(line.c_str() + tab + 1, nullptr);
  }
  return values;
}

TEST_F(KyvSolveFunctions, ModelOfBuiltInFunctionsSolves) {
  Outcome run = Solve(
      "a = ERF(1)\n"
      "b = BESSEL_I0(2)\n"
      "c = BESSEL_J1(1)\n"
      "d = ARCSINH(1)\n"
      "e = STRINGVAL(' 4.25 ')\n"
      "f = AVERAGE(2, 4, 9)\n"
      "g = IF(3, 3, 1, 2, 3)\n"
      "h = MOD(7.5, 2)\n"
      "p = (-3)^3\n"
      "q = (-3)^(-2)\n"
      "r = 0^0\n"
      "w^2 = 16 + SIN(30)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::map<std::string, long double> want = {{"a", 0.842701}, {"b", 2.27959}, {"c", 0.440051},
                                                   {"d", 0.881374}, {"e", 4.25},    {"f", 5},
                                                   {"g", 2},        {"h", 1.5},     {"p", -27},
                                                   {"q", 0.111111}, {"r", 1},       {"w", 4.06202}};
  const auto got = Values(run.output);
  ASSERT_EQ(got.size(), want.size()) << run.output;
  for (const auto& [name, value] : want) {
    ASSERT_EQ(got.count(name), 1u) << name << " missing from\n" << run.output;
    EXPECT_NEAR(static_cast<double>(got.at(name)), static_cast<double>(value),
                std::fabs(static_cast<double>(value)) * 1E-5)
        << name;
  }
}

TEST_F(KyvSolveFunctions, EvaluationErrorsPrintTheirMessages) {
  struct Case {
    const char* model;
    const char* output;
  } cases[] = {
      {"y = (-3)^0.5\n",
       "error 5: This equation attempts to raise a negative number to a non-integer power.\n"},
      {"y = 7/0\n", "error 4: Evaluation of this equation resulted in division by zero.\n"},
      {"y = ARCCOSH(0.5)\n", "error 329: Arccosh argument is out of range.\n"},
      {"y = EXP(20000)\n", "error 323: This number is too large for KYV to handle!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    Outcome run = Solve(c.model);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, c.output);
  }
}

}  // namespace
