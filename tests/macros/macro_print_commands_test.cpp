// PRINT and PRINTSETUP of the macro language against a fake print surface,
// fake windows and a fake printer list.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors.h"
#include "macros/macro_commands.h"
#include "macros/macro_language.h"
#include "printing/print_engine.h"
#include "model/compile_state.h"
#include "plots/plot_model.h"
#include "support/idle_macro_host.h"

namespace kyv {
namespace {

// Holds what a job did outside the surface, because the surface belongs to the print code and may
// be gone when the test looks. Tests that run several jobs reset it between them, or an Ended left
// true by one job would hide that the next was not ended.
struct TJobLog {
  std::string Title;
  int32_t Copies = 0;
  bool Ended = false;
};

// Begin and End leave a trace in the log; drawing and page calls do nothing, so the tests judge a
// job by its title, copies and end. The metrics are fixed and need no real device.
class RecordingSurface : public TPrintSurface {
 public:
  explicit RecordingSurface(TJobLog& log) : log_(log) {}
  int32_t Begin(const std::string& title, int32_t copies) override {
    log_.Title = title;
    log_.Copies = copies;
    return 0;
  }
  int32_t PageWidthPixels() const override { return 4800; }
  int32_t PageHeightPixels() const override { return 6400; }
  double PhysicalWidthMM() const override { return 210; }
  double PhysicalHeightMM() const override { return 297; }
  bool Landscape() const override { return false; }
  void SelectFont(const TPrintFont&) override {}
  TPrintTextMetrics TextMetrics() const override { return {50, 5, 25}; }
  // Width grows by 25 per character, so a text of 5 characters measures 125.
  int32_t TextWidth(const std::string& text) const override { return static_cast<int32_t>(text.size()) * 25; }
  void DrawText(int32_t, int32_t, const std::string&) override {}
  void NewPage() override {}
  void ErasePage() override {}
  void Abort() override {}
  void End() override { log_.Ended = true; }

 private:
  TJobLog& log_;
};

class NamedHost : public testing::IdleMacroHost {
 public:
  // Forms the first half of the job title the tests expect; the second half comes from
  // MacroRun.FileName.
  std::string ModelFileName() override { return "/models/boiler.kyv"; }
};

class MacroPrintTest : public ::testing::Test {
 protected:
  TJobLog job;
  NamedHost host;
  // Slot and number of each window printed, in print order. PLOT 2 gives {9, 2}, and windows
  // without a number give 0.
  std::vector<std::pair<int32_t, int32_t>> printed;
  std::string printer = "HP LaserJet";
  bool landscape = false;

