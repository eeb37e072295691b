// The formatting marks the text dialog writes into a text item (the plot
// drawing reads them): "\d" lowered, "\u" raised and "\s" Symbol-font spans
// ended by a single backslash, and accents "\" + chr(1) + text + "\" + mark.
#pragma once

#include <cstdint>
#include <string>

#include "plots/plot_model.h"

namespace kyv {

// What the edit shows after a mark was written: its text and the caret.
struct TMarkedText {
  std::string Text;
  int32_t Caret = 0;
};

// The selection (start, length, in characters as the dialog's edit box
// counts them) made a span of kind 'd' or 'u'; an empty selection leaves the
// text alone.
TMarkedText MarkSpan(const std::string& text, int32_t start, int32_t length, char kind);
// A Symbol-font character at the caret; the caret stays inside the span,
// after the character, and a selection follows the span.
TMarkedText InsertSymbol(const std::string& text, int32_t caret, char symbol);
// The selection accented: mark '.' dot, '_' bar, '^' hat. False without a
// selection (the caller names the accent in message 498).
bool AccentSelection(const std::string& text, int32_t start, int32_t length, char mark, TMarkedText& out);

// The Symbol-font characters of the three picker grids, 24 cells each,
// row by row; cells 22 to 24 of the third are the three accents.
const std::string& SymbolPickerCells(int32_t set);
// The accent mark of a cell of the third grid, 0 for any other cell.
char AccentOfCell(int32_t cell);

// A text that holds a mark or "_" cannot be drawn at an angle.
bool TextAllowsAngle(const std::string& text);

// The look of a new item: the plot's last text item's when the plot has
// more than two, else colour 0, size 10, style 0 and the lower x axis font.
TPlotTextItem NewDialogTextItem(const TMPR& plot);

}  // namespace kyv
