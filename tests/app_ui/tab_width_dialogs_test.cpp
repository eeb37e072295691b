// Tab widths where the user meets them, offscreen: the Preferences box,
// the Equations window's stops, and Set Tab Positions on a text control.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

#include "app/ui/equations_window.h"
#include "app/ui/main_window.h"
#include "app/ui/preferences_dialog.h"
#include "core/defaults_file.h"
#include "core/options.h"
#include "core/tab_width.h"
#include "core/unit_system.h"
#include "diagram/ui/set_tabs_dialog.h"
#include "support/fake_user_interface.h"
#include "support/program_folder.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

// Options, UnitSystem and AppState are globals that outlive a test, so SetUp gives them known
// values before each one, and TearDown unsets the tab width so that later suites don't inherit it.
class TabWidthDialogsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
  void SetUp() override {
    SetStockDefaults();
    AppState.FolderWritable = true;
    Options = DefaultOptions;
    UnitSystem = TUnitSystem{};
    AppState.ScreenPixelsPerInch = 96;
  }
  void TearDown() override { Options.TabWidth = 0; }
  testing::TempProgramFolder folder;
  testing::FakeUserInterface ui;
};

// Page index handed to ShowOnPage to bring up the tab width controls.
constexpr int kEquationsPage = 2;

// Widths are stored in 1/9600 inch: 0.20 in is 1920, and 0.50 cm is 0.5 / 2.54 * 9600 = 1889.8,
// stored as 1890. A stored 0 means never set, although the box still shows a default.
TEST_F(TabWidthDialogsTest, PreferencesShowTheDefaultWidthStepAndStoreIt) {
  for (bool english : {true, false}) {
    UnitSystem.English = english;
    Options.TabWidth = 0;
    TPreferencesDlg dlg;
    testing::ShowOnPage(dlg, kEquationsPage);
    EXPECT_EQ(dlg.TabWidthUnits->text(), english ? "in" : "cm");
    EXPECT_EQ(dlg.TabWidthEdit->text(), english ? "0.20" : "0.50");
    // Left as shown, a width never set stays unset: the program's own widths
    // (20 pixels on the screen, 24 printed) go on.
    dlg.OKBtn->click();
    EXPECT_EQ(Options.TabWidth, 0);
    TPreferencesDlg again;
    testing::ShowOnPage(again, kEquationsPage);
    // One step up and one down bring back the same text but count as an edit, so this OK stores
    // the shown width where the first OK left 0.
    again.TabWidthSpin->Up->click();
    again.TabWidthSpin->Down->click();
    EXPECT_EQ(again.TabWidthEdit->text(), english ? "0.20" : "0.50");
    again.OKBtn->click();
    EXPECT_EQ(Options.TabWidth, english ? 1920 : 1890);
  }
  UnitSystem.English = 1;
  Options.TabWidth = 1440;
  TPreferencesDlg dlg;
  testing::ShowOnPage(dlg, kEquationsPage);
  EXPECT_EQ(dlg.TabWidthEdit->text(), "0.15");
  // A step is 0.05 in, so 1440 (0.15 in) goes to 0.10. The second click changes nothing because
  // 0.10 is the lowest width the arrows reach in inches.
  dlg.TabWidthSpin->Down->click();
  EXPECT_EQ(dlg.TabWidthEdit->text(), "0.10");
  dlg.TabWidthSpin->Down->click();
  EXPECT_EQ(dlg.TabWidthEdit->text(), "0.10");
  // The "x" makes the text unreadable: the whole entry is selected, so the next key would replace
  // it, and OK stores the tag's 0.5 * 9600 = 4800 instead of failing.
  testing::TypeInto(dlg.TabWidthEdit, "0.5x");
  EXPECT_EQ(dlg.TabWidthTag, 4800);  // read at every key: "0.5" was the last good one
  EXPECT_EQ(dlg.TabWidthEdit->selectedText(), "0.5x");
  EXPECT_GE(ui.beeps, 1);
  dlg.OKBtn->click();
  EXPECT_EQ(Options.TabWidth, 4800);
}

