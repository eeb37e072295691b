// The plot window edited with mouse and keys, offscreen: selecting and
// dragging text items, moving the plot area, the Delete key with Undo and
// the coordinate readout's crosshair and caption.

#include "plots/ui/plot_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>

#include "diagram/ui/object_dialogs.h"
#include "plots/plot_scenes.h"
#include "plots/ui/plot_form.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

// Sends mouse and key events to the canvas of a real plot window and checks the edited plot, the
// stored plot and sometimes the drawn pixels. Each test gets its own window on one plot with the
// texts Alpha and Beta. Events go through the canvas to the form's editor, which changes the copy
// in form->Working; a finished edit is then written to Plots.PlotList. The canvas has to be
// grabbed before texts are clicked, since drawing is what gives them their rectangles.
class PlotEditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Done once for the suite and ahead of the first drawing, because the size of the text
    // rectangles that the tests click on depends on the fonts.
    testing::PinPlotFonts();
    testing::EnsureQApplication();
  }
  void SetUp() override {
    Plots.PlotList.clear();
    auto plot = testing::BasePlot(80, 40, 480, 340);
    plot->Curves = {testing::SceneCurve(20, 10, 100)};
    plot->TextItems.push_back(testing::SceneText("Alpha", 100, 60));
    plot->TextItems.push_back(testing::SceneText("Beta", 100, 100));
    plot->PlotNumber = 1;
    Plots.PlotList.push_back(std::move(plot));
    form = std::make_unique<TPlotForm>();
    form->resize(700, 560);
    // The window takes its plot from the list, so the list has to be filled before the tabs are
    // built.
    form->RebuildTabs(0);
    form->Show();
    form->Canvas->grab();  // measures the text items
  }
  void TearDown() override {
    // The window goes first, while the plot it shows is still in the list.
    form.reset();
    Plots.PlotList.clear();
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Follows Qt's rules: a move names no button of its own but reports the left one as held, and
    // a release names the button but no longer reports it as held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), form->Canvas->mapToGlobal(QPointF(at)), button, buttons, mods);
    // sendEvent delivers at once instead of queueing, so the result can be checked on the next
    // line.
    QCoreApplication::sendEvent(form->Canvas, &e);
  }
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, from, mods);
    // One move straight to the target is enough; the release at the same point then ends the drag.
    Mouse(QEvent::MouseMove, to, mods);
    Mouse(QEvent::MouseButtonRelease, to, mods);
  }
  void Key(QEvent::Type type, int key, Qt::KeyboardModifiers mods) {
    QKeyEvent e(type, key, mods);
    QCoreApplication::sendEvent(form->Canvas, &e);
  }
  TMPR& Plot() { return form->Working.Plot; }
  QPoint Inside(int item) {
    // The rectangle is read at each call, so the point follows an item that has been moved. Three
    // pixels in keeps it clear of the edges.
    const TSmallRect& r = Plot().TextItems[item].Rect;
    return {r.Left + 3, r.Top + 3};
  }
  std::unique_ptr<TPlotForm> form;
};

TEST_F(PlotEditorTest, ClickSelectsShiftAddsAndDraggingMovesTheSelection) {
  Mouse(QEvent::MouseButtonPress, Inside(0));
  Mouse(QEvent::MouseButtonRelease, Inside(0));
  EXPECT_EQ(Plot().TextItems[0].Selected, 1);
  EXPECT_EQ(Plot().TextItems[1].Selected, 0);
  Mouse(QEvent::MouseButtonPress, Inside(1), Qt::ShiftModifier);
  Mouse(QEvent::MouseButtonRelease, Inside(1), Qt::ShiftModifier);
  EXPECT_EQ(NTextItemsSelected(Plot()), 2);
  // Pressing on a selected item drags both.
  const TSmallRect a = Plot().TextItems[0].Rect, b = Plot().TextItems[1].Rect;
  // Both items are selected, so a press on either takes hold of the group, and the item that was
  // not touched moves by the same 30 and 7.
  Drag(Inside(1), Inside(1) + QPoint(30, 7));
  EXPECT_EQ(Plot().TextItems[0].Rect.Left, a.Left + 30);
  EXPECT_EQ(Plot().TextItems[1].Rect.Top, b.Top + 7);
  // The move is stored, and Undo brings back where the selection began.
  EXPECT_EQ(Plots.PlotList[0]->TextItems[0].Rect.Left, a.Left + 30);
  // Undo swaps the two states, so the second call below moves the texts forward again by the same
  // 30 pixels.
  form->Editor->Undo();
  EXPECT_EQ(Plot().TextItems[0].Rect.Left, a.Left);
  form->Editor->Undo();
  EXPECT_EQ(Plot().TextItems[0].Rect.Left, a.Left + 30);
  // A press on an unselected item drops the rest.
  form->Canvas->grab();
  Mouse(QEvent::MouseButtonPress, Inside(0));
  Mouse(QEvent::MouseButtonRelease, Inside(0));
  Mouse(QEvent::MouseButtonPress, Inside(1));
  Mouse(QEvent::MouseButtonRelease, Inside(1));
  EXPECT_EQ(Plot().TextItems[0].Selected, 0);
  EXPECT_EQ(Plot().TextItems[1].Selected, 1);
}

