// Lays out a Diagram text item into runs, places, accents and frames, which
// the Diagram window's painter then draws.

#include "diagram/diagram_layout.h"

#include <algorithm>
#include <cmath>

#include "core/display_names.h"
#include "core/errors.h"
#include "core/text_codec.h"
#include "core/text_letters.h"
#include "diagram/diagram_dropdown.h"
#include "diagram/diagram_input.h"
#include "model/program_units.h"

namespace kyv {

namespace {

// Switches grey on and off around an output's value. FormattedPath consumes it without drawing, so
// text that holds it must not go through PlainPath.
constexpr char kGreyMark = '\x01';
// Stands for the subscript INFINITY while a path is laid out: a byte no
// UTF-8 text holds, so no letter is taken for it.
constexpr char kInfinityMark = '\xFE';
// The Symbol face's infinity, drawn by its Windows-1252 byte.
constexpr char kSymbolInfinity = '\xA5';
// The letter whose Windows-1252 byte is kSymbolInfinity. Drawn in the Symbol font, it goes through
// RunText to that byte, and SymbolToUtf8 turns the byte into the infinity sign.
constexpr std::string_view kSymbolInfinityLetter = "\u00A5";
constexpr std::string_view kLongDash = "\u2013";

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t Round(Extended x) { return static_cast<int32_t>(std::nearbyint(x)); }

// The search resumes after the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, or the loop would match at every position without end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size())
    text.replace(p, from.size(), to);
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The letters of `text` alone are folded, and just the ASCII ones, so `word` must be given in
// capitals.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() < at + word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (Upper(text[at + i]) != word[i]) return false;
  return true;
}

void ReplaceFirstNoCase(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t p = 0; p + from.size() <= text.size(); ++p)
    if (StartsWithNoCase(text, p, from)) {
      text.replace(p, from.size(), to);
      return;
    }
}

std::string RunText(const std::string& text, bool symbol) {
  if (!symbol) return text;
  // A symbol face draws by the Windows-1252 byte of each letter.
  std::string out;
  for (char c : Utf8ToCp1252Only(text)) out += SymbolToUtf8(c);
  return out;
}

bool IsSymbolFont(const TRunFont& f) { return f.FontIndex == kSymbolFontIndex; }

// The working state of one item's layout.
class TItemWalker {
 public:
  TItemWalker(TDiagramTextItem& item, const TLayoutContext& ctx, TFontMetrics& m, TItemLayout& out)
      : item_(item), ctx_(ctx), m_(m), out_(out) {
    // Bit 8 of the style puts the whole item in the Symbol font and drops the other style bits.
    base_.FontIndex = (item.FontStyle & 8) ? kSymbolFontIndex : item.FontIndex;
    base_.Size = Round(item.FontSize * ctx.DrawScale);
    base_.Style = (item.FontStyle & 8) ? 0 : item.FontStyle;
    base_.Color = item.TextColor;
    base_.Orientation = item.Orientation;
    base_.Angle = item.Angle;
  }

  int32_t Width(const TRunFont& f, const std::string& cp1252) {
    if (cp1252.empty()) return 0;
    // Accent marks and underscores are stripped before measuring when Greek names are on, so "T_1"
    // measures as "T1" at full size. For formatted text this is an estimate, which FormattedPath
    // replaces with the pen's final place.
    return m_.TextWidth(f, RunText(StripFormatting(cp1252, ctx_.GreekNames), IsSymbolFont(f)));
  }
  int32_t Height(const TRunFont& f, const std::string& text) {
    return text.empty() ? 0 : m_.TextHeight(f);
  }

  void Emit(const std::string& cp1252, const TRunFont& f, int32_t x, int32_t y) {
    out_.Runs.push_back({RunText(cp1252, IsSymbolFont(f)), f, x, y});
  }

