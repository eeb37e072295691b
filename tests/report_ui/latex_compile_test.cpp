// A whole report through pdflatex: a solved model with a Function, a Module,
// a property call, units, a string, a Parametric table and a plot.

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QProcess>
#include <QStandardPaths>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/startup.h"
#include "app/ui/latex_pictures.h"
#include "app/ui/plot_edit_commands.h"
#include "compiler/compile_driver.h"
#include "compiler/equation_document.h"
#include "core/app_state.h"
#include "core/errors.h"
#include "core/text_codec.h"
#include "diagram/diagram_model.h"
#include "diagram/ui/diagram_form.h"
#include "model/program_units.h"
#include "model/variable_lookup.h"
#include "platform/qt/qt_text.h"
#include "plots/plot_model.h"
#include "plots/ui/plot_form.h"
#include "report/latex_report.h"
#include "support/fake_user_interface.h"
#include "support/program_folder.h"
#include "support/qt_application.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {
namespace {

const char kModel[] =
    "\"!Pump test\"\r\n"
    "FUNCTION f(x)\r\n"
    "  IF (x<0) THEN\r\n"
    "    f := -x\r\n"
    "  ELSE\r\n"
    "    f := x\r\n"
    "  ENDIF\r\n"
    "END\r\n"
    "MODULE sq(a : b)\r\n"
    "  b = a^2\r\n"
    "END\r\n"
    "CALL sq(3 : z)\r\n"
    "T_1 = 300 \"[K]\"\r\n"
    "h1 = Enthalpy(Air, T=T_1) \"specific enthalpy\"\r\n"
    "n$ = 'pump_1 & #2'\r\n"
    "y = f(-2.5)\r\n"
    "DELTAP = y*2 \"[kPa]\"\r\n";

std::string RunTool(const QString& program, const QStringList& args, const std::string& folder) {
  QProcess p;
  p.setWorkingDirectory(ToQString(folder));
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(program, args);
  p.waitForFinished(120000);
  return p.readAllStandardOutput().toStdString();
}

// The program started as for the report command, with `model` compiled.
void StartWithModel(TTextEquationDocument& document, const char* model) {
  testing::EnsureQApplication();
  AppState.ProgramDir = KYV_PROGRAM_DIR;
  ASSERT_TRUE(StartupInit());
  CreateMainProgramUnit();
  SetEquationDocument(&document);
  document.SetText(model);
  CompileEquations(false, false);
  ASSERT_LE(Err.CalcErrorCode, 0) << Err.CalcErrorCode << " " << GetMessageText(Err.CalcErrorCode);
}

TEST(LatexCompile, ASolvedModelBecomesAPdf) {
  testing::FakeUserInterface ui;
  testing::TempProgramFolder folder;
  TTextEquationDocument document;
  StartWithModel(document, kModel);
  if (::testing::Test::HasFatalFailure()) return;

  std::vector<int16_t> columns{static_cast<int16_t>(FindVariableIndex("T_1")),
                               static_cast<int16_t>(FindVariableIndex("y"))};
  ASSERT_TRUE(NewTable(tkParametric, 2, 2, "A & B #2", columns));
  SetmyCell(tkParametric, 0, -1, 1, 1, 1, 300);
  SetmyCell(tkParametric, 0, -1, 1, 1, 2, 400);
  OutputChoice(Tables.List(tkParametric).front().get()).Flag = 1;
  auto plot = std::make_unique<TMPR>();
  plot->Title = "Loss 5% at T_1";
  plot->PlotNumber = 1;
  OutputChoice(plot.get()).Flag = 1;
  Plots.PlotList.push_back(std::move(plot));
  // A property plot is captioned with its fluid's name, underscore and all.
  auto property = std::make_unique<TMPR>();
  property->Title = "T-s: Steam_IAPWS";
  property->PlotNumber = 2;
  TPlotCurve dome;
  dome.Kind = 1;
  dome.TableKind = -11;
  dome.X = {0, 1}, dome.Y = {0, 1};
  dome.XMax = dome.YMax = 1;
  property->Curves.push_back(dome);
  OutputChoice(property.get()).Flag = 1;
  Plots.PlotList.push_back(std::move(property));
  // The pictures come from the program's own windows, as in the menu command.
  QMdiArea area;
  InstallDiagramWindow(&area);
  InstallLatexDiagramPicture();
  TPlotForm* plots = InstallPlotWindow(&area);
  ASSERT_NE(plots, nullptr);
  InstallPlotEditing(*plots);
  plots->RebuildTabs(0);
  Diagram = TDiagramModel{};
  TDiagramTextItem output = VariableItem(dkOutput, static_cast<int16_t>(FindVariableIndex("y")), 2.5, "2.5");
  output.ShowName = 1;
  output.Rect = {20, 20, kUnmeasured, kUnmeasured};
  Diagram.TextItems.push_back(output);
  TDrawingObject pipe;
  pipe.Kind = okRectangle;
  pipe.Rect = {10, 60, 180, 90};
  Diagram.Objects.push_back(pipe);

  TLatexReportSettings s;
  s.ReportFileName = folder.Path("pump report.tex");
  s.Title = "Pump_1 & 20% #2 {x}";
  s.SolutionWindowCount = 1;
  std::vector<std::string> pictures;
  s.IncludeDiagram = true;
  ASSERT_TRUE(WriteLatexReport(s, kModel, pictures));
  EXPECT_TRUE(std::filesystem::exists(folder.Path("pumpreport_D.jpg")));
  EXPECT_TRUE(std::filesystem::exists(folder.Path("pumpreport_P1.jpg")));
  delete plots;
  delete MainDiagramForm();
  Diagram = TDiagramModel{};
  LatexPictureHooks = TLatexPictureHooks{};
  Plots.PlotList.clear();
  Tables.List(tkParametric).clear();
  SetEquationDocument(nullptr);

  std::ifstream written(s.ReportFileName, std::ios::binary);
  std::stringstream report;
  report << written.rdbuf();
  EXPECT_NE(report.str().find("\\subsubsection*{Variables in Module sq:1}"), std::string::npos)
      << report.str();
  EXPECT_NE(report.str().find("{pumpreport_D.jpg}"), std::string::npos);
  EXPECT_NE(report.str().find("{pumpreport_P1.jpg}"), std::string::npos);
  EXPECT_NE(report.str().find("\\subsection*{T-s: Steam{\\fontencoding{T1}\\selectfont\\_}IAPWS}"), std::string::npos) << report.str();
  const QString pdflatex = QStandardPaths::findExecutable("pdflatex");
  if (pdflatex.isEmpty()) GTEST_SKIP() << "pdflatex not found: scripts/setup installs TeX Live";
  RunTool(pdflatex, {"-interaction=nonstopmode", "-no-shell-escape", "pump report.tex"},
      folder.Dir().string());
  const std::string pdf = folder.Path("pump report.pdf");
  ASSERT_TRUE(std::filesystem::exists(pdf)) << std::ifstream(folder.Path("pump report.log")).rdbuf();
  std::stringstream log;
  log << std::ifstream(folder.Path("pump report.log")).rdbuf();
  // Every group the report opens it closes again.
  EXPECT_EQ(log.str().find("inside a group"), std::string::npos) << log.str();
  EXPECT_EQ(log.str().find("Extra }"), std::string::npos) << log.str();
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext not found: scripts/setup installs poppler-utils";
  const std::string text = RunTool(pdftotext, {ToQString(pdf), "-"}, folder.Dir().string());
  EXPECT_NE(text.find("Equations"), std::string::npos) << text;
  EXPECT_NE(text.find("Solution"), std::string::npos);
  EXPECT_NE(text.find("2.5"), std::string::npos);
  EXPECT_NE(text.find("Loss 5% at T"), std::string::npos);
  EXPECT_NE(text.find("T-s: Steam_IAPWS"), std::string::npos) << text;
  EXPECT_NE(text.find("A & B #2"), std::string::npos);
  EXPECT_NE(text.find("Diagram"), std::string::npos);
  EXPECT_NE(text.find("Variables in Module sq"), std::string::npos);
  // The IF statement of the Function is a keyword and its condition
  // mathematics, not a call of the IF function set as text.
  EXPECT_EQ(text.find("If("), std::string::npos) << text;
  EXPECT_NE(text.find("<"), std::string::npos) << text;
}

// A report whose name holds "&", blanks and a letter beyond ASCII compiles,
// its plot's picture included; a micro sign in the title is set as such
// and the blanks after it stay. Before, the title after "µ" was set as
// mathematics, in italics and without its blanks.
TEST(LatexCompile, ANameWithAnAmpersandAndATitleWithAMicroSignCompile) {
  testing::FakeUserInterface ui;
  testing::TempProgramFolder folder;
  TTextEquationDocument document;
  StartWithModel(document, "x = 2\r\ny = x*3\r\n");
  if (::testing::Test::HasFatalFailure()) return;
  auto plot = std::make_unique<TMPR>();
  plot->Title = "Loss";
  plot->PlotNumber = 1;
  OutputChoice(plot.get()).Flag = 1;
  Plots.PlotList.push_back(std::move(plot));
  QMdiArea area;
  TPlotForm* plots = InstallPlotWindow(&area);
  ASSERT_NE(plots, nullptr);
  InstallPlotEditing(*plots);
  plots->RebuildTabs(0);
  TLatexReportSettings s;
  s.ReportFileName = folder.Path("R&D 50 r\xC3\xA9sum\xC3\xA9.tex");
  s.Title = "\xC2\xB5.kyv 17 Dec 2026";
  s.SolutionWindowCount = 1;
  std::vector<std::string> pictures;
  ASSERT_TRUE(WriteLatexReport(s, "x = 2\r\ny = x*3\r\n", pictures));
  delete plots;
  LatexPictureHooks = TLatexPictureHooks{};
  Plots.PlotList.clear();
  SetEquationDocument(nullptr);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(pictures.front())) << pictures.front();
  const QString pdflatex = QStandardPaths::findExecutable("pdflatex");
  if (pdflatex.isEmpty()) GTEST_SKIP() << "pdflatex not found: scripts/setup installs TeX Live";
  RunTool(pdflatex, {"-interaction=nonstopmode", "-no-shell-escape", "R&D 50 r\u00e9sum\u00e9.tex"},
          folder.Dir().string());
  const std::string pdf = folder.Path("R&D 50 r\xC3\xA9sum\xC3\xA9.pdf");
  ASSERT_TRUE(std::filesystem::exists(pdf))
      << std::ifstream(folder.Path("R&D 50 r\xC3\xA9sum\xC3\xA9.log")).rdbuf();
  EXPECT_EQ(FirstLatexError(folder.Path("R&D 50 r\xC3\xA9sum\xC3\xA9.log")), "");
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty())
    GTEST_SKIP() << "pdftotext not found: scripts/setup installs poppler-utils";
  const std::string text = RunTool(pdftotext, {PathToQString(pdf), "-"}, folder.Dir().string());
  EXPECT_NE(text.find(".kyv 17 Dec 2026"), std::string::npos) << text;
  EXPECT_NE(text.find("Loss"), std::string::npos) << text;
}

