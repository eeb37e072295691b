// The state of one run of the program that the main window keeps and the
// engine reads: the busy state shared by every command, how the program was
// started, the current model's file name, and the per-installation files of
// the program folder ("KYV.DIR", "KYV.FNL", "KYV.NWM"). Also the seams
// through which later subsystems (model files, macros, the user library)
// join start-up, exit and the rescue after a fatal error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kyv {

struct TSessionState {
  // A command is running. One flag for every command, whatever started it
  // (menu, tool bar, macro, automation, timer): while it is set another
  // command is refused. Only the command that set it clears it.
  bool Calculating = false;
  // "/HIDE": nobody watches, so no splash, compile or progress windows.
  bool HiddenMode = false;
  bool DDECommandActive = false;
  bool DDEBusy = false;
  // The exit command has begun the tear-down.
  bool ClosingDown = false;
  // From the main window's creation to the end of start-up: the automation
  // channel already listens; a command waits for the end of start-up, and
  // one that comes while the About box waits for its user is refused.
  bool StartingUp = false;
  std::string CommandLineMacroFile;
  // Full path of the current model; empty while it is untitled.
  std::string ModelFileName;
  std::string AutoSaveCopyName;
  // Recent model files, oldest first.
  std::vector<std::string> RecentFiles;
  // The main window's size and place as the window layer encodes them (one
  // line of text), kept in "KYV.WIN" between runs; empty when unknown.
  std::string MainWindowPlace;
  // The help file chosen for the user's language.
  std::string HelpFile;
  // What KeepUnsavedModel said during another program's command, for the
  // command's reply to carry.
  std::vector<std::string> KeptModelNotes;
  // Counts the models made (New, Open): a command that changed it replaced
  // the model the user saw.
  uint64_t ModelsMade = 0;
};

extern TSessionState Session;

// Holds the busy state for one command. A command that finds it taken does
// nothing: Acquired() is false and nothing is released at the end.
class TBusyScope {
 public:
  TBusyScope();
  ~TBusyScope();
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;
  bool Acquired() const { return acquired_; }

 private:
  bool acquired_ = false;
};

// Services of later subsystems; each is set by the subsystem that provides
// it, and an unset one is skipped (or, for the rescue, reported as missing).
struct TSessionHooks {
  // Writes the current model to a file; false when it could not be written.
  bool (*SaveModelFile)(const std::string& path, bool olderFormat, bool purge,
                        bool noBackup) = nullptr;
  // Runs a macro file and, with endProgram, ends the program afterwards.
  void (*RunMacro)(const std::string& path, bool endProgram) = nullptr;
  // Loads the user library while the splash box shows.
  void (*LoadUserLibrary)() = nullptr;
  // Asks whether the current model may be replaced or dropped; false: Cancel.
  bool (*CanClear)() = nullptr;
};

extern TSessionHooks SessionHooks;

// ---- Command line -------------------------------------------------------------

struct TCommandLine {
  std::string FirstArgument;
  bool IsMacro = false;       // the extension's first four characters are ".EMF"
  bool Hide = false;          // the first argument is "/HIDE" in any case
  bool Multiple = false;      // some argument holds "/MULT": copies are not counted
};

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Whether the first argument names a model to open at start-up: the copies
// switch alone ("/MULT") names none.
bool NamesModelFile(const TCommandLine& line);

// ---- Files of the program folder ----------------------------------------------

inline constexpr const char* kFolderSettingsFile = "KYV.DIR";
inline constexpr const char* kRecentFilesFile = "KYV.FNL";
inline constexpr const char* kNoCopyWarningFile = "KYV.NWM";
inline constexpr const char* kWindowPlaceFile = "KYV.WIN";
inline constexpr const char* kHelloModelFile = "HELLO.KYV";
inline constexpr const char* kRescueFileName = "KYVERROR.KYV";

// "KYV.DIR" into AppState.FolderSettings: three empty lines when the file is
// missing or has fewer than two lines.
void ReadFolderSettings();
// "KYV.FNL" into Session.RecentFiles when the folder is writable and the
// preference keeps recent files.
void ReadRecentFiles();
// "KYV.WIN" into Session.MainWindowPlace (its first line; empty when missing).
void ReadWindowPlace();
// At exit: "KYV.FNL" (when recent files are kept), "KYV.DIR" and "KYV.WIN"
// (when the place is known), only into a writable program folder and not
// while a command-line macro runs. Failures are ignored.
void WriteExitFiles();
// "KYV.NWM" holding "N", into a writable program folder; a failure is ignored.
void WriteNoCopyWarningFile();
bool NoCopyWarningFileExists();

