// The main window driven offscreen: Check and Solve from the keyboard, the
// busy state, Escape, the exit files and the rescue after a fatal error.

#include "app/ui/main_window.h"
#include "results/ui/solution_window.h"
#include "solver/ui/progress_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMenuBar>
#include <QRegularExpression>
#include <QMdiArea>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include "app/session.h"
#include "app/ui/command_table.h"
#include "app/ui/equations_window.h"
#include "app/ui/plot_menu_commands.h"
#include "app/ui/table_menu_commands.h"
#include "files/model_file.h"
#include "model/routines.h"
#include "results/ui/format_window.h"
#include "results/var_info_file.h"
#include "compiler/statement_reader.h"
#include "tables/ui/table_command_dialogs.h"
#include "plots/plot_clipboard.h"
#include "plots/ui/plot_form.h"
#include "app/ui/small_dialogs.h"
#include "compiler/compile_fixture.h"
#include "core/automation_state.h"
#include "core/builtin_functions.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/stop_criteria.h"
#include "model/warnings.h"
#include "solver/newton.h"
#include "solver/progress.h"
#include "solver/solve_sequence.h"
#include "solver/units.h"
#include "solver/solver_services.h"
#include "tables/table_model.h"
#include "platform/qt/qt_text.h"
#include "support/program_folder.h"
#include "support/qt_application.h"
#include "support/solve_ready_program.h"

namespace kyv {
namespace {

class MainWindowTest : public testing::CompileTest {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }

  void SetUp() override {
    testing::CompileTest::SetUp();
    testing::ResetSolveReadyProgram();
    main = std::make_unique<TKYV_D>();
    main->CreateDocumentWindows();
    main->resize(900, 600);
    main->show();
    main->EquationForm->setGeometry(0, 0, 800, 400);
    main->EquationForm->Show();
    main->MdiArea->setActiveSubWindow(main->EquationForm);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    Editor()->setFocus();
    ui.now += 5000;
  }

  void TearDown() override {
    Progress.CreateWindow = nullptr;
    Progress.Window.reset();
    main.reset();
    SolveSteps = TSolveSteps{};
    CompileSteps.SolveModel = nullptr;
    FreeIncidenceLists();
    Solver = TSolverState{};
    SessionHooks = TSessionHooks{};
    Session = TSessionState{};
    testing::CompileTest::TearDown();
  }

  TOwnerDrawMemo* Editor() { return main->EquationForm->Editor; }

  void Type(const char* text) {
    for (const char* p = text; *p; ++p) {
      if (*p == '\n') QTest::keyClick(Editor(), Qt::Key_Return);
      else QTest::keyClicks(Editor(), QString(QChar(*p)));
    }
  }

  std::unique_ptr<TKYV_D> main;
};

TEST_F(MainWindowTest, CtrlKShowsTheCountReportOfTheTypedEquations) {
  Type("x + y = 3\nx - y = 1");
  QTest::keyClick(Editor(), Qt::Key_K, Qt::ControlModifier);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text.rfind("There are 2 equations and 2 variables.  No syntax errors", 0), 0u)
      << ui.boxes[0].text;
  EXPECT_EQ(ui.boxes[0].kind, 1);
  EXPECT_EQ(Editor()->toPlainText(), "x + y = 3\nx - y = 1");
  EXPECT_FALSE(Session.Calculating);
}

TEST_F(MainWindowTest, TheWarningsEntryIsEnabledOnlyWhenTheLastCompileLeftWarnings) {
  QAction* entry = main->Item("Warnings1");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->text(), "&Warnings");
  auto* menu = qobject_cast<QMenu*>(entry->parent());
  ASSERT_NE(menu, nullptr);
  Options.DisplayWarnings = true;
  AddWarning("a warning");
  emit menu->aboutToShow();
  EXPECT_TRUE(entry->isEnabled());
  Type("x + y = 3\nx - y = 1");
  QTest::keyClick(Editor(), Qt::Key_K, Qt::ControlModifier);
  emit menu->aboutToShow();
  EXPECT_FALSE(entry->isEnabled());
}

TEST_F(MainWindowTest, AnErrorShowsItsMessageWithTheStatementSelected) {
  Type("x = 2\ny = (x\nz = 1");
  QTest::keyClick(Editor(), Qt::Key_K, Qt::ControlModifier);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "This equation has unmatched parentheses.");
  EXPECT_EQ(Editor()->textCursor().selectedText(), "y = (x");
  EXPECT_TRUE(QTest::qWaitFor([&] { return Editor()->hasFocus(); }, 1000));
}

// The statement an error selects is the place its message names first; the
// box says what the selection cannot show (the CALL of a Module equation, an
// included file's line, the equation that set a variable, the value tried).
TEST_F(MainWindowTest, AnErrorSelectsThePlaceOfItsCause) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string dir = folder.path().toStdString();
  {
    QFile inc(folder.filePath("inc.txt"));
    ASSERT_TRUE(inc.open(QIODevice::WriteOnly));
    inc.write("a = 0\r\nb = 1/a\r\n");
    QFile limits(folder.filePath("limits.var"));
    ASSERT_TRUE(limits.open(QIODevice::WriteOnly));
    limits.write("x\t0.5\t0\t0.8\tA3\t1\t\r\n");
  }
  // What start-up installs: a $INCLUDE of a .VAR sets the guess and limits.
  IncludeServices.LoadVariableInfoFile = [](const std::string& path) {
    LoadVariableInfoFile(path, true, false, Session.ModelFileName, false, TVarInfoKeep::ThisCompile);
  };
  const std::string division = "Evaluation of this equation resulted in division by zero.";
  const struct {
    std::string model;
    std::string selected;
    std::string box;
  } cases[] = {
      {"$INCLUDE " + dir + "/limits.var\r\nx/(1-x) = 5*ln(0.4*(1-x)/(0.4-0.5*x)) - 4.45977",
       "x/(1-x) = 5*ln(0.4*(1-x)/(0.4-0.5*x)) - 4.45977",
       division + "\n\ntrial value: x = 0.8 (its upper limit)"},
      {"FUNCTION F(x)\r\n  GOTO 10\r\n  F := x\r\nEND\r\ny = F(2)", "FUNCTION F(x)",
       "An equation with label 10 was not found."},
      {"PROCEDURE p(a : b, c)\r\n  b := a*2\r\n  c := 1\r\nEND\r\nz = p(3)", "z = p(3)",
       "There is a syntax error in this equation.  This error can occur if the equation is missing "
       "an operator or if a function referred to in the equation is undefined."},
      {"FUNCTION f(a)\r\n  f := a*2\r\nEND\r\nx = 0\r\nz = f(3) + 1/x", "z = f(3) + 1/x", division},
      {"MODULE Sq(a : x)\r\n  x = 1/(a-4)\r\nEND\r\nw = 1\r\nCALL Sq(4 : y)", "x = 1/(a-4)",
       division + "\n\ncalled at line 5: CALL Sq(4 : y)"},
      {"x = 0\r\ny = 1 + &\r\n    2/x", "y = 1 + &\u2029    2/x", division},
      {"w = 1\r\n$INCLUDE " + dir + "/inc.txt", "$INCLUDE " + dir + "/inc.txt",
       division + "\n\nequation at line 2 of " + dir + "/inc.txt: b = 1/a"},
      {"A_1 = 3\r\nz = 2\r\na_1 = 2*z", "a_1 = 2*z",
       "This equation resets the value of previously-defined variable.\n\na_1 is A_1 (names ignore "
       "case), set by the equation at line 1: A_1 = 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    main->EquationForm->SetText(c.model);
    Editor()->setFocus();
    ui.boxes.clear();
    QTest::keyClick(Editor(), Qt::Key_F2);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, c.box);
    EXPECT_EQ(Editor()->textCursor().selectedText().toStdString(), c.selected);
  }
}

