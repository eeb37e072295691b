// Placement of dialogs and top-level windows on screen; installed by the
// program at start-up.

#include "platform/qt/window_placement.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace kyv {

namespace {

// A title bar and borders of a common window manager theme, used until a
// window of ours has shown what the real frame is.
const QMargins kDefaultFrame(4, 24, 4, 4);

QWidget* MainWindowFor(const QWidget& window) {
  for (QWidget* p = window.parentWidget(); p; p = p->parentWidget())
    if (auto* main = qobject_cast<QMainWindow*>(p->window())) return main;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != &window && qobject_cast<QMainWindow*>(top) && top->isVisible()) return top;
  return nullptr;
}

QMargins FrameOf(const QWidget& w) {
  const QRect frame = w.frameGeometry(), client = w.geometry();
  return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                  frame.right() - client.right(), frame.bottom() - client.bottom());
}

bool Placed(const QWidget& w) {
  if (!w.isWindow()) return false;
  // The window manager owns a maximised or full-screen window's frame.
  if (w.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return false;
  switch (w.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
      return true;
    default:
      return false;  // menus, tips and splash screens place themselves
  }
}

class WindowPlacement : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (Placed(*w)) PlaceOnScreen(*w);
    }
    return false;
  }
};

}  // namespace

QMargins ExpectedFrame(const QWidget& window) {
  // A borderless window (the print preview, the progress box) gets no frame:
  // a guessed one would push it down by a title bar.
  if (window.windowFlags() & Qt::FramelessWindowHint) return QMargins();
  const QMargins own = FrameOf(window);
  if (!own.isNull()) return own;
  if (const QWidget* main = MainWindowFor(window)) {
    const QMargins shown = FrameOf(*main);
    if (!shown.isNull()) return shown;
  }
  return kDefaultFrame;
}

void PlaceOnScreen(QWidget& window) {
  const bool isMain = qobject_cast<const QMainWindow*>(&window) != nullptr;
  const QWidget* main = isMain ? nullptr : MainWindowFor(window);
  const QScreen* screen = main && main->isVisible() ? main->screen() : window.screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QMargins margins = ExpectedFrame(window);
  QRect frame = window.geometry().marginsAdded(margins);
  const bool moved = window.testAttribute(Qt::WA_Moved);
  const bool fits = frame.width() <= area.width() && frame.height() <= area.height();
  // The main window the window manager is about to place, and which fits,
  // is left to it; one larger than the screen would open with its bottom
  // or its right edge out of reach.
  if (isMain && !moved && fits) return;
  // A main window not yet on the screen has no place to centre on: the
  // window manager has still to put it somewhere.
  const bool centred = !moved && main && main->isVisible() && !main->isMinimized() &&
                       main->windowHandle() && main->windowHandle()->isExposed();
  if (centred) frame.moveCenter(main->frameGeometry().center());
  // A window larger than the screen is cut to it; the top left corner wins
  // where its least size still does not fit: its title bar and close box
  // stay within reach.
  if (!fits) frame.setSize(frame.size().boundedTo(area.size()));
  frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
  frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
  const QRect client = frame.marginsRemoved(margins);
  const bool resized = window.testAttribute(Qt::WA_Resized);
  if (client != window.geometry()) {
    // The client area is placed, not the frame: a window manager that has
    // not framed the window yet would otherwise put the title bar above the
    // point asked for.
    window.setGeometry(client);
    window.setAttribute(Qt::WA_Resized, resized || !fits);
  }
  // A centred window counts as placed, so that a dialog does not centre
  // itself again on its parent or the screen once it is shown; a window only
  // kept on the screen is left to place itself as before, unless it had to
  // be cut to the screen.
  window.setAttribute(Qt::WA_Moved, moved || centred || !fits);
}

TKeepActiveWindow::TKeepActiveWindow()
    : window_(QApplication::activeWindow()), focus_(QApplication::focusWidget()) {}

TKeepActiveWindow::~TKeepActiveWindow() {
  if (!window_ || !window_->isVisible() || window_->isMinimized()) return;
  // Another window of ours that took over meanwhile (a dialog left open
  // over it) keeps the activation.
  QWidget* now = QApplication::activeWindow();
  if (now && now != window_ && now->isVisible()) return;
  window_->activateWindow();
  if (focus_ && focus_->window() == window_ && focus_->isVisible())
    focus_->setFocus(Qt::ActiveWindowFocusReason);
}

void InstallWindowPlacement() {
  static QPointer<WindowPlacement> filter;
  if (!qApp) return;
  if (!filter) filter = new WindowPlacement(qApp);
  // Installed again, the filter moves to the front, as the last installed,
  // and still runs once.
  qApp->installEventFilter(filter);
}

}  // namespace kyv
