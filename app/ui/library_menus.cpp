// The user library in the main window's menus: the Help menu's items for
// the help files of library and external routines, and the textbook the
// start-up scan found.

#include <QMenu>
#include <QMenuBar>
#include <filesystem>

#include "app/help_text.h"
#include "app/ui/help_dialog.h"
#include "app/ui/main_window.h"
#include "app/user_library.h"
#include "core/files.h"
#include "platform/qt/qt_text.h"

namespace kyv {

// Connects the user library's findings to the main window's menus. UserLibraryLoaded rebuilds the
// help submenu and takes over a textbook if one was found. Each submenu item carries its index
// into LibraryHelpList, which doHelpforLibraryRoutines turns back into a file for ShowHelp, so
// menu and list have to be rebuilt together.
void TKYV_D::BuildLibraryHelpMenu() {
  BuildLibraryHelpList();
  auto* submenu = findChild<QMenu*>("HelpforLibraryRoutines1");
  if (!submenu) return;
  submenu->clear();
  const std::vector<std::string>& list = UserLibrary.LibraryHelpList;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int tag = static_cast<int>(i);
    // The actions added so far are passed along, so each caption is made with the earlier ones
    // known.
    QAction* item = submenu->addAction(CaptionWithFreeKey(ToQString(LibraryHelpCaption(list[i])), submenu->actions()));
    connect(item, &QAction::triggered, this,
            [this, tag] { RunCommand([this, tag] { doHelpforLibraryRoutines(tag); }); });
  }
  submenu->setEnabled(!list.empty());
}

void TKYV_D::doHelpforLibraryRoutines(int tag) {
  const std::vector<std::string>& list = UserLibrary.LibraryHelpList;
  // The tag was fixed when the menu was built, so it is checked against the list as it is now.
  if (tag < 0 || tag >= static_cast<int>(list.size())) return;
  THelpRequest request;
  request.FileName = list[static_cast<std::size_t>(tag)];
  std::erase(request.FileName, '&');
  ShowHelp(this, request);
}

void TKYV_D::Help1Click() {
  if (auto* submenu = findChild<QMenu*>("HelpforLibraryRoutines1"))
    submenu->setEnabled(!UserLibrary.LibraryHelpList.empty());
}

void TKYV_D::UserLibraryLoaded() {
  BuildLibraryHelpMenu();
  // Without a textbook in the library, the current TextbookFile and its menu stay as they are.
  if (UserLibrary.TextbookFile.empty()) return;
  TextbookFile = UserLibrary.TextbookFile;
  AddTextBookMenu();
}

void TKYV_D::TextbookChosen(const std::string& path) {
  TextbookFile = path;
  AddLibraryFolder(std::filesystem::path(path).parent_path().string());
  AddTextBookMenu();
}

}  // namespace kyv
