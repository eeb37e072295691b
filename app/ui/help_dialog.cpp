// The help window, also the Warnings window: help texts, listings and the
// warnings of the last calculation.

#include "app/ui/help_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include "model/warnings.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/fixed_dialog.h"

namespace kyv {

TAddHelpDlg::TAddHelpDlg(QWidget* parent) : QDialog(parent) {
  KeepResizable(*this);
  setWindowTitle("Help");
  HelpMemo = new QPlainTextEdit(this);
  HelpMemo->setReadOnly(true);
  HelpMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  CopyB = new QPushButton("Copy", this);
  OKBtn = new QPushButton("OK", this);
  // Copy takes the selected text, and at first there is none. The copyAvailable signal connected
  // below turns the button on and off as a selection comes and goes.
  CopyB->setEnabled(false);
  CopyB->setAutoDefault(false);
  OKBtn->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addStretch();
  buttons->addWidget(CopyB);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(HelpMemo, 1);
  layout->addLayout(buttons);
  resize(560, 420);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CopyB, &QPushButton::clicked, this, &TAddHelpDlg::CopyBClick);
  connect(HelpMemo, &QPlainTextEdit::copyAvailable, CopyB, &QPushButton::setEnabled);
}

// Turns the window's fields into a request and shows what ComposeHelp makes of it. The fields must
// be set before the call, and ShownElsewhere read after it, to know whether there is anything to
// show here.
void TAddHelpDlg::SetupWindow() {
  HelpMemo->clear();
  HelpMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  THelpRequest request;
  request.FileName = HelpFileName;
  request.Topic = HelpTopic;
  request.HasTopicSections = HasTopicSections;
  request.JoinLines = JoinLines;
  request.ListingMode = ListingMode;
  request.SearchText = SearchText;
  const THelpResult result = ComposeHelp(request);
  // Any result but Shown sets this, not just one opened on the desktop; the window then keeps its
  // old title and an empty text.
  ShownElsewhere = result.Kind != THelpResult::TKind::Shown;
  if (result.Kind == THelpResult::TKind::Elsewhere) {
    if (OpenOnDesktop)
      OpenOnDesktop(result.OpenPath);
    else
      QDesktopServices::openUrl(QUrl::fromLocalFile(PathToQString(result.OpenPath)));
  }
  if (ShownElsewhere) return;
  setWindowTitle(ToQString(result.Caption));
  HelpMemo->setPlainText(ToQString(result.Text));
  if (result.SelectStart != std::string::npos) {
    QTextCursor cursor = HelpMemo->textCursor();
    // Positions count characters; the text is single-byte, so they agree.
    cursor.setPosition(static_cast<int>(result.SelectStart));
    // KeepAnchor leaves the anchor at the start and moves only the end, which selects the text
    // between. A start of 10 and a length of 5 select positions 10 to 15.
    cursor.setPosition(static_cast<int>(result.SelectStart + result.SelectLength),
                       QTextCursor::KeepAnchor);
    // textCursor gives a copy, so the selection takes effect only once the cursor is set back.
    HelpMemo->setTextCursor(cursor);
    HelpMemo->ensureCursorVisible();
  }
}

// Fills the window without a request: the help fields are not read and ShownElsewhere is left as
// it was.
void TAddHelpDlg::SetupForWarnings() {
  setWindowTitle("Warnings");
  HelpMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  HelpMemo->setPlainText(ToQString(WarningsText()));
}

void TAddHelpDlg::CopyBClick() { HelpMemo->copy(); }

// The window lives only for this call, and exec returns when the user closes it. If the help was
// not shown in this window, exec is skipped so that no empty window appears.
void ShowHelp(QWidget* parent, const THelpRequest& request) {
  TAddHelpDlg dlg(parent);
  dlg.HelpFileName = request.FileName;
  dlg.HelpTopic = request.Topic;
  dlg.HasTopicSections = request.HasTopicSections;
  dlg.JoinLines = request.JoinLines;
  dlg.ListingMode = request.ListingMode;
  dlg.SearchText = request.SearchText;
  dlg.SetupWindow();
  if (!dlg.ShownElsewhere) dlg.exec();
}

}  // namespace kyv
