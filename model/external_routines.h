#pragma once
// The functions of the user's external routine libraries, found by name when
// equations are compiled and by number when they are evaluated.

#include <cstdint>
#include <string>
#include <vector>

namespace kyv {

struct TExternalFunctionRecord {
  std::string Name;                 // as the library exports it (at most 30 characters)
  int32_t Number = 0;               // what compiled calls name it by
};

struct TExternalRoutineState {
  std::vector<TExternalFunctionRecord> ExternalFunctionList;
};

extern TExternalRoutineState ExternalRoutines;

}  // namespace kyv
