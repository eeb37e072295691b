// The Find and Replace dialogs over the Equations window, offscreen.

#include "app/ui/find_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <utility>
#include <vector>

#include "app/session.h"
#include "app/ui/equations_window.h"
#include "app/ui/main_window.h"
#include "compiler/compile_fixture.h"
#include "core/defaults_file.h"
#include "core/options.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

class FindDialogsTest : public testing::CompileTest {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }

  void SetUp() override {
    testing::CompileTest::SetUp();
    SetStockDefaults();
    Options = DefaultOptions;
    Session = TSessionState{};
    main = std::make_unique<TKYV_D>();
    main->CreateDocumentWindows();
    main->resize(900, 600);
    main->show();
    main->EquationForm->Show();
    main->MdiArea->setActiveSubWindow(main->EquationForm);
    find = main->FindDialog;
    replace = main->ReplaceDialog;
  }

  void TearDown() override {
    find->hide();
    replace->hide();
    main.reset();
    Session = TSessionState{};
    testing::CompileTest::TearDown();
  }

  void Text(const char* text, int start, int end) {
    main->EquationForm->SetText(text);
    QTextCursor c = Editor()->textCursor();
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    Editor()->setTextCursor(c);
  }
  std::pair<int, int> Selection() {
    const QTextCursor c = Editor()->textCursor();
    return {c.selectionStart(), c.selectionEnd()};
  }
  // A further beep only sounds a second later.
  void LaterBeep() { ui.now += 2000; }

  TOwnerDrawMemo* Editor() { return main->EquationForm->Editor; }

  std::unique_ptr<TKYV_D> main;
  TFindDialog* find = nullptr;
  TReplaceDialog* replace = nullptr;
};

TEST_F(FindDialogsTest, FindNextGoesForwardFromTheCaretAndBeepsOnceAtTheEnd) {
  Text("ab ab ab", 2, 2);
  find->show();
  find->FindWhat->setText("AB");
  // Enter in the edit is Find Next.
  QTest::keyClick(find->FindWhat, Qt::Key_Return);
  EXPECT_EQ(Selection(), std::make_pair(3, 5));
  EXPECT_EQ(find->Cancel->text(), "Done");
  find->FindNext->click();
  EXPECT_EQ(Selection(), std::make_pair(6, 8));
  LaterBeep();
  find->FindNext->click();
  EXPECT_EQ(Selection(), std::make_pair(6, 8)) << "the search does not wrap";
  EXPECT_EQ(ui.beeps, 1);
  // Match case finds nothing in lower case.
  Text("ab ab ab", 0, 0);
  find->MatchCase->setChecked(true);
  find->FindNext->click();
  EXPECT_EQ(Selection(), std::make_pair(0, 0));
}

TEST_F(FindDialogsTest, TopOfFileStartsTheFirstSearchFromTheFirstCharacterOnly) {
  Text("ab ab ab", 8, 8);
  find->FindText = "ab";
  find->show();
  find->TopRB->click();
  find->FindNext->click();
  EXPECT_EQ(Selection(), std::make_pair(0, 2));
  find->FindNext->click();
  EXPECT_EQ(Selection(), std::make_pair(3, 5)) << "the second search goes on from the caret";
  find->TopRB->click();
  find->FindNext->click();
  EXPECT_EQ(Selection(), std::make_pair(0, 2));
}

// Alt+T chooses "Top of file" in either dialog, as the other controls have their keys.
TEST_F(FindDialogsTest, AltTChoosesTopOfFile) {
  for (QDialog* dialog : {static_cast<QDialog*>(find), static_cast<QDialog*>(replace)}) {
    QRadioButton* top = dialog->findChild<QRadioButton*>("TopRB");
    QRadioButton* cursor = dialog->findChild<QRadioButton*>("CursorPosRB");
    ASSERT_TRUE(top && cursor);
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }, 2000));
    cursor->setChecked(true);
    QTest::keyClick(dialog, Qt::Key_T, Qt::AltModifier);
    // The key presses the button as a click would, a moment later.
    EXPECT_TRUE(QTest::qWaitFor([top] { return top->isChecked(); }, 1000))
        << dialog->windowTitle().toStdString();
    EXPECT_EQ(top->text().remove('&'), "Top of file");
    dialog->hide();
  }
}

