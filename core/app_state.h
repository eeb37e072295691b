// Process-wide state of the application core that the engine reads.
#pragma once

#include <string>
#include <vector>

namespace kyv {

struct TAppState {
  // The folder of the executable, where the program's data files live.
  std::string ProgramDir;
  // The program folder can be written (Store buttons and folder settings need it).
  bool FolderWritable = true;
  // The user's abbreviated language name from the locale ("ENU", "FRA", ...).
  std::string LanguageName;
  // The program is exiting: the reset then also disposes what libraries brought.
  bool ExitingFlag = false;
  // The lines of "KYV.DIR": the default file folder, the additional
  // user-library folder and the default macro folder.
  std::vector<std::string> FolderSettings{"", "", ""};
  // The model has no unsaved changes.
  bool ModelSaved = true;
  // A dialog is open that the main window's key handling must leave alone.
  bool DialogOpen = false;
  // The screen resolution that sizes fonts and plots (the platform layer sets it).
  int ScreenPixelsPerInch = 96;
};

extern TAppState AppState;

}  // namespace kyv
