// Adds a finished curve fit to its plot: the fitted curve and the equation as
// a text item.

#include "plots/curve_fit_plot.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/options.h"

namespace kyv {

// Turns a finished fit into things the plot can draw. MakeFittedCurve samples YPredicted at even
// steps over the selected curve's x range and returns the new curve's number, which
// PlaceEquationOnPlot takes as curveNumber to tie the equation to that curve. The equation looks
// for a free place, is measured, and is broken at the places TermStarts finds if it is too wide.
// ContinuesLine later recognises such broken lines by their layout alone, so it depends on how
// they are written here.
int32_t MakeFittedCurve(TMPR& plot, const TPlotCurve& selected, const TCurveFit& fit) {
  TPlotCurve curve = selected;
  // Table kind 1 with fit type 3 gives -2999. The automatic update skips kinds below 1, so the
  // sampled points are not overwritten from a table.
  curve.TableKind = static_cast<int16_t>(selected.TableKind - 1000 * fit.FitType);
  curve.SymbolSize = 6;
  curve.SymbolStep = 1;
  curve.LineType = 1;
  curve.Symbol = 0;
  curve.Color = 2;
  curve.AutoUpdate = 0;
  curve.FirstRow = 1;
  curve.SplineFit = 0;
  curve.ParameterValue = 0;
  curve.TableTab = 0;
  curve.SourceTable = nullptr;
  curve.XErrors.clear();
  curve.YErrors.clear();
  curve.XErrorBars = curve.YErrorBars = 0;
  // The ends start reversed so that the first x replaces both; the selected curve needs at least
  // one point.
  Extended low = 9.99E99L, high = -9.99E99L;
  for (Extended x : selected.X) {
    low = std::min(low, x);
    high = std::max(high, x);
  }
  curve.X.assign(kFittedCurvePoints, 0);
  curve.Y.assign(kFittedCurvePoints, 0);
  for (int32_t i = 0; i < kFittedCurvePoints; ++i) {
    Extended x = low + (static_cast<Extended>(i) / (kFittedCurvePoints - 1)) * (high - low);
    // A log axis cannot show zero or less. x is replaced before y is computed, so the pair still
    // lies on the fitted function.
    if (curve.XLog && x <= 0) x = 0.1L;
    Extended y = YPredicted(fit, x);
    if (curve.YLog && y <= 0) y = 0.1L;
    curve.X[i] = x;
    curve.Y[i] = y;
  }
  curve.LastRow = kFittedCurvePoints;
  // selected may lie in plot.Curves, and growing the vector can move it, so it must not be read
  // from here on.
  plot.Curves.push_back(std::move(curve));
  const int32_t number = static_cast<int32_t>(plot.Curves.size());
  plot.Curves.back().CurveNumber = static_cast<int16_t>(number);
  return number;
}

namespace {

// Where a line of the equation may end: before a "+" or "-" that starts a
// term, outside brackets and formatting marks, never in an exponent.
std::vector<std::size_t> TermStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  int32_t depth = 0;
  bool mark = false;
  bool equals = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      // A backslash opens a mark when "u" or "d" follows, and the next one closes it; signs inside
      // a raised power are thus passed over.
      mark = !mark && i + 1 < text.size() && (text[i + 1] == 'u' || text[i + 1] == 'd');
      continue;
    }
    if (mark) continue;
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == '=') equals = true;
    if ((c != '+' && c != '-') || depth != 0 || !equals) continue;
    std::size_t k = i;
    while (k > 0 && text[k - 1] == ' ') --k;
    if (k == 0) continue;
    const char before = text[k - 1];
    // The product's dot is U+00B7: its last byte alone ends other letters too.
    const bool afterDot = k >= 2 && std::string_view(text).substr(k - 2, 2) == "\u00B7";
    // After one of these the sign belongs to a value, not to a new term: "2E-5" stays whole
    // because a digit stands before its E.
    if (before == '=' || before == '(' || before == '*' || before == '/' || before == '^' ||
        afterDot || before == '+' || before == '-' ||
        ((before == 'E' || before == 'e') && k >= 2 &&
         std::isdigit(static_cast<unsigned char>(text[k - 2]))))
      continue;
    starts.push_back(k);
  }
  return starts;
}

