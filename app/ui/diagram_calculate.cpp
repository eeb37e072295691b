// The Diagram's buttons in the running program: the Calculate button's
// actions and set-up, Save and Load inputs, the drop-down recalculation, and
// the tool buttons that show and hide them.
#include "app/ui/diagram_calculate.h"

#include <QAction>
#include <QCollator>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>

#include "app/diagram_buttons.h"
#include "app/session.h"
#include "app/ui/help_dialog.h"
#include "app/ui/main_window.h"
#include "core/app_state.h"
#include "core/errors.h"
#include "core/files.h"
#include "diagram/diagram_buttons.h"
#include "diagram/diagram_dropdown.h"
#include "diagram/diagram_input.h"
#include "diagram/ui/button_dialogs.h"
#include "diagram/ui/diagram_extras.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/hot_area_form.h"
#include "diagram/ui/plot_button.h"
#include "model/compile_state.h"
#include "model/solve_state.h"
#include "platform/qt/display_helpers.h"
#include "platform/qt/plot_entry.h"
#include "platform/qt/qt_text.h"
#include "plots/ui/plot_form.h"
#include "results/var_info_file.h"
#include "solver/progress.h"
#include "solver/solver_services.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"
#include "tables/ui/table_window.h"

namespace kyv {

// Ties the buttons of the Diagram windows to the commands of the running program.
// InstallDiagramButtons fills the shared hook structures with lambdas and then calls
// InstallWindowButtons, which equips a single window and serves hot-area windows as well. A window
// that has a ChildWindowState keeps its Calculate settings there; otherwise they live in
// DiagramButtonSettings and Diagram.CalcButton, and set-up, running and drawing all follow that
// split. The lambdas hold the main window and the form by reference, so both must live as long as
// the hooks can be called.
TDiagramInputsFiles DiagramInputsFiles;

namespace {

void RepaintAllDiagrams() {
  if (TDiagramForm* main = MainDiagramForm()) main->Relayout();
  // Hot areas are numbered from 1, so area k lies at index k - 1 of the list. An area whose window
  // has not been created gives null and is passed over.
  for (std::size_t k = 1; k <= Diagram.HotAreas.size(); ++k)
    if (TDiagramForm* child = HotAreaWindow(static_cast<int32_t>(k))) child->Relayout();
}

// The Skip confirmations flag holds only while the button's command runs.
struct TSkipScope {
  // The destructor clears the flag on every way out, early returns and exceptions included. It
  // sets false rather than the earlier value, so an inner scope would end the effect of an outer
  // one.
  explicit TSkipScope(bool skip) { SkipConfirmations = skip; }
  ~TSkipScope() { SkipConfirmations = false; }
};

int32_t ParametricTableCount() {
  // -1 tells that there is no Parametric window, as distinct from 0 for a window without tables.
  if (!WindowSlots[wsParametric]) return -1;
  return static_cast<int32_t>(Tables.List(tkParametric).size());
}

void RunTableFromDiagram(int32_t tab, bool optimise) {
  ClearError();
  // A cancel request or error left by an earlier run must not count against this one, so both are
  // cleared before the table is touched.
  Err.CancelRequested = false;
  if (!TabControl1Change(tkParametric, tab)) return;
  // Cell edits still being typed are taken before the solve; if they are refused, nothing is run
  // and no solver flag has been changed yet.
  if (!CommitTableEdits()) return;
  if (TGForm* formatted = WindowSlots[wsFormatted]) formatted->close();
  const bool usedDiagram = Solver.UseDiagramInput;
  // A plain table run takes the Diagram's inputs for its duration and then gets the earlier
  // setting back. A min/max run leaves the setting alone, so both the change and the restoring
  // depend on the same test.
  if (!optimise) Solver.UseDiagramInput = true;
  Solver.MinMaxMode = optimise;
  SolveTable();
  // Output values are remembered only after a run without an error that left a solution.
  if (Err.CalcErrorCode <= 0 && Compile.SolutionAvailable) RememberOutputValues();
  if (!optimise) Solver.UseDiagramInput = usedDiagram;
  RepaintParametricGrid();
}

// The Calculate button's action, skip flag and table of the window.
TCalcButtonSettings CalcActionOf(const TDiagramForm& form) {
  if (const TChildWindowState* child = ChildWindowState(form.WindowNumber))
    return {child->Calc.Action, child->Calc.SkipConfirmations, child->Calc.TableNumber};
  const TDiagramButtonSettings& s = DiagramButtonSettings;
  return {s.CalcAction, s.CalcSkipConfirmations, s.CalcTableNumber};
}

void CalculateClick(TKYV_D& main, TDiagramForm& form) {
  const TCalcButtonSettings action = CalcActionOf(form);
  TCalcCommands commands;
  // The skip flag is copied into the lambda, and the scope inside it limits the flag to this one
  // command.
  commands.Solve = [&main, skipping = action.SkipConfirmations] {
    TSkipScope skip(skipping);
    main.Solve1Click();
  };
  commands.MinMax = [&main, skipping = action.SkipConfirmations] {
    TSkipScope skip(skipping);
    main.MinMax1Click();
  };
  commands.SolveTableMenu = [&main] { main.SolveTable1Click(); };
  commands.MinMaxTableMenu = [&main] { main.MinMaxTable1Click(); };
  commands.TableCount = ParametricTableCount;
  commands.RunTable = [](int32_t tab, bool optimise) {
    // A table run started from the button skips confirmations whatever the button's own setting
    // is.
    TSkipScope skip(true);
    RunTableFromDiagram(tab, optimise);
  };
  // A value still being typed in the main window is committed first, even when the click came from
  // a child window; if it is refused, the calculation does not start.
  if (TDiagramForm* input = MainDiagramForm(); input && !input->UnloadHide()) return;
  // Noted before the run, because a result window coming to the front can change the state of this
  // one.
  const bool maximised = form.isMaximized();
  RunCalcButton(action, commands);
  // The window the user calculates from comes to the front as it was: a
  // mere raise over a maximised result window would leave it restored.
  if (form.mdiArea()) form.mdiArea()->setActiveSubWindow(&form);
  if (maximised && !form.isMaximized()) form.showMaximized();
  form.raise();
  RepaintAllDiagrams();
}

void SetupCalcButton(TDiagramForm& form) {
  std::vector<std::string> captions;
  // A missing table gets an empty caption instead of being left out, so that positions in the list
  // still match the table numbers.
  for (const auto& table : Tables.List(tkParametric)) captions.push_back(table ? table->Name : std::string());
  TCalcButtonDlg dialog(captions, WindowSlots[wsParametric] != nullptr,
                        Tables.Display(tkParametric).CurrentTab, &form);
  TDiagramButtonSettings& s = DiagramButtonSettings;
  TChildWindowState* child = ChildWindowState(form.WindowNumber);
  const TCalcButtonSettings action = CalcActionOf(form);
  dialog.Caption = child ? child->Calc.Caption : Diagram.CalcButton.Caption;
  dialog.Action = action.Action;
  // A child window stores the opposite sense, GlyphEmpty, so the value is inverted here and again
  // when it is stored.
  dialog.ShowBitmap = child ? !child->Calc.GlyphEmpty : s.CalcShowBitmap;
  dialog.SkipConfirmations = action.SkipConfirmations;
  dialog.TableNumber = action.TableNumber;
  dialog.FormActivate();
  const int result = dialog.exec();
  // This result only hides the button; its caption, action and table stay stored as they were.
  if (result == TCalcButtonDlg::kAbort) {
    (child ? child->Calc.Visible : Diagram.CalcButton.Visible) = false;
  } else if (result == QDialog::Accepted) {
    AppState.ModelSaved = false;
    // A button without a caption shows its picture.
    const bool bitmap = dialog.ShowBitmap || dialog.Caption.empty();
    if (child) {
      child->Calc.Action = static_cast<int16_t>(dialog.Action);
      child->Calc.TableNumber = static_cast<int16_t>(dialog.TableNumber);
      child->Calc.GlyphEmpty = !bitmap;
      child->Calc.SkipConfirmations = dialog.SkipConfirmations;
      child->Calc.Caption = dialog.Caption;
    } else {
      s.CalcAction = dialog.Action;
      s.CalcTableNumber = dialog.TableNumber;
      s.CalcShowBitmap = bitmap;
      s.CalcSkipConfirmations = dialog.SkipConfirmations;
      Diagram.CalcButton.Caption = dialog.Caption;
    }
  }
  // Runs after a Cancel too, where it draws the unchanged settings again.
  ShowCalcButtonFace(form);
  form.Relayout();
}

// The right button on the Calculate button in edit mode sets it up.
class TCalcButtonWatch : public QObject {
 public:
  // The form is the filter's parent and deletes it, so form_ stays valid for the filter's whole
  // life.
  explicit TCalcButtonWatch(TDiagramForm* form) : QObject(form), form_(form) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // False passes the press on to the button, so left clicks still calculate. Only a right press
    // in edit mode is swallowed and opens the set-up.
    if (mouse->button() != Qt::RightButton || !form_->EditMode()) return false;
    SetupCalcButton(*form_);
    return true;
  }

