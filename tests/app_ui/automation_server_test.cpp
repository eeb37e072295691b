// The automation channel served by the whole program offscreen, its client
// kyv-send a process of its own: a client that leaves in the middle of its
// command, clients' commands while the user records a macro or answers a
// dialog, and a client that writes many commands at once.

#include "app/ui/automation_server.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/automation.h"
#include "app/session.h"
#include "app/ui/about_box.h"
#include "app/ui/main_window.h"
#include "app/ui/small_dialogs.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/stop_criteria.h"
#include "files/model_file.h"
#include "macros/ui/macro_window.h"
#include "solver/ui/tolerances_dialog.h"
#include "support/fake_user_interface.h"
#include "support/program_folder.h"
#include "support/program_window.h"
#include "support/qt_application.h"
#include "tables/ui/table_window.h"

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
    // The user's typing has paused whenever a command comes, unless a test
    // says otherwise.
    main->TypingPause = 0;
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

  // The reply kyv-send printed, or "<exit N>" when it printed none; `told`
  // what it printed of the program's reasons.
  std::string Send(const QStringList& arguments) {
    auto client = StartClient(arguments);
    if (!WaitUntil([&] { return client->state() == QProcess::NotRunning; })) return "<no end>";
    told = client->readAllStandardError().toStdString();
    if (client->exitCode() != 0) return "<exit " + std::to_string(client->exitCode()) + ">";
    return client->readAllStandardOutput().toStdString();
  }

  // The user types in the Equations window, the caret after `typed`.
  QPlainTextEdit* UserTypes(const std::string& typed) {
    main->Equations1Click();
    QPlainTextEdit* editor = main->EquationForm->Editor;
    editor->selectAll();
    const QStringList lines = QString::fromStdString(typed).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i > 0) QTest::keyClick(editor, Qt::Key_Return);
      QTest::keyClicks(editor, lines[i]);
    }
    EXPECT_EQ(main->focusWidget(), editor);
    return editor;
  }

  static std::string Trimmed(const std::string& text) {
    return QString::fromStdString(text).trimmed().toStdString();
  }

  std::string StatusLine() const {
    auto* bar = main->findChild<QStatusBar*>();
    return bar && bar->isVisible() ? bar->currentMessage().toStdString() : std::string();
  }

  // The user saves the model under `name` (Save asks for one when untitled).
  void UserSaves(const std::string& name) {
    FileDialogRunner() = [this, name](QWidget*, const TFileRequest&, TFileAnswer& answer) {
      answer.Names = {folder.Path(name)};
      return true;
    };
    main->Save1Click();
    FileDialogRunner() = &RunQtFileDialog;
    ASSERT_TRUE(AppState.ModelSaved);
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
  std::string told;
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

// The reason a client reads is the user's dialog, also where the command
// that opened it holds the program busy (Preferences), and the reply a
// client reads alone stays "Error".
TEST_F(AutomationServerTest, TheReasonOfARefusalIsTheUsersDialogThatWaits) {
  escaper.stop();
  const std::string waits =
      "The command was refused: the program waits for its user to answer a question or close a "
      "dialog.\n";
  for (const char* item : {"StopCriteria1", "Preferences1"}) {
    SCOPED_TRACE(item);
    std::string reply;
    told.clear();
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      reply = Send({"SOLVE"});
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    main->Item(item)->trigger();
    EXPECT_EQ(reply, "Error\n");
    EXPECT_EQ(told, waits);
  }
}

// A client's failed SOLVE says why in its reply and in the status line; the
// user's caret stays where the user typed, unselected, and the next keys
// go on from there.
TEST_F(AutomationServerTest, AClientsFailedSolveLeavesTheUsersTypingAlone) {
  QPlainTextEdit* editor = UserTypes("x = 2\ny = 1/(x - 2)\nz = 5");
  const int caret = editor->textCursor().position();
  EXPECT_EQ(Send({"SOLVE"}), "Error\n");
  EXPECT_EQ(told.substr(0, told.find('\n')),
            "Evaluation of this equation resulted in division by zero.");
  EXPECT_NE(told.find("y = 1/(x - 2)"), std::string::npos) << told;
  EXPECT_EQ(StatusLine().rfind("SOLVE from another program: Evaluation of this equation", 0), 0u)
      << StatusLine();
  EXPECT_EQ(main->MdiArea->activeSubWindow(), main->EquationForm);
  EXPECT_EQ(main->focusWidget(), editor);
  EXPECT_FALSE(editor->textCursor().hasSelection());
  EXPECT_EQ(editor->textCursor().position(), caret);
  QTest::keyClicks(main->focusWidget(), "*y");
  EXPECT_EQ(editor->toPlainText().toStdString(), "x = 2\ny = 1/(x - 2)\nz = 5*y");

  // One that succeeds shows its Solution beneath the user's window, and the
  // status line goes.
  EXPECT_EQ(Send({"--execute", "[SOLVE]"}), "Error\n");
  editor->setPlainText("a = 3\nb = a*2");
  editor->moveCursor(QTextCursor::End);
  EXPECT_EQ(Send({"SOLVE"}), "CalcsDone\n");
  TGForm* solution = WindowSlots[wsSolution];
  ASSERT_NE(solution, nullptr);
  EXPECT_TRUE(solution->isVisible());
  EXPECT_EQ(main->MdiArea->activeSubWindow(), main->EquationForm);
  EXPECT_EQ(main->focusWidget(), editor);
  EXPECT_EQ(StatusLine(), "");
  QTest::keyClick(main->focusWidget(), Qt::Key_Return);
  QTest::keyClicks(main->focusWidget(), "c = b");
  EXPECT_EQ(editor->toPlainText().toStdString(), "a = 3\nb = a*2\nc = b");
}

// What the user types into a table cell and has not entered yet is no
// client's to take or to throw away with the model: the command is refused
// with its reason, and the typing goes on.
TEST_F(AutomationServerTest, AClientsCommandWhileACellIsTypedIsRefused) {
  UserTypes("b = a + 1");
  UserSaves("cell.KYV");
  ASSERT_EQ(Send({"--execute", "[NEWTABLE 'Table 1' Runs=3 a b]"}), "CalcsDone\n");
  ShowTableWindow(tkParametric);
  TTableForm* table = TableWindow(tkParametric);
  ASSERT_NE(table, nullptr);
  ui.now += 5000;
  QTest::mouseClick(table->Grid->viewport(), Qt::LeftButton, {}, table->CellRect(1, 1).center());
  QTest::keyClicks(table->Grid, "-5");
  ASSERT_TRUE(table->Editing());
  folder.Write("client.txt", "x = 7\n");
  for (const QStringList& command :
       {QStringList{"--execute", QString::fromStdString("RUN " + folder.Path("client.txt"))},
        QStringList{"--execute", "[SOLVETABLE 'TABLE 1' Rows=1..1]"}}) {
    SCOPED_TRACE(command.join(' ').toStdString());
    EXPECT_EQ(Send(command), "Error\n");
    EXPECT_EQ(told,
              "The command was refused: a value typed in a table cell has not been entered yet.\n");
  }
  EXPECT_EQ(Trimmed(main->EquationForm->Text()), "b = a + 1");
  ASSERT_TRUE(table->Editing());
  EXPECT_EQ(table->CellEditor->text(), "-5");
  QTest::keyClick(table->CellEditor, Qt::Key_Return);
  UserSaves("cell.KYV");
  EXPECT_EQ(Send({"--execute", "[SOLVETABLE 'TABLE 1' Rows=1..1]"}), "CalcsDone\n");
}

// While the user types in the Equations window a command is refused with
// its reason, as while a cell is typed: nothing the user types lands in a
// model the command would open.
TEST_F(AutomationServerTest, AClientsCommandWhileTheUserTypesIsRefused) {
  folder.Write("client.txt", "x = 7\n");
  const QStringList run{"--execute", QString::fromStdString("RUN " + folder.Path("client.txt"))};
  main->TypingPause = 60000;
  UserTypes("note = 1");
  EXPECT_EQ(Send(run), "Error\n");
  EXPECT_EQ(told, "The command was refused: its user is typing in the program's window.\n");
  EXPECT_EQ(Trimmed(main->EquationForm->Text()), "note = 1");
  QTest::keyClicks(main->focusWidget(), "2");
  EXPECT_EQ(Trimmed(main->EquationForm->Text()), "note = 12");
  // Once the typing has paused, what was typed is still not saved; once
  // saved, the command runs.
  main->TypingPause = 0;
  EXPECT_EQ(Send(run), "Error\n");
  EXPECT_EQ(told,
            "The command was refused: it would replace or change the model in the program's "
            "window, whose changes are not saved yet.\n");
  EXPECT_EQ(Trimmed(main->EquationForm->Text()), "note = 12");
  UserSaves("note.KYV");
  EXPECT_EQ(Send(run), "CalcsDone\n");
  EXPECT_EQ(Trimmed(main->EquationForm->Text()), "x = 7");
}

// A table a client makes before the equations name its variables takes
// their spelling once they do: the file names its columns as the window
// shows them, though the request came upper-cased.
TEST_F(AutomationServerTest, AClientsTableNamesItsColumnsAsTheEquationsSpellThem) {
  EXPECT_EQ(Send({"[NEWTABLE 'Table 1' 3 T_sup Q_dot]"}), "CalcsDone\n");
  UserTypes("T_sup = 80\nQ_dot = 2*T_sup");
  main->Solve1Click();
  const std::string saved = folder.Path("heating.KYV");
  EXPECT_EQ(Send({"--execute", QString::fromStdString("[SAVE " + saved + "]")}), "CalcsDone\n");
  const std::string bytes = folder.Read("heating.KYV");
  EXPECT_EQ(bytes.find("T_SUP"), std::string::npos);
  EXPECT_EQ(bytes.find("Q_DOT"), std::string::npos);
  ASSERT_TRUE(main->OpenFileName(saved));
  const std::vector<TableEntryPtr>& tables = Tables.List(tkParametric);
  ASSERT_EQ(tables.size(), 1u);
  std::vector<std::string> headers;
  for (const auto& c : tables[0]->Columns) headers.push_back(c->Header);
  EXPECT_EQ(headers, (std::vector<std::string>{"T_sup", "Q_dot"}));
}

// A client's RUN replaces without asking a model that only clients changed:
// what was not saved is written as the model's autosave copy first, and the
// reply says where.
TEST_F(AutomationServerTest, AClientsRunKeepsTheUnsavedModelItReplaces) {
  folder.Write("client.txt", "x = 7\n");
  folder.Write("typed.txt", "typed = 42\n");
  folder.Write("again.txt", "again = 43\n");
  const QStringList run{"--execute", QString::fromStdString("RUN " + folder.Path("client.txt"))};
  const auto merge = [this](const char* file) {
    return Send({QString::fromStdString("[MERGE " + folder.Path(file) + "]")});
  };
  ASSERT_TRUE(SaveModelFile(folder.Path("Mine.KYV"), false, false, false));
  ASSERT_TRUE(main->OpenFileName(folder.Path("Mine.KYV")));
  ASSERT_EQ(merge("typed.txt"), "CalcsDone\n");
  ASSERT_FALSE(AppState.ModelSaved);
  EXPECT_EQ(Send(run), "CalcsDone\n");
  EXPECT_EQ(told, "note: The model had unsaved changes: they were written to " +
                      folder.Path("~Mine.KYV") + ".\n");
  EXPECT_EQ(Trimmed(main->EquationForm->Text()), "x = 7");
  // The window says who replaced the model and where the work went.
  EXPECT_EQ(StatusLine(), "RUN from another program opened " + folder.Path("client.txt") +
                              ".  The model had unsaved changes: they were written to " +
                              folder.Path("~Mine.KYV") + ".");
  // The next copy of the same model, while the first waits, takes a name
  // of its own. (A script's opening offers no copy: nobody answers.)
  EXPECT_EQ(Send({"--execute", QString::fromStdString("RUN " + folder.Path("Mine.KYV"))}),
            "CalcsDone\n");
  ASSERT_EQ(merge("again.txt"), "CalcsDone\n");
  EXPECT_EQ(Send(run), "CalcsDone\n");
  EXPECT_EQ(told, "note: The model had unsaved changes: they were written to " +
                      folder.Path("~Mine(2).KYV") + ".\n");
  // The user's own solve ends what the status line said.
  main->Solve1Click();
  EXPECT_EQ(StatusLine(), "");
  // The user's own opening of the model offers the newest copy: Yes opens
  // it under the model's name, as changes not yet saved.
  escaper.stop();
  QString offered;
  QTimer::singleShot(0, [&offered] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    offered = box->text();
    box->button(QMessageBox::Yes)->click();
  });
  ASSERT_TRUE(main->OpenFileName(folder.Path("Mine.KYV")));
  EXPECT_EQ(offered.left(offered.indexOf(" on ")).toStdString(),
            "Changes to " + folder.Path("Mine.KYV") + " that were not saved were kept in " +
                folder.Path("~Mine(2).KYV"));
  EXPECT_EQ(Trimmed(main->EquationForm->Text()), "again = 43");
  EXPECT_EQ(Session.ModelFileName, folder.Path("Mine.KYV"));
  EXPECT_FALSE(AppState.ModelSaved);
  // No opens the model as saved and discards the copy offered.
  AppState.ModelSaved = true;
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::No)->click();
  });
  ASSERT_TRUE(main->OpenFileName(folder.Path("Mine.KYV")));
  EXPECT_EQ(Trimmed(main->EquationForm->Text()), "");
  EXPECT_FALSE(std::filesystem::exists(folder.Path("~Mine.KYV")));
  escaper.start(10);

  // Nothing unsaved, nothing written.
  AppState.ModelSaved = true;
  std::filesystem::remove(folder.Path("~Mine.KYV"));
  EXPECT_EQ(Send(run), "CalcsDone\n");
  EXPECT_EQ(told, "");
  EXPECT_FALSE(std::filesystem::exists(folder.Path("~Mine.KYV")));
}

