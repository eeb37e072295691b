// The text of plot text items broken into marked pieces to draw, the Symbol
// face as Unicode, and the text of an item that shows a variable.

#include "plots/plot_text.h"

#include <array>

#include "core/text_codec.h"
#include "core/text_letters.h"
#include "model/program_units.h"
#include "model/variable_record.h"
#include "results/solution_text.h"

namespace kyv {

namespace {

// Breaks marked text into pieces to draw, turns their bytes into UTF-8 and builds the text of an
// item linked to a variable. ParseTextMarks scans once, carrying the level and the Symbol state,
// and hands each character to Append, which lengthens the last piece when it is text of the same
// level and face and starts a new one otherwise. Scanning goes byte by byte, yet a UTF-8 letter
// stays whole because its bytes share one state.
void Append(std::vector<TTextMark>& marks, char c, int8_t level, bool symbol) {
  if (!marks.empty()) {
    TTextMark& last = marks.back();
    if (last.Kind == TTextMarkKind::Text && last.Level == level && last.Symbol == symbol) {
      last.Text += c;
      return;
    }
  }
  marks.push_back({TTextMarkKind::Text, level, symbol, std::string(1, c)});
}

}  // namespace

bool HasTextMarks(std::string_view text) { return text.find_first_of("_\\") != std::string_view::npos; }

// Clears marks first, so empty text leaves none. "T_in = 5" gives "T" on the line, "in" lowered
// and " = 5" on the line again.
void ParseTextMarks(std::string_view text, char listSeparator, std::vector<TTextMark>& marks) {
  marks.clear();
  int8_t level = 0;
  bool underscore = false;  // the subscript began with "_" and ends at a blank or "="
  bool symbol = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_') {
      // With ',' as separator, "x_1_2" gives "x" and a lowered "1,2".
      if (underscore) {
        Append(marks, listSeparator, level, symbol);
      } else {
        underscore = true;
        level = -1;
      }
      continue;
    }
    if (c == '\\') {
      // A backslash at the very end has no character to act on and draws nothing.
      if (i + 1 >= text.size()) break;
      const char m = text[++i];
      switch (m) {
        case 'd': level = -1, underscore = false; break;
        case 'u': level = 1, underscore = false; break;
        case 's': symbol = true; break;
        case 'n': symbol = false; break;
        case '\x01': marks.push_back({TTextMarkKind::AccentStart, level, symbol, {}}); break;
        case '.':
        case '^':
        case '_':
          // The mark that ends an accent also closes an open level, but leaves the Symbol face on.
          // Since it was consumed with the backslash, "\_" is a bar and opens no subscript.
          level = 0, underscore = false;
          marks.push_back({m == '.' ? TTextMarkKind::Dot : m == '^' ? TTextMarkKind::Hat : TTextMarkKind::Bar,
                           0, symbol, {}});
          break;
        default:
          // A lone backslash closes whatever span is open, a Symbol span too: a Greek
          // name comes as \s, its letter and a backslash, and its units must stay Latin.
          level = 0, underscore = false, symbol = false;
          Append(marks, m, 0, symbol);
      }
      continue;
    }
    // The state is reset before the character is appended, so the blank or "=" itself stands on
    // the line. A \d span is not affected and runs on past blanks.
    if (underscore && (c == ' ' || c == '=')) underscore = false, level = 0;
    Append(marks, c, level, symbol);
  }
}

std::string SymbolCharToUtf8(unsigned char code) {
  // Unicode of the Symbol face's codes from 0x20 on; 0 keeps the code.
  static constexpr std::array<char16_t, 96> kLow = {
      0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
      0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
      0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7,
      0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
      0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
      0x2234, 0x005D, 0x22A5, 0x005F, 0xF8E5, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
      0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
      0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0x0000};
  static constexpr std::array<char16_t, 96> kHigh = {
      0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
      0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
      0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118,
      0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
      0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
      0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,
      0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0x0000, 0x232A, 0x222B, 0x2320,
      0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0x0000};
  char16_t u = 0;
  // Codes below 0x20 and from 0x80 to 0x9F match neither table; they leave u at 0 and, like the
  // zero entries, fall back to the code itself.
  if (code >= 0x20 && code < 0x80) u = kLow[code - 0x20];
  if (code >= 0xA0) u = kHigh[code - 0xA0];
  if (u == 0) u = code;
  std::string out;
  // One, two or three bytes cover every value here, as the tables hold no surrogates. 0x03B1 takes
  // the middle branch and becomes CE B1.
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
  return out;
}

std::string PlotTextToUtf8(std::string_view text, bool symbol) {
  // Windows-1252 codes 0x80-0x9F that differ from Latin-1.
  static constexpr std::array<char16_t, 32> k1252 = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  // Engine text is UTF-8, and a Symbol span holds the letters whose
  // Windows-1252 bytes are the face's codes; bytes that are not UTF-8 are
  // read as Windows-1252.
  std::string bytes;
  // UTF-8 text outside the Symbol face is returned unchanged. For a Symbol span it goes back to
  // single bytes, since the tables are indexed by byte.
  if (IsUtf8(text)) {
    if (!symbol) return std::string(text);
    bytes = Utf8ToCp1252Only(text);
    // text now views bytes, which therefore has to be declared outside this block to outlive the
    // loop.
    text = bytes;
  }
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (symbol) {
      out += SymbolCharToUtf8(c);
      continue;
    }
    // Only 0x80 to 0x9F need the table; other bytes equal their Unicode value. Byte 0x80 becomes
    // 0x20AC and is written as E2 82 AC.
    char16_t u = c >= 0x80 && c < 0xA0 ? k1252[c - 0x80] : c;
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

std::string ItemDisplayText(const TPlotTextItem& item) {
  const TProgramUnit* main = Model.MainProgramUnit;
  // LinkedVariable is 1-based. Zero, a negative number or one past the last variable shows the
  // stored text.
  if (!main || item.LinkedVariable < 1 || item.LinkedVariable > main->VariableCount()) return item.Text;
  // The text "~" asks for the value even without AlwaysRefresh. The item is not written to, so a
  // "~" stays and the text is built anew on the next call.
  if (!item.AlwaysRefresh && item.Text != "~") return item.Text;
  const TVariableRecord& v = main->Variable(item.LinkedVariable);
  std::string text;
  // Name T, value text 300 and units K give "T=300 [K]"; empty units show as "[ ]". Only text
  // built here is cut to the length limit.
  if (item.ShowName) text = v.Name + "=";
  text += ValueText(v);
  if (item.ShowUnits) text += " [" + (v.Units.empty() ? std::string(" ") : v.Units) + "]";
  return CutToCharacters(std::move(text), kPlotTextLength);
}

}  // namespace kyv
