// What start-up leaves for every subsystem: the hooks its readers call, the
// version text and the display fonts made from the preferences.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/kyv_types.h"

namespace kyv {

// Services of other subsystems that start-up and its readers call. Each is
// set by the subsystem that provides it; an unset hook is skipped.
struct TStartupHooks {
  // Reads "UNITS.TXT" from the program folder and reports its own errors.
  void (*LoadUnitsFile)() = nullptr;
  // The factor from one unit to another; a failure leaves CalcErrorCode set.
  void (*ConvertUnits)(const std::string& from, const std::string& to, Extended& factor,
                       std::string& factorText) = nullptr;
  // The shared display functions measure the new normal display font.
  void (*DisplayFontsChanged)() = nullptr;
  // The Ctrl key is held down now.
  bool (*CtrlKeyDown)() = nullptr;
};

extern TStartupHooks StartupHooks;

// A font described for the platform layer to create: the normal display
// font and the five variants derived from it.
struct TFontSpec {
  std::string Face;
  int32_t Height = 0;  // negative: character height in pixels
  int32_t Weight = 400;
  bool Italic = false;
};

struct TStartupState {
  // Written into model files, table files and printed page headers.
  std::string VersionText;
  // 1 normal, 2 bold, 3 italic, 4 smaller, 5 Symbol larger, 6 Symbol smaller.
  std::array<TFontSpec, 6> DisplayFonts{};
  bool DisplayFontsCreated = false;
  std::string DisplayFontName;
  int32_t DisplayFontSize = 0;
  // The maker's web site, opened from the splash box's logo and address
  // line; empty: neither opens anything.
  std::string MakerWebAddress;
};

extern TStartupState Startup;

inline constexpr const char* kVersionText = "6.481";

// Turns the display font and size preferences into the six display fonts.
void CreateDisplayFonts();

}  // namespace kyv
