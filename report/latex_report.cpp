// Part of the LaTeX report: writes the whole ".tex" file with its pictures,
// for the Create LaTeX/PDF Report dialog.

#include "report/latex_report.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "core/builtin_functions.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/kyv_types.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/options.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/solve_state.h"
#include "model/variables.h"
#include "plots/plot_model.h"
#include "printing/print_select.h"
#include "report/latex_equations.h"
#include "report/latex_text.h"
#include "results/display_format.h"
#include "results/solution_layout.h"
#include "results/solution_text.h"
#include "tables/table_model.h"

namespace kyv {

// Builds the report's LaTeX source in one string and saves it as a file. WriteLatexReport turns
// down a file name TeX would misread, then runs Document, which writes the preamble, diagram,
// equations, solution, tables and plots in that order and passes the whole text through
// ReportLetters at the end. The section methods append to the shared Out and read the settings in
// S. Pictures are made through the hooks while the text is being built, so they are on disk before
// the ".tex" file, and Pictures collects their paths. Which tabs, tables and plots are written
// depends on the output choices held in OutputSelection and in the entries themselves.
TLatexPictureHooks LatexPictureHooks;
TOutputSelection OutputSelection;

// Casts the const away so that a caller holding a read-only entry can still change its print
// selection. The reference points into the entry and lasts no longer than it does.
TOutputChoice& OutputChoice(const TTableEntry* table) { return const_cast<TTableEntry*>(table)->Output; }
TOutputChoice& OutputChoice(const TMPR* plot) { return const_cast<TMPR*>(plot)->Output; }
// A lookup also inserts: a tag asked for the first time is entered with {1, 1}, while a known tag
// keeps what is stored for it.
TOutputChoice& SolutionTabChoice(int32_t tag) {
  return OutputSelection.SolutionTabs.try_emplace(tag, TOutputChoice{1, 1}).first->second;
}

namespace {

using latex::EscapeSpecialChars;
using latex::NameToLatex;

// `from` must not be empty, or the search would match at every position without end.
void Replace(std::string& text, const std::string& from, const std::string& to) {
  std::size_t p = 0;
  while ((p = text.find(from, p)) != std::string::npos) {
    text.replace(p, from.size(), to);
    // Steps over the inserted text. Replacing "-" by " \mbox{-} " would otherwise find the new
    // hyphen again and loop forever.
    p += to.size();
  }
}

// Strips blanks only, so tabs and line ends stay. A text of nothing but blanks becomes empty.
std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Takes the last four characters for the extension without looking at them, so a name of four
// characters or fewer gives an empty stem. Dots left inside become "_", since LaTeX may take an
// inner dot for the start of a picture's extension: "a.b.tex" gives "a_b".
std::string PictureStem(const std::string& reportFileName) {
  std::string name = std::filesystem::path(reportFileName).filename().string();
  name = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
  for (char& c : name)
    if (c == '.') c = '_';
  return name;
}

// Hyphens and blanks are dropped from the file name but not from the folder, which has to stay the
// real one. "my plan-2.tex" with the suffix "_P3" gives "myplan2_P3.jpg" beside the report.
std::string PicturePath(const std::string& reportFileName, const std::string& suffix) {
  std::string name = PictureStem(reportFileName) + suffix + ".jpg";
  std::erase(name, '-');
  std::erase(name, ' ');
  const std::filesystem::path folder = std::filesystem::path(reportFileName).parent_path();
  return folder.empty() ? name : (folder / name).string();
}

std::string FileNameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// A picture's name as the report includes it: its bytes as the file system
// has them, which the input encoding would otherwise read as letters of its
// own (a name with "é" or "Ω" stopped the compile).
constexpr std::string_view kPictureReference = "\\detokenize{";
std::string PictureReference(const std::string& path) {
  return std::string(kPictureReference) + FileNameOf(path) + "}";
}

// The report's text in the file's encoding, every picture's name left as
// the file system has it.
std::string ReportLetters(const std::string& text, std::string& notSet, bool& cyrillic) {
  // Copies the text in alternating pieces: what lies between two references is converted, the
  // reference itself is not. `from` marks the end of what has been copied. The same notSet and
  // cyrillic go to each conversion, so they speak for the whole report.
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(kPictureReference); at != std::string::npos;
       at = text.find(kPictureReference, from)) {
    const std::size_t end = text.find('}', at + kPictureReference.size());
    // A reference without its closing brace ends the search; the rest, marker included, is then
    // converted as ordinary text by the last call.
    if (end == std::string::npos) break;
    out +=
        latex::SetUnheldLetters(std::string_view(text).substr(from, at - from), notSet, cyrillic);
    out.append(text, at, end + 1 - at);
    from = end + 1;
  }
  return out + latex::SetUnheldLetters(std::string_view(text).substr(from), notSet, cyrillic);
}

// A special of TeX as plain text, or inside mathematics.
std::string EscapedChar(std::string_view letter, bool math) {
  // A letter of more than one byte is not a TeX special. In mathematics those that exist only
  // there pass unchanged, and the others are set as text letters. `letter` must hold at least one
  // byte.
  if (letter.size() > 1) {
    if (math && latex::IsMathOnlyLetter(LetterAt(letter, 0))) return std::string(letter);
    return latex::TextLetter(letter);
  }
  const char c = letter[0];
  // These four need a different form in mathematics than in text. Other characters use the text
  // form in both places.
  if (math) {
    switch (c) {
      case '_': return "\\_";
      case '^': return "\\wedge ";
      case '~': return "\\sim ";
      case '\\': return "\\backslash ";
      default: break;
    }
  }
  return latex::TextChar(c);
}

// Turns a page setting into inches and then adds the offset, which is itself in inches. Any unit
// but "in" counts as centimetres: "5.08" in cm with the offset -1.6 is 5.08 / 2.54 = 2, then 0.4.
// If the text is not a number, `ok` is false and the caller must leave the command out.
std::string GeometryValue(const std::string& text, const std::string& unit, Extended offset,
                          bool& ok) {
  Extended value = 0;
  ok = TryStrToFloatLocale(Trim(text), value);
  if (!ok) return "";
  if (unit != "in") value /= 2.54L;
  return FormatValue(PackDisplayFormat(kStyleAutomatic, 2), value + offset);
}

// A string value set as text, every character as typed.
std::string EscapeStringText(const std::string& text) { return latex::EscapeText(text); }

// One entry of a solution table: prefix + name + "=" + value + " \rm" +
// units + suffix.
std::string SolutionEntry(const std::string& rawName, const std::string& valueText,
                          bool isString, const std::string& rawUnits, int32_t attributes,
                          bool color) {
  // Cut before any escaping, so the limit counts characters of the name and cannot split a LaTeX
  // command in two.
  std::string name = CutToCharacters(rawName, kNameLength);
  // Has to come before NameToLatex, whose result may hold backslashes that belong to commands.
  for (char& c : name)
    if (c == '\\') c = '/';
  name = NameToLatex(name);

  int32_t textColor = 0, highlight = 0, style = 0, complex = 0;
  // The sign of the attributes is dropped, as only their magnitude holds the packed format.
  UnpackDisplayFormat(std::abs(attributes), textColor, highlight, style, complex);

  std::string value = valueText;
  if (value.find("//") != std::string::npos) {
    Replace(value, " ", "\\ ");
    value = NameToLatex(value);
  } else {
    value = isString ? "\\SC{" + EscapeStringText(value) + "}" : EscapeSpecialChars(value);
  }
  // Numbers only: a string that happens to read "1E5" has to stay as typed.
  if (!isString) latex::ConvertENotation(value, true);
  if (color && textColor != 0)
    value = std::string("{\\color{") + latex::TextColorName(textColor) + "}" + value + "}";

  std::string units = EscapeSpecialChars(CutToCharacters(rawUnits, kNameLength));
  // Units of nothing but blanks are dropped, so no empty brackets appear. In mathematics a bare
  // "-" would be set as a minus sign, so each hyphen goes into an \mbox, where it stays a hyphen.
  if (!Trim(units).empty()) {
    units = "\\left[" + units + "\\right]";
    Replace(units, "-", " \\mbox{-} ");
    if (color) units = "\\ {\\color{blue} " + units + "}";
  } else {
    units.clear();
  }

  // The "\rm" stands ahead of the units to set them upright. For a converted name T, the value 25
  // and the units C, without colour, this gives "T=25 \rm\left[C\right]", which the plain style
  // wraps as "${...}$".
  const std::string body = name + "=" + value + " \\rm" + units;
  const bool hl = color && highlight != 0;
  const std::string h = latex::HighlightColorName(highlight);
  // \colorbox and \fbox set their contents as text, even inside a formula, so the dollar signs
  // have to stand inside the box. Highlighting is used only in a colour report.
  switch (style) {
    case kDisplayUnderlined:
      return hl ? "\\colorbox{" + h + "}{$\\underline{" + body + "}$}"
                : "$\\underline{" + body + "}$";
    case kDisplayBold:
      return hl ? "\\colorbox{" + h + "}{$\\bf{" + body + "}$}" : "$\\bf{" + body + "}$";
    case kDisplayBoxed:
      return hl ? "\\colorbox{" + h + "}{\\fbox{$" + body + "$}}" : "\\fbox{$" + body + "$}";
    default:
      return hl ? "\\colorbox{" + h + "}{${" + body + "}$}" : "${" + body + "}$";
  }
}

std::string VariableValue(const TVariableRecord& v) {
  if (StringNotYetSolved(v)) return {};
  return v.IsString ? StringVariableText(v.Value)
                    : FormatVariableValue(v.Format, v.Digits, v.Value);
}

// A string not yet solved has no text, and no quotes that would make it
// read as the empty string.
bool QuotedString(const TVariableRecord& v) { return v.IsString && !StringNotYetSolved(v); }

// Decides which variables enter a solution table. Those without attributes or with the hidden
// style are left out, as are names starting with "@". While the Arrays window is in use, names
// with a bracket such as "A[1]" are left out too.
bool Listed(const TVariableRecord& v) {
  if (v.Attributes == 0 || DisplayStyleOf(v.Attributes) == kDisplayHidden) return false;
  if (!v.Name.empty() && v.Name[0] == '@') return false;
  return !(Options.UseArraysWindow && v.Name.find('[') != std::string::npos);
}

}  // namespace

