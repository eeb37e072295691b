// The compile of the whole Equations text: resets the compile state, reads
// the text statement by statement, runs the checks that need the whole text,
// reports the first error, and ends in the count report (Check) or the solve.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kyv {

// What directives ask to be done after the solve.
struct TCompileRequests {
  // "$Include " + file name, with its line number.
  std::vector<std::pair<std::string, int32_t>> IncludeList;
  std::vector<std::string> ExportRequests;
  bool SaveLookupRequested = false;
  std::vector<std::pair<std::string, int32_t>> SaveLookupRequests;
  std::string IntegralTableRequest;
  // The count report of the last Check, as it was shown.
  std::string LastCheckReport;
};

extern TCompileRequests CompileRequests;

// Steps of the solver and the windows that the compile runs at its fixed
// places. An unset step is skipped.
struct TCompileSteps {
  // Prepares the Integral table before solving.
  void (*SetUpIntegralTable)() = nullptr;
  // Shows and hides the compile progress window.
  void (*ShowProgressWindow)(bool show) = nullptr;
  // Shows the Debug window after a Module's equations and variables differ in number.
  void (*ShowDebugWindow)() = nullptr;
  // The solver's part, installed at engine start-up: blocks every
  // program unit for the Debug window, gives the integration variables their
  // slots for the count report, and solves the compiled model.
  void (*BlockUnits)() = nullptr;
  int32_t (*CountIntegrationSlots)(int32_t& slotCount) = nullptr;
  void (*SolveModel)() = nullptr;
};

extern TCompileSteps CompileSteps;

// Compiles the Equations text. In check mode with showReport it ends with
// the count report; otherwise it solves (withIntegralTable: the Integral
// table is prepared first).
void CompileEquations(bool showReport, bool withIntegralTable);

// Compiles in check mode unless the text is already compiled without error.
// numberTableVariables: the Parametric table's variables count as variables
// of the model.
void CheckEquations(bool numberTableVariables);

// Reports the pending error at the statement being compiled.
void ReportCompileError();

// Runs before a compile: drops what the last compile made.
void DiscardCompiledEquations();

// With "Display uniform case for variable names" on, writes a variable's
// stored spelling where the text names it (model/variables.h); nothing
// before the first compile.
void RespellVariableName(std::string_view storedName, int32_t textPosition);

}  // namespace kyv
