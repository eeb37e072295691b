// Dialogs and other top-level windows placed where the user can reach them:
// a window the program has not placed itself opens centred on the main
// window, and every window is kept inside the screen's available area with its
// title bar showing, so that none opens with its caption above the screen.

#pragma once

#include <QMargins>
#include <QWidget>

namespace kyv {

// The frame a window manager is assumed to draw round a window it has not
// mapped yet: what the main window's frame shows when it has one, else a
// title bar and thin borders.
QMargins ExpectedFrame(const QWidget& window);

// Centres the window on the main window unless it has been moved explicitly,
// then keeps its frame on the screen.
void PlaceOnScreen(QWidget& window);

// Places every dialog and top-level window of the application from now on,
// each time it is shown.
void InstallWindowPlacement();

}  // namespace kyv
