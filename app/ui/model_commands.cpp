// The main window's File commands on the model (New, Open, Save, Save As,
// Merge, Load Library) and their file dialogs, behind a seam tests replace.

#include "app/ui/model_commands.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>
#include <QVBoxLayout>
#include <filesystem>

#include "app/new_problem.h"
#include "app/session.h"
#include "app/startup.h"
#include "app/ui/diagram_calculate.h"
#include "app/ui/equations_window.h"
#include "app/ui/main_window.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/stored_windows.h"
#include "compiler/compile_driver.h"
#include "compiler/statement_reader.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/file_question.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/property_tables.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/hot_area_form.h"
#include "files/model_file.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/solve_state.h"
#include "platform/qt/display_helpers.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "printing/ui/print_surface.h"
#include "solver/first_pass.h"
#include "tables/table_model.h"
#include "tables/ui/table_window.h"

namespace kyv {

namespace {

const char* const kOpenFilter =
    "KYV (*.KYV)|*.KYV|Text (*.TXT)|*.TXT|Import (*.XPT)|*.XPT|Library files (*.LIB)|*.LIB|"
    "All types (*.*)|*.*";
const char* const kSaveFilter =
    "KYV file (*.KYV)|*.KYV|Library file (*.LIB)|*.LIB|Export file (*.XPT)|*.XPT|"
    "Text files (*.TXT)|*.TXT";
const char* const kMergeFilter =
    "KYV (*.KYV)|*.KYV|Text (*.TXT)|*.TXT|Import (*.XPT)|*.XPT|All types (*.*)|*.*";
const char* const kLibraryFilter =
    "KYV library files (*.LIB)|*.LIB|Fortran DLL files (*.FDL)|*.FDL|"
    "C/Pascal functions (*.DLF)|*.DLF|C/Pascal procs (*.DLP)|*.DLP|"
    "External library (*.DLL)|*.DLL|Real fluid property files (*.MHE)|*.MHE|"
    "Ideal gas property files (*.IDG)|*.IDG|All Types (*.*)|*.*";

// The default file folder, while the program folder may be written to.
QString DefaultFolder() {
  if (!AppState.FolderWritable || AppState.FolderSettings.empty()) return {};
  return PathToQString(AppState.FolderSettings[0]);
}

std::string FolderOf(const std::string& name) {
  return std::filesystem::path(name).parent_path().string();
}

// The extension a filter's first pattern gives, without its point ("" for *.*).
QString FilterExtension(const QString& filter) {
  const int star = filter.indexOf("*.");
  if (star < 0) return {};
  QString ext = filter.mid(star + 2);
  ext = ext.left(ext.indexOf(QRegularExpression("[ )]")));
  return ext == "*" ? QString() : ext;
}

}  // namespace

QStringList DialogFilters(const QString& pairs) {
  const QStringList parts = pairs.split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(';')) {
      patterns << p;
      if (p.toLower() != p) patterns << p.toLower();
    }
    QString description = parts[i];
    const int open = description.indexOf('(');
    if (open >= 0) description = description.left(open).trimmed();
    filters << description + " (" + patterns.join(' ') + ")";
  }
  return filters;
}

