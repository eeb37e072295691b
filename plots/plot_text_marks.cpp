// Writes the sub-, superscript, Symbol and accent marks into a plot text
// item, for the Format Text Item dialog.

#include "plots/plot_text_marks.h"

#include <algorithm>

#include "core/text_codec.h"

namespace kyv {

namespace {

// Writes formatting marks into a new string and returns it with the caret for the edit box,
// leaving the input text as it was. Positions arrive in characters but strings are cut in bytes,
// so SelectedBytes converts them for MarkSpan and AccentSelection, and InsertSymbol does so for
// its caret. Each mark character counts as one, which the caret sums rely on.
constexpr char kAccentStart = '\x01';

// The bytes of a selection the dialog gives in characters, and the
// selection itself kept within the text.
struct TSelectedBytes {
  std::size_t At = 0, Bytes = 0;
  int32_t Start = 0, Length = 0;
};

// Start is clamped first because the room left for the length depends on it. For "aéb" in UTF-8,
// start 1 and length 5 become length 2, At 1 and Bytes 3.
TSelectedBytes SelectedBytes(const std::string& text, int32_t start, int32_t length) {
  const auto characters = static_cast<int32_t>(TextCharacterCount(text));
  TSelectedBytes s;
  s.Start = std::clamp<int32_t>(start, 0, characters);
  s.Length = std::clamp<int32_t>(length, 0, characters - s.Start);
  s.At = TextCharacterOffset(text, static_cast<std::size_t>(s.Start));
  s.Bytes = TextCharacterOffset(text, static_cast<std::size_t>(s.Start + s.Length)) - s.At;
  return s;
}

}  // namespace

TMarkedText MarkSpan(const std::string& text, int32_t start, int32_t length, char kind) {
  const TSelectedBytes s = SelectedBytes(text, start, length);
  if (s.Length == 0) return {text, s.Start};
  std::string out = text.substr(0, s.At) + '\\' + kind + text.substr(s.At, s.Bytes) + '\\' +
                    text.substr(s.At + s.Bytes);
  return {out, s.Start + s.Length + 3};
}

TMarkedText InsertSymbol(const std::string& text, int32_t caret, char symbol) {
  // The caret counts characters; the Symbol code is held as the letter of
  // its Windows-1252 byte, as the face draws it.
  caret = std::clamp<int32_t>(caret, 0, static_cast<int32_t>(TextCharacterCount(text)));
  const std::size_t at = TextCharacterOffset(text, static_cast<std::size_t>(caret));
  std::string out =
      text.substr(0, at) + "\\s" + Cp1252ToUtf8(std::string(1, symbol)) + '\\' + text.substr(at);
  // "\s" and the letter make 3 characters, however many bytes the letter takes, so the caret stops
  // before the closing backslash.
  return {out, caret + 3};
}

bool AccentSelection(const std::string& text, int32_t start, int32_t length, char mark, TMarkedText& out) {
  const TSelectedBytes s = SelectedBytes(text, start, length);
  if (s.Length == 0) return false;
  out.Text = text.substr(0, s.At) + '\\' + kAccentStart + text.substr(s.At, s.Bytes) + '\\' + mark +
             text.substr(s.At + s.Bytes);
  // Four marks are added: backslash, kAccentStart, backslash and the accent.
  out.Caret = s.Start + s.Length + 4;
  return true;
}

const std::string& SymbolPickerCells(int32_t set) {
  static const std::string lower = "abgdezhqiklmnxoprstufcyw";
  static const std::string upper = "ABGDEZHQIKLMNXOPRSTUFCYW";
  // These are single bytes, which InsertSymbol turns into UTF-8. The last three entries only fill
  // the grid to 24: AccentOfCell gives accents for those cells, counted from 1.
  static const std::string symbols = std::string{'\xB1', '\xA5', '\xD5', '\xE5', '\xF2', '\xA8', '\xB0', '\xB6',
                                                 '\xB7', '\xB9', '\xBB', '\xA3', '\xAB', '\xAC', '\xAD', '\xAE',
                                                 '\xAF', '\xB3', '\xDB', '\xDE', '\xD0', 'C', 'C', 'C'};
  return set == 1 ? lower : set == 2 ? upper : symbols;
}

char AccentOfCell(int32_t cell) {
  switch (cell) {
    case 22: return '.';
    case 23: return '_';
    case 24: return '^';
    default: return 0;
  }
}

bool TextAllowsAngle(const std::string& text) { return text.find_first_of("\\_") == std::string::npos; }

TPlotTextItem NewDialogTextItem(const TMPR& plot) {
  int16_t color = 0, size = 10, style = 0, font = plot.Descriptor.ScaleFont[1];
  if (plot.TextItems.size() > 2) {
    const TPlotTextItem& last = plot.TextItems.back();
    color = last.Color, size = last.FontSize, font = last.FontIndex, style = last.FontStyle;
  }
  TPlotTextItem item = NewTextItem(&plot, "New Text", 0, 0, font, size, style, color, 1);
  // RespreadIsolineLabels skips items with negative Visibility, so it does not move this one as an
  // isoline label.
  item.Visibility = -1;
  return item;
}

}  // namespace kyv
