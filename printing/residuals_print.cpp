// Part of printing: the Residuals window's rows on the pages of the print job.

#include "printing/residuals_print.h"

#include "core/options.h"
#include "printing/print_engine.h"
#include "results/residual_rows.h"

namespace kyv {

namespace {

// The window's colours of a piece's style; black for the others.
uint32_t StyleColour(int32_t style) {
  switch (style) {
    case rsRed:
      return 0xFF0000;
    case rsBlue:
      return 0x0000FF;
    case rsGreen:
      return 0x008000;
    default:
      return 0x000000;
  }
}

}  // namespace

void PrintResidualsReport(const TResidualsReport& report) {
  TPrintState& p = PrintState;
  if (!p.Surface) return;
  if (!p.PrintFontsMade) CreatePrintFonts();
  const bool colour = Options.PrintInColor != 0;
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
    bool red = piece.Style == rsRed;
    // Selecting a font brings back black: the colour follows each choice.
    auto select = [&] {
      p.Surface->SelectFont(p.PrintFonts[bold ? kPrintBold : kPrintNormal]);
      if (colour) p.Surface->SetTextColor(StyleColour(red ? rsRed : piece.Style));
    };
    select();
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
        select();
      } else if (piece.Marked && c == kRedMark) {
        flush();
        red = !red;
        if (colour) p.Surface->SetTextColor(StyleColour(red ? rsRed : rsNormal));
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
