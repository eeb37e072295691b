// What each automation command means and answers (a macro line, PLAY, RUN,
// SOLVE, QUIT), apart from the socket that carries it.

#include "app/automation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/session.h"
#include "compiler/compile_equation.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/headless_text.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "macros/macro_language.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "results/debug_report.h"
#include "results/solution_text.h"
#include "solver/newton.h"
#include "solver/solve_sequence.h"

namespace kyv {

TAutomationHooks AutomationHooks;

namespace {

constexpr std::size_t kCommandRoom = 255;

std::string TrimBlanks(std::string text, bool leading, bool trailing) {
  if (leading) text.erase(0, text.find_first_not_of(' ') == std::string::npos
                                  ? text.size()
                                  : text.find_first_not_of(' '));
  if (trailing) {
    const std::size_t last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
  }
  return text;
}

bool Failed() { return Err.CalcErrorCode > 0; }

std::vector<std::string> Report;
// A command refused while another runs says why apart from the lines of the
// one it came under, which go on being written after it.
std::vector<std::string> Refusal;
bool LastRefused = false;
std::vector<std::string> Notes;

bool ComplexModeOn() {
  return Options.ComplexMode || (Model.MainProgramUnit && Model.MainProgramUnit->ComplexMode);
}

// A model's $COMPLEX switches the program's mode, which a RUN of another
// model must not find switched: each RUN leaves it as it found it.
class TComplexModeScope {
 public:
  TComplexModeScope() : options_(Options.ComplexMode) {
    if (Model.MainProgramUnit) unit_ = Model.MainProgramUnit->ComplexMode;
  }
  ~TComplexModeScope() {
    Options.ComplexMode = options_;
    if (Model.MainProgramUnit) Model.MainProgramUnit->ComplexMode = unit_;
  }
  TComplexModeScope(const TComplexModeScope&) = delete;
  TComplexModeScope& operator=(const TComplexModeScope&) = delete;

