// Draws the plot scenes of the renderer tests into PNG files of a folder, to
// be looked at and then kept as the tests' references:
//   QT_QPA_PLATFORM=offscreen plot_reference_tool tests/plots/reference
#include <QGuiApplication>
#include <cstdio>
#include <string>

#include "plots/plot_scenes.h"
#include "plots/property_plot_scenes.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  kyv::testing::PinPlotFonts();
  QGuiApplication app(argc, argv);
  kyv::testing::SceneOptions();
  for (const auto& scene : kyv::testing::kScenes) {
    auto plot = scene.Make();
    const QImage image = kyv::testing::RenderScene(*plot);
    const std::string path = std::string(argv[1]) + "/" + scene.Name + ".png";
    if (!image.save(QString::fromStdString(path))) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  for (const auto& scene : kyv::testing::kPropertyScenes) {
    auto plot = scene.Make();
    if (!plot) return 1;
    const QImage image = kyv::testing::RenderScene(*plot);
    const std::string path = std::string(argv[1]) + "/" + scene.Name + ".png";
    if (!image.save(QString::fromStdString(path))) return 1;
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
