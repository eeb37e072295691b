// Prints a table in column blocks that fit the page, on the print job's page
// or on pictures, for the Print dialog and macros.

#include "tables/ui/table_print.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/options.h"
#include "core/text_letters.h"
#include "platform/qt/display_helpers.h"
#include "platform/qt/qt_text.h"
#include "printing/print_engine.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"
#include "tables/ui/table_window.h"

namespace kyv {

// ---- Canvases --------------------------------------------------------------------

TImageCanvas::TImageCanvas(int dotsPerInch) : dpi_(dotsPerInch) { Start(); }

// Painting has to end while the page image it draws on still exists.
TImageCanvas::~TImageCanvas() {
  if (painter_.isActive()) painter_.end();
}

// The painter is ended before the vector grows, because push_back may move the images it points
// into. A page is 8.5 by 11 inches: at 300 dots per inch, 2550 by 3300 pixels.
void TImageCanvas::Start() {
  if (painter_.isActive()) painter_.end();
  QImage page(dpi_ * 17 / 2, dpi_ * 11, QImage::Format_RGB32);
  // Qt wants dots per metre, so the resolution is divided by the metres in an inch and rounded:
  // 300 gives 11811.
  const int dotsPerMeter = static_cast<int>(dpi_ / 0.0254 + 0.5);
  page.setDotsPerMeterX(dotsPerMeter);
  page.setDotsPerMeterY(dotsPerMeter);
  page.fill(Qt::white);
  pages_.push_back(page);
  // Painting begins on the copy inside the vector. QImage shares its pixels until one copy is
  // written to, so drawing on the local page would never reach pages_.
  painter_.begin(&pages_.back());
}

// Half an inch is left free on each side: at 300 dots per inch the rectangle starts at (150, 150)
// and measures 2250 by 3000.
QRect TImageCanvas::PageRect() const {
  return QRect(dpi_ / 2, dpi_ / 2, dpi_ * 15 / 2, dpi_ * 10);
}

bool TImageCanvas::NewPage() {
  Start();
  return true;
}

// Ends the painter so that the images can be read. Drawing more after this needs NewPage, which
// opens the painter on a fresh page.
const std::vector<QImage>& TImageCanvas::Pages() {
  if (painter_.isActive()) painter_.end();
  return pages_;
}

// Hands out the next line's top and moves on by its height. With a page from 150 to 3149 and lines
// of 100, the line at 3050 just fits and the next one breaks. The second test keeps a line taller
// than the page from starting new pages for ever: at the top it is placed anyway.
int TPrintCanvas::NextLine(int height, bool& broke) {
  broke = false;
  if (nextTop_ + height > PageRect().bottom() + 1 && nextTop_ > PageRect().top()) {
    NewPage();
    nextTop_ = PageRect().top();
    broke = true;
  }
  const int top = nextTop_;
  nextTop_ += height;
  return top;
}

QFont TPrintCanvas::Font() const { return TablePrintFont(); }

// The width is what the margins leave, and both sizes are held to at least 1 so that a job not yet
// measured cannot give an empty or negative rectangle.
QRect TEngineCanvas::PageRect() const {
  const TPrintState& s = PrintState;
  return QRect(s.LeftMargin, 0, std::max(1, s.PageWidth - s.LeftMargin - s.RightMargin),
               std::max(1, s.PageHeight));
}

int TEngineCanvas::DotsPerInch() const { return PrintState.PrintDPIX; }

bool TEngineCanvas::NewPage() {
  NewPrintPage();
  return true;
}

// The job's own line height wins over the font's, so that the table's lines fall on the job's
// numbered lines.
int TEngineCanvas::LineHeight(int fontLineHeight) const {
  return PrintState.PrintLineHeight > 0 ? PrintState.PrintLineHeight : fontLineHeight;
}

// The height asked for is ignored: the job moves by whole lines of its own.
int TEngineCanvas::NextLine(int, bool& broke) {
  // A page break starts the count anew under the page header, so a line
  // number that does not grow means a new page.
  const int32_t before = PrintState.PrintLine;
  AdvancePrintLine(1);
  broke = PrintState.PrintLine <= before;
  return PrintState.PrintLine * PrintState.PrintLineHeight;
}

QFont TEngineCanvas::Font() const {
  // Sized in the job's pixels: the preview's page image has no resolution
  // of its own, and must look as the paper does.
  QFont font = TablePrintFont();
  // 600 dots per inch serves when the job has no resolution set.
  const int dpi = PrintState.PrintDPIY > 0 ? PrintState.PrintDPIY : 600;
  // A point is 1/72 inch, so 8 points at 600 dots per inch come to 66.7, rounded to 67 pixels.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pointSizeF() * dpi / 72.0))));
  return font;
}

bool TEngineCanvas::Stopped() const { return PrintState.PreviewAction > 1; }

// ---- Fonts -----------------------------------------------------------------------

QFont TablePrintFont() {
  static const char* const kFaces[] = {"Arial",       "Arial",           "Times New Roman",
                                       "Courier New", "Symbol",          "MS Sans Serif",
                                       "Century SchoolBook", "Bookman Old Style"};
  // An index outside 1 to 7 falls back to the first face.
  const int index = Options.PrinterFontIndex;
  QFont font(index >= 1 && index <= 7 ? kFaces[index] : kFaces[0]);
  static const int kSizes[] = {10, 9, 10, 11, 12, 14, 16};
  const int sizeIndex = Options.PrinterFontSizeIndex;
  const int points = sizeIndex >= 0 && sizeIndex <= 6 ? kSizes[sizeIndex] : 10;
  // The table prints two points smaller than the chosen size: index 2 means 10 and gives 8, as
  // does an index out of range.
  font.setPointSize(points - 2);
  return font;
}

// ---- Printing --------------------------------------------------------------------

namespace {

struct TPrintStyle {
  bool Bold = false;
  bool Italic = false;
};

// The entered and computed styles of the options: bit 0 bold, bit 1 italic.
TPrintStyle StyleOf(int16_t bits) { return {(bits & 1) != 0, (bits & 2) != 0}; }

QString Clip60(const std::string& text) { return ToQString(CutToCharacters(text, 60)); }

// A column name as the formatted-names option shows it: an array element's
// index as a subscript, "_" and "^" as sub- and superscripts.
std::vector<TDisplayRun> NameRuns(std::string name) {
  // "X[3]" loses its closing bracket and has the opening one turned into "_", which gives "X_3"
  // and so a subscript 3.
  if (!name.empty() && name.back() == ']') {
    name.pop_back();
    const std::size_t open = name.find('[');
    if (open != std::string::npos) name[open] = '_';
  }
  return NameDisplayRuns(name);
}

// Printing reads the displayed table through the shared Tables state, so another tab is printed by
// swapping that state for the lifetime of this object. The destructor puts it back on whichever
// return PrintTable takes.
class TTableSwitch {
 public:
  // Makes entry `tab` the kind's displayed table while it prints.
  TTableSwitch(int32_t kind, int32_t tab) : kind_(kind) {
    TTableDisplay& d = Tables.Display(kind);
    // Tab 0, the tab already shown and the kinds without a list of tables need no swap. target_
    // then stays null, which also tells the destructor to leave everything alone.
    if (tab < 1 || tab == d.CurrentTab || (kind != tkParametric && kind != tkLookup)) return;
    for (const auto& e : Tables.List(static_cast<TTableKind>(kind)))
      if (e->TabNumber == tab) target_ = e.get();
    // No table carries that tab number, so the displayed one is printed.
    if (!target_) return;
    MultipleTableRefresh(kind);
    saved_ = d.Shown;
    savedTab_ = d.CurrentTab;
    savedRows_ = Tables.TableRows[kind];
    savedCols_ = Tables.TableCols[kind];
    savedVars_ = Tables.ParametricVariables;
    d.Shown = target_;
    d.CurrentTab = tab;
    // The row and column counts are kept apart from the table and must be changed with it, or the
    // print would use the old table's size on the new one.
    Tables.TableRows[kind] = target_->RowCount;
    Tables.TableCols[kind] = target_->ColCount;
    if (kind == tkParametric) {
      // The variable list has one entry per column in column order, so it is built anew from the
      // target's columns.
      Tables.ParametricVariables.clear();
      for (const auto& c : target_->Columns)
        Tables.ParametricVariables.push_back(static_cast<int16_t>(c->Variable));
    }
  }
  ~TTableSwitch() {
    if (!target_) return;
    TTableDisplay& d = Tables.Display(kind_);
    d.Shown = saved_;
    d.CurrentTab = savedTab_;
    Tables.TableRows[kind_] = savedRows_;
    Tables.TableCols[kind_] = savedCols_;
    Tables.ParametricVariables = savedVars_;
  }

