// The Debug window: a scrollable page of coloured text that explains unequal
// counts (mode 0), constrained variables and equations (mode 1) and unit
// problems (mode 2). The page comes from the engine (results/debug_report.h);
// the window draws it and turns clicks into jumps and dialogs.
#pragma once

#include <QAbstractScrollArea>
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/gform.h"
#include "results/debug_report.h"

class QMdiArea;
class QPushButton;
class QTableWidget;

namespace kyv {

struct TProgramUnit;
struct TLocalVariableRecord;
class TDebugForm;

class TDebugView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TDebugView(TDebugForm* form);
  void UpdateRanges();
  int LineHeight() const;
  int CharWidth() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TDebugForm* form_;
};

class TDebugForm : public TGForm {
  Q_OBJECT
 public:
  explicit TDebugForm(QWidget* parent = nullptr);
  ~TDebugForm() override;

  // What the creators set before showing the window.
  int32_t Mode = dmCounts;
  TProgramUnit* Unit = nullptr;

  // Analyses anew (as its activation does) and repaints.
  void Refresh();
  const TDebugReport& Report() const { return report_; }
  TDebugView* View() const { return view_; }
  // A click on the page at a point of the viewport.
  void FormMouseDown(QPoint point, Qt::MouseButton button);
  // Becomes the active document window: the page is analysed anew and the
  // clicks of the next moment only activate.
  void FormActivate();
  // The Edit menu's Copy (the whole page as text) and Select All (the page
  // is shown selected until the next click).
  Q_INVOKABLE void CopytoClip();
  Q_INVOKABLE void SelectAll();
  bool AllSelected() const { return allSelected_; }

  // The Variable Information dialog on one variable (mode 1) and on the
  // variables of an equation (modes 1 and 2); set by whoever builds that
  // dialog, skipped while unset.
  static std::function<void(TProgramUnit& unit, int32_t variable, bool lowerColumn)>
      ShowVariableInfo;
  static std::function<void(TProgramUnit& unit, const std::vector<int32_t>& variables)>
      ShowEquationVariableInfo;
  // The Variable Information command, where neither of those applies.
  static std::function<void()> OpenVariableInformation;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void JumpToLine(const TDebugTarget& target);
  void SelectEquation(const TEquationRecord& equation);
  void EquationVariableInfo(const TDebugTarget& target);
  void RoutineUnits(const TDebugTarget& target);
  QRect LinkRect() const;

  TDebugView* view_;
  TDebugReport report_;
  uint32_t activatedTick_ = 0;
  bool allSelected_ = false;
};

// The dialog of the units of a routine's variables.
class TFuncProcUnits : public QDialog {
  Q_OBJECT
 public:
  TFuncProcUnits(const std::vector<TLocalVariableRecord*>& locals, QWidget* parent = nullptr);
  QTableWidget* Grid;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  // Shows it modally; with no variable it closes at once with Cancel.
  int Run();

 private:
  void OKBtnClick();
  std::vector<TLocalVariableRecord*> locals_;
};

// Creates (or reuses) the window in slot 11 for a mode and unit and brings it
// to the front.
TDebugForm* ShowDebugForm(int32_t mode, TProgramUnit& unit);

// The Check Units command's report: the Debug window in its units-check mode
// for the main program.
void ShowUnitsCheck();

// Installs the window's openers for the solve sequence and the compile
// driver.
void InstallDebugWindow(QMdiArea* area);

}  // namespace kyv
