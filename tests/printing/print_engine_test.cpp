/*
 * Checks the print engine without a printer: jobs run against an in-memory surface that records
 * sheets, texts and fonts. The fixture puts its own hooks for the surface, the time text and the
 * Alt key into the engine's globals. A test sets paper size, metrics or a failure first and then
 * begins a job, since the surface is built from those members when the job asks for one. Header
 * texts arrive through the surface, while body lines are written straight into the log at the
 * engine's current line. PrintState, Options and the error record are shared between tests, so the
 * fixture sets starting values before each test.
 */
#include "printing/print_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/automation_state.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/startup_state.h"

namespace kyv {
namespace {

// What reached the paper: one entry per sheet, the texts drawn on it with the
// line they were drawn on.
struct TSheetLog {
  struct TDrawn {
    int32_t Line = 0;
    int32_t X = 0;
    std::string Text;
  };
  // Starts with one empty sheet, because the first page is drawn without a NewPage call. Assigning
  // an empty log brings this state back between two jobs of one test.
  std::vector<std::vector<TDrawn>> Sheets{{}};
  std::vector<TPrintFont> Fonts;
  int32_t Shown = 0;
  bool Ended = false;
  bool Aborted = false;
};

// Holds only a reference to the log, because the engine takes the surface as a unique_ptr: the
// record can still be read after the job has ended. The log must outlive the surface.
class FakeSurface : public TPrintSurface {
 public:
  FakeSurface(TSheetLog& log, int32_t width, int32_t height, TPrintTextMetrics metrics,
              int32_t beginFailure)
      : log_(log), width_(width), height_(height), metrics_(metrics), failure_(beginFailure) {}
  // Zero lets the job start; another value is the error code BeginPrintJob then reports.
  int32_t Begin(const std::string&, int32_t) override { return failure_; }
  int32_t PageWidthPixels() const override { return width_; }
  int32_t PageHeightPixels() const override { return height_; }
  // At 600 pixels per inch, 5100 pixels give 5100 / 600.0 * 25.4 = 215.9 mm, which matches the
  // PrintDPIX of 600 the tests expect.
  double PhysicalWidthMM() const override { return width_ / 600.0 * 25.4; }
  double PhysicalHeightMM() const override { return height_ / 600.0 * 25.4; }
  bool Landscape() const override { return width_ > height_; }
  void SelectFont(const TPrintFont& font) override { log_.Fonts.push_back(font); }
  TPrintTextMetrics TextMetrics() const override { return metrics_; }
  // Ten pixels per byte, so a header's expected position follows from its length alone.
  int32_t TextWidth(const std::string& text) const override {
    return static_cast<int32_t>(text.size()) * 10;
  }
  void DrawText(int32_t x, int32_t y, const std::string& text) override {
    log_.Sheets.back().push_back({y / PrintState.PrintLineHeight, x, text});
  }
  void NewPage() override { log_.Sheets.emplace_back(); }
  // Empties the current sheet but keeps it in the list, so the next page can be drawn on it.
  void ErasePage() override { log_.Sheets.back().clear(); }
  // Answers at once as a user asking for the next page would, so a preview runs to its end without
  // waiting.
  int32_t ShowPage() override {
    ++log_.Shown;
    return kPreviewNext;
  }
  void Abort() override { log_.Aborted = true; }
  void End() override { log_.Ended = true; }

