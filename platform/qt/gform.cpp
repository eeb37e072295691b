// TGForm, the base of every document window: shown and hidden, never closed.

#include "platform/qt/gform.h"

#include <algorithm>

#include <QCloseEvent>
#include <QHideEvent>
#include <QMdiArea>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>

#include "platform/qt/program_icon.h"

namespace kyv {

std::array<QPointer<TGForm>, 12> WindowSlots;
QPointer<TGForm> ActiveChildForm;

void ReleaseDebugWindow() {
  TGForm* debug = WindowSlots[wsDebug];
  WindowSlots[wsDebug] = nullptr;
  if (!debug) return;
  if (ActiveChildForm == debug) ActiveChildForm = nullptr;
  debug->hide();
  debug->deleteLater();
}

TGForm::TGForm(int tag, QWidget* parent) : QMdiSubWindow(parent), tag_(tag) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowIcon(ProgramIcon());
}

void TGForm::Show() {
  if (isMinimized()) {
    showNormal();
  } else if (!shown_ || !isVisible()) {
    show();
  }
  shown_ = true;
  update();
}

void TGForm::Hide() {
  shown_ = false;
  hide();
}

void TGForm::showEvent(QShowEvent* event) {
  QMdiSubWindow::showEvent(event);
  // A spontaneous event comes from the main window being restored, not from
  // the user showing this window.
  if (event->spontaneous()) return;
  shown_ = true;
  KeepInArea();
}

// A window comes up inside the area of the main window the user sees: one
// left out of view (dragged off, placed on a larger screen, placed while the
// area was smaller) would open with its title bar and most of it unseen.
void TGForm::KeepInArea() {
  const QMdiArea* area = mdiArea();
  if (!area || isMaximized() || isMinimized() || !area->isVisible() || area->window()->isMinimized()) return;
  const QRect room = area->viewport()->rect();
  if (room.width() < 50 || room.height() < 50) return;
  QRect r = geometry();
  r.moveLeft(std::clamp(r.left(), 0, std::max(0, room.width() - r.width())));
  r.moveTop(std::clamp(r.top(), 0, std::max(0, room.height() - r.height())));
  if (r.topLeft() != pos()) move(r.topLeft());
}

void TGForm::hideEvent(QHideEvent* event) {
  QMdiSubWindow::hideEvent(event);
  if (!event->spontaneous()) shown_ = false;
}

void TGForm::closeEvent(QCloseEvent* event) {
  event->ignore();
  Hide();
}

// Kept while the window is neither maximised nor minimised: Qt keeps a
// document window's restore place to itself.
void TGForm::moveEvent(QMoveEvent* event) {
  QMdiSubWindow::moveEvent(event);
  if (!isMaximized() && !isMinimized()) normal_ = geometry();
}

void TGForm::resizeEvent(QResizeEvent* event) {
  QMdiSubWindow::resizeEvent(event);
  if (!isMaximized() && !isMinimized()) normal_ = geometry();
}

}  // namespace kyv
