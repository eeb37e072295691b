// The functions of the user's external routine libraries, found by name when
// equations are compiled and by number when they are evaluated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kyv {

struct TExternalFunctionRecord {
  std::string Name;                 // as the library exports it (at most 30 characters)
  int32_t Number = 0;               // what compiled calls name it by
  std::string HelpFile;             // .HLP or .HTM beside it, empty when none
  std::string Folder;               // the folder it was loaded from
  std::string FileName;             // the full path of its shared object
  void* Module = nullptr;           // the dlopen handle
  uint8_t OwnsModule = 0;           // this record closes the handle
  void* Entry = nullptr;            // KyvExternalFunction
  int32_t InputCount = 0;
  int32_t OutputCount = 0;
};

struct TExternalProcedureRecord {
  std::string Name;
  int32_t Number = 0;
  std::string HelpFile;
  std::string Folder;
  std::string FileName;
  void* Module = nullptr;
  uint8_t OwnsModule = 0;
  void* Entry = nullptr;            // KyvExternalProcedure, C form
  void* FortranEntry = nullptr;     // KyvFortranProcedure
  uint8_t IsFortran = 0;
  int32_t InputCount = 0;
  int32_t OutputCount = 0;
  // The last call, whose outputs serve the other outputs of one CALL and
  // every later call with the same inputs: its string argument, inputs and
  // outputs (empty until a call succeeded).
  int32_t LastStringIndex = 0;
  int32_t LastOutputCount = -1;  // a call asking for other outputs runs again
  std::vector<double> LastInputs;
  std::vector<double> LastOutputs;
};

struct TExternalRoutineState {
  std::vector<TExternalFunctionRecord> ExternalFunctionList;
  std::vector<TExternalProcedureRecord> ExternalProcedureList;
  int32_t ExternalFunctionCount = 0;
  int32_t ExternalProcedureCount = 0;
  // Shared objects whose routines came from name lists, each once.
  std::vector<std::string> ExternalDllList;
};

extern TExternalRoutineState ExternalRoutines;

}  // namespace kyv
