// What start-up leaves for every subsystem: its hooks, the version text and
// the display fonts made from the preferences.

#include "core/startup_state.h"

#include "core/app_state.h"
#include "core/options.h"

namespace kyv {

TStartupHooks StartupHooks;
TStartupState Startup;

namespace {

const char* DisplayFaceName(int index) {
  static const char* const kFaces[] = {"MS Sans Serif",      "Arial",
                                       "Times New Roman",    "Courier New",
                                       "MS LineDraw",        "Century SchoolBook",
                                       "Bookman Old Style",  "System"};
  return index >= 0 && index < 8 ? kFaces[index] : kFaces[0];
}

int DisplayPointSize(int index) {
  static const int kSizes[] = {10, 8, 10, 12, 14, 18, 24};
  return index >= 0 && index < 7 ? kSizes[index] : 10;
}

}  // namespace

void CreateDisplayFonts() {
  Startup.DisplayFonts = {};
  Startup.DisplayFontName = DisplayFaceName(Options.DisplayFontIndex);
  Startup.DisplayFontSize = DisplayPointSize(Options.DisplayFontSizeIndex);

  TFontSpec normal;
  normal.Face = Startup.DisplayFontName;
  // A negative height asks for the character height; integer division
  // truncates toward zero as the font sizes of stored layouts expect.
  normal.Height = -(Startup.DisplayFontSize * AppState.ScreenPixelsPerInch / 72);
  auto& f = Startup.DisplayFonts;
  f[0] = normal;
  f[1] = normal;
  f[1].Weight = 700;
  f[2] = normal;
  f[2].Italic = true;
  f[3] = normal;
  f[3].Height = normal.Height + 2;
  f[4] = normal;
  f[4].Face = "Symbol";
  f[4].Height = normal.Height - 1;
  f[5] = normal;
  f[5].Face = "Symbol";
  f[5].Height = normal.Height + 2;
  Startup.DisplayFontsCreated = true;
  if (StartupHooks.DisplayFontsChanged) StartupHooks.DisplayFontsChanged();
}

}  // namespace kyv
