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

}  // namespace
}  // namespace kyv