 private:
  uint8_t options_;
  uint8_t unit_ = 0;
};

// The pending message and the equation the window would select for it.
void TellPending() {
  if (!Failed()) return;
  std::string text =
      Err.CalcErrorCode == kErrComposed ? Err.CalcErrorText : GetMessageText(Err.CalcErrorCode);
  // A report made of parts (a Module's counts) has no catalogue text of its
  // own: the text the window showed is said.
  if (text.empty() && LastErrorReport.Code == Err.CalcErrorCode) text = LastErrorReport.Text;
  Report.push_back(WithoutClosingQuestion(text));
  if (LastErrorReport.Code == Err.CalcErrorCode && !ReportedEquationLine().empty())
    Report.push_back(ReportedEquationLine());
}

// The page the window offers with message 54, or after the iteration limit
// the variables a limit held, worded as the macro log words them.
void TellConstrained() {
  const bool iterationLimit = Err.CalcErrorCode == kErrIterationLimit;
  if (!Solver.Constrained && !iterationLimit) return;
  if (Solver.Constrained) Report.push_back(WithoutClosingQuestion(GetMessageText(kErrConstrained)));
  const TConstrainedLines constrained = ConstrainedLines();
  for (const std::string& text : constrained.Variables)
    Report.push_back("Constrained variable: " + text);
  if (iterationLimit)
    for (const std::string& text : HeldVariableLines())
      Report.push_back("Constrained variable: " + text);
  if (Solver.Constrained)
    for (const std::string& text : constrained.Equations)
      Report.push_back("Constrained equation: " + text);
}

std::string Reply(bool ok) { return ok ? kReplyCalcsDone : kReplyError; }

// Sets a flag for the length of a command and gives it back its old value.
class TFlagScope {
 public:
  TFlagScope(bool& flag, bool value) : flag_(flag), old_(flag) { flag_ = value; }
  ~TFlagScope() { flag_ = old_; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& flag_;
  bool old_;
};

// A command is being carried out; a second one that arrives while the first
// lets events through is refused.
bool CommandRunning = false;

}  // namespace

TAutomationCommand ParseAutomationCommand(const std::string& text, TAutomationKind kind) {
  // A command beyond its room is refused whole (ExecuteAutomationCommand):
  // a cut one would run as another command, or save under another name.
  std::string command = text;
  if (kind == TAutomationKind::Request) command = TrimBlanks(UpperCase(command), true, false);
  TAutomationCommand parsed;
  if (!command.empty() && command.front() == '[') {
    parsed.MacroLine = true;
    parsed.Argument = command.size() >= 2 ? command.substr(1, command.size() - 2) : "";
    return parsed;
  }
  const std::size_t blank = command.find(' ');
  parsed.Keyword = command.substr(0, blank);
  parsed.Argument = blank == std::string::npos ? "" : command.substr(blank + 1);
  if (kind == TAutomationKind::Execute) {
    parsed.Keyword = TrimBlanks(parsed.Keyword, true, true);
    parsed.Argument = TrimBlanks(parsed.Argument, true, false);
  }
  return parsed;
}

bool AutomationAnswers(const TAutomationCommand& command) {
  return command.MacroLine || command.Keyword == "PLAY" || command.Keyword == "RUN" ||
         command.Keyword == "SOLVE" || command.Keyword == "QUIT";
}

std::string AutomationSolutionFileName(const std::string& modelFileName) {
  // Only a ".KYV" is cut off, so that the solution never replaces a model
  // kept under another extension. It is looked for in the file's own name:
  // a folder such as "a.kyv.d" stays where it is.
  const std::size_t slash = modelFileName.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t kyv = UpperCase(modelFileName).find(".KYV", nameStart);
  return modelFileName.substr(0, kyv) + ".TXT";
}

std::optional<std::string> ExecuteAutomationCommand(const std::string& text, TAutomationKind kind,
                                                    const std::string& format) {
  const TAutomationCommand command = ParseAutomationCommand(text, kind);
  const auto& hooks = AutomationHooks;
  if (!AutomationAnswers(command)) return std::nullopt;
  if (command.Keyword == "QUIT") {
    // Ends at once, asking nothing, even while the user's own box asks
    // whether to save: what was not saved is kept as a copy first.
    Session.KeptModelNotes.clear();
    KeepUnsavedModel();
    if (hooks.Quit) hooks.Quit();
    return std::nullopt;
  }
  // A refusal changes nothing, and its client is told why as for any Error.
  // A box or dialog of the user's is the reason even where the command that
  // opened it holds the program busy: the user's answer is what it waits for.
  int32_t refusal = 0;
  if (hooks.UserIsAsked && hooks.UserIsAsked())
    refusal = kMsgRefusedWhileAsking;
  else if (CommandRunning || Session.Calculating || Session.DDEBusy)
    refusal = kMsgRefusedWhileBusy;
  else if (hooks.UserIsTyping && hooks.UserIsTyping() != 0)
    refusal = hooks.UserIsTyping();
  else if (command.Keyword == "RUN")
    refusal = ClientModelChangeRefusal();
  else if (TextCharacterCount(text) > kCommandRoom)
    refusal = kMsgClientCommandTooLong;
  if (refusal != 0) {
    Refusal = {refusal == kMsgClientCommandTooLong
                   ? CatalogueTextWith(refusal, std::to_string(TextCharacterCount(text)),
                                       std::to_string(kCommandRoom))
                   : GetMessageText(refusal)};
    LastRefused = true;
    return Reply(false);
  }
  Report.clear();
  Notes.clear();
  Session.KeptModelNotes.clear();
  // A model the command replaced unsaved says where its copy went, first.
  struct TKeptNotesFirst {
    ~TKeptNotesFirst() {
      Notes.insert(Notes.begin(), Session.KeptModelNotes.begin(), Session.KeptModelNotes.end());
      Session.KeptModelNotes.clear();
    }
  } keptNotesFirst;
  TFlagScope running(CommandRunning, true);
  // Changes this command leaves unsaved are its own when the model had none
  // of the user's: the next command may replace them (keeping a copy).
  struct TChangesOwner {
    bool Clients = AppState.ModelSaved || Automation.UnsavedByClient;
    ~TChangesOwner() {
      if (Clients && !AppState.ModelSaved) Automation.UnsavedByClient = true;
    }
  } changesOwner;
  // Whatever was refused meanwhile, the report at the end is this command's.
  LastRefused = false;
  TFlagScope reported(LastRefused, false);
  LastErrorReport = {};

  if (command.MacroLine) {
    // Nobody answers a box for a client: a question would hold the reply and
    // every later command behind it.
    TFlagScope macro(Automation.MacroRunning, true);
    TFlagScope active(Session.DDECommandActive, true);
    ClearError();
    Solver.Constrained = false;
    const bool ok = hooks.ExecuteMacroCommand && hooks.ExecuteMacroCommand(command.Argument);
    // A solve that misses an equation is no more done here than by SOLVE.
    if (Solver.Constrained) Report.push_back(WithoutClosingQuestion(GetMessageText(kErrConstrained)));
    TellPending();
    for (const std::string& line : LastMacroOutcome()) Report.push_back(line);
    return Reply(ok && !Failed() && !Solver.Constrained);
  }

  if (command.Keyword == "PLAY") {
    TFlagScope macro(Automation.MacroRunning, true);
    std::string file = command.Argument;
    if (file.empty() && kind == TAutomationKind::Request) file = format;
    const std::string found = FindFileInLibraryPath(PathFromText(file));
    if (found.empty()) {
      ShowMessageBox(file + " was not found", 0, true);
      Report.push_back(file + " was not found");
      return Reply(false);
    }
    if (!SessionHooks.RunMacro) return Reply(false);
    TFlagScope busy(Session.DDEBusy, true);
    ClearError();
    SessionHooks.RunMacro(found, false);
    TellPending();
    return Reply(!Failed());
  }

  if (command.Keyword == "RUN") {
    const std::string file = kind == TAutomationKind::Request ? TrimBlanks(format, true, true)
                                                               : command.Argument;
    // Nobody answers the box of a missing file either: the client hears of
    // it by its reply, and the program's log says which file.
    TFlagScope macro(Automation.MacroRunning, true);
    const std::string path = PathFromText(file);
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(path, ec)) {
      SetError(kErrFileNotFound, file);
      ShowMessageBox(GetMessageText(kErrFileNotFound), 0, true);
      TellPending();
      return Reply(false);
    }
    ClearError();
    const TComplexModeScope mode;
    KeepUnsavedModel();
    if (!hooks.OpenModel || !hooks.OpenModel(path) || Failed() || !hooks.Solve) {
      TellPending();
      return Reply(false);
    }
    Solver.Constrained = false;
    hooks.Solve();
    if (ComplexModeOn() && !Failed()) Notes.push_back(CatalogueText(kNoteSolvedComplex));
    TellPending();
    TellConstrained();
    const std::string solutionFile = AutomationSolutionFileName(file);
    // Guesses, a last iterate or an earlier model's values are no solution:
    // the file keeps what an earlier RUN wrote.
    if (Failed() || !Compile.SolutionAvailable) {
      Report.push_back(CatalogueTextWith(kMsgSolutionFileNotWritten, solutionFile));
      return Reply(false);
    }
    // A solution that misses an equation is written but not reported done.
    const bool saved = SaveSolution(PathFromText(solutionFile), false);
    TellPending();
    return Reply(!Solver.Constrained && saved);
  }