std::string DiagramPicturePath(const std::string& reportFileName) {
  return PicturePath(reportFileName, "_D");
}

// Plot numbers count from 1: plot 2 of "r.tex" gives "r_P2.jpg".
std::string PlotPicturePath(const std::string& reportFileName, int32_t plotNumber) {
  return PicturePath(reportFileName, "_P" + std::to_string(plotNumber));
}

// Walks the caption letter by letter, not byte by byte, so a letter of several bytes is escaped as
// one. With `subscripts`, an underscore lowers everything up to the next blank: "T_in air" becomes
// "T{$_{in}$} air". Without it, the underscore is printed.
std::string EscapeCaption(const std::string& caption, bool subscripts) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '_' && !subscripts) {
      // The T1 underscore is a character of the page (read and found as
      // typed); the default encoding draws "\_" as a rule.
      out += "{\\fontencoding{T1}\\selectfont\\_}";
      continue;
    }
    // At least one byte, so both loops below move on even where no letter length is found.
    const auto letter = [&caption](std::size_t at) {
      return std::string_view(caption).substr(at,
                                              std::max<std::size_t>(1, LetterBytesAt(caption, at)));
    };
    if (caption[i] != '_') {
      out += EscapedChar(letter(i), false);
      // The loop adds the last byte's step itself.
      i += letter(i).size() - 1;
      continue;
    }
    // A second underscore before the blank does not open another level; it is printed within the
    // subscript, so "a_b_c" lowers "b\_c".
    std::size_t k = i + 1;
    std::string sub;
    for (; k < caption.size() && caption[k] != ' '; k += letter(k).size())
      sub += EscapedChar(letter(k), true);
    // Braced: every character up to the blank is the subscript, not its first alone.
    out += "{$_{" + sub + "}$}";
    // Stops on the subscript's last byte, so that the next round starts at the blank and writes
    // it.
    i = k - 1;
  }
  return out;
}

