// The Diagram window in the whole program, offscreen: typed inputs take part
// in the solve, outputs show the solution, Tab walks the inputs, and the
// text item dialog adds, applies and cancels.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/session.h"
#include "app/substance_types.h"
#include "app/ui/equations_window.h"
#include "app/ui/main_window.h"
#include "compiler/compile_fixture.h"
#include "core/builtin_functions.h"
#include "core/defaults_file.h"
#include "core/property_tables.h"
#include "core/startup_state.h"
#include "core/stop_criteria.h"
#include "diagram/diagram_buttons.h"
#include "diagram/plot_buttons.h"
#include "diagram/rich_text.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/drop_down.h"
#include "diagram/ui/hot_area_form.h"
#include "diagram/ui/modify_hot_area_dialog.h"
#include "diagram/ui/object_dialogs.h"
#include "diagram/ui/plot_button.h"
#include "diagram/ui/rich_text_edit.h"
#include "diagram/ui/text_item_dialog.h"
#include "files/model_file.h"
#include "model/model_views.h"
#include "platform/qt/metafile_player.h"
#include "plots/plot_model.h"
#include "printing/print_engine.h"
#include "printing/ui/print_dialog.h"
#include "printing/ui/print_surface.h"
#include "solver/newton.h"
#include "solver/solve_sequence.h"
#include "solver/solver_services.h"
#include "support/diagram_window_fixture.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

// What an item shows, laid out with the window's own fonts.
std::string Shown(TDiagramTextItem item, int32_t* colour = nullptr) {
  // The item is taken by value, so whatever the layout writes into it, such as a measured
  // rectangle, stays in this copy and the Diagram's own item is left as it was.
  TQtFontMetrics metrics;
  TItemLayout layout;
  LayoutTextItem(item, ScreenLayoutContext(), metrics, layout);
  std::string text;
  for (const auto& run : layout.Runs) text += run.Text;
  // The colour answered is that of the last run, which in "q=12.00" covers the value. With no runs
  // the caller's variable is not written, so a caller that starts it at -1 can tell "nothing laid
  // out" from black, which is 0.
  if (colour && !layout.Runs.empty()) *colour = layout.Runs.back().Font.Color;
  // The blanks that widen a short input's field show nothing.
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Adds nothing to the fixture but the suite's name. The tests take main, form and ui from it and
// use its helpers to enter equations, place items and open an input's field.
class DiagramWindowTest : public testing::DiagramWindowFixture {};

// One window goes through four states in turn: solved with m=4, edited but not solved, refused
// because of bad text, and stopped because m is given twice. Each part starts from what the part
// before left behind, so their order matters.
TEST_F(DiagramWindowTest, TypedInputsAreFixedAndOutputsShowTheSolution) {
  Equations("q = 3*m");
  AddItem(dkInput, "m", 20);
  AddItem(dkOutput, "q", 50);
  // Fixed notation with two decimals makes the expected texts exact: 12 has to read "12.00" and 15
  // "15.00".
  Var("q")->Format = 1;  // F2
  Var("q")->Digits = 2;
  main->DiagramWindow1Click();
  ASSERT_TRUE(Diagram.Shown);
  Open(0);
  ASSERT_TRUE(form->theEdit->isVisible());
  // The field is still open when Solve1Click runs. Nothing here commits the 4, so the command
  // itself has to take it from the field, which it has closed by the end of this part.
  form->theEdit->setText("4");
  main->Solve1Click();
  // The streamed part of a gtest check runs only when the check fails. Here that means there is a
  // box, so front() is not called on an empty list.
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
  EXPECT_EQ(Var("m")->Value, 4);
  EXPECT_EQ(Var("m")->Order, kOrderFixed);  // given, not solved for
  EXPECT_EQ(Var("q")->Value, 12);
  int32_t colour = -1;
  EXPECT_EQ(Shown(Diagram.TextItems[1], &colour), "q=12.00");
  EXPECT_EQ(colour, 0);
  EXPECT_FALSE(form->theEdit->isVisible());

  // Typing again: the shown solution is no longer current.
  Open(0);
  // Real key events are sent here instead of setText. The 15 expected after the solve also shows
  // that the key replaced the old 4: had it been appended, m would be 45 and q 135.
  QTest::keyClicks(form->theEdit, "5");
  EXPECT_EQ(Shown(Diagram.TextItems[1], &colour), "q=12.00");
  EXPECT_EQ(colour, kNotCurrentGrey);
  main->Solve1Click();
  EXPECT_EQ(Shown(Diagram.TextItems[1], &colour), "q=15.00");
  EXPECT_EQ(colour, 0);

  // A refused value stops the command, which leaves the solution alone.
  ui.now += 2000;
  Open(0);
  form->theEdit->setText("x1");
  main->Solve1Click();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Illegal input for m.");
  EXPECT_EQ(Var("q")->Value, 15);
  EXPECT_TRUE(form->theEdit->isVisible());
  // Puts a readable number back in the field that is still open, so the next solve gets past it
  // and reaches the check for two inputs of one variable.
  form->theEdit->setText("1");

  // Two inputs for one variable stop the compile.
  ui.boxes.clear();
  AddItem(dkInput, "m", 80);
  main->Solve1Click();
  ASSERT_FALSE(ui.boxes.empty());
  // The expected text is built from Err.MessageArgs, so the variable's name is put there before
  // GetMessageText is called.
  Err.MessageArgs = {"m", {}, {}, {}};
  EXPECT_EQ(ui.boxes.back().text, GetMessageText(177));
}

// The items are a, b, d, c in that order, but d is an output and is skipped. Starting in a, four
// Tabs stop at b, c, the Calculate button and then a again, which shows both the order and the
// wrap-around.
TEST_F(DiagramWindowTest, TabWalksInputsThenTheCalculateButtonInUseModeOnly) {
  Equations("a + b + c = d");
  AddItem(dkInput, "a", 10);
  AddItem(dkInput, "b", 40);
  AddItem(dkOutput, "d", 70);
  AddItem(dkInput, "c", 100);
  Diagram.CalcButton.Visible = true;
  main->DiagramWindow1Click();
  // repaint() paints at once instead of queueing, so the check of the button widget that follows
  // does not depend on the event loop having run.
  form->Canvas->repaint();
  ASSERT_TRUE(form->CalcButton->isVisible());
  Open(0);
  // Focus may arrive only after events have been processed. The loop below sends its keys to the
  // focused widget, so it must not start before the field has the focus.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->theEdit->hasFocus(); }, 1000));
  std::vector<std::string> stops;
  for (int i = 0; i < 4; ++i) {
    QWidget* focused = QApplication::focusWidget();
    // The key goes to the widget that has the focus at that moment. After the third Tab that is
    // the Calculate button, so the fourth one tests that Tab also leads away from a button;
    // theEdit is the fallback when nothing has the focus.
    QTest::keyClick(focused ? focused : form->theEdit, Qt::Key_Tab);
    if (form->CalcButton->hasFocus()) stops.push_back("Calculate");
    else stops.push_back(Model.MainProgramUnit->Variable(Diagram.TextItems[form->Input.CurrentInput].VarIndex).Name);
  }
  EXPECT_EQ(stops, (std::vector<std::string>{"b", "c", "Calculate", "a"}));

  form->SetEditMode(true);
  const int32_t before = form->Input.CurrentInput;
  // In edit mode the call still answers true, but it neither moves CurrentInput nor opens the
  // field.
  EXPECT_TRUE(form->RespondtoTabKey());
  EXPECT_EQ(form->Input.CurrentInput, before);
  EXPECT_FALSE(form->theEdit->isVisible());
}

// A Calculate that fails leaves the variables at their guesses: the outputs
// show the last solution's values, grey, not the guesses, also after the
// input goes back to a good value.
TEST_F(DiagramWindowTest, AfterAFailedCalculateOutputsShowTheLastValuesNotTheGuesses) {
  // The pole at m=2 is what makes a Calculate fail on demand. The other values give easy results:
  // m=4 gives 1/2 = 0.5 and m=6 gives 1/4 = 0.25.
  Equations("r = 1/(m - 2)");
  AddItem(dkInput, "m", 20);
  AddItem(dkOutput, "r", 50);
  main->DiagramWindow1Click();
  // Leaves the text in the open field without committing it. The call that follows each use,
  // Solve1Click or UnloadHide, is what takes the value.
  const auto type = [this](const char* value) {
    Open(0);
    form->theEdit->setText(QString::fromLatin1(value));
  };
  type("4");
  main->Solve1Click();
  ASSERT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
  int32_t colour = -1;
  EXPECT_EQ(Shown(Diagram.TextItems[1], &colour), "r=0.5");
  EXPECT_EQ(colour, 0);

  type("2");
  main->Solve1Click();
  ASSERT_EQ(ui.boxes.size(), 1u);
  // After the failure the variable's Value is its Guess, so the 0.5 expected on the next line
  // cannot come from Value. The output has to draw on what the last good solution left.
  EXPECT_EQ(Var("r")->Value, Var("r")->Guess);
  EXPECT_EQ(Shown(Diagram.TextItems[1], &colour), "r=0.5");
  EXPECT_EQ(colour, kNotCurrentGrey);
  type("4");
  // Commits the 4 without solving. Although m is back at the value that gave 0.5, the output must
  // stay grey until a solve has succeeded again.
  form->UnloadHide();
  EXPECT_EQ(Shown(Diagram.TextItems[1], &colour), "r=0.5");
  EXPECT_EQ(colour, kNotCurrentGrey);
  main->Solve1Click();
  EXPECT_EQ(Shown(Diagram.TextItems[1], &colour), "r=0.5");
  EXPECT_EQ(colour, 0);

  // Solved with another value, the next failure shows that solution's value.
  type("6");
  main->Solve1Click();
  type("2");
  main->Solve1Click();
  EXPECT_EQ(Shown(Diagram.TextItems[1], &colour), "r=0.25");
  // Solving with m=3 would give r=1, but it is only committed here. The output keeps 0.25, the
  // result for m=6, and not the 0.5 of the earlier solution.
  type("3");
  form->UnloadHide();
  EXPECT_EQ(Shown(Diagram.TextItems[1], &colour), "r=0.25");
  EXPECT_EQ(colour, kNotCurrentGrey);
}

// A keyboard user reaches a drop-down with Tab and chooses with its keys:
// Down, a letter and Alt+Down or Space to open the list; Tab goes on.
TEST_F(DiagramWindowTest, TabReachesADropDownWhoseKeysChooseTheEntry) {
  Equations("q = 3*m\nz$ = F$");
  AddItem(dkInput, "m", 20);
  // The list is a string input placed between the two numeric items, so it becomes entry 1 of
  // TextItems. That is the index DropDownOf and the text checks use below.
  TDiagramTextItem list = VariableItem(dkInput, Index("F$"), 0, "Steel");
  list.Rect = {25, 50, kUnmeasured, kUnmeasured};
  list.DropDown = TDropDown{0, {"Steel", "Copper", "Brass"}};
  Diagram.TextItems.push_back(list);
  AddItem(dkOutput, "q", 80);
  main->DiagramWindow1Click();
  form->Canvas->repaint();
  Open(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->theEdit->hasFocus(); }, 1000));
  // Tab leaves the number field for the drop-down, so the field has to close and the focus has to
  // land on the list itself.
  QTest::keyClick(form->theEdit, Qt::Key_Tab);
  TDropDownBox* box = form->DropDownOf(1);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, 1000));
  EXPECT_FALSE(form->theEdit->isVisible());

  // The keys go to whichever widget has the focus, as a user's would, instead of to the box
  // directly. Starting from Steel, Down chooses Copper and the letter B then finds Brass. Both the
  // box and the item's Text have to follow.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(box->currentText(), QStringLiteral("Copper"));
  EXPECT_EQ(Diagram.TextItems[1].Text, "Copper");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
  EXPECT_EQ(Diagram.TextItems[1].Text, "Brass");
  // Two ways to open the list are tried in turn. The list is closed after each and the loop waits
  // until it is gone, so the second key starts from a closed list and its check cannot pass on the
  // first one's popup.
  for (const auto& [key, modifiers] : {std::pair(Qt::Key_Down, Qt::AltModifier), std::pair(Qt::Key_Space, Qt::NoModifier)}) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->view()->isVisible(); }, 1000)) << key;
    box->hidePopup();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box->view()->isVisible(); }, 1000));
  }

  // Tab from the list goes on to the next stop: the first input again.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->theEdit->hasFocus(); }, 1000));
  EXPECT_EQ(form->Input.CurrentInput, 0);
}