bool RunQtFileDialog(QWidget* owner, const TFileRequest& request, TFileAnswer& answer) {
  QFileDialog dlg(owner, request.Title, request.Folder);
  // Our own dialog, so that the Save As boxes can sit below its controls.
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(request.Save       ? QFileDialog::AnyFile
                  : request.Multiple ? QFileDialog::ExistingFiles
                                     : QFileDialog::ExistingFile);
  if (request.ExistingOrNew) dlg.setFileMode(QFileDialog::AnyFile);
  const QStringList filters = DialogFilters(request.Filter);
  dlg.setNameFilters(filters);
  if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
    dlg.selectNameFilter(filters[request.FilterIndex - 1]);
  dlg.setDefaultSuffix(request.DefaultExt);
  QString ext;  // outlives the block: the dialog's handlers read it
  if (request.Save) {
    // The extension added to a name typed without one follows the name's case.
    ext = FilterExtension(dlg.selectedNameFilter());
    if (ext.isEmpty()) ext = request.DefaultExt;
    auto* nameEdit = dlg.findChild<QLineEdit*>("fileNameEdit");
    auto follow = [&dlg, &ext, nameEdit] {
      if (ext.isEmpty()) return;
      const QString typed = nameEdit ? nameEdit->text().trimmed() : QString();
      const QString path = typed.isEmpty() ? typed : QDir(dlg.directory()).absoluteFilePath(typed);
      dlg.setDefaultSuffix(
          PathToQString(SuffixInNameCase(PathFromQString(path), PathFromQString(ext))));
    };
    follow();
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&ext, follow](const QString& f) {
      const QString chosen = FilterExtension(f);
      if (!chosen.isEmpty()) ext = chosen;
      follow();
    });
    if (nameEdit) QObject::connect(nameEdit, &QLineEdit::textChanged, &dlg, follow);
    QObject::connect(&dlg, &QFileDialog::directoryEntered, &dlg, follow);
  }
  if (!request.FileName.isEmpty() && !request.FileName.startsWith("*"))
    dlg.selectFile(request.FileName);
  QCheckBox* purge = nullptr;
  QCheckBox* older = nullptr;
  if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) {
    if (request.PurgeBox) {
      purge = new QCheckBox(
          QString("Purge %1 unused variables").arg(request.UnusedCount), &dlg);
      grid->addWidget(purge, grid->rowCount(), 0, 1, -1);
    }
    if (request.OlderFormatBox) {
      older = new QCheckBox("Save in older format for backward compatibility", &dlg);
      grid->addWidget(older, grid->rowCount(), 0, 1, -1);
    }
  }
  // The detail view's name takes the room the other columns leave, and the
  // date shows whole.
  if (auto* tree = dlg.findChild<QTreeView*>("treeView")) {
    QHeaderView* header = tree->header();
    header->setStretchLastSection(false);
    for (int column = 1; column < header->count(); ++column)
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  answer.Names.clear();
  for (const QString& f : dlg.selectedFiles()) answer.Names.push_back(PathFromQString(f));
  answer.FilterIndex = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
  answer.Purge = purge && purge->isChecked();
  answer.OlderFormat = older && older->isChecked();
  return true;
}

TPrinterSetupRunner& PrinterSetupRunner() {
  static TPrinterSetupRunner runner = [](QWidget* owner, TPrinterChoice& choice) {
    QPrinter printer;
    QPrintDialog dlg(&printer, owner);
    dlg.setWindowTitle("Print Setup");
    const bool ok = dlg.exec() == QDialog::Accepted;
    choice.PrinterExists = printer.isValid();
    choice.Name = FromQString(printer.printerName());
    choice.Landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    choice.Copies = printer.copyCount();
    return ok;
  };
  return runner;
}

std::string PrintSetupMacroLine(const TPrinterChoice& choice) {
  return "PRINTSETUP  PRINTER='" + choice.Name + "'" +
         (choice.Landscape ? "  ORIENTATION=LANDSCAPE" : "  ORIENTATION=PORTRAIT") +
         "  COPIES=" + std::to_string(std::max(choice.Copies, 1));
}

TFileDialogRunner& FileDialogRunner() {
  static TFileDialogRunner runner = &RunQtFileDialog;
  return runner;
}

