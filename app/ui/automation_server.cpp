// The automation channel: a per-user local socket whose lines are commands,
// answered "CalcsDone" or "Error".

#include "app/ui/automation_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/automation.h"
#include "app/session.h"
#include "app/ui/main_window.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/text_codec.h"
#include "macros/ui/macro_window.h"
#include "model/var_info_lines.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_user_interface.h"
#include "platform/user_interface.h"
#include "solver/progress.h"

namespace kyv {

namespace {

constexpr const char* kBufferProperty = "kyvLineBuffer";

// The peer runs as this user. Where the system cannot tell, the folder's
// mode is the only guard, and it holds.
bool PeerIsThisUser(QLocalSocket* socket) {
#ifdef SO_PEERCRED
  ucred credentials{};
  socklen_t size = sizeof credentials;
  const auto fd = static_cast<int>(socket->socketDescriptor());
  if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == getuid();
#else
  (void)socket;
  return true;
#endif
}

// The status line of a command that failed: what was asked, and why it
// failed; the whole text, which a status line has room for.
QString ClientFailureText(const std::string& command, TAutomationKind kind,
                          const std::string& failure) {
  const TAutomationCommand parsed = ParseAutomationCommand(command, kind);
  const std::string asked = parsed.MacroLine ? "[" + parsed.Argument + "]" : parsed.Keyword;
  QString text = ToQString(CatalogueText(kMsgClientCommandFailed));
  text.replace(QStringLiteral("%%1"), ToQString(asked));
  return text.replace(QStringLiteral("%%2"), QString::fromStdString(failure));
}

// Where the user works when a client's command begins: the active window,
// the keyboard focus and, in a text the command leaves as it was, the
// caret and the selection. The command may show windows and select text
// as it goes; at its end all of it is the user's again, unless the user
// clicked somewhere meanwhile.
class TUserPlace : public QObject {
 public:
  TUserPlace() {
    if (KYV_D) active_ = KYV_D->MdiArea->activeSubWindow();
    window_ = QApplication::activeWindow();
    focus_ = QApplication::focusWidget();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(focus_.data())) {
      text_ = edit->toPlainText();
      cursor_ = edit->textCursor();
      scroll_ = edit->verticalScrollBar()->value();
    } else if (auto* line = qobject_cast<QLineEdit*>(focus_.data())) {
      text_ = line->text();
      position_ = line->cursorPosition();
      selectionStart_ = line->selectionStart();
      selectionLength_ = line->selectionLength();
    }
    qApp->installEventFilter(this);
  }
  ~TUserPlace() override {
    qApp->removeEventFilter(this);
    if (userMoved_) return;
    if (active_ && active_->isVisible() && KYV_D) {
      if (KYV_D->MdiArea->activeSubWindow() != active_) KYV_D->MdiArea->setActiveSubWindow(active_);
      active_->raise();
    }
    if (window_ && window_->isVisible() && QApplication::activeWindow() != window_)
      window_->activateWindow();
    if (!focus_ || !focus_->isVisible()) return;
    if (QApplication::focusWidget() != focus_) focus_->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(focus_.data());
        edit && edit->toPlainText() == text_) {
      edit->setTextCursor(cursor_);
      edit->verticalScrollBar()->setValue(scroll_);
    } else if (auto* line = qobject_cast<QLineEdit*>(focus_.data());
               line && line->text() == text_) {
      if (selectionStart_ >= 0) line->setSelection(selectionStart_, selectionLength_);
      line->setCursorPosition(position_);
    }
  }
  TUserPlace(const TUserPlace&) = delete;
  TUserPlace& operator=(const TUserPlace&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) userMoved_ = true;
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QMdiSubWindow> active_;
  QPointer<QWidget> window_;
  QPointer<QWidget> focus_;
  QString text_;
  QTextCursor cursor_;
  int scroll_ = 0;
  int position_ = 0;
  int selectionStart_ = -1;
  int selectionLength_ = 0;
  bool userMoved_ = false;
};

// Keys typed while a command replaced the model were meant for the model the
// user saw, not the one the command opened: those still queued are dropped.
class TQueuedTypingDrop : public QObject {
 public:
  void Run() {
    qApp->installEventFilter(this);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
        return true;
      default:
        return false;
    }
  }
};

QtUserInterface* DesktopUI() { return dynamic_cast<QtUserInterface*>(&platform::UI()); }

}  // namespace

TAutomationServer::TAutomationServer(QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &TAutomationServer::Accept);
}

TAutomationServer::~TAutomationServer() {
  if (server_->isListening()) server_->close();
}