// Whether text item i is a further line of the equation above it.
bool ContinuesLine(const TMPR& plot, std::size_t i) {
  if (i == 0) return false;
  const TPlotTextItem& t = plot.TextItems[i];
  const TPlotTextItem& before = plot.TextItems[i - 1];
  return t.LegendCurve == 0 && t.Opaque && before.Opaque && t.Rect.Left == before.Rect.Left &&
         t.Rect.Top > before.Rect.Top && t.FontSize == before.FontSize && t.FontIndex == before.FontIndex;
}

}  // namespace

void PlaceEquationOnPlot(TMPR& plot, const std::string& equation, int32_t curveNumber) {
  const int16_t left = static_cast<int16_t>(plot.Frame.Left + 30);
  int16_t top = static_cast<int16_t>(plot.Frame.Top + 12);
  for (bool taken = true; taken;) {
    taken = false;
    for (std::size_t i = 0; i < plot.TextItems.size(); ++i) {
      const TPlotTextItem& t = plot.TextItems[i];
      if (t.Rect.Left != left) continue;
      // The lines of a broken equation hold the room between them.
      const int32_t room = ContinuesLine(plot, i) ? t.Rect.Top - plot.TextItems[i - 1].Rect.Top : 1;
      // Each move by 12 calls for another pass, since items already checked may now be in the way.
      // With equation lines at 100 and 124 the second holds 24 pixels, so a start at 100 moves on
      // to 148.
      if (std::abs(t.Rect.Top - top) < room) {
        top = static_cast<int16_t>(top + 12);
        taken = true;
      }
    }
  }
  TPlotTextItem item;
  item.Text = equation;
  item.Orientation = 0;
  item.Color = 0;
  item.FontStyle = 0;
  item.Opaque = 1;
  item.FontIndex = Options.PlotTextFont[0];
  item.FontSize = static_cast<int16_t>(Options.PlotTextSize[0] - 1);
  item.Rect = {left, top, 999, 999};
  item.LegendCurve = static_cast<int16_t>(curveNumber);

  std::vector<std::string> lines{equation};
  int32_t lineStep = 12;
  const int32_t room = std::max<int32_t>(plot.Frame.Right, plot.Frame.Left) - 4 - left;
  if (room > 0) {
    const auto width = [&](const std::string& text) {
      TPlotTextItem probe = item;
      probe.Text = text;
      int32_t w = 0, h = 0;
      PlotTextSize(probe, w, h);
      // Measuring also sets the line distance, rounded up to the placing step of 12: a height of 9
      // keeps 12, a height of 10 gives 24.
      lineStep = std::max<int32_t>(lineStep, 12 * ((h + 3 + 11) / 12));
      return w;
    };
    if (width(equation) > room) {
      // Each line takes as many whole terms as fit; a term wider than the
      // frame keeps a line of its own.
      lines.clear();
      const std::vector<std::size_t> starts = TermStarts(equation);
      std::size_t from = 0;
      while (from < equation.size()) {
        std::size_t end = equation.size();
        if (width(equation.substr(from)) > room) {
          std::size_t fit = 0;
          // Takes the last start that still fits. If none does, the next start ends the line, and
          // without one the rest of the equation stays together.
          for (const std::size_t s : starts)
            if (s > from && width(equation.substr(from, s - from)) <= room) fit = s;
          if (fit == 0)
            for (const std::size_t s : starts)
              if (s > from) {
                fit = s;
                break;
              }
          if (fit != 0) end = fit;
        }
        std::string line = equation.substr(from, end - from);
        if (!lines.empty()) line.erase(0, line.find_first_not_of(' '));
        lines.push_back(line);
        from = end;
      }
    }
  }
  for (std::size_t k = 0; k < lines.size(); ++k) {
    TPlotTextItem line = item;
    line.Text = lines[k];
    if (k > 0) {
      // Only the first line stays tied to the curve; the 0 is also what ContinuesLine looks for.
      line.LegendCurve = 0;
      line.Rect.Top = static_cast<int16_t>(top + k * lineStep);
    }
    plot.TextItems.push_back(std::move(line));
  }
}

}  // namespace kyv
