// MINIMIZE and MAXIMIZE, PROPPLOT, NEWPLOT and the WORD picture, played by
// the whole program and checked on the files the macro writes.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/command_output.h"
#include "support/kyv_solve_run.h"
#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {


// The value kyv-solve prints for a name.
long double PrintedValue(const std::string& output, const std::string& name) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(name + "\t", 0) == 0) return std::strtold(line.c_str() + name.size() + 1, nullptr);
  ADD_FAILURE() << name << " not in:\n" << output;
  return 0;
}

TEST(MacroCommandsE2E, MinMaxLinesRunTheMinMaxCommand) {
  struct Case {
    const char* model;
    std::string lines;  // after OPEN m.txt
    std::vector<std::pair<std::string, long double>> expected;
    long double tolerance;
    std::string error;  // the "*** Error ***" text when the run stops
  };
  const std::string boundsAB = "VARINFO a LOWER=-5 UPPER=5\nVARINFO b LOWER=-5 UPPER=5\n";
  const std::vector<Case> cases = {
      {"A = w*(10 - w)\n", "VARINFO w LOWER=0 UPPER=10\nMAXIMIZE A w\n", {{"A", 25}, {"w", 5}}, 1E-3, ""},
      // An upper bound that cannot be solved is left out of the search.
      {"A = w*(10 - w) + 0*sqrt(9.9 - w)\n", "VARINFO w LOWER=0 UPPER=10\nMAXIMIZE A w\n",
       {{"A", 25}, {"w", 5}}, 1E-3, ""},
      // The objective depends on the independent variable through another equation.
      {"y = x_1^2 + 1\nS = (y - 2.5)^2 + 0.5*x_1\n", "VARINFO x_1 LOWER=0 UPPER=3\nminimize S x_1\n",
       {{"S", 0.6016}, {"x_1", 1.181}}, 2E-3, ""},
      {"S = (a - 1)^2 + 2*(b - 2)^2 + a*b\n", boundsAB + "MINIMIZE S a b\n", {{"S", 1}, {"a", 0}, {"b", 2}}, 2E-3,
       ""},
      {"p = 4\nq = p + 1\n", "MINIMIZE q p\n", {}, 0,
       "The number of degrees of freedom is 0.  Optimization is not possible."},
      {"A = w*(10 - w)\n", "MAXIMIZE A Q\n", {}, 0, "Variable Q does not exist."},
      {"S = (a - 1)^2 + 2*(b - 2)^2 + a*b\n", boundsAB + "MINIMIZE S a\n", {}, 0, "Select 2 independent variables"},
      {"A = w*(10 - w)\n", "MAXIMIZE A w\n", {}, 0,
       "The lower and upper bounds of each independepent variable must be set.  Set bounds?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    MacroProgramFolder folder;
    folder.Write("m.txt", c.model);
    folder.Write("run.emf", "OPEN m.txt\n" + c.lines + "SAVESOL sol.txt\nSAVE opt.kyv\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    if (!c.error.empty()) {
      EXPECT_EQ(r.ExitCode, 1);
      EXPECT_NE(r.Log.find("*** Error *** " + c.error + "\n"), std::string::npos) << r.Log;
      EXPECT_FALSE(std::filesystem::exists(folder.Path("sol.txt")));
      continue;
    }
    ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
    const auto values = SolutionValues(folder.Read("sol.txt"));
    // The saved model holds the line's setup: kyv-solve finds the same optimum.
    const Outcome solved = RunCommand(std::string(KYV_SOLVE) + " --minmax '" + folder.Path("opt.kyv") + "' 2>&1");
    ASSERT_EQ(solved.status, 0) << solved.output;
    for (const auto& [name, value] : c.expected) {
      ASSERT_TRUE(values.count(name)) << folder.Read("sol.txt");
      EXPECT_NEAR(values.at(name), value, c.tolerance) << name;
      EXPECT_NEAR(PrintedValue(solved.output, name), value, c.tolerance) << name;
    }
  }
}

// A search ends at the optimum: not after a short step on the way to a peak
// steeper on one side (largest at P = 8772), nor as a failure where the
// first line search lands on the minimum and the gradient is 0.
TEST(MacroCommandsE2E, MinMaxLinesEndAtTheOptimum) {
  const struct {
    const char* model;
    const char* lines;
    std::vector<std::pair<std::string, long double>> expected;
    long double tolerance;
  } cases[] = {
      {"COP = 4 - 1E-4*(2862864/(P - 7080) + P)\n",
       "VARINFO P GUESS=9500 LOWER=7500 UPPER=13000\nMAXIMIZE COP P\n",
       {{"P", 8772}},
       2},
      {"z = x^2 + y^2\n",
       "VARINFO x LOWER=-5 UPPER=5\nVARINFO y LOWER=-5 UPPER=5\nMINIMIZE z x y\n",
       {{"z", 0}, {"x", 0}, {"y", 0}},
       1E-4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    MacroProgramFolder folder;
    folder.Write("m.txt", c.model);
    folder.Write("run.emf", std::string("OPEN m.txt\n") + c.lines + "SAVESOL sol.txt\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
    const auto values = SolutionValues(folder.Read("sol.txt"));
    for (const auto& [name, value] : c.expected) {
      ASSERT_TRUE(values.count(name)) << folder.Read("sol.txt");
      EXPECT_NEAR(values.at(name), value, c.tolerance) << name;
    }
  }
}

// A quarter circle has no point beyond x = 1: the upper bound 1.2 of the
// search cannot be solved, and the optimum of x*y (0.5 at x = 0.7071) is
// sought without it, with a warning in kyv-solve's output and the log.
TEST(MacroCommandsE2E, ABoundThatCannotBeSolvedLeavesTheOptimumFound) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "y^2 = 1 - x^2\nz = x*y\n");
  folder.Write("run.emf",
               "OPEN m.txt\nVARINFO x GUESS 0.5 LOWER 0 UPPER 1.2\nMAXIMIZE z x\nSAVESOL "
               "sol.txt\nSAVE opt.kyv\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  const std::string warning =
      "The upper bound of x (1.2) could not be solved; the optimum was sought without it.\n";
  EXPECT_NE(r.Log.find("MAXIMIZE z x\n*** Warning *** " + warning), std::string::npos) << r.Log;
  const auto values = SolutionValues(folder.Read("sol.txt"));
  ASSERT_TRUE(values.count("x")) << folder.Read("sol.txt");
  EXPECT_NEAR(values.at("x"), 0.7071, 1E-3);
  EXPECT_NEAR(values.at("z"), 0.5, 1E-4);
  const Outcome solved =
      RunCommand(std::string(KYV_SOLVE) + " --minmax '" + folder.Path("opt.kyv") + "' 2>&1");
  ASSERT_EQ(solved.status, 0) << solved.output;
  EXPECT_NE(solved.output.find("warning: " + warning), std::string::npos) << solved.output;
  EXPECT_NEAR(PrintedValue(solved.output, "x"), 0.70711, 1E-4);
  EXPECT_NEAR(PrintedValue(solved.output, "z"), 0.5, 1E-6);
}

// A recompression cycle whose efficiency peaks at a split of 0.651: its
// upper bound 0.95 is solved from the lower bound's solution (the damping
// once stopped there and the search went on without it, with a warning).
// The wider bounds find what the narrower ones do.
TEST(MacroCommandsE2E, BothBoundsOfTheSplitFindTheSameOptimum) {
  MacroProgramFolder folder;
  const std::filesystem::path fixtures = std::filesystem::path(KYV_TEST_FIXTURES) / "co2_recompression";
  for (const char* name : {"model.txt", "guess.var"})
    std::filesystem::copy_file(fixtures / name, folder.Path(name));
  std::map<std::string, long double> found[2];
  const char* uppers[] = {"0.90", "0.95"};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(uppers[k]);
    folder.Write("run.emf", std::string("OPEN model.txt\nVARINFO x_mc GUESS 0.68 LOWER 0.55 UPPER ") +
                                uppers[k] + "\nMAXIMIZE eta_th x_mc\nSAVESOL sol.txt\nSAVE opt.kyv\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
    const Outcome solved =
        RunCommand(std::string(KYV_SOLVE) + " --minmax '" + folder.Path("opt.kyv") + "' 2>&1");
    ASSERT_EQ(solved.status, 0) << solved.output;
    for (const char* name : {"x_mc", "eta_th"}) found[k][name] = PrintedValue(solved.output, name);
    EXPECT_NEAR(found[k]["x_mc"], 0.651054, 1E-4);
    EXPECT_NEAR(found[k]["eta_th"], 0.4671931, 2E-5);
    const auto values = SolutionValues(folder.Read("sol.txt"));
    ASSERT_TRUE(values.count("x_mc")) << folder.Read("sol.txt");
    EXPECT_NEAR(values.at("x_mc"), 0.651, 1E-3);
    const std::string warning =
        "warning: The upper bound of x_mc (0.95) could not be solved; the optimum was sought without it.\n";
    EXPECT_EQ(solved.output.find(warning), std::string::npos) << solved.output;
    // Nor does the macro's log: a headless run has no Warnings window.
    EXPECT_EQ(r.Log.find("*** Warning *** " + warning.substr(9)), std::string::npos) << r.Log;
  }
  EXPECT_NEAR(found[1]["eta_th"], found[0]["eta_th"], 1E-5);
}

// An objective that cannot be evaluated below x = 2: the lower bound is left
// out, then the search fails there. The macro's log and kyv-solve --minmax
// give the same warning, error and equation, in that order.
TEST(MacroCommandsE2E, AMinMaxThatFailsReadsAlikeInTheLogAndInKyvSolve) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "y = sqrt(x - 2) + (x-3)^2\n");
  folder.Write("run.emf",
               "OPEN m.txt\nVARINFO x GUESS 3 LOWER 2.5 UPPER 5\nMINIMIZE y x\nVARINFO x GUESS 3 "
               "LOWER 0 UPPER 5\n"
               "SAVE opt.kyv\nMINIMIZE y x\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_EQ(r.ExitCode, 1);
  const std::string warning =
      "The lower bound of x (0) could not be solved; the optimum was sought without it.\n";
  const std::string error =
      "A square root of a negative number was attempted in this equation.  Try setting variable "
      "limits with the "
      "Variable Information command.\nequation at line 1: y = sqrt(x - 2) + (x-3)^2\n";
  EXPECT_NE(r.Log.find("MINIMIZE y x\n*** Warning *** " + warning + "*** Error *** " + error),
            std::string::npos)
      << r.Log;
  const Outcome solved =
      RunCommand(std::string(KYV_SOLVE) + " --minmax '" + folder.Path("opt.kyv") + "' 2>&1");
  EXPECT_EQ(solved.status, 1);
  EXPECT_NE(solved.output.find("warning: " + warning + "error 8: " + error), std::string::npos)
      << solved.output;
}

TEST(MacroCommandsE2E, PropPlotRefusesCountsThatAreNotZeroToTenNamingTheLine) {
  const std::string ten = "100 200 300 400 500 600 700 800 900 1000";
  struct Case {
    std::string line;
    std::string count;  // the refused count; empty when the plot is drawn
  };
  const Case cases[] = {
      {"PROPPLOT WATER TS 10 " + ten + " 1 0.01 DOQLINES", ""},
      {"PROPPLOT WATER TS 11 " + ten + " 2000 0 X", "11"},
      {"PROPPLOT WATER TS x 0 X", "x"},
      {"PROPPLOT WATER TS -1 0 X", "-1"},
      {"PROPPLOT WATER TS 2 100 1000 11 " + ten + " 2000 X", "11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    MacroProgramFolder folder;
    // The axis line finds plot 1 only when the property plot was drawn.
    folder.Write("run.emf", c.line + "\nModifyAxis X Plot=1 Min=0\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    if (c.count.empty()) {
      EXPECT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
      EXPECT_NE(r.Log.find("PROPPLOT TS 10 " + ten + " 1 0.01 DOQLines\nMODIFYAXIS X PLOT=1 MIN=0\n"),
                std::string::npos)
          << r.Log;
      continue;
    }
    EXPECT_EQ(r.ExitCode, 1);
    const std::string error = "*** Error *** A PROPPLOT count must be a whole number from 0 to 10, not " + c.count +
                              ": " + c.line + "\n";
    EXPECT_NE(r.Log.find(error), std::string::npos) << r.Log;
    EXPECT_NE(r.Errors.find(error), std::string::npos) << r.Errors;
    EXPECT_EQ(r.Log.find("MODIFYAXIS"), std::string::npos) << r.Log;
  }
}

// A psychrometric chart whose humidity lines include rh = 1, its saturation
// line, is drawn from a macro (it stopped, refusing 1 as no fraction).
TEST(MacroCommandsE2E, PropPlotDrawsThePsychrometricLineOfRelativeHumidityOne) {
  MacroProgramFolder folder;
  folder.Write("run.emf",
               "PROPPLOT AIRH2O PSY 2 10 20 2 0.5 1 P 101.3\nModifyAxis X Plot=1 Min=0\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_EQ(r.Log.find("*** Error ***"), std::string::npos) << r.Log;
  EXPECT_NE(r.Log.find("MODIFYAXIS X PLOT=1 MIN=0\n"), std::string::npos) << r.Log;
}

// A Solve Table after a MINIMIZE line solves each run at the input typed in
// its row: the optimum the line found is none of the table's inputs.
TEST(MacroCommandsE2E, ASolveTableAfterAMinimizeLineKeepsEachRunsInput) {
  MacroProgramFolder folder;
  // A block of two equations, which the optimisation solves at each of its trial points.
  folder.Write("m.txt", "y + w = (x-3)^2 + 3\ny - w = (x-3)^2 - 1\nz = 2*x + y\n");
  folder.Write("run.emf",
               "OPEN m.txt\nNEWTABLE 'T' Runs=5 x y z\nALTERVALUES 'T' x Rows=1..5 First=1 Inc=1\n"
               "VARINFO x LOWER=0 UPPER=10\nMINIMIZE y x\nSAVESOL opt.txt\n"
               "SolveTable 'T' Rows=1..5\nSAVETABLE 'T' t.txt\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  const auto optimum = SolutionValues(folder.Read("opt.txt"));
  ASSERT_TRUE(optimum.count("x")) << folder.Read("opt.txt");
  EXPECT_NEAR(optimum.at("x"), 3, 1E-3);
  // The table: a line of names, then x, y and z of each run.
  std::istringstream lines(folder.Read("t.txt"));
  std::string line;
  std::getline(lines, line);
  std::vector<std::vector<long double>> runs;
  while (std::getline(lines, line)) {
    std::istringstream cells(line);
    runs.emplace_back();
    for (long double v; cells >> v;) runs.back().push_back(v);
  }
  ASSERT_EQ(runs.size(), 5u) << folder.Read("t.txt");
  for (int run = 1; run <= 5; ++run) {
    const long double x = run, y = (x - 3) * (x - 3) + 1;
    EXPECT_EQ(runs[run - 1], (std::vector<long double>{x, y, 2 * x + y})) << "run " << run;
  }
}

// A plot copied at the stock clipboard resolution, pasted as a picture
// (drawn at 6 times the window's size) and as a bitmap (3 times): each keeps
// the plot's size in inches, its dots per inch following the scale, and the
// curve of a NEWPLOT line without COLOR has the template's colour.
TEST(MacroCommandsE2E, WordPicturesKeepThePlotsSizeAndNewPlotDrawsInTheTemplatesColour) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "T = 2*P\n");
  folder.Write("run.emf",
               "OPEN m.txt\nNEWTABLE 'Table 1' Runs=3 P T\n"
               "ALTERVALUES 'Table 1' P Rows=1..3 First=10 Inc=10\nSolveTable 'Table 1' Rows=1..3\n"
               "NewPlot Table=PAR1 X=P Y=T Rows=1..3 Line=1\n"
               "WORD.FILENEW\nCOPY PlotWindow 1\nWORD.PASTESPECIAL(ENHANCED)\nWORD.PASTESPECIAL(BITMAP)\n"
               "WORD.FILESAVEAS(Report.odt)\nWORD.QUIT\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  const std::string zip = folder.Path("Report.odt");
  const std::string content = CommandOutput("unzip -p '" + zip + "' content.xml");
  static const std::regex frame("<draw:frame[^>]*svg:width=\"([0-9.]+)pt\" svg:height=\"([0-9.]+)pt\"");
  std::vector<std::pair<double, double>> frames;
  for (auto it = std::sregex_iterator(content.begin(), content.end(), frame); it != std::sregex_iterator(); ++it)
    frames.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  ASSERT_EQ(frames.size(), 2u) << content;

  const struct {
    const char* member;
    double scale;
  } pictures[] = {{"Pictures/Picture1", 6}, {"Pictures/Picture2", 3}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(pictures[i].member);
    const std::string png = CommandOutput("unzip -p '" + zip + "' '" + pictures[i].member + "'");
    const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()));
    ASSERT_FALSE(image.isNull());
    const double dpi = 96 * pictures[i].scale;
    EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, dpi, 0.5);
    EXPECT_NEAR(image.dotsPerMeterY() * 0.0254, dpi, 0.5);
    // Points in the document: pixels at those dots per inch.
    EXPECT_NEAR(frames[i].first, image.width() / dpi * 72, 0.5);
    EXPECT_NEAR(frames[i].second, image.height() / dpi * 72, 0.5);
  }
  // The window's plot is a few inches wide, not tens of inches.
  EXPECT_LT(frames[0].first, 8 * 72);

  const std::string bitmap = CommandOutput("unzip -p '" + zip + "' Pictures/Picture2");
  const QImage image =
      QImage::fromData(reinterpret_cast<const uchar*>(bitmap.data()), static_cast<int>(bitmap.size()))
          .convertToFormat(QImage::Format_RGB32);
  int blue = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) blue += image.pixel(x, y) == qRgb(0, 0, 255);
  EXPECT_GT(blue, 100);
}

