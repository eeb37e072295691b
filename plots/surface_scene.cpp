// The 3-D view's scene, projection and software rasteriser with a depth
// buffer, drawing a surface plot into an image.

#include "plots/surface_scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kyv {

namespace {

// Draws a surface plot in software. BuildSurfaceMesh samples the curve into a grid of heights and
// colours and a set of line strips; RenderSurfaceScene takes the nodes through HeightFieldToWorld
// and the projection's Camera and Screen, fills triangles between them, then adds planes, axes and
// strips. All of these share the buffer's Nearness, where the larger value wins, so the buffer
// must have been sized with Resize first. The mesh holds colours as well as heights and has to be
// rebuilt when the sampling, the colour choice or the line choice changes; a camera move needs
// only a new rendering.
constexpr TVec3 kLightPosition{30, 40, 100};
// The smallest depth shown. It keeps the perspective division away from zero, so nearness there is
// at most 1 / 0.05 = 20.
constexpr double kNear = 0.05;
constexpr double kPi = 3.14159265358979323846;

TVec3 operator-(const TVec3& a, const TVec3& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
TVec3 operator+(const TVec3& a, const TVec3& b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
TVec3 operator*(const TVec3& a, double s) { return {a.X * s, a.Y * s, a.Z * s}; }
double Dot(const TVec3& a, const TVec3& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
TVec3 Cross(const TVec3& a, const TVec3& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
// A vector without length gives the zero vector, which MakeProjection and OrbitCamera test for
// when the view runs along the up axis.
TVec3 Unit(const TVec3& a) {
  const double n = std::sqrt(Dot(a, a));
  return n > 0 ? a * (1 / n) : TVec3{};
}
// Rodrigues' rotation of v about the unit axis k.
TVec3 Rotate(const TVec3& v, const TVec3& k, double radians) {
  const double c = std::cos(radians), s = std::sin(radians);
  return v * c + Cross(k, v) * s + k * (Dot(k, v) * (1 - c));
}

// A domain widened far beyond the data (by the scale limits, or read from a
// damaged file) would ask for millions of samples: past this many a side the
// step grows instead.
constexpr int kMaxSamples = 1601;

// The samples along one side and the step between them.
int SampleCount(const TSamplingScale& s, double& step) {
  step = s.Step;
  // The negated comparisons also refuse a step that is not a number. A count of 0 leads to an
  // empty mesh; Max equal to Min still gives one sample.
  if (!std::isfinite(s.Min) || !std::isfinite(s.Max) || !(s.Step > 0) || !(s.Max >= s.Min)) return 0;
  // The 1e-6 makes up for steps that are inexact in binary: 2 / 0.1 coming out just under 20 still
  // counts as 20 intervals, so 21 samples.
  const double n = std::floor((s.Max - s.Min) / s.Step + 1e-6) + 1;
  if (n <= kMaxSamples) return static_cast<int>(n);
  // 1601 samples have 1600 intervals between them, so the last one still falls on Max.
  step = (s.Max - s.Min) / (kMaxSamples - 1);
  return kMaxSamples;
}

// Also keeps pixel coordinates within what the rasteriser's integers hold.
bool Finite(double x, double y, double n) {
  return std::isfinite(n) && std::fabs(x) < 1e7 && std::fabs(y) < 1e7;
}

uint32_t PackRgb(float r, float g, float b) {
  auto channel = [](float v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  return 0xff000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// Draws a line between two world points: cut in depth first, because the perspective division
// cannot take a point at or behind the eye, then cut to the image, then stepped pixel by pixel
// against the shared depth buffer.
void DrawSegment(const TProjection& proj, const TVec3& a, const TVec3& b, uint32_t colour, bool dotted,
                 TPixelBuffer& out) {
  TVec3 ca, cb;
  // The results are ignored on purpose: an end outside the depth range is still needed to find
  // where the line enters it.
  proj.Camera(a, ca);
  proj.Camera(b, cb);
  // Clip in depth to what the camera shows.
  double t0 = 0, t1 = 1;
  auto clip = [&](double p, double q) {  // keeps t with p*t <= q
    // The line runs parallel to this limit, so it lies wholly inside or wholly outside.
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    return t0 <= t1;
  };
  const double dz = cb.Z - ca.Z;
  // From depth -1 to 3, dz is 4 and the near limit gives t0 = -1.05 / -4 = 0.2625, where the depth
  // is -1 + 4 * 0.2625 = 0.05.
  if (!clip(-dz, ca.Z - kNear) || !clip(dz, proj.DepthOfView - ca.Z)) return;
  const TVec3 p0 = ca + (cb - ca) * t0, p1 = ca + (cb - ca) * t1;
  double x0, y0, n0, x1, y1, n1;
  if (!proj.Screen(p0, x0, y0, n0) || !proj.Screen(p1, x1, y1, n1)) return;
  // One sum tests all six, since an infinity or a NaN in it cannot cancel out to a finite number.
  if (!std::isfinite(x0 + y0 + n0 + x1 + y1 + n1)) return;
  // Clip to the viewport (Liang-Barsky) before stepping, since the axes
  // reach far beyond it.
  double s0 = 0, s1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  auto edge = [&](double p, double q) {
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0) s0 = std::max(s0, r);
    else s1 = std::min(s1, r);
    return s0 <= s1;
  };
  // The 1e-3 keeps the far ends inside after truncation: with a width of 800, x reaches 799.999
  // and column 799.
  if (!edge(-dx, x0) || !edge(dx, out.Width - 1e-3 - x0) || !edge(-dy, y0) || !edge(dy, out.Height - 1e-3 - y0))
    return;
  const double ax = x0 + dx * s0, ay = y0 + dy * s0, bx = x0 + dx * s1, by = y0 + dy * s1;
  const double an = n0 + (n1 - n0) * s0, bn = n0 + (n1 - n0) * s1;
  // Stepping along the longer side leaves no gaps: 10 across and 3 down makes 10 steps, 11 points.
  const int steps = static_cast<int>(std::ceil(std::max(std::fabs(bx - ax), std::fabs(by - ay))));
  // The dotted pattern runs along the whole axis from its start.
  const int offset = static_cast<int>(std::fmod(std::max(std::fabs(dx), std::fabs(dy)) * s0, 4.0));
  for (int i = 0; i <= steps; ++i) {
    // Two pixels off, two on: with offset 0, points 0 and 1 are skipped, 2 and 3 drawn.
    if (dotted && ((i + offset) & 2) == 0) continue;
    const double t = steps ? static_cast<double>(i) / steps : 0;
    const int x = static_cast<int>(ax + (bx - ax) * t), y = static_cast<int>(ay + (by - ay) * t);
    if (x < 0 || y < 0 || x >= out.Width || y >= out.Height) continue;
    const std::size_t k = static_cast<std::size_t>(y) * out.Width + x;
    const float n = static_cast<float>(an + (bn - an) * t);
    // Lines win a tie with the surface or plane they lie on.
    if (n + std::fabs(n) * 2e-4f + 1e-5f < out.Nearness[k]) continue;
    // A line that won by the tolerance may store a slightly smaller nearness than the one it
    // replaces.
    out.Nearness[k] = n;
    out.Pixels[k] = colour;
  }
}

}  // namespace

namespace {
// One value at a time: g++ 12 at -O2 pairs the three conversions of a vector
// into packed moves and drops the rounding of the first two.
[[gnu::noinline]] double Single(double v) { return static_cast<float>(v); }
}  // namespace

TVec3 SinglePrecision(const TVec3& v) { return {Single(v.X), Single(v.Y), Single(v.Z)}; }

void TPixelBuffer::Resize(int width, int height) {
  Width = std::max(width, 0);
  Height = std::max(height, 0);
  Pixels.assign(static_cast<std::size_t>(Width) * Height, 0xffffffffu);
  // Minus infinity loses to any finite nearness, the negative ones of a parallel view included.
  Nearness.assign(Pixels.size(), -std::numeric_limits<float>::infinity());
}

// Nodes are stored column by column, node (c, r) at c * Rows + r; RenderSurfaceScene indexes them
// the same way.
void BuildSurfaceMesh(const TPlotCurve& surface, const TSurfaceScene& scene, TSurfaceMesh& mesh) {
  double xStep = 0, yStep = 0;
  mesh.Columns = SampleCount(scene.XSampling, xStep);
  mesh.Rows = SampleCount(scene.YSampling, yStep);
  mesh.Lines.clear();
  SurfaceSample probe;
  // Whether sampling succeeds depends on the curve alone, not on the point, so one probe settles
  // it and the later calls need no check.
  if (!SampleSurface(surface, 0, 0, scene.Colour, scene.ColourBar, scene.ColourBarMaximum, probe)) {
    mesh.Columns = mesh.Rows = 0;
  }
  const std::size_t count = static_cast<std::size_t>(mesh.Columns) * mesh.Rows;
  mesh.HX.resize(mesh.Columns);
  mesh.HY.resize(mesh.Rows);
  mesh.Height.resize(count);
  mesh.Rgb.resize(count);
  // Each position is worked out from Min, so rounding errors do not add up along the side.
  for (int c = 0; c < mesh.Columns; ++c) mesh.HX[c] = static_cast<float>(scene.XSampling.Min + c * xStep);
  for (int r = 0; r < mesh.Rows; ++r) mesh.HY[r] = static_cast<float>(scene.YSampling.Min + r * yStep);
  for (int c = 0; c < mesh.Columns; ++c)
    for (int r = 0; r < mesh.Rows; ++r) {
      // Where the domain reaches beyond -1..1, the sample repeats the surface's edge node.
      SurfaceSample s;
      SampleSurface(surface, mesh.HX[c], mesh.HY[r], scene.Colour, scene.ColourBar, scene.ColourBarMaximum, s);
      const std::size_t k = static_cast<std::size_t>(c) * mesh.Rows + r;
      mesh.Height[k] = s.Z;
      mesh.Rgb[k] = {s.Red, s.Green, s.Blue};
    }
  if (mesh.Empty()) return;
  // 19 lines 0.1 apart, each 101 points lying 0.0105 above the surface.
  for (int pass = 0; pass < 2; ++pass) {
    if (!(pass == 0 ? scene.XLines : scene.YLines)) continue;
    for (int line = -9; line <= 9; ++line) {
      std::vector<TVec3> strip;
      strip.reserve(101);
      const double across = line / 10.0;
      for (int k = 1; k <= 101; ++k) {
        // k runs from 1, so a strip starts one step in, at about -0.98, and ends at 1.
        const double along = -1 + k * (2.0 / 101);
        const double x = pass == 0 ? across : along, y = pass == 0 ? along : across;
        SurfaceSample s;
        SampleSurface(surface, x, y, scene.Colour, scene.ColourBar, scene.ColourBarMaximum, s);
        // The lift is in height units and is scaled with the height when the strip is drawn.
        strip.push_back({x, y, s.Z + 0.0105});
      }
      mesh.Lines.push_back(std::move(strip));
    }
  }
}

// `cam` is filled even when the result is false; DrawSegment relies on that for its depth
// clipping.
bool TProjection::Camera(const TVec3& world, TVec3& cam) const {
  const TVec3 d = world - Eye;
  cam = {Dot(d, Right), Dot(d, ScreenUp), Dot(d, Forward)};
  return cam.Z <= DepthOfView && cam.Z >= kNear;
}

// Larger nearness means closer in both views: depths 2 and 4 give 0.5 and 0.25 in perspective, -2
// and -4 otherwise. Both forms vary linearly across the screen for a flat shape, so lines and
// triangles may interpolate them between their ends.
bool TProjection::Screen(const TVec3& cam, double& sx, double& sy, double& nearness) const {
  if (Perspective) {
    if (cam.Z < kNear) return false;
    sx = CentreX + PixelScale * cam.X / cam.Z;
    sy = CentreY - PixelScale * cam.Y / cam.Z;
    nearness = 1 / cam.Z;
  } else {
    sx = CentreX + PixelScale * cam.X;
    // Subtracted because pixel rows count downwards.
    sy = CentreY - PixelScale * cam.Y;
    nearness = -cam.Z;
  }
  return true;
}

TProjection MakeProjection(const TSurfaceCamera& camera, int width, int height) {
  TProjection p;
  p.Eye = camera.Position;
  p.Forward = Unit(camera.Target - camera.Position);
  p.Right = Unit(Cross(p.Forward, camera.Up));
  if (Dot(p.Right, p.Right) == 0) p.Right = {1, 0, 0};  // looking along the up axis
  // Worked out anew because camera.Up need not be square to the viewing direction.
  p.ScreenUp = Cross(p.Right, p.Forward);
  p.Perspective = camera.Perspective;
  const double m = std::max(1, std::min(width, height));
  // The smaller side sets the scale, so reshaping the window keeps the scene's proportions. A
  // focal length of 50 in a 400 by 300 image gives 300 pixels per unit, or 258 in perspective,
  // where that holds at depth 1.
  p.PixelScale = camera.FocalLength * m / 50 * (camera.Perspective ? 8.6 / 10 : 1);
  p.CentreX = width / 2.0;
  p.CentreY = height / 2.0;
  p.DepthOfView = camera.DepthOfView;
  return p;
}

// Height becomes the world's Y, and the field's y runs backwards along the world's Z from 1. At
// scale 1, (0.5, 0.25, 0.2) becomes (0.5, 0.2, 0.75).
TVec3 HeightFieldToWorld(const TSurfaceScene& scene, const TVec3& h) {
  return {scene.Scale.X * h.X, scene.Scale.Z * h.Z, 1 - scene.Scale.Y * h.Y};
}

// True means within the depth range, not within the image. When the depth test fails, sx and sy
// are not set.
bool ProjectPoint(const TSurfaceScene& scene, int width, int height, const TVec3& world, double& sx, double& sy) {
  const TProjection p = MakeProjection(scene.Camera, width, height);
  TVec3 cam;
  double n;
  return p.Camera(world, cam) && p.Screen(cam, sx, sy, n);
}

// Turns about the up axis first, then pitches about the resulting sideways axis. Both are
// rotations of the offset from the target, so the distance stays the same.
void OrbitCamera(TSurfaceCamera& camera, double pitchDegrees, double turnDegrees) {
  const TVec3 up = Unit(camera.Up);
  TVec3 v = camera.Position - camera.Target;
  const double distance = std::sqrt(Dot(v, v));
  // A camera on its target has no direction to turn.
  if (distance == 0) return;
  v = Rotate(v, up, turnDegrees * kPi / 180);
  const TVec3 right = Unit(Cross(v * -1, up));
  if (Dot(right, right) > 0) {
    // The angle from the up axis stays within 0.1 .. 179.9 degrees.
    const double from = std::acos(std::clamp(Dot(Unit(v), up), -1.0, 1.0)) * 180 / kPi;
    // From 90 degrees a pitch of 30 gives 60, raising the camera; from 10 it stops at 0.1 instead
    // of passing over the pole, where the sideways axis would vanish.
    const double to = std::clamp(from - pitchDegrees, 0.1, 179.9);
    v = Rotate(v, right, (to - from) * kPi / 180);
  }
  // The camera keeps single precision, as the plot stores it.
  camera.Position = SinglePrecision(camera.Target + v);
}

void RenderSurfaceScene(const TSurfaceScene& scene, const TSurfaceMesh& mesh, TPixelBuffer& out) {
  // Clears the buffer at its present size; a changed image size needs Resize beforehand.
  std::fill(out.Pixels.begin(), out.Pixels.end(), 0xffffffffu);
  std::fill(out.Nearness.begin(), out.Nearness.end(), -std::numeric_limits<float>::infinity());
  if (out.Width <= 0 || out.Height <= 0) return;
  const TProjection proj = MakeProjection(scene.Camera, out.Width, out.Height);
  const TVec3& S = scene.Scale;

  if (!mesh.Empty()) {
    const int C = mesh.Columns, R = mesh.Rows;
    const std::size_t count = static_cast<std::size_t>(C) * R;
    // These per-node arrays live in the buffer so that their memory is reused from one rendering
    // to the next.
    out.SX.resize(count);
    out.SY.resize(count);
    out.SN.resize(count);
    out.Lit.resize(count);
    out.Shown.resize(count);
    const std::array<float, 3> diffuse{scene.DiffuseRed, 0.4f, 0.4f};
    for (int c = 0; c < C; ++c)
      for (int r = 0; r < R; ++r) {
        const std::size_t k = static_cast<std::size_t>(c) * R + r;
        const TVec3 w = HeightFieldToWorld(scene, {mesh.HX[c], mesh.HY[r], mesh.Height[k]});
        TVec3 cam;
        // Zeroed because a node refused by Camera never reaches Screen.
        double sx = 0, sy = 0, n = 0;
        // A height or camera read from a damaged file may not be finite.
        out.Shown[k] = proj.Camera(w, cam) && proj.Screen(cam, sx, sy, n) && Finite(sx, sy, n);
        out.SX[k] = static_cast<float>(sx);
        out.SY[k] = static_cast<float>(sy);
        out.SN[k] = static_cast<float>(n);
        const std::array<float, 3>& v = mesh.Rgb[k];
        if (!scene.Lighting) {
          // Unlit, every mode but None shows the sampled colour as it is.
          out.Lit[k] = scene.ColourMode == THeightColourMode::None ? diffuse : v;
          continue;
        }
        // One omni light, white ambient and diffuse, lighting both sides,
        // over the global ambient 0.2 of the fixed-function model; the
        // colour mode says which material colours the vertex colour takes.
        const int c0 = std::max(c - 1, 0), c1 = std::min(c + 1, C - 1);
        // Slopes use the neighbours on both sides, or the node itself at an edge: with 5 rows, row
        // 0 uses 0 and 1, row 2 uses 1 and 3. A single row has no spread and counts as flat.
        const int r0 = std::max(r - 1, 0), r1 = std::min(r + 1, R - 1);
        const double dhx = mesh.HX[c1] - mesh.HX[c0], dhy = mesh.HY[r1] - mesh.HY[r0];
        const double dzx = dhx > 0 ? (mesh.Height[static_cast<std::size_t>(c1) * R + r] -
                                      mesh.Height[static_cast<std::size_t>(c0) * R + r]) / dhx : 0;
        const double dzy = dhy > 0 ? (mesh.Height[static_cast<std::size_t>(c) * R + r1] -
                                      mesh.Height[static_cast<std::size_t>(c) * R + r0]) / dhy : 0;
        // The cross product of the two surface tangents in world axes; -S.Y follows from y running
        // backwards in HeightFieldToWorld. A flat surface with positive scales gives (0, 1, 0).
        const TVec3 normal = Unit(Cross(TVec3{S.X, S.Z * dzx, 0}, TVec3{0, S.Z * dzy, -S.Y}));
        const float nl = static_cast<float>(std::fabs(Dot(normal, Unit(kLightPosition - w))));
        const float a = 1.2f;  // global 0.2 + the light's 1
        std::array<float, 3> lit{};
        for (int i = 0; i < 3; ++i) {
          const float grey = 0.2f * a;
          // The sums may pass 1; they are interpolated unclamped and limited in PackRgb.
          switch (scene.ColourMode) {
            case THeightColourMode::None: lit[i] = grey + nl * diffuse[i]; break;
            case THeightColourMode::Emission: lit[i] = v[i] + grey + nl * diffuse[i]; break;
            case THeightColourMode::Diffuse: lit[i] = grey + nl * v[i]; break;
            case THeightColourMode::Ambient: lit[i] = a * v[i] + nl * diffuse[i]; break;
            case THeightColourMode::AmbientAndDiffuse: lit[i] = a * v[i] + nl * v[i]; break;
          }
        }
        out.Lit[k] = lit;
      }
    const int W = out.Width, H = out.Height;
    auto triangle = [&](std::size_t a, std::size_t b, std::size_t d) {
      // A triangle with one hidden node is dropped whole, not clipped, so the surface ends in
      // whole triangles at the depth limits.
      if (!out.Shown[a] || !out.Shown[b] || !out.Shown[d]) return;
      const float x0 = out.SX[a], y0 = out.SY[a], x1 = out.SX[b], y1 = out.SY[b], x2 = out.SX[d], y2 = out.SY[d];
      const float area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
      // Seen edge on, it covers nothing, and the division below would fail.
      if (area == 0) return;
      const int minX = std::max(0, static_cast<int>(std::floor(std::min({x0, x1, x2}))));
      const int maxX = std::min(W - 1, static_cast<int>(std::ceil(std::max({x0, x1, x2}))));
      const int minY = std::max(0, static_cast<int>(std::floor(std::min({y0, y1, y2}))));
      const int maxY = std::min(H - 1, static_cast<int>(std::ceil(std::max({y0, y1, y2}))));
      if (minX > maxX || minY > maxY) return;
      // The area's sign carries over into the weights, so triangles of either winding are filled
      // and the surface shows from both sides.
      const float inv = 1 / area;
      const auto& ca = out.Lit[a];
      const auto& cb = out.Lit[b];
      const auto& cd = out.Lit[d];
      for (int y = minY; y <= maxY; ++y) {
        const float py = y + 0.5f;
        for (int x = minX; x <= maxX; ++x) {
          const float px = x + 0.5f;
          // Barycentric weights; a pixel centre on a shared edge belongs to
          // both triangles, which is harmless with the depth test.
          const float w1 = ((px - x0) * (y2 - y0) - (x2 - x0) * (py - y0)) * inv;
          const float w2 = ((x1 - x0) * (py - y0) - (px - x0) * (y1 - y0)) * inv;
          const float w0 = 1 - w1 - w2;
          if (w0 < 0 || w1 < 0 || w2 < 0) continue;
          const float n = w0 * out.SN[a] + w1 * out.SN[b] + w2 * out.SN[d];
          const std::size_t k = static_cast<std::size_t>(y) * W + x;
          // On equal nearness the pixel drawn first stays.
          if (n <= out.Nearness[k]) continue;
          out.Nearness[k] = n;
          out.Pixels[k] = PackRgb(w0 * ca[0] + w1 * cb[0] + w2 * cd[0], w0 * ca[1] + w1 * cb[1] + w2 * cd[1],
                                  w0 * ca[2] + w1 * cb[2] + w2 * cd[2]);
        }
      }
    };
    for (int c = 0; c + 1 < C; ++c)
      for (int r = 0; r + 1 < R; ++r) {
        const std::size_t k00 = static_cast<std::size_t>(c) * R + r, k10 = k00 + R, k01 = k00 + 1, k11 = k10 + 1;
        // Both triangles of a cell share the diagonal from k00 to k11, so no gap opens between
        // them.
        triangle(k00, k10, k11);
        triangle(k00, k01, k11);
      }
  }

  auto hf = [&](double x, double y, double z) { return HeightFieldToWorld(scene, {x, y, z}); };
  // The grid planes: 21 lines each way, 0.1 apart, across the box.
  static constexpr uint32_t kPlaneColour[3] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu};
  for (int axis = 0; axis < 3; ++axis) {
    if (!scene.PlaneVisible[axis]) continue;
    const TSamplingScale& s = scene.Planes[axis];
    // std::clamp needs its limits in order, and a scale may run from high to low.
    const double at = std::clamp(s.Origin, std::min(s.Min, s.Max), std::max(s.Min, s.Max));
    for (int i = 0; i <= 20; ++i) {
      const double u = -1 + i * 0.1;
      TVec3 a1, b1, a2, b2;
      if (axis == 0) a1 = {at, u, -1}, b1 = {at, u, 1}, a2 = {at, -1, u}, b2 = {at, 1, u};
      else if (axis == 1) a1 = {u, at, -1}, b1 = {u, at, 1}, a2 = {-1, at, u}, b2 = {1, at, u};
      else a1 = {u, -1, at}, b1 = {u, 1, at}, a2 = {-1, u, at}, b2 = {1, u, at};
      DrawSegment(proj, hf(a1.X, a1.Y, a1.Z), hf(b1.X, b1.Y, b1.Z), kPlaneColour[axis], false, out);
      DrawSegment(proj, hf(a2.X, a2.Y, a2.Z), hf(b2.X, b2.Y, b2.Z), kPlaneColour[axis], false, out);
    }
  }
  if (scene.ShowAxes) {
    // Each half axis is as long as the depth of view, before scaling, starting from the field's
    // origin, which is (0, 0, 1) in the world.
    const double d = scene.Camera.DepthOfView;
    static constexpr uint32_t kFull[3] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu};
    static constexpr uint32_t kHalf[3] = {0xff800000u, 0xff008000u, 0xff000080u};
    for (int axis = 0; axis < 3; ++axis) {
      TVec3 e{};
      (axis == 0 ? e.X : axis == 1 ? e.Y : e.Z) = d;
      DrawSegment(proj, hf(0, 0, 0), hf(e.X, e.Y, e.Z), kFull[axis], true, out);
      DrawSegment(proj, hf(0, 0, 0), hf(-e.X, -e.Y, -e.Z), kHalf[axis], true, out);
    }
  }
  // Drawn last, so a strip wins near ties against the surface, planes and axes already in the
  // buffer.
  for (const auto& strip : mesh.Lines)
    for (std::size_t i = 1; i < strip.size(); ++i)
      DrawSegment(proj, hf(strip[i - 1].X, strip[i - 1].Y, strip[i - 1].Z), hf(strip[i].X, strip[i].Y, strip[i].Z),
                  0xff000000u, false, out);
}

// The letters sit at 1.5 on each axis, outside the -1..1 box. X and Y are meaningful only where
// Visible is set, and may still lie outside the image.
std::array<TAxisLetter, 3> AxisLetterPositions(const TSurfaceScene& scene, int width, int height) {
  std::array<TAxisLetter, 3> letters{TAxisLetter{'X'}, TAxisLetter{'Y'}, TAxisLetter{'Z'}};
  static constexpr TVec3 kAt[3] = {{1.5, 0, 0}, {0, 1.5, 0}, {0, 0, 1.5}};
  for (int i = 0; i < 3; ++i)
    letters[i].Visible = ProjectPoint(scene, width, height, HeightFieldToWorld(scene, kAt[i]), letters[i].X, letters[i].Y);
  return letters;
}

}  // namespace kyv
