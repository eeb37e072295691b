// The plot window's tabs and working copy, driven as the tab-information
// dialog drives them; and a model file with plots opened into the window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <fstream>
#include <iterator>

#include "core/app_state.h"
#include "core/defaults_file.h"
#include "core/options.h"
#include "diagram/plot_buttons.h"
#include "files/model_file_fixture.h"
#include "plots/plot_model.h"
#include "plots/plot_scenes.h"
#include "plots/ui/plot_editor.h"
#include "plots/ui/plot_form.h"
#include "support/qt_application.h"
#include "tables/ui/table_dialogs.h"

namespace kyv {
namespace {

class PlotWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::PinPlotFonts();
    testing::EnsureQApplication();
  }
  void SetUp() override {
    Plots.PlotList.clear();
    DiagramButtons.clear();
    for (const char* title : {"First", "Second", "Third"}) {
      auto plot = testing::XYScene();
      plot->Title = title;
      Plots.PlotList.push_back(std::move(plot));
      Plots.PlotList.back()->PlotNumber = static_cast<int32_t>(Plots.PlotList.size());
    }
    form = std::make_unique<TPlotForm>();
    form->RebuildTabs(0);
    form->Show();
  }
  void TearDown() override {
    form.reset();
    Plots.PlotList.clear();
    DiagramButtons.clear();
  }
  // The dialog answers as the user would: the given title and position, then OK.
  void Answer(const QString& title, int position, int result = QDialog::Accepted) {
    form->RunDialog = [=](QDialog& dialog) {
      auto& info = static_cast<TTabInfoDlg&>(dialog);
      info.TitleEdit->setText(title);
      info.SpinPos->setValue(position);
      return result;
    };
  }
  std::unique_ptr<TPlotForm> form;
};

// A plot whose fixed scales no longer hold any of its points says so in the
// window's status line; data back inside the scales takes the line away.
TEST_F(PlotWindowTest, DataOutsideTheFixedScalesIsSaidInTheWindow) {
  form->resize(640, 480);
  form->Canvas->grab();
  QApplication::processEvents();
  EXPECT_FALSE(form->ScaleHint->isVisible());
  // The table behind the plot changed: every value now lies far above the scales.
  for (TPlotCurve& c : form->Working.Plot.Curves)
    for (Extended& y : c.Y) y += 1000;
  form->Canvas->grab();
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->ScaleHint->isVisible(); }, 1000));
  EXPECT_EQ(form->ScaleHint->text().toStdString(),
            "No point of the plotted data lies within the fixed scales of this plot.  Modify Axes sets the scales anew.");
  // One point back inside the scales of its curve is enough.
  TPlotCurve& first = form->Working.Plot.Curves[0];
  first.Y[0] = (first.YMin + first.YMax) / 2;
  first.X[0] = (first.XMin + first.XMax) / 2;
  form->Canvas->grab();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->ScaleHint->isVisible(); }, 1000));
}

// A table curve on its own fixed axis that shows none of its points (an
// overlay on a right axis of other values) is named in the status line,
// though the other curve shows; so is a curve that follows its table when
// the table's data moved partly out of the scales.
TEST_F(PlotWindowTest, ATableCurveOutsideItsScalesIsNamedInTheWindow) {
  form->resize(640, 480);
  TMPR& plot = form->Working.Plot;
  ASSERT_EQ(plot.Curves.size(), 2u);
  for (TPlotCurve& c : plot.Curves) c.TableKind = 1;
  TPlotCurve& overlay = plot.Curves[1];
  const int32_t n = overlay.PointCount();
  for (Extended& y : overlay.Y) y = overlay.YMax + 100;
  form->Canvas->grab();
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->ScaleHint->isVisible(); }, 1000));
  const std::string curve = overlay.YName + " vs " + overlay.XName;
  EXPECT_EQ(form->ScaleHint->text().toStdString(),
            std::to_string(n) + " of the " + std::to_string(n) + " points of " + curve +
                " lie outside the fixed scales of this plot.  Modify Axes sets the scales anew.");

  // Back inside; then the first curve, which follows its table, loses some points.
  overlay.Y = form->Working.Plot.Curves[0].Y;
  overlay.YMin = plot.Curves[0].YMin, overlay.YMax = plot.Curves[0].YMax;
  TPlotCurve& first = plot.Curves[0];
  first.AutoUpdate = 1;
  first.X[0] = first.XMax + 1;
  first.X[1] = first.XMax + 2;
  form->Canvas->grab();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return form->ScaleHint->isVisible() && form->ScaleHint->text().startsWith("2 of the ");
      },
      1000))
      << form->ScaleHint->text().toStdString();
  first.AutoUpdate = 0;
  form->Canvas->grab();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->ScaleHint->isVisible(); }, 1000));
}

