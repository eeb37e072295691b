// Moves an x-y plot's legend column off its curves, markers and text.

#include "plots/legend_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/display_geometry.h"
#include "plots/plot_geometry.h"

namespace kyv {

namespace {

// The legend sample line stands this far left of an entry's text.
constexpr int32_t kSampleWidth = 27;
// A marker hidden weighs as much as this many pixels of line.
constexpr int64_t kMarkerWeight = 400;
// Another text item covered weighs more than any curve.
constexpr int64_t kTextWeight = 1000000;

// Pixel edges, all four inclusive: Left 5 and Right 9 cover five columns. Meets and TCoverSums::In
// both count this way.
struct TBox {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// An entry's box as drawn: the sample line left of the text, the text at an
// estimated width, a pixel of white around it.
TBox EntryBox(const TPlotTextItem& t) {
  int32_t w = 0, h = 0;
  PlotTextSize(t, w, h);
  return {t.Rect.Left - kSampleWidth, t.Rect.Top - 2, t.Rect.Left + w + 3, t.Rect.Top + h + 1};
}

// What a box would hide, cell by cell over the frame, summed so that any
// rectangle's total is four look-ups.
class TCoverSums {
 public:
  // Takes inclusive frame edges, hence the + 1. The calls must come in order: Add and Line first,
  // then Finish, and only then In, which reads the sums Finish builds.
  TCoverSums(int32_t left, int32_t top, int32_t right, int32_t bottom)
      : left_(left), top_(top), w_(right - left + 1), h_(bottom - top + 1) {
    cells_.assign(static_cast<std::size_t>(w_) * h_, 0);
  }
  void Add(int32_t x, int32_t y, int64_t weight) {
    // Points outside the frame are dropped, so callers need not clip lines or markers.
    if (x < left_ || y < top_ || x >= left_ + w_ || y >= top_ + h_) return;
    int64_t& c = cells_[static_cast<std::size_t>(y - top_) * w_ + (x - left_)];
    // The larger weight wins instead of adding up, so crossing curves count a pixel once and a
    // line through a marker leaves it at the marker's weight.
    c = std::max(c, weight);
  }
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    if (n > 4 * (w_ + h_)) return;  // a point far off the frame: nothing of it is drawn
    for (int32_t i = 0; i <= n; ++i) {
      const int32_t x = n == 0 ? x0 : x0 + static_cast<int32_t>(std::lround(static_cast<double>(x1 - x0) * i / n));
      const int32_t y = n == 0 ? y0 : y0 + static_cast<int32_t>(std::lround(static_cast<double>(y1 - y0) * i / n));
      Add(x, y, 1);
    }
  }
  void Finish() {
    // The extra row and column stay zero, so the first row and column of cells need no special
    // case.
    sums_.assign(static_cast<std::size_t>(w_ + 1) * (h_ + 1), 0);
    for (int32_t y = 0; y < h_; ++y)
      for (int32_t x = 0; x < w_; ++x)
        sums_[Index(x + 1, y + 1)] =
            cells_[static_cast<std::size_t>(y) * w_ + x] + sums_[Index(x, y + 1)] + sums_[Index(x + 1, y)] - sums_[Index(x, y)];
  }
  int64_t In(const TBox& b) const {
    // Clips the box to the frame and makes its far edge exclusive: with left_ 100, a box from 105
    // to 109 gives x0 5 and x1 10. A box wholly outside costs 0.
    const int32_t x0 = std::clamp(b.Left - left_, 0, w_), x1 = std::clamp(b.Right - left_ + 1, 0, w_);
    const int32_t y0 = std::clamp(b.Top - top_, 0, h_), y1 = std::clamp(b.Bottom - top_ + 1, 0, h_);
    if (x1 <= x0 || y1 <= y0) return 0;
    return sums_[Index(x1, y1)] - sums_[Index(x0, y1)] - sums_[Index(x1, y0)] + sums_[Index(x0, y0)];
  }