// An \mbox cannot be broken, so the title stays on one line.
std::string EscapeTitle(const std::string& title) {
  return "\\mbox{" + latex::EscapeText(title) + "}";
}

// Counts the pages from the first column alone; LatexTable checks the other columns as it copies
// each page. A single page gives 0, the same as no table, because the table then needs no
// numbering. The display's own table goes before the one it shows.
int32_t IntegralTabCount() {
  const TTableDisplay& d = Tables.Display(tkIntegral);
  const TTableEntry* t = d.OwnTable ? d.OwnTable.get() : d.Shown;
  if (!t || t->Columns.empty() || !t->Columns.front()) return 0;
  const auto n = static_cast<int32_t>(t->Columns.front()->PageValues.size());
  return n > 1 ? n : 0;
}

// Writes more than LaTeX calls the preamble: it also opens the document, sets the title and
// defines the commands that the sections use. Packages must stay ahead of \begin{document}, and
// the definitions must come before the first section.
void TLatexReportWriter::Preamble() {
  Line("%LaTeX reported generated by KYV");
  const std::string size = std::to_string(S.FontSize);
  // "fleqn" moves displayed equations from the centre to the left, and \mathindent then sets their
  // distance from the margin.
  if (S.LeftJustified) {
    Line("\\documentclass[" + size + "pt,fleqn]{article}");
    if (!S.NumberPages) Line("\\pagestyle{empty}");
    Line("\\mathindent 0.0in");
  } else {
    Line("\\documentclass[" + size + "pt]{article}");
  }
  // Document looks for exactly this line to place the Cyrillic setup behind it, so the two texts
  // must change together.
  Line("\\usepackage[ansinew]{inputenc}");
  Line("\\usepackage{times}");
  Line("\\usepackage{graphicx}");
  Line("\\usepackage{color}");
  // Each entry carries on from "\definecolor{", which is why it begins with the bare colour name
  // and closes a brace it does not open.
  for (const char* c :
       {"silver}{rgb}{0.75,0.75,0.75}", "gray}{rgb}{0.5,0.5,0.5}", "aqua}{rgb}{0.5,1,1}",
        "navy}{rgb}{0.0,0.0,0.5}", "orange}{rgb}{1.0,0.5,0.0}", "teal}{rgb}{0.25,0.5,0.5}",
        "olive}{rgb}{0.5,0.5,0.0}", "purple}{rgb}{0.5,0.0,0.5}", "brown}{rgb}{0.5,0.25,0.0}",
        "fuchsia}{rgb}{1.0,0.5,1.0}", "buff}{rgb}{1.0,0.94,0.80}", "lime}{rgb}{0.5,1.0,0.0}"})
    Line(std::string("\\definecolor{") + c);
  // `ok` is set anew by each call. A setting that cannot be read writes no command, which leaves
  // the document class's own value in force.
  bool ok = false;
  std::string v = GeometryValue(S.TopMargin, S.PageUnit, -1.6L, ok);
  if (ok) Line("\\setlength{\\headsep}{" + v + "in}");
  v = GeometryValue(S.TextHeight, S.PageUnit, 0, ok);
  if (ok) Line("\\setlength{\\textheight}{" + v + "in}");
  Line("\\setlength{\\footskip}{1.0 in}");
  v = GeometryValue(S.LeftMargin, S.PageUnit, -1.2L, ok);
  if (ok) {
    Line("\\setlength{\\oddsidemargin}{" + v + "in}");
    Line("\\setlength{\\evensidemargin}{" + v + "in}");
  }
  v = GeometryValue(S.TextWidth, S.PageUnit, 0.3L, ok);
  if (ok) Line("\\setlength{\\textwidth}{" + v + "in}");
  Line("\\usepackage{longtable}");
  Line("\\begin{document}");
  std::string title = S.Title;
  // For a title of blanks alone the search finds nothing, and the minimum then erases the whole
  // text, so no empty centred block is written. Without the minimum only the characters before the
  // first visible one go.
  title.erase(0, std::min(title.size(), title.find_first_not_of(' ')));
  if (!title.empty()) {
    Line("\\begin{center}");
    Line("\\bf " + EscapeTitle(title));
    Line("\\vspace{0.2 in}");
    Line("\\end{center}");
  }
  Line("\\newcommand{\\F}[1]{\\mbox{#1}}");
  Line("\\newcommand{\\K}[1]{\\mbox{\\sf#1\\ \\ \\mit}}");
  Line("\\newcommand{\\KS}[1]{\\mbox{\\sf\\ \\ #1\\ \\ \\mit}}");
  // SolutionEntry wraps string values in this command, which adds the quotes around them.
  Line("\\newcommand{\\SC}[1]{\\mbox{`#1'}\\  }");
  Line("\\newcommand{\\V}[1]{\\mbox{\\it #1}}");
  Line("\\newcommand{\\I}{\\mbox{\\hspace{0.20in}}}");
  // Pairs a command name, without its backslash, with the symbol printed for it: "density" becomes
  // \density, set as \rho.
  static const std::pair<const char*, const char*> kSymbols[] = {
      {"temperature", "T"},     {"pressure", "P"},         {"volume", "v"},
      {"density", "\\rho"},     {"intenergy", "u"},        {"enthalpy", "h"},
      {"entropy", "s"},         {"molarmass", "MW"},       {"quality", "x"},
      {"viscosity", "\\mu"},    {"conductivity", "\\lambda"}, {"prandtl", "P_r"},
      {"cp", "c_p"},            {"cv", "c_v"},             {"specheat", "c_p"},
      {"soundspeed", "c"},      {"wetbulb", "wb"},         {"humrat", "\\omega"},
      {"acentricfactor", "\\omega"}, {"relhum", "\\phi"},  {"dewpoint", "DP"},
      {"volexpcoef", "\\beta"}, {"surfacetension", "\\gamma"}, {"tcrit", "T_{crit}"},
      {"pcrit", "P_{crit}"},    {"vcrit", "v_{crit}"}};
  for (const auto& [command, symbol] : kSymbols)
    Line(std::string("\\newcommand{\\") + command + "}{\\mathrm{" + symbol + "}}");
  // Commands the equations may use that neither the list above nor LaTeX defines.
  Line("\\newcommand{\\isidealgas}{\\mathrm{isIdealGas}}");
  Line("\\newcommand{\\fugacity}{\\mathrm{f}}");
  // Declares the functions in the order of their LatexDeclared numbers, searching the table anew
  // for each. The first number not found ends the loop, so the numbers must run from 1 without a
  // gap. Where two rows share a number, only the first is declared.
  for (int32_t order = 1;; ++order) {
    const auto f =
        std::find_if(std::begin(kBuiltInFunctionRows), std::end(kBuiltInFunctionRows),
                     [order](const TBuiltInFunctionRow& r) { return r.LatexDeclared == order; });
    if (f == std::end(kBuiltInFunctionRows)) break;
    // LatexName includes the backslash, and the printed name is the rest: "\foo" is declared as
    // \mathop{\mathrm{foo}}\nolimits. \mathop gives it an operator's spacing, and \nolimits keeps
    // sub- and superscripts beside it.
    const std::string command = f->LatexName;
    Line("\\newcommand{" + command + "}{\\mathop{\\mathrm{" + command.substr(1) + "}}\\nolimits}");
  }
}

