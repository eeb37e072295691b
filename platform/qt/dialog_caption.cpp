// Widens a dialog narrower than its caption when it is first shown; installed
// once for the whole program.

#include "platform/qt/dialog_caption.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QScreen>
#include <algorithm>

namespace kyv {

namespace {

// The icon, the three buttons and the frame of a title bar, generously: window managers
// differ, and a few pixels too many cost nothing.
constexpr int kTitleBarRoom = 140;

class DialogCaptionFit : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !dialog->isWindow() || dialog->windowTitle().isEmpty()) return false;
    int wanted = CaptionWidth(*dialog);
    if (const QScreen* screen = dialog->screen())
      wanted = std::min(wanted, screen->availableGeometry().width());
    wanted = std::min(wanted, dialog->maximumWidth());
    if (dialog->width() < wanted) dialog->resize(wanted, dialog->height());
    return false;
  }
};

}  // namespace

int CaptionWidth(const QWidget& window) {
  // Title bars use a bold face of about the application's size.
  QFont font = QApplication::font();
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + kTitleBarRoom;
}

void InstallDialogCaptionFit() {
  static QPointer<DialogCaptionFit> filter;
  if (!qApp) return;
  if (!filter) filter = new DialogCaptionFit(qApp);
  // Installed again, the filter moves to the front, as the last installed,
  // and still runs once.
  qApp->installEventFilter(filter);
}

}  // namespace kyv
