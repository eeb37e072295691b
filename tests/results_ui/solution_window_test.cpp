// The Solution window as the user meets it: drawn entries, selection with
// the mouse, the Format Selected Variables dialog with Undo, and Copy.

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "app/session.h"
#include "app/ui/main_window.h"
#include "app/ui/preferences_dialog.h"
#include "core/automation_state.h"
#include "core/string_values.h"
#include "model/routines.h"
#include "results/display_format.h"
#include "results/solution_fixture.h"
#include "results/ui/format_dialog.h"
#include "results/ui/solution_window.h"
#include "support/qt_application.h"

namespace kyv::testing {
namespace {

class SolutionWindowTest : public SolutionTest {
 protected:
  void SetUp() override {
    EnsureQApplication();
    SolutionTest::SetUp();
    Compiled("a = 2.5 {[m]}\nb = a*4");
    Set("a", 2.5L, kNumberFixed, 2);
    Set("b", 10, kNumberFixed, 2);
    form = std::make_unique<TSolutionForm>();
    form->resize(520, 300);
    form->show();
    form->FormActivate();
    Paint();
    // Past the moment of activation, when clicks count.
    ui.now += 500;
  }
  void TearDown() override {
    TSolutionForm::ShowFormatDialog = nullptr;
    Automation.MacroRecording = false;
    Automation.AppendMacroLine = nullptr;
    form.reset();
    SolutionTest::TearDown();
  }

  QImage Paint() { return form->View->viewport()->grab().toImage(); }

  QPoint CentreOf(const char* name) {
    const TRect& r = Var(name)->Rect;
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }

  void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(form->View->viewport(), button, Qt::NoModifier, at);
  }

  std::unique_ptr<TSolutionForm> form;
};

TEST_F(SolutionWindowTest, DrawsEachEntryWithItsUnitsInBlue) {
  const QImage image = Paint();
  const TRect r = Var("a")->Rect;
  ASSERT_GT(r.Right, r.Left);
  int ink = 0;
  int blue = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c != Qt::white) ++ink;
      if (c.blue() > 150 && c.red() < 120 && c.green() < 120) ++blue;
    }
  EXPECT_GT(ink, 30);
  EXPECT_GT(blue, 5);  // "[m]"
  // Nothing is drawn beyond the entries' line and the lines below.
  EXPECT_FALSE(form->Panel1->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Solution"));
}

// At any width, a horizontal scroll bar shows only when some entry reaches
// beyond the window: the blank margin after the last column is no reason for
// one.
TEST_F(SolutionWindowTest, AHorizontalScrollBarOnlyWhenAnEntryIsCutOff) {
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "v" + std::to_string(i) + " = " + std::to_string(i * 37) + "\n";
  Compiled(text);
  for (int i = 1; i <= 60; ++i) Set(("v" + std::to_string(i)).c_str(), i * 37, kNumberFixed, 2);
  form->FormActivate();
  int barsSeen = 0;
  for (int width = 240; width <= 520; width += 4) {
    form->resize(width, 200);
    QTRY_COMPARE(form->View->viewport()->width() + form->View->verticalScrollBar()->width(),
                 form->View->width() - 2 * form->View->frameWidth());
    Paint();
    Paint();
    QTest::qWait(1);  // the bars show and hide on a queued call
    const int view = form->View->viewport()->width();
    int reach = 0;
    // An entry's box stands 3 pixels clear of its text on each side.
    for (int i = 1; i <= 60; ++i)
      reach = std::max(reach, Var(("v" + std::to_string(i)).c_str())->Rect.Right - 3);
    SCOPED_TRACE(width);
    EXPECT_EQ(form->View->horizontalScrollBar()->isVisible(), reach > view) << reach << " " << view;
    barsSeen += form->View->horizontalScrollBar()->isVisible();
  }
  EXPECT_GT(barsSeen, 0);  // narrow widths do cut entries off
}

