// The 3-D view of a surface plot in the plot window: the viewer, which shows
// the scene rendered by the engine's rasteriser with the axis letters, the
// drawing objects and the text items over it, and Panel3D with the controls
// that turn, stretch and colour it. The controls' states live with the plot
// (LoadFrom, StoreInto); a camera move only draws the kept surface again.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

#include "plots/surface_scene.h"
#include "plots/surface_view.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;
class QWheelEvent;

namespace kyv {

class TPlotForm;
class TSurfaceView;

// GLSceneViewer1.
class TSurfaceViewer : public QWidget {
  Q_OBJECT
 public:
  explicit TSurfaceViewer(TSurfaceView* view);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  TSurfaceView* view_;
};

class TSurfaceView : public QWidget {
  Q_OBJECT
 public:
  explicit TSurfaceView(TPlotForm* form);
  ~TSurfaceView() override;

  TSurfaceViewer* GLSceneViewer1;
  QWidget* Panel3D;
  QCheckBox *ShowAxesCB, *PerspectiveCB, *ColorCB, *LightingCB;
  QCheckBox *XGridLinesCB, *YGridLinesCB, *XGridCB, *YGridCB, *ZGridCB;
  QSlider *ColorBar1, *ResolutionTB, *FocalLengthTB;
  QSlider *XScaleTB, *YScaleTB, *ZscaleTB;
  QSlider *XGridPosition, *YGridPosition, *ZGridPosition;
  QLineEdit *XValue, *YValue, *ZValue, *DummyInput;
  QPushButton *TopBtn, *FrontBtn, *SideBtn;
  QComboBox* LightingBox;
  QToolButton *SpeedButton2, *Line3DBtn, *Box3DBtn, *Circle3DBtn, *Align3DBtn, *HelpButton;

  TSurfaceControls Controls;
  TSurfaceScene Scene;
  TSurfaceMesh Mesh;
  TPixelBuffer Frame;
  int32_t MeshBuilds = 0;  // how often the surface was sampled

  // The plot's view into the controls and the scene, and back.
  void LoadFrom(const TMPR& plot);
  void StoreInto(TMPR& plot) const;

  // The frame as the viewer shows it: the scene, the axis letters, the
  // drawing objects and the text items.
  QImage RenderFrame(QSize size, bool withItems = true);

  // Handlers of the controls.
  void ShowAxesCBClick();
  void PerspectiveCBClick();
  void ColorCBClick();
  void ColorBar1Change();
  void ResolutionTBChange();
  void ScaleTBChange(int axis);
  void GridLinesCBClick();
  void FocalLengthTBChange();
  void GridPositionChange(int axis, bool fromBar);
  void GridCBClick(int axis);
  void ValueExit(int axis);
  void TopBtnClick();
  void FrontBtnClick();
  void SideBtnClick();
  void LightingCBClick();
  void LightingBoxChange();
  void GridPositionContextPopup(int axis);
  void ScaleTBContextPopup(int axis);
  // The readout at the crossing of the x and y planes; false: text unchanged.
  bool do3DCoordinates(std::string& text) const;
  // The window's outer size changed from `from` to `to`.
  void FormCanResize(QSize from, QSize to);
  // The surface is sampled again at the next frame.
  void RebuildSurface();

  // The readout and the caption it replaces.
  bool ReadoutShown = false;
  QString SavedCaption;

 protected:
  // Keys the panel's controls leave alone reach the view's readout too.
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TSurfaceViewer;
  void Changed();  // the model is changed unless a plot is being loaded
  void Redraw();
  void SyncControls();
  QSlider* GridBar(int axis) const;
  QLineEdit* ValueEdit(int axis) const;
  QCheckBox* GridBox(int axis) const;
  void ShowLimits(int axis, bool grid);
  void ViewerPress(QMouseEvent* event);
  void ViewerMove(QMouseEvent* event);
  void ViewerRelease(QMouseEvent* event);
  bool ViewerKey(QKeyEvent* event, bool press);
  void ViewerWheel(QWheelEvent* event);
  bool PassToEditor(QMouseEvent* event);

  TPlotForm* form_;
  bool loading_ = false;
  bool meshStale_ = true;
  QPoint previousMouse_;
  bool orbitStart_ = false;
  int wheelAngle_ = 0;  // wheel turn short of a notch
  bool orbiting_ = false;
  bool editing2D_ = false;
  QElapsedTimer lastPress_;
};

// The surface plot drawn as the copy and the printer take it: the viewer's
// size (the plot rectangle the window stored), the scene from the record
// with the live view's grid limits, the objects and text items over it.
QImage Render3DPlotBitmap(const TMPR& plot);

}  // namespace kyv
