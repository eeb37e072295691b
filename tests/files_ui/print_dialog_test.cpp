// Printing windows through the Print dialog into a PDF, read back with pdftotext.

#include "files/ui/print_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/session.h"
#include "app/ui/equations_window.h"
#include "app/ui/print_command.h"
#include "results/display_format.h"
#include "results/solution_fixture.h"
#include "results/ui/solution_window.h"
#include "core/automation_state.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/startup_state.h"
#include "files/print_engine.h"
#include "files/ui/print_surface.h"
#include "support/fake_user_interface.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

// Returns what the command writes to standard output. The exit status is dropped, and a pipe that
// cannot be opened gives an empty string, so a tool that fails shows up as missing text in the
// caller's checks.
std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// Each test starts from stock options and a Qt print surface aimed at a PDF in its own temporary
// folder. Slot 1 of PrintWindows prints form_, which holds two equations; a test changes slots or
// dialog choices and then reads the PDF back.
class PrintDialogTest : public ::testing::Test {
 protected:
  // The last argument of setenv is 0, so a FONTCONFIG_FILE already set in the environment is kept.
  // It is set before the Qt application exists, because fonts are looked up from then on.
  static void SetUpTestSuite() {
    // Line counts depend on the faces: the same ones on every machine.
    setenv("FONTCONFIG_FILE", KYV_TEST_FIXTURES "/fonts/fonts.conf", 0);
    testing::EnsureQApplication();
  }
  void SetUp() override {
    SetStockDefaults();
    Options = DefaultOptions;
    Startup.VersionText = "6.399";
    InstallQtPrintSurface();
    PrintTarget.PrinterName = kPdfPrinterName;
    pdf_ = dir_.filePath("out.pdf").toStdString();
    PrintTarget.PdfFileName = pdf_;
    PrintState.PrintAllPages = true;
    PrintState.PageRangeText.clear();
    // A value that no finished print leaves in slot 1, so finding 1 there later proves that the
    // print stored the choice.
    SavedPrintChoice.fill(-1);
    Session.ModelFileName.clear();
    form_.SetText("x = 1\ny = x + 2\n");
    // The name is read when the header asks for it, so a test may set Session.ModelFileName after
    // SetUp.
    PrintModelFileName = [] { return Session.ModelFileName; };
    PrintWindows = {};
    // The third callable captures this, so the entry must not outlive the fixture; TearDown
    // empties the table for that reason.
    PrintWindows[1] = {[] { return true; }, [] { return true; }, [this] { form_.PrintOnEngine(); }};
  }
  void TearDown() override {
    PrintWindows = {};
    Automation.MacroRecording = false;
    Automation.AppendMacroLine = nullptr;
    Automation.PrintingInProgress = false;
    Session.ModelFileName.clear();
    ClearError();
  }
  // Runs the dialog's Print as a user would after opening it.
  bool PrintFromDialog(const std::function<void(TPrintDlg&)>& choose = {}) {
    TPrintDlg dlg;
    dlg.FormActivate();
    dlg.PrinterListBox->setCurrentText(kPdfPrinterName);
    if (choose) choose(dlg);
    return dlg.OKBtnClick();
  }
  // The dash sends the text to standard output. With no PDF the tool's complaint is discarded and
  // the result is empty.
  std::string Text() { return RunCommand("pdftotext -layout '" + pdf_ + "' - 2>/dev/null"); }
  // The text without spaces: pdftotext does not keep narrow ones.
  std::string Packed() {
    std::string t = Text();
    std::erase(t, ' ');
    return t;
  }
  // Takes the number after the six characters of "Pages:"; stoi skips the padding blanks and stops
  // at the line end. Without such a line, as when no PDF was written, the count is 0.
  int Pages() {
    const std::string info = RunCommand("pdfinfo '" + pdf_ + "' 2>/dev/null");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
  }

