// The Equations window driven offscreen: what the user sees of parentheses
// and comments, how edits mark the model, find and replace, the document the
// compiler reads, continuation marks and printing.

#include "app/ui/equations_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "app/session.h"
#include "core/app_state.h"
#include "core/defaults_file.h"
#include "core/options.h"
#include "model/compile_state.h"
#include "platform/qt/display_helpers.h"
#include "solver/solver_services.h"
#include "support/fake_user_interface.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

class EquationsWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
  void SetUp() override {
    SetStockDefaults();
    Options = DefaultOptions;
    Compile = TCompileState{};
    for (auto& slot : WindowSlots) slot = nullptr;
    form.resize(600, 300);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Editor->setFocus();
    ui.now += 5000;
  }
  void TearDown() override {
    for (auto& slot : WindowSlots) slot = nullptr;
    Compile = TCompileState{};
  }

  TOwnerDrawMemo* E() { return form.Editor; }
  void Select(int from, int to) {
    QTextCursor c = E()->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    E()->setTextCursor(c);
  }
  // The positions drawn in bold, as the editor lays its text out.
  std::vector<int> BoldPositions() {
    std::vector<int> bold;
    for (QTextBlock b = E()->document()->begin(); b.isValid(); b = b.next())
      for (const QTextLayout::FormatRange& r : b.layout()->formats())
        if (r.format.fontWeight() == QFont::Bold)
          for (int i = 0; i < r.length; ++i) bold.push_back(b.position() + r.start + i);
    return bold;
  }
  // The colour the character at a position is drawn in (black when plain).
  QColor ColorAt(int position) {
    const QTextBlock b = E()->document()->findBlock(position);
    for (const QTextLayout::FormatRange& r : b.layout()->formats())
      if (position - b.position() >= r.start && position - b.position() < r.start + r.length &&
          r.format.hasProperty(QTextFormat::ForegroundBrush))
        return r.format.foreground().color();
    return Qt::black;
  }

  testing::FakeUserInterface ui;
  TEquationForm form;
};

TEST_F(EquationsWindowTest, TypingMarksTheUnbalancedParenthesisInBold) {
  struct Case {
    const char* typed;
    std::vector<int> bold;
  } cases[] = {
      {"a = ((b", {5}},       // the innermost unclosed "("
      {"a = ((b)", {4}},      // closing it moves the mark to the outer one
      {"a = (b))", {7}},      // the first surplus ")"
      {"a = (b) + (c)", {}},  // balanced: nothing bold
  };
  for (const Case& c : cases) {
    E()->ResetEditor();
    QTest::keyClicks(E(), c.typed);
    EXPECT_EQ(BoldPositions(), c.bold) << c.typed;
  }
  // Backspace re-examines the line.
  QTest::keyClick(E(), Qt::Key_Backspace);
  QTest::keyClick(E(), Qt::Key_Backspace);
  EXPECT_EQ(BoldPositions(), (std::vector<int>{10}));
  // Another line is its own count.
  QTest::keyClick(E(), Qt::Key_Return);
  QTest::keyClicks(E(), "x = (1)");
  EXPECT_EQ(BoldPositions(), (std::vector<int>{10}));
}

