// The program started as main starts it, offscreen: every hook the engine
// reaches the windows and the platform through is installed, the modifier
// keys held while a model is opened from the File menu, and the Solution
// window's uncertainty results.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/automation.h"
#include "app/diagram_buttons.h"
#include "app/new_problem.h"
#include "app/session.h"
#include "app/ui/constants_dialog.h"
#include "app/ui/diagram_calculate.h"
#include "app/ui/equations_window.h"
#include "app/ui/main_window.h"
#include "app/ui/model_commands.h"
#include "app/ui/small_dialogs.h"
#include "compiler/compile_driver.h"
#include "compiler/directives.h"
#include "compiler/external_procedure_calls.h"
#include "compiler/statement_reader.h"
#include "core/app_state.h"
#include "core/display_geometry.h"
#include "core/errors.h"
#include "core/file_question.h"
#include "core/options.h"
#include "core/startup_state.h"
#include "core/tab_width.h"
#include "diagram/diagram_dropdown.h"
#include "diagram/ui/diagram_extras.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/plot_button.h"
#include "files/model_file.h"
#include "hook_probes.inc"
#include "macros/macro_commands.h"
#include "macros/macro_language.h"
#include "macros/macro_word.h"
#include "macros/ui/macro_window.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "model/variable_lookup.h"
#include "model/variables.h"
#include "platform/qt/gform.h"
#include "platform/qt/plot_entry.h"
#include "plots/plot_model.h"
#include "plots/plot_undo_link.h"
#include "plots/property_plot_model.h"
#include "printing/print_engine.h"
#include "printing/ui/print_dialog.h"
#include "printing/ui/print_surface.h"
#include "report/latex_report.h"
#include "results/residual_rows.h"
#include "results/solution_layout.h"
#include "results/solution_text.h"
#include "results/ui/debug_window.h"
#include "results/ui/solution_window.h"
#include "results/ui/unit_system_dialog.h"
#include "solver/end_of_run_directives.h"
#include "solver/min_max.h"
#include "solver/property_library_call.h"
#include "solver/solve_sequence.h"
#include "solver/solve_table.h"
#include "solver/ui/uncertainty_dialogs.h"
#include "support/fake_user_interface.h"
#include "support/program_folder.h"
#include "support/program_window.h"
#include "support/qt_application.h"
#include "tables/lookup_table_files.h"
#include "tables/table_cells.h"
#include "tables/table_layout.h"
#include "tables/table_model.h"
#include "tables/ui/table_print.h"
#include "tables/ui/table_window.h"

namespace kyv {
namespace {

class ProgramStartupTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }

  // As RunProgram does before its message loop, without the splash box and
  // the automation channel.
  void SetUp() override {
    main = testing::StartProgramWindow(folder);
    ASSERT_TRUE(main);
    main->EquationForm->setGeometry(0, 0, 900, 500);
    main->EquationForm->Show();
    main->MdiArea->setActiveSubWindow(main->EquationForm);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    AppState.ModelSaved = true;
    FileDialogRunner() = [this](QWidget*, const TFileRequest& request, TFileAnswer& answer) {
      requests.push_back(request);
      if (chosen.empty()) return false;
      answer.Names = {chosen};
      return true;
    };
  }

  void TearDown() override {
    FileDialogRunner() = &RunQtFileDialog;
    main.reset();
    // The model-file hooks lead to this test's windows: none is left to the next.
    ModelFileHooks = TModelFileHooks{};
  }

  TSolutionForm& Solution() { return *static_cast<TSolutionForm*>(WindowSlots[wsSolution].data()); }

  TVariableRecord* Var(const char* name) {
    const int32_t index = FindVariableIndex(name);
    return index > 0 ? &Model.MainProgramUnit->Variable(index) : nullptr;
  }

  testing::TempProgramFolder folder;
  testing::FakeUserInterface ui;
  std::unique_ptr<TKYV_D> main;
  std::string chosen;
  std::vector<TFileRequest> requests;
};

