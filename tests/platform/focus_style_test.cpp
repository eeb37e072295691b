// The control with the keyboard focus is marked where a user sees it: a
// dotted rectangle in a focused button, a highlighted frame round a focused
// list, even an empty one. Rendered offscreen and sampled.

#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "platform/qt/focus_style.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

// Pixels of the row through a button's focus rectangle that are as dark as
// its caption: only a drawn mark makes them so, away from the caption.
int DarkPixelsAlongFocusRect(QPushButton& button, QStyle& style) {
  QStyleOptionButton option;
  option.initFrom(&button);
  const QRect focus = style.subElementRect(QStyle::SE_PushButtonFocusRect, &option, &button);
  const QImage image = button.grab().toImage();
  const QColor text = button.palette().color(QPalette::ButtonText);
  int dark = 0;
  for (int x = focus.left() + 2; x < focus.left() + 12; ++x)
    if (qGray(image.pixel(x, focus.top())) <= qGray(text.rgb()) + 60) ++dark;
  return dark;
}

TEST(FocusMarkStyleTest, TheFocusedButtonAndListAreMarked) {
  testing::EnsureQApplication();
  TFocusMarkStyle style;
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  auto* ok = new QPushButton("OK", &dialog);
  auto* cancel = new QPushButton("Cancel", &dialog);
  for (QWidget* w : {static_cast<QWidget*>(list), static_cast<QWidget*>(ok),
                     static_cast<QWidget*>(cancel)}) {
    w->setStyle(&style);
    layout->addWidget(w);
  }
  ok->setMinimumWidth(120);
  cancel->setMinimumWidth(120);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

  cancel->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(cancel->hasFocus());
  EXPECT_GE(DarkPixelsAlongFocusRect(*cancel, style), 3);
  EXPECT_EQ(DarkPixelsAlongFocusRect(*ok, style), 0);

  // The empty list has no current item to mark: its frame shows the focus.
  const QColor highlight = list->palette().color(QPalette::Highlight);
  auto frameColour = [&] { return list->grab().toImage().pixelColor(0, list->height() / 2); };
  EXPECT_NE(frameColour(), highlight);
  list->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(frameColour(), highlight);
}

}  // namespace
}  // namespace kyv