void TLatexReportWriter::DiagramSection() {
  if (!LatexPictureHooks.MakeDiagramJPG) return;
  const std::string path = DiagramPicturePath(S.ReportFileName);
  // Noted before the picture is made, so the list also names one whose making failed. The heading
  // is written only after success, so a failure leaves no trace in the text.
  Pictures.push_back(path);
  if (!LatexPictureHooks.MakeDiagramJPG(path, S.JPGQuality, S.Color)) return;
  Line("\\subsection*{Diagram}");
  Line("{\\centerline{\\includegraphics[width=" + S.DiagramWidth + S.DiagramUnit +
       ",keepaspectratio]{" + PictureReference(path) + "}}}");
}

// longtable centres a table by default; the zero left margin moves it to the left edge. The caller
// writes the rows and the closing \end{longtable}.
void TLatexReportWriter::TableStart(const std::string& columns) {
  Line("\\setlength\\LTleft{0pt}");
  Line("\\setlength\\LTright{0pt}");
  Line("\\begin{longtable}{" + columns + "}");
}

// Fills the table row by row. With 2 columns and 5 entries, "&" follows entries 1 and 3, the row
// end follows 2 and 4, and nothing follows 5.
void TLatexReportWriter::Entries(const std::vector<std::string>& entries) {
  // At least one column, since the number also divides below.
  const int32_t n = std::max(1, S.NSolnCols);
  TableStart(std::string(static_cast<std::size_t>(n), 'l'));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Out += entries[i];
    if (i + 1 == entries.size()) break;
    Out += (static_cast<int32_t>(i + 1) % n == 0) ? " \\\\\r\n" : " & \r\n";
  }
  Line("\\end{longtable}");
}

