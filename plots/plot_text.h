// The text of plot text items: the marks for sub- and superscripts, the
// Symbol face and accents broken into pieces to draw, the Symbol face's
// codes as Unicode, and the text of an item that shows a variable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plots/plot_model.h"

namespace kyv {

enum class TTextMarkKind : uint8_t {
  Text,         // Text written at the current position
  AccentStart,  // the next accent starts here
  Dot,          // accents over the text written since the start
  Hat,
  Bar
};

struct TTextMark {
  TTextMarkKind Kind = TTextMarkKind::Text;
  int8_t Level = 0;     // -1 subscript, 0 the line, +1 superscript
  bool Symbol = false;  // in the Symbol face (its codes, not Unicode)
  std::string Text;     // the item's own bytes (Windows-1252)
  friend bool operator==(const TTextMark&, const TTextMark&) = default;
};

// Breaks an item's text at its marks; neighbouring characters drawn alike
// share one piece. listSeparator stands for a further "_" in a subscript.
void ParseTextMarks(std::string_view text, char listSeparator, std::vector<TTextMark>& marks);

// True when the text holds marks that the character-by-character layout
// reads ("_" or "\").
bool HasTextMarks(std::string_view text);

// A character of the Symbol face as UTF-8 (the public Symbol encoding);
// codes it does not map stay the Latin-1 character.
std::string SymbolCharToUtf8(unsigned char code);
// The item's bytes (Windows-1252) as UTF-8.
std::string PlotTextToUtf8(std::string_view text, bool symbol);

// The text an item linked to a variable of the main program shows, when it
// is rebuilt (always refresh, or the text "~"); the text itself otherwise.
std::string ItemDisplayText(const TPlotTextItem& item);

}  // namespace kyv
