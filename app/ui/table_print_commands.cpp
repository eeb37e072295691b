// The table windows on a print job: the Print dialog's table boxes, the
// PAR, LOOK and ARR items of a macro's PRINT and the cells' Print Selection.

#include <QPainter>

#include "app/session.h"
#include "app/ui/print_command.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "report/latex_report.h"
#include "printing/print_engine.h"
#include "report/table_select_items.h"
#include "printing/ui/print_dialog.h"
#include "printing/ui/print_surface.h"
#include "platform/qt/gform.h"
#include "platform/qt/window_placement.h"
#include "tables/table_model.h"
#include "tables/ui/table_print.h"
#include "tables/ui/table_window.h"

namespace kyv {

namespace {

int SlotOf(int32_t kind) {
  switch (kind) {
    case tkParametric: return wsParametric;
    case tkLookup: return wsLookup;
    case tkArrays: return wsArrays;
    default: return wsIntegral;
  }
}

bool TableExists(int32_t kind) {
  const TTableDisplay& d = Tables.Display(kind);
  if (!d.Exists || !d.Shown) return false;
  return (kind != tkParametric && kind != tkLookup) || !Tables.List(static_cast<TTableKind>(kind)).empty();
}

bool WindowShown(int32_t kind) {
  const TGForm* w = WindowSlots[static_cast<std::size_t>(SlotOf(kind))].data();
  return w && w->Shown();
}

// Asked by the dialog as it fills its boxes: before the first run since a
// new problem, the table a shown window displays is among those printed.
bool TableBoxEnabled(int32_t kind) {
  if (!TableExists(kind)) return false;
  const TTableDisplay& d = Tables.Display(kind);
  if (SavedPrintChoice[static_cast<std::size_t>(SlotOf(kind))] == -1 && WindowShown(kind) && d.Shown)
    OutputChoice(d.Shown).Flag = 1;
  return true;
}

// A table's title, names, units and first rows do not start at the foot of
// a page: lines until fewer than k remain above the break line, or a new
// page has begun.
void KeepLinesForTable(int32_t k) {
  while (PrintState.PrintLine >= PrintState.LinesPerPage - k && PrintState.PreviewAction <= 1) {
    const int32_t before = PrintState.PrintLine;
    AdvancePrintLine(1);
    if (PrintState.PrintLine <= before) break;
  }
}

void PrintSelectedTables(int32_t kind) {
  for (const TableEntryPtr& t : Tables.List(static_cast<TTableKind>(kind))) {
    if (PrintState.PreviewAction > 1) break;
    if (!t || !OutputChoice(t.get()).Flag) continue;
    AdvancePrintLine(1);
    KeepLinesForTable(7);
    PrintTableOnEngine(kind, t->TabNumber);
  }
}

// The Integral table of a table run shows one run per tab; the box names
// the run of the tab shown.
std::string IntegralBoxCaption() {
  const TTableDisplay& d = Tables.Display(tkIntegral);
  const TTableEntry* t = d.Shown;
  std::size_t pages = 0;
  if (t)
    for (const auto& c : t->Columns)
      if (c) pages = std::max(pages, c->PageValues.size());
  if (pages == 0) return "Integral Table";
  const int32_t run = std::max(d.CurrentTab, 1) - 1 + std::max(d.IntegralTabOffset, 1);
  return "Integral Table (Run " + std::to_string(run) + ")";
}

void PrintDisplayedTable(int32_t kind) {
  KeepLinesForTable(6);
  PrintTableOnEngine(kind, 0);
}

// A job of its own to the current printer, titled with the model's name.
void PrintSelectionOnJob(TTableForm& form, TTableRect selection) {
  TKeepActiveWindow keep;
  if (Automation.PrintingInProgress || !ChooseSelectionPrinter(&form)) return;
  Automation.PrintingInProgress = true;
  PrintState.PreviewAction = 0;
  PrintState.PrintToPreview = false;
  ClearError();
  if (!BeginPrintJob(PrintTitleFor(Session.ModelFileName), PrintState.PrintCopies)) {
    ShowMessageBox(GetMessageText(Err.CalcErrorCode), 0, true);
    ClearError();
    AbortPrintJob();
    return;
  }
  if (QPainter* painter = PrintCanvas()) {
    TEngineCanvas canvas(*painter);
    PrintTable(canvas, form.Kind, 0, true, selection);
  }
  EndPrintJob();
  Automation.PrintingInProgress = false;
}

}  // namespace

bool ChooseSelectionPrinter(QWidget* owner) {
  if (PrintTarget.PrinterName.empty()) PrintTarget.PrinterName = DefaultPrinterName();
  if (PrintTarget.PrinterName != kPdfPrinterName) return true;
  const std::string file = AskPdfFileName ? AskPdfFileName(owner) : std::string();
  if (file.empty()) return false;
  PrintTarget.PdfFileName = file;
  return true;
}

void PrintTableOnEngine(int32_t kind, int32_t tab) {
  QPainter* painter = PrintCanvas();
  if (!painter || !TableExists(kind)) return;
  TEngineCanvas canvas(*painter);
  PrintTable(canvas, kind, tab, false, {});
}

void InstallTablePrinting() {
  for (const int32_t kind : {tkParametric, tkLookup}) {
    PrintWindows[static_cast<std::size_t>(SlotOf(kind))] = {
        [kind] { return TableBoxEnabled(kind); }, [kind] { return WindowShown(kind); },
        [kind] { PrintSelectedTables(kind); }, [kind] { return TableSelectItems(kind); }};
  }
  PrintWindows[wsArrays] = {[] { return TableExists(tkArrays); }, [] { return WindowShown(tkArrays); },
                            [] { PrintDisplayedTable(tkArrays); }, {}};
  // The Integral box is checked whenever the table exists.
  PrintWindows[wsIntegral] = {[] { return TableExists(tkIntegral); }, [] { return true; },
                              [] { PrintDisplayedTable(tkIntegral); }, {}, {}, IntegralBoxCaption};
  PrintSelectionJob = PrintSelectionOnJob;
}

}  // namespace kyv
