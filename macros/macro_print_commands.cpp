// Part of the macro language: PRINT of windows, tables and plots, and
// PRINTSETUP.

#include <algorithm>
#include <cctype>
#include <string>

#include "core/automation_state.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/text_helpers.h"
#include "macros/macro_commands.h"
#include "macros/macro_language.h"
#include "model/compile_state.h"
#include "plots/plot_model.h"
#include "printing/print_engine.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

// Prints the windows, tables and plots a PRINT line names as one print job, and sets printer,
// orientation and copies from a PRINTSETUP line. Each hook is tested before it is called, so one
// that is not set is skipped. MacroPrint begins the job, PrintItems sends one window after another
// through PrintSlot, and the job is ended even when an item set an error. The copy count stays in
// PrintState, so PRINTSETUP has to come before the PRINT it is meant for.
TMacroPrintHooks MacroPrintHooks;

namespace {

std::string Item(std::string& rest) {
  std::string item;
  SplitMacroItem(rest, item);
  return item;
}

std::string Upper(const std::string& s) { return UpperCase(s); }
std::string TrimLeft(const std::string& s) {
  const std::size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string{} : s.substr(i);
}

bool Begins(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The number after a PAR, LOOK or PLOT item, or the next item when it stands
// apart ("PLOT 2"); false when it is not a whole number.
bool NumberAfter(const std::string& item, std::size_t skip, std::string& rest, int32_t& n) {
  // "PLOT2" with skip 4 leaves "2"; a bare "PLOT" leaves nothing, and the next item is then taken
  // off rest even if it proves not to be a number.
  std::string digits = item.substr(std::min(skip, item.size()));
  if (digits.empty()) digits = Item(rest);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(),
                                     [](unsigned char c) { return std::isdigit(c) != 0; }))
    return false;
  // Nine digits reach at most 999999999, which fits in int32_t, so stoi cannot throw.
  if (digits.size() > 9) return false;
  n = std::stoi(digits);
  return true;
}

void PrintSlot(int32_t slot, int32_t n) {
  if (MacroPrintHooks.PrintWindow) MacroPrintHooks.PrintWindow(slot, n);
  AdvancePrintLine(1);
}

// PAR n and LOOK n: false when the command must end.
bool PrintTable(TTableKind kind, int32_t slot, const char* window, const char* log, std::size_t skip,
                const std::string& item, std::string& rest) {
  if (!Tables.Display(kind).Exists) {
    SetError(kErrPrintWindow, window);
    return false;
  }
  int32_t n = 0;
  // A number that names none of the window's tables ends the command
  // quietly: what was printed so far is printed, and the macro goes on.
  if (!NumberAfter(item, skip, rest, n) || n < 1 || n > static_cast<int32_t>(Tables.List(kind).size()))
    return false;
  MacroLogPut(std::string(" ") + log + std::to_string(n));
  PrintSlot(slot, n);
  return true;
}

void PrintItems(std::string rest) {
  // Items are matched by their first letters, so "DIAGRAM" works as DIAG, and an item that matches
  // nothing is skipped. The first error ends the list.
  while (!rest.empty() && Err.CalcErrorCode == 0) {
    const std::string item = Upper(Item(rest));
    if (item.empty()) break;
    if (Begins(item, "DIAG")) {
      MacroLogPut(" DIAG");
      PrintSlot(kPrintSlotDiagram, 0);
    } else if (Begins(item, "EQU")) {
      MacroLogPut(" EQU");
      PrintSlot(kPrintSlotEquations, 0);
    } else if (Begins(item, "FOR")) {
      MacroLogPut(" FOR");
      // Without a solution the equations are checked first, and an error from that check ends the
      // command before this item is printed.
      if (!Compile.SolutionAvailable && MacroHost) MacroHost->CheckEquations();
      if (Err.CalcErrorCode != 0) return;
      PrintSlot(kPrintSlotFormatted, 0);
    } else if (Begins(item, "SOL") || Begins(item, "RES")) {
      const bool sol = Begins(item, "SOL");
      if (!Compile.SolutionAvailable) {
        SetError(kErrPrintWindow, sol ? "Solution" : "Residuals");
        return;
      }
      MacroLogPut(sol ? " SOL" : " RES");
      PrintSlot(sol ? kPrintSlotSolution : kPrintSlotResiduals, 0);
    } else if (Begins(item, "PAR")) {
      if (!PrintTable(tkParametric, kPrintSlotParametric, "Parametric Table Window", "PAR", 3, item, rest))
        return;
    } else if (Begins(item, "LOOK")) {
      if (!PrintTable(tkLookup, kPrintSlotLookup, "Lookup Table Window", "LOOK", 4, item, rest)) return;
    } else if (Begins(item, "ARR")) {
      if (!Tables.Display(tkArrays).Exists) {
        SetError(kErrPrintWindow, "Arrays Table Window");
        return;
      }
      MacroLogPut(" ARR");
      PrintSlot(kPrintSlotArrays, 0);
    } else if (Begins(item, "PLOT")) {
      int32_t n = 0;
      // Unlike PAR and LOOK, a PLOT without a whole number is passed over and the rest of the line
      // goes on.
      if (!NumberAfter(item, 4, rest, n)) continue;
      // A page with only its header would pass for the plot.
      if (n < 1 || n > static_cast<int32_t>(Plots.PlotList.size())) {
        SetError(kErrNoPlotWindow, std::to_string(n));
        return;
      }
      MacroLogPut(" PLOT" + std::to_string(n));
      PrintSlot(kPrintSlotPlot, n);
    }
  }
}

}  // namespace