// The model's plot of y = x^2 over runs 1 to 5 follows its table
// automatically. New x values clear the runs, and only runs 2 to 4 are solved
// again: the copied plot draws the points of runs 1 to 4 (x up to 2.5 of an
// axis to 5) and no line on to the old point (5, 25) in the frame's corner.
TEST(MacroCommandsE2E, AutomaticallyUpdatedCurveDrawsOnlyTheTablesCurrentCells) {
  MacroProgramFolder folder;
  std::filesystem::copy_file(std::string(KYV_TEST_FIXTURES) + "/auto_update_plot.kyv", folder.Path("m.kyv"));
  folder.Write("run.emf",
               "OPEN m.kyv\nALTERVALUES 'Table 1' x Rows=1..5 First=1 Inc=0.5\n"
               "SolveTable 'Table 1' Rows=2..4\nCOPY PlotWindow 1\nWORD.FILENEW\n"
               "WORD.PASTESPECIAL(BITMAP)\nWORD.FILESAVEAS(Report.odt)\nWORD.QUIT\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  const std::string png = CommandOutput("unzip -p '" + folder.Path("Report.odt") + "' Pictures/Picture1");
  const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()))
                           .convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(image.isNull());
  int left = image.width(), right = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == qRgb(0, 0, 255)) left = std::min(left, x), right = std::max(right, x);
  ASSERT_GE(right, left) << "no curve drawn";
  // x from 1 to 2.5 spans under half of the frame; a line on to x = 5 spans
  // all of it, some three quarters of the picture.
  EXPECT_LT(right - left, image.width() / 2) << left << ".." << right << " of " << image.width();
}

