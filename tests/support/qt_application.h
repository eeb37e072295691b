#pragma once
// Window tests share one QApplication for the whole test program, and a few
// ways of driving a dialog as a user would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

namespace kyv::testing {

inline void EnsureQApplication() {
  static int argc = 1;
  static char name[] = "kyv-test";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

// Shows a dialog, active, on one page of its tab set, so that focus moves as
// a user's would.
template <class Dialog>
void ShowOnPage(Dialog& dlg, int page) {
  dlg.show();
  dlg.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  dlg.TabSet->setCurrentIndex(page);
}

// Replaces an edit's text by typing, as a user would.
inline void TypeInto(QLineEdit* edit, const char* text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// Lets queued focus and paint events through.
inline void SettleEvents() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace kyv::testing
