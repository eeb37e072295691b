// The dialog in which the author types the strings a Diagram drop-down
// offers, one a line.

#include "diagram/ui/allowed_strings_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTextBlock>

#include "core/errors.h"
#include "core/text_codec.h"
#include "core/text_letters.h"
#include "diagram/diagram_dropdown.h"
#include "platform/qt/fixed_dialog.h"
#include "platform/qt/qt_text.h"

namespace kyv {

// Edits a list of strings in a memo, one a line, which is either typed by hand or filled from a
// text file. The check box decides which: checked, the memo is a grey, read-only view of the file;
// unchecked, it can be edited and its long lines are cut as they change. SetFile, a click on the
// box and a newly picked file all lead through FillFromFile, and FormActivate then brings the
// controls into line with the box. Afterwards the caller reads ReadFromFile, FileName and Choices.
TGetDiagramStrings::TGetDiagramStrings(QWidget* parent) : QDialog(parent) {
  KeepResizable(*this);
  setWindowTitle("Enter allowable strings for A$");
  theChoices = new QPlainTextEdit(this);
  theChoices->setLineWrapMode(QPlainTextEdit::NoWrap);
  theChoices->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  theChoices->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Enter starts a new line here; OK takes Ctrl+Enter or a click.
  theChoices->setTabChangesFocus(true);
  OKBtn = new QPushButton("OK", this);
  CancelBtn = new QPushButton("Cancel", this);
  OKBtn->setAutoDefault(false);
  CancelBtn->setAutoDefault(false);
  OKBtn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
  // Each line holds at most 254 characters: a list read from a file may be
  // long, and typing into it once unlinked must not cut its other lines.
  connect(theChoices, &QPlainTextEdit::textChanged, this, [this] {
    // A read-only memo is showing a file, whose lines stay whole.
    if (theChoices->isReadOnly()) return;
    QStringList lines = theChoices->toPlainText().split('\n');
    bool cut = false;
    for (QString& line : lines)
      if (line.size() > kMaxText) {
        line.truncate(kMaxText);
        cut = true;
      }
    if (!cut) return;
    QTextCursor cursor = theChoices->textCursor();
    // Replacing the text resets the cursor, so its place is kept as a line and a column. A cursor
    // at column 300 of a cut line lands at 254, the line's new end.
    const int block = cursor.blockNumber();
    const int column = std::min(cursor.positionInBlock(), kMaxText);
    // Without the blocker, setPlainText would send textChanged and enter this handler again.
    const QSignalBlocker blocker(theChoices);
    theChoices->setPlainText(lines.join('\n'));
    cursor = QTextCursor(theChoices->document()->findBlockByNumber(block));
    cursor.setPosition(cursor.position() + column);
    theChoices->setTextCursor(cursor);
  });
  CB1 = new QCheckBox(QStringLiteral("Read strings from file:"), this);
  CB1->setObjectName(QStringLiteral("CB1"));
  FileNameEdit = new QLineEdit(this);
  FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
  FileNameEdit->installEventFilter(this);
  OpenDialog1 = [this](std::string& name) {
    const QString chosen = QFileDialog::getOpenFileName(
        this, QStringLiteral("Read strings from file:"), ToQString(name),
        QStringLiteral("Text files (*.txt);;All files (*.*)"));
    if (chosen.isEmpty()) return false;
    name = FromQString(chosen);
    return true;
  };
  // The clicked signal comes from the user only. With toggled, the setChecked calls in SetFile and
  // FileNameEditEnter would run CB1Click too and read the file twice.
  connect(CB1, &QCheckBox::clicked, this, [this] { CB1Click(); });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  setMinimumSize(MinimumSizeAt(logicalDpiY()));
  resize(Scaled(470), Scaled(222));
  FormActivate();
  // Focus starts in the memo because focus reaching the file name opens the file dialog.
  theChoices->setFocus();
}

// Sizes are written for 96 dots per inch: 470 becomes 705 at 144.
int TGetDiagramStrings::Scaled(int pixels) const { return pixels * logicalDpiY() / 96; }

QSize TGetDiagramStrings::MinimumSizeAt(int dotsPerInch) {
  return {200 * dotsPerInch / 96, 150 * dotsPerInch / 96};
}

void TGetDiagramStrings::SetVariableName(const std::string& name) {
  setWindowTitle(ToQString("Enter allowable strings for " + name.substr(0, 58)));
}

void TGetDiagramStrings::SetChoices(const std::vector<std::string>& entries) {
  QString text;
  for (const auto& entry : entries) {
    if (!text.isEmpty()) text += '\n';
    text += ToQString(entry);
  }
  theChoices->setPlainText(text);
}

std::vector<std::string> TGetDiagramStrings::Choices() const {
  std::vector<std::string> choices;
  for (const QString& line : theChoices->toPlainText().split('\n'))
    if (!line.isEmpty())
      choices.push_back(CutToCharacters(UnheldAsQuestionMarks(FromQString(line)), 255));
  return choices;
}

void TGetDiagramStrings::SetFile(const std::string& name) {
  CB1->setChecked(true);
  FileNameEdit->setText(ToQString(name));
  FillFromFile(name);
  FormActivate();
}

bool TGetDiagramStrings::ReadFromFile() const { return CB1->isChecked(); }

std::string TGetDiagramStrings::FileName() const { return FromQString(FileNameEdit->text().trimmed()); }

void TGetDiagramStrings::FillFromFile(const std::string& name) {
  std::vector<std::string> lines;
  std::string unheld;
  QStringList text;
  if (ReadStringsFile(name, lines, unheld))
    for (const auto& line : lines) text << ToQString(line);
  // Read-only comes before the text, or the textChanged handler would cut the file's long lines. A
  // file that cannot be read leaves the memo empty.
  theChoices->setReadOnly(true);
  theChoices->setPlainText(text.join('\n'));
  if (!unheld.empty()) ShowMessageBox(unheld, 4, true);
}

void TGetDiagramStrings::FormActivate() {
  const bool file = CB1->isChecked();
  FileNameEdit->setEnabled(file);
  theChoices->setReadOnly(file);
  QPalette p = theChoices->palette();
  p.setColor(QPalette::Text, file ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black));
  theChoices->setPalette(p);
}

