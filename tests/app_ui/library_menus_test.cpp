// The user library in the main window, offscreen: the Help menu's items for
// the routines' help files, and the choice among the textbooks found at
// start-up.

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <map>
#include <memory>

#include "app/session.h"
#include "app/ui/about_box.h"
#include "app/ui/help_dialog.h"
#include "app/ui/main_window.h"
#include "app/ui/small_dialogs.h"
#include "app/user_library.h"
#include "compiler/compile_fixture.h"
#include "core/defaults_file.h"
#include "core/options.h"
#include "core/startup_state.h"
#include "model/external_routines.h"
#include "platform/qt/qt_text.h"
#include "support/program_folder.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

// Checks the menus that the main window builds from files named at run time. The tests fill the
// global ExternalRoutines and UserLibrary records or write small textbook files, call the window's
// build methods, and read the resulting captions and enabled states. Because those records are
// global, SetUp resets the state before it creates the window, and TearDown destroys the window
// before it empties them again.
class LibraryMenusTest : public testing::CompileTest {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
  void SetUp() override {
    testing::CompileTest::SetUp();
    // Comes before the copy into Options, which takes over whatever DefaultOptions holds at that
    // moment.
    SetStockDefaults();
    Options = DefaultOptions;
    Startup.VersionText = kVersionText;
    Session = TSessionState{};
    SessionHooks = TSessionHooks{};
    UserLibrary = TUserLibraryState{};
    main = std::make_unique<TKYV_D>();
    main->CreateDocumentWindows();
  }
  void TearDown() override {
    main.reset();
    ExternalRoutines = TExternalRoutineState{};
    UserLibrary = TUserLibraryState{};
    TAddHelpDlg::OpenOnDesktop = nullptr;
    Session = TSessionState{};
    testing::CompileTest::TearDown();
  }
  QMenu* LibraryHelp() { return main->findChild<QMenu*>("HelpforLibraryRoutines1"); }
  // Matches the caption with its key mark, so a change of that key makes this return null.
  QMenu* HelpMenu() {
    for (QAction* a : main->menuBar()->actions())
      if (a->text() == "&Help") return a->menu();
    return nullptr;
  }
  void AddExternal(const std::string& name, const std::string& help) {
    TExternalFunctionRecord f;
    f.Name = name;
    f.HelpFile = help;
    ExternalRoutines.ExternalFunctionList.push_back(f);
  }

  std::unique_ptr<TKYV_D> main;
  testing::TempProgramFolder folder;
};

// Four routines give two items: PUMP and PUMP2 share one file, which is listed once, and BARE has
// no help file. Captions are file names without folder or extension, in sorted order. Fans.HLP is
// never written to disk, so being listed does not depend on the file existing.
TEST_F(LibraryMenusTest, HelpForExternalLibrariesListsEachHelpFileAndOpensIt) {
  folder.Write("Pumps.htm", "<html><body>pumps</body></html>");
  AddExternal("PUMP", folder.Path("Pumps.htm"));
  AddExternal("PUMP2", folder.Path("Pumps.htm"));
  AddExternal("FAN", folder.Path("Fans.HLP"));
  AddExternal("BARE", "");
  main->BuildLibraryHelpMenu();
  ASSERT_NE(LibraryHelp(), nullptr);
  QStringList captions;
  for (QAction* a : LibraryHelp()->actions()) captions << a->text();
  EXPECT_EQ(captions, (QStringList{"&Fans", "&Pumps"}));
  // The submenu's enabled state is refreshed when the Help menu is about to open, so the signal is
  // sent by hand.
  emit HelpMenu()->aboutToShow();
  EXPECT_TRUE(LibraryHelp()->isEnabled());

  std::string opened;
  TAddHelpDlg::OpenOnDesktop = [&opened](const std::string& path) { opened = path; };
  LibraryHelp()->actions()[1]->trigger();
  EXPECT_EQ(opened, folder.Path("Pumps.htm"));

  // Without help files the submenu is empty and stays disabled.
  ExternalRoutines = TExternalRoutineState{};
  main->BuildLibraryHelpMenu();
  EXPECT_TRUE(LibraryHelp()->actions().isEmpty());
  emit HelpMenu()->aboutToShow();
  EXPECT_FALSE(LibraryHelp()->isEnabled());
}