TEST_F(PlotEditorTest, PlotMoveOfOnePixelIsAppliedSidewaysAndDroppedUpOrDown) {
  // A spot within the plot area and away from both texts, so that the press takes hold of the plot
  // area itself.
  const QPoint inside(300, 250);
  // A single pixel up or down is dropped, while the same distance sideways is a real move. A
  // change to the drag threshold has to keep the two directions apart.
  Drag(inside, inside + QPoint(0, 1));
  EXPECT_EQ(Plot().Descriptor.PlotRect, (TSmallRect{80, 40, 480, 340}));
  Drag(inside, inside + QPoint(1, 0));
  EXPECT_EQ(Plot().Descriptor.PlotRect, (TSmallRect{81, 40, 481, 340}));
  // The texts go along with the plot area, here from 100 to 101, and the stored plot receives the
  // move too.
  EXPECT_EQ(Plot().TextItems[0].Rect.Left, 101);
  EXPECT_EQ(Plots.PlotList[0]->Descriptor.PlotRect.Left, 81);
}

TEST_F(PlotEditorTest, DeleteKeyCutsTheSelectedTextAndUndoBringsItBack) {
  std::vector<TPlotTextItem> cut;
  // The editor hands the removed items to this callback. The test keeps a copy to prove that the
  // right text was cut and not merely deleted.
  form->Editor->ItemsCut = [&](std::vector<TPlotTextItem> t, std::vector<TDrawingObject>) { cut = t; };
  Mouse(QEvent::MouseButtonPress, Inside(1));
  Mouse(QEvent::MouseButtonRelease, Inside(1));
  Key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  ASSERT_EQ(Plot().TextItems.size(), 1U);
  EXPECT_EQ(Plot().TextItems[0].Text, "Alpha");
  ASSERT_EQ(cut.size(), 1U);
  EXPECT_EQ(cut[0].Text, "Beta");
  form->Editor->Undo();
  ASSERT_EQ(Plot().TextItems.size(), 2U);
  EXPECT_EQ(Plot().TextItems[1].Text, "Beta");
}

TEST_F(PlotEditorTest, ShiftCtrlDrawsARedCrosshairAndReleaseRestoresTheCaption) {
  const QString caption = form->windowTitle();
  QCursor::setPos(form->Canvas->mapToGlobal(QPoint(5, 5)));  // outside the frame: clamped
  // A key event carries no position, so the readout begins where the pointer is. The cursor is
  // therefore placed before the key is sent.
  Key(QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier);
  ASSERT_TRUE(form->Editor->ReadoutOn);
  const QPoint at = form->Editor->ReadoutPoint;
  EXPECT_GE(at.x(), 80);
  EXPECT_LE(at.x(), 480);
  EXPECT_GE(at.y(), 40);
  EXPECT_LE(at.y(), 340);
  EXPECT_TRUE(form->windowTitle().startsWith("X=")) << form->windowTitle().toStdString();
  const QImage image = form->Canvas->grab().toImage();
  // The vertical line is sampled at half the frame's height and the horizontal one at half its
  // width, away from the point where they cross.
  EXPECT_EQ(QColor(image.pixel(at.x(), (40 + 340) / 2)), QColor(Qt::red));
  EXPECT_EQ(QColor(image.pixel((80 + 480) / 2, at.y())), QColor(Qt::red));
  Mouse(QEvent::MouseMove, QPoint(280, 190));
  EXPECT_EQ(form->Editor->ReadoutPoint, QPoint(280, 190));
  // The point is the middle of the frame: (280 - 80) / 400 of an x axis up to 10 gives 5, and (340
  // - 190) / 300 of a y axis up to 100 gives 50.
  EXPECT_TRUE(form->windowTitle().startsWith("X=5   Y=50")) << form->windowTitle().toStdString();
  // Letting go of shift alone ends the readout, although ctrl is still reported as held.
  Key(QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier);
  EXPECT_FALSE(form->Editor->ReadoutOn);
  EXPECT_EQ(form->windowTitle(), caption);
  const QImage after = form->Canvas->grab().toImage();
  // At x = 280 the vertical line ran through this pixel, so any colour but red shows that the
  // crosshair was painted over.
  EXPECT_NE(QColor(after.pixel(280, 100)), QColor(Qt::red));
}