  testing::FakeUserInterface ui_;
  QTemporaryDir dir_;
  std::string pdf_;
  TEquationForm form_;
};

TEST_F(PrintDialogTest, EquationsPrintUnderTheHeader) {
  Session.ModelFileName = "/models/Loop.kyv";
  ASSERT_TRUE(PrintFromDialog());
  std::istringstream lines(Text());
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  // Calling rfind with position 0 looks at the start of the line only, so 0 means that the line
  // begins with this text.
  EXPECT_EQ(first.rfind("File:/models/Loop.kyv", 0), 0u) << first;
  EXPECT_NE(first.find("Page 1"), std::string::npos) << first;
  EXPECT_NE(second.find("KYV Ver. 6.399"), std::string::npos) << second;
  EXPECT_NE(Packed().find("y=x+2"), std::string::npos) << Text();
  EXPECT_EQ(Pages(), 1);
  EXPECT_FALSE(Automation.PrintingInProgress);
  EXPECT_FALSE(PrintState.PrintJobActive);
  EXPECT_EQ(SavedPrintChoice[1], 1);
}

TEST_F(PrintDialogTest, UntitledAndEmptyJobsStillGiveAHeaderPage) {
  // Only the printing callable is replaced, so the window is still offered but adds no body lines.
  // The header alone has to produce the page.
  PrintWindows[1].Print = [] {};
  ASSERT_TRUE(PrintFromDialog());
  EXPECT_EQ(Text().rfind("File:(Untitled)", 0), 0u) << Text();
  EXPECT_EQ(Pages(), 1);
}

TEST_F(PrintDialogTest, PageRangeKeepsOnlyItsSheets) {
  // A job of three pages: each holds LinesPerPage - 7 body lines.
  ASSERT_TRUE(PrintFromDialog());
  std::string text;
  // With 60 lines per page, for example, this makes 2 * 53 + 10 = 116 lines: two full pages and
  // ten lines on a third. LinesPerPage is read after the first print, so the text fits the page
  // actually in use.
  for (int i = 1; i <= 2 * (PrintState.LinesPerPage - 7) + 10; ++i)
    text += "line" + std::to_string(i) + "\n";
  form_.SetText(text);
  ASSERT_TRUE(PrintFromDialog([](TPrintDlg& d) {
    d.PagesRB->setChecked(true);
    d.PageRangeEdit->setText("2-3");
  }));
  // The page left out by the range is still counted, so the number ends at 3 although the PDF
  // holds two pages.
  ASSERT_EQ(PrintState.PrintPageNumber, 3);
  const std::string all = Text();
  EXPECT_EQ(Pages(), 2);
  EXPECT_EQ(all.find("Page 1"), std::string::npos);
  EXPECT_NE(all.find("Page 2"), std::string::npos);
  EXPECT_NE(all.find("Page 3"), std::string::npos);
}

TEST_F(PrintDialogTest, BadRangeIsShownAndNothingPrints) {
  EXPECT_FALSE(PrintFromDialog([](TPrintDlg& d) {
    d.PagesRB->setChecked(true);
    d.PageRangeEdit->setText("2b");
  }));
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text.rfind("Illegal character b was encountered", 0), 0u);
  // The folder is new for each test, so a file here could only come from this print.
  EXPECT_FALSE(std::filesystem::exists(pdf_));
}

TEST_F(PrintDialogTest, RecordingAppendsThePrintLine) {
  Automation.MacroRecording = true;
  // Opening the stream truncates the file, so it holds the last line passed to the hook.
  Automation.AppendMacroLine = [](const std::string& line) {
    std::ofstream(std::filesystem::temp_directory_path() / "kyv-print-macro.txt") << line;
  };
  // Slot 3 prints nothing, but it is available and so adds its word to the recorded line.
  PrintWindows[3] = {[] { return true; }, [] { return true; }, [] {}};
  ASSERT_TRUE(PrintFromDialog());
  std::ifstream in(std::filesystem::temp_directory_path() / "kyv-print-macro.txt");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "PRINT  Equ Res");
}

