// The equation typesetter's forms of function calls, roots, bars, integrals,
// sums and routine-body keywords.

#include "results/format_calls.h"

#include <algorithm>
#include <cmath>

#include "core/char_conventions.h"
#include "results/format_forms.h"

namespace kyv {

namespace {

// Builds calls, rows, roots, bars, integrals and sums as chains of positioned items. The larger
// forms take over their operand chains, measure them, shift them to make room for a name, sign or
// bar, and append them behind that new first item. Rectangles measured before a shift are stale
// afterwards, so the order of measuring and moving matters. Compound forms end by enclosing, which
// leaves the whole extent in the first item and lets the result serve as an operand of another
// form. UnionOf does the measuring: it passes over items of Size -1 unless the chain has no
// others, and gives a zero rectangle for a null chain.
TFormatRect UnionOf(const TFormatItem* chain) {
  TFormatRect u{};
  bool first = true;
  for (const TFormatItem* it = chain; it != nullptr; it = it->Next.get()) {
    if (it->Size == -1) continue;
    if (first) {
      u = it->Rect;
      first = false;
      continue;
    }
    u.left = std::min(u.left, it->Rect.left);
    u.top = std::min(u.top, it->Rect.top);
    u.right = std::max(u.right, it->Rect.right);
    u.bottom = std::max(u.bottom, it->Rect.bottom);
  }
  if (first && chain != nullptr) u = chain->Rect;
  return u;
}

// The chain must not be empty, because its first item is written to. The union is taken last so
// that it covers whatever EncloseItemChain leaves in the chain.
void Enclose(TFormatChain& chain) {
  EncloseItemChain(chain);
  chain->Rect = UnionOf(chain.get());
}

// Shifts the chain as a whole, keeping its inner spacing: a chain whose left edge is at 40, sent
// to 100, has every item offset by 60.
void MoveTo(TFormatItem* chain, int32_t left) {
  OffsetItemChain(chain, left - UnionOf(chain).left);
}

void Append(TFormatChain& a, TFormatChain b) { AppendItemChain(a, std::move(b)); }

std::string Separator() { return std::string(1, Chars.ListSeparator) + " "; }

}  // namespace

TFormatChain TextItem(const TFormatLayout& layout, const std::string& text, int32_t style) {
  return NewFormatItem(layout, text, layout.BaseSize, style);
}

TFormatChain RowForm(const TFormatLayout& layout, std::vector<TFormatChain> pieces) {
  TFormatChain row;
  for (TFormatChain& piece : pieces) {
    if (!piece) continue;
    // The first piece that is not null stays where it is and fixes the row's position; null pieces
    // leave no gap.
    if (!row) {
      row = std::move(piece);
      continue;
    }
    // The right edge is measured again for each piece because the row has grown. With the row
    // ending at 40 and an HUnit of 1, the next piece starts at 41.
    MoveTo(piece.get(), UnionOf(row.get()).right + layout.HUnit);
    AlignChainCentres(row.get(), piece.get(), layout.VUnit);
    Append(row, std::move(piece));
  }
  // Enclose writes to the first item, so a row without pieces gets an empty text item instead of
  // staying null.
  if (!row) row = TextItem(layout, "");
  Enclose(row);
  return row;
}

TFormatChain ListForm(const TFormatLayout& layout, std::vector<TFormatChain> args) {
  std::vector<TFormatChain> pieces;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) {
      // Three arguments become five pieces, so RowForm also leaves an HUnit on both sides of each
      // separator.
      TFormatChain sep = TextItem(layout, Separator());
      sep->Kind = 20;
      sep->Group = 4;
      pieces.push_back(std::move(sep));
    }
    pieces.push_back(std::move(args[i]));
  }
  return RowForm(layout, std::move(pieces));
}

TFormatChain CallForm(const TFormatLayout& layout, const std::string& name,
                      std::vector<TFormatChain> args, int32_t name_style) {
  // Without arguments this is still an empty text row, so the call keeps its pair of parentheses.
  TFormatChain r = ListForm(layout, std::move(args));
  ClearBreakPoints(r.get());
  ParenthesizeChain(layout, r);
  Enclose(r);
  TFormatChain head = NewFormatItem(layout, name, layout.BaseSize, name_style);
  head->FunctionHead = true;
  AlignChainCentres(r.get(), head.get(), layout.VUnit);
  // The name takes the place where the arguments began, so their left edge is read before they
  // move. With arguments at 0, a name 30 wide and an HUnit of 1, the head covers 0 to 32 and the
  // arguments start at 32.
  const int32_t left = UnionOf(r.get()).left;
  head->Width += 2 * layout.HUnit;
  head->Rect.right = left + head->Width;
  head->Rect.left = left;
  MoveTo(r.get(), head->Rect.right);
  Append(head, std::move(r));
  Enclose(head);
  return head;
}

