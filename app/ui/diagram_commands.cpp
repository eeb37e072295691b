// The main window's Diagram commands: showing the window, switching its
// mode, adding and changing text items, and the calculation hooks through
// which every calculation commits a typed input first.
#include <QAction>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <functional>

#include "app/session.h"
#include "app/ui/diagram_calculate.h"
#include "app/ui/latex_pictures.h"
#include "app/ui/main_window.h"
#include "app/ui/print_command.h"
#include "app/ui/stored_windows.h"
#include "compiler/compile_driver.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/hot_area_form.h"
#include "diagram/ui/text_item_dialog.h"
#include "files/model_file.h"
#include "files/model_sections.h"
#include "model/compile_state.h"
#include "platform/qt/qt_text.h"
#include "plots/plot_model.h"
#include "plots/ui/plot_form.h"
#include "printing/print_engine.h"
#include "printing/ui/print_dialog.h"
#include "printing/ui/print_surface.h"

namespace kyv {

namespace {

TDiagramForm* ActiveDiagram() {
  if (auto* form = qobject_cast<TDiagramForm*>(ActiveChildForm.data())) return form;
  return MainDiagramForm();
}

// A Diagram window on the job's pages, below the current line.
void PrintDiagramWindow(TDiagramForm* form) {
  QPainter* canvas = PrintCanvas();
  if (!form || !canvas) return;
  TDiagramPrintPage page;
  page.PageWidth = PrintState.PageWidth;
  page.PageHeight = PrintState.PageHeight;
  page.LeftMargin = PrintState.LeftMargin;
  page.RightMargin = PrintState.RightMargin;
  page.DpiX = PrintState.PrintDPIX;
  page.DpiY = PrintState.PrintDPIY;
  page.LineHeight = PrintState.PrintLineHeight;
  page.Colour = Options.PrintInColor != 0;
  page.NextLineTop = [] {
    AdvancePrintLine(1);
    return PrintState.PrintLine * PrintState.PrintLineHeight;
  };
  page.Finish = [](int32_t lines) {
    if (PrintState.LinesPerPage - 8 < lines + 3)
      NewPrintPage();
    else
      AdvancePrintLine(lines + 3);
  };
  form->Print(*canvas, page);
}

// The selected Diagram windows: the main one, then each selected hot area's
// window, every window after the first on a new page.
void PrintSelectedDiagrams() {
  bool printed = false;
  if (Diagram.OutputSelected && MainDiagramForm()) {
    PrintDiagramWindow(MainDiagramForm());
    printed = true;
  }
  for (std::size_t k = 0; k < Diagram.HotAreas.size(); ++k) {
    if (!Diagram.HotAreas[k].OutputSelected) continue;
    const auto n = static_cast<int32_t>(k + 1);
    TDiagramForm* child = HotAreaWindow(n);
    if (!child) child = CreateHotAreaWindow(n);
    if (!child) continue;
    if (printed) NewPrintPage();
    if (PrintState.PreviewAction > 1) return;
    PrintDiagramWindow(child);
    printed = true;
  }
}

}  // namespace

void PrintMainDiagram() { PrintDiagramWindow(MainDiagramForm()); }

void PrintButtonWindow(TDiagramForm& form) {
  PrintState.PreviewAction = 0;
  PrintState.PrintToPreview = false;
  PrintState.PrintCopies = 1;
  const std::string& model = Session.ModelFileName;
  const std::string title =
      model.empty() ? std::string("(Untitled)") : model.substr(model.find_last_of('/') + 1);
  if (BeginPrintJob(title, 1)) {
    AdvancePrintLine(1);
    PrintDiagramWindow(&form);
  }
  EndPrintJob();
  form.Relayout();
}

namespace {

// After a model file was read: the document windows show, stand and stack
// as the file recorded them (the Diagram's inputs count only while it
// shows), the Diagram tool bars stand and show as stored, and the model's
// plots become the plot window's tabs.
void ShowStoredWindows() {
  if (KYV_D) ShowStoredWindowLayout(*KYV_D);
  ApplyStoredToolBars();
  if (TDiagramForm* main = MainDiagramForm(); main && KYV_D)
    if (QAction* item = KYV_D->Item("ShowDiagramToolBar"))
      item->setText(QString::fromStdString(
          CatalogueText(main->EditMode() ? kMsgHideDiagramToolBar : kMsgShowDiagramToolBar)));
  if (ThePlotForm) ThePlotForm->RebuildTabs(Plots.CurrentPlotNumber);
}

}  // namespace

bool CommitDiagramInputs() {
  // An input may be typed in a hot area's window as well as in the main one.
  if (TDiagramForm* main = MainDiagramForm(); main && !main->UnloadHide()) return false;
  for (int32_t n = 1; n <= static_cast<int32_t>(Diagram.HotAreas.size()); ++n)
    if (THotAreaForm* child = HotAreaWindow(n); child && !child->UnloadHide()) return false;
  return true;
}

void RepaintDiagrams() {
  if (TDiagramForm* main = MainDiagramForm()) main->Relayout();
}

void TKYV_D::InstallDiagramCommands() {
  ModelFileHooks.ShowStoredWindows = &ShowStoredWindows;
  TDiagramForm* form = InstallDiagramWindow(MdiArea);
  CurrentWindowLayout = &FillWindowLayout;
  const auto commands = [this](TDiagramForm* form) {
    form->AddTextCommand = [this, form] { RunCommand([this, form] { AddDiagramTextIn(form); }); };
    form->CalculateCommand = [this] { RunCommand([this] { Solve1Click(); }); };
    form->ModifyItemCommand = [this, form](int32_t item) {
      TDiagTextDlg dialog(form, item, this);
      dialog.exec();
    };
  };
  commands(form);
  HotAreaFormCommands = [this, commands](THotAreaForm& child) {
    commands(&child);
    InstallWindowButtons(*this, child);
  };
  InstallDiagramButtons(*this, *form);
  InstallLatexDiagramPicture();
  PrintWindows[wsDiagram] = {
      [] {
        return MainDiagramForm() != nullptr && (!Diagram.TextItems.empty() || !Diagram.Objects.empty());
      },
      [] { return MainDiagramForm() && MainDiagramForm()->parentWidget() && MainDiagramForm()->parentWidget()->isVisible(); },
      PrintSelectedDiagrams,
      [] {
        static std::vector<uint8_t> saved;
        saved.assign(Diagram.HotAreas.size() + 1, 0);
        std::vector<TSelectItem> items{{"Main Diagram Window", &Diagram.OutputSelected, &saved[0]}};
        for (std::size_t k = 0; k < Diagram.HotAreas.size(); ++k)
          items.push_back({Diagram.HotAreas[k].Name, &Diagram.HotAreas[k].OutputSelected, &saved[k + 1]});
        return items;
      },
      // The first time after a new problem a shown Diagram window is chosen.
      [] {
        TDiagramForm* main = MainDiagramForm();
        if (main && main->isVisible()) Diagram.OutputSelected = 1;
      }};
  connect(Item("SelectAll1"), &QAction::triggered, this, [] {
    if (auto* form = qobject_cast<TDiagramForm*>(ActiveChildForm.data())) form->doSelectAll();
  });
  connect(Item("Clear1"), &QAction::triggered, this, [] {
    if (auto* form = qobject_cast<TDiagramForm*>(ActiveChildForm.data())) form->DeletefromMenu();
  });
  TDiagramForm::ModeSwitched = [this] { DiagramModeSwitched(); };
  TMessageHook::DiagramTabKey = [] {
    auto* form = qobject_cast<TDiagramForm*>(ActiveChildForm.data());
    return form && form->isVisible() && form->RespondtoTabKey();
  };
}

void TKYV_D::ResetDiagramWindow() {
  if (TDiagramForm* main = MainDiagramForm()) {
    main->ResetWindow();
    // The emptied model does not know the window still shows: its inputs
    // count at the next Solve.
    Diagram.Shown = main->isVisible();
  }
  DisposeHotAreaWindows();  // their hot areas went with the old problem
}

namespace {

// The Diagram window the user works in, when one is the active window.
TDiagramForm* ActiveDiagramWindow() {
  auto* form = qobject_cast<TDiagramForm*>(ActiveChildForm.data());
  return form && form->isVisible() && KYV_D && KYV_D->MdiArea->activeSubWindow() == form ? form
                                                                                         : nullptr;
}

}  // namespace

void TKYV_D::ShowMainDiagram() {
  // Its outputs show values of the compiled model; the compile leaves the
  // solution as it was.
  const bool available = Compile.SolutionAvailable;
  ClearError();
  CheckEquations(false);
  ClearError();
  Compile.SolutionAvailable = available;
  ShowForm(wsDiagram);
}

void TKYV_D::DiagramWindow1Click() {
  TDiagramForm* active = ActiveDiagramWindow();
  if (active && active == MainDiagramForm()) {
    active->HideorShowToolBar();
    return;
  }
  RecordMacroLine("Show Diagram");
  if (active && !active->UnloadHide()) return;
  ShowMainDiagram();
}

void TKYV_D::DiagramWindowButton1Click() {
  if (TDiagramForm* active = ActiveDiagramWindow()) {
    active->HideorShowToolBar();
    return;
  }
  ShowMainDiagram();
}

void TKYV_D::ShowDiagramWindow(int32_t window) {
  TDiagramForm* form = window == 0 ? MainDiagramForm() : HotAreaWindow(window);
  if (!form && window > 0) form = CreateHotAreaWindow(window);
  if (!form) return;
  if (form == ActiveDiagramWindow()) {
    form->HideorShowToolBar();
    return;
  }
  if (window == 0) {
    ShowMainDiagram();
    return;
  }
  form->show();
  if (form->mdiArea()) form->mdiArea()->setActiveSubWindow(form);
  form->raise();
}

void TKYV_D::ShowDiagramToolBarClick() {
  TDiagramForm* form = ActiveDiagram();
  if (!form) return;
  if (!form->isVisible()) ShowForm(wsDiagram);
  form->HideorShowToolBar();
}

void TKYV_D::ShowHideToolbars1Click() {
  if (!ActiveChildForm) return;
  TDiagramForm* main = MainDiagramForm();
  if (main) doToolBars(!main->EditMode());
}

void TKYV_D::DiagramModeSwitched() {
  TDiagramForm* form = ActiveDiagram();
  if (QAction* item = Item("ShowDiagramToolBar"); item && form)
    item->setText(QString::fromStdString(
        CatalogueText(form->EditMode() ? kMsgHideDiagramToolBar : kMsgShowDiagramToolBar)));
}

namespace {

std::vector<std::pair<int32_t, std::string>> DiagramWindowItems() {
  // Depth first from the main window: each child under the window its hot
  // area lies in, indented four blanks a level.
  std::vector<std::pair<int32_t, std::string>> items;
  const auto& areas = Diagram.HotAreas;
  std::vector<bool> visited(areas.size(), false);
  std::function<void(int32_t, int)> add = [&](int32_t parent, int depth) {
    for (std::size_t k = 0; k < areas.size(); ++k) {
      if (visited[k] || areas[k].AccessedFrom != parent) continue;
      visited[k] = true;
      const auto window = static_cast<int32_t>(k + 1);
      items.emplace_back(window,
                         std::string(static_cast<std::size_t>(4 * depth), ' ') + areas[k].Name);
      add(window, depth + 1);
    }
  };
  add(0, 1);
  // A hot area whose window was never opened lies in a window the tree
  // does not reach: it is listed at the first level all the same.
  for (std::size_t k = 0; k < areas.size(); ++k)
    if (!visited[k]) {
      visited[k] = true;
      items.emplace_back(static_cast<int32_t>(k + 1), "    " + areas[k].Name);
    }
  return items;
}

}  // namespace

void TKYV_D::FixDiagramWindowItems() {
  QAction* item = Item("DiagramWindow1");
  if (!item) return;
  const auto children = DiagramWindowItems();
  QStringList captions;
  for (const auto& [window, caption] : children) captions << ToQString(caption);
  QMenu* sub = item->menu();
  if (children.empty()) {
    if (sub) {
      item->setMenu(nullptr);
      delete sub;
      item->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    }
    return;
  }
  if (sub && sub->property("kyvCaptions").toStringList() == captions) return;
  if (!sub) {
    sub = new QMenu(this);
    item->setMenu(sub);
  }
  sub->clear();
  sub->setProperty("kyvCaptions", captions);
  // The key moves to the main window's item: the submenu's own runs nothing.
  item->setShortcut({});
  QAction* main = sub->addAction(QStringLiteral("Main Diagram Window"));
  main->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
  connect(main, &QAction::triggered, this,
          [this] { RunCommand([this] { ShowDiagramWindow(0); }); });
  for (const auto& [window, caption] : children) {
    QAction* child = sub->addAction(ToQString(caption));
    connect(child, &QAction::triggered, this,
            [this, w = window] { RunCommand([this, w] { ShowDiagramWindow(w); }); });
  }
}

void TKYV_D::AddDiagramText1Click() { AddDiagramTextIn(ActiveDiagram()); }

void TKYV_D::AddDiagramTextIn(TDiagramForm* form) {
  if (!form) return;
  if (!form->UnloadHide()) return;
  // The variable list needs the compiled model.
  if (!Compile.EquationsCompiled) {
    ClearError();
    CheckEquations(false);
    ClearError();
  }
  TDiagTextDlg dialog(form, -1, this);
  if (dialog.exec() != QDialog::Accepted) return;
  if (form == MainDiagramForm()) {
    ShowForm(wsDiagram);
    return;
  }
  form->show();
  if (form->mdiArea()) form->mdiArea()->setActiveSubWindow(form);
}

}  // namespace kyv
