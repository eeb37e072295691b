// The start-up sequence of the program and its message loop.

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "app/new_problem.h"
#include "app/session.h"
#include "app/ui/about_box.h"
#include "app/ui/automation_server.h"
#include "app/ui/command_table.h"
#include "app/ui/equations_window.h"
#include "app/ui/help_dialog.h"
#include "app/ui/main_window.h"
#include "app/ui/model_commands.h"
#include "app/ui/plot_menu_commands.h"
#include "app/ui/running_copies.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/table_menu_commands.h"
#include "app/ui/variable_info_commands.h"
#include "compiler/compile_driver.h"
#include "compiler/statement_reader.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/startup_state.h"
#include "core/text_codec.h"
#include "diagram/ui/diagram_form.h"
#include "files/model_file.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "platform/qt/dialog_caption.h"
#include "platform/qt/display_helpers.h"
#include "platform/qt/fixed_dialog.h"
#include "platform/qt/focus_style.h"
#include "platform/qt/gform.h"
#include "platform/qt/program_icon.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_user_interface.h"
#include "platform/qt/window_placement.h"
#include "plots/plot_model.h"
#include "plots/ui/plot_form.h"
#include "results/ui/debug_window.h"
#include "results/ui/format_window.h"
#include "results/ui/solution_window.h"
#include "solver/solve_sequence.h"
#include "solver/ui/min_max_dialog.h"
#include "solver/ui/progress_window.h"
#include "solver/ui/solve_table_dialog.h"
#include "tables/table_layout.h"
#include "tables/table_model.h"
#include "tables/ui/table_window.h"