TFormatChain RootForm(const TFormatLayout& layout, TFormatChain radicand) {
  ClearBreakPoints(radicand.get());
  const TFormatRect r = UnionOf(radicand.get());
  TFormatChain sign(new TFormatItem);
  sign->Kind = 2;
  sign->Size = layout.BaseSize;
  sign->Rect = {r.left, r.top - 2 * layout.VUnit, r.right, r.bottom + layout.VUnit};
  // Room for the hook left of the radicand, growing with its height. For a radicand 50 wide and 20
  // high with both units 1, the sign is 23 high, s is 11 + 2 = 13 and the full width is 63.
  const int32_t s = (sign->Rect.bottom - sign->Rect.top) / 2 + 2 * layout.HUnit;
  sign->Width = s + (r.right - r.left);
  sign->Height = sign->Rect.bottom - sign->Rect.top;
  OffsetItemChain(radicand.get(), s);
  sign->Rect.right = r.left + sign->Width;
  Append(sign, std::move(radicand));
  Enclose(sign);
  return sign;
}

TFormatChain AbsoluteForm(const TFormatLayout& layout, TFormatChain operand) {
  ClearBreakPoints(operand.get());
  const int32_t u = layout.HUnit;
  // Measured once, before the operand moves, so the right bar adds the shift itself. With an HUnit
  // of 1 and an operand from 10 to 40, the bars take 10 to 17 and 47 to 54, and the operand 17 to
  // 47.
  const TFormatRect r = UnionOf(operand.get());
  const int32_t t = r.bottom - r.top;
  auto bar = [&](int32_t left) {
    TFormatChain b(new TFormatItem);
    b->Kind = 7;
    b->Size = t;
    b->Width = 7 * u;
    b->Height = t;
    b->Rect = {left, r.bottom + 2 * layout.VUnit - t, left + 7 * u, r.bottom + 2 * layout.VUnit};
    return b;
  };
  TFormatChain left = bar(r.left);
  OffsetItemChain(operand.get(), 7 * u);
  TFormatChain right = bar(r.right + 7 * u);
  Append(operand, std::move(right));
  Append(left, std::move(operand));
  Enclose(left);
  return left;
}

TFormatChain IntegralForm(const TFormatLayout& layout, TFormatChain integrand,
                          const std::string& variable, TFormatChain lower, TFormatChain upper) {
  const int32_t u = layout.HUnit;
  const int32_t v = layout.VUnit;
  // Narrows a limit to 70 percent about its left edge and lowers font sizes by 4, but not below 6.
  // With the chain starting at 10, an item from 20 to 40 ends up from 17 to 31. Vertical positions
  // are not scaled.
  auto shrink = [](TFormatItem* chain) {
    const int32_t l = UnionOf(chain).left;
    for (TFormatItem* it = chain; it != nullptr; it = it->Next.get()) {
      if (it->Size > 0) it->Size = std::max(6, it->Size - 4);
      it->Rect.left = l + static_cast<int32_t>(std::lround(0.7 * (it->Rect.left - l)));
      it->Rect.right = l + static_cast<int32_t>(std::lround(0.7 * (it->Rect.right - l)));
      it->Width = static_cast<int32_t>(std::lround(0.7 * it->Width));
    }
  };
  if (ChainNeedsParentheses(integrand.get())) ParenthesizeChain(layout, integrand);
  std::vector<TFormatChain> row;
  row.push_back(std::move(integrand));
  row.push_back(TextItem(layout, " d" + variable));
  TFormatChain w = RowForm(layout, std::move(row));
  const TFormatRect rw = UnionOf(w.get());
  // The sign grows with the integrand: at a VUnit of 1 a height of 30 gives 60 / 3 + 12 = 32,
  // while a low integrand gets at least BaseSize + 2. VUnit must not be zero.
  const int32_t size = std::max(layout.BaseSize + 2, ((rw.bottom - rw.top) * 2 / v) / 3 + 12);
  TFormatChain sign = NewFormatItem(layout, "\xF2", ClampFontSize(size), 5);
  sign->Kind = 8;
  sign->Width = layout.StringWidth("\xF2", ClampFontSize(size), 5) + 4 * u;
  sign->Height = layout.FontHeight("\xF2", ClampFontSize(size), 5);
  sign->Rect = {rw.left, 0, rw.left + sign->Width, sign->Height};
  AlignChainCentres(w.get(), sign.get(), v);
  OffsetItemChain(w.get(), sign->Rect.right + u - rw.left);
  // Limits are shown only as a pair; with just one given, neither appears. They are placed from
  // the sign's rectangle, so the sign has to be aligned before this.
  if (lower && upper) {
    shrink(lower.get());
    shrink(upper.get());
    const TFormatRect ru = UnionOf(upper.get());
    OffsetItemChain(upper.get(), sign->Rect.right - ru.left);
    ShiftChainV(upper.get(), sign->Rect.top - ru.bottom + 2 * v);
    const TFormatRect rl = UnionOf(lower.get());
    // The lower limit starts two HUnits further left than the upper one.
    OffsetItemChain(lower.get(), sign->Rect.right - 2 * u - rl.left);
    ShiftChainV(lower.get(), sign->Rect.bottom - rl.top - 2 * v);
    const int32_t limits = std::max(UnionOf(upper.get()).right, UnionOf(lower.get()).right);
    // A wide limit would run into the integrand, so the integrand moves on. With an HUnit of 1, a
    // limit ending at 50 and an integrand at 45, it moves by 7 to 52.
    if (limits + 2 * u > UnionOf(w.get()).left) OffsetItemChain(w.get(), limits + 2 * u - UnionOf(w.get()).left);
    Append(sign, std::move(upper));
    Append(sign, std::move(lower));
  }
  Append(sign, std::move(w));
  Enclose(sign);
  return sign;
}