// `position` must be a valid index of ProgramUnitList; only an empty slot is checked for. Position
// 0 is the main program, which gets a heading only when local values are shown and subprograms may
// follow it.
void TLatexReportWriter::VariablesTable(int32_t position) {
  TProgramUnit* unit = Model.ProgramUnitList[static_cast<std::size_t>(position)].get();
  if (!unit) return;
  if (position == 0 && Options.ShowLocalValues) {
    Line("\\subsubsection*{Variables in Main program}");
    Line("\\vspace{-0.2in}");
  } else if (position > 0) {
    Line("\\subsubsection*{Variables in Subprogram " + EscapeCaption(unit->Name) + "}");
    Line("\\vspace{-0.2in}");
  }
  // The unit is made current while its values are turned into text and put back before the table
  // is written. A return added between the two must restore it as well.
  TProgramUnit* saved = Model.CurrentProgramUnit;
  Model.CurrentProgramUnit = unit;
  std::vector<std::string> entries;
  for (int16_t index : unit->ListedOrder) {
    const TVariableRecord& v = unit->Variable(index);
    if (!Listed(v)) continue;
    entries.push_back(
        SolutionEntry(v.Name, VariableValue(v), QuotedString(v), v.Units, v.Attributes, S.Color));
  }
  Model.CurrentProgramUnit = saved;
  Entries(entries);
}

// The variables of a module's calls are kept in the main program's list, under names that
// ParseModuleCallName splits into unit and call number. Each round gathers one call into a table
// of its own.
void TLatexReportWriter::ModuleVariables(int32_t position) {
  TProgramUnit* main = Model.MainProgramUnit;
  const TProgramUnit* unit = Model.ProgramUnitList[static_cast<std::size_t>(position)].get();
  if (!main || !unit) return;
  for (int32_t call = 1;; ++call) {
    std::vector<std::string> entries;
    bool any = false;
    for (int16_t index : main->ListedOrder) {
      const TVariableRecord& v = main->Variable(index);
      int32_t u = 0, c = 0;
      if (!ParseModuleCallName(v.Name, u, c) || u != position || c != call) continue;
      // Set before the hidden test: a call whose variables are all hidden still exists and must
      // not end the search for later calls.
      any = true;
      if (v.Attributes == 0 || DisplayStyleOf(v.Attributes) == kDisplayHidden) continue;
      // Keeps what follows the first dot. Without a dot, npos + 1 wraps to 0 and the whole name
      // stays.
      entries.push_back(SolutionEntry(v.Name.substr(v.Name.find('.') + 1), VariableValue(v),
                                      QuotedString(v), v.Units, v.Attributes, S.Color));
    }
    // Calls are expected to be numbered from 1 without a gap, so the first number without a
    // variable ends the list.
    if (!any) return;
    Line("\\subsubsection*{Variables in Module " + EscapeCaption(unit->Name) + ":" +
         std::to_string(call) + "}");
    Line("\\vspace{-0.2in}");
    Entries(entries);
  }
}

// Writes nothing, not even a heading, for a library routine or one without locals. A routine with
// outputs counts as a Procedure, and its first local is passed over.
void TLatexReportWriter::RoutineVariablesTable(int32_t n) {
  const TRoutineRecord* r = Routine(n);
  if (!r || r->IsLibrary || r->Locals.empty()) return;
  const bool procedure = r->OutputCount > 0;
  Line(std::string("\\subsubsection*{Variables in ") + (procedure ? "Procedure " : "Function ") +
       EscapeCaption(r->Name) + "}");
  Line("\\vspace{-0.2in}");
  std::vector<std::string> entries;
  for (std::size_t i = procedure ? 1 : 0; i < r->Locals.size(); ++i) {
    const TLocalVariableRecord* l = r->Locals[i].get();
    if (!l || l->Attributes == 0) continue;
    const std::string value = l->IsString ? StringVariableText(l->Value)
                                          : FormatVariableValue(l->FormatStyle, l->Digits, l->Value);
    entries.push_back(SolutionEntry(l->Name, value, l->IsString, l->Units, l->Attributes, S.Color));
  }
  Entries(entries);
}

// Needs two passes over the list, since the result's name stands in the derivative of each row
// below it. The first pass finds the entry at position 0 and writes it. The second writes each
// entry with a higher position, with its partial derivative in the second column.
void TLatexReportWriter::UncertaintyAnalysis() {
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main) return;
  Line("\\subsubsection*{Uncertainty Analysis}");
  Line("\\vspace{-0.2in}");
  TableStart("ll");
  auto withUncertainty = [&](const TVariableRecord& v) {
    std::string value = VariableValue(v);
    const std::string u = UncertaintyText(v);
    if (!v.IsString && !u.empty()) {
      // UncertaintyText begins with the plus-minus sign of the window.
      const std::size_t digits = u.find_first_not_of("\u00B1 ");
      value += "\\pm " + (digits == std::string::npos ? std::string() : u.substr(digits));
    }
    return SolutionEntry(v.Name, value, v.IsString, v.Units, v.Attributes, S.Color);
  };
  TUncertaintyEntry entry;
  std::string result;
  for (int16_t index : main->ListedOrder) {
    if (IsUncertaintyEntry(index, entry) && entry.Position == 0) {
      const TVariableRecord& v = main->Variable(index);
      result = NameToLatex(v.Name);
      Out += withUncertainty(v) + " \\\\\r\n";
      break;
    }
  }
  for (int16_t index : main->ListedOrder) {
    if (!IsUncertaintyEntry(index, entry) || entry.Position <= 0) continue;
    const TVariableRecord& v = main->Variable(index);
    Out += withUncertainty(v) + " & \r\n";
    Line("\\hspace{0.5in}");
    Out += "${{\\partial} " + result + " / {\\partial }" + NameToLatex(v.Name) + " = " +
           FormatVariableValue(v.Format, v.Digits, entry.Partial) + " \\rm}$";
    Out += " \\\\\r\n";
  }
  Line("\\end{longtable}");
}