 private:
  int32_t kind_;
  // Borrowed from the list of tables, which owns the entry; not null exactly when the state was
  // swapped.
  TTableEntry* target_ = nullptr;
  TTableEntry* saved_ = nullptr;
  int32_t savedTab_ = 0, savedRows_ = 0, savedCols_ = 0;
  std::vector<int16_t> savedVars_;
};

}  // namespace

// Works in two passes: it first reads and measures the text of all columns to be printed, then
// packs the columns into blocks that fit the page and draws each block with all its rows before
// the next. An empty table or selection returns an empty layout with nothing drawn.
TTablePrintLayout PrintTable(TPrintCanvas& canvas, int32_t kind, int32_t tab, bool selectionOnly,
                             TTableRect sel) {
  TTablePrintLayout layout;
  // Must come before the display is read below, and must live until the return, since the rows are
  // drawn from the swapped state.
  TTableSwitch shown(kind, tab);
  TTableDisplay& d = Tables.Display(kind);
  if (!d.Exists || !d.Shown) return layout;
  TTableEntry& table = *d.Shown;
  const int32_t rows = std::max(Tables.TableRows[kind], 0);
  // Sum rows are numbered on from the data rows: with 10 runs the sum is row 11.
  const int32_t sumRows = kind == tkParametric ? d.SumRows : 0;
  // The smaller of the two counts is used, because the column numbers index table.Columns below.
  const int32_t cols = std::min(std::max(Tables.TableCols[kind], 0),
                                static_cast<int32_t>(table.Columns.size()));
  int32_t left = 1, right = cols, top = 1, bottom = rows + sumRows;
  if (selectionOnly) {
    // A selection is cut to the table. A cleared one, with top and bottom at -1, becomes 1 to -1
    // and ends at the next test.
    left = std::max(sel.Left, 1);
    right = std::min(sel.Right, cols);
    top = std::max(sel.Top, 1);
    bottom = std::min(sel.Bottom, rows + sumRows);
  }
  if (right < left || bottom < top) return layout;

  QPainter& p = canvas.Painter();
  const QFont plain = canvas.Font();
  QFont bold = plain;
  bold.setBold(true);
  QFont title = bold;
  title.setUnderline(true);
  p.setFont(plain);
  // Measured for the painter's own device, so the widths are in the same pixels as the page
  // rectangle.
  const QFontMetrics fm(plain, p.device());
  const QFontMetrics fmBold(bold, p.device());
  const int margin = 4 * fm.averageCharWidth();
  // Half line heights are counted to stay in whole numbers: option 1 gives 3/2, option 2 gives 4/2
  // and the rest 2/2, so a 40 pixel font has lines of 60, 80 or 40.
  const int lineHeight = canvas.LineHeight(fm.height() * (Options.PrintLineSpacing == 1   ? 3
                                                          : Options.PrintLineSpacing == 2 ? 4
                                                                                          : 2) / 2);
  layout.CellMargin = margin;
  const char* prefix = kind == tkParametric ? "Run " : kind == tkArrays ? " " : "Row ";
  const int digits = rows < 10 ? 1 : rows < 100 ? 2 : rows < 1000 ? 3 : 4;
  // The label column is measured with "Run " for all kinds and a "9" per digit of the row count:
  // 250 rows reserve three digits.
  layout.LabelWidth = fm.horizontalAdvance("Run ") + digits * fm.horizontalAdvance("9") + 2 * margin;

  // Names, units and the cell texts of every printed column.
  const bool formatted = Options.ShowSubscripts != 0;
  // These lists and layout.Widths share one index, the column's place among the printed ones: with
  // left at 3, entry 0 belongs to column 3.
  std::vector<QString> names, units;
  std::vector<std::vector<TDisplayRun>> nameRuns;
  std::vector<std::vector<QString>> texts;
  bool anyUnits = false;
  for (int32_t c = left; c <= right; ++c) {
    const TTableColumn& column = *table.Columns[c - 1];
    std::string name, unit;
    ColumnHeaderInfo(kind, column, name, unit);
    names.push_back(ToQString(name));
    units.push_back(ToQString(unit));
    anyUnits |= !unit.empty();
    // An empty entry is added when names are plain, which keeps the list in step with the others.
    nameRuns.push_back(formatted ? NameRuns(name) : std::vector<TDisplayRun>{});
    std::vector<QString> cells;
    const int nameWidth =
        formatted ? static_cast<int>(std::ceil(DisplayNameWidth(bold, nameRuns.back(), p.device())))
                  : fmBold.horizontalAdvance(names.back());
    int width = std::max(nameWidth, fm.horizontalAdvance(units.back()));
    for (int32_t r = top; r <= bottom; ++r) {
      std::string text;
      uint8_t entered = 0;
      GetMyCell(kind, 0, r, kWantEither, entered, 255, text, c);
      // The blank at the end holds the text off the right edge. An empty cell stays empty and is
      // skipped when drawing.
      cells.push_back(text.empty() ? QString() : Clip60(text + " "));
      // The sum row is drawn bold, so it is measured bold.
      width = std::max(width, (r > rows ? fmBold : fm).horizontalAdvance(cells.back()));
    }
    texts.push_back(std::move(cells));
    layout.Columns.push_back(c);
    layout.Widths.push_back(width);
  }

  const QRect page = canvas.PageRect();
  const int available = page.width() - layout.LabelWidth;
  std::string caption;
  switch (kind) {
    case tkParametric: caption = "Parametric Table"; break;
    case tkLookup: caption = "Lookup Table"; break;
    case tkArrays: caption = "Arrays Table"; break;
    default: caption = "Integral Table"; break;
  }
  if ((kind == tkParametric || kind == tkLookup) && !table.Name.empty())
    caption += ": " + table.Name;

  const TPrintStyle enteredStyle = StyleOf(Options.PrintEnteredTableStyle);
  const TPrintStyle computedStyle = StyleOf(Options.PrintCalculatedTableStyle);
  // From here on lines are taken in order from the canvas, and each NextLine call uses one up.
  canvas.BeginTable();
  bool broke = false;
  int y = canvas.NextLine(lineHeight, broke);
  const int count = static_cast<int>(layout.Columns.size());
  int first = 0;
  while (first < count) {
    // A block takes at least one column, even one too wide for the page, or the loop would never
    // move on. With 1000 pixels free, a margin of 40 and columns of 300, two columns use 680 and a
    // third would need 1020, so the block ends at two.
    int last = first;
    int used = layout.Widths[first] + margin;
    while (last + 1 < count && used + layout.Widths[last + 1] + margin <= available) {
      ++last;
      used += layout.Widths[last] + margin;
    }
    layout.BlockStarts.push_back(first);
    const int blockRight = page.left() + layout.LabelWidth + used;
    // The right edge of column i, found by adding up the block's columns from its first one. A
    // cell's rectangle reaches from there back over its width and margin.
    auto columnRight = [&](int i) {
      int x = page.left() + layout.LabelWidth;
      for (int k = first; k <= i; ++k) x += layout.Widths[k] + margin;
      return x;
    };
    // Starts on line y and leaves y on the line under the header.
    auto header = [&] {
      p.setFont(title);
      canvas.DrawText(QRect(page.left(), y, page.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      ToQString(caption));
      y = canvas.NextLine(lineHeight, broke);
      p.setFont(bold);
      for (int i = first; i <= last; ++i) {
        if (formatted) {
          // Formatted names are made of runs and have no alignment of their own, so they start at
          // the right edge less their measured width.
          const qreal w = DisplayNameWidth(bold, nameRuns[i], p.device());
          DrawDisplayName(p, QPointF(columnRight(i) - w, y + (lineHeight + fmBold.ascent()) / 2 - 1),
                          nameRuns[i]);
          continue;
        }
        canvas.DrawText(QRect(columnRight(i) - layout.Widths[i] - margin, y,
                              layout.Widths[i] + margin, lineHeight),
                        Qt::AlignRight | Qt::AlignVCenter, names[i]);
      }
      // All blocks get a units line as soon as one printed column has units, so that the blocks
      // look alike.
      if (anyUnits) {
        y = canvas.NextLine(lineHeight, broke);
        p.setFont(plain);
        for (int i = first; i <= last; ++i)
          canvas.DrawText(QRect(columnRight(i) - layout.Widths[i] - margin, y,
                                layout.Widths[i] + margin, lineHeight),
                          Qt::AlignRight | Qt::AlignVCenter, units[i]);
      }
      canvas.DrawLine(page.left(), y + lineHeight, blockRight, y + lineHeight);
    };
    header();
    for (int32_t r = top; r <= bottom && !canvas.Stopped(); ++r) {
      y = canvas.NextLine(lineHeight, broke);
      // The line just handed out stands at the top of the new page and becomes the caption's line,
      // so the row itself needs another one under the header.
      if (broke) {
        header();
        y = canvas.NextLine(lineHeight, broke);
      }
      const bool sumRow = r > rows;
      p.setFont(sumRow ? bold : plain);
      // Array rows are labelled with the array index: with a lowest index of 0, row 1 reads 0.
      const QString label = sumRow ? QString("Sum")
                            : kind == tkArrays
                                ? QString(prefix) + QString::number(r + Tables.LowestArrayIndex - 1)
                                : QString(prefix) + QString::number(r);
      canvas.DrawText(QRect(page.left(), y, layout.LabelWidth - margin, lineHeight),
                      Qt::AlignLeft | Qt::AlignVCenter, label);
      for (int i = first; i <= last; ++i) {
        // The texts start at the first printed row, which need not be row 1.
        const QString& text = texts[i][r - top];
        if (text.isEmpty()) continue;
        QFont f = plain;
        if (sumRow) {
          f = bold;
        } else if (kind == tkParametric) {
          const TTableColumn& column = *table.Columns[layout.Columns[i] - 1];
          const bool entered = column.Entered[r - 1] != 0;
          const TPrintStyle s = entered ? enteredStyle : computedStyle;
          f.setBold(s.Bold);
          f.setItalic(s.Italic);
          // Colours 8 and 9 are the ones DrawCell uses on the screen for entered and computed
          // values.
          if (Options.PrintInColor)
            p.setPen(ColorIndexToColor(Options.SyntaxColorTable[entered ? 8 : 9]));
        }
        p.setFont(f);
        canvas.DrawText(QRect(columnRight(i) - layout.Widths[i] - margin, y,
                              layout.Widths[i] + margin, lineHeight),
                        Qt::AlignRight | Qt::AlignVCenter, text);
        // The pen goes back to black so that a cell's colour does not run on into the rules and
        // the next label.
        p.setPen(Qt::black);
      }
      canvas.DrawLine(page.left() + layout.LabelWidth - margin / 2, y,
                      page.left() + layout.LabelWidth - margin / 2, y + lineHeight);
      // The border flag draws a line under its row. The row list can be shorter than the table,
      // and a sum row may lie past its end.
      if (r - 1 < table.RowInfoCount() && table.RowInfo[r - 1].Border)
        canvas.DrawLine(page.left(), y + lineHeight, blockRight, y + lineHeight);
    }
    first = last + 1;
    // A cancel is looked for between blocks, while a stopped preview is also noticed between rows.
    CheckUserBreak();
    if (Err.CancelRequested || canvas.Stopped()) break;
    if (first < count) {
      // A blank line between blocks.
      canvas.NextLine(lineHeight, broke);
      // The first call above uses up the blank line; this one takes the line on which the next
      // block's caption starts. A page break at either needs no care, as the header comes next
      // anyway.
      y = canvas.NextLine(lineHeight, broke);
    }
  }
  // The painter belongs to the canvas and is used on after the table, so its font and pen are left
  // plain and black.
  p.setFont(plain);
  p.setPen(Qt::black);
  return layout;
}

// Empty until the owner of the printers sets it; the command then does nothing.
std::function<void(TTableForm& form, TTableRect selection)> PrintSelectionJob;

// The open entry is committed first so that the print holds what was typed, and a refused entry
// stops the print.
void PrintSelection1Click(TTableForm& form) {
  if (!form.CommitEdit() || !PrintSelectionJob) return;
  const QRect& s = form.Selection;
  PrintSelectionJob(form, {s.left(), s.top(), s.right(), s.bottom()});
}

}  // namespace kyv