TFormatChain SumProductForm(const TFormatLayout& layout, int32_t kind, const std::string& summand,
                            const std::string& index, const std::string& lower,
                            const std::string& upper) {
  const int32_t u = layout.HUnit;
  const int32_t v = layout.VUnit;
  // The summand is shown from its source text: operators spaced, "*" a dot,
  // exponents raised.
  std::vector<TFormatChain> pieces;
  std::string token;
  // Splits at the first caret, so "x^2" becomes a power, while a caret at either end of the token
  // stays as plain text.
  auto flush = [&] {
    if (token.empty()) return;
    const auto caret = token.find('^');
    if (caret != std::string::npos && caret > 0 && caret + 1 < token.size()) {
      pieces.push_back(PowerForm(layout, TextItem(layout, token.substr(0, caret)),
                                 TextItem(layout, token.substr(caret + 1))));
    } else {
      pieces.push_back(TextItem(layout, token));
    }
    token.clear();
  };
  int32_t depth = 0;
  for (char c : summand) {
    if (c == '[') ++depth;
    if (c == ']') --depth;
    // The compiler's mark of a unary minus is shown as the minus sign.
    if (c == kUnaryMinusMarker) {
      flush();
      pieces.push_back(TextItem(layout, std::string(1, kFmtMinus)));
      continue;
    }
    // Operators inside square brackets belong to the token: "A[i+1]*2" gives "A[i+1]", a dot and
    // "2".
    if (depth == 0 && (c == '+' || c == '-' || c == '*' || c == '/')) {
      flush();
      const std::string op = c == '+'   ? "+"
                             : c == '-' ? std::string(1, kFmtMinus)
                             : c == '*' ? std::string(1, static_cast<char>(183))
                                        : "/";
      TFormatChain item = TextItem(layout, op);
      item->Group = c == '+' ? 5 : c == '-' ? 6 : 8;
      pieces.push_back(std::move(item));
    } else {
      token += c;
    }
  }
  flush();
  TFormatChain row = RowForm(layout, std::move(pieces));
  ClearBreakPoints(row.get());
  // The groups set on the operators above are wiped, so none of them reaches a form that contains
  // this sum.
  for (TFormatItem* it = row.get(); it != nullptr; it = it->Next.get()) it->Group = 0;
  ParenthesizeChain(layout, row);
  Enclose(row);

  const int32_t small = layout.BaseSize - 3;
  TFormatChain low = NewFormatItem(layout, index + "=" + lower, small, 0);
  TFormatChain high = NewFormatItem(layout, upper, small, 0);
  TFormatChain sign = NewFormatItem(layout, kind == 9 ? "S" : "P", 24, 5);
  sign->Kind = kind;
  // The slot must hold the lower limit as well as the sign. With a sign 18 wide, a limit 25 wide
  // and an HUnit of 1, a sum gets 28 and a product 30.
  sign->Width = std::max(sign->Width, low->Width) + 3 * u + (kind == 10 ? 2 * u : 0);
  const TFormatRect rr = UnionOf(row.get());
  sign->Rect = {rr.left, sign->Rect.top, rr.left + sign->Width, sign->Rect.bottom};
  AlignChainCentres(row.get(), sign.get(), v);
  const int32_t mid = (sign->Rect.left + sign->Rect.right) / 2;
  // Centres a limit on the sign, then pulls it two HUnits left. In the 28 wide slot above,
  // starting at 0, the middle is 14 and the 25 wide limit runs from 0 to 25.
  auto centre_under = [&](TFormatItem* item, int32_t bottom) {
    item->Rect = {mid - item->Width / 2 - 2 * u, bottom - item->Height, mid - item->Width / 2 - 2 * u + item->Width, bottom};
  };
  centre_under(low.get(), sign->Rect.bottom + 8 * v);
  centre_under(high.get(), sign->Rect.top + 4 * v);
  OffsetItemChain(row.get(), sign->Rect.right + 4 * u - rr.left);
  Append(high, std::move(row));
  Append(low, std::move(high));
  Append(sign, std::move(low));
  Enclose(sign);
  return sign;
}

}  // namespace kyv