void TGetDiagramStrings::CB1Click() {
  if (CB1->isChecked()) {
    theChoices->clear();
    FillFromFile(FileName());
  }
  // Unchecked, the lines shown become the list's own.
  FormActivate();
}

// The current name goes in as the dialog's starting point and comes back as the choice. When
// cancelled, the box, the name and the lines stay as they were.
void TGetDiagramStrings::FileNameEditEnter() {
  std::string name = FileName();
  if (!OpenDialog1 || !OpenDialog1(name)) return;
  CB1->setChecked(true);
  FileNameEdit->setText(ToQString(name));
  FillFromFile(name);
  FormActivate();
}

void TGetDiagramStrings::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

bool TGetDiagramStrings::eventFilter(QObject* watched, QEvent* event) {
  // Focus coming back when the file dialog closes is no new entry.
  if (watched == FileNameEdit && event->type() == QEvent::FocusIn) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      QMetaObject::invokeMethod(this, [this] { FileNameEditEnter(); }, Qt::QueuedConnection);
  }
  return QDialog::eventFilter(watched, event);
}

void TGetDiagramStrings::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormCanResize();
}

// Places the controls from the bottom up, so the memo takes all the spare height. At 96 dots per
// inch and a height of 222, the memo covers 5 to 127, the file row starts at 132 and the buttons
// at 162.
void TGetDiagramStrings::FormCanResize() {
  const int w = width(), h = height();
  const QSize button(Scaled(77), Scaled(27));
  theChoices->setGeometry(Scaled(10), Scaled(5), w - Scaled(20), h - Scaled(100));
  const int row = h - Scaled(90);
  CB1->setGeometry(Scaled(10), row, CB1->sizeHint().width(), Scaled(24));
  const int nameLeft = CB1->geometry().right() + Scaled(6);
  // QRect's right() is the last pixel inside, hence the + 1 to align with the memo's edge. The
  // field keeps a width of at least 40 even when the check box's label leaves less.
  FileNameEdit->setGeometry(nameLeft, row, std::max(Scaled(40), theChoices->geometry().right() + 1 - nameLeft),
                            Scaled(24));
  OKBtn->setGeometry(Scaled(10), h - Scaled(60), button.width(), button.height());
  CancelBtn->setGeometry(theChoices->geometry().right() + 1 - button.width(), h - Scaled(60),
                         button.width(), button.height());
}

}  // namespace kyv
