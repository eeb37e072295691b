// The help window offscreen: a topic's text, an HTML page handed to the
// desktop, and the warnings list.

#include "app/ui/help_dialog.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "core/options.h"
#include "model/warnings.h"
#include "support/fake_user_interface.h"
#include "support/program_folder.h"
#include "support/qt_application.h"

namespace kyv::testing {
namespace {

// Drives the two ways TAddHelpDlg is filled, without showing it. SetupWindow works from the fields
// set beforehand and either puts the text into HelpMemo or passes the path to the static
// OpenOnDesktop hook, while SetupForWarnings lists the collected warnings in the same memo. The
// hook and Options outlive a test, so the test that changes one puts it back.
TEST(HelpDialog, TextIsShownAndHtmlGoesToTheDesktop) {
  EnsureQApplication();
  FakeUserInterface ui;
  TempProgramFolder folder;
  std::vector<std::string> opened;
  TAddHelpDlg::OpenOnDesktop = [&](const std::string& path) { opened.push_back(path); };
  // Only the line with the topic mark comes out upper-cased; each line end becomes a space.
  folder.Write("help.txt", "{$PUMP curve data\nmore}\n");
  folder.Write("page.html", "<HTML>\n");
  TAddHelpDlg dlg;
  dlg.HelpFileName = folder.Path("help.txt");
  dlg.HelpTopic = "PUMP";
  dlg.HasTopicSections = true;
  dlg.SetupWindow();
  EXPECT_FALSE(dlg.ShownElsewhere);
  EXPECT_EQ(dlg.windowTitle(), "Help for PUMP");
  EXPECT_EQ(dlg.HelpMemo->toPlainText(), " CURVE DATA more ");
  dlg.HelpFileName = folder.Path("page.html");
  dlg.HasTopicSections = false;
  dlg.SetupWindow();
  EXPECT_TRUE(dlg.ShownElsewhere);
  EXPECT_EQ(opened, std::vector<std::string>{folder.Path("page.html")});
  // The hook captures a local by reference, so it must not outlive this test.
  TAddHelpDlg::OpenOnDesktop = nullptr;
}

TEST(HelpDialog, TheWarningsWindowListsEachWarningOnce) {
  EnsureQApplication();
  Options.DisplayWarnings = true;
  // This is the free function, not the dialog's method of the same name.
  SetupForWarnings();
  AddWarning("Check the units");
  AddWarning("Check the units");
  TAddHelpDlg dlg;
  dlg.SetupForWarnings();
  EXPECT_EQ(dlg.windowTitle(), "Warnings");
  EXPECT_EQ(dlg.HelpMemo->toPlainText().count("Check the units"), 1);
  SetupForWarnings();
  Options = TOptions{};
}

}  // namespace
}  // namespace kyv::testing
