// The Formatted Equations window: the model typeset as a page of
// mathematics, with selection, dragging, the jump to an equation's text,
// copying as a picture and printing.
#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/qt/gform.h"
#include "results/format_list.h"

class QMdiArea;
class QPainter;

namespace kyv {

class TFormattedForm;

class TFormattedView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TFormattedView(TFormattedForm* form);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TFormattedForm* form_;
};

// Where a print of the window goes: the page's geometry in printer dots.
struct TFormatPrintPage {
  int32_t DpiX = 600;
  int32_t DpiY = 600;
  int32_t ScreenDpi = 96;
  int32_t LeftMargin = 0;
  int32_t RightMargin = 0;
  int32_t PageWidth = 0;
  int32_t PageHeight = 0;
  int32_t LineHeight = 0;
  int32_t FirstLine = 0;  // the line of the page the print begins on
  // Begins a new page and returns the line the print continues on.
  std::function<int32_t()> NewPage;
  // Called before a page is left: the canvas the page's drawing goes to.
  std::function<QPainter*()> Canvas;
};

class TFormattedForm : public TGForm {
  Q_OBJECT
 public:
  explicit TFormattedForm(QWidget* parent = nullptr);

  TFormattedView* View = nullptr;
  std::vector<TFormatRec> Recs;
  int32_t PaintedHeight = 0;
  // Equations typeset by the last paint.
  int32_t LastTypeset = 0;
  // Shows the Equations window with [start, end) of its text selected.
  std::function<void(int32_t start, int32_t end)> ShowEquationText;

  void FormActivate();
  // New display preferences: the equations are typeset again.
  void TakeDisplayPreferences();
  void PaintView(QPainter& painter);
  void FormMouseDown(Qt::MouseButton button, QPoint at);
  void FormMouseMove(QPoint at);
  void FormMouseUp(QPoint at);
  void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void FormMouseWheel(int delta);
  void FormResize();
  Q_INVOKABLE void CopytoClip();
  Q_INVOKABLE void SelectAll();
  void UnselectAll();
  bool IsSelected();
  // Draws everything on a printer's canvas; returns the line it ended on.
  int32_t Print(const TFormatPrintPage& page);

 protected:
  // The hit records name equations of the last compile: a hidden window
  // keeps none, so nothing points into equations a recompile has freed.
  void hideEvent(QHideEvent* event) override;

 private:
  // A compile that ran while the window stayed shown freed the equations
  // the records name: they are dropped until the next paint.
  void DropStaleRecs();
  QPoint Scroll() const;
  const TFormatRec* HitRec(QPoint p) const;
  int32_t HitComment(QPoint p) const;

  uint32_t activatedAt_ = 0;
  uint32_t lastResize_ = 0;
  bool dragging_ = false;
  int32_t dragRec_ = -1;
  int32_t dragComment_ = -1;
  QPoint start_, last_;
};

TFormattedForm* InstallFormattedWindow(QMdiArea* area);

}  // namespace kyv