// "KYV_FRA.HLP" for a French user when it exists, else "KYV.HLP"; in the
// program folder.
std::string ChooseHelpFile();

// The main window's caption for the current model.
std::string MainCaption();

// ---- Model file names ---------------------------------------------------------

// The extension of a name's file part, upper-cased and cut to four characters
// (".KYV", ".LIB"); "" when the file name has none.
std::string ModelExtension(const std::string& name);
// The name with its file part's extension replaced by ".KYV" (appended when
// it has none).
std::string KyvFileName(const std::string& name);
// The extension (without its dot) a save adds to a path typed without one:
// the spelling of a file already there by that name, else upper case for a
// file part written all in capitals, lower case otherwise.
std::string SuffixInNameCase(const std::string& path, const std::string& ext);
// Whether a model saved under this name keeps its tables and results (a
// ".KYV" or an export file, and an untitled model, which is saved as one),
// rather than its equation text alone.
bool ModelFileHoldsResults(const std::string& name);
// The name Save As proposes: the file part without its extension.
std::string ProposedSaveName(const std::string& name);
// The file type Save As selects for a name: ".KYV" 1, ".LIB" 2, ".XPT" 3,
// ".TXT" 4, anything else 1.
int SaveFilterIndex(const std::string& name);
// The copy of a model kept by autosave or before it is replaced unsaved:
// "~" before its file name, in its folder, as a ".KYV" file whatever the
// model was read from; the n-th (from 2) takes "(n)" before the extension.
std::string AutoSaveCopyPath(const std::string& modelFileName, int32_t n = 1);
// The name the next copy of the model takes: this run's own copy, else the
// first of the names that holds no file, so that a copy the user has not
// yet opened or discarded is never written over.
std::string FreeCopyPath(const std::string& modelFileName);
inline constexpr int32_t kMaxKeptCopies = 99;
// The newest copy of the model that is newer than its file and not this
// run's own; empty when there is none.
std::string NewestKeptCopy(const std::string& modelFileName);
// Deletes the autosave copy when it exists and forgets its name.
void DeleteAutoSaveCopy();
// Names the autosave copy of the model now named so, and returns the name.
// A copy kept under the model's earlier name (before a Save As) is deleted:
// nothing else would ever remove it.
const std::string& NameAutoSaveCopy(const std::string& modelFileName);

// Before a macro, another program or QUIT replaces or ends the model
// without asking (nobody may be there to answer): a model with unsaved
// changes is written as a copy of its own (FreeCopyPath; "~Untitled.KYV",
// "~Untitled(2).KYV", ... for an untitled one, in the first writable of the
// current folder, the home folder and the temporary folder) and kept there
// when the model that replaces it deletes its own. Where it went is said in
// the macro log and on standard error, or, during another program's
// command, in Session.KeptModelNotes for its reply. Returns what was said,
// empty when the model had nothing unsaved.
std::string KeepUnsavedModel();
inline constexpr const char* kUntitledModelName = "Untitled.KYV";

// A model read as the current one: moved to (or added as) the newest recent
// file unless its name has three characters or fewer; the oldest names go
// while the list is longer than the preference keeps.
void NoteOpenedFile(const std::string& name);
// A model saved under a new name: added as the newest unless already listed
// or too short; then at most one oldest name goes when more than six remain.
void NoteSavedAsFile(const std::string& name);

// What replacing the current model must ask first: nothing (Message 0), or
// message 509, 510 or 511 with the MessageArgs set. For 510, ProposedName is
// the ".KYV" name the model is saved under when the user answers Yes.
struct TClearQuestion {
  int32_t Message = 0;
  std::string ProposedName;
};
TClearQuestion ClearQuestion();

// ---- Macro lines of the window commands ----------------------------------------

// "StopCrit  It=250  Time=3600  Res=1.000000E-0006  Var=1.000000E-0009": the
// Tolerances dialog's settings as a recorded macro line.
std::string StopCritMacroLine();

// ---- Rescue after a fatal error -----------------------------------------------

// A process exit code for an internal fault (as sysexits' EX_SOFTWARE).
inline constexpr int kFatalExitCode = 70;

struct TRescueResult {
  bool Saved = false;
  std::string Path;  // where the model was (or would have been) written
  std::string Caption;
  std::string Text;
};

// Saves the current model as "KYVERROR.KYV" in the first writable folder of:
// the current folder, the user's home folder, the temporary folder; and
// composes the box that tells the user what happened and where the model is,
// or that it could not be saved.
TRescueResult RescueModel(int exitCode);

}  // namespace kyv