bool TAutomationServer::Start(const std::string& folder, std::string& reason) {
  if (!PrepareAutomationFolder(folder, reason)) return false;
  const QString path = QString::fromStdString(AutomationSocketPath(folder));
  {
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(200)) {
      reason = "another copy of the program serves " + path.toStdString();
      return false;
    }
  }
  // Nobody answers: what lies there is left from a copy that ended.
  QLocalServer::removeServer(path);
  if (!server_->listen(path)) {
    reason = server_->errorString().toStdString();
    return false;
  }
  path_ = path.toStdString();
  return true;
}

void TAutomationServer::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!PeerIsThisUser(socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    const quint64 connection = ++connections_;
    connect(socket, &QLocalSocket::disconnected, this, [this, connection] {
      told_.erase(std::remove(told_.begin(), told_.end(), connection), told_.end());
    });
    connect(socket, &QLocalSocket::readyRead, this,
            [this, socket, connection] { ReadLines(socket, connection); });
    if (socket->bytesAvailable() > 0) ReadLines(socket, connection);
  }
}

void TAutomationServer::ReadLines(QLocalSocket* socket, quint64 connection) {
  QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
  for (qsizetype end; (end = buffer.indexOf('\n')) >= 0;) {
    pending_.push_back({socket, connection, buffer.left(end)});
    buffer.remove(0, end + 1);
  }
  if (!pending_.empty()) PostServe();
  if (buffer.size() > kMaxLine) {  // bytes: what the socket may hold unread
    socket->abort();
    return;
  }
  socket->setProperty(kBufferProperty, buffer);
}

void TAutomationServer::PostServe() {
  if (servePosted_) return;
  servePosted_ = true;
  QMetaObject::invokeMethod(this, &TAutomationServer::ServeNextLine, Qt::QueuedConnection);
}

void TAutomationServer::ServeNextLine() {
  servePosted_ = false;
  // The queue is emptied of the user's typing after a command: no other
  // command begins meanwhile.
  if (droppingTyping_) {
    PostServe();
    return;
  }
  // A command would find the program half made; the About box's wait alone
  // is told, with the reason, that the user must close it first.
  if (Session.StartingUp && !(AutomationHooks.UserIsAsked && AutomationHooks.UserIsAsked())) return;
  // A client's lines run one after another, each answered in its turn: a
  // line waits while an earlier one of its connection waits or runs (a
  // command lets events through, and this is served again inside it). A
  // line of another connection is served at once, and refused while a
  // command runs.
  const auto next = std::find_if(pending_.begin(), pending_.end(), [this](const TPendingLine& p) {
    return std::find(serving_.begin(), serving_.end(), p.Connection) == serving_.end();
  });
  if (next == pending_.end()) return;
  TPendingLine pending = std::move(*next);
  pending_.erase(next);
  serving_.push_back(pending.Connection);
  Serve(pending);
  serving_.pop_back();
  if (!pending_.empty()) PostServe();
}