TEST_F(EquationsWindowTest, CommentEnclosesTheSelectionAndUndoCommentRemovesIt) {
  QTest::keyClicks(E(), "x = 1");
  QTest::keyClick(E(), Qt::Key_Return);
  QTest::keyClicks(E(), "y = 2");
  Select(0, 6);  // the first line and its line break
  E()->PreparePopupMenu();
  EXPECT_EQ(E()->Comment1->text(), "Comment");
  EXPECT_TRUE(E()->Comment1->isEnabled());
  form.Comment1Click();
  EXPECT_EQ(E()->toPlainText(), "{x = 1}\ny = 2");
  const QColor comment = ColorIndexToColor(Options.SyntaxColorTable[2]);
  EXPECT_EQ(ColorAt(0), comment);
  EXPECT_EQ(ColorAt(6), comment);
  EXPECT_EQ(ColorAt(8), QColor(Qt::black));
  EXPECT_FALSE(E()->textCursor().hasSelection());

  Select(0, 7);
  E()->PreparePopupMenu();
  EXPECT_EQ(E()->Comment1->text(), "Undo Comment");
  form.Comment1Click();
  EXPECT_EQ(E()->toPlainText(), "x = 1\ny = 2");
  EXPECT_EQ(ColorAt(0), QColor(Qt::black));
  EXPECT_EQ(ColorAt(4), QColor(Qt::black));
  // One undo brings the braces back.
  E()->undo();
  EXPECT_EQ(E()->toPlainText(), "{x = 1}\ny = 2");

  Select(3, 3);
  E()->PreparePopupMenu();
  for (QAction* item : {E()->Comment1, E()->Cut1, E()->Copy1, E()->Printselection1})
    EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
  // Variable Info needs no selection, only a command behind it.
  EXPECT_FALSE(E()->VariableInfo1->isEnabled());
  form.VariableInfoCommand = [] {};
  E()->PreparePopupMenu();
  EXPECT_TRUE(E()->VariableInfo1->isEnabled());
}

TEST_F(EquationsWindowTest, OvertypingMarksTheModelChangedButOnlyAnInsertionClosesResults) {
  Options.HideSolutionAfterChange = 1;
  QTest::keyClicks(E(), "x = 1");
  TGForm solution(wsSolution);
  WindowSlots[wsSolution] = &solution;
  solution.Show();
  Compile.EquationsCompiled = true;
  Compile.SolutionAvailable = true;
  AppState.ModelSaved = true;
  form.ChangeHandled = true;

  Select(4, 5);
  QTest::keyClicks(E(), "2");
  EXPECT_EQ(E()->toPlainText(), "x = 2");
  EXPECT_FALSE(Compile.EquationsCompiled);
  EXPECT_FALSE(AppState.ModelSaved);
  EXPECT_TRUE(solution.Shown());
  EXPECT_TRUE(Compile.SolutionAvailable);

  Compile.EquationsCompiled = true;
  QTest::keyClicks(E(), "0");
  EXPECT_FALSE(Compile.EquationsCompiled);
  EXPECT_FALSE(solution.Shown());
  EXPECT_FALSE(Compile.SolutionAvailable);
  WindowSlots[wsSolution] = nullptr;
}

// Making room for another window (the Macro window docks under it) or tiling
// changes no equation: the model stays saved and compiled.
TEST_F(EquationsWindowTest, ResizingTheWindowLeavesTheModelSavedAndCompiled) {
  QTest::keyClicks(E(), "x = 1");
  AppState.ModelSaved = true;
  Compile.EquationsCompiled = true;
  form.resize(500, 200);
  QApplication::processEvents();
  form.FormResize();
  EXPECT_TRUE(AppState.ModelSaved);
  EXPECT_TRUE(Compile.EquationsCompiled);
  EXPECT_EQ(E()->toPlainText(), "x = 1");
}

