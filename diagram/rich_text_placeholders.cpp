// Replaces the variable placeholders of formatted text by values, units or
// names when the Diagram is shown or printed.

#include "diagram/rich_text_placeholders.h"

#include <algorithm>
#include <cctype>

#include "core/char_conventions.h"
#include "core/display_names.h"
#include "core/text_codec.h"
#include "diagram/diagram_input.h"
#include "model/program_units.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"

namespace kyv {

namespace {

// Control bytes that carry positions through the text. The first two pass AppendEscaped and the
// RTF reader as ordinary characters, and ApplyMarks removes them at the end; the font ones stand
// for "\f1 " and "\f2 " only while the source is scanned.
constexpr char kMarkMarker = '\x01';
constexpr char kSymbolMarker = '\x02';
constexpr char kFont1 = '\x03';
constexpr char kFont2 = '\x04';
constexpr std::size_t kMaxPlaceholderName = 29;
constexpr std::size_t kMaxMarkText = 30;

// A backslash or brace ends a name, so RTF after a placeholder is not swallowed, as in "#1T\par".
// A period does not, which is why ProcessPlaceholders tries a name again without its last period.
bool IsNameDelimiter(char c) {
  switch (c) {
    case ' ': case '=': case '+': case '-': case '*': case '/': case '^': case '(': case ')':
    case '{': case '}': case ',': case ':': case ';': case '\r': case '"': case '\\':
      return true;
    default:
      return c == kUnaryMinusMarker;
  }
}

bool IsMarkDelimiter(char c) {
  switch (c) {
    case ' ': case '=': case '+': case '-': case '*': case '/': case '^': case '(': case ')':
    case '{': case '}': case ':': case ';': case '[': case ']': case '\r': case '"':
      return true;
    case ',':
      // Where the comma is the decimal separator it stays inside a mark, so "1,5" is not split.
      return Chars.DecimalSeparator != ',';
    default:
      return c == kUnaryMinusMarker;
  }
}

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

void ReplaceAll(std::string& s, std::string_view from, char to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
    s.replace(at, from.size(), 1, to);
}

// Replacement text goes into the RTF as characters, never as control words.
void AppendEscaped(std::string& out, std::string_view cp1252) {
  static const char* kHex = "0123456789abcdef";
  for (char c : cp1252) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += c;
    } else if (b >= 0x80 && b != static_cast<unsigned char>(kUnaryMinusMarker)) {
      // Bytes outside ASCII become hex escapes, 0xB0 for example \'b0.
      out += "\\'";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
}

// One character of a paragraph with its format, for the edits below.
struct TCell {
  // Only the first byte of the character, not its code point; that is enough to recognise the
  // markers, which are single bytes.
  uint32_t Code;
  std::string Utf8;
  TRichCharFormat Format;
};

std::vector<TCell> Cells(const TRichParagraph& p) {
  std::vector<TCell> cells;
  for (const TRichRun& r : p.Runs) {
    for (std::size_t i = 0; i < r.Text.size();) {
      const std::size_t start = i;
      const auto b = static_cast<unsigned char>(r.Text[i]);
      i += b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      // A sequence cut off at the end of a run must not reach past it.
      i = std::min(i, r.Text.size());
      cells.push_back({b, r.Text.substr(start, i - start), r.Format});
    }
  }
  return cells;
}

void Rebuild(TRichParagraph& p, const std::vector<TCell>& cells) {
  p.Runs.clear();
  // AppendRun joins cells of equal format again, so unchanged text returns to the runs it came
  // from.
  for (const TCell& c : cells) AppendRun(p, c.Format, c.Utf8);
}

void ApplyScript(TRichCharFormat& f, bool superscript) {
  // Works in tenths of a half-point so the integer thirds lose less: size 20 becomes 200, then
  // height 133 and offset 66, which round to 13 and 7, where 20 / 3 alone would give 6.
  int32_t height = f.Size * 10, offset = f.Offset * 10;
  ToggleScript(height, offset, superscript);
  f.Size = std::max(1, (height + 5) / 10);
  f.Offset = offset >= 0 ? (offset + 5) / 10 : -((-offset + 5) / 10);
}

void ApplyMarks(TRichDocument& doc, const std::vector<TPlaceholderMark>& marks) {
  std::vector<std::vector<TCell>> paragraphs;
  for (const TRichParagraph& p : doc.Paragraphs) paragraphs.push_back(Cells(p));
  // Each mark takes the first marker that is followed by exactly its text. That marker is then
  // removed, so a second mark with the same text finds the next place.
  for (const TPlaceholderMark& mark : marks) {
    const std::string wanted = mark.Text;
    bool done = false;
    for (auto& cells : paragraphs) {
      for (std::size_t i = 0; i < cells.size() && !done; ++i) {
        if (cells[i].Code != static_cast<unsigned char>(kMarkMarker)) continue;
        std::string following;
        std::size_t j = i + 1;
        while (j < cells.size() && following.size() < wanted.size()) following += cells[j++].Utf8;
        if (following != wanted) continue;
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(i));
        // Removing the marker moved the text down by one, so it now fills i to j - 2. For "T",
        // marker, "1" i is 1 and j is 3, and only cell 1 is changed.
        for (std::size_t k = i; k < j - 1; ++k) ApplyScript(cells[k].Format, mark.Kind == 2);
        done = true;
      }
      if (done) break;
    }
  }
  for (auto& cells : paragraphs) {
    // Markers left by marks that found nothing go; a Delta marker makes the
    // next character a Symbol letter.
    for (std::size_t i = 0; i < cells.size();) {
      if (cells[i].Code == static_cast<unsigned char>(kMarkMarker)) {
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(i));
      } else if (cells[i].Code == static_cast<unsigned char>(kSymbolMarker)) {
        // The index stays, because the next cell has moved into this place.
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < cells.size()) cells[i].Format.Face = "Symbol";
      } else {
        ++i;
      }
    }
  }
  for (std::size_t p = 0; p < doc.Paragraphs.size(); ++p) Rebuild(doc.Paragraphs[p], paragraphs[p]);
}

}  // namespace

