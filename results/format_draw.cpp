// Draws typeset items into the display list that the Formatted Equations
// window, the printer and the clipboard picture replay.

#include "results/format_draw.h"

#include <algorithm>

#include "core/text_codec.h"

namespace kyv {

// Turns a chain of typeset items into drawing operations, moving a pen as it goes.
// DrawFormattedEqn puts the pen at each item's rectangle and draws by the item's kind: text goes
// through DrawUnderScoreString, which interprets the marks inside names and numbers, and signs are
// drawn as glyphs, strokes or arcs. All of these share the pen position and the current font, so a
// vertical move made for a subscript or exponent lasts until another move takes it back.
void TFormatCanvas::Font(int32_t size, int32_t style) {
  size_ = ClampFontSize(size);
  style_ = style;
}

void TFormatCanvas::LineTo(int32_t dx, int32_t dy) {
  // Strokes lie three quarters of a line height below the pen, which stands at the top of a text
  // line: with LineHeight 16 and the pen at 100, the line is drawn at 112. Callers that want a
  // stroke near the top of an item first move up by LineHeight.
  const int32_t base = PenY + layout_.LineHeight * 3 / 4;
  TFormatDrawOp op;
  op.Kind = TFormatDrawOp::Op::Line;
  op.X = PenX;
  op.Y = base;
  op.X2 = PenX + dx;
  op.Y2 = base + dy;
  Ops.push_back(op);
  // The pen follows the stroke, so successive calls draw a connected outline.
  Move(dx, dy);
}

void TFormatCanvas::DrawString(const std::string& text) {
  if (text.empty()) return;
  const int32_t width = layout_.StringWidth(text, size_, style_);
  // Characters drawn one after another in one face join into one run.
  if (!Ops.empty()) {
    TFormatDrawOp& last = Ops.back();
    // The run is extended only if it ends exactly at the pen on the same line; any move in between
    // starts a new operation.
    if (last.Kind == TFormatDrawOp::Op::Text && last.Size == size_ && last.Style == style_ &&
        last.Y == PenY && last.X2 == PenX && last.Color == Color) {
      last.Text += text;
      last.X2 = PenX + width;
      PenX += width;
      Extent = std::max(Extent, PenX);
      return;
    }
  }
  TFormatDrawOp op;
  op.X = PenX;
  op.Y = PenY;
  op.X2 = PenX + width;
  op.Text = text;
  op.Size = size_;
  op.Style = style_;
  op.Color = Color;
  Ops.push_back(std::move(op));
  PenX += width;
  Extent = std::max(Extent, PenX);
}

void TFormatCanvas::Invert(const TFormatRect& r) {
  TFormatDrawOp op;
  op.Kind = TFormatDrawOp::Op::Invert;
  op.X = r.left;
  op.Y = r.top;
  op.X2 = r.right;
  op.Y2 = r.bottom;
  Ops.push_back(op);
}

void TFormatCanvas::DrawUnderScoreString(std::string text, int32_t size, bool ops_end_sub,
                                         bool second_sub_symbol, bool sub_symbol, int32_t kind,
                                         int32_t style) {
  const int32_t x0 = PenX;
  const int32_t u = layout_.HUnit;
  const int32_t v = layout_.VUnit;
  const int32_t h = layout_.LineHeight;
  Font(size, style);
  if (!layout_.DisplaySubscripts) {
    DrawString(text);
    return;
  }
  const bool capital = !text.empty() && text[0] >= 'A' && text[0] <= 'Z';
  bool in_sub = false;
  bool in_mark = false;
  int32_t mark_x = PenX;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    // A UTF-8 letter first: its bytes after the first may equal a format
    // mark's byte.
    if (std::size_t bytes = 1; LetterAt(text, i, bytes) >= 0x80) {
      DrawString(text.substr(i, bytes));
      i += bytes - 1;
    } else if (c == kFmtExponentBegin) {
      Font(size - 2, style);
      // Both moves are computed from the size argument and not from the reduced font, so they
      // cancel out. At size 12 the exponent is raised by 12 / 2 - 4 = 2 VUnits.
      Move(0, -(size / 2 - 4) * v);
    } else if (c == kFmtExponentEnd) {
      Move(0, (size / 2 - 4) * v);
      Font(size, style);
      in_sub = false;
    } else if (c == kFmtIndexBegin) {
      Font(size - 2, style);
      Move(0, (size / 2 - 2) * v);
    } else if (c == kFmtIndexEnd) {
      Move(0, -(size / 2 - 2) * v);
      Font(size, style);
      in_sub = false;
    } else if (c == '*' || c == '+' || c == '-' || c == '/') {
      // With ops_end_sub set, an operator closes an open subscript and returns to full size;
      // otherwise it is drawn as part of the subscript.
      if (ops_end_sub && in_sub) {
        Move(0, -(size / 2 - 1) * v);
        in_sub = false;
        Font(size, style);
      }
      DrawString(std::string(1, c));
    } else if ((c == 'E' || c == 'e') && kind == 19) {
      // In a number the exponent letter becomes a power of ten: "2.5E-3" is drawn as 2.5, a small
      // x, 10 and a raised -3. Nothing lowers the pen again, so the rest of the text stays raised.
      Font(size - 2, style);
      Move(3 * u, v);
      DrawString("x");
      Move(3 * u, -v);
      Font(size, style);
      DrawString("10");
      Font(size - 3, style);
      Move(2 * u, -(size / 2 - 3) * v);
    } else if (c == '\\' && (next == '_' || next == '^' || next == '.')) {
      TFormatDrawOp op;
      op.Capital = capital;
      // The accent spans everything drawn since the start of the text, so its mark comes after the
      // letters it covers.
      op.X = x0;
      if (next == '.') {
        op.Kind = TFormatDrawOp::Op::Dot;
        op.X = x0 + (PenX - x0) / 2;
        op.Y = PenY;
        // For a dot, X2 holds the radius and not a right edge.
        op.X2 = DotRadius;
      } else if (next == '_') {
        op.Kind = TFormatDrawOp::Op::BarAccent;
        op.X2 = PenX + 1;
        op.Y = PenY + (capital ? 0 : 1);
      } else {
        op.Kind = TFormatDrawOp::Op::HatAccent;
        op.X2 = PenX;
        op.Y = PenY - 1 + (capital ? 0 : 1);
      }
      Ops.push_back(op);
      ++i;
      in_sub = false;
    } else if (c == '_') {
      if (in_mark) {
        Move(u, h / 3);
        in_mark = false;
        // The pen returns to where the raised mark began, so a subscript after it stands below the
        // mark and not behind it.
        PenX = mark_x;
      }
      if (in_sub) {
        // A second underscore does not go down another level: "a_1_2" shows 1 and 2 in one
        // subscript with the list separator between them.
        if (i + 1 < text.size()) DrawString(std::string(1, ListSeparator));
        style = second_sub_symbol ? 5 : 0;
        Font(size - 2, style);
      } else {
        // This replaces the style argument itself, so later returns to full size in this text use
        // the new style too.
        style = sub_symbol ? 5 : 0;
        in_sub = true;
        if (next == '@') {
          // A display name inside a name: drawn at full size after the "_@".
          ++i;
          Font(size, style);
          in_sub = false;
        } else {
          Font(size - 2, style);
          Move(u, h / 3);
        }
      }
    } else if (c == '|') {
      Font(size - 2, 0);
      Move(u, -h / 3);
      in_mark = true;
      mark_x = PenX;
    } else if (c == kFmtMinus) {
      Move(u, 0);
      DrawString(std::string(1, c));
      Move(u, 0);
    } else if (c == kFmtSubscriptEnd) {
      Font(size, style);
      Move(0, -h / 3);
      in_sub = false;
    } else if (c == kFmtInfinity) {
      Font(size, 5);
      DrawString(std::string(1, c));
    } else {
      DrawString(std::string(1, c));
    }
  }
}