void InstallFileQuestions(QWidget* owner) {
  FileQuestionHook = [window = QPointer<QWidget>(owner)](const TFileQuestion& q) -> std::string {
    TFileRequest request;
    request.Title = ToQString(q.Title);
    request.DefaultExt = ToQString(q.DefaultExt);
    request.Filter = ToQString(q.Filter);
    request.Save = q.Save;
    TFileAnswer answer;
    // The compile's progress window stays on top: it must not cover the dialog.
    QPointer<QWidget> progress = KYV_D ? KYV_D->Compiling : nullptr;
    const bool progressShown = progress && progress->isVisible();
    if (progressShown) progress->hide();
    const bool chosen = FileDialogRunner()(window.data(), request, answer) && !answer.Names.empty();
    if (progressShown && progress) progress->show();
    return chosen ? answer.Names.front() : std::string();
  };
}

// ---- The question before a model is replaced ----------------------------------------------

bool CommitTypedEntries() { return CommitTableEdits() && CommitDiagramInputs(); }

void DropTypedEntries() {
  for (int32_t kind : {tkParametric, tkLookup})
    if (TTableForm* form = TableWindow(kind); form && Tables.Display(kind).EditRejected)
      form->CancelEdit();
  if (TDiagramForm* diagram = MainDiagramForm()) diagram->DropInput();
  for (int32_t n = 1; n <= static_cast<int32_t>(Diagram.HotAreas.size()); ++n)
    if (THotAreaForm* child = HotAreaWindow(n)) child->DropInput();
}