// Text already off the baseline goes back to it and grows by half, whichever script is asked for;
// otherwise it shrinks to two thirds and moves by a third. 240 becomes 160 with offset 80, and a
// second call restores 240 and 0. Integer division may lose a unit: 200, 133, 199.
void ToggleScript(int32_t& height, int32_t& offset, bool superscript) {
  if (offset != 0) {
    offset = 0;
    height = 3 * height / 2;
    return;
  }
  const int32_t third = height / 3;
  height = 2 * height / 3;
  offset = superscript ? third : -third;
}

// Takes the mark characters out of a name or unit, leaves a marker in their place and records the
// text each one covers. "T_1^2" gives T, marker, 1, marker, 2, with a subscript "1" and a
// superscript "2": the "^" closes the first mark and then opens the next.
std::string ParseMarks(std::string_view input, std::vector<TPlaceholderMark>& marks) {
  // The added space ends a mark that runs to the end of the input; trailing spaces are trimmed
  // below.
  const std::string text = std::string(input) + ' ';
  std::string out;
  int32_t kind = 0;
  std::string markText;
  const auto endMark = [&] {
    marks.push_back({kind, markText.substr(0, kMaxMarkText)});
    kind = 0;
    markText.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (kind != 0) {
      if (IsMarkDelimiter(c)) {
        endMark();
      } else {
        // A second underscore within a subscript shows as the list separator, so "X_1_2" reads
        // "1,2" below the line when that is a comma.
        const char shown = kind == 1 && c == '_' ? Chars.ListSeparator : c;
        out += shown;
        markText += shown;
        continue;
      }
    }
    if (c == '_') {
      const std::string suffix = Upper(text.substr(i + 1, 3));
      if (suffix == "DOT" || suffix == "BAR" || suffix == "HAT") {
        // With the loop's own step this passes over the underscore and three letters, so "m_dot"
        // shows as "m".
        i += 3;
        continue;
      }
      out += kMarkMarker;
      kind = 1;
      continue;
    }
    if (c == '^' || c == '|') {
      out += kMarkMarker;
      kind = 2;
      continue;
    }
    out += c;
  }
  if (kind != 0) endMark();
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Replaces placeholders in the RTF source, then parses the result and formats the marks in the
// parsed document. It returns false and leaves shown untouched when no placeholder found its
// variable.
bool ProcessPlaceholders(std::string_view source, const TPlaceholderLookup& lookup, TRichDocument& shown) {
  if (source.empty()) return false;
  std::string copy(source);
  // A font switch may stand between "#" and its digit; as a single character it is easily stepped
  // over there. The remaining ones are written out again before parsing.
  ReplaceAll(copy, "\\f1 ", kFont1);
  ReplaceAll(copy, "\\f2 ", kFont2);
  std::string result;
  std::vector<TPlaceholderMark> marks;
  bool changed = false;
  std::size_t i = 0;
  while (i < copy.size()) {
    const char c = copy[i];
    if (c != '#') {
      result += c;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < copy.size() && (copy[j] == kFont1 || copy[j] == kFont2)) ++j;
    if (j >= copy.size()) break;
    const char type = copy[j];
    if (type < '1' || type > '4') {
      // The "#" goes with the character after it, unless that one starts
      // RTF syntax, which must stay whole.
      i = type == '\\' || type == '{' || type == '}' ? j : j + 1;
      continue;
    }
    std::size_t k = j + 1;
    std::string name;
    while (k < copy.size() && !IsNameDelimiter(copy[k]) && name.size() < kMaxPlaceholderName) name += copy[k++];
    const std::string written = name;
    name.erase(0, name.find_first_not_of(' '));
    TPlaceholderVariable v;
    bool found = !name.empty() && lookup(name, v);
    bool dot = false;
    if (!found && name.size() > 1 && name.back() == '.') {
      // The period may end a sentence: "#1T." is first looked up as "T.", then as "T", and the
      // period is put back after the value.
      found = lookup(std::string_view(name).substr(0, name.size() - 1), v);
      dot = found;
    }
    i = k;
    if (!found) {
      // An unknown name stays as text without its "#", so "#1abc" shows as "1abc".
      result += type;
      result += written;
      continue;
    }
    std::string replacement;
    const std::string units = v.Units.empty() ? std::string() : " [" + v.Units + "]";
    // With name T, value 25 and unit C, the types give "25", "25 [C]", "T=25 [C]" and "[C]".
    switch (type) {
      case '1':
        replacement = v.Value;
        break;
      case '2':
        replacement = v.Value + (v.Units.empty() ? std::string() : " [" + ParseMarks(v.Units, marks) + "]");
        break;
      case '3': {
        std::string n = v.Name;
        if (Upper(n.substr(0, 5)) == "DELTA") {
          // In the Symbol font "D" is the capital delta, so "DeltaT" shows as that letter and a
          // "T".
          n = std::string(1, kSymbolMarker) + "D" + n.substr(5);
        } else {
          // A name led by a Greek letter's name shows the letter, as the
          // input and output fields show it.
          std::string shown = n;
          bool symbol = false;
          FormatNameForDisplay(shown, 255, symbol);
          if (symbol && !shown.empty()) {
            // The part from the first mark character on is kept, so ParseMarks still sees an index
            // such as "_1" behind the Greek letter.
            const std::size_t cut = std::min(n.find('_'), n.find('|'));
            n = std::string(1, kSymbolMarker) + shown[0] + (cut == std::string::npos ? std::string() : n.substr(cut));
          }
        }
        replacement = ParseMarks(n + "=" + v.Value + units, marks);
        break;
      }
      default:
        replacement = "[" + ParseMarks(v.Units, marks) + "]";
        break;
    }
    AppendEscaped(result, replacement);
    if (dot) result += '.';
    changed = true;
  }
  if (!changed) return false;
  std::string rtf;
  for (char c : result) {
    if (c == kFont1) rtf += "\\f1 ";
    else if (c == kFont2) rtf += "\\f2 ";
    else rtf += c;
  }
  shown = ReadRichText(rtf);
  // Marks change single characters, so they can be applied only once the RTF has become paragraphs
  // and runs.
  ApplyMarks(shown, marks);
  return true;
}

TPlaceholderLookup MainProgramPlaceholders() {
  return [](std::string_view name, TPlaceholderVariable& out) {
    TProgramUnit* main = Model.MainProgramUnit;
    if (!main) return false;
    TProgramUnit* current = Model.CurrentProgramUnit;
    // The main program is made current just for the search and the former unit is put back before
    // any return, so a lookup does not change the selection. The model is read at each call, not
    // when the function is made.
    Model.CurrentProgramUnit = main;
    const int32_t index = FindVariableIndex(name);
    Model.CurrentProgramUnit = current;
    // Indices are 1-based; anything outside the range counts as not found and leaves out
    // unchanged.
    if (index <= 0 || index > main->VariableCount()) return false;
    const TVariableRecord& v = main->Variable(index);
    out.Name = v.Name;
    out.Units = v.Units;
    out.Value = FormatVariableText(index, v.Value);
    return true;
  };
}

}  // namespace kyv