TEST_F(MainWindowTest, F2SolvesThroughTheSameCompile) {
  Type("x = 3");
  QTest::keyClick(Editor(), Qt::Key_F2);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(Compile.EquationsCompiled);
  ASSERT_NE(Var("x"), nullptr);
  EXPECT_EQ(Var("x")->Value, 3.0L);
  EXPECT_FALSE(Session.Calculating);
}

// The user edits only the statement that fixes a value another equation's
// compiled code took (a unit text, a subscript, a range, an index offset)
// and solves again: that equation follows the new value.
TEST_F(MainWindowTest, AnEditedValueReachesTheEquationsCompiledWithIt) {
  const std::string savedDir = AppState.ProgramDir;
  AppState.ProgramDir = KYV_PROGRAM_DIR;
  LoadUnitsFile();
  AppState.ProgramDir = savedDir;
  struct FreeUnits {
    ~FreeUnits() { FreeUnitsList(); }
  } freeUnits;
  struct Edit {
    int line;
    const char* text;
  };
  struct Case {
    const char* typed;
    std::vector<Edit> edits;
    const char* name;
    Extended before;
    Extended after;
  } cases[] = {
      {"u$ = 'km/hr'\nv = 90*CONVERT(u$, m/s)", {{0, "u$ = 'mi/hr'"}}, "v", 25, 40.2336L},
      {"i = 1\nT[i] = 7\ny = T[1]", {{0, "i = 2"}, {2, "y = T[2]"}}, "y", 7, 7},
      {"n = 2\nx[1] = 1\nx[2] = 2\nx[3] = 4\ns = SUM(x[1..n])", {{0, "n = 3"}}, "s", 3, 7},
      {"d = 1\nx[1] = 1\nx[2] = 2\nx[3] = 4\nDUPLICATE k=1,2\n  z[k] = x[k+d]\nEND\nw = z[1]",
       {{0, "d = 0"}}, "w", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    main->EquationForm->SetText("");
    Editor()->setFocus();
    Type(c.typed);
    ui.boxes.clear();
    QTest::keyClick(Editor(), Qt::Key_F2);
    ASSERT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
    ASSERT_NE(Var(c.name), nullptr);
    EXPECT_NEAR(static_cast<double>(Var(c.name)->Value), static_cast<double>(c.before), 1e-9);

    // Each edited line selected from its start to its end and typed over.
    for (const Edit& edit : c.edits) {
      QTest::keyClick(Editor(), Qt::Key_Home, Qt::ControlModifier);
      for (int k = 0; k < edit.line; ++k) QTest::keyClick(Editor(), Qt::Key_Down);
      QTest::keyClick(Editor(), Qt::Key_Home);
      QTest::keyClick(Editor(), Qt::Key_End, Qt::ShiftModifier);
      Type(edit.text);
    }
    ui.boxes.clear();
    QTest::keyClick(Editor(), Qt::Key_F2);
    if (!ui.boxes.empty()) {
      ADD_FAILURE() << ui.boxes[0].text;
      continue;
    }
    EXPECT_NEAR(static_cast<double>(Var(c.name)->Value), static_cast<double>(c.after), 1e-9);
  }
}

// The user solves, types over one line of a routine's body and solves
// again: the header and the call are as they were, the answer follows the
// new body.
TEST_F(MainWindowTest, AnEditedRoutineBodyReachesTheNextSolve) {
  const struct {
    const char* typed;
    const char* edit;  // typed over line 2, the body
    Extended before;
    Extended after;
  } cases[] = {
      {"FUNCTION f(x)\nf := 2*x\nEND\ny = f(3)", "f := 3*x", 6, 9},
      {"PROCEDURE p(x : a)\na := 2*x\nEND\nCALL p(3 : y)", "a := 3*x", 6, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    main->EquationForm->SetText("");
    Editor()->setFocus();
    Type(c.typed);
    ui.boxes.clear();
    QTest::keyClick(Editor(), Qt::Key_F2);
    ASSERT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
    ASSERT_NE(Var("y"), nullptr);
    EXPECT_NEAR(static_cast<double>(Var("y")->Value), static_cast<double>(c.before), 1e-9);

    QTest::keyClick(Editor(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(Editor(), Qt::Key_Down);
    QTest::keyClick(Editor(), Qt::Key_Home);
    QTest::keyClick(Editor(), Qt::Key_End, Qt::ShiftModifier);
    Type(c.edit);
    ASSERT_EQ(Editor()->toPlainText().split('\n').value(1), QString(c.edit));
    ui.boxes.clear();
    QTest::keyClick(Editor(), Qt::Key_F2);
    ASSERT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
    EXPECT_NEAR(static_cast<double>(Var("y")->Value), static_cast<double>(c.after), 1e-9);
  }
}

TEST_F(MainWindowTest, CtrlUBringsTheSolutionBackAfterItWasClosed) {
  InstallSolutionWindow(main->MdiArea);
  Type("x = 3");
  QTest::keyClick(Editor(), Qt::Key_F2);
  TGForm* solution = WindowSlots[wsSolution];
  ASSERT_NE(solution, nullptr);
  EXPECT_TRUE(solution->isVisible());
  solution->Hide();
  QTest::keyClick(Editor(), Qt::Key_U, Qt::ControlModifier);
  EXPECT_TRUE(solution->isVisible());
  EXPECT_EQ(main->MdiArea->activeSubWindow(), solution);
}

// The window in front, after the "Calculations Completed" window is answered
// with Enter, is the Solution window, even over a maximised Equations window.
TEST_F(MainWindowTest, F2BringsTheSolutionForwardOnceTheCompletedWindowIsAnswered) {
  InstallSolutionWindow(main->MdiArea);
  InstallProgressWindow();
  main->EquationForm->showMaximized();
  Type("2*a + b + a^3 = 20\na + 3*b + exp(b/4) = 15\nalpha_1 = a*b {[m]}");
  const QString before = Editor()->toPlainText();
  QString completedTitle;
  bool continued = false;
  QTimer answer;
  answer.setInterval(20);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dlg = qobject_cast<TProgressDlg*>(QApplication::activeWindow());
    if (!dlg || dlg->Continue->isHidden()) return;
    completedTitle = dlg->windowTitle();
    // A key meant for the window behind is held back while this one waits.
    QTest::keyClick(Editor(), Qt::Key_Space);
    QTest::keyClick(dlg, Qt::Key_Return);
    continued = dlg->ContinuePressed();
  });
  answer.start();
  QTest::keyClick(Editor(), Qt::Key_F2);
  answer.stop();
  EXPECT_EQ(completedTitle, "Calculations Completed");
  EXPECT_TRUE(continued);
  EXPECT_EQ(Editor()->toPlainText(), before);
  EXPECT_TRUE(ui.boxes.empty());
  TGForm* solution = WindowSlots[wsSolution];
  ASSERT_TRUE(solution->isVisible());
  EXPECT_EQ(solution->windowTitle(), "Solution");
  // The main window has the focus back; its active child stays the result.
  EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
  testing::SettleEvents();
  EXPECT_EQ(main->MdiArea->activeSubWindow(), solution);
  EXPECT_EQ(ActiveChildForm, solution);
}

// No solution, no Solution window: neither after the count box, answered
// either way, nor after an error; the window keeps the last iteration caption.
TEST_F(MainWindowTest, ASolveThatReachesNoSolutionShowsNoSolutionWindow) {
  auto* solution = InstallSolutionWindow(main->MdiArea);
  struct Case {
    const char* model;
    int32_t answer;
    const char* box;
  } cases[] = {
      {"p + q = 7", platform::mrYes, "There is one equation and 2 variables."},
      {"p + q = 7", platform::mrNo, "There is one equation and 2 variables."},
      {"a + b = 3\na - b = 1\n2*a + b = 5", platform::mrYes, "There are 3 equations and 2 variables."},
      {"x = 1\ny = 1/(x - 1)", platform::mrOk, "division by zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    main->EquationForm->SetText(c.model);
    Editor()->setFocus();
    ui.boxes.clear();
    ui.answers = {c.answer};
    QTest::keyClick(Editor(), Qt::Key_F2);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find(c.box), std::string::npos) << ui.boxes[0].text;
    EXPECT_FALSE(Compile.SolutionAvailable);
    EXPECT_FALSE(solution->isVisible());
    EXPECT_EQ(solution->windowTitle(), "Last Iteration Values");
    EXPECT_FALSE(Session.Calculating);
  }
  // Opened by the user, the window says what its values are.
  main->Solution1Click();
  EXPECT_TRUE(solution->isVisible());
  EXPECT_EQ(solution->windowTitle(), "Last Iteration Values");
}

// A routine or unit deleted from the text goes with the next compile: a
// call of it gets the message a call of an undefined one gets, and neither
// a Solution tab nor a Formatted Equations line shows it any more.
TEST_F(MainWindowTest, DeletedRoutinesAndUnitsLeaveNothingBehind) {
  auto* solution = InstallSolutionWindow(main->MdiArea);
  auto* formatted = InstallFormattedWindow(main->MdiArea);
  Options.ShowLocalValues = true;
  auto tabs = [&] {
    main->Solution1Click();
    std::vector<std::string> texts;
    for (int k = 0; k < solution->TabControl->count(); ++k)
      texts.push_back(FromQString(solution->TabControl->tabText(k)));
    return texts;
  };
  // Header lines of the Formatted Equations window, as it paints now.
  auto headers = [&] {
    formatted->View->viewport()->grab();
    int32_t count = 0;
    for (const TFormatRec& rec : formatted->Recs)
      if (!rec.Equation && (rec.RoutineIndex != 0 || rec.UnitIndex != 0)) ++count;
    return count;
  };
  const char* const callFormat = "Missing user function or improper format for Call statement.";
  struct Case {
    const char* defined;
    const char* edited;
    const char* box;
    const char* tab;
  } cases[] = {
      {"FUNCTION g(x)\n  g := x*2\nEND\nz = g(2)", "z = g(5)", "Function g is not defined.", "g"},
      {"PROCEDURE p(a : b)\n  b := a*2\nEND\nCALL p(2 : z)", "CALL p(5 : z)", callFormat, "p"},
      {"MODULE m(a : b)\n  b = a*2\nEND\nCALL m(2 : z)", "CALL m(5 : z)", callFormat, "m"},
      {"SUBPROGRAM s(a : b)\n  b = a*2\nEND\nCALL s(2 : z)", "CALL s(5 : z)", callFormat, "s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defined);
    main->EquationForm->SetText(c.defined);
    Editor()->setFocus();
    ui.boxes.clear();
    QTest::keyClick(Editor(), Qt::Key_F2);
    ASSERT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
    ASSERT_NE(Var("z"), nullptr);
    EXPECT_EQ(Var("z")->Value, 4.0L);
    const std::vector<std::string> before = tabs();
    EXPECT_NE(std::find(before.begin(), before.end(), c.tab), before.end());
    main->FormattedEquations1Click();
    ASSERT_TRUE(formatted->isVisible());
    EXPECT_EQ(headers(), 2);

    main->EquationForm->SetText(c.edited);
    Editor()->setFocus();
    QTest::keyClick(Editor(), Qt::Key_F2);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, c.box);
    EXPECT_FALSE(Compile.SolutionAvailable);
    EXPECT_EQ(Var("z")->Value, 4.0L);
    const std::vector<std::string> failed = tabs();
    EXPECT_EQ(std::find(failed.begin(), failed.end(), c.tab), failed.end());

    main->EquationForm->SetText("z = 10");
    Editor()->setFocus();
    ui.boxes.clear();
    QTest::keyClick(Editor(), Qt::Key_F2);
    ASSERT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
    EXPECT_EQ(tabs(), std::vector<std::string>{"Main"});
    main->FormattedEquations1Click();
    EXPECT_EQ(headers(), 0);
    EXPECT_EQ(RoutineCount(), 0);
    EXPECT_EQ(Model.ProgramUnitList.size(), 1u);
  }
}

// After an edit, New Parametric Table offers only the variables of the
// equations now in the text, and a save writes neither the variables of the
// deleted equations nor the settings of a deleted Function.
TEST_F(MainWindowTest, TheTableDialogAndTheModelFileHoldOnlyTheEditedModel) {
  InstallTableMenuCommands(main.get());
  main->EquationForm->SetText(
      "FUNCTION doubled(x)\n  doubled := x*2\nEND\ndeleted_var = doubled(2)\nkept_var = 1");
  QTest::keyClick(Editor(), Qt::Key_F2);
  ASSERT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
  // The user formatted the Function's argument in the Solution window.
  ASSERT_EQ(RoutineCount(), 1);
  Routine(1)->Locals[1]->UserFormat = 1;

  main->EquationForm->SetText("kept_var = 1\nnew_var = kept_var + 1");
  Editor()->setFocus();
  QTest::keyClick(Editor(), Qt::Key_F2);
  ASSERT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
  ASSERT_NE(Var("deleted_var"), nullptr);  // kept in memory for a later edit

  QStringList offered;
  QTimer answer;
  answer.setInterval(20);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dlg = qobject_cast<TNewTableDlg*>(QApplication::activeModalWidget());
    if (!dlg) return;
    for (int k = 0; k < dlg->VarList->count(); ++k) offered << dlg->VarList->item(k)->text();
    dlg->reject();
  });
  answer.start();
  main->Item("NewParametricTable1")->trigger();
  answer.stop();
  EXPECT_EQ(offered, QStringList({"kept_var", "new_var"}));

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string name = FromQString(folder.filePath("edited.kyv"));
  ASSERT_TRUE(SaveModelFile(name, false, false, false));
  QFile file(ToQString(name));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.contains("kept_var"));
  EXPECT_TRUE(bytes.contains("new_var"));
  EXPECT_FALSE(bytes.contains("deleted_var"));
  EXPECT_FALSE(bytes.contains("doubled"));
}

