// Dialogs and other top-level windows placed where the user can reach them:
// a window the program has not placed itself opens centred on the main
// window, and every window is kept inside the screen's available area with its
// title bar showing, so that none opens with its caption above the screen or
// its bottom below it.

#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

namespace kyv {

// The frame a window manager is assumed to draw round a window it has not
// mapped yet: what the main window's frame shows when it has one, else a
// title bar and thin borders.
QMargins ExpectedFrame(const QWidget& window);

// Centres the window on the main window unless it has been moved explicitly,
// then keeps its frame on the screen, cut to the screen's available area when
// larger. A main window is only placed when it was moved (a stored place) or
// does not fit; otherwise the window manager places it.
void PlaceOnScreen(QWidget& window);

// Places every dialog and top-level window of the application from now on,
// each time it is shown.
void InstallWindowPlacement();

// Hands the activation back, when it ends, to the window that was active when
// it began and the focus to the control that had it there. A print run's
// file dialog, progress box and preview come and go one after the other, and
// a window manager may leave no window active after them: keys would then
// reach nothing until a click.
class TKeepActiveWindow {
 public:
  TKeepActiveWindow();
  ~TKeepActiveWindow();
  TKeepActiveWindow(const TKeepActiveWindow&) = delete;
  TKeepActiveWindow& operator=(const TKeepActiveWindow&) = delete;

 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> focus_;
};

}  // namespace kyv
