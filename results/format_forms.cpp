// The equation typesetter's operator forms, each joining the chains of its
// operands into one.

#include "results/format_forms.h"

#include <algorithm>

namespace kyv {

namespace {

// Places the chains of an operator's operands side by side, stacked or raised, and links them into
// one list. A form takes ownership of its operands, which must not be null, measures them, shifts
// their rectangles and returns a head item of Size -1 whose Rect covers the whole, so that the
// next form can treat the result as a single operand. Group marks left on the operator items tell
// later forms whether parentheses are needed. Parentheses must go on before a width or union is
// taken, because they widen the chain.
int32_t ChainLeft(const TFormatItem* chain) { return chain->Rect.left; }

TFormatRect UnionOf(const TFormatItem* chain) {
  TFormatRect u = chain->Rect;
  for (const TFormatItem* it = chain; it != nullptr; it = it->Next.get()) {
    u.left = std::min(u.left, it->Rect.left);
    u.top = std::min(u.top, it->Rect.top);
    u.right = std::max(u.right, it->Rect.right);
    u.bottom = std::max(u.bottom, it->Rect.bottom);
  }
  return u;
}

// The union is taken after b is appended and before a is moved into the head, so it covers both
// operands. The head itself draws nothing: measures that skip items with Size of 0 or less pass
// over it.
TFormatChain Join(TFormatChain a, TFormatChain b) {
  TFormatChain head(new TFormatItem);
  head->Size = -1;
  AppendItemChain(a, std::move(b));
  head->Rect = UnionOf(a.get());
  head->Next = std::move(a);
  return head;
}

bool AnyGroup(const TFormatItem* chain) {
  for (const TFormatItem* it = chain; it != nullptr; it = it->Next.get()) {
    if (it->Group != 0) return true;
  }
  return false;
}

}  // namespace

// Tracks whether a sum (Group 5 or 6) stands outside an opening pair. For "(a + b)" the
// parenthesis comes before the sum, so closing at depth 0 clears the result to false; for "a +
// (b)" the sum was seen first, so the later pair clears nothing and the result stays true.
bool ChainNeedsParentheses(const TFormatItem* chain) {
  int32_t depth = 0;
  bool result = false, opened = false, seen = false;
  for (const TFormatItem* it = chain; it != nullptr; it = it->Next.get()) {
    if (it->Group == 5 || it->Group == 6) {
      result = true;
      seen = true;
    }
    if (it->Text == "(" || it->Kind == 3 || it->Kind == 5) {
      ++depth;
      if (!seen) opened = true;
    } else if (it->Text == ")" || it->Kind == 4 || it->Kind == 6) {
      --depth;
      if (depth == 0) {
        if (opened) result = false;
        opened = false;
      }
    }
  }
  return result;
}

TFormatChain OperatorForm(const TFormatLayout& layout, int32_t code, TFormatChain a,
                          TFormatChain b, bool routine_body) {
  const int32_t u = layout.HUnit;
  const int32_t base = layout.BaseSize;
  // A product binds tighter than a sum, so both sides may need parentheses, and they must be in
  // place before the width of a is measured below.
  if (code == 8) {
    if (ChainNeedsParentheses(a.get())) ParenthesizeChain(layout, a);
    if (ChainNeedsParentheses(b.get())) ParenthesizeChain(layout, b);
  }
  int32_t w = GetChainWidth(layout, a.get()) + (code == 8 ? 0 : u);
  TFormatChain op;
  switch (code) {
    case 4:
      op = NewFormatItem(layout, ", ", base, 0);
      break;
    case 5:
      op = NewFormatItem(layout, " + ", base, 0);
      op->Kind = 20;
      op->Width += u;
      break;
    case 6:
      op = NewFormatItem(layout, std::string(" ") + kFmtMinus + " ", base, 0);
      op->Kind = 20;
      op->Width += 3 * u;
      // Only the right side is wrapped: a - (b + c) would change its value without parentheses,
      // while (a + b) - c would not.
      if (ChainNeedsParentheses(b.get())) ParenthesizeChain(layout, b);
      break;
    case 7:
      op = NewFormatItem(layout, routine_body ? " := " : "  =  ", base, 0);
      break;
    default:
      op = NewFormatItem(layout, std::string(" ") + static_cast<char>(183) + " ", base, 0);
      op->Width += u;
      op->Kind = 20;
      break;
  }
  op->Group = code;
  const int32_t left = ChainLeft(a.get());
  OffsetItemChain(op.get(), left + w + u - op->Rect.left);
  // Width was enlarged after the item was made, so Rect.right has to be rebuilt. With u = 1, a 20
  // wide at 0 and a "+" of final width 13, w is 21, the operator spans 22 to 35, and b starts at
  // 21 + 13 + 1 = 35.
  op->Rect.right = op->Rect.left + op->Width;
  AlignChainCentres(a.get(), op.get(), layout.VUnit);
  OffsetItemChain(b.get(), left + w + op->Width + u - ChainLeft(b.get()));
  AlignChainCentres(op.get(), b.get(), layout.VUnit);
  AppendItemChain(op, std::move(b));
  return Join(std::move(a), std::move(op));
}

TFormatChain UnaryMinusForm(const TFormatLayout& layout, TFormatChain operand) {
  int32_t depth = 0;
  bool sum_outside = false;
  for (const TFormatItem* it = operand.get(); it != nullptr; it = it->Next.get()) {
    if (it->Kind == 3 || it->Kind == 5) ++depth;
    if (it->Kind == 4 || it->Kind == 6) --depth;
    if (depth == 0 && (it->Group == 5 || it->Group == 6)) sum_outside = true;
  }
  if (sum_outside) ParenthesizeChain(layout, operand);
  TFormatChain minus = NewFormatItem(layout, std::string(1, kFmtMinus), layout.BaseSize, 0);
  AlignChainCentres(operand.get(), minus.get(), layout.VUnit);
  // The minus takes over the operand's old left edge, and the operand then moves right by the
  // minus's full width, so the widening has to come first.
  minus->Width += 2 * layout.HUnit;
  const int32_t left = ChainLeft(operand.get());
  minus->Rect.left = left;
  minus->Rect.right = left + minus->Width;
  OffsetItemChain(operand.get(), minus->Width);
  AppendItemChain(minus, std::move(operand));
  EncloseItemChain(minus);
  return minus;
}

TFormatChain FractionForm(const TFormatLayout& layout, TFormatChain n, TFormatChain d,
                          bool inline_division) {
  const int32_t u = layout.HUnit;
  const int32_t v = layout.VUnit;
  const int32_t h = layout.LineHeight;
  auto digit = [](const TFormatChain& c) {
    return !c->Next && c->Text.size() == 1 && c->Text[0] >= '0' && c->Text[0] <= '9';
  };
  if (inline_division || (digit(n) && digit(d))) {
    TFormatChain slash = NewFormatItem(layout, " / ", layout.BaseSize, 0);
    slash->Group = 11;
    slash->Width += 2 * u;
    const int32_t at = UnionOf(n.get()).right + u;
    slash->Rect.left = at;
    slash->Rect.right = at + slash->Width;
    AlignChainCentres(n.get(), slash.get(), v);
    OffsetItemChain(d.get(), slash->Rect.right - ChainLeft(d.get()));
    AlignChainCentres(slash.get(), d.get(), v);
    AppendItemChain(slash, std::move(d));
    AppendItemChain(n, std::move(slash));
    EncloseItemChain(n);
    return n;
  }
  const int32_t wn = GetChainWidth(layout, n.get());
  const int32_t wd = GetChainWidth(layout, d.get());
  const int32_t span = 4 * v + std::max(wn, wd);
  // A stacked fraction cannot be split across lines, so its operators stop being break points.
  ClearBreakPoints(n.get());
  ClearBreakPoints(d.get());
  const TFormatRect rn = UnionOf(n.get());
  TFormatChain bar = NewFormatItem(layout, "", layout.BaseSize, 0);
  bar->Kind = 1;
  bar->Group = 1;
  bar->Width = span;
  bar->Height = u;
  // With h = 20, u = v = 1 and a numerator from 0 to 20, the bar's Rect starts at 0, the numerator
  // moves to -13..7 and the denominator's top to 15. This fits ChainCentreLine, which puts the
  // centre of a fraction 9 v below the bar's Rect.top, here at 9.
  bar->Rect = {rn.left, rn.bottom - h, rn.left + span, rn.bottom - h + v};
  ShiftChainV(n.get(), bar->Rect.bottom + 6 * u - rn.bottom);
  OffsetItemChain(n.get(), rn.left + (span - wn) / 2 - ChainLeft(n.get()));
  ShiftChainV(d.get(), bar->Rect.top + h - 5 * v - UnionOf(d.get()).top);
  OffsetItemChain(d.get(), rn.left + (span - wd) / 2 - ChainLeft(d.get()));
  TFormatChain head = NewFormatItem(layout, "", -1, 0);
  head->Kind = 14;
  AppendItemChain(bar, std::move(d));
  AppendItemChain(n, std::move(bar));
  head->Rect = UnionOf(n.get());
  head->Next = std::move(n);
  return head;
}

TFormatChain PowerForm(const TFormatLayout& layout, TFormatChain a, TFormatChain e) {
  const int32_t v = layout.VUnit;
  ClearBreakPoints(e.get());
  for (TFormatItem* it = e.get(); it != nullptr; it = it->Next.get()) {
    // Head items with Size -1 fail this test and keep their mark. The rectangles are scaled by 7/8
    // instead of being measured again, and Width is then derived from them so that both agree.
    if (it->Size > 5) it->Size -= 3;
    it->Rect = {7 * it->Rect.left / 8, 7 * it->Rect.top / 8, 7 * it->Rect.right / 8,
                7 * it->Rect.bottom / 8};
    it->Width = it->Rect.right - it->Rect.left;
  }
  if (AnyGroup(e.get())) {
    ParenthesizeChain(layout, e);
    OffsetItemChain(e.get(), -1);
  }
  // These marks fence off the exponent so that height and centre measures of the base can skip it.
  // The order matters for a lone item: it ends up with -12, which the skipping code reads as a run
  // of one.
  e->Group = 12;
  LastItem(e.get())->Group = -12;

  // A function's exponent stands right after its name: cos²(t).
  TFormatItem* name = a.get();
  while (name != nullptr && name->Size == -1) name = name->Next.get();
  bool after_name = false;
  if (name != nullptr && name->FunctionHead) {
    int32_t depth = 0;
    bool closed = false;
    after_name = true;
    for (const TFormatItem* it = name->Next.get(); it != nullptr; it = it->Next.get()) {
      // An operator after the function's closing parenthesis means the power applies to more than
      // the call: cos(t)·x squared must not become cos²(t)·x. Operators inside the argument do not
      // matter.
      if (closed && it->Group != 0) after_name = false;
      if (it->Text == "(" || it->Kind == 3 || it->Kind == 5) ++depth;
      if (it->Text == ")" || it->Kind == 4 || it->Kind == 6) {
        if (--depth == 0) closed = true;
      }
    }
  }
  if (after_name) {
    OffsetItemChain(e.get(), name->Rect.right - ChainLeft(e.get()));
    ShiftChainV(e.get(), name->Rect.top + 3 * v - ChainCentreLine(e.get(), 0, v));
    const int32_t shift = GetChainWidth(layout, e.get());
    // The argument is shifted while it is still directly behind the name; after the splice below,
    // name->Next would include the exponent as well.
    OffsetItemChain(name->Next.get(), shift);
    TFormatChain rest = std::move(name->Next);
    AppendItemChain(e, std::move(rest));
    name->Next = std::move(e);
  } else {
    if (AnyGroup(a.get())) ParenthesizeChain(layout, a);
    const TFormatRect ra = UnionOf(a.get());
    OffsetItemChain(e.get(), ra.right - ChainLeft(e.get()));
    ShiftChainV(e.get(), ra.top + 3 * v - ChainCentreLine(e.get(), 0, v));
    const int32_t centre = ChainCentreLine(a.get(), 0, v);
    const int32_t ebottom = UnionOf(e.get()).bottom;
    // Lifts a tall exponent until its bottom meets the base's centre line. With v = 1 and centre
    // 10, a bottom at 16 is raised by 6, while a bottom at 12 is left alone.
    if (centre < ebottom - 3 * v) ShiftChainV(e.get(), centre - ebottom);
    AppendItemChain(a, std::move(e));
  }
  TFormatChain head(new TFormatItem);
  head->Size = -1;
  head->Rect = UnionOf(a.get());
  head->Next = std::move(a);
  return head;
}

}  // namespace kyv
