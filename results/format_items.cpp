// The typesetter's layout items and chains, and the measures it takes through
// the injected metrics of the device.

#include "results/format_items.h"

#include <algorithm>
#include <cstdlib>

#include "core/options.h"
#include "core/text_letters.h"

namespace kyv {

// Builds, measures and moves the item chains from which equations are laid out. A chain is a
// linked list in which each item owns the next; a Size of 0 or less keeps an item out of the drawn
// extent, and Group 12 to -12 encloses a raised exponent. Text measures go through the layout's
// Metrics and are 0 without them. SetupFormatLayout has to run before items are made, since they
// take their font and the parenthesis code its line height from the layout. The rest prepares
// exponent text, advances the line cursor over pages and maps character codes to Unicode.
void TFormatItemDeleter::operator()(TFormatItem* item) const {
  while (item != nullptr) {
    // The link is released before the delete, so items are freed in a loop; otherwise each item
    // would destroy its successor recursively, and a long chain could exhaust the stack.
    TFormatItem* next = item->Next.release();
    delete item;
    item = next;
  }
}

// The limit applies to measuring only; an item keeps the size it was given, so the -1 of a head
// item survives.
int32_t ClampFontSize(int32_t size) { return std::clamp(size, 6, 28); }

int32_t TFormatLayout::StringWidth(const std::string& text, int32_t size, int32_t style) const {
  return Metrics != nullptr ? Metrics->TextWidth(text, ClampFontSize(size), style) : 0;
}

int32_t TFormatLayout::FontHeight(const std::string& text, int32_t size, int32_t style) const {
  return Metrics != nullptr ? Metrics->TextHeight(text, ClampFontSize(size), style) : 0;
}

int32_t FormatBaseSize(int32_t preference_index, bool printing, int32_t current_points) {
  static constexpr std::array<int32_t, 7> kWindow{10, 9, 10, 12, 14, 16, 18};
  static constexpr std::array<int32_t, 7> kPrinter{9, 8, 9, 10, 11, 12, 14};
  int32_t points = current_points;
  if (preference_index >= 0 && preference_index < 7) {
    points = printing ? kPrinter[static_cast<std::size_t>(preference_index)]
                      : kWindow[static_cast<std::size_t>(preference_index)];
  } else if (printing) {
    points = 9;
  }
  // Converts points to pixels at 96 per inch, rounding down: 10 points give 13, 18 give 24. The
  // cap of 28 is reached at 21 points, so it can only affect a size passed in by the caller, not a
  // table entry.
  return std::min(points * 96 / 72, 28);
}

void SetupFormatLayout(TFormatLayout& layout, int32_t preference_index) {
  layout.FontFamily = 1;
  // BaseSize is in pixels but the function takes points, hence the conversion back: 16 becomes 12
  // points, and returns as 16 when neither a preference nor printing replaces it.
  layout.BaseSize = FormatBaseSize(preference_index, layout.Printing, layout.BaseSize * 72 / 96);
  layout.LineHeight = layout.FontHeight("Hg", layout.BaseSize, 2);
  // A LineHeight of 20 gives a step of 16. The added 1 keeps the step above zero even when no
  // metrics are set, and HalfLineSteps divides by it.
  layout.LineStep = layout.LineHeight * 3 / 4 + 1;
  // On screen the tab width is screen pixels; a printout scales it to the
  // printer (TFormattedForm::Print).
  layout.TabWidth = !layout.Printing && Options.TabWidth / 100 >= 1 ? Options.TabWidth / 100 : 0;
}

namespace {

std::string WithoutExponentMarks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != kFmtExponentBegin && c != kFmtExponentEnd) out += c;
  }
  return out;
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Walks a chain, leaving out the raised exponent runs, which take no part in
// a base's height or centre line.
template <typename Fn>
void ForEachOutsideExponents(TFormatItem* chain, Fn fn) {
  bool skipping = false;
  for (TFormatItem* item = chain; item != nullptr; item = item->Next.get()) {
    // A run normally opens with 12 and is skipped up to and including its -12. An exponent of one
    // item carries just -12, so that item is skipped without starting a run.
    if (!skipping && (item->Group == 12 || item->Group == -12)) {
      skipping = item->Group != -12;
      continue;
    }
    if (skipping) {
      if (item->Group == -12) skipping = false;
      continue;
    }
    fn(*item);
  }
}

void Unite(TFormatRect& into, const TFormatRect& r) {
  into.left = std::min(into.left, r.left);
  into.top = std::min(into.top, r.top);
  into.right = std::max(into.right, r.right);
  into.bottom = std::max(into.bottom, r.bottom);
}