// The width of each word pdftotext finds on the report's pages, in order.
std::vector<std::pair<std::string, double>> WordWidths(const std::string& bboxHtml) {
  std::vector<std::pair<std::string, double>> words;
  for (std::size_t at = bboxHtml.find("<word "); at != std::string::npos;
       at = bboxHtml.find("<word ", at + 1)) {
    const std::size_t close = bboxHtml.find('>', at);
    const std::size_t end = bboxHtml.find("</word>", close);
    if (close == std::string::npos || end == std::string::npos) break;
    const std::string attributes = bboxHtml.substr(at, close - at);
    auto number = [&](const char* name) {
      const std::size_t p = attributes.find(std::string(name) + "=\"");
      return p == std::string::npos ? 0.0 : std::stod(attributes.substr(p + std::strlen(name) + 2));
    };
    words.emplace_back(bboxHtml.substr(close + 1, end - close - 1),
                       number("xMax") - number("xMin"));
  }
  return words;
}

// A subscript of Cyrillic letters is set small, as a Latin one is, in the
// equations and in the solution, while the same word in a string keeps the
// text's size. Before, "вход" of x_вход was set as large as the text. A
// directive naming a file of such letters shows them too; it showed the
// commands the report's file holds them as ("\\cyrword{\\cyrv...").
TEST(LatexCompile, ACyrillicSubscriptIsSetAsSmallAsALatinOne) {
  testing::FakeUserInterface ui;
  testing::TempProgramFolder folder;
  std::ofstream(folder.Path("входы.inc"), std::ios::binary) << "z = 1\r\n";
  TTextEquationDocument document;
  const std::string model =
      "$INCLUDE '" + folder.Path("входы.inc") + "'\r\nx_вход = 2\r\ns$ = 'вход'\r\n";
  StartWithModel(document, model.c_str());
  if (::testing::Test::HasFatalFailure()) return;
  TLatexReportSettings s;
  s.ReportFileName = folder.Path("sub.tex");
  s.SolutionWindowCount = 1;
  std::vector<std::string> pictures;
  ASSERT_TRUE(WriteLatexReport(s, model, pictures));
  SetEquationDocument(nullptr);
  const QString pdflatex = QStandardPaths::findExecutable("pdflatex");
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdflatex.isEmpty() || pdftotext.isEmpty())
    GTEST_SKIP() << "pdflatex or pdftotext not found: scripts/setup installs them";
  RunTool(pdflatex, {"-interaction=nonstopmode", "-no-shell-escape", "sub.tex"},
          folder.Dir().string());
  ASSERT_TRUE(std::filesystem::exists(folder.Path("sub.pdf")))
      << std::ifstream(folder.Path("sub.log")).rdbuf();
  EXPECT_EQ(FirstLatexError(folder.Path("sub.log")), "");
  const std::string bbox = RunTool(pdftotext, {"-bbox", "sub.pdf", "-"}, folder.Dir().string());
  // pdftotext reads the T2A letters as the Latin-1 ones of their codes.
  const std::string word = "\xC3\xA2\xC3\xB5\xC3\xAE\xC3\xA4";
  std::vector<double> subscripts, strings;
  const auto words = WordWidths(bbox);
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i].first != word) continue;
    if (words[i - 1].first == "x")
      subscripts.push_back(words[i].second);
    else
      strings.push_back(words[i].second);
  }
  // Twice a subscript and twice a string: the equations and the solution.
  ASSERT_EQ(subscripts.size(), 2u) << bbox;
  ASSERT_EQ(strings.size(), 2u) << bbox;
  // TeX's subscript size is 7 of the text's 10 points; the Cyrillic fonts'
  // small sizes are drawn a little wider.
  for (const double sub : subscripts) EXPECT_LT(sub, 0.9 * strings.front()) << bbox;
  const std::string text = RunTool(pdftotext, {"sub.pdf", "-"}, folder.Dir().string());
  EXPECT_NE(text.find("$INCLUDE"), std::string::npos) << text;
  EXPECT_NE(text.find("/" + word + "\xC3\xBB.inc"), std::string::npos) << text;
  EXPECT_EQ(text.find("cyr"), std::string::npos) << text;
}

}  // namespace
}  // namespace kyv
