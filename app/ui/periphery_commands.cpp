// The main window's commands that open the smaller tools: the array grid
// and Function Information, the stored Parametric table, the manual,
// textbooks.

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <filesystem>
#include <memory>

#include "app/session.h"
#include "app/textbook.h"
#include "app/ui/equations_window.h"
#include "app/ui/function_info_dialog.h"
#include "app/ui/help_dialog.h"
#include "app/ui/insert_array_dialog.h"
#include "app/ui/main_window.h"
#include "app/ui/model_commands.h"
#include "app/ui/small_dialogs.h"
#include "app/user_library.h"
#include "compiler/compile_driver.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/files.h"
#include "files/stored_table.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "platform/qt/display_helpers.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "printing/ui/print_select_dialog.h"
#include "tables/table_model.h"
#include "tables/ui/table_window.h"

namespace kyv {

// Checks the equations first and opens the array dialog only if that leaves no error. The dialog
// never touches the editor itself: it reads and writes the text through the ReadLines and
// WriteLines callbacks set here. Without an equations window, or while the program is busy, it
// returns with nothing changed.
void TKYV_D::InsertModifyArray1Click() {
  if (!EquationForm) return;
  {
    // The inner block ends the busy scope before the modal dialog opens. CheckOnlyCompile is set
    // just around the check and must be false again before anything else compiles.
    TBusyScope busy;
    if (!busy.Acquired()) return;
    ClearError();
    Compile.CheckOnlyCompile = true;
    CheckEquations(true);
    Compile.CheckOnlyCompile = false;
  }
  QPlainTextEdit* editor = EquationForm->Editor;
  // Undo history from before this command is dropped here, even when the check found an error and
  // no dialog follows.
  editor->document()->clearUndoRedoStacks();
  if (Err.CalcErrorCode == 0) {
    TInsertArrayDlg dlg(this);
    dlg.ReadLines = [editor] {
      std::vector<std::string> lines;
      for (const QString& line : editor->toPlainText().split('\n')) lines.push_back(FromQString(line));
      return lines;
    };
    dlg.WriteLines = [editor](const std::vector<std::string>& lines) {
      QString text;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += ToQString(lines[i]);
      }
      // Replacing the selected document through a cursor is one undoable step, whereas
      // setPlainText would reset the undo history.
      QTextCursor cursor(editor->document());
      cursor.select(QTextCursor::Document);
      cursor.insertText(text);
    };
    // Measured once, before the dialog runs; LineFits holds these two numbers by value.
    const int average = QFontMetrics(editor->font()).averageCharWidth();
    const int width = editor->viewport()->width();
    // Estimates the width from the character count, with two pixels of allowance per character.
    // With an average of 7 and a viewport of 900, 100 characters need 900 and fit, while 101 need
    // 909 and do not.
    dlg.LineFits = [average, width](std::size_t length) {
      return static_cast<long>(length) * (average + 2) <= width;
    };
    dlg.FormActivate();
    dlg.exec();
  }
  // Marked stale on both paths, whether the dialog ran or the check failed, so the equations are
  // compiled again before use.
  Compile.EquationsCompiled = false;
}

void TKYV_D::FunctionInfo1Click() {
  // Made once: it keeps its list and selection from one showing to the next.
  static QPointer<TFuncInfoDlg> dialog;
  // The QPointer turns null when the window that owns the dialog is destroyed, so a later call
  // makes a new one instead of using a dangling pointer.
  if (!dialog) {
    dialog = new TFuncInfoDlg(this);
    dialog->PasteIntoEquations = [this](const std::string& text) {
      // Tested at the time of pasting, since the dialog outlives this call and the equations
      // window may be gone by then. The text goes in at the caret and replaces a selection.
      if (!EquationForm) return;
      EquationForm->Editor->insertPlainText(ToQString(text));
      ShowForm(wsEquations);
    };
    dialog->OpenProgramHelp = [this] { KYVManualAcrobat1Click(); };
    dialog->ChooseAutoLoad = [this] { return AutoLoadLibraries(); };
  }
  // Runs at every showing, unlike the callbacks above, which are set just once.
  dialog->FormActivate();
  dialog->exec();
}

