// Part of printing: the print engine's one job of numbered lines under a page
// header, with page breaks and ranges, for every window's print routine.

#include "printing/print_engine.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "core/automation_state.h"
#include "core/display_geometry.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/options.h"
#include "core/startup_state.h"
#include "core/text_letters.h"

namespace kyv {

// Runs one print job at a time as numbered lines on a TPrintSurface, with the job's state in
// PrintState. BeginPrintJob starts the surface, measures it and prints the first header; print
// routines then draw at the current line and move on with AdvancePrintLine, which calls
// NewPrintPage when the page is full. EndPrintJob finishes the last page, while AbortPrintJob
// drops the document. Pages outside the chosen range are still laid out and counted, then erased
// instead of ejected.
TPrintState PrintState;
std::array<int16_t, 12> SavedPrintChoice = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
TPrintSurfaceFactory CreatePrintSurface;
std::function<bool()> PrintAltKeyDown;
std::function<std::string()> PrintDateTimeText;

namespace {

TPrintState& P = PrintState;

// Halves go to the even neighbour, as the page arithmetic everywhere here.
int32_t RoundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// An index outside 2 to 7 gives Arial.
std::string PrintFaceName(int32_t index) {
  switch (index) {
    case 2: return "Times New Roman";
    case 3: return "Courier New";
    case 4: return "Symbol";
    case 5: return "Century SchoolBk";
    case 6: return "Bookman Old Style";
    case 7: return "MS Sans Serif";
    default: return "Arial";
  }
}

std::string DateTimeNow() {
  if (PrintDateTimeText) return PrintDateTimeText();
  const std::time_t now = std::time(nullptr);
  char text[64] = {};
  std::strftime(text, sizeof text, "%x %X", std::localtime(&now));
  return text;
}

// The header's own advances only count: a page too short for the header
// would otherwise break inside the header for ever.
void CountLines(int32_t n) { P.PrintLine += n; }

// Without a surface this only clears the active flag, so AbortPrintJob can also be called after a
// job that failed to start.
void EndSurface(bool abort) {
  if (P.Surface) {
    if (abort) P.Surface->Abort(); else P.Surface->End();
  }
  P.Surface.reset();
  P.PrintJobActive = false;
}

// A malformed range: 376 naming the character.
bool RangeError(char c) {
  SetError(kErrIllegalCharacterEvaluating, std::string(1, c), CatalogueText(kMsgPageRangeHint));
  Err.CalcErrorText = GetMessageText(kErrIllegalCharacterEvaluating);
  return false;
}

}  // namespace

void CreatePrintFonts() {
  const int32_t p = FontSizeCodeToPoints(Options.PrinterFontSizeIndex);
  const std::string face = PrintFaceName(Options.PrinterFontIndex);
  const int32_t res = P.PrintDPIY;
  // A point is 1/72 inch: 12 points at 600 dots per inch give 600 * 12 / 72 = 100, negated to ask
  // for the character height.
  TPrintFont normal{face, -RoundEven(res * p / 72.0), 400, false};
  TPrintFont small = normal;
  // Two points smaller and positive, so a cell height: 12 points at 600 dots per inch give 83.
  // With a size index outside 0 to 6 the small font equals the normal one.
  if (Options.PrinterFontSizeIndex >= 0 && Options.PrinterFontSizeIndex <= 6)
    small.Height = RoundEven(res * (p - 2) / 72.0);
  P.PrintFonts[kPrintNormal] = normal;
  P.PrintFonts[kPrintBold] = normal;
  P.PrintFonts[kPrintBold].Weight = 700;
  P.PrintFonts[kPrintItalic] = normal;
  P.PrintFonts[kPrintItalic].Italic = true;
  P.PrintFonts[kPrintSmall] = small;
  P.PrintFonts[kPrintSymbol] = normal;
  P.PrintFonts[kPrintSymbol].Face = "Symbol";
  P.PrintFonts[kPrintSmallSymbol] = small;
  P.PrintFonts[kPrintSmallSymbol].Face = "Symbol";
  P.PrintFontsMade = true;
}

void InitPrintMetrics() {
  TPrintSurface& s = *P.Surface;
  // The resolution comes from the longer side of the page: 297 mm is 11.69 inches, so 7016 pixels
  // give 600. A surface that reports no physical size is taken as 600.
  const double inches = std::max(s.PhysicalWidthMM(), s.PhysicalHeightMM()) / 25.4;
  const int32_t pixels = s.Landscape() ? s.PageWidthPixels() : s.PageHeightPixels();
  const int32_t res = inches > 0 ? RoundEven(pixels / inches) : 600;
  P.PrintDPIX = P.PrintDPIY = res;
  CreatePrintFonts();
  s.SelectFont(P.PrintFonts[kPrintNormal]);
  if (P.LinesPerPage <= 0) {
    P.PageWidth = s.PageWidthPixels();
    P.PageHeight = s.PageHeightPixels();
    P.LeftMargin = P.RightMargin = RoundEven(res * 0.5);
  }
  const TPrintTextMetrics m = s.TextMetrics();
  // With a height of 100 and a leading of 20 the three spacings give 144, 150 and 200. Another
  // option value keeps the line height already set, or takes the display's when there is none.
  switch (Options.PrintLineSpacing) {
    case 0: P.PrintLineHeight = RoundEven((m.Height + m.ExternalLeading) * 1.2); break;
    case 1: P.PrintLineHeight = m.Height + m.Height / 2; break;
    case 2: P.PrintLineHeight = 2 * m.Height; break;
    default: break;
  }
  P.PrintCharWidth = m.AverageWidth;
  if (P.PrintLineHeight <= 0) P.PrintLineHeight = std::max(1, DisplayState.LineHeight);
  // A page 6600 pixels high with lines of 150 holds 44. The floor of 5 keeps the break limit,
  // LinesPerPage - 3, above zero.
  P.LinesPerPage = std::max(5, P.PageHeight / P.PrintLineHeight);
  P.PrintLine = 1;
}

bool BeginPrintJob(const std::string& title, int32_t copies) {
  P.PrintTitle = title;
  // A preview run again after Back renders the same job: it keeps its time.
  if (P.PreviewTargetPage == 0 || P.PrintDateTime.empty()) P.PrintDateTime = DateTimeNow();
  // InitPrintMetrics reads the page size and margins only while this is not positive, so zero
  // makes each job measure its own surface.
  P.LinesPerPage = 0;
  P.PreviewAction = 0;
  const bool preview = P.PrintToPreview;
  std::unique_ptr<TPrintSurface> surface =
      CreatePrintSurface ? CreatePrintSurface(preview) : nullptr;
  int32_t failure = surface ? surface->Begin(title, std::max(1, copies))
                            : (preview ? kErrPreviewStart : kErrPrinter);
  // The surface is moved into PrintState only after a successful Begin; one that failed is aborted
  // here and destroyed on return.
  if (failure != 0) {
    if (surface) surface->Abort();
    P.PrintJobActive = false;
    Automation.PrintingInProgress = false;
    P.PrintToPreview = false;
    if (preview) BeepOnce();
    SetError(failure);
    return false;
  }
  P.Surface = std::move(surface);
  P.PrintJobActive = true;
  InitPrintMetrics();
  // The header raises the number before printing it, so the first page becomes 1.
  P.PrintPageNumber = 0;
  PrintPageHeader();
  return true;
}

void PrintPageHeader() {
  // The three lines are counted but not drawn, so the body starts at the same line with or without
  // a header.
  if (PrintAltKeyDown && PrintAltKeyDown()) {
    CountLines(3);
    return;
  }
  TPrintSurface* s = P.Surface.get();
  if (s) s->SelectFont(P.PrintFonts[kPrintNormal]);
  CountLines(1);
  std::string file = "File:" + P.PrintTitle;
  // Cut between letters: a letter held as the mark and its code is one.
  file = CutToCharacters(std::move(file), 101);
  if (s) s->DrawText(P.LeftMargin, P.PrintLine * P.PrintLineHeight, file);
  // Raised before the range test and the text on the right, so that both speak of the page now
  // beginning.
  ++P.PrintPageNumber;
  P.PrintThisPage = P.PrintAllPages || PageInRange(P.PrintPageNumber);
  if (s) {
    const std::string right = P.PrintDateTime + "  Page " + std::to_string(P.PrintPageNumber);
    s->DrawText(P.PageWidth - P.RightMargin - s->TextWidth(right),
                P.PrintLine * P.PrintLineHeight, right);
  }
  CountLines(1);
  if (s) {
    const std::string version = "KYV Ver. " + Startup.VersionText;
    const int32_t width = s->TextWidth(version);
    s->DrawText(P.LeftMargin + (P.PageWidth - P.LeftMargin - P.RightMargin - width) / 2,
                P.PrintLine * P.PrintLineHeight, version);
  }
  CountLines(1);
}

void AdvancePrintLine(int32_t n) {
  P.PrintLine += n;
  if (P.PrintJobActive && P.PrintLine > P.LinesPerPage - 3) {
    NewPrintPage();
    P.PrintLine += n;
  }
}

void NewPrintPage() {
  // After Cancel or Back no further page is shown or started; the print routines may run on until
  // the job is ended.
  if (P.PreviewAction > 1) return;
  P.PreviewAction = 0;
  TPrintSurface* s = P.Surface.get();
  if (P.PrintToPreview && s) {
    // A target of 0 shows each page in the range. Another target passes over the pages before it,
    // and is reset once shown so that the following pages appear too.
    if ((P.PreviewTargetPage == 0 || P.PreviewTargetPage == P.PrintPageNumber) &&
        P.PrintThisPage) {
      P.PreviewAction = s->ShowPage();
      P.PreviewTargetPage = 0;
    }
    s->ErasePage();
  }
  if (!P.PrintJobActive || !s) return;
  if (!P.PrintToPreview) {
    // Erasing without ejecting lets the next page use the same sheet, so an excluded page costs no
    // paper.
    if (PageInRange(P.PrintPageNumber)) s->NewPage(); else s->ErasePage();
  }
  P.PrintLine = 1;
  PrintPageHeader();
  CountLines(1);
}

void EndPrintJob() {
  if (P.PrintJobActive) {
    if (P.PrintToPreview) {
      // The last page has not been shown yet, and NewPrintPage is what shows it. The header it
      // then draws lands on a page that is never shown.
      NewPrintPage();
    } else if (P.Surface && !PageInRange(P.PrintPageNumber)) {
      P.Surface->ErasePage();
    }
    EndSurface(false);
  }
  P.PrintToPreview = false;
}

void AbortPrintJob() {
  EndSurface(true);
  P.PrintToPreview = false;
  Automation.PrintingInProgress = false;
}

bool PageInRange(int32_t page) {
  if (P.PrintAllPages) return true;
  const std::string& t = P.PageRangeText;
  std::size_t first = t.find_first_not_of(" \t");
  // A blank range text means all pages.
  if (first == std::string::npos) return true;
  std::size_t last = t.find_last_not_of(" \t");
  const std::string text = t.substr(first, last - first + 1);
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find_first_of(",; ", pos);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(pos, end - pos);
    // For the last item end equals text.size(), so pos passes it and the loop stops.
    pos = end + 1;
    if (item.empty()) continue;
    int64_t a = 0, b = 0;
    bool hyphen = false, digitsA = false, digitsB = false;
    for (char c : item) {
      if (c == '-') {
        if (hyphen) return RangeError(c);
        hyphen = true;
      } else if (c >= '0' && c <= '9') {
        int64_t& v = hyphen ? b : a;
        // The cap keeps a long run of digits from overflowing.
        v = std::min<int64_t>(v * 10 + (c - '0'), 1'000'000'000);
        (hyphen ? digitsB : digitsA) = true;
      } else {
        return RangeError(c);
      }
    }
    // A hyphen with no number on one side names no pages.
    if (hyphen && (!digitsA || !digitsB)) return RangeError('-');
    // For "2-4,7" page 3 matches the first item and page 7 the second, while page 5 matches
    // neither. A reversed item such as "4-2" holds no page.
    if (hyphen ? (a <= page && page <= b) : a == page) return true;
  }
  return false;
}

std::string PrintTitleFor(const std::string& modelFileName) {
  if (modelFileName.empty()) return "(Untitled)";
  std::string title = TextFromPath(modelFileName);
  if (LongerThanCharacters(title, 72)) {
    const std::size_t slash = title.find_last_of("/\\");
    if (slash != std::string::npos) title = title.substr(slash + 1);
  }
  title = CutToCharacters(std::move(title), 72);
  return title;
}

}  // namespace kyv
