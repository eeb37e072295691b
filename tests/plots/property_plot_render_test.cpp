// Default property plots drawn with the pinned fonts and compared with the
// references that plot_reference_tool made (nearly exact: they hold text).

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "plots/property_plot_scenes.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

TEST(PropertyPlotRender, DefaultPlotsMatchTheirReferences) {
  testing::PinPlotFonts();
  testing::EnsureQApplication();
  testing::SceneOptions();
  for (const auto& scene : testing::kPropertyScenes) {
    SCOPED_TRACE(scene.Name);
    auto plot = scene.Make();
    ASSERT_NE(plot, nullptr);
    const QImage actual = testing::RenderScene(*plot).convertToFormat(QImage::Format_ARGB32);
    const QString reference = QStringLiteral(KYV_PLOT_REFERENCES "/%1.png").arg(scene.Name);
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull()) << reference.toStdString();
    ASSERT_EQ(actual.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y)
      for (int x = 0; x < actual.width(); ++x)
        if (actual.pixel(x, y) != expected.pixel(x, y)) ++differing;
    const bool same = differing <= actual.width() * actual.height() / 200;
    if (!same) actual.save(QStringLiteral("%1-actual.png").arg(scene.Name));
    EXPECT_TRUE(same) << differing << " pixels differ; actual written to "
                      << QDir::currentPath().toStdString();
  }
}

}  // namespace
}  // namespace kyv
