// The Preferences dialog, driven offscreen.

#include "app/ui/preferences_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "app/ui/main_window.h"
#include "core/byte_io.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/unit_system.h"
#include "platform/qt/qt_text.h"
#include "support/fake_user_interface.h"
#include "support/program_folder.h"
#include "support/qt_application.h"
#include "tables/table_model.h"

namespace kyv {
namespace {

// Drives the Preferences dialog through its own controls and checks what reaches the global state
// it edits: Options, AppState, UnitSystem, Tables and the defaults file. Each test puts its
// starting values into those globals before it builds a dialog, shows the dialog on one page,
// types or clicks, then ends it with OK, Cancel or Store. Edits are judged when the focus leaves a
// field, so the tests move the focus and let events settle before they look. The fake user
// interface supplies the clock, counts the beeps, and records and answers the message boxes.
class PreferencesDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
  // The globals outlive a test, so each is put back here. The stock defaults must be set before
  // Options is copied from DefaultOptions, or Options would take what an earlier test stored.
  void SetUp() override {
    SetStockDefaults();
    AppState.FolderWritable = true;
    Options = DefaultOptions;
    UnitSystem = TUnitSystem{};
    ui.now += 5000;
  }
  void TearDown() override { ClearError(); }

  testing::TempProgramFolder folder;
  testing::FakeUserInterface ui;
};

constexpr int kPlotsPage = 4;

// Ctrl+Tab turns to the next page and Ctrl+Shift+Tab back, from whichever
// control has the focus, round past the last page.
TEST_F(PreferencesDialogTest, CtrlTabTurnsThePages) {
  TPreferencesDlg dlg;
  testing::ShowOnPage(dlg, 0);
  const int pages = dlg.TabSet->count();
  // With only two pages the last would be page 1, where the backward turns start, and the wrap
  // could not be told from standing still.
  ASSERT_GT(pages, 2);
  dlg.OKBtn->setFocus();
  // The key goes to whichever widget has the focus, OK at first and afterwards whatever the page
  // turn left focused, so no single control is relied on.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(dlg.TabSet->currentIndex(), 1);
  EXPECT_EQ(dlg.Notebook->currentIndex(), 1);
  // Qt names Shift+Tab Key_Backtab. Two presses are needed from page 1: the first reaches page 0,
  // the second wraps to pages - 1.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                  Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                  Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(dlg.TabSet->currentIndex(), pages - 1);
}

TEST_F(PreferencesDialogTest, RefusedWidthBeepsAndKeepsTheFocus) {
  UnitSystem.English = 1;
  TPreferencesDlg dlg;
  testing::ShowOnPage(dlg, kPlotsPage);
  EXPECT_EQ(dlg.WidthUnits->text(), "in");
  EXPECT_EQ(dlg.PWidth->text(), "3.57");  // 300 units at 7/8 of 96 pixels per inch

  testing::TypeInto(dlg.PWidth, "0.5");  // 42 units: too small
  // Asking for the focus elsewhere sets off the check of the width. The refusal shows once events
  // have run: the focus is back in PWidth with its text selected, ready to be typed over.
  dlg.PHeight->setFocus();
  testing::SettleEvents();
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(QApplication::focusWidget(), dlg.PWidth);
  EXPECT_EQ(dlg.PWidth->selectedText(), "0.5");
  EXPECT_TRUE(dlg.isVisible());

  // OK (or Enter) with the refused text still there keeps the dialog open.
  ui.now += 2000;
  dlg.OKBtn->click();
  testing::SettleEvents();
  EXPECT_EQ(ui.beeps, 2);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(Options.PlotWidth, 300);

  // 2 inches at 84 units per inch (7/8 of 96) is 168, which is accepted, so the focus may now move
  // on to PHeight.
  testing::TypeInto(dlg.PWidth, "2");
  dlg.PHeight->setFocus();
  testing::SettleEvents();
  EXPECT_EQ(ui.beeps, 2);
  EXPECT_EQ(QApplication::focusWidget(), dlg.PHeight);
  EXPECT_EQ(dlg.PlotWidthValue(), 168);
  dlg.OKBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(Options.PlotWidth, 168);
  EXPECT_EQ(Options.PlotHeight, 200);
  EXPECT_FALSE(AppState.ModelSaved);
}

// The reset unit system is not English, hence centimetres. 0.1 cm is about 3 units (0.1 / 2.54 *
// 84), a height that would be refused, but moving the focus to Cancel rejects the dialog without a
// beep and without a click. The stored height stays 200.
TEST_F(PreferencesDialogTest, CentimetresAndCancelFromARefusedEdit) {
  TPreferencesDlg dlg;
  testing::ShowOnPage(dlg, kPlotsPage);
  EXPECT_EQ(dlg.HeightUnits->text(), "cm");
  testing::TypeInto(dlg.PHeight, "0.1");
  dlg.CancelBtn->setFocus();
  testing::SettleEvents();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(ui.beeps, 0);
  EXPECT_EQ(Options.PlotHeight, 200);
}

TEST_F(PreferencesDialogTest, PlotFontSizeFrom4To128) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // The refused texts lie just outside each end, have a fraction or are no number; 4 and 128 show
  // that both ends belong to the range.
  const Case cases[] = {{"3", false},  {"129", false}, {"12.5", false},
                        {"abc", false}, {"4", true},    {"128", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ui.now += 2000;
    // The fake interface lasts through the whole loop, so beeps are counted from here and not from
    // zero.
    int beeps = ui.beeps;
    TPreferencesDlg dlg;
    testing::ShowOnPage(dlg, kPlotsPage);
    testing::TypeInto(dlg.PlotFontSize, c.text);
    dlg.PWidth->setFocus();
    testing::SettleEvents();
    EXPECT_EQ(ui.beeps - beeps, c.accepted ? 0 : 1);
    EXPECT_EQ(QApplication::focusWidget(), c.accepted ? dlg.PWidth : dlg.PlotFontSize);
    if (c.accepted) {
      dlg.OKBtn->click();
      EXPECT_EQ(dlg.result(), QDialog::Accepted);
      for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ(Options.PlotTextSize[kind], std::atoi(c.text));
    }
  }
}

// Each value starts one step from its limit, so three clicks would run past it if the arrows did
// not stop: width 51 ends at 50, height 31999 at 32000, major tick 9 at 10. Only the second text
// size is 127; reaching 128 shows that the size field starts from that entry, and OK then writes
// it to all four kinds.
TEST_F(PreferencesDialogTest, SpinButtonsStayInRangeAndSetEveryPlotTextKind) {
  Options.PlotWidth = 51;
  Options.PlotHeight = 31999;
  Options.PlotTextSize = {8, 127, 8, 8};
  Options.MajorTickSize = 9;
  Options.ClipboardResolution = 7;  // out of range: taken as the default
  TPreferencesDlg dlg;
  testing::ShowOnPage(dlg, kPlotsPage);
  // The correction is made in Options itself while the dialog opens, before OK is pressed.
  EXPECT_EQ(Options.ClipboardResolution, 0);
  for (int i = 0; i < 3; ++i) {
    dlg.SpinWidth->Down->click();
    dlg.SpinHeight->Up->click();
    dlg.SpinSize->Up->click();
    dlg.SpinMajor->Up->click();
    dlg.SpinResolution->Down->click();
  }
  EXPECT_EQ(dlg.PlotFontSize->text(), "128");
  dlg.PlotFontBox->setCurrentIndex(2);
  dlg.BoldCB->setChecked(true);
  dlg.OKBtn->click();
  ASSERT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(Options.PlotWidth, 50);
  EXPECT_EQ(Options.PlotHeight, 32000);
  EXPECT_EQ(Options.MajorTickSize, 10);
  EXPECT_EQ(Options.ClipboardResolution, 0);
  for (int kind = 0; kind < 4; ++kind) {
    EXPECT_EQ(Options.PlotTextSize[kind], 128);
    EXPECT_EQ(Options.PlotTextFont[kind], 2);
    EXPECT_EQ(Options.PlotTextStyle[kind], 1);
  }
}

// Each pair of spin arrows stands right beside the field it steps, on the
// field's line, however wide the dialog is.
TEST_F(PreferencesDialogTest, ThePlotPagesSpinArrowsStandBesideTheirFields) {
  TPreferencesDlg dlg;
  testing::ShowOnPage(dlg, kPlotsPage);
  for (const int width : {dlg.width(), dlg.width() + 300}) {
    dlg.resize(width, dlg.height());
    // The layout has to take up the new width before positions are measured.
    QApplication::processEvents();
    const std::pair<QWidget*, TSpinButton*> pairs[] = {
        {dlg.PWidth, dlg.SpinWidth},       {dlg.PHeight, dlg.SpinHeight},
        {dlg.PlotFontSize, dlg.SpinSize},  {dlg.PaintMajor, dlg.SpinMajor},
        {dlg.PaintMinor, dlg.SpinMinor},   {dlg.PaintResolution, dlg.SpinResolution}};
    for (const auto& [field, spin] : pairs) {
      // Both rectangles are mapped to the dialog's coordinates, so they compare correctly even if
      // field and arrows have different parents.
      const QRect f(field->mapTo(&dlg, QPoint(0, 0)), field->size());
      const QRect s(spin->mapTo(&dlg, QPoint(0, 0)), spin->size());
      SCOPED_TRACE(field->metaObject()->className() + std::string(" at width ") + std::to_string(width));
      // QRect's right() is the last pixel inside, left + width - 1. A field at 100 that is 60 wide
      // ends at 159; arrows touching it start at 160, a difference of 1. Up to 8 is allowed.
      EXPECT_GE(s.left(), f.right());
      EXPECT_LE(s.left() - f.right(), 8);
      EXPECT_LT(std::abs(s.center().y() - f.center().y()), 6);
    }
  }
}

TEST_F(PreferencesDialogTest, ReadOnlyProgramFolderHidesStoreAndKeepsTheFolders) {
  AppState.FolderSettings = {"/models", "/library", "/macros"};
  {
    TPreferencesDlg dlg;
    testing::ShowOnPage(dlg, 6);
    EXPECT_FALSE(dlg.Store->isHidden());
    EXPECT_EQ(dlg.UserLibFolderEd->text(), "/library");
    dlg.UserLibFolderEd->setText("/other");
    dlg.OKBtn->click();
    EXPECT_EQ(AppState.FolderSettings[1], "/other");
  }
  // Set before the second dialog is built, which then comes up with its folder fields empty and
  // disabled.
  AppState.FolderWritable = false;
  TPreferencesDlg dlg;
  testing::ShowOnPage(dlg, 6);
  EXPECT_TRUE(dlg.Store->isHidden());
  for (QLineEdit* edit : {dlg.DefaultFolderEd, dlg.UserLibFolderEd, dlg.MacroFolderEd}) {
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_FALSE(edit->isEnabled());
  }
  EXPECT_FALSE(dlg.Browse2->isEnabled());
  EXPECT_FALSE(dlg.RecentFilesCB->isChecked());
  EXPECT_FALSE(dlg.RecentFilesCB->isEnabled());
  dlg.OKBtn->click();
  // OK must not copy the emptied fields over the paths: "/other", stored by the first dialog, is
  // still there. The recent file count does go to 0.
  EXPECT_EQ(AppState.FolderSettings,
            (std::vector<std::string>{"/models", "/other", "/macros"}));
  EXPECT_EQ(Options.RecentFileCount, 0);
}

TEST_F(PreferencesDialogTest, AutosaveOutOfRangeShowsOffAndStoresZero) {
  Options.AutosaveMinutes = 1000;
  TKYV_D main;
  // The timer is running beforehand so that OK can be seen to stop it. The main window must exist
  // first, since the dialog's OK acts on its timer.
  main.AutoSaveTimer.start(60000);
  TPreferencesDlg dlg;
  testing::ShowOnPage(dlg, 0);
  EXPECT_EQ(dlg.MinuteEd->text(), "0");
  EXPECT_FALSE(dlg.AutosaveCB->isChecked());
  dlg.OKBtn->click();
  EXPECT_EQ(Options.AutosaveMinutes, 0);
  EXPECT_FALSE(main.AutoSaveTimer.isActive());

  TPreferencesDlg again;
  testing::ShowOnPage(again, 0);
  // Leaving the field with 15 in it ticks the Autosave box by itself; OK then starts the timer at
  // 15 * 60000 = 900000 ms.
  testing::TypeInto(again.MinuteEd, "15");
  again.SpeedbarCB->setFocus();
  testing::SettleEvents();
  EXPECT_TRUE(again.AutosaveCB->isChecked());
  again.OKBtn->click();
  EXPECT_EQ(Options.AutosaveMinutes, 15);
  EXPECT_TRUE(main.AutoSaveTimer.isActive());
  EXPECT_EQ(main.AutoSaveTimer.interval(), 15 * 60000);
}

TEST_F(PreferencesDialogTest, ComplexAlgebraWithDegreesOffersRadians) {
  const std::string question =
      "The unit setting for angles in the Unit System dialog is degrees.  Radians are preferable "
      "for complex number calculations.  Change to radians?";
  for (int32_t answer : {int32_t{platform::mrNo}, int32_t{platform::mrYes}}) {
    SCOPED_TRACE(answer);
    // Back to degrees for each answer; after a Yes the angles would already be in radians and the
    // question would have no cause.
    UnitSystem = TUnitSystem{};
    ui.boxes.clear();
    ui.answers = {answer};
    TPreferencesDlg dlg;
    testing::ShowOnPage(dlg, 5);
    dlg.ComplexCB->setChecked(true);
    dlg.jRB->setChecked(true);
    dlg.OKBtn->click();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, question);
    EXPECT_EQ(ui.boxes[0].kind, 6);
    EXPECT_EQ(Options.ComplexMode, 1);
    EXPECT_EQ(Options.ImaginaryJ, 1);
    // Either answer keeps complex mode on. Yes also switches the angle unit, taking the factor
    // from pi/180 (about 0.01745) to 1.
    EXPECT_EQ(UnitSystem.Radians, answer == platform::mrYes ? 1 : 0);
    EXPECT_EQ(UnitSystem.AngleFactor,
              answer == platform::mrYes ? 1.0L : 3.14159265358979323846L / 180);
  }
}

