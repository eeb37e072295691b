// The 3-D view of a surface plot without a window: the scene (height field,
// three grid planes, one light, an orbiting camera), its projection onto the
// viewer's pixels and a small software rasteriser with a depth buffer that
// draws the surface, the grid planes, the axes and the surface lines into a
// 32-bit pixel buffer. The window wraps the buffer in an image, so nothing is
// copied, and draws the axis letters, objects and text items over it.
//
// Coordinates. The height field's own axes (hx, hy, hz) run -1..1 over the
// sample domain and the normalised heights; the world has y up. The height
// field sits at (0, 0, 1) with its height along world y and its y axis along
// world -z, stretched by Scale:
//     world = (Sx*hx, Sz*hz, 1 - Sy*hy).
// The grid planes are children of the height field and share that box.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "plots/plot_model.h"
#include "plots/surface_sample.h"

namespace kyv {

struct TVec3 {
  double X = 0, Y = 0, Z = 0;
};

// A sampling scale as the height field and the grid planes keep it.
struct TSamplingScale {
  double Min = -1, Max = 1, Origin = 0, Step = 0.02;
};

// The colour modes of the height field's vertex colours under lighting.
enum class THeightColourMode { None, Emission, Diffuse, Ambient, AmbientAndDiffuse };

struct TSurfaceCamera {
  TVec3 Position{3, 4, 8};
  TVec3 Target{0, 0, 1};  // the height field's position
  TVec3 Up{0, 1, 0};
  bool Perspective = false;
  double FocalLength = 10;
  double DepthOfView = 100;
};

// The camera positions of the Top, Front and Side buttons.
inline constexpr TVec3 kTopCamera{0, 8.608521, 1.008608};
inline constexpr TVec3 kFrontCamera{8.6, 0, 1.008608};
inline constexpr TVec3 kSideCamera{0.00029, 0, 9.608};

struct TSurfaceScene {
  TSurfaceCamera Camera;
  TVec3 Scale{1, 1, 1};
  TSamplingScale XSampling, YSampling;  // the height field's sample domain
  // The grid planes' scales for their own axis: the x origin of the red
  // plane, the y origin of the green one, the z origin of the blue one.
  std::array<TSamplingScale, 3> Planes{TSamplingScale{-1, 1, 0, 0.1}, TSamplingScale{-1, 1, 0, 0.1},
                                       TSamplingScale{-1, 1, 0, 0.1}};
  std::array<bool, 3> PlaneVisible{true, true, true};
  bool ShowAxes = true;
  bool AxisLetters = true;
  bool XLines = false, YLines = false;
  bool Lighting = false;
  THeightColourMode ColourMode = THeightColourMode::AmbientAndDiffuse;
  SurfaceColourMode Colour = SurfaceColourMode::Colour;
  int ColourBar = 500, ColourBarMaximum = 1000;
  // The red part of the front diffuse material (the colour bar sets it).
  float DiffuseRed = 0.4f;
};

// The heights and colours sampled over the domain, kept between frames: a
// camera move only draws the mesh again.
struct TSurfaceMesh {
  int Columns = 0, Rows = 0;              // samples along hx and hy
  std::vector<float> HX, HY;              // the sample coordinates
  std::vector<float> Height;              // hz, row-major by column: k = c*Rows + r
  std::vector<std::array<float, 3>> Rgb;  // unclamped
  // The surface lines: strips of points in height-field coordinates.
  std::vector<std::vector<TVec3>> Lines;
  bool Empty() const { return Columns < 2 || Rows < 2; }
};

// Samples the surface over the scene's domain (nearest node), with the
// surface lines the scene asks for.
void BuildSurfaceMesh(const TPlotCurve& surface, const TSurfaceScene& scene, TSurfaceMesh& mesh);

// The pixels of one frame: 0xffRRGGBB, row-major, and the depth of each.
struct TPixelBuffer {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
  std::vector<float> Nearness;  // larger is nearer
  // Work room of the rasteriser, kept from frame to frame.
  std::vector<float> SX, SY, SN;
  std::vector<std::array<float, 3>> Lit;
  std::vector<uint8_t> Shown;
  void Resize(int width, int height);
  uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// The camera's frame and the mapping of world points to pixels.
//   forward f = |target - position|, right r = |f x up|, screen up u = r x f;
//   camera coordinates of p: xc = (p - position).r, yc = (p - position).u,
//   zc = (p - position).f (the distance ahead).
//   m = min(width, height), pixels per world unit of the orthogonal camera
//   S = FocalLength * m / 50; focal length in pixels of the perspective
//   camera F = FocalLength * m / 50 * (8.6 / 10), so that at the starting
//   distance (about 8.6) the perspective picture at bar 100 has the size of
//   the orthogonal one at focal length 10.
//   orthogonal:  sx = w/2 + S*xc,     sy = h/2 - S*yc,     nearness = -zc
//   perspective: sx = w/2 + F*xc/zc,  sy = h/2 - F*yc/zc,  nearness = 1/zc
// Both nearness values are affine in screen space, so the rasteriser
// interpolates them linearly. Points beyond DepthOfView, and for the
// perspective camera points closer than 0.05, are not shown.
struct TProjection {
  TVec3 Eye, Right, ScreenUp, Forward;
  bool Perspective = false;
  double PixelScale = 1;  // S or F
  double CentreX = 0, CentreY = 0;
  double DepthOfView = 100;
  bool Camera(const TVec3& world, TVec3& cam) const;    // false when not shown
  bool Screen(const TVec3& cam, double& sx, double& sy, double& nearness) const;
};
TProjection MakeProjection(const TSurfaceCamera& camera, int width, int height);
// The 3-D library keeps its coordinates in single precision.
TVec3 SinglePrecision(const TVec3& v);
// Height-field coordinates to world.
TVec3 HeightFieldToWorld(const TSurfaceScene& scene, const TVec3& h);
// A world point's pixel; false when the camera does not show it.
bool ProjectPoint(const TSurfaceScene& scene, int width, int height, const TVec3& world, double& sx, double& sy);

// Orbits the camera around its target: a turn about the world's up axis and
// a pitch about the camera's right axis, both in degrees. The pitch stops a
// tenth of a degree short of straight above or below, where the frame would
// lose its right axis.
void OrbitCamera(TSurfaceCamera& camera, double pitchDegrees, double turnDegrees);

// Renders a frame: white, then the surface, the visible grid planes, the
// axes and the surface lines, all depth-tested. Colours are clamped to 0..1
// only here.
void RenderSurfaceScene(const TSurfaceScene& scene, const TSurfaceMesh& mesh, TPixelBuffer& out);

// Where the axis letters "X", "Y", "Z" stand (1.5 along each positive axis
// of the height field); a letter the camera does not show has visible false.
struct TAxisLetter {
  char Letter = 'X';
  double X = 0, Y = 0;
  bool Visible = false;
};
std::array<TAxisLetter, 3> AxisLetterPositions(const TSurfaceScene& scene, int width, int height);

}  // namespace kyv