TEST_F(SolutionWindowTest, ClicksSelectAndDeselectButNotRightAfterActivation) {
  form->FormActivate();
  Paint();
  Click(CentreOf("a"));
  EXPECT_GT(Var("a")->Attributes, 0) << "the tail of the activating click";

  ui.now += 150;
  Click(CentreOf("a"));
  EXPECT_LT(Var("a")->Attributes, 0);
  EXPECT_EQ(form->LastSelected, FindVariableIndex("a"));
  // A selected entry is drawn inverted.
  const QImage image = Paint();
  const QPoint inside(Var("a")->Rect.Left + 1, Var("a")->Rect.Top + 1);
  EXPECT_EQ(image.pixelColor(inside), QColor(Qt::black));

  // After horizontal scrolling a click still finds the entry drawn under it,
  // in a window narrower than the entries.
  // The click lands left of the entry's box on the screen, inside it in the
  // scrolled content.
  form->resize(60, 300);
  Paint();
  ASSERT_GE(form->View->horizontalScrollBar()->maximum(), 10);
  form->View->horizontalScrollBar()->setValue(10);
  Paint();
  ASSERT_GE(Var("b")->Rect.Left, 2);
  Click(QPoint(Var("b")->Rect.Left - 2, CentreOf("b").y()));
  EXPECT_LT(Var("b")->Attributes, 0);

  // Empty space deselects everything.
  Click(QPoint(5, 250));
  EXPECT_GT(Var("a")->Attributes, 0);
  EXPECT_GT(Var("b")->Attributes, 0);
  EXPECT_EQ(form->LastSelected, 0);
}

TEST_F(SolutionWindowTest, FormatDialogChangesTheGroupAndUndoExchanges) {
  Click(CentreOf("b"));
  ASSERT_LT(Var("b")->Attributes, 0);
  int shown = 0;
  TSolutionForm::ShowFormatDialog = [&](TFormatSolnDlg& dialog) {
    ++shown;
    dialog.FormActivate();
    EXPECT_EQ(dialog.Stylebox->text(), QStringLiteral("Fixed decimal"));
    EXPECT_EQ(dialog.DigitBox->text(), QStringLiteral("2"));
    EXPECT_EQ(dialog.Unitstr->text(), QStringLiteral("m"));
    EXPECT_TRUE(dialog.ComplexStyleBox->isHidden());
    dialog.E1->trigger();
    dialog.DigitItems[3]->trigger();
    dialog.FColorBox->setCurrentIndex(2);
    dialog.OKBtnClick();
  };
  // A double click on a opens the dialog for it; b, selected, goes along.
  QTest::mouseDClick(form->View->viewport(), Qt::LeftButton, Qt::NoModifier, CentreOf("a"));
  ASSERT_EQ(shown, 1);
  EXPECT_EQ(ValueText(*Var("a")), "2.500E+00");
  EXPECT_EQ(ValueText(*Var("b")), "1.000E+01");
  EXPECT_EQ(Var("a")->Attributes, 201);
  EXPECT_EQ(Var("b")->Attributes, 201);
  EXPECT_EQ(Var("b")->Units, "");  // units left as they were
  EXPECT_FALSE(AppState.ModelSaved);

  form->doUndo();
  EXPECT_EQ(ValueText(*Var("a")), "2.50");
  EXPECT_EQ(ValueText(*Var("b")), "10.00");
  EXPECT_EQ(Var("a")->Attributes, 1);
  form->doUndo();
  EXPECT_EQ(ValueText(*Var("a")), "2.500E+00");
}

TEST_F(SolutionWindowTest, FormatDialogControlsFollowTheChoice) {
  Options.ComplexMode = 1;
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  TFormatSolnDlg dialog;
  dialog.VariableIndex = FindVariableIndex("a");
  dialog.FormActivate();
  EXPECT_FALSE(dialog.ComplexStyleBox->isHidden());
  EXPECT_TRUE(dialog.DigitBox->isEnabled());
  dialog.A1->trigger();
  EXPECT_EQ(dialog.Stylebox->text(), QStringLiteral("Auto format"));
  EXPECT_FALSE(dialog.DigitBox->isEnabled());
  // Hidden greys the format, but the format chosen is still kept.
  dialog.F1->trigger();
  dialog.Hidden1->trigger();
  EXPECT_EQ(dialog.HiliteBox->text(), QStringLiteral("Hidden"));
  EXPECT_FALSE(dialog.Stylebox->isEnabled());
  EXPECT_FALSE(dialog.DigitBox->isEnabled());
  dialog.Polar1->trigger();
  dialog.OKBtnClick();
  EXPECT_EQ(Var("a")->Attributes, 1000);
  EXPECT_EQ(Var("a")->Format, kNumberFixed);

  // A routine's local has no complex style.
  TLocalVariableRecord local;
  local.Attributes = 1001;
  TFormatSolnDlg routineDialog;
  routineDialog.RoutineIndex = 1;
  routineDialog.LocalVariable = &local;
  routineDialog.FormActivate();
  EXPECT_TRUE(routineDialog.ComplexStyleBox->isHidden());
  EXPECT_EQ(routineDialog.ComplexStyle, 0);
}