// Compares pictures of the canvas before and after the first item, then clears the window twice,
// once refused and once agreed to. The ink in the top 15 rows tells whether the introductory lines
// are drawn.
TEST_F(DiagramWindowTest, ANewDiagramShowsItsThreeLinesUntilTheFirstItem) {
  main->DiagramWindow1Click();
  QImage empty = form->Canvas->grab().toImage();
  EXPECT_TRUE(Diagram.DiagramEmpty);
  Equations("x = 1");
  AddItem(dkOutput, "x", 20);
  // The item went straight into the Diagram's data, so the window is told to lay itself out again
  // before the second picture is taken.
  form->Relayout();
  QImage drawn = form->Canvas->grab().toImage();
  EXPECT_FALSE(Diagram.DiagramEmpty);
  // The lines stood in the top 60 pixels; the item is drawn below them.
  auto inked = [](const QImage& image, int top, int bottom) {
    // Looks for a pixel darker than mid-grey in rows top to bottom-1 of the first 300 columns. The
    // rows 0 to 14 lie above the item placed at 20, so ink there can come only from the
    // introductory lines.
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 300; ++x)
        if (qGray(image.pixel(x, y)) < 128) return true;
    return false;
  };
  EXPECT_TRUE(inked(empty, 0, 15));
  EXPECT_FALSE(inked(drawn, 0, 15));
  EXPECT_TRUE(inked(drawn, 18, 45));

  // Clearing asks first; only Yes empties the window, and the lines come back.
  Diagram.CalcButton.Visible = true;
  // The answers are used up in order: the first Clear gets No and leaves the item, the second gets
  // Yes and removes it.
  ui.answers = {platform::mrNo, platform::mrYes};
  form->Clear();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, GetMessageText(400));
  EXPECT_EQ(Diagram.TextItems.size(), 1u);
  form->Clear();
  EXPECT_TRUE(Diagram.TextItems.empty());
  EXPECT_TRUE(Diagram.DiagramEmpty);
  EXPECT_TRUE(Diagram.CalcButton.Visible);  // buttons stay
  EXPECT_TRUE(inked(form->Canvas->grab().toImage(), 0, 15));
}

// Index 999 stands for no variable of this model. The test first checks that such items do no harm
// to drawing, committing and solving, and only then activates the window, which removes them.
TEST_F(DiagramWindowTest, ItemsThatLostTheirVariableLeaveWhenTheWindowIsActivated) {
  Equations("x = 1");
  AddItem(dkInput, "x", 20);
  AddItem(dkOutput, "x", 50);
  Diagram.TextItems[0].VarIndex = 999;  // purged, or from another model
  Diagram.TextItems[1].VarIndex = 999;
  Diagram.TextItems.push_back(VariableItem(dkText, 0, 0, "label"));
  // Until then they are drawn without their variable and never committed.
  EXPECT_EQ(Shown(Diagram.TextItems[1]), "????");
  // Sets the state of an open field by hand, on an item whose variable is gone. UnloadHide must
  // still answer true, or the command that called it would be stopped by an input that cannot be
  // committed.
  form->Input.ActiveInput = 0;
  form->Input.EditVisible = true;
  EXPECT_TRUE(form->UnloadHide());
  main->Solve1Click();
  EXPECT_EQ(Var("x")->Value, 1);
  main->DiagramWindow1Click();
  // The items need not be gone when the menu command returns, so the test waits up to a second.
  // The plain text stays: having no variable is normal for its kind and does not count as having
  // lost one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Diagram.TextItems.size() == 1; }, 1000));
  EXPECT_EQ(Diagram.TextItems[0].Text, "label");
}

// Three dialogs in turn add a first text, add a second with Apply, and cancel after three Applies.
// Positions and counts build on the dialog before.
TEST_F(DiagramWindowTest, TheDialogPlacesAppliesAndCancels) {
  main->DiagramWindow1Click();
  {
    // With nothing selected, -1 makes the dialog add a new item to Diagram.TextItems as soon as it
    // is constructed. Item() tells where it is, and the item is already part of the Diagram before
    // OK.
    TDiagTextDlg dialog(form, -1);
    // This refers into the vector itself, so it holds only until an item is added or removed. It
    // is used just for the starting values, before OKBtnClick.
    const TDiagramTextItem& first = Diagram.TextItems[dialog.Item()];
    EXPECT_EQ(first.Rect, (TSmallRect{25, 50, kUnmeasured, kUnmeasured}));
    EXPECT_EQ(first.FontSize, 12);
    EXPECT_EQ(first.TextColor, 0);
    EXPECT_EQ(first.BackColor, 0xFFFFFF);
    EXPECT_EQ(first.Opaque, 1);
    EXPECT_FALSE(dialog.InputRB->isEnabled());  // no variables yet
    // The typed _BAR is kept in a shorter form: the item's Text holds a backslash and an
    // underscore after the x, as the check after this block shows.
    dialog.TextEdit->setText("Flow x_BAR");
    dialog.OKBtnClick();
  }
  ASSERT_EQ(Diagram.TextItems.size(), 1u);
  EXPECT_EQ(Diagram.TextItems[0].Text, "Flow x\\_");
  EXPECT_EQ(Diagram.TextItems[0].Pending, 0);
  {
    TDiagTextDlg dialog(form, -1);
    // A new item goes below the one before by twice the font size: 50 + 2 x 12 = 74.
    EXPECT_EQ(Diagram.TextItems[dialog.Item()].Rect.Top, 50 + 2 * 12);
    dialog.TextEdit->setText("second");
    // Apply keeps "second" and goes on with a fresh, empty item. OK with nothing typed then drops
    // that one, so the count afterwards is 2 and not 3.
    dialog.ApplyClick();
    dialog.OKBtnClick();  // nothing changed after Apply: the empty item goes
  }
  ASSERT_EQ(Diagram.TextItems.size(), 2u);
  EXPECT_EQ(Diagram.TextItems[1].Text, "second");
  EXPECT_EQ(Diagram.TextItems[1].Rect.Top, 74);

  // Joins the images of all the items into one string, so that a single comparison catches a
  // changed field as well as an added or lost item.
  std::string before;
  for (const auto& item : Diagram.TextItems) before += TextItemImage(item);
  {
    TDiagTextDlg dialog(form, -1);
    for (const char* text : {"a", "b", "c"}) {
      dialog.TextEdit->setText(text);
      dialog.ApplyClick();
    }
    // The three Applies above have each added an item by now. Cancel must take back all of them,
    // not just the one still being edited.
    dialog.CancelBtnClick();
  }
  std::string after;
  for (const auto& item : Diagram.TextItems) after += TextItemImage(item);
  EXPECT_EQ(after, before);
}

// Characters the Diagram cannot hold (Greek letters) are kept as "?", and
// the user is told so, as of any text read that way.
TEST_F(DiagramWindowTest, GreekLettersTypedIntoATextSayTheyBecomeQuestionMarks) {
  main->DiagramWindow1Click();
  {
    TDiagTextDlg dialog(form, -1);
    // The text holds an eta, a capital delta and a degree sign. The first two become question
    // marks and make up the 2 in the message; the degree sign can be held and comes through
    // unchanged.
    dialog.TextEdit->setText(QString::fromUtf8("\u03B7 and \u0394p in \u00B0C"));
    dialog.OKBtnClick();
  }
  ASSERT_EQ(Diagram.TextItems.size(), 1u);
  // The expected literal is split after \xB0 because a hex escape takes in all the hex digits that
  // follow it, and C is one.
  EXPECT_EQ(Diagram.TextItems[0].Text,
            "? and ?p in \xC2\xB0"
            "C");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "The text typed holds 2 character(s) that Windows-1252 cannot hold.  Each was read as "
            "a question mark.");
}