namespace {

constexpr const char* kParFilter = "Parametric table files (*.par)|*.par";

// The chosen file, empty when the dialog was cancelled.
std::string AskFile(QWidget* owner, const QString& title, const QString& ext, const QString& filter,
                    bool save, const std::string& proposed = {}) {
  TFileRequest request;
  request.Title = title;
  request.DefaultExt = ext;
  request.Filter = filter;
  request.Save = save;
  request.FileName = ToQString(proposed);
  TFileAnswer answer;
  // An accepted dialog without a name counts as cancelled, so callers need to test only for an
  // empty string.
  if (!FileDialogRunner()(owner, request, answer) || answer.Names.empty()) return "";
  return answer.Names.front();
}

// "/a/b/run.par" gives "/a/b"; a bare file name gives an empty string.
std::string FolderOf(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

}  // namespace

void TKYV_D::StoreParametricTable1Click() {
  const TTableDisplay& d = Tables.Display(tkParametric);
  if (!d.Exists || !d.Shown || !WindowSlots[wsParametric]) return;
  std::string path =
      AskFile(this, "Store Parametric Table in File", ".PAR", kParFilter, true, d.Shown->Name + ".par");
  if (path.empty()) return;
  // A name that already has an extension keeps it: "run1" becomes "run1.PAR", but "run1.txt" stays
  // as typed.
  if (std::filesystem::path(path).extension().empty()) path += ".PAR";
  const QRect place = WindowSlots[wsParametric]->geometry();
  // The place is given top first, then left; setGeometry in RetrieveParametricTable1Click takes
  // left first.
  StoreTable(path, Session.ModelFileName, {place.top(), place.left(), place.width(), place.height()});
  AddLibraryFolder(FolderOf(path));
}

void TKYV_D::RetrieveParametricTable1Click() {
  TBusyScope busy;
  if (!busy.Acquired()) return;
  const std::string path =
      AskFile(this, "Retrieve Parametric Table from File", ".PAR", kParFilter, false);
  if (path.empty()) return;
  // Done before the table is read, so the folder is added even when the retrieval then fails.
  AddLibraryFolder(FolderOf(path));
  ClearError();
  TStoredTablePlace place;
  if (!RetrieveTable(path, Session.ModelFileName, place)) {
    // These two errors, and a failure that sets no positive code, end the command without a
    // message box here.
    if (Err.CalcErrorCode > 0 && Err.CalcErrorCode != kErrIllegalCharacter &&
        Err.CalcErrorCode != kErrFileNotFound)
      ShowMessageBox(GetMessageText(Err.CalcErrorCode), 0, true);
    return;
  }
  ShowTableWindow(tkParametric);
  RecordMacroLine("Show Parametric");
  // The stored place is applied after the window is shown, and only with a positive width and
  // height; otherwise the window stays where ShowTableWindow put it.
  if (TGForm* form = WindowSlots[wsParametric]; form && place.Width > 0 && place.Height > 0)
    form->setGeometry(place.Left, place.Top, place.Width, place.Height);
}

namespace {

std::string ManualFile() {
  return FindFileNoCase((std::filesystem::path(AppState.ProgramDir) / "KYV_MANUAL.PDF").string());
}

constexpr const char* kManualCommands[] = {"HelpIndex1", "UsingHelp1", "KYVManualAcrobat1",
                                            "HelpButton1"};

}  // namespace

// Looks for the file again at each call, so the commands follow a manual that appears or
// disappears while the program runs.
void TKYV_D::EnableManualCommands() {
  const bool present = !ManualFile().empty();
  for (const char* name : kManualCommands) SetEnabled(name, present);
}

void TKYV_D::KYVManualAcrobat1Click() {
  const std::string manual = ManualFile();
  if (manual.empty()) {
    platform::UI().Beep();
    EnableManualCommands();
    return;
  }
  // The desktop opens it with the user's viewer; no command line is made.
  // Its opener answers only once it has looked for a viewer, after this
  // command: the pending error, which may be another command's by then, is
  // left alone. Meanwhile the status line says what is under way, until the
  // opener ends or the viewer takes the user's attention.
  QPointer<TKYV_D> main(this);
  const QString opening = ToQString(CatalogueTextWith(kMsgOpeningManual, TextFromPath(manual)));
  // The handler must disconnect a connection that is made only further down, so both share this
  // holder, filled in later. Capturing the connection by value would copy an empty one.
  auto done = std::make_shared<QMetaObject::Connection>();
  // May run twice, from the opener and from the change of application state; disconnecting a
  // second time does nothing.
  auto end = [main, opening, done] {
    QObject::disconnect(*done);
    if (main) main->EndStatusText(opening);
  };
  const bool pending = OpenDocument(
      manual,
      [main, manual] {
        if (!main) return;
        // The file, so that the user can open it with a program of his own.
        ShowMessageBox(CatalogueTextWith(kMsgManualNotShown, TextFromPath(manual)), 4, true);
        // Set directly, because EnableManualCommands would find the file present and switch them
        // on again.
        for (const char* name : kManualCommands) main->SetEnabled(name, false);
      },
      end);
  if (!pending) return;
  ShowStatusText(opening);
  *done = connect(qApp, &QGuiApplication::applicationStateChanged, this,
                  [end](Qt::ApplicationState state) {
                    if (state != Qt::ApplicationActive) end();
                  });
}

// ---- Textbooks ------------------------------------------------------------------------------

void TKYV_D::LoadTextbook1Click() {
  const std::string name =
      AskFile(this, "Load Textbook (.TXB) File", ".TXB", "Textbook file (*.TXB)|*.TXB", false);
  if (name.empty()) return;
  // Must be set before AddTextBookMenu, which reads the textbook from this member.
  TextbookFile = name;
  AddLibraryFolder(FolderOf(TextbookFile));
  AddTextBookMenu();
}

// Returns false, with nothing loaded or unloaded, when the library list is cancelled. Function
// Information also calls it, through ChooseAutoLoad.
bool TKYV_D::AutoLoadLibraries() {
  TPrintSelectDlg select(this);
  select.ListKind = kLibraryListKind;
  if (select.exec() != QDialog::Accepted) return false;
  const TAutoLoadChange change = ApplyLibraryManager(TextbookFile);
  Compile.LibraryLoading = true;
  // The error is cleared before the loop and after each file, so one that fails shows its own
  // message and the rest are still loaded.
  Err.CalcErrorCode = 0;
  for (const std::string& file : change.Load) {
    LoadOneLibraryFile(file);
    if (Err.CalcErrorCode > 0) ShowMessageBox(Err.CalcErrorText, 0, true);
    Err.CalcErrorCode = 0;
  }
  Compile.LibraryLoading = false;
  // An empty Textbook without TextbookOff means no change, and the present menu stays. With
  // TextbookOff and an empty name the menu is removed; a name rebuilds it.
  if (change.TextbookOff || !change.Textbook.empty()) {
    TextbookFile = change.Textbook;
    UserLibrary.TextbookFile = change.Textbook;
    if (TextbookFile.empty()) {
      if (TextbookMenu) {
        menuBar()->removeAction(TextbookMenu->menuAction());
        TextbookMenu->deleteLater();
        TextbookMenu = nullptr;
      }
    } else {
      AddTextBookMenu();
    }
  }
  // Compiled calls may name a routine that is gone: the next command compiles anew.
  if (change.Unloaded || !change.Load.empty()) DiscardCompiledEquations();
  PurgeRoutines();
  if (EquationForm) EquationForm->Editor->viewport()->update();
  BuildLibraryHelpMenu();
  return true;
}

// Rebuilds the menu from TextbookFile. The old menu and the help items of the last problem go
// first, so a file that cannot be read leaves neither.
void TKYV_D::AddTextBookMenu() {
  if (TextbookMenu) {
    // deleteLater acts only once control is back in the event loop. Removing the action now keeps
    // the old caption out of the keys compared for the new one.
    menuBar()->removeAction(TextbookMenu->menuAction());
    TextbookMenu->deleteLater();
    TextbookMenu = nullptr;
  }
  for (QAction* item : TextbookHelpItems) {
    // Out of the menu at once, so that the next item's key is chosen without it.
    for (QObject* owner : item->associatedObjects())
      if (auto* menu = qobject_cast<QWidget*>(owner)) menu->removeAction(item);
    item->deleteLater();
  }
  TextbookHelpItems.clear();
  std::string caption;
  std::vector<std::string> items;
  if (!ReadTextbookMenu(TextbookFile, caption, items)) return;
  TextbookMenu = new QMenu(CaptionWithFreeKey(ToQString(caption), menuBar()->actions()), this);
  TextbookCaption = caption;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Sections count from 1: the first item, at index 0, gets tag 1.
    const int tag = static_cast<int>(i) + 1;
    QAction* item = TextbookMenu->addAction(CaptionWithFreeKey(ToQString(items[i]), TextbookMenu->actions()));
    connect(item, &QAction::triggered, this, [this, tag] { RunCommand([this, tag] { TextBookItemClick(tag); }); });
  }
  menuBar()->addMenu(TextbookMenu);
}