 private:
  TSheetLog& log_;
  int32_t width_, height_;
  TPrintTextMetrics metrics_;
  int32_t failure_;
};

class PrintEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Options;
    PrintState.PrintAllPages = true;
    PrintState.PageRangeText.clear();
    PrintState.PrintToPreview = false;
    Startup.VersionText = "6.399";
    PrintDateTimeText = [] { return std::string("1/2/2026 10:00"); };
    PrintAltKeyDown = [this] { return alt_; };
    // Reads the members only when called, so a test can change the paper, metrics or failure
    // between two jobs.
    CreatePrintSurface = [this](bool) {
      return std::make_unique<FakeSurface>(log_, width_, height_, metrics_, failure_);
    };
    ClearError();
  }
  // A failed ASSERT can leave a job open, so it is aborted first, while log_ still exists. Two of
  // the hooks capture this and would otherwise outlive the fixture.
  void TearDown() override {
    if (PrintState.PrintJobActive) AbortPrintJob();
    Options = saved_;
    CreatePrintSurface = nullptr;
    PrintAltKeyDown = nullptr;
    PrintDateTimeText = nullptr;
    PrintState.PrintAllPages = true;
    PrintState.PageRangeText.clear();
    ClearError();
  }
  // Prints `lines` body lines "L1".."Ln" in one job.
  void PrintLines(int32_t lines) {
    ASSERT_TRUE(BeginPrintJob("/m/Loop.kyv", 1));
    for (int32_t i = 1; i <= lines; ++i) {
      // This may start a new page, so the text is logged after it: the last sheet and PrintLine
      // then both belong to the page that holds the line.
      AdvancePrintLine(1);
      log_.Sheets.back().push_back({PrintState.PrintLine, 0, "L" + std::to_string(i)});
    }
    EndPrintJob();
  }
  std::vector<std::string> Texts(std::size_t sheet) const {
    std::vector<std::string> out;
    for (const auto& d : log_.Sheets.at(sheet)) out.push_back(d.Text);
    return out;
  }

  TOptions saved_;
  TSheetLog log_;
  int32_t width_ = 5100, height_ = 6600;
  TPrintTextMetrics metrics_{30, 2, 12};
  int32_t failure_ = 0;
  bool alt_ = false;
};

TEST_F(PrintEngineTest, PageRanges) {
  struct Case {
    const char* range;
    std::vector<int32_t> in;
    std::string offending;  // empty: well formed
  };
  // Comma, space and semicolon separate items, and a doubled separator adds nothing. A falling
  // range such as 5-2 holds no page but is no error. One bad character voids the whole text: 2b
  // does not even let page 2 through.
  const std::vector<Case> cases = {
      {"2,4 6;8", {2, 4, 6, 8}, ""},
      {"  1,3 5;7  ", {1, 3, 5, 7}, ""},
      {"5-2", {}, ""},
      {"3-5,,9", {3, 4, 5, 9}, ""},
      {"2-3-4", {}, "-"},
      {"2b", {}, "b"},
      {"3-", {}, "-"},
      {"-5", {}, "-"},
  };
  PrintState.PrintAllPages = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    PrintState.PageRangeText = c.range;
    for (int32_t page = 1; page <= 10; ++page) {
      // An error left from the page before would hide whether this call raised its own.
      ClearError();
      const bool expected =
          std::find(c.in.begin(), c.in.end(), page) != c.in.end();
      EXPECT_EQ(PageInRange(page), expected) << "page " << page;
      if (c.offending.empty()) {
        EXPECT_EQ(Err.CalcErrorCode, 0);
      } else {
        EXPECT_EQ(Err.CalcErrorCode, 376);
        EXPECT_EQ(Err.CalcErrorText,
                  "Illegal character " + c.offending +
                      " was encountered while evaluating the page range.  Use a comma, or space "
                      "to separate page numbers and a hyphen to specify a range, e.g. 1,3,6-9.");
      }
    }
  }
  // A blank range lets pages through even with PrintAllPages off. With it on, the ill-formed 2b
  // does not hold page 1 back.
  PrintState.PageRangeText = "   ";
  EXPECT_TRUE(PageInRange(7));
  PrintState.PrintAllPages = true;
  PrintState.PageRangeText = "2b";
  EXPECT_TRUE(PageInRange(1));
}

