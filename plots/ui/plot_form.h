// The plot window: one instance in window slot 9 with a tab per plot. It
// draws and edits a working copy of the current plot and stores it back
// into PlotList on request (MPRFreshen); a changed record is shown again
// through PlotTabControlChange.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/qt/gform.h"
#include "plots/plot_tabs.h"
#include "plots/ui/plot_renderer.h"

class QLabel;
class QMdiArea;
class QPushButton;
class QScrollArea;
class QTabBar;

namespace kyv {

class TPlotForm;
class TPlotEditor;
class TSurfaceView;

class TPlotCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit TPlotCanvas(TPlotForm* form);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TPlotForm* form_;
};

class TPlotForm : public TGForm {
  Q_OBJECT
 public:
  explicit TPlotForm(QWidget* parent = nullptr);
  ~TPlotForm() override;

  QTabBar* PlotTabControl;
  QScrollArea* Scroll;
  TPlotCanvas* Canvas;
  QPushButton* ReturntoDiagramBtn;
  // The window's status line, shown only while no point of the data lies
  // within the plot's fixed scales.
  QLabel* ScaleHint;
  TPlotWorkingCopy Working;
  TPlotRenderer Renderer;
  TPlotEditor* Editor = nullptr;  // the direct editing of the canvas
  // The 3-D view, shown in place of the canvas for a surface plot.
  TSurfaceView* Surface3D = nullptr;

  // Stores the working copy into plot n (1-based).
  void MPRFreshen(int32_t n);
  // Loads the plot of the current tab and repaints.
  // A curve added to the shown plot can widen what it draws (a right axis
  // with its numbers and title): the window grows, as far as the main
  // window's area allows, so that the plot and its tool bar are seen whole.
  void ShowWholeDrawing();
  void PlotTabControlChange();
  void SetCaption(const std::string& title);
  // Shows or hides the status line for what the working copy now holds.
  void UpdateScaleHint();
  // Rebuilds the tabs from PlotList and shows plot `current` (0-based);
  // with no plots the window hides.
  void RebuildTabs(int32_t current);
  // Plot n (1-based) and its tab go; the window hides when none remains.
  void DisposePlot(int32_t n);
  // The tab-information dialog's commands on the current plot.
  void RenamePlot(const std::string& title, int32_t newPosition);
  void DuplicateCurrentPlot();
  void DeleteCurrentPlot();
  // Opens the tab-information dialog for tab `index` (0-based).
  void ShowTabInfo(int32_t index);

  // Draws the working copy into any painter.
  void DrawPlot(QPainter& painter, const TPlotPaintFlags& flags);

  // How many screen pixels a plot pixel takes on the canvas: above 1 only in
  // a maximised window, where the plot grows to fill it. The plot's record
  // keeps its own size, which a restored window, a print and a copy show.
  qreal ViewScale() const { return viewScale_; }
  // Sets the scale for what the plot last drew and the canvas's room.
  void FitViewScale();

  // The window a Diagram plot button came from; the button back to it shows
  // while it is set.
  QPointer<QWidget> ReturnWindow;
  // How that window stood when the button was pressed: the way back puts it
  // so again, whatever the plot window's own state.
  bool ReturnMaximised = false;
  QRect ReturnGeometry;
  void ReturntoDiagramBtnClick();

  // Runs a modal dialog; replaceable by tests.
  std::function<int(QDialog&)> RunDialog;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TPlotWindowState WindowState() const;
  void ApplyWindowSize();
  // The 3-D view or the canvas, as the working copy asks.
  void ShowSurfaceView();
  bool rebuilding_ = false;
  bool sizing_ = false;  // the window sizes itself for a plot
  int32_t shownTab_ = -1;
  qreal viewScale_ = 1;
};

extern TPlotForm* ThePlotForm;

// A Diagram plot button's entry: plot n current and shown, with the button
// back to `returnTo`; false when there is no plot n.
bool ShowPlotFromDiagram(TPlotForm& form, int32_t n, QWidget* returnTo);
void InstallPlotReturn(TPlotForm& form);

// Makes the plot window in the MDI area (hidden) and puts it in its slot.
TPlotForm* InstallPlotWindow(QMdiArea* area);

}  // namespace kyv
