// The desktop message box: icon, buttons and the Help button, driven offscreen.

#include <gtest/gtest.h>

#include "support/qt_application.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "core/errors.h"
#include "platform/qt/qt_user_interface.h"

namespace kyv {
namespace {

class QtMessageBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
  void SetUp() override { platform::SetUserInterface(&ui); }
  void TearDown() override {
    platform::SetUserInterface(nullptr);
    ClearError();
  }
  QtUserInterface ui;
};

TEST_F(QtMessageBoxTest, KindsChooseIconAndButtonsAndResultFollowsTheClick) {
  struct Case {
    int kind;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton click;
    int32_t result;
  };
  using B = QMessageBox;
  const Case cases[] = {
      {0, B::Critical, B::Ok, B::Ok, platform::mrOk},
      {2, B::Warning, B::Ok | B::Cancel, B::Cancel, platform::mrCancel},
      {3, B::Critical, B::Yes | B::No, B::No, platform::mrNo},
      {7, B::Information, B::Yes | B::No | B::YesToAll, B::YesToAll, platform::mrAll},
      {8, B::Information, B::Yes | B::No | B::Cancel, B::Yes, platform::mrYes},
  };
  for (const auto& c : cases) {
    QString seenText;
    ui.BeforeBoxShown = [&](QMessageBox& box) {
      EXPECT_EQ(box.icon(), c.icon) << c.kind;
      EXPECT_EQ(box.standardButtons(), c.buttons) << c.kind;
      seenText = box.text();
      QTimer::singleShot(0, &box, [&box, &c] { box.button(c.click)->click(); });
    };
    EXPECT_EQ(ShowMessageBox("Caf\u00E9 ready?", c.kind, false), c.result) << c.kind;
    EXPECT_EQ(seenText, QString::fromUtf8("Café ready?"));
  }
}

TEST_F(QtMessageBoxTest, HelpButtonOpensTopicAndKeepsTheBoxUp) {
  int openedTopic = 0;
  ui.OpenHelpTopic = [&](int32_t topic) { openedTopic = topic; };
  bool hadHelp = false;
  ui.BeforeBoxShown = [&](QMessageBox& box) {
    auto* help = box.button(QMessageBox::Help);
    hadHelp = help != nullptr;
    if (!help) {
      QTimer::singleShot(0, &box, [&box] { box.button(QMessageBox::Ok)->click(); });
      return;
    }
    QTimer::singleShot(0, &box, [&box, help] {
      help->click();
      EXPECT_TRUE(box.isVisible());
      box.button(QMessageBox::Ok)->click();
    });
  };
  Err.CalcErrorContext = 148;
  EXPECT_EQ(ShowMessageBox("With help", 0, false), platform::mrOk);
  EXPECT_TRUE(hadHelp);
  EXPECT_EQ(openedTopic, 148);
  ShowMessageBox("Without help", 0, false);
  EXPECT_FALSE(hadHelp);
  // A topic but no help system to open it: no button that would do nothing.
  ui.OpenHelpTopic = nullptr;
  Err.CalcErrorContext = 148;
  ShowMessageBox("No help system", 0, false);
  EXPECT_FALSE(hadHelp);
}

TEST_F(QtMessageBoxTest, EscapePollSwallowsOtherKeys) {
  QWidget w;
  w.show();
  QApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
  EXPECT_EQ(ui.PollKey(), platform::PolledKey::Other);
  QApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  EXPECT_EQ(ui.PollKey(), platform::PolledKey::Escape);
  EXPECT_EQ(ui.PollKey(), platform::PolledKey::None);
}

TEST_F(QtMessageBoxTest, ClicksReachOnlyAbortButtonsWhileTheCalculationPolls) {
  QWidget window;
  auto* abort = new QPushButton("Abort", &window);
  auto* other = new QPushButton("Other", &window);
  abort->setGeometry(10, 10, 80, 30);
  other->setGeometry(10, 60, 80, 30);
  abort->setProperty(QtUserInterface::kAbortButtonProperty, true);
  window.resize(120, 110);
  window.show();
  QApplication::processEvents();
  int abortClicks = 0, otherClicks = 0;
  QObject::connect(abort, &QPushButton::clicked, [&] { ++abortClicks; });
  QObject::connect(other, &QPushButton::clicked, [&] { ++otherClicks; });

  // Clicks arrive at the top-level window first, as they do from the screen.
  auto click = [&](QPushButton* button) {
    QPointF local = button->geometry().center();
    QPointF global = window.mapToGlobal(local);
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
      QApplication::postEvent(window.windowHandle(),
                              new QMouseEvent(type, local, global, Qt::LeftButton,
                                              type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                               : Qt::NoButton,
                                              Qt::NoModifier));
    ui.PollKey();
  };
  click(other);
  click(abort);
  EXPECT_EQ(otherClicks, 0);
  EXPECT_EQ(abortClicks, 1);
}

}  // namespace
}  // namespace kyv