// Every hook slot that hooks.txt lists is set once the program's windows
// have started, but for the seams the tests replace and the progress
// window's, which the program's run installs before it starts its windows
// (this test starts the windows alone). A slot added to the listing is
// asked here without a word of this test changing; one whose installer is
// gone fails.
TEST_F(ProgramStartupTest, EveryHookTheProgramReliesOnIsInstalled) {
  const std::set<std::string> setLater = {"Progress.CreateWindow"};
  TSolutionForm& solution = Solution();
  std::vector<std::string> missing, listedLater;
  for (const auto& probe : kHookProbes) {
    if (probe.Seam) continue;
    const bool later = setLater.count(probe.Name) > 0;
    if (later) listedLater.push_back(probe.Name);
    if (!later && !probe.Installed()) missing.push_back(probe.Name);
  }
  EXPECT_EQ(missing, std::vector<std::string>{});
  // Every name of the list above is still a slot of the listing.
  EXPECT_EQ(listedLater.size(), setLater.size());
  // The Solution window's commands, set on the live window.
  EXPECT_TRUE(solution.CheckUnitsCommand);
  EXPECT_TRUE(solution.ResidualsCommand);
}

// Opening from the File menu with the keys held as the platform reports
// them: Ctrl skips the check compile (and with it the report of the error in
// the text), the sections after the Diagram (the variables' uncertainties)
// and resets the table formats; Ctrl with Shift stops after the tables.
TEST_F(ProgramStartupTest, TheKeysHeldWhileOpeningFromTheFileMenuChooseWhatIsRead) {
  main->EquationForm->SetText("x = 3\ny = 2*x");
  main->CheckFormat1Click();
  ASSERT_NE(Var("y"), nullptr);
  Var("x")->Uncertainty = 0.5L;
  const std::vector<int16_t> columns = {static_cast<int16_t>(FindVariableIndex("x")),
                                        static_cast<int16_t>(FindVariableIndex("y"))};
  ASSERT_TRUE(NewTable(tkParametric, 2, 2, "Table 1", columns));
  Tables.Display(tkParametric).Shown->RowInfo.resize(2);
  Tables.Display(tkParametric).Shown->RowInfo[0].Colour = 5;
  MinMaxSetup.Maximize = true;
  main->EquationForm->SetText("x = 3\ny = 2*x\nz = (x");
  const std::string path = folder.Path("Held.KYV");
  ASSERT_TRUE(SaveModelFile(path, false, false, false));

  struct Case {
    Qt::KeyboardModifiers held;
    const char* report;  // of the check compile
    long double uncertainty;
    int16_t rowColour;
    bool maximize;
  };
  const Case cases[] = {
      {Qt::NoModifier, "This equation has unmatched parentheses.", 0.5L, 5, true},
      {Qt::ControlModifier, nullptr, EmptyValue, 0, true},
      {Qt::ControlModifier | Qt::ShiftModifier, nullptr, EmptyValue, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.held));
    NewProblem();
    AppState.ModelSaved = true;
    ui.boxes.clear();
    if (c.held & Qt::ControlModifier) QTest::keyPress(main.get(), Qt::Key_Control, Qt::ControlModifier);
    if (c.held & Qt::ShiftModifier) QTest::keyPress(main.get(), Qt::Key_Shift, c.held);
    ASSERT_EQ(QGuiApplication::queryKeyboardModifiers(), c.held);
    chosen = path;
    main->Item("Open1")->trigger();
    if (c.held & Qt::ShiftModifier) QTest::keyRelease(main.get(), Qt::Key_Shift, Qt::ControlModifier);
    if (c.held & Qt::ControlModifier) QTest::keyRelease(main.get(), Qt::Key_Control, Qt::NoModifier);
    ASSERT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);

    EXPECT_EQ(Session.ModelFileName, path);
    EXPECT_EQ(main->EquationForm->Text(), "x = 3\r\ny = 2*x\r\nz = (x");
    if (c.report) {
      ASSERT_EQ(ui.boxes.size(), 1u);
      EXPECT_EQ(ui.boxes[0].text, c.report);
    } else {
      EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
    }
    ASSERT_NE(Var("x"), nullptr);
    EXPECT_EQ(Var("x")->Uncertainty, c.uncertainty);
    const TTableEntry* table = Tables.Display(tkParametric).Shown;
    ASSERT_NE(table, nullptr);
    ASSERT_FALSE(table->RowInfo.empty());
    EXPECT_EQ(table->RowInfo[0].Colour, c.rowColour);
    EXPECT_EQ(MinMaxSetup.Maximize, c.maximize);
  }
}

