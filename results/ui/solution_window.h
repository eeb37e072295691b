// The Solution window: the values of the last solve, one entry per shown
// variable (typeset name, value in its format, units) in columns, with a tab
// per program unit and routine when local values are shown, the units-check
// summary and its Check Units button. Entries are selected with the mouse,
// formatted through the Format Selected Variables dialog, and copied as text
// and picture. What is shown and where comes from the engine's layout
// (results/solution_layout.h); this window only draws it.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/qt/gform.h"
#include "results/display_format.h"
#include "results/solution_layout.h"

class QMdiArea;
class QPaintDevice;
class QPainter;
class QPushButton;
class QTabBar;

namespace kyv {

class TFormatSolnDlg;
class TSolutionForm;
struct TSolutionFonts;
struct TLocalVariableRecord;

// The client area: the content drawn in content coordinates under scroll bars.
class TSolutionView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TSolutionView(TSolutionForm* form);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TSolutionForm* form_;
};

class TSolutionForm : public TGForm {
  Q_OBJECT
 public:
  explicit TSolutionForm(QWidget* parent = nullptr);

  // Controls.
  QWidget* Panel1;
  QTabBar* TabControl;
  QPushButton* ChkUnitsButton;
  TSolutionView* View;

  // Window state.
  bool ColourAllowed = true;
  bool Copying = false;
  bool SelectAllPass = false;
  int32_t TopOffset = 5;
  int32_t ColumnCount = 0;
  int32_t UnitsMessageLine = -1;
  // The last line of the last drawing.
  int32_t PrintLine = -1;
  uint32_t LastPaintTick = 0;
  // Mouse presses this soon after an activation or a double click are the
  // tail of the click that caused it.
  uint32_t ActivationTick = 0;
  std::vector<uint8_t> TabsToPrint;
  int32_t LastSelected = 0;
  int32_t LastSelectedUnit = 0;
  TLocalVariableRecord* LastSelectedLocal = nullptr;
  QPoint ClickPoint;
  TFormatUndoList FormatUndoList;
  // The tabs of the strip, with their numbers.
  std::vector<TSolutionTab> Tabs;
  // Widths of the screen's entries and texts, kept between paints under
  // the same fonts and device.
  TSolutionWidthCache EntryWidths;
  std::unordered_map<std::string, int32_t> TextWidths;
  std::string TextWidthsFont;

  // Main-window commands behind the Check Units button and Residuals.
  std::function<void()> CheckUnitsCommand;
  std::function<void()> ResidualsCommand;

  // Shows the dialog modally for a variable of the current program unit or a
  // routine local; tests replace the showing.
  static std::function<void(TFormatSolnDlg& dialog)> ShowFormatDialog;

  void FormCreate();
  void FormActivate();
  // Lays out and draws the tab in view on the painter, which is in content
  // coordinates. `viewTop` and `viewHeight` are the rows in view.
  TSolutionPage DisplaySolution(QPainter& painter, int32_t width, int32_t viewTop,
                                int32_t viewHeight, bool blackAndWhite);
  bool VarinSolution() const;
  void ResetDisplay();
  void ClearUnitsCheck();
  void TabControlChange();
  void ChkUnitsButtonClick();
  void ResButtonClick();

  // Mouse and keys; x and y in the client area.
  void FormMouseDown(Qt::MouseButton button, int x, int y);
  void FormDblClick();
  void FormKeyDown(int key);
  void FormMouseWheel(int delta);

  // The Edit menu's Select All, Undo and Copy reach the active document
  // window by these names. Copy puts the text and the picture, only the text
  // while Ctrl is held, a black-and-white picture while Shift is.
  Q_INVOKABLE void SelectAll();
  void Unselect();
  Q_INVOKABLE void doUndo();
  Q_INVOKABLE void CopytoClip();
  void CopyToClipboard(bool textOnly, bool blackAndWhite);
  // The picture Copy adds to the clipboard.
  QImage Picture(bool blackAndWhite);

  // Where a printed tab goes: the page's geometry in device pixels, the next
  // line's top from the print job (it breaks pages), and whether to stop.
  struct TPrintPage {
    int32_t LeftMargin = 0;
    int32_t Width = 0;
    int32_t CharWidth = 8;
    int32_t LineHeight = 18;
    int32_t PixelsPerInch = 96;
    std::function<int32_t()> NextLineTop;
    std::function<bool()> Stop;
  };
  // Prints tab `tab` (0 the main tab) onto the canvas, line by line.
  void Print(int32_t tab, QPainter& canvas, const TPrintPage& page);
  bool SaveSolution(const std::string& fileName, bool append);

  // The caption ("Solution", "Last Iteration Values", ...).
  void SetCaption(const std::string& caption);
  // The tab in view: its number, its text ("Main" without tabs).
  int32_t SelectedTabTag() const;
  std::string CurrentTabText() const;
  bool TabsShown() const;

  int32_t LinePitch() const;
  int32_t CharWidth() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  friend class TSolutionView;
  void PaintView(QPainter& painter);
  TSolutionPage LayoutPage(QPaintDevice* device, const TSolutionFonts& fonts, int32_t width,
                           int32_t viewTop, int32_t viewHeight, bool blackAndWhite);
  bool OpenAtPoint(int32_t unitPosition);
  void OpenFormatDialog(int32_t unitPosition, int32_t variable, int32_t routine,
                        TLocalVariableRecord* local);
};

// The Solution window's caption ("Solution", "Last Iteration Values", ...);
// nothing without the window.
void SetSolutionCaption(const std::string& caption);

// Makes the Solution window in the main window's MDI area, hidden, in its
// window slot.
TSolutionForm* InstallSolutionWindow(QMdiArea* area);

}  // namespace kyv
