// Dialogs keep the size they open with, so a window manager offers no resize
// handle on them; dialogs laid out to follow their size stay resizable.

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "platform/qt/fixed_dialog.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

class FixedDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::EnsureQApplication();
    InstallFixedDialogSize();
  }
};

TEST_F(FixedDialogTest, ADialogOpensFixedAtItsSizeUnlessKeptResizable) {
  for (bool resizable : {false, true}) {
    SCOPED_TRACE(resizable ? "kept resizable" : "fixed");
    QDialog dialog;
    new QVBoxLayout(&dialog);
    dialog.layout()->addWidget(new QLabel("Text", &dialog));
    if (resizable) KeepResizable(dialog);
    dialog.resize(300, 160);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.size(), QSize(300, 160));
    EXPECT_EQ(dialog.minimumSize() == dialog.maximumSize(), !resizable);
  }
}

// A control shown after opening still gets its room: the fixed size grows.
TEST_F(FixedDialogTest, AFixedDialogGrowsForControlsShownLater) {
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel("Text", &dialog));
  auto* later = new QLabel(&dialog);
  later->setMinimumSize(400, 300);
  later->hide();
  layout->addWidget(later);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ASSERT_LT(dialog.width(), 400);
  later->show();
  QTRY_VERIFY(dialog.width() >= 400 && dialog.height() >= 300);
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << dialog.width() << "x" << dialog.height();
}

}  // namespace
}  // namespace kyv
