#include "app/startup.h"

#include "app/builtin_functions.h"
#include "app/char_conventions.h"
#include "app/constants.h"
#include "app/defaults_file.h"
#include "app/errors.h"
#include "app/app_state.h"
#include "app/options.h"
#include "app/property_tables.h"
#include "results/default_var_info.h"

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

void ApplyLocaleDecimalSeparator(char localeSeparator) {
  char separator = localeSeparator;
  if (separator != '.' && separator != ',') {
    ShowMessageBox(GetMessageText(396), 4, true);
    separator = ',';
  }
  SetDecimalSeparator(separator);
  Chars.SourceDecimalSeparator = localeSeparator;
}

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

bool StartupInit() {
  const char localeSeparator = Chars.DecimalSeparator;
  Chars.SourceDecimalSeparator = localeSeparator;

  Chars.NameStartLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  DefaultsFile.ApplyStoredDefaults = true;
  DefaultVarInfoTable = TDefaultVarInfoTable{};
  StoredDefaultVarInfo = TDefaultVarInfoTable{};

  Startup.VersionText = kVersionText;

  PropertyTables.MartinHouDataSlots.fill(nullptr);
  PropertyTables.IdealGasDataSlots.fill(0);

  ApplyLocaleDecimalSeparator(localeSeparator);

  Startup.DisplayFonts = {};
  Startup.DisplayFontsCreated = false;

  BuildFunctionTable();
  BuildPropertyTables();

  Err.CancelRequested = false;
  Err.CalcErrorCode = 0;
  StartBusyCursorCycle();

  if (!ReadDefaultsFile()) return false;
  ReadDefaultVarInfoFile();
  if (StartupHooks.LoadUnitsFile) StartupHooks.LoadUnitsFile();

  LoadConstantsFile();

  Err.CalcErrorContext = 0;
  return true;
}

}  // namespace kyv