TEST_F(PreferencesDialogTest, SumRowToggledBackChangesNothing) {
  auto table = std::make_unique<TTableEntry>();
  // A reference into the global Tables, which gets only a raw pointer to the table; the test keeps
  // ownership.
  TTableDisplay& shown = Tables.Display(tkParametric);
  shown.Exists = true;
  shown.Shown = table.get();
  {
    TPreferencesDlg dlg;
    testing::ShowOnPage(dlg, 0);
    dlg.SumRowCB->setChecked(true);
    dlg.SumRowCB->setChecked(false);
    dlg.OKBtn->click();
  }
  EXPECT_EQ(shown.SumRows, 0);
  EXPECT_EQ(table->SumRows, 0);
  TPreferencesDlg dlg;
  testing::ShowOnPage(dlg, 0);
  dlg.SumRowCB->setChecked(true);
  dlg.OKBtn->click();
  EXPECT_EQ(shown.SumRows, 1);
  EXPECT_EQ(table->SumRows, 1);
  // Clears the global display before the table is freed at the end of the test, so no pointer to
  // it is left behind.
  shown = TTableDisplay{};
}

TEST_F(PreferencesDialogTest, StoreWritesTheDefaultsFileAndKeepsStoredIntegration) {
  // A Tolerances Store changed the stored integration defaults since start-up.
  DefaultOptions.StoredStepFraction = 0.02L;
  DefaultOptions.StoredExtrapolation = 1;
  Options.WordWrap = 1;
  {
    TPreferencesDlg dlg;
    testing::ShowOnPage(dlg, 2);
    dlg.WordwrapB->setChecked(false);
    EXPECT_FALSE(dlg.LineBreakCB->isEnabled());
    dlg.CancelBtn->click();
    EXPECT_EQ(Options.WordWrap, 1);
  }
  TPreferencesDlg dlg;
  testing::ShowOnPage(dlg, 2);
  dlg.WordwrapB->setChecked(false);
  // Store also closes the dialog as OK does: the change goes to Options and to DefaultOptions, and
  // the file is written. The integration values stored earlier must come through unchanged.
  dlg.Store->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(Options.WordWrap, 0);
  EXPECT_EQ(DefaultOptions.WordWrap, 0);
  EXPECT_EQ(DefaultOptions.StoredStepFraction, 0.02L);
  EXPECT_EQ(DefaultOptions.StoredExtrapolation, 1);
  const std::string file = folder.Read("KYV.DFT");
  ASSERT_EQ(file.size(), 2020u);
  EXPECT_EQ(file, EncodeDefaultsFile());
  EXPECT_EQ(file[1740 + 20], 0);  // word wrap
  // The step fraction is a ten-byte extended number at offset 1914 (1740 + 174), read back from
  // the file's bytes to show that the stored value reached the disk.
  TByteReader r(std::string_view(file).substr(1740 + 174, 10));
  EXPECT_EQ(r.Ext(), 0.02L);
}

}  // namespace
}  // namespace kyv
