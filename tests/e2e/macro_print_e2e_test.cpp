// PRINT and PRINTSETUP played by the whole program to the PDF printer.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "diagram/diagram_model.h"
#include "files/model_file_fixture.h"
#include "support/command_output.h"
#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {

std::string PdfText(const std::string& path) {
  return CommandOutput("pdftotext -layout '" + path + "' - 2>/dev/null");
}

int PageCount(const std::string& pdf) {
  const std::regex page("/Type\\s*/Page[^s]");
  return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page),
                                        std::sregex_iterator()));
}

TEST(MacroPrintE2E, PrintBeforeASolveKeepsTheEquationsPageAndStopsWith367) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "x = 2\ny = x^2 + 1\n");
  folder.Write("run.emf", "OPEN m.txt\nPRINTSETUP PRINTER='pdf file' ORIENTATION=LANDSCAPE\n"
                          "PRINT EQU SOL PLOT1\nSAVE after.kyv\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Log,
            "Starting execution of run.emf at: <time>\n"
            "Opening m.txt\n"
            "Printing  EQU\n"
            "*** Error *** Error encountered while attempting to print the Solution.  "
            "Perhaps the Solution does not exist.\n"
            "Stopping at: <time>\n");
  const std::string pdf = folder.Read("run.pdf");
  ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
  EXPECT_EQ(PageCount(pdf), 1);
  const std::string text = PdfText(folder.Path("run.pdf"));
  EXPECT_NE(text.find("File:"), std::string::npos) << text;
  EXPECT_NE(text.find(folder.Path("m.txt") + " from run.emf"), std::string::npos) << text;
  EXPECT_NE(text.find("y = x^2 + 1"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(folder.Path("after.kyv")));
}

// The Formatted Equations print draws letters of other scripts as the
// letters, in names, their subscripts and units alike; never the code
// point's digits.
TEST(MacroPrintE2E, FormattedEquationsPrintTheLettersOfEveryScript) {
  MacroProgramFolder folder;
  folder.Write("m.txt",
               "x_\xCE\xA9 = 2 \"[\xD0\xBC]\"\nT_\xD0\xB2\xD1\x85\xD0\xBE\xD0\xB4 = 300\n");
  folder.Write("run.emf", "OPEN m.txt\nSOLVE\nPRINTSETUP PRINTER='pdf file'\nPRINT FOR\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  std::string text = PdfText(folder.Path("run.pdf"));
  std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
  for (const char* letters : {"x\xCE\xA9=2", "T\xD0\xB2\xD1\x85\xD0\xBE\xD0\xB4=300"})
    EXPECT_NE(text.find(letters), std::string::npos) << letters << " in\n" << text;
  EXPECT_EQ(text.find("0003A9"), std::string::npos) << text;
}

// A macro played from a folder and under a name with letters beyond ASCII
// prints to the PDF named after it, and leaves no temporary file. Before,
// the name went to the file system as Windows-1252 bytes: in "Kälte
// Anlage" the print failed ("Printer exception encountered") and left an
// empty hidden file each time.
TEST(MacroPrintE2E, APdfBesideAMacroNamedInAnyScriptIsWritten) {
  MacroProgramFolder folder;
  const std::string sub = "K\xC3\xA4lte Anlage \xCE\xA9";
  std::filesystem::create_directories(folder.Path(sub));
  folder.Write(sub + "/m.txt", "x = 2\ny = x^2 + 1\n");
  folder.Write(sub + "/Drucken \xC2\xB5 \xD0\x96.emf",
               "OPEN m.txt\nSOLVE\nPRINTSETUP PRINTER='pdf file'\nPRINT EQU SOL\n");
  const TMacroProgramResult r = folder.Play("Drucken \xC2\xB5 \xD0\x96.emf", sub);
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  const std::string pdf = folder.Read(sub + "/Drucken \xC2\xB5 \xD0\x96.pdf");
  EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path(sub)))
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST(MacroPrintE2E, UnknownItemsArePassedOver) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "x = 2\n");
  folder.Write("run.emf", "OPEN m.txt\nPRINTSETUP PRINTER='PDF FILE'\nPRINT EQU INT\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_NE(r.Log.find("Printing  EQU\n"), std::string::npos) << r.Log;
  EXPECT_EQ(PageCount(folder.Read("run.pdf")), 1);
}

