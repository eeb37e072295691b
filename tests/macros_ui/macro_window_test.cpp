// The Macro window in the whole main window, offscreen: recording the
// commands' lines, playing them back, an error shown at its line, and the
// question when the modified window closes.

#include "macros/ui/macro_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/engine_hooks.h"
#include "app/session.h"
#include "app/ui/equations_window.h"
#include "app/ui/macro_host.h"
#include "app/ui/main_window.h"
#include "app/ui/model_commands.h"
#include "app/ui/table_menu_commands.h"
#include "compiler/compile_fixture.h"
#include "core/app_state.h"
#include "core/builtin_functions.h"
#include "core/defaults_file.h"
#include "core/stop_criteria.h"
#include "core/string_values.h"
#include "core/unit_system.h"
#include "macros/macro_language.h"
#include "platform/qt/qt_text.h"
#include "results/ui/unit_system_dialog.h"
#include "solver/min_max.h"
#include "solver/solve_sequence.h"
#include "solver/solver_services.h"
#include "solver/ui/min_max_dialog.h"
#include "solver/ui/tolerances_dialog.h"
#include "support/macro_program_run.h"
#include "support/program_folder.h"
#include "support/qt_application.h"
#include "tables/lookup_table_files.h"
#include "tables/table_model.h"
#include "tables/ui/table_window.h"

namespace kyv {
namespace {

// Runs `act` on the modal dialog of type D once it is open.
template <class D, class F>
void WhenOpen(F act) {
  QTimer::singleShot(0, [act] {
    auto* dlg = qobject_cast<D*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    act(*dlg);
  });
}

class MacroWindowTest : public testing::CompileTest {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
  void SetUp() override {
    testing::CompileTest::SetUp();
    SetStockDefaults();
    UnitSystem = TUnitSystem{};
    StopCriteria = TStopCriteria{};
    Session = TSessionState{};
    if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
    SolveSteps = TSolveSteps{};
    InstallEngineHooks();
    dir = std::filesystem::temp_directory_path() / ("kyv_macro_window_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    FileDialogRunner() = [this](QWidget*, const TFileRequest& r, TFileAnswer& a) {
      asked = r;
      a.Names = {(dir / "rec").string()};
      return true;
    };
    main = std::make_unique<TKYV_D>();
    main->CreateDocumentWindows();
    main->resize(900, 600);
    main->show();
    InstallMacroHost();
    MacroRunHooks.LogFolders = {dir.string()};
    ui.now += 5000;
  }
  void TearDown() override {
    MinMaxHooks = TMinMaxHooks{};
    if (MacroWindow) delete MacroWindow.data();
    main.reset();
    FileDialogRunner() = &RunQtFileDialog;
    MacroHost = nullptr;
    MacroRun = TMacroRunState{};
    MacroRunHooks = TMacroRunHooks{};
    SolveSteps = TSolveSteps{};
    UnitSystem = TUnitSystem{};
    StopCriteria = TStopCriteria{};
    Session = TSessionState{};
    std::filesystem::remove_all(dir);
    testing::CompileTest::TearDown();
  }

  std::vector<std::string> Lines() const { return MacroWindow ? MacroWindow->Lines() : std::vector<std::string>{}; }