// Choosing a kind keeps the dialog's width, so its radio buttons stay under
// the pointer that chose.
TEST_F(DiagramWindowTest, TheTextItemDialogKeepsItsWidthWhateverTheKind) {
  // The input kind needs variables to choose from. Without equations its radio button is disabled,
  // as in the first dialog of the placing test, and the click on it would do nothing.
  Equations("q = 2*x\nx = 3");
  main->DiagramWindow1Click();
  TDiagTextDlg dialog(form, -1);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const int width = dialog.width();
  // The position on the screen is remembered as well as the width: a window that kept its width
  // but moved, or laid its buttons out anew, would also take them from under the pointer.
  const QPoint input = dialog.InputRB->mapToGlobal(QPoint(0, 0));
  for (QRadioButton* kind : {dialog.InputRB, dialog.OutputRB, dialog.TextRB}) {
    QTest::mouseClick(kind, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(dialog.width(), width) << kind->text().toStdString();
    EXPECT_EQ(dialog.InputRB->mapToGlobal(QPoint(0, 0)), input) << kind->text().toStdString();
  }
  dialog.CancelBtnClick();
}

TEST_F(DiagramWindowTest, ANewInputTakesTheLookOfInputsNotOfTheTitleAbove) {
  Equations("q = 2*x\nx = 3");
  main->DiagramWindow1Click();
  TDiagramTextItem title;
  // The title is larger than the default and bold, so a new item that copied it can be told from
  // one with the default look by size and by style.
  title.Kind = dkText;
  title.Text = "Pump";
  title.FontSize = 16;
  title.FontStyle = PackFontStyle(true, false, false);
  title.Rect = {25, 10, kUnmeasured, kUnmeasured};
  Diagram.TextItems.push_back(title);
  {
    TDiagTextDlg dialog(form, -1);
    EXPECT_EQ(Diagram.TextItems[dialog.Item()].FontSize, 16);  // a text copies the text above
    // Changing the kind makes the dialog choose the look again. There is no input to copy yet, so
    // the item falls back to the size and style of a default TDiagramTextItem.
    dialog.InputRB->click();
    const TDiagramTextItem& input = Diagram.TextItems[dialog.Item()];
    EXPECT_EQ(input.FontSize, TDiagramTextItem{}.FontSize);
    EXPECT_EQ(input.FontStyle, 0);
    // The dialog's own controls have to follow the new look too, so that they agree with the item
    // when OK is pressed.
    EXPECT_EQ(dialog.SizeV->text(), QString::number(TDiagramTextItem{}.FontSize));
    EXPECT_FALSE(dialog.BoldBox->isChecked());
    dialog.OKBtnClick();
  }
  // A second input looks like the first, here in italics.
  Diagram.TextItems.back().FontStyle = PackFontStyle(false, true, false);
  // back() is the input that OK left behind. Making it 10 points and italic gives it a look that
  // neither the title nor the default has, so the second dialog can have got it only from this
  // input.
  Diagram.TextItems.back().FontSize = 10;
  TDiagTextDlg dialog(form, -1);
  dialog.InputRB->click();
  EXPECT_EQ(Diagram.TextItems[dialog.Item()].FontSize, 10);
  EXPECT_EQ(Diagram.TextItems[dialog.Item()].FontStyle, PackFontStyle(false, true, false));
  dialog.CancelBtnClick();
}

// Two rules about edit mode are tested together: leaving it drops the selection, and a button made
// while the tool bar covers the corner is placed beside the bar.
TEST_F(DiagramWindowTest, LeavingEditModeDropsTheSelectionAndNewButtonsKeepClearOfTheToolBar) {
  Equations("q = 2");
  AddItem(dkOutput, "q", 50);
  main->DiagramWindow1Click();
  form->SetEditMode(true);
  form->doSelectAll();
  ASSERT_TRUE(form->HasSelection());
  form->SetEditMode(false);
  EXPECT_FALSE(form->HasSelection());

  // The tool bar in the top-left corner: a new link button lands beside it.
  form->SetEditMode(true);
  form->ToolBar->move(0, 0);
  // The timer is set before the tool is triggered, because the dialog that opens is modal and the
  // trigger does not return until it is closed. The timer fires inside the dialog's own event loop
  // and accepts it.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<TDiagLinkButtonDlg*>(w); d && d->isVisible()) d->accept();
  });
  const std::size_t before = DiagramButtons.size();
  form->ToolBar->findChild<QAction*>(QStringLiteral("KYVLink"))->trigger();
  ASSERT_EQ(DiagramButtons.size(), before + 1);
  const TPlotButton& b = DiagramButtons.back();
  // The tool bar's corner is mapped to screen coordinates and back into the canvas, so that it can
  // be compared with the button's Left and Top. The button is taken as 75 by 25 pixels.
  const QRect bar(form->Canvas->mapFromGlobal(form->ToolBar->mapToGlobal(QPoint(0, 0))), form->ToolBar->size());
  EXPECT_FALSE(bar.intersects(QRect(b.Left, b.Top, 75, 25)));
  // The button keeps the usual top of 10: it was moved to the right of the bar, not below it.
  EXPECT_EQ(b.Top, 10);
  // DiagramButtons is shared by the whole program, so the button is removed again and the tests
  // that follow start without it.
  DiagramButtons.clear();
}

// Plot, link and print buttons made by the tool bar each find a place of
// their own: none covers another button or an item of the window.
TEST_F(DiagramWindowTest, NewButtonsNeverLandOnWhatIsThere) {
  Equations("q = 2");
  AddItem(dkOutput, "q", 12);
  // The Calculate button and the output stand near the top-left corner, where new buttons are put
  // first, so each new button has to look for a free place.
  Diagram.CalcButton = {10, 40, "Calculate", true};
  Plots.PlotList.clear();
  Plots.PlotList.push_back(std::make_unique<TMPR>());
  main->DiagramWindow1Click();
  form->SetEditMode(true);
  form->Canvas->repaint();
  // The plot tool is used twice, so that two buttons of the same kind have to avoid each other as
  // well.
  for (const char* tool : {"KYVLink", "MakePlotButton", "MakePlotButton", "MakePrintButton"}) {
    // Runs inside the modal dialog that a tool may open and presses its OK button, or accepts the
    // dialog when it has none. A tool that opens no dialog leaves nothing to do, hence the early
    // return.
    QTimer::singleShot(0, [] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      // The ampersand marks the button's shortcut letter and is part of its text, so it is removed
      // before comparing. text() answers a copy, so the button itself is not changed.
      for (QPushButton* ok : d->findChildren<QPushButton*>())
        if (ok->text().remove(QLatin1Char('&')) == QStringLiteral("OK")) return ok->click();
      d->accept();
    });
    form->ToolBar->findChild<QAction*>(QString::fromLatin1(tool))->trigger();
    // Painting between the tools brings the canvas up to date with the button just made before the
    // next one is placed.
    form->Canvas->repaint();
  }
  ASSERT_EQ(DiagramButtons.size(), 4u);
  // Collects the name and rectangle of whatever occupies the window. The item's right and bottom
  // edges can be used because the paints above have measured it.
  std::vector<std::pair<std::string, QRect>> placed{
      {"Calculate", form->CalcButton->geometry()},
      {"q", QRect(QPoint(Diagram.TextItems[0].Rect.Left, Diagram.TextItems[0].Rect.Top),
                  QPoint(Diagram.TextItems[0].Rect.Right, Diagram.TextItems[0].Rect.Bottom))}};
  for (TPlotButtonControl* b : form->Canvas->findChildren<TPlotButtonControl*>())
    if (b->isVisible()) placed.emplace_back(b->text().toStdString(), b->geometry());
  // Six places are expected: the Calculate button, the output and the four new buttons. Without
  // this count, a button that was not shown would go unnoticed by the overlap check.
  ASSERT_EQ(placed.size(), 6u);
  // Starting j at i + 1 compares each pair once, 15 pairs for 6 rectangles, and keeps a rectangle
  // from being compared with itself.
  for (std::size_t i = 0; i < placed.size(); ++i)
    for (std::size_t j = i + 1; j < placed.size(); ++j)
      EXPECT_FALSE(placed[i].second.intersects(placed[j].second)) << placed[i].first << " / " << placed[j].first;
  Plots.PlotList.clear();
  DiagramButtons.clear();
  DiagramButtonSettings = {};
}