TEST_F(PrintEngineTest, LineHeightFollowsTheSpacing) {
  struct Case {
    int16_t spacing;
    int32_t height;
  };
  for (const Case c : {Case{0, 38}, Case{1, 45}, Case{2, 60}}) {
    Options.PrintLineSpacing = c.spacing;
    ASSERT_TRUE(BeginPrintJob("t", 1));
    EXPECT_EQ(PrintState.PrintLineHeight, c.height) << c.spacing;
    // Whole lines only: 6600 / 38 is 173, 6600 / 45 is 146 and 6600 / 60 is 110.
    EXPECT_EQ(PrintState.LinesPerPage, 6600 / c.height);
    EXPECT_EQ(PrintState.PrintDPIX, 600);
    EXPECT_EQ(PrintState.LeftMargin, 300);
    EXPECT_EQ(PrintState.PrintCharWidth, 12);
    EndPrintJob();
  }
  metrics_ = {25, 0, 10};
  Options.PrintLineSpacing = 1;
  ASSERT_TRUE(BeginPrintJob("t", 1));
  EXPECT_EQ(PrintState.PrintLineHeight, 37);
  EndPrintJob();
}

TEST_F(PrintEngineTest, PrintFontsFollowTheOptions) {
  Options.PrinterFontIndex = 3;
  Options.PrinterFontSizeIndex = 5;  // 12 points
  ASSERT_TRUE(BeginPrintJob("t", 1));
  EndPrintJob();
  const auto& f = PrintState.PrintFonts;
  // 12 points at 600 pixels per inch are 12 * 600 / 72 = 100. The sign matters too: the two small
  // fonts carry a positive height, the others a negative one.
  EXPECT_EQ(f[kPrintNormal], (TPrintFont{"Courier New", -100, 400, false}));
  EXPECT_EQ(f[kPrintBold], (TPrintFont{"Courier New", -100, 700, false}));
  EXPECT_EQ(f[kPrintItalic], (TPrintFont{"Courier New", -100, 400, true}));
  EXPECT_EQ(f[kPrintSmall], (TPrintFont{"Courier New", 83, 400, false}));
  EXPECT_EQ(f[kPrintSymbol], (TPrintFont{"Symbol", -100, 400, false}));
  EXPECT_EQ(f[kPrintSmallSymbol], (TPrintFont{"Symbol", 83, 400, false}));
  EXPECT_EQ(log_.Fonts.front(), f[kPrintNormal]);
}

TEST_F(PrintEngineTest, HeaderOnEveryPage) {
  PrintLines(0);
  ASSERT_EQ(log_.Sheets.size(), 1u);
  EXPECT_EQ(Texts(0), (std::vector<std::string>{"File:/m/Loop.kyv", "1/2/2026 10:00  Page 1",
                                                "KYV Ver. 6.399"}));
  const auto& s = log_.Sheets[0];
  EXPECT_EQ(s[0].Line, 2);
  EXPECT_EQ(s[0].X, 300);
  // The text ends at the right margin: 22 characters of 10 pixels start at 5100 - 300 - 220 =
  // 4580. The version, 14 characters, is centred between the margins at 300 + 4360 / 2 = 2480.
  EXPECT_EQ(s[1].X, 5100 - 300 - 22 * 10);
  EXPECT_EQ(s[2].Line, 3);
  EXPECT_EQ(s[2].X, 300 + (5100 - 600 - 140) / 2);
  EXPECT_TRUE(log_.Ended);
  EXPECT_FALSE(PrintState.PrintJobActive);
}

TEST_F(PrintEngineTest, PageBreaksLeaveThreeLines) {
  ASSERT_TRUE(BeginPrintJob("t", 1));
  const int32_t lpp = PrintState.LinesPerPage;
  EXPECT_EQ(PrintState.PrintLine, 4);
  PrintState.PrintLine = lpp - 4;
  AdvancePrintLine(2);
  EXPECT_EQ(PrintState.PrintPageNumber, 2);
  EXPECT_EQ(PrintState.PrintLine, 7);
  EndPrintJob();
  ASSERT_EQ(log_.Sheets.size(), 2u);
  EXPECT_EQ(Texts(1)[1], "1/2/2026 10:00  Page 2");

  // A page that holds 4 lines still has 5, and every body line still prints.
  log_ = {};
  // 162 pixels hold 162 / 38 = 4 lines, which the engine raises to 5. No body line fits under the
  // header, so the first sheet has the header alone and L1 to L3 take a sheet each.
  height_ = 4 * 38 + 10;
  PrintLines(3);
  EXPECT_EQ(PrintState.LinesPerPage, 5);
  ASSERT_EQ(log_.Sheets.size(), 4u);
  EXPECT_EQ(Texts(3).back(), "L3");
}