  std::filesystem::path dir;
  TFileRequest asked;
  std::unique_ptr<TKYV_D> main;
};

TEST_F(MacroWindowTest, RecordsTheCommandsAndPlaysThemBackWithoutRecording) {
  ASSERT_TRUE(main->Item("MakeMacro1")->isEnabled());
  main->Item("MakeMacro1")->trigger();
  ASSERT_TRUE(MacroWindow);
  EXPECT_EQ(asked.Title, "Enter filename of new or existing macro file");
  const std::string file = (dir / "rec.emf").string();
  EXPECT_EQ(MacroRun.FileName, file);
  EXPECT_EQ(MacroWindow->windowTitle().toStdString(), "Building Macro Command List in " + file);
  EXPECT_EQ(MacroWindow->Tag(), 99);
  EXPECT_TRUE(Automation.MacroRecording);

  WhenOpen<TUnitSysDlg>([](TUnitSysDlg& dlg) {
    QTest::mouseClick(dlg.EngButton, Qt::LeftButton, {}, QPoint(6, dlg.EngButton->height() / 2));
    dlg.OKBtn->click();
  });
  main->Item("UnitSystem1")->trigger();
  WhenOpen<TStopCritDlg>([](TStopCritDlg& dlg) {
    dlg.Iters->setText("400");
    dlg.Elapsed->setText("30");
    dlg.OKBtn->click();
  });
  main->Item("StopCriteria1")->trigger();
  main->EquationForm->SetText("x = 2");
  // The question for a results file after the solve is cancelled.
  QTimer::singleShot(0, [] {
    if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dlg->reject();
  });
  main->Item("Solve1")->trigger();

  const std::vector<std::string> recorded = Lines();
  ASSERT_EQ(recorded.size(), 3u) << MacroWindow->MacroMemo->toPlainText().toStdString();
  EXPECT_EQ(recorded[0].rfind("UNITS ", 0), 0u) << recorded[0];
  EXPECT_EQ(recorded[1].rfind("StopCrit  It=400  Time=30  Res=", 0), 0u) << recorded[1];
  EXPECT_EQ(recorded[2], "Solve");

  // A new model: the lines bring the settings back and add no line.
  UnitSystem = TUnitSystem{};
  StopCriteria = TStopCriteria{};
  main->EquationForm->SetText("y = 3");
  MacroWindow->PlayB->click();
  EXPECT_EQ(UnitSystem.English, 1);
  EXPECT_EQ(StopCriteria.MaxIterations, 400);
  EXPECT_EQ(StopCriteria.MaxTimeSeconds, 30);
  EXPECT_EQ(Lines().size(), 3u);
  EXPECT_EQ(Var("y") ? Var("y")->Value : 0, 3);
  EXPECT_TRUE(Automation.MacroRecording);
  EXPECT_FALSE(Session.Calculating);
}

// The Macro window docks under the Equations window and shortens it; the
// model itself is untouched, so it stays saved and keeps its comment colours.
TEST_F(MacroWindowTest, OpeningTheWindowOverASavedModelLeavesItSaved) {
  main->EquationForm->setGeometry(0, 0, 800, 560);
  main->EquationForm->Show();
  main->EquationForm->SetText("P = 8 {[MPa]}\nx = P*2");
  QApplication::processEvents();
  AppState.ModelSaved = true;
  const TCharLook comment = main->EquationForm->Editor->Looks().At(7);
  main->Item("MakeMacro1")->trigger();
  ASSERT_TRUE(MacroWindow);
  QApplication::processEvents();
  EXPECT_LT(main->EquationForm->geometry().bottom(), MacroWindow->geometry().top());
  EXPECT_TRUE(AppState.ModelSaved);
  EXPECT_TRUE(main->EquationForm->Editor->Looks().At(7) == comment);
}

// Over a maximised Equations window the Macro window comes up maximised with
// its caption, keeps its dock for when it is restored, and the Windows menu
// brings it back from behind the Equations window.
TEST_F(MacroWindowTest, OverAMaximisedWindowItIsMaximisedAndTheWindowsMenuReachesIt) {
  main->EquationForm->Show();
  main->EquationForm->showMaximized();
  QApplication::processEvents();
  main->Idle();
  EXPECT_FALSE(main->Item("MacroWindow1")->isEnabled());
  main->Item("MakeMacro1")->trigger();
  ASSERT_TRUE(MacroWindow);
  QApplication::processEvents();
  const QSize area = main->MdiArea->viewport()->size();
  EXPECT_TRUE(MacroWindow->isMaximized());
  EXPECT_EQ(MacroWindow->size(), area);
  EXPECT_TRUE(main->windowTitle().contains(MacroWindow->windowTitle())) << main->windowTitle().toStdString();
  MacroWindow->showNormal();
  QApplication::processEvents();
  EXPECT_EQ(MacroWindow->geometry().bottom(), area.height() - 1);
  EXPECT_LT(MacroWindow->height(), area.height() / 2);

  main->Equations1Click();
  main->EquationForm->showMaximized();
  QApplication::processEvents();
  ASSERT_NE(main->MdiArea->activeSubWindow(), MacroWindow.data());
  main->Idle();
  ASSERT_TRUE(main->Item("MacroWindow1")->isEnabled());
  main->Item("MacroWindow1")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(main->MdiArea->activeSubWindow(), MacroWindow.data());
  EXPECT_TRUE(MacroWindow->isMaximized());
  EXPECT_EQ(MacroWindow->size(), area);
}

TEST_F(MacroWindowTest, AnUnrecognisedLineIsSelectedAndShown) {
  main->Item("MakeMacro1")->trigger();
  ASSERT_TRUE(MacroWindow);
  MacroWindow->MacroMemo->setPlainText("STOPCRIT IT=250\nFOO BAR\nSTOPCRIT IT=99\n");
  ui.boxes.clear();
  MacroWindow->PlayB->click();
  EXPECT_EQ(StopCriteria.MaxIterations, 250);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes.back().text, "Unrecognized command: FOO BAR.");
  EXPECT_EQ(MacroWindow->MacroMemo->textCursor().selectedText().toStdString(), "FOO BAR");
  std::ifstream in(dir / kMacroLogName);
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_NE(log.str().find("*** Error *** Unrecognized command: FOO BAR.\nStopping at: "), std::string::npos)
      << log.str();
}

TEST_F(MacroWindowTest, ClosingTheModifiedWindowAsksToSaveIt) {
  main->Item("MakeMacro1")->trigger();
  ASSERT_TRUE(MacroWindow);
  const std::string file = (dir / "rec.emf").string();
  MacroWindow->AppendLine("SOLVE");
  ui.boxes.clear();
  ui.answers = {platform::mrYes};
  MacroWindow->close();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Save macro in file " + file + "?");
  EXPECT_FALSE(MacroWindow);
  EXPECT_FALSE(Automation.MacroRecording);
  std::ifstream in(file, std::ios::binary);
  std::stringstream saved;
  saved << in.rdbuf();
  EXPECT_EQ(saved.str(), "SOLVE\r\n");

  // Opened again, the file's lines are back; the menu command closes it, and
  // an unchanged window asks nothing.
  main->Item("MakeMacro1")->trigger();
  ASSERT_TRUE(MacroWindow);
  EXPECT_EQ(Lines(), std::vector<std::string>{"SOLVE"});
  ui.boxes.clear();
  main->Item("MakeMacro1")->trigger();
  EXPECT_FALSE(MacroWindow);
  EXPECT_TRUE(ui.boxes.empty());
}

// The dialog that opens a macro starts where the model is when no macro
// folder is set; Ctrl+S in the Macro window saves the macro being edited,
// not the model, and writes no SAVE line into it.
TEST_F(MacroWindowTest, SaveInTheMacroWindowSavesTheMacro) {
  AppState.FolderSettings = {"", "", ""};
  const std::string model = (dir / "model.kyv").string();
  Session.ModelFileName = model;
  main->Item("MakeMacro1")->trigger();
  ASSERT_TRUE(MacroWindow);
  EXPECT_EQ(asked.Folder, QString::fromStdString(dir.string()));
  MacroWindow->AppendLine("SOLVE");
  main->MdiArea->setActiveSubWindow(MacroWindow);
  main->Idle();
  main->Item("Save1")->trigger();
  std::ifstream in((dir / "rec.emf").string(), std::ios::binary);
  std::stringstream saved;
  saved << in.rdbuf();
  EXPECT_EQ(saved.str(), "SOLVE\r\n");
  EXPECT_EQ(Lines(), std::vector<std::string>{"SOLVE"});
  EXPECT_FALSE(std::filesystem::exists(model));
  // Saved, the window asks nothing when it closes.
  ui.boxes.clear();
  MacroWindow->close();
  EXPECT_TRUE(ui.boxes.empty());
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Cells typed in the Lookup window are recorded in a form the player reads
// whole: played by the program with nobody at the screen, the macro gives
// the table the window holds, text for text.
TEST_F(MacroWindowTest, TypedCellsOfAnyTextPlayBackWhole) {
  const std::filesystem::path names = dir / "names.txt";
  std::ofstream(names, std::ios::binary) << "3 -2\r\nF3 Flow [kg/s]\r\nS0 Name\r\n"
                                            "1.5\t'a'\t\r\n2.5\t'b'\t\r\n3.5\t'c'\t\r\n";
  InstallTableWindows(main->MdiArea);
  struct TablesGo {
    ~TablesGo() { DisposeTableWindows(); }
  } tablesGo;
  main->Item("MakeMacro1")->trigger();
  ASSERT_TRUE(MacroWindow);
  FileDialogRunner() = [&](QWidget*, const TFileRequest&, TFileAnswer& a) {
    a.Names = {names.string()};
    return true;
  };
  OpenLookupTableCommand(main.get());
  auto* form = qobject_cast<TTableForm*>(WindowSlots[wsLookup].data());
  ASSERT_NE(form, nullptr);
  const std::string texts[] = {"he said hi, a;b", "it's 'q' // x = 1", std::string(260, 'w')};
  for (int32_t row = 1; row <= 3; ++row) {
    form->SelectCell(2, row);
    QTest::keyClick(form->Grid, Qt::Key_F2);
    ASSERT_TRUE(form->Editing());
    form->CellEditor->clear();
    QTest::keyClicks(form->CellEditor, ToQString(texts[row - 1]));
    QTest::keyClick(form->CellEditor, Qt::Key_Return);
  }
  ASSERT_TRUE(form->CommitEdit());
  const std::vector<std::string> recorded = Lines();
  ASSERT_EQ(recorded.size(), 4u) << MacroWindow->MacroMemo->toPlainText().toStdString();
  EXPECT_EQ(recorded[0], "OpenLookup " + names.string());
  EXPECT_EQ(recorded[1], "Lookup['names',1,2]='he said hi, a;b'");
  const TTableColumn& typed = *Tables.Display(tkLookup).Shown->Columns[1];
  for (int32_t row = 1; row <= 3; ++row)
    EXPECT_EQ(WholeStringValue(static_cast<int32_t>(typed.Values[row - 1])), texts[row - 1]);
  const std::string window = (dir / "window.txt").string();
  ASSERT_TRUE(SaveLookupTableFile(window));

  testing::MacroProgramFolder folder;
  std::string macro;
  for (const std::string& line : recorded) macro += line + "\r\n";
  folder.Write("run.emf", macro + "SAVELOOK 'names' played.txt\r\n");
  const testing::TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_EQ(folder.Read("played.txt"), FileBytes(window));
}

// A macro file an editor wrote in UTF-8 shows its characters in the window.
TEST_F(MacroWindowTest, AUtf8MacroFileIsShownDecoded) {
  std::ofstream(dir / "rec.emf", std::ios::binary) << "\xEF\xBB\xBF; M\xC3\xBCller\r\nSOLVE\r\n";
  main->Item("MakeMacro1")->trigger();
  ASSERT_TRUE(MacroWindow);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"; M\xC3\xBCller", "SOLVE"}));
  EXPECT_EQ(MacroWindow->MacroMemo->toPlainText(), QString::fromUtf8("; M\xC3\xBCller\nSOLVE\n"));
}

