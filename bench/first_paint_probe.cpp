// Loaded into the window program by bench_startup (LD_PRELOAD): ends the
// process as soon as the main window has painted for the first time, so
// that the benchmark measures start-up to first paint and nothing after.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QObject>
#include <QTimer>
#include <unistd.h>

namespace {

class TFirstPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && qobject_cast<QMainWindow*>(widget->window()) && widget->window()->isVisible()) {
        seen_ = true;
        // After this paint and any queued with it are done.
        QTimer::singleShot(0, [] { _exit(0); });
      }
    }
    return false;
  }

 private:
  bool seen_ = false;
};

void InstallProbe() { qApp->installEventFilter(new TFirstPaint); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
