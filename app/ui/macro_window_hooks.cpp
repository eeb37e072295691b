// The windows that the macro commands COPY and the plot commands reach.

#include <QAction>

#include "app/ui/equations_window.h"
#include "app/ui/macro_host.h"
#include "app/ui/main_window.h"
#include "app/ui/plot_edit_commands.h"
#include "app/ui/print_command.h"
#include "macros/macro_commands.h"
#include "macros/macro_language.h"
#include "files/model_file.h"
#include "printing/ui/print_dialog.h"
#include "printing/ui/print_surface.h"
#include "platform/qt/gform.h"
#include "plots/plot_model.h"
#include "plots/ui/plot_form.h"
#include "results/ui/solution_window.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

void InstallMacroWindowHooks() {
  MacroCopyHooks.EquationsText = [] {
    TEquationForm* form = KYV_D ? KYV_D->EquationForm : nullptr;
    return form ? form->Text() : std::string{};
  };
  MacroCopyHooks.CopySolution = [] {
    if (auto* form = dynamic_cast<TSolutionForm*>(WindowSlots[wsSolution].data())) form->CopytoClip();
  };
  MacroCopyHooks.CopyPlot = [](int32_t n) {
    if (!ThePlotForm) return;
    Plots.CurrentPlotNumber = n - 1;
    ThePlotForm->RebuildTabs(n - 1);
    CopyPlotToClip(*ThePlotForm);
  };
  MacroCopyHooks.ShowWindow = [](const std::string& command) {
    QAction* action = KYV_D ? KYV_D->Item(command) : nullptr;
    if (action && action->isEnabled()) action->trigger();
  };
  MacroCopyHooks.ShowPlot = [](int32_t n) {
    if (!KYV_D) return;
    if (ThePlotForm) ThePlotForm->RebuildTabs(n - 1);
    KYV_D->PlotWindows1Click();
    if (ThePlotForm) ThePlotForm->RebuildTabs(n - 1);
  };
  MacroPrintHooks.PrintWindow = [](int32_t slot, int32_t n) {
    // A table item prints the one table it names (tabs count from 1), which
    // the window then shows; the dialog's table boxes print every chosen one.
    const int32_t kind = slot == kPrintSlotParametric ? tkParametric
                         : slot == kPrintSlotLookup   ? tkLookup
                         : slot == kPrintSlotArrays   ? tkArrays
                                                      : 0;
    if (kind != 0) {
      if (kind != tkArrays) TabControl1Change(kind, n);
      PrintTableOnEngine(kind, kind == tkArrays ? 0 : n);
      return;
    }
    // A PLOT item prints the one plot it names, which stays current.
    if (slot == kPrintSlotPlot) {
      if (!ThePlotForm) return;
      SelectPlotTab(*ThePlotForm, n - 1);
      PrintCurrentPlot(*ThePlotForm);
      return;
    }
    // DIAG and SOL print the main Diagram window and the main program's
    // tab, not what the Print dialog last chose.
    if (slot == kPrintSlotDiagram) {
      PrintMainDiagram();
      return;
    }
    if (slot == kPrintSlotSolution) {
      PrintSolutionMainTab();
      return;
    }
    const TPrintWindowHooks& window = PrintWindows[static_cast<std::size_t>(slot)];
    if (window.Print) window.Print();
  };
  MacroPrintHooks.PrinterNames = [] { return PrinterNames(); };
  MacroPrintHooks.DefaultPrinter = [] { return DefaultPrinterName(); };
  MacroPrintHooks.SelectPrinter = [](const std::string& name) { PrintTarget.PrinterName = name; };
  // As the Print Setup dialog: the model file's header carries the orientation too.
  MacroPrintHooks.SetLandscape = [](bool landscape) { PrintTarget.Landscape = ModelFile.Landscape = landscape; };
  // The PDF of a macro's PRINT lies beside the macro, named after it.
  MacroPrintHooks.PrepareJob = [] {
    if (PrintTarget.PrinterName.empty()) PrintTarget.PrinterName = DefaultPrinterName();
    if (PrintTarget.PrinterName != kPdfPrinterName) return;
    std::string name = MacroFilePath().empty() ? std::string("KYVMacro") : MacroFilePath();
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    PrintTarget.PdfFileName = name + ".pdf";
  };
  MacroCopyHooks.PlotsChanged = [] {
    if (ThePlotForm) ThePlotForm->RebuildTabs(Plots.CurrentPlotNumber);
  };
}

}  // namespace kyv
