// Automatic plot data: curves re-read from their table columns when a plot is
// shown, and axes marked for rescale given a new round scale.

#include "plots/hot_wire.h"

#include <algorithm>
#include <vector>

#include "core/app_state.h"
#include "model/program_units.h"
#include "plots/plot_lines.h"
#include "plots/plot_scale.h"
#include "plots/property_plot_assembly.h"
#include "tables/table_model.h"

namespace kyv {

void (*ClearPlotUndo)() = nullptr;
void (*MakePlotUndo)(uint8_t) = nullptr;

namespace {

const TTableColumn* ColumnByVariable(const TTableEntry& table, int32_t id) {
  for (const auto& c : table.Columns)
    if (c->Variable == id) return c.get();
  return nullptr;
}

struct TAxisAccumulator {
  Extended Min = EmptyValue;
  Extended Max = -EmptyValue;
  bool HasData = false;
  TPlotCurve* First = nullptr;

  void Widen(Extended v) {
    if (v < Min) Min = v;
    if (v > Max) Max = v;
    HasData = true;
  }
};

void Rescale(TPlotCurve& c, bool xAxis, Extended min, Extended max) {
  Extended& cMin = xAxis ? c.XMin : c.YMin;
  Extended& cMax = xAxis ? c.XMax : c.YMax;
  int16_t& count = xAxis ? c.XIntervals : c.YIntervals;
  const bool log = (xAxis ? c.XLog : c.YLog) != 0;
  cMin = min, cMax = max;
  int32_t n = count;
  RescaleRange(cMin, cMax, n, log);
  count = static_cast<int16_t>(n);
  uint8_t& format = xAxis ? c.XFormat : c.YFormat;
  if (log) {
    format = 0;
    (xAxis ? c.XDigits : c.YDigits) = 0;
  } else {
    format = 3;
    (xAxis ? c.XInterval : c.YInterval) = (cMax - cMin) / n;
  }
}

}  // namespace

Extended HotWireValue(const TTableColumn& column, int32_t page, int32_t row) {
  const std::vector<Extended>& values =
      page >= 0 && page < static_cast<int32_t>(column.PageValues.size()) ? column.PageValues[page]
                                                                          : column.Values;
  if (row < 1 || row > static_cast<int32_t>(values.size())) return EmptyValue;
  return values[row - 1];
}

bool FindHotWireSource(TPlotCurve& curve, THotWireSource& s) {
  s = THotWireSource{};
  const int32_t kind = curve.TableKind;
  if (kind < tkParametric || kind > tkIntegral) return false;
  TTableDisplay& d = Tables.Display(kind);
  const TTableEntry* table = nullptr;
  if (kind == tkParametric || kind == tkLookup) {
    auto& list = Tables.List(static_cast<TTableKind>(kind));
    if (list.empty() || !curve.SourceTable) return false;
    const auto it = std::find_if(list.begin(), list.end(), [&](const TableEntryPtr& e) {
      return e.get() == curve.SourceTable;
    });
    if (it == list.end()) {
      curve.SourceTable = nullptr;
      return false;
    }
    curve.TableTab = static_cast<int32_t>(it - list.begin()) + 1;
    table = it->get();
    s.Rows = table->RowCount;
  } else {
    if (!d.Exists || !d.Shown) return false;
    table = d.Shown;
    s.Rows = Tables.TableRows[kind];
    // An Integral curve reads its own run's page whatever tab the window shows.
    if (kind == tkIntegral && curve.TableTab >= 1) s.Page = curve.TableTab - 1;
  }
  if (!d.Exists) return false;
  s.X = ColumnByVariable(*table, curve.XColumn);
  s.Y = ColumnByVariable(*table, curve.YColumn);
  return s.X && s.Y;
}

namespace {

// What a rescale writes of each curve.
struct TAxisScales {
  Extended XMin, XMax, XInterval, YMin, YMax, YInterval;
  int16_t XIntervals, YIntervals, XDigits, YDigits, XZeroLine, YZeroLine;
  uint8_t XLog, YLog, XFormat, YFormat;
  bool operator==(const TAxisScales&) const = default;
};

std::vector<TAxisScales> ScalesOf(const TMPR& plot) {
  std::vector<TAxisScales> scales;
  scales.reserve(plot.Curves.size());
  for (const TPlotCurve& c : plot.Curves)
    scales.push_back({c.XMin, c.XMax, c.XInterval, c.YMin, c.YMax, c.YInterval, c.XIntervals,
                      c.YIntervals, c.XDigits, c.YDigits, c.XZeroLine, c.YZeroLine, c.XLog, c.YLog,
                      c.XFormat, c.YFormat});
  return scales;
}

bool UpdateHotWireCurves(TMPR& plot) {
  const auto& rescale = plot.Descriptor.AutoRescale;
  const bool anyRescale = rescale[1] || rescale[2] || rescale[3];
  const bool anyUpdate = std::any_of(plot.Curves.begin(), plot.Curves.end(),
                                     [](const TPlotCurve& c) { return c.AutoUpdate != 0; });
  if (!anyRescale && !anyUpdate) return false;

  bool changed = false;
  TAxisAccumulator axes[4];
  for (TPlotCurve& c : plot.Curves) {
    if (c.X.empty()) continue;
    if (!axes[1].First) axes[1].First = &c;
    if (c.YAxis != 2 && !axes[2].First) axes[2].First = &c;
    if (c.YAxis == 2 && !axes[3].First) axes[3].First = &c;
    if (c.TableKind < 1) continue;
    THotWireSource s;
    if (!FindHotWireSource(c, s)) continue;

    // The curve remembers the table's row count in its last row, so a table
    // with empty cells is not rebuilt on every pass.
    if (c.AllRows && s.Rows > 0 && c.LastRow != s.Rows) {
      std::vector<Extended> x, y;
      x.reserve(s.Rows), y.reserve(s.Rows);
      for (int32_t r = 1; r <= s.Rows && static_cast<int32_t>(x.size()) < kMaxCurvePoints; ++r) {
        const Extended xv = HotWireValue(*s.X, s.Page, r), yv = HotWireValue(*s.Y, s.Page, r);
        if (xv == EmptyValue || yv == EmptyValue) continue;
        x.push_back(xv), y.push_back(yv);
      }
      if (x.size() < 2) return changed;
      c.X = std::move(x);
      c.Y = std::move(y);
      c.FirstRow = 1;
      c.LastRow = static_cast<int16_t>(std::min(s.Rows, kMaxCurvePoints));
      if (!c.XErrors.empty()) c.XErrors.assign(c.X.size(), 0);
      if (!c.YErrors.empty()) c.YErrors.assign(c.Y.size(), 0);
      return true;
    }
    if (s.Rows < c.LastRow) continue;
    // The rows of the curve whose two cells hold values, in row order.
    std::vector<int32_t> rows;
    for (int32_t r = std::max<int32_t>(c.FirstRow, 1); r <= c.LastRow; ++r)
      if (HotWireValue(*s.X, s.Page, r) != EmptyValue && HotWireValue(*s.Y, s.Page, r) != EmptyValue)
        rows.push_back(r);
    // Contour and band curves hold an interpolation grid, not row pairs: the
    // table is never read into them, whatever their update flag says.
    const bool update = c.AutoUpdate && c.Kind < 4;
    // An updated curve shows exactly the filled rows: a row emptied since the
    // last pass drops its point instead of leaving the old last points behind,
    // and a row filled since gains one. With no filled row at all the curve
    // keeps what it showed, as a curve without points could not be re-read.
    if (update && !rows.empty() && static_cast<int32_t>(rows.size()) != c.PointCount()) {
      const std::size_t n = rows.size();
      c.X.resize(n), c.Y.resize(n);
      if (!c.XErrors.empty()) c.XErrors.resize(n, 0);
      if (!c.YErrors.empty()) c.YErrors.resize(n, 0);
      changed = true;
    }
    const int32_t points = std::min(c.PointCount(), static_cast<int32_t>(rows.size()));
    TAxisAccumulator& yAxis = axes[c.YAxis == 2 ? 3 : 2];
    for (int32_t k = 0; k < points; ++k) {
      const int32_t r = rows[k];
      const Extended xv = HotWireValue(*s.X, s.Page, r), yv = HotWireValue(*s.Y, s.Page, r);
      if (update) {
        if (c.X[k] != xv || c.Y[k] != yv) changed = true;
        c.X[k] = xv, c.Y[k] = yv;
        if (c.TableKind == tkParametric) {
          if (c.XErrorBars && static_cast<int32_t>(c.XErrors.size()) > k) {
            if (MainVariable(s.X->Variable)) c.XErrors[k] = ErrorValueOf(*s.X, r, xv);
            else c.XErrorBars = 0;
          }
          if (c.YErrorBars && static_cast<int32_t>(c.YErrors.size()) > k) {
            if (MainVariable(s.Y->Variable)) c.YErrors[k] = ErrorValueOf(*s.Y, r, yv);
            else c.YErrorBars = 0;
          }
        }
      }
      axes[1].Widen(c.X[k]);
      yAxis.Widen(c.Y[k]);
    }
  }

  // A rescale that gives the scales they already have changes nothing: the
  // model stays saved (a model only opened asks nothing when replaced) and
  // the plot window keeps its undo.
  const std::vector<TAxisScales> before = ScalesOf(plot);
  bool rescaled = false;
  for (int32_t i = 1; i <= 3; ++i) {
    TAxisAccumulator& a = axes[i];
    if (!rescale[i] || !a.HasData || !a.First) continue;
    TPlotCurve& first = *a.First;
    Rescale(first, i == 1, a.Min, a.Max);
    if (i == 1) {
      for (TPlotCurve& c : plot.Curves) {
        if (&c == &first || c.XAxis != 1) continue;
        c.XMin = first.XMin, c.XMax = first.XMax, c.XLog = first.XLog;
        c.XZeroLine = first.XZeroLine;
      }
    } else {
      const int16_t side = i == 3 ? 2 : first.YAxis;
      for (TPlotCurve& c : plot.Curves) {
        if (&c == &first || c.YAxis != side) continue;
        c.YMin = first.YMin, c.YMax = first.YMax, c.YLog = first.YLog;
        c.YZeroLine = first.YZeroLine, c.YIntervals = first.YIntervals;
      }
    }
    rescaled = true;
  }
  if (rescaled && ScalesOf(plot) != before) {
    AppState.ModelSaved = false;
    changed = true;
  }
  return changed;
}

}  // namespace

bool CheckHotWire(TMPR& plot) {
  const bool changed = UpdateHotWireCurves(plot);
  // Curves that moved over a property plot: its isoline labels move off them.
  if (changed) RespreadIsolineLabels(plot);
  return changed;
}

}  // namespace kyv
