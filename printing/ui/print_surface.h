// The print engine's surfaces in Qt: the installed printers, the pseudo-printer
// "PDF file", and the QPainter (PrintCanvas) that window print routines draw on.
#pragma once

#include <QPainter>
#include <string>
#include <vector>

#include "printing/print_engine.h"

class QPrinter;

namespace kyv {

inline constexpr const char* kPdfPrinterName = "PDF file";

struct TPrintTarget {
  // The printer of the next job; kPdfPrinterName writes PdfFileName.
  std::string PrinterName;
  std::string PdfFileName;
  bool Landscape = false;
};

extern TPrintTarget PrintTarget;

// The installed printers followed by "PDF file", which is always offered.
std::vector<std::string> PrinterNames();
// The system's default printer, "PDF file" when none is installed.
std::string DefaultPrinterName();

// The canvas of the active job, null between jobs.
QPainter* PrintCanvas();

// The font of a print-column entry on a device.
QFont PrintFontOn(const TPrintFont& font, QPaintDevice* device);
// The preview's page canvas becomes PrintCanvas while a preview job runs.
void SetPreviewCanvas(QPainter* canvas);

// Makes the engine print through Qt; called once at start-up (and by tests).
void InstallQtPrintSurface();

}  // namespace kyv