// A save that the disk cannot take keeps the old macro whole and says so.
TEST_F(MacroWindowTest, ASaveThatFailsKeepsTheOldMacroAndShowsTheMessage) {
  const std::string file = (dir / "rec.emf").string();
  const std::string old = "OPEN m.txt\r\nSOLVE\r\nSAVESOL sol.txt\r\nSAVE out.kyv\r\nCHECK\r\n";
  std::ofstream(file, std::ios::binary) << old;
  main->Item("MakeMacro1")->trigger();
  ASSERT_TRUE(MacroWindow);
  ASSERT_EQ(Lines().size(), 5u);
  for (int i = 0; i < 1000; ++i) MacroWindow->AppendLine("SOLVE");
  ui.boxes.clear();
  ui.answers = {platform::mrYes};
  {
    testing::FileSizeLimit limit(4096);
    MacroWindow->close();
  }
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[1].text, "The macro could not be saved in " + file + ".");
  std::ifstream in(file, std::ios::binary);
  std::stringstream saved;
  saved << in.rdbuf();
  EXPECT_EQ(saved.str(), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// Play is one command: refused while another holds the busy state, and the
// Edit commands act on the lines while the window is the active one.
TEST_F(MacroWindowTest, PlayWaitsForTheBusyStateAndEditActsOnTheLines) {
  main->Item("MakeMacro1")->trigger();
  ASSERT_TRUE(MacroWindow);
  MacroWindow->MacroMemo->setPlainText("STOPCRIT IT=5\n");
  Session.Calculating = true;
  MacroWindow->PlayB->click();
  EXPECT_EQ(StopCriteria.MaxIterations, TStopCriteria{}.MaxIterations);
  Session.Calculating = false;
  MacroWindow->PlayB->click();
  EXPECT_EQ(StopCriteria.MaxIterations, 5);

  main->MdiArea->setActiveSubWindow(MacroWindow);
  QApplication::processEvents();
  main->Item("SelectAll1")->trigger();
  EXPECT_EQ(MacroWindow->MacroMemo->textCursor().selectedText().toStdString(), "STOPCRIT IT=5\u2029");
}

// A Solve that cannot solve stops Play as it stops a macro file, whatever
// the user answered to the offer of the Debug window: its line is selected,
// the counts are logged, and the lines after it do not run.
TEST_F(MacroWindowTest, ASolveWhoseCountsDifferStopsPlayAtItsLine) {
  main->Item("MakeMacro1")->trigger();
  ASSERT_TRUE(MacroWindow);
  const struct {
    const char* model;
    const char* lines;
    const char* stopping;
    std::string error;
  } cases[] = {
      {"x + y = 3", "SOLVE\nSTOPCRIT IT=99\n", "SOLVE",
       "There is one equation and 2 variables.  The problem is underspecified and cannot be solved."},
      {"x + y = 3\nx - y = 1\nx*y = 2", "SOLVE\nSTOPCRIT IT=99\n", "SOLVE",
       "There are 3 equations and 2 variables.  The problem is overspecified and cannot be solved."},
      {"x + y = 3", "NEWTABLE 'T' Runs=2 z\nSOLVETABLE 'T'\nSTOPCRIT IT=99\n", "SOLVETABLE 'T'",
       "Error in Run 1: There is one equation and 2 variables.  The problem is underspecified and "
       "cannot be solved."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    StopCriteria = TStopCriteria{};
    main->EquationForm->SetText(c.model);
    MacroWindow->MacroMemo->setPlainText(c.lines);
    ui.boxes.clear();
    ui.answers = {platform::mrNo};
    MacroWindow->PlayB->click();
    EXPECT_EQ(StopCriteria.MaxIterations, TStopCriteria{}.MaxIterations);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, c.error + " Show Debug information?");
    EXPECT_EQ(ui.boxes[1].text, c.error);
    EXPECT_EQ(MacroWindow->MacroMemo->textCursor().selectedText().toStdString(), c.stopping);
    std::ifstream in(dir / kMacroLogName);
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("*** Error *** " + c.error + "\nStopping at: "), std::string::npos)
        << log.str();
  }
}