// What the user changed and has not saved is the user's, however long ago the
// last key was: a command that would replace or change the model is refused
// with its reason, nothing is kept or opened, and the user's keys go on
// landing in the user's own text. Once saved, the model is a client's to replace.
TEST_F(AutomationServerTest, AClientNeverReplacesOrChangesAModelTheUserHasNotSaved) {
  const std::string other = folder.Path("B.txt");
  folder.Write("B.txt", "b = 2\n");
  folder.Write("open.emf", "OPEN " + other + "\n");
  const std::string mine = folder.Path("Mine.KYV");
  ASSERT_TRUE(SaveModelFile(mine, false, false, false));
  ASSERT_TRUE(main->OpenFileName(mine));
  UserTypes("typed = 42");
  ASSERT_FALSE(AppState.ModelSaved);
  // The typing paused long ago (the fixture's pause is 0 ms).
  const std::string refused =
      "The command was refused: it would replace or change the model in the program's window, "
      "whose changes are not saved yet.\n";
  for (const QStringList& command :
       {QStringList{"--execute", QString::fromStdString("RUN " + other)},
        QStringList{QString::fromStdString("[OPEN " + other + "]")}, QStringList{"[NEW]"},
        QStringList{"[NEWTABLE 'Table 1' Runs=3 a b]"},
        QStringList{QString::fromStdString("[MERGE " + other + "]")},
        QStringList{"--execute", QString::fromStdString("PLAY " + folder.Path("open.emf"))}}) {
    SCOPED_TRACE(command.join(' ').toStdString());
    EXPECT_EQ(Send(command), "Error\n");
    EXPECT_NE(told.find(refused), std::string::npos) << told;
    EXPECT_EQ(Trimmed(main->EquationForm->Text()), "typed = 42");
    EXPECT_EQ(Session.ModelFileName, mine);
    EXPECT_FALSE(AppState.ModelSaved);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.Path("~Mine.KYV")));
  EXPECT_TRUE(Tables.List(tkParametric).empty());
  // Solving the user's own model changes nothing the user typed.
  EXPECT_EQ(Send({"SOLVE"}), "CalcsDone\n");
  QTest::keyClicks(main->focusWidget(), "0");
  EXPECT_EQ(Trimmed(main->EquationForm->Text()), "typed = 420");
  main->Save1Click();
  ASSERT_TRUE(AppState.ModelSaved);
  EXPECT_EQ(Send({"--execute", QString::fromStdString("RUN " + other)}), "CalcsDone\n");
  EXPECT_EQ(Trimmed(main->EquationForm->Text()), "b = 2");
}