// The items named by files (library help files, a textbook, its problem's
// help) have keys as the rest of the menus do: each its own within its menu,
// the textbook's menu its own in the menu bar, and an "&" of a name shown.
TEST_F(LibraryMenusTest, ItemsNamedByFilesHaveTheirOwnKeys) {
  for (const char* help : {"Fans.htm", "fluids.HLP", "R&D.htm", "Flow.htm", "ff.htm"})
    AddExternal(std::string("F") + help, folder.Path(help));
  main->BuildLibraryHelpMenu();
  // The first line is the textbook's title, and each line starting with ">" becomes a menu item
  // without that sign.
  folder.Write("Heat.TXB", "Heat Transfer\r\n1\r\n\r\n\r\n\r\n\r\n>Walls\r\n>Windows\r\n>Walls & fins\r\n");
  main->TextbookChosen(folder.Path("Heat.TXB"));
  folder.Write("wall.kyv", "x = 1\r\n");
  ASSERT_TRUE(main->OpenTextbookProblem(folder.Path("wall.kyv"), folder.Path("wall.htm"), "Wall"));
  const auto keyOf = [](const QString& caption) {
    const qsizetype amp = caption.indexOf(QRegularExpression("&[^&]"));
    // A null key marks a caption without one, which the loops below report; upper-casing makes "f"
    // and "F" count as the same key.
    return amp < 0 ? QChar() : caption.at(amp + 1).toUpper();
  };
  QStringList library;
  for (QAction* a : LibraryHelp()->actions()) library << a->text();
  // Names sort by character code, capitals first. Each takes its first letter still free: Fans has
  // F, so Flow gets L and fluids, with F and L gone, gets U. In ff no letter is free, so a digit
  // is put in front.
  EXPECT_EQ(library, (QStringList{"&Fans", "F&low", "&R&&D", "&1 ff", "fl&uids"}));
  QStringList textbook;
  for (QAction* a : main->TextbookMenu->actions()) textbook << a->text();
  // W is taken by Walls, so Windows moves on to its second letter, while "Walls & fins" prefers
  // the start of a later word to a letter inside the first.
  EXPECT_EQ(textbook, (QStringList{"&Walls", "W&indows", "Walls && &fins"}));
  EXPECT_EQ(HelpMenu()->actions().back()->text(), "Help &for Wall");
  // The next problem's help item takes the place and key of the last one.
  const auto helpItems = HelpMenu()->actions().size();
  ASSERT_TRUE(main->OpenTextbookProblem(folder.Path("wall.kyv"), folder.Path("wall.htm"), "Window"));
  EXPECT_EQ(HelpMenu()->actions().size(), helpItems);
  EXPECT_EQ(HelpMenu()->actions().back()->text(), "Help &for Window");
  std::vector<QMenu*> menus{LibraryHelp(), main->TextbookMenu, HelpMenu()};
  std::map<QChar, QString> bar;
  for (QAction* a : main->menuBar()->actions()) {
    const QChar key = keyOf(a->text());
    EXPECT_FALSE(key.isNull()) << a->text().toStdString();
    EXPECT_FALSE(bar.count(key)) << bar[key].toStdString() << " and " << a->text().toStdString();
    bar[key] = a->text();
  }
  for (QMenu* menu : menus) {
    std::map<QChar, QString> seen;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      const QChar key = keyOf(a->text());
      EXPECT_FALSE(key.isNull()) << a->text().toStdString();
      EXPECT_FALSE(seen.count(key)) << seen[key].toStdString() << " and " << a->text().toStdString();
      seen[key] = a->text();
    }
  }
}

// Two textbooks without a manager open a chooser with the last one selected. Return gives the
// chosen path, Escape an empty one, and with a manager no chooser appears.
TEST_F(LibraryMenusTest, SeveralTextbooksFoundWithoutAManagerListAreOfferedTheLastSelected) {
  folder.Write("Heat.TXB", "Heat Transfer\r\n1\r\n\r\n\r\n\r\n\r\n>Walls\r\n");
  folder.Write("Fluids.TXB", "Fluids\r\n1\r\n\r\n\r\n\r\n\r\n>Pipes\r\n");
  const std::vector<std::string> found = {folder.Path("Heat.TXB"), folder.Path("Fluids.TXB")};
  // The scan put the last one in the menu.
  UserLibrary.TextbookFile = found.back();
  main->UserLibraryLoaded();
  ASSERT_NE(main->TextbookMenu, nullptr);
  EXPECT_EQ(main->TextbookMenu->title(), "F&luids");

  struct Case {
    bool manager;
    int key;             // pressed in the dialog: Up then Return chooses the first
    std::string chosen;  // "" when no dialog or Cancel
    bool shown;
  } cases[] = {{false, Qt::Key_Return, found[0], true},
               {false, Qt::Key_Escape, "", true},
               {true, 0, "", false}};
  for (const Case& c : cases) {
    UserLibrary.HasManager = c.manager;
    // Filled anew for each case, since FormDestroy leaves the list empty.
    UserLibrary.FoundTextbookFiles = found;
    bool shown = false;
    QStringList listed;
    int selected = -1;
    QString title;
    // Queued before FormDestroy, which does not return while the chooser is open; the callback
    // runs inside the chooser's own event loop.
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<TSelTXB*>(QApplication::activeModalWidget());
      if (!dlg) return;
      shown = true;
      title = dlg->windowTitle();
      for (int i = 0; i < dlg->ListBox1->count(); ++i) listed << dlg->ListBox1->item(i)->text();
      // Read before the Up key, which moves the selection from row 1 to row 0; that is why Return
      // yields found[0].
      selected = dlg->ListBox1->currentRow();
      QTest::keyClick(dlg->ListBox1, Qt::Key_Up);
      QTest::keyClick(dlg, static_cast<Qt::Key>(c.key));
    });
    TAboutBox splash(main.get());
    const std::string chosen = splash.FormDestroy(true);
    EXPECT_EQ(shown, c.shown) << c.manager;
    EXPECT_EQ(chosen, c.chosen) << c.manager << " " << c.key;
    EXPECT_TRUE(UserLibrary.FoundTextbookFiles.empty());
    if (c.shown) {
      EXPECT_EQ(title, "Select .TXB file");
      EXPECT_EQ(listed, (QStringList{ToQString(found[0]), ToQString(found[1])}));
      EXPECT_EQ(selected, 1);
    }
  }
  // FormDestroy only returned a path; this call puts the textbook into the menu bar. H belongs to
  // Help and E to Edit, so the key falls on the "a" of Heat.
  main->TextbookChosen(found[0]);
  EXPECT_EQ(main->TextbookMenu->title(), "He&at Transfer");
}

}  // namespace
}  // namespace kyv