// The tag tells what a tab shows: 0 is the main program, a positive tag a position in
// ProgramUnitList, a negative one a routine number with its sign turned. With a single tab, or
// with local values off, the main program's table is written whatever the tab choices say.
void TLatexReportWriter::Solution() {
  Line("\\subsection*{Solution}");
  const std::vector<TSolutionTab> tabs = BuildSolutionTabs();
  if (tabs.size() > 1 && Options.ShowLocalValues) {
    for (const TSolutionTab& tab : tabs) {
      if (!SolutionTabChoice(tab.Tag).Flag) continue;
      if (tab.Tag == 0) {
        VariablesTable(0);
      } else if (tab.Tag == kUncertaintyResultsTag) {
        UncertaintyAnalysis();
      } else if (tab.Tag > 0) {
        const auto& units = Model.ProgramUnitList;
        if (static_cast<std::size_t>(tab.Tag) >= units.size() || !units[tab.Tag]) continue;
        // A subprogram has variables of its own, while a module's are gathered from the main
        // program, call by call.
        if (units[tab.Tag]->IsSubprogram) VariablesTable(tab.Tag);
        else ModuleVariables(tab.Tag);
      } else {
        RoutineVariablesTable(-tab.Tag);
      }
    }
    return;
  }
  VariablesTable(0);
}

// Splits a wide table into strips of at most n columns, each a longtable with the row number
// repeated in front. Ten columns with n = 4 give the strips 1-4, 5-8 and 9-10.
void TLatexReportWriter::TableSection(const TTableEntry& table, int32_t kind,
                                      const std::string& caption) {
  Line("\\subsection*{" + EscapeCaption(caption) + "}");
  TProgramUnit* main = Model.MainProgramUnit;
  Model.CurrentProgramUnit = main;
  int32_t n = 8;
  switch (kind) {
    case tkParametric: n = S.NParTableCols; break;
    case tkLookup: n = S.NLookupCols; break;
    case tkArrays: n = S.NArrayCols; break;
    default: n = S.NIntegralCols; break;
  }
  // A width of 0 would keep the strip loop from moving on.
  n = std::max(1, n);
  const int32_t cols = static_cast<int32_t>(table.Columns.size());
  const bool sumRow = kind == tkParametric && Options.TableSumRow;
  // Gives the main program's variable behind a column, or null for other kinds of table and for
  // numbers outside 1 to VariableCount. On null the callers turn to the column's own header and
  // format.
  auto variableOf = [&](const TTableColumn& c) -> const TVariableRecord* {
    if ((kind == tkParametric || kind == tkIntegral) && main && c.Variable > 0 &&
        c.Variable <= main->VariableCount())
      return &main->Variable(c.Variable);
    return nullptr;
  };
  for (int32_t a = 1; a <= cols; a += n) {
    const int32_t b = std::min(cols, a + n - 1);
    const int32_t k = b - a + 1;
    TableStart("c|" + std::string(static_cast<std::size_t>(k), 'c'));
    std::string header = kind == tkParametric ? "Run & " : "Row & ";
    std::string units = " & ";
    for (int32_t c = a; c <= b; ++c) {
      const TTableColumn& col = *table.Columns[static_cast<std::size_t>(c - 1)];
      if (c > a) {
        header += " & ";
        units += " & ";
      }
      header += latex::HeaderToLatex(col.Header);
      std::string u;
      if (const TVariableRecord* v = variableOf(col)) {
        u = Trim(v->Units);
      } else if (const std::size_t cr = col.Header.find('\r'); cr != std::string::npos) {
        // Without a variable, the units are read from the header's second line and lose their
        // first and last character: "p\r[kPa]" gives "kPa".
        u = col.Header.substr(cr + 1);
        u = u.size() >= 2 ? u.substr(1, u.size() - 2) : std::string();
      }
      u = EscapeSpecialChars(u);
      if (!Trim(u).empty()) {
        u = "\\left[" + u + "\\right]";
        Replace(u, "-", " \\mbox{-} ");
      } else {
        u = " ";
      }
      units += "$\\rm " + u + "$";
    }
    Line(header + " \\\\");
    Line(units + " \\\\");
    // One more than the strip's columns, to reach under the row number as well.
    Line("\\cline{1-" + std::to_string(k + 1) + "}");
    // The sum is read like any other row, from the value just behind the last run: with 10 runs,
    // row 11 takes Values[10]. A column that holds no such value shows a blank.
    const int32_t rows = table.RowCount + (sumRow ? 1 : 0);
    for (int32_t r = 1; r <= rows; ++r) {
      const bool sum = sumRow && r == rows;
      std::string row = sum ? "Sum &" : std::to_string(r) + " & ";
      for (int32_t c = a; c <= b; ++c) {
        const TTableColumn& col = *table.Columns[static_cast<std::size_t>(c - 1)];
        const std::size_t at = static_cast<std::size_t>(r - 1);
        // Columns may hold fewer values than the table has rows; the missing ones count as empty.
        const Extended value = at < col.Values.size() ? col.Values[at] : EmptyValue;
        std::string text;
        if (value == EmptyValue) {
          text = " ";
        } else if (col.IsString) {
          text = EscapeStringText(StringVariableText(value));
        } else {
          const TVariableRecord* v = variableOf(col);
          text = v ? FormatVariableValue(v->Format, v->Digits, value)
                   : FormatVariableValue(col.FormatStyle, col.FormatDigits, value);
          latex::ConvertENotation(text, false);
        }
        // Adds the uncertainty to a run's value. Blank cells are kept out, so no "\pm" stands
        // alone, and so is the sum row, which is not a run.
        if (kind == tkParametric && !sum && text != " ") {
          const TVariableRecord* v = variableOf(col);
          const std::vector<Extended>& runs = Tables.Display(tkParametric).RunUncertainties;
          if (Solver.UncertaintyShown && !runs.empty() && v && v->MeasuredOrder >= 0 &&
              v->Uncertainty != EmptyValue) {
            Extended u = v->Uncertainty;
            // Order 0 takes the uncertainty worked out for this very run, while a higher order
            // keeps the variable's own for every run.
            if (v->MeasuredOrder == 0) u = at < runs.size() ? runs[at] : EmptyValue;
            if (u != EmptyValue) {
              // A relative uncertainty is a fraction of the value: 0.05 at a value of 200 gives
              // 10.
              if (v->Relative) u *= value;
              text = "${" + text + "\\pm " + FormatVariableValue(v->Format, v->Digits, u) + "}$";
            }
          }
        }
        // Entered and calculated values each have a style, where 1 is bold, 2 italic and anything
        // else plain, and each a colour. The colour goes on last, so its braces enclose the style
        // commands.
        if (kind == tkParametric && !sum) {
          const bool entered = at < col.Entered.size() && col.Entered[at];
          const int16_t style =
              entered ? Options.PrintEnteredTableStyle : Options.PrintCalculatedTableStyle;
          if (style == 1) text = "\\bf " + text + " \\rm";
          else if (style == 2) text = "\\it " + text + " \\rm";
          if (S.Color)
            text = std::string("{\\color{") +
                   latex::TextColorName(Options.SyntaxColorTable[entered ? 8 : 9]) + "} " + text +
                   "}";
        }
        if (S.Color) {
          // A row's colour goes before the column's. The box is the outermost layer, around the
          // text with its style and colour.
          int32_t colour = col.Colour;
          if (at < table.RowInfo.size() && table.RowInfo[at].Colour > 0)
            colour = table.RowInfo[at].Colour;
          if (colour != 0)
            text = std::string("\\colorbox{") + latex::CellColorName(colour) + "}{" + text + "}";
        }
        if (c > a) row += " & ";
        row += text;
      }
      // The last row gets no row end, which would open an empty row before the table closes.
      Line(r < rows ? row + " \\\\" : row);
    }
    Line("\\end{longtable}");
  }
}

