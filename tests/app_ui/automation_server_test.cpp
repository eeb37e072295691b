// The automation channel served by the whole program offscreen, its client
// kyv-send a process of its own: a client that leaves in the middle of its
// command, clients' commands while the user records a macro or answers a
// dialog, and a client that writes many commands at once.

#include "app/ui/automation_server.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/automation.h"
#include "app/session.h"
#include "app/ui/main_window.h"
#include "app/ui/small_dialogs.h"
#include "core/automation_state.h"
#include "files/model_file.h"
#include "macros/ui/macro_window.h"
#include "solver/ui/tolerances_dialog.h"
#include "core/stop_criteria.h"
#include "support/fake_user_interface.h"
#include "support/program_folder.h"
#include "support/program_window.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

// Runs once, in the middle of the next model that a client's command opens.
std::function<void()> WhileOpening;
bool (*ProgramOpenModel)(const std::string&) = nullptr;

bool OpenModelWithInterruption(const std::string& path) {
  if (auto interruption = std::exchange(WhileOpening, nullptr)) interruption();
  return ProgramOpenModel(path);
}

// Runs an event loop, as the window's own, until `done` holds (for at most
// a minute).
bool WaitUntil(const std::function<bool()>& done) {
  if (done()) return true;
  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (done() || clock.elapsed() > 60000) loop.quit();
  });
  look.start(20);
  loop.exec();
  return done();
}

class AutomationServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }

  void SetUp() override {
    main = testing::StartProgramWindow(folder);
    ASSERT_TRUE(main);
    InstallAutomationHooks();
    ProgramOpenModel = AutomationHooks.OpenModel;
    AutomationHooks.OpenModel = &OpenModelWithInterruption;
    server = std::make_unique<TAutomationServer>();
    std::string reason;
    ASSERT_TRUE(server->Start(folder.Path("auto"), reason)) << reason;
    // Whatever box comes up is answered with Escape, as the user did.
    QObject::connect(&escaper, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        asked.push_back(modal->windowTitle().toStdString());
        QTest::keyClick(modal, Qt::Key_Escape);
      }
    });
    escaper.start(10);
  }

  void TearDown() override {
    escaper.stop();
    WhileOpening = nullptr;
    server.reset();
    if (MacroWindow) delete MacroWindow.data();
    main.reset();
    Automation = TAutomationState{};
    AutomationHooks = TAutomationHooks{};
    ModelFileHooks = TModelFileHooks{};
  }

  std::unique_ptr<QProcess> StartClient(const QStringList& arguments) {
    auto client = std::make_unique<QProcess>();
    client->setProgram(QString(KYV_PROGRAM_DIR) + "/kyv-send");
    client->setArguments(QStringList{"--socket", QString::fromStdString(server->SocketPath()),
                                     "--timeout", "120"} +
                         arguments);
    client->start();
    return client;
  }

  // The reply kyv-send printed, or "<exit N>" when it printed none.
  std::string Send(const QStringList& arguments) {
    auto client = StartClient(arguments);
    if (!WaitUntil([&] { return client->state() == QProcess::NotRunning; })) return "<no end>";
    if (client->exitCode() != 0) return "<exit " + std::to_string(client->exitCode()) + ">";
    return client->readAllStandardOutput().toStdString();
  }

  // The user opens (here: creates from an existing file) the macro to record.
  void StartRecording(const std::string& lines) {
    folder.Write("user.emf", lines);
    FileDialogRunner() = [this](QWidget*, const TFileRequest&, TFileAnswer& answer) {
      answer.Names = {folder.Path("user.emf")};
      return true;
    };
    main->MakeMacro1Click();
    FileDialogRunner() = &RunQtFileDialog;
  }

  std::vector<QLocalSocket*> ServedClients() const {
    std::vector<QLocalSocket*> sockets;
    for (QLocalSocket* s : server->findChildren<QLocalSocket*>()) sockets.push_back(s);
    return sockets;
  }

  testing::TempProgramFolder folder;
  testing::FakeUserInterface ui;
  std::unique_ptr<TKYV_D> main;
  std::unique_ptr<TAutomationServer> server;
  QTimer escaper;
  std::vector<std::string> asked;
};

