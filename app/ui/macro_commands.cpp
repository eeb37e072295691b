// The File menu's "Open or Create Macro File" and the placing of the Macro
// window low in the main window; the Edit commands act on its lines while
// it is the active window.

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <filesystem>

#include "app/session.h"
#include "app/ui/equations_window.h"
#include "app/ui/main_window.h"
#include "app/ui/model_commands.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "macros/macro_language.h"
#include "macros/ui/macro_window.h"
#include "platform/qt/qt_text.h"

namespace kyv {

namespace {

constexpr int kMacroClientHeight = 86;

QPlainTextEdit* ActiveMacroMemo() {
  return MacroWindow && ActiveChildForm == MacroWindow.data() ? MacroWindow->MacroMemo : nullptr;
}

}  // namespace

void TKYV_D::SaveItemClick() {
  // The user editing the macro saves the macro: saving the model from there
  // would also write a SAVE line into the lines being edited.
  if (ActiveMacroMemo() && !MacroRun.FileName.empty()) {
    MacroWindow->SaveLines();
    return;
  }
  Save1Click();
}

void TKYV_D::CreateMacroWindow() {
  if (MacroWindow) {
    TMacroWindow* old = MacroWindow;
    MacroWindow = nullptr;
    delete old;
  }
  auto* window = new TMacroWindow;
  MdiArea->addSubWindow(window);
  std::string caption = CatalogueText(kMsgBuildingMacro);
  const std::size_t at = caption.find("%%1");
  if (at != std::string::npos) caption.replace(at, 3, TextFromPath(MacroRun.FileName));
  window->setWindowTitle(ToQString(caption));
  // Docked along the bottom of the main window's client area, the full
  // width; the frame is known once the window is shown.
  window->Show();
  // Over a maximised window the area maximises this one too; the dock below
  // is its place once it is restored.
  const bool maximised = window->isMaximized();
  if (maximised) window->showNormal();
  const QRect client = MdiArea->viewport()->rect();
  window->setGeometry(0, 0, std::max(client.width() - 4, 100), 200);
  const int frame = window->height() - (window->widget() ? window->widget()->height() : 0);
  const int height = kMacroClientHeight + std::max(frame, 0);
  const QRect place(0, std::max(0, client.height() - height), std::max(client.width() - 4, 100), height);
  window->setGeometry(place);
  if (EquationForm && !EquationForm->isMaximized() && EquationForm->geometry().bottom() > place.top()) {
    QRect g = EquationForm->geometry();
    g.setBottom(std::max(g.top() + 40, place.top() - 1));
    EquationForm->setGeometry(g);
  }
  if (maximised) window->showMaximized();
  window->raise();
  MdiArea->setActiveSubWindow(window);
  window->MacroMemo->setFocus();
}

void TKYV_D::MacroWindow1Click() {
  if (!MacroWindow) return;
  MacroWindow->Show();
  MdiArea->setActiveSubWindow(MacroWindow);
  MacroWindow->raise();
  MacroWindow->MacroMemo->setFocus();
}

void TKYV_D::MakeMacro1Click() {
  if (MacroWindow) {
    MacroWindow->Destroy();
    return;
  }
  TFileRequest request;
  request.Title = "Enter filename of new or existing macro file";
  request.Filter = "KYV Macro Files (*.emf)|*.emf|Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
  request.DefaultExt = "emf";
  request.ExistingOrNew = true;
  // The macro folder the user chose; without one, where the model is, or the
  // default file folder, rather than wherever the program was started.
  const auto& folders = AppState.FolderSettings;
  std::string folder = folders.size() > 2 ? folders[2] : std::string();
  if (folder.empty() && !Session.ModelFileName.empty())
    folder = std::filesystem::path(Session.ModelFileName).parent_path().string();
  if (folder.empty() && !folders.empty()) folder = folders[0];
  request.Folder = PathToQString(folder);
  TFileAnswer answer;
  if (!FileDialogRunner()(this, request, answer) || answer.Names.empty()) return;
  std::string name = answer.Names.front();
  if (std::filesystem::path(name).extension().empty()) name += ".emf";
  MacroRun.FileName = name;
  CreateMacroWindow();
  std::error_code ec;
  if (std::filesystem::exists(name, ec)) MacroWindow->LoadFile(name);
  Automation.MacroRecording = true;
}

void TKYV_D::InstallMacroWindowCommands() {
  MacroWindowHooks.OpenHelp = [this](int) { KYVManualAcrobat1Click(); };
  InstallMacroRecording();
  // The Edit commands act on the macro's lines while its window is active.
  const std::pair<const char*, void (QPlainTextEdit::*)()> routes[] = {
      {"Undo1", &QPlainTextEdit::undo},   {"Redo1", &QPlainTextEdit::redo},
      {"Cut1", &QPlainTextEdit::cut},
      {"Copy1", &QPlainTextEdit::copy},   {"Paste1", &QPlainTextEdit::paste},
      {"SelectAll1", &QPlainTextEdit::selectAll}};
  for (const auto& [name, op] : routes)
    if (QAction* a = Item(name))
      connect(a, &QAction::triggered, this, [op] {
        if (QPlainTextEdit* memo = ActiveMacroMemo()) (memo->*op)();
      });
  if (QAction* clear = Item("Clear1"))
    connect(clear, &QAction::triggered, this, [] {
      if (QPlainTextEdit* memo = ActiveMacroMemo()) memo->textCursor().removeSelectedText();
    });
  if (QAction* undo = Item("Undo1"))
    for (QObject* o : undo->associatedObjects())
      if (auto* menu = qobject_cast<QMenu*>(o))
        connect(menu, &QMenu::aboutToShow, this, [this] {
          QPlainTextEdit* memo = ActiveMacroMemo();
          if (!memo) return;
          const bool selected = memo->textCursor().hasSelection();
          Item("Undo1")->setEnabled(memo->document()->isUndoAvailable());
          Item("Redo1")->setEnabled(memo->document()->isRedoAvailable());
          Item("Cut1")->setEnabled(selected);
          Item("Copy1")->setEnabled(selected);
          Item("Clear1")->setEnabled(selected);
          Item("Paste1")->setEnabled(memo->canPaste());
          Item("SelectAll1")->setEnabled(true);
        });
}

}  // namespace kyv
