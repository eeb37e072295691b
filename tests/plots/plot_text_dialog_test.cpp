// "Format Text Item": new items with Apply and Cancel, the mark buttons,
// several selected items and the angle rules.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "core/errors.h"
#include "model/program_units.h"
#include "model/variables.h"
#include "plots/plot_editing.h"
#include "plots/plot_scenes.h"
#include "plots/plot_text_marks.h"
#include "plots/ui/plot_form.h"
#include "plots/ui/plot_text_dialog.h"
#include "support/fake_user_interface.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

TEST(PlotTextMarks, SpansSymbolsAndAccents) {
  // Start 1 and length 1 take the "1": the opening mark goes before it and a lone backslash closes
  // the span. With length 0, as on the next line, the text comes back unchanged.
  EXPECT_EQ(MarkSpan("T1", 1, 1, 'd').Text, "T\\d1\\");
  EXPECT_EQ(MarkSpan("T1", 1, 0, 'u').Text, "T1");
  const TMarkedText sum = InsertSymbol("x", 1, '\xE5');
  EXPECT_EQ(sum.Text, std::string("x\\s\xC3\xA5\\"));
  // Counted as x, backslash, s and the symbol: 4 puts the caret before the closing backslash, so
  // typing goes on inside the span.
  EXPECT_EQ(sum.Caret, 4);
  // The caret counts characters, a letter of two bytes as one.
  EXPECT_EQ(InsertSymbol("\xC3\xA9x", 1, '\xE5').Text, std::string("\xC3\xA9\\s\xC3\xA5\\x"));
  TMarkedText bar;
  ASSERT_TRUE(AccentSelection("v", 0, 1, '_', bar));
  EXPECT_EQ(bar.Text, std::string("\\\x01v\\_"));
  // An empty selection is refused with false, since there is no letter to put the accent on.
  EXPECT_FALSE(AccentSelection("v", 1, 0, '.', bar));
  // A selection after letters of other scripts counts characters, as the
  // edit box does: the span and the accent take the letters selected, whole.
  const TMarkedText sub = MarkSpan("T\u0432\u044511", 3, 1, 'd');
  EXPECT_EQ(sub.Text, "T\u0432\u0445\\d1\\1");
  // T, two Cyrillic letters, backslash, d, 1, backslash make 7: unlike InsertSymbol, MarkSpan
  // leaves the caret behind the closing mark.
  EXPECT_EQ(sub.Caret, 7);
  ASSERT_TRUE(AccentSelection("\u03C9\u6C34v", 1, 1, '^', bar));
  EXPECT_EQ(bar.Text, "\u03C9\\\x01\u6C34\\^v");
  EXPECT_EQ(bar.Caret, 6);
  // The string counts from 0 but PickSymbol counts cells from 1, so index 3 here is the cell that
  // PickSymbol(3, 4) takes below.
  EXPECT_EQ(SymbolPickerCells(3)[3], '\xE5');
  EXPECT_EQ(AccentOfCell(24), '^');
  EXPECT_FALSE(TextAllowsAngle("a_b"));
  EXPECT_TRUE(TextAllowsAngle("ab"));
}

// Each test starts from one stored plot with three text items and a form built over it. The
// dialogs edit the form's working copy, which the tests read through Plot().
class PlotTextDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::PinPlotFonts();
    testing::EnsureQApplication();
  }
  void SetUp() override {
    // The plot list is global, so plots left by another test would shift the indexes used here.
    Plots.PlotList.clear();
    auto plot = testing::BasePlot(80, 40, 480, 340);
    for (const char* t : {"One", "Two", "Three"}) plot->TextItems.push_back(testing::SceneText(t, 100, 60));
    plot->PlotNumber = 1;
    Plots.PlotList.push_back(std::move(plot));
    form = std::make_unique<TPlotForm>();
    form->RebuildTabs(0);
  }
  void TearDown() override {
    form.reset();
    Plots.PlotList.clear();
  }
  TMPR& Plot() { return form->Working.Plot; }
  // Collects the message boxes raised during a test, so that their number and text can be checked.
  testing::FakeUserInterface ui;
  std::unique_ptr<TPlotForm> form;
};

TEST_F(PlotTextDialogTest, ApplyThenCancelRemovesBothNewItems) {
  TPlotTextDlg dialog(*form, true, -1);
  ASSERT_EQ(Plot().TextItems.size(), 4U);
  EXPECT_EQ(Plot().TextItems[3].Text, "New Text");
  // Opening the dialog for a new item already adds it to the working plot; a negative Visibility
  // marks it until OK sets 0.
  EXPECT_LT(Plot().TextItems[3].Visibility, 0);
  dialog.TextEdit->setText("Flow");
  dialog.ApplyBtnClick();
  // Apply keeps "Flow" and at once adds the next new item, 20 lower so that the two don't
  // coincide.
  ASSERT_EQ(Plot().TextItems.size(), 5U);
  EXPECT_EQ(Plot().TextItems[3].Text, "Flow");
  EXPECT_EQ(Plot().TextItems[4].Rect.Top, Plot().TextItems[3].Rect.Top + 20);
  // Cancel also takes back the item already applied: 5 items go back to 3.
  dialog.reject();
  EXPECT_EQ(Plot().TextItems.size(), 3U);
  EXPECT_EQ(Plots.PlotList[0]->TextItems.size(), 3U);
}

