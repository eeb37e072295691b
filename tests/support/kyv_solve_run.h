#pragma once
// Runs the built kyv-solve on model text written into a fresh folder and
// returns what it printed and its exit status; shared by the end-to-end
// tests of the command-line tool.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace kyv::testing {

struct Outcome {
  std::string output;
  int status;
};

// Runs a shell command and collects its standard output.
inline Outcome RunCommand(const std::string& command) {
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

class KyvSolveModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kyv-e2e-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Solves (or with "--check " checks) the model text; returns what kyv-solve printed.
  Outcome Run(const std::string& model, const std::string& options = "") {
    const std::filesystem::path file = dir_ / "model.txt";
    std::ofstream(file, std::ios::binary) << model;
    return RunCommand(std::string(KYV_SOLVE) + " " + options + file.string() + " 2>&1");
  }
  Outcome Solve(const std::string& model) { return Run(model); }

  std::filesystem::path dir_;
};

// name -> value of the lines "name<TAB>value<TAB>units".
inline std::map<std::string, long double> Values(const std::string& output) {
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

}  // namespace kyv::testing