// Ignores the rectangles of head items, which may be out of date after their contents moved. If
// nothing in the chain is drawn, the first item's Rect is returned; the chain must not be null.
TFormatRect DrawnUnion(const TFormatItem* chain) {
  TFormatRect u = chain->Rect;
  bool first = true;
  for (const TFormatItem* item = chain; item != nullptr; item = item->Next.get()) {
    if (item->Size <= 0) continue;
    if (first) {
      u = item->Rect;
      first = false;
    } else {
      Unite(u, item->Rect);
    }
  }
  return u;
}

}  // namespace

// Exponent marks take no room, so they are removed before measuring. Each dash that was turned
// into a minus sign adds two horizontal units.
int32_t MeasureItemText(const TFormatLayout& layout, const TFormatItem& item, int32_t dash_count) {
  const std::string& t = item.Text;
  const bool marked = t.find(kFmtExponentBegin) != std::string::npos ||
                      t.find(kFmtExponentEnd) != std::string::npos;
  return layout.StringWidth(marked ? WithoutExponentMarks(t) : t, item.Size, item.Style) +
         2 * layout.HUnit * dash_count;
}

// The limit counts letters, not bytes, so a letter of several bytes is not cut in half. The final
// min covers a last letter whose byte count would run past the end.
void CutFormatText(std::string& text, std::size_t characters) {
  std::size_t at = 0;
  for (; characters > 0 && at < text.size(); --characters) at += LetterBytesAt(text, at);
  text.resize(std::min(at, text.size()));
}

TFormatChain NewFormatItem(const TFormatLayout& layout, std::string text, int32_t size,
                           int32_t style) {
  CutFormatText(text, kFmtTextMax);
  int32_t dashes = 0;
  for (char& c : text) {
    if (c == '-') {
      c = kFmtMinus;
      ++dashes;
    }
  }
  TFormatChain item(new TFormatItem);
  item->Text = std::move(text);
  item->FontIndex = layout.FontFamily;
  item->Size = size;
  item->Style = style;
  item->Height = layout.FontHeight("Hg", size, style);
  if (item->Height == 15) item->Height = 16;
  item->Width = MeasureItemText(layout, *item, dashes);
  const std::string& t = item->Text;
  // Everything before the first underscore is measured at full size and everything after it at two
  // sizes less, plus one unit of space. This replaces the width measured above, including its
  // allowance for dashes.
  if (const auto p = t.find('_'); p != std::string::npos) {
    item->Width = layout.StringWidth(t.substr(0, p), size, style);
    if (t.find('@') != std::string::npos) {
      item->Width -= layout.StringWidth("@", size, style);
      item->Height = layout.FontHeight("D", size, style);
    }
    if (t.find(kFmtIndexEnd) != std::string::npos) {
      item->Width -= layout.StringWidth(std::string(1, kFmtIndexEnd), size, style);
    }
    item->Width += layout.StringWidth(t.substr(p + 1), size - 2, style) + layout.HUnit;
  }
  // Here both characters of the mark are taken off the width, whereas for the accents below only
  // the backslash is, so the width of the character after it still counts.
  if (Contains(t, "\\.")) item->Width -= layout.StringWidth("\\.", size, style);
  for (const char* accent : {"\\*", "\\_", "\\^"}) {
    if (Contains(t, accent)) item->Width -= layout.StringWidth("\\", size, style);
  }
  // Built last, from the final width. A caller that changes Width afterwards has to adjust
  // Rect.right itself, as OperatorForm does.
  item->Rect = {0, layout.TopLine, item->Width, layout.TopLine + item->Height};
  return item;
}

void ReplaceCharacter(std::string& text, std::size_t max_length, char old_char,
                      const std::string& replacement) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != old_char) {
      ++i;
      continue;
    }
    text.replace(i, 1, replacement);
    CutFormatText(text, max_length);
    // Stepping over the inserted text keeps a replacement that contains old_char from being
    // replaced again without end. With an empty replacement the index stays put and the following
    // character, now at i, is checked next.
    i += replacement.size();
  }
}

void StripBrackets(std::string& text) {
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    text = text.substr(1, text.size() - 2);
  }
}

void MarkExponents(std::string& text, std::size_t max_length, bool display_subscripts) {
  // The brackets go even when subscripts are not displayed; only the marking depends on that flag.
  StripBrackets(text);
  if (!display_subscripts) return;
  // Each pass overwrites one caret, so searching again from the start comes to an end. "x^2*y"
  // gets an end mark before the "*", while "x^(n+1)" loses its parentheses and has no end mark,
  // since the exponent runs to the end of the text.
  for (auto q = text.find('^'); q != std::string::npos; q = text.find('^')) {
    text[q] = kFmtExponentBegin;
    if (q + 1 < text.size() && text[q + 1] == '(' && text.back() == ')') {
      text.pop_back();
      text.erase(q + 1, 1);
    }
    for (std::size_t i = q + 1; i < text.size(); ++i) {
      char& c = text[i];
      if (c == static_cast<char>(192)) c = '-';
      const bool ends = c == ' ' || c == ')' || c == '*' || c == '-' || c == '/' ||
                        (c == '(' && i != q + 1);
      if (ends) {
        // The insertion may move the string's storage and leave c dangling, so the loop has to be
        // left at once.
        text.insert(i, 1, kFmtExponentEnd);
        break;
      }
    }
    CutFormatText(text, max_length);
  }
}

