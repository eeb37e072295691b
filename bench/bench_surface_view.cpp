// The 3-D surface view: sampling the surface at each resolution and drawing
// a frame into the viewer's starting size (634 x 384), the camera's turn
// alone (the surface kept) and with the surface sampled again.

#include <benchmark/benchmark.h>

#include <cmath>

#include "plots/surface_scene.h"
#include "plots/surface_view.h"
#include "plots/xyz_contours.h"

namespace kyv {
namespace {

TPlotCurve Wave() {
  XYZGrid z{100, 100, {}};
  z.Values.resize(101 * 101);
  for (int i = 0; i <= 100; ++i)
    for (int j = 0; j <= 100; ++j) z.At(i, j) = std::sin(i / 12.0) * std::cos(j / 9.0);
  TPlotCurve s;
  s.Kind = kSurfacePlot;
  StoreSurfaceGrid(s, z, nullptr, XYZRange{}, -1, 1, 0.1, -1, 1);
  return s;
}

TSurfaceScene SceneAt(int resolution) {
  TSurfaceControls c;
  c.Resolution = resolution;
  TSurfaceScene scene;
  ApplyControls(c, scene);
  return scene;
}

// Arg: the resolution bar (0, 50, 100: 81, 134, 401 samples a side).
void BM_SurfaceFrame(benchmark::State& state) {
  const TPlotCurve wave = Wave();
  TSurfaceScene scene = SceneAt(static_cast<int>(state.range(0)));
  TSurfaceMesh mesh;
  BuildSurfaceMesh(wave, scene, mesh);
  TPixelBuffer frame;
  frame.Resize(634, 384);
  for (auto _ : state) {
    OrbitCamera(scene.Camera, 0.5, 1);
    RenderSurfaceScene(scene, mesh, frame);
    benchmark::DoNotOptimize(frame.Pixels.data());
  }
}
BENCHMARK(BM_SurfaceFrame)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_SurfaceResampledFrame(benchmark::State& state) {
  const TPlotCurve wave = Wave();
  const TSurfaceScene scene = SceneAt(static_cast<int>(state.range(0)));
  TSurfaceMesh mesh;
  TPixelBuffer frame;
  frame.Resize(634, 384);
  for (auto _ : state) {
    BuildSurfaceMesh(wave, scene, mesh);
    RenderSurfaceScene(scene, mesh, frame);
    benchmark::DoNotOptimize(frame.Pixels.data());
  }
}
BENCHMARK(BM_SurfaceResampledFrame)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kyv
