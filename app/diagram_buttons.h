// What the Diagram's buttons do in use mode, apart from their windows: the
// Calculate button's actions, saving the inputs, and the link buttons that
// start a program, open a model or a child window, or play a macro with
// parameters.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kyv {

// ---- Calculate ------------------------------------------------------------------

enum TCalcAction : int32_t { caSolve = 0, caSolveTable = 1, caMinMax = 2, caMinMaxTable = 3 };

struct TCalcButtonSettings {
  int32_t Action = caSolve;
  bool SkipConfirmations = false;
  int32_t TableNumber = 0;  // 0 every Parametric table in tab order, n the n-th
};

// The commands a Calculate button reaches.
struct TCalcCommands {
  std::function<void()> Solve;
  std::function<void()> MinMax;
  // The menu commands with their dialogs.
  std::function<void()> SolveTableMenu;
  std::function<void()> MinMaxTableMenu;
  // The number of Parametric tables; -1 when the window does not exist.
  std::function<int32_t()> TableCount;
  // Makes tab n (1-based) current and runs it without the dialog.
  std::function<void(int32_t tab, bool optimise)> RunTable;
};

// Runs the button's action. A table loop stops after the first table whose
// run leaves an error; without skip confirmations, or without a Parametric
// window, the menu command with its dialog runs instead.
void RunCalcButton(const TCalcButtonSettings& settings, const TCalcCommands& commands);

// ---- Save inputs ----------------------------------------------------------------

// The name the save dialog proposes: the model's with ".VAR" in place of its
// extension, never the model's own; "" for an untitled model.
std::string ProposedInputsFileName(const std::string& modelFileName);

// The file's lines: "//" and the model's path first when the model is a
// ".KYV" file, then one line per main-program variable sorted by `less`
// (case-insensitive when none is given).
std::vector<std::string> DiagramInputLines(
    const std::string& modelFileName,
    const std::function<bool(const std::string&, const std::string&)>& less = {});

// Copies every unit's values into the guesses and writes the lines through
// a temporary file, so that a failed write keeps the previous file. False
// (with message 374's neighbour left to the caller) when it cannot be written.
bool SaveDiagramInputs(const std::string& path, const std::string& modelFileName,
                       const std::function<bool(const std::string&, const std::string&)>& less = {});

// ---- Help ---------------------------------------------------------------------

// The Help button's file: a name without a folder is looked for next to the
// model first. "" after message 374 when it is nowhere.
std::string HelpFilePath(const std::string& name, const std::string& modelFileName);

// ---- Links ----------------------------------------------------------------------

enum TLinkKind : int32_t { lkProgram = 1, lkModel = 2, lkChildWindow = 4, lkMacro = 5 };

struct TLinkCommands {
  std::function<bool(const std::string& target)> RunProgram;
  // The current model may be replaced (asks to save first).
  std::function<bool()> CanClear;
  std::function<void(const std::string& path)> OpenModel;
  // The number of hot areas and showing the window of one (1-based).
  std::function<int32_t()> HotAreaCount;
  std::function<void(int32_t area)> ShowChildWindow;
  // Plays a macro file with the arguments in MacroRun.Arguments.
  std::function<void(const std::string& path)> PlayMacro;
};

extern TLinkCommands LinkCommands;

// Takes the next parameter off a macro link's list: blanks before it are
// skipped, a blank or a list separator outside square brackets ends it. False
// with error 16 pending when it holds a parenthesis.
bool NextMacroParameter(std::string& rest, std::string& parameter);

// The arguments a macro link passes: a variable by its formatted value, any
// other parameter as written. Stops at the first bad parameter (error 16
// pending), keeping those before it.
std::vector<std::string> MacroLinkArguments(const std::string& list);

// Plays the macro of a link "NAME.EMF p1, p2" (messages 625, 374, 16).
void PlayLinkedMacro(const std::string& target);

// What a click on a link button in use mode does.
void FollowLink(int32_t kind, const std::string& target);

}  // namespace kyv