// Changes a client made are its own until the user touches the program: the
// next client command may replace them, and they are kept as a copy first.
TEST_F(AutomationServerTest, AClientReplacesWhatClientsChangedAndKeepsACopyOfIt) {
  const std::string model = folder.Path("A.txt");
  folder.Write("A.txt", "a = 1\n");
  folder.Write("B.txt", "b = 2\n");
  const QStringList run{"--execute", QString::fromStdString("RUN " + folder.Path("B.txt"))};
  ASSERT_EQ(Send({"--execute", QString::fromStdString("RUN " + model)}), "CalcsDone\n");
  ASSERT_EQ(Send({"[NEWTABLE 'Table 1' Runs=3 a]"}), "CalcsDone\n");
  ASSERT_FALSE(AppState.ModelSaved);
  EXPECT_EQ(Send(run), "CalcsDone\n");
  EXPECT_EQ(told, "note: The model had unsaved changes: they were written to " +
                      folder.Path("~A.KYV") + ".\n");
  EXPECT_EQ(Trimmed(main->EquationForm->Text()), "b = 2");
  // A key of the user's makes the changes the user's.
  ASSERT_EQ(Send({"[NEWTABLE 'Table 1' Runs=3 b]"}), "CalcsDone\n");
  main->Equations1Click();
  QTest::keyClick(main->EquationForm->Editor, Qt::Key_End);
  EXPECT_EQ(Send(run), "Error\n");
}

