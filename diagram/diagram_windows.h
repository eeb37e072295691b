// What the model file keeps of each Diagram window beyond its items: where a
// child window stands, its tool bar, its Home and Up a Level buttons, its own
// Calculate and Help buttons, and a background picture from an older file.
#pragma once

#include <cstdint>
#include <string>

#include "core/display_geometry.h"

namespace kyv {

struct TWindowButton {
  std::string Caption;
  int16_t Left = 0;
  int16_t Top = 0;
  int16_t Width = 75;
  int16_t Height = 25;
  bool Visible = false;
  bool GlyphEmpty = false;
};

// A Calculate button of a window with its action (0 Solve, 1 Solve Table,
// 2 Min/Max, 3 Min/Max Table).
struct TWindowCalcButton : TWindowButton {
  int16_t Action = 0;
  int16_t TableNumber = 0;
  bool SkipConfirmations = false;
};

// A Windows metafile picture as an older file stored it behind a window.
struct TWindowPicture {
  int16_t MapMode = 0;
  int16_t XExt = 0;
  int16_t YExt = 0;
  std::string Bits;
};

struct TChildWindowState {
  int16_t Left = 0;
  int16_t Top = 0;
  int16_t Width = 400;
  int16_t Height = 300;
  bool ToolBarShown = false;
  int16_t ToolBarLeft = 325;
  int16_t ToolBarTop = 15;
  // (0, 0, 0, 0): the default place at the bottom right of the client area.
  TSmallRect Home{0, 0, 0, 0};
  TSmallRect Up{0, 0, 0, 0};
  std::string HomeCaption = "Home";
  std::string UpCaption = "Up a Level";
  TWindowCalcButton Calc{{"Calculate", 140, 80, 75, 25, false, false}, 0, 0, false};
  TWindowButton Help{"Help", 60, 80, 75, 25, false, false};
  std::string HelpFileName;
  int16_t PictureOriginX = 0;
  int16_t PictureOriginY = 0;
  TWindowPicture Picture;  // Bits empty: none
};

// The main window's tool bar and the pieces of its buttons that the engine's
// button records leave out.
struct TMainWindowState {
  bool ToolBarShown = false;
  int16_t ToolBarLeft = 325;
  int16_t ToolBarTop = 15;
  TWindowPicture Picture;
};

extern TMainWindowState DiagramMainWindow;

// Set by the windows once a child window exists: copies where each child
// window stands, and its Home and Up a Level buttons, into
// Diagram.ChildWindows before a save.
extern void (*StoreChildWindowPlaces)();

// The default places of a child window's Home and Up a Level buttons in a
// client area of the given size: bottom right, Up a Level left of Home.
void DefaultChildButtonPlaces(TChildWindowState& child, int32_t clientWidth, int32_t clientHeight);

}  // namespace kyv
