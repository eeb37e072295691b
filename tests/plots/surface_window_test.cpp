// The 3-D view in the plot window: a surface plot made by the X-Y-Z engine
// shows the viewer and its panel, the controls turn and colour what the
// viewer shows, the limits dialogs, the readout, and the copy and print.

#include <gtest/gtest.h>

#include <QWheelEvent>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "core/app_state.h"
#include "diagram/ui/button_dialogs.h"
#include "plots/plot_scenes.h"
#include "plots/surface_scenes.h"
#include "plots/ui/plot_form.h"
#include "plots/ui/plot_pictures.h"
#include "plots/ui/plot_print.h"
#include "plots/ui/surface_view.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

class SurfaceWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::PinPlotFonts();
    testing::EnsureQApplication();
  }
  void SetUp() override {
    Plots.PlotList.clear();
    Plots.PlotList.push_back(testing::SurfacePlot("Surface"));
    auto flat = testing::XYScene();
    flat->Title = "Flat";
    Plots.PlotList.push_back(std::move(flat));
    for (std::size_t i = 0; i < Plots.PlotList.size(); ++i) Plots.PlotList[i]->PlotNumber = static_cast<int32_t>(i + 1);
    form = std::make_unique<TPlotForm>();
    form->resize(660, 600);
    form->RebuildTabs(0);
    form->Show();
    QApplication::processEvents();
    view = form->Surface3D;
    AppState.ModelSaved = true;
  }
  void TearDown() override {
    form.reset();
    Plots.PlotList.clear();
  }
  QImage Shown() { return view->GLSceneViewer1->grab().toImage(); }
  std::unique_ptr<TPlotForm> form;
  TSurfaceView* view = nullptr;
};

TEST_F(SurfaceWindowTest, ASurfacePlotShowsTheViewerAndItsPanel) {
  ASSERT_TRUE(form->Working.Plot.IsSurfacePlot());
  EXPECT_TRUE(view->isVisible());
  EXPECT_TRUE(view->Panel3D->isVisible());
  EXPECT_FALSE(form->Scroll->isVisible());
  // A new surface plot's viewer starts at 634 x 384 (wider only when the
  // panel's controls need it).
  EXPECT_EQ(view->GLSceneViewer1->height(), 384);
  EXPECT_EQ(view->GLSceneViewer1->width(), std::max(634, view->Panel3D->minimumSizeHint().width()));
  // A new surface plot's controls.
  EXPECT_EQ(view->ResolutionTB->value(), 50);
  EXPECT_EQ(view->ColorBar1->value(), 500);
  EXPECT_EQ(view->FocalLengthTB->value(), 100);
  EXPECT_EQ(view->ShowAxesCB->checkState(), Qt::Checked);
  EXPECT_EQ(view->ColorCB->checkState(), Qt::Checked);
  EXPECT_FALSE(view->PerspectiveCB->isChecked());
  EXPECT_EQ(view->XValue->text(), "0.5");
  EXPECT_EQ(view->ZValue->text(), "0.5");
  // No help handler is installed here, so Help cannot be clicked to no effect.
  EXPECT_FALSE(view->HelpButton->isEnabled());
  // The surface is drawn: blue and red pixels in the viewer.
  const QImage shown = Shown();
  int reddish = 0, bluish = 0;
  for (int y = 0; y < shown.height(); y += 3)
    for (int x = 0; x < shown.width(); x += 3) {
      const QColor c = shown.pixelColor(x, y);
      reddish += c.red() > 200 && c.blue() < 60 && c.green() < 60;
      bluish += c.blue() > 200 && c.red() < 60 && c.green() < 60;
    }
  EXPECT_GT(reddish, 50);
  EXPECT_GT(bluish, 50);
  // Another tab with an x-y plot shows the canvas again.
  form->PlotTabControl->setCurrentIndex(1);
  EXPECT_FALSE(view->isVisible());
  EXPECT_TRUE(form->Scroll->isVisible());
}