// A paste that would pass the editor's limit is refused whole, with the
// message; the text stays as it was. One that fits still goes in.
TEST_F(EquationsWindowTest, APastePastTheLimitLeavesTheTextAndSaysWhy) {
  const QString model = "x = 1\ny = 2";
  E()->setPlainText(model);
  E()->moveCursor(QTextCursor::End);
  const int room = TOwnerDrawMemo::kMaxTextLength - E()->document()->characterCount() + 1;
  ui.boxes.clear();
  QGuiApplication::clipboard()->setText(QString(room + 1, 'z'));
  QTest::keyClick(E(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(E()->toPlainText(), model);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "This operation exceeds the 196608 maximum character limit of the editor.  Sorry...");

  QGuiApplication::clipboard()->setText(QString(room, 'z'));
  QTest::keyClick(E(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(E()->toPlainText().size(), TOwnerDrawMemo::kMaxTextLength);
  EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(EquationsWindowTest, TheCompilerReadsCrLfTextAndItsOffsetsSelectTheRightCharacters) {
  form.SetText("a = 1\r\nb = (2\r\n\r\nc = 3");
  EXPECT_EQ(form.Text(), "a = 1\r\nb = (2\r\n\r\nc = 3");
  EXPECT_EQ(form.LineCount(), 4);
  EXPECT_EQ(form.LineFromChar(7), 1);
  EXPECT_EQ(form.LineStart(3), 17);
  EXPECT_EQ(form.LineText(1), "b = (2");
  form.ShowRange(7, 13);
  EXPECT_EQ(E()->textCursor().selectedText(), "b = (2");
  form.ColorRange(17, 22, 2);
  EXPECT_EQ(ColorAt(E()->ToPosition(17)), ColorIndexToColor(Options.SyntaxColorTable[3]));
  EXPECT_EQ(ColorAt(E()->ToPosition(22)), QColor(Qt::black));
  form.ClearRangeColor();
  EXPECT_EQ(ColorAt(E()->ToPosition(17)), QColor(Qt::black));
  form.ReplaceLine(1, "bb = 2");
  EXPECT_EQ(form.Text(), "a = 1\r\nbb = 2\r\n\r\nc = 3");
  // A letter takes two to four bytes of the engine's text where the editor
  // has one or two characters: the offsets of the compile still name the
  // characters after it, on its line and the lines below.
  E()->ResetEditor();
  E()->insertPlainText(QString::fromUtf8("x\xF0\x9F\x98\x80=\xC3\xA9 \xCE\xA9\r\nb = 2"));
  EXPECT_EQ(form.Text(), "x\xF0\x9F\x98\x80=\xC3\xA9 \xCE\xA9\r\nb = 2");
  form.ShowRange(5, 8);
  EXPECT_EQ(E()->textCursor().selectedText(), QString::fromUtf8("=\xC3\xA9"));
  form.ShowRange(13, 18);
  EXPECT_EQ(E()->textCursor().selectedText(), "b = 2");
  EXPECT_EQ(E()->LineIndex(1), 13);
  EXPECT_EQ(E()->ToOffset(E()->ToPosition(9)), 9);
  EXPECT_EQ(E()->ToOffset(E()->ToPosition(10)), 9);  // inside the omega's bytes: the omega
}

TEST_F(EquationsWindowTest, ASelectionOfOneLineBreakCollapsesToACaret) {
  form.SetText("a\r\nb");
  Select(1, 2);
  EXPECT_FALSE(E()->textCursor().hasSelection());
  EXPECT_EQ(E()->textCursor().position(), 1);
}

TEST_F(EquationsWindowTest, FindSearchesForwardFromTheCaretOnly) {
  form.SetText("Ab ab AB");
  Select(3, 3);
  EXPECT_TRUE(form.Find("ab", 0));
  EXPECT_EQ(E()->textCursor().selectionStart(), 3);
  Select(4, 4);
  EXPECT_TRUE(form.Find("ab", 0));
  EXPECT_EQ(E()->textCursor().selectionStart(), 6);
  Select(4, 4);
  EXPECT_FALSE(form.Find("ab", 2));  // match case: no "ab" after the caret
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(E()->textCursor().position(), 4);
}

TEST_F(EquationsWindowTest, ReplaceHonoursMatchCaseAndReplaceAllGoesOnAfterTheInsertedText) {
  form.SetText("X = x");
  Select(0, 1);
  form.Replace("x", "y", 2, false);  // the selected "X" differs in case
  EXPECT_EQ(E()->toPlainText(), "X = x");
  form.Replace("x", "y", 0, false);
  EXPECT_EQ(E()->toPlainText(), "y = x");

  struct Case {
    const char* text;
    const char* find;
    const char* replacement;
    const char* result;
  } cases[] = {
      {"a a a", "a", "aa", "aa aa aa"},
      {"aaa", "a", "xy", "xyxyxy"},
      {"abab", "ab", "b", "bb"},
  };
  for (const Case& c : cases) {
    form.SetText(c.text);
    Select(0, 0);
    form.Replace(c.find, c.replacement, 2, true);
    EXPECT_EQ(E()->toPlainText().toStdString(), c.result) << c.text;
  }
  ui.now += 2000;  // beeps are at most one a second
  const int beeps = ui.beeps;
  form.SetText("a b");
  Select(3, 3);
  form.Replace("a", "c", 0, true);
  EXPECT_EQ(E()->toPlainText(), "a b");
  EXPECT_EQ(ui.beeps, beeps + 1);
}

TEST_F(EquationsWindowTest, WrappedLinesShowRedContinuationMarksInTheGutter) {
  Options.WordWrap = 1;
  Options.ShowLineBreaks = 1;
  form.SetFontInfo();
  std::string line;
  for (int i = 0; i < 60; ++i) line += "x" + std::to_string(i) + " + ";
  form.SetText(line + "1 = 0");
  QApplication::processEvents();
  EXPECT_GT(E()->ContinuationLineTops().size(), 0u);
  EXPECT_GT(E()->x(), 5);
  const QImage gutter = form.Gutter->grab().toImage();
  bool red = false;
  for (int y = 0; y < gutter.height() && !red; ++y)
    for (int x = 0; x < gutter.width() && !red; ++x) red = gutter.pixelColor(x, y).red() > 200 &&
                                                          gutter.pixelColor(x, y).green() < 80;
  EXPECT_TRUE(red);

  Options.WordWrap = 0;
  form.SetFontInfo();
  EXPECT_FALSE(form.Gutter->isVisible());
  EXPECT_EQ(E()->x(), 5);
}

// A print job that records what is drawn, on a page of a known width.
class RecordingJob : public TPrintJob {
 public:
  RecordingJob() : image(2000, 400, QImage::Format_RGB32), painter(&image) {
    Canvas = &painter;
    painter.setFont(QFont("DejaVu Sans", 10));
    LineHeight = 20;
    LeftMargin = 50;
    RightMargin = 50;
    PageWidth = 1000;
  }
  void AdvancePrintLine(int32_t n) override { LineNumber += n; }
  void DrawText(int32_t x, int32_t y, const QString& text) override {
    runs.push_back({x, y, text, Canvas->font().bold()});
  }
  struct Run {
    int x;
    int y;
    QString text;
    bool bold;
  };
  QImage image;
  QPainter painter;
  std::vector<Run> runs;
};

TEST_F(EquationsWindowTest, PrintingBreaksLongLinesAtABreakCharacterAndStylesComments) {
  Options.PrintIndentLines = 1;
  Options.SyntaxColorTable[6] = 1;  // printed comments of type 1 in bold
  std::string line = "y = ";
  for (int i = 0; i < 80; ++i) line += "a" + std::to_string(i) + "+";
  form.SetText(line + "1 {note}\r\n\r\nz = 2");
  RecordingJob job;
  form.Print(job);
  ASSERT_GE(job.runs.size(), 4u);
  // The first printed line ends just before a "+", which starts the next one.
  EXPECT_TRUE(job.runs[1].text.startsWith('+')) << job.runs[1].text.toStdString();
  EXPECT_EQ(job.runs[1].x, job.LeftMargin + 90);
  EXPECT_GT(job.runs[1].y, job.runs[0].y);
  QString all;
  for (const auto& r : job.runs) all += r.text;
  EXPECT_EQ(all.remove(' '), QString::fromStdString(line + "1{note}z=2").remove(' '));
  bool commentBold = false;
  for (const auto& r : job.runs)
    if (r.text == "{note}") commentBold = r.bold;
  EXPECT_TRUE(commentBold);
  for (const auto& r : job.runs) {
    EXPECT_LE(r.x, job.PageWidth - job.RightMargin) << r.text.toStdString();
    if (r.text.startsWith('z')) {
      EXPECT_FALSE(r.bold);
    }
  }

  form.SetText(std::string(3000, 'x'));
  RecordingJob longLine;
  form.Print(longLine);
  int printed = 0;
  for (const auto& r : longLine.runs) printed += static_cast<int>(r.text.size());
  EXPECT_EQ(printed, 2048);
}

}  // namespace
}  // namespace kyv