TEST_F(PlotWindowTest, RenamingToNothingCaptionsByNumber) {
  Answer("", 2);
  form->ShowTabInfo(1);
  EXPECT_EQ(form->windowTitle().toStdString(), "Plot Window 2");
  EXPECT_EQ(form->PlotTabControl->tabText(1), "");
  EXPECT_EQ(Plots.PlotList[1]->Title, "");
  EXPECT_FALSE(AppState.ModelSaved);
  Answer("Pressure", 2);
  form->ShowTabInfo(1);
  EXPECT_EQ(form->windowTitle().toStdString(), "Pressure");
}

TPlotButton Button(uint8_t kind, int32_t tag) {
  TPlotButton b;
  b.Kind = kind;
  b.Tag = tag;
  return b;
}

TEST_F(PlotWindowTest, PlotsThatTradePlacesTradeTheirButtons) {
  DiagramButtons = {Button(kPlotWindowButton, 1), Button(kPlotWindowButton, 3), Button(1, 1)};
  Answer("First", 3);
  form->ShowTabInfo(0);  // First goes last: Second, Third, First
  ASSERT_EQ(form->PlotTabControl->count(), 3);
  EXPECT_EQ(form->PlotTabControl->tabText(2), "First");
  EXPECT_EQ(Plots.PlotList[0]->Title, "Second");
  EXPECT_EQ(form->PlotTabControl->currentIndex(), 2);
  EXPECT_EQ(DiagramButtons[0].Tag, 3);  // follows First
  EXPECT_EQ(DiagramButtons[1].Tag, 2);  // follows Third
  EXPECT_EQ(DiagramButtons[2].Tag, 1);  // plays a macro: untouched
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Plots.PlotList[i]->PlotNumber, i + 1);

  Answer("Third", 1);
  form->ShowTabInfo(1);  // Third to the front: Third, Second, First
  EXPECT_EQ(DiagramButtons[1].Tag, 1);
  EXPECT_EQ(DiagramButtons[0].Tag, 3);
}

TEST_F(PlotWindowTest, DuplicatingKeepsEightyCharacters) {
  const std::string title(80, 'T');
  Answer(QString::fromStdString(title), 1);
  form->ShowTabInfo(0);
  Answer("", 1, TTabInfoDlg::kDuplicate);
  form->ShowTabInfo(0);
  ASSERT_EQ(Plots.PlotList.size(), 4u);
  EXPECT_EQ(Plots.PlotList[3]->Title, title);
  EXPECT_EQ(form->PlotTabControl->currentIndex(), 3);
  EXPECT_EQ(Plots.PlotList[3]->Curves.size(), Plots.PlotList[0]->Curves.size());
  EXPECT_EQ(Plots.PlotList[3]->PlotNumber, 4);
}

TEST_F(PlotWindowTest, DeletingRemovesButtonsAndTheLastOneHidesTheWindow) {
  DiagramButtons = {Button(kPlotWindowButton, 2), Button(kPlotWindowButton, 3), Button(1, 3)};
  Answer("", 1, TTabInfoDlg::kDelete);
  form->ShowTabInfo(1);
  ASSERT_EQ(Plots.PlotList.size(), 2u);
  EXPECT_EQ(form->PlotTabControl->currentIndex(), 0);
  ASSERT_EQ(DiagramButtons.size(), 2u);
  EXPECT_EQ(DiagramButtons[0].Tag, 2);  // showed Third, now plot 2
  EXPECT_EQ(DiagramButtons[1].Tag, 3);  // another kind: untouched
  form->ShowTabInfo(0);
  form->ShowTabInfo(0);
  EXPECT_TRUE(Plots.PlotList.empty());
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->Shown());
}