std::string MacroFilePath() {
  return MacroRun.PlayingFile.empty() ? MacroRun.FileName : MacroRun.PlayingFile;
}

std::string MacroFileName() { return TextFromPath(MacroFilePath()); }

bool MacroPrint(const std::string& upper) {
  std::string rest = upper;
  Item(rest);
  MacroLogPut("Printing ");
  const std::string model = MacroHost ? MacroHost->ModelFileName() : std::string{};
  const std::string title = PrintTitleFor(model) + " from " + MacroFileName();
  if (MacroPrintHooks.PrepareJob) MacroPrintHooks.PrepareJob();
  // The copies PRINTSETUP chose; one unless it set them.
  if (!BeginPrintJob(title, std::max(PrintState.PrintCopies, 1))) {
    MacroLogWrite("");
    return true;
  }
  // PrintItems returns normally on an error, so the steps that end the job and clear this flag
  // still run.
  Automation.PrintingInProgress = true;
  PrintItems(rest);
  MacroLogWrite("");
  EndPrintJob();
  Automation.PrintingInProgress = false;
  return true;
}

bool MacroPrintSetup(const std::string& upper) {
  std::string rest = upper;
  Item(rest);
  while (!rest.empty()) {
    rest = TrimLeft(rest);
    // The printer name is read straight from between its quote marks, since Item would split it at
    // blanks. Without a complete pair rest is emptied, which ends the loop.
    if (Begins(rest, "PRINTER")) {
      const std::size_t open = rest.find('\'');
      std::string name;
      if (open == std::string::npos) {
        rest.clear();
      } else {
        const std::size_t close = rest.find('\'', open + 1);
        if (close != std::string::npos) {
          name = rest.substr(open + 1, close - open - 1);
          rest = TrimLeft(rest.substr(close + 1));
        } else {
          rest.clear();
        }
      }
      // A name such as 'LASER ON LPT1' is cut to LASER before the comparison.
      const std::size_t on = name.find(" ON ");
      if (on != std::string::npos) name.erase(on);
      // The default printer stands unless a listed name matches without regard to case; the listed
      // spelling is then the one passed on.
      std::string chosen = MacroPrintHooks.DefaultPrinter ? MacroPrintHooks.DefaultPrinter() : "";
      if (MacroPrintHooks.PrinterNames)
        for (const std::string& printer : MacroPrintHooks.PrinterNames())
          if (Upper(printer) == Upper(name)) chosen = printer;
      if (MacroPrintHooks.SelectPrinter) MacroPrintHooks.SelectPrinter(chosen);
      continue;
    }
    std::string item = Item(rest);
    std::string value;
    const std::size_t eq = item.find('=');
    if (eq != std::string::npos) {
      // Three spellings are taken: "COPIES=2" holds its value, "COPIES= 2" finds it in the next
      // item, and "COPIES 2" fetches it in the branches below.
      value = item.substr(eq + 1);
      item.erase(eq);
      if (value.empty()) value = Item(rest);
    }
    if (item == "ORIENTATION") {
      if (eq == std::string::npos) value = Item(rest);
      // Anything other than PORTRAIT selects landscape, an empty value included.
      if (MacroPrintHooks.SetLandscape) MacroPrintHooks.SetLandscape(Upper(value) != "PORTRAIT");
    } else if (item == "COPIES") {
      if (eq == std::string::npos) value = Item(rest);
      int copies = 0;
      // A bad number ends the line at once, and settings read before it stay in force. A count
      // below 1, such as 0, becomes 1.
      if (!MacroWholeNumber(value, "The COPIES number", copies)) return true;
      PrintState.PrintCopies = std::max(copies, 1);
    }
  }
  return true;
}

}  // namespace kyv