 private:
  TDiagramForm* form_;
};

bool CaseCollated(const std::string& a, const std::string& b) {
  // Built once and kept for all later calls. "T1" and "t1" compare as equal, so neither comes
  // before the other, as a sort order requires.
  static QCollator collator = [] {
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  return collator.compare(QString::fromStdString(a), QString::fromStdString(b)) < 0;
}

void AddToggle(TDiagramForm& form, const char* name, const char* caption, const char* hint,
               TDiagramButton& button) {
  QAction* action = AddDiagramTool(form, name, QString::fromLatin1(caption), QString::fromLatin1(hint));
  // The button is held by reference and must outlive the form's action; the callers pass members
  // of the global Diagram.
  QObject::connect(action, &QAction::triggered, &form, [&button] {
    button.Visible = !button.Visible;
    // Showing a button makes the Diagram count as not empty, but hiding it does not turn that
    // back.
    if (button.Visible) Diagram.DiagramEmpty = false;
    AppState.ModelSaved = false;
    RepaintAllDiagrams();
  });
}

}  // namespace

void ShowCalcButtonFace(TDiagramForm& form) {
  const TChildWindowState* child = ChildWindowState(form.WindowNumber);
  static const char* const kGlyphs[4] = {"\u25B6 ", "\u25A6 ", "\u21C5 ", "\u25A6\u21C5 "};
  const int32_t stored = CalcActionOf(form).Action;
  // A stored action outside 0 to 3 would index past the glyphs, so it is drawn as 0; the stored
  // number itself is not changed.
  const int action = stored >= 0 && stored < 4 ? stored : 0;
  QString text = QString::fromStdString(child ? child->Calc.Caption : Diagram.CalcButton.Caption);
  // Each glyph string ends in a blank that parts it from the caption. With an empty caption
  // trimmed() removes that blank, leaving the picture alone.
  if (child ? !child->Calc.GlyphEmpty : DiagramButtonSettings.CalcShowBitmap)
    text = (QString::fromUtf8(kGlyphs[action]) + text).trimmed();
  form.CalcButton->setText(text);
  form.CalcButton->adjustSize();
}

void SaveInputsClick() {
  const std::string model = Session.ModelFileName;
  std::string path = ProposedInputsFileName(model);
  // An unset dialog hook, a Cancel and an empty name all end the command before anything is
  // written.
  if (!DiagramInputsFiles.AskSave || !DiagramInputsFiles.AskSave(path) || path.empty()) return;
  AddLibraryFolder(QFileInfo(QString::fromStdString(path)).absolutePath().toStdString());
  if (!SaveDiagramInputs(path, model, CaseCollated)) ShowIOErrorMessage(5);
  RepaintAllDiagrams();
}

void LoadInputsClick() {
  std::string path;
  if (!DiagramInputsFiles.AskLoad || !DiagramInputsFiles.AskLoad(path) || path.empty()) return;
  if (!FileExistsInLibraryPath(path)) return;
  AddLibraryFolder(QFileInfo(QString::fromStdString(path)).absolutePath().toStdString());
  LoadVariableInfoFile(path, true, true, Session.ModelFileName);
  // What is being typed is committed first, so that the file's guesses show.
  if (TDiagramForm* main = MainDiagramForm()) main->UnloadHide();
  // Comes after the commit above; in the other order the committed text could overwrite what was
  // just loaded.
  UpdateInputs();
  RepaintAllDiagrams();
}

void InstallDiagramButtons(TKYV_D& main, TDiagramForm& form) {
  // These hooks are shared by all Diagram windows, so installing them again replaces the earlier
  // ones.
  DropDownHooks.DiagramUpdate = [&main] { main.DoDiagramUpdate(); };
  DropDownHooks.RepaintAll = RepaintAllDiagrams;
  DiagramFormExtras.Place = PlaceDiagramExtras;
  InstallChildWindowPlaces();
  DiagramFormExtras.SaveInputs = SaveInputsClick;
  DiagramFormExtras.LoadInputs = LoadInputsClick;
  DiagramInputsFiles.AskSave = [&form](std::string& path) {
    const QString chosen = QFileDialog::getSaveFileName(
        &form, QStringLiteral("Save Diagram Inputs"), QString::fromStdString(path),
        QStringLiteral("Variable Input file (*.VAR)"));
    // On Cancel the proposed path is left untouched.
    if (chosen.isEmpty()) return false;
    path = chosen.toStdString();
    // Only a name without a suffix is completed: "run1" becomes "run1.VAR", while "run1.txt" is
    // kept.
    if (QFileInfo(chosen).suffix().isEmpty()) path += ".VAR";
    return true;
  };
  DiagramInputsFiles.AskLoad = [&form](std::string& path) {
    const QString chosen = QFileDialog::getOpenFileName(&form, QStringLiteral("Load Diagram Inputs"), {},
                                                        QStringLiteral("Variable Input File (*.VAR)"));
    // Unlike the save dialog, this one overwrites path even on Cancel, leaving it empty; the
    // result tells the caller to stop.
    path = chosen.toStdString();
    return !chosen.isEmpty();
  };
  LinkCommands.RunProgram = [](const std::string& target) { return RunExternalProgram(target); };
  LinkCommands.CanClear = [&main] { return main.CanClear(); };
  LinkCommands.OpenModel = [&main](const std::string& path) { main.OpenFileName(path); };
  LinkCommands.HotAreaCount = [] { return static_cast<int32_t>(Diagram.HotAreas.size()); };
  LinkCommands.ShowChildWindow = [](int32_t area) {
    TDiagramForm* child = HotAreaWindow(area);
    // A hot area's window is made the first time a link leads to it. If it cannot be made, the
    // link does nothing.
    if (!child) child = CreateHotAreaWindow(area);
    if (!child) return;
    // A link is followed in use mode, whatever mode the child was saved in.
    if (child->EditMode()) child->SetEditMode(false);
    child->show();
    child->raise();
    if (child->mdiArea()) child->mdiArea()->setActiveSubWindow(child);
  };
  LinkCommands.PlayMacro = [](const std::string& path) {
    if (SessionHooks.RunMacro) SessionHooks.RunMacro(path, false);
  };
  // Through the plot window's own entry, which keeps the plot being left
  // before it shows plot n with its button back to the Diagram.
  PlotButtonHooks.ShowPlot = [](int32_t plot, TDiagramForm* from) {
    // The plot window becomes active only if the entry is installed and reports success; otherwise
    // the Diagram stays in front.
    if (!ShowPlotFromButton || !ShowPlotFromButton(plot, from)) return;
    TPlotForm* plots = ThePlotForm;
    if (plots && plots->mdiArea()) plots->mdiArea()->setActiveSubWindow(plots);
  };
  PlotButtonHooks.FollowLink = [](int32_t kind, const std::string& target) { FollowLink(kind, target); };
  PlotButtonHooks.PrintWindow = PrintButtonWindow;
  PlotButtonHooks.AskPrintCaption = [&form](std::string& caption) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(&form, QString::fromStdString(GetMessageText(kMsgPrintButtonCaption)),
                              QString::fromStdString(GetMessageText(kMsgCaptionPrompt)),
                              QLineEdit::Normal, QString::fromStdString(caption), &ok);
    // The caption changes only on OK, and an emptied text is accepted as the answer.
    if (ok) caption = answer.toStdString();
    return ok;
  };
  DiagramFormExtras.ShowHelpFile = [&form] {
    // The file name is read at each call, so a help file chosen later is used without installing
    // the hook again.
    const std::string path = HelpFilePath(DiagramButtonSettings.HelpFileName, Session.ModelFileName);
    if (path.empty()) return;
    THelpRequest request;
    request.FileName = path;
    // The whole file, titled by the window it helps with.
    request.Topic = FromQString(form.windowTitle());
    ShowHelp(&form, request);
  };
  // A child window hands in its own file name, whereas the main window's comes from
  // DiagramButtonSettings.
  DiagramFormExtras.ShowChildHelpFile = [](TDiagramForm& child, const std::string& file) {
    const std::string path = HelpFilePath(file, Session.ModelFileName);
    if (path.empty()) return;
    THelpRequest request;
    request.FileName = path;
    request.Topic = FromQString(child.windowTitle());
    ShowHelp(&child, request);
  };
  DiagramFormExtras.AskCaption = [&form](int32_t message, std::string& caption) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(&form, QString::fromStdString(GetMessageText(message)),
                              QString::fromStdString(GetMessageText(kMsgCaptionPrompt)),
                              QLineEdit::Normal, QString::fromStdString(caption), &ok);
    if (ok) caption = answer.toStdString();
    return ok;
  };
  InstallWindowButtons(main, form);
}

