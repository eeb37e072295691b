// Fits a Diagram window's background picture to the screen, the printer or
// the print preview.

#include "diagram/diagram_picture.h"

#include <cmath>
#include <cstdlib>

namespace kyv {

namespace {
// Works out a picture's size in device pixels from its map mode and the sign of its X extent.
// PrepareMetaFile may also change its arguments, filling in a missing size in the header or
// setting drawScale for paper. Later calls with the same header then start from the filled-in
// size.
int32_t Round(Extended x) { return static_cast<int32_t>(std::nearbyint(x)); }
}  // namespace

TPictureFit PrepareMetaFile(TPictureHeader& header, const TPictureDevice& device, Extended& drawScale) {
  TPictureFit fit;
  int64_t W = device.ClientWidth;
  int64_t H = device.ClientHeight;
  if (device.Printing && device.WindowPixelsPerInch > 0) {
    W = W * device.PrintDPIX / device.WindowPixelsPerInch;
    H = H * device.PrintDPIX / device.WindowPixelsPerInch;
  }
  int64_t w = 0, h = 0;
  if (header.MapMode == kMapIsotropic || header.MapMode == kMapAnisotropic) {
    const int64_t X = header.XExt, Y = header.YExt;
    if (X == 0) {
      w = W - 20;
      h = H - 20;
      // A client width of 520 at drawScale 1 gives w = 500 and XExt = 12700, so the next call
      // takes the X > 0 branch.
      header.XExt = Round(w * 25.4L / drawScale);
      header.YExt = Round(h * 25.4L / drawScale);
    } else if (X > 0) {
      // Must come before scale is read: at 600 DPI drawScale becomes 6.25, and an extent of 12700
      // gives 3125 pixels.
      if (device.Printing && !device.ToPreview) drawScale = device.PrintDPIX / 96.0L;
      const Extended scale = device.Printing ? drawScale : 1;
      w = Round(X / 25.4L * scale);
      h = Round(Y / 25.4L * scale);
    } else {
      if (device.Printing && device.ToPreview)
        w = (-100 * static_cast<int64_t>(Round(W * 25.4L))) / X;
      else if (device.HorzSizeMM > 0)
        w = W * -100 * device.HorzRes / device.HorzSizeMM / X;
      h = w * Y / X;
    }
    fit.SetViewport = true;
    fit.ViewportWidth = static_cast<int32_t>(w);
    fit.ViewportHeight = static_cast<int32_t>(h);
  } else {
    w = header.XExt;
    h = header.YExt;
  }
  // The viewport extents above keep their sign; only the reported size is made positive.
  fit.Width = static_cast<int32_t>(std::llabs(w));
  fit.Height = static_cast<int32_t>(std::llabs(h));
  return fit;
}

}  // namespace kyv
