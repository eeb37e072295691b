// The main window's unit commands: the Options menu items and the tool-bar
// button open their dialogs, and the Constants dialog's Add opens the Add
// New Constant dialog.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "app/session.h"
#include "app/ui/constants_dialog.h"
#include "app/ui/equations_window.h"
#include "app/ui/main_window.h"
#include "compiler/compile_fixture.h"
#include "core/defaults_file.h"
#include "results/ui/unit_system_dialog.h"
#include "solver/ui/new_constant_dialog.h"
#include "solver/ui/unit_conversion_dialog.h"
#include "solver/units.h"
#include "support/program_folder.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

// Runs `act` on the modal dialog of type D once it is open.
template <class D, class F>
void WhenOpen(F act) {
  // The timer fires inside the dialog's own event loop, so WhenOpen must be called before the
  // command that opens the dialog. `act` is copied because it runs after this function has
  // returned, and it has to close the dialog, or the command never gets control back.
  QTimer::singleShot(0, [act] {
    auto* dlg = qobject_cast<D*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    act(*dlg);
  });
}

// Adds a whole main window to the compile fixture. The base SetUp runs first and the base TearDown
// last, so the window lives entirely within the state the base prepares.
class UnitCommandsTest : public testing::CompileTest {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
  void SetUp() override {
    testing::CompileTest::SetUp();
    SetStockDefaults();
    UnitSystem = TUnitSystem{};
    Session = TSessionState{};
    main = std::make_unique<TKYV_D>();
    main->CreateDocumentWindows();
    main->show();
    const std::string saved = AppState.ProgramDir;
    // The units file is read from the real program folder; the fixture's own folder is put back
    // right after, so that nothing else in the test uses the real one.
    AppState.ProgramDir = KYV_PROGRAM_DIR;
    LoadUnitsFile();
    AppState.ProgramDir = saved;
    ui.now += 5000;
  }
  void TearDown() override {
    main.reset();
    // These hooks are static members and would outlive the window destroyed above, so they are
    // cleared before the next test.
    TConstantDlg::NewConstantDialog = nullptr;
    TConstantDlg::PasteIntoEquations = nullptr;
    ConstantList.clear();
    UnitSystem = TUnitSystem{};
    Session = TSessionState{};
    testing::CompileTest::TearDown();
  }

  std::unique_ptr<TKYV_D> main;
};

TEST_F(UnitCommandsTest, TheMenuItemsAndTheToolBarButtonAreWired) {
  for (const char* name : {"UnitConversionInfo1", "UnitSystem1", "UnitSystemButton1"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(main->Item(name), nullptr);
    EXPECT_TRUE(main->Item(name)->isEnabled());
  }
}

TEST_F(UnitCommandsTest, TheToolBarButtonOpensTheUnitSystemDialog) {
  bool opened = false;
  WhenOpen<TUnitSysDlg>([&](TUnitSysDlg& dlg) {
    opened = true;
    // Clicks near the left edge, where a radio button has its indicator; the middle of a wide
    // button may lie outside the part that takes clicks.
    QTest::mouseClick(dlg.EngButton, Qt::LeftButton, {}, QPoint(6, dlg.EngButton->height() / 2));
    dlg.OKBtn->click();
  });
  // Returns only after the dialog has closed, so the checks below see its final result.
  main->Item("UnitSystemButton1")->trigger();
  EXPECT_TRUE(opened);
  EXPECT_EQ(UnitSystem.English, 1);
  // OK counts as a change of the equations.
  EXPECT_TRUE(main->EquationForm->ChangeHandled);
  // The busy state held during the dialog must be released again once the command ends.
  EXPECT_FALSE(Session.Calculating);
}

// The command holds the busy state while its dialog is open; Escape there is
// the dialog's Cancel, not the cancel of a calculation.
TEST_F(UnitCommandsTest, EscapeInTheUnitSystemDialogCancelsTheDialog) {
  bool closed = false;
  WhenOpen<TUnitSysDlg>([&](TUnitSysDlg& dlg) {
    QTest::mouseClick(dlg.EngButton, Qt::LeftButton, {}, QPoint(6, dlg.EngButton->height() / 2));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    closed = !dlg.isVisible();
    // If Escape failed to close the dialog, Cancel does, so the test fails on `closed` instead of
    // hanging in the dialog's loop.
    if (!closed) dlg.CancelBtn->click();
  });
  main->Item("UnitSystemButton1")->trigger();
  EXPECT_TRUE(closed);
  // The English choice clicked before Escape is dropped with the dialog.
  EXPECT_EQ(UnitSystem.English, 0);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_FALSE(Err.CancelRequested);
}

TEST_F(UnitCommandsTest, TheOptionsMenuOpensTheUnitConversionInformation) {
  QString shown;
  WhenOpen<TConvertInfoDlg>([&](TConvertInfoDlg& dlg) {
    dlg.UnitsBox->setCurrentRow(1);
    // Selecting the row has filled in the value; it is copied now because the dialog is closed
    // before the check.
    shown = dlg.ConvValue->text();
    dlg.OKBtn->click();
  });
  main->Item("UnitConversionInfo1")->trigger();
  EXPECT_TRUE(shown.startsWith("1 ")) << shown.toStdString();
}

TEST_F(UnitCommandsTest, TheConstantsDialogAddsAConstantThroughTheNewConstantDialog) {
  // The hook is filled while the main window is set up; without it Add would have no dialog to
  // open.
  ASSERT_TRUE(TConstantDlg::NewConstantDialog);
  AppState.FolderWritable = true;
  // This dialog is never shown, so the active modal dialog found by WhenOpen is the one that Add
  // opens.
  TConstantDlg constants(main.get());
  ASSERT_TRUE(constants.AddBtn->isEnabled());
  WhenOpen<TNewConstDlg>([](TNewConstDlg& dlg) {
    dlg.NameE->setText("R_u#");
    dlg.SIValueE->setText("8.314462618");
    dlg.SIUnitsE->setText("kJ/kmol-K");
    dlg.EngUnitsE->setText("Btu/lbmol-R");
    dlg.OKBtn->click();
  });
  constants.AddBtn->click();
  ASSERT_EQ(ConstantList.size(), 1u);
  EXPECT_EQ(ConstantList[0].Name, "R_u#");
  // Only the SI value was typed. The English one is converted through the loaded units:
  // 8.314462618 / 4.1868 = 1.985875.
  EXPECT_EQ(ConstantList[0].EnglishValueText, "1.985875E+00");
}

}  // namespace
}  // namespace kyv
