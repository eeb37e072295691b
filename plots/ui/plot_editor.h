// The plot window's direct editing: a state machine over mouse and key
// events of the plot canvas that selects, moves and resizes text items,
// drawing objects and the plot area of the working copy, nudges and deletes
// with the keys, aligns, undoes and shows the coordinate readout while Shift
// and Ctrl are held. Rubber band, selection frames and crosshair are drawn
// over the plot when the canvas paints.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

#include "plots/plot_editing.h"
#include "plots/plot_readout.h"

class QDialog;
class QFrame;
class QKeyEvent;
class QToolButton;
class QMouseEvent;
class QPainter;

namespace kyv {

class TPlotForm;

enum class TPlotDragMode { None, Object, Text, PlotMove, PlotResize };

class TPlotEditor : public QObject {
  Q_OBJECT
 public:
  explicit TPlotEditor(TPlotForm* form);
  ~TPlotEditor() override;

  TPlotDragMode DragMode = TPlotDragMode::None;
  QPoint LastMouse;
  TPlotObjectHit Hit;
  uint8_t PickedKind = pkNone;
  QRect RubberBand;
  TSmallRect ResizeStart{};
  // Set while the plot is printed or copied: presses and keys do nothing.
  bool DrawingToCanvas = false;

  bool ReadoutOn = false;
  QPoint ReadoutPoint;  // canvas coordinates
  int32_t CrosshairDraws = 0;

  void PaintOverlay(QPainter& painter);
  void UnselectAll();
  bool HasSelection() const;
  // The Edit menu's Undo for the plot window.
  void Undo();
  // The alignment command; the dialog runs through the form's RunDialog.
  void AlignSelection();
  // Removes the selected text items, else the selected objects, after an
  // undo copy; what went is handed to the clipboard writer when given.
  void DeleteSelection();

  // The floating tool bar and what its buttons start: drawing a line,
  // rectangle or ellipse with the next press and drag.
  QFrame* ToolBar = nullptr;
  QToolButton* TextButton = nullptr;
  QToolButton* lineButton = nullptr;
  QToolButton* BoxButton = nullptr;
  QToolButton* CircleButton = nullptr;
  QToolButton* AlignButton = nullptr;
  QToolButton* CloseToolBar = nullptr;
  int AddKind = -1;  // okLine, okRectangle, okEllipse while a tool waits or draws
  bool Adding = false;
  QPoint AddStart;
  TSmallRect AddRect{};
  void AddTool(uint8_t kind);
  void TextButtonClick();
  // Shows the tool bar where the plot keeps it, or hides it.
  void PlaceToolBar();
  // The Plots menu's Show/Hide Tool Bar: a shown tool bar comes back inside
  // the window's visible part.
  void ToggleToolBar();
  // Moves a shown tool bar off what the last paint drew (frame, scales,
  // items) to the right of it; the plot keeps the place the user gave it.
  void KeepToolBarBeside();
  // A double click or a right press: the dialog for what lies at the point.
  void DoubleClick(QPoint at);

  // Dialogs of other windows, installed by them: the text dialog (-1 for a
  // new item), Modify Axis (axis slot) and Modify Plot.
  std::function<void(int32_t textIndex)> EditTextHook;
  std::function<void(int32_t axis)> ModifyAxisHook;
  std::function<void()> ModifyPlotHook;

  // The clipboard's side, installed by the program's Edit commands: cut
  // items are handed over, the Delete key runs Cut.
  std::function<void(std::vector<TPlotTextItem>, std::vector<TDrawingObject>)> ItemsCut;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The canvas's events, mouse positions in the plot's pixels.
  bool CanvasEvent(QEvent* event);
  void MousePress(QMouseEvent* e);
  void MouseMove(QMouseEvent* e);
  void MouseRelease(QMouseEvent* e);
  bool KeyPress(QKeyEvent* e);
  void StartReadout();
  void MoveReadout(QPoint canvasPoint);
  void EndReadout();
  void Store();
  void BuildToolBar();
  bool ToolBarEvent(QEvent* event);
  void FinishAdding(QPoint at, bool shift);
  QPoint toolBarGrab_;
  bool toolBarDrag_ = false;
  TPlotForm* form_;
  QString savedCaption_;
  TReadout readout_;
};

}  // namespace kyv