// Min/Max is recorded as soon as its dialog is answered: the results
// questions that follow the optimisation cannot lose it, whatever they get.
TEST_F(MacroWindowTest, AMinMaxIsRecordedWhenItsDialogIsAnswered) {
  InstallMinMaxDialog(main.get());
  main->EquationForm->SetText("y = (x - 3)^2 + 1");
  main->CheckFormat1Click();
  Var("x")->Lower = 0;
  Var("x")->Upper = 10;
  main->Item("MakeMacro1")->trigger();
  ASSERT_TRUE(MacroWindow);
  const auto choose = [](QListWidget* list, const char* name) {
    const auto found = list->findItems(QString::fromLatin1(name), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
  };
  WhenOpen<TMinMaxDlg>([&choose](TMinMaxDlg& dlg) {
    choose(dlg.ListBox1, "y");
    choose(dlg.ListBox2, "x");
    dlg.OKBtn->click();
  });
  main->Item("MinMax1")->trigger();
  EXPECT_NEAR(Var("x")->Value, 3, 1E-3);
  EXPECT_EQ(Lines(), std::vector<std::string>{"MINIMIZE y x"});

  // Played on a changed model the line optimises again, without its dialog
  // or question, and records nothing.
  main->EquationForm->SetText("y = (x - 5)^2 + 1");
  MacroWindow->PlayB->click();
  EXPECT_NEAR(Var("x")->Value, 5, 1E-3);
  EXPECT_EQ(Lines(), std::vector<std::string>{"MINIMIZE y x"});
}

TEST_F(MacroWindowTest, ExitOffersToSaveTheRecordedMacro) {
  main->Item("MakeMacro1")->trigger();
  ASSERT_TRUE(MacroWindow);
  MacroWindow->AppendLine("NEW");
  ui.boxes.clear();
  ui.answers = {platform::mrYes};
  main->Exit1Click();
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes[0].text, "Save macro in file " + (dir / "rec.emf").string() + "?");
  EXPECT_TRUE(std::filesystem::exists(dir / "rec.emf"));
}

// Cancel in the question on quitting keeps the program, the window and its
// lines; answered No the next time, the program ends.
TEST_F(MacroWindowTest, CancelInTheSaveMacroQuestionOnExitKeepsTheProgramRunning) {
  main->Item("MakeMacro1")->trigger();
  ASSERT_TRUE(MacroWindow);
  MacroWindow->AppendLine("SOLVE");
  ui.boxes.clear();
  ui.answers = {platform::mrCancel};
  main->Exit1Click();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Save macro in file " + (dir / "rec.emf").string() + "?");
  EXPECT_EQ(ui.boxes[0].kind, 8) << "Yes, No and Cancel";
  EXPECT_FALSE(Session.ClosingDown);
  ASSERT_TRUE(MacroWindow);
  EXPECT_EQ(Lines(), std::vector<std::string>{"SOLVE"});
  EXPECT_TRUE(Automation.MacroRecording);

  ui.boxes.clear();
  ui.answers = {platform::mrNo};
  main->Exit1Click();
  EXPECT_EQ(ui.boxes.size(), 1u) << "asked once";
  EXPECT_TRUE(Session.ClosingDown);
  EXPECT_FALSE(std::filesystem::exists(dir / "rec.emf"));
}

}  // namespace
}  // namespace kyv