// Maximised, the window draws the plot larger to fill it, and the mouse
// edits it where it is seen; restored, it is the plot's own size again,
// which the plot's record kept all along.
TEST_F(PlotEditorTest, AMaximisedWindowGrowsThePlotAndEditsItWhereItIsSeen) {
  // A dark pixel of the frame's right edge, halfway down, at a scale.
  auto edgeAt = [this](qreal scale) {
    const QImage image = form->Canvas->grab().toImage();
    const int x = qRound(480 * scale), y = qRound(190 * scale);
    // One pixel to either side is accepted, because scaling and rounding can shift the edge
    // slightly.
    for (int dx = -1; dx <= 1; ++dx)
      if (qGray(image.pixel(x + dx, y)) < 100) return true;
    return false;
  };
  ASSERT_EQ(form->ViewScale(), 1);
  ASSERT_TRUE(edgeAt(1));
  const TSmallRect rect = Plot().Descriptor.PlotRect;
  const int16_t width = Plot().Descriptor.WindowWidth, height = Plot().Descriptor.WindowHeight;
  form->showMaximized();
  // The new window size arrives through events; the scale is valid only after they have been
  // handled.
  QApplication::processEvents();
  form->Canvas->grab();
  const qreal scale = form->ViewScale();
  // The scale must clearly differ from 1. At 1.2 the edge moves from 480 to 576, so the two pixel
  // checks below cannot both hit the same line.
  ASSERT_GT(scale, 1.2);
  EXPECT_TRUE(edgeAt(scale));
  EXPECT_FALSE(edgeAt(1));
  // Every drawn pixel lies in the window: nothing to scroll to.
  EXPECT_LE(form->Canvas->width(), form->Scroll->viewport()->width());
  EXPECT_LE(form->Canvas->height(), form->Scroll->viewport()->height());

  // Item rectangles are kept in plot coordinates, so a point has to be multiplied by the scale to
  // find it on the enlarged canvas.
  const QPoint seen = (QPointF(Inside(0)) * scale).toPoint();
  const TSmallRect text = Plot().TextItems[0].Rect;
  Mouse(QEvent::MouseButtonPress, seen);
  Mouse(QEvent::MouseButtonRelease, seen);
  ASSERT_EQ(Plot().TextItems[0].Selected, 1);
  Drag(seen, seen + (QPointF(30, 0) * scale).toPoint());
  // The drag was rounded to whole screen pixels, so after dividing by the scale the 30 may be off
  // by one.
  EXPECT_NEAR(Plot().TextItems[0].Rect.Left, text.Left + 30, 1);
  // Enlarging is only a matter of the view: the plot's own rectangle may not take on the screen's
  // size.
  EXPECT_EQ(Plot().Descriptor.PlotRect, rect);
  // The edit is stored with the size the plot has, not the screen's.
  EXPECT_EQ(Plots.PlotList[0]->Descriptor.WindowWidth, width);
  EXPECT_EQ(Plots.PlotList[0]->Descriptor.WindowHeight, height);

  form->showNormal();
  QApplication::processEvents();
  form->Canvas->grab();
  EXPECT_EQ(form->ViewScale(), 1);
  EXPECT_TRUE(edgeAt(1));
  EXPECT_EQ(Plots.PlotList[0]->Descriptor.PlotRect, rect);
}

