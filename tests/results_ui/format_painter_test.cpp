// The painter path of the Formatted Equations layout: real fonts measured on
// an image, Symbol-face bytes drawn as Unicode, and a typeset chain painted
// where its items were placed.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "results/ui/format_painter.h"
#include "support/qt_application.h"

namespace kyv::testing {
namespace {

TEST(FormatPainter, SymbolBytesBecomeUnicode) {
  EXPECT_EQ(FormatText("abp", 5), QStringLiteral(u"αβπ"));
  // Each sign is drawn on its own, as the layout draws it.
  const QString signs[] = {FormatText("\xF2", 5), FormatText("\xE5", 5), FormatText("\xD5", 5),
                           FormatText("\xB6", 5)};
  EXPECT_EQ(signs[0] + signs[1] + signs[2] + signs[3], QStringLiteral(u"∫∑∏∂"));
  EXPECT_EQ(FormatText("a\x96" "b\xB7", 0), QStringLiteral(u"a–b·"));
}

// A letter Windows-1252 lacks is drawn as itself, in either face, and a
// name's subscript of such letters is drawn letter by letter, never its
// code point's digits.
TEST(FormatPainter, LettersBeyondWindows1252AreDrawnAsThemselves) {
  const std::string omega = "\xCE\xA9";
  EXPECT_EQ(FormatText("x" + omega + "1", 0), QStringLiteral(u"xΩ1"));
  EXPECT_EQ(FormatText(omega, 5), QStringLiteral(u"Ω"));
  EnsureQApplication();
  QImage image(200, 60, QImage::Format_RGB32);
  TQtFormatMetrics metrics(&image);
  TFormatLayout layout;
  layout.Metrics = &metrics;
  SetupFormatLayout(layout, 0);
  const std::string in = "\xD0\xB2\xD1\x85\xD0\xBE\xD0\xB4";
  for (const std::string& name : {"T_" + in, "x_" + omega}) {
    TFormatChain item = NewFormatItem(layout, name, 13, 0);
    TFormatCanvas canvas(layout);
    int32_t depth = 0;
    canvas.DrawFormattedEqn(item.get(), 10, 5, depth);
    QString drawn;
    for (const TFormatDrawOp& op : canvas.Ops)
      if (op.Kind == TFormatDrawOp::Op::Text) drawn += FormatText(op.Text, op.Style);
    EXPECT_EQ(drawn, name[0] == 'T' ? QStringLiteral(u"Tвход") : QStringLiteral(u"xΩ"));
  }
}

TEST(FormatPainter, ChainIsPaintedInsideItsRect) {
  EnsureQApplication();
  QImage image(200, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  TQtFormatMetrics metrics(&image);
  TFormatLayout layout;
  layout.Metrics = &metrics;
  SetupFormatLayout(layout, 0);
  EXPECT_EQ(layout.BaseSize, 13);
  EXPECT_GT(layout.LineHeight, 10);
  // The subscript is smaller, so "W_WWW" is narrower than "WWWW".
  TFormatChain name = NewFormatItem(layout, "W_WWW", 13, 0);
  EXPECT_LT(name->Width, NewFormatItem(layout, "WWWW", 13, 0)->Width);
  EXPECT_GT(metrics.TextWidth("X", 40, 0), 0);
  EXPECT_EQ(metrics.TextWidth("X", 40, 0), metrics.TextWidth("X", 28, 0));

  TFormatChain tall = NewFormatItem(layout, "a", 13, 0);
  TFormatChain below = NewFormatItem(layout, "b", 13, 0);
  ShiftChainV(below.get(), 25);
  AppendItemChain(tall, std::move(below));
  ParenthesizeChain(layout, tall);
  TFormatCanvas canvas(layout);
  int32_t depth = 0;
  canvas.DrawFormattedEqn(tall.get(), 10, 5, depth);
  {
    QPainter painter(&image);
    PaintFormatOps(painter, metrics, canvas.Ops);
  }
  int32_t left = image.width(), right = -1, top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != qRgb(255, 255, 255)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  const TFormatRect& r = tall->Rect;
  ASSERT_GE(right, 0) << "nothing painted";
  EXPECT_GE(left, 10 + r.left);
  EXPECT_LE(right, 10 + r.right + 4);
  EXPECT_GE(top, 5 + r.top - 1);
  EXPECT_LE(bottom, 5 + r.bottom + 3);  // the bracket stroke ends a little lower
}

}  // namespace
}  // namespace kyv::testing
