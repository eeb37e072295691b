// Part of the macro language: the Macro window, which records the user's
// commands as macro lines and plays them.

#include "macros/ui/macro_window.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextBlock>
#include <algorithm>

#include "app/session.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/text_codec.h"
#include "macros/macro_language.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"

namespace kyv {

// Holds a macro's text in an editor, adds recorded lines at its end and plays the lines through
// RunMacro. The installed recording hook reaches the window through MacroWindow, which is null
// when there is none to record into. Playing switches recording off, and on again afterwards if
// the window still exists. The document's modified flag links editing to saving: appended lines
// set it, a load or a successful SaveLines clears it, and closing or exiting asks about saving
// only while it is set.
QPointer<TMacroWindow> MacroWindow;
TMacroWindowHooks MacroWindowHooks;

namespace {

void RecordIntoWindow(const std::string& line) {
  if (MacroWindow) MacroWindow->AppendLine(line);
}

}  // namespace

void InstallMacroRecording() { Automation.AppendMacroLine = &RecordIntoWindow; }

TMacroWindow::TMacroWindow(QWidget* parent) : TGForm(kMacroWindowTag, parent) {
  setObjectName("MacroWindow");
  // Closing must not delete the window by itself, because Destroy asks about saving first and then
  // schedules the deletion.
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* client = new QWidget(this);
  setWidget(client);
  MacroMemo = new QPlainTextEdit(client);
  MacroMemo->setObjectName("MacroMemo");
  MacroMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MacroMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  PlayB = new QPushButton("Play", client);
  PlayB->setObjectName("PlayB");
  HelpB = new QPushButton("Help", client);
  HelpB->setObjectName("HelpB");
  connect(PlayB, &QPushButton::clicked, this, &TMacroWindow::PlayBClick);
  connect(HelpB, &QPushButton::clicked, this, &TMacroWindow::HelpButtonClick);
  MacroWindow = this;
}

TMacroWindow::~TMacroWindow() {
  // A newer window may have taken over the pointer, so it is cleared only while it still names
  // this one.
  if (MacroWindow == this) MacroWindow = nullptr;
  Automation.MacroRecording = false;
}

void TMacroWindow::SelectLine(int line) {
  const QTextBlock block = MacroMemo->document()->findBlockByNumber(line);
  if (!block.isValid()) return;
  // The cursor starts at the beginning of the block, so moving to its end with the anchor kept
  // selects the whole line without its line break.
  QTextCursor c(block);
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  MacroMemo->setTextCursor(c);
  MacroMemo->ensureCursorVisible();
}

std::vector<std::string> TMacroWindow::Lines() const {
  std::vector<std::string> lines;
  for (QTextBlock b = MacroMemo->document()->begin(); b.isValid(); b = b.next())
    lines.push_back(FromQString(b.text()));
  // An empty memo, or a last line ended by a line break, holds no line there.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

void TMacroWindow::AppendLine(const std::string& line) {
  QTextCursor c(MacroMemo->document());
  c.movePosition(QTextCursor::End);
  // A recorded line never joins a half-typed one: after "A" the memo gets "\nB\n", but after "A\n"
  // just "B\n".
  const bool atLineStart = c.block().text().isEmpty();
  c.insertText((atLineStart ? QString() : QString("\n")) + ToQString(line) + "\n");
  MacroMemo->document()->setModified(true);
  MacroMemo->ensureCursorVisible();
}

bool TMacroWindow::LoadFile(const std::string& path) {
  std::vector<std::string> lines;
  std::string warning;
  // A failed read returns before the memo is touched, so its present text stays.
  if (!ReadMacroFileLines(path, lines, warning)) return false;
  QString text;
  for (const std::string& line : lines) text += ToQString(line) + "\n";
  MacroMemo->setPlainText(text);
  MacroMemo->document()->setModified(false);
  if (!warning.empty()) ShowMessageBox(warning, 4, true);
  return true;
}

bool TMacroWindow::SaveFile(const std::string& path) const {
  std::string text;
  for (const std::string& line : Lines()) text += line + "\r\n";
  // Beside the old file and renamed over it: a full disk keeps the old macro.
  return WriteFileAtomically(path, TextFileBytes(std::move(text)));
}

void TMacroWindow::PlayBClick() {
  // A play is one command: refused while another runs, and it holds the
  // busy state until its last line.
  TBusyScope busy;
  if (!busy.Acquired() || MacroRun.Running) {
    BeepOnce();
    return;
  }
  // The macro can destroy this window while RunMacro is still using the callbacks, so they hold a
  // guarded pointer; once it is null, Lines gives no lines and SelectLine does nothing.
  QPointer<TMacroWindow> self(this);
  TMacroWindowPlay play;
  play.Lines = [self] { return self ? self->Lines() : std::vector<std::string>{}; };
  play.SelectLine = [self](int32_t line) {
    if (self) self->SelectLine(line);
  };
  play.ShowError = [](const std::string& text) { ShowMessageBox(text, 0, true); };
  // Recording is off during the play so that commands the macro gives are not added to the lines
  // being played.
  Automation.MacroRecording = false;
  RunMacro(kMacroWindowName, play);
  // A QUIT or NEW in the lines may have taken the window with it.
  if (self) Automation.MacroRecording = true;
}

void TMacroWindow::HelpButtonClick() {
  if (MacroWindowHooks.OpenHelp) MacroWindowHooks.OpenHelp(kHelpContext);
}

bool TMacroWindow::AskToSave(int32_t kind, int32_t& answer) {
  const std::string file = MacroRun.FileName;
  answer = ShowMessageBox(CatalogueTextWith(kAskSaveMacro, TextFromPath(file)), kind, false);
  // False means only that the user said Yes and the write failed. No and Cancel both return true,
  // so the caller must look at `answer` to tell them apart.
  return answer != platform::mrYes || file.empty() || SaveLines();
}

bool TMacroWindow::SaveLines() {
  const std::string file = MacroRun.FileName;
  if (file.empty()) return false;
  if (SaveFile(file)) {
    MacroMemo->document()->setModified(false);
    return true;
  }
  ShowMessageBox(CatalogueTextWith(kErrMacroNotSaved, TextFromPath(file)), 0, true);
  return false;
}

bool TMacroWindow::AskBeforeExit() {
  if (!MacroMemo->document()->isModified()) return true;
  int32_t answer = platform::mrCancel;
  // A macro that could not be written keeps the program running with it.
  if (!AskToSave(8, answer) || answer == platform::mrCancel) return false;
  // After a No the flag would still be set, and a later Destroy would ask the same question again.
  MacroMemo->document()->setModified(false);
  return true;
}

void TMacroWindow::Destroy() {
  if (destroying_) return;
  // Set before the question is shown, so a second close during it neither asks again nor schedules
  // another deletion.
  destroying_ = true;
  int32_t answer = platform::mrNo;
  if (MacroMemo->document()->isModified()) AskToSave(6, answer);
  Automation.MacroRecording = false;
  // deleteLater acts only later, from the event loop, so the pointer is cleared now to keep
  // recorded lines out of a closing window.
  if (MacroWindow == this) MacroWindow = nullptr;
  hide();
  deleteLater();
}

void TMacroWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  Destroy();
}

void TMacroWindow::resizeEvent(QResizeEvent* event) {
  TGForm::resizeEvent(event);
  FormResize();
}

void TMacroWindow::FormResize() {
  QWidget* client = widget();
  // A resize can arrive before the constructor has set the client widget, when the buttons and
  // memo do not exist yet.
  if (!client) return;
  const int width = client->width();
  const int height = client->height();
  PlayB->adjustSize();
  HelpB->resize(PlayB->size());
  const int left = width - PlayB->width() - 10;
  const int top = (height - PlayB->height()) / 4;
  PlayB->move(left, top);
  HelpB->move(left, top + 40);
  // With a client 400 wide and a button 80 wide, the memo takes 300 and the buttons start at 310,
  // leaving 10 on each side of them. The max stops the width going negative in a very narrow
  // window.
  MacroMemo->setGeometry(0, 0, std::max(0, width - PlayB->width() - 20), height);
}

}  // namespace kyv