  void SetUp() override {
    ClearError();
    MacroHost = &host;
    MacroRun = TMacroRunState{};
    MacroRun.FileName = "/models/run.mac";
    PrintState.PrintToPreview = false;
    PrintState.PrintCopies = 1;
    PrintDateTimeText = [] { return std::string("1/2/2026 10:00"); };
    PrintAltKeyDown = [] { return false; };
    // Each job gets its own surface, but they write to the one log of the fixture.
    CreatePrintSurface = [this](bool) { return std::make_unique<RecordingSurface>(job); };
    MacroPrintHooks = {};
    MacroPrintHooks.PrintWindow = [this](int32_t slot, int32_t n) { printed.emplace_back(slot, n); };
    // Two names start with PDF, so a match on the first word alone could not tell them apart.
    MacroPrintHooks.PrinterNames = [] { return std::vector<std::string>{"HP LaserJet", "PDF Writer", "PDF file"}; };
    MacroPrintHooks.DefaultPrinter = [] { return std::string("HP LaserJet"); };
    MacroPrintHooks.SelectPrinter = [this](const std::string& name) { printer = name; };
    MacroPrintHooks.SetLandscape = [this](bool l) { landscape = l; };
    Plots.PlotList.clear();
    // Two plots make PLOT1 and PLOT 2 valid and PLOT7 missing.
    Plots.PlotList.resize(2);
  }
  void TearDown() override {
    // An open job may still hold a surface that refers to this fixture's log, so it is aborted
    // before the hooks and the fixture go away.
    if (PrintState.PrintJobActive) AbortPrintJob();
    CreatePrintSurface = nullptr;
    PrintDateTimeText = nullptr;
    PrintAltKeyDown = nullptr;
    MacroPrintHooks = {};
    MacroHost = nullptr;
    Plots.PlotList.clear();
    Compile.SolutionAvailable = false;
    ClearError();
  }
};

TEST_F(MacroPrintTest, PrintsItemsInOneJobAndStopsAt367) {
  struct Case {
    const char* line;
    bool solved;
    std::vector<std::pair<int32_t, int32_t>> windows;
    int32_t error;
    const char* window;
  };
  // In the first row EQU is printed as slot 1, SOL then fails for want of a solution, and PLOT1 is
  // not reached.
  const Case cases[] = {
      {"PRINT EQU SOL PLOT1", false, {{1, 0}}, 367, "Solution"},
      {"PRINT EQU SOL PLOT1", true, {{1, 0}, {2, 0}, {9, 1}}, 0, ""},
      {"PRINT EQU INT", false, {{1, 0}}, 0, ""},
      // A plot that does not exist stops the job after what it printed.
      {"PRINT DIAG RES FOR PLOT 2 PLOT7", true, {{7, 0}, {3, 0}, {5, 0}, {9, 2}}, 628, ""},
      {"PRINT RES EQU", false, {}, 367, "Residuals"},
      {"PRINT EQU PAR1", true, {{1, 0}}, 367, "Parametric Table Window"},
      {"PRINT ARR", true, {}, 367, "Arrays Table Window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ClearError();
    printed.clear();
    job = {};
    Compile.SolutionAvailable = c.solved;
    ExecuteMacroCommand(c.line);
    EXPECT_EQ(printed, c.windows);
    EXPECT_EQ(Err.CalcErrorCode, c.error);
    if (c.error == 628) {
      EXPECT_EQ(Err.MessageArgs[0], "7");
    }
    if (c.error == 367) {
      // The window name appears twice in the message, so both places have to be filled from the
      // error's arguments.
      EXPECT_EQ(GetMessageText(367), std::string("Error encountered while attempting to print the ") +
                                         c.window + ".  Perhaps the " + c.window + " does not exist.");
    }
    // Holds for failed rows too: a job that stops at its first item is still begun, titled and
    // ended.
    EXPECT_TRUE(job.Ended);
    EXPECT_FALSE(PrintState.PrintJobActive);
    EXPECT_EQ(job.Title, "/models/boiler.kyv from /models/run.mac");
    EXPECT_EQ(job.Copies, 1);
  }
}

// The commands share one print state, so each step starts from what the steps before it left.
TEST_F(MacroPrintTest, PrintSetupChoosesPrinterOrientationAndCopies) {
  ExecuteMacroCommand("PRINTSETUP PRINTER='pdf file' ORIENTATION=LANDSCAPE COPIES=2");
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(printer, "PDF file");
  EXPECT_TRUE(landscape);
  EXPECT_EQ(PrintState.PrintCopies, 2);

  job = {};
  ExecuteMacroCommand("PRINT EQU");
  EXPECT_EQ(job.Copies, 2);

  // An option that is not named keeps its value: the printer stays as chosen above.
  ExecuteMacroCommand("PRINTSETUP ORIENTATION=PORTRAIT");
  EXPECT_EQ(printer, "PDF file");
  EXPECT_FALSE(landscape);

  // Case and the trailing ON FILE: do not count in the match.
  ExecuteMacroCommand("PRINTSETUP PRINTER='PDF WRITER ON FILE:'");
  EXPECT_EQ(printer, "PDF Writer");
  // An unknown name selects the default printer, which differs from the one chosen just before.
  ExecuteMacroCommand("PRINTSETUP PRINTER='Nowhere'");
  EXPECT_EQ(printer, "HP LaserJet");

  // A count that is not a number is refused, and the earlier 2 stays in force.
  ExecuteMacroCommand("PRINTSETUP COPIES=two");
  EXPECT_EQ(Err.CalcErrorCode, kErrComposed);
  EXPECT_NE(Err.CalcErrorText.find("COPIES"), std::string::npos);
  EXPECT_EQ(PrintState.PrintCopies, 2);
}

}  // namespace
}  // namespace kyv