// A check solves nothing: no Solution window of unset values is offered.
TEST_F(MainWindowTest, CheckOffersNoSolution) {
  InstallSolutionWindow(main->MdiArea);
  Type("u + v = 3\nu - v = 1");
  QTest::keyClick(Editor(), Qt::Key_K, Qt::ControlModifier);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_FALSE(Compile.SolutionAvailable);
  main->Idle();
  EXPECT_FALSE(main->Item("SolnWindowButton1")->isEnabled());
  EXPECT_FALSE(main->Item("Solution1")->isEnabled());
  EXPECT_FALSE(main->Item("UpdateGuessesButton1")->isEnabled());
}

// Each command whose window or dialog is not built is unavailable in the
// menu, on the tool bar and by its key; each built one is there.
TEST_F(MainWindowTest, CommandsAreAvailableExactlyWhenBuilt) {
  for (const TCommandEntry& c : CommandTable()) {
    SCOPED_TRACE(c.Name);
    QAction* item = main->Item(c.Name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->isEnabled(), c.Built);
    for (QAction* button : main->Speedbar->actions()) {
      if (button->property("kyvCommand").toString() == c.Name) {
        EXPECT_EQ(button->isEnabled(), c.Built) << button->objectName().toStdString();
      }
    }
    if (c.Built || item->shortcut().isEmpty()) continue;
    QSignalSpy triggered(item, &QAction::triggered);
    const QKeyCombination key = item->shortcut()[0];
    QTest::keyClick(Editor(), key.key(), key.keyboardModifiers());
    EXPECT_EQ(triggered.count(), 0);
  }
  // Every menu item and button has its line in the table.
  for (QAction* a : main->findChildren<QAction*>()) {
    const QString command = a->property("kyvCommand").toString();
    if (command.isEmpty()) continue;
    EXPECT_TRUE(std::any_of(CommandTable().begin(), CommandTable().end(),
                            [&](const TCommandEntry& c) { return command == c.Name; }))
        << command.toStdString();
  }
  // F4 (Min/Max) on a model without freedom refuses it and shows no result.
  auto* solution = InstallSolutionWindow(main->MdiArea);
  Type("x = 3");
  ui.answers = {platform::mrNo};
  QTest::keyClick(Editor(), Qt::Key_F4);
  EXPECT_FALSE(solution->isVisible());
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "The number of degrees of freedom is 0.  Optimization is not possible. Show Debug "
            "information?");
  ui.boxes.clear();
  // A submenu is available while any of its commands is; the context menu's
  // Variable Info is available exactly when its command is built.
  auto* newPlot = main->findChild<QMenu*>("NewPlotWindow1");
  ASSERT_NE(newPlot, nullptr);
  EXPECT_EQ(newPlot->menuAction()->isEnabled(),
            CommandBuilt("XYPlot1") || CommandBuilt("BarPlot1") || CommandBuilt("ContourPlot1"));
  Editor()->PreparePopupMenu();
  EXPECT_EQ(Editor()->VariableInfo1->isEnabled(), CommandBuilt("VariableInformation1"));
}

