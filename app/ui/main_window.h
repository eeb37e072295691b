// The main window: the frame of the document windows, with the menu bar, the
// tool bar, the idle refresh, the key handling that lets Escape cancel a
// calculation, the calculation commands and the exit sequence.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/model_views.h"
#include "platform/qt/gform.h"

class QAction;
class QMdiArea;
class QMenu;
class QToolBar;

namespace kyv {

class TCompiling;
class TEquationForm;
class TTableForm;
class TDiagramForm;
class TFindDialog;
class TReplaceDialog;


class TKYV_D : public QMainWindow, public TModelViews {
  Q_OBJECT
 public:
  explicit TKYV_D(QWidget* parent = nullptr);
  ~TKYV_D() override;

  QMdiArea* MdiArea;
  QToolBar* Speedbar;
  TCompiling* Compiling = nullptr;
  TEquationForm* EquationForm = nullptr;
  QTimer IdleTimer;
  QTimer AutoSaveTimer;
  QMenu* FileMenu = nullptr;
  // Made once, so that their texts and options last for the run.
  TFindDialog* FindDialog = nullptr;
  TReplaceDialog* ReplaceDialog = nullptr;
  // Which of the two the Next command repeats.
  bool FindMode = false;
  bool ReplaceMode = false;
  std::string LastCaption;

  // Menu items and tool-bar buttons by their names ("Solve1", "SolveButton1").
  QAction* Item(const std::string& name) const;
  // Enables an item or button only when its command is built.
  void SetEnabled(const std::string& name, bool on);

  // Start-up: the creation handler and the windows made after it.
  // FormCreate returns false when the defaults file could not be read.
  bool FormCreate();
  // The size and place of the last run, from "KYV.WIN" (FormCreate calls it).
  void RestoreWindowPlace();
  void CreateDocumentWindows();
  // Puts the window's Open and change question behind the session's hooks,
  // lists the recent files and arms autosave.
  void InstallModelCommands();
  void SetHelpFile();
  void setCaption();
  void MarkChanged();

  // The idle refresh: the active document window, the tool bar, the caption.
  void Idle();

  // Calculation commands.
  void Solve1Click();
  void CheckFormat1Click();
  void SolveTable1Click();
  void MinMax1Click();
  void MinMaxTable1Click();
  void UncertaintyPropagation1Click();
  void UncertaintyPropagationTable1Click();
  void CheckUnitsClick();
  void UpdateGuesses1Click();
  void ResetGuesses1Click();
  void DoDiagramUpdate();

  // The model's life: New, Open, the recent files, Save, Save As, Merge,
  // Load Library, the question before a model is replaced, autosave.
  void New1Click();
  void Open1Click();
  // Every open goes through here (File menu, recent files, textbook, Diagram
  // link, start-up, macros, other programs): the file is read, then checked
  // as the File menu checks it. False when the file could not be read.
  bool OpenFileName(const std::string& name);
  // An open asked for by a macro line or another program: a file that could
  // not be read leaves its message pending, so that the macro stops on it;
  // a complaint of the check compile waits for the next SOLVE or CHECK.
  bool OpenModelCommand(const std::string& name);
  // The reading alone; false when the file could not be read. With
  // `keptCopy`, the model is read from that copy of its unsaved changes.
  bool ReadaFile(const std::string& name, const std::string& keptCopy = {});
  // Before the user's own opening of a model: a copy of its unsaved changes
  // newer than its file is offered. Yes: the copy's path; No: empty, and the
  // copy is deleted; Cancel: `cancelled`, and nothing is opened.
  std::string AskOpenKeptCopy(const std::string& name, bool& cancelled);
  void OpenFileItem(int tag);
  void FixFileNameList();
  bool CanClear();
  void Save1Click();
  // File > Save and Ctrl+S: in the Macro window, the macro's lines go to its
  // file; elsewhere the model is saved.
  void SaveItemClick();
  void SaveAs1Click();
  void Merge1Click();
  void LoadLibrary1Click();
  // The Macro window (macro_commands.cpp): "Open or Create Macro File"
  // toggles it and the recording.
  void MakeMacro1Click();
  void CreateMacroWindow();
  // The Windows menu's way back to the Macro window.
  void MacroWindow1Click();
  void InstallMacroWindowCommands();
  void PrintSetup1Click();
  void Print1Click();
  void CreateLaTEXreport1Click();
  void InstallPrinting();
  void LoadOneLibraryFile(const std::string& name);
  int32_t CountUnusedVariables();
  // Starts the autosave timer at the preference's interval, or stops it.
  void ArmAutoSave();
  void ArmAutoSave(int minutes);
  void AutoSaveTimerTimer();
  // A tick that fell while a dialog or command was open; the idle refresh
  // runs it once they are closed.
  bool AutoSavePending = false;
  // The last key the user pressed anywhere in the program. The question of
  // an untitled model's autosave waits until the typing has paused for
  // TypingPause ms, so that it never catches keys meant for the text.
  QElapsedTimer LastKeyPress;
  int TypingPause = 3000;
  bool UserTyping() const { return LastKeyPress.isValid() && LastKeyPress.elapsed() < TypingPause; }

