// The macro commands on tables, results files and variable information. Each
// takes the line in the form the dispatch table hands it (upper or trimmed)
// and returns false when the line is not one of its own after all, so that
// the dispatcher goes on and reports it as unrecognised.
#pragma once

#include <cstdint>
#include <string>

namespace kyv {

bool MacroSolveTable(const std::string& upper);
// SAVESOL, SAVETABLE, SAVELOOK and SAVEARR.
bool MacroSaveCommand(const char* keyword, const std::string& trimmed);
// A pending failure of reading or writing `file` that does not name it (an
// I/O error's number) names it after its text.
void NameFileInFailure(const std::string& file);
bool MacroNewTable(const std::string& trimmed);
bool MacroAlterValues(const std::string& trimmed);
// PARAMETRIC['table',row,column]=value and LOOKUP[...].
bool MacroCellAssignment(const std::string& trimmed);
bool MacroNewLookup(const std::string& upper);
bool MacroOpenLookup(const std::string& trimmed);
bool MacroPaste(const std::string& upper);
bool MacroVarInfo(const std::string& trimmed);
bool MacroDefVarInfo(const std::string& trimmed);

// The reader SAVESOL, SAVETABLE, SAVELOOK and SAVEARR share: 1 when a file
// name was found. SAVETABLE and SAVELOOK select the table they name.
int ParseSaveCommand(const char* keyword, const std::string& trimmed, std::string& fileName,
                     bool& append);

// A macro log line written in pieces: the text without ending the line.
void MacroLogPut(const std::string& text);

// Whole numbers of a macro line; an item that does not convert stops the
// line with a text naming it.
bool MacroWholeNumber(const std::string& text, const char* what, int& value);

// A whole number and nothing after it, with no message when it does not
// convert: for items of recorded lines, where a slip just ends the command.
bool PlainWhole(const std::string& text, int32_t& value);

}  // namespace kyv

namespace kyv {

// NEWPLOT, NEWXYPLOT and OVERLAYPLOT, MODIFYAXIS, MODIFYPLOT and DELETEPLOT:
// the plot dialogs' own steps driven from a line, without a window.
bool MacroPlotCurve(const std::string& upper);
bool MacroModifyAxis(const std::string& upper);
bool MacroModifyPlot(const std::string& upper);
bool MacroDeletePlot(const std::string& upper);

}  // namespace kyv

#include <cstdint>
#include <functional>
#include <vector>

namespace kyv {

// What COPY and the plot commands need of the windows; the program installs these, and a
// command whose window is missing does nothing.
struct TMacroCopyHooks {
  std::function<std::string()> EquationsText;
  std::function<void()> CopySolution;
  std::function<void(int32_t plot)> CopyPlot;  // 1-based
  // The plot commands changed Plots: the plot window reloads the current plot.
  std::function<void()> PlotsChanged;
  // SHOW: a Windows menu command by name (it runs only while enabled), and
  // plot n (1-based) brought to the front.
  std::function<void(const std::string& command)> ShowWindow;
  std::function<void(int32_t plot)> ShowPlot;
};
extern TMacroCopyHooks MacroCopyHooks;

// COPY of a table range, an Equations range, the Solution window or a plot.
bool MacroCopy(const std::string& upper);
// SHOW window [n].
bool MacroShow(const std::string& upper);

}  // namespace kyv

namespace kyv {

// The window slots PRINT prints, numbered as the Print dialog's boxes.
inline constexpr int32_t kPrintSlotEquations = 1;
inline constexpr int32_t kPrintSlotSolution = 2;
inline constexpr int32_t kPrintSlotResiduals = 3;
inline constexpr int32_t kPrintSlotParametric = 4;
inline constexpr int32_t kPrintSlotFormatted = 5;
inline constexpr int32_t kPrintSlotLookup = 6;
inline constexpr int32_t kPrintSlotDiagram = 7;
inline constexpr int32_t kPrintSlotArrays = 8;
inline constexpr int32_t kPrintSlotPlot = 9;

// What PRINT and PRINTSETUP need of the windows and the printers.
struct TMacroPrintHooks {
  // Prints the slot's window into the active job; n is the table tab or the
  // plot (1-based), 0 for the others.
  std::function<void(int32_t slot, int32_t n)> PrintWindow;
  std::function<std::vector<std::string>()> PrinterNames;
  std::function<std::string()> DefaultPrinter;
  std::function<void(const std::string& printer)> SelectPrinter;
  std::function<void(bool landscape)> SetLandscape;
  // Readies the chosen printer before a job: nobody is at the screen to
  // name the PDF file.
  std::function<void()> PrepareJob;
};
extern TMacroPrintHooks MacroPrintHooks;

// The macro a run plays: its file, or the Macro window's file, as a path
// and as the text that names it.
std::string MacroFilePath();
std::string MacroFileName();
// PRINT items: the windows in one job of the print engine.
bool MacroPrint(const std::string& upper);
// PRINTSETUP PRINTER='name' ORIENTATION=... COPIES=n.
bool MacroPrintSetup(const std::string& upper);

}  // namespace kyv