// Enter on the Format button is OK, not its menu; its longest caption fits on it.
TEST_F(SolutionWindowTest, FormatDialogEnterOnAMenuButtonIsOKAndCaptionsFit) {
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  TFormatSolnDlg dialog;
  dialog.VariableIndex = FindVariableIndex("a");
  dialog.FormActivate();
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.F1->trigger();
  EXPECT_EQ(dialog.Stylebox->text(), QStringLiteral("Fixed decimal"));
  EXPECT_GE(dialog.Stylebox->width(), dialog.Stylebox->sizeHint().width());

  dialog.Stylebox->setFocus();
  QTest::keyClick(dialog.Stylebox, Qt::Key_Return);
  EXPECT_FALSE(dialog.StylePopUp->isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Var("a")->Format, kNumberFixed);
}

TEST_F(SolutionWindowTest, SelectAllThenEnterFormatsTheLastSelected) {
  form->SelectAll();
  EXPECT_LT(Var("a")->Attributes, 0);
  EXPECT_LT(Var("b")->Attributes, 0);
  int32_t opened = 0;
  TSolutionForm::ShowFormatDialog = [&](TFormatSolnDlg& dialog) { opened = dialog.VariableIndex; };
  QTest::keyClick(form->View, Qt::Key_Return);
  EXPECT_EQ(opened, FindVariableIndex("b"));
  // Nothing stays selected after the dialog.
  EXPECT_GT(Var("a")->Attributes, 0);
}

TEST_F(SolutionWindowTest, CopyPutsTextAndPictureAndRecordsTheMacroLine) {
  static std::vector<std::string> macro;
  macro.clear();
  Automation.MacroRecording = true;
  Automation.AppendMacroLine = [](const std::string& line) { macro.push_back(line); };
  Click(CentreOf("a"));

  form->CopyToClipboard(false, false);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), QStringLiteral("Variables in Main\r\na=2.50 [m]\r\nb=10.00 \r\n"));
  ASSERT_TRUE(data->hasImage());
  const QImage picture = qvariant_cast<QImage>(data->imageData());
  EXPECT_EQ(picture.width(), form->View->viewport()->width());
  EXPECT_TRUE(data->hasFormat(QStringLiteral("image/svg+xml")));
  // The picture shows no selection: the entry's corner stays white.
  const TRect r = Var("a")->Rect;
  EXPECT_EQ(picture.pixelColor(r.Left + 1, r.Top + 1), QColor(Qt::white));
  EXPECT_EQ(macro, std::vector<std::string>{"COPY SolutionWindow"});
  EXPECT_GT(Var("a")->Attributes, 0);  // deselected

  // With Ctrl held only the text goes.
  form->CopyToClipboard(true, false);
  data = QGuiApplication::clipboard()->mimeData();
  EXPECT_FALSE(data->hasImage());
  EXPECT_EQ(data->text().left(17), QStringLiteral("Variables in Main"));
  EXPECT_EQ(macro.size(), 2u);
}

TEST_F(SolutionWindowTest, TabsForProgramUnitsWhenLocalValuesAreShown) {
  TProgramUnit* sub = FindOrCreateProgramUnit("SUB");
  sub->IsSubprogram = 1;
  sub->CallCount = 1;
  Options.ShowLocalValues = 1;
  form->FormActivate();
  EXPECT_FALSE(form->Panel1->isHidden());
  ASSERT_EQ(form->TabControl->count(), 2);
  EXPECT_EQ(form->TabControl->tabText(1), QStringLiteral("SUB"));
  EXPECT_EQ(form->CurrentTabText(), "Main");
  form->TabControl->setCurrentIndex(1);
  EXPECT_EQ(form->SelectedTabTag(), 1);
  Paint();
  // The main program's entries are not on the unit's tab.
  EXPECT_EQ(Var("a")->Rect.Right, 0);
}