TEST_F(PlotEditorTest, ToolsDrawLinesAndBoxesFromThePressToTheRelease) {
  // The button arms the tool for the next press on the canvas. It pops out again after one shape,
  // so each drawing below needs a new click.
  form->Editor->lineButton->click();
  EXPECT_TRUE(form->Editor->lineButton->isChecked());
  Drag(QPoint(300, 200), QPoint(250, 150));
  ASSERT_EQ(Plot().Objects.size(), 1U);
  EXPECT_EQ(Plot().Objects[0].Kind, okLine);
  // Drawn up and to the left, the line keeps the press as its start instead of having its corners
  // sorted.
  EXPECT_EQ(Plot().Objects[0].Rect, (TSmallRect{300, 200, 250, 150}));
  EXPECT_FALSE(form->Editor->lineButton->isChecked());
  EXPECT_EQ(Plots.PlotList[0]->Objects.size(), 1U);
  // A click without a drag: a line of length zero.
  form->Editor->lineButton->click();
  Drag(QPoint(120, 300), QPoint(120, 300));
  EXPECT_EQ(Plot().Objects[1].Rect, (TSmallRect{120, 300, 120, 300}));
  form->Editor->BoxButton->click();
  Drag(QPoint(200, 200), QPoint(160, 150), Qt::ShiftModifier);
  EXPECT_EQ(Plot().Objects[2].Kind, okRectangle);
  // The drag is 40 by 50, so shift makes a square of 40 going up and left from (200, 200). The
  // stored corners are sorted, unlike those of a line.
  EXPECT_EQ(Plot().Objects[2].Rect, (TSmallRect{160, 160, 200, 200}));
  // Undo takes the box away again.
  form->Editor->Undo();
  EXPECT_EQ(Plot().Objects.size(), 2U);
}

TEST_F(PlotEditorTest, DoubleClickOpensTheLineDialogOrTogglesTheToolBar) {
  std::string shown;
  // Takes the place of the modal run, which would block the test. It notes which dialog was asked
  // for and answers as if it had been cancelled.
  form->RunDialog = [&](QDialog& dialog) {
    shown = dynamic_cast<TPlotLineDlg*>(&dialog) ? "line" : "other";
    return int(QDialog::Rejected);
  };
  TDrawingObject line;
  line.Rect = {100, 380, 200, 380};
  // Set on the working copy directly, since the double click looks for objects there.
  Plot().Objects = {line};
  const bool toolBar = form->Editor->ToolBar->isVisible();
  // This point is outside the frame and clear of every item, so the double click switches the tool
  // bar; the second one switches it back.
  form->Editor->DoubleClick(QPoint(600, 500));
  EXPECT_EQ(form->Editor->ToolBar->isVisible(), !toolBar);
  EXPECT_EQ(shown, "");
  form->Editor->DoubleClick(QPoint(600, 500));
  EXPECT_EQ(form->Editor->ToolBar->isVisible(), toolBar);
  form->Editor->DoubleClick(QPoint(150, 380));
  EXPECT_EQ(shown, "line");
  // Looking for the line under the pointer may select it, but nothing may stay selected once the
  // dialog is closed.
  EXPECT_EQ(NObjectItemsSelected(Plot()), 0);
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

TEST_F(PlotEditorTest, ADiagramPlotButtonShowsItsPlotAndTheWayBack) {
  auto second = testing::BasePlot(60, 50, 400, 300);
  second->Title = "Second";
  second->PlotNumber = 2;
  Plots.PlotList.push_back(std::move(second));
  // The window already has tabs for the first plot only, so they are built again to include the
  // second.
  form->RebuildTabs(0);
  QWidget diagram;
  // No plot has the number 3, so the call must report failure instead of showing some other plot.
  EXPECT_FALSE(ShowPlotFromDiagram(*form, 3, &diagram));
  ASSERT_TRUE(ShowPlotFromDiagram(*form, 2, &diagram));
  // Plot number 2 is on the second tab, and tabs count from 0.
  EXPECT_EQ(form->PlotTabControl->currentIndex(), 1);
  EXPECT_EQ(form->Working.Plot.Title, "Second");
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->ReturntoDiagramBtn->isHidden());
  // The way back hides the plot window, removes its own button and shows the diagram. That widget
  // was never shown before, so its being visible proves that the button did it.
  form->ReturntoDiagramBtn->click();
  EXPECT_TRUE(form->ReturntoDiagramBtn->isHidden());
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(diagram.isVisible());
}

}  // namespace
}  // namespace kyv