// Windows stay within reach: scroll bars for one beyond the edge, Cascade
// leaves each window room to work in, Ctrl+E brings back a window shrunk to
// its title bar, and a window that fills the area follows the area's size.
TEST_F(MainWindowTest, DocumentWindowsStayUsable) {
  auto* solution = InstallSolutionWindow(main->MdiArea);
  solution->Show();
  QWidget* viewport = main->MdiArea->viewport();
  const QSize area = viewport->size();
  auto usable = [](QWidget* w) { return w->width() >= 150 && w->height() >= 100; };

  solution->move(area.width() + 50, 10);
  testing::SettleEvents();
  EXPECT_TRUE(main->MdiArea->horizontalScrollBar()->isVisible());
  solution->move(0, 0);

  main->Item("Cascade1")->trigger();
  for (TGForm* w : {static_cast<TGForm*>(main->EquationForm), static_cast<TGForm*>(solution)}) {
    EXPECT_TRUE(usable(w)) << w->windowTitle().toStdString();
    EXPECT_TRUE(QRect(QPoint(0, 0), viewport->size()).contains(w->geometry().topLeft()));
  }
  EXPECT_GT(solution->y(), main->EquationForm->y());

  main->EquationForm->setGeometry(-300, viewport->height() + 40, 90, 20);
  QTest::keyClick(Editor(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(main->EquationForm->geometry(), QRect(QPoint(0, 0), viewport->size()));
  EXPECT_EQ(main->MdiArea->activeSubWindow(), main->EquationForm);

  main->EquationForm->showMinimized();
  QTest::keyClick(main.get(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_FALSE(main->EquationForm->isMinimized());
  EXPECT_TRUE(usable(main->EquationForm));

  // Hiding the tool bar gives its room to the window that fills the area.
  main->EquationForm->setGeometry(QRect(QPoint(0, 0), viewport->size()));
  solution->Hide();
  const int before = main->EquationForm->height();
  main->Speedbar->hide();
  testing::SettleEvents();
  EXPECT_GT(viewport->height(), before);
  EXPECT_EQ(main->EquationForm->geometry(), QRect(QPoint(0, 0), viewport->size()));
}

TEST_F(MainWindowTest, ACommandArrivingWhileBusyIsRefusedAndLeavesThePendingError) {
  Type("y = (x");
  Session.Calculating = true;
  Err.CalcErrorCode = kErrCancelled;
  main->Solve1Click();
  main->CheckFormat1Click();
  main->CheckUnitsClick();
  main->MinMax1Click();
  main->UncertaintyPropagation1Click();
  EXPECT_EQ(Err.CalcErrorCode, kErrCancelled);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(Session.Calculating);
  main->Idle();
  EXPECT_TRUE(Session.Calculating) << "the idle refresh must not end another command's busy state";
}

// A key works whenever its Edit item would act on the active window, not
// only after the Edit menu was opened over it: Ctrl+C in the Solution
// window, after the menu last opened over the Equations window, copies.
TEST_F(MainWindowTest, EditKeysFollowTheActiveWindowWithoutTheMenu) {
  InstallSolutionWindow(main->MdiArea);
  main->EquationForm->SetText("x = 2");
  QMenu* edit = qobject_cast<QMenu*>(main->Item("Copy1")->parent());
  ASSERT_NE(edit, nullptr);
  emit edit->aboutToShow();  // no selection: Copy is disabled here
  EXPECT_FALSE(main->Item("Copy1")->isEnabled());
  main->Solve1Click();
  main->Solution1Click();
  ASSERT_EQ(ActiveChildForm, WindowSlots[wsSolution]);
  main->Idle();
  EXPECT_TRUE(main->Item("Copy1")->isEnabled());
  EXPECT_TRUE(main->Item("CopyButton1")->isEnabled());
  QGuiApplication::clipboard()->setText("old");
  QTest::keySequence(main.get(), QKeySequence::Copy);
  EXPECT_NE(QGuiApplication::clipboard()->text().toStdString().find("x"), std::string::npos)
      << QGuiApplication::clipboard()->text().toStdString();
}

// The Arrays table a solve fills is no change to a text model's file, which
// holds its equations alone; it is one to a model file.
TEST_F(MainWindowTest, SolvingATextModelLeavesItUnchanged) {
  for (const char* name : {"/tmp/Loop.txt", "/tmp/Loop.KYV"}) {
    SCOPED_TRACE(name);
    main->EquationForm->SetText("x[1] = 2\nx[2] = x[1]*3");
    Session.ModelFileName = name;
    AppState.ModelSaved = true;
    main->Solve1Click();
    ASSERT_TRUE(Compile.SolutionAvailable);
    EXPECT_EQ(AppState.ModelSaved, std::string(name) == "/tmp/Loop.txt");
  }
}

TEST_F(MainWindowTest, EveryCalculationCommandHoldsTheBusyStateWhileItRuns) {
  // One equation in two unknowns: each command ends after its compile, with
  // its message, before any dialog.
  main->EquationForm->SetText("x = y");
  static std::vector<bool> busyInside;
  busyInside.clear();
  CompileSteps.ShowProgressWindow = [](bool show) {
    if (show) busyInside.push_back(Session.Calculating);
  };
  main->Solve1Click();
  main->MinMax1Click();
  main->UncertaintyPropagation1Click();
  EXPECT_EQ(busyInside, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(Session.Calculating);
}

TEST_F(MainWindowTest, EscapeCancelsOnlyWhileACommandRuns) {
  Type("abc");
  QTest::keyClick(Editor(), Qt::Key_Escape);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_FALSE(Err.CancelRequested);

  Session.Calculating = true;
  QTest::keyClick(Editor(), Qt::Key_Escape);
  EXPECT_EQ(Err.CalcErrorCode, kErrCancelled);
  EXPECT_TRUE(Err.CancelRequested);
  Session.Calculating = false;
}

TEST_F(MainWindowTest, EscapeDuringALongCompileEndsWithCode58AndNoBox) {
  std::string text;
  for (int i = 1; i <= 4000; ++i) text += "x" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  main->EquationForm->SetText(text);
  // The key waits in the queue until the compile lets events through.
  QCoreApplication::postEvent(Editor(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape,
                                                      Qt::NoModifier));
  QTest::keyClick(Editor(), Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(Err.CalcErrorCode, kErrCancelled);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_FALSE(Compile.EquationsCompiled);
  EXPECT_FALSE(main->Compiling->isVisible());
  EXPECT_FALSE(Session.Calculating);
}

QMenu* MenuTitled(TKYV_D& main, const QString& title) {
  for (QAction* a : main.menuBar()->actions())
    if (a->text() == title) return a->menu();
  return nullptr;
}

// A model pasted into the empty window is where undoing stops; the Edit menu
// offers Redo beside Undo, with its key, exactly when there is one to redo.
TEST_F(MainWindowTest, UndoStopsAtThePastedModelAndTheEditMenuOffersRedo) {
  QMenu* edit = MenuTitled(*main, "&Edit");
  ASSERT_NE(edit, nullptr);
  const QList<QAction*> items = edit->actions();
  const qsizetype undoAt = items.indexOf(main->Item("Undo1"));
  ASSERT_GE(undoAt, 0);
  ASSERT_LT(undoAt + 1, items.size());
  QAction* redo = items[undoAt + 1];
  EXPECT_EQ(redo, main->Item("Redo1"));
  EXPECT_EQ(redo->text(), "&Redo");
  EXPECT_EQ(redo->shortcut().toString(QKeySequence::NativeText), "Ctrl+Shift+Z");

  const QString model = "a = 1\nb = a + 1\nc = b * 2";
  QGuiApplication::clipboard()->setText(model);
  main->Item("Paste1")->trigger();
  ASSERT_EQ(Editor()->toPlainText(), model);
  QTest::keyClick(Editor(), Qt::Key_K, Qt::ControlModifier);  // Check leaves the text as it is
  ui.boxes.clear();
  main->Idle();  // the Equations window is the active one again
  Editor()->moveCursor(QTextCursor::End);
  Type("\nd = c");
  emit edit->aboutToShow();
  EXPECT_TRUE(main->Item("Undo1")->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
  // Undo as long as the menu offers it: the pasted model stays.
  for (int i = 0; i < 20 && main->Item("Undo1")->isEnabled(); ++i) {
    main->Item("Undo1")->trigger();
    emit edit->aboutToShow();
  }
  EXPECT_FALSE(main->Item("Undo1")->isEnabled());
  EXPECT_EQ(Editor()->toPlainText(), model);
  ASSERT_TRUE(redo->isEnabled());
  for (int i = 0; i < 20 && redo->isEnabled(); ++i) {
    redo->trigger();
    emit edit->aboutToShow();
  }
  EXPECT_EQ(Editor()->toPlainText(), model + "\nd = c");
  // Over another window Redo is not offered.
  ActiveChildForm = nullptr;
  emit edit->aboutToShow();
  EXPECT_FALSE(redo->isEnabled());
}

// An edit that empties the window is undone like any other: after Select
// All, Delete and a paste, Undo goes back to the model, where it stops.
TEST_F(MainWindowTest, UndoBringsBackAModelThatSelectAllAndDeleteRemoved) {
  QMenu* edit = MenuTitled(*main, "&Edit");
  ASSERT_NE(edit, nullptr);
  const QString model = "a = 1\nb = a + 1";
  QGuiApplication::clipboard()->setText(model);
  main->Item("Paste1")->trigger();
  QTest::keyClick(Editor(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(Editor(), Qt::Key_Delete);
  ASSERT_EQ(Editor()->toPlainText(), "");
  QGuiApplication::clipboard()->setText("z = 9");
  QTest::keyClick(Editor(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(Editor()->toPlainText(), "z = 9");
  emit edit->aboutToShow();
  for (int i = 0; i < 20 && main->Item("Undo1")->isEnabled(); ++i) {
    main->Item("Undo1")->trigger();
    emit edit->aboutToShow();
  }
  EXPECT_EQ(Editor()->toPlainText().toStdString(), model.toStdString());
  QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Editor()->toPlainText().toStdString(), "z = 9");
}

// Escape closes a menu opened from the bar; the next letter typed goes to the
// Equations window, not to the bar, where "c" would open the Calculate menu.
TEST_F(MainWindowTest, EscapeFromAMenuGivesTheKeysBackToTheWindow) {
  QMenuBar* bar = main->menuBar();
  for (const QString title : {"&Edit", "&Calculate"}) {
    SCOPED_TRACE(title.toStdString());
    QMenu* menu = MenuTitled(*main, title);
    ASSERT_NE(menu, nullptr);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    Editor()->setFocus();
    bar->setActiveAction(menu->menuAction());  // as a click on its title
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 1000));
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 1000));
    // The window's keys go to the editor once the events of the closing have
    // run, not to the bar.
    EXPECT_TRUE(QTest::qWaitFor([&] { return main->focusWidget() == Editor(); }, 1000))
        << (main->focusWidget() ? main->focusWidget()->metaObject()->className() : "none");
    const QString before = Editor()->toPlainText();
    QTest::keyClick(main->focusWidget(), Qt::Key_C);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(Editor()->toPlainText(), before + "c");
  }
  // Redo's key reaches the editor after such an Escape too.
  Editor()->undo();
  QTest::keyClick(main->focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(Editor()->toPlainText().endsWith("cc"));
}

TEST_F(MainWindowTest, TheKeypadDecimalKeyTypesTheUsersSeparator) {
  SetDecimalSeparator(',');
  QTest::keyClick(Editor(), Qt::Key_Period, Qt::KeypadModifier);
  SetDecimalSeparator('.');
  QTest::keyClick(Editor(), Qt::Key_Comma, Qt::KeypadModifier);
  EXPECT_EQ(Editor()->toPlainText(), ",.");
}

TEST_F(MainWindowTest, TheCaptionNamesTheModel) {
  main->Idle();
  EXPECT_EQ(main->windowTitle(), "KYV Professional Version:  (Untitled)");
  Session.ModelFileName = "/models/pump.kyv";
  main->Idle();
  EXPECT_EQ(main->windowTitle(), "KYV Professional Version:  /models/pump.kyv");
}

// The manual as printed: no line runs into the margin, and a fluid name such
// as R22_mh reads (and is found) with its underscore.
TEST_F(MainWindowTest, TheShippedManualKeepsItsLinesOnThePageAndNamesAsTyped) {
#ifndef KYV_MANUAL_BUILT
  GTEST_SKIP() << "pdflatex was not found at configure time: no manual was built";
#else
  QFile log(QStringLiteral(KYV_MANUAL_LOG));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << KYV_MANUAL_LOG;
  const QByteArray written = log.readAll();
  EXPECT_FALSE(written.contains("Overfull \\hbox")) << written.toStdString();
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext not found: scripts/setup installs poppler-utils";
  QProcess p;
  p.start(pdftotext, {QString::fromStdString(std::string(KYV_PROGRAM_DIR) + "/KYV_MANUAL.PDF"), QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(text.contains(QStringLiteral("R22_mh"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("R134a_mh")));
#endif
}

class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  void Open(const QUrl& url) { opened.push_back(url); }
};

// Help Index (F1), Using Help and KYV Manual open the manual the build lays into the program
// folder, through the desktop; without it they are disabled and a stray call only beeps.
TEST_F(MainWindowTest, HelpCommandsOpenTheShippedManual) {
#ifndef KYV_MANUAL_BUILT
  GTEST_SKIP() << "pdflatex was not found at configure time: no manual was built";
#endif
  const std::string manual = std::string(KYV_PROGRAM_DIR) + "/KYV_MANUAL.PDF";
  QFile file(ToQString(manual));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << manual;
  EXPECT_EQ(file.read(5), QByteArray("%PDF-"));
  EXPECT_GT(file.size(), 10000);

  const std::vector<std::string> commands = {"HelpIndex1", "UsingHelp1", "KYVManualAcrobat1"};
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  {
    const std::string saved = AppState.ProgramDir;
    AppState.ProgramDir = KYV_PROGRAM_DIR;
    main->EnableManualCommands();
    for (const std::string& name : commands) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(main->Item(name)->isEnabled());
      main->Item(name)->trigger();
    }
    EXPECT_TRUE(main->Item("HelpButton1")->isEnabled());
    QTest::keyClick(main.get(), Qt::Key_F1);
    AppState.ProgramDir = saved;
  }
  ASSERT_EQ(catcher.opened.size(), 4);
  for (const QUrl& url : catcher.opened) EXPECT_EQ(url, QUrl::fromLocalFile(ToQString(manual)));
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

  // A desktop with no viewer for it: the user is told, and the commands
  // that would open it again are disabled.
  {
    const std::string saved = AppState.ProgramDir;
    AppState.ProgramDir = KYV_PROGRAM_DIR;
    main->EnableManualCommands();
    main->Item("KYVManualAcrobat1")->trigger();
    AppState.ProgramDir = saved;
  }
  ASSERT_EQ(ui.boxes.size(), 1u);
  // It names the manual, which the user can still open with a program of his own.
  EXPECT_EQ(ui.boxes[0].text,
            "No program was found to display the manual; it is the file " + manual + ".");
  EXPECT_EQ(ui.boxes[0].kind, 4);
  for (const std::string& name : commands) EXPECT_FALSE(main->Item(name)->isEnabled()) << name;
  ui.boxes.clear();
  const int beeps = ui.beeps;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");

  catcher.opened.clear();
  {
    testing::TempProgramFolder empty;
    main->EnableManualCommands();
    for (const std::string& name : commands) EXPECT_FALSE(main->Item(name)->isEnabled()) << name;
    EXPECT_FALSE(main->Item("HelpButton1")->isEnabled());
    main->KYVManualAcrobat1Click();
  }
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  EXPECT_TRUE(catcher.opened.empty());
  EXPECT_EQ(ui.beeps, beeps + 1);
  EXPECT_TRUE(ui.boxes.empty());
}

// The key of a caption ("&" before it), upper-cased; null when it has none.
QChar MenuKeyOf(const QString& caption) {
  const qsizetype amp = caption.indexOf(QRegularExpression("&[^&]"));
  return amp < 0 ? QChar() : caption.at(amp + 1).toUpper();
}

// Every item of every menu has a key that no other item of its menu has, and
// an item keeps its key whichever caption the program's state gives it, so
// that Alt+O T shows and hides the Diagram tool bar alike.
TEST_F(MainWindowTest, EveryMenuItemHasItsOwnKeyWhicheverCaptionItShows) {
  const std::map<std::string, std::vector<int>> changing = {
      {"ShowDiagramToolBar", {534, 535}},
      {"MakeMacro1", {557, 558}},
      {"ShowToolBar1", {601, 602}},
      {"Copy1", {517, 520, 521, 523, 526, 527, 528, 531}},
      {"Cut1", {518, 524, 529, 532}},
      {"Paste1", {519, 525, 530, 533}},
      {"SelectAll1", {516, 522}},
  };
  const std::map<std::string, QChar> keys = {{"ShowDiagramToolBar", 'T'}, {"MakeMacro1", 'C'},
                                             {"ShowToolBar1", 'T'}, {"Copy1", 'C'},
                                             {"Cut1", 'T'}, {"Paste1", 'P'}, {"SelectAll1", 'A'}};
  for (const auto& [name, messages] : changing) {
    ASSERT_NE(main->Item(name), nullptr) << name;
    EXPECT_EQ(MenuKeyOf(main->Item(name)->text()), keys.at(name)) << name;
    for (const int message : messages)
      EXPECT_EQ(MenuKeyOf(ToQString(CatalogueText(message))), keys.at(name)) << name << " " << message;
  }
  for (std::size_t variant = 0; variant < 8; ++variant) {
    for (const auto& [name, messages] : changing)
      main->Item(name)->setText(ToQString(CatalogueText(messages[std::min(variant, messages.size() - 1)])));
    for (QMenu* menu : main->menuBar()->findChildren<QMenu*>()) {
      std::map<QChar, QString> seen;
      for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        const QChar key = MenuKeyOf(a->text());
        EXPECT_FALSE(key.isNull()) << menu->title().toStdString() << ": " << a->text().toStdString();
        if (key.isNull()) continue;
        EXPECT_FALSE(seen.count(key)) << menu->title().toStdString() << ": "
                                      << seen[key].toStdString() << " and " << a->text().toStdString();
        seen[key] = a->text();
      }
    }
  }
  // The Help item names the manual, not the program that shows it.
  EXPECT_EQ(main->Item("KYVManualAcrobat1")->text(), "KYV &Manual");
}

TEST_F(MainWindowTest, CommandsWithoutTheirSubsystemArePresentButDisabled) {
  EXPECT_TRUE(main->Item("Solve1")->isEnabled());
  EXPECT_EQ(main->Item("Solve1")->shortcut(), QKeySequence("F2"));
  EXPECT_EQ(main->Item("ChecKFormat1")->text(), "Chec&k/Format");
  // Show Tool Bar waits for a plot, as the refresh of the command states says.
  PlotCommandStates(main.get());
  EXPECT_FALSE(main->Item("ShowToolBar1")->isEnabled());
  EXPECT_TRUE(main->Item("MakeMacro1")->isEnabled());
  EXPECT_TRUE(main->Item("CreateLaTEXreport1")->isEnabled());
  EXPECT_TRUE(main->Item("Print1")->isEnabled());
  EXPECT_TRUE(main->Item("Printbutton1")->isEnabled());
}

class ExitTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    AppState.FolderWritable = true;
  }
  // Exit makes the program folder current; the folder goes with the test.
  void TearDown() override {
    std::error_code ec;
    std::filesystem::current_path(workingFolder, ec);
    MainWindowTest::TearDown();
  }
  std::filesystem::path workingFolder = std::filesystem::current_path();
  testing::TempProgramFolder folder;
};

TEST_F(ExitTest, ExitWritesTheFolderSettingsAndRecentFilesIntoAWritableProgramFolder) {
  AppState.FolderSettings = {"/data/models", "/data/lib", ""};
  Session.RecentFiles = {"/data/models/a.kyv", "/data/models/b.kyv"};
  Options.RecentFileCount = 8;
  main->Exit1Click();
  EXPECT_EQ(folder.Read("KYV.DIR"), "/data/models\n/data/lib\n\n");
  EXPECT_EQ(folder.Read("KYV.FNL"), "/data/models/a.kyv\n/data/models/b.kyv\n");
  EXPECT_TRUE(Session.ClosingDown);
  EXPECT_FALSE(main->isVisible());
}

// The main window opens where and as large as it was when the program ended,
// from the program folder's settings (not from the model).
TEST_F(ExitTest, TheNextRunOpensTheMainWindowAtItsLastSizeAndPlace) {
  main->setGeometry(40, 50, 640, 420);
  const QRect last = main->geometry();
  main->Exit1Click();
  ASSERT_FALSE(folder.Read("KYV.WIN").empty());
  Session = TSessionState{};
  TKYV_D next;
  ASSERT_NE(next.size(), last.size());
  next.RestoreWindowPlace();
  next.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
  EXPECT_EQ(next.geometry(), last);

  // Maximised stays maximised.
  next.showMaximized();
  Session = TSessionState{};
  next.Exit1Click();
  Session = TSessionState{};
  TKYV_D third;
  third.RestoreWindowPlace();
  EXPECT_TRUE(third.windowState() & Qt::WindowMaximized);
}

TEST_F(ExitTest, ExitWritesNothingIntoAReadOnlyFolderOrDuringACommandLineMacro) {
  Options.RecentFileCount = 8;
  AppState.FolderWritable = false;
  main->Exit1Click();
  EXPECT_EQ(folder.EntryCount(), 0u);

  Session = TSessionState{};
  AppState.FolderWritable = true;
  Automation.MacroRunning = true;
  TKYV_D second;
  second.Exit1Click();
  EXPECT_EQ(folder.EntryCount(), 0u);
}

TEST_F(ExitTest, CancelInTheChangeQuestionKeepsTheProgramRunning) {
  SessionHooks.CanClear = [] { return false; };
  main->close();
  EXPECT_TRUE(main->isVisible());
  EXPECT_FALSE(Session.ClosingDown);
  EXPECT_EQ(folder.EntryCount(), 0u);
}

// Plots > Curve Fit opens its dialog over the current plot, and only
// while there is one.
TEST_F(MainWindowTest, CurveFitWaitsForAPlotAndOpensOverIt) {
  main->InstallPlotCommands();
  InstallPlotMenuCommands(main.get());
  QAction* fit = main->Item("CurveFit1");
  QMenu* plots = nullptr;
  for (QObject* o : fit->associatedObjects())
    if (auto* m = qobject_cast<QMenu*>(o)) plots = m;
  ASSERT_NE(plots, nullptr);
  ASSERT_NE(ThePlotForm, nullptr);
  Plots.PlotList.clear();
  ThePlotForm->RebuildTabs(0);
  emit plots->aboutToShow();
  EXPECT_FALSE(fit->isEnabled());

  auto plot = std::make_unique<TMPR>();
  plot->PlotNumber = 1;
  TPlotCurve c;
  c.TableKind = 2, c.XName = "X", c.YName = "Y";
  c.X = {1, 2, 3}, c.Y = {2, 4, 6};
  plot->Curves.push_back(c);
  Plots.PlotList.push_back(std::move(plot));
  ThePlotForm->RebuildTabs(0);
  emit plots->aboutToShow();
  EXPECT_TRUE(fit->isEnabled());
  std::string caption;
  int curves = 0;
  ThePlotForm->RunDialog = [&](QDialog& d) {
    caption = FromQString(d.windowTitle());
    if (auto* list = d.findChild<QListWidget*>()) curves = list->count();
    return static_cast<int>(QDialog::Rejected);
  };
  fit->trigger();
  QTest::qWait(50);
  EXPECT_EQ(caption, "Curve Fit Plotted Data");
  EXPECT_EQ(curves, 1);
  ThePlotForm->RunDialog = nullptr;
  Plots.PlotList.clear();
}

// Over the plot window the Edit menu names what it copies, cuts and pastes,
// whatever a table window had it read before.
TEST_F(MainWindowTest, ThePlotWindowsEditMenuNamesPlotsItemsAndObjects) {
  main->InstallPlotCommands();
  ASSERT_NE(ThePlotForm, nullptr);
  QMenu* edit = MenuTitled(*main, "&Edit");
  ASSERT_NE(edit, nullptr);
  auto plot = std::make_unique<TMPR>();
  TPlotCurve c;
  c.TableKind = 2, c.XName = "X", c.YName = "Y";
  c.X = {1, 2}, c.Y = {2, 4};
  plot->Curves.push_back(c);
  plot->TextItems.resize(2);
  Plots.PlotList.push_back(std::move(plot));
  ThePlotForm->RebuildTabs(0);
  ThePlotForm->show();
  main->Item("Copy1")->setText(ToQString(CatalogueText(523)));
  main->Item("Cut1")->setText(ToQString(CatalogueText(524)));
  main->Item("Paste1")->setText(ToQString(CatalogueText(525)));
  ActiveChildForm = ThePlotForm;
  auto captions = [&] {
    emit edit->aboutToShow();
    return QStringList{main->Item("Copy1")->text(), main->Item("Cut1")->text(), main->Item("Paste1")->text()};
  };
  EXPECT_EQ(captions(), QStringList({"&Copy Plot", "Cu&t", "&Paste"}));
  for (auto& t : ThePlotForm->Working.Plot.TextItems) t.Selected = 1;
  EXPECT_EQ(captions(), QStringList({"&Copy Text Items", "Cu&t Text Items", "&Paste"}));
  ThePlotForm->Working.Plot.TextItems[1].Selected = 0;
  platform::ClipboardContent copied;
  copied.Blocks[platform::kClipPlotTextItems] = PlotTextItemsBlock({TPlotTextItem{}});
  platform::UI().SetClipboardContent(copied);
  EXPECT_EQ(captions(), QStringList({"&Copy Text Item", "Cu&t Text Item", "&Paste Text Item"}));
  ActiveChildForm = nullptr;
  Plots.PlotList.clear();
  ThePlotForm->RebuildTabs(0);
}

TEST_F(MainWindowTest, PlotCommandsWaitForATableAndAPlot) {
  main->InstallPlotCommands();
  InstallPlotMenuCommands(main.get());
  QMenu* plots = nullptr;
  for (QObject* o : main->Item("ModifyPlot1")->associatedObjects())
    if (auto* m = qobject_cast<QMenu*>(o)) plots = m;
  ASSERT_NE(plots, nullptr);
  auto* newPlot = main->findChild<QMenu*>("NewPlotWindow1");
  ASSERT_NE(newPlot, nullptr);
  struct State {
    bool newPlot, overlay, modify, axes, remove, overlayButton, plotWindowButton;
  };
  auto state = [&] {
    emit plots->aboutToShow();
    return State{newPlot->menuAction()->isEnabled(), main->Item("OverlayPlot1")->isEnabled(),
                 main->Item("ModifyPlot1")->isEnabled(), main->Item("ModifyAxes1")->isEnabled(),
                 main->Item("DeletePlotWindow1")->isEnabled(), main->Item("OverlayPlotButton1")->isEnabled(),
                 main->Item("PlotWindowButton")->isEnabled()};
  };
  auto expect = [](const State& s, bool newPlot, bool overlay, bool plot) {
    EXPECT_EQ(s.newPlot, newPlot);
    EXPECT_EQ(s.overlay, overlay);
    EXPECT_EQ(s.overlayButton, overlay);
    EXPECT_EQ(s.modify, plot);
    EXPECT_EQ(s.axes, plot);
    EXPECT_EQ(s.remove, plot);
    EXPECT_EQ(s.plotWindowButton, plot);
  };
  Plots.PlotList.clear();
  for (int32_t kind = tkParametric; kind <= tkIntegral; ++kind) Tables.Display(kind).Exists = false;
  SCOPED_TRACE("a new model: neither tables nor plots");
  expect(state(), false, false, false);
  {
    SCOPED_TRACE("a property plot without any table");
    Plots.PlotList.push_back(std::make_unique<TMPR>());
    expect(state(), false, false, true);
  }
  {
    SCOPED_TRACE("a Lookup table and a plot");
    Tables.Display(tkLookup).Exists = true;
    expect(state(), true, true, true);
  }
  Plots.PlotList.clear();
  Tables.Display(tkLookup).Exists = false;
}

TEST_F(MainWindowTest, WhileAMacroIsRecordedTheFileMenuOffersToCloseIt) {
  QAction* macro = main->Item("MakeMacro1");
  QAction* textbook = main->Item("LoadTextbook1");
  ASSERT_NE(main->FileMenu, nullptr);
  Automation.MacroRecording = true;
  emit main->FileMenu->aboutToShow();
  EXPECT_EQ(FromQString(macro->text()), "Close Ma&cro");
  EXPECT_FALSE(textbook->isEnabled());
  Automation.MacroRecording = false;
  emit main->FileMenu->aboutToShow();
  EXPECT_EQ(FromQString(macro->text()), "Open or Create Ma&cro");
  EXPECT_TRUE(textbook->isEnabled());
}

}  // namespace
}  // namespace kyv

#include "main_window_test.moc"