void TKYV_D::TextBookItemClick(int tag) {
  TIndexDlg dlg(this);
  dlg.IndexFileName = TextbookFile;
  dlg.Section = tag;
  dlg.Title = TextbookMenu ? TextbookCaption : "";
  dlg.ShowProblemHelp = [this](const std::string& file, const std::string& topic) {
    THelpRequest request;
    request.FileName = file;
    request.Topic = topic;
    ShowHelp(this, request);
  };
  // CanClear is asked only after a problem was chosen; a refusal there keeps the current model.
  if (dlg.exec() != QDialog::Accepted || !CanClear()) return;
  OpenTextbookProblem(TextbookProblemPath(TextbookFile, dlg.Title), dlg.ProblemHelpFile,
                      dlg.ProblemName);
}

// True means that the model file was found and handed to OpenFileName, not that it loaded without
// error.
bool TKYV_D::OpenTextbookProblem(const std::string& model, const std::string& helpFile,
                                 const std::string& title) {
  // The model takes the problem's name only once its file is found, so that a
  // missing file leaves the current model as it was.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(model, ec)) {
    Err.MessageArgs[0] = model;
    ShowMessageBox(GetMessageText(kErrFileNotFound), 4, true);
    return false;
  }
  Compile.SolutionAvailable = false;
  // With the error code passed, a folder that cannot be entered does not throw, and the opening
  // goes on.
  std::filesystem::current_path(FolderOf(model), ec);
  OpenFileName(model);
  for (QAction* item : TextbookHelpItems) {
    // Out of the menu at once, so that the next item's key is chosen without it.
    for (QObject* owner : item->associatedObjects())
      if (auto* menu = qobject_cast<QWidget*>(owner)) menu->removeAction(item);
    item->deleteLater();
  }
  TextbookHelpItems.clear();
  // Stored even when empty, so that a problem without help does not keep the previous problem's
  // file.
  TextbookHelpFile = helpFile;
  if (!helpFile.empty()) {
    TextbookHelpTitle = title;
    QMenu* help = nullptr;
    for (QAction* a : menuBar()->actions())
      if (a->text() == "&Help") help = a->menu();
    if (help) {
      // The separator is kept in the list with the item, so both leave the menu together.
      TextbookHelpItems.push_back(help->addSeparator());
      QAction* item = help->addAction(
          CaptionWithFreeKey(ToQString(CatalogueText(kMsgHelpFor) + title), help->actions()));
      connect(item, &QAction::triggered, this, [this] { RunCommand([this] { doTextBookHelp(); }); });
      TextbookHelpItems.push_back(item);
    }
  }
  return true;
}

void TKYV_D::doTextBookHelp() {
  // The file is looked for at each click, as it may have gone since the problem was opened.
  if (TextbookHelpFile.empty() || !std::filesystem::exists(TextbookHelpFile)) {
    platform::UI().Beep();
    return;
  }
  THelpRequest request;
  request.FileName = TextbookHelpFile;
  request.Topic = TextbookHelpTitle;
  ShowHelp(this, request);
}

}  // namespace kyv
