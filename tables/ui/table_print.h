// Printing a table: column blocks that fit the page width, each with its
// title, column names and units and the row labels, repeated after a page
// break. The table is drawn on a TPrintCanvas: the print job's page
// (TEngineCanvas), or QImage pages for pictures and tests.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

#include "tables/table_edit.h"

namespace kyv {

class TTableForm;

// A page surface with a painter: the printable rectangle in device pixels,
// the device resolution and the page advance. The painter stays the same
// object across pages (its font and pen are set again on each page).
class TPrintCanvas {
 public:
  virtual ~TPrintCanvas() = default;
  virtual QPainter& Painter() = 0;
  virtual QRect PageRect() const = 0;
  virtual int DotsPerInch() const = 0;
  // Starts the next page; false when the device refused.
  virtual bool NewPage() = 0;
  virtual void DrawText(const QRect& rect, int flags, const QString& text) {
    Painter().drawText(rect, flags, text);
  }
  virtual void DrawLine(int x1, int y1, int x2, int y2) { Painter().drawLine(x1, y1, x2, y2); }

  // The lines of a table. On the canvas's own pages they run down PageRect
  // from its top, a new page when a line would pass its bottom.
  virtual void BeginTable() { nextTop_ = PageRect().top(); }
  virtual int LineHeight(int fontLineHeight) const { return fontLineHeight; }
  // The top of the next line of `height`; `broke` tells that a page began
  // before it, so that the block's header must come again.
  virtual int NextLine(int height, bool& broke);
  // The table font as this device needs it.
  virtual QFont Font() const;
  // The user stopped the job (the preview's Cancel or Back).
  virtual bool Stopped() const { return false; }

 private:
  int nextTop_ = 0;
};

// The page of the active print job: its margins, its numbered lines with
// their page header, its page breaks. The painter is the job's canvas.
class TEngineCanvas : public TPrintCanvas {
 public:
  explicit TEngineCanvas(QPainter& painter) : painter_(painter) {}
  QPainter& Painter() override { return painter_; }
  QRect PageRect() const override;
  int DotsPerInch() const override;
  bool NewPage() override;
  void BeginTable() override {}
  int LineHeight(int fontLineHeight) const override;
  int NextLine(int height, bool& broke) override;
  QFont Font() const override;
  bool Stopped() const override;

 private:
  QPainter& painter_;
};

// Letter-size pages drawn on images at a given resolution, with half-inch
// margins.
class TImageCanvas : public TPrintCanvas {
 public:
  explicit TImageCanvas(int dotsPerInch = 300);
  ~TImageCanvas() override;
  QPainter& Painter() override { return painter_; }
  QRect PageRect() const override;
  int DotsPerInch() const override { return dpi_; }
  bool NewPage() override;
  const std::vector<QImage>& Pages();

 private:
  void Start();
  int dpi_;
  std::vector<QImage> pages_;
  QPainter painter_;
};

// What a printed table looks like on a canvas: the label column's width
// and each printed column's width and block.
struct TTablePrintLayout {
  int LabelWidth = 0;
  int CellMargin = 0;
  std::vector<int> Columns;      // column numbers printed
  std::vector<int> Widths;       // their widths
  std::vector<int> BlockStarts;  // indices into Columns where a block begins
};

// The print font of the options (face and size in points).
QFont TablePrintFont();

// Prints one table of a kind (tab 0: the displayed one); with
// `selectionOnly` only the selected rows and columns. Stops between blocks
// when the user asked to cancel.
TTablePrintLayout PrintTable(TPrintCanvas& canvas, int32_t kind, int32_t tab, bool selectionOnly,
                             TTableRect selection);

// The data-cell pop-up's Print Selection: the selected cells of the
// displayed table as a print job of their own.
void PrintSelection1Click(TTableForm& form);
// Runs that job; installed by the main window, which owns the printers.
extern std::function<void(TTableForm& form, TTableRect selection)> PrintSelectionJob;

}  // namespace kyv