int32_t GetChainWidth(const TFormatLayout& layout, const TFormatItem* chain) {
  if (chain == nullptr) return 0;
  int32_t right = chain->Rect.left;
  for (const TFormatItem* item = chain; item != nullptr; item = item->Next.get()) {
    if (item->Size <= 0) continue;
    // Uses Width instead of Rect.right, so an item that was widened counts in full even before its
    // rectangle is rebuilt. The result is measured from the first item's left edge and is 0 for a
    // null chain.
    int32_t r = item->Rect.left + item->Width;
    if (!item->Text.empty() && item->Text.back() == '_') {
      r -= layout.StringWidth("_", item->Size, item->Style) / 3;
    }
    right = std::max(right, r);
  }
  return right - chain->Rect.left;
}

int32_t GetChainHeight(const TFormatItem* chain) {
  if (chain == nullptr) return 0;
  bool any = false;
  TFormatRect u{};
  // Raised exponents are left out, so x² is as high as x and can still get ordinary text
  // parentheses. The cast only satisfies the helper's signature; this callback changes nothing.
  ForEachOutsideExponents(const_cast<TFormatItem*>(chain), [&](TFormatItem& item) {
    if (item.Size <= 0) return;
    if (!any) {
      u = item.Rect;
      any = true;
    } else {
      Unite(u, item.Rect);
    }
  });
  if (!any) u = chain->Rect;
  return u.bottom - u.top;
}

int32_t ChainCentreLine(TFormatItem* chain, int32_t fallback, int32_t vunit) {
  if (chain == nullptr) return fallback;
  if (!chain->Next) return (chain->Rect.top + chain->Rect.bottom) / 2;
  TFormatItem* widest = nullptr;
  bool any = false;
  TFormatRect u{};
  ForEachOutsideExponents(chain, [&](TFormatItem& item) {
    if (item.Width <= 0) return;
    if (!any) {
      u = item.Rect;
      any = true;
    } else {
      Unite(u, item.Rect);
    }
    // The widest fraction bar decides the centre line and is marked with Kind -1, all others
    // outside exponents with 1. For bars of width 10 and then 30, the first is set to -1 and put
    // back to 1 when the second wins; on a tie the earlier one stays. Because of these marks the
    // function modifies the chain it measures.
    if (item.Kind == 1 || item.Kind == -1) {
      if (widest == nullptr || item.Width > widest->Width) {
        if (widest != nullptr) widest->Kind = 1;
        widest = &item;
        item.Kind = -1;
      } else {
        item.Kind = 1;
      }
    }
  });
  if (widest != nullptr) return widest->Rect.top + 9 * vunit;
  if (!any) return fallback;
  return (u.top + u.bottom) / 2;
}

TFormatItem* LastItem(TFormatItem* chain) {
  if (chain == nullptr) return nullptr;
  while (chain->Next) chain = chain->Next.get();
  return chain;
}

void AppendItemChain(TFormatChain& a, TFormatChain b) {
  if (!a) return;  // nothing to hang b on; b is freed with its owner
  LastItem(a.get())->Next = std::move(b);
}

void OffsetItemChain(TFormatItem* chain, int32_t dx) {
  for (TFormatItem* item = chain; item != nullptr; item = item->Next.get()) {
    item->Rect.left += dx;
    item->Rect.right += dx;
  }
}

void ShiftChainV(TFormatItem* chain, int32_t dy) {
  for (TFormatItem* item = chain; item != nullptr; item = item->Next.get()) {
    item->Rect.top += dy;
    item->Rect.bottom += dy;
  }
}

// Only b moves; a is the fixed reference, so the order of the arguments matters.
void AlignChainCentres(TFormatItem* a, TFormatItem* b, int32_t vunit) {
  const int32_t dy = ChainCentreLine(a, 0, vunit) - ChainCentreLine(b, 0, vunit);
  ShiftChainV(b, dy);
}

void EncloseItemChain(TFormatChain& chain) {
  if (!chain) return;
  // The extent is taken before the chain is moved into a new head. An existing head is reused, so
  // calling this again only refreshes its Rect.
  const TFormatRect u = DrawnUnion(chain.get());
  if (chain->Size != -1) {
    TFormatChain head(new TFormatItem);
    head->Size = -1;
    head->Next = std::move(chain);
    chain = std::move(head);
  }
  chain->Rect = u;
}