// Parametric and lookup tables come as lists from which the user's choices pick. The arrays and
// integral kinds have one table each, taken from the display.
void TLatexReportWriter::LatexTable(int32_t kind) {
  if (kind == tkParametric || kind == tkLookup) {
    for (const TableEntryPtr& t : Tables.List(static_cast<TTableKind>(kind))) {
      if (!t) continue;
      TOutputChoice& choice = OutputChoice(t.get());
      // Copied for tables that are not chosen too, so Saved matches the flag for the whole list.
      choice.Saved = choice.Flag;
      if (choice.Flag) TableSection(*t, kind, t->Name);
    }
    return;
  }
  const TTableDisplay& d = Tables.Display(kind);
  TTableEntry* t = d.OwnTable ? d.OwnTable.get() : d.Shown;
  if (!t) return;
  if (kind == tkArrays) {
    TableSection(*t, kind, "Arrays");
    return;
  }
  const int32_t tabs = IntegralTabCount();
  if (tabs <= 1) {
    TableSection(*t, kind, "Integral Table");
    return;
  }
  // Tabs count from 1 in the selection and from 0 in PageValues. No more than 100 are written,
  // however many pages there are.
  for (int32_t i = 1; i <= std::min<int32_t>(tabs, 100); ++i) {
    if (!IntegralTableSelection[static_cast<std::size_t>(i)]) continue;
    bool complete = true;
    for (TableColumnPtr& col : t->Columns) {
      if (!col || static_cast<std::size_t>(i - 1) >= col->PageValues.size()) {
        complete = false;
        break;
      }
      // TableSection reads Values, so the page is copied there first. The columns keep the last
      // page copied after the section is written.
      col->Values = col->PageValues[static_cast<std::size_t>(i - 1)];
    }
    // A column without this page stops the integral tables altogether, as a section built now
    // would mix the values of two pages.
    if (!complete) return;
    TableSection(*t, kind, "Integral Table: " + std::to_string(i));
  }
}

