// The automation channel: a local socket, one per user, in a folder that only
// that user can reach. Each line a peer sends is a command ("REQUEST SOLVE",
// "EXECUTE RUN /path/Model.KYV"); each command that has a reply answers one
// line, "CalcsDone" or "Error", in the order of the peer's lines. Peers of
// another user are turned away.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <deque>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace kyv {

class TAutomationServer : public QObject {
  Q_OBJECT
 public:
  explicit TAutomationServer(QObject* parent = nullptr);
  ~TAutomationServer() override;

  // Listens in `folder` (made 0700 when missing). False, with the reason,
  // when the folder is not safe, another copy of the program already serves
  // this user, or the socket cannot be made.
  bool Start(const std::string& folder, std::string& reason);
  std::string SocketPath() const { return path_; }
  // Serves the commands that waited for the end of start-up.
  void StartupEnded() { PostServe(); }

  // The longest line a peer may send; a longer one ends its connection.
  static constexpr qsizetype kMaxLine = 4096;

 private:
  // A line waits here until the event loop serves it, so that a command
  // never runs inside the signal of the socket that brought it: a command
  // that shows a box lets events through, and a client that leaves then
  // has its socket deleted under that signal.
  struct TPendingLine {
    QPointer<QLocalSocket> Client;
    quint64 Connection = 0;  // which connection brought it, even once it is gone
    QByteArray Line;
  };

  void Accept();
  void ReadLines(QLocalSocket* socket, quint64 connection);
  void PostServe();
  void ServeNextLine();
  void Serve(TPendingLine& pending);

  QLocalServer* server_;
  std::deque<TPendingLine> pending_;
  // The connections whose line is being served, the outermost first: their
  // later lines wait for it.
  std::vector<quint64> serving_;
  // The connections that asked to be told the reasons before each reply.
  std::vector<quint64> told_;
  quint64 connections_ = 0;
  bool servePosted_ = false;
  bool droppingTyping_ = false;
  std::string path_;
};

// Sets the automation hooks to the main window's commands.
void InstallAutomationHooks();
// Starts the channel in the user's folder; a failure is reported on the
// console and the program runs without it (null).
TAutomationServer* StartAutomation(QObject* parent);

}  // namespace kyv