TEST_F(PlotTextDialogTest, PickersWriteTheMarksAndAnAccentNeedsASelection) {
  TPlotTextDlg dialog(*form, true, -1);
  dialog.TextEdit->setText("x");
  dialog.TextEdit->setCursorPosition(1);
  dialog.PickSymbol(3, 4);  // the sum sign
  EXPECT_EQ(dialog.Text(), std::string("x\\s\xC3\xA5\\"));
  dialog.TextEdit->insert("y");  // typing goes on inside the Symbol span
  EXPECT_EQ(dialog.Text(), std::string("x\\s\xC3\xA5y\\"));
  EXPECT_FALSE(dialog.AngleRB->isEnabled());
  dialog.TextEdit->setText("v");
  dialog.TextEdit->setSelection(0, 1);
  dialog.PickSymbol(3, 23);
  EXPECT_EQ(dialog.Text(), std::string("\\\x01v\\_"));
  // Moving the cursor drops the selection, so the same accent cell now raises a message and leaves
  // the text as it was.
  dialog.TextEdit->setCursorPosition(0);
  dialog.PickSymbol(3, 23);
  ASSERT_EQ(ui.boxes.size(), 1U);
  Err.MessageArgs[0] = "bar";
  EXPECT_EQ(ui.boxes[0].text, GetMessageText(498));
  dialog.OKBtnClick();
  EXPECT_EQ(Plot().TextItems[3].Text, std::string("\\\x01v\\_"));
  EXPECT_EQ(Plot().TextItems[3].Visibility, 0);
}

TEST_F(PlotTextDialogTest, AColourChangeForThreeSelectedItemsLeavesTheirSizes) {
  Plot().TextItems[0].FontSize = 10;
  Plot().TextItems[1].FontSize = 14;
  Plot().TextItems[2].FontSize = 20;
  // The dialog opens on item 0 but formats every selected item. The sizes differ on purpose:
  // writing back item 0's size would turn 14 and 20 into 10.
  for (auto& t : Plot().TextItems) t.Selected = 1;
  TPlotTextDlg dialog(*form, false, 0);
  EXPECT_EQ(dialog.windowTitle(), "Format Selected Text Items");
  dialog.ColorBox->setCurrentIndex(4);
  dialog.OKBtnClick();
  for (const auto& t : Plot().TextItems) EXPECT_EQ(t.Color, 4);
  EXPECT_EQ(Plot().TextItems[0].FontSize, 10);
  EXPECT_EQ(Plot().TextItems[1].FontSize, 14);
  EXPECT_EQ(Plot().TextItems[2].FontSize, 20);
}

TEST_F(PlotTextDialogTest, AnglesBeyondNinetyOpenAtZeroAndUnderscoresForbidAngles) {
  Plot().TextItems[1].Orientation = 2;
  Plot().TextItems[1].Angle = 120;
  Plot().TextItems[2].Orientation = 2;
  // 30 is within the range, so only the underscore in the text can disable the angle button.
  Plot().TextItems[2].Angle = 30;
  Plot().TextItems[2].Text = "T_1";
  {
    TPlotTextDlg dialog(*form, false, 1);
    EXPECT_TRUE(dialog.AngleRB->isChecked());
    EXPECT_EQ(dialog.OrientationEdit->value(), 0);
  }
  TPlotTextDlg dialog(*form, false, 2);
  EXPECT_FALSE(dialog.AngleRB->isEnabled());
  EXPECT_TRUE(dialog.VerticalBox->isChecked());
}

TEST_F(PlotTextDialogTest, AVariableItemLinksTheChosenVariableAndShowsATildeUntilOne) {
  CreateMainProgramUnit();
  const int32_t a = FindOrAddVariable("T_in", 0), b = FindOrAddVariable("P", 0);
  // The box lists variables in this order, so index 1, chosen further down, is b.
  Model.MainProgramUnit->ListedOrder = {static_cast<int16_t>(a), static_cast<int16_t>(b)};
  Plot().TextItems[0].LinkedVariable = 77;  // no such variable
  Plot().TextItems[0].Text = "old";
  {
    TPlotTextDlg dialog(*form, false, 0);
    EXPECT_TRUE(dialog.KYVVarRB->isChecked());
    // Opening the dialog alone rewrites the working item, which is why Cancel has to restore
    // "old".
    EXPECT_EQ(Plot().TextItems[0].Text, "~");
    EXPECT_EQ(dialog.VariableBox->count(), 2);
    dialog.reject();
  }
  EXPECT_EQ(Plot().TextItems[0].Text, "old");  // Cancel puts the item back
  TPlotTextDlg dialog(*form, false, 1);
  EXPECT_TRUE(dialog.TextRB->isChecked());
  dialog.KYVVarRBClick();
  EXPECT_TRUE(dialog.ShowVarNameCB->isChecked());
  EXPECT_TRUE(dialog.ShowVarUnitsCB->isChecked());
  EXPECT_FALSE(dialog.AutoUpdateCB->isChecked());
  dialog.VariableBox->setCurrentIndex(1);
  dialog.AutoUpdateCB->setChecked(true);
  dialog.OKBtnClick();
  const TPlotTextItem& item = Plot().TextItems[1];
  EXPECT_EQ(item.LinkedVariable, b);
  EXPECT_EQ(item.Text, "~");
  EXPECT_EQ(item.AlwaysRefresh, 1);
  // The model is global too; the unit made here must not reach later tests.
  Model.MainProgramUnit = nullptr;
}

}  // namespace
}  // namespace kyv
