// The Residuals window: every equation of the main program and of each
// called Subprogram with its block, residuals, units verdict and text, the
// variables its block determines in bold. The rows come from the engine
// (results/residual_rows.h); the window draws them on its text grid, finds
// text in them, copies them and offers a jump to the equation's text.
#pragma once

#include <QAbstractScrollArea>
#include <functional>
#include <string>

#include "platform/qt/gform.h"
#include "results/residual_rows.h"

class QMdiArea;
class QMenu;
class QAction;

namespace kyv {

class TResidualForm;

class TResidualView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TResidualView(TResidualForm* form);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TResidualForm* form_;
};

class TResidualForm : public TGForm {
  Q_OBJECT
 public:
  explicit TResidualForm(QWidget* parent = nullptr);

  TResidualView* View = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Comment1 = nullptr;     // "Jump to  Equation Window"
  QAction* CheckUnits1 = nullptr;  // "Check Units"

  TResidualsReport Report;
  int32_t FoundLine = 0;
  TEquationRecord* ClickedEquation = nullptr;

  // Shows the Equations window with [start, end) of its text selected.
  std::function<void(int32_t start, int32_t end)> ShowEquationText;
  // The source line of a CALL statement in the Equations window.
  std::function<std::string(const TEquationRecord&)> CallSourceText;
  // Opens the Variable Information dialog on the clicked equation's
  // variables; true when it ended with OK.
  std::function<bool(TEquationRecord&)> ShowVariableInfoFor;

  int32_t DisplayLineHeight() const;
  int32_t AvgCharWidth() const;

  // Rows made afresh from the last solve (activation, resize, preferences).
  void Rebuild();
  // New display preferences: the program's font, and the rows made again.
  void TakeDisplayPreferences();
  void FormActivate();
  void PaintView(QPainter& painter);
  // The row under a point of the view, as an equation; null on no row.
  TEquationRecord* EquationAt(QPoint at);
  void FormMouseDown(QPoint at, QPoint global);
  void JumptoEqns();
  void CheckUnits();
  // Find Next: from the last match when continuing; notFound set without one.
  void Find(const std::string& text, bool fromLast, bool& notFound, bool wholeWord,
            bool matchCase);
  Q_INVOKABLE void CopytoClip();

 protected:
  bool event(QEvent* event) override;
};

// Makes the hidden window for the run and puts it in its slot.
TResidualForm* InstallResidualsWindow(QMdiArea* area);

}  // namespace kyv
