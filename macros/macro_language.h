// The macro language: one line is one command. `ExecuteMacroCommand` tries the
// commands in a fixed order until one takes the line; `RunMacro` feeds it the
// lines of a macro and writes the macro log. Commands reach the program
// through `TMacroHost`, which the program installs and tests fake.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kyv {

// What the commands need of the program. Each call reports its own failure
// through the pending error (`Err.CalcErrorCode`); the file calls also say
// whether the file was read or written, so that a failure whose report
// went only to a message box still stops the macro.
class TMacroHost {
 public:
  virtual ~TMacroHost() = default;
  // True when the file is found (in the working folder or the library path).
  virtual bool FileExists(const std::string& name) = 0;
  virtual bool OpenModel(const std::string& name) = 0;
  virtual void NewModel() = 0;
  virtual bool SaveModel(const std::string& name) = 0;
  // Length of the Equations text, in characters.
  virtual int32_t EquationsLength() = 0;
  virtual void AppendEquationsLineBreak() = 0;
  // Merges the file's equations at `caret` (0-based) of the Equations text.
  virtual bool MergeModel(const std::string& name, int32_t caret) = 0;
  virtual void LoadLibrary(const std::string& name) = 0;
  // The unit system was changed by a line: what the equations mean changed.
  virtual void UnitSystemChanged() {}
  // The file name of the current model, "" when untitled.
  virtual std::string ModelFileName() = 0;
  virtual void Solve() = 0;
  virtual void CheckEquations() = 0;
  virtual void UpdateGuesses() = 0;
  virtual void ResetGuesses() = 0;
  virtual void Quit() = 0;
  // Compiles the equations, so that their variables can be named (MINIMIZE
  // and MAXIMIZE look theirs up); a compile error is left pending.
  virtual void CompileForNames() {}
  virtual bool VariableExists(const std::string& name) = 0;
  // Runs the Min/Max command with the line's choices in place of its dialog's.
  virtual void RunMinMax(bool maximise, const std::string& objective,
                         const std::vector<std::string>& independents) = 0;
};

// The host the commands call; null runs every command as not available.
extern TMacroHost* MacroHost;

// The independent variables a MINIMIZE or MAXIMIZE line may name.
inline constexpr std::size_t kMaxMinMaxIndependents = 10;

// The flags of a macro run.
struct TMacroRunState {
  bool FromWindow = false;  // lines come from the Macro window
  bool Running = false;     // a run is under way; a second one is refused
  std::string FileName;     // the file of the macro shown in the Macro window
  std::string PlayingFile;  // the file a run plays; "" while the Macro window's lines play
  // %%n in a line stands for entry n; set only by callers that pass arguments.
  std::vector<std::string> Arguments;
  bool HasArguments = false;
  // The complex mode the run found, the program's and the main program's:
  // each model it opens starts in it, whatever a $COMPLEX of the model
  // before switched.
  uint8_t ComplexModeFound = 0;
  uint8_t UnitComplexModeFound = 0;
  // The warning that no log could be written was given: once a program run.
  bool NoLogWarned = false;
};

extern TMacroRunState MacroRun;

// Runs one macro line; the outcome stays in Err.CalcErrorCode, which it does
// not clear first.
void ExecuteMacroCommand(const std::string& line);

// A composed problem text: stops a window play with it, else a log line.
void MacroMessage(const std::string& text);

// ---- The log -------------------------------------------------------------

// The open macro log; writes while none is open are dropped. The log is
// written in UTF-8, so that it names every file as the user wrote it.
void MacroLogWrite(const std::string& line);

// A line on what the running command's result misses (the variables a
// limit holds, the equations off their tolerance): written to the log and
// kept, for an automation client that has no log to read.
void MacroOutcomeWrite(const std::string& line);
// The outcome lines of the command ExecuteMacroCommand ran last.
const std::vector<std::string>& LastMacroOutcome();

// ---- Lines and runs -------------------------------------------------------

// Cuts the next item off a macro line's `rest` (the rule of
// SplitFirstToken), whole however long: a file name cut at its 255th
// character names another file.
void SplitMacroItem(std::string& rest, std::string& item);

// Cuts the file item off `rest`: a name in quote marks is the text between
// them, blanks and all, with a doubled quote mark read as one (the form
// RecordedFileItem writes); any other name runs to the next blank, "=" or
// list separator, brackets and all. A quote mark that does not close, or
// text right after the closing one, leaves 343 pending and gives false.
bool TakeMacroFileItem(std::string& rest, std::string& name);
// True when nothing but blanks follows a file item; otherwise 930 is left
// pending (naming `name` and what follows it) and nothing may be touched.
bool NothingAfterFileItem(const std::string& name, const std::string& rest);

// Blanks a "//" line and substitutes arguments; the line stays whole.
std::string PrepareMacroLine(std::string line);

// The lines of a macro file, decoded as a text model is (UTF-8 with or
// without its byte-order mark, else Windows-1252); `warning` gets what the
// reading found to say (characters read as "?", stray bytes in UTF-8), else
// it is emptied. False when the file cannot be read.
bool ReadMacroFileLines(const std::string& path, std::vector<std::string>& lines,
                        std::string& warning);

// Where a run takes its lines and how it reports; the program fills the
// parts that need windows.
struct TMacroRunHooks {
  // The folders where the log may be written, tried in order.
  std::vector<std::string> LogFolders;
  // The current date and time as the log shows it.
  std::function<std::string()> Now;
  // Lets the application handle pending events between lines.
  std::function<void()> ProcessEvents;
  // Warns once that no log could be written.
  std::function<void(const std::string& text)> WarnNoLog;
};

extern TMacroRunHooks MacroRunHooks;

inline constexpr const char* kMacroLogName = "KYVMacro.log";
inline constexpr const char* kMacroWindowName = "MACROWINDOW";

// The outcome of a run: the exit code of a headless run.
enum class TMacroRunResult { Completed = 0, Stopped = 1, Unreadable = 2, Refused = 3 };

// What a play of the Macro window's lines needs of the window: its lines,
// and the line that failed selected, with the error shown.
struct TMacroWindowPlay {
  std::function<std::vector<std::string>()> Lines;
  std::function<void(int32_t line)> SelectLine;
  std::function<void(const std::string& text)> ShowError;
};

// Runs a macro file, or for "MACROWINDOW" the lines the window gives.
TMacroRunResult RunMacro(const std::string& name, const TMacroWindowPlay& window = {});

// The path of the log the last run wrote, "" when none.
const std::string& LastMacroLogPath();

}  // namespace kyv
