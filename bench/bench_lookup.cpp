// Cost of one lookup-file call at run time as the table grows:
// INTERPOLATE1 bisects its column (no worse than linear in the rows), and
// INTERPOLATE2D sorts the rows by distance (R log R) before its fixed solve
// through the 64 nearest points. A CSV file opened as a Lookup table and
// written back costs time linear in its cells, whether they stand on one
// line or on a line each.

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
#include "tables/lookup_table_files.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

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

void LookupCsvRoundTrip(benchmark::State& state, bool oneLine) {
  const int cells = static_cast<int>(state.range(0));
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("kyv-bench-csv-" + std::to_string(getpid()) + "-" + std::to_string(cells) + ".csv"))
                               .string();
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < cells; ++i) out << i % 97 << (oneLine ? "," : ",\r\n");
  }
  std::size_t written = 0;
  for (auto _ : state) {
    kyv::Tables = kyv::TTableState{};
    if (kyv::OpenLookupTableFile(path) != 0 || !kyv::Tables.Display(kyv::tkLookup).Shown) {
      state.SkipWithError("the file was not read");
      break;
    }
    written = kyv::LookupTableText(*kyv::Tables.Display(kyv::tkLookup).Shown, true).size();
    benchmark::DoNotOptimize(written);
  }
  state.SetComplexityN(cells);
  kyv::Tables = kyv::TTableState{};
  std::filesystem::remove(path);
}

// Writing a table of three columns, the last one empty: an empty cell costs
// what a filled one does.
void BM_LookupTextWithAnEmptyColumn(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  kyv::Tables = kyv::TTableState{};
  if (!kyv::NewTable(kyv::tkLookup, rows, 3, "Bench")) {
    state.SkipWithError("no table");
    return;
  }
  kyv::TTableEntry& table = *kyv::Tables.Display(kyv::tkLookup).Shown;
  for (int r = 0; r < rows; ++r) {
    table.Columns[0]->Values[r] = r;
    table.Columns[1]->Values[r] = r * 0.5L;
  }
  for (auto _ : state) benchmark::DoNotOptimize(kyv::LookupTableText(table, false).size());
  state.SetComplexityN(rows);
  kyv::Tables = kyv::TTableState{};
}

void BM_LookupCsvOneLine(benchmark::State& state) { LookupCsvRoundTrip(state, true); }
void BM_LookupCsvLineEach(benchmark::State& state) { LookupCsvRoundTrip(state, false); }

BENCHMARK(BM_LookupTextWithAnEmptyColumn)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupCsvOneLine)
    ->Arg(4096)
    ->Arg(16384)
    ->Arg(32767)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupCsvLineEach)
    ->Arg(16384)
    ->Arg(131072)
    ->Arg(524288)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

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