// A button pressed while the tool bar is shown is being placed, not used:
// nothing runs, and a hint beside it says why and how to calculate.
TEST_F(DiagramWindowTest, ButtonsPressedInEditModeSayWhyTheyDoNothing) {
  // One counter is shared by both buttons. It must be 0 after everything done in edit mode, 2
  // after one click on each outside it, and 4 after one Space on each.
  Equations("q = 1");
  AddItem(dkOutput, "q", 50);
  Diagram.CalcButton = {140, 80, "Calculate", true};
  Plots.PlotList.clear();
  Plots.PlotList.push_back(std::make_unique<TMPR>());
  TPlotButtonRecord plot;
  plot.Tag = 1;
  plot.Caption = "Show plot";
  plot.Left = 10;
  plot.Top = 120;
  DiagramButtons = {plot};
  int ran = 0;
  // The hook is shared by the program but captures a local variable by reference, so it has to be
  // reset before this test returns, as is done at its end.
  PlotButtonHooks.ShowPlot = [&ran](int32_t, TDiagramForm*) { ++ran; };
  main->DiagramWindow1Click();
  form->CalculateCommand = [&ran] { ++ran; };
  form->Canvas->repaint();
  auto* plotButton = form->Canvas->findChild<TPlotButtonControl*>();
  ASSERT_NE(plotButton, nullptr);
  // Waits up to a second for the hint and answers its text. If none appears it answers an empty
  // string, so the searches below fail with a message instead of hanging.
  const auto hint = [] {
    return QTest::qWaitFor([] { return QToolTip::isVisible(); }, 1000) ? QToolTip::text().toStdString()
                                                                       : std::string();
  };
  // Hiding a tool tip takes effect after a short delay. Without this wait, the hint of one button
  // could be taken for that of the next.
  const auto noHint = [] { return QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000); };

  form->SetEditMode(true);
  QTest::mouseClick(form->CalcButton, Qt::LeftButton, {}, QPoint(5, 5));
  std::string said = hint();
  EXPECT_NE(said.find("tool bar is shown"), std::string::npos) << said;
  EXPECT_NE(said.find("Hide the tool bar (Options menu) to calculate."), std::string::npos) << said;
  QToolTip::hideText();
  ASSERT_TRUE(noHint());
  QTest::mouseClick(plotButton, Qt::LeftButton, {}, QPoint(5, 5));
  said = hint();
  EXPECT_NE(said.find("to use the button."), std::string::npos) << said;
  QToolTip::hideText();
  ASSERT_TRUE(noHint());
  // A drag moves the button and says nothing.
  QTest::mousePress(form->CalcButton, Qt::LeftButton, {}, QPoint(5, 5));
  // The move event is built by hand so that it says the left button is held. It goes from (5, 5)
  // to (35, 25), a shift of 30 by 20 pixels, which is a drag and not a click.
  QMouseEvent move(QEvent::MouseMove, QPointF(35, 25), form->CalcButton->mapToGlobal(QPointF(35, 25)),
                   Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(form->CalcButton, &move);
  QTest::mouseRelease(form->CalcButton, Qt::LeftButton, {}, QPoint(35, 25));
  QApplication::processEvents();
  EXPECT_FALSE(QToolTip::isVisible());
  EXPECT_EQ(ran, 0);

  form->SetEditMode(false);
  QTest::mouseClick(form->CalcButton, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseClick(plotButton, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(ran, 2);
  // The keyboard reaches both: Tab walks to each, Space presses it.
  std::vector<QWidget*> stops;
  for (int i = 0; i < 2; ++i) {
    // The Diagram has no inputs, so the Tab stops are the buttons alone: Calculate first, then the
    // plot button.
    ASSERT_TRUE(form->RespondtoTabKey());
    stops.push_back(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  }
  EXPECT_EQ(stops, (std::vector<QWidget*>{form->CalcButton, plotButton}));
  EXPECT_EQ(ran, 4);
  PlotButtonHooks.ShowPlot = nullptr;
  Plots.PlotList.clear();
  DiagramButtons.clear();
  DiagramButtonSettings = {};
}

// The four items differ in size (10 to 13), font index (0 to 3) and frame (0, 1, 0, 1). If the
// dialog wrote back more than the changed colour, they would all end up alike.
TEST_F(DiagramWindowTest, AColourChangeOfSelectedItemsLeavesTheirFonts) {
  main->DiagramWindow1Click();
  for (int16_t i = 0; i < 4; ++i) {
    TDiagramTextItem item;
    item.Text = "t" + std::to_string(i);
    item.FontSize = static_cast<int16_t>(10 + i);
    item.FontIndex = i;
    item.Framed = i % 2;
    item.Selected = 1;
    item.Rect = {10, static_cast<int16_t>(20 * i), kUnmeasured, kUnmeasured};
    Diagram.TextItems.push_back(item);
  }
  {
    // The same -1 that otherwise adds an item here means the selection, because items are
    // selected. The title changes and the count stays at 4.
    TDiagTextDlg dialog(form, -1);
    EXPECT_EQ(dialog.windowTitle(), "Change Selected Diagram Text Items");
    EXPECT_EQ(Diagram.TextItems.size(), 4u);  // no new item
    dialog.TakeTextColor(0x0000FF);
    dialog.OKBtnClick();
  }
  for (int16_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Diagram.TextItems[i].TextColor, 0x0000FF);
    EXPECT_EQ(Diagram.TextItems[i].FontSize, 10 + i);
    EXPECT_EQ(Diagram.TextItems[i].FontIndex, i);
    EXPECT_EQ(Diagram.TextItems[i].Framed, i % 2);
  }
}

struct TPrintedWord {
  std::string Text;
  double Left = 0, Right = 0;  // points
};

// Prints the Diagram alone through File > Print into a PDF; answers the
// words of page 1 with their edges in points, read back by pdftotext.
std::vector<TPrintedWord> PrintDiagramBoxes(const std::string& pdf) {
  InstallQtPrintSurface();
  PrintTarget.PrinterName = kPdfPrinterName;
  PrintTarget.PdfFileName = pdf;
  // The hook outlives this function, so it holds its own copy of the file name and not a reference
  // to the parameter.
  AskPdfFileName = [pdf](QWidget*) { return pdf; };
  PrintState.PrintAllPages = true;
  SavedPrintChoice.fill(-1);
  TPrintDlg dlg;
  // The dialog is never shown here, so the set-up that belongs to its activation is called by hand
  // before the boxes are used.
  dlg.FormActivate();
  EXPECT_TRUE(dlg.Boxes[wsDiagram]->isEnabled());
  dlg.PrinterListBox->setCurrentText(kPdfPrinterName);
  // Entries of Boxes may be null, hence the check. All the boxes are cleared first, so that the
  // PDF holds the Diagram alone, whatever was ticked before.
  for (QCheckBox* box : dlg.Boxes)
    if (box) box->setChecked(false);
  dlg.Boxes[wsDiagram]->setChecked(true);
  EXPECT_TRUE(dlg.OKBtnClick());
  std::string out;
  // pdftotext writes page 1 to its standard output with the bounds of each word. If the tool
  // cannot be run, the text stays empty, the function answers no words, and the callers' searches
  // fail.
  if (FILE* pipe = popen(("pdftotext -bbox -f 1 -l 1 '" + pdf + "' - 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  std::vector<TPrintedWord> words;
  std::istringstream lines(out);
  // Each word stands on a line of its own, such as <word xMin="56.8" ... xMax="80.1"
  // ...>Pump</word>. Lines without all these parts are skipped.
  for (std::string line; std::getline(lines, line);) {
    const auto x = line.find("xMin=\"");
    const auto x2 = line.find("xMax=\"");
    const auto open = line.find('>');
    const auto close = line.find("</word>");
    if (line.find("<word") == std::string::npos || x == std::string::npos || x2 == std::string::npos ||
        close == std::string::npos)
      continue;
    // The word is the text between the first '>' and the closing tag. Adding 6 skips the six
    // characters of xMin=" or xMax=", and stod stops by itself at the closing quote.
    words.push_back({line.substr(open + 1, close - open - 1), std::stod(line.substr(x + 6)),
                     std::stod(line.substr(x2 + 6))});
  }
  return words;
}

std::vector<std::pair<std::string, double>> PrintDiagramWords(const std::string& pdf) {
  std::vector<std::pair<std::string, double>> words;
  for (const TPrintedWord& w : PrintDiagramBoxes(pdf)) words.emplace_back(w.Text, w.Left);
  return words;
}

// A value typed into an input and not yet confirmed is part of the model:
// Save writes it, and the question before the model is replaced or the
// program ends covers it.
TEST_F(DiagramWindowTest, SaveAndTheChangeQuestionTakeTheValueBeingTyped) {
  // The value is changed three times: 4000 is committed and saved, 3000 is only typed when Save is
  // chosen, and 2500 is only typed when the question comes.
  Equations("q = 3*m");
  AddItem(dkInput, "m", 20);
  main->DiagramWindow1Click();
  Open(0);
  form->theEdit->setText("4000");
  ASSERT_TRUE(form->UnloadHide());
  QTemporaryDir dir;
  const std::string model = dir.filePath(QStringLiteral("Plant.kyv")).toStdString();
  Startup.VersionText = kVersionText;
  Session.ModelFileName = model;
  SessionHooks.SaveModelFile = &SaveModelFile;
  main->Save1Click();
  ASSERT_TRUE(AppState.ModelSaved);

  Open(0);
  // Selecting the old text first makes the keys replace it; otherwise the digits would be added to
  // those already there.
  form->theEdit->selectAll();
  QTest::keyClicks(form->theEdit, "3000");
  main->Save1Click();
  EXPECT_FALSE(form->theEdit->isVisible());
  EXPECT_TRUE(AppState.ModelSaved);
  // Opening the file replaces the model in memory, so the 3000 checked below was read from the
  // file and is not just what was typed.
  ASSERT_EQ(OpenModelFile(false, model), 1);
  ASSERT_FALSE(Diagram.TextItems.empty());
  EXPECT_EQ(Diagram.TextItems[0].Value, 3000);

  // Typed again, unsaved: the question comes, and Cancel keeps the model.
  ASSERT_EQ(ActiveChildForm, form);
  Open(0);
  form->theEdit->selectAll();
  QTest::keyClicks(form->theEdit, "2500");
  QString asked;
  // CanClear shows a modal box and does not return until it is answered. The timer fires inside
  // that box, notes its text and presses Cancel.
  QTimer::singleShot(0, [&asked] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    asked = box->text();
    box->button(QMessageBox::Cancel)->click();
  });
  // Cancel makes CanClear answer false, so the model must not be replaced. The typed 2500 has been
  // committed to the item all the same, since it had to count as a change.
  EXPECT_FALSE(main->CanClear());
  EXPECT_EQ(asked, QString::fromStdString("File " + model + " has changed.  Save?"));
  EXPECT_EQ(Diagram.TextItems[0].Value, 2500);
}

TEST_F(DiagramWindowTest, PrintingPutsTheDiagramWithItsSolutionOnThePage) {
  Equations("q = 3*m");
  AddItem(dkInput, "m", 20);
  AddItem(dkOutput, "q", 50);
  // The label starts at 25, in line with the items above, so that their left edges can be compared
  // on the page.
  TDiagramTextItem label = VariableItem(dkText, 0, 0, "Pump");
  label.Rect = {25, 80, kUnmeasured, kUnmeasured};
  Diagram.TextItems.push_back(label);
  main->DiagramWindow1Click();
  Open(0);
  form->theEdit->setText("4");
  main->Solve1Click();
  ASSERT_EQ(Var("q")->Value, 12);

  QTemporaryDir dir;
  auto words = PrintDiagramWords(dir.filePath("d.pdf").toStdString());
  // Holds words by reference, so after the second print it searches the new page. It answers the
  // left edge of the first word that contains the text, or -1 if there is none.
  auto find = [&](const std::string& w) {
    for (const auto& [text, x] : words)
      if (text.find(w) != std::string::npos) return x;
    return -1.0;
  };
  EXPECT_GE(find("q=12"), 0) << "the output with its solved value";
  EXPECT_GE(find("m="), 0);
  EXPECT_GE(find("Pump"), 0);
  // A small Diagram keeps its true size (25 pixels = 18.75 points between
  // equal left edges) and is centred: it starts right of the margin.
  EXPECT_NEAR(find("Pump"), find("q=12"), 1.0);
  EXPECT_GT(find("Pump"), 200);

  // One far to the right is shrunk until it fits across the page.
  TDiagramTextItem far = VariableItem(dkText, 0, 0, "Outlet");
  // At 0.75 points a pixel, 3000 pixels would be 2250 points, far beyond the 612 of a Letter page,
  // so the whole Diagram has to be shrunk.
  far.Rect = {3000, 80, kUnmeasured, kUnmeasured};
  Diagram.TextItems.push_back(far);
  words = PrintDiagramWords(dir.filePath("e.pdf").toStdString());
  ASSERT_GE(find("Outlet"), 0);
  EXPECT_LT(find("Outlet"), 612 - 36);  // inside a Letter page's right margin
  // The shrunk Diagram fills the width between the margins, so its left part now starts near the
  // left margin and not beyond 200 points as before.
  EXPECT_LT(find("Pump"), 100);
}

// The two words are drawn in different ways, one as a text item and one as formatted text. The
// test measures both on the screen and on the page and compares their ratio, since pixels and
// points cannot be compared directly.
TEST_F(DiagramWindowTest, PrintingKeepsFormattedTextInProportionToTheOtherItems) {
  TDiagramTextItem label = VariableItem(dkText, 0, 0, "Plainwordsample");
  label.Rect = {25, 20, kUnmeasured, kUnmeasured};
  label.FontSize = 12;
  Diagram.TextItems.push_back(label);
  TRichDocument rich;
  rich.Paragraphs.resize(1);
  TRichCharFormat format;
  AppendRun(rich.Paragraphs[0], format, "Richwordsample");
  TDrawingObject text = NewFormattedTextObject(0, WriteRichText(rich));
  text.Rect = {25, 70, 425, 130};
  Diagram.Objects.push_back(text);
  // The object is put straight into the Diagram's list, so the flag that says the Diagram is empty
  // is cleared by hand as well.
  Diagram.DiagramEmpty = false;
  main->DiagramWindow1Click();
  // The window is made large enough to hold the formatted text, which reaches to 425 by 130, so
  // that the picture shows all the ink to be measured.
  form->resize(600, 400);
  QApplication::processEvents();
  form->Canvas->repaint();

  // The ink of each word on screen, row by row.
  const QImage shot = form->Canvas->grab().toImage();
  // Measures from the leftmost to the rightmost dark pixel, both included. Rows without ink give
  // minus the picture's width, for example -600, which the checks for more than 20 pixels below
  // catch.
  const auto inkWidth = [&](int top, int bottom) {
    int left = shot.width(), right = -1;
    for (int y = top; y < bottom && y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (qGray(shot.pixel(x, y)) < 128) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    return right - left + 1;
  };
  // Rows 15 to 59 hold the plain word placed at 20. Rows 72 to 127 lie just inside the formatted
  // text's rectangle, which runs from 70 to 130, so each range holds one word only.
  const double plainScreen = inkWidth(15, 60), richScreen = inkWidth(72, 128);
  ASSERT_GT(plainScreen, 20);
  ASSERT_GT(richScreen, 20);

  QTemporaryDir dir;
  // At its true size, and shrunk to fit by an item far to the right.
  for (const char* name : {"true.pdf", "shrunk.pdf"}) {
    // The far item is added only for the second print. The first one therefore tests the true
    // size, and the second the same two words after shrinking.
    if (std::string(name) == "shrunk.pdf") {
      TDiagramTextItem far = VariableItem(dkText, 0, 0, "Outlet");
      far.Rect = {2500, 20, kUnmeasured, kUnmeasured};
      Diagram.TextItems.push_back(far);
    }
    // The widths stay 0 if a word is not found, which the checks below report by the file's name
    // before anything is divided. The ratio on the page may differ from the one on the screen by 6
    // percent.
    double plainPage = 0, richPage = 0;
    for (const TPrintedWord& w : PrintDiagramBoxes(dir.filePath(name).toStdString())) {
      if (w.Text == "Plainwordsample") plainPage = w.Right - w.Left;
      if (w.Text == "Richwordsample") richPage = w.Right - w.Left;
    }
    ASSERT_GT(plainPage, 0) << name;
    ASSERT_GT(richPage, 0) << name;
    // Both words shrink or grow by the page's one factor.
    EXPECT_NEAR(richPage / plainPage, richScreen / plainScreen, 0.06 * richScreen / plainScreen)
        << name << ": screen " << plainScreen << " / " << richScreen << ", page " << plainPage << " / "
        << richPage;
  }
}

TEST_F(DiagramWindowTest, PrintingKeepsEveryButtonTheWindowShows) {
  Equations("q = 3");
  AddItem(dkOutput, "q", 50);
  // The three buttons stand in one row at 120, with left edges at 20, 120 and 220. Their order on
  // the page can then be read from the left edges of the captions alone.
  Diagram.SaveButton = {20, 120, "Keep", true};
  Diagram.LoadButton = {120, 120, "Fetch", true};
  TPlotButton plot;
  plot.Caption = "Chart";
  plot.Left = 220;
  plot.Top = 120;
  DiagramButtons = {plot};
  main->DiagramWindow1Click();
  form->Canvas->repaint();
  QTemporaryDir dir;
  const auto words = PrintDiagramWords(dir.filePath("b.pdf").toStdString());
  std::vector<double> at;
  for (const char* caption : {"Keep", "Fetch", "Chart"}) {
    // Stays -1 when the caption is not on the page, so the check names the button that was not
    // printed.
    double x = -1;
    for (const auto& [text, left] : words)
      if (text == caption) x = left;
    EXPECT_GE(x, 0) << caption;
    at.push_back(x);
  }
  // In their screen order along one row.
  EXPECT_LT(at[0], at[1]);
  EXPECT_LT(at[1], at[2]);
  DiagramButtons.clear();
}

// Follows one hot area's window through its life: created hidden, shown, closed, cleared, and
// finally freed, first by clearing the main window and then by a new problem.
TEST_F(DiagramWindowTest, HotAreaWindowsLiveWithTheirHotAreas) {
  THotAreaForm unnamed;
  EXPECT_EQ(unnamed.windowTitle().toStdString(), GetMessageText(442));
  EXPECT_EQ(unnamed.WindowNumber, -1);

  Equations("x = 1");
  AddItem(dkOutput, "x", 20);
  Diagram.HotAreas.push_back({"Pump details", {10, 10, 60, 40}, 1, 0, 0});
  // Windows are numbered from 1 in the order of Diagram.HotAreas, so window 1 belongs to
  // HotAreas[0]. Number 0 is the main Diagram window.
  THotAreaForm* child = CreateHotAreaWindow(1);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(HotAreaWindow(1), child);
  EXPECT_EQ(child->windowTitle(), QStringLiteral("Pump details"));
  EXPECT_EQ(child->WindowNumber, 1);
  EXPECT_FALSE(child->isVisible());
  // The child is still hidden, so isVisible would be false for anything in it. isVisibleTo asks
  // whether the button would show once its window does.
  EXPECT_TRUE(child->HomeButton->isVisibleTo(child));
  TDiagramTextItem inside = VariableItem(dkText, 0, 0, "inside");
  inside.Window = 1;
  Diagram.TextItems.push_back(inside);

  // Closing an active child hides it and brings the main Diagram back.
  main->DiagramWindow1Click();
  child->show();
  main->MdiArea->setActiveSubWindow(child);
  ASSERT_EQ(main->MdiArea->activeSubWindow(), child);
  child->close();
  EXPECT_EQ(HotAreaWindow(1), child);
  EXPECT_FALSE(child->isVisible());
  EXPECT_EQ(main->MdiArea->activeSubWindow(), form);

  // Clearing the child empties it but keeps its hot area and window.
  ui.answers = {platform::mrYes};
  // Only the item whose Window is 1 goes. The output belongs to window 0 and stays, so one item is
  // left.
  child->Clear();
  ASSERT_EQ(Diagram.TextItems.size(), 1u);
  EXPECT_EQ(Diagram.TextItems[0].Window, 0);
  EXPECT_EQ(Diagram.HotAreas.size(), 1u);
  EXPECT_EQ(HotAreaWindow(1), child);

  // Clearing the main window frees every hot area with its window.
  QPointer<THotAreaForm> watched = child;
  ui.answers = {platform::mrYes};
  form->Clear();
  EXPECT_TRUE(Diagram.HotAreas.empty());
  EXPECT_EQ(HotAreaWindow(1), nullptr);
  // A QPointer becomes null when its object is destroyed. No events are processed between Clear
  // and this check, so the window has to be deleted by the time Clear returns, not at some later
  // point.
  EXPECT_TRUE(watched.isNull());

  // A new problem frees them too.
  Diagram.HotAreas.push_back({"Valve", {10, 10, 60, 40}, 1, 0, 0});
  watched = CreateHotAreaWindow(1);
  main->ResetDiagramWindow();
  EXPECT_EQ(HotAreaWindow(1), nullptr);
  EXPECT_TRUE(watched.isNull());
}

TEST_F(DiagramWindowTest, HoldingASymbolButtonShowsTheGridAndReleasingInsertsTheCell) {
  main->DiagramWindow1Click();
  TDiagTextDlg dialog(form, -1);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // The grid appears only while a symbol button is held down. Each case below presses the button,
  // lets go over a cell and compares the text that results.
  EXPECT_FALSE(dialog.Grid1->isVisible());
  const int cell = dialog.Grid1->Cell();
  struct Case {
    QPushButton* button;
    int column, row;  // -1: released outside the grid
    const char* inserted;
    QString shown;    // what the grid shows in that cell
  } cases[] = {
      {dialog.Symbol1B, 2, 0, "\\sg\\", QStringLiteral("\u03B3")},
      {dialog.Symbol2B, 5, 3, "\\sW\\", QStringLiteral("\u03A9")},
      {dialog.Symbol3B, 0, 1, "\xB0", QStringLiteral("\u00B0")},
      {dialog.Symbol3B, 1, 1, "\\s\xB6\\", QStringLiteral("\u2202")},
      {dialog.Symbol3B, 4, 3, "\\_", QString()},
      {dialog.Symbol1B, -1, -1, "", QString()},
  };
  for (const Case& c : cases) {
    dialog.TextEdit->setText(QStringLiteral("T"));
    dialog.TextEdit->setCursorPosition(1);
    QTest::mousePress(c.button, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(dialog.Grid1->isVisible());
    // Aims at the middle of a cell, so that rounding cannot lead to its neighbour. A column of -1
    // gives a point 40 pixels outside the grid, where releasing must insert nothing.
    const QPoint inGrid = c.column < 0 ? QPoint(-40, -40) : QPoint(c.column * cell + cell / 2, c.row * cell + cell / 2);
    // The button that was pressed keeps receiving the mouse until it is released, so the point
    // over the grid is converted into the button's own coordinates.
    const QPoint release = c.button->mapFromGlobal(dialog.Grid1->mapToGlobal(inGrid));
    if (c.column >= 0) {
      // Cells are numbered from 1, row by row, six to a row: column 5 of row 3 is 5 + 6 x 3 + 1 =
      // 24, where the second grid shows a capital omega.
      EXPECT_EQ(TSymbolGrid::CellText(dialog.Grid1->SymbolSet, c.column + 6 * c.row + 1), c.shown);
    }
    QTest::mouseRelease(c.button, Qt::LeftButton, {}, release);
    EXPECT_FALSE(dialog.Grid1->isVisible());
    EXPECT_EQ(dialog.TextEdit->text(), QStringLiteral("T") + QString::fromLatin1(c.inserted)) << c.inserted;
  }
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

TEST_F(DiagramWindowTest, DraggingAnItemWaitsForTheDelayAndStopsAtTheLeftEdge) {
  main->DiagramWindow1Click();
  Equations("x = 1");
  AddItem(dkOutput, "x", 40);
  form->Relayout();
  form->SetEditMode(true);
  form->Canvas->grab();  // the paint measures the item
  // The window reads the time from this clock, so the test decides how long the button has been
  // held and does not have to wait.
  int64_t now = 1000;
  form->Clock = [&now] { return now; };
  const TSmallRect start = Diagram.TextItems[0].Rect;
  // Five pixels inside the item's corner. The drag keeps this distance between pointer and item,
  // which is what the numbers at the left edge rest on.
  const QPoint inside(start.Left + 5, start.Top + 5);

  // A quick press and release never moves the item, however the pointer shakes.
  QTest::mousePress(form->Canvas, Qt::LeftButton, {}, inside);
  EXPECT_TRUE(Diagram.TextItems[0].Selected);
  // 200 on the clock is still too soon for a drag, while the 300 used below is enough, so the
  // delay lies between the two. The press itself selects the item at once.
  now += 200;
  QTest::mouseMove(form->Canvas, inside + QPoint(30, 20));
  QTest::mouseRelease(form->Canvas, Qt::LeftButton, {}, inside + QPoint(30, 20));
  EXPECT_EQ(Diagram.TextItems[0].Rect.Left, start.Left);
  EXPECT_EQ(Diagram.TextItems[0].Rect.Top, start.Top);

  // After the delay it follows the pointer, and past the left edge it stops at 0.
  QTest::mousePress(form->Canvas, Qt::LeftButton, {}, inside);
  now += 300;
  QTest::mouseMove(form->Canvas, inside + QPoint(30, 20));
  EXPECT_EQ(Diagram.TextItems[0].Rect.Left, start.Left + 30);
  EXPECT_EQ(Diagram.TextItems[0].Rect.Top, start.Top + 20);
  // With the pointer at 2, held 5 pixels inside the item, the left edge would be at 2 - 5 = -3. It
  // has to stop at 0.
  QTest::mouseMove(form->Canvas, QPoint(2, inside.y() + 20));
  QTest::mouseRelease(form->Canvas, Qt::LeftButton, {}, QPoint(2, inside.y() + 20));
  EXPECT_EQ(Diagram.TextItems[0].Rect.Left, 0);
  ASSERT_NE(start.Right, kUnmeasured);
  // Stopping at the edge must shift the whole item, not squeeze it: the right edge moves with the
  // left one and the width stays the same.
  EXPECT_EQ(Diagram.TextItems[0].Rect.Right - Diagram.TextItems[0].Rect.Left,
            start.Right - start.Left);
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

TEST_F(DiagramWindowTest, ACtrlShiftBandOfFiftySquarePixelsMakesANamedHotArea) {
  main->DiagramWindow1Click();
  form->SetEditMode(true);
  QStringList asked;
  // Takes the place of the question for a name and notes its caption. The blanks in front of the
  // name must be gone from the hot area made with it.
  form->AskName = [&asked](const QString& caption, QString& name) {
    asked << caption;
    name = QStringLiteral("  Pump");
    return true;
  };
  const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
  auto band = [&](QPoint from, QPoint to) {
    QTest::mousePress(form->Canvas, Qt::LeftButton, both, from);
    QTest::mouseMove(form->Canvas, to);
    QTest::mouseRelease(form->Canvas, Qt::LeftButton, both, to);
  };
  // 7 by 7 is 49 square pixels, one short of the 50 needed, so neither a hot area nor a question
  // for a name may result.
  band({100, 100}, {107, 107});  // 49 square pixels
  EXPECT_TRUE(Diagram.HotAreas.empty());
  EXPECT_TRUE(asked.isEmpty());

  band({40, 60}, {35, 50});  // 5 x 10, drawn up and to the left
  ASSERT_EQ(Diagram.HotAreas.size(), 1u);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].toStdString(), GetMessageText(444));
  const THotArea& area = Diagram.HotAreas[0];
  EXPECT_EQ(area.Name, "Pump");
  // The band was drawn from (40, 60) to (35, 50), so its corners have to be put in order: the
  // smaller values become Left and Top.
  EXPECT_EQ(std::tie(area.Area.Left, area.Area.Top, area.Area.Right, area.Area.Bottom),
            std::make_tuple(35, 50, 40, 60));
  EXPECT_EQ(area.AccessedFrom, 0);
  ASSERT_NE(HotAreaWindow(1), nullptr);
  EXPECT_EQ(HotAreaWindow(1)->windowTitle(), "Pump");
  EXPECT_EQ(HotAreaWindow(1)->ParentWindow, 0);

  // A band over it asks first; No makes nothing.
  ui.answers = {platform::mrNo};
  // This band encloses the first area, which runs from (35, 50) to (40, 60). The warning must name
  // that area, so its name is put into the message's arguments for the comparison.
  band({30, 45}, {60, 70});
  EXPECT_EQ(Diagram.HotAreas.size(), 1u);
  ASSERT_EQ(ui.boxes.size(), 1u);
  Err.MessageArgs = {"Pump", {}, {}, {}};
  EXPECT_EQ(ui.boxes[0].text, GetMessageText(401));
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

TEST_F(DiagramWindowTest, TheHotAreaDialogEditsRefusesALoopAndDeletesWithItsWindow) {
  main->DiagramWindow1Click();
  // Makes three areas with their windows, numbered 1 to 3. An area is added before its window
  // because the window's number refers to its place in the list.
  for (const char* name : {"A", "B", "C"}) {
    THotArea area;
    area.Name = name;
    area.Area = {10, 10, 60, 40};
    Diagram.HotAreas.push_back(area);
    CreateHotAreaWindow(static_cast<int32_t>(Diagram.HotAreas.size()));
  }
  Diagram.HotAreas[1].AccessedFrom = 1;  // B lies in A's window
  // This text lies in C's window, number 3. It is there to show whether items follow when C gets a
  // new number.
  TDiagramTextItem inC;
  inC.Window = 3;
  inC.Text = "in C";
  Diagram.TextItems.push_back(inC);

  {
    TModifyHotAreaDlg dialog(1);
    EXPECT_EQ(dialog.WidthBox->text(), "50");
    // An area cannot lie in its own window, so A is left out of the list and three entries remain.
    ASSERT_EQ(dialog.AccessedFromBox->count(), 3);  // main, B, C
    EXPECT_EQ(dialog.AccessedFromBox->itemText(0), "Main Diagram Window");
    dialog.NameBox->setText("Boiler");
    dialog.HeightBox->setText("45");
    // B already lies in A's window, so putting A into B's would leave both out of reach of the
    // main window. Only this choice is refused: AccessedFrom stays 0, while the new name and the
    // height (10 + 45 = 55) are taken.
    dialog.AccessedFromBox->setCurrentIndex(1);  // B's window: B lies in A's
    dialog.OKBtnClick();
  }
  EXPECT_EQ(Diagram.HotAreas[0].Name, "Boiler");
  EXPECT_EQ(Diagram.HotAreas[0].Area.Bottom, 55);
  EXPECT_EQ(Diagram.HotAreas[0].AccessedFrom, 0);
  EXPECT_EQ(HotAreaWindow(1)->windowTitle(), "Boiler");

  // Deleting A takes B, which lies in its window; C becomes hot area 1.
  TModifyHotAreaDlg(1).DeleteClick();
  ASSERT_EQ(Diagram.HotAreas.size(), 1u);
  EXPECT_EQ(Diagram.HotAreas[0].Name, "C");
  ASSERT_NE(HotAreaWindow(1), nullptr);
  EXPECT_EQ(HotAreaWindow(1)->windowTitle(), "C");
  EXPECT_EQ(HotAreaWindow(1)->WindowNumber, 1);
  EXPECT_EQ(HotAreaWindow(2), nullptr);
  // When A and B go, C moves from number 3 to 1. Its window number and the Window of the item
  // inside it have to change together, or the text would belong to a window that no longer exists.
  EXPECT_EQ(Diagram.TextItems.back().Window, 1);
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

TEST_F(DiagramWindowTest, AClickOnAHotAreaShowsItsWindowUnlessItIsDisabled) {
  main->DiagramWindow1Click();
  THotArea area;
  area.Name = "Pump";
  area.Area = {20, 20, 80, 60};
  Diagram.HotAreas.push_back(area);
  THotAreaForm* child = CreateHotAreaWindow(1);
  ASSERT_NE(child, nullptr);
  // The same point inside the area is clicked twice. The first click, on the disabled area, must
  // leave the window hidden, so the second can show that it is the enabling that counts.
  Diagram.HotAreas[0].Enabled = 0;
  QTest::mouseClick(form->Canvas, Qt::LeftButton, {}, QPoint(40, 40));
  EXPECT_TRUE(child->isHidden());
  Diagram.HotAreas[0].Enabled = 1;
  QTest::mouseClick(form->Canvas, Qt::LeftButton, {}, QPoint(40, 40));
  EXPECT_FALSE(child->isHidden());
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

TEST_F(DiagramWindowTest, ADoubleClickOnEmptySpaceAsksToFitTheDiagramToTheScreen) {
  main->DiagramWindow1Click();
  Equations("x = 1");
  AddItem(dkOutput, "x", 20);
  form->Relayout();
  form->Canvas->grab();
  form->SetEditMode(true);
  const int16_t fontSize = Diagram.TextItems[0].FontSize;
  // Cancel comes first, so that the size can be shown to stay as it was before OK lets the Diagram
  // grow.
  ui.answers = {platform::mrCancel};
  QTest::mouseDClick(form->Canvas, Qt::LeftButton, {}, QPoint(300, 150));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, GetMessageText(445));
  EXPECT_EQ(Diagram.TextItems[0].FontSize, fontSize);
  ui.answers = {platform::mrOk};
  QTest::mouseDClick(form->Canvas, Qt::LeftButton, {}, QPoint(300, 150));
  EXPECT_GT(Diagram.TextItems[0].FontSize, fontSize);  // a small Diagram grows to the window
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

// Makes a drawing object of any kind with its corners given; for a line these are its two ends.
// All fields but the kind, the rectangle and SingleArrow keep their defaults, and it still has to
// be put into a list.
TDrawingObject Box(uint8_t kind, int16_t l, int16_t t, int16_t r, int16_t b) {
  TDrawingObject o;
  o.Kind = kind;
  o.Rect = {l, t, r, b};
  o.SingleArrow = 1;
  return o;
}

// The colour of the window's canvas at a point, as a user sees it.
QRgb CanvasPixel(TDiagramForm* form, QPoint at) {
  // Takes a new picture at each call, so the pixel shows the state at that moment, including
  // changes made since the last check.
  return form->Canvas->grab().toImage().pixel(at);
}

TEST_F(DiagramWindowTest, TheDrawingToolsDrawLinesAndBoxesWithShiftConstraints) {
  main->DiagramWindow1Click();
  form->SetEditMode(true);
  // The press carries no keys, and those held count at the release. The object is answered as a
  // copy, so it stays usable when the next shape makes the list grow.
  const auto draw = [&](QAction* tool, QPoint from, QPoint to, Qt::KeyboardModifiers keys) {
    tool->trigger();
    QTest::mousePress(form->Canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(form->Canvas, to);
    QTest::mouseRelease(form->Canvas, Qt::LeftButton, keys, to);
    EXPECT_FALSE(tool->isChecked()) << "the tool is let go after one shape";
    return Diagram.Objects.back();
  };
  // 100 across and 30 down is closer to level than to the diagonal, so the end is pulled up to y =
  // 50. The next line, 100 by 80, is closer to the diagonal, and its end goes from 230 down to
  // 250.
  const TDrawingObject level = draw(form->LineAction, {50, 50}, {150, 80}, Qt::ShiftModifier);
  EXPECT_EQ(level.Rect, (TSmallRect{50, 50, 150, 50}));
  EXPECT_EQ(level.LineColor, 0);
  EXPECT_EQ(level.LineType, 1);
  EXPECT_EQ(level.ArrowStyle, 0);
  EXPECT_EQ(level.SingleArrow, 1);
  EXPECT_EQ(level.Size, 3);
  EXPECT_EQ(draw(form->LineAction, {50, 150}, {150, 230}, Qt::ShiftModifier).Rect,
            (TSmallRect{50, 150, 150, 250}));
  EXPECT_EQ(draw(form->LineAction, {60, 60}, {90, 75}, {}).Rect, (TSmallRect{60, 60, 90, 75}));
  // With Shift a box becomes a square on its shorter side: 50 by 80 gives a side of 50, so it ends
  // at (350, 100).
  const TDrawingObject square = draw(form->BoxAction, {300, 50}, {350, 130}, Qt::ShiftModifier);
  EXPECT_EQ(square.Kind, okRectangle);
  EXPECT_EQ(square.Rect, (TSmallRect{300, 50, 350, 100}));
  EXPECT_EQ(draw(form->CircleAction, {300, 150}, {340, 170}, {}).Kind, okEllipse);
  EXPECT_EQ(Diagram.Objects.size(), 5u);

  // The window shows them: the level line in black across its middle.
  EXPECT_EQ(qGray(CanvasPixel(form, {100, 50})), 0);
  // No shape passes through (100, 100), so the background must still be white there.
  EXPECT_EQ(CanvasPixel(form, {100, 100}), qRgb(255, 255, 255));

  // A band drawn from bottom right to top left selects what it encloses;
  // Escape ends one with nothing selected.
  QTest::mousePress(form->Canvas, Qt::LeftButton, {}, {380, 120});
  QTest::mouseMove(form->Canvas, {290, 40});
  // The band is given up while the button is still down, so the release that follows must not
  // select anything.
  QTest::keyClick(form->Canvas, Qt::Key_Escape);
  QTest::mouseRelease(form->Canvas, Qt::LeftButton, {}, {290, 40});
  for (const auto& o : Diagram.Objects) EXPECT_FALSE(o.Selected);
  QTest::mousePress(form->Canvas, Qt::LeftButton, {}, {380, 120});
  QTest::mouseMove(form->Canvas, {290, 40});
  QTest::mouseRelease(form->Canvas, Qt::LeftButton, {}, {290, 40});
  // Objects[3] is the square, the fourth shape drawn, and lies wholly inside the band from (290,
  // 40) to (380, 120). The circle starts at y = 150, outside it.
  EXPECT_TRUE(Diagram.Objects[3].Selected);
  EXPECT_FALSE(Diagram.Objects[4].Selected);

  // Arrow keys move the selection a pixel; Delete removes it.
  QTest::keyClick(form->Canvas, Qt::Key_Right);
  EXPECT_EQ(Diagram.Objects[3].Rect, (TSmallRect{301, 50, 351, 100}));
  // With Shift they resize it.
  QTest::keyClick(form->Canvas, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Diagram.Objects[3].Rect, (TSmallRect{301, 50, 351, 101}));
  QTest::keyClick(form->Canvas, Qt::Key_Delete);
  EXPECT_EQ(Diagram.Objects.size(), 4u);
}

TEST_F(DiagramWindowTest, DraggingAGripResizesTheOnlySelectedObject) {
  main->DiagramWindow1Click();
  form->SetEditMode(true);
  int64_t now = 1000;
  form->Clock = [&now] { return now; };
  Diagram.Objects = {Box(okRectangle, 100, 100, 200, 150), Box(okLine, 20, 20, 60, 20)};
  // The ratio is height over width. It counts only when Shift is held at the release, as in the
  // first drag below.
  Diagram.Objects[0].AspectRatio = 0.5F;
  form->Relayout();
  QTest::mousePress(form->Canvas, Qt::LeftButton, {}, {200, 150});  // the bottom-right grip
  EXPECT_EQ(form->Canvas->cursor().shape(), Qt::SizeFDiagCursor);
  now += 300;
  QTest::mouseMove(form->Canvas, {260, 300});
  // The width becomes 260 - 100 = 160 and the height 160 x 0.5 = 80, so the bottom is at 180. The
  // pointer's own height of 300 is disregarded because of Shift.
  QTest::mouseRelease(form->Canvas, Qt::LeftButton, Qt::ShiftModifier, {260, 300});
  EXPECT_EQ(Diagram.Objects[0].Rect, (TSmallRect{100, 100, 260, 180}));  // height = width x 0.5
  // A body drag of a line before the delay leaves it where it was.
  QTest::mousePress(form->Canvas, Qt::LeftButton, {}, {40, 20});
  now += 100;
  QTest::mouseMove(form->Canvas, {70, 60});
  QTest::mouseRelease(form->Canvas, Qt::LeftButton, {}, {70, 60});
  EXPECT_EQ(Diagram.Objects[1].Rect, (TSmallRect{20, 20, 60, 20}));
}

TEST_F(DiagramWindowTest, GroupingMakesOnePictureThatShowsItsMembers) {
  main->DiagramWindow1Click();
  form->SetEditMode(true);
  TDrawingObject red = Box(okRectangle, 20, 20, 60, 60);
  red.FillStyle = 1;
  // The lowest byte of a colour is its red part, so 0x0000FF is pure red, as the pixel checks
  // below expect.
  red.FillColor = 0x0000FF;
  Diagram.Objects = {red, Box(okEllipse, 80, 30, 120, 70)};
  TDiagramTextItem label = VariableItem(dkText, 0, 0, "Tank");
  label.Rect = {20, 80, kUnmeasured, kUnmeasured};
  Diagram.TextItems.push_back(label);
  form->Relayout();
  form->Canvas->grab();
  EXPECT_FALSE(form->GroupAction->isEnabled());
  form->doSelectAll();
  EXPECT_TRUE(form->GroupAction->isEnabled());
  form->GroupAction->trigger();
  ASSERT_EQ(Diagram.Objects.size(), 1u);
  EXPECT_TRUE(Diagram.TextItems.empty());
  const TDrawingObject& group = Diagram.Objects[0];
  EXPECT_EQ(group.Kind, okPicture);
  // Members counts the text as well, so it is 3 for two shapes and one label. The label's own data
  // is kept in MemberItems, from which ungrouping can bring it back.
  ASSERT_EQ(group.Members.size(), 3u);
  EXPECT_EQ(group.MemberItems.size(), 1u);
  EXPECT_EQ(MetafileKindOf(group.Picture), TMetafileKind::Emf);
  // The right and bottom edges belong to the picture, so each side is one pixel more than the
  // difference of its edges. Without the extra pixel the outermost line would be cut off.
  EXPECT_EQ(MetafileSize(group.Picture),
            QSize(group.Rect.Right - group.Rect.Left + 1, group.Rect.Bottom - group.Rect.Top + 1));
  // Its edges are in the picture: the ellipse's right end is still drawn.
  EXPECT_EQ(qGray(CanvasPixel(form, {group.Rect.Right, 50})), 0);
  // The new group is left selected, so it can be ungrouped again at once.
  EXPECT_TRUE(form->UngroupAction->isEnabled());
  // The picture shows the red square where it was.
  EXPECT_EQ(CanvasPixel(form, {40, 40}), qRgb(255, 0, 0));
  form->UngroupAction->trigger();
  EXPECT_EQ(Diagram.Objects.size(), 2u);
  EXPECT_EQ(Diagram.TextItems.size(), 1u);
  EXPECT_EQ(CanvasPixel(form, {40, 40}), qRgb(255, 0, 0));
}

TEST_F(DiagramWindowTest, TheAlignButtonSpacesItemsEquallyAndOffersItForThreeOnly) {
  main->DiagramWindow1Click();
  form->SetEditMode(true);
  // The boxes are listed out of their left-to-right order: Objects[2] is the one in the middle.
  // Spacing must go by position and not by place in the list.
  Diagram.Objects = {Box(okRectangle, 10, 0, 30, 10), Box(okRectangle, 200, 40, 240, 50),
                     Box(okRectangle, 50, 20, 70, 30)};
  for (auto& o : Diagram.Objects) o.Selected = 1;
  form->UpdateToolbarButtons();
  ASSERT_TRUE(form->AlignAction->isEnabled());
  int32_t offered = 0;
  // Takes the place of the alignment dialog. It notes how many objects were offered and answers
  // choice 4, equal spacing, across the page.
  form->AskAlignment = [&offered](int32_t n, int32_t& h, int32_t& v) {
    offered = n;
    h = 4;
    v = 0;
    return true;
  };
  form->AlignAction->trigger();
  EXPECT_EQ(offered, 3);
  EXPECT_EQ(Diagram.Objects[0].Rect.Left, 10);
  // The boxes span 10 to 240, which is 230 pixels, and are 20, 20 and 40 wide. That leaves 150 for
  // two gaps of 75, so the middle one starts at 30 + 75 = 105 and the outer ones stay.
  EXPECT_EQ(Diagram.Objects[2].Rect.Left, 105);
  EXPECT_EQ(Diagram.Objects[1].Rect.Left, 200);
  EXPECT_FALSE(Diagram.Objects[1].Selected);

  // Two objects have just one gap between them and nothing to make it equal to, so the fifth
  // choice is offered from three objects on.
  TAllignDlg two(2);
  EXPECT_FALSE(two.Horizontal[4]->isEnabled());
  EXPECT_FALSE(two.Vertical[4]->isEnabled());
  TAllignDlg three(3);
  EXPECT_TRUE(three.Horizontal[4]->isEnabled());
  three.Horizontal[2]->setChecked(true);
  three.Vertical[3]->setChecked(true);
  three.accept();
  EXPECT_EQ(three.AlignHorizontal, 2);
  EXPECT_EQ(three.AlignVertical, 3);
}

TEST_F(DiagramWindowTest, TheShapeAndLineDialogsApplyToTheSelection) {
  // The dialogs work on whatever list they are given, here a local one, so no Diagram window is
  // needed for this test.
  std::vector<TDrawingObject> objects{Box(okLine, 0, 0, 50, 50), Box(okRectangle, 10, 20, 110, 70)};
  objects[0].ArrowStyle = 1;
  objects[1].Size = 12;
  for (auto& o : objects) o.Selected = 1;
  {
    TPlotBoxDlg dlg({&objects, 0}, true);
    // The dialog shows the settings of the first selected shape that is not a line. With two
    // objects selected it cannot edit a place or a size, so those groups are disabled.
    ASSERT_EQ(dlg.Shape, &objects[1]);
    EXPECT_FALSE(dlg.LocationGroup->isEnabled());
    EXPECT_FALSE(dlg.SizeGroup->isEnabled());
    dlg.accept();
  }
  // OK gives the shape's settings to the line too: its arrow style goes from 1 to 0 and its size
  // becomes 12. Both rectangles stay as they were.
  EXPECT_EQ(objects[0].ArrowStyle, 0);
  EXPECT_EQ(objects[0].Size, 12);
  EXPECT_EQ(objects[0].Rect, (TSmallRect{0, 0, 50, 50}));
  EXPECT_EQ(objects[1].Rect, (TSmallRect{10, 20, 110, 70}));

  // One shape: its place and size are edited; a fill colour with no fill turns solid.
  objects[1].Selected = 1;
  {
    TPlotBoxDlg dlg({&objects, 0}, true);
    EXPECT_TRUE(dlg.LocationGroup->isEnabled());
    EXPECT_EQ(dlg.WidthE->text(), "100");
    // Choosing a colour changes the fill style by itself, since with no fill the colour would not
    // be seen.
    dlg.TakeFillColor(0x00FF00);
    EXPECT_EQ(dlg.FillStyleBox->currentIndex(), 1);
    testing::TypeInto(dlg.LeftE, "5");
    testing::TypeInto(dlg.HeightE, "30");
    dlg.accept();
  }
  EXPECT_EQ(objects[1].FillStyle, 1);
  EXPECT_EQ(objects[1].FillColor, 0x00FF00);
  // Moving the left edge to 5 keeps the width of 100, so the right edge is at 105. The new height
  // of 30 puts the bottom at 20 + 30 = 50.
  EXPECT_EQ(objects[1].Rect, (TSmallRect{5, 20, 105, 50}));

  // The line dialog: the third row of the arrow pictures is Open.
  objects[0].Selected = 1;
  {
    TPlotLineDlg dlg({&objects, 0}, true);
    ASSERT_EQ(dlg.Line, &objects[0]);
    EXPECT_TRUE(dlg.MoveableB->isHidden());
    // The argument is a height within the arrow pictures, as a click there would give, and not a
    // row number. 50 falls into the third row.
    dlg.ChooseArrowRow(50);
    EXPECT_TRUE(dlg.OpenB->isChecked());
    dlg.DoubleArrowB->setChecked(true);
    // Text that is not a whole number is reported and the end point stays as it was, while the
    // arrow settings of the same dialog are still applied.
    testing::TypeInto(dlg.EndXE, "x7");
    dlg.accept();
  }
  EXPECT_EQ(objects[0].ArrowStyle, 2);
  EXPECT_EQ(objects[0].SingleArrow, 0);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes.back().text, "'x7' is not a valid integer value");
  EXPECT_EQ(objects[0].Rect, (TSmallRect{0, 0, 50, 50}));
}

// The ink of page 1 below its header, rendered at 72 dots per inch: its box
// in points; pageWidth takes the page's width.
QRect InkBox(const std::string& pdf, int& pageWidth) {
  const std::string command = "pdftoppm -r 72 -gray -f 1 -l 1 '" + pdf + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[65536];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  // The picture comes as a binary grey map: a short text header with its mark, width, height and
  // greatest value, then one byte for each pixel.
  std::istringstream header(out);
  std::string magic;
  int w = 0, h = 0, maxValue = 0;
  header >> magic >> w >> h >> maxValue;
  // A single blank separates the header from the pixels, hence the 1 added to the position after
  // the last number.
  const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
  // If the tool could not be run or its output is too short, the answer is an empty rectangle and
  // pageWidth is not written.
  if (magic != "P5" || out.size() < start + static_cast<std::size_t>(w) * h) return {};
  pageWidth = w;
  QRect box;
  // Rows above 50 hold the page's header and are skipped. At 72 dots per inch a pixel is a point,
  // so the box needs no conversion. Uniting a null rectangle with a pixel gives that pixel, so the
  // first one needs no special case.
  for (int y = 50; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (static_cast<uint8_t>(out[start + static_cast<std::size_t>(y) * w + x]) < 128) box |= QRect(x, y, 1, 1);
  return box;
}

TEST_F(DiagramWindowTest, PrintingScalesObjectsToThePageAndCentresThem) {
  main->DiagramWindow1Click();
  Diagram.Objects = {Box(okRectangle, 0, 0, 192, 96)};  // 2 by 1 inches on screen
  TDiagramTextItem far = VariableItem(dkText, 0, 0, "Far");
  // The text stands inside the rectangle, so it does not widen the ink that is measured.
  far.Rect = {60, 40, kUnmeasured, kUnmeasured};
  Diagram.TextItems.push_back(far);
  form->Relayout();
  QTemporaryDir dir;
  PrintDiagramWords(dir.filePath("fit.pdf").toStdString());
  int page = 0;
  const QRect fit = InkBox(dir.filePath("fit.pdf").toStdString(), page);
  EXPECT_NEAR(fit.width(), 144, 2);   // true size: 96 pixels an inch
  EXPECT_NEAR(fit.height(), 72, 2);
  EXPECT_NEAR(fit.left() + fit.width() / 2.0, page / 2.0, 2);  // centred
  // The scaling is for the page alone: after printing, the objects and items must be at their
  // screen positions again.
  EXPECT_EQ(Diagram.Objects[0].Rect, (TSmallRect{0, 0, 192, 96}));
  EXPECT_EQ(Diagram.TextItems[0].Rect.Left, 60);

  // Ten inches wide: shrunk in proportion to the page less two half-inch margins.
  Diagram.Objects[0].Rect = {0, 0, 960, 96};
  PrintDiagramWords(dir.filePath("wide.pdf").toStdString());
  const QRect wide = InkBox(dir.filePath("wide.pdf").toStdString(), page);
  // On a page 612 points wide, 540 remain between the margins. The rectangle's 720 points are
  // shrunk to that, and its height, a tenth of its width, to 54.
  EXPECT_NEAR(wide.width(), page - 72, 3);
  EXPECT_NEAR(wide.height(), (page - 72) / 10.0, 2);
  EXPECT_NEAR(wide.left(), 36, 2);
  EXPECT_EQ(Diagram.Objects[0].Rect, (TSmallRect{0, 0, 960, 96}));

  // A selected hot area's window follows on a page of its own.
  THotArea area;
  area.Name = "Pump";
  area.Area = {300, 300, 340, 340};
  // This marks the hot area's window for printing along with the main one.
  area.OutputSelected = 1;
  Diagram.HotAreas.push_back(area);
  ASSERT_NE(CreateHotAreaWindow(1), nullptr);
  TDiagramTextItem inside = VariableItem(dkText, 0, 0, "Impeller");
  inside.Rect = {10, 10, kUnmeasured, kUnmeasured};
  inside.Window = 1;
  Diagram.TextItems.push_back(inside);
  const std::string both = dir.filePath("both.pdf").toStdString();
  PrintDiagramWords(both);
  std::string page2;
  if (FILE* pipe = popen(("pdftotext -f 2 -l 2 '" + both + "' - 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) page2.append(buffer, n);
    pclose(pipe);
  }
  EXPECT_NE(page2.find("Impeller"), std::string::npos);
  // A text of the main window must not be repeated on the hot area's page.
  EXPECT_EQ(page2.find("Far"), std::string::npos);
}

TEST_F(DiagramWindowTest, TheEditMenuOffersSelectAllAndDeleteButNeverUndo) {
  QMenu* edit = nullptr;
  for (QAction* a : main->menuBar()->actions())
    if (a->text() == "&Edit") edit = a->menu();
  ASSERT_NE(edit, nullptr);
  main->DiagramWindow1Click();
  form->SetEditMode(true);
  Diagram.Objects = {Box(okRectangle, 10, 10, 40, 40)};
  // The menu's commands are enabled or disabled when it is about to open. The test opens no menu,
  // so it sends that signal itself, and again after the selection has changed.
  emit edit->aboutToShow();
  EXPECT_FALSE(main->Item("Undo1")->isEnabled());
  EXPECT_TRUE(main->Item("SelectAll1")->isEnabled());
  // With nothing selected there is nothing to delete, so this command is off until Select All has
  // been used.
  EXPECT_FALSE(main->Item("Clear1")->isEnabled());
  main->Item("SelectAll1")->trigger();
  EXPECT_TRUE(Diagram.Objects[0].Selected);
  emit edit->aboutToShow();
  EXPECT_FALSE(main->Item("Undo1")->isEnabled());
  EXPECT_TRUE(main->Item("Clear1")->isEnabled());
  main->Item("Clear1")->trigger();
  EXPECT_TRUE(Diagram.Objects.empty());
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

TEST_F(DiagramWindowTest, ActivatingTheWindowShowsEachInputsCurrentValue) {
  Equations("y = 2*x\nx = 3");
  AddItem(dkInput, "x", 20);
  AddItem(dkInput, "y", 50);
  Diagram.TextItems[0].Text = "1";
  Diagram.TextItems[1].Text = "1";
  // Solved before the Diagram window is opened, so the texts "1" in the inputs take no part and
  // the equations give x = 3 and y = 6.
  main->Solve1Click();
  ASSERT_EQ(Var("y")->Value, 6);
  main->DiagramWindow1Click();
  // Called directly, so the test does not have to wait for the work that follows activation. It
  // also brings the inputs' texts up to date, which is what is checked here.
  form->RemoveLostItems();
  EXPECT_EQ(Diagram.TextItems[0].Text, "3");
  EXPECT_EQ(Diagram.TextItems[1].Text, "6");
  EXPECT_EQ(Shown(Diagram.TextItems[1]), "y= 6");
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

TEST_F(DiagramWindowTest, ThePointerShowsAHandOverAnEnabledHotArea) {
  main->DiagramWindow1Click();
  THotArea area;
  area.Name = "Pump";
  area.Area = {20, 20, 80, 60};
  Diagram.HotAreas.push_back(area);
  // A move to where the pointer already is (a test before may have left it
  // there) moves nothing.
  QTest::mouseMove(form->Canvas, {200, 150});
  QTest::mouseMove(form->Canvas, {40, 40});
  EXPECT_EQ(form->Canvas->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseMove(form->Canvas, {200, 150});
  EXPECT_EQ(form->Canvas->cursor().shape(), Qt::ArrowCursor);
  // Disabling the area does not itself change the pointer's shape; the next move into it has to
  // find it disabled.
  Diagram.HotAreas[0].Enabled = 0;
  QTest::mouseMove(form->Canvas, {40, 40});
  EXPECT_EQ(form->Canvas->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

TEST_F(DiagramWindowTest, TheCalculateToolShowsTheButtonInsideTheWindow) {
  main->DiagramWindow1Click();
  form->SetEditMode(true);
  Diagram.Objects = {Box(okRectangle, 10, 10, 40, 40)};
  // The button starts hidden and far outside, to the right and above. Showing it must bring it in:
  // Top goes from -20 to 0, and Left is reduced until the button's whole width fits.
  Diagram.CalcButton = {5000, -20, "Calculate", false};
  form->MakeCalcAction->trigger();
  EXPECT_TRUE(Diagram.CalcButton.Visible);
  const QSize client = form->Scroll->viewport()->size();
  EXPECT_EQ(Diagram.CalcButton.Top, 0);
  EXPECT_LE(Diagram.CalcButton.Left + form->CalcButton->width(), client.width());
  form->Canvas->grab();
  EXPECT_TRUE(form->CalcButton->isVisible());
  // The tool works as a switch: used a second time, it hides the button again.
  form->MakeCalcAction->trigger();
  form->Canvas->grab();
  EXPECT_FALSE(form->CalcButton->isVisible());
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

TEST_F(DiagramWindowTest, TheFloatingToolBarComesBackInsideTheWindow) {
  main->DiagramWindow1Click();
  // Tall enough for the whole tool bar below the place it is dragged to.
  form->resize(form->width(), 480);
  form->SetEditMode(true);
  const QRect client(QPoint(0, 0), form->Scroll->viewport()->size());
  EXPECT_TRUE(client.contains(form->ToolBar->geometry()));
  EXPECT_GT(form->ToolBar->x(), client.width() / 2);  // it starts at the right
  form->SetEditMode(false);
  // The bar is moved out of sight while it is hidden, and showing it again must bring the whole of
  // it back inside.
  form->ToolBar->move(client.width() + 300, client.height() + 300);
  form->SetEditMode(true);
  EXPECT_TRUE(client.contains(form->ToolBar->geometry()));
  // Dragged by its grip it follows the pointer, never past the left or top.
  form->ToolBar->move(100, 50);
  QTest::mousePress(form->ToolGrip, Qt::LeftButton, {}, QPoint(5, 5));
  // The screen position is what moves: from (5, 5) to (-35, 25) on the grip is 40 to the left and
  // 20 down, so the bar goes from (100, 50) to (60, 70). The event's local position stays at (5,
  // 5), because the grip travels with the bar.
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), form->ToolGrip->mapToGlobal(QPointF(-35, 25)),
                   Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(form->ToolGrip, &move);
  EXPECT_EQ(form->ToolBar->pos(), QPoint(60, 70));
}

// Units a solve gives automatically are not stored, yet a model opened with
// its solution shows them at once, and saving it again still leaves them out.
TEST_F(DiagramWindowTest, AnOpenedSolutionShowsTheUnitsTheSolveGaveItsOutputs) {
  // The tables are shared by the whole program, so they are built only if no earlier test has done
  // so.
  if (PropertyTables.FluidTable.empty()) BuildPropertyTables();
  InstallSubstanceTypes();
  // Only x is given units, in the next line. z takes them from x, w from the sum, and h from the
  // property function.
  Equations("x = 2\nz = x\nw = z + x\nh = enthalpy(Water, T=500, P=200)");
  Var("x")->Units = "m";
  for (const char* name : {"z", "w", "h"}) {
    // The number of items before each call, 0, 1 and 2, puts the outputs at 20, 50 and 80.
    AddItem(dkOutput, name, static_cast<int16_t>(20 + 30 * Diagram.TextItems.size()));
    Diagram.TextItems.back().ShowUnits = 1;
  }
  main->DiagramWindow1Click();
  main->Solve1Click();
  ASSERT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
  // The enthalpy is written by the program's own formatting, so the test checks the units beside
  // it without fixing a property value.
  const std::string h = FormatVariableText(Index("h"), Var("h")->Value);
  const std::vector<std::string> solved{"z=2 [m]", "w=4 [m]", "h=" + h + " [kJ/kg]"};
  for (std::size_t k = 0; k < solved.size(); ++k) EXPECT_EQ(Shown(Diagram.TextItems[k]), solved[k]);

  QTemporaryDir dir;
  const std::string first = dir.filePath(QStringLiteral("Units.kyv")).toStdString();
  const std::string second = dir.filePath(QStringLiteral("Again.kyv")).toStdString();
  Startup.VersionText = kVersionText;
  ASSERT_TRUE(SaveModelFile(first, false, false, false));
  SetModelViews(main.get());  // as the program's start-up does
  // Empties the model first, so that the texts compared below can come only from the opened file.
  main->New1Click();
  main->OpenFileName(first);
  ASSERT_EQ(Diagram.TextItems.size(), 3u);
  for (std::size_t k = 0; k < solved.size(); ++k) EXPECT_EQ(Shown(Diagram.TextItems[k]), solved[k]);
  EXPECT_EQ(Var("x")->Units, "m");
  // Saved again, the file still keeps only the units the user gave.
  ASSERT_TRUE(SaveModelFile(second, false, false, false));
  std::ifstream in(second, std::ios::binary);
  const std::string saved{std::istreambuf_iterator<char>(in), {}};
  // kJ/kg was worked out by the solve and not given by the user, so it must not be in the file.
  EXPECT_EQ(saved.find("kJ/kg"), std::string::npos);
  // The length of 3 is given because the text ends in a zero byte, which a plain literal would
  // take as its end.
  EXPECT_NE(saved.find(std::string("\x01m\0", 3)), std::string::npos);
}

}  // namespace
}  // namespace kyv
