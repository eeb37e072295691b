// Part of printing: the Residuals window's rows on the pages of the print job.

#include "printing/residuals_print.h"

#include "printing/print_engine.h"
#include "results/residual_rows.h"

namespace kyv {

void PrintResidualsReport(const TResidualsReport& report) {
  TPrintState& p = PrintState;
  if (!p.Surface) return;
  if (!p.PrintFontsMade) CreatePrintFonts();
  int32_t line = 1;
  for (const TResidualPiece& piece : report.Pieces) {
    if (p.PreviewAction > 1) return;
    if (piece.Line > line) {
      AdvancePrintLine(piece.Line - line);
      line = piece.Line;
    }
    if (!p.Surface) return;
    int32_t x = p.LeftMargin + piece.Column * p.PrintCharWidth;
    const int32_t y = p.PrintLine * p.PrintLineHeight;
    bool bold = piece.Style == rsBold;
    p.Surface->SelectFont(p.PrintFonts[bold ? kPrintBold : kPrintNormal]);
    std::string run;
    auto flush = [&] {
      if (run.empty()) return;
      p.Surface->DrawText(x, y, run);
      x += p.Surface->TextWidth(run);
      run.clear();
    };
    for (char c : piece.Text) {
      if (piece.Marked && c == kBoldMark) {
        flush();
        bold = !bold;
        p.Surface->SelectFont(p.PrintFonts[bold ? kPrintBold : kPrintNormal]);
      } else if (piece.Marked && c == kRedMark) {
        flush();
      } else {
        run += c;
      }
    }
    flush();
  }
  p.Surface->SelectFont(p.PrintFonts[kPrintNormal]);
  AdvancePrintLine(report.LastLine - line);
}

}  // namespace kyv