namespace kyv {

namespace {

// Nobody sees this program's windows: a macro runs from the command line, or
// Qt runs on a platform without a screen (offscreen, minimal). Boxes take
// their default answers and nothing waits for a click.
bool ScreenUnwatched() {
  const QString platform = QGuiApplication::platformName();
  return Automation.MacroRunning || platform == "offscreen" || platform == "minimal";
}

// Message boxes on the desktop; with nobody to answer, each box takes its
// default answer.
class TProgramUserInterface : public QtUserInterface {
 public:
  int32_t ShowMessageBox(const std::string& text, int32_t kind, int32_t helpContext) override {
    if (ScreenUnwatched()) return platform::DefaultAnswer(kind);
    QPointer<QWidget> before = QApplication::activeWindow();
    const int32_t answer = QtUserInterface::ShowMessageBox(text, kind, helpContext);
    // Without a window manager nothing gives the focus back after a box.
    if (before && !QApplication::activeWindow()) before->activateWindow();
    return answer;
  }
};

void FatalTerminate() { FatalExit(kFatalExitCode); }

std::string LocaleLanguageName() {
  // The abbreviated language name; only its first two letters are read.
  return FromQString(QLocale::system().name().left(2).toUpper());
}

// The Arrays table's question where to save its results while a macro is recorded.
void InstallSaveAppendQuestion(QWidget* parent) {
  TableViewHooks.AskSaveAppend = [parent](const std::string& caption, std::string& fileName,
                                          bool& append) {
    TSaveAppendDlg dlg(ToQString(caption), parent);
    if (dlg.exec() != QDialog::Accepted) return false;
    fileName = PathFromQString(dlg.FileNameEdit->text().trimmed());
    append = dlg.doAppendCB->isChecked();
    return true;
  };
}

// The file dialog that finds an included file that is missing, preset with
// its name and the filter of its kind.
std::string BrowseForIncludeFile(const std::string& name, const std::string& filter,
                                 int32_t filterIndex) {
  TFileRequest request;
  request.Filter = ToQString(filter);
  request.FilterIndex = filterIndex;
  request.FileName = ToQString(name);
  TFileAnswer answer;
  if (!FileDialogRunner()(KYV_D, request, answer) || answer.Names.empty()) return {};
  return answer.Names.front();
}

// The compile-progress window follows every statement, also those a
// DUPLICATE loop expands.
void ShowCompileProgress(int32_t line) {
  if (KYV_D && KYV_D->Compiling && KYV_D->Compiling->Running) KYV_D->Compiling->Update(line);
  CheckUserBreak();
}

}  // namespace

void InstallKeyAndFontHooks() {
  StartupHooks.CtrlKeyDown = &CtrlKeyDown;
  ModelFileHooks.ShiftKeyDown = &ShiftKeyDown;
  StartupHooks.DisplayFontsChanged = [] { MeasureSystemFont(ProgramDisplayFont()); };
}

void InstallProgramWindows(TKYV_D& main) {
  main.CreateDocumentWindows();
  TSolutionForm* solution = InstallSolutionWindow(main.MdiArea);
  InstallDebugWindow(main.MdiArea);
  if (CommandBuilt("CheckUnits1"))
    solution->CheckUnitsCommand = [&main] { main.RunCommand([&main] { main.CheckUnitsClick(); }); };
  if (CommandBuilt("Residuals1"))
    solution->ResidualsCommand = [&main] {
      if (QAction* residuals = main.Item("Residuals1"); residuals && residuals->isEnabled())
        residuals->trigger();
    };
  InstallTableWindows(main.MdiArea);
  InstallSolveTableDialog();
  InstallMinMaxDialog(&main);
  InstallTableMenuCommands(&main);
  if (TFormattedForm* formatted = InstallFormattedWindow(main.MdiArea))
    formatted->ShowEquationText = [&main](int32_t start, int32_t end) {
      if (!main.EquationForm) return;
      main.EquationForm->ShowRange(start, end);
      ActiveChildForm = main.EquationForm;
      main.EquationForm->Editor->setFocus();
    };
  InstallVariableInfoCommands(main);
  main.InstallDiagramCommands();
  main.InstallPlotCommands();
  InstallPlotMenuCommands(&main);
  InstallSaveAppendQuestion(&main);
  InstallAutomationHooks();
  SolveSteps.ShowWarningsList = [&main] {
    TAddHelpDlg warnings(&main);
    warnings.SetupForWarnings();
    warnings.exec();
  };
  SolveSteps.DiagramIsActive = [] {
    return qobject_cast<TDiagramForm*>(ActiveChildForm.data()) != nullptr;
  };
  SolveSteps.CloseFormattedEquationsWindow = [] {
    if (TGForm* formatted = WindowSlots[wsFormatted]) formatted->close();
  };
  IncludeServices.BrowseForIncludeFile = &BrowseForIncludeFile;
  IncludeServices.ShowCompileProgress = &ShowCompileProgress;
  // The plot window works on a copy of its plot: it shows the records again.
  ColumnsRenumberedHook = [](int32_t kind, const std::vector<int32_t>& newNumbers) {
    RenumberCurveColumns(kind, newNumbers);
    if (ThePlotForm) ThePlotForm->RebuildTabs(Plots.CurrentPlotNumber);
  };
}

int RunProgram(int argc, char** argv) {
  TKyvApplication app(argc, argv);
  // Boxes take the name as their caption; no display name, so that window
  // captions stay exactly the program's own.
  QApplication::setApplicationName("KYV");
  QApplication::setWindowIcon(ProgramIcon());
  // The engine reads and writes numbers on its own; the C library stays neutral.
  std::setlocale(LC_NUMERIC, "C");
  std::set_terminate(FatalTerminate);

  InstallFocusMarkStyle();
  TProgramUserInterface ui;
  platform::SetUserInterface(&ui);
  InstallProgressWindow();
  InstallKeyAndFontHooks();
  // Filters run last-installed first: a dialog is widened for its caption,
  // then keeps that size, then is placed.
  InstallWindowPlacement();
  InstallFixedDialogSize();
  InstallDialogCaptionFit();

  std::vector<std::string> arguments;
  // A file name keeps the bytes the file system has it under.
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  const TCommandLine commandLine = ParseCommandLine(arguments);

  std::error_code ec;
  AppState.ProgramDir =
      std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
  AppState.LanguageName = LocaleLanguageName();
  const std::string separator = FromQString(QLocale::system().decimalPoint());
  Chars.DecimalSeparator = separator.size() == 1 ? separator[0] : '\0';
  Automation.MacroRunning = commandLine.IsMacro;
  Automation.MacroPlaying = false;
  Session.DDECommandActive = false;
  Session.HiddenMode = commandLine.Hide;
  if (commandLine.IsMacro) Session.CommandLineMacroFile = commandLine.FirstArgument;
  WatchEscapeKey();

  for (auto& slot : WindowSlots) slot = nullptr;
  TKYV_D main;
  if (!main.FormCreate()) {
    // The box has been answered (or nobody was there to see it): say on the
    // console, too, why the program stops.
    std::fprintf(stderr, "%s\n", GetMessageText(Err.CalcErrorCode).c_str());
    return 1;
  }

  TRunningCopies copies;
  if (!CountRunningInstances(commandLine, copies, nullptr, !ScreenUnwatched())) return 0;

  int status = 0;
  main.RunCommand([&] {
    InstallProgramWindows(main);
    // Another program may reach us from here on: what it asks waits for the
    // end of start-up, or, while the About box waits for its user, is
    // refused with that reason rather than left unanswered.
    Session.StartingUp = true;
    TAutomationServer* automation = StartAutomation(&main);
    if (Automation.MacroRunning || Session.HiddenMode) {
      main.showMinimized();
    } else {
      // The main window opens within the screen's work area, its title bar
      // and frame (allowed for generously) too: on a screen of 1024 x 700
      // its usual size would leave its foot, and the windows opened there,
      // below the screen's edge.
      if (const QScreen* screen = main.screen()) {
        const QSize room = screen->availableGeometry().size() - QSize(16, 40);
        if (room.isValid()) main.resize(main.size().boundedTo(room));
      }
      main.show();
    }

    const bool watched = !Automation.MacroRunning && !Session.HiddenMode;
    const bool waitForUser = watched && !ScreenUnwatched();
    {
      TAboutBox splash(&main);
      if (watched) {
        splash.show();
        splash.raise();
      }
      splash.ReadExternals();
      main.UserLibraryLoaded();
      if (waitForUser) splash.WaitEvent();
      const std::string textbook = splash.FormDestroy(waitForUser);
      if (!textbook.empty()) main.TextbookChosen(textbook);
    }

    NewProblem();
    main.SetHelpFile();
    TEquationForm* equations = main.EquationForm;
    equations->Editor->ResetEditor();
    if (!Automation.MacroRunning) {
      equations->setGeometry(0, 0, main.MdiArea->viewport()->width(),
                             main.MdiArea->viewport()->height());
      equations->Show();
      main.MdiArea->setActiveSubWindow(equations);
      equations->Editor->setFocus();
      equations->Editor->SetSelection(0, 0);
      equations->raise();
      main.raise();
      main.activateWindow();
    }
    AppState.ModelSaved = true;

    // A model opens as File > Open opens it, its check compile included;
    // without one the first compile checks the empty model.
    bool opened = false;
    if (!Automation.MacroRunning && NamesModelFile(commandLine) && !Session.HiddenMode) {
      main.OpenFileName(commandLine.FirstArgument);
      opened = true;
    }
    if (!NamesModelFile(commandLine) && !ShiftKeyDown() && !EscapeKeyDown()) {
      const std::string hello =
          FindFileNoCase((std::filesystem::path(AppState.ProgramDir) / kHelloModelFile).string());
      if (!hello.empty()) {
        main.OpenFileName(hello);
        opened = true;
      }
    }

    if (!opened && !CtrlKeyDown()) {
      TBusyScope busy;
      if (busy.Acquired()) {
        ClearError();
        Compile.CheckOnlyCompile = true;
        CheckEquations(true);
        Compile.CheckOnlyCompile = false;
      }
    }
    if (ActiveChildForm == equations) equations->Editor->setFocus();
    Session.StartingUp = false;
    if (automation) automation->StartupEnded();

    if (Automation.MacroRunning) {
      if (SessionHooks.RunMacro) {
        SessionHooks.RunMacro(Session.CommandLineMacroFile, true);
      } else {
        // Macros cannot be run yet: the run ends without pretending it succeeded.
        status = 1;
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(1); });
      }
    }
    equations->Editor->document()->clearUndoRedoStacks();
  });
  const int result = app.exec();
  return status != 0 ? status : result;
}

}  // namespace kyv