void TAutomationServer::Serve(TPendingLine& pending) {
  QByteArray& line = pending.Line;
  if (line.endsWith('\r')) line.chop(1);
  if (line == kAutomationReasonsLine) {
    told_.push_back(pending.Connection);
    return;
  }
  TAutomationKind kind{};
  std::string command, format;
  // A client's line is read as a file is: UTF-8 when it is so throughout,
  // else Windows-1252, so that two names told apart by their letters stay two.
  int32_t unreadable = 0;
  if (!ParseAutomationLine(TextFileToUtf8(line.toStdString(), unreadable), kind, command, format))
    return;
  std::optional<std::string> reply;
  ClearVarInfoNotes();
  // The user's macro holds what the user did, not what a client asked for;
  // and the questions that recording asks (where to save the results) would
  // hold a client's command for an answer nobody gives.
  const bool recording = Automation.MacroRecording;
  Automation.MacroRecording = false;
  const uint64_t models = Session.ModelsMade;
  QtUserInterface* desktop = DesktopUI();
  {
    const bool client = std::exchange(Automation.ClientCommand, true);
    const TUserPlace place;
    if (desktop) desktop->KeepHeldKeys = true;
    auto run = [&] { reply = ExecuteAutomationCommand(command, kind, format); };
    if (KYV_D)
      KYV_D->RunCommand(run);
    else
      run();
    Automation.ClientCommand = client;
  }
  const bool replaced = Session.ModelsMade != models;
  if (desktop) desktop->EndKeptKeys(!replaced);
  if (replaced) {
    droppingTyping_ = true;
    TQueuedTypingDrop().Run();
    droppingTyping_ = false;
  }
  // A command may have ended the recording (its window closed).
  if (recording && MacroWindow) Automation.MacroRecording = true;
  // Nobody saw a box: the client's user finds why in the program's log, the
  // user at the screen in the main window's status line, and a client that
  // asked in lines before its reply.
  std::vector<std::string> lines;
  if (reply && *reply == kReplyError)
    for (const std::string& text : AutomationReport()) lines.push_back(text);
  const std::size_t failures = lines.size();
  for (const std::string& note : TakeVarInfoNotes()) lines.push_back("warning: " + note);
  for (const std::string& note : AutomationNotes()) lines.push_back("note: " + note);
  for (const std::string& text : lines) std::fprintf(stderr, "%s\n", text.c_str());
  if (KYV_D && reply) {
    std::string failure;
    for (std::size_t i = 0; i < failures; ++i) failure += (i ? "  " : "") + lines[i];
    QString outcome;
    if (!failure.empty()) {
      outcome = ClientFailureText(command, kind, failure);
    } else if (replaced) {
      // The user sees another model than a moment ago, and is told whose
      // doing it is and where the work it replaced went.
      const TAutomationCommand parsed = ParseAutomationCommand(command, kind);
      const std::string asked = parsed.MacroLine ? "[" + parsed.Argument + "]" : parsed.Keyword;
      const std::string model = Session.ModelFileName.empty() ? std::string("(Untitled)")
                                                              : TextFromPath(Session.ModelFileName);
      outcome = ToQString(CatalogueTextWith(kMsgClientOpenedModel, asked, model));
    }
    if (replaced && failure.empty())
      for (const std::string& note : AutomationNotes()) outcome += "  " + ToQString(note);
    KYV_D->ShowClientOutcome(outcome);
  }
  // A client that left while its command ran gets no reply; its socket may
  // already be gone.
  QLocalSocket* client = pending.Client;
  if (reply && client && client->state() == QLocalSocket::ConnectedState) {
    QByteArray answer;
    // Every line of a reason carries the prefix: a report of several lines
    // (an equation and the calls that led to it) must not end the reply
    // early at its second line.
    if (std::find(told_.begin(), told_.end(), pending.Connection) != told_.end())
      for (const std::string& text : lines) {
        std::size_t start = 0;
        for (std::size_t end; start < text.size(); start = end + 1) {
          end = text.find('\n', start);
          if (end == std::string::npos) end = text.size();
          answer += QByteArray(kAutomationReasonPrefix) +
                    QByteArray::fromStdString(text.substr(start, end - start)) + '\n';
        }
      }
    client->write(answer + QByteArray::fromStdString(*reply + "\n"));
    client->flush();
  }
}

void InstallAutomationHooks() {
  AutomationHooks.OpenModel = [](const std::string& path) {
    return KYV_D && KYV_D->OpenModelCommand(path);
  };
  AutomationHooks.Solve = [] {
    if (KYV_D) KYV_D->Solve1Click();
  };
  AutomationHooks.UserIsAsked = [] {
    return QApplication::activeModalWidget() != nullptr ||
           QApplication::activePopupWidget() != nullptr ||
           (Progress.Window && Progress.Window->WaitingForUser);
  };
  AutomationHooks.UserIsTyping = []() -> int32_t {
    if (!KYV_D) return 0;
    // A table's cell editor is shown from the first key typed into a cell
    // until the entry is taken or dropped; a Diagram input's box stays over
    // the input, and only what the user changed in it is still to enter.
    for (const QLineEdit* edit : KYV_D->MdiArea->findChildren<QLineEdit*>()) {
      if (!edit->isVisible()) continue;
      if (edit->objectName() == QLatin1String("CellEditor")) return kMsgRefusedWhileTypingCell;
      if (edit->objectName() == QLatin1String("theEdit") && edit->isModified())
        return kMsgRefusedWhileTypingInput;
    }
    // Keys go on arriving into the text the user types in (the Equations
    // window, the Macro window): a command would take them into what it does.
    const QWidget* focus = QApplication::focusWidget();
    const bool text = qobject_cast<const QPlainTextEdit*>(focus) ||
                      qobject_cast<const QTextEdit*>(focus) ||
                      qobject_cast<const QLineEdit*>(focus);
    if (text && focus->window() == KYV_D && KYV_D->UserTyping()) return kMsgRefusedWhileTyping;
    return 0;
  };
  AutomationHooks.Quit = [] {
    // At once: no question, no exit files, the autosave copy stays.
    for (const std::string& note : Session.KeptModelNotes)
      std::fprintf(stderr, "%s\n", note.c_str());
    std::fflush(nullptr);
    std::_Exit(0);
  };
}

TAutomationServer* StartAutomation(QObject* parent) {
  auto* server = new TAutomationServer(parent);
  std::string reason;
  if (!server->Start(AutomationFolder(), reason)) {
    std::fprintf(stderr, "Automation is off: %s\n", reason.c_str());
    delete server;
    return nullptr;
  }
  return server;
}

}  // namespace kyv