// The solve asks whether the Diagram is the active window (the Arrays table
// then stays behind it) and closes the Formatted Equations window.
TEST_F(ProgramStartupTest, TheSolveStepsReachTheWindows) {
  ActiveChildForm = MainDiagramForm();
  EXPECT_TRUE(SolveSteps.DiagramIsActive());
  ActiveChildForm = main->EquationForm;
  EXPECT_FALSE(SolveSteps.DiagramIsActive());

  TGForm* formatted = WindowSlots[wsFormatted];
  ASSERT_NE(formatted, nullptr);
  formatted->Show();
  ASSERT_TRUE(formatted->isVisible());
  SolveSteps.CloseFormattedEquationsWindow();
  EXPECT_FALSE(formatted->isVisible());
}

// The Solution window's Residuals command shows the Residuals window.
TEST_F(ProgramStartupTest, TheSolutionWindowOpensTheResiduals) {
  main->EquationForm->SetText("x = 3\ny = 2*x");
  main->Solve1Click();
  ASSERT_TRUE(Compile.SolutionAvailable);
  main->Idle();
  TGForm* residuals = WindowSlots[wsResiduals];
  ASSERT_NE(residuals, nullptr);
  EXPECT_FALSE(residuals->isVisible());
  Solution().ResButtonClick();
  EXPECT_TRUE(residuals->isVisible());
}

// Check Units keeps the solution, and so the Residuals window goes on
// showing its blocks, also for an equation that calls a Function.
TEST_F(ProgramStartupTest, CheckUnitsLeavesTheResidualsOfTheSolution) {
  main->EquationForm->SetText("FUNCTION f(a)\nf := a^2\nEND\nx + y = 3\nx*y = 2\nz = f(x)\n");
  main->Solve1Click();
  ASSERT_TRUE(Compile.SolutionAvailable);
  const std::string before = ResidualsClipboardText(*Model.MainProgramUnit);
  ASSERT_NE(before.find("2 \t0.0000E+00 \t0.0000E+00 \tz=f(x)"), std::string::npos) << before;
  main->CheckUnitsClick();
  EXPECT_TRUE(Compile.SolutionAvailable);
  EXPECT_EQ(ResidualsClipboardText(*Model.MainProgramUnit), before);
}

// Each call of a Module has its own block on the Module's tab, headed by the
// call as written.
TEST_F(ProgramStartupTest, ModuleCallBlocksAreHeadedByTheirCalls) {
  const std::shared_ptr<void> restore(nullptr, [shown = Options.ShowLocalValues](void*) {
    Options.ShowLocalValues = shown;
  });
  Options.ShowLocalValues = 1;
  main->EquationForm->SetText("MODULE sq(a : b)\nb = a^2\nEND\nCALL sq(3 : y1)\nCALL sq(4:y2)\n");
  main->Solve1Click();
  ASSERT_TRUE(Compile.SolutionAvailable);
  const std::string copied = SolutionCopyText("sq", true, 1);
  EXPECT_NE(copied.find("Local variables in sq\\1  (sq(3 : y1))\r\n"), std::string::npos) << copied;
  EXPECT_NE(copied.find("Local variables in sq\\2  (sq(4:y2))\r\n"), std::string::npos) << copied;

  TSolutionForm& solution = Solution();
  solution.FormActivate();
  const auto tab = std::find_if(solution.Tabs.begin(), solution.Tabs.end(),
                                [](const TSolutionTab& t) { return t.Text == "sq"; });
  ASSERT_NE(tab, solution.Tabs.end());
  solution.TabControl->setCurrentIndex(static_cast<int>(tab - solution.Tabs.begin()));
  QImage image(600, 400, QImage::Format_RGB32);
  QPainter painter(&image);
  const TSolutionPage page = solution.DisplaySolution(painter, 100, 0, image.height(), false);
  painter.end();
  std::vector<std::string> headers;
  for (const TSolutionText& t : page.Texts)
    if (t.Text.rfind("Local variables in", 0) == 0) headers.push_back(t.Text);
  EXPECT_EQ(headers, (std::vector<std::string>{"Local variables in Module sq\\1  (sq(3 : y1))",
                                               "Local variables in Module sq\\2  (sq(4:y2))"}));
}