// With W as the stored width / 100, stop n lies at W * n * 7 / 8 points. A width of 2400 gives W
// 24, so stop 1 is at 21 points and stop 15 at 315.
TEST_F(TabWidthDialogsTest, EquationsWindowSetsFifteenStopsFromTheWidth) {
  TKYV_D main;
  main.CreateDocumentWindows();
  TEquationForm& form = *main.EquationForm;
  Options.TabWidth = 4800;  // W 48: stop 1 at 42 points
  HandleTabWidthDirective("TABWIDTH 0.25 IN");  // no window hook asked for: 2400
  // Rebuilds the stops from the directive's 2400, which wins over the 4800 in Options.
  form.SetFontInfo();
  const QList<QTextOption::Tab> tabs = form.Editor->document()->defaultTextOption().tabs();
  ASSERT_EQ(tabs.size(), 15);
  // Qt keeps tab positions in pixels, so points are scaled by the editor's resolution: at 96 dpi,
  // 21 points are 28 pixels.
  const qreal perPoint = form.Editor->logicalDpiX() / 72.0;
  EXPECT_DOUBLE_EQ(tabs[0].position, ((24 * 7) / 8) * perPoint);
  EXPECT_DOUBLE_EQ(tabs[14].position, ((24 * 15 * 7) / 8) * perPoint);
  // $TABWIDTH applies at once.
  HandleTabWidthDirective("TABWIDTH 0.5 IN");
  // The stops are read from the document again, since `tabs` is a copy of the earlier ones. W is
  // now 48, which puts stop 1 at 42 points without another SetFontInfo.
  EXPECT_DOUBLE_EQ(form.Editor->document()->defaultTextOption().tabs()[0].position,
                   ((48 * 7) / 8) * perPoint);
}

TEST_F(TabWidthDialogsTest, SetTabPositionsEditsAParagraphsStops) {
  QTextEdit edit;
  edit.setPlainText("a\tb\tc");
  // Pixels per point, taking 96 dpi if the widget reports none. The stops at 72 and 144 points are
  // 1 and 2 inches.
  const qreal perPoint = (edit.logicalDpiX() > 0 ? edit.logicalDpiX() : 96) / 72.0;
  QTextBlockFormat format;
  format.setTabPositions({QTextOption::Tab(72 * perPoint, QTextOption::LeftTab),
                          QTextOption::Tab(144 * perPoint, QTextOption::LeftTab)});
  QTextCursor cursor = edit.textCursor();
  cursor.mergeBlockFormat(format);
  edit.setTextCursor(cursor);

  TSetTabsDlg dlg(&edit);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Set Tab Positions");
  ASSERT_EQ(dlg.ListBox1->count(), 2);
  EXPECT_EQ(dlg.ListBox1->item(0)->text(), "1.00");
  EXPECT_FALSE(dlg.AddButton->isEnabled());
  // Add waits for text in the edit box and Remove for a selected row; at the start there is
  // neither.
  EXPECT_FALSE(dlg.RemoveButton->isEnabled());
  testing::TypeInto(dlg.Edit1, "1.5");
  EXPECT_TRUE(dlg.AddButton->isEnabled());
  QTest::keyClick(dlg.Edit1, Qt::Key_Return);  // Enter adds
  ASSERT_EQ(dlg.ListBox1->count(), 3);
  // The list stays in order of position: 1.5 lands between 1.00 and 2.00, and keeps the text as
  // typed.
  EXPECT_EQ(dlg.ListBox1->item(1)->text(), "1.5");
  EXPECT_EQ(dlg.Edit1->text(), "");
  dlg.Units->click();
  EXPECT_EQ(dlg.Units->text(), "cm");
  // The 2 inch stop shown in centimetres: 2 * 2.54 = 5.08.
  EXPECT_EQ(dlg.ListBox1->item(2)->text(), "5.08");
  dlg.ListBox1->setCurrentRow(0);
  EXPECT_TRUE(dlg.RemoveButton->isEnabled());
  dlg.RemoveButton->click();
  dlg.OKBtn->click();
  const auto tabs = edit.textCursor().blockFormat().tabPositions();
  ASSERT_EQ(tabs.size(), 2);
  // 1.5 inches are 108 points. Switching to cm changed only the display, so the stops come back at
  // their exact positions.
  EXPECT_DOUBLE_EQ(tabs[0].position, 108 * perPoint);
  EXPECT_DOUBLE_EQ(tabs[1].position, 144 * perPoint);

  // Every entry removed: no stops at all.
  TSetTabsDlg again(&edit);
  // Remove works on the current row, so a row is selected before each click.
  while (again.ListBox1->count() > 0) {
    again.ListBox1->setCurrentRow(0);
    again.RemoveButton->click();
  }
  again.OKBtn->click();
  EXPECT_TRUE(edit.textCursor().blockFormat().tabPositions().isEmpty());
}

}  // namespace
}  // namespace kyv
