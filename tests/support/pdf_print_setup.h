// Print tests send their jobs to a PDF file and read it back; these are the
// settings each of them starts from and the state each leaves clean.
#pragma once

#include <string>

#include "core/automation_state.h"
#include "printing/print_engine.h"
#include "printing/ui/print_dialog.h"
#include "printing/ui/print_surface.h"

namespace kyv::testing {

// Every page to the PDF file `pdf`, with no print choice remembered.
inline void PrintToPdfFile(const std::string& pdf) {
  InstallQtPrintSurface();
  PrintTarget.PrinterName = kPdfPrinterName;
  PrintTarget.PdfFileName = pdf;
  PrintState.PrintAllPages = true;
  PrintState.PageRangeText.clear();
  SavedPrintChoice.fill(-1);
  PrintWindows = {};
}

// No printable windows installed, no macro recording, no print running.
inline void ResetPrintRun() {
  PrintWindows = {};
  Automation.MacroRecording = false;
  Automation.AppendMacroLine = nullptr;
  Automation.PrintingInProgress = false;
}

}  // namespace kyv::testing
