// The print engine: one job at a time, laid out as numbered lines of one
// height under a two-line page header, with page breaks and page ranges.
// Windows draw their own contents onto the job's surface at
// y = PrintLine * PrintLineHeight and call the engine to advance lines; the
// state below is therefore read by every print routine.
//
// The engine draws nothing itself except the page header, and never touches a
// device directly: it talks to a TPrintSurface (a printer, a PDF file, the
// preview's page image, or a fake in the tests).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kyv {

// A font of the print column: a negative height is the character height
// (without internal leading), a positive one the cell height; device pixels.
struct TPrintFont {
  std::string Face;
  int32_t Height = 0;
  int32_t Weight = 400;
  bool Italic = false;
  friend bool operator==(const TPrintFont&, const TPrintFont&) = default;
};

struct TPrintTextMetrics {
  int32_t Height = 0;           // ascent + descent
  int32_t ExternalLeading = 0;
  int32_t AverageWidth = 0;
};

// Where a job goes. Sizes are device pixels of the printable page.
class TPrintSurface {
 public:
  virtual ~TPrintSurface() = default;
  // Starts the document; 0 when it began, else the number of the message
  // that says why not (kErrPreviewStart, kErrPreviewBitmap, kErrPrinter).
  virtual int32_t Begin(const std::string& title, int32_t copies) = 0;
  virtual int32_t PageWidthPixels() const = 0;
  virtual int32_t PageHeightPixels() const = 0;
  // The physical page in millimetres and its orientation.
  virtual double PhysicalWidthMM() const = 0;
  virtual double PhysicalHeightMM() const = 0;
  virtual bool Landscape() const = 0;
  virtual void SelectFont(const TPrintFont& font) = 0;
  virtual TPrintTextMetrics TextMetrics() const = 0;
  virtual int32_t TextWidth(const std::string& text) const = 0;
  // Draws text whose top lies at y.
  virtual void DrawText(int32_t x, int32_t y, const std::string& text) = 0;
  // The colour (0xRRGGBB) of the text drawn next, until the next font is
  // selected, which brings back black. A surface that prints no colour keeps black.
  virtual void SetTextColor(uint32_t) {}
  // Ejects the page; the next one is drawn on a fresh sheet.
  virtual void NewPage() = 0;
  // Fills the page white, so that what was drawn never reaches the paper.
  virtual void ErasePage() = 0;
  // The preview shows the page and waits for the user; returns the action
  // (1 Next, 2 Cancel or Done, 99 Back). Printers never show.
  virtual int32_t ShowPage() { return 1; }
  virtual void Abort() = 0;
  virtual void End() = 0;
};

inline constexpr int32_t kPreviewNext = 1;
inline constexpr int32_t kPreviewCancel = 2;
inline constexpr int32_t kPreviewBack = 99;

// The six text styles of the print column.
enum TPrintFontStyle : int32_t {
  kPrintNormal = 0,
  kPrintBold = 1,
  kPrintItalic = 2,
  kPrintSmall = 3,
  kPrintSymbol = 4,
  kPrintSmallSymbol = 5,
};

struct TPrintState {
  bool PrintToPreview = false;
  bool PrintJobActive = false;
  std::string PrintTitle;
  // Taken when a job begins and printed in every page header, so the pages
  // of one job (and of its run again after Back) carry one time.
  std::string PrintDateTime;
  int32_t PrintCopies = 1;
  int32_t PageWidth = 0;
  int32_t PageHeight = 0;
  int32_t PrintDPIX = 0;
  int32_t PrintDPIY = 0;
  int32_t LeftMargin = 0;
  int32_t RightMargin = 0;
  int32_t PrintLineHeight = 0;
  int32_t PrintCharWidth = 0;
  int32_t LinesPerPage = 0;
  int32_t PrintLine = 0;
  int32_t PrintPageNumber = 0;
  bool PrintAllPages = true;
  std::string PageRangeText;
  bool PrintThisPage = true;
  int32_t PreviewAction = 0;
  int32_t PreviewTargetPage = 0;
  bool PreviewStartZoomed = false;
  // The Print dialog's "Page breaks" while its run lasts: a window that
  // prints several items (the plots) starts each on a page of its own.
  bool PageBreaks = false;
  // The print column of the text-font table, by TPrintFontStyle.
  std::array<TPrintFont, 6> PrintFonts;
  bool PrintFontsMade = false;
  // The surface of the active job (printer or preview); null between jobs.
  std::unique_ptr<TPrintSurface> Surface;
};

extern TPrintState PrintState;

// The Print dialog's last run by window slot: -1 none since the last new
// problem, 0 not printed, 1 printed.
extern std::array<int16_t, 12> SavedPrintChoice;

// Installed by the window layer: makes the surface of a job (the preview's
// when `preview`), null when none can be made.
using TPrintSurfaceFactory = std::function<std::unique_ptr<TPrintSurface>(bool preview)>;
extern TPrintSurfaceFactory CreatePrintSurface;
// Whether the Alt key is down (pages without headers); installed by the window layer.
extern std::function<bool()> PrintAltKeyDown;
// The header's date and time in the user's format; installed by the window layer.
extern std::function<std::string()> PrintDateTimeText;

// Starts a job to the printer, or to the preview when PrintToPreview is set,
// and prints the first page header. False when it could not start: the error
// (kErrPreviewStart, kErrPreviewBitmap or kErrPrinter) is pending and no job
// or printing flag is left set.
bool BeginPrintJob(const std::string& title, int32_t copies);
// Adds n lines; while a job is active, breaks the page when the new line lies
// beyond LinesPerPage - 3, and the n lines then follow the new header.
void AdvancePrintLine(int32_t n);
void NewPrintPage();
void EndPrintJob();
// Ends a job that must not finish (a run that could not go on): the document
// is dropped and every flag cleared.
void AbortPrintJob();
void PrintPageHeader();
// Whether `page` lies in PageRangeText; false with error 376 pending on a
// malformed range.
bool PageInRange(int32_t page);
void InitPrintMetrics();
void CreatePrintFonts();

// The title of a print of the model: its file name, "(Untitled)" without one;
// a name longer than 72 characters is cut to its file-name part, and to 72.
std::string PrintTitleFor(const std::string& modelFileName);

}  // namespace kyv