  // Draws the Greek letter a name begins with; the text becomes its rest.
  void GreekLead(std::string& text) {
    if (!ctx_.GreekNames) return;
    // The name ends at the first '=' or '_'. A mark that is missing gives npos, the largest value,
    // so min still picks the other one.
    const std::size_t end = std::min(text.find('='), text.find('_'));
    std::string d = text.substr(0, end);
    bool symbol = false;
    FormatNameForDisplay(d, 255, symbol);
    if (!symbol) return;
    std::size_t restAt = end == std::string::npos ? text.size() : end;
    if (const std::size_t c = d.find("_@"); c != std::string::npos) {
      d.erase(c);
      restAt = std::min(text.size(), c + 4);
    }
    TRunFont f = base_;
    f.FontIndex = kSymbolFontIndex;
    f.Style = 0;
    const TSmallRect& r = item_.Rect;
    if (item_.Orientation == 0) Emit(d, f, r.Left, r.Top);
    else if (item_.Orientation == 1) Emit(d, f, r.Left, r.Bottom);
    // The letter's width is kept so that both paths start their text after it. When the name is
    // one that turns into a symbol, "alpha=3" leaves "=3" to be drawn from there.
    g_ = Width(f, d);
    text.erase(0, restAt);
  }

  void PlainPath(std::string text) {
    GreekLead(text);
    if (text.empty()) return;
    TSmallRect& r = item_.Rect;
    const int32_t w = Width(base_, text);
    if (item_.Orientation == 0) {
      // A lone blank is not drawn on paper; the label just takes a fixed gap of 9 units, scaled.
      if (ctx_.Printing && text == " ") {
        r.Right = static_cast<int16_t>(r.Left + Round(9 * ctx_.DrawScale));
      } else {
        Emit(text, base_, r.Left + g_, r.Top);
        r.Right = static_cast<int16_t>(r.Left + g_ + w);
      }
      // The entry must be placed before DropDownWidth is added, while r.Right is still the end of
      // the label.
      if (item_.DropDown && (ctx_.Printing || ctx_.Picture)) DropDownEntry(r.Right);
      if (item_.DropDown) r.Right = static_cast<int16_t>(r.Right + item_.DropDownWidth);
      r.Bottom = static_cast<int16_t>(r.Top + Height(base_, text));
    } else if (item_.Orientation == 1) {
      Emit(text, base_, r.Left, r.Bottom - g_);
      // Vertical text runs upward from the bottom edge, so its width is taken off Bottom and its
      // height becomes the width of the box.
      r.Top = static_cast<int16_t>(r.Bottom - g_ - w);
      r.Right = static_cast<int16_t>(r.Left + Height(base_, text));
    }
  }

  // Paper and pictures have no box: the chosen entry stands after the label
  // in a frame instead (a formatted entry in a picture goes unframed).
  void DropDownEntry(int32_t left) {
    const TDropDown& list = *item_.DropDown;
    std::string e = list.Selected >= 0 && static_cast<std::size_t>(list.Selected) < list.Lines.size()
                        ? list.Lines[static_cast<std::size_t>(list.Selected)]
                        : item_.Text;
    if (item_.FormatDisplay > 0) e = DropDownLabel(e);
    e = CutToCharacters(std::move(e), 255);
    const int32_t top = item_.Rect.Top;
    const int32_t inflate = Round(3 * ctx_.DrawScale);
    // At scale 1, with left 100, top 50, an entry 40 wide and a font 16 high, the frame is 97, 47,
    // 149, 69: 3 pixels on each side and 6 more on the right.
    TRect frame{left - inflate, top - inflate, left + Width(base_, e) + Round(6 * ctx_.DrawScale) + inflate,
                top + Height(base_, "g") + inflate};
    if (item_.FormatDisplay > 0) {
      const int32_t shift = Round(2 * ctx_.DrawScale);
      frame.Left += shift;
      frame.Top += shift;
      // A formatted entry is laid out as a plain text item of its own. It has no drop-down, so
      // this call back into LayoutTextItem goes one level deep.
      TDiagramTextItem entry;
      entry.Kind = dkText;
      entry.Text = e;
      entry.FontSize = item_.FontSize;
      entry.FontIndex = item_.FontIndex;
      entry.FontStyle = item_.FontStyle;
      entry.ColorIndex = item_.ColorIndex;
      entry.TextColor = item_.TextColor;
      entry.BackColor = item_.BackColor;
      entry.FormatDisplay = item_.FormatDisplay;
      entry.Opaque = 0;
      entry.Rect = {static_cast<int16_t>(frame.Left), static_cast<int16_t>(frame.Top), kUnmeasured, kUnmeasured};
      TLayoutContext marks = ctx_;
      marks.GreekNames = true;  // the marks are the point of a formatted list
      marks.SolutionCurrent = true;
      // LayoutTextItem clears the layout it is given, so the entry needs a separate one. Passing
      // out_ would lose the label's runs.
      TItemLayout drawn;
      LayoutTextItem(entry, marks, m_, drawn);
      out_.Runs.insert(out_.Runs.end(), drawn.Runs.begin(), drawn.Runs.end());
      out_.Accents.insert(out_.Accents.end(), drawn.Accents.begin(), drawn.Accents.end());
      frame.Top -= shift;
      frame.Right = frame.Left + (entry.Rect.Right - entry.Rect.Left + 2) + shift;
      out_.EntryFrame = ctx_.Printing;
    } else {
      Emit(e, base_, left + g_, top);
      out_.EntryFrame = true;
    }
    out_.EntryRect = frame;
  }

