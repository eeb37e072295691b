// Cost of compiling equations full of function calls whose arguments the
// compiler resolves: unit conversions, SUM expanded term by term, property
// calls with their substance objects and plain built-in calls. The time per
// equation should not grow with the number of equations.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "compiler/compile_driver.h"
#include "compiler/equation_document.h"
#include "core/app_state.h"
#include "core/builtin_functions.h"
#include "core/errors.h"
#include "core/property_tables.h"
#include "core/startup_state.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "solver/units.h"

namespace {

std::string Model(int equations) {
  std::string text = "F$ = 'R134a'\r\nx[1] = 1\r\nx[2] = 2\r\nx[3] = 3\r\n";
  for (int i = 1; i <= equations; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 3) {
      case 0:
        text += "a" + n + " = 3*CONVERT(in, cm) + SUM(x[j]*" + n + ", j=1,3)\r\n";
        break;
      case 1:
        text += "h" + n + " = Enthalpy(F$, T=25 + " + n + ", P=100) + MolarMass(F$)\r\n";
        break;
      default:
        text += "b" + n + " = sin(" + n + ") + MAX(x[1..3]) + CONVERTTEMP(C, F, " + n + ")\r\n";
        break;
    }
  }
  return text;
}

void BM_CompileFunctionCalls(benchmark::State& state) {
  if (kyv::BuiltInFunctions.BuiltInFunctionTable.empty()) kyv::BuildFunctionTable();
  if (kyv::PropertyTables.FluidTable.empty()) kyv::BuildPropertyTables();
  // The program folder, with "UNITS.TXT", is the parent of the benchmarks' folder.
  kyv::AppState.ProgramDir = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
  kyv::LoadUnitsFile();
  kyv::StartupHooks.ConvertUnits = &kyv::ConvertUnits;
  kyv::TTextEquationDocument document;
  const int equations = static_cast<int>(state.range(0));
  kyv::CreateMainProgramUnit();
  document.SetText(Model(equations));
  kyv::SetEquationDocument(&document);
  kyv::Compile.CheckMode = true;
  for (auto _ : state) {
    state.PauseTiming();
    kyv::ClearUnitVariables(*kyv::Model.MainProgramUnit);
    kyv::DisposeUnitEquations(*kyv::Model.MainProgramUnit);
    kyv::Compile.ReusableEquations.reset();
    state.ResumeTiming();
    kyv::CompileEquations(false, false);
    if (kyv::Err.CalcErrorCode > 0) state.SkipWithError("the generated model did not compile");
  }
  state.SetItemsProcessed(state.iterations() * equations);
  state.SetComplexityN(equations);
  kyv::SetEquationDocument(nullptr);
}

}  // namespace

BENCHMARK(BM_CompileFunctionCalls)->Arg(100)->Arg(1000)->Arg(5000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
