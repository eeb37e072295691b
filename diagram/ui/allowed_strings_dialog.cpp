#include "diagram/ui/allowed_strings_dialog.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

#include "platform/qt/qt_text.h"

namespace kyv {

TGetDiagramStrings::TGetDiagramStrings(QWidget* parent) : QDialog(parent) {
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
  // The box holds at most 254 characters in all, line breaks included.
  connect(theChoices, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = theChoices->toPlainText();
    if (text.size() <= kMaxText) return;
    QTextCursor cursor = theChoices->textCursor();
    const int position = std::min(cursor.position(), kMaxText);
    const QSignalBlocker block(theChoices);
    theChoices->setPlainText(text.left(kMaxText));
    cursor = theChoices->textCursor();
    cursor.setPosition(position);
    theChoices->setTextCursor(cursor);
  });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  setMinimumSize(MinimumSizeAt(logicalDpiY()));
  resize(Scaled(470), Scaled(192));
  theChoices->setFocus();
}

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
    if (!line.isEmpty()) choices.push_back(FromQString(line).substr(0, 255));
  return choices;
}

void TGetDiagramStrings::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormCanResize();
}

void TGetDiagramStrings::FormCanResize() {
  const int w = width(), h = height();
  const QSize button(Scaled(77), Scaled(27));
  theChoices->setGeometry(Scaled(10), Scaled(5), w - Scaled(20), h - Scaled(70));
  OKBtn->setGeometry(Scaled(10), h - Scaled(60), button.width(), button.height());
  CancelBtn->setGeometry(theChoices->geometry().right() + 1 - button.width(), h - Scaled(60),
                         button.width(), button.height());
}

}  // namespace kyv