  void FormattedPath(std::string text, int32_t h) {
    GreekLead(text);
    // The name endings become escapes before the scan, because "_DOT" would otherwise open a
    // subscript reading "DOT". The first occurrence of each is changed: "X_DOT" becomes "X\." and
    // "|STAR" a plain star on the base line.
    ReplaceFirstNoCase(text, "_DOT", "\\.");
    ReplaceFirstNoCase(text, "_BAR", "\\_");
    ReplaceFirstNoCase(text, "_HAT", "\\^");
    ReplaceFirstNoCase(text, "|STAR", "*");
    ReplaceFirstNoCase(text, "|PLUS", "|+");
    TSmallRect& r = item_.Rect;
    const bool vertical = item_.Orientation == 1;
    h_ = h;
    p_ = vertical ? r.Bottom - g_ : r.Left + g_;
    y_ = r.Top;
    x_ = r.Left;
    // The accent span starts at the left edge and not after the Greek letter, so a bar on a Greek
    // name covers that letter too.
    s_ = r.Left;
    font_ = base_;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      const char next = i + 1 < text.size() ? text[i + 1] : '\0';
      if (c == kGreyMark) {
        grey_ = !grey_;
        base_.Color = grey_ ? kNotCurrentGrey : item_.TextColor;
        // Outside a mode font_ is a copy of base_ and must follow its change. Inside one it keeps
        // the smaller font, and EndModes copies base_ back later.
        if (!InMode()) font_ = base_;
        continue;
      }
      // While the Symbol font is on, the next backslash that is not an accent mark ends it. In
      // "\sa\b" the a is drawn in the Symbol font and the b in the item's own.
      if (c == '\\' && next == 's' && !sym_) {
        ++i;
        base_.FontIndex = kSymbolFontIndex;
        sym_ = true;
        if (!InMode()) font_ = base_;
        continue;
      }
      if (c == '\\' && next == '_') {
        ++i;
        if (!vertical) Accent(TAccentKind::Bar);
        else {
          TLayoutAccent line;
          line.Kind = TAccentKind::Line;
          line.X = s_;
          line.Y = r.Bottom;
          line.X2 = s_;
          line.Y2 = p_;
          line.Color = Colour();
          out_.Accents.push_back(line);
        }
        continue;
      }
      if (c == '\\' && next == '^' && !vertical) {
        ++i;
        Accent(TAccentKind::Hat);
        continue;
      }
      if (c == '\\' && next == '.') {
        ++i;
        if (!vertical) {
          // The radius is a tenth of the scaled font size but at least 1: size 12 gives 1 at scale
          // 1 and 5 at scale 4.
          const int32_t radius = std::max(1, Round(item_.FontSize * ctx_.DrawScale / 10));
          const bool capital = !item_.Text.empty() && item_.Text[0] >= 'A' && item_.Text[0] <= 'Z';
          TLayoutAccent dot;
          dot.Kind = TAccentKind::Dot;
          dot.X = s_ + (p_ - s_) / 2;
          dot.Y = y_ + (capital ? 0 : 1);
          dot.Radius = radius;
          dot.Color = Colour();
          dot.Font = font_;
          out_.Accents.push_back(dot);
        }
        continue;
      }
      if (c == '\\') {
        // A backslash first closes what is open, in the order Symbol font, "\d" subscript,
        // superscript. It can open a new mode, or be drawn as itself, when none of these is on.
        if (sym_) {
          sym_ = false;
          base_.FontIndex = item_.FontIndex;
          if (!InMode()) font_ = base_;
        } else if (dsub_) {
          dsub_ = false;
          EndModes(false);
        } else if (sup_) {
          sup_ = false;
          EndModes(false);
        } else if (next == 'u') {
          ++i;
          sup_ = true;
          BeginSuperscript();
        } else if (next == 'd') {
          ++i;
          dsub_ = true;
          BeginSubscript();
        } else {
          Draw(c);
        }
        continue;
      }
      if (c == '^' || c == '|') {
        sup_ = true;
        BeginSuperscript();
        continue;
      }
      if (c == '_') {
        if (sup_) {
          sup_ = false;
          // A subscript straight after a superscript goes back to where that one began, so the two
          // stand one above the other. In "x|2_1" the 1 is placed under the 2.
          p_ = supStart_;
        }
        // A second underscore within a subscript separates indices: "T_1_2" shows 1,2 below the
        // line.
        if (sub_) {
          Draw(',');
          continue;
        }
        if (next == '@') {
          ++i;
          EndModes(false);
        } else {
          sub_ = true;
          BeginSubscript();
        }
        // The word shrinks to one byte in the string being scanned, so the next pass meets the
        // mark and draws a single sign. This is done just after an underscore; elsewhere the word
        // stays as typed.
        if (StartsWithNoCase(text, i + 1, "INFINITY")) text.replace(i + 1, 8, 1, kInfinityMark);
        continue;
      }
      if (c == ' ' || c == '/' || c == ']') {
        // The next accent's span starts after this character, so in "a b\_" the bar covers b
        // alone.
        s_ = p_ + Width(font_, " ");
        if (sub_ || sup_) EndModes(true);
        Draw(c);
        continue;
      }
      if (c == '-') {
        if (dsub_ || sup_) EndModes(true);
        // After '=' or a blank the sign is taken as a minus and drawn as the longer dash;
        // elsewhere it stays a hyphen.
        const char before = i > 0 ? text[i - 1] : '\0';
        Draw(before == '=' || before == ' ' ? kLongDash : "-");
        continue;
      }
      if (c == '=') {
        if (sub_ || sup_) {
          const bool wasSup = sup_;
          EndModes(true);
          if (wasSup) p_ += Round(2 * ctx_.DrawScale);
        }
        // The place where the value starts is taken from the pen, after any mode has ended. It
        // replaces the estimate LayoutTextItem made from the name, and the value frame is built
        // from it afterwards.
        item_.ValueOffset = static_cast<int16_t>(p_ + Width(font_, "=") + Width(font_, " ") - r.Left);
        Draw('=');
        continue;
      }
      if (c == kInfinityMark) {
        const TRunFont keep = font_;
        font_.FontIndex = kSymbolFontIndex;
        font_.Style = 0;
        Draw(kSymbolInfinityLetter);
        font_ = keep;
        continue;
      }
      // A letter of several bytes is drawn whole. The index moves to its last byte and the loop's
      // own step passes that one.
      const std::size_t bytes = LetterBytesAt(text, i);
      Draw(std::string_view(text).substr(i, bytes));
      i += bytes - 1;
    }
    if (vertical) r.Top = static_cast<int16_t>(p_);
    else r.Right = static_cast<int16_t>(p_);
  }

 private:
  bool InMode() const { return sub_ || sup_ || dsub_; }
  int32_t Colour() const { return grey_ ? kNotCurrentGrey : item_.TextColor; }

  TRunFont ModeFont() const {
    TRunFont f = base_;
    // Sizes up to 15 lose 2 points and larger ones a quarter, so 12 gives 10 and 15 gives 13, but
    // 16 gives 12 and 20 gives 15.
    const int32_t size = item_.FontSize <= 15 ? item_.FontSize - 2 : 3 * item_.FontSize / 4;
    f.Size = Round(size * ctx_.DrawScale);
    f.Color = Colour();
    return f;
  }

  void BeginSubscript() {
    font_ = ModeFont();
    // The shift is three eighths of the text height, 6 pixels for a height of 16. In vertical text
    // a subscript moves right instead of down, and a superscript left instead of up.
    if (item_.Orientation == 1) x_ = item_.Rect.Left + 3 * h_ / 8;
    else y_ = item_.Rect.Top + 3 * h_ / 8;
  }
  void BeginSuperscript() {
    supStart_ = p_;
    font_ = ModeFont();
    if (item_.Orientation == 1) x_ = item_.Rect.Left - 3 * h_ / 8;
    else y_ = item_.Rect.Top - 3 * h_ / 8;
  }
  // Without `all` just sub_ is cleared, so a caller ending a superscript or a "\d" subscript must
  // clear that flag itself. Font, colour and base line are restored either way.
  void EndModes(bool all) {
    if (all) sub_ = sup_ = dsub_ = false;
    sub_ = false;
    base_.Color = Colour();
    font_ = base_;
    y_ = item_.Rect.Top;
    x_ = item_.Rect.Left;
  }

  void Accent(TAccentKind kind) {
    TLayoutAccent a;
    a.Kind = kind;
    a.X = s_;
    // The accent covers what has been drawn since s_, so its mark must follow the letters it
    // belongs to.
    a.Width = p_ - s_;
    a.Y = y_;
    a.Color = Colour();
    a.Font = font_;
    out_.Accents.push_back(a);
  }

  void Draw(char c) { Draw(std::string_view(&c, 1)); }
  void Draw(std::string_view letter) {
    const std::string one(letter);
    const int32_t w = Width(font_, one);
    const bool vertical = item_.Orientation == 1;
    const int32_t x = vertical ? x_ : p_;
    const int32_t y = vertical ? p_ : y_;
    TLayoutRun* last = out_.Runs.empty() ? nullptr : &out_.Runs.back();
    // A letter joins the last run if the font and the line are the same and the pen has not moved
    // since. A step back under a superscript, or the gap before '=', starts a new run. runOpen_
    // keeps the first letter from joining the Greek letter, which Emit placed with no pen.
    if (last && last->Font == font_ && lastEnd_ == p_ && (vertical ? last->X == x : last->Y == y) &&
        runOpen_) {
      last->Text += RunText(one, IsSymbolFont(font_));
    } else {
      Emit(one, font_, x, y);
      runOpen_ = true;
    }
    p_ += vertical ? -w : w;
    lastEnd_ = p_;
  }

  TDiagramTextItem& item_;
  const TLayoutContext& ctx_;
  TFontMetrics& m_;
  TItemLayout& out_;
  TRunFont base_;
  TRunFont font_;
  int32_t g_ = 0;
  int32_t h_ = 0;
  int32_t p_ = 0, x_ = 0, y_ = 0, s_ = 0, supStart_ = 0, lastEnd_ = -1 << 30;
  bool sub_ = false, sup_ = false, dsub_ = false, sym_ = false, grey_ = false, runOpen_ = false;
};

}  // namespace

