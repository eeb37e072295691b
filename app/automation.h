// The commands that other programs send over the automation channel: a macro
// line in brackets, PLAY, RUN, SOLVE and QUIT. The channel itself (a local
// socket) lives with the windows; this is what a command means and what it
// answers, so that it can be tested without a socket.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kyv {

// A request upper-cases its command and trims neither keyword nor argument;
// an execute keeps its letters, so its keywords must be written in upper case.
enum class TAutomationKind { Request, Execute };

inline constexpr const char* kReplyCalcsDone = "CalcsDone";
inline constexpr const char* kReplyError = "Error";

// The parts of a command as the rules of case and trimming leave them.
struct TAutomationCommand {
  bool MacroLine = false;  // bracketed: `Argument` is the line without its brackets
  std::string Keyword;
  std::string Argument;
};

TAutomationCommand ParseAutomationCommand(const std::string& text, TAutomationKind kind);
// Whether the program answers the command: a macro line, PLAY, RUN, SOLVE
// or QUIT (QUIT by ending); any other it leaves without a reply.
bool AutomationAnswers(const TAutomationCommand& command);

// The text file RUN writes its solution to: the model's name up to the first
// ".KYV" (any case) of its file part, or the whole name, followed by ".TXT".
std::string AutomationSolutionFileName(const std::string& modelFileName);

// What a command needs of the program; each is set by the main window, and a
// missing one makes its command fail.
struct TAutomationHooks {
  // Executes one macro line; false when it left an error.
  bool (*ExecuteMacroCommand)(const std::string& line) = nullptr;
  // Opens a model file as the current one, asking nothing; false when it
  // could not be read.
  bool (*OpenModel)(const std::string& path) = nullptr;
  // The Solve command; the outcome is read from the pending error.
  void (*Solve)() = nullptr;
  // Ends the program at once: no question, no exit files, the autosave copy kept.
  void (*Quit)() = nullptr;
  // True while the window waits on its user (a question box, a dialog, a
  // menu, the completed calculation's window, the About box): whatever the
  // user answers there is meant for the model as it stands, so no client
  // may change it meanwhile.
  bool (*UserIsAsked)() = nullptr;
  // The message that says what the user is typing and has not entered yet
  // (a table cell, a Diagram input), 0 when nothing: a client's command
  // would take it half typed, or throw it away with the model.
  int32_t (*UserIsTyping)() = nullptr;
};

extern TAutomationHooks AutomationHooks;

// Carries out one command and gives its reply: "CalcsDone", "Error", or none
// (an unknown keyword, QUIT). A command that arrives while another command
// runs, or while the window waits on its user, is refused with "Error" and
// its reason in the report, as is one whose file is missing or whose
// model could not be read, and a SOLVE or RUN whose solution misses an
// equation at a variable's limit (RUN still writes its solution). `format`
// is the request's second text: RUN takes its model from it, PLAY when no
// file follows.
std::optional<std::string> ExecuteAutomationCommand(const std::string& text, TAutomationKind kind,
                                                    const std::string& format = {});

// What the last command has to tell besides its reply, one line each: why
// it was refused, the message that stopped it and the equation it speaks
// of, message 54 or 46 with the variables and equations a limit held, and a
// RUN's solution file that was not written. Nobody sees a box for a
// client: the program writes these lines where its user can read them.
const std::vector<std::string>& AutomationReport();

// What the last command has to say whatever its reply: that its model was
// solved in complex mode, which the values' names alone may not show.
const std::vector<std::string>& AutomationNotes();

// ---- Where the channel listens ----------------------------------------------------

// The folder of the user's automation socket: $KYV_AUTOMATION_DIR when set,
// else "kyv" in $XDG_RUNTIME_DIR, else "/tmp/kyv-UID".
std::string AutomationFolder();
// The socket, named after the service, in that folder.
std::string AutomationSocketPath(const std::string& folder);
// Makes the folder when missing, reachable by its owner only (0700). False,
// with the reason, when it is not a real folder of this user; a folder that
// others could reach is closed to them first.
bool PrepareAutomationFolder(const std::string& folder, std::string& reason);

// A client that sends this line before its commands is told, before each
// reply, what the program's user is told of the command: each line of the
// report (the reason of a refusal, the message that stopped it) and each
// note, as a line that begins with kAutomationReasonPrefix. A client that
// does not ask reads replies alone, as the protocol gives them.
inline constexpr const char* kAutomationReasonsLine = "REASONS";
inline constexpr const char* kAutomationReasonPrefix = "REASON ";

// One line of the channel: "REQUEST <command>" (with the request's second
// text after a tab) or "EXECUTE <command>". False for any other line.
bool ParseAutomationLine(const std::string& line, TAutomationKind& kind, std::string& command,
                         std::string& format);

}  // namespace kyv