TEST(MacroCommandsE2E, NewPlotOfMoreRowsThanACurveHoldsStopsTheMacro) {
  const std::string table =
      "OPEN m.txt\nNEWTABLE 'Loop' Runs=40000 P T\nALTERVALUES 'Loop' P Rows=1..40000 First=1 Inc=1\n";
  struct Case {
    const char* rows;
    bool drawn;
  };
  const Case cases[] = {{"Rows=1..32767", true}, {"", false}, {"Rows=100..32866", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    MacroProgramFolder folder;
    folder.Write("m.txt", "T = 2*P\n");
    folder.Write("run.emf", table + "NewPlot Table=PAR1 X=P Y=P " + c.rows + "\nModifyAxis X Plot=1 Min=0\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    if (c.drawn) {
      EXPECT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
      EXPECT_NE(r.Log.find("MODIFYAXIS X PLOT=1 MIN=0\n"), std::string::npos) << r.Log;
      continue;
    }
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Log.find("*** Error *** A plot curve holds at most 32767 points: choose fewer rows.\n"),
              std::string::npos)
        << r.Log;
    EXPECT_EQ(r.Log.find("MODIFYAXIS"), std::string::npos) << r.Log;
  }
}

// A column of one value is plotted around it, tiny and huge values read as
// powers of ten on the printed page, and a plot that does not exist stops
// the print with its message.
TEST(MacroCommandsE2E, PlotsOfConstantTinyAndHugeColumnsPrintReadableScales) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "c = 5\nz = x*1E-6\ny = x^2*1E40\n");
  const std::string table =
      "OPEN m.txt\nNEWTABLE 'T' Runs=4 x c z y\nALTERVALUES 'T' x Rows=1..4 First=1 Inc=1\n"
      "SOLVETABLE 'T' Rows=1..4\nNewPlot Table=PAR1 X=x Y=c Rows=1..4 Line=1\n"
      "NewPlot Table=PAR1 X=x Y=z Rows=1..4 Line=1\nNewPlot Table=PAR1 X=x Y=y Rows=1..4 Line=1\n"
      "PRINTSETUP PRINTER='PDF FILE'\n";
  folder.Write("run.emf", table + "PRINT PLOT1 PLOT2 PLOT3\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  std::string text = CommandOutput("pdftotext '" + folder.Path("run.pdf") + "' -");
  std::erase_if(text, [](char c) { return c == ' '; });
  for (const char* label : {"\n4.5\n", "\n5.5\n", "\n3.5x10-6\n", "\n1.6x1041\n", "\n8.0x1040\n"})
    EXPECT_NE(text.find(label), std::string::npos) << label << " in\n" << text;

  folder.Write("run.emf", table + "PRINT PLOT1 PLOT4\n");
  const TMacroProgramResult missing = folder.Play("run.emf");
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_NE(missing.Log.find("*** Error *** Plot Window 4 does not currently exist.\n"), std::string::npos)
      << missing.Log;
}