TEST_F(PrintEngineTest, AltGivesPagesWithoutHeaders) {
  alt_ = true;
  PrintLines(400);
  EXPECT_GT(log_.Sheets.size(), 2u);
  // The page number stays 0 without headers, though several sheets were used.
  EXPECT_EQ(PrintState.PrintPageNumber, 0);
  EXPECT_EQ(Texts(0).front(), "L1");
}

TEST_F(PrintEngineTest, RangeDropsThePagesOutside) {
  // 173 lines per page, 166 of them body lines: 400 lines take three pages.
  PrintState.PrintAllPages = false;
  // Page 1 is erased and its sheet used again, so the first sheet ends up with page 2.
  PrintState.PageRangeText = "2-3";
  PrintLines(400);
  ASSERT_EQ(log_.Sheets.size(), 2u);
  EXPECT_EQ(Texts(0)[1], "1/2/2026 10:00  Page 2");
  EXPECT_EQ(Texts(1)[1], "1/2/2026 10:00  Page 3");

  log_ = {};
  PrintState.PageRangeText = "2";
  PrintLines(400);
  ASSERT_EQ(log_.Sheets.size(), 2u);
  EXPECT_EQ(Texts(0)[1], "1/2/2026 10:00  Page 2");
  EXPECT_TRUE(log_.Sheets[1].empty());  // page 3 was erased, never drawn on paper
}

TEST_F(PrintEngineTest, PreviewShowsPagesInRangeFromTheTarget) {
  PrintState.PrintToPreview = true;
  // Page 1 lies before the target and is passed over without being shown.
  PrintState.PreviewTargetPage = 2;
  PrintLines(400);
  EXPECT_EQ(log_.Shown, 2);  // pages 2 and 3
  EXPECT_EQ(PrintState.PreviewTargetPage, 0);
  EXPECT_FALSE(PrintState.PrintToPreview);
}

TEST_F(PrintEngineTest, AJobThatCannotStartLeavesNothingSet) {
  for (int32_t failure : {412, 410}) {
    failure_ = failure;
    PrintState.PrintToPreview = failure == 410;
    // Set by hand, so the check below proves that a failed start clears it.
    Automation.PrintingInProgress = true;
    ClearError();
    EXPECT_FALSE(BeginPrintJob("t", 1));
    EXPECT_EQ(Err.CalcErrorCode, failure);
    EXPECT_FALSE(PrintState.PrintJobActive);
    EXPECT_FALSE(Automation.PrintingInProgress);
    EXPECT_FALSE(PrintState.PrintToPreview);
    EXPECT_TRUE(log_.Aborted);
  }
  // With no factory there is no surface to ask for a code, and the engine reports 412 by itself.
  CreatePrintSurface = nullptr;
  ClearError();
  EXPECT_FALSE(BeginPrintJob("t", 1));
  EXPECT_EQ(Err.CalcErrorCode, 412);
}

TEST_F(PrintEngineTest, TitleOfTheModel) {
  EXPECT_EQ(PrintTitleFor(""), "(Untitled)");
  EXPECT_EQ(PrintTitleFor("/m/Loop.kyv"), "/m/Loop.kyv");
  // 1 + 80 + 9 = 90 characters are too long for a title, so the directory is dropped. A bare name
  // of 90 characters has none to drop and is cut to 72.
  const std::string longDir = "/" + std::string(80, 'd') + "/Loop.kyv";
  EXPECT_EQ(PrintTitleFor(longDir), "Loop.kyv");
  EXPECT_EQ(PrintTitleFor(std::string(90, 'x')).size(), 72u);
}

}  // namespace
}  // namespace kyv