TEST_F(PlotWindowTest, SwitchingTabsKeepsTheCurveUndoOnly) {
  form->Working.Plot.UndoCurves = form->Working.Plot.Curves;
  form->Working.UndoDescriptor.MajorTickLength = 99;
  form->PlotTabControl->setCurrentIndex(1);
  EXPECT_EQ(form->Working.WorkingPlotNumber, 2);
  EXPECT_TRUE(form->Working.Plot.UndoCurves.empty());
  form->PlotTabControl->setCurrentIndex(0);
  EXPECT_EQ(form->Working.Plot.UndoCurves.size(), 2u);
  EXPECT_EQ(form->Working.UndoDescriptor, form->Working.Plot.Descriptor);
}

TEST_F(PlotWindowTest, ItemsBeyondTheWindowWidenTheScrollRange) {
  (void)form->Canvas->grab();
  const QSize before = form->Canvas->size();
  EXPECT_LT(before.width(), 1000);
  form->Working.Plot.TextItems.push_back(testing::SceneText("Far away", 1500, 1200));
  (void)form->Canvas->grab();
  EXPECT_GT(form->Canvas->width(), 1500);
  EXPECT_GT(form->Canvas->height(), 1200);
}

// A new plot opens in a window that shows it whole: its plot area, axis
// titles and tool bar need no scrolling. The size kept in the plot's record
// is the window's own, so showing and storing it again changes nothing.
TEST_F(PlotWindowTest, ANewPlotOpensWithNothingToScrollTo) {
  Plots.PlotList.clear();
  SetStockDefaults();
  Options = DefaultOptions;
  const int32_t tabHeight = form->PlotTabControl->sizeHint().height();
  Plots.PlotList.push_back(testing::XYScene());
  TMPR& plot = *Plots.PlotList.back();
  const TMPR fresh = *NewPlotRecord(tabHeight);
  plot.Frame = fresh.Frame;
  plot.Descriptor = fresh.Descriptor;
  plot.TextItems.clear();
  // The x-axis title where a new curve puts it: 6/5 of a 16-pixel line below.
  const TSmallRect& r = fresh.Descriptor.PlotRect;
  plot.TextItems.push_back(testing::SceneText("T  [C]", static_cast<int16_t>((r.Left + r.Right) / 2 - 20),
                                              static_cast<int16_t>(r.Bottom + 6 * 16 / 5)));
  plot.TextItems.back().FontSize = static_cast<int16_t>(5 * Options.PlotTextSize[1] / 4);
  plot.PlotNumber = 1;
  // Inside the main window, with the title bar a child window has there.
  QMdiArea area;
  area.resize(1000, 800);
  area.addSubWindow(form.get());
  area.show();
  form->RebuildTabs(0);
  form->Show();
  QApplication::processEvents();
  (void)form->Canvas->grab();
  QApplication::processEvents();
  EXPECT_EQ(form->Scroll->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(form->Scroll->horizontalScrollBar()->maximum(), 0);
  // The tool bar right of the plot is seen whole, every button of it.
  ASSERT_TRUE(form->Editor->ToolBar->isVisible());
  EXPECT_TRUE(form->Scroll->viewport()->rect().contains(form->Editor->ToolBar->geometry()))
      << form->Editor->ToolBar->geometry().right() << " " << form->Scroll->viewport()->width();
  form->MPRFreshen(1);
  EXPECT_EQ(Plots.PlotList[0]->Descriptor.WindowHeight, fresh.Descriptor.WindowHeight);
  EXPECT_EQ(Plots.PlotList[0]->Descriptor.WindowWidth, fresh.Descriptor.WindowWidth);
  area.removeSubWindow(form.get());
}

// The plot window left mostly out of view (dragged there, or placed on a
// larger screen) comes back inside the main window's area when a new plot
// shows it; shown while in view, it stays where the user put it.
TEST_F(PlotWindowTest, AWindowShownAgainOpensInsideTheArea) {
  QMdiArea area;
  area.resize(1000, 640);
  area.addSubWindow(form.get());
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  form->Show();
  form->resize(600, 480);
  form->move(880, 560);
  form->Hide();
  form->RebuildTabs(0);
  form->show();
  QApplication::processEvents();
  EXPECT_TRUE(area.viewport()->rect().contains(form->geometry()))
      << form->x() << "," << form->y() << " " << form->width() << "x" << form->height();
  EXPECT_EQ(form->geometry().bottomRight(), area.viewport()->rect().bottomRight()) << "moved no further than needed";

  form->move(100, 50);
  form->Hide();
  form->Show();
  EXPECT_EQ(form->pos(), QPoint(100, 50));
  area.removeSubWindow(form.get());
}

// A curve put on the right axis widens what the plot draws and pushes the
// tool bar aside: the window grows so that the tool bar is seen without
// scrolling, as far as the main window's area allows.
TEST_F(PlotWindowTest, ARightScaleAddedKeepsTheToolBarInView) {
  QMdiArea area;
  area.resize(1400, 900);
  area.addSubWindow(form.get());
  area.show();
  TMPR& plot = form->Working.Plot;
  plot.Descriptor.ToolBarVisible = 1;
  plot.Descriptor.ToolBarLeft = 300;
  plot.Descriptor.ToolBarTop = 60;
  form->Editor->PlaceToolBar();
  form->resize(460, 330);
  QApplication::processEvents();
  TPlotCurve& right = plot.Curves.at(1);
  ASSERT_EQ(right.YAxis, 2);
  right.YMin = 10000, right.YMax = 60000, right.YInterval = 10000, right.YIntervals = 5;
  for (auto& y : right.Y) y = 10000 + 10000 * y;
  QFrame* bar = form->Editor->ToolBar;
  (void)form->Canvas->grab();
  ASSERT_TRUE(bar->isVisible());
  const QRect seen(-form->Canvas->pos(), form->Scroll->viewport()->size());
  ASSERT_FALSE(seen.contains(bar->geometry())) << "the tool bar was in view already";
  form->ShowWholeDrawing();
  QApplication::processEvents();
  (void)form->Canvas->grab();
  const QRect now(-form->Canvas->pos(), form->Scroll->viewport()->size());
  EXPECT_TRUE(now.contains(bar->geometry())) << bar->geometry().right() << " " << now.right();
  EXPECT_TRUE(area.viewport()->rect().contains(form->geometry()));
  area.removeSubWindow(form.get());
}

// The floating tool bar never lies over what the plot draws: a plot area
// widened under it, or a text item put where it floats, pushes it aside. The
// Plots menu's command hides it and brings it back.
TEST_F(PlotWindowTest, TheToolBarKeepsOffThePlotAndTheMenuTogglesIt) {
  TMPR& plot = form->Working.Plot;
  plot.Descriptor.ToolBarVisible = 1;
  plot.Descriptor.ToolBarLeft = 300;
  plot.Descriptor.ToolBarTop = 60;
  form->Editor->PlaceToolBar();
  auto frameRect = [&] {
    const TSmallRect& r = plot.Descriptor.PlotRect;
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)).normalized();
  };
  QFrame* bar = form->Editor->ToolBar;
  (void)form->Canvas->grab();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_FALSE(bar->geometry().intersects(frameRect())) << "dropped inside the frame";
  EXPECT_FALSE(bar->geometry().intersects(form->Renderer.DrawnExtent));

  // A text item right of the plot where the tool bar now floats.
  const QPoint at = bar->pos();
  plot.TextItems.push_back(testing::SceneText("Note", static_cast<int16_t>(at.x() + 4),
                                              static_cast<int16_t>(at.y() + 20)));
  (void)form->Canvas->grab();
  (void)form->Canvas->grab();
  EXPECT_FALSE(bar->geometry().intersects(form->Renderer.DrawnExtent));
  EXPECT_LE(bar->geometry().right(), form->Canvas->width()) << "scrolled to, not cut off";
  EXPECT_EQ(plot.Descriptor.ToolBarLeft, 300) << "the place the user gave it is kept";

  // The right scale's numbers, wide ones, lie right of the frame.
  plot.TextItems.pop_back();
  TPlotCurve& right = plot.Curves.at(1);
  ASSERT_EQ(right.YAxis, 2);
  right.YMin = 10000, right.YMax = 60000, right.YInterval = 10000, right.YIntervals = 5;
  for (auto& y : right.Y) y = 10000 + 10000 * y;
  (void)form->Canvas->grab();
  (void)form->Canvas->grab();
  ASSERT_GT(form->Renderer.ScalesExtent.right(), frameRect().right() + 25) << "right numbers drawn";
  EXPECT_FALSE(bar->geometry().intersects(form->Renderer.ScalesExtent));

  // Dragged by its handle and dropped on the middle of the plot, it goes
  // beside the plot, and the plot keeps the place it went to.
  (void)form->Canvas->grab();
  auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), QPointF(bar->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(bar, &e);
  };
  const QPoint grip(8, 3);
  send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
  send(QEvent::MouseMove, frameRect().center() - bar->pos(), Qt::LeftButton);
  EXPECT_TRUE(bar->geometry().intersects(frameRect())) << "it follows the pointer while dragged";
  send(QEvent::MouseButtonRelease, bar->mapFromParent(bar->pos()) + grip, Qt::NoButton);
  EXPECT_FALSE(bar->geometry().intersects(frameRect()));
  EXPECT_EQ(Plots.PlotList[0]->Descriptor.ToolBarLeft, bar->x());

  form->Editor->ToggleToolBar();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(Plots.PlotList[0]->Descriptor.ToolBarVisible, 0);
  form->Editor->ToggleToolBar();
  (void)form->Canvas->grab();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_FALSE(bar->geometry().intersects(frameRect()));
}