TEST_F(SurfaceWindowTest, TopViewAndCameraButtonsLeaveTheModelSaved) {
  view->ShowAxesCB->click();  // checked -> unchecked: no axes
  view->XGridCB->click();
  view->YGridCB->click();
  view->ZGridCB->click();
  EXPECT_FALSE(AppState.ModelSaved);
  AppState.ModelSaved = true;
  view->TopBtn->click();
  EXPECT_EQ(view->Scene.Camera.Position.Y, SinglePrecision(kTopCamera).Y);
  const QImage top = Shown();
  const int y = top.height() / 2;
  const QColor left = top.pixelColor(top.width() / 2 - 60, y), right = top.pixelColor(top.width() / 2 + 60, y);
  EXPECT_GT(left.blue(), 150);
  EXPECT_LT(left.red(), 100);
  EXPECT_GT(right.red(), 150);
  EXPECT_LT(right.blue(), 100);
  view->FrontBtn->click();
  EXPECT_EQ(view->Scene.Camera.Position.X, SinglePrecision(kFrontCamera).X);
  view->SideBtn->click();
  EXPECT_EQ(view->Scene.Camera.Position.Z, SinglePrecision(kSideCamera).Z);
  EXPECT_TRUE(AppState.ModelSaved);
  // A user's resize does change the model, and scales the rounded focal
  // length by the window's diagonal; other controls keep that scaling.
  view->Scene.Camera.FocalLength = 10.4;
  const QSize before = form->size();
  form->resize(before.width() + 100, before.height() + 40);
  const QSize after = form->size();
  EXPECT_FALSE(AppState.ModelSaved);
  const double ratio = std::sqrt(double(after.width() * after.width() + after.height() * after.height()) /
                                 double(before.width() * before.width() + before.height() * before.height()));
  EXPECT_DOUBLE_EQ(view->Scene.Camera.FocalLength, 10 * ratio);
  view->ColorCB->click();
  EXPECT_DOUBLE_EQ(view->Scene.Camera.FocalLength, 10 * ratio);
  EXPECT_EQ(view->FocalLengthTB->value(), 100);
}

TEST_F(SurfaceWindowTest, DraggingOrbitsWithoutResamplingARightClickDoesNot) {
  QWidget* viewer = view->GLSceneViewer1;
  Shown();
  const int builds = view->MeshBuilds;
  const TVec3 start = view->Scene.Camera.Position;
  QTest::mousePress(viewer, Qt::RightButton, {}, QPoint(100, 100));
  QMouseEvent rightMove(QEvent::MouseMove, QPointF(160, 140), viewer->mapToGlobal(QPointF(160, 140)), Qt::NoButton,
                        Qt::RightButton, {});
  QApplication::sendEvent(viewer, &rightMove);
  QTest::mouseRelease(viewer, Qt::RightButton, {}, QPoint(160, 140));
  EXPECT_EQ(view->Scene.Camera.Position.X, start.X);
  // As a double click on an empty place: the panel with the tools goes.
  EXPECT_FALSE(view->Panel3D->isVisible());
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mousePress(viewer, Qt::LeftButton, {}, QPoint(100, 100));
  for (QPoint p : {QPoint(110, 100), QPoint(150, 120)}) {
    QMouseEvent move(QEvent::MouseMove, QPointF(p), viewer->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewer, &move);
  }
  QTest::mouseRelease(viewer, Qt::LeftButton, {}, QPoint(150, 120));
  EXPECT_NE(view->Scene.Camera.Position.X, start.X);
  Shown();
  EXPECT_EQ(view->MeshBuilds, builds);  // the turn only drew the kept surface
  view->ColorCB->click();
  Shown();
  EXPECT_EQ(view->MeshBuilds, builds + 1);
}

TEST_F(SurfaceWindowTest, ColourBoxGreyAndUniform) {
  for (QCheckBox* b : {view->XGridCB, view->YGridCB, view->ZGridCB}) b->click();
  view->ShowAxesCB->click();
  view->TopBtn->click();
  // checked -> unchecked (one grey from the bar) -> grayed (grey by colour).
  view->ColorCB->click();
  ASSERT_EQ(view->ColorCB->checkState(), Qt::Unchecked);
  QImage f = Shown();
  const int y = f.height() / 2, cx = f.width() / 2;
  EXPECT_EQ(f.pixelColor(cx - 60, y), f.pixelColor(cx + 60, y));
  EXPECT_NEAR(f.pixelColor(cx, y).red(), 128, 1);
  view->ColorCB->click();
  ASSERT_EQ(view->ColorCB->checkState(), Qt::PartiallyChecked);
  f = Shown();
  const QColor l = f.pixelColor(cx - 60, y), r = f.pixelColor(cx + 60, y);
  EXPECT_EQ(l.red(), l.blue());
  EXPECT_LT(l.red(), r.red());
  EXPECT_EQ(r.red(), r.green());
}

