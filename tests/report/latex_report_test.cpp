#include "report/latex_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine_hooks.h"
#include "compiler/compile_driver.h"
#include "compiler/equation_document.h"
#include "core/builtin_functions.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/text_codec.h"
#include "model/solve_state.h"
#include "model/variable_lookup.h"
#include "plots/plot_model.h"
#include "solver/solver_services.h"
#include "support/model_fixture.h"
#include "support/program_folder.h"
#include "tables/table_cells.h"

namespace kyv {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = 0; (p = text.find(what, p)) != std::string::npos; p += what.size()) ++n;
  return n;
}

class LatexReportTest : public testing::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
    InstallEngineHooks();
    SetEquationDocument(&document_);
    savedOptions_ = Options;
    OutputSelection = TOutputSelection{};
    Plots.PlotList.clear();
  }
  void TearDown() override {
    LatexPictureHooks = TLatexPictureHooks{};
    Plots.PlotList.clear();
    Options = savedOptions_;
    SetEquationDocument(nullptr);
    ModelTest::TearDown();
  }

  // Compiles and solves the equations.
  void Solve(const std::string& equations) {
    equations_ = equations;
    document_.SetText(equations);
    CompileEquations(false, false);
    ASSERT_LE(Err.CalcErrorCode, 0) << Err.CalcErrorText;
  }

  // A Parametric table over the named variables with `rows` runs: cell
  // (r, c) holds r * 10 + c, the first column entered.
  void ParametricTable(const std::vector<std::string>& columns, int32_t rows) {
    std::vector<int16_t> variables;
    for (const auto& name : columns) variables.push_back(static_cast<int16_t>(FindVariableIndex(name)));
    ASSERT_TRUE(NewTable(tkParametric, rows, static_cast<int32_t>(columns.size()), "Table 1", variables));
    for (int32_t r = 1; r <= rows; ++r)
      for (int32_t c = 1; c <= static_cast<int32_t>(columns.size()); ++c)
        SetmyCell(tkParametric, 0, -1, c == 1 ? 1 : 0, c, r, r * 10 + c);
  }

  std::string Report(const TLatexReportSettings& s) {
    std::vector<std::string> pictures;
    EXPECT_TRUE(WriteLatexReport(s, equations_, pictures));
    pictures_ = pictures;
    return ReadFile(s.ReportFileName);
  }

  testing::TempProgramFolder folder_;
  TTextEquationDocument document_;
  std::string equations_;
  std::vector<std::string> pictures_;
  TOptions savedOptions_;
};

TEST_F(LatexReportTest, ASmallModelGivesItsDocument) {
  Solve("\"!Pump\"\r\na = 1.5E-3 \"[m^3/s]\"\r\nb = a*2\r\nc$ = 'x_y'\r\n");
  TVariableRecord& a = Main().Variable(FindVariableIndex("a"));
  a.Units = "m^3/s";
  TLatexReportSettings s;
  s.ReportFileName = folder_.Path("small.tex");
  s.Title = "  Pump_1 & 20% #2";
  s.SolutionWindowCount = 1;
  const std::string text = Report(s);
  const std::string golden = ReadFile(KYV_TEST_FIXTURES "/latex/small.tex");
  EXPECT_EQ(text, golden);
  if (text != golden) std::ofstream(folder_.Path("../small.tex.actual"), std::ios::binary) << text;
}