void TFormatCanvas::DrawFormattedEqn(const TFormatItem* chain, int32_t x, int32_t y,
                                     int32_t& depth) {
  const int32_t u = layout_.HUnit;
  const int32_t v = layout_.VUnit;
  const int32_t h = layout_.LineHeight;
  for (const TFormatItem* it = chain; it != nullptr; it = it->Next.get()) {
    MoveTo(x + it->Rect.left, y + it->Rect.top);
    // Only the sign helper restores this font; text items leave theirs behind.
    const int32_t saved_size = size_;
    const int32_t saved_style = style_;
    auto sign = [&](const char* text) {
      Font(it->Size, 5);
      DrawString(text);
      Font(saved_size, saved_style);
    };
    switch (it->Kind) {
      case 19:
        Move(0, 2 * v);
        [[fallthrough]];
      case 0:
      case 20:
        if (it->Size > 0) {
          DrawUnderScoreString(it->Text, it->Size, it->OperatorsEndSubscript,
                               it->SecondSubscriptSymbol, it->SubscriptSymbol, it->Kind,
                               it->Style);
        }
        break;
      case 1:
      case -1:
        Move(0, -3 * v);
        LineTo(it->Width, 0);
        break;
      case 2: {
        const int32_t w = it->Rect.right - it->Rect.left;
        const int32_t t = it->Rect.bottom - it->Rect.top;
        // Traces the root from its top right corner. For a rectangle 63 wide and 23 high, the bar
        // runs 52 to the left and leaves 11 for the hook, whose three strokes go back 5, 3 and 2.
        Move(w, 4 * v - h);
        LineTo(-(w - t / 2), 0);
        LineTo(-(t / 4), t);
        LineTo(-(t / 6), -(t / 2));
        LineTo(-(t / 8), t / 8);
        break;
      }
      case 3:
      case 5:
        // The nesting level picks the shape: odd levels get square brackets, even levels arcs. The
        // caller holds the counter, so it carries on from one call to the next.
        ++depth;
        if (depth % 2 != 0) {
          Move(4 * u, 5 * v - h);
          LineTo(-3 * u, 0);
          LineTo(0, it->Height);
          LineTo(3 * u, 0);
        } else {
          // The values are matched to the fields of TFormatDrawOp by position, so their
          // declaration order matters here.
          Ops.push_back({TFormatDrawOp::Op::LeftArc, x + it->Rect.left + 2 * u, y + it->Rect.top,
                         x + it->Rect.right + 2 * u, y + it->Rect.bottom, {}, 0, 0, true});
        }
        break;
      case 4:
      case 6:
        // The level is tested before it is lowered, so a closing sign gets the same shape as its
        // opening one.
        if (depth % 2 != 0) {
          Move(u, 5 * v - h);
          LineTo(3 * u, 0);
          LineTo(0, it->Height);
          LineTo(-3 * u, 0);
        } else {
          Ops.push_back({TFormatDrawOp::Op::RightArc, x + it->Rect.left - u, y + it->Rect.top,
                         x + it->Rect.right - u, y + it->Rect.bottom, {}, 0, 0, true});
        }
        --depth;
        break;
      case 7:
        Move(3 * u, 2 * v - h);
        LineTo(0, it->Height);
        break;
      case 8:
        Move(0, -2 * v);
        sign("\xF2");
        break;
      case 9:
        sign("S");
        break;
      case 10:
        sign("P");
        break;
      case 13:
        Move(0, -v);
        sign("p");
        break;
      default:
        break;
    }
  }
}

}  // namespace kyv
