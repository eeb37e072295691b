// The Diagram's Calculate, Save and Load buttons and its drop-down
// recalculation in the running program.
#pragma once

#include <functional>
#include <string>

namespace kyv {

class TKYV_D;
class TDiagramForm;

// The file dialogs of Save and Load inputs; tests answer them. `path` comes
// in as the proposed name and goes out as the choice; false on Cancel.
struct TDiagramInputsFiles {
  std::function<bool(std::string& path)> AskSave;
  std::function<bool(std::string& path)> AskLoad;
};
extern TDiagramInputsFiles DiagramInputsFiles;

// Installs the hooks and tool buttons on the main Diagram window.
void InstallDiagramButtons(TKYV_D& main, TDiagramForm& form);
// The Calculate button's command and set-up and the button tools of one
// Diagram window (the main one or a child).
void InstallWindowButtons(TKYV_D& main, TDiagramForm& form);

// The Calculate button's text: its caption after the picture of its action.
void ShowCalcButtonFace(TDiagramForm& form);

// Prints the window as its print button does.
void PrintButtonWindow(TDiagramForm& form);

// The value being typed in a Diagram input, the main window's or a hot
// area's, is taken (false: refused, with the Diagram's message).
bool CommitDiagramInputs();
// The main Diagram window draws its outputs again.
void RepaintDiagrams();

void SaveInputsClick();
void LoadInputsClick();

}  // namespace kyv