std::string SymbolToUtf8(char c) {
  if (c == kSymbolInfinity) return "\u221E";
  // Latin letters take the form the name display gives them as Greek. If it yields nothing, the
  // letter falls through to the default and shows as itself.
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
    const auto runs = DisplayRunsOfFormattedName(std::string(1, c), true);
    if (!runs.empty() && !runs.front().Utf8Text.empty()) return runs.front().Utf8Text;
  }
  // The signs the text item dialog offers; the rest of the face shows as typed.
  switch (static_cast<unsigned char>(c)) {
    case 163: return "\u2264";
    case 168: return "\u2666";
    case 171: return "\u2194";
    case 172: return "\u2190";
    case 173: return "\u2191";
    case 174: return "\u2192";
    case 175: return "\u2193";
    case 179: return "\u2265";
    case 182: return "\u2202";
    case 183: return "\u2022";
    case 185: return "\u2260";
    case 187: return "\u2248";
    case 208: return "\u2220";
    case 213: return "\u220F";
    case 219: return "\u21D4";
    case 222: return "\u21D2";
    case 229: return "\u2211";
    case 242: return "\u222B";
    default: return Cp1252ToUtf8(std::string(1, c));
  }
}


std::string UnitsForDisplay(const std::string& units, bool greekNames) {
  std::string out = units;
  if (greekNames) ReplaceAll(out, "^", "\\u");
  return out;
}