// New display fonts (the Preferences' OK) are measured at once.
TEST_F(ProgramStartupTest, NewDisplayFontsAreMeasured) {
  Options.DisplayFontSizeIndex = 1;  // 8 points
  CreateDisplayFonts();
  const int32_t small = DisplayState.LineHeight;
  Options.DisplayFontSizeIndex = 6;  // 24 points
  CreateDisplayFonts();
  EXPECT_GT(DisplayState.LineHeight, small);
}

// Yes to "browse for the missing file?" opens the file dialog on its name;
// the file chosen there is read and its path written into the text.
TEST_F(ProgramStartupTest, AMissingIncludeFileIsFoundThroughTheFileDialog) {
  folder.Write("found.lib", "FUNCTION twice(v)\r\ntwice := 2*v\r\nEND\r\n");
  chosen = folder.Path("found.lib");
  ui.answers.push_back(platform::mrYes);
  main->EquationForm->SetText("$INCLUDE lost.lib\nb = twice(3)");
  main->CheckFormat1Click();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].FileName, "lost.lib");
  EXPECT_EQ(requests[0].FilterIndex, 2);
  EXPECT_TRUE(requests[0].Filter.startsWith("Text files (.TXT)|*.TXT|KYV Library files (.LIB)|*.LIB|"));
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes[0].text, "File lost.lib was not found.  Do you want to browse to locate this file?");
  EXPECT_EQ(main->EquationForm->Text(), "$INCLUDE " + chosen + "\r\nb = twice(3)");
  EXPECT_NE(Var("b"), nullptr);
  EXPECT_EQ(Err.CalcErrorCode, 0);
}

// A Lookup column moved to the front takes the curves that plot it along;
// a curve of another Lookup tab keeps its numbers.
TEST_F(ProgramStartupTest, MovingALookupColumnKeepsThePlotsOnTheirColumns) {
  ASSERT_TRUE(NewTable(tkLookup, 3, 3, "Lookup 1"));
  TTableEntry* moved = Tables.Display(tkLookup).Shown;
  TTableEntry other;
  TMPR& plot = CreateMPRPtr(20);
  for (TTableEntry* source : {moved, &other}) {
    TPlotCurve curve;
    curve.TableKind = tkLookup;
    curve.SourceTable = source;
    curve.XColumn = 1;
    curve.YColumn = 3;
    curve.X = {1, 2};
    curve.Y = {3, 4};
    plot.Curves.push_back(curve);
  }
  MoveColumn(tkLookup, 3, 1);
  EXPECT_EQ(plot.Curves[0].XColumn, 2);
  EXPECT_EQ(plot.Curves[0].YColumn, 1);
  EXPECT_EQ(plot.Curves[1].XColumn, 1);
  EXPECT_EQ(plot.Curves[1].YColumn, 3);
}

// The texts drawn on the line of the variable's entry, in drawing order.
std::vector<std::string> LineTexts(const TSolutionPage& page, int32_t line) {
  std::vector<std::string> texts;
  for (const TSolutionText& t : page.Texts)
    if (t.Line == line) texts.push_back(t.Text);
  return texts;
}

TEST_F(ProgramStartupTest, UncertaintyPropagationShowsThePartialDerivatives) {
  main->EquationForm->SetText("F = k*x^2\nG = F + 1\nk = 50\nx = 0.1");
  main->CheckFormat1Click();
  ASSERT_NE(Var("k"), nullptr);
  Var("k")->Uncertainty = 2;
  Var("x")->Uncertainty = 0.001L;

  bool answered = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TUncert*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    const auto calculated = dialog->ListBox1->findItems("F", Qt::MatchExactly);
    ASSERT_EQ(calculated.size(), 1);
    dialog->ListBox1->setCurrentItem(calculated.front());
    for (const char* name : {"k", "x"}) {
      const auto measured = dialog->ListBox2->findItems(name, Qt::MatchExactly);
      ASSERT_EQ(measured.size(), 1) << name;
      measured.front()->setSelected(true);
    }
    answered = true;
    QTest::mouseClick(dialog->OK, Qt::LeftButton);
  });
  main->Item("UncertaintyPropagation1")->trigger();
  ASSERT_TRUE(answered);

  TSolutionForm& solution = Solution();
  ASSERT_TRUE(solution.isVisible());
  QImage image(solution.View->viewport()->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  const TSolutionPage page = solution.DisplaySolution(painter, 100, 0, image.height(), false);
  painter.end();

  auto lineOf = [&](const char* name) {
    for (const TSolutionText& t : page.Texts)
      if (t.Kind == TSolutionTextKind::Name && t.Text == name) return t.Line;
    return -1;
  };
  ASSERT_GE(lineOf("F"), 0);
  EXPECT_EQ(LineTexts(page, lineOf("F")), (std::vector<std::string>{"F",
                                                                    " = 0.5\u00B1"
                                                                    "0.02236 "}));
  EXPECT_EQ(LineTexts(page, lineOf("k")),
            (std::vector<std::string>{"k",
                                      " = 50\u00B1"
                                      "2 ",
                                      "d", "F", "/", "d", "k", " = 0.01 "}));
  EXPECT_EQ(LineTexts(page, lineOf("x")),
            (std::vector<std::string>{"x",
                                      " = 0.1\u00B1"
                                      "0.001 ",
                                      "d", "F", "/", "d", "x", " = 10 "}));
  EXPECT_EQ(lineOf("G"), -1) << "only the calculated and the measured variables are shown";
}