TEST(MacroPrintE2E, TableItemsPrintTheTableTheyNameAsTheWindowShowsIt) {
  MacroProgramFolder folder;
  folder.Write("pump.txt", "5 -2\nA3 Q\nA3 H\n0 50\n10 48\n20 42\n30 32\n40 18\n");
  folder.Write("m.txt", "$OPENLOOKUP 'pump.txt' T$\nT = 2*P\nx[1] = 1.5\nx[2] = x[1]*2\n");
  const std::string setup =
      "OPEN m.txt\nCHECK\nNEWTABLE 'Loop' Runs=3 P T\nNEWTABLE 'Other' Runs=2 P T\n"
      "ALTERVALUES 'Other' P Rows=1..2 First=10 Inc=10\nSolveTable 'Other' Rows=1..2\n"
      "PRINTSETUP PRINTER='PDF file'\n";
  folder.Write("run.emf", setup + "PRINT PAR2 LOOK1 ARR\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_NE(r.Log.find("Printing  PAR2 LOOK1 ARR\n"), std::string::npos) << r.Log;
  EXPECT_EQ(PageCount(folder.Read("run.pdf")), 1);
  const std::string text = PdfText(folder.Path("run.pdf"));
  const std::string expected[] = {
      "Parametric Table: OTHER\n", "Run 2 20 40\n", "Lookup Table: pump\n", "Q H\n",
      "Row 5 40 18\n",             "Arrays Table\n", "1 1.5\n",             "2 3\n"};
  // The columns' blanks depend on the widths; their order is what counts.
  const std::string packed = std::regex_replace(text, std::regex(" +"), " ");
  std::size_t at = 0;
  for (const std::string& line : expected) {
    const std::size_t found = packed.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << packed;
    at = found + line.size();
  }
  EXPECT_EQ(packed.find("LOOP"), std::string::npos) << packed;

  // A table number beyond the window's tabs ends the line quietly; the macro goes on.
  folder.Write("bad.emf", setup + "PRINT PAR3\nSAVE after.kyv\n");
  const TMacroProgramResult bad = folder.Play("bad.emf");
  EXPECT_EQ(bad.ExitCode, 0) << bad.Log;
  EXPECT_NE(bad.Log.find("Printing \n"), std::string::npos) << bad.Log;
  EXPECT_EQ(bad.Log.find("*** Error ***"), std::string::npos) << bad.Log;
  EXPECT_TRUE(std::filesystem::exists(folder.Path("after.kyv")));
}

// PRINT DIAG and SOL print the main Diagram window and the main program's
// results whatever the Print dialog last chose: a model opened by a macro
// has never been through the dialog.
class MacroPrintModelE2E : public ModelFileTest {};

TEST_F(MacroPrintModelE2E, DiagAndSolPrintTheirWindowsWithoutThePrintDialog) {
  MacroProgramFolder program;
  doc.SetText("MODULE PUMP(a : W)\nW = a*2\nEND\nCALL PUMP(3 : w1)\nzz = w1 + 1\n");
  TDiagramTextItem title;
  title.Text = "Boiler feed pump";
  title.Rect = {25, 50, 300, 75};
  title.FontSize = 16;
  Diagram.TextItems = {title};
  ASSERT_TRUE(SaveModelFile(program.Path("d.kyv"), false, false, false));
  program.Write("run.emf", "OPEN d.kyv\nSOLVE\nPRINTSETUP PRINTER='PDF file'\nPRINT DIAG SOL\n");
  const TMacroProgramResult r = program.Play("run.emf");
  EXPECT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  EXPECT_NE(r.Log.find("Printing  DIAG SOL\n"), std::string::npos) << r.Log;
  const std::string text = PdfText(program.Path("run.pdf"));
  const std::size_t diagram = text.find("Boiler feed pump");
  const std::size_t solution = text.find("zz = 7");
  EXPECT_NE(diagram, std::string::npos) << text;
  EXPECT_NE(solution, std::string::npos) << text;
  EXPECT_LT(diagram, solution) << text;
}

}  // namespace
}  // namespace kyv::testing
