// Dialogs open centred on the main window and stay on the screen, offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

#include "platform/qt/window_placement.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

class WindowPlacementTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::EnsureQApplication();
    InstallWindowPlacement();
  }
  // The frame the dialog will have on screen: its client area and the frame
  // a window manager puts round it.
  static QRect Framed(const QWidget& w) { return w.geometry().marginsAdded(ExpectedFrame(w)); }
};

TEST_F(WindowPlacementTest, ADialogOpensCentredOnTheMainWindow) {
  QMainWindow main;
  main.setGeometry(40, 50, 500, 400);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  for (QWidget* parent : {static_cast<QWidget*>(&main), static_cast<QWidget*>(nullptr)}) {
    SCOPED_TRACE(parent ? "owned" : "parentless");
    QDialog dialog(parent);
    dialog.resize(200, 100);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QPoint offset = Framed(dialog).center() - main.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
  }
}

// A place the program chose is kept while it lies on the screen; a window
// reaching past an edge, or above the top with its title bar, is pulled in.
TEST_F(WindowPlacementTest, AMovedDialogIsKeptOnTheScreenWithItsTitleBar) {
  const QRect area = QApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* what;
    QPoint at;
    QSize size;
    QPoint frameAt;  // where the frame's top left ends, {-1,-1}: where asked
  };
  const Case cases[] = {
      {"inside", {100, 120}, {200, 100}, {-1, -1}},
      {"at the corner", {0, 0}, {200, 100}, area.topLeft()},
      {"beyond the bottom right", {area.right() - 50, area.bottom() - 20}, {200, 100}, {-2, -2}},
      {"larger than the screen", {30, 30}, {area.width() + 100, area.height() + 100}, area.topLeft()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDialog dialog;
    dialog.resize(c.size);
    dialog.move(c.at);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QRect frame = Framed(dialog);
    if (c.frameAt == QPoint(-1, -1)) {
      EXPECT_EQ(dialog.pos(), c.at);
    } else if (c.frameAt == QPoint(-2, -2)) {
      EXPECT_EQ(frame.right(), area.right());
      EXPECT_EQ(frame.bottom(), area.bottom());
    } else {
      EXPECT_EQ(frame.topLeft(), c.frameAt);
    }
    EXPECT_GE(dialog.geometry().top(), area.top() + ExpectedFrame(dialog).top());
  }
}

// A main window larger than the screen, as first made or as a stored place
// left it, opens cut to the screen's free area with its title bar in reach;
// one that fits is left where the window manager puts it.
TEST_F(WindowPlacementTest, AMainWindowLargerThanTheScreenIsCutToIt) {
  const QRect area = QApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* what;
    bool stored;
    QPoint at;
    QSize size;
  };
  const Case cases[] = {
      {"first made, too tall", false, {}, {area.width() / 2, area.height() + 20}},
      {"first made, too wide", false, {}, {area.width() + 40, area.height() / 2}},
      {"stored below the bottom", true, {30, area.height() / 2}, {area.width() / 2, area.height() / 2 + 40}},
      {"stored larger than the screen", true, {10, 40}, {area.width() + 200, area.height() + 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QMainWindow main;
    main.resize(c.size);
    if (c.stored) main.move(c.at);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const QRect frame = Framed(main);
    EXPECT_TRUE(area.contains(frame)) << frame.left() << "," << frame.top() << " " << frame.width() << "x"
                                      << frame.height();
  }
  QMainWindow fits;
  fits.resize(area.width() / 2, area.height() / 2);
  fits.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fits));
  EXPECT_EQ(fits.size(), QSize(area.width() / 2, area.height() / 2));
}

// A borderless window has no frame to make room for: one over the whole
// free area stays there.
TEST_F(WindowPlacementTest, ABorderlessWindowIsPlacedWithoutAFrame) {
  const QRect area = QApplication::primaryScreen()->availableGeometry();
  QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
  EXPECT_TRUE(ExpectedFrame(window).isNull());
  window.setGeometry(area);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.geometry(), area);
}

}  // namespace
}  // namespace kyv
