// Fitting a Diagram window's background picture to where it is drawn: the
// screen, the printer or the print preview. A picture's header gives its
// size in 0.01 mm, or only an aspect (negative extents), or nothing (0).
#pragma once

#include <cstdint>

#include "core/kyv_types.h"

namespace kyv {

inline constexpr int32_t kMapIsotropic = 7;
inline constexpr int32_t kMapAnisotropic = 8;

struct TPictureHeader {
  int32_t MapMode = kMapAnisotropic;
  int32_t XExt = 0;
  int32_t YExt = 0;
};

// The device the picture goes to.
struct TPictureDevice {
  int32_t ClientWidth = 0;   // of the window, in screen pixels
  int32_t ClientHeight = 0;
  int32_t WindowPixelsPerInch = 96;
  bool Printing = false;
  bool ToPreview = false;
  int32_t PrintDPIX = 96;
  int32_t HorzRes = 0;       // device width in pixels
  int32_t HorzSizeMM = 0;    // device width in millimetres
};

struct TPictureFit {
  bool SetViewport = false;  // the viewport extent is (ViewportWidth, ViewportHeight)
  int32_t ViewportWidth = 0;
  int32_t ViewportHeight = 0;
  int32_t Width = 0;         // the picture's size in device pixels
  int32_t Height = 0;
};

// A picture without a size is stretched to the client area less 20 pixels
// and that size is written back into its header. While printing to a printer
// DrawScale becomes the printer's pixels per inch over 96.
TPictureFit PrepareMetaFile(TPictureHeader& header, const TPictureDevice& device, Extended& drawScale);

}  // namespace kyv
