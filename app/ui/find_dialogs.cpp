// The Find and Replace dialogs, made once a run, searching the Equations
// window (and for Find the Residuals window).

#include "app/ui/find_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ui/equations_window.h"
#include "core/errors.h"
#include "core/kyv_types.h"
#include "core/message_ids.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "platform/qt/qt_text.h"

namespace kyv {

namespace {

// Runs the two search dialogs over one shared search text. A show event loads the stored text and
// options into the controls, and a click reads them back, places the editor's caret and hands over
// to TEquationForm::Find or Replace, or to ResidualFind when TargetTag is 3. FirstSearch ties the
// clicks together: while it is 1 the "Start at" choice counts, and afterwards searches continue
// from the caret. Each dialog copies its FindText to the other, if that one exists.
constexpr std::size_t kTextRoom = 255;

// The radio buttons go back through the reference parameters. Sharing the group box as parent
// makes them exclude each other, and Qt's parent chain deletes them with the dialog.
QGroupBox* StartAtGroup(QWidget* owner, QRadioButton*& cursor, QRadioButton*& top) {
  auto* group = new QGroupBox("Start at", owner);
  group->setObjectName("GroupBox1");
  cursor = new QRadioButton("Cursor position", group);
  cursor->setObjectName("CursorPosRB");
  top = new QRadioButton("&Top of file", group);
  top->setObjectName("TopRB");
  auto* v = new QVBoxLayout(group);
  v->addWidget(cursor);
  v->addWidget(top);
  return group;
}

// Buttons in a QDialog are auto-default unless told otherwise, and a focused one would then take
// the Enter key. Turning that off keeps Enter on the one button the caller marks as default.
QPushButton* Button(QWidget* owner, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, owner);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

// Drops the selection and puts the caret one character after its start, so
// that the occurrence already selected is not found again.
void StepPastSelectionStart(TEquationForm* equations) {
  if (!equations) return;
  QTextCursor c = equations->Editor->textCursor();
  if (!c.hasSelection()) return;
  // One character, not the whole match, so overlapping occurrences count: with "aa" found at 0 in
  // "aaa", the next search starts at 1 and finds the second. characterCount includes the closing
  // paragraph mark, so the last valid position is one less.
  c.setPosition(std::min(c.selectionStart() + 1, equations->Editor->document()->characterCount() - 1));
  // textCursor() returns a copy, so the move takes effect only once it is set back.
  equations->Editor->setTextCursor(c);
}

// Searches from the caret; when nothing more is found the selection the user
// had stays, rather than the caret left one character into it.
void FindFrom(TEquationForm* equations, const QTextCursor& before, const std::string& text,
              int32_t options) {
  if (!equations) return;
  if (!equations->Find(text, options)) equations->Editor->setTextCursor(before);
}

void CaretToTop(TEquationForm* equations) {
  if (!equations) return;
  QTextCursor c = equations->Editor->textCursor();
  c.setPosition(0);
  equations->Editor->setTextCursor(c);
}

}  // namespace

// ---- Find ---------------------------------------------------------------------------------

TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("FindDialog");
  setWindowTitle("Find");
  auto* label = new QLabel("Fi&nd what:", this);
  FindWhat = new QLineEdit(this);
  FindWhat->setObjectName("FindWhat");
  FindWhat->setMaxLength(kTextRoom);
  label->setBuddy(FindWhat);
  WholeWord = new QCheckBox("Match &whole word only", this);
  WholeWord->setObjectName("WholeWord");
  MatchCase = new QCheckBox("Match &case", this);
  MatchCase->setObjectName("MatchCase");
  GroupBox1 = StartAtGroup(this, CursorPosRB, TopRB);
  FindNext = Button(this, "FindNext", "&Find Next");
  FindNext->setDefault(true);
  Cancel = Button(this, "Cancel", "Cancel");

  auto* grid = new QGridLayout(this);
  grid->addWidget(label, 0, 0);
  grid->addWidget(FindWhat, 0, 1);
  grid->addWidget(FindNext, 0, 2);
  grid->addWidget(WholeWord, 1, 0, 1, 2);
  grid->addWidget(Cancel, 1, 2);
  grid->addWidget(MatchCase, 2, 0, 1, 2);
  grid->addWidget(GroupBox1, 3, 0, 1, 2);
  setTabOrder(FindWhat, WholeWord);
  setTabOrder(WholeWord, MatchCase);
  setTabOrder(MatchCase, CursorPosRB);
  setTabOrder(CursorPosRB, FindNext);
  setTabOrder(FindNext, Cancel);

