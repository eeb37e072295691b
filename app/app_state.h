#pragma once
// Process-wide state of the application core that the engine reads.

#include <string>

namespace kyv {

struct TAppState {
  // The folder of the executable, where the program's data files live.
  std::string ProgramDir;
  // The program folder can be written (Store buttons and folder settings need it).
  bool FolderWritable = true;
};

extern TAppState AppState;

}  // namespace kyv
