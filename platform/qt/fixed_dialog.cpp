// Fixed-size dialogs: the platform layer's hook that keeps a dialog at the
// size it opens with, used by every dialog of the program.

#include "platform/qt/fixed_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

namespace kyv {

namespace {

const char kResizable[] = "kyvResizable";
const char kFixedHere[] = "kyvFixedSize";

// Our own dialogs: plain QDialogs and the program's classes. The toolkit's
// standard dialogs (files, colours, fonts, printing) size themselves.
bool OwnDialog(const QDialog& dialog) {
  const char* name = dialog.metaObject()->className();
  return qstrcmp(name, "QDialog") == 0 || name[0] != 'Q';
}

class FixedDialogSize : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show && event->type() != QEvent::Resize) return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !dialog->isWindow()) return false;
    if (event->type() == QEvent::Show) {
      if (event->spontaneous() || IsKeptResizable(*dialog) || !OwnDialog(*dialog)) return false;
      if (dialog->minimumSize() == dialog->maximumSize()) return false;
      dialog->setFixedSize(dialog->size());
      dialog->setProperty(kFixedHere, true);
    } else if (dialog->property(kFixedHere).toBool() &&
               dialog->minimumSize() != dialog->maximumSize()) {
      // The layout raised the minimum for controls shown later, or longer
      // texts, and the dialog grew: it keeps the larger size.
      dialog->setFixedSize(dialog->size());
    }
    return false;
  }
};

}  // namespace

void KeepResizable(QWidget& dialog) { dialog.setProperty(kResizable, true); }

bool IsKeptResizable(const QWidget& dialog) { return dialog.property(kResizable).toBool(); }

void InstallFixedDialogSize() {
  static QPointer<FixedDialogSize> filter;
  if (!qApp) return;
  if (!filter) filter = new FixedDialogSize(qApp);
  // Installed again, the filter moves to the front, as the last installed,
  // and still runs once.
  qApp->installEventFilter(filter);
}

}  // namespace kyv