TEST_F(AutomationServerTest, AClientThatLeavesMidRunIsForgottenAndTheWindowServesTheNext) {
  StartRecording("Solve\r\n");
  ASSERT_TRUE(MacroWindow);
  ASSERT_TRUE(Automation.MacroRecording);
  folder.Write("arrays.txt", "DUPLICATE i=1,3\nx[i] = i^2\nEND\ny = x[3] + 1\n");
  const QString run = QString::fromStdString("RUN " + folder.Path("arrays.txt"));

  // The client is killed once its RUN has begun; the program lets its events
  // through (as a box would) until the connection is gone.
  std::unique_ptr<QProcess> client;
  bool interrupted = false;
  WhileOpening = [&] {
    client->kill();
    client->waitForFinished();
    ASSERT_TRUE(WaitUntil([&] {
      for (QLocalSocket* s : ServedClients())
        if (s->state() == QLocalSocket::ConnectedState) return false;
      return true;
    }));
    interrupted = true;
  };
  client = StartClient({"--execute", run});
  ASSERT_TRUE(WaitUntil([&] { return interrupted && std::filesystem::exists(folder.Path("arrays.txt.TXT")); }));
  EXPECT_EQ(folder.Read("arrays.txt.TXT"), "y=10 \r\n\r\n");
  EXPECT_TRUE(main->isVisible());

  // Later clients are answered, each at once: nothing is asked of the user
  // and nothing is written into the user's macro.
  const QStringList later[] = {
      {"--execute", run},
      {"SOLVE"},
      {"--execute", "[SOLVE]"},
      {"--execute", QString::fromStdString("[OPEN " + folder.Path("arrays.txt") + "]")},
  };
  for (const QStringList& arguments : later) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    EXPECT_EQ(Send(arguments), "CalcsDone\n");
  }
  EXPECT_EQ(asked, std::vector<std::string>{});
  ASSERT_TRUE(MacroWindow);
  EXPECT_EQ(MacroWindow->Lines(), std::vector<std::string>{"Solve"});
  EXPECT_TRUE(Automation.MacroRecording);
}

// Commands written at once on one connection run one after another, each
// answered in its turn; another client's command that comes while one runs
// is refused at once, not held behind them.
TEST_F(AutomationServerTest, ACommandsLinesRunInTurnAndAreAnsweredInOrder) {
  folder.Write("p1.txt", "p = 1\nq = p + 1\n");
  folder.Write("p2.txt", "r = 5\n");
  std::string other;
  WhileOpening = [&] { other = Send({"SOLVE"}); };
  QLocalSocket client;
  client.connectToServer(QString::fromStdString(server->SocketPath()));
  ASSERT_TRUE(client.waitForConnected(5000));
  QByteArray lines = QByteArray::fromStdString("EXECUTE RUN " + folder.Path("p1.txt") + "\nEXECUTE RUN " +
                                               folder.Path("p2.txt") + "\n");
  constexpr int kSolves = 200;
  for (int i = 0; i < kSolves; ++i) lines += "REQUEST SOLVE\n";
  client.write(lines);
  QByteArray replies;
  ASSERT_TRUE(WaitUntil([&] {
    replies += client.readAll();
    return replies.count('\n') >= kSolves + 2;
  })) << replies.toStdString();
  std::string expected;
  for (int i = 0; i < kSolves + 2; ++i) expected += "CalcsDone\n";
  EXPECT_EQ(replies.toStdString(), expected);
  EXPECT_EQ(folder.Read("p1.txt.TXT"), "p=1 \r\nq=2 \r\n\r\n");
  EXPECT_EQ(folder.Read("p2.txt.TXT"), "r=5 \r\n\r\n");
  EXPECT_EQ(other, "Error\n");
}

// While the user answers a dialog of the program, a client's command is
// refused and the model the dialog speaks of stays in the window; once the
// dialog is closed the client is served again.
TEST_F(AutomationServerTest, AClientsCommandIsRefusedWhileTheUserAnswersADialog) {
  escaper.stop();
  main->EquationForm->SetText("a = 1\nb = a + 2");
  const std::string user = main->EquationForm->Text();
  folder.Write("client.txt", "x = 7\ny = x*3\n");
  const QStringList run{"--execute", QString::fromStdString("RUN " + folder.Path("client.txt"))};
  std::string reply;
  std::string inWindow;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<TStopCritDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    reply = Send(run);
    inWindow = main->EquationForm->Text();
    dlg->Iters->setText("400");
    dlg->OKBtn->click();
  });
  main->Item("StopCriteria1")->trigger();
  EXPECT_EQ(reply, "Error\n");
  EXPECT_EQ(inWindow, user);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("client.txt.TXT")));
  EXPECT_EQ(StopCriteria.MaxIterations, 400);
  EXPECT_EQ(main->EquationForm->Text(), user);

  EXPECT_EQ(Send(run), "CalcsDone\n");
  EXPECT_EQ(folder.Read("client.txt.TXT"), "x=7 \r\ny=21 \r\n\r\n");
  StopCriteria = TStopCriteria{};
}

}  // namespace
}  // namespace kyv