TEST_F(PlotWindowTest, TheButtonBackGoesToTheDiagramItCameFrom) {
  QWidget diagram;
  form->ReturnWindow = &diagram;
  form->ReturntoDiagramBtn->show();
  form->ReturntoDiagramBtn->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(diagram.isVisible());
  EXPECT_TRUE(form->ReturntoDiagramBtn->isHidden());
}

// A model file holding two plots opens as two tabs; the file stays in the
// test's folder to be opened by hand too.
class PlotFileTest : public testing::ModelFileTest {
 protected:
  static void SetUpTestSuite() {
    testing::PinPlotFonts();
    testing::EnsureQApplication();
  }
};

TEST_F(PlotFileTest, AModelWithTwoPlotsOpensAsTwoTabs) {
  doc.SetText("y = x^2\r\nx = 3\r\n");
  Plots.PlotList.push_back(testing::XYScene());
  Plots.PlotList.push_back(testing::BarScene());
  const std::string bytes = Save("TwoPlots.kyv");
  std::ofstream("TwoPlots.kyv", std::ios::binary) << bytes;
  Plots.PlotList.clear();
  ASSERT_EQ(Open("TwoPlots.kyv"), 1);
  ASSERT_EQ(Plots.PlotList.size(), 2u);
  TPlotForm form;
  form.RebuildTabs(0);
  ASSERT_EQ(form.PlotTabControl->count(), 2);
  EXPECT_EQ(form.PlotTabControl->tabText(0), "Two axes");
  EXPECT_EQ(form.PlotTabControl->tabText(1), "Bars");
  form.PlotTabControl->setCurrentIndex(1);
  EXPECT_EQ(form.windowTitle(), "Bars");
  EXPECT_EQ(form.Working.Plot.Curves[0].YErrors.size(), 10u);
}

}  // namespace
}  // namespace kyv