void TLatexReportWriter::PlotsSection() {
  if (Plots.PlotList.empty() || !LatexPictureHooks.MakePlotJPG) return;
  for (std::size_t i = 0; i < Plots.PlotList.size(); ++i) {
    const TMPR* plot = Plots.PlotList[i].get();
    if (!plot) continue;
    TOutputChoice& choice = OutputChoice(plot);
    choice.Saved = choice.Flag;
    if (!choice.Flag) continue;
    // Counts the place in the list, including empty slots and plots not chosen, so a plot's file
    // name does not depend on the selection: the second plot is "_P2" even when the first is left
    // out.
    const int32_t n = static_cast<int32_t>(i) + 1;
    const std::string path = PlotPicturePath(S.ReportFileName, n);
    Pictures.push_back(path);
    // The hook takes the index from 0, while the file name and the caption use the number from 1.
    // When it fails, the plot gets no heading or picture, though its path stays in Pictures.
    if (!LatexPictureHooks.MakePlotJPG(static_cast<int32_t>(i), path, S.JPGQuality, S.Color))
      continue;
    // A property plot is captioned with a fluid name, whose "_" is part of the name.
    const bool propertyPlot = !plot->Curves.empty() && plot->Curves.front().TableKind < 0;
    Line("\\subsection*{" + EscapeCaption(PlotItemText(plot->Title, n), !propertyPlot) + "}");
    Line("{\\centerline{\\includegraphics[width=" + S.PlotWidth + S.PlotUnit +
         ",keepaspectratio]{" + PictureReference(path) + "}}}");
  }
}

// Starts from empty text and an empty picture list, so a second call does not add to the first.
std::string TLatexReportWriter::Document(const std::string& equationText) {
  Out.clear();
  Pictures.clear();
  Preamble();
  if (S.IncludeDiagram) DiagramSection();
  OutputSelection.DiagramSelected = S.IncludeDiagram ? 1 : 0;
  if (S.IncludeEquations) {
    latex::TLatexText text;
    // The options are given by position and must keep the order of TEquationOptions' members.
    latex::TEquationWriter equations(
        text, {S.NumberLines, S.OneEquationPerLine, S.CommentsSeparate, S.Color});
    equations.WriteLatexEquations(equationText);
    Out += text.Text;
  }
  if (S.SolutionWindowCount > 0) Solution();
  // A table of a kind exists exactly when its window does.
  if (S.IncludeArrays) LatexTable(tkArrays);
  if (!Tables.List(tkParametric).empty()) LatexTable(tkParametric);
  if (S.IncludeIntegralTables) LatexTable(tkIntegral);
  if (!Tables.List(tkLookup).empty()) LatexTable(tkLookup);
  PlotsSection();
  Line("\\end{document}");
  bool cyrillic = false;
  NotSet.clear();
  // Runs once all sections are in place, because only the full text shows whether a Cyrillic
  // letter occurs. What is inserted below comes after it and is therefore not converted.
  Out = ReportLetters(Out, NotSet, cyrillic);
  // T2A only where a Cyrillic letter needs it: a TeX without its fonts
  // still sets every other report.
  if (cyrillic) {
    const std::string input = "\\usepackage[ansinew]{inputenc}\r\n";
    if (const std::size_t at = Out.find(input); at != std::string::npos)
      Out.insert(at + input.size(),
                 "\\usepackage[T2A,OT1]{fontenc}\r\n" + latex::CyrillicWordDefinition());
  }
  return Out;
}

// Returns the first character that cannot be used, for the message to show, or an empty text when
// the name will do. Only the file name is looked at, not its folder.
std::string LatexUnreadableNameCharacter(const std::string& reportFileName) {
  // TeX reads "%" as a comment and "~" as a tie where it takes the name to
  // compile, and "#" as a parameter where it takes a picture's name.
  const std::string name = FileNameOf(reportFileName);
  const std::size_t at = name.find_first_of("%~#");
  return at == std::string::npos ? std::string() : name.substr(at, 1);
}

// TeX starts an error line with "! ", and the first one is usually the cause of those after it.
// The message is cut to 120 characters. An empty result means either no such line or a log that
// could not be read.
std::string FirstLatexError(const std::string& logPath) {
  std::vector<std::string> lines;
  if (!ReadTextLines(logPath, lines)) return {};
  for (const std::string& line : lines)
    if (line.size() > 2 && line.compare(0, 2, "! ") == 0)
      return CutToCharacters(line.substr(2), 120);
  return {};
}

bool WriteLatexReport(const TLatexReportSettings& settings, const std::string& equationText,
                      std::vector<std::string>& pictureFiles, std::string* notSet) {
  pictureFiles.clear();
  if (notSet) notSet->clear();
  // Checked before anything is built, so a refused name leaves no pictures behind.
  if (const std::string bad = LatexUnreadableNameCharacter(settings.ReportFileName); !bad.empty()) {
    Err.CalcErrorCode = kErrComposed;
    Err.CalcErrorText =
        CatalogueTextWith(kErrReportNameCharacter, TextFromPath(settings.ReportFileName), bad);
    Err.ComposedFrom = kErrReportNameCharacter;
    return false;
  }
  TLatexReportWriter writer(settings);
  const std::string text = writer.Document(equationText);
  // Handed over before the file is written, so the caller knows the pictures even when the writing
  // fails and false is returned.
  pictureFiles = writer.PictureFiles();
  if (!WriteFileAtomically(settings.ReportFileName, text)) return false;
  if (notSet && !writer.LettersNotSet().empty())
    *notSet = CatalogueTextWith(kMsgReportLettersNotSet, writer.LettersNotSet());
  return true;
}

}  // namespace kyv