  connect(FindNext, &QPushButton::clicked, this, &TFindDialog::FindNextClick);
  // clicked comes from the user only, not from setChecked, so filling the controls does not fire
  // this. Choosing the top again makes the next search obey the radio buttons once more.
  connect(TopRB, &QRadioButton::clicked, this, [this] { FirstSearch = 1; });
  connect(Cancel, &QPushButton::clicked, this, [this] {
    if (Equations) Equations->Editor->viewport()->update();
    // reject hides the dialog without deleting it, so the text, options and starting point are
    // still there at the next show.
    reject();
  });
}

void TFindDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

// Starts a new round of searching from the stored values. The block for TargetTag 3 has to come
// last, since it overrides the boxes just set from StartAtCursor and Options.
void TFindDialog::FormActivate() {
  Cancel->setText("Cancel");
  FirstSearch = 1;
  FindWhat->setText(ToQString(FindText));
  FindWhat->selectAll();
  FindWhat->setFocus();
  (StartAtCursor ? CursorPosRB : TopRB)->setChecked(true);
  WholeWord->setChecked(Options & 1);
  MatchCase->setChecked(Options & 2);
  if (TargetTag == 3) {
    // The residuals are searched from the top for whole names.
    GroupBox1->hide();
    TopRB->setChecked(true);
    WholeWord->setChecked(true);
  } else {
    GroupBox1->show();
  }
}

void TFindDialog::FindNextClick() {
  Options = (WholeWord->isChecked() ? 1 : 0) + (MatchCase->isChecked() ? 2 : 0);
  // With "Top of file" chosen, the first click gives 0 and searches from position 0. The second
  // gives 1 although the button is still checked; otherwise it would find the first occurrence for
  // ever.
  if (!FirstSearch)
    StartAtCursor = 1;
  else
    StartAtCursor = TargetTag == 3 ? 0 : CursorPosRB->isChecked();
  // Taken before the caret is moved below, so that a failed search can give the user's own
  // selection back.
  const QTextCursor before = Equations ? Equations->Editor->textCursor() : QTextCursor();
  if (TargetTag != 3) {
    if (StartAtCursor)
      StepPastSelectionStart(Equations);
    else
      CaretToTop(Equations);
  }
  // The field's limit counts UTF-16 units, so the converted text is cut to the same room again.
  FindText = CutText(FromQString(FindWhat->text()), kTextRoom);
  if (ReplaceDialog) ReplaceDialog->FindText = FindText;
  if (TargetTag == 3) {
    if (ResidualFind)
      ResidualFind(FindText, StartAtCursor != 0, FirstSearch, Options & 1, Options & 2);
  } else {
    FindFrom(Equations, before, FindText, Options);
    FirstSearch = 0;
  }
  Cancel->setText("Done");
}

// ---- Replace ------------------------------------------------------------------------------

TReplaceDialog::TReplaceDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("ReplaceDialog");
  setWindowTitle("Replace");
  // CustomizeWindowHint with only the title hint asks for a title bar without a close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* findLabel = new QLabel("Fi&nd what:", this);
  FindWhat = new QLineEdit(this);
  FindWhat->setObjectName("FindWhat");
  FindWhat->setMaxLength(kTextRoom);
  findLabel->setBuddy(FindWhat);
  auto* replaceLabel = new QLabel("Re&place with:", this);
  ReplaceWith = new QLineEdit(this);
  ReplaceWith->setObjectName("ReplaceWith");
  ReplaceWith->setMaxLength(kTextRoom);
  replaceLabel->setBuddy(ReplaceWith);
  WholeWord = new QCheckBox("Match &whole word only", this);
  WholeWord->setObjectName("WholeWord");
  MatchCase = new QCheckBox("Match &case", this);
  MatchCase->setObjectName("MatchCase");
  GroupBox1 = StartAtGroup(this, CursorPosRB, TopRB);
  FindNext = Button(this, "FindNext", "Find Next");
  FindNext->setDefault(true);
  Replace = Button(this, "Replace", "&Replace");
  ReplaceAll = Button(this, "ReplaceAll", "Replace &All");
  Cancel = Button(this, "Cancel", "Cancel");

  auto* grid = new QGridLayout(this);
  grid->addWidget(findLabel, 0, 0);
  grid->addWidget(FindWhat, 0, 1);
  grid->addWidget(FindNext, 0, 2);
  grid->addWidget(replaceLabel, 1, 0);
  grid->addWidget(ReplaceWith, 1, 1);
  grid->addWidget(Replace, 1, 2);
  grid->addWidget(WholeWord, 2, 0, 1, 2);
  grid->addWidget(ReplaceAll, 2, 2);
  grid->addWidget(MatchCase, 3, 0, 1, 2);
  grid->addWidget(Cancel, 3, 2);
  grid->addWidget(GroupBox1, 4, 0, 1, 2);

  connect(FindNext, &QPushButton::clicked, this, &TReplaceDialog::FindNextClick);
  connect(Replace, &QPushButton::clicked, this, &TReplaceDialog::ReplaceClick);
  connect(ReplaceAll, &QPushButton::clicked, this, &TReplaceDialog::ReplaceAllClick);
  connect(TopRB, &QRadioButton::clicked, this, [this] { FirstSearch = 1; });
  connect(Cancel, &QPushButton::clicked, this, [this] {
    if (Equations) Equations->Editor->viewport()->update();
    reject();
  });
}

void TReplaceDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TReplaceDialog::FormActivate() {
  Cancel->setText("Cancel");
  FirstSearch = 1;
  FindWhat->setText(ToQString(FindText));
  ReplaceWith->setText(ToQString(ReplaceText));
  if (FindDialog) FindDialog->FindText = FindText;
  FindWhat->selectAll();
  FindWhat->setFocus();
  (StartAtCursor ? CursorPosRB : TopRB)->setChecked(true);
  WholeWord->setChecked(Options & 1);
  MatchCase->setChecked(Options & 2);
}

// Shared first step of the three commands. It reads FirstSearch but leaves clearing it to the
// callers, which do so after their work. It may also move the caret to the top, which drops the
// selection.
void TReplaceDialog::GetInfo() {
  Options = (WholeWord->isChecked() ? 1 : 0) + (MatchCase->isChecked() ? 2 : 0);
  StartAtCursor = FirstSearch ? CursorPosRB->isChecked() : 1;
  if (!StartAtCursor) CaretToTop(Equations);
  FindText = CutText(FromQString(FindWhat->text()), kTextRoom);
  if (FindDialog) FindDialog->FindText = FindText;
  ReplaceText = CutText(FromQString(ReplaceWith->text()), kTextRoom);
}

void TReplaceDialog::FindNextClick() {
  GetInfo();
  const QTextCursor before = Equations ? Equations->Editor->textCursor() : QTextCursor();
  // On the first search the selection stays, and as Find begins at the selection start, a match
  // already selected is itself found. Later searches step past it.
  if (!FirstSearch) StepPastSelectionStart(Equations);
  FindFrom(Equations, before, FindText, Options);
  FirstSearch = 0;
  Cancel->setText("Done");
}

// Replaces only when the selection is the searched text, so other selected text is left alone. The
// first Replace from the top thus only finds an occurrence, because GetInfo has dropped the
// selection; the next click replaces it and moves on.
void TReplaceDialog::ReplaceAndFindNext() {
  if (!Equations) return;
  QTextCursor c = Equations->Editor->textCursor();
  const bool selected = c.hasSelection() &&
                        c.selectedText().compare(ToQString(FindText), Qt::CaseInsensitive) == 0;
  if (selected) {
    // An occurrence that begins right after the text put in is the next one.
    c.insertText(ToQString(ReplaceText));
    // After insertText the cursor stands behind the new text, and Find goes on from there.
    // Replacing "a" with "aa" therefore does not find the letters just put in.
    Equations->Editor->setTextCursor(c);
  }
  Equations->Find(FindText, Options);
}

void TReplaceDialog::ReplaceClick() {
  GetInfo();
  ReplaceAndFindNext();
  FirstSearch = 0;
  Cancel->setText("Done");
}

void TReplaceDialog::ReplaceAllClick() {
  GetInfo();
  if (Equations) {
    // GetInfo has already put the caret at the top if that was chosen. The count returned decides
    // whether the message box is needed.
    const int32_t replaced = Equations->Replace(FindText, ReplaceText, Options, true);
    Equations->Editor->viewport()->update();
    // A beep alone is easily missed when nothing at all was replaced.
    if (replaced == 0) {
      Err.MessageArgs[0] = CutToCharacters(FindText, kArgumentLength);
      ShowMessageBox(GetMessageText(kMsgNotFound), 1, false);
    }
  }
  FirstSearch = 0;
  Cancel->setText("Done");
}

}  // namespace kyv