 private:
  std::size_t Index(int32_t x, int32_t y) const { return static_cast<std::size_t>(y) * (w_ + 1) + x; }
  int32_t left_, top_, w_, h_;
  std::vector<int64_t> cells_, sums_;
};

// Boxes that merely share an edge pixel count as meeting.
bool Meets(const TBox& a, const TBox& b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

}  // namespace

// Tries positions for the whole legend column on a grid inside the frame and moves it to the
// cheapest, where cost is the curve, marker and text area its entries would hide. The entries keep
// their distances from one another.
void PlaceLegend(TMPR& plot) {
  const TPlotFrame& f = plot.Frame;
  // The frame edges may come in either order, so they are sorted before widths are taken.
  const int32_t fl = std::min(f.Left, f.Right), fr = std::max(f.Left, f.Right);
  const int32_t ft = std::min(f.Top, f.Bottom), fb = std::max(f.Top, f.Bottom);
  if (fr - fl < 40 || fb - ft < 40 || plot.Curves.empty()) return;
  if (plot.Curves.front().Kind >= 4 || plot.Curves.front().TableKind < 0) return;

  // The column: legend entries (not a fitted curve's equation) at the left
  // of the first one.
  std::vector<std::size_t> column;
  for (std::size_t i = 0; i < plot.TextItems.size(); ++i) {
    const TPlotTextItem& t = plot.TextItems[i];
    if (t.LegendCurve < 1 || t.Orientation != 0 || t.Visibility < 0) continue;
    const auto curve = std::find_if(plot.Curves.begin(), plot.Curves.end(),
                                    [&](const TPlotCurve& c) { return c.CurveNumber == t.LegendCurve; });
    if (curve == plot.Curves.end() || curve->TableKind <= -900) continue;
    // Only entries with exactly the first one's left edge move together; the rest stay put and
    // count as obstacles below.
    if (!column.empty() && t.Rect.Left != plot.TextItems[column.front()].Rect.Left) continue;
    column.push_back(i);
  }
  if (column.empty()) return;
  TBox block = EntryBox(plot.TextItems[column.front()]);
  for (const std::size_t i : column) {
    const TBox b = EntryBox(plot.TextItems[i]);
    block = {std::min(block.Left, b.Left), std::min(block.Top, b.Top), std::max(block.Right, b.Right),
             std::max(block.Bottom, b.Bottom)};
  }
  const int32_t bw = block.Right - block.Left, bh = block.Bottom - block.Top;
  // Inside the frame, clear of its lines and ticks.
  const int32_t inL = fl + 3, inR = fr - 3, inT = ft + 3, inB = fb - 3;
  // A column larger than the inner area has no valid position and stays where it is.
  if (bw > inR - inL || bh > inB - inT) return;

  TCoverSums cover(fl, ft, fr, fb);
  for (const TPlotCurve& c : plot.Curves) {
    const TAxisScale sx = CurveAxis(c, plot.Frame, 1), sy = CurveAxis(c, plot.Frame, 2);
    const int32_t n = c.PointCount();
    std::vector<std::pair<int32_t, int32_t>> px;
    px.reserve(static_cast<std::size_t>(n));
    for (int32_t k = 0; k < n; ++k) px.emplace_back(ValueToPixel(sx, c.X[k]), ValueToPixel(sy, c.Y[k]));
    if (c.LineType != 0) {
      // Points of this kind are joined in separate pairs, 0 to 1 and 2 to 3, instead of in one
      // running line.
      if (c.Kind == 4) {
        for (int32_t k = 0; k + 1 < n; k += 2) cover.Line(px[k].first, px[k].second, px[k + 1].first, px[k + 1].second);
      } else {
        for (int32_t k = 1; k < n; ++k) cover.Line(px[k - 1].first, px[k - 1].second, px[k].first, px[k].second);
      }
    }
    if (c.Symbol > 0 && c.Symbol <= 15 && c.SymbolStep > 0) {
      // A square stands in for the marker: size 8 gives r = 6, hence 13 by 13 cells.
      const int32_t r = std::max<int32_t>(c.SymbolSize / 2 + 2, 3);
      for (int32_t k = 0; k < n; k += c.SymbolStep)
        for (int32_t dy = -r; dy <= r; ++dy)
          for (int32_t dx = -r; dx <= r; ++dx) cover.Add(px[k].first + dx, px[k].second + dy, kMarkerWeight);
    }
  }
  cover.Finish();

  std::vector<TBox> others;
  for (std::size_t i = 0; i < plot.TextItems.size(); ++i) {
    // The column's own entries must be left out, or they would collide with the places they are
    // about to leave.
    if (std::find(column.begin(), column.end(), i) != column.end()) continue;
    const TPlotTextItem& t = plot.TextItems[i];
    if (t.Visibility < 0) continue;
    // A stored 999 in Right or Bottom is no usable edge, so the box is then estimated from the
    // text.
    if (t.Rect.Right != 999 && t.Rect.Bottom != 999)
      others.push_back({std::min(t.Rect.Left, t.Rect.Right), std::min(t.Rect.Top, t.Rect.Bottom),
                        std::max(t.Rect.Left, t.Rect.Right), std::max(t.Rect.Top, t.Rect.Bottom)});
    else
      others.push_back(EntryBox(t));
  }
  // Adds up entry by entry instead of over the enclosing block, so the space beside a short entry
  // costs nothing.
  const auto cost = [&](int32_t dx, int32_t dy) {
    int64_t total = 0;
    for (const std::size_t i : column) {
      TBox b = EntryBox(plot.TextItems[i]);
      b.Left += dx, b.Right += dx, b.Top += dy, b.Bottom += dy;
      total += cover.In(b);
      for (const TBox& o : others) total += Meets(o, b) ? kTextWeight : 0;
    }
    return total;
  };
  // The -1 marks a column reaching outside the inner area; any position found then beats staying,
  // whatever it costs.
  const int64_t here = block.Left >= inL && block.Right <= inR && block.Top >= inT && block.Bottom <= inB
                           ? cost(0, 0)
                           : -1;
  if (here == 0) return;

  bool found = false;
  int64_t best = 0;
  int64_t bestDistance = 0;
  int32_t bestDx = 0, bestDy = 0;
  const int32_t step = 4;
  for (int32_t top = inT; top + bh <= inB; top += step)
    for (int32_t left = inL; left + bw <= inR; left += step) {
      const int32_t dx = left - block.Left, dy = top - block.Top;
      const int64_t c = cost(dx, dy);
      const int64_t distance = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
      // Among equally cheap positions the one nearest to the present place wins, which keeps the
      // move small.
      if (!found || c < best || (c == best && distance < bestDistance)) {
        found = true;
        best = c, bestDistance = distance, bestDx = dx, bestDy = dy;
      }
    }
  // Inside the frame only a strictly lower cost justifies a move, so a tie leaves the legend in
  // place.
  if (!found || (here >= 0 && best >= here)) return;
  for (const std::size_t i : column) {
    TPlotTextItem& t = plot.TextItems[i];
    t.Rect = {static_cast<int16_t>(t.Rect.Left + bestDx), static_cast<int16_t>(t.Rect.Top + bestDy), 999, 999};
    // The saved rectangle follows, so that both copies agree on the new place.
    t.SavedRect = t.Rect;
  }
}

}  // namespace kyv