  // Commands of the periphery (periphery_commands.cpp).
  void InsertModifyArray1Click();
  // Variable Info (F9): the Variable Information dialog on the main program.
  void VariableInformation1Click();
  void FunctionInfo1Click();
  void StoreParametricTable1Click();
  void RetrieveParametricTable1Click();
  void KYVManualAcrobat1Click();
  // Help Index and Using Help have no help system of their own to open: they open the manual,
  // whose first page is its contents.
  void HelpIndex1Click() { KYVManualAcrobat1Click(); }
  void UsingHelp1Click() { KYVManualAcrobat1Click(); }
  // The help commands are enabled exactly while the program folder holds the manual.
  void EnableManualCommands();
  // Textbooks: the menu built from a ".TXB" file and its problems.
  void LoadTextbook1Click();
  void AddTextBookMenu();
  // Options > Function Info's Auto Load: the library files chosen to load
  // at start-up, loaded or unloaded now; false without OK.
  bool AutoLoadLibraries();
  void TextBookItemClick(int tag);
  // Opens a problem's model and offers its help in the Help menu; false,
  // with message 374, when the model file is missing.
  bool OpenTextbookProblem(const std::string& model, const std::string& helpFile,
                           const std::string& title);
  void doTextBookHelp();
  // The user library in the menus (library_menus.cpp): the Help menu's
  // "Help for External Libraries", rebuilt after each load, and the
  // textbook the start-up scan found or the user chose among those found.
  void BuildLibraryHelpMenu();
  void doHelpforLibraryRoutines(int tag);
  void Help1Click();
  void UserLibraryLoaded();
  void TextbookChosen(const std::string& path);
  std::string TextbookFile;
  std::string TextbookHelpFile;
  std::string TextbookHelpTitle;
  QMenu* TextbookMenu = nullptr;
  // The textbook menu's caption as its file gives it, without its key.
  std::string TextbookCaption;
  std::vector<QAction*> TextbookHelpItems;

  void Find1Click();
  void Replace1Click();
  void Next1Click();

  void Exit1Click();
  void AboutKYV1Click();
  void Equations1Click();
  // The Diagram window's commands (diagram_commands.cpp).
  // Windows > Diagram Window (Ctrl+D): the main Diagram window forward, or,
  // when it already is the active window, its tool bar shown or hidden.
  void DiagramWindow1Click();
  // The tool bar's Diagram button: the same for whichever Diagram window is active.
  void DiagramWindowButton1Click();
  // An item of the Diagram Window submenu: window 0 the main one, n the n-th
  // hot area's.
  void ShowDiagramWindow(int32_t window);
  // Ctrl+Shift+D: every Diagram window's tool bar to the other state of the
  // main one's.
  void ShowHideToolbars1Click();
  // "Diagram Window" becomes a submenu while hot areas have windows.
  void FixDiagramWindowItems();
  void DiagramModeSwitched();
  void ShowMainDiagram();
  void AddDiagramText1Click();
  // The text item dialog for a new item of `form`, which then stays in view.
  void AddDiagramTextIn(TDiagramForm* form);
  void ShowDiagramToolBarClick();
  void ResetDiagramWindow() override;
  void InstallDiagramCommands();
  // The plot window's commands (plot_commands.cpp).
  void ResetPlotWindow() override;
  void InstallPlotCommands();
  void PlotWindows1Click();
  void PropertyPlot1Click();
  void Tile1Click();
  void Cascade1Click();
  void Solution1Click();
  void FormattedEquations1Click();
  // The Windows menu's table items.
  void ParametricTable1Click();
  void LookupTable1Click();
  void Arrays1Click();
  void IntegralTable1Click();
  void DebugWindow1Click();
  void Warnings1Click();
  void Preferences1Click();
  void StopCriteria1Click();
  void Constants1Click();
  void UnitConversionInfo1Click();
  void UnitSystem1Click();