// A model file keeps only the index of a string its equations computed; the
// reader leaves such a string unset and marked so: the window shows the entry
// without a value (no "??"), the typed string and the number as they were,
// until a solve sets it.
TEST_F(SolutionWindowTest, AComputedStringOfAnOpenedModelShowsNoValueUntilSolved) {
  Compiled("s$ = 'abc'\nt$ = s$\nx = 3");
  Var("s$")->Value = StoreStringValue("'abc'");
  Var("t$")->Value = 1;
  Var("t$")->TextNotKept = 1;
  Set("x", 3, kNumberFixed, 0);
  form->FormActivate();
  Paint();
  form->CopyToClipboard(true, false);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Variables in Main\r\ns$='abc'\r\nt$=\r\nx=3 \r\n"));
  const int shown = Var("t$")->Rect.Right - Var("t$")->Rect.Left;
  EXPECT_LT(shown, Var("s$")->Rect.Right - Var("s$")->Rect.Left);

  Var("t$")->Value = StoreStringValue("'abc'");
  form->FormActivate();
  Paint();
  form->CopyToClipboard(true, false);
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QStringLiteral("Variables in Main\r\ns$='abc'\r\nt$='abc'\r\nx=3 \r\n"));
  EXPECT_GT(Var("t$")->Rect.Right - Var("t$")->Rect.Left, shown);
}

TEST_F(SolutionWindowTest, CheckUnitsButtonFollowsTheSummary) {
  Options.AutoCheckUnits = 1;
  SolutionServices.CheckEquationUnits = [](TEquationRecord&, int32_t, int32_t) { return 460; };
  form->FormActivate();
  Paint();
  EXPECT_FALSE(form->ChkUnitsButton->isHidden());
  EXPECT_GT(form->ChkUnitsButton->x(), 100);
  // Without a Check Units command behind it, the button cannot be pressed.
  EXPECT_FALSE(form->ChkUnitsButton->isEnabled());
  form->CheckUnitsCommand = [] {};
  Paint();
  EXPECT_TRUE(form->ChkUnitsButton->isEnabled());
  SolutionServices.CheckEquationUnits = [](TEquationRecord&, int32_t, int32_t) { return 0; };
  form->FormActivate();
  Paint();
  EXPECT_TRUE(form->ChkUnitsButton->isHidden());
}

// Widths are kept from one paint to the next; whatever changes an entry's
// texts, the window then looks as a new window measuring everything does.
TEST_F(SolutionWindowTest, KeptWidthsFollowChangedValuesFormatsUnitsAndStyles) {
  std::string text;
  for (int i = 1; i <= 12; ++i) text += "v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  Compiled(text);
  for (int i = 1; i <= 12; ++i) Set("v" + std::to_string(i), i, kNumberFixed, 1);
  form->resize(520, 400);
  form->FormActivate();
  Paint();
  const int columnsBefore = form->ColumnCount;
  ASSERT_GT(columnsBefore, 2);

  const std::vector<std::pair<const char*, std::function<void(TVariableRecord&)>>> changes = {
      {"value", [](TVariableRecord& v) { v.Value = 123456789.25L; }},
      {"digits", [](TVariableRecord& v) { v.Value = 7, v.Digits = 12; }},
      {"units", [](TVariableRecord& v) { v.Digits = 1, v.Units = "kJ/kg-K per second"; }},
      {"bold",
       [](TVariableRecord& v) {
         v.Units = "m";
         v.Attributes = PackDisplayFormat(0, 0, kDisplayBold, 0);
       }},
      {"back", [](TVariableRecord& v) { v.Attributes = 1, v.Units.clear(); }},
  };
  for (const auto& [what, change] : changes) {
    change(*Var("v7"));
    const QImage kept = Paint();
    const TRect keptRect = Var("v12")->Rect;
    TSolutionForm fresh;
    fresh.resize(520, 400);
    fresh.show();
    fresh.FormActivate();
    const QImage measured = fresh.View->viewport()->grab().toImage();
    EXPECT_EQ(form->ColumnCount, fresh.ColumnCount) << what;
    const TRect& measuredRect = Var("v12")->Rect;
    EXPECT_EQ(std::tie(keptRect.Left, keptRect.Top, keptRect.Right),
              std::tie(measuredRect.Left, measuredRect.Top, measuredRect.Right))
        << what;
    EXPECT_TRUE(kept == measured) << what;
  }
  EXPECT_EQ(form->ColumnCount, columnsBefore);
}

TEST_F(SolutionWindowTest, InstalledForTheMainWindowsCommands) {
  std::unique_ptr<TSolutionForm> installed(InstallSolutionWindow(nullptr));
  EXPECT_EQ(WindowSlots[wsSolution], installed.get());
  EXPECT_TRUE(VarinSolution());
  Var("a")->Attributes = 0;
  Var("b")->Attributes = 0;
  EXPECT_FALSE(VarinSolution());
  SetSolutionCaption("Last Iteration Values");
  EXPECT_EQ(installed->windowTitle(), QStringLiteral("Last Iteration Values"));
}

}  // namespace
}  // namespace kyv::testing