std::string StripFormatting(std::string text, bool greekNames) {
  if (!greekNames) return text;
  // The lone underscore comes last. Removed earlier, it would break up "\_" and leave its
  // backslash in the text.
  for (std::string_view mark : {"\\^", "\\_", "\\.", "_"}) ReplaceAll(text, mark, "");
  return text;
}

void LayoutTextItem(TDiagramTextItem& item, const TLayoutContext& ctx, TFontMetrics& metrics,
                    TItemLayout& out) {
  out = TItemLayout{};
  TItemWalker walker(item, ctx, metrics, out);
  TRunFont base;
  base.FontIndex = (item.FontStyle & 8) ? kSymbolFontIndex : item.FontIndex;
  base.Size = static_cast<int32_t>(std::nearbyint(item.FontSize * ctx.DrawScale));
  base.Style = (item.FontStyle & 8) ? 0 : item.FontStyle;
  base.Color = item.TextColor;
  base.Orientation = item.Orientation;
  base.Angle = item.Angle;
  item.ValueOffset = 0;
  // This is decided before the edges are measured below, so an item whose size is still unknown is
  // not filled.
  out.Fill = item.Opaque && !item.DropDown && item.Rect.Right != kUnmeasured &&
             item.Rect.Bottom != kUnmeasured;

  const bool valid = ItemVariableValid(item);
  const TVariableRecord* v = valid ? &Model.MainProgramUnit->Variable(item.VarIndex) : nullptr;
  std::string text;
  bool grey = false;
  bool formatted = false;
  bool plainOnly = false;  // a drop-down or string input
  int32_t wv = 0;
  switch (item.Kind) {
    case dkText:
      text = item.Text;
      break;
    case dkOutput: {
      if (!v) {
        text = "????";
        break;
      }
      // A value never set counts as not computed.
      const Extended shown = ShownOutputValue(item, ctx.SolutionCurrent);
      std::string value = (ctx.SolutionCurrent && v->Order == 0) || shown == EmptyValue
                              ? std::string("????")
                              : FormatVariableText(item.VarIndex, shown);
      if (!ctx.SolutionCurrent) {
        // The marks enclose the value alone, so the name and units added afterwards keep the
        // item's colour.
        value = kGreyMark + value + kGreyMark;
        grey = true;
      }
      text = value;
      if (item.ShowUnits && !v->Units.empty())
        text += " [" + UnitsForDisplay(v->Units, ctx.GreekNames) + "]";
      if (item.ShowName) text = v->Name + "=" + text;
      break;
    }
    case dkInput:
      if (item.DropDown) {
        text = item.ShowName && v ? (v->Name + "= ").substr(0, 32) : std::string(" ");
        item.ValueOffset = static_cast<int16_t>(walker.Width(base, text));
        plainOnly = true;
        break;
      }
      text = item.Text;
      // Measured before the units and the name are added, so the frame drawn later covers the
      // value and its padding alone.
      wv = walker.Width(base, text);
      // With room for 60 pixels, a value 20 wide and blanks of 4, ten blanks are added. The limit
      // of 64 ends the loop even if a blank measures nothing.
      if (const int32_t room = walker.Width(base, kInputFieldRoom); wv < room) {
        // Blanks widen the field; the units and the edit box follow it.
        for (int k = 0; k < 64 && wv < room; ++k) {
          text += ' ';
          wv = walker.Width(base, text);
        }
      }
      if (v) {
        // A string may hold underscores or bars as ordinary characters, so it must not be read as
        // formatting.
        plainOnly = v->IsString != 0;
        item.UnitsWidth = 0;
        if (item.ShowUnits && !v->Units.empty()) {
          const std::string units = "  [" + UnitsForDisplay(v->Units, ctx.GreekNames) + "]";
          text += units;
          item.UnitsWidth = static_cast<int16_t>(walker.Width(base, units));
        }
        if (item.ShowName) {
          std::string display = v->Name;
          bool symbol = false;
          FormatNameForDisplay(display, 255, symbol);
          item.ValueOffset = static_cast<int16_t>(walker.Width(base, display + "= "));
          text = v->Name + "= " + text;
          formatted = symbol;
        }
      }
      break;
    default:
      return;
  }
  text = CutToCharacters(std::move(text), 255);

  // Measuring.
  TSmallRect& r = item.Rect;
  int32_t w = walker.Width(base, text);
  int32_t h = walker.Height(base, text);
  const int32_t dropWidth = item.DropDown ? item.DropDownWidth : 0;
  if (item.Kind == dkInput) r.Right = static_cast<int16_t>(r.Left + w + dropWidth);
  // The text was measured lying flat, so a vertical item swaps the two: 80 by 16 becomes 16 wide
  // and 80 high.
  if (item.Orientation == 1 && w > h) std::swap(w, h);
  if (r.Right >= kUnmeasured) r.Right = static_cast<int16_t>(r.Left + w + 2 + dropWidth);
  if (r.Bottom >= kUnmeasured) r.Bottom = static_cast<int16_t>(r.Top + h + 2);

  // The path.
  if (ctx.GreekNames) {
    const std::size_t equals = text.find('=');
    const std::size_t bracket = text.find('[');
    // A bracket before '=' is an array index in the name. "P[1]=5" becomes "P_1=5", which shows
    // the index as a subscript.
    if (bracket != std::string::npos && bracket < equals) {
      text[bracket] = '_';
      if (const std::size_t close = text.find(']'); close != std::string::npos) text.erase(close, 1);
    }
  }
  if (!formatted)
    formatted = text.find_first_of("_|^") != std::string::npos ||
                StartsWithNoCase(text, 0, "DELTA") || text.find('\\') != std::string::npos;
  // This comes after the search for marks, so it overrides whatever that found.
  if (plainOnly) formatted = false;
  const int32_t height = walker.Height(base, text);
  // Grey text takes the formatted path even with Greek names off, because that path is the one
  // that handles the grey marks.
  if ((formatted && ctx.GreekNames) || grey) walker.FormattedPath(text, height);
  else walker.PlainPath(text);

  if (item.Kind == dkInput && !item.DropDown) {
    const int32_t inflate = static_cast<int32_t>(std::nearbyint(3 * ctx.DrawScale));
    const int32_t gh = walker.Height(base, "g");
    out.ValueFrame = true;
    // Uses the offset as the path left it, so this must follow the drawing. With left 100, top 50,
    // offset 30, value width 60 and font height 16 at scale 1, the frame is 127, 47, 193, 69.
    out.ValueRect = {r.Left + item.ValueOffset - inflate, r.Top - inflate,
                     r.Left + item.ValueOffset + wv + inflate, r.Top + gh + inflate};
  }
  out.Box = item.Framed != 0;
  // One screen pixel wide on paper too: a printer's pixel is a hairline.
  if (ctx.Printing) out.FrameWidth = std::max(1, Round(ctx.DrawScale));
}

std::vector<std::string> EmptyDiagramLines() {
  return {GetMessageText(kMsgDiagramHelp1), GetMessageText(kMsgDiagramHelp2),
          GetMessageText(kMsgDiagramHelp3)};
}

}  // namespace kyv