  // Runs a command with C++ failures caught at its boundary: they end the
  // program through the rescue of the model.
  void RunCommand(const std::function<void()>& command);
  // What another program's command left for the user to read: its failure
  // in the status line, which shows only while it holds one; empty: the
  // command went well, and the line goes.
  void ShowClientOutcome(const QString& failure);
  // What a command of the user's is waiting on (the manual being opened), on
  // the status line until EndStatusText takes the same text away; a later
  // text on the line stays.
  void ShowStatusText(const QString& text);
  void EndStatusText(const QString& text);

  // TModelViews
  void ResetMainWindow(const std::string& saveCaption) override;
  void ClearEquationsText() override;
  void HideResultWindows() override;
  void ActivateEquationsWindow() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolBar();
  QAction* AddItem(QMenu* menu, const std::string& name, const QString& caption,
                   const QKeySequence& shortcut = {}, void (TKYV_D::*handler)() = nullptr);
  void CalculateMenuOpens();
  // The Edit items for the active window; `idle` (the idle refresh, which
  // keeps their keys working) asks the clipboard only what kinds it holds.
  void EditMenuOpens(bool idle);
  void CloseResults();
  void CloseForm(int slot);
  void ShowForm(int slot);
  // Gives a document window that has become too small or has left the area
  // a size and place to work in; `fill`: the whole area.
  void MakeUsable(TGForm* form, bool fill);
  bool ActiveIs(int slot) const;

  void FileMenuOpens();
  void SearchMenuOpens();
  void WindowsMenuOpens();
  void TablesMenuOpens();
  void TableEditMenuOpens(TTableForm& table);
  void DiagramClipboardItems(TDiagramForm& diagram, bool idle);
  // The check compile after a model was read, unless Ctrl is held.
  void CheckAfterOpen();

  std::map<std::string, QAction*> items_;
  // Whether the model was unchanged before the Options menu, opened last,
  // counted it changed; empty once a command has taken it.
  std::optional<bool> savedBeforeOptionsMenu_;
  QAction* recentSeparator_ = nullptr;
  std::vector<QAction*> recentItems_;
  bool exiting_ = false;
};

// The main window; null before it is made and after it is gone.
extern TKYV_D* KYV_D;

// The application object: C++ failures that reach the event loop end the
// program through the rescue instead of leaving it in an unknown state.
class TKyvApplication : public QApplication {
 public:
  TKyvApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The application-wide key handling: Escape cancels a running calculation
// and, closing a menu, gives the keys back to the window; the keypad's
// decimal key types the user's decimal separator.
class TMessageHook : public QObject {
 public:
  using QObject::QObject;
  // The Tab key while a Diagram window is active; true when it was taken.
  static inline std::function<bool()> DiagramTabKey;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static void ReturnKeysAfterMenu(QObject* watched);
};

// Saves the model as "KYVERROR.KYV", tells the user and ends the program with
// the exit code. Runs once; never from a signal handler.
[[noreturn]] void FatalExit(int exitCode);

// What the engine asks of the platform from the first moment on (the states
// of Ctrl and Shift, the measure of the display font): installed before the
// main window reads the defaults.
void InstallKeyAndFontHooks();
// Creates the document windows and dialogs and installs every hook through
// which the engine reaches them. RunProgram does it once after the main
// window's FormCreate.
void InstallProgramWindows(TKYV_D& main);

// Runs the whole program: start-up, the message loop, the exit.
int RunProgram(int argc, char** argv);

// A caption taken from a file or a user's text, as a menu item beside
// `siblings` (the items of its menu, or the menu bar's): its own "&" kept as
// text, and a key on the first letter or digit that no sibling's key takes,
// a word's first letter before others; a number in front when none is free.
QString CaptionWithFreeKey(const QString& caption, const QList<QAction*>& siblings);

}  // namespace kyv
