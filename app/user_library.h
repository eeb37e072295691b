// The user library: the USERLIB folder below the program folder and the
// additional library folder, scanned at start-up as "LibraryManager.txt"
// says, and single files loaded by the Load Library command or an $INCLUDE.
// Native code (.DLF, .DLP, .FDL, .DLL) is opened only from those folders or
// from a file the user agreed to load.
#pragma once

#include <string>
#include <vector>

namespace kyv {

inline constexpr int32_t kNameListCapacity = 5001;

// One line of "LibraryManager.txt": a file and whether it loads at start-up.
struct TManagerEntry {
  std::string Path;
  bool Load = true;
  bool Seen = false;
};

struct TUserLibraryState {
  std::vector<TManagerEntry> Manager;
  bool HasManager = false;
  std::vector<std::string> FoundTextbookFiles;
  std::string TextbookFile;
  // Equation libraries compiled in this run, by full path.
  std::vector<std::string> LoadedLibraryFiles;
  // Equation libraries that defined two or more routines and units: the
  // full path, then the character 1 and the help file when there is one.
  std::vector<std::string> LibraryFileList;
  // The help files of library and external routines, sorted: one item each
  // in the Help menu's "Help for External Libraries".
  std::vector<std::string> LibraryHelpList;
};

extern TUserLibraryState UserLibrary;

// Scans the user library at start-up (nothing while Ctrl is held).
void ReadExternals();

// Loads one file by its extension: a shared object's routines, or an
// equation library compiled into library routines.
void LoadLibraryFile(const std::string& path, bool fromInclude);

// Fills LibraryHelpList from the library routines and the external
// routines whose help file is known.
void BuildLibraryHelpList();
// A help file's menu caption: its name without folder, cut before ".HLP"
// or ".HTM".
std::string LibraryHelpCaption(const std::string& helpFile);

// Closes the shared objects and forgets their routines.
void FreeExternalRoutines();

// What the Auto Load choice changes once "LibraryManager.txt" was written
// again: a file marked N is unloaded at once (its equation routines stop
// being library routines, for the purge; its native routines are closed;
// its entry in LibraryFileList gets a "~" at its end), and what is marked Y
// but not loaded is left for the caller to load.
struct TAutoLoadChange {
  std::vector<std::string> Load;  // library files, in the list's order
  std::string Textbook;           // a textbook marked Y that the menu lacks
  bool TextbookOff = false;       // the menu's textbook was marked N
  bool Unloaded = false;
};
TAutoLoadChange ApplyLibraryManager(const std::string& menuTextbook);

// Whether native code may be loaded from `path`: from the user-library
// folders, or from a file the user agreed to (asked once, then remembered).
// A refusal leaves message 676 pending.
bool MayLoadNativeCode(const std::string& path);

}  // namespace kyv
