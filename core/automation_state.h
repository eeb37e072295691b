// State of the model-file, macro and printing code that the rest of the
// program reads or resets, and the recording of a macro, which every window
// feeds.
#pragma once

#include <cstdint>
#include <string>

namespace kyv {

struct TAutomationState {
  bool MacroPlaying = false;   // a macro runs from a file or the macro window
  bool Printing = false;       // output goes to the printer
  // A print run is under way: drawing code uses the print fonts and canvas,
  // and a second run is refused.
  bool PrintingInProgress = false;
  // A macro runs from the command line or a DDE command runs: nobody is at
  // the screen, so no message box is shown and questions take their default.
  bool MacroRunning = false;
  bool MacroRecording = false;
  // A command of another program is being carried out. The user may be
  // typing meanwhile: what the command shows comes up without the keyboard,
  // the active window, the text cursor or the selection of the user's.
  bool ClientCommand = false;
  // The model's unsaved changes are all of other programs' commands: the user
  // has not touched the program since. What the user changed is the user's
  // until saved, and no command of another program replaces or changes it.
  bool UnsavedByClient = false;
  // Appends a line to the macro window while a macro is recorded; set by
  // the macro window.
  void (*AppendMacroLine)(const std::string& line) = nullptr;
};

extern TAutomationState Automation;

// Nobody can answer a question: a macro runs from the command line, or the
// user interface in force is a headless one (kyv-solve, an engine alone).
// A question asked then takes its default answer, so a caller that must not
// let a default decide (the iteration limit's "continue?") reports instead.
bool NobodyToAnswer();

// The message that refuses a command of another program which would replace
// or change the model (open one, start a new one, change its equations or a
// table) while the user's own changes are not saved; 0 when none refuses it.
int32_t ClientModelChangeRefusal();

// Appends a macro line while a macro is recorded (and the macro window exists).
void RecordMacroLine(const std::string& line);

// A file's path as a macro line names it: as text, in quote marks (a quote
// mark inside doubled) when it holds a blank or a character that ends an
// item, so that the command reading the line back takes this file whole.
std::string RecordedFileItem(const std::string& path);

// The colour names of macro lines, which the plot dialogs also record:
// index 0-16 to its name ("Black" out of range), and an upper-case name or a
// number back to its index (0 when neither).
std::string ColorName(int32_t index);
int32_t ParseColorName(const std::string& text);

}  // namespace kyv
