// Equations typeset by the LaTeX report and by the Formatted Equations
// window: the names, subscripts and quotients the window shows are the ones
// the report's .tex holds and its compiled PDF reads.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/compile_fixture.h"
#include "core/builtin_functions.h"
#include "core/text_codec.h"
#include "platform/qt/qt_text.h"
#include "report/latex_equations.h"
#include "report/latex_report.h"
#include "report/latex_text.h"
#include "results/format_equation.h"
#include "support/fixed_pitch_metrics.h"
#include "support/program_folder.h"

namespace kyv {
namespace {

struct TTypesetCase {
  const char* equation;
  const char* tex;  // the equation's line in the report
  const char* pdf;  // what the compiled page reads, blanks left out
};

// Quotients kept inline and stacked, with names of one and of two subscripts.
const TTypesetCase kTypesetCases[] = {
    {"C_r = C_min/C_max", "C_{r} = C_{min}/C_{max}", "Cr=Cmin/Cmax"},
    {"NTU = UA/C_min", "\\V{NTU}  = \\V{UA}/C_{min}", "NTU=UA/Cmin"},
    {"T_c_out = T_c_in + q/C_c", "T_{c,out} = T_{c,in} + q/C_{c}", "Tc,out=Tc,in+q/Cc"},
    {"eps = q_dot/q_max", "\\V{eps}  = \\dot {q}/q_{max}", "eps=q\xCC\x87/qmax"},
    {"w_1 = a_1/b_2/c_3", "w_{1} = a_{1}/b_{2}/c_{3}", "w1=a1/b2/c3"},
    {"z_2 = (x_1 + y)/c_max", "z_{2} = \\frac {x_{1} + y}{ c_{max} }", "x1+y"},
    {"eta_th = W_dot_net/Q_dot_in", "\\eta_{th} = \\dot {W}_{net}/\\dot {Q}_{in}", "/Q\xCC\x87in"},
    // A Greek name keeps its subscript as a denominator, an exponent and an argument.
    {"w = (h_2s - h[1])/eta_c", "w = \\frac {h_{2s} - h_{1}}{ \\eta_{c} }", "h2s\xE2\x88\x92h1\xCE\xB7" "c"},
    {"v = (a + b)^eta_c", "v =  \\left( a + b \\right) ^{\\eta_{c}}", "(a+b)"},
    {"u = sin(eta_c) + x/alpha_1", "u = \\sin{ \\left( \\eta_{c} \\right) } + x/\\alpha_{1}",
     "sin(\xCE\xB7" "c)+x/\xCE\xB1" "1"},
    // A string prints as typed (braces are a comment, in a string too).
    {"s$ = 'R&D 50% #1 $5 ~ ^ \\ _ M'",
     "s\\$ = \\SC{R\\&D 50\\% \\#1 \\$5 {\\fontencoding{T1}\\selectfont\\textasciitilde} "
     "{\\fontencoding{T1}\\selectfont\\textasciicircum} {\\fontencoding{T1}\\selectfont\\textbackslash} "
     "{\\fontencoding{T1}\\selectfont\\_} M}",
     "R&D50%#1$5~^\\_M"},
    {"P_r = P/P_crit", "P_{r} = P/P_{crit}", "Pr=P/Pcrit"},
};

class LatexTypesetTest : public testing::CompileTest {
 protected:
  void SetUp() override {
    testing::CompileTest::SetUp();
    if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
    layout.Metrics = &metrics;
    SetupFormatLayout(layout, 0);
  }

  // The report's line of one equation, between its math environment's lines.
  static std::string TexLine(const std::string& equation) {
    latex::TLatexText out;
    latex::TEquationWriter writer(out, {.NumberLines = false});
    writer.WriteLatexEquations(equation + "\r");
    const std::string& s = out.Text;
    const std::string begin = "\\begin{displaymath} \r\n";
    const std::size_t from = s.find(begin);
    if (from == std::string::npos) return s;
    const std::size_t start = from + begin.size();
    std::string line = s.substr(start, s.find("\r\n", start) - start);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
  }

  // The names the window shows with subscripts, written as the report
  // writes them: T_c_out is T_{c,out}.
  std::vector<std::string> WindowSubscriptedNames(const std::string& equation) {
    std::vector<std::string> names;
    EXPECT_NE(Check(equation), "") << equation;
    TFormatEquationContext context;
    context.VariableName = [this](int32_t index) { return Main().Variable(index).Name; };
    TFormatChain chain = FormatEquationCode(layout, *Main().FirstEquation, context);
    EXPECT_TRUE(chain) << equation;
    for (const TFormatItem* it = chain.get(); it != nullptr; it = it->Next.get()) {
      const std::size_t bar = it->Text.find('_');
      if (it->Size <= 0 || bar == std::string::npos || bar == 0) continue;
      // Greek letters and accents are set by passes of their own.
      const std::string base = it->Text.substr(0, bar);
      if (latex::IsGreekName(base) || it->Style == 5 || it->Text.find("_dot") != std::string::npos ||
          it->Text.find('\\') != std::string::npos)
        continue;
      std::string sub = it->Text.substr(bar + 1);
      for (char& c : sub)
        if (c == '_') c = ',';
      names.push_back(base + "_{" + sub + "}");
    }
    return names;
  }