// A report whose name TeX cannot read ("%" and "~" in the name it compiles,
// "#" in its pictures' names) is refused in words before anything is
// written; the title is set as text, letters and blanks as typed, a micro
// sign and a Greek letter as mathematics.
// Before, "Pump_50%.tex" was written and failed to compile with only "File
// Pump_50%.pdf was not found", and "µ.kyv 17 Dec 2026" came out in math
// italics without its blanks.
TEST_F(LatexReportTest, ANameTexCannotReadIsRefusedAndTheTitleIsText) {
  Solve("a = 1\r\n");
  TLatexReportSettings s;
  s.SolutionWindowCount = 1;
  for (const char* name :
       {"Pump_50%.tex", "R&D 50% #1 r\xC3\xA9sum\xC3\xA9.tex", "a~b.tex", "R#1.tex"}) {
    SCOPED_TRACE(name);
    s.ReportFileName = folder_.Path(name);
    std::vector<std::string> pictures;
    ClearError();
    EXPECT_FALSE(WriteLatexReport(s, equations_, pictures));
    EXPECT_FALSE(std::filesystem::exists(s.ReportFileName));
    EXPECT_NE(Err.CalcErrorText.find(": LaTeX cannot read a file name that holds \""),
              std::string::npos)
        << Err.CalcErrorText;
  }
  ClearError();
  s.ReportFileName = folder_.Path("R&D 50 r\xC3\xA9sum\xC3\xA9.tex");
  s.Title = "\xC2\xB5.kyv 17 Dec 2026 \xCE\xA9";
  const std::string text = Report(s);
  EXPECT_NE(text.find("\\bf \\mbox{$\xB5$.kyv 17 Dec 2026 \\ensuremath{\\Omega}}\r\n"),
            std::string::npos)
      << text;

  // The first error line of a compile's log, without its mark.
  std::ofstream(folder_.Path("r.log"))
      << "This is pdfTeX\n(./r.tex\n! Undefined control sequence.\nl.12 \\foo\n"
         "! Emergency stop.\n";
  EXPECT_EQ(FirstLatexError(folder_.Path("r.log")), "Undefined control sequence.");
  EXPECT_EQ(FirstLatexError(folder_.Path("none.log")), "");
}

// Letters Windows-1252 lacks are set as the letters, in the equations, the
// solution's names, units and strings and the title: Greek as mathematical
// letters, Cyrillic in the T2A encoding (loaded only then); a letter the
// report cannot set is "?", and the warning names it as the letter.
TEST_F(LatexReportTest, GreekAndCyrillicLettersAreSetAndOthersNamed) {
  Solve(
      std::string("x_Ω = 2 \"[м]\"\r\nT_вход = 300\r\ns$ = 'Жук Ω'\r\nt$ = 'Лес'\r\ny_水 = 1\r\n"));
  Main().Variable(FindVariableIndex(std::string("x_Ω"))).Units = std::string("м");
  TLatexReportSettings s;
  s.ReportFileName = folder_.Path("letters.tex");
  s.Title = std::string("Отчёт Ω");
  s.SolutionWindowCount = 1;
  std::vector<std::string> pictures;
  std::string notSet;
  ASSERT_TRUE(WriteLatexReport(s, equations_, pictures, &notSet));
  const std::string text = ReadFile(s.ReportFileName);
  EXPECT_EQ(Count(text, "\\usepackage[T2A,OT1]{fontenc}\r\n"), 1u) << text;
  // A word of Cyrillic letters is a box of the text's size in text, and in
  // math one of its style's size: a subscript is set small, as "in" of x_in.
  const std::string box = "\\mbox{\\fontencoding{T2A}";
  EXPECT_EQ(Count(text, "\\DeclareRobustCommand{\\cyrword}[1]{\\relax\\ifmmode\\mathchoice{" + box +
                            "\\selectfont#1}}{" + box + "\\selectfont#1}}{" + box +
                            "\\fontsize{\\sf@size}{\\z@}\\selectfont#1}}{" + box +
                            "\\fontsize{\\ssf@size}{\\z@}\\selectfont#1}}\\else" + box +
                            "\\selectfont#1}\\fi}\r\n"),
            1u)
      << text;
  const std::string cyrillic = "\\cyrword{";
  for (const std::string& set :
       {"\\bf \\mbox{" + cyrillic + "\\CYRO\\cyrt\\cyrch\\cyryo\\cyrt} \\ensuremath{\\Omega}}",
        "T_{" + cyrillic + "\\cyrv\\cyrh\\cyro\\cyrd}}", std::string("x_{\\ensuremath{\\Omega}}"),
        cyrillic + "\\CYRZH\\cyru\\cyrk} \\ensuremath{\\Omega}", cyrillic + "\\cyrm}",
        std::string("\\ensuremath{\\Omega}"), cyrillic + "\\CYRL\\cyre\\cyrs}"})
    EXPECT_NE(text.find(set), std::string::npos) << set << " in\n" << text;
  // The file is Windows-1252: no letter is left in UTF-8 or as a code.
  for (const char* code : {"\xCE\xA9", "\xD0\xBC", "\xE6\xB0\xB4", "0003A9", "00043C"})
    EXPECT_EQ(text.find(code), std::string::npos) << code;
  EXPECT_EQ(notSet,
            "The report cannot set these letters, which it shows as \"?\": " + std::string("水"));

  // Without a Cyrillic letter the preamble is as it was.
  Solve(std::string("y_Ω = 2\r\n"));
  s.Title.clear();
  ASSERT_TRUE(WriteLatexReport(s, equations_, pictures, &notSet));
  EXPECT_EQ(ReadFile(s.ReportFileName).find("fontenc"), std::string::npos);
  EXPECT_EQ(notSet, "");
}

