// File > Print: the Print dialog over the windows that can print.

#include "app/ui/print_command.h"

#include <QMdiSubWindow>

#include "app/session.h"
#include "app/ui/equations_window.h"
#include "app/ui/main_window.h"
#include "app/ui/model_commands.h"
#include "core/automation_state.h"
#include "files/model_file.h"
#include "model/compile_state.h"
#include "platform/qt/gform.h"
#include "platform/qt/window_placement.h"
#include "printing/print_engine.h"
#include "printing/ui/print_dialog.h"
#include "printing/ui/print_surface.h"
#include "results/ui/format_window.h"
#include "results/ui/solution_window.h"

namespace kyv {

namespace {

TSolutionForm* SolutionWindow() { return dynamic_cast<TSolutionForm*>(WindowSlots[wsSolution].data()); }

}  // namespace

void PrintFormattedEquations();

std::vector<TSelectItem> SolutionTabItems() {
  std::vector<TSelectItem> items;
  TSolutionForm* form = SolutionWindow();
  if (!form) return items;
  if (form->TabsToPrint.empty()) form->TabsToPrint.assign(1, 1);
  if (!form->TabsShown()) {
    // Without the tab strip only the main tab counts.
    std::fill(form->TabsToPrint.begin() + 1, form->TabsToPrint.end(), 0);
    items.push_back({"Main", &form->TabsToPrint[0], nullptr});
    return items;
  }
  form->TabsToPrint.resize(std::max<std::size_t>(1, form->Tabs.size()), 0);
  for (std::size_t i = 0; i < form->Tabs.size(); ++i)
    items.push_back({form->Tabs[i].Text, &form->TabsToPrint[i], nullptr});
  return items;
}

namespace {

// Prints the Solution window's tabs for which `chosen` holds, in tab order.
template <class F>
void PrintSolutionTabsWhere(F chosen) {
  TSolutionForm* form = SolutionWindow();
  QPainter* canvas = PrintCanvas();
  if (!form || !canvas) return;
  TSolutionForm::TPrintPage page;
  page.LeftMargin = PrintState.LeftMargin;
  page.Width = PrintState.PageWidth - PrintState.LeftMargin - PrintState.RightMargin;
  page.CharWidth = PrintState.PrintCharWidth;
  page.LineHeight = PrintState.PrintLineHeight;
  page.PixelsPerInch = PrintState.PrintDPIX;
  page.NextLineTop = [] {
    AdvancePrintLine(1);
    return PrintState.PrintLine * PrintState.PrintLineHeight;
  };
  page.Stop = [] { return PrintState.PreviewAction > 1; };
  const std::size_t tabs = form->TabsShown() ? std::max<std::size_t>(form->TabsToPrint.size(), 1) : 1;
  for (std::size_t tab = 0; tab < tabs && PrintState.PreviewAction <= 1; ++tab) {
    if (!chosen(*form, tab)) continue;
    form->Print(static_cast<int32_t>(tab), *canvas, page);
    AdvancePrintLine(1);
  }
}

}  // namespace

// Every tab of the Solution window whose output-selection flag is set, in tab order.
void PrintSolutionTabs() {
  PrintSolutionTabsWhere([](const TSolutionForm& form, std::size_t tab) {
    return !form.TabsShown() || (tab < form.TabsToPrint.size() && form.TabsToPrint[tab]);
  });
}

void PrintSolutionMainTab() {
  PrintSolutionTabsWhere([](const TSolutionForm&, std::size_t tab) { return tab == 0; });
}

void TKYV_D::InstallPrinting() {
  InstallQtPrintSurface();
  // The pseudo-printer "PDF file" is always there, so a model's orientation
  // is always the current printer's.
  ModelFile.PrinterInstalled = true;
  PrintModelFileName = [] { return Session.ModelFileName; };
  PrintWindows[1] = {
      [this] { return EquationForm != nullptr; },
      [this] {
        return EquationForm && EquationForm->parentWidget() &&
               EquationForm->parentWidget()->isVisible();
      },
      [this] {
        if (EquationForm) EquationForm->PrintOnEngine();
      },
      {}};
  PrintWindows[wsSolution] = {
      [] {
        TSolutionForm* form = SolutionWindow();
        return form && (Compile.SolutionAvailable || form->Shown());
      },
      [] { return SolutionWindow() && SolutionWindow()->Shown(); },
      PrintSolutionTabs,
      SolutionTabItems};
  PrintWindows[wsFormatted] = {
      [] { return WindowSlots[wsFormatted] != nullptr && Compile.EquationsCompiled; },
      [] { return WindowSlots[wsFormatted] && WindowSlots[wsFormatted]->Shown(); },
      PrintFormattedEquations,
      {}};
  InstallTablePrinting();
}

// The Formatted Equations window on the job's pages, from the current line on.
void PrintFormattedEquations() {
  auto* form = dynamic_cast<TFormattedForm*>(WindowSlots[wsFormatted].data());
  if (!form || !PrintCanvas()) return;
  TFormatPrintPage page;
  page.DpiX = PrintState.PrintDPIX;
  page.DpiY = PrintState.PrintDPIY;
  page.LeftMargin = PrintState.LeftMargin;
  page.RightMargin = PrintState.RightMargin;
  page.PageWidth = PrintState.PageWidth;
  page.LineHeight = PrintState.PrintLineHeight;
  page.PageHeight = PrintState.LinesPerPage * PrintState.PrintLineHeight;
  page.FirstLine = PrintState.PrintLine;
  page.NewPage = [] {
    NewPrintPage();
    return PrintState.PrintLine;
  };
  page.Canvas = [] { return PrintCanvas(); };
  PrintState.PrintLine = form->Print(page);
  AdvancePrintLine(1);
}

void TKYV_D::Print1Click() {
  // The pages show what is being typed in a table cell or a Diagram input.
  if (!Automation.MacroRunning && !CommitTypedEntries()) return;
  PrintTarget.Landscape = ModelFile.Landscape;
  // Keys go on to the window that printed.
  TKeepActiveWindow keep;
  TPrintDlg dialog(this);
  dialog.exec();
}

}  // namespace kyv
