// The LaTeX report of a model: the preamble, the title, the Diagram and plot
// pictures, the equations, the solution and the tables, written as one
// Windows-1252 ".tex" file with its pictures beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/output_choice.h"

namespace kyv {

struct TTableEntry;
struct TMPR;

// What the report dialog chose; texts as the controls hold them.
struct TLatexReportSettings {
  std::string ReportFileName = "KYVLatex.tex";
  std::string Title;
  bool IncludeDiagram = false;
  std::string DiagramWidth = "5.0";
  std::string DiagramUnit = "in";
  bool IncludeEquations = true;
  bool NumberLines = true;
  bool OneEquationPerLine = true;
  bool CommentsSeparate = false;
  bool LeftJustified = true;
  int32_t SolutionWindowCount = 0;
  int32_t NSolnCols = 2;
  bool IncludeArrays = false;
  int32_t NArrayCols = 8;
  int32_t NParTableCols = 8;
  bool IncludeIntegralTables = false;
  int32_t NIntegralCols = 8;
  int32_t NLookupCols = 8;
  std::string PlotWidth = "5.0";
  std::string PlotUnit = "in";
  int32_t FontSize = 10;
  int32_t JPGQuality = 75;
  bool NumberPages = true;
  bool Color = false;
  std::string PageUnit = "in";
  std::string TextWidth = "6.5";
  std::string TextHeight = "9";
  std::string LeftMargin = "1.0";
  std::string TopMargin = "1.0";
};

// The pictures come from windows above the engine; a hook left empty leaves
// its section out. Each writes a JPEG file at `path` and answers whether it
// did; `color` follows the report's colour choice.
struct TLatexPictureHooks {
  std::function<bool(const std::string& path, int32_t quality, bool color)> MakeDiagramJPG;
  // `plot` is the plot's position in the plot list, from 0.
  std::function<bool(int32_t plot, const std::string& path, int32_t quality, bool color)>
      MakePlotJPG;
};
extern TLatexPictureHooks LatexPictureHooks;

// The output-selection flags: a table's and a plot's are kept in the item
// (a new one is not chosen); a Solution tab's here, chosen until cleared.
struct TOutputSelection {
  std::map<int32_t, TOutputChoice> SolutionTabs;  // by tab tag
  uint8_t DiagramSelected = 0;                    // the main Diagram window
};
extern TOutputSelection OutputSelection;
TOutputChoice& OutputChoice(const TTableEntry* table);
TOutputChoice& OutputChoice(const TMPR* plot);
TOutputChoice& SolutionTabChoice(int32_t tag);

// The Integral table window keeps one table per tab: their count, else 0.
int32_t IntegralTabCount();

// The pictures of a report: its file name without folder and extension,
// "." made "_", then "-" and blanks removed, plus "_D" or "_P" and the plot
// number, in the report's folder.
std::string DiagramPicturePath(const std::string& reportFileName);
std::string PlotPicturePath(const std::string& reportFileName, int32_t plotNumber);

// Escapes every TeX special of a table or plot caption; a "_" and what
// follows it up to a blank become a subscript, unless subscripts is false,
// when the "_" is printed as typed.
std::string EscapeCaption(const std::string& caption, bool subscripts = true);
// A title inside "\mbox{}".
std::string EscapeTitle(const std::string& title);

class TLatexReportWriter {
 public:
  explicit TLatexReportWriter(const TLatexReportSettings& settings) : S(settings) {}

  // The whole document (CR LF line ends); the pictures are written on the way.
  std::string Document(const std::string& equationText);
  const std::vector<std::string>& PictureFiles() const { return Pictures; }
  // The letters the document could not set (each shown as "?"), as the
  // engine holds them, separated by blanks.
  const std::string& LettersNotSet() const { return NotSet; }

 private:
  void Preamble();
  void DiagramSection();
  void Solution();
  void VariablesTable(int32_t unitPosition);
  void ModuleVariables(int32_t unitPosition);
  void RoutineVariablesTable(int32_t routine);
  void UncertaintyAnalysis();
  void TableStart(const std::string& columns);
  void Entries(const std::vector<std::string>& entries);
  void LatexTable(int32_t kind);
  void TableSection(const TTableEntry& table, int32_t kind, const std::string& caption);
  void PlotsSection();

  const TLatexReportSettings& S;
  std::string Out;
  std::vector<std::string> Pictures;
  std::string NotSet;
  void Line(const std::string& s) { Out += s + "\r\n"; }
};

// The first character of the report's file name that TeX cannot read in a
// file name (the report's own or its pictures'); empty when there is none.
std::string LatexUnreadableNameCharacter(const std::string& reportFileName);

// The first error line ("! ...") of a compile's log, without its mark;
// empty when the log is missing or holds none.
std::string FirstLatexError(const std::string& logPath);

// Writes the report file; false when the file cannot be written, or (with
// the message pending, nothing written) when its name holds a character
// that LaTeX cannot read. `notSet` gets the warning that names the letters
// the report could not set, or is emptied.
bool WriteLatexReport(const TLatexReportSettings& settings, const std::string& equationText,
                      std::vector<std::string>& pictureFiles, std::string* notSet = nullptr);

}  // namespace kyv
