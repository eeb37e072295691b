// The report dialog's choices between runs: "KYV_TEX.ini", fifteen lines of
// plain text, in the program folder when it can be written, else in the
// user's configuration folder.
#pragma once

#include <string>
#include <vector>

#include "report/latex_report.h"

namespace kyv {

struct TLatexDialogSettings {
  TLatexReportSettings Report;
  std::string PdfLatexPath = "pdflatex";
  bool CreatePdf = true;
  bool ShowPdf = true;
  bool DeleteFiles = true;
};

std::vector<std::string> LatexSettingsLines(const TLatexDialogSettings& s);

// Applies the lines present. The stored title is taken only when line 3
// names `proposedFileName`; the Arrays flag only when `arraysAvailable`.
void ApplyLatexSettingsLines(const std::vector<std::string>& lines, TLatexDialogSettings& s,
                             const std::string& proposedFileName, bool arraysAvailable);

// The file to read (the user's copy first) and the one to write.
std::string LatexSettingsReadPath();
std::string LatexSettingsWritePath();
bool LoadLatexSettings(std::vector<std::string>& lines);
bool SaveLatexSettings(const TLatexDialogSettings& s);

}  // namespace kyv