TEST_F(LatexReportTest, SolutionEntriesFillRowsOfTheChosenColumns) {
  Solve("a = 1\r\nb = 2\r\nc = 3\r\n");
  TLatexReportSettings s;
  s.ReportFileName = folder_.Path("r.tex");
  s.IncludeEquations = false;
  s.SolutionWindowCount = 1;
  const std::string text = Report(s);
  EXPECT_NE(text.find("\\begin{longtable}{ll}\r\n${a =1 \\rm}$ & \r\n${b =2 \\rm}$ \\\\\r\n"
                      "${c =3 \\rm}$\\end{longtable}\r\n"),
            std::string::npos)
      << text;
}

TEST_F(LatexReportTest, TablesComeInBlocksWithTheirSumRow) {
  std::string equations;
  std::vector<std::string> names;
  for (int i = 1; i <= 10; ++i) {
    names.push_back("x" + std::to_string(i));
    equations += "x" + std::to_string(i) + " = " + std::to_string(i) + "\r\n";
  }
  Solve(equations);
  Main().Variable(FindVariableIndex("x2")).Units = "kJ/kg-K";
  ParametricTable(names, 2);
  TLatexReportSettings s;
  s.ReportFileName = folder_.Path("t.tex");
  s.IncludeEquations = false;

  Options.TableSumRow = 0;
  // A new table is in the report once the user has chosen it.
  std::string text = Report(s);
  EXPECT_EQ(Count(text, "\\begin{longtable}"), 0u) << text;
  OutputChoice(Tables.List(tkParametric).front().get()).Flag = 1;
  text = Report(s);
  EXPECT_EQ(Count(text, "\\begin{longtable}{c|cccccccc}"), 1u) << text;
  EXPECT_EQ(Count(text, "\\begin{longtable}{c|cc}"), 1u);
  EXPECT_EQ(Count(text, "Run & $\\V{x1}  $"), 1u) << text;
  EXPECT_EQ(Count(text, "Run & $\\V{x9}  $ & $\\V{x10}  $ \\\\"), 1u);
  EXPECT_NE(text.find(" & $\\rm  $ & $\\rm \\left[kJ/kg \\mbox{-} K\\right]$ & "), std::string::npos);
  EXPECT_EQ(Count(text, "\\cline{1-9}"), 1u);
  EXPECT_EQ(Count(text, "\\cline{1-3}"), 1u);
  EXPECT_NE(text.find("1 & 11 & 12"), std::string::npos);
  EXPECT_NE(text.find("2 & 29 & 30\r\n\\end{longtable}"), std::string::npos);
  EXPECT_EQ(Count(text, "Sum &"), 0u);

  Options.TableSumRow = 1;
  text = Report(s);
  EXPECT_EQ(Count(text, "Sum &"), 2u) << text;
  Options.TableSumRow = 0;

  // Propagated uncertainties of the runs follow their cells.
  TVariableRecord& x2 = Main().Variable(FindVariableIndex("x2"));
  x2.MeasuredOrder = 0;
  x2.Uncertainty = 1;
  Solver.UncertaintyShown = true;
  Tables.Display(tkParametric).RunUncertainties = {0.5L, EmptyValue};
  text = Report(s);
  EXPECT_NE(text.find("1 & 11 & ${12\\pm 0.5}$ & 13"), std::string::npos) << text;
  EXPECT_NE(text.find("2 & 21 & 22 & 23"), std::string::npos);
  Solver.UncertaintyShown = false;

  // The Sum row belongs to the Parametric table only.
  Tables.List(tkParametric).clear();
  Tables.Display(tkArrays).OwnTable = std::make_unique<TTableEntry>();
  s.IncludeArrays = true;
  text = Report(s);
  EXPECT_NE(text.find("\\subsection*{Arrays}"), std::string::npos);
  EXPECT_EQ(Count(text, "Sum &"), 0u);
  Tables.Display(tkArrays).OwnTable.reset();
}