// Columns of a small spread are plotted on a scale around them whose numbers
// tell the ticks apart; before, the line stopped the macro ("the interval 0
// does not divide the y scale", "its y scale ... has no range").
TEST(MacroCommandsE2E, NearlyConstantColumnsPlotOnAScaleAroundThem) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "y = 18 + 0.001*x\nw = -1850994 - 0.15*(x - 1)\n");
  folder.Write("run.emf",
               "OPEN m.txt\nNEWTABLE 'T' Runs=11 x y w\nALTERVALUES 'T' x Rows=1..11 First=1 Inc=1\n"
               "SOLVETABLE 'T' Rows=1..11\nNewPlot Table=PAR1 X=x Y=y Rows=1..11 Line=1\n"
               "NewPlot Table=PAR1 X=x Y=w Rows=1..11 Line=1\nPRINTSETUP PRINTER='PDF FILE'\nPRINT PLOT1 PLOT2\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  std::string text = CommandOutput("pdftotext '" + folder.Path("run.pdf") + "' -");
  std::erase_if(text, [](char c) { return c == ' '; });
  // 18.001 to 18.011 on 18 to 18.012 by 0.002; -1850995.5 to -1850994 by
  // quarters, in powers of ten.
  for (const char* label : {"\n18.002\n", "\n18.012\n", "\n-1.85099425x106\n", "\n-1.85099550x106\n"})
    EXPECT_NE(text.find(label), std::string::npos) << label << " in\n" << text;
}