TEST_F(SurfaceWindowTest, AxisLettersOnlyWithTheAxesBoxChecked) {
  for (QCheckBox* b : {view->XGridCB, view->YGridCB, view->ZGridCB}) b->click();
  const QSize size = view->GLSceneViewer1->size();
  auto inkNearX = [&](const QImage& f) {
    const auto letters = AxisLetterPositions(view->Scene, size.width(), size.height());
    int n = 0;
    for (int y = static_cast<int>(letters[0].Y) - 13; y < letters[0].Y; ++y)
      for (int x = static_cast<int>(letters[0].X); x < letters[0].X + 12; ++x)
        n += f.valid(x, y) && qGray(f.pixel(x, y)) < 60;
    return n;
  };
  ASSERT_EQ(view->ShowAxesCB->checkState(), Qt::Checked);
  EXPECT_GT(inkNearX(Shown()), 5);
  view->ShowAxesCB->click();  // unchecked: no axes
  view->ShowAxesCB->click();  // grayed: axes without letters
  ASSERT_EQ(view->ShowAxesCB->checkState(), Qt::PartiallyChecked);
  EXPECT_TRUE(view->Scene.ShowAxes);
  EXPECT_EQ(inkNearX(Shown()), 0);
}

TEST_F(SurfaceWindowTest, GridValuesTypedAndLimits) {
  view->XValue->setText("0.75");
  view->XValue->setModified(true);
  emit view->XValue->editingFinished();
  EXPECT_EQ(view->XGridPosition->value(), 250);
  EXPECT_FALSE(AppState.ModelSaved);
  // A press on the panel applies a value still being typed.
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  view->ZValue->setFocus();
  view->ZValue->selectAll();
  QTest::keyClicks(view->ZValue, "0.25");
  ASSERT_EQ(QApplication::focusWidget(), view->ZValue);
  ASSERT_TRUE(view->ZValue->isModified());
  QTest::mouseClick(view->Panel3D, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(view->ZGridPosition->value(), -250);
  view->YValue->setText("abc");
  view->YValue->setModified(true);
  emit view->YValue->editingFinished();
  EXPECT_EQ(view->YGridPosition->value(), 0);
  view->XGridPosition->setValue(-500);
  EXPECT_EQ(view->XValue->text(), "0");
  view->XGridPosition->setValue(500);
  EXPECT_EQ(view->XValue->text(), "1");

  // The grid limits of the x plane: the dialog shows the data range and
  // takes a narrower one; the plane cannot leave it.
  AppState.ModelSaved = true;
  QString caption, shownMin, shownMax;
  form->RunDialog = [&](QDialog& d) {
    auto& dialog = static_cast<TScaleMinMax&>(d);
    caption = dialog.windowTitle();
    shownMin = dialog.MinEdit->text();
    shownMax = dialog.MaxEdit->text();
    dialog.MinEdit->setText("0.25");
    dialog.MaxEdit->setText("0.5");
    dialog.accept();
    return dialog.result();
  };
  view->GridPositionContextPopup(0);
  EXPECT_EQ(caption, "Grid limits for x (X-axis)");
  EXPECT_EQ(shownMin, "0");
  EXPECT_EQ(shownMax, "1");
  EXPECT_DOUBLE_EQ(view->Scene.Planes[0].Min, -0.5);
  EXPECT_DOUBLE_EQ(view->Scene.Planes[0].Max, 0);
  EXPECT_TRUE(AppState.ModelSaved);
  // The plane at the bar's high end stands at the limit, x = 0.5.
  view->YGridCB->click();
  view->ZGridCB->click();
  view->ShowAxesCB->click();
  view->ColorCB->click();  // one grey, so red is the plane's alone
  view->TopBtn->click();
  const QImage f = Shown();
  const int cx = f.width() / 2, y = f.height() / 2 + 30;
  auto red = [&](int x) { return f.pixelColor(x, y) == QColor(255, 0, 0); };
  EXPECT_TRUE(red(cx) || red(cx - 1) || red(cx + 1));
  const int s = static_cast<int>(10 * std::min(f.width(), f.height()) / 50.0);
  EXPECT_FALSE(red(cx + s) || red(cx + s - 1) || red(cx + s + 1));

  // The scale limits of x: the surface shows part of the data, and the plot
  // keeps the domain.
  view->ScaleTBContextPopup(0);
  EXPECT_EQ(caption, "Scale limits for x (X-axis)");
  form->MPRFreshen(1);
  EXPECT_FLOAT_EQ(static_cast<float>(Plots.PlotList[0]->Curves[0].X[8]), -0.5f);
  EXPECT_FLOAT_EQ(static_cast<float>(Plots.PlotList[0]->Curves[0].X[9]), 0.0f);
}

TEST_F(SurfaceWindowTest, ReadoutWhileShiftAndCtrlAreHeld) {
  form->setWindowTitle("Surface");
  view->XGridPosition->setValue(500);
  view->YGridPosition->setValue(-500);
  QWidget* viewer = view->GLSceneViewer1;
  QTest::keyPress(viewer, Qt::Key_Control, Qt::ShiftModifier);  // Ctrl's own modifier left out
  EXPECT_EQ(form->windowTitle(), "at x=1 and y=0,   z=1");
  QTest::keyRelease(viewer, Qt::Key_Control, Qt::ShiftModifier);
  EXPECT_EQ(form->windowTitle(), "Surface");
  // A caption given since (a renamed plot) is the one a release keeps.
  form->setWindowTitle("Renamed");
  QTest::keyClick(viewer, Qt::Key_Control, Qt::ControlModifier);
  EXPECT_EQ(form->windowTitle(), "Renamed");
  // Without both planes there is no readout.
  view->YGridCB->click();
  QTest::keyPress(viewer, Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(form->windowTitle(), "Renamed");
}

TEST_F(SurfaceWindowTest, KeysEditSelectedItemsElseChangeTheFocalLength) {
  auto& plot = form->Working.Plot;
  plot.TextItems.clear();
  plot.TextItems.push_back(NewTextItem(&plot, "Label", 0, 0, 0, 12, 1, 0, 0));
  plot.TextItems.back().Rect = {10, 5, 999, 999};
  QWidget* viewer = view->GLSceneViewer1;
  Shown();
  QTest::keyClick(viewer, Qt::Key_Up);
  EXPECT_DOUBLE_EQ(view->Scene.Camera.FocalLength, 10);  // Round(10.5) = 10
  view->PerspectiveCB->click();
  QTest::keyClick(viewer, Qt::Key_Up);
  EXPECT_DOUBLE_EQ(view->Scene.Camera.FocalLength, 105);
  // A click on the label selects it; Right nudges it, Delete removes it.
  QTest::mouseClick(viewer, Qt::LeftButton, {}, QPoint(14, 10));
  ASSERT_TRUE(plot.TextItems.front().Selected);
  QTest::keyClick(viewer, Qt::Key_Right);
  EXPECT_EQ(plot.TextItems.front().Rect.Left, 11);
  EXPECT_DOUBLE_EQ(view->Scene.Camera.FocalLength, 105);
  QTest::keyClick(viewer, Qt::Key_Delete);
  EXPECT_TRUE(plot.TextItems.empty());
}

// The mouse wheel moves the camera in and out as Up and Down do.
TEST_F(SurfaceWindowTest, TheWheelChangesTheFocalLength) {
  QWidget* viewer = view->GLSceneViewer1;
  Shown();
  view->PerspectiveCB->click();
  const double start = view->Scene.Camera.FocalLength;
  ASSERT_DOUBLE_EQ(start, 100);
  const auto wheel = [&](int delta) {
    const QPointF at(viewer->width() / 2.0, viewer->height() / 2.0);
    QWheelEvent event(at, viewer->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer, &event);
  };
  const QImage before = viewer->grab().toImage();
  wheel(120);
  EXPECT_DOUBLE_EQ(view->Scene.Camera.FocalLength, 105);
  QApplication::processEvents();
  EXPECT_NE(viewer->grab().toImage(), before);
  wheel(-120);
  wheel(-120);
  EXPECT_DOUBLE_EQ(view->Scene.Camera.FocalLength, 95);  // Round(100 / 1.05)
  // Half a notch waits for the other half.
  wheel(60);
  EXPECT_DOUBLE_EQ(view->Scene.Camera.FocalLength, 95);
  wheel(60);
  EXPECT_DOUBLE_EQ(view->Scene.Camera.FocalLength, 100);
}

TEST_F(SurfaceWindowTest, SwitchingPlotsRestoresTheView) {
  view->ResolutionTB->setValue(80);
  view->ColorBar1->setValue(700);
  view->PerspectiveCB->click();
  view->ColorCB->click();
  view->ZGridPosition->setValue(-123);
  view->ZscaleTB->setValue(5);
  view->FrontBtn->click();
  const TSurfaceControls controls = view->Controls;
  const TSurfaceScene scene = view->Scene;
  form->PlotTabControl->setCurrentIndex(1);
  form->PlotTabControl->setCurrentIndex(0);
  EXPECT_EQ(view->Controls, controls);
  EXPECT_EQ(view->ResolutionTB->value(), 80);
  EXPECT_EQ(view->ZGridPosition->value(), -123);
  EXPECT_EQ(view->ZscaleTB->value(), 5);
  EXPECT_EQ(view->ColorCB->checkState(), Qt::Unchecked);
  EXPECT_EQ(view->Scene.Camera.Position.X, scene.Camera.Position.X);
  EXPECT_EQ(view->Scene.Camera.Position.Z, scene.Camera.Position.Z);
  EXPECT_FLOAT_EQ(static_cast<float>(view->Scene.Scale.Z), static_cast<float>(scene.Scale.Z));
  EXPECT_DOUBLE_EQ(view->Scene.XSampling.Step, 0.025 - 0.02 * 0.8);
}

TEST_F(SurfaceWindowTest, CopyAndPrintAsABitmapWithTextOver) {
  auto& plot = form->Working.Plot;
  plot.TextItems.push_back(NewTextItem(&plot, "Label", 0, 0, 0, 12, 1, 0, 0));
  plot.TextItems.back().Rect = {10, 5, 999, 999};
  form->MPRFreshen(1);
  const QSize viewer = view->GLSceneViewer1->size();
  const QImage bitmap = PlotBitmap(*Plots.PlotList[0], 3);
  EXPECT_EQ(bitmap.size(), viewer);
  // The text item is drawn over the frame: dark pixels near its corner.
  int dark = 0;
  for (int y = 5; y < 25; ++y)
    for (int x = 10; x < 60; ++x) dark += qGray(bitmap.pixel(x, y)) < 80;
  EXPECT_GT(dark, 10);
  // On paper: a 600-dpi page takes the bitmap 6.25 times as large, centred.
  QImage page(6500, 7000, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  TPlotPrintPage p;
  p.PageWidth = 6000, p.PageHeight = 6800, p.LeftMargin = 100, p.RightMargin = 0, p.LineHeight = 100, p.Dpi = 600;
  const TPlotPrintPlacement at = PrintPlot(painter, *Plots.PlotList[0], p);
  EXPECT_EQ(at.Frame.Right - at.Frame.Left, viewer.width() * 600 / 96);
  EXPECT_EQ(at.Frame.Left, (6000 - viewer.width() * 600 / 96) / 2);
  EXPECT_EQ(at.Frame.Bottom - at.Frame.Top, viewer.height() * 600 / 96);
  int ink = 0;  // the label, 6.25 times as large
  for (int y = at.Frame.Top + 30; y < at.Frame.Top + 150; y += 2)
    for (int x = at.Frame.Left + 60; x < at.Frame.Left + 370; x += 2) ink += qGray(page.pixel(x, y)) < 80;
  EXPECT_GT(ink, 200);
  // Wider than the page at 1200 dpi: narrowed to it, the height alike.
  p.Dpi = 1200;
  const TPlotPrintPlacement wide = PrintPlot(painter, *Plots.PlotList[0], p);
  painter.end();
  EXPECT_EQ(wide.Frame.Left, 100);
  EXPECT_EQ(wide.Frame.Right, 6100);
  EXPECT_NEAR(wide.Frame.Bottom - wide.Frame.Top, 6000.0 * viewer.height() / viewer.width(), 2);
}

}  // namespace
}  // namespace kyv