void InstallWindowButtons(TKYV_D& main, TDiagramForm& form) {
  // InstallDiagramCommands first gives each window a plain Solve as its CalculateCommand. This
  // assignment replaces it, so it must run after that one for the button's chosen action to take
  // effect.
  form.CalculateCommand = [&main, &form] { main.RunCommand([&main, &form] { CalculateClick(main, form); }); };
  form.CalcButton->installEventFilter(new TCalcButtonWatch(&form));
  // Every window's tool bar shows and hides the main window's Save and Load.
  AddToggle(form, "MakeSaveButton", "Save", "Show/Hide Save Inputs Button", Diagram.SaveButton);
  AddToggle(form, "MakeLoadButton", "Load", "Show/Hide Load Inputs Button", Diagram.LoadButton);
  QAction* help = AddDiagramTool(form, "AddHelpBtn", QStringLiteral("Help"), QStringLiteral("Add Help button"));
  QObject::connect(help, &QAction::triggered, &form, [&form] {
    // The state is looked up at each click rather than captured, so no pointer into it is kept
    // between clicks.
    TChildWindowState* child = ChildWindowState(form.WindowNumber);
    bool& visible = child ? child->Help.Visible : Diagram.HelpButton.Visible;
    visible = !visible;
    if (visible) {
      // Only the main window's Help button counts towards the Diagram being non-empty. Set-up is
      // offered when the button appears, not when it is hidden.
      if (!child) Diagram.DiagramEmpty = false;
      HelpButtonSetup(form);
    }
    RepaintAllDiagrams();
  });
  AddButtonTools(form);
  ShowCalcButtonFace(form);
}

}  // namespace kyv