// What a user records (File > Open, F2 answered with and without a results
// file, Print Setup in landscape, Save As) plays back to the same files: the
// results file the dialog named and the model file with its landscape header.
TEST_F(ProgramStartupTest, ARecordedSessionReplaysToTheSameFilesAndHeader) {
  const std::string model = folder.Path("m.txt");
  const std::string results = folder.Path("sol.txt");
  const std::string saved = folder.Path("out.kyv");
  folder.Write("m.txt", "x = 2\ny = x^2 + 1\n");
  FileDialogRunner() = [&](QWidget*, const TFileRequest& r, TFileAnswer& a) {
    a.Names = {r.Title == "Open KYV file" ? model : r.Title == "Save As" ? saved : folder.Path("rec")};
    return true;
  };
  const TPrinterSetupRunner printer = PrinterSetupRunner();
  PrinterSetupRunner() = [](QWidget*, TPrinterChoice& c) {
    c.PrinterExists = true;
    c.Name = kPdfPrinterName;
    c.Landscape = true;
    return true;
  };
  // Runs `act` on the results-file question once the solve shows it.
  auto answer = [](std::function<void(TSaveAppendDlg&)> act) {
    QTimer::singleShot(0, [act] {
      auto* dlg = qobject_cast<TSaveAppendDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      act(*dlg);
    });
  };

  main->Item("MakeMacro1")->trigger();
  ASSERT_TRUE(MacroWindow);
  main->Item("Open1")->trigger();
  answer([](TSaveAppendDlg& dlg) { dlg.OKBtn->click(); });  // OK with no file named
  main->Item("Solve1")->trigger();
  answer([&](TSaveAppendDlg& dlg) {
    dlg.FileNameEdit->setText(QString::fromStdString(results));
    dlg.OKBtn->click();
  });
  main->Item("Solve1")->trigger();
  main->Item("PrintSetup1")->trigger();
  main->Item("SaveAs1")->trigger();
  EXPECT_EQ(MacroWindow->Lines(),
            (std::vector<std::string>{"Open " + model, "Solve", "Solve", "SaveSolution " + results,
                                      "PRINTSETUP  PRINTER='PDF file'  ORIENTATION=LANDSCAPE  COPIES=1",
                                      "SAVE " + saved}));
  const std::string recorded = folder.Read("out.kyv");
  ASSERT_GT(recorded.size(), 16u);
  EXPECT_EQ(recorded.substr(1, static_cast<unsigned char>(recorded[0])), "X6.481L");
  EXPECT_FALSE(std::filesystem::exists(results));  // recording names the file; playing writes it

  ui.answers = {platform::mrYes};  // the macro is saved as the window closes
  MacroWindow->close();
  ASSERT_FALSE(MacroWindow);
  std::filesystem::remove(saved);
  main->New1Click();
  ModelFile.Landscape = false;
  ASSERT_TRUE(SessionHooks.RunMacro);
  SessionHooks.RunMacro(folder.Path("rec.emf"), false);
  EXPECT_EQ(folder.Read("out.kyv"), recorded);
  EXPECT_NE(folder.Read("sol.txt").find("y=5"), std::string::npos) << folder.Read("sol.txt");
  PrinterSetupRunner() = printer;
}

}  // namespace
}  // namespace kyv