bool TKYV_D::CanClear() {
  // A value being typed in a table cell or a Diagram input is a change the
  // question must cover. A refused one has said why; it is a change that no
  // save can hold, so the question is asked, and No drops it with the model.
  const bool refused = !Automation.MacroRunning && !CommitTypedEntries();
  if (refused) AppState.ModelSaved = false;
  const TClearQuestion q = ClearQuestion();
  if (q.Message == 0) return true;
  // Nobody is there to answer: the model is replaced unsaved, as with No.
  if (Automation.MacroRunning) return true;
  QMessageBox box(QMessageBox::Question, ToQString(CatalogueText(kMsgFileChangedCaption)),
                  ToQString(GetMessageText(q.Message)),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  const int answer = box.exec();
  if (answer == QMessageBox::Cancel) return false;
  if (answer == QMessageBox::Yes) {
    if (q.Message == kAskSaveAsOther) Session.ModelFileName = q.ProposedName;
    Save1Click();
    // Nothing written (an entry refused, Save As cancelled, a failed write):
    // the model stays rather than being lost.
    if (!AppState.ModelSaved) return false;
  }
  if (refused) DropTypedEntries();
  return true;
}

// ---- New and Open -----------------------------------------------------------------------------

void TKYV_D::New1Click() {
  if (!CanClear() && !Automation.MacroRunning) return;
  NewProblem();
  DeleteAutoSaveCopy();
  Session.ModelFileName.clear();
  if (EquationForm) {
    if (!EquationForm->Shown()) EquationForm->Show();
    EquationForm->Editor->ResetEditor();
    EquationForm->Editor->document()->clearUndoRedoStacks();
    MdiArea->setActiveSubWindow(EquationForm);
    EquationForm->raise();
    EquationForm->Editor->setFocus();
  }
  AppState.ModelSaved = true;
  if (!Automation.ClientCommand) ShowClientOutcome({});
  RecordMacroLine("NEW");
}

void TKYV_D::Open1Click() {
  if (!CanClear()) return;
  Compile.SolutionAvailable = false;
  TFileRequest request;
  request.Title = "Open KYV file";
  request.DefaultExt = "KYV";
  request.FileName = "*.kyv";
  request.Filter = kOpenFilter;
  request.Folder = DefaultFolder();
  TFileAnswer answer;
  if (!FileDialogRunner()(this, request, answer) || answer.Names.empty()) return;
  const std::string name = answer.Names.front();
  DeleteAutoSaveCopy();
  AddLibraryFolder(FolderOf(name));
  // Files the model names by a bare name are found beside it.
  std::error_code ec;
  std::filesystem::current_path(FolderOf(name), ec);
  OpenFileName(name);
}

void TKYV_D::CheckAfterOpen() {
  if (CtrlKeyDown()) return;
  TBusyScope busy;
  if (!busy.Acquired()) return;
  ClearError();
  Compile.CheckOnlyCompile = true;
  const bool solution = Compile.SolutionAvailable;
  TGForm* active = ActiveChildForm;
  CheckEquations(true);
  Compile.SolutionAvailable = solution;
  // The file keeps no units the solve gave: the values read show them as
  // the solve that made them did.
  if (Err.CalcErrorCode <= 0) {
    DeriveAutomaticUnits();
    RepaintDiagrams();
  }
  ActiveChildForm = active;
  if (active) {
    MdiArea->setActiveSubWindow(active);
    active->raise();
  }
  Compile.CheckOnlyCompile = false;
}

std::string TKYV_D::AskOpenKeptCopy(const std::string& name, bool& cancelled) {
  cancelled = false;
  // A script, another program or a hidden run has nobody to answer; the copy
  // waits for the user's own opening.
  if (Automation.MacroRunning || Automation.ClientCommand || Session.HiddenMode) return {};
  const std::string model = FindFileNoCase(name).empty() ? name : FindFileNoCase(name);
  const std::string copy = NewestKeptCopy(model);
  if (copy.empty()) return {};
  const QFileInfo info(PathToQString(copy));
  const std::string when =
      FromQString(QLocale::system().toString(info.lastModified(), QLocale::ShortFormat));
  const std::string text =
      CatalogueTextWith(kAskOpenKeptCopy, TextFromPath(model), TextFromPath(copy), when);
  QMessageBox box(QMessageBox::Question, ToQString(CatalogueText(kMsgFileChangedCaption)),
                  ToQString(text), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  const int answer = box.exec();
  if (answer == QMessageBox::Yes) return copy;
  if (answer == QMessageBox::No) {
    std::error_code ec;
    std::filesystem::remove(copy, ec);
    return {};
  }
  cancelled = true;
  return {};
}

bool TKYV_D::OpenFileName(const std::string& name) {
  bool cancelled = false;
  const std::string kept = AskOpenKeptCopy(name, cancelled);
  if (cancelled) return false;
  const bool read = ReadaFile(name, kept);
  if (read && !Automation.ClientCommand) ShowClientOutcome({});
  CheckAfterOpen();
  if (read) TakeStoredSolution();
  if (Compile.SolutionAvailable) {
    ShowStoredSolutionWindow(*this);
    // The Diagram's output fields drew the values grey while they were no
    // solution.
    RepaintDiagrams();
  }
  if (EquationForm) EquationForm->Editor->document()->clearUndoRedoStacks();
  return read;
}

bool TKYV_D::OpenModelCommand(const std::string& name) {
  if (!OpenFileName(name)) {
    SetUnreadModelFileError(name);
    return false;
  }
  ClearError();
  return true;
}

bool TKYV_D::ReadaFile(const std::string& name, const std::string& keptCopy) {
  const bool read = ReadModelFile(name, keptCopy);
  if (read) DoDiagramUpdate();
  setCaption();
  if (Item("Save1")) Item("Save1")->setText("&Save");
  FixFileNameList();
  if (EquationForm) EquationForm->Editor->document()->clearUndoRedoStacks();
  return read;
}

void TKYV_D::OpenFileItem(int tag) {
  auto& list = Session.RecentFiles;
  if (tag < 0 || tag >= static_cast<int>(list.size()) || !CanClear()) return;
  Compile.SolutionAvailable = false;
  const std::string name = list[tag];
  if (!FileExistsInLibraryPath(name)) {
    Err.MessageArgs[0] = TextFromPath(name);
    ShowMessageBox(GetMessageText(kMsgNoLongerExists), 4, true);
    list.erase(list.begin() + tag);
    FixFileNameList();
    return;
  }
  std::error_code ec;
  std::filesystem::current_path(FolderOf(name), ec);
  if (ModelExtension(name) == ".LIB")
    for (auto& unit : Model.ProgramUnitList)
      if (unit.get() != Model.MainProgramUnit) unit->FromLibrary = 0;
  OpenFileName(name);
}

void TKYV_D::FixFileNameList() {
  if (!FileMenu) return;
  for (QAction* a : recentItems_) {
    FileMenu->removeAction(a);
    a->deleteLater();
  }
  recentItems_.clear();
  if (Options.RecentFileCount <= 0) {
    if (recentSeparator_) {
      FileMenu->removeAction(recentSeparator_);
      recentSeparator_->deleteLater();
      recentSeparator_ = nullptr;
    }
    return;
  }
  if (!recentSeparator_) recentSeparator_ = FileMenu->addSeparator();
  const auto& list = Session.RecentFiles;
  for (int k = 0; k < static_cast<int>(list.size()); ++k) {
    const int tag = static_cast<int>(list.size()) - 1 - k;
    // "&&" keeps an ampersand in a path from becoming an accelerator.
    QString path = PathToQString(list[tag]).replace("&", "&&");
    // The number is the item's key, so Alt+F then 1 opens the newest file.
    QAction* a = FileMenu->addAction("&" + QString::number(k + 1) + ". " + path);
    a->setData(tag);
    connect(a, &QAction::triggered, this, [this, tag] { RunCommand([this, tag] { OpenFileItem(tag); }); });
    recentItems_.push_back(a);
  }
}

// ---- Save ---------------------------------------------------------------------------------------

void TKYV_D::Save1Click() {
  // The value being typed in a table cell or a Diagram input is saved with
  // the rest; a refused entry says why and stays in its editor, and nothing
  // is written until it is mended.
  if (!CommitTypedEntries()) return;
  if (Session.ModelFileName.empty()) {
    SaveAs1Click();
    return;
  }
  if (SessionHooks.SaveModelFile) SessionHooks.SaveModelFile(Session.ModelFileName, false, false, false);
}

int32_t TKYV_D::CountUnusedVariables() {
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main) return 0;
  for (int32_t i = 1; i <= main->VariableCount(); ++i) main->Variable(i).Link = 0;
  TProgramUnit* unit = Model.CurrentProgramUnit ? Model.CurrentProgramUnit : main;
  if (WindowSlots[wsParametric]) {
    const auto& columns = Tables.ParametricVariables;
    for (std::size_t j = 0; j < columns.size(); ++j)
      if (columns[j] >= 1 && columns[j] <= unit->VariableCount())
        unit->Variable(columns[j]).Link = static_cast<int16_t>(j + 1);
  }
  int32_t used = 0;
  for (int32_t i = 1; i <= main->VariableCount(); ++i) {
    const TVariableRecord& v = main->Variable(i);
    if (v.Order != 0 || v.Link > 0) ++used;
  }
  return main->VariableCount() - used;
}

void TKYV_D::SaveAs1Click() {
  if (!CommitTypedEntries()) return;
  const int32_t unused = CountUnusedVariables();
  TFileRequest request;
  request.Title = "Save As";
  request.Save = true;
  request.DefaultExt = "KYV";
  request.Filter = kSaveFilter;
  request.Folder = DefaultFolder();
  request.PurgeBox =
      unused > 100 && (Compile.EquationsCompiled || Err.CalcErrorCode == kErrTooManyVariables);
  request.UnusedCount = unused;
  request.OlderFormatBox = true;
  request.FilterIndex = SaveFilterIndex(Session.ModelFileName);
  request.FileName = PathToQString(ProposedSaveName(Session.ModelFileName));
  TFileAnswer answer;
  if (!FileDialogRunner()(this, request, answer) || answer.Names.empty()) return;
  if (answer.OlderFormat &&
      ShowMessageBox(CatalogueText(kMsgOlderFormat), 2, true) != platform::mrOk)
    return;
  // The model is named by its file only once the file holds it: a name that
  // could not be written would be offered again by Save, and listed as a
  // file to open, while the model's own file stays what it was.
  const std::string& chosen = answer.Names.front();
  if (!SessionHooks.SaveModelFile ||
      !SessionHooks.SaveModelFile(chosen, answer.OlderFormat, answer.Purge, false))
    return;
  Session.ModelFileName = chosen;
  AddLibraryFolder(FolderOf(Session.ModelFileName));
  setCaption();
  if (QAction* save = Item("Save1"))
    save->setText(
        QString(ToQString(CatalogueText(kMsgSaveCaption)) + PathToQString(Session.ModelFileName))
            .replace("&", "&&"));
  NoteSavedAsFile(Session.ModelFileName);
  FixFileNameList();
}

// ---- Merge and Load Library -----------------------------------------------------------------

void TKYV_D::Merge1Click() {
  Compile.SolutionAvailable = false;
  TFileRequest request;
  request.Title = "Merge KYV file at cursor position";
  request.DefaultExt = "KYV";
  request.FileName = "*.kyv";
  request.Filter = kMergeFilter;
  TFileAnswer answer;
  if (FileDialogRunner()(this, request, answer) && !answer.Names.empty()) {
    const std::string& name = answer.Names.front();
    const int32_t caret = EquationForm ? EquationForm->Editor->SelStart() : 0;
    RecordMacroLine(CatalogueText(kMsgMergeMacroLine) + TextFromPath(name) + "  /" +
                    std::to_string(caret));
    AddLibraryFolder(FolderOf(name));
    const std::string before = EquationForm ? EquationForm->Text() : std::string();
    if (OpenModelFile(true, name) == 1 && EquationForm) {
      // The reader adds the file's equations at the end; they belong at the caret.
      const std::string after = EquationForm->Text();
      if (after.size() >= before.size() && after.compare(0, before.size(), before) == 0) {
        const std::string merged = after.substr(before.size());
        const auto at = std::min<std::size_t>(static_cast<std::size_t>(std::max(caret, 0)), before.size());
        EquationForm->SetText(before.substr(0, at) + merged + before.substr(at));
        EquationForm->Editor->SetSelection(static_cast<int32_t>(at + merged.size()), 0);
      }
      EquationForm->EquationsChangedByCommand();
    }
  }
  AppState.ModelSaved = false;
}

void TKYV_D::LoadOneLibraryFile(const std::string& name) {
  const bool saved = AppState.ModelSaved;
  if (!IncludeServices.LoadLibraryFile) return;
  if (ModelExtension(name) != ".LIB") {
    IncludeServices.LoadLibraryFile(name, false);
    return;
  }
  if (!EquationForm) return;
  // The library compiles through the Equations text; the user's text, caret
  // and saved state come back afterwards.
  TOwnerDrawMemo* editor = EquationForm->Editor;
  const int32_t start = editor->SelStart();
  const int32_t length = editor->SelLength();
  std::string text;
  try {
    text = EquationForm->Text();
  } catch (const std::bad_alloc&) {
    if (Automation.MacroRunning) {
      Err.CalcErrorCode = kErrOutOfMemory;
    } else {
      ShowMessageBox(GetMessageText(kErrOutOfMemory), 1, true);
    }
    return;
  }
  std::error_code ec;
  const std::filesystem::path before = std::filesystem::current_path(ec);
  if (!FolderOf(name).empty()) std::filesystem::current_path(FolderOf(name), ec);
  IncludeServices.LoadLibraryFile(name, false);
  std::filesystem::current_path(before, ec);
  EquationForm->SetText(text);
  editor->viewport()->update();
  editor->SetSelection(start, length);
  AppState.ModelSaved = saved;
  SortRoutineTable();
  EquationForm->Show();
  Compile.LibraryLoading = false;
}

void TKYV_D::LoadLibrary1Click() {
  TFileRequest request;
  request.Title = "Load Library";
  request.DefaultExt = "lib";
  request.Filter = kLibraryFilter;
  request.Multiple = true;
  TFileAnswer answer;
  if (FileDialogRunner()(this, request, answer) && !answer.Names.empty()) {
    AddLibraryFolder(FolderOf(answer.Names.front()));
    Compile.SolutionAvailable = false;
    for (int slot : {wsSolution, wsResiduals})
      if (TGForm* form = WindowSlots[slot]) form->Hide();
    Compile.LibraryLoading = true;
    Err.CalcErrorCode = 0;
    for (const std::string& name : answer.Names) {
      RecordMacroLine("LoadLib " + RecordedFileItem(name));
      const std::string ext = ModelExtension(name);
      if (ext == ".MHE" || ext == ".IDG")
        LoadPropertyDataFile(name);
      else
        LoadOneLibraryFile(name);
      if (Err.CalcErrorCode > 0) {
        ShowMessageBox(Err.CalcErrorText, 0, true);
        break;
      }
    }
    DiscardCompiledEquations();
    PurgeRoutines();
  }
  Compile.LibraryLoading = false;
  if (EquationForm) EquationForm->Editor->viewport()->update();
  BuildLibraryHelpMenu();
}

// ---- Print Setup -------------------------------------------------------------------------------

void TKYV_D::PrintSetup1Click() {
  TPrinterChoice choice;
  if (PrinterSetupRunner()(this, choice) && choice.PrinterExists) {
    // The chosen printer and orientation are the print engine's from now on.
    if (!choice.Name.empty()) PrintTarget.PrinterName = choice.Name;
    PrintTarget.Landscape = ModelFile.Landscape = choice.Landscape;
  }
  if (choice.PrinterExists && Automation.MacroRecording) RecordMacroLine(PrintSetupMacroLine(choice));
}

// ---- Autosave -----------------------------------------------------------------------------------

void TKYV_D::ArmAutoSave() { ArmAutoSave(Options.AutosaveMinutes); }

void TKYV_D::ArmAutoSave(int minutes) {
  if (minutes > 0)
    AutoSaveTimer.start(minutes * 60000);
  else
    AutoSaveTimer.stop();
  if (minutes <= 0) AutoSavePending = false;
}

void TKYV_D::AutoSaveTimerTimer() {
  // A macro, an automation request or a running command owns the model now:
  // the copy waits for the next tick rather than catch it half built.
  if (Automation.MacroRunning || Automation.MacroRecording || Automation.MacroPlaying ||
      Session.DDECommandActive)
    return;
  // A dialog or a command of the user's holds the keyboard: the box (or the
  // copy of a model half edited in a dialog) waits until it is done, so that
  // keys typed for the dialog never land in the box.
  if (Session.Calculating || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
    AutoSavePending = true;
    return;
  }
  // The question of an untitled model would take the keys of a user who is
  // typing: it waits for a pause.
  if (Session.ModelFileName.empty() && UserTyping()) {
    AutoSavePending = true;
    return;
  }
  AutoSavePending = false;
  if (Session.ModelFileName.empty()) {
    AutoSaveTimer.stop();
    while (true) {
      TAutoSaveDlg dlg(this);
      if (dlg.exec() != QDialog::Accepted) return;
      SaveAs1Click();
      if (!Session.ModelFileName.empty()) {
        ArmAutoSave();
        return;
      }
    }
  }
  const std::string& copy = NameAutoSaveCopy(Session.ModelFileName);
  // The copy is not the model's file: whatever the writer does for the
  // file's kind, the model keeps its saved state.
  const bool saved = AppState.ModelSaved;
  if (SessionHooks.SaveModelFile) SessionHooks.SaveModelFile(copy, false, false, true);
  AppState.ModelSaved = saved;
}

}  // namespace kyv
