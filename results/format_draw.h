// Drawing of layout items into a display list. The window, the printer and the
// clipboard picture all replay the same list, so what is measured and placed
// here is exactly what each surface shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "results/format_items.h"

namespace kyv {

struct TFormatDrawOp {
  enum class Op { Text, Line, LeftArc, RightArc, Dot, BarAccent, HatAccent, Invert };
  Op Kind = Op::Text;
  // Text: top-left corner; Line: from (X, Y) to (X2, Y2); arcs: the ellipse's
  // box; Dot: centre and radius in X2; accents: from X to X2 at Y.
  int32_t X = 0, Y = 0, X2 = 0, Y2 = 0;
  std::string Text;  // Windows-1252 bytes, or Symbol-face bytes for style 5
  int32_t Size = 0;
  int32_t Style = 0;
  bool Capital = true;  // accents: the text begins with a capital letter
  // Text: a colour index of the settings, -1 black. Invert: the box from
  // (X, Y) to (X2, Y2).
  int32_t Color = -1;
};

class TFormatCanvas {
 public:
  explicit TFormatCanvas(const TFormatLayout& layout) : layout_(layout) {}

  std::vector<TFormatDrawOp> Ops;
  int32_t PenX = 0, PenY = 0;
  int32_t Extent = 0;  // the largest pen x reached
  char ListSeparator = ',';
  int32_t DotRadius = 1;
  int32_t Color = -1;  // of the text drawn next

  void MoveTo(int32_t x, int32_t y) { PenX = x; PenY = y; }
  void Move(int32_t dx, int32_t dy) { PenX += dx; PenY += dy; }
  void LineTo(int32_t dx, int32_t dy);
  void Font(int32_t size, int32_t style);
  void DrawString(const std::string& text);
  void Invert(const TFormatRect& r);
  int32_t FontSize() const { return size_; }
  int32_t FontStyle() const { return style_; }

  void DrawUnderScoreString(std::string text, int32_t size, bool operators_end_subscript,
                            bool second_subscript_symbol, bool subscript_symbol,
                            int32_t kind, int32_t style);
  // Draws a chain with its origin at (x, y); the caller resets the
  // parenthesis depth before each equation.
  void DrawFormattedEqn(const TFormatItem* chain, int32_t x, int32_t y, int32_t& depth);

 private:
  const TFormatLayout& layout_;
  int32_t size_ = 13;
  int32_t style_ = 0;
};

}  // namespace kyv