TEST_F(PrintDialogTest, AbortStopsBeforeTheNextWindow) {
  int residuals = 0;
  PrintWindows[3] = {[] { return true; }, [] { return true; }, [&] { ++residuals; }};
  int polls = 0;
  // The first two polls answer no and the third yes, which falls after the equations and before
  // slot 3. An aborted job still counts as accepted, so OKBtnClick returns true.
  ASSERT_TRUE(PrintFromDialog([&](TPrintDlg& d) { d.AbortRequested = [&] { return ++polls > 2; }; }));
  EXPECT_EQ(residuals, 0);
  EXPECT_NE(Packed().find("y=x+2"), std::string::npos);
}

TEST_F(PrintDialogTest, UnwritablePdfGives412AndLeavesNothingSet) {
  PrintTarget.PdfFileName = "/nonexistent-dir/x/out.pdf";
  EXPECT_FALSE(PrintFromDialog());
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text,
            "Printer exception encountered.  Please check the printer and try again.");
  // A job flag or surface left over from the failed print would carry into the next one, which is
  // tried below in the same fixture.
  EXPECT_FALSE(PrintState.PrintJobActive);
  EXPECT_FALSE(Automation.PrintingInProgress);
  EXPECT_FALSE(PrintState.Surface);
  // The next print works.
  PrintTarget.PdfFileName = pdf_;
  EXPECT_TRUE(PrintFromDialog());
  EXPECT_EQ(Pages(), 1);
}

// Prints a solved model instead of equation text. The printer setup is repeated here because the
// base is SolutionTest, which supplies Compiled and Set.
class SolutionPrintTest : public testing::SolutionTest {
 protected:
  void SetUp() override {
    setenv("FONTCONFIG_FILE", KYV_TEST_FIXTURES "/fonts/fonts.conf", 0);
    testing::EnsureQApplication();
    SolutionTest::SetUp();
    Startup.VersionText = "6.399";
    InstallQtPrintSurface();
    PrintTarget.PrinterName = kPdfPrinterName;
    pdf_ = dir_.filePath("solution.pdf").toStdString();
    PrintTarget.PdfFileName = pdf_;
    PrintState.PrintAllPages = true;
  }
  void TearDown() override {
    // The slot holds the address of a form local to the test, which is already destroyed at this
    // point, so it is cleared before the base class tears down.
    WindowSlots[wsSolution] = nullptr;
    PrintWindows = {};
    SolutionTest::TearDown();
  }
  QTemporaryDir dir_;
  std::string pdf_;
};

TEST_F(SolutionPrintTest, SolvedValuesPrintUnderTheHeader) {
  Compiled("a = 2.5 {[m]}\nb = a*4");
  // Fixed format with two digits is what turns 2.5 into the "2.50" looked for in the PDF, and 10
  // into "10.00".
  Set("a", 2.5L, kNumberFixed, 2);
  Set("b", 10, kNumberFixed, 2);
  TSolutionForm form;
  form.FormActivate();
  WindowSlots[wsSolution] = &form;
  PrintWindows[wsSolution] = {[] { return true; }, [] { return true; }, PrintSolutionTabs};
  TPrintDlg dlg;
  dlg.FormActivate();
  dlg.PrinterListBox->setCurrentText(kPdfPrinterName);
  dlg.Boxes[wsSolution]->setChecked(true);
  ASSERT_TRUE(dlg.OKBtnClick());
  std::string text = RunCommand("pdftotext -layout '" + pdf_ + "' - 2>/dev/null");
  EXPECT_EQ(text.rfind("File:(Untitled)", 0), 0u) << text;
  std::erase(text, ' ');
  EXPECT_NE(text.find("a=2.50"), std::string::npos) << text;
  EXPECT_NE(text.find("b=10.00"), std::string::npos) << text;
}

}  // namespace
}  // namespace kyv
