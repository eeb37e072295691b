// The state of the compiler that lives from compile to compile and that the
// rest of the program reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/equation_record.h"

namespace kyv {

struct TCompileState {
  // Mode flags.
  bool CheckMode = false;           // compile without solving
  bool CheckOnlyCompile = false;
  bool EquationsCompiled = false;   // the text is compiled without error
  bool SolutionAvailable = false;
  bool LibraryLoading = false;      // an equation library is being compiled
  bool IncludeFileActive = false;   // statements come from an included file or a library
  bool DiagramUpdateMode = false;
  bool TableRunCompile = false;
  bool FormattingOnly = false;      // compiling an equation only to display it
  // Compiling an equation of its own (the curve fit's typed equation): it is
  // kept in StandaloneEquation, not in the unit's equations, so that its
  // variables are no unknowns of the model.
  bool CompileStandalone = false;
  bool MainEquationsSeen = false;
  // The string variables whose text a model file opened solved did not keep
  // (their solve computed it): the names, "" when none. Such a model opens
  // unsolved, its other values those the file was solved with: a save of its
  // solution writes those strings empty, as the Solution window shows them.
  // A solve or a changed input ends it, as it ends a solution.
  std::string StringsNotKept;

  int32_t CurrentModuleNumber = 0;  // the unit being compiled, 0 outside a module
  int32_t CurrentRoutineIndex = 0;  // the routine whose body is compiled, 0 outside

  // The statement being compiled: offsets in the Equations text, and its line.
  int32_t StatementStart = 0;
  int32_t StatementEnd = 0;
  int32_t CurrentLineNumber = 0;

  // Tick counts (ms) at the start and the end of the last compile.
  uint32_t CompileStartTime = 0;
  uint32_t CompileEndTime = 0;

  // The record being compiled (owned by its chain).
  TEquationRecord* CurrentEquation = nullptr;
  // The records a unit had before it is compiled again: a record whose text
  // is unchanged is taken over instead of compiled. The compile driver moves
  // the unit's chain here and disposes what is left at the end.
  EquationPtr ReusableEquations;
  // Call records of user Function calls that have not met their code 208 yet.
  CallChain PendingCalls;
  // The record of the last compile for display only; the typesetter takes it.
  EquationPtr FormattedEquation;
  // The record of the last stand-alone compile; its user takes it.
  EquationPtr StandaloneEquation;
};

extern TCompileState Compile;

}  // namespace kyv