void ParenthesizeChain(const TFormatLayout& layout, TFormatChain& chain) {
  if (!chain) return;
  const int32_t h = GetChainHeight(chain.get());
  // With a LineHeight of 20, heights 19 to 21 get text parentheses. A height of 40 gets drawn
  // ones, 40 / 5 = 8 wide unless 7 horizontal units are more. Their Size is set to the height,
  // which is positive, so they count as drawn items.
  const bool text = std::abs(h - layout.LineHeight) < 2;
  auto make = [&](bool left) {
    TFormatChain p;
    if (text) {
      p = NewFormatItem(layout, left ? "(" : ")", layout.BaseSize, 0);
      if (left) p->Width += layout.HUnit;
    } else {
      p.reset(new TFormatItem);
      p->Kind = left ? 3 : 4;
      p->Height = h;
      p->Width = std::max(h / 5, 7 * layout.HUnit);
      p->FontIndex = layout.FontFamily;
      p->Size = h;
    }
    return p;
  };
  TFormatChain left = make(true);
  AlignChainCentres(chain.get(), left.get(), layout.VUnit);
  // The left parenthesis takes the chain's old left edge, so the extent is read before the
  // contents move right. The second reading includes exponents, which puts the right parenthesis
  // beyond a raised power.
  const TFormatRect before = DrawnUnion(chain.get());
  left->Rect = {before.left, before.bottom - h, before.left + left->Width, before.bottom};
  OffsetItemChain(chain.get(), left->Width);
  const TFormatRect after = DrawnUnion(chain.get());
  TFormatChain right = make(false);
  const int32_t rl = after.right + layout.HUnit;
  right->Rect = {rl, before.bottom - h, rl + right->Width, before.bottom};
  AppendItemChain(chain, std::move(right));
  left->Next = std::move(chain);
  chain = std::move(left);
  EncloseItemChain(chain);
}

void ClearBreakPoints(TFormatItem* chain) {
  for (TFormatItem* item = chain; item != nullptr; item = item->Next.get()) {
    if (item->Kind == 20) item->Kind = 0;
  }
}

int32_t HalfLineSteps(const TFormatLayout& layout, int32_t d) {
  // Rounds up to whole half line steps: with LineStep 16, a distance of 20 gives (40 + 15) / 16 =
  // 3, that is 24 units.
  return (2 * d + layout.LineStep - 1) / layout.LineStep;
}

void AdvanceLine(TFormatLayout& layout, int32_t dy) {
  if (!layout.Printing) {
    layout.LineCursor += dy;
    return;
  }
  if (dy % 2 != 0) ++dy;
  const int32_t n = HalfLineSteps(layout, dy);
  const int32_t half = n * layout.LineStep / 2;
  layout.LineCursor += half;
  if (layout.LineCursor >= layout.PageHeight - 3 * layout.LineStep / 2) {
    const int32_t lines = layout.NewPage != nullptr ? layout.NewPage(layout.NewPageContext) : 0;
    ++layout.PageCount;
    layout.LineCursor = lines * layout.LineStep + half;
  }
}

char32_t AnsiToUnicode(unsigned char c) {
  static constexpr std::array<char32_t, 32> k80{
      0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  // Only 0x80 to 0x9F differ from Unicode in the Windows Latin code page; codes outside that range
  // are already their own code points, and unassigned slots map to themselves.
  if (c >= 0x80 && c < 0xA0) return k80[c - 0x80];
  return c;
}

// For text in the Symbol face, where Latin letters stand for Greek ones by the font's own order:
// "C" is chi, not gamma. The same byte can therefore differ from AnsiToUnicode: 163 is "less than
// or equal" here but the pound sign there. The parameter is unsigned so that codes above 127 do
// not turn negative.
char32_t SymbolFaceToUnicode(unsigned char c) {
  static constexpr char32_t kUpper[26] = {
      0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399,
      0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1,
      0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396};
  static constexpr char32_t kLower[26] = {
      0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9,
      0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1,
      0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6};
  if (c >= 'A' && c <= 'Z') return kUpper[c - 'A'];
  if (c >= 'a' && c <= 'z') return kLower[c - 'a'];
  switch (c) {
    case 150: return 0x2013;
    case 163: return 0x2264;
    case 165: return 0x221E;
    case 176: return 0x00B0;
    case 177: return 0x00B1;
    case 179: return 0x2265;
    case 180: return 0x00D7;
    case 182: return 0x2202;
    case 183: return 0x00B7;
    case 184: return 0x00F7;
    case 185: return 0x2260;
    case 187: return 0x2248;
    case 213: return 0x220F;
    case 214: return 0x221A;
    case 229: return 0x2211;
    case 242: return 0x222B;
    default: return c < 0x80 ? c : AnsiToUnicode(c);
  }
}

}  // namespace kyv
