// The 3-D view without a window: sampling, projection, the camera buttons'
// views, depth order and colours in rendered frames, the grid planes'
// values, the limits mapping, the readout and the view kept with a plot.

#include <gtest/gtest.h>

#include <cmath>

#include "plots/surface_scene.h"
#include "plots/surface_view.h"
#include "plots/surface_scenes.h"

namespace kyv {
namespace {

constexpr int W = 634, H = 384;

uint8_t Red(uint32_t p) { return (p >> 16) & 0xff; }
uint8_t Green(uint32_t p) { return (p >> 8) & 0xff; }
uint8_t Blue(uint32_t p) { return p & 0xff; }

// A plain scene: no planes, no axes, seen from the top.
TSurfaceScene Plain() {
  TSurfaceScene s;
  s.PlaneVisible = {false, false, false};
  s.ShowAxes = false;
  s.Camera.Position = kTopCamera;
  return s;
}

TPixelBuffer Render(const TPlotCurve& surface, const TSurfaceScene& scene, TSurfaceMesh* meshOut = nullptr) {
  TSurfaceMesh mesh;
  BuildSurfaceMesh(surface, scene, mesh);
  TPixelBuffer out;
  out.Resize(W, H);
  RenderSurfaceScene(scene, mesh, out);
  if (meshOut) *meshOut = mesh;
  return out;
}

TEST(SurfaceSampling, NearestNodeAndBorders) {
  // Height rises with i, colour with j: the sample names its node.
  const TPlotCurve s = testing::MakeSurface(
      100, [](int i, int) { return i / 100.0; }, [](int, int j) { return j / 100.0; });
  struct Case {
    double X, Y;
    float Z, C;
  } cases[] = {{1, 1, 1, 1}, {-1, -1, -1, 0}, {3, -3, 1, 0}, {0.013, 0, static_cast<float>(2 * 0.51 - 1), 0.5f}};
  for (const Case& c : cases) {
    SurfaceSample out;
    ASSERT_TRUE(SampleSurface(s, c.X, c.Y, SurfaceColourMode::Grey, 500, 1000, out));
    EXPECT_FLOAT_EQ(out.Z, c.Z) << c.X;
    EXPECT_FLOAT_EQ(out.Red, c.C) << c.X;  // grey at bar 500 is the colour value
  }
  TPlotCurve empty;
  SurfaceSample out;
  EXPECT_FALSE(SampleSurface(empty, 0, 0, SurfaceColourMode::Colour, 500, 1000, out));
  TSurfaceMesh mesh;
  BuildSurfaceMesh(empty, TSurfaceScene{}, mesh);
  EXPECT_TRUE(mesh.Empty());
  // The resolution bar's steps, and the samples across the domain.
  TSurfaceControls c;
  TSurfaceScene scene;
  for (auto [position, step, samples] : {std::tuple{0, 0.025, 81}, {50, 0.015, 134}, {100, 0.005, 401}}) {
    c.Resolution = position;
    ApplyControls(c, scene);
    EXPECT_DOUBLE_EQ(scene.XSampling.Step, step);
    EXPECT_DOUBLE_EQ(scene.YSampling.Step, step);
    BuildSurfaceMesh(s, scene, mesh);
    EXPECT_EQ(mesh.Columns, samples);
    EXPECT_EQ(mesh.Rows, samples);
  }
}

TEST(SurfaceProjection, KnownPoints) {
  TSurfaceScene scene;
  double x, y;
  // The target sits at the centre whatever the camera.
  for (TVec3 eye : {TVec3{3, 4, 8}, kTopCamera, kFrontCamera, kSideCamera}) {
    scene.Camera.Position = eye;
    ASSERT_TRUE(ProjectPoint(scene, W, H, {0, 0, 1}, x, y));
    EXPECT_NEAR(x, W / 2.0, 1e-9);
    EXPECT_NEAR(y, H / 2.0, 1e-9);
  }
  // Orthogonal from the top: 10 * 384 / 50 = 76.8 pixels a unit; the
  // height field's x to the right, its y up the screen.
  scene.Camera.Position = kTopCamera;
  ASSERT_TRUE(ProjectPoint(scene, W, H, HeightFieldToWorld(scene, {1, 0, 0}), x, y));
  EXPECT_NEAR(x, W / 2.0 + 76.8, 1e-3);
  EXPECT_NEAR(y, H / 2.0, 1e-2);
  ASSERT_TRUE(ProjectPoint(scene, W, H, HeightFieldToWorld(scene, {0, 1, 0}), x, y));
  EXPECT_NEAR(x, W / 2.0, 1e-3);
  EXPECT_NEAR(y, H / 2.0 - 76.8, 1e-2);
  // A stretch of the height field moves its points out by the factor.
  scene.Scale.X = 2;
  ASSERT_TRUE(ProjectPoint(scene, W, H, HeightFieldToWorld(scene, {1, 0, 0}), x, y));
  EXPECT_NEAR(x, W / 2.0 + 153.6, 1e-3);
  // Perspective: a point one unit right of a target 10 units ahead stands
  // F / 10 right of the centre, F = 100 * 384 / 50 * 0.86.
  scene = TSurfaceScene{};
  scene.Camera.Position = {0, 0, 11};
  scene.Camera.Perspective = true;
  scene.Camera.FocalLength = 100;
  ASSERT_TRUE(ProjectPoint(scene, W, H, {1, 0, 1}, x, y));
  EXPECT_NEAR(x, W / 2.0 + 100 * 384 / 50.0 * 0.86 / 10, 1e-9);
  // Nothing behind the camera or beyond the depth of view.
  EXPECT_FALSE(ProjectPoint(scene, W, H, {0, 0, 12}, x, y));
  EXPECT_FALSE(ProjectPoint(scene, W, H, {0, 0, -90}, x, y));
}

TEST(SurfaceProjection, CameraButtonsLookFromAboveFrontAndSide) {
  // Where the ends of the height field's axes appear from each button's
  // camera: +1 right, -1 left, 0 at the centre, along screen x and up.
  struct Case {
    TVec3 Eye;
    int XRight, YRight, ZRight, XUp, YUp, ZUp;
  } cases[] = {
      {kTopCamera, 1, 0, 0, 0, 1, 0},    // x to the right, y up the screen
      {kFrontCamera, 0, 1, 0, 0, 0, 1},  // y to the right, heights up
      {kSideCamera, 1, 0, 0, 0, 0, 1},   // x to the right, heights up
  };
  auto sign = [](double v) { return std::fabs(v) < 2 ? 0 : v > 0 ? 1 : -1; };
  for (const Case& c : cases) {
    TSurfaceScene scene;
    scene.Camera.Position = c.Eye;
    int right[3], up[3];
    for (int a = 0; a < 3; ++a) {
      TVec3 h{};
      (a == 0 ? h.X : a == 1 ? h.Y : h.Z) = 1;
      double x, y;
      ASSERT_TRUE(ProjectPoint(scene, W, H, HeightFieldToWorld(scene, h), x, y));
      right[a] = sign(x - W / 2.0);
      up[a] = sign(H / 2.0 - y);
    }
    EXPECT_EQ(right[0], c.XRight);
    EXPECT_EQ(right[1], c.YRight);
    EXPECT_EQ(right[2], c.ZRight);
    EXPECT_EQ(up[0], c.XUp);
    EXPECT_EQ(up[1], c.YUp);
    EXPECT_EQ(up[2], c.ZUp);
  }
}

TEST(SurfaceProjection, OrbitKeepsTheDistanceAndStopsShortOfThePole) {
  TSurfaceCamera camera;
  const double before = std::hypot(3.0, 4.0, 7.0);
  OrbitCamera(camera, 10, 30);
  const TVec3 v{camera.Position.X, camera.Position.Y, camera.Position.Z - 1};
  EXPECT_NEAR(std::hypot(v.X, v.Y, v.Z), before, 1e-5);
  OrbitCamera(camera, 400, 0);  // far past straight above
  const double fromUp = std::acos((camera.Position.Y) / before) * 180 / 3.14159265358979;
  EXPECT_NEAR(fromUp, 0.1, 1e-3);
  double x, y;
  TSurfaceScene scene;
  scene.Camera = camera;
  EXPECT_TRUE(ProjectPoint(scene, W, H, {1, 0, 1}, x, y));  // the frame still stands
}

TEST(SurfaceRender, TopViewOfARampRunsFromBlueToRed) {
  const TPixelBuffer f = Render(testing::Ramp(), Plain());
  const int y = H / 2;
  const int left = static_cast<int>(W / 2 - 0.9 * 76.8), right = static_cast<int>(W / 2 + 0.9 * 76.8);
  EXPECT_LT(Red(f.At(left, y)), 20);
  EXPECT_GT(Blue(f.At(left, y)), 235);
  EXPECT_GT(Red(f.At(right, y)), 235);
  EXPECT_LT(Blue(f.At(right, y)), 20);
  int previous = -1;
  for (int x = left; x <= right; x += 10) {
    EXPECT_GE(Red(f.At(x, y)), previous) << x;
    EXPECT_EQ(Green(f.At(x, y)), 0);
    previous = Red(f.At(x, y));
  }
  // Outside the surface the background stays white.
  EXPECT_EQ(f.At(5, 5), 0xffffffffu);
  // The same scene renders to the same bytes.
  EXPECT_EQ(Render(testing::Ramp(), Plain()).Pixels, f.Pixels);
}

TEST(SurfaceRender, ColourModesAndClampingAtThePixels) {
  // A flat surface whose colour value is 0.75 everywhere.
  const TPlotCurve flat = testing::MakeSurface(
      10, [](int, int) { return 0.5; }, [](int, int) { return 0.75; });
  TSurfaceScene scene = Plain();
  struct Case {
    SurfaceColourMode Mode;
    int Bar;
    uint8_t R, G, B;
  } cases[] = {
      {SurfaceColourMode::Grey, 500, 191, 191, 191},     // grey = colour value
      {SurfaceColourMode::Uniform, 500, 128, 128, 128},  // the bar's grey
      {SurfaceColourMode::Colour, 500, 191, 0, 64},
      {SurfaceColourMode::Colour, 1000, 255, 0, 0},      // red 1.5 and blue -0.5
  };
  for (const Case& c : cases) {
    scene.Colour = c.Mode;
    scene.ColourBar = c.Bar;
    const uint32_t p = Render(flat, scene).At(W / 2, H / 2);
    EXPECT_NEAR(Red(p), c.R, 1) << c.Bar;
    EXPECT_NEAR(Green(p), c.G, 1) << c.Bar;
    EXPECT_NEAR(Blue(p), c.B, 1) << c.Bar;
  }
  // Lighting brightens the surface where it faces the light.
  scene.Colour = SurfaceColourMode::Uniform;
  scene.ColourBar = 250;
  scene.Lighting = true;
  EXPECT_GT(Red(Render(flat, scene).At(W / 2, H / 2)), 64);
}

TEST(SurfaceRender, TheNearerSurfaceHidesWhatLiesBehind) {
  // From the top, a surface at the highest level covers the blue plane at
  // the middle height; one at the lowest level lies under it.
  TSurfaceScene scene = Plain();
  scene.PlaneVisible = {false, false, true};
  scene.Colour = SurfaceColourMode::Uniform;  // grey, never pure blue
  auto bluePixels = [&](double height) {
    const TPlotCurve s = testing::MakeSurface(
        10, [=](int, int) { return height; }, [](int, int) { return 0.5; });
    const TPixelBuffer f = Render(s, scene);
    int n = 0;
    for (uint32_t p : f.Pixels) n += p == 0xff0000ffu;
    return n;
  };
  EXPECT_EQ(bluePixels(1.0), 0);
  EXPECT_GT(bluePixels(0.0), 500);
  // A step through the plane: the plane shows over the low half only.
  const TPlotCurve step = testing::MakeSurface(
      100, [](int i, int) { return i > 50 ? 1.0 : 0.0; }, [](int, int) { return 0.5; });
  const TPixelBuffer f = Render(step, scene);
  int low = 0, high = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (f.At(x, y) == 0xff0000ffu) (x < W / 2 - 2 ? low : x > W / 2 + 2 ? high : low) += 1;
  EXPECT_GT(low, 500);
  EXPECT_EQ(high, 0);
}

TEST(SurfaceRender, AxesPlanesAndSurfaceLines) {
  const TPlotCurve ramp = testing::Ramp();
  TSurfaceScene scene = Plain();
  scene.Colour = SurfaceColourMode::Uniform;
  auto count = [](const TPixelBuffer& f, uint32_t colour) {
    int n = 0;
    for (uint32_t p : f.Pixels) n += p == colour;
    return n;
  };
  EXPECT_EQ(count(Render(ramp, scene), 0xff000000u), 0);
  scene.XLines = true;
  TSurfaceMesh mesh;
  const TPixelBuffer lined = Render(ramp, scene, &mesh);
  ASSERT_EQ(mesh.Lines.size(), 19u);
  EXPECT_EQ(mesh.Lines.front().size(), 101u);
  EXPECT_DOUBLE_EQ(mesh.Lines.front().front().X, -0.9);
  EXPECT_GT(count(lined, 0xff000000u), 19 * 100);
  scene.XLines = false;
  scene.ShowAxes = true;
  const TPixelBuffer axes = Render(ramp, scene);
  EXPECT_GT(count(axes, 0xffff0000u), 50);  // red x axis, dotted
  EXPECT_GT(count(axes, 0xff800000u), 50);  // its negative half at half intensity
  // The red plane stands where its bar puts it: from the top, a line down
  // the screen at x = origin.
  scene.ShowAxes = false;
  scene.PlaneVisible = {true, false, false};
  TSurfaceControls c;
  c.GridPosition[0] = 250;
  scene.Planes[0].Origin = c.GridPosition[0] / 500.0;
  const TPixelBuffer plane = Render(testing::MakeSurface(10, [](int, int) { return 0.0; }, [](int, int) { return 0.5; }), scene);
  const int x = static_cast<int>(W / 2 + 0.5 * 76.8);
  EXPECT_EQ(plane.At(x, H / 2 + 20), 0xffff0000u);
  EXPECT_NE(plane.At(W / 2, H / 2 + 20), 0xffff0000u);
  // Letters at 1.5 along each axis: X right of the centre from the top.
  const auto letters = AxisLetterPositions(scene, W, H);
  EXPECT_TRUE(letters[0].Visible);
  EXPECT_NEAR(letters[0].X, W / 2 + 1.5 * 76.8, 1e-3);
}

TEST(SurfaceGridPlanes, ValuesAndPositions) {
  const TSurfaceRange r{0, 2};
  struct Case {
    int P;
    bool Log;
    double Value;
  } cases[] = {{-500, false, 0}, {500, false, 2}, {0, false, 1}, {0, true, 10}, {250, false, 1.5}};
  for (const Case& c : cases) EXPECT_NEAR(static_cast<double>(GridPlaneValue(c.P, r, c.Log)), c.Value, 1e-12);
  EXPECT_EQ(GridPlaneText(0, r, true), "10");
  EXPECT_EQ(GridPlaneText(-500, TSurfaceRange{5, 9}, false), "5");
  EXPECT_EQ(GridPositionForValue(1.5L, r), 250);
  EXPECT_EQ(GridPositionForValue(7, r), 500);  // beyond the range: the nearer end
  EXPECT_EQ(GridPositionForValue(-7, r), -500);
  // The limits dialogs: the scale's -1..1 is the data range.
  const TSurfaceRange z{5, 9};
  EXPECT_DOUBLE_EQ(static_cast<double>(ScaleMinToValue(-1, z)), 5);
  EXPECT_DOUBLE_EQ(static_cast<double>(ScaleMaxToValue(1, z)), 9);
  EXPECT_DOUBLE_EQ(static_cast<double>(ScaleMinToValue(0, z)), 7);
  EXPECT_DOUBLE_EQ(ValueToScaleMin(6, z), -0.5);
  EXPECT_DOUBLE_EQ(ValueToScaleMax(8, z), 0.5);
  EXPECT_DOUBLE_EQ(ValueToScaleMax(11, z), 2);  // wider than the data
}

TEST(SurfaceReadout, TextAtTheCrossingOfThePlanes) {
  TPlotCurve s = testing::MakeSurface(
      100, [](int i, int) { return i / 100.0; }, [](int, int j) { return j / 100.0; });
  std::string text = "unchanged";
  ASSERT_TRUE(Surface3DReadout(s, 0, -500, text));
  // x plane at the middle of 0..2, y plane at 10; z = 5 + 4 * 0.5.
  EXPECT_EQ(text, "at x=1 and y=10,   z=7");
  s.ColorName = "c";
  ASSERT_TRUE(Surface3DReadout(s, 500, 500, text));
  EXPECT_EQ(text, "at x=2 and y=20,   z=9 and  c=200");
  text = "unchanged";
  EXPECT_FALSE(Surface3DReadout(TPlotCurve{}, 0, 0, text));
  EXPECT_EQ(text, "unchanged");
}

TEST(SurfaceViewRecord, StoredViewComesBackExactly) {
  TMPR plot;
  plot.Curves.push_back(testing::Ramp(10));
  TSurfaceControls c;
  TSurfaceScene scene;
  // A plot that never held a view starts as a new surface plot does.
  LoadSurfaceView(plot, c, scene);
  EXPECT_EQ(c, NewSurfaceControls());
  EXPECT_EQ(c.Resolution, 50);
  EXPECT_DOUBLE_EQ(scene.Camera.Position.Z, 8);
  EXPECT_DOUBLE_EQ(scene.Camera.FocalLength, 10);
  c.Grid = {1, 0, 1};
  c.Perspective = 1;
  c.Axes = 2;
  c.XGridLines = 0, c.YGridLines = 1;
  c.Colour = 0;
  c.GridPosition = {-120, 300, 499};
  c.FocalLength = 250;
  c.Resolution = 80;
  c.ColourBar = 730;
  ApplyControls(c, scene);
  OrbitCamera(scene.Camera, 12, -33);
  scene.Scale = {0.5, 2, 10};
  scene.XSampling.Min = -0.5, scene.XSampling.Max = 0.75;
  scene.YSampling.Min = -2, scene.YSampling.Max = 1;
  StoreSurfaceView(c, scene, plot);
  EXPECT_EQ(plot.Descriptor.View3D[6], 2);
  EXPECT_EQ(plot.Descriptor.TrackBars[5], 730);
  TSurfaceControls back;
  TSurfaceScene again;
  LoadSurfaceView(plot, back, again);
  EXPECT_EQ(back, c);
  for (auto [a, b] : {std::pair{scene.Camera.Position.X, again.Camera.Position.X},
                      {scene.Camera.Position.Y, again.Camera.Position.Y},
                      {scene.Camera.Position.Z, again.Camera.Position.Z}, {scene.Scale.Z, again.Scale.Z},
                      {scene.XSampling.Min, again.XSampling.Min}, {scene.YSampling.Max, again.YSampling.Max}})
    EXPECT_EQ(a, b) << std::hexfloat << a << " " << b;
  EXPECT_DOUBLE_EQ(again.Camera.FocalLength, 250);  // perspective: the bar itself
  EXPECT_TRUE(again.Camera.Perspective);
  EXPECT_FALSE(again.AxisLetters);
  EXPECT_TRUE(again.ShowAxes);
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

TEST(SurfaceRender, DamagedRecordsDrawWhatTheyCan) {
  // Heights beyond any float, a sample domain a million times the data's.
  TPlotCurve s = testing::Ramp(10);
  s.X[25] = 1e4000L;
  s.X[26] = -1e4000L;
  TSurfaceScene scene = Plain();
  scene.XSampling = {-1e6, 1e6, 0, 0.005};
  TSurfaceMesh mesh;
  BuildSurfaceMesh(s, scene, mesh);
  EXPECT_EQ(mesh.Columns, 1601);
  EXPECT_EQ(mesh.Rows, 101);
  TPixelBuffer out;
  out.Resize(W, H);
  RenderSurfaceScene(scene, mesh, out);
  scene.XSampling = {std::nan(""), 1, 0, 0.02};
  BuildSurfaceMesh(s, scene, mesh);
  EXPECT_TRUE(mesh.Empty());
  // A camera that is not a number shows nothing, and draws nothing wrong.
  scene = Plain();
  scene.Camera.Position.X = std::nan("");
  BuildSurfaceMesh(s, scene, mesh);
  RenderSurfaceScene(scene, mesh, out);
  for (uint32_t p : out.Pixels) ASSERT_EQ(p, 0xffffffffu);
}

}  // namespace
}  // namespace kyv