// A table run that fails leaves guesses, the run's inputs or a last iterate
// in the variables, whatever runs before it solved: the Solution window says
// they are no solution, the solution is not saved as one, and the model
// saved then opens as no solution either.
TEST_F(AutomationServerTest, AFailedTableRunLeavesNoSolutionToShowOrSave) {
  folder.Write("m.txt", "y = 1/(x - 2)\n");
  ASSERT_TRUE(main->OpenFileName(folder.Path("m.txt")));
  auto line = [this](const std::string& text) {
    return Send({"--execute", QString::fromStdString("[" + text + "]")});
  };
  ASSERT_EQ(line("NEWTABLE 'T' Runs=3 x y"), "CalcsDone\n");
  ASSERT_EQ(line("PARAMETRIC['T',1,1]=3"), "CalcsDone\n");
  ASSERT_EQ(line("PARAMETRIC['T',2,1]=2"), "CalcsDone\n");
  const std::string solution = folder.Path("sol.txt");
  // Run 2 divides by zero; run 3 gives no value, one equation for two unknowns.
  for (const char* rows : {"1..2", "3..3"}) {
    SCOPED_TRACE(rows);
    ASSERT_EQ(line("SOLVETABLE 'T' Rows=1..1"), "CalcsDone\n");
    main->Solution1Click();
    EXPECT_EQ(WindowSlots[wsSolution]->windowTitle(), "Solution");
    EXPECT_EQ(line(std::string("SOLVETABLE 'T' Rows=") + rows), "Error\n");
    EXPECT_EQ(WindowSlots[wsSolution]->windowTitle(), "Last Iteration Values");
    main->Equations1Click();
    main->Solution1Click();
    EXPECT_EQ(WindowSlots[wsSolution]->windowTitle(), "Last Iteration Values");
    EXPECT_EQ(line("SAVESOL " + solution), "Error\n");
    EXPECT_EQ(told, "There is no solution to save: the last solve failed.\n");
    EXPECT_FALSE(std::filesystem::exists(solution));
  }
  const std::string saved = folder.Path("m.kyv");
  ASSERT_EQ(line("SAVE " + saved), "CalcsDone\n");
  ASSERT_EQ(line("OPEN " + saved), "CalcsDone\n");
  EXPECT_EQ(line("SAVESOL " + solution), "Error\n");
  EXPECT_EQ(told,
            "There is no solution to save: the equations have not been solved since they were "
            "opened or changed.\n");
  main->Solution1Click();
  EXPECT_EQ(WindowSlots[wsSolution]->windowTitle(), "Last Iteration Values");
}

// The About box waits for its user: a client is told so, not left waiting.
TEST_F(AutomationServerTest, AClientIsRefusedWhileTheAboutBoxWaits) {
  escaper.stop();
  std::string reply;
  TAboutBox box(main.get());
  QTimer::singleShot(0, [&] {
    reply = Send({"SOLVE"});
    box.OKButtonClick();
  });
  box.ShowReady();
  box.WaitEvent();
  EXPECT_EQ(reply, "Error\n");
  EXPECT_EQ(told,
            "The command was refused: the program waits for its user to answer a question or close "
            "a dialog.\n");
}

}  // namespace
}  // namespace kyv