  // SOLVE
  TFlagScope macro(Automation.MacroRunning, true);
  TFlagScope active(Session.DDECommandActive, true);
  if (!hooks.Solve) return Reply(false);
  Solver.Constrained = false;
  hooks.Solve();
  if (ComplexModeOn() && !Failed()) Notes.push_back(CatalogueText(kNoteSolvedComplex));
  TellPending();
  TellConstrained();
  return Reply(!Failed() && !Solver.Constrained);
}

const std::vector<std::string>& AutomationReport() { return LastRefused ? Refusal : Report; }

// A refused command ran nothing, so the notes of the one before are not its.
const std::vector<std::string>& AutomationNotes() {
  static const std::vector<std::string> none;
  return LastRefused ? none : Notes;
}

std::string AutomationFolder() {
  if (const char* dir = std::getenv("KYV_AUTOMATION_DIR"); dir && *dir) return dir;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    return std::string(runtime) + "/kyv";
  return "/tmp/kyv-" + std::to_string(getuid());
}

std::string AutomationSocketPath(const std::string& folder) { return folder + "/KYV"; }

bool PrepareAutomationFolder(const std::string& folder, std::string& reason) {
  if (folder.empty()) {
    reason = "no folder";
    return false;
  }
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    reason = folder + ": " + std::strerror(errno);
    return false;
  }
  // lstat: a link planted in the folder's place must not lead elsewhere.
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    reason = folder + " is not a folder";
    return false;
  }
  if (info.st_uid != getuid()) {
    reason = folder + " belongs to another user";
    return false;
  }
  if ((info.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0) {
    reason = folder + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool ParseAutomationLine(const std::string& line, TAutomationKind& kind, std::string& command,
                         std::string& format) {
  static const std::string request = "REQUEST ";
  static const std::string execute = "EXECUTE ";
  format.clear();
  if (line.compare(0, request.size(), request) == 0) {
    kind = TAutomationKind::Request;
    command = line.substr(request.size());
    const std::size_t tab = command.find('\t');
    if (tab != std::string::npos) {
      format = command.substr(tab + 1);
      command.erase(tab);
    }
    return true;
  }
  if (line.compare(0, execute.size(), execute) == 0) {
    kind = TAutomationKind::Execute;
    command = line.substr(execute.size());
    return true;
  }
  return false;
}

}  // namespace kyv