  testing::FixedPitch metrics;
  TFormatLayout layout;
};

TEST_F(LatexTypesetTest, TheReportWritesTheNamesAndQuotientsTheWindowShows) {
  for (const TTypesetCase& c : kTypesetCases) {
    const std::string tex = TexLine(c.equation);
    EXPECT_EQ(tex, c.tex) << c.equation;
    for (const std::string& name : WindowSubscriptedNames(c.equation))
      EXPECT_NE(tex.find(name), std::string::npos) << c.equation << ": the window shows " << name;
  }
}

std::string RunTypesetTool(const QString& program, const QStringList& args, const std::string& folder) {
  QProcess p;
  p.setWorkingDirectory(ToQString(folder));
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(program, args);
  p.waitForFinished(120000);
  return p.readAllStandardOutput().toStdString();
}

TEST_F(LatexTypesetTest, TheCompiledReportReadsAsTheWindowShows) {
  const QString pdflatex = QStandardPaths::findExecutable("pdflatex");
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdflatex.isEmpty() || pdftotext.isEmpty())
    GTEST_SKIP() << "pdflatex or pdftotext not found: scripts/setup installs them";
  testing::TempProgramFolder folder;
  std::string text;
  for (const TTypesetCase& c : kTypesetCases) text += std::string(c.equation) + "\r\n";
  TLatexReportSettings s;
  s.ReportFileName = folder.Path("typeset.tex");
  s.Title = "Typeset";
  std::vector<std::string> pictures;
  ASSERT_TRUE(WriteLatexReport(s, text, pictures));
  RunTypesetTool(pdflatex, {"-interaction=nonstopmode", "-no-shell-escape", "typeset.tex"},
                 folder.Dir().string());
  const std::string pdf = folder.Path("typeset.pdf");
  ASSERT_TRUE(std::filesystem::exists(pdf)) << std::ifstream(folder.Path("typeset.log")).rdbuf();
  std::string read = RunTypesetTool(pdftotext, {ToQString(pdf), "-"}, folder.Dir().string());
  std::erase_if(read, [](char c) { return c == ' ' || c == '\n'; });
  for (const TTypesetCase& c : kTypesetCases)
    EXPECT_NE(read.find(c.pdf), std::string::npos) << c.equation << " in\n" << read;
}

// A comment prints its characters as typed: "~", and a "^" or "_" with
// nothing to raise or lower, are the characters themselves, where TeX would
// take them for a tie or an empty superscript or subscript and print nothing;
// "T_in" and "a^2" keep their subscript and superscript.
TEST_F(LatexTypesetTest, CommentsPrintTheirCharactersAsTyped) {
  const QString pdflatex = QStandardPaths::findExecutable("pdflatex");
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdflatex.isEmpty() || pdftotext.isEmpty())
    GTEST_SKIP() << "pdflatex or pdftotext not found: scripts/setup installs them";
  testing::TempProgramFolder folder;
  const std::string text =
      "\"Test of R&D 50% #1 {x} ~ ^ \\ _ text\"\r\n"
      "x = 2 \"T_in ~ a^2 b ^ c _ d_\"\r\n";
  TLatexReportSettings s;
  s.ReportFileName = folder.Path("comments.tex");
  s.Title = "Comments";
  std::vector<std::string> pictures;
  ASSERT_TRUE(WriteLatexReport(s, text, pictures));
  RunTypesetTool(pdflatex, {"-interaction=nonstopmode", "-no-shell-escape", "comments.tex"},
                 folder.Dir().string());
  const std::string pdf = folder.Path("comments.pdf");
  ASSERT_TRUE(std::filesystem::exists(pdf)) << std::ifstream(folder.Path("comments.log")).rdbuf();
  std::string read = RunTypesetTool(pdftotext, {ToQString(pdf), "-"}, folder.Dir().string());
  std::erase_if(read, [](char c) { return c == ' ' || c == '\n'; });
  for (const char* typed : {"TestofR&D50%#1{x}~^\\_text", "Tin~a2b^c_d_"})
    EXPECT_NE(read.find(typed), std::string::npos) << typed << " in\n" << read;
}

// Greek and Cyrillic letters in the title and the equations compile with
// the installed TeX, and the page reads as the letters where its fonts say
// what they draw (the Greek of the mathematical fonts).
TEST_F(LatexTypesetTest, GreekAndCyrillicLettersCompile) {
  const QString pdflatex = QStandardPaths::findExecutable("pdflatex");
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdflatex.isEmpty() || pdftotext.isEmpty())
    GTEST_SKIP() << "pdflatex or pdftotext not found: scripts/setup installs them";
  testing::TempProgramFolder folder;
  TLatexReportSettings s;
  s.ReportFileName = folder.Path("letters.tex");
  s.Title = "Отчёт Ω";
  std::vector<std::string> pictures;
  ASSERT_TRUE(
      WriteLatexReport(s, "x_Ω = 2 \"[м]\"\r\nT_вход = α*300\r\ns$ = 'Жук Σ'\r\n", pictures));
  RunTypesetTool(pdflatex, {"-interaction=nonstopmode", "-no-shell-escape", "letters.tex"},
                 folder.Dir().string());
  const std::string pdf = folder.Path("letters.pdf");
  ASSERT_TRUE(std::filesystem::exists(pdf)) << std::ifstream(folder.Path("letters.log")).rdbuf();
  std::string read = RunTypesetTool(pdftotext, {ToQString(pdf), "-"}, folder.Dir().string());
  std::erase_if(read, [](char c) { return c == ' ' || c == '\n'; });
  // The mathematical font names its capital omega the ohm sign.
  for (const char* letter : {"x\u2126=2", "=\u03B1\u00B7300", "\u03A3\u2019"})
    EXPECT_NE(read.find(letter), std::string::npos) << letter << " in\n" << read;
  EXPECT_EQ(read.find("0003A9"), std::string::npos) << read;
}

}  // namespace
}  // namespace kyv
