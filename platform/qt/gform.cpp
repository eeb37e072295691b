// TGForm, the base of every document window: shown and hidden, never closed.

#include "platform/qt/gform.h"

#include <QCloseEvent>
#include <QHideEvent>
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
  if (!event->spontaneous()) shown_ = true;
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