// An X-Y-Z plot kept with one significant digit for its axes (as its set-up
// left them) prints the half steps of its 0 to 4 scales, not "1 2 2 2 3 4".
TEST(MacroCommandsE2E, XYZPlotAxesPrintTheirHalfSteps) {
  MacroProgramFolder folder;
  std::filesystem::copy_file(std::string(KYV_TEST_FIXTURES) + "/xyz_contour_half_steps.kyv", folder.Path("m.kyv"));
  folder.Write("run.emf", "OPEN m.kyv\nPRINTSETUP PRINTER='PDF FILE'\nPRINT PLOT1\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  std::istringstream text(CommandOutput("pdftotext '" + folder.Path("run.pdf") + "' -"));
  std::map<std::string, int> seen;
  for (std::string word; text >> word;) ++seen[word];
  // Both axes: 0 to 4 by 0.5.
  for (const char* label : {"0.5", "1.5", "2", "2.5", "3.5", "4"}) EXPECT_EQ(seen[label], 2) << label;
}

// A line that changes the equations or what they mean after a solve leaves
// no solution: the model saves unsolved, and neither SAVESOL after opening it
// nor kyv-solve's solution file prints a value that was never solved.
TEST(MacroCommandsE2E, ALineThatChangesTheEquationsTakesTheirSolutionAway) {
  const std::string noSolution =
      "There is no solution to save: the equations have not been solved since they were opened or changed.";
  const struct {
    const char* line;
    bool solved;
  } cases[] = {
      {"", true},
      {"MERGE extra.txt\n", false},
      {"UNITS K\n", false},
      {"NEWLOOK 'lk' Rows 1 Cols 1\nLookup['lk',1,1]=5\n", false},
      {"UNITS C\n", true},  // the unit system it had: nothing changes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    MacroProgramFolder folder;
    folder.Write("m.txt", "x = 2\ny = x + 3\n");
    folder.Write("extra.txt", "z = y * 10\n");
    folder.Write("run.emf", std::string("OPEN m.txt\nSOLVE\n") + c.line + "SAVE s2.kyv\nSAVESOL now.txt\n");
    const TMacroProgramResult now = folder.Play("run.emf");
    EXPECT_EQ(now.ExitCode, c.solved ? 0 : 1) << now.Log;
    ASSERT_TRUE(std::filesystem::exists(folder.Path("s2.kyv")));
    EXPECT_EQ(std::filesystem::exists(folder.Path("now.txt")), c.solved);
    folder.Write("sol.emf", "OPEN s2.kyv\nSAVESOL sol.txt\n");
    const TMacroProgramResult r = folder.Play("sol.emf");
    const Outcome check = RunCommand(std::string(KYV_SOLVE) + " --check --solution-file '" +
                                     folder.Path("check.txt") + "' '" + folder.Path("s2.kyv") + "' 2>&1");
    if (c.solved) {
      EXPECT_EQ(r.ExitCode, 0) << r.Log;
      EXPECT_NE(folder.Read("sol.txt").find("y=5"), std::string::npos) << folder.Read("sol.txt");
      EXPECT_EQ(check.status, 0) << check.output;
      continue;
    }
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Log.find("*** Error *** " + noSolution), std::string::npos) << r.Log;
    EXPECT_FALSE(std::filesystem::exists(folder.Path("sol.txt")));
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.output.find(noSolution), std::string::npos) << check.output;
    EXPECT_FALSE(std::filesystem::exists(folder.Path("check.txt")));
  }
}

}  // namespace
}  // namespace kyv::testing
