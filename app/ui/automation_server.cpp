// The automation channel: a per-user local socket whose lines are commands,
// answered "CalcsDone" or "Error".

#include "app/ui/automation_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/automation.h"
#include "app/session.h"
#include "app/ui/main_window.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/text_codec.h"
#include "macros/ui/macro_window.h"
#include "model/var_info_lines.h"
#include "platform/qt/qt_text.h"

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
  if (buffer.size() > kMaxLine) {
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
  TAutomationKind kind{};
  std::string command, format;
  if (!ParseAutomationLine(FromQString(QString::fromUtf8(line)), kind, command, format)) return;
  std::optional<std::string> reply;
  ClearVarInfoNotes();
  // The user's macro holds what the user did, not what a client asked for;
  // and the questions that recording asks (where to save the results) would
  // hold a client's command for an answer nobody gives.
  const bool recording = Automation.MacroRecording;
  Automation.MacroRecording = false;
  auto run = [&] { reply = ExecuteAutomationCommand(command, kind, format); };
  if (KYV_D) KYV_D->RunCommand(run);
  else run();
  // A command may have ended the recording (its window closed).
  if (recording && MacroWindow) Automation.MacroRecording = true;
  // Nobody saw a box: the client's user finds why in the program's log.
  if (reply && *reply == kReplyError)
    for (const std::string& text : AutomationReport())
      std::fprintf(stderr, "%s\n", Cp1252ToUtf8(text).c_str());
  for (const std::string& note : TakeVarInfoNotes())
    std::fprintf(stderr, "warning: %s\n", Cp1252ToUtf8(note).c_str());
  for (const std::string& note : AutomationNotes())
    std::fprintf(stderr, "note: %s\n", Cp1252ToUtf8(note).c_str());
  // A client that left while its command ran gets no reply; its socket may
  // already be gone.
  QLocalSocket* client = pending.Client;
  if (reply && client && client->state() == QLocalSocket::ConnectedState) {
    client->write(QByteArray::fromStdString(*reply + "\n"));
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
           QApplication::activePopupWidget() != nullptr;
  };
  AutomationHooks.Quit = [] {
    // At once: no question, no exit files, the autosave copy stays.
    std::fflush(nullptr);
    std::_Exit(0);
  };
}

void StartAutomation(QObject* parent) {
  auto* server = new TAutomationServer(parent);
  std::string reason;
  if (!server->Start(AutomationFolder(), reason)) {
    std::fprintf(stderr, "Automation is off: %s\n", reason.c_str());
    delete server;
  }
}

}  // namespace kyv
