// Cost of one lookup-file call at run time as the table grows:
// INTERPOLATE1 bisects its column (no worse than linear in the rows), and
// INTERPOLATE2D sorts the rows by distance (R log R) before its fixed solve
// through the 64 nearest points.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "compiler/compile_driver.h"
#include "compiler/equation_document.h"
#include "core/builtin_functions.h"
#include "core/errors.h"
#include "model/compile_state.h"
#include "model/lookup_files.h"
#include "model/program_units.h"
#include "solver/solver_services.h"

namespace {

// R rows of x ascending, y scattered over [0, 1) and z = x + y^2.
std::string WriteTable(int rows) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("kyv-bench-lookup-" + std::to_string(getpid()) + "-" +
                             std::to_string(rows) + ".txt"))
                               .string();
  std::ofstream out(path, std::ios::binary);
  out << rows << " -3\nA3 x\nA3 y\nA3 z\n";
  unsigned seed = 12345;
  char line[96];
  for (int i = 0; i < rows; ++i) {
    seed = seed * 1103515245u + 12345u;
    const double x = static_cast<double>(i) / rows;
    const double y = static_cast<double>((seed >> 8) % 100000) / 100000;
    std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", x, y, x + y * y);
    out << line;
  }
  return path;
}

void EvaluateLookupCall(benchmark::State& state, const char* call) {
  const int rows = static_cast<int>(state.range(0));
  const std::string path = WriteTable(rows);
  kyv::BuildFunctionTable();
  kyv::LookupFiles = kyv::TLookupFileState{};
  kyv::CreateMainProgramUnit();
  kyv::TTextEquationDocument document;
  std::string text = call;
  text.replace(text.find("FILE"), 4, path);
  document.SetText(text + "\r\n");
  kyv::SetEquationDocument(&document);
  kyv::Compile.CheckMode = true;
  kyv::CompileEquations(false, false);
  kyv::TEquationRecord* equation = kyv::Model.MainProgramUnit->FirstEquation.get();
  if (kyv::Err.CalcErrorCode != 0 || !equation) {
    state.SkipWithError("the lookup call did not compile");
  } else {
    for (auto _ : state) {
      benchmark::DoNotOptimize(kyv::EvaluateEquation(*equation));
      if (kyv::Err.CalcErrorCode > 0) {
        state.SkipWithError("the lookup call failed");
        break;
      }
    }
  }
  state.SetComplexityN(rows);
  kyv::SetEquationDocument(nullptr);
  kyv::LookupFiles = kyv::TLookupFileState{};
  std::filesystem::remove(path);
}

void BM_Interpolate1(benchmark::State& state) {
  EvaluateLookupCall(state, "a = INTERPOLATE1('FILE', 'z', 'x', x=0.61803)");
}
void BM_Interpolate2D(benchmark::State& state) {
  EvaluateLookupCall(state, "b = INTERPOLATE2D('FILE', 'x', 'y', 'z', x=0.61803, y=0.41421)");
}

BENCHMARK(BM_Interpolate1)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Interpolate2D)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