TEST_F(FindDialogsTest, FindNextStartsOneCharacterAfterTheSelectionStart) {
  Text("aaaa", 0, 2);
  find->FindText = "aa";
  find->show();
  find->CursorPosRB->click();
  find->FindNext->click();
  EXPECT_EQ(Selection(), std::make_pair(1, 3));
  // The Next command does the same with the stored text.
  main->FindMode = true;
  main->Next1Click();
  EXPECT_EQ(Selection(), std::make_pair(2, 4));
}

TEST_F(FindDialogsTest, FindAndReplaceShareTheTextToFind) {
  find->show();
  find->FindWhat->setText("alpha");
  find->FindNext->click();
  find->hide();
  replace->show();
  EXPECT_EQ(replace->FindWhat->text(), "alpha");
  replace->FindWhat->setText("beta");
  replace->FindNext->click();
  replace->hide();
  find->show();
  EXPECT_EQ(find->FindWhat->text(), "beta");
}

TEST_F(FindDialogsTest, TheResidualsWindowIsSearchedFromTheTopForWholeWords) {
  find->TargetTag = 3;
  find->show();
  EXPECT_TRUE(find->GroupBox1->isHidden());
  EXPECT_TRUE(find->WholeWord->isChecked());
  find->hide();
  find->TargetTag = 1;
  find->show();
  EXPECT_FALSE(find->GroupBox1->isHidden());
}

TEST_F(FindDialogsTest, ReplaceTakesTheSelectionWhateverItsCaseAndSelectsTheNextRightAfterIt) {
  Text("AB ab ab", 0, 2);
  replace->show();
  replace->FindWhat->setText("ab");
  replace->ReplaceWith->setText("x");
  replace->MatchCase->setChecked(true);
  replace->Replace->click();
  EXPECT_EQ(Editor()->toPlainText(), "x ab ab");
  EXPECT_EQ(Selection(), std::make_pair(2, 4));
  // An occurrence that begins right after the inserted text is the next one.
  Text("abab", 0, 2);
  replace->Replace->click();
  EXPECT_EQ(Editor()->toPlainText(), "xab");
  EXPECT_EQ(Selection(), std::make_pair(1, 3));
  // Replace All goes from the caret to the end.
  Text("ab ab ab", 3, 3);
  replace->ReplaceAll->click();
  EXPECT_EQ(Editor()->toPlainText(), "ab x x");
}

// A whole word is a name: "_" and digits belong to it, other characters end it.
TEST_F(FindDialogsTest, WholeWordsAreWholeNames) {
  const char* model = "T = 5\nT_in = T + 1\ndT = T_in - T2*(T)";
  Text(model, 0, 0);
  replace->show();
  replace->TopRB->setChecked(true);
  replace->FindWhat->setText("T");
  replace->ReplaceWith->setText("Temp");
  replace->WholeWord->setChecked(true);
  replace->MatchCase->setChecked(true);
  replace->ReplaceAll->click();
  EXPECT_EQ(Editor()->toPlainText(), "Temp = 5\nT_in = Temp + 1\ndT = T_in - T2*(Temp)");
  // Find Next stops at the same places only.
  replace->hide();
  Text(model, 0, 0);
  find->show();
  find->TopRB->setChecked(true);
  find->FindWhat->setText("T");
  find->WholeWord->setChecked(true);
  find->MatchCase->setChecked(true);
  std::vector<std::pair<int, int>> found;
  for (int i = 0; i < 3; ++i) {
    find->FindNext->click();
    found.push_back(Selection());
  }
  const std::vector<std::pair<int, int>> whole = {{0, 1}, {13, 14}, {35, 36}};
  EXPECT_EQ(found, whole);
}

// Replace All that replaces nothing says so; one that replaced says nothing.
TEST_F(FindDialogsTest, ReplaceAllThatFindsNothingSaysSo) {
  Text("ab ab", 0, 0);
  replace->show();
  replace->FindWhat->setText("zz");
  replace->ReplaceWith->setText("x");
  replace->ReplaceAll->click();
  EXPECT_EQ(Editor()->toPlainText(), "ab ab");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "zz was not found.");
  // Past the last occurrence, from the caret, there is nothing either.
  Text("ab ab", 4, 4);
  replace->FindWhat->setText("ab");
  replace->ReplaceAll->click();
  EXPECT_EQ(ui.boxes.size(), 2u);
  Text("ab ab", 0, 0);
  replace->ReplaceAll->click();
  EXPECT_EQ(Editor()->toPlainText(), "x x");
  EXPECT_EQ(ui.boxes.size(), 2u);
}

}  // namespace
}  // namespace kyv