TEST_F(LatexReportTest, PicturesAndCaptionsFollowTheReportsName) {
  Solve("a = 1\r\n");
  auto plot = std::make_unique<TMPR>();
  plot->Title = "Loss 5% at T_1";
  OutputChoice(plot.get()).Flag = 1;
  Plots.PlotList.push_back(std::move(plot));
  std::vector<std::string> made;
  LatexPictureHooks.MakeDiagramJPG = [&](const std::string& path, int32_t quality, bool) {
    made.push_back(path + " " + std::to_string(quality));
    std::ofstream(path) << "jpg";
    return true;
  };
  LatexPictureHooks.MakePlotJPG = [&](int32_t n, const std::string& path, int32_t, bool) {
    made.push_back(std::to_string(n) + " " + path);
    std::ofstream(path) << "jpg";
    return true;
  };
  TLatexReportSettings s;
  s.ReportFileName = folder_.Path("loop test-3.tex");
  s.IncludeDiagram = true;
  s.JPGQuality = 60;
  const std::string text = Report(s);
  EXPECT_EQ(made, (std::vector<std::string>{folder_.Path("looptest3_D.jpg") + " 60",
                                            "0 " + folder_.Path("looptest3_P1.jpg")}));
  EXPECT_EQ(pictures_, (std::vector<std::string>{folder_.Path("looptest3_D.jpg"),
                                                 folder_.Path("looptest3_P1.jpg")}));
  EXPECT_NE(text.find("\\subsection*{Diagram}\r\n{\\centerline{\\includegraphics[width=5.0in,"
                      "keepaspectratio]{\\detokenize{looptest3_D.jpg}}}}\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("\\subsection*{Loss 5\\% at T{$_{1}$}}\r\n{\\centerline{\\includegraphics["
                      "width=5.0in,keepaspectratio]{\\detokenize{looptest3_P1.jpg}}}}\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(EscapeCaption("A & B #2 {x}^~$"), "A \\& B \\#2 \\{x\\}{\\fontencoding{T1}\\selectfont\\textasciicircum}"
                                                 "{\\fontencoding{T1}\\selectfont\\textasciitilde}\\$");
  // A subscript of several letters is set whole, and what follows the blank is text again.
  // A micro sign is set in math mode, where the input encoding has it.
  EXPECT_EQ(EscapeCaption("COP \xC3\xBC"
                          "ber T_evap (\xC2\xB5-Test) \xD0\x9B\xD0\xB5\xD1\x81"),
            "COP \xC3\xBC"
            "ber T{$_{evap}$} ($\xC2\xB5$-Test) \xD0\x9B\xD0\xB5\xD1\x81");
  EXPECT_EQ(DiagramPicturePath("my-report 2.1.tex"), "myreport2_1_D.jpg");

  // Without the windows' pictures their sections are left out.
  LatexPictureHooks = TLatexPictureHooks{};
  const std::string bare = Report(s);
  EXPECT_EQ(bare.find("\\subsection*{Diagram}"), std::string::npos);
  EXPECT_EQ(bare.find("includegraphics"), std::string::npos);
}

TEST_F(LatexReportTest, JustificationAndPageNumbers) {
  Solve("a = 1\r\n");
  TLatexReportSettings s;
  s.ReportFileName = folder_.Path("p.tex");
  s.NumberPages = false;
  std::string text = Report(s);
  EXPECT_NE(text.find("\\documentclass[10pt,fleqn]{article}\r\n\\pagestyle{empty}\r\n"
                      "\\mathindent 0.0in\r\n"),
            std::string::npos);
  s.LeftJustified = false;
  s.FontSize = 12;
  s.PageUnit = "cm";
  s.TextWidth = "16.51";
  s.TopMargin = "x";
  text = Report(s);
  EXPECT_NE(text.find("\\documentclass[12pt]{article}\r\n\\usepackage"), std::string::npos);
  EXPECT_EQ(text.find("\\pagestyle{empty}"), std::string::npos);
  EXPECT_NE(text.find("\\setlength{\\textwidth}{6.8in}"), std::string::npos) << text;
  EXPECT_EQ(text.find("\\headsep"), std::string::npos);
}

}  // namespace
}  // namespace kyv
