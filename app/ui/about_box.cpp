// The splash and About box, shown while the user library loads at start-up.

#include "app/ui/about_box.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/session.h"
#include "app/startup.h"
#include "app/ui/small_dialogs.h"
#include "app/user_library.h"
#include "platform/qt/display_helpers.h"
#include "platform/qt/qt_text.h"

namespace kyv {

// Builds the box shown at start-up and runs its three stages: ReadExternals loads the library
// under the loading line, WaitEvent holds the caller until the user dismisses the box, and
// FormDestroy offers the textbook files that were found. WaitEvent calls ShowReady itself, then
// spins a local event loop on waiting_. OKButtonClick clears that flag, reached by a click or, for
// most keys, through eventFilter.
TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setWindowTitle("About KYV");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowStaysOnTopHint);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  Logo = new QLabel("KYV", this);
  QFont big = Logo->font();
  big.setPointSize(big.pointSize() * 3);
  big.setBold(true);
  Logo->setFont(big);
  Logo->setAlignment(Qt::AlignCenter);
  Version = new QLabel(ToQString("Version " + (Startup.VersionText.empty()
                                                    ? std::string(kVersionText)
                                                    : Startup.VersionText)),
                       this);
  Version->setAlignment(Qt::AlignCenter);
  Loading = new QLabel("Loading user library... ", this);
  Loading->setAlignment(Qt::AlignCenter);
  Address = new QLabel(ToQString(Startup.MakerWebAddress), this);
  Address->setAlignment(Qt::AlignCenter);
  Address->setVisible(!MakerUrl().isEmpty());
  if (!MakerUrl().isEmpty()) {
    Logo->setCursor(Qt::PointingHandCursor);
    Address->setCursor(Qt::PointingHandCursor);
  }
  OKButton = new QPushButton("OK", this);
  OKButton->hide();
  auto* v = new QVBoxLayout(this);
  v->addWidget(Logo);
  v->addWidget(Version);
  v->addWidget(Address);
  v->addSpacing(12);
  v->addWidget(Loading);
  v->addWidget(OKButton, 0, Qt::AlignHCenter);
  setMinimumWidth(320);
  connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

QUrl TAboutBox::MakerUrl() {
  // Only a web page: the setting must not become a way to run a program.
  const QUrl url(ToQString(Startup.MakerWebAddress), QUrl::StrictMode);
  // QUrl holds schemes in lower case, so two comparisons are enough. An address typed without a
  // scheme gives an empty URL: its line stays hidden and a press does nothing.
  if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http")) return {};
  return url;
}

void TAboutBox::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const QUrl url = MakerUrl();
  // Labels like these leave a press unhandled, so it travels up to the dialog, with its position
  // in the dialog's coordinates, the ones geometry() uses.
  if (!url.isEmpty() && event->button() == Qt::LeftButton &&
      (Logo->geometry().contains(at) || (Address->isVisible() && Address->geometry().contains(at))))
    QDesktopServices::openUrl(url);
  QDialog::mousePressEvent(event);
}

void TAboutBox::showEvent(QShowEvent* event) {
  adjustSize();
  const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  // The size must be settled by adjustSize first. On a free area of 1920x1080 at the origin, a
  // 320x200 box goes to (959-159, 539-99) = (800, 440).
  if (screen) move(screen->availableGeometry().center() - rect().center());
  QDialog::showEvent(event);
}

void TAboutBox::ReadExternals() {
  OKButton->hide();
  Loading->show();
  // The hook below runs inside this call, so the box gets its chance to paint here, before loading
  // starts.
  QApplication::processEvents();
  if (!CtrlKeyDown() && SessionHooks.LoadUserLibrary) SessionHooks.LoadUserLibrary();
}

void TAboutBox::ShowReady() {
  Loading->hide();
  OKButton->show();
  if (!isVisible()) show();
  // The wait's key handling looks at the OK button alone, so the focus has to be there.
  OKButton->setFocus();
  unsetCursor();
}

void TAboutBox::OKButtonClick() {
  waiting_ = false;
  hide();
}

std::string TAboutBox::FormDestroy(bool ask) {
  std::string chosen;
  // Taken before any early return, so that the shared list is emptied even when nothing is
  // offered. A moved-from vector has no promised content, hence the clear.
  const std::vector<std::string> found = std::move(UserLibrary.FoundTextbookFiles);
  UserLibrary.FoundTextbookFiles.clear();
  if (!ask || UserLibrary.HasManager || found.size() < 2) return chosen;
  TSelTXB dlg(parentWidget());
  for (const std::string& path : found) dlg.ListBox1->addItem(ToQString(path));
  // The last file found starts selected: row 2 of three.
  dlg.ListBox1->setCurrentRow(static_cast<int>(found.size()) - 1);
  QObject::connect(dlg.ListBox1, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
  if (dlg.exec() == QDialog::Accepted && dlg.ListBox1->currentItem())
    chosen = FromQString(dlg.ListBox1->currentItem()->text());
  return chosen;
}

void TAboutBox::WaitEvent() {
  // Nothing else takes input while the box waits.
  if (!isModal()) {
    // Qt applies a change of modality to a window only when it is next shown, so the box is hidden
    // here and ShowReady shows it again.
    hide();
    setWindowModality(Qt::ApplicationModal);
  }
  ShowReady();
  waiting_ = true;
  qApp->installEventFilter(this);
  // Sleeps between events instead of spinning. The visibility test ends the wait when the box is
  // hidden by some way other than OKButtonClick.
  while (waiting_ && isVisible())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  qApp->removeEventFilter(this);
  waiting_ = false;
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
  // Installed on the application, the filter sees the events of every object, so all but the
  // button's are passed on.
  if (!waiting_ || watched != OKButton) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Swallowed, so Ctrl+Enter does not click OK either. Ctrl may still be down from skipping the
    // library load.
    if (key->modifiers() & Qt::ControlModifier) return true;
    // Enter and Space click OK as usual; every other key ends the wait itself.
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Space) {
      OKButtonClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace kyv
